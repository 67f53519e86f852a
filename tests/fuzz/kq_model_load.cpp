// Feeds arbitrary bytes, as a memory file, to the model chunk reader (name, settings, skin, groups,
// property tree of every stored layout) into a level of its own that already holds a model of the
// seeds' name with an actor on it, so that reloads into a cell are reached too. Whatever loads is
// used: a random pick from every group, the group check, the level check, a save, and the free.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with models the
// engine's own writer made (a skinned model with groups and a tree; a bare one).
#include <cstdint>
#include <filesystem>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_fuzzbody.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.mdl";

// Two unit quads.
kq_tscn3d* bodyscene()
{
    static const char* const names[] = {"Arm", "Hand"};
    return kq_fuzz_quadscene(names, 2);
}

void writeseed(const char* folder, const char* name, kq_tmodel* model)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [&](const char* file) { kq_model_save(model, file); }));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tbase* base = kq_base_new();
    kq_base_insertmodel(base, "coach");
    kq_base_insertmodel(base, "bare");
    kq_tmodel* model = &base->model[0];
    kq_model_insertskin(base, model, bodyscene());
    const char* anims[] = {"stand", "walk", "run"};
    for (int a = 0; a < 3; ++a) {
        auto* anim = static_cast<kq_tskinanim*>(kq_array_insertcelldebug(&model->skin->nbanim,
                                                                         reinterpret_cast<void**>(&model->skin->anim),
                                                                         sizeof(kq_tskinanim), a, __FILE__, __LINE__));
        kq_str_copy(anim->name, anims[a]);
        anim->size = 1;
    }
    kq_model_insertgroupanim(model, "idle", 0);
    kq_model_insertgroupanim(model, "idle", 2);
    kq_model_insertgroupanim(model, "move", 1);
    kq_model_setmass(model, 90);
    model->field = kq_field_new();
    kq_field_insertkey(model->field, "Speed", "12", "");
    writeseed(folder, "coach.mdl", model);
    writeseed(folder, "bare.mdl", &base->model[1]);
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
    kq_tbase* base = kq_base_new();
    kq_base_insertmodel(base, "coach");
    kq_base_insertactor(base, "hero", 0, 0, 0, 0, 0, 0, 0);
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_tmodel* model = kq_model_load(base, fuzzname);
    kq_filememory_uninstall(fuzzname);
    for (int g = 0; g < kq_model_getnbgroupanim(model); ++g) kq_model_getrandomgroupanim(model, g);
    kq_model_checkgroupanim(model);
    if (model != nullptr && (size & 1) != 0) kq_base_check(base);
    if (model != nullptr && (size & 1) == 0) kq_fuzz_saved(fuzzname, [&](const char* file) { kq_model_save(model, file); });
    kq_base_free(base);
    return 0;
}
