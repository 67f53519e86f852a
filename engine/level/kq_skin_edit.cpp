// Building and editing a skin after it exists: levels of detail welded down from one scene and
// removed again, the named animations appended, replaced, deleted and shortened on the level-0
// timeline, and the animation records' accessors. Every edit of the level-0 keys is framed by
// kq_skin_beginedit and kq_skin_endedit, so that levels and clones sharing them never hold freed
// arrays.
#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

constexpr int SKIN_RED = 0xF800;  // RGB565 of 255, 0, 0

// The engine's bound of the welding size: a level whose faces do not weld away stops there.
constexpr float SKIN_MAXWELDINGSIZE = 256.0f;

// Only a skin that owns its level-0 keys edits them.
kq_tscn3d* skin_editablekeys(kq_tskin* skin)
{
    return skin != nullptr && (skin->flags & KQ_SKIN_CLONEDANIM) == 0 ? skin->scn3d[0] : nullptr;
}

int skin_nbface(const kq_tscn3d* scene)
{
    int faces = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) faces += scene->obj3d[i].nbface;
    return faces;
}

// Each level-0 prefix of the scene's objects becomes the same kind's prefix of the level.
void skin_relevel(kq_tscn3d* scene, int level)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        for (const char* kind : kq_skin_prefixkinds)
            if (kq_skin_hasprefix(scene->obj3d[i].name, kind, 0)) scene->obj3d[i].name[4] = static_cast<char>('0' + level);
}

// Welds the scene with a growing welding size until it has at most that many faces, or the size
// passes the engine's bound.
void skin_weldto(kq_tscn3d* scene, int faces)
{
    float& size = ptr_teng3d->weldingsize;
    do {
        kq_scn3d_weld(scene);
        size += 1.0f;
    } while (skin_nbface(scene) > faces && size <= SKIN_MAXWELDINGSIZE);
}

void skin_merge(kq_tscn3d* scene, kq_tscn3d* level)
{
    kq_scn3d_mergescn3d(scene, level);
    kq_scn3d_free(level);
}

// Whether some object names a level above 0: the scene is divided already.
bool skin_hashigherlevels(const kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        for (int level = 1; level < KQ_SKIN_NBLEVEL; ++level)
            for (const char* kind : kq_skin_prefixkinds)
                if (kq_skin_hasprefix(scene->obj3d[i].name, kind, level)) return true;
    return false;
}

bool skin_haslevelzeroprefix(const char* name)
{
    for (const char* kind : kq_skin_prefixkinds)
        if (kq_skin_hasprefix(name, kind, 0)) return true;
    return false;
}

// The level-0 prefixes of the animation's objects go, so that their names are the skin's.
void skin_stripanimprefixes(kq_tscn3d* animation)
{
    for (int i = 0; i < animation->nbobj3d; ++i)
        if (skin_haslevelzeroprefix(animation->obj3d[i].name)) kq_skin_stripprefix(&animation->obj3d[i]);
}

void skin_setanimframes(kq_tskinanim* anim, kq_tscn3d* animation, const char* name)
{
    kq_str_copy(anim->name, name);
    anim->size = kq_scn3d_getnbmaxanim(animation);
    anim->event = anim->size >> 1;
}

// ---- Shortening ----

// Key `into` becomes key `into + 1`, or the mean of both, component by component.
void skin_mergequatern(kq_teng3dquatern& into, const kq_teng3dquatern& next, bool copy)
{
    if (copy) {
        into = next;
        return;
    }
    into = {(into.px + next.px) * 0.5f, (into.py + next.py) * 0.5f, (into.pz + next.pz) * 0.5f,
            (into.qx + next.qx) * 0.5f, (into.qy + next.qy) * 0.5f, (into.qz + next.qz) * 0.5f,
            (into.qw + next.qw) * 0.5f};
}

void skin_mergequaterns(kq_teng3dquatern* keys, int nbkey, int frame, bool copy)
{
    if (frame < nbkey) skin_mergequatern(keys[frame - 1], keys[frame], copy);
}

// The same on every point of a morph array's frame.
void skin_mergemorph(kq_tobj3dpoint* cells, int32_t nbcell, int nbpoint, int frame, bool copy)
{
    if (nbpoint <= 0 || static_cast<int64_t>(frame + 1) * nbpoint > nbcell) return;
    for (int p = 0; p < nbpoint; ++p) {
        kq_tobj3dpoint& into = cells[(frame - 1) * nbpoint + p];
        const kq_tobj3dpoint& next = cells[frame * nbpoint + p];
        into = copy ? next : kq_tobj3dpoint{(into.x + next.x) * 0.5f, (into.y + next.y) * 0.5f, (into.z + next.z) * 0.5f};
    }
}

// Frame `frame` merged into the one before it in every key array of the scene.
void skin_mergeframe(kq_tscn3d* scene, int frame, bool copy)
{
    skin_mergequaterns(scene->camera, scene->nbcamera, frame, copy);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        skin_mergequaterns(object.quatern, object.nbquatern, frame, copy);
        skin_mergemorph(object.morphpoint, object.nbmorphpoint, object.nbpoint, frame, copy);
        skin_mergemorph(object.morphnormal, object.nbmorphnormal, object.nbpoint, frame, copy);
    }
}

