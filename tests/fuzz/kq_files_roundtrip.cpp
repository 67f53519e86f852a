// Loads arbitrary bytes as a property tree, a node graph, a text document or a string table (the
// first byte chooses), uses what loaded (walks, look-ups, copies, edits), saves it, reloads the
// saved bytes and saves them again: both saves must be the same bytes, and no block may be left
// on the engine heap, which the sanitizer sees inside. Given an empty corpus folder, the target
// first fills it with files the engine's own writers make.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_stringarray.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"

namespace {

constexpr size_t FUZZ_MAXINPUT = 8192;
// Copies and exports of larger objects are skipped: they would only test the heap's size.
constexpr int FUZZ_MAXRECORDS = 2048;

// ---- the bytes of a memory file

std::string saved(const char* name)
{
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(name, &data, &size);
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

template <typename T> std::string savedbytes(T* object, int (*save)(T*, int))
{
    kq_filememory_directcreate("saved.bin");
    int handle = -1;
    kq_file_open("saved.bin", &handle, 0);
    save(object, handle);
    kq_file_close(handle);
    std::string bytes = saved("saved.bin");
    kq_filememory_uninstall("saved.bin");
    return bytes;
}

template <typename T> T* loadbytes(const void* data, size_t size, T* (*load)(int, int, int))
{
    kq_filememory_directinstall("load.bin", data, static_cast<int>(size));
    int handle = -1;
    kq_file_open("load.bin", &handle, 1);
    T* object = load(handle, static_cast<int>(size), 0);
    kq_file_close(handle);
    kq_filememory_uninstall("load.bin");
    return object;
}

// ---- uses of each kind

void usedocument(kq_twbtexteditor* doc)
{
    if (doc == nullptr) return;
    const int lines = kq_winbox_texteditorgetnbline(doc);
    for (int i = 0; i < lines; i++) {
        char* text = nullptr;
        int32_t color = 0, picture = 0;
        kq_winbox_texteditorgetline(doc, &text, &color, &picture, i);
        if (text == nullptr || std::strlen(text) >= KQ_TEXTEDITOR_LINESIZE) __builtin_trap();
    }
    if (lines > FUZZ_MAXRECORDS) return;
    kq_twbtexteditor* copy = kq_winbox_texteditorcopy(doc);
    kq_winbox_texteditorencrypt(copy, "fuzz");
    kq_winbox_texteditordecrypt(copy, "fuzz");
    if (kq_winbox_texteditorcmp(copy, doc) != 0) __builtin_trap();
    void* buffer = nullptr;
    int size = 0;
    kq_winbox_texteditorconverttobuffer(copy, &buffer, &size);
    kq_winbox_texteditorfree(kq_winbox_texteditorcreatefrombuffer(buffer, size));
    kq_mem_deallocdebug(buffer, "fuzz", __LINE__);
    kq_winbox_texteditorfree(copy);
    kq_winbox_texteditorinsertline(doc, "added", 1, -1, lines / 2);
    kq_winbox_texteditorcrunch(doc, 3);
}

void usegraph(kq_tgrapheditor* graph)
{
    if (graph == nullptr) return;
    const int nodes = kq_grapheditor_getnbnode(graph);
    kq_tgrapheditornode* first = kq_grapheditor_getindexednode(graph, 0);
    for (int i = 0; i < nodes && i < FUZZ_MAXRECORDS; i++) {
        kq_tgrapheditornode* node = kq_grapheditor_getindexednode(graph, i);
        kq_grapheditor_nodeisparent(graph, first, node);
        kq_grapheditor_getnamednode(graph, node->name);
    }
    kq_grapheditor_updatereference(graph);
    if (nodes <= FUZZ_MAXRECORDS) kq_grapheditor_free(kq_grapheditor_copy(graph));
    if (nodes > 1) kq_grapheditor_deletenode(graph, nodes / 2);
    kq_grapheditor_insertnode(graph);
    if (nodes > 0) kq_grapheditor_nodeinsertlink(graph, kq_grapheditor_getindexednode(graph, 0), nodes);
}

void usetree(kq_tfield* tree)
{
    const int keys = kq_field_getnbkey(tree);
    for (int i = 0; i < keys; i++) {
        kq_field_getnamedkeyvalue(tree, kq_field_getindexedkeyname(tree, i));
        kq_field_controlkey(tree, i);
    }
    if (keys <= FUZZ_MAXRECORDS) {
        kq_field_free(kq_field_copy(tree));
        kq_twbtexteditor* text = kq_field_exporttotexteditor(tree);
        kq_tfield* imported = kq_field_new();
        kq_field_importfromtexteditor(imported, text);
        kq_field_free(imported);
        kq_winbox_texteditorfree(text);
    }
    usedocument(kq_field_gettexteditor(tree));
    usegraph(kq_field_getgrapheditor(tree));
    kq_field_insertkey(tree, "added", "1", "int1");
    if (keys > 1) kq_field_deletekey(tree, keys / 2);
}

void usetable(kq_tstringarray* table)
{
    const int count = kq_stringarray_getnbstring(table);
    for (int i = 0; i < count; i++) {
        if (kq_stringarray_getstringindex(table, kq_stringarray_getstring(table, i)) < 0) __builtin_trap();
    }
    kq_stringarray_insertstring(table, "added");
    if (count > 0) {
        kq_stringarray_replacestring(table, count / 2, "replaced");
        kq_stringarray_deletestring(table, 0);
    }
}

// ---- the round trip

template <typename T>
void roundtrip(const uint8_t* data, size_t size, T* (*load)(int, int, int), void (*use)(T*), int (*save)(T*, int),
               void (*release)(T*))
{
    T* object = loadbytes(data, size, load);
    if (object == nullptr) return;
    use(object);
    const std::string first = savedbytes(object, save);
    release(object);
    T* again = loadbytes(first.data(), first.size(), load);
    if (again == nullptr) __builtin_trap();
    const std::string second = savedbytes(again, save);
    release(again);
    if (first != second) __builtin_trap();
}

int savetable(kq_tstringarray* table, int handle) { return kq_stringarray_savechunck(table, handle); }
void freedocument(kq_twbtexteditor* doc) { kq_winbox_texteditorfree(doc); }

void runform(int form, const uint8_t* data, size_t size)
{
    switch (form) {
    case 0: roundtrip(data, size, kq_field_loadchunck, usetree, kq_field_savechunck, kq_field_free); break;
    case 1: roundtrip(data, size, kq_grapheditor_loadchunck, usegraph, kq_grapheditor_savechunck, kq_grapheditor_free); break;
    case 2:
        roundtrip(data, size, kq_winbox_texteditorloadchunck, usedocument, kq_winbox_texteditorsavechunck, freedocument);
        break;
    default: roundtrip(data, size, kq_stringarray_loadchunck, usetable, savetable, kq_stringarray_free); break;
    }
}

// ---- seeds from the engine's writers

kq_twbtexteditor* seeddocument(int method)
{
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    kq_winbox_texteditorsetname(doc, "notes");
    for (int i = 0; i < 12; i++) kq_winbox_texteditorinsertline(doc, i % 3 ? "speed(\"3\",\"int1\")" : "", i, -1, -1);
    kq_winbox_texteditorcrunch(doc, method);
    return doc;
}

kq_tgrapheditor* seedgraph()
{
    kq_tgrapheditor* graph = kq_grapheditor_new();
    kq_grapheditor_setname(graph, "level");
    kq_grapheditor_insertref(graph);
    std::strcpy(kq_grapheditor_getindexedref(graph, 0)->type, "door");
    for (int i = 0; i < 4; i++) kq_grapheditor_insertnode(graph);
    std::strcpy(kq_grapheditor_getindexednode(graph, 1)->type, "door");
    for (int i = 0; i < 3; i++) kq_grapheditor_nodeinsertlink(graph, kq_grapheditor_getindexednode(graph, i), i + 1);
    kq_grapheditor_insertevent(graph);
    return graph;
}

kq_tfield* seedtree(bool withparts)
{
    kq_tfield* tree = kq_field_new();
    kq_field_setname(tree, "options");
    kq_field_insertkey(tree, "speed", "3", "int1limit,0,10");
    kq_field_insertkey(tree, "ratio", "0.5", "float");
    kq_field_insertkey(tree, "name", "Coach", "string");
    kq_field_insertkey(tree, "on", "1", "bool");
    if (!withparts) return tree;
    kq_field_setindexedkeyfield(tree, 0, seedtree(false));
    kq_field_settexteditor(tree, seeddocument(0));
    kq_field_setgrapheditor(tree, seedgraph());
    return tree;
}

kq_tstringarray* seedtable()
{
    kq_tstringarray* table = kq_stringarray_new();
    for (const char* text : {"alpha", "beta", "Alpha", "gamma", "alpha", "menu/start"}) {
        kq_stringarray_setuservalue(table, kq_stringarray_insertstring(table, text), 7);
    }
    return table;
}

void writeseed(const std::filesystem::path& folder, int form, const std::string& bytes)
{
    static int count = 0;
    std::ofstream(folder / ("seed" + std::to_string(count++)), std::ios::binary) << static_cast<char>(form) << bytes;
}

template <typename T> void seed(const std::filesystem::path& folder, int form, T* object, int (*save)(T*, int), void (*release)(T*))
{
    writeseed(folder, form, savedbytes(object, save));
    release(object);
}

void writeseeds(const std::filesystem::path& folder)
{
    seed(folder, 0, seedtree(true), kq_field_savechunck, kq_field_free);
    seed(folder, 0, seedtree(false), kq_field_savechunck, kq_field_free);
    seed(folder, 1, seedgraph(), kq_grapheditor_savechunck, kq_grapheditor_free);
    for (int method : {0, 3, 5}) seed(folder, 2, seeddocument(method), kq_winbox_texteditorsavechunck, freedocument);
    seed(folder, 3, seedtable(), savetable, kq_stringarray_free);
}

// The first folder given, when it exists and is empty.
void seedemptycorpus(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '-') continue;
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error) && std::filesystem::is_empty(argv[i], error)) writeseeds(argv[i]);
        return;
    }
}

int fuzz_heapblocks = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_lowdriver_install();
    kq_plugin_install();
    kq_console_install();
    kq_lowmem_init(64 * 1024 * 1024);
    kq_file_setcachesize(8192);
    seedemptycorpus(*argc, *argv);
    fuzz_heapblocks = kq_lowmem_getnbusedblock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > FUZZ_MAXINPUT) return 0;
    runform(data[0] % 4, data + 1, size - 1);
    if (ptr_tfileglobal.nbhandle != 0 || ptr_tfileglobal.nbchunck != 0 || ptr_tfileglobal.nbmemory != 0) __builtin_trap();
    if (kq_lowmem_getnbusedblock() != fuzz_heapblocks) __builtin_trap();
    return 0;
}
