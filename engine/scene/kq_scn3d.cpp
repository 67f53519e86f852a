// The scene record: creation and release, object and material lookups, the classification of
// objects for the hardware geometry path, the renderer upload, and the environment light.
#include "engine/scene/kq_scn3d.h"

#include <cstdio>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// Keeps a scene's record consistent from creation to release and prepares it for drawing.
// kq_scn3d_install resets the light, sorts objects into geometry paths by marks in their flags,
// asks the driver for geometry handles, uploads materials and links animated pictures into rings;
// kq_scn3d_uninstall gives the driver's part back. Later light changes only mark objects, and
// kq_scn3d_resetlightuv recolours the marked ones. Objects, materials and roots refer to one
// another by array index, so lookups check ranges and the order of those arrays matters.
constexpr char kq_scn3dsource[] = "kq_scn3d";
// The marks that kq_scn3d_checkgeom works out afresh; they are cleared as a group so that no
// object keeps a path it no longer qualifies for.
constexpr uint32_t scn3d_geommarks = KQ_OBJ3D_STATICGEOM | KQ_OBJ3D_DYNAMICGEOM | KQ_OBJ3D_FASTGEOM;
// The object conditions that keep an object off the static path: the per-frame steps they enable
// rewrite its colours or coordinates.
constexpr uint32_t scn3d_nostatic = KQ_OBJ3D_SPRITE | KQ_OBJ3D_ENVLIGHT | KQ_OBJ3D_ENVMAP | KQ_OBJ3D_REFMAP |
                                    KQ_OBJ3D_ABSMAP;

template <typename T>
void scn3d_freearray(int32_t* count, T** data)
{
    kq_array_freedebug(count, reinterpret_cast<void**>(data), kq_scn3dsource, __LINE__);
}

// An index that finds no material counts as not animated, so it does not by itself keep a face off
// the geometry paths.
bool scn3d_isanimated(kq_tscn3d* scene, int index)
{
    const kq_tmaterial3d* material = kq_scn3d_getindexedmaterial3d(scene, index);
    return material != nullptr && kq_material3d_isanimationenabled(material);
}

// Caps the count at the size of the per-channel arrays, so that loops over render and material
// stay inside them.
int scn3d_nbchannel(const kq_tobj3dface& face)
{
    return face.nbchannel < KQ_OBJ3D_NBCHANNEL ? face.nbchannel : KQ_OBJ3D_NBCHANNEL;
}

// A face the display lists can hold: neither double-sided nor blended, every channel textured by a
// still material in a mode from 2 to 25.
bool scn3d_isgeomface(kq_tscn3d* scene, const kq_tobj3dface& face)
{
    if ((face.flags & (KQ_OBJ3DFACE_DOUBLESIDED | KQ_OBJ3DFACE_BLENDED)) != 0) return false;
    for (int c = 0; c < scn3d_nbchannel(face); ++c)
        if (face.render[c] < 2 || face.render[c] > KQ_OBJ3D_MAXRENDER || scn3d_isanimated(scene, face.material[c]))
            return false;
    return true;
}

// A face the depth-buffered back end draws at once: one channel, not blended, a still material.
bool scn3d_isfastface(kq_tscn3d* scene, const kq_tobj3dface& face)
{
    return (face.flags & KQ_OBJ3DFACE_BLENDED) == 0 && face.nbchannel <= 1 && face.render[0] <= KQ_OBJ3D_MAXRENDER &&
           !scn3d_isanimated(scene, face.material[0]);
}

// True for an object without faces, which therefore passes both face tests and can still receive
// marks.
template <typename Test>
bool scn3d_everyface(kq_tscn3d* scene, const kq_tobj3d& object, Test test)
{
    for (int f = 0; f < object.nbface; ++f)
        if (!test(scene, object.face[f])) return false;
    return true;
}

void scn3d_clearmarks(kq_tscn3d* scene, uint32_t marks)
{
    for (int i = 0; i < scene->nbobj3d; ++i) scene->obj3d[i].flags &= ~marks;
}

