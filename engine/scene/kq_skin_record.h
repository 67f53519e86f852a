// The skin's record and its scenes of detail. Skins are the level's (engine/level/kq_skin.h holds
// their operations); the record lives here, below them, because the world installs a skin's scenes
// among its own (kq_world3d_installskin) and so reads them.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tscn3d;
struct kq_tskinweld;
struct kq_tskinanim;

constexpr int KQ_SKIN_NBLEVEL = 3;

struct kq_tskin {
    void* parentclass;                    // the wrapper, or null
    kq_tparenthook deleteclass;           // run with the wrapper when the skin is freed
    uint32_t flags;                       // KQ_SKIN_
    kq_tscn3d* scn3d[KQ_SKIN_NBLEVEL];    // level 0 full detail and keyed; a level exists only above one that does
    int32_t nbweld[KQ_SKIN_NBLEVEL];
    kq_tskinweld* weld[KQ_SKIN_NBLEVEL];  // object and vertex indices into the level's own scene
    int32_t nbanim;
    kq_tskinanim* anim;                   // end to end in array order
    // Memory only: who shares whose keys, so that an edit that reallocates them, or freeing their
    // owner, reaches every skin holding them.
    kq_tskin* clonesource;                // the skin whose keys this clone holds, or null
    kq_tskin* firstclone;                 // the clones holding this skin's keys, linked by nextclone
    kq_tskin* nextclone;
};

constexpr bool kq_skin_validlevel(int level) { return level >= 0 && level < KQ_SKIN_NBLEVEL; }

// The scene of level 0..2; null for any other level and for a null skin.
inline kq_tscn3d* kq_skin_getscn3d(kq_tskin* skin, int level)
{
    return skin != nullptr && kq_skin_validlevel(level) ? skin->scn3d[level] : nullptr;
}
