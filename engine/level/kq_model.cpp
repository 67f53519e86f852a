// Models: skin and animations, properties, the collision cylinder and the animation groups.
#include "engine/level/kq_model.h"

#include <cmath>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Manages a model's skin, animations, properties, collision cylinder and named animation groups. A
// skin changes only through a check that its level does not run, and a new skin also refits the
// cylinder. Groups hold indices into the skin's animations, so replacing, deleting or uncloning
// animations also filters or drops the groups. The public functions share the helpers at the top
// for flags, group lookup and list changes, and most of them accept a null model.
void model_setflag(kq_tmodel* model, uint32_t flag, bool on)
{
    if (model == nullptr) return;
    model->flag = on ? model->flag | flag : model->flag & ~flag;
}

// The answer is 0 or 1, not the flag's own bit.
int model_hasflag(const kq_tmodel* model, uint32_t flag) { return model != nullptr && (model->flag & flag) != 0; }

// An index outside the groups gives null, including the -1 of a failed kq_model_getnamedgroupanim,
// so that result can be passed straight in.
kq_tmodelgroupanim* model_group(kq_tmodel* model, int n)
{
    return model != nullptr && n >= 0 && n < model->nbgroupanim ? &model->groupanim[n] : nullptr;
}

// Only the index list goes; the group's cell stays in the model's array.
void model_freegroup(kq_tmodelgroupanim* group)
{
    kq_array_freedebug(&group->nbindex, reinterpret_cast<void**>(&group->index), kq_modelsource, __LINE__);
}

void model_deletegroup(kq_tmodel* model, int n)
{
    // The index list must go first, because the cell removed next holds the only pointer to it.
    // Group pointers taken before this call must not be used after it.
    model_freegroup(&model->groupanim[n]);
    kq_array_deletecelldebug(&model->nbgroupanim, reinterpret_cast<void**>(&model->groupanim),
                             sizeof(kq_tmodelgroupanim), n, kq_modelsource, __LINE__);
}

// Inserting at position nbindex puts the new index at the end. The cell's address comes from the
// insertion itself, so a list that moved does no harm.
void model_appendindex(kq_tmodelgroupanim* group, int index)
{
    *static_cast<int32_t*>(kq_array_insertcelldebug(&group->nbindex, reinterpret_cast<void**>(&group->index),
                                                    sizeof(int32_t), group->nbindex, kq_modelsource, __LINE__)) = index;
}

void model_deleteindex(kq_tmodelgroupanim* group, int k)
{
    kq_array_deletecelldebug(&group->nbindex, reinterpret_cast<void**>(&group->index), sizeof(int32_t), k,
                             kq_modelsource, __LINE__);
}

int model_findindex(const kq_tmodelgroupanim* group, int index)
{
    for (int k = 0; k < group->nbindex; ++k)
        if (group->index[k] == index) return k;
    return -1;
}

// Every entry the test keeps stays, the others go (each kept one given to the update first), and
// groups left empty go.
template <typename Keep, typename Update> void model_filtergroups(kq_tmodel* model, Keep keep, Update update)
{
    // Both loops run backwards, so a deletion moves only entries that are already done. Running
    // forwards, the entry that slides into the freed place would be skipped.
    for (int g = model->nbgroupanim - 1; g >= 0; --g) {
        kq_tmodelgroupanim* group = &model->groupanim[g];
        for (int k = group->nbindex - 1; k >= 0; --k) {
            if (keep(group->index[k]))
                group->index[k] = update(group->index[k]);
            else
                model_deleteindex(group, k);
        }
        if (group->nbindex == 0) model_deletegroup(model, g);
    }
}

void model_copygroups(kq_tmodel* source, kq_tmodel* receiver)
{
    // The receiver's own groups and their lists go first, since the copy below replaces the
    // pointers to them.
    kq_model_freegroupanim(receiver);
    kq_array_copydebug(&receiver->nbgroupanim, reinterpret_cast<void**>(&receiver->groupanim),
                       sizeof(kq_tmodelgroupanim), source->nbgroupanim, source->groupanim, kq_modelsource, __LINE__);
    for (int g = 0; g < receiver->nbgroupanim; ++g) {
        kq_tmodelgroupanim* group = &receiver->groupanim[g];
        const kq_tmodelgroupanim& from = source->groupanim[g];
        // The array copy also copied the list pointers, so at this point both models point to the
        // source's list. Clearing count and pointer first makes the next copy build a list of the
        // receiver's own, and freeing one model's groups then leaves the other's alone.
        group->nbindex = 0;
        group->index = nullptr;
        kq_array_copydebug(&group->nbindex, reinterpret_cast<void**>(&group->index), sizeof(int32_t), from.nbindex,
                           from.index, kq_modelsource, __LINE__);
    }
}

