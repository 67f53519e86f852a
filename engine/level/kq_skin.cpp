// The skin record: its life cycle, the split of a prepared scene into levels of detail by the
// object-name prefixes, the keys the lower levels borrow from level 0, and install into a world.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// The level the name's prefix gives, -1 for none.
int skin_prefixlevel(const char* name)
{
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        for (const char* kind : kq_skin_prefixkinds)
            if (kq_skin_hasprefix(name, kind, level)) return level;
    return -1;
}

bool skin_isprefixed(const kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (skin_prefixlevel(scene->obj3d[i].name) == 0) return true;
    return false;
}

// A copy of the scene holding only the objects of the level; null when none is left.
kq_tscn3d* skin_copylevel(kq_tscn3d* scene, int level)
{
    kq_tscn3d* copy = kq_scn3d_copy(scene);
    for (int i = copy->nbobj3d - 1; i >= 0; --i)
        if (skin_prefixlevel(copy->obj3d[i].name) != level) kq_scn3d_deleteobj3d(copy, i);
    if (copy->nbobj3d > 0) return copy;
    kq_scn3d_free(copy);
    return nullptr;
}

// Welds the level's "weld" objects while the keys still give their pose, then drops the prefixes
// so that the levels' objects carry the same names, then the keys.
void skin_preparelevel(kq_tskin* skin, int level)
{
    kq_tscn3d* scene = skin->scn3d[level];
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        if (kq_skin_hasprefix(object->name, "weld", level)) kq_skin_makeweld(skin, level, i, 0);
        if (skin_prefixlevel(object->name) == level) kq_skin_stripprefix(object);
    }
    kq_scn3d_freeanim(scene);
}

void skin_freelevels(kq_tworld3d* world, kq_tskin* skin)
{
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        kq_skin_freewelds(skin, level);
        kq_skin_freescene(world, skin->scn3d[level]);
        skin->scn3d[level] = nullptr;
    }
}

// Every clone lets go of the skin's keys, then the skin of its source's and its own lower levels of
// level 0's, so that freeing its scenes frees only keys it owns.
void skin_releaseanim(kq_tskin* skin)
{
    while (skin->firstclone != nullptr) kq_skin_uncloneanim(skin->firstclone);
    kq_skin_uncloneanim(skin);
    kq_skin_detachlod(skin);
    kq_array_freedebug(&skin->nbanim, reinterpret_cast<void**>(&skin->anim), kq_skinsource, __LINE__);
}

// Whether the keys are one of the scene's objects' arrays.
bool skin_holds(const kq_tscn3d* keyed, const kq_teng3dquatern* keys)
{
    for (int i = 0; keys != nullptr && i < keyed->nbobj3d; ++i)
        if (keyed->obj3d[i].quatern == keys) return true;
    return false;
}

void skin_dropobjectkeys(kq_tobj3d* object)
{
    object->nbquatern = 0;
    object->quatern = nullptr;
}

// The skin leaves its source's list of clones.
void skin_unlinkclone(kq_tskin* clone)
{
    kq_tskin** link = clone->clonesource != nullptr ? &clone->clonesource->firstclone : nullptr;
    while (link != nullptr && *link != nullptr && *link != clone) link = &(*link)->nextclone;
    if (link != nullptr && *link != nullptr) *link = clone->nextclone;
    clone->clonesource = clone->nextclone = nullptr;
}

int skin_clamp(int value, int count)
{
    if (value > count - 1) value = count - 1;
    return value < 0 ? 0 : value;
}

int skin_nbpoint(kq_tscn3d* scene, int object)
{
    const kq_tobj3d* o = kq_scn3d_getindexedobj3d(scene, object);
    return o != nullptr ? o->nbpoint : 0;
}

} // namespace

// A level scene's pictures are the world's, except those it got since: the check's placeholder, or
// a copy's before a world took them. Those go with the scene.
void kq_skin_freescene(kq_tworld3d* world, kq_tscn3d* scene)
{
    for (int m = 0; scene != nullptr && m < scene->nbmaterial; ++m) {
        kq_tbitmap*& picture = scene->material[m].bitmap;
        if (picture == nullptr) continue;
        const kq_tmaterial3d* held = kq_world3d_getnamedmaterial3d(world, picture->name);
        if (held != nullptr && held->bitmap == picture) continue;
        kq_bitmap_free(picture);
        picture = nullptr;
    }
    kq_world3d_freescn3d(world, scene);
}

