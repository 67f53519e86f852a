// Object flags, value accessors, the bounding box and the octree convention shared by every edit.
#include "engine/scene/kq_obj3d.h"

#include <cstring>

#include "engine/scene/kq_obj3d_internal.h"

namespace {

// The null test sits in these three helpers, so the one-line flag functions below need none of
// their own. Other bits of the word are kept.
void obj3d_setflag(kq_tobj3d* object, uint32_t bit)
{
    if (object != nullptr) object->flags |= bit;
}

void obj3d_clearflag(kq_tobj3d* object, uint32_t bit)
{
    // The inverted mask keeps every other bit: clearing 0x2 in 0x3 leaves 0x1.
    if (object != nullptr) object->flags &= ~bit;
}

int obj3d_testflag(const kq_tobj3d* object, uint32_t bit)
{
    // The result is reduced to 1 or 0 rather than returned as the masked bit; the marker bit
    // 0x80000000 would otherwise not fit a positive int.
    return object != nullptr && (object->flags & bit) != 0 ? 1 : 0;
}

// All three outputs are written without a test, so the getters using this need valid pointers even
// when the object is null.
void obj3d_write(float* x, float* y, float* z, kq_tobj3dpoint value)
{
    *x = value.x, *y = value.y, *z = value.z;
}

}  // namespace

// The object must not be null; callers test it first. Calling this again on an object already
// emptied does no harm to the wrapper, because its pointer is null by then.
void kq_obj3d_dropoctree(kq_tobj3d* object)
{
    kq_toctree* octree = &object->octree;
    kq_octree_deleteall(octree);
    if (octree->parentclass == nullptr) return;
    void* wrapper = octree->parentclass;
    // The pointer is cleared before the deleter runs, so the octree never refers to a wrapper
    // being destroyed and a later drop cannot delete it twice. The deleter field keeps its value.
    octree->parentclass = nullptr;
    if (octree->deleter != nullptr) octree->deleter(wrapper);
}

void kq_obj3d_setsprite(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_SPRITE); }
void kq_obj3d_resetsprite(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_SPRITE); }
int kq_obj3d_issprite(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_SPRITE); }
void kq_obj3d_hide(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_HIDDEN); }
void kq_obj3d_unhide(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_HIDDEN); }
int kq_obj3d_ishided(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_HIDDEN); }
// This bit has a setter and a reader but no clearing function beside them. Setting it does not
// build normals; kq_obj3d_makenormpts does that.
void kq_obj3d_setforcenormal(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_FORCENORMAL); }
int kq_obj3d_getforcenormal(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_FORCENORMAL); }
// The bits 0x4 to 0x40 add up to 0x7c, the mask of modes that need vertex normals. These functions
// only switch the bit, so the normals must be made separately.
void kq_obj3d_setenvlight(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_ENVLIGHT); }
void kq_obj3d_unsetenvlight(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_ENVLIGHT); }
int kq_obj3d_getenvlight(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_ENVLIGHT); }
void kq_obj3d_setenvmap(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_ENVMAP); }
void kq_obj3d_unsetenvmap(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_ENVMAP); }
int kq_obj3d_getenvmap(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_ENVMAP); }
void kq_obj3d_setrefmap(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_REFMAP); }
void kq_obj3d_unsetrefmap(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_REFMAP); }
int kq_obj3d_getrefmap(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_REFMAP); }
void kq_obj3d_setabsmap(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_ABSMAP); }
void kq_obj3d_unsetabsmap(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_ABSMAP); }
int kq_obj3d_getabsmap(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_ABSMAP); }
// The bits 0x80 and 0x100 complete the shared-vertex mask, 0x7c + 0x180 = 0x1fc, but lie outside
// the normal mask.
void kq_obj3d_setsmoothlight(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_SMOOTHLIGHT); }
void kq_obj3d_unsetsmoothlight(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_SMOOTHLIGHT); }
int kq_obj3d_getsmoothlight(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_SMOOTHLIGHT); }
void kq_obj3d_setsimplelight(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_SIMPLELIGHT); }
void kq_obj3d_unsetsimplelight(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_SIMPLELIGHT); }
int kq_obj3d_getsimplelight(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_SIMPLELIGHT); }