// A model's skin changes only while its level does not run.
bool model_canchangeskin(kq_tbase* base, kq_tmodel* model)
{
    return base != nullptr && model != nullptr && !kq_base_reportinstalled(base);
}

// The old skin goes and a new one gets the scene through the step; the cylinder fits the scene.
template <typename Give> void model_newskin(kq_tbase* base, kq_tmodel* model, kq_tscn3d* scene, Give give)
{
    // A null scene leaves the present skin as it is.
    if (scene == nullptr) return;
    if (!model_canchangeskin(base, model)) {
        // The scene belongs to this function from the call on, so it is freed even when the change
        // is refused. Callers must not use it afterwards.
        kq_scn3d_free(scene);
        return;
    }
    // This drops the animation groups too, as their indices refer to the old skin's animations.
    kq_model_deleteskin(base, model);
    model->skin = kq_skin_new();
    // The cylinder is measured before the step hands the scene over to the skin.
    kq_model_autocol3dcylinder(model, scene);
    give(model->skin, scene);
}

// Each object of each level of the skin.
template <typename Visit> void model_foreachobject(kq_tmodel* model, Visit visit)
{
    kq_tskin* skin = kq_model_getskin(model);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        // The count is read once for each level, so a visit must not add or remove objects.
        const int count = kq_scn3d_getnbobj3d(kq_skin_getscn3d(skin, level));
        for (int n = 0; n < count; ++n) visit(skin, level, n);
    }
}

} // namespace

// Frees what the model holds but not the model itself, which must not be null. Unlike
// kq_model_deleteskin, it does not ask whether a level runs. The pointers are cleared so that
// nothing here leads to freed memory.
void kq_model_release(kq_tworld3d* world, kq_tmodel* model)
{
    kq_model_freegroupanim(model);
    kq_skin_free(world, model->skin);
    model->skin = nullptr;
    kq_field_free(model->field);
    model->field = nullptr;
}

// ---- Skin and animations --------------------------------------------------------------------------

void kq_model_insertskin(kq_tbase* base, kq_tmodel* model, kq_tscn3d* scene)
{
    // The step reads base only after model_newskin has checked it for null.
    model_newskin(base, model, scene,
                  [base](kq_tskin* skin, kq_tscn3d* given) { kq_skin_setscn3d(base->world3d, skin, given); });
}

// The model comes before the level here, the reverse of kq_model_insertskin.
void kq_model_insertskinlod(kq_tmodel* model, kq_tbase* base, kq_tscn3d* scene)
{
    model_newskin(base, model, scene,
                  [base](kq_tskin* skin, kq_tscn3d* given) { kq_skin_generatelod(skin, base->world3d, given); });
}

void kq_model_deleteskin(kq_tbase* base, kq_tmodel* model)
{
    if (!model_canchangeskin(base, model)) return;
    // The scenes are released through the skin, so this must come before the skin itself is freed.
    kq_skin_freescn3d(base->world3d, model->skin);
    kq_skin_free(base->world3d, model->skin);
    model->skin = nullptr;
    // Without their skin the group entries would index animations that are gone.
    kq_model_freegroupanim(model);
}

void kq_model_setcustomskin(kq_tmodel* model, void* customskin)
{
    if (model != nullptr) model->customskin = customskin;
}

void* kq_model_getcustomskin(kq_tmodel* model) { return model != nullptr ? model->customskin : nullptr; }

void kq_model_insertanim(kq_tmodel* model, kq_tscn3d* scene, const char* name)
{
    // An animation is taken only when the skin has a scene at level 0.
    if (kq_skin_getscn3d(kq_model_getskin(model), 0) != nullptr) kq_skin_insertanim(model->skin, scene, name);
    // The scene is freed whether the animation was inserted or not, so the caller gives it up with
    // the call.
    kq_scn3d_free(scene);
}

void kq_model_cloneanim(kq_tmodel* source, kq_tmodel* receiver)
{
    // Cloning a model onto itself must stop here: model_copygroups frees the receiver's groups
    // before it reads the source's.
    if (source == nullptr || receiver == nullptr || source == receiver) return;
    kq_skin_cloneanim(source->skin, receiver->skin);
    model_copygroups(source, receiver);
}

