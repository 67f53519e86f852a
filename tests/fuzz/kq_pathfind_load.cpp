// Feeds arbitrary bytes, as a memory file, to the waypoint graph's chunk reader, then uses whatever
// loads the way automats and the editor do: both nearest-node searches, every route followed to its
// end, a copy searched again, and a save.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with graphs the
// engine's own writer made (one with its route table and octree, one without, a null graph and a
// graph of one unlinked node).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_pathfind.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.pth";

void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

void search(kq_tpathfind* pathfind)
{
    const float points[][3] = {{0, 0, 0}, {150, -20, 75}, {-1e6f, 3, 1e6f}};
    for (const auto& p : points) {
        float radius = 0, distance = 0;
        kq_pathfind_findnode3d(pathfind, nullptr, p[0], p[1], p[2], 1, &radius, &distance);
        kq_pathfind_findnode2d(pathfind, nullptr, p[0], p[1], p[2], 1, &radius, &distance);
    }
}

// The routes between the first nodes followed node to node, as an automat walks them, at most one
// step per node.
void follow(kq_tpathfind* pathfind)
{
    const int n = kq_pathfind_getnbnode(pathfind);
    const int first = n < 16 ? n : 16;
    for (int a = 0; a < first; ++a)
        for (int b = 0; b < first; ++b) {
            int32_t at = a;
            float radius = 0, length = 0;
            for (int step = 0; step < n && at >= 0 && at != b; ++step) {
                int32_t next = -1;
                kq_pathfind_getnodeway(pathfind, at, b, &next, &radius, &length);
                float x, y, z;
                kq_pathfind_getnodepos(pathfind, next, &x, &y, &z);
                at = next;
            }
        }
}

void writeseed(const std::filesystem::path& folder, const char* name, kq_tpathfind* pathfind)
{
    kq_filememory_directcreate(fuzzname);
    kq_pathfind_save(pathfind, fuzzname);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(fuzzname, &data, &size);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), size);
    kq_filememory_uninstall(fuzzname);
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tpathfind* pathfind = kq_pathfind_new();
    for (int i = 0; i < 6; ++i) {
        kq_pathfind_insertnode(pathfind);
        kq_pathfind_setnodepos(pathfind, i, 100.0f * (i % 3), 0, 100.0f * (i / 3));
        kq_pathfind_setnoderadius(pathfind, i, 30);
        if (i > 0) kq_pathfind_linknode(pathfind, i, i - 1, 10);
        if (i > 0) kq_pathfind_linknode(pathfind, i - 1, i, 10);
    }
    writeseed(folder, "unbuilt.pth", pathfind);
    kq_pathfind_buildway(pathfind);
    writeseed(folder, "built.pth", pathfind);
    kq_pathfind_free(pathfind);
    writeseed(folder, "null.pth", nullptr);
    // A node of the fewest bytes a node can take: no links, no routes, a one-letter name.
    kq_tpathfind* lone = kq_pathfind_new();
    kq_pathfind_insertnode(lone);
    kq_pathfind_setnodename(lone, 0, "a");
    writeseed(folder, "lone.pth", lone);
    kq_pathfind_free(lone);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr, fuzzalloc, fuzzdealloc, fuzzrealloc, nullptr);
    kq_file_setcachesize(8192);
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Files of the oldest layouts build their route table on reading, in time cubic in the nodes.
    if (size > 1 << 13) return 0;
    kq_tpathfind* pathfind = kq_fuzz_loadchunck(fuzzname, data, size, kq_pathfind_loadchunck);
    if (pathfind == nullptr) return 0;
    search(pathfind);
    follow(pathfind);
    kq_tpathfind* copy = kq_pathfind_copy(pathfind);
    search(copy);
    kq_filememory_directcreate(fuzzname);
    kq_pathfind_save(copy, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_pathfind_free(copy);
    kq_pathfind_free(pathfind);
    return 0;
}