void skin_shorten(kq_tscn3d* keyed, kq_tskinanim* anim)
{
    const int half = anim->size >> 1;
    anim->event >>= 1;
    for (int k = 1; k <= half; ++k) {
        const int frame = anim->start + k;
        const int size = anim->size;
        if (k > 1) skin_mergeframe(keyed, frame, (size & 1) != 0 && k == size - 1);
        kq_scn3d_deleteanim(keyed, frame, 1);
        --anim->size;
    }
}

// Starts recomputed as the running sums of the sizes.
void skin_updatestarts(kq_tskin* skin)
{
    int32_t start = 0;
    for (int n = 0; n < skin->nbanim; ++n) {
        skin->anim[n].start = start;
        start += skin->anim[n].size;
    }
}

// ---- Levels ----

// Level 1 takes over the keys of the same-named level-0 objects.
void skin_handkeysdown(kq_tskin* skin)
{
    kq_tscn3d* keyed = skin->scn3d[0];
    kq_skin_givekeys(skin->scn3d[1], keyed, nullptr);
    for (int i = 0; i < keyed->nbobj3d; ++i) {
        kq_tobj3d& object = keyed->obj3d[i];
        if (kq_scn3d_getnamedobj3d(skin->scn3d[1], object.name) == nullptr) continue;
        object.nbquatern = 0;
        object.quatern = nullptr;
    }
    kq_scn3d_updatenbmaxanim(keyed);
}

void skin_freelevel(kq_tworld3d* world, kq_tskin* skin, int level)
{
    kq_skin_freewelds(skin, level);
    kq_skin_dropclonedkeys(skin, skin->scn3d[level]);
    kq_skin_freescene(world, skin->scn3d[level]);
    for (int above = level + 1; above < KQ_SKIN_NBLEVEL; ++above) {
        skin->scn3d[above - 1] = skin->scn3d[above];
        skin->nbweld[above - 1] = skin->nbweld[above];
        skin->weld[above - 1] = skin->weld[above];
    }
    skin->scn3d[KQ_SKIN_NBLEVEL - 1] = nullptr;
    skin->nbweld[KQ_SKIN_NBLEVEL - 1] = 0;
    skin->weld[KQ_SKIN_NBLEVEL - 1] = nullptr;
}

} // namespace

// ---- Levels of detail -----------------------------------------------------------------------------

void kq_skin_generatelod(kq_tskin* skin, kq_tworld3d* world, kq_tscn3d* scene)
{
    // The scene is taken over even when it cannot be used: a skin with levels takes no other.
    if (skin == nullptr || world == nullptr || skin->scn3d[0] != nullptr) {
        kq_scn3d_free(scene);
        return;
    }
    if (scene == nullptr) return;
    if (skin_hashigherlevels(scene)) {
        kq_skin_setscn3d(world, skin, scene);
        return;
    }
    // Unmarked objects become plain level-0 objects; the split takes the mark off every level alike.
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        if (skin_haslevelzeroprefix(object.name)) continue;
        char name[KQ_STR_BUFFERSIZE] = "lvod0_";
        kq_str_append(name, object.name);
        kq_obj3d_setname(&object, name);
    }
    const int faces = skin_nbface(scene);
    const float saved = ptr_teng3d->weldingsize;
    ptr_teng3d->weldingsize = 1.0f;
    // Both levels come from the scene as given; the second goes on from the first's welding size.
    kq_tscn3d* one = kq_scn3d_copy(scene);
    kq_tscn3d* two = kq_scn3d_copy(scene);
    skin_relevel(one, 1);
    skin_relevel(two, 2);
    skin_weldto(one, faces >> 1);
    skin_weldto(two, faces >> 2);
    skin_merge(scene, one);
    skin_merge(scene, two);
    ptr_teng3d->weldingsize = saved;
    kq_skin_setscn3d(world, skin, scene);
}

void kq_skin_freelod(kq_tworld3d* world, kq_tskin* skin, int level)
{
    if (world == nullptr || skin == nullptr || skin->scn3d[0] == nullptr || !kq_skin_validlevel(level) ||
        skin->scn3d[level] == nullptr)
        return;
    if (level == 0 && skin->scn3d[1] == nullptr) {
        kq_skin_freescn3d(world, skin);
        return;
    }
    const bool shared = kq_skin_beginedit(skin);
    if (level == 0) skin_handkeysdown(skin);
    skin_freelevel(world, skin, level);
    kq_skin_endedit(skin, shared);
}

int kq_skin_getnbweld(kq_tskin* skin, int level)
{
    return skin != nullptr && kq_skin_validlevel(level) ? skin->nbweld[level] : 0;
}

// ---- Animation editing ----------------------------------------------------------------------------