void kq_obj3d_setlod(kq_tobj3d* object, int value)
{
    // Any non-zero value counts as on, negative ones included; the number itself is not kept, so
    // kq_obj3d_getlod gives back 1 after setting 5.
    if (value != 0)
        obj3d_setflag(object, KQ_OBJ3D_LOD);
    else
        obj3d_clearflag(object, KQ_OBJ3D_LOD);
}

int kq_obj3d_getlod(kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_LOD); }
// The drawn, light-changed and UV-changed bits can only be read through these accessors; none of
// the functions here sets them.
int kq_obj3d_isdisplay(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_DRAWN); }
int kq_obj3d_isdynamiclightset(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_LIGHTCHANGED); }
int kq_obj3d_isdynamicuvset(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_UVCHANGED); }
// The static, dynamic and fast bits are independent. Setting one does not clear the others, so a
// switch from one to another needs the matching unset call as well.
void kq_obj3d_setstaticgeom(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_STATICGEOM); }
void kq_obj3d_unsetstaticgeom(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_STATICGEOM); }
int kq_obj3d_isstaticgeom(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_STATICGEOM); }
void kq_obj3d_setdynamicgeom(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_DYNAMICGEOM); }
void kq_obj3d_unsetdynamicgeom(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_DYNAMICGEOM); }
int kq_obj3d_isdynamicgeom(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_DYNAMICGEOM); }
void kq_obj3d_setfastgeom(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_FASTGEOM); }
void kq_obj3d_unsetfastgeom(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_FASTGEOM); }
int kq_obj3d_isfastgeom(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_FASTGEOM); }
void kq_obj3d_setmarker(kq_tobj3d* object) { obj3d_setflag(object, KQ_OBJ3D_MARKER); }
void kq_obj3d_resetmarker(kq_tobj3d* object) { obj3d_clearflag(object, KQ_OBJ3D_MARKER); }
int kq_obj3d_ismarker(const kq_tobj3d* object) { return obj3d_testflag(object, KQ_OBJ3D_MARKER); }

char* kq_obj3d_getname(kq_tobj3d* object)
{
    // This points into the record, not to a copy: it follows later renames and is lost when the
    // scene's object array is resized.
    return object != nullptr ? object->name : nullptr;
}

void kq_obj3d_setname(kq_tobj3d* object, const char* name)
{
    if (object == nullptr) return;
    // The search stops at 63 so that the terminator still fits the 64-byte field. A 70-character
    // name gives length 63 and the zero goes to index 63; a null name gives 0 and so an empty
    // name.
    const size_t length = name != nullptr ? strnlen(name, KQ_OBJ3D_NAMESIZE - 1) : 0;
    // Skipping an empty copy keeps a null name away from memcpy, which requires valid pointers
    // even for a size of 0.
    if (length > 0) std::memcpy(object->name, name, length);
    object->name[length] = '\0';
}

kq_tfield* kq_obj3d_getfield(kq_tobj3d* object)
{
    return object != nullptr ? object->field : nullptr;
}

void kq_obj3d_setfield(kq_tobj3d* object, kq_tfield* field)
{
    if (object != nullptr) object->field = field;
}

void kq_obj3d_getpos(kq_tobj3d* object, float* x, float* y, float* z)
{
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->posx, object->posy, object->posz} : kq_tobj3dpoint{});
}

void kq_obj3d_setpos(kq_tobj3d* object, float x, float y, float z)
{
    if (object == nullptr) return;
    // The octree is dropped while the old position still stands, as with every edit that moves the
    // mesh.
    kq_obj3d_dropoctree(object);
    // Source points are relative to the pivot, so changing these three values moves the mesh
    // without touching a point. The scene placement and camera-space values are not recalculated
    // here.
    object->posx = x, object->posy = y, object->posz = z;
}

float kq_obj3d_getsphere(kq_tobj3d* object)
{
    // This is the stored radius; nothing is measured here, so it reflects the last time the sphere
    // was made.
    return object != nullptr ? object->sphere : 0.0f;
}

