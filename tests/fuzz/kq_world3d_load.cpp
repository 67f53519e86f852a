// Feeds arbitrary bytes, as a memory file, to the world chunk reader (with its nested scenes,
// octrees, portals, occluders and user chunk), with the level's kind of user reader when the first
// byte is odd and without one when it is even; then uses whatever loads: every portal is looked up,
// the world saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with worlds the
// engine's own writer made (see tests/support/kq_fuzzworld.h).
#include <cstdint>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_fuzzseeds.h"
#include "tests/support/kq_fuzzworld.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "3", "");
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) kq_fuzzworld_seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq_tworld3d* world = kq_fuzzworld_load(data, size);
    if (world == nullptr) return 0;
    for (int s = 0; s < world->nbsector; ++s)
        for (int p = 0; p < kq_world3d_getnbportal(world, s); ++p) kq_world3d_getportalname(world, s, p);
    kq_filememory_directcreate(kq_fuzzworld_name);
    kq_world3d_save(world, kq_fuzzworld_name, nullptr);
    kq_filememory_uninstall(kq_fuzzworld_name);
    kq_world3d_free(world);
    return 0;
}