bool kq_skin_hasprefix(const char* name, const char* kind, int level)
{
    const char prefix[KQ_SKIN_PREFIXSIZE + 1] = {kind[0], kind[1], kind[2], kind[3], static_cast<char>('0' + level), '_',
                                                 '\0'};
    for (int c = 0; c < KQ_SKIN_PREFIXSIZE; ++c)
        if (kq_str_lowerchar(name[c]) != prefix[c]) return false;
    return true;
}

void kq_skin_stripprefix(kq_tobj3d* object)
{
    char name[KQ_OBJ3D_NAMESIZE] = {};
    std::memcpy(name, object->name + KQ_SKIN_PREFIXSIZE, sizeof name - KQ_SKIN_PREFIXSIZE);
    kq_obj3d_setname(object, name);
}

void kq_skin_freewelds(kq_tskin* skin, int level)
{
    for (int w = 0; w < skin->nbweld[level]; ++w) kq_xarray_freedebug(skin->weld[level][w].vertexlink, kq_skinsource, __LINE__);
    kq_array_freedebug(&skin->nbweld[level], reinterpret_cast<void**>(&skin->weld[level]), kq_skinsource, __LINE__);
}

void kq_skin_checkwelds(kq_tskin* skin, int level)
{
    kq_tscn3d* scene = skin->scn3d[level];
    for (int w = 0; w < skin->nbweld[level]; ++w) {
        kq_tskinweld& weld = skin->weld[level][w];
        weld.srcobj3d = skin_clamp(weld.srcobj3d, scene->nbobj3d);
        weld.dstobj3d = skin_clamp(weld.dstobj3d, scene->nbobj3d);
        const int nbsrc = skin_nbpoint(scene, weld.srcobj3d), nbdst = skin_nbpoint(scene, weld.dstobj3d);
        for (int l = 0; l < kq_xarray_getnbcell(weld.vertexlink); ++l) {
            auto* link = static_cast<kq_tskinvertexlink*>(kq_xarray_getcell(weld.vertexlink, l, 0));
            link->src = skin_clamp(link->src, nbsrc);
            link->dst = skin_clamp(link->dst, nbdst);
        }
    }
}

// ---- Record ---------------------------------------------------------------------------------------

kq_tskin* kq_skin_new()
{
    return static_cast<kq_tskin*>(kq_mem_clearallocdebug(sizeof(kq_tskin), kq_skinsource, __LINE__));
}

void kq_skin_free(kq_tworld3d* world, kq_tskin* skin)
{
    if (world == nullptr || skin == nullptr) return;
    skin_releaseanim(skin);
    skin_freelevels(world, skin);
    if (skin->parentclass != nullptr && skin->deleteclass != nullptr) skin->deleteclass(skin->parentclass);
    kq_mem_deallocdebug(skin, kq_skinsource, __LINE__);
}

kq_tskin* kq_skin_copy(kq_tskin* skin)
{
    if (skin == nullptr) return nullptr;
    auto* copy = static_cast<kq_tskin*>(kq_mem_copyallocdebug(skin, sizeof(kq_tskin), kq_skinsource, __LINE__));
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    // The scene copies own their keys, shared or not.
    copy->flags &= ~(KQ_SKIN_CLONEDANIM | KQ_SKIN_SHAREDLOD);
    copy->clonesource = copy->firstclone = copy->nextclone = nullptr;
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        copy->scn3d[level] = kq_scn3d_copy(skin->scn3d[level]);
        copy->nbweld[level] = 0;
        copy->weld[level] = nullptr;
        if (copy->scn3d[level] == nullptr) continue;
        kq_array_copydebug(&copy->nbweld[level], reinterpret_cast<void**>(&copy->weld[level]), sizeof(kq_tskinweld),
                           skin->nbweld[level], skin->weld[level], kq_skinsource, __LINE__);
        for (int w = 0; w < copy->nbweld[level]; ++w) {
            kq_tskinweld& weld = copy->weld[level][w];
            if (weld.vertexlink != nullptr) weld.vertexlink = kq_xarray_copydebug(weld.vertexlink, kq_skinsource, __LINE__);
        }
    }
    kq_array_copydebug(&copy->nbanim, reinterpret_cast<void**>(&copy->anim), sizeof(kq_tskinanim), skin->nbanim,
                       skin->anim, kq_skinsource, __LINE__);
    return copy;
}