void scn3d_markobjects(kq_tscn3d* scene, uint32_t mark)
{
    for (int i = 0; i < scene->nbobj3d; ++i) scene->obj3d[i].flags |= mark;
}

// A face channel stepping through a texture ring left by an earlier install.
bool scn3d_usesring(kq_tscn3d* scene, const kq_tobj3d& object)
{
    // One such channel is enough. A successor of -1 means that the material is in no ring, so a
    // texture-animated material without frames does not count.
    for (int f = 0; f < object.nbface; ++f) {
        const kq_tobj3dface& face = object.face[f];
        for (int c = 0; c < scn3d_nbchannel(face); ++c) {
            const kq_tmaterial3d* material = kq_scn3d_getindexedmaterial3d(scene, face.material[c]);
            if (material != nullptr && kq_material3d_isanimationtypetexture(material) && material->successor != -1)
                return true;
        }
    }
    return false;
}

// Brings one object back to a known state before classification: marks from an earlier install go,
// and the ring mark is worked out again from the materials' present successors.
void scn3d_prepareobject(kq_tscn3d* scene, kq_tobj3d* object)
{
    object->scene = scene;
    object->flags &= ~(scn3d_geommarks | KQ_OBJ3D_ANIMTEXTURE);
    if (scn3d_usesring(scene, *object)) object->flags |= KQ_OBJ3D_ANIMTEXTURE;
    // The octree walk passes over children with this flag, so a flag left set would hide their
    // whole subtree.
    for (int n = 0; n < object->octree.nbnode; ++n) object->octree.node[n].flags &= ~KQ_OCTREE_NODESKIP;
}

bool scn3d_engineflag(uint32_t flag) { return (ptr_teng3d->flags & flag) != 0; }

// The driver's handle of one kind of geometry, or null: the objects of that kind are then drawn
// face by face.
void* scn3d_loadgeom(kq_tscn3d* scene, uint32_t engineflag, uint32_t sceneflag, void* (*load)(kq_tscn3d*),
                     uint32_t mark)
{
    // The handle stays null when the engine has this path off, draws in wireframe, or the scene
    // opts out; that is treated just like a load the driver turned down.
    void* handle = nullptr;
    if (scn3d_engineflag(engineflag) && !scn3d_engineflag(KQ_ENG3D_FLAG_WIREFRAME) && (scene->flags & sceneflag) == 0)
        handle = load(scene);
    // Without a handle the marks must go, or objects would still claim a path that has nothing
    // loaded. An object losing its static mark here is not moved to the dynamic path.
    if (handle == nullptr) scn3d_clearmarks(scene, mark);
    return handle;
}

void scn3d_unloadgeom(kq_tscn3d* scene, void** handle, uint32_t engineflag, uint32_t sceneflag,
                      int (*unload)(void*), uint32_t mark)
{
    // The engine and scene flags must still be as they were at load time, otherwise the handle is
    // left untouched. Wireframe is not tested, so geometry loaded before a switch to wireframe is
    // still released.
    if (!scn3d_engineflag(engineflag) || (scene->flags & sceneflag) != 0) return;
    if (*handle != nullptr) unload(*handle);
    *handle = nullptr;
    scn3d_clearmarks(scene, mark);
}

const char* scn3d_picturename(const kq_tmaterial3d& material)
{
    return material.bitmap != nullptr ? material.bitmap->name : nullptr;
}

// The first match wins when several materials share a picture name, and materials without a bitmap
// are skipped. -1 ends the search for frames in scn3d_buildring.
int scn3d_findpicture(const kq_tscn3d* scene, const char* name)
{
    for (int j = 0; j < scene->nbmaterial; ++j) {
        const char* picture = scn3d_picturename(scene->material[j]);
        if (picture != nullptr && kq_str_cmpcase(picture, name) == 0) return j;
    }
    return -1;
}

