// Feeds arbitrary bytes, as a memory file, to the ground generator's chunk reader: flags and the
// four picture chunks. Whatever loads is used: saved again, then freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with documents
// the engine's own writer made (four small pictures and both flags; an empty one).
#include <cstdint>
#include <filesystem>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.gnd";

void writeseed(const char* folder, const char* name)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [](const char* file) { kq_groundgenerator_save(file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tgroundgenerator& s = ptr_tgroundgenerator;
    s.flags = KQ_GROUNDGENERATOR_WORLD | KQ_GROUNDGENERATOR_LIGHTNING;
    s.height = kq_bitmap_create("height", 4, 4, 24);
    s.ground = kq_bitmap_create("ground", 8, 4, 24);
    s.heightceiling = kq_bitmap_create("heightceiling", 4, 4, 8);
    s.groundceiling = kq_bitmap_create("groundceiling", 4, 8, 32);
    writeseed(folder, "full.gnd");
    kq_groundgenerator_free();
    s.flags = 0;
    writeseed(folder, "empty.gnd");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_groundgenerator_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzz_readmemoryfile(fuzzname, data, size, [size](int handle) { kq_groundgenerator_loadchunck(handle, static_cast<int>(size), 0); });
    kq_fuzz_saved(fuzzname, [](const char* file) { kq_groundgenerator_save(file); });
    kq_groundgenerator_free();
    return 0;
}
