// Feeds arbitrary bytes, as a memory file, to the skin chunk reader (with its level scenes, welds
// and animations of every stored layout) in a world of its own, then uses whatever loads: every
// level is posed through its welds (which write points at the stored indices), the skin is checked
// or saved again, and freed with the world.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with skins the
// engine's own writer made (three levels with welds and animations; the null skin).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_fuzzbody.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.skn";

// Unit quads named after the level and kind given.
kq_tscn3d* bodyscene()
{
    static const char* const names[] = {"lvod0_Arm", "weld0_Hand", "lvod1_Arm", "weld1_Hand", "mrph2_Arm", "weld2_Hand"};
    return kq_fuzz_quadscene(names, 6);
}

void writeseed(const char* folder, const char* name, kq_tskin* skin)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_skin_save(skin, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tworld3d* world = kq_world3d_new("seed");
    kq_tskin* skin = kq_skin_new();
    ptr_teng3d->weldingsize = 0.1f;
    kq_skin_setscn3d(world, skin, bodyscene());
    const char* anims[] = {"walk", "run"};
    for (int a = 0; a < 2; ++a) {
        auto* anim = static_cast<kq_tskinanim*>(kq_array_insertcelldebug(
            &skin->nbanim, reinterpret_cast<void**>(&skin->anim), sizeof(kq_tskinanim), a, __FILE__, __LINE__));
        kq_str_copy(anim->name, anims[a]);
        anim->blendtype = a, anim->blendanim = a - 1, anim->start = 10 * a, anim->size = 10, anim->event = 5;
    }
    writeseed(folder, "levels.skn", skin);
    writeseed(folder, "null.skn", nullptr);
    kq_skin_free(world, skin);
    kq_world3d_free(world);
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
    kq_tworld3d* world = kq_world3d_new("fuzz");
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_tskin* skin = kq_skin_load(world, fuzzname);
    kq_filememory_uninstall(fuzzname);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        kq_skin_process(skin, world, level, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, static_cast<uint32_t>(size),
                        0, 1.0f, KQ_SKIN_ORIGIN);
    // A level without faces gets the check's placeholder picture, which goes with the scene; a second
    // check would purge it as one of the world's pictures: each skin is checked, or saved, once.
    if (skin != nullptr && (size & 1) != 0) kq_skin_check(skin);
    if (skin != nullptr && (size & 1) == 0) kq_fuzz_saved(fuzzname, [&](const char* file) { kq_skin_save(skin, file); });
    kq_skin_free(world, skin);
    kq_world3d_free(world);
    return 0;
}