// The frames of a type-4 material are the pictures named after it with 0, 1, 2 and so on appended;
// they link in that order and the last leads back to the material.
void scn3d_buildring(kq_tscn3d* scene, int first)
{
    const char* name = scn3d_picturename(scene->material[first]);
    if (name == nullptr) return;
    // The name is cut to KQ_BITMAP_NAMESIZE - 1 characters, and the 16 extra bytes hold the frame
    // number and the closing zero.
    char frame[KQ_BITMAP_NAMESIZE + 16];
    int tail = first;
    int linked = 0;
    // With "fire" at index 3, "fire0" at 5 and "fire1" at 2, the successors become 3 to 5, 5 to 2
    // and, after the loop, 2 to 3. The first missing number ends the ring, so a "fire3" without a
    // "fire2" is not reached.
    for (;; ++linked) {
        std::snprintf(frame, sizeof frame, "%.*s%d", KQ_BITMAP_NAMESIZE - 1, name, linked);
        const int found = scn3d_findpicture(scene, frame);
        if (found < 0) break;
        scene->material[tail].successor = found;
        tail = found;
    }
    // With no frame found the material keeps its successor of -1 instead of pointing at itself.
    if (linked > 0) scene->material[tail].successor = first;
}

}  // namespace

void scn3d_runparenthook(void** parentclass, kq_tparenthook* deleter)
{
    // Both fields are emptied before the hook runs, so a hook that comes back to the record finds
    // no wrapper and cannot delete it a second time.
    void* wrapper = *parentclass;
    kq_tparenthook hook = *deleter;
    *parentclass = nullptr;
    *deleter = nullptr;
    if (wrapper != nullptr && hook != nullptr) hook(wrapper);
}

// Empties the mesh but leaves the object's field, children, rotations and wrapper, which
// scn3d_freeobject releases. The octree goes first because its items can be addresses inside the
// face array, as kq_scn3d_updateoctreecallback hands them out.
void scn3d_freemesh(kq_tobj3d* object)
{
    kq_obj3d_dropoctree(object);
    scn3d_freearray(&object->nbmorphpoint, &object->morphpoint);
    scn3d_freearray(&object->nbmorphnormal, &object->morphnormal);
    object->nbmorph = 0;
    scn3d_freearray(&object->nbpointface, &object->pointface);
    scn3d_freearray(&object->nbface, &object->face);
    obj3d_freework(&object->pointdst2d);
    obj3d_freework(&object->pointdst3d);
    obj3d_freework(&object->normaldst);
    // obj3d_freework is given only the buffer's address, so the counts that go with the work
    // buffers are reset by hand.
    object->nbpointdst = object->nbnormaldst = 0;
    scn3d_freearray(&object->nbnormal, &object->normalsrc);
    scn3d_freearray(&object->nbpoint, &object->pointsrc);
}

void scn3d_freeobject(kq_tobj3d* object)
{
    scn3d_freemesh(object);
    kq_field_free(object->field);
    object->field = nullptr;
    scn3d_freearray(&object->nbchild, &object->child);
    scn3d_freearray(&object->nbquatern, &object->quatern);
    scn3d_runparenthook(&object->parentclass, &object->deleteclass);
}

// The block comes back cleared, so each count is 0 and each pointer null, and a new scene can go
// straight to kq_scn3d_free.
kq_tscn3d* kq_scn3d_new()
{
    return static_cast<kq_tscn3d*>(kq_mem_clearallocdebug(sizeof(kq_tscn3d), kq_scn3dsource, __LINE__));
}

