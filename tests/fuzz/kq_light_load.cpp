// Feeds arbitrary bytes, as a memory file, to the light chunk reader, then uses whatever loads: a
// copy, a merge into it and a save.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a light the
// engine's own writer made.
#include <cstdint>
#include <filesystem>

#include "engine/files/kq_field.h"
#include "engine/scene/kq_light.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.lgt";

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tlight* light = kq_light_new();
    kq_light_setname(light, "seed");
    kq_light_setworld(light);
    kq_light_setfirstpos(light, 1, 2, 3);
    kq_light_setradius(light, 50);
    kq_light_setcolor(light, 10, 20, 30);
    light->field = kq_field_new();
    kq_field_insertkey(light->field, "key", "value", "");
    kq_fuzz_writeseed(folder, "light.lgt", kq_fuzz_saved(fuzzname, [&](const char* name) { kq_light_save(light, name); }));
    kq_light_free(light);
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
    kq_tlight* light = kq_fuzz_loadchunck(fuzzname, data, size, kq_light_loadchunck);
    if (light == nullptr) return 0;
    kq_tlight* copy = kq_light_copy(light);
    kq_light_merge(copy, light);
    kq_filememory_directcreate(fuzzname);
    kq_light_save(copy, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_light_free(copy);
    kq_light_free(light);
    return 0;
}
