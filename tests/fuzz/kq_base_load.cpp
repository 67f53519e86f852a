// Feeds arbitrary bytes, as a memory file, to the level loader: the world file with its user chunk
// read as a level tree of any stored layout (models, actors, lights, shadows, bitmaps, key paths,
// waypoint graphs, event boxes, packed script). Whatever loads is used: checked, saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with levels the
// engine's own writer made (one of every element; an empty one).
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.wld";

void writeseed(const char* folder, const char* name, kq_tbase* base)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_base_save(base, file); }));
}

// One of everything the tree holds.
kq_tbase* fullbase()
{
    kq_tbase* base = kq_base_new();
    kq_base_setname(base, "seed");
    kq_base_insertmodel(base, "coach");
    kq_model_insertgroupanim(&base->model[0], "idle", 0);
    kq_base_insertactor(base, "hero", 0, 1, 2, 3, 4, 5, 6);
    base->actor[0].field = kq_field_new();
    kq_field_insertkey(base->actor[0].field, "baseed_field", "1", "");
    kq_base_insertlight(base, "sun");
    kq_base_insertshadow(base, "sector_null", "");
    kq_base_insertbitmap(base, kq_bitmap_create("wood", 8, 8, 24));
    kq_tpath* path = kq_path_new();
    kq_path_setname(path, "flight");
    kq_path_insertkey(path, 0);
    kq_path_insertkey(path, 1);
    kq_path_setkey(path, 1, 10, 0, 0, 100, 0, 0);
    kq_base_insertpath(base, path);
    kq_tpathfind* graph = kq_pathfind_new();
    kq_pathfind_insertnode(graph);
    kq_pathfind_insertnode(graph);
    kq_pathfind_setnodepos(graph, 1, 100, 0, 0);
    kq_pathfind_linknode(graph, 0, 1, 10);
    kq_pathfind_buildway(graph);
    kq_base_insertpathfind(base, graph);
    // A node of the fewest bytes a node can take: no links, no routes, a one-letter name.
    kq_tpathfind* lone = kq_pathfind_new();
    kq_pathfind_insertnode(lone);
    kq_pathfind_setnodename(lone, 0, "a");
    kq_base_insertpathfind(base, lone);
    kq_base_inserteventbox(base, kq_eventbox_new());
    void* gez = kq_mem_allocdebug(4, __FILE__, __LINE__);
    std::memcpy(gez, "gez!", 4);
    kq_base_setgez(base, 4, gez);
    return base;
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tbase* base = fullbase();
    writeseed(folder, "full.wld", base);
    kq_base_free(base);
    base = kq_base_new();
    writeseed(folder, "empty.wld", base);
    kq_base_free(base);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_tbase* base = kq_base_load(fuzzname);
    kq_filememory_uninstall(fuzzname);
    if (base == nullptr) return 0;
    kq_base_check(base);
    kq_fuzz_saved(fuzzname, [&](const char* file) { kq_base_save(base, file); });
    kq_base_free(base);
    return 0;
}