// Releases what the scene owns, including its bitmaps, field and geometry. The arrays' contents go
// before the arrays themselves, since each element is reached through them. Driver handles are not
// touched here, so an installed scene needs kq_scn3d_uninstall first.
void kq_scn3d_free(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    scn3d_freearray(&scene->nbroot, &scene->root);
    for (int i = 0; i < scene->nbmaterial; ++i) {
        kq_tmaterial3d* material = &scene->material[i];
        kq_material3d_releaseparentclass(material);
        kq_bitmap_free(material->bitmap);
        material->bitmap = nullptr;
    }
    scn3d_freearray(&scene->nbmaterial, &scene->material);
    for (int i = 0; i < scene->nbobj3d; ++i) scn3d_freeobject(&scene->obj3d[i]);
    scn3d_freearray(&scene->nbobj3d, &scene->obj3d);
    scn3d_freearray(&scene->nbcamera, &scene->camera);
    kq_field_free(scene->field);
    kq_geom_free(scene->geom);
    // Runs while the record still exists, because the hook and the wrapper's address are read from
    // it.
    scn3d_runparenthook(&scene->parentclass, &scene->deleteclass);
    kq_mem_deallocdebug(scene, kq_scn3dsource, __LINE__);
}

void* kq_scn3d_getparentclass(kq_tscn3d* scene)
{
    return scene != nullptr ? scene->parentclass : nullptr;
}

// Stores the pair without running the former hook, so a wrapper being replaced remains the
// caller's to delete.
void kq_scn3d_setparentclass(kq_tscn3d* scene, void* parentclass, kq_tparenthook deleter)
{
    if (scene == nullptr) return;
    scene->parentclass = parentclass;
    scene->deleteclass = deleter;
}

// Static and dynamic exclude each other, while the fast mark is decided on its own and can join
// either. An object with still, opaque, single-sided faces but morph targets is refused as static
// and becomes dynamic; the same happens to a static candidate when the scene has
// KQ_SCN3D_NOSTATICGEOM.
void kq_scn3d_checkgeom(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    scn3d_clearmarks(scene, scn3d_geommarks);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        const bool geomfaces = scn3d_everyface(scene, object, scn3d_isgeomface);
        if ((scene->flags & KQ_SCN3D_NOSTATICGEOM) == 0 && geomfaces && (object.flags & scn3d_nostatic) == 0 &&
            object.nbmorph == 0)
            object.flags |= KQ_OBJ3D_STATICGEOM;
        if ((scene->flags & KQ_SCN3D_NODYNAMICGEOM) == 0 && geomfaces && (object.flags & KQ_OBJ3D_STATICGEOM) == 0)
            object.flags |= KQ_OBJ3D_DYNAMICGEOM;
        if (scn3d_everyface(scene, object, scn3d_isfastface)) object.flags |= KQ_OBJ3D_FASTGEOM;
    }
}

void kq_scn3d_install(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    // White light and the change mark on every object must come before the reset below, so that
    // all lit colours are rebuilt from the baked ones.
    scene->envlightr = scene->envlightg = scene->envlightb = 255.0f;
    scn3d_markobjects(scene, KQ_OBJ3D_LIGHTCHANGED);
    kq_scn3d_resetlightuv(scene);
    for (int i = 0; i < scene->nbobj3d; ++i) scn3d_prepareobject(scene, &scene->obj3d[i]);
    // Classification has to precede the loads: a load that yields no handle takes its marks away
    // again, and a later check would put them back.
    kq_scn3d_checkgeom(scene);
    scene->staticgeomhandle = scn3d_loadgeom(scene, KQ_ENG3D_FLAG_STATICGEOM, KQ_SCN3D_NOSTATICGEOM,
                                             kq_driver_render3dloadstaticgeom, KQ_OBJ3D_STATICGEOM);
    scene->dynamicgeomhandle = scn3d_loadgeom(scene, KQ_ENG3D_FLAG_DYNAMICGEOM, KQ_SCN3D_NODYNAMICGEOM,
                                              kq_driver_render3dloaddynamicgeom, KQ_OBJ3D_DYNAMICGEOM);
    // The fast path relies on the depth buffer to sort out what is in front, so its marks are
    // dropped when the engine has none.
    if (!scn3d_engineflag(KQ_ENG3D_FLAG_DEPTHBUFFER)) scn3d_clearmarks(scene, KQ_OBJ3D_FASTGEOM);
    if ((scene->flags & KQ_SCN3D_SHAREDMATERIAL) == 0)
        kq_material3d_render3dloadmaterial(scene->nbmaterial, scene->material);
    // All successors are reset before any ring is built. Doing both in one loop would wipe links
    // already written to materials further on.
    for (int i = 0; i < scene->nbmaterial; ++i) {
        scene->material[i].handle3dindex = i;
        scene->material[i].successor = -1;
    }
    // A material already linked as a frame has a successor by now and is passed over, so it does
    // not start a ring of its own and break the one it belongs to.
    for (int i = 0; i < scene->nbmaterial; ++i)
        if (scene->material[i].successor == -1 && kq_material3d_isanimationtypetexture(&scene->material[i]))
            scn3d_buildring(scene, i);
}