void kq_skin_insertanim(kq_tskin* skin, kq_tscn3d* animation, const char* name)
{
    kq_tscn3d* keyed = skin_editablekeys(skin);
    if (keyed == nullptr || animation == nullptr) return;
    // The speed of the kind of keys the animation brings is the one the timeline goes by.
    for (int i = 0; i < animation->nbobj3d; ++i) {
        kq_tobj3d* object = &animation->obj3d[i];
        if (kq_skin_hasprefix(object->name, "lvod", 0) || kq_skin_hasprefix(object->name, "weld", 0)) {
            kq_skin_stripprefix(object);
            keyed->morphspeed = 0;
        } else if (kq_skin_hasprefix(object->name, "mrph", 0)) {
            kq_skin_stripprefix(object);
            keyed->quaternspeed = 0;
        }
    }
    if (kq_scn3d_getnbmaxanim(animation) < 2)
        kq_winbox_printcolorconsol("kq_skin_insertanim() warning, animation must have two frames or more!",
                                   SKIN_RED);
    const bool shared = kq_skin_beginedit(skin);
    kq_scn3d_insertanim(keyed, keyed->nbmaxanim, animation);
    kq_skin_endedit(skin, shared);
    auto* anim = static_cast<kq_tskinanim*>(kq_array_insertcelldebug(
        &skin->nbanim, reinterpret_cast<void**>(&skin->anim), sizeof(kq_tskinanim), skin->nbanim, kq_skinsource, __LINE__));
    anim->blendtype = 0;
    anim->blendanim = -1;
    skin_setanimframes(anim, animation, name);
    skin_updatestarts(skin);
}

void kq_skin_replaceanim(kq_tskin* skin, int n, kq_tscn3d* animation, const char* name)
{
    kq_tscn3d* keyed = skin_editablekeys(skin);
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (keyed == nullptr || anim == nullptr || animation == nullptr) return;
    skin_stripanimprefixes(animation);
    const bool shared = kq_skin_beginedit(skin);
    kq_scn3d_deleteanim(keyed, anim->start, anim->size);
    kq_scn3d_insertanim(keyed, anim->start, animation);
    kq_skin_endedit(skin, shared);
    skin_setanimframes(anim, animation, name);
    skin_updatestarts(skin);
}

void kq_skin_deleteanim(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim == nullptr || (skin->flags & KQ_SKIN_CLONEDANIM) != 0) return;
    const bool shared = kq_skin_beginedit(skin);
    kq_scn3d_deleteanim(skin->scn3d[0], anim->start, anim->size);
    kq_skin_endedit(skin, shared);
    kq_array_deletecelldebug(&skin->nbanim, reinterpret_cast<void**>(&skin->anim), sizeof(kq_tskinanim), n,
                             kq_skinsource, __LINE__);
    for (int other = 0; other < skin->nbanim; ++other) {
        int32_t& blend = skin->anim[other].blendanim;
        if (blend == n)
            blend = -1;
        else if (blend > n)
            --blend;
    }
    skin_updatestarts(skin);
}

void kq_skin_optimizeanim(kq_tskin* skin, int n)
{
    kq_tscn3d* keyed = skin_editablekeys(skin);
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (keyed == nullptr || anim == nullptr || anim->size < 3) return;
    const bool shared = kq_skin_beginedit(skin);
    skin_shorten(keyed, anim);
    kq_skin_endedit(skin, shared);
    skin_updatestarts(skin);
}

// ---- Animation records ----------------------------------------------------------------------------

int kq_skin_getnbanim(kq_tskin* skin) { return skin != nullptr ? skin->nbanim : 0; }

int kq_skin_getnamedanim(kq_tskin* skin, const char* name)
{
    for (int n = 0; skin != nullptr && name != nullptr && n < skin->nbanim; ++n)
        if (kq_str_cmpcase(skin->anim[n].name, name) == 0) return n;
    return -1;
}

char* kq_skin_getanimname(kq_tskin* skin, int n)
{
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->name : nullptr;
}

void kq_skin_setanimname(kq_tskin* skin, int n, const char* name)
{
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim != nullptr && name != nullptr) kq_str_copy(anim->name, name);
}

int kq_skin_getanimstart(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->start : 0;
}

int kq_skin_getanimsize(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->size : 0;
}

int kq_skin_getanimevent(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->event : 0;
}

void kq_skin_setanimevent(kq_tskin* skin, int n, int frame)
{
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim != nullptr && frame >= 0 && frame < anim->size) anim->event = frame;
}

int kq_skin_getanimblend(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->blendtype : 0;
}

void kq_skin_setanimblend(kq_tskin* skin, int n, int type)
{
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim != nullptr) anim->blendtype = type;
}

int kq_skin_getanimblendanim(kq_tskin* skin, int n)
{
    const kq_tskinanim* anim = kq_skin_getanim(skin, n);
    return anim != nullptr ? anim->blendanim : -1;
}

void kq_skin_setanimblendanim(kq_tskin* skin, int n, int animation)
{
    kq_tskinanim* anim = kq_skin_getanim(skin, n);
    if (anim != nullptr) anim->blendanim = animation >= -1 && animation < skin->nbanim ? animation : -1;
}