void kq_model_uncloneanim(kq_tmodel* model)
{
    if (model == nullptr) return;
    kq_skin_uncloneanim(model->skin);
    // The groups describe the animations just given up, so they go as well.
    kq_model_freegroupanim(model);
}

void kq_model_replaceanim(kq_tmodel* model, kq_tscn3d* scene, int index, const char* name)
{
    if (scene == nullptr) return;
    if (model != nullptr) kq_skin_replaceanim(model->skin, index, scene, name);
    // With a null model nothing is replaced, but the scene is still freed. Only a null scene
    // leaves nothing to release.
    kq_scn3d_free(scene);
    if (model != nullptr) kq_model_checkgroupanim(model);
}

void kq_model_deleteanim(kq_tmodel* model, int index)
{
    if (model == nullptr) return;
    // The skin is asked directly, not through kq_model_getnbanim, whose plugin hook could answer
    // for a custom skin and hide whether the deletion took place.
    const int before = kq_skin_getnbanim(model->skin);
    kq_skin_deleteanim(model->skin, index);
    // Only a deleted animation moves the entries; the last one's entries go like any other's.
    if (kq_skin_getnbanim(model->skin) == before) return;
    // Entries of the deleted animation go, and those above it drop by one to keep naming the same
    // animation. After deleting animation 2, a group holding 0, 2, 3 becomes 0, 2, where the new 2
    // is the former 3.
    model_filtergroups(
        model, [index](int entry) { return entry != index; },
        [index](int entry) { return entry > index ? entry - 1 : entry; });
    // This second pass measures the entries against kq_model_getnbanim, which may be the hook's
    // count and not the skin's.
    kq_model_checkgroupanim(model);
}

void kq_model_insertweld(kq_tmodel* model)
{
    // The depth the importer would weld skins to; -1 unless the engine options give one.
    kq_tfield* options = kq_sys_getfield();
    const char* key = "importer_skindepth";
    const int depth = kq_field_getnamedkeyvalue(options, key) != nullptr ? kq_field_getnamedkeyint(options, key, -1) : -1;
    model_foreachobject(model, [depth](kq_tskin* skin, int level, int n) { kq_skin_makeweld(skin, level, n, depth); });
}

void kq_model_deleteweld(kq_tmodel* model)
{
    model_foreachobject(model, [](kq_tskin* skin, int level, int n) { kq_skin_deleteweld(skin, level, n); });
}

int kq_model_getnbanim(kq_tmodel* model)
{
    if (model == nullptr) return 0;
    kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_skin_getnbanimcb);
    // The plugin hook answers only for a model with a custom skin; without a hook the ordinary
    // skin's count is used.
    if (model->customskin == nullptr || callback == nullptr) return kq_skin_getnbanim(model->skin);
    // The model must be in parameter 0 before the callback runs.
    kq_plugin_callbacksetvoidparameter(0, model);
    return kq_plugin_callbackrunintfunction(callback);
}

// ---- Properties -----------------------------------------------------------------------------------

void* kq_model_getparentclass(kq_tmodel* model) { return model != nullptr ? model->parentclass : nullptr; }

// The parent and its deleter are stored as a pair, so each call must give the deleter that fits
// the new parent. The previous deleter is not called here.
void kq_model_setparentclass(kq_tmodel* model, void* parentclass, kq_tparenthook deleter)
{
    if (model == nullptr) return;
    model->parentclass = parentclass;
    model->deleteclass = deleter;
}

char* kq_model_getname(kq_tmodel* model) { return model != nullptr ? model->name : nullptr; }

void kq_model_setname(kq_tmodel* model, const char* name)
{
    if (model != nullptr) kq_str_copy(model->name, name);
}

kq_tfield* kq_model_getfield(kq_tmodel* model) { return model != nullptr ? model->field : nullptr; }

// kq_model_release frees the field set here, so the model owns it from now on. A field that is
// replaced is not freed and stays the caller's concern.
void kq_model_setfield(kq_tmodel* model, kq_tfield* field)
{
    if (model != nullptr) model->field = field;
}

kq_tskin* kq_model_getskin(kq_tmodel* model) { return model != nullptr ? model->skin : nullptr; }

int kq_model_getdynamiclighttype(kq_tmodel* model) { return model != nullptr ? model->dynamiclighttype : 0; }

void kq_model_setdynamiclighttype(kq_tmodel* model, int type)
{
    if (model != nullptr) model->dynamiclighttype = type;
}