// Releases in the driver what install loaded and leaves the scene's own arrays in place, so the
// scene can be installed again. Shared materials are skipped just as they are at load.
void kq_scn3d_uninstall(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    if ((scene->flags & KQ_SCN3D_SHAREDMATERIAL) == 0)
        kq_material3d_render3dunloadmaterial(scene->nbmaterial, scene->material);
    scn3d_unloadgeom(scene, &scene->staticgeomhandle, KQ_ENG3D_FLAG_STATICGEOM, KQ_SCN3D_NOSTATICGEOM,
                     kq_driver_render3dunloadstaticgeom, KQ_OBJ3D_STATICGEOM);
    scn3d_unloadgeom(scene, &scene->dynamicgeomhandle, KQ_ENG3D_FLAG_DYNAMICGEOM, KQ_SCN3D_NODYNAMICGEOM,
                     kq_driver_render3dunloaddynamicgeom, KQ_OBJ3D_DYNAMICGEOM);
    if (scn3d_engineflag(KQ_ENG3D_FLAG_DEPTHBUFFER)) scn3d_clearmarks(scene, KQ_OBJ3D_FASTGEOM);
}

void kq_scn3d_setenvlightcolor(kq_tscn3d* scene, float r, float g, float b)
{
    if (scene == nullptr) return;
    // The upper limit also keeps each light factor at 256 or less, so a lit colour cannot overflow
    // its byte.
    auto clamp = [](float value) { return value < 0.0f ? 0.0f : value > 255.0f ? 255.0f : value; };
    r = clamp(r), g = clamp(g), b = clamp(b);
    // Compared after clamping, so asking for 300 when the light is already at 255 costs no
    // relighting.
    if (r == scene->envlightr && g == scene->envlightg && b == scene->envlightb) return;
    scene->envlightr = r, scene->envlightg = g, scene->envlightb = b;
    // Nothing is recoloured yet: the lit colours follow at the next kq_scn3d_resetlightuv.
    scn3d_markobjects(scene, KQ_OBJ3D_LIGHTCHANGED);
}

namespace {

// The baked red, green and blue as the lit colour; the lit alpha stays.
void scn3d_copybaked(kq_tobj3dpointface& corner)
{
    // Byte 0 is the alpha, so the copy starts at byte 1 and takes three bytes.
    std::memcpy(&corner.colordst[1], &corner.color[1], 3);
}

} // namespace

