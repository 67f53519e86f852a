// Seeds of the fuzz targets that read the engine's containers, made by its own writers: property
// trees, node graphs, text documents and string tables as chunks, virtual packs and single
// compressed files. The engine and its heap are the caller's.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_packfile.h"
#include "engine/files/kq_stringarray.h"
#include "engine/files/kq_texteditor.h"
#include "tests/support/kq_fuzzseeds.h"

// The chunk save(object, handle) writes.
template <typename T> std::vector<uint8_t> kq_fuzzfiles_chunk(T* object, int (*save)(T*, int))
{
    return kq_fuzz_saved("chunk.bin", [&](const char* name) {
        int handle = -1;
        kq_file_open(name, &handle, 0);
        save(object, handle);
        kq_file_close(handle);
    });
}

inline int kq_fuzzfiles_savetable(kq_tstringarray* table, int handle) { return kq_stringarray_savechunck(table, handle); }
inline void kq_fuzzfiles_freedocument(kq_twbtexteditor* document) { kq_winbox_texteditorfree(document); }

// Twelve lines, every third empty, its text packed with the method.
inline kq_twbtexteditor* kq_fuzzfiles_document(int method)
{
    kq_twbtexteditor* document = kq_winbox_texteditornew();
    kq_winbox_texteditorsetname(document, "notes");
    for (int i = 0; i < 12; i++) kq_winbox_texteditorinsertline(document, i % 3 ? "speed(\"3\",\"int1\")" : "", i, -1, -1);
    kq_winbox_texteditorcrunch(document, method);
    return document;
}

// Four nodes linked in a chain, a reference and an event.
inline kq_tgrapheditor* kq_fuzzfiles_graph()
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

// A key of each type; with its parts, a nested tree, a document and a graph too.
inline kq_tfield* kq_fuzzfiles_tree(bool withparts)
{
    kq_tfield* tree = kq_field_new();
    kq_field_setname(tree, "options");
    kq_field_insertkey(tree, "speed", "3", "int1limit,0,10");
    kq_field_insertkey(tree, "ratio", "0.5", "float");
    kq_field_insertkey(tree, "name", "Coach", "string");
    kq_field_insertkey(tree, "on", "1", "bool");
    if (!withparts) return tree;
    kq_field_setindexedkeyfield(tree, 0, kq_fuzzfiles_tree(false));
    kq_field_settexteditor(tree, kq_fuzzfiles_document(0));
    kq_field_setgrapheditor(tree, kq_fuzzfiles_graph());
    return tree;
}

// Texts that share their hash chains and a duplicate, each with a user value.
inline kq_tstringarray* kq_fuzzfiles_table()
{
    kq_tstringarray* table = kq_stringarray_new();
    for (const char* text : {"alpha", "beta", "Alpha", "gamma", "alpha", "menu/start"})
        kq_stringarray_setuservalue(table, kq_stringarray_insertstring(table, text), 7);
    return table;
}

// The chunk of the object the writer saves, the object freed.
template <typename T> std::vector<uint8_t> kq_fuzzfiles_saved(T* object, int (*save)(T*, int), void (*release)(T*))
{
    std::vector<uint8_t> bytes = kq_fuzzfiles_chunk(object, save);
    release(object);
    return bytes;
}

inline std::vector<uint8_t> kq_fuzzfiles_treechunk(bool withparts)
{
    return kq_fuzzfiles_saved(kq_fuzzfiles_tree(withparts), kq_field_savechunck, kq_field_free);
}

inline std::vector<uint8_t> kq_fuzzfiles_graphchunk()
{
    return kq_fuzzfiles_saved(kq_fuzzfiles_graph(), kq_grapheditor_savechunck, kq_grapheditor_free);
}

inline std::vector<uint8_t> kq_fuzzfiles_documentchunk(int method)
{
    return kq_fuzzfiles_saved(kq_fuzzfiles_document(method), kq_winbox_texteditorsavechunck, kq_fuzzfiles_freedocument);
}

inline std::vector<uint8_t> kq_fuzzfiles_tablechunk()
{
    return kq_fuzzfiles_saved(kq_fuzzfiles_table(), kq_fuzzfiles_savetable, kq_stringarray_free);
}

// A virtual pack of two members, one as it is and one packed with method 3.
inline std::vector<uint8_t> kq_fuzzfiles_pack()
{
    static const char text[] = "speed(\"3\",\"int1\")\nspeed(\"3\",\"int1\")\nname(\"Coach\",\"string\")\n";
    kq_filememory_directinstall("member.txt", text, static_cast<int>(sizeof text - 1));
    std::vector<uint8_t> pack = kq_fuzz_saved("seed.fvrt", [](const char* name) {
        kq_filevirtual_createopen(name);
        kq_filevirtual_createaddfile("member.txt", "a");
        kq_filevirtual_createaddpackfile("member.txt", "menu/b.txt", 3);
        kq_filevirtual_createclose();
    });
    kq_filememory_uninstall("member.txt");
    return pack;
}

// The pack behind other bytes, its offset in the file's last four bytes, as a program carries it.
inline std::vector<uint8_t> kq_fuzzfiles_appendedpack()
{
    std::vector<uint8_t> file(16, 0x5A);
    const std::vector<uint8_t> pack = kq_fuzzfiles_pack();
    file.insert(file.end(), pack.begin(), pack.end());
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(16 >> shift));
    return file;
}

// A single compressed file of a document's text, packed with the method.
inline std::vector<uint8_t> kq_fuzzfiles_packfile(int method)
{
    static const char text[] = "alpha beta alpha beta gamma alpha beta gamma delta alpha beta";
    return kq_fuzz_saved("seed.pak", [&](const char* name) {
        kq_packfile_save(name, "seed", text, method, static_cast<int>(sizeof text - 1));
    });
}
