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
#include "engine/scene/kq_skin_record.h"

struct kq_teng3dmatrix;
struct kq_tgel;
struct kq_tobj3d;
struct kq_tscn3d;
struct kq_tworld3d;
struct kq_txarray;
class kq_scn3d;

constexpr int KQ_SKIN_NAMESIZE = 512;

// Bits of kq_tskin::flags.
enum : uint32_t {
    KQ_SKIN_CLONEDANIM = 0x1,  // the animation keys are another skin's, shared, not owned
    KQ_SKIN_SHAREDLOD = 0x2,   // memory only: levels 1 and 2 hold the level-0 key arrays, not their own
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

// The skin's record kq_tskin: engine/scene/kq_skin_record.h.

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

// The scene of a level, kq_skin_getscn3d, is read with the record (engine/scene/kq_skin_record.h).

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
// The level's weld count; 0 for a null skin or a level outside 0..2.
int kq_skin_getnbweld(kq_tskin* skin, int level);
// Levels 1 and 2 share the key arrays of the same-named level-0 objects (keys of their own that
// these replace are freed).
void kq_skin_clonelodanim(kq_tskin* skin);
// The destination drops its animations and keys and shares the source's level-0 keys on every
// level, with copies of its animation records. Nothing between the same skin, when either is a
// clone, or when the destination has clones of its own.
void kq_skin_cloneanim(kq_tskin* source, kq_tskin* destination);
// A skin whose animations are another's lets go of the shared keys and its animation records.
void kq_skin_uncloneanim(kq_tskin* skin);

// ---- Levels of detail -----------------------------------------------------------------------------

// Levels 1 and 2 welded down from the scene to at most a half and a quarter of its faces, then split
// as kq_skin_setscn3d does (a scene already holding level-1 or level-2 objects is split at once).
// Takes the scene over (and frees it when the skin has levels already).
void kq_skin_generatelod(kq_tskin* skin, kq_tworld3d* world, kq_tscn3d* scene);
// Frees one level; the higher ones move down. Level 0 hands its keys to level 1 first.
void kq_skin_freelod(kq_tworld3d* world, kq_tskin* skin, int level);

// ---- Animation editing ----------------------------------------------------------------------------
// Edits of the level-0 keys re-share them with the lower levels and every clone; an edit of a
// clone does nothing (the keys are its source's).

// Appends the scene's keys as a new animation of that name; the scene stays the caller's.
void kq_skin_insertanim(kq_tskin* skin, kq_tscn3d* animation, const char* name);
void kq_skin_replaceanim(kq_tskin* skin, int n, kq_tscn3d* animation, const char* name);
void kq_skin_deleteanim(kq_tskin* skin, int n);
// Roughly halves the frames of an animation of 3 frames or more.
void kq_skin_optimizeanim(kq_tskin* skin, int n);

// ---- Animation records ----------------------------------------------------------------------------
// Indices outside the animations answer 0 (null, or -1 where said) and change nothing.

int kq_skin_getnbanim(kq_tskin* skin);
// The first animation of that name, without case; -1 for none.
int kq_skin_getnamedanim(kq_tskin* skin, const char* name);
char* kq_skin_getanimname(kq_tskin* skin, int n);
void kq_skin_setanimname(kq_tskin* skin, int n, const char* name);
int kq_skin_getanimstart(kq_tskin* skin, int n);
int kq_skin_getanimsize(kq_tskin* skin, int n);
int kq_skin_getanimevent(kq_tskin* skin, int n);
// Stored only within 0..size - 1.
void kq_skin_setanimevent(kq_tskin* skin, int n, int frame);
int kq_skin_getanimblend(kq_tskin* skin, int n);
void kq_skin_setanimblend(kq_tskin* skin, int n, int type);
// -1 outside the animations.
int kq_skin_getanimblendanim(kq_tskin* skin, int n);
// A value outside -1..count - 1 is stored as -1.
void kq_skin_setanimblendanim(kq_tskin* skin, int n, int animation);

// ---- Animation evaluation -------------------------------------------------------------------------
// A counter is animation time: frame (counter x speed) >> 16 of the level-0 scene's key speed (its
// quaternion speed, else its morph speed); with neither every counter is frame 0.

// Event bits of kq_skin_updateanim.
enum : int {
    KQ_SKIN_EVENTFRAME = 2,  // the animation's event frame was reached or crossed
    KQ_SKIN_EVENTLOOP = 4,   // the animation wrapped around
};

// Modes of kq_skin_process.
enum : int {
    KQ_SKIN_ORIGIN = 0,            // camera-space points hold world positions
    KQ_SKIN_TRANSFORM = 1,         // on the screen, not drawn
    KQ_SKIN_DRAW = 2,
    KQ_SKIN_NODRAW = 3,            // as KQ_SKIN_DRAW without drawing
    KQ_SKIN_ATTACHORIGIN = 4,      // the same three, at an object of another skin
    KQ_SKIN_ATTACHTRANSFORM = 5,
    KQ_SKIN_ATTACHDRAW = 6,
    KQ_SKIN_DRAWTRANSFORMED = 7,   // draws what the last KQ_SKIN_TRANSFORM left
};

// The counter of the animation's first frame; 0 out of range or without level 0.
uint32_t kq_skin_initanim(kq_tskin* skin, int n);
// Clamps the counter into the animation (an index out of range plays animation 0), wrapping it
// round the size - 1 frames of its loop; the event bits this raised.
int kq_skin_updateanim(kq_tskin* skin, int n, uint32_t last, uint32_t* counter);
// The animation a switch from old to new blends from.
int kq_skin_initanimblendanim(kq_tskin* skin, int old, int n);
// The weight of the new animation's pose when the switch begins, by the higher blend type.
float kq_skin_initanimblend(kq_tskin* skin, int source, int n);
// Places the level at the position and angles (turned by the custom matrix, or attached to an
// object of another skin's level), poses it at the counter, cross-faded from the blend counter's
// pose while the weight is below 1, closes its welds and draws it as the mode says.
void kq_skin_process(kq_tskin* skin, kq_tworld3d* world, int level, float x, float y, float z, int ax, int ay, int az,
                     kq_teng3dmatrix* matrix, kq_tskin* attachskin, int attachlevel, kq_tobj3d* attachobj3d,
                     uint32_t counter, uint32_t blendcounter, float weight, int mode);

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

int kq_skin_ginstall(kq_tgel* gel);

// The game's view of a skin: made on demand by the model and actor wrappers, registered in the
// record and deleted with it.
class kq_skin {
public:
    explicit kq_skin(kq_tskin* record);
    ~kq_skin() = default;
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void deleteclass(void* wrapper);

    kq_tskin* getbaseclass() { return skin; }
    // The level's scene wrapper, null without a scene.
    kq_scn3d* getscn3d(int level);
    void clonelodanim() { kq_skin_clonelodanim(skin); }
    int getnbanim() { return kq_skin_getnbanim(skin); }
    int getnamedanim(const char* name) { return kq_skin_getnamedanim(skin, name); }
    char* getanimname(int n) { return kq_skin_getanimname(skin, n); }
    int getanimstart(int n) { return kq_skin_getanimstart(skin, n); }
    int getanimsize(int n) { return kq_skin_getanimsize(skin, n); }

private:
    kq_tskin* skin;
};