void kq_skin_check(kq_tskin* skin)
{
    if (skin == nullptr || skin->scn3d[0] == nullptr) return;
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        kq_tscn3d* scene = skin->scn3d[level];
        if (scene == nullptr) continue;
        kq_world3d_purgescn3d(scene);
        kq_scn3d_check(scene);
        kq_skin_checkwelds(skin, level);
    }
}

void* kq_skin_getparentclass(kq_tskin* skin) { return skin != nullptr ? skin->parentclass : nullptr; }

void kq_skin_setparentclass(kq_tskin* skin, void* parentclass, kq_tparenthook deleter)
{
    if (skin == nullptr) return;
    skin->parentclass = parentclass;
    skin->deleteclass = deleter;
}

// ---- Levels ---------------------------------------------------------------------------------------

void kq_skin_setscn3d(kq_tworld3d* world, kq_tskin* skin, kq_tscn3d* scene)
{
    if (world == nullptr || skin == nullptr || skin->scn3d[0] != nullptr || scene == nullptr) return;
    if (!skin_isprefixed(scene)) {
        skin->scn3d[0] = scene;
        kq_world3d_updatescn3d(world, scene);
        kq_scn3d_freeanim(scene);
        return;
    }
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) {
        // Levels fill from 0 upwards: a part without the level below it goes with the scene.
        if (level > 0 && skin->scn3d[level - 1] == nullptr) break;
        skin->scn3d[level] = skin_copylevel(scene, level);
        kq_world3d_updatescn3d(world, skin->scn3d[level]);
    }
    kq_scn3d_free(scene);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        if (skin->scn3d[level] != nullptr) skin_preparelevel(skin, level);
}

void kq_skin_freescn3d(kq_tworld3d* world, kq_tskin* skin)
{
    if (world == nullptr || skin == nullptr || skin->scn3d[0] == nullptr) return;
    skin_releaseanim(skin);
    skin_freelevels(world, skin);
}

void kq_skin_install(kq_tworld3d* world, kq_tskin* skin)
{
    if (world == nullptr || skin == nullptr) return;
    kq_skin_clonelodanim(skin);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) kq_world3d_installskin(world, skin, level);
}

void kq_skin_uninstall(kq_tworld3d* world, kq_tskin* skin)
{
    if (world == nullptr || skin == nullptr) return;
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level) kq_world3d_uninstallskin(world, skin, level);
    kq_skin_detachlod(skin);
}

// ---- Shared keys ----------------------------------------------------------------------------------
// Level 0 of a skin that is no clone owns its keys; its lower levels hold them while shared, and its
// clones on every level. Before keys are freed or reallocated, every holder lets go of them.