void kq_obj3d_getspherepos(kq_tobj3d* object, float* x, float* y, float* z)
{
    // The centre is relative to the pivot; add the object's position to place it in the scene.
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->spherex, object->spherey, object->spherez} : kq_tobj3dpoint{});
}

void kq_obj3d_getsize(kq_tobj3d* object, float* x, float* y, float* z)
{
    // These are half extents with 0.5 added: a box 10 wide is stored as 5.5.
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->sizex, object->sizey, object->sizez} : kq_tobj3dpoint{});
}

void kq_obj3d_getposdst(kq_tobj3d* object, float* x, float* y, float* z)
{
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->posdstx, object->posdsty, object->posdstz} : kq_tobj3dpoint{});
}

void kq_obj3d_getsphereposdst(kq_tobj3d* object, float* x, float* y, float* z)
{
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->spheredstx, object->spheredsty, object->spheredstz} : kq_tobj3dpoint{});
}

kq_teng3dmatrix* kq_obj3d_getmatrix(kq_tobj3d* object)
{
    // This gives matrixdst, the camera matrix used by the point transforms, and not the field
    // named matrix, which holds the rotation from the keys. Writing through the pointer changes
    // the record.
    return object != nullptr ? &object->matrixdst : nullptr;
}

void kq_obj3d_getabspos(kq_tobj3d* object, float* x, float* y, float* z)
{
    obj3d_write(x, y, z, object != nullptr ? kq_tobj3dpoint{object->absposx, object->absposy, object->absposz} : kq_tobj3dpoint{});
}

kq_teng3dmatrix* kq_obj3d_getabsmatrix(kq_tobj3d* object)
{
    return object != nullptr ? &object->absmatrix : nullptr;
}

uint32_t kq_obj3d_getcollisionid(kq_tobj3d* object)
{
    return object != nullptr ? object->collisionid : 0;
}

void kq_obj3d_setcollisionid(kq_tobj3d* object, uint32_t id)
{
    if (object != nullptr) object->collisionid = id;
}

int kq_obj3d_getzlimit(kq_tobj3d* object)
{
    return object != nullptr ? object->zlimit : 0;
}

void kq_obj3d_setzlimit(kq_tobj3d* object, int value)
{
    // The limit itself counts as none: 16 and any negative value store 0, while 17 is stored as
    // 17.
    if (object != nullptr) object->zlimit = value > KQ_OBJ3D_MINZLIMIT ? value : 0;
}

void kq_obj3d_calculatebox(kq_tobj3d* object, float* minx, float* maxx, float* miny, float* maxy, float* minz,
                           float* maxz)
{
    *minx = *maxx = *miny = *maxy = *minz = *maxz = 0.0f;
    // The outputs are already zero, so a null object or one without points gives a box at the
    // scene's origin, not at its pivot.
    if (object == nullptr || object->nbpoint <= 0) return;
    const kq_tobj3dpoint pivot = {object->posx, object->posy, object->posz};
    kq_tobj3dpoint low, high;
    // The helper fills both corners relative to the pivot, and the pivot is then added to each:
    // with a pivot x of 10, a local range of -2 to 3 becomes 8 to 13.
    obj3d_localbox(object, &low, &high);
    *minx = low.x + pivot.x, *maxx = high.x + pivot.x;
    *miny = low.y + pivot.y, *maxy = high.y + pivot.y;
    *minz = low.z + pivot.z, *maxz = high.z + pivot.z;
}

void* kq_obj3d_getparentclass(kq_tobj3d* object)
{
    return object != nullptr ? object->parentclass : nullptr;
}

void kq_obj3d_setparentclass(kq_tobj3d* object, void* parentclass, kq_tparenthook deleter)
{
    if (object == nullptr) return;
    // The wrapper and its hook are replaced as a pair, so the stored hook always fits the stored
    // wrapper. A wrapper registered earlier is not deleted here; the caller must deal with it
    // first.
    object->parentclass = parentclass;
    object->deleteclass = deleter;
}
