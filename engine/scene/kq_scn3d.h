// The 3D scene: materials and objects held by value, the object hierarchy, the camera keys and the
// animation clock. Worlds hold one scene per sector, levels hold scenes for models and skins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_parentclass.h"

struct kq_tfield;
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

// Lookups; a null scene or an index outside the arrays gives 0 or null.
int kq_scn3d_getnbobj3d(kq_tscn3d* scene);
kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index);
// The object's index in the scene's array; 0 also for a null argument or another scene's object.
int kq_scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object);
kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index);
// The scene's hardware geometry, null when none.
kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene);
void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry);
// The item callback of an object's face octree: the address of face index, null for a face the
// object does not hold.
void* kq_scn3d_updateoctreecallback(int32_t index, void* object);
