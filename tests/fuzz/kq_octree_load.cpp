// Feeds arbitrary bytes, as a memory file, to the octree chunk reader, then uses whatever loads: a
// walk before and after the pointer fix-up, a copy, the removal of empty nodes and a save.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with chunks the
// engine's own writer made (a built tree and a null octree).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_octree.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.otr";

void* fuzzalloc(int size) { return std::malloc(static_cast<size_t>(size)); }
void fuzzdealloc(void* block) { std::free(block); }
void* fuzzrealloc(void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }

// Items are never dereferenced: any non-null address stands for the owner's item.
void* fuzzpointer(int32_t index, void*) { return reinterpret_cast<void*>(static_cast<intptr_t>(index) * 16 + 16); }

// Looks inside every node and stops at the thousandth item.
int fuzzvisit(void* item, void* user, float, float, float, float, float, float, float)
{
    if (item == nullptr) return 0;
    return ++*static_cast<int*>(user) >= 1000 ? 1 : 0;
}

void walk(kq_toctree* octree)
{
    int visited = 0;
    kq_octree_test(octree, fuzzvisit, &visited);
}

// The owner of the seeds: cubes centred on the origin, of half-sizes 100, 50, 25 and 12.5.
void* seeditem(float* sx, float* sy, float* sz, float* radius, int32_t* index, void*, int mode, float cx, float cy,
               float cz)
{
    static const float sizes[] = {100, 50, 25, 12.5f};
    static float item;
    if (sx == nullptr || *index < 0) return nullptr;
    if (mode != KQ_OCTREE_FIND) {
        if (*index >= 4) return nullptr;
        *sx = *sy = *sz = mode == KQ_OCTREE_CENTRE ? 0.0f : sizes[*index];
        return &item;
    }
    for (int i = *index; i < 4; ++i) {
        const float dx = std::fabs(cx) + sizes[i], dy = std::fabs(cy) + sizes[i], dz = std::fabs(cz) + sizes[i];
        if (dx > *sx || dy > *sy || dz > *sz) continue;
        *sx = dx, *sy = dy, *sz = dz;
        *radius = std::sqrt(dx * dx + dy * dy + dz * dz);
        *index = i;
        return &item;
    }
    return nullptr;
}

void writeseed(const std::filesystem::path& folder, const char* name, kq_toctree* octree)
{
    kq_filememory_directcreate(fuzzname);
    kq_octree_save(octree, fuzzname);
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
    kq_toctree* octree = kq_octree_new(seeditem, nullptr, 0, 0, 0, 100, 100, 100, 1);
    writeseed(folder, "built.otr", octree);
    kq_octree_free(octree);
    writeseed(folder, "null.otr", nullptr);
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
    if (size > 1 << 16) return 0;
    kq_toctree* octree = kq_fuzz_loadchunck(fuzzname, data, size, kq_octree_loadchunck);
    if (octree == nullptr) return 0;
    walk(octree);
    kq_octree_updatepointer(octree, fuzzpointer, nullptr);
    walk(octree);
    kq_toctree* copy = kq_octree_copy(octree);
    kq_octree_optimize(copy);
    walk(copy);
    kq_filememory_directcreate(fuzzname);
    kq_octree_save(copy, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_octree_free(copy);
    kq_octree_free(octree);
    return 0;
}
