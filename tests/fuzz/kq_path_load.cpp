// Feeds arbitrary bytes, as a memory file, to the key-path chunk reader (every stored layout).
// Whatever loads is used: sampled along its keys, tessellated, saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with paths the
// engine's own writer made (keys of every kind; no keys).
#include <cstdint>
#include <filesystem>

#include "engine/level/kq_path.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.pt3";

void writeseed(const char* folder, const char* name, kq_tpath* path)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_path_save(path, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tpath* path = kq_path_new();
    kq_path_setname(path, "flight");
    kq_path_setanimationspeed(path, 32768);
    for (int k = 0; k < 4; ++k) {
        kq_path_insertkey(path, k);
        kq_path_setkey(path, k, 10.0f * k, -5.0f * k, 1.0f, 8000 * k, 100, 4096);
    }
    writeseed(folder, "keys.pt3", path);
    kq_path_deleteall(path);
    writeseed(folder, "empty.pt3", path);
    kq_path_free(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_tpath* path = kq_fuzz_loadchunck(fuzzname, data, size, kq_path_loadchunck);
    if (path == nullptr) return 0;
    float x, y, z;
    int a1, a2, a3;
    for (int count = 0; count < 8; ++count) {
        kq_path_setcount(path, count * 1000);
        kq_path_getcurrentkey(path, &x, &y, &z, &a1, &a2, &a3);
    }
    x = y = z = 0;
    int segment = 0;
    kq_path_getdistancefrompoint(path, &x, &y, &z, &segment);
    if (kq_path_getnbkey(path) < 64) kq_path_tessellate(path, 1.0f);
    kq_fuzz_saved(fuzzname, [&](const char* file) { kq_path_save(path, file); });
    kq_path_free(path);
    return 0;
}
