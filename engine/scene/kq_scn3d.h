// The 3D scene: materials and objects held by value, the object hierarchy, the camera keys and the
// animation clock. Worlds hold one scene per sector, levels hold scenes for models and skins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"

struct kq_tfield;
struct kq_tgel;
struct kq_tgeom;
struct kq_tmaterial3d;
struct kq_tobj3d;

enum : uint32_t {
    KQ_SCN3D_SCENEMATRIX = 0x1,      // apply the scene matrix to every object
    KQ_SCN3D_SHAREDMATERIAL = 0x2,   // install uploads no material: a world uploads a shared list
    KQ_SCN3D_NOSTATICGEOM = 0x4,
    KQ_SCN3D_NODYNAMICGEOM = 0x8,
};

struct kq_tscn3d {
    char name[512];                  // first: the scene's address is its name
    uint32_t flags;                  // KQ_SCN3D_
    void* parentclass;               // the wrapper, or null
    kq_tparenthook deleteclass;      // run with the wrapper when the scene is freed
    kq_tfield* field;                // user properties, or null
    int32_t nbmaxanim;               // frames of the animation timeline
    int32_t cameraspeed;             // key frames per count unit, 16.16
    int32_t quaternspeed;
    int32_t morphspeed;
    int32_t nbmaterial;
    kq_tmaterial3d* material;
    int32_t nbobj3d;
    kq_tobj3d* obj3d;
    int32_t nbroot;
    int32_t* root;                   // objects without parent, in hierarchy order
    int32_t nbcamera;
    kq_teng3dquatern* camera;        // position, three engine angles as floats, then 0
    int32_t previouscount;           // the count at the last display
    int32_t count;                   // the animation clock, 16.16
    float cameraposx, cameraposy, cameraposz;
    kq_teng3dmatrix cameramatrix;
    kq_teng3dmatrix scenematrix;
    float envlightr, envlightg, envlightb;  // 0..255
    kq_tgeom* geom;                  // hardware geometry, or null
    void* staticgeomhandle;          // the driver's handles of the uploaded geometry, null for none
    void* dynamicgeomhandle;
};
static_assert(offsetof(kq_tscn3d, name) == 0, "the scene's address is its name");

// ---- Record ---------------------------------------------------------------------------------------

// A cleared scene.
kq_tscn3d* kq_scn3d_new();
// Releases the roots, the materials with their pictures, the objects with everything they own, the
// camera keys, the field, the geometry and the record, running every wrapper's deleter once.
// Nothing is uninstalled: a scene is uninstalled before it is freed.
void kq_scn3d_free(kq_tscn3d* scene);
void* kq_scn3d_getparentclass(kq_tscn3d* scene);
void kq_scn3d_setparentclass(kq_tscn3d* scene, void* parentclass, kq_tparenthook deleter);

// ---- Renderer upload ------------------------------------------------------------------------------

// Marks every object static, dynamic and fast as far as its faces and the scene flags allow.
void kq_scn3d_checkgeom(kq_tscn3d* scene);
// Relights the objects, classifies them, uploads the static and dynamic geometry and the materials,
// numbers the materials and links the texture-animation rings.
void kq_scn3d_install(kq_tscn3d* scene);
void kq_scn3d_uninstall(kq_tscn3d* scene);

// ---- Scene matrices --------------------------------------------------------------------------------

// Where an animation stands: count times speed (unsigned 32-bit) gives key `frame`, blending into
// `next` (the last key into the first) by `fraction`, 0 to 255/256.
struct kq_tscn3dkeytime {
    int32_t frame;
    int32_t next;
    float fraction;
};
// nbkey is at least 1.
kq_tscn3dkeytime kq_scn3d_getkeytime(uint32_t count, int32_t speed, int32_t nbkey);
// The camera position and matrix from a key holding a position and three engine angles.
void kq_scn3d_setcamerakey(kq_tscn3d* scene, const kq_teng3dquatern* key);
// The camera at the scene's count, when the scene has camera keys.
void kq_scn3d_updatecamera(kq_tscn3d* scene);
// From the object's position and rotation (null: none): its rotated sphere centre, world position
// and rotation, and its camera matrix and position, through the scene matrix when the scene says so.
void kq_scn3d_placeobj3d(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation);
// The same relative to the camera position without the camera's rotation; the world position and
// rotation are not written.
void kq_scn3d_placeobj3dnocamera(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation);
// The object at the scene's count: its position and rotation from its keys, then placed.
void kq_scn3d_updateobj3dmatrix(kq_tscn3d* scene, kq_tobj3d* object);
// The camera, then every object from the last to the first.
void kq_scn3d_updatematrix(kq_tscn3d* scene);
// Every object from the last to the first evaluated, tested against the view (visible flag),
// morphed and transformed to the screen with its normals; nothing is drawn.
void kq_scn3d_transform2d(kq_tscn3d* scene);
// The object evaluated without the camera's rotation, morphed, and its points turned into world
// positions relative to the camera.
void kq_scn3d_transform3dobj3d(kq_tscn3d* scene, kq_tobj3d* object);
// kq_scn3d_transform3dobj3d on every object from the last to the first; the camera stays.
void kq_scn3d_transform3d(kq_tscn3d* scene);

// ---- Environment light ----------------------------------------------------------------------------

// Each component clamped to 0..255; a new colour marks every object for relighting.
void kq_scn3d_setenvlightcolor(kq_tscn3d* scene, float r, float g, float b);
// The lit colours of every object marked for relighting become its baked colours scaled by the
// environment light colour.
void kq_scn3d_resetlightuv(kq_tscn3d* scene);

// ---- Objects --------------------------------------------------------------------------------------

// Lookups; a null scene or an index outside the arrays gives 0 or null.
int kq_scn3d_getnbobj3d(kq_tscn3d* scene);
kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index);
// The object's index in the scene's array; 0 also for a null argument or another scene's object.
int kq_scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object);
// Makes the object a root: out of its parent's child list, at the end of the root list (once).
void kq_scn3d_unlinkobj3d(kq_tscn3d* scene, int index);
kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index);
// The scene's hardware geometry, null when none.
kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene);
void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry);
// The item callback of an object's face octree: the address of face index, null for a face the
// object does not hold.
void* kq_scn3d_updateoctreecallback(int32_t index, void* object);

int kq_scn3d_ginstall(kq_tgel* gel);
