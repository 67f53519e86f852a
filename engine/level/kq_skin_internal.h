// Helpers shared by the skin module's files.
#pragma once

#include "engine/level/kq_skin.h"

struct kq_tobj3d;
struct kq_tscn3d;
struct kq_tworld3d;

constexpr char kq_skinsource[] = "kq_skin";

// The animation record n, null out of range or for a null skin.
inline kq_tskinanim* kq_skin_getanim(kq_tskin* skin, int n)
{
    return skin != nullptr && n >= 0 && n < skin->nbanim ? &skin->anim[n] : nullptr;
}

// Object-name prefixes: a kind, the level digit and "_".
constexpr const char* kq_skin_prefixkinds[] = {"lvod", "weld", "mrph"};  // plain, welded, morphed
constexpr int KQ_SKIN_PREFIXSIZE = 6;
// Whether the name begins with the kind's prefix of the level, without case.
bool kq_skin_hasprefix(const char* name, const char* kind, int level);
// The object's name without its first six characters.
void kq_skin_stripprefix(kq_tobj3d* object);

// A level scene freed through the world, with the pictures the world does not hold.
void kq_skin_freescene(kq_tworld3d* world, kq_tscn3d* scene);
// The level's welds and their vertex links.
void kq_skin_freewelds(kq_tskin* skin, int level);
// Clamps the level's weld object and vertex indices into its scene, which must exist.
void kq_skin_checkwelds(kq_tskin* skin, int level);

// ---- Shared keys ----

// The scene's objects that hold one of keyed's key arrays let go of it (not freed).
void kq_skin_detachkeys(kq_tscn3d* scene, const kq_tscn3d* keyed);
// Each object of keyed gives its keys to the first object of its name in the scene, which frees
// keys of its own first; a giver without receiver is reported with the warning, when one is given.
void kq_skin_givekeys(kq_tscn3d* scene, const kq_tscn3d* keyed, const char* warning);
// A clone's scene lets go of its source's keys.
void kq_skin_dropclonedkeys(kq_tskin* skin, kq_tscn3d* scene);
// Levels 1 and 2 let go of the level-0 keys; the skin is no longer sharing.
void kq_skin_detachlod(kq_tskin* skin);
// Around an edit that reallocates or frees level-0 keys: every holder lets go of them first, and
// receives the new arrays afterwards (the lower levels only when they were sharing, which
// kq_skin_beginedit answers).
bool kq_skin_beginedit(kq_tskin* skin);
void kq_skin_endedit(kq_tskin* skin, bool shared);