void kq_scn3d_resetlightuv(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_LIGHT);
    // Light from 0 to 255 becomes a factor from 0 to 256, so that a shift by 8 can stand in for a
    // division. A light of 51 gives 51, and a baked 200 becomes 200 * 51 >> 8 = 39.
    const int32_t factor[3] = {kq_float_toint(256.0f * scene->envlightr / 255.0f),
                               kq_float_toint(256.0f * scene->envlightg / 255.0f),
                               kq_float_toint(256.0f * scene->envlightb / 255.0f)};
    // Under a white environment light the lit colours are the baked ones.
    const bool white = factor[0] == 256 && factor[1] == 256 && factor[2] == 256;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        // Cleared before the light test, so objects whose light did not change lose this mark as
        // well.
        object.flags &= ~KQ_OBJ3D_UVCHANGED;
        if ((object.flags & KQ_OBJ3D_LIGHTCHANGED) == 0) continue;
        object.flags &= ~KQ_OBJ3D_LIGHTCHANGED;
        // A shortcut only: multiplying by 256 and shifting by 8 would give the same bytes.
        if (white) {
            kq_tobj3dpointface* corners = object.pointface;
            for (int p = 0, n = object.nbpointface; p < n; ++p) scn3d_copybaked(corners[p]);
            continue;
        }
        // Each result is computed from the baked colour, never from the last lit one, so repeated
        // light changes do not add up rounding losses.
        for (int p = 0; p < object.nbpointface; ++p) {
            kq_tobj3dpointface& corner = object.pointface[p];
            for (int c = 0; c < 3; ++c)
                corner.colordst[1 + c] = static_cast<uint8_t>((corner.color[1 + c] * factor[c]) >> 8);
        }
    }
    kq_profile_endelementtime(KQ_PROFILE_LIGHT);
}

int kq_scn3d_getnbobj3d(kq_tscn3d* scene)
{
    return scene != nullptr ? scene->nbobj3d : 0;
}

kq_tobj3d* kq_scn3d_getindexedobj3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d) return nullptr;
    return &scene->obj3d[index];
}

// The object is found by address, so a copy of a record does not match. 0 is also the answer for a
// null or foreign object, so it does not prove that the object is the first one.
int kq_scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object)
{
    if (scene == nullptr || object == nullptr) return 0;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (&scene->obj3d[i] == object) return i;
    return 0;
}

// Makes the object a root, keeping its place in the object array so that indices held elsewhere
// stay valid. Its own children stay attached to it.
void kq_scn3d_unlinkobj3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d) return;
    kq_tobj3d& object = scene->obj3d[index];
    if (object.parent == -1) {
        // An object already listed as a root is left alone, which keeps the root list free of
        // duplicates; a parentless object missing from the list is added below.
        for (int r = 0; r < scene->nbroot; ++r)
            if (scene->root[r] == index) return;
    } else {
        // A parent index outside the array gives null; the search is then skipped and the object
        // still becomes a root.
        kq_tobj3d* parent = kq_scn3d_getindexedobj3d(scene, object.parent);
        for (int c = 0; parent != nullptr && c < parent->nbchild; ++c)
            if (parent->child[c] == index) {
                kq_array_deletecelldebug(&parent->nbchild, reinterpret_cast<void**>(&parent->child), sizeof(int32_t),
                                         c, kq_scn3dsource, __LINE__);
                // The deletion changes the list being searched, so the loop must not go on with
                // its old position.
                break;
            }
        object.parent = -1;
    }
    *static_cast<int32_t*>(kq_array_insertcelldebug(&scene->nbroot, reinterpret_cast<void**>(&scene->root),
                                                    sizeof(int32_t), scene->nbroot, kq_scn3dsource, __LINE__)) = index;
}

kq_tmaterial3d* kq_scn3d_getindexedmaterial3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr) return nullptr;
    return kq_material3d_arraygetmaterial(scene->nbmaterial, scene->material, index);
}

// Turns a face index into the address of that face in the owner's current array, for octree links
// whose pointers need renewing. An index outside the array gives null, which the octree walk
// passes over.
void* kq_scn3d_updateoctreecallback(int32_t index, void* object)
{
    auto* owner = static_cast<kq_tobj3d*>(object);
    if (owner == nullptr || index < 0 || index >= owner->nbface) return nullptr;
    return &owner->face[index];
}

kq_tgeom* kq_scn3d_getgeom(const kq_tscn3d* scene) { return scene != nullptr ? scene->geom : nullptr; }

// The scene takes ownership, since kq_scn3d_free releases the geometry. A geometry set earlier is
// not released here and remains the caller's to free.
void kq_scn3d_setgeom(kq_tscn3d* scene, kq_tgeom* geometry)
{
    if (scene != nullptr) scene->geom = geometry;
}
