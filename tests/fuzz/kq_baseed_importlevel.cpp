// Feeds arbitrary bytes, as the level text file "fuzz.cfg" in a memory file, to the level editor's
// import into a level holding one object of most kinds; whatever the import made is written back by
// the export, and the level freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with the export of
// that level.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.cfg";
// Each line may make a picture (128 KiB) or a path of up to 65536 keys: inputs stay small enough
// for the heap below.
constexpr size_t maxinput = 2048;

kq_tbase* level()
{
    kq_tbase* base = kq_base_new();
    kq_base_setname(base, "fuzz");
    kq_base_insertmodel(base, "knight");
    kq_tfield* field = kq_field_new();
    kq_field_insertkey(field, "life", "12", "int");
    kq_model_setfield(kq_base_getindexedmodel(base, 0), field);
    kq_base_insertactor(base, "hero", 0, 1, 2, 3, 4, 5, 6);
    kq_base_insertlight(base, "lamp");
    kq_base_insertshadow(base, "sector", "floor");
    kq_base_insertbitmap(base, kq_bitmap_create("wall", 8, 8, 16));
    kq_tpath* path = kq_path_new();
    kq_path_setname(path, "route");
    kq_base_insertpath(base, path);
    kq_path_insertkey(path, 0);
    kq_tpathfind* graph = kq_pathfind_new();
    kq_pathfind_setname(graph, "roads");
    kq_base_insertpathfind(base, graph);
    kq_pathfind_insertnode(graph);
    kq_pathfind_insertnode(graph);
    kq_pathfind_setnodename(graph, 0, "a");
    kq_pathfind_setnodename(graph, 1, "b");
    kq_pathfind_linknode(graph, 0, 1, 2.0f);
    kq_teventbox* box = kq_eventbox_new();
    kq_eventbox_setname(box, "gate");
    kq_base_inserteventbox(base, box);
    return base;
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tbase* base = level();
    kq_baseed_setptrbase(base);
    kq_fuzz_writeseed(folder, "level.cfg", kq_fuzz_saved(fuzzname, [](const char*) { kq_baseed_exportlevel(); }));
    kq_baseed_setptrbase(nullptr);
    kq_base_free(base);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The engine of the other targets, with a heap big enough for the largest inputs.
    kq_lowdriver_install();
    kq_plugin_install();
    kq_console_install();
    kq_lowmem_init(512u * 1024 * 1024);
    kq_file_setcachesize(8192);
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > maxinput) return 0;
    kq_tbase* base = level();
    kq_baseed_setptrbase(base);
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_baseed_importlevel();
    kq_baseed_exportlevel();
    while (kq_filememory_findnewest(fuzzname) != nullptr) kq_filememory_uninstall(fuzzname);
    kq_baseed_setptrbase(nullptr);
    kq_base_free(base);
    return 0;
}