void kq_model_setflagmirrorcolcylinder(kq_tmodel* model) { model_setflag(model, KQ_MODEL_MIRRORCOLCYLINDER, true); }
void kq_model_unsetflagmirrorcolcylinder(kq_tmodel* model) { model_setflag(model, KQ_MODEL_MIRRORCOLCYLINDER, false); }
int kq_model_getflagmirrorcolcylinder(kq_tmodel* model) { return model_hasflag(model, KQ_MODEL_MIRRORCOLCYLINDER); }
void kq_model_setflagdynamiccollision(kq_tmodel* model) { model_setflag(model, KQ_MODEL_DYNAMICCOLLISION, true); }
void kq_model_unsetflagdynamiccollision(kq_tmodel* model) { model_setflag(model, KQ_MODEL_DYNAMICCOLLISION, false); }
int kq_model_getflagdynamiccollision(kq_tmodel* model) { return model_hasflag(model, KQ_MODEL_DYNAMICCOLLISION); }
int kq_model_getflagnostaticgeom(kq_tmodel* model) { return model_hasflag(model, KQ_MODEL_NOSTATICGEOM); }
// Unlike the set and unset pairs above, one function does both: a nonzero value sets the flag and
// 0 clears it.
void kq_model_setflagnostaticgeom(kq_tmodel* model, int on) { model_setflag(model, KQ_MODEL_NOSTATICGEOM, on != 0); }
int kq_model_getflagdynamicgeom(kq_tmodel* model) { return model_hasflag(model, KQ_MODEL_DYNAMICGEOM); }
void kq_model_setflagdynamicgeom(kq_tmodel* model, int on) { model_setflag(model, KQ_MODEL_DYNAMICGEOM, on != 0); }

int kq_model_getmass(kq_tmodel* model) { return model != nullptr ? model->mass : 0; }

void kq_model_setmass(kq_tmodel* model, int mass)
{
    if (model == nullptr) return;
    // The mass is held between 0 and KQ_MODEL_MAXMASS, so -5 is stored as 0.
    model->mass = mass < 0 ? 0 : mass > KQ_MODEL_MAXMASS ? KQ_MODEL_MAXMASS : mass;
}

