// Loads arbitrary bytes as a property tree, a node graph, a text document or a string table (the
// first byte chooses), uses what loaded (walks, look-ups, copies, edits), saves it, reloads the
// saved bytes and saves them again: both saves must be the same bytes, and no block may be left
// on the engine heap, which the sanitizer sees inside. Given an empty corpus folder, the target
// first fills it with files the engine's own writers make.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
#include "tests/support/kq_fuzzfiles.h"

namespace {

// The limit counts the form byte too, so a loader gets at most 8191 bytes of fuzzed input.
constexpr size_t FUZZ_MAXINPUT = 8192;
// Copies and exports of larger objects are skipped: they would only test the heap's size.
constexpr int FUZZ_MAXRECORDS = 2048;

// Loads one object through a temporary memory file. The file is closed and uninstalled before the
// object is returned, even when the load gives null, because the end of each run requires the
// handle, chunk and memory-file counts to be zero.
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
    // usetree passes a tree's document here without checking it, so null has to be accepted.
    if (doc == nullptr) return;
    const int lines = kq_winbox_texteditorgetnbline(doc);
    for (int i = 0; i < lines; i++) {
        char* text = nullptr;
        int32_t color = 0, picture = 0;
        kq_winbox_texteditorgetline(doc, &text, &color, &picture, i);
        // Every line must have a text that fits, with its terminator, in KQ_TEXTEDITOR_LINESIZE
        // bytes.
        if (text == nullptr || std::strlen(text) >= KQ_TEXTEDITOR_LINESIZE) __builtin_trap();
    }
    // A larger document skips the edits below as well, but roundtrip still saves and reloads it.
    if (lines > FUZZ_MAXRECORDS) return;
    kq_twbtexteditor* copy = kq_winbox_texteditorcopy(doc);
    // Encrypting and decrypting with the same key must restore the copy. The original stays
    // untouched until after the comparison, so it serves as the reference for both the copy and
    // the cipher.
    kq_winbox_texteditorencrypt(copy, "fuzz");
    kq_winbox_texteditordecrypt(copy, "fuzz");
    if (kq_winbox_texteditorcmp(copy, doc) != 0) __builtin_trap();
    void* buffer = nullptr;
    int size = 0;
    kq_winbox_texteditorconverttobuffer(copy, &buffer, &size);
    // The document rebuilt from the buffer is freed without being compared. The buffer is separate
    // from it and is released here by the caller.
    kq_winbox_texteditorfree(kq_winbox_texteditorcreatefrombuffer(buffer, size));
    kq_mem_deallocdebug(buffer, "fuzz", __LINE__);
    kq_winbox_texteditorfree(copy);
    // These edits change the document that will be saved, so they come after the comparison with
    // the copy. With 5 lines the new one is asked for at 2, with none at 0.
    kq_winbox_texteditorinsertline(doc, "added", 1, -1, lines / 2);
    kq_winbox_texteditorcrunch(doc, 3);
}

// Works on the graph in place, whether it was loaded alone or belongs to a tree, and so must not
// free it. Null means a tree without a graph.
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
    // With two or more nodes the middle index is at least 1, so node 0 is not the one named for
    // deletion: 2 nodes give index 1, 5 give index 2.
    if (nodes > 1) kq_grapheditor_deletenode(graph, nodes / 2);
    kq_grapheditor_insertnode(graph);
    if (nodes > 0) kq_grapheditor_nodeinsertlink(graph, kq_grapheditor_getindexednode(graph, 0), nodes);
}

// The tree is not null here, since roundtrip returns first on a failed load. Its document and
// graph go through the same uses as standalone ones, and their edits become part of what the tree
// saves.
void usetree(kq_tfield* tree)
{
    const int keys = kq_field_getnbkey(tree);
    for (int i = 0; i < keys; i++) {
        kq_field_getnamedkeyvalue(tree, kq_field_getindexedkeyname(tree, i));
        kq_field_controlkey(tree, i);
    }
    if (keys <= FUZZ_MAXRECORDS) {
        kq_field_free(kq_field_copy(tree));
        // The exported document and the tree that imports it are both owned here, and each must be
        // freed or the heap count at the end of the run is off.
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
        // Each stored text must be found, but the index need not be i, so a table holding the same
        // text in two records passes.
        if (kq_stringarray_getstringindex(table, kq_stringarray_getstring(table, i)) < 0) __builtin_trap();
    }
    kq_stringarray_insertstring(table, "added");
    // The count dates from before the insertion. With 5 records, record 2 is replaced and record 0
    // deleted; with 1, the replaced record is itself the one deleted.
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
    // The fuzzed bytes are never compared with a save, as the uses edit the object. The first save
    // is taken after those edits, and the reloaded object is saved without any, so the two saves
    // can be compared byte for byte.
    T* object = loadbytes(data, size, load);
    if (object == nullptr) return;
    use(object);
    const std::vector<uint8_t> first = kq_fuzzfiles_chunk(object, save);
    release(object);
    T* again = loadbytes(first.data(), first.size(), load);
    // A rejected fuzzed input is a normal end of the run, but the loader must accept what the
    // engine's own writer has just produced.
    if (again == nullptr) __builtin_trap();
    const std::vector<uint8_t> second = kq_fuzzfiles_chunk(again, save);
    release(again);
    if (first != second) __builtin_trap();
}

// Each case ties a loader to the use, save and release of the same type. The case numbers must
// match the form bytes in writeseeds, and the default stands for form 3.
void runform(int form, const uint8_t* data, size_t size)
{
    switch (form) {
    case 0: roundtrip(data, size, kq_field_loadchunck, usetree, kq_field_savechunck, kq_field_free); break;
    case 1: roundtrip(data, size, kq_grapheditor_loadchunck, usegraph, kq_grapheditor_savechunck, kq_grapheditor_free); break;
    case 2:
        roundtrip(data, size, kq_winbox_texteditorloadchunck, usedocument, kq_winbox_texteditorsavechunck,
                  kq_fuzzfiles_freedocument);
        break;
    default:
        roundtrip(data, size, kq_stringarray_loadchunck, usetable, kq_fuzzfiles_savetable, kq_stringarray_free);
        break;
    }
}

// ---- seeds from the engine's writers, each after the byte of its form

void writeseeds(const char* folder)
{
    kq_fuzz_writeseeds(folder, {{0, kq_fuzzfiles_treechunk(true)},
                                {0, kq_fuzzfiles_treechunk(false)},
                                {1, kq_fuzzfiles_graphchunk()},
                                {2, kq_fuzzfiles_documentchunk(0)},
                                {2, kq_fuzzfiles_documentchunk(3)},
                                {2, kq_fuzzfiles_documentchunk(5)},
                                {3, kq_fuzzfiles_tablechunk()}});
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
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) writeseeds(corpus);
    // The baseline is taken last, so that blocks kept by the installs or left by seeding are not
    // counted against the first input.
    fuzz_heapblocks = kq_lowmem_getnbusedblock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > FUZZ_MAXINPUT) return 0;
    // A one-byte input gives the loader an empty file.
    runform(data[0] % 4, data + 1, size - 1);
    if (ptr_tfileglobal.nbhandle != 0 || ptr_tfileglobal.nbchunck != 0 || ptr_tfileglobal.nbmemory != 0) __builtin_trap();
    // The count is compared with the baseline, not with zero. A block that a run leaves allocated
    // on purpose, such as a cache filled on first use, would also trap here.
    if (kq_lowmem_getnbusedblock() != fuzz_heapblocks) __builtin_trap();
    return 0;
}