void kq_skin_detachkeys(kq_tscn3d* scene, const kq_tscn3d* keyed)
{
    if (scene == nullptr || keyed == nullptr) return;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (skin_holds(keyed, scene->obj3d[i].quatern)) skin_dropobjectkeys(&scene->obj3d[i]);
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_skin_givekeys(kq_tscn3d* scene, const kq_tscn3d* keyed, const char* warning)
{
    if (scene == nullptr || keyed == nullptr) return;
    kq_skin_detachkeys(scene, keyed);
    // Keys of its own that a receiver held go first, once all are known not to be shared.
    for (int i = 0; i < keyed->nbobj3d; ++i) kq_obj3d_freequaternanim(kq_scn3d_getnamedobj3d(scene, keyed->obj3d[i].name));
    for (int i = 0; i < keyed->nbobj3d; ++i) {
        const kq_tobj3d& giver = keyed->obj3d[i];
        kq_tobj3d* receiver = kq_scn3d_getnamedobj3d(scene, giver.name);
        if (receiver == nullptr) {
            if (warning == nullptr) continue;
            kq_winbox_printconsol(warning);
            kq_winbox_printconsol(giver.name);
            continue;
        }
        receiver->nbquatern = giver.nbquatern;
        receiver->quatern = giver.quatern;
    }
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_skin_dropclonedkeys(kq_tskin* skin, kq_tscn3d* scene)
{
    if ((skin->flags & KQ_SKIN_CLONEDANIM) == 0 || scene == nullptr) return;
    // Without a known source every key is taken for the source's.
    const kq_tscn3d* keyed = skin->clonesource != nullptr ? skin->clonesource->scn3d[0] : nullptr;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (keyed == nullptr || skin_holds(keyed, scene->obj3d[i].quatern)) skin_dropobjectkeys(&scene->obj3d[i]);
    kq_scn3d_updatenbmaxanim(scene);
}

void kq_skin_detachlod(kq_tskin* skin)
{
    for (int level = 1; level < KQ_SKIN_NBLEVEL; ++level) kq_skin_detachkeys(skin->scn3d[level], skin->scn3d[0]);
    skin->flags &= ~KQ_SKIN_SHAREDLOD;
}

bool kq_skin_beginedit(kq_tskin* skin)
{
    const bool shared = (skin->flags & KQ_SKIN_SHAREDLOD) != 0;
    kq_skin_detachlod(skin);
    for (kq_tskin* clone = skin->firstclone; clone != nullptr; clone = clone->nextclone)
        for (kq_tscn3d* scene : clone->scn3d) kq_skin_detachkeys(scene, skin->scn3d[0]);
    return shared;
}

void kq_skin_endedit(kq_tskin* skin, bool shared)
{
    if (shared) kq_skin_clonelodanim(skin);
    for (kq_tskin* clone = skin->firstclone; clone != nullptr; clone = clone->nextclone)
        for (kq_tscn3d* scene : clone->scn3d) kq_skin_givekeys(scene, skin->scn3d[0], nullptr);
}

void kq_skin_clonelodanim(kq_tskin* skin)
{
    if (skin == nullptr || skin->scn3d[0] == nullptr) return;
    for (int level = 1; level < KQ_SKIN_NBLEVEL; ++level) kq_skin_givekeys(skin->scn3d[level], skin->scn3d[0], nullptr);
    skin->flags |= KQ_SKIN_SHAREDLOD;
}

void kq_skin_cloneanim(kq_tskin* source, kq_tskin* destination)
{
    if (source == nullptr || destination == nullptr || source == destination) return;
    if (((source->flags | destination->flags) & KQ_SKIN_CLONEDANIM) != 0) return;
    // Its own clones would keep the keys it is about to free.
    if (destination->firstclone != nullptr) return;
    while (destination->nbanim > 0) kq_skin_deleteanim(destination, 0);
    kq_skin_detachlod(destination);
    if (source->scn3d[0] != nullptr)
        for (kq_tscn3d* scene : destination->scn3d)
            kq_skin_givekeys(scene, source->scn3d[0], "kq_skin_cloneanim() warning: object animation not found:");
    kq_array_copydebug(&destination->nbanim, reinterpret_cast<void**>(&destination->anim), sizeof(kq_tskinanim),
                       source->nbanim, source->anim, kq_skinsource, __LINE__);
    destination->flags |= KQ_SKIN_CLONEDANIM;
    destination->clonesource = source;
    destination->nextclone = source->firstclone;
    source->firstclone = destination;
}

void kq_skin_uncloneanim(kq_tskin* skin)
{
    if (skin == nullptr || (skin->flags & KQ_SKIN_CLONEDANIM) == 0) return;
    for (kq_tscn3d* scene : skin->scn3d) kq_skin_dropclonedkeys(skin, scene);
    kq_array_freedebug(&skin->nbanim, reinterpret_cast<void**>(&skin->anim), kq_skinsource, __LINE__);
    skin->flags &= ~KQ_SKIN_CLONEDANIM;
    skin_unlinkclone(skin);
}