void kq_model_autocol3dcylinder(kq_tmodel* model, kq_tscn3d* scene)
{
    if (model == nullptr || scene == nullptr) return;
    float minx, maxx, miny, maxy, minz, maxz;
    kq_scn3d_calculatebox(scene, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    float radius = 0.0f;
    // The cylinder stands on the model's origin, not on the middle of the box, so the radius is
    // the farthest x or z bound. With x from -1 to 3 and z from -2 to 2 it is 3.
    for (float extent : {minx, maxx, minz, maxz}) radius = std::fmax(radius, std::fabs(extent));
    // The height is likewise measured from the origin, to whichever of the top and bottom is
    // farther.
    const float height = std::fmax(0.0f, std::fmax(std::fabs(miny), std::fabs(maxy)));
    // The body below the origin (y grows downwards) mirrors the cylinder when it reaches far enough.
    bool mirror = false;
    // A body wholly below the origin is mirrored. One that spans it is mirrored only if the lower
    // part exceeds a quarter of the upper: with miny -8 the limit is 2, so maxy 3 mirrors and maxy
    // 1 does not. A body wholly above is not mirrored.
    if (miny >= 0.0f)
        mirror = true;
    else if (maxy >= 0.0f)
        mirror = std::fabs(maxy) > 0.25f * std::fabs(miny);
    model_setflag(model, KQ_MODEL_MIRRORCOLCYLINDER, mirror);
    // The margin of 0.5 on both measures keeps the cylinder from vanishing, even for a scene with
    // no extent.
    model->cylinderheight = height + 0.5f;
    model->cylinderradius = radius + 0.5f;
}

void kq_model_getcolcylinder(kq_tmodel* model, float* height, float* radius)
{
    // Either pointer may be null when the caller wants only the other value, and a null model
    // gives 0 for both.
    if (height != nullptr) *height = model != nullptr ? model->cylinderheight : 0.0f;
    if (radius != nullptr) *radius = model != nullptr ? model->cylinderradius : 0.0f;
}

// The mirror flag keeps its state here; only kq_model_autocol3dcylinder derives it from a shape.
void kq_model_setcolcylinder(kq_tmodel* model, float height, float radius)
{
    if (model == nullptr) return;
    model->cylinderheight = height;
    model->cylinderradius = radius;
}

// ---- Groups ---------------------------------------------------------------------------------------

void kq_model_insertgroupanim(kq_tmodel* model, const char* name, int index)
{
    // The index must name an existing animation, so animations have to be inserted before they are
    // grouped.
    if (model == nullptr || name == nullptr || index < 0 || index >= kq_model_getnbanim(model)) return;
    kq_tmodelgroupanim* group = model_group(model, kq_model_getnamedgroupanim(model, name));
    if (group == nullptr) {
        // The first index given under a new name creates its group at the end of the array. Only
        // the name is filled in, so the code counts on the new cell arriving with an empty index
        // list.
        group = static_cast<kq_tmodelgroupanim*>(kq_array_insertcelldebug(
            &model->nbgroupanim, reinterpret_cast<void**>(&model->groupanim), sizeof(kq_tmodelgroupanim),
            model->nbgroupanim, kq_modelsource, __LINE__));
        kq_str_copy(group->name, name);
    }
    // An index already in the group is not added again, so repeating the call changes nothing.
    if (model_findindex(group, index) < 0) model_appendindex(group, index);
}

void kq_model_deletegroupanim(kq_tmodel* model, const char* name, int index)
{
    for (int g = 0; model != nullptr && name != nullptr && g < model->nbgroupanim; ++g) {
        kq_tmodelgroupanim* group = &model->groupanim[g];
        const int k = model_findindex(group, index);
        // The name and the index must both match, so the search goes on past a group of that name
        // without the index.
        if (kq_str_cmpcase(group->name, name) != 0 || k < 0) continue;
        model_deleteindex(group, k);
        // A group does not outlive its last entry. The return that follows matters too, since the
        // group pointer is no longer valid after this deletion.
        if (group->nbindex == 0) model_deletegroup(model, g);
        return;
    }
}

void kq_model_freegroupanim(kq_tmodel* model)
{
    if (model == nullptr) return;
    // Each group's list goes before the array that holds the pointers to them.
    for (int g = 0; g < model->nbgroupanim; ++g) model_freegroup(&model->groupanim[g]);
    kq_array_freedebug(&model->nbgroupanim, reinterpret_cast<void**>(&model->groupanim), kq_modelsource, __LINE__);
}

void kq_model_checkgroupanim(kq_tmodel* model)
{
    if (model == nullptr) return;
    const int count = kq_model_getnbanim(model);
    // With 3 animations, a group holding 1 and 3 keeps only 1. Entries that stay keep their value,
    // as nothing is renumbered here.
    model_filtergroups(
        model, [count](int entry) { return entry >= 0 && entry < count; }, [](int entry) { return entry; });
}

int kq_model_getnbgroupanim(kq_tmodel* model) { return model != nullptr ? model->nbgroupanim : 0; }

// The pointer leads into the model's array, so it holds only until a group is inserted or deleted.
kq_tmodelgroupanim* kq_model_getindexedgroupanim(kq_tmodel* model, int n) { return model_group(model, n); }

// The first match wins; a null model, a null name or no match gives -1.
int kq_model_getnamedgroupanim(kq_tmodel* model, const char* name)
{
    for (int g = 0; model != nullptr && name != nullptr && g < model->nbgroupanim; ++g)
        if (kq_str_cmpcase(model->groupanim[g].name, name) == 0) return g;
    return -1;
}

char* kq_model_getgroupanimname(kq_tmodel* model, int n)
{
    kq_tmodelgroupanim* group = model_group(model, n);
    return group != nullptr ? group->name : nullptr;
}

int kq_model_getgroupanimnbanim(kq_tmodel* model, int n)
{
    const kq_tmodelgroupanim* group = model_group(model, n);
    return group != nullptr ? group->nbindex : 0;
}

int kq_model_getgroupanimindexanim(kq_tmodel* model, int n, int k)
{
    const kq_tmodelgroupanim* group = model_group(model, n);
    // The 0 given for a place outside the list is also a valid animation index, so callers should
    // keep k below kq_model_getgroupanimnbanim.
    return group != nullptr && k >= 0 && k < group->nbindex ? group->index[k] : 0;
}

int kq_model_getrandomgroupanim(kq_tmodel* model, int n)
{
    const kq_tmodelgroupanim* group = model_group(model, n);
    // An empty group must be caught here, because the remainder below would divide by zero.
    if (group == nullptr || group->nbindex == 0) return 0;
    // Clearing the top bit keeps the number within the positive 31-bit range. With 3 entries, a
    // random 7 leaves remainder 1 and picks the second entry.
    const uint32_t r = static_cast<uint32_t>(kq_sys_getrandom()) & 0x7FFFFFFFu;
    return group->index[r % static_cast<uint32_t>(group->nbindex)];
}
