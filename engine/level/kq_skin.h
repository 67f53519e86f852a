// Skins: the animated body of a model. Up to three scenes of decreasing detail (levels 0, 1 and 2),
// per level the welds that keep the seams between separately animated objects closed, and the named
// animations laid end to end on the level-0 scene's timeline. There are no bones: every object is
// animated by its own absolute keys or morph frames, and the lower levels borrow the level-0 keys of
// their same-named objects while the skin is installed.
//
// A skin lives in the world of its level: the world's material list owns the pictures of the skin's
// scenes, so reading, splitting and freeing a skin take the world. Operations tolerate null
// arguments and then do nothing or answer 0 (null).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tscn3d;
struct kq_tworld3d;
struct kq_txarray;

constexpr int KQ_SKIN_NBLEVEL = 3;
constexpr int KQ_SKIN_NAMESIZE = 512;

// Bits of kq_tskin::flags.
enum : uint32_t {
    KQ_SKIN_CLONEDANIM = 0x1,  // the animation keys are another skin's, shared, not owned
};

// One pair of a weld: a vertex of the source object and the vertex of the target it follows.
struct kq_tskinvertexlink {
    int32_t src;
    int32_t dst;
};

struct kq_tskinweld {
    int32_t srcobj3d;          // the object whose vertices the weld follows
    int32_t dstobj3d;          // the welded object
    kq_txarray* vertexlink;    // cells kq_tskinvertexlink
};

struct kq_tskinanim {
    char name[KQ_SKIN_NAMESIZE];  // compared without case
    int32_t blendtype;            // 0..3: how fast it is blended in or out
    int32_t blendanim;            // the animation blended from when switching to this one, -1 the playing pose
    int32_t start;                // first frame on the level-0 timeline
    int32_t size;                 // frames
    int32_t event;                // frame, from start, whose crossing raises the event bit
};

struct kq_tskin {
    void* parentclass;                    // the wrapper, or null
    kq_tparenthook deleteclass;           // run with the wrapper when the skin is freed
    uint32_t flags;                       // KQ_SKIN_
    kq_tscn3d* scn3d[KQ_SKIN_NBLEVEL];    // level 0 full detail and keyed; a level exists only above one that does
    int32_t nbweld[KQ_SKIN_NBLEVEL];
    kq_tskinweld* weld[KQ_SKIN_NBLEVEL];  // object and vertex indices into the level's own scene
    int32_t nbanim;
    kq_tskinanim* anim;                   // end to end in array order
};

// ---- Record ---------------------------------------------------------------------------------------

kq_tskin* kq_skin_new();
// Uncloned first (shared keys are left to their owner); welds, scenes (through the world),
// animations and the wrapper go.
void kq_skin_free(kq_tworld3d* world, kq_tskin* skin);
// A deep copy without wrapper; its scenes hold pictures of their own until a world takes them
// (kq_world3d_updatescn3d).
kq_tskin* kq_skin_copy(kq_tskin* skin);
// Checks every level scene, leaving the pictures to the world, then clamps the welds' object and
// vertex indices into their scene.
void kq_skin_check(kq_tskin* skin);
void* kq_skin_getparentclass(kq_tskin* skin);
void kq_skin_setparentclass(kq_tskin* skin, void* parentclass, kq_tparenthook deleter);

// ---- Levels ---------------------------------------------------------------------------------------

// The scene of level 0..2; null for any other level.
kq_tscn3d* kq_skin_getscn3d(kq_tskin* skin, int level);
// Takes the scene over as the skin's levels: objects named "lvod", "weld" or "mrph" with the level
// digit and "_" go to that level without the prefix ("weld" objects are welded to their
// neighbours); a scene without level-0 prefixes becomes level 0 as it is. Keys are dropped. Nothing
// when the skin already has a level 0.
void kq_skin_setscn3d(kq_tworld3d* world, kq_tskin* skin, kq_tscn3d* scene);
// Animations, welds and scenes go; the record and its wrapper stay.
void kq_skin_freescn3d(kq_tworld3d* world, kq_tskin* skin);
// The lower levels borrow the level-0 keys, then every level scene is installed into the world.
void kq_skin_install(kq_tworld3d* world, kq_tskin* skin);
// Every level scene leaves the world, then the lower levels give the borrowed keys back.
void kq_skin_uninstall(kq_tworld3d* world, kq_tskin* skin);

// ---- Welds and shared keys ------------------------------------------------------------------------

// Links every vertex of the level's other objects that lies within welding distance of a vertex of
// object n in the pose of frame 0, one weld per object, placed first; once per target object. The
// depth is not used.
void kq_skin_makeweld(kq_tskin* skin, int level, int n, int depth);
// Every weld of the level whose target is object n goes.
void kq_skin_deleteweld(kq_tskin* skin, int level, int n);
// Levels 1 and 2 share the key arrays of the same-named level-0 objects.
void kq_skin_clonelodanim(kq_tskin* skin);
// A skin whose animations are another's lets go of the shared keys and its animation records.
void kq_skin_uncloneanim(kq_tskin* skin);

// ---- Files ----------------------------------------------------------------------------------------

// The first "SKIN" (or older "WMDL") chunk from start within end, its scenes shared with the world;
// null for none, an empty one or a damaged one (reported on the console).
kq_tskin* kq_skin_loadchunck(kq_tworld3d* world, int handle, int end, int start);
// A "SKIN" chunk, empty for null; what closing it answers.
int kq_skin_savechunck(kq_tskin* skin, int handle);
// Null for a missing or empty file.
kq_tskin* kq_skin_load(kq_tworld3d* world, const char* filename);
// Replaces the file whole; a failed write leaves the old file and prints one line.
void kq_skin_save(kq_tskin* skin, const char* filename);
