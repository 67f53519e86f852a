// Scene display per frame: the camera and every object evaluated for the scene's clock, objects and
// octree nodes culled against the view, the visible objects transformed, and each face that
// survives handed to the face pipeline with the clipping variant its crossing bits call for.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_face.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// Draws the sphere-visible object face by face, in array order or through its octree.
void scn3d_displayfaces(scn3d_displaywalk* walk, kq_toctreevisitfunction visit)
{
    kq_tobj3d* object = walk->object;
    // The flat loop keeps this object-wide value for every face, while the octree walk replaces it
    // node by node.
    walk->crossing = object->flags & scn3d_crossxy;
    // The octree is used only when the object crosses a window edge and no scene matrix is in
    // force. An object with no crossing bits goes through the plain loop, where every face can be
    // drawn unclipped.
    if (object->octree.nbnode > 0 && (walk->scene->flags & KQ_SCN3D_SCENEMATRIX) == 0 && walk->crossing != 0) {
        walk->crossing = scn3d_crossxy;
        // One set of marks covers a single walk of this object. The walk only borrows the storage,
        // so the pointer is cleared before the vector goes out of scope.
        std::vector<uint64_t> offered(kq_octree_markwords(object->nbface));
        walk->offered = offered.data();
        kq_octree_test(&object->octree, visit, walk);
        walk->offered = nullptr;
        return;
    }
    // A non-null item makes the visitor ignore the box and radius, hence the zeros.
    for (int32_t i = 0; i < object->nbface; ++i) visit(&object->face[i], walk, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

// Returns -1 when the node is out of view, 1 when its box crosses no side of the window and 0 when
// it does. The crossing bits left in the walk apply to the faces visited after it.
int scn3d_testnode(scn3d_displaywalk* walk, float x, float y, float z, float halfx, float halfy, float halfz,
                   float radius)
{
    const kq_tscn3d* scene = walk->scene;
    const float cx = scene->cameraposx, cy = scene->cameraposy, cz = scene->cameraposz;
    // The sphere is tested first, and the box then decides both visibility and the crossing bits.
    int code = kq_eng3d_checkspherevisibility(cx, cy, cz, &scene->cameramatrix, x, y, z, radius);
    if ((code & KQ_ENG3D_VISIBLE) == 0) return -1;
    code = kq_eng3d_checkboxvisibility(cx, cy, cz, &scene->cameramatrix, x, y, z, halfx, halfy, halfz);
    if ((code & KQ_ENG3D_VISIBLE) == 0) return -1;
    kq_tobj3d* object = walk->object;
    // The node's near/far bit overwrites the object's own, so faces of a node lying between the
    // limits skip the depth tests. scn3d_displayvisible saves the object's bit beforehand and puts
    // it back.
    object->flags = (object->flags & ~KQ_OBJ3D_CROSSZ) | (static_cast<uint32_t>(code) & KQ_OBJ3D_CROSSZ);
    walk->crossing = static_cast<uint32_t>(code) & scn3d_crossxy;
    return walk->crossing == 0 ? 1 : 0;
}

namespace {

// The face step of an object whose sphere lies between the near plane and the far limit.
void scn3d_displayinside(const scn3d_displaywalk& walk, kq_tobj3dface* face)
{
    kq_tobj3d* object = walk.object;
    const scn3d_facebounds_t b = scn3d_facebounds(object, face);
    if ((face->flags & KQ_OBJ3DFACE_DOUBLESIDED) == 0 && !b.facing) return;
    if ((object->flags & KQ_OBJ3D_LOD) && scn3d_facebelowpixel(b)) return;
    // The farthest corner gives the sort depth: corners at depths 10, 12 and 15 store 15.
    face->sortdepth = kq_float_toint(b.zmax);
    scn3d_drawface(object, face, walk.crossing);
}

} // namespace

int kq_scn3d_displaycbk(void* item, void* user, float x, float y, float z, float halfx, float halfy, float halfz,
                        float radius)
{
    auto* walk = static_cast<scn3d_displaywalk*>(user);
    if (item == nullptr) return scn3d_testnode(walk, x, y, z, halfx, halfy, halfz, radius);
    auto* face = static_cast<kq_tobj3dface*>(item);
    kq_tobj3d* object = walk->object;
    // The area test comes first because the bounds read corner 0 unconditionally. Marking keeps a
    // face that is met again in the same octree walk from being drawn twice.
    if (!scn3d_faceisarea(face) || !kq_obj3d_markface(walk->offered, object, face)) return 0;
    if ((object->flags & KQ_OBJ3D_CROSSZ) == 0) {
        scn3d_displayinside(*walk, face);
        return 0;
    }
    const scn3d_facebounds_t b = scn3d_facebounds(object, face);
    const int depth = scn3d_depthtest(object, face, b);
    if (depth == 1)
        scn3d_drawcrossingface(object, face);
    else if (depth == 0 && ((face->flags & KQ_OBJ3DFACE_DOUBLESIDED) || b.facing) &&
             !scn3d_faceoutsidewindow(b))
        scn3d_drawface(object, face, walk->crossing);
    // scn3d_depthtest leaves the bit describing this one face. It is set again because this path
    // is entered only with it set, and the next face must take the same path.
    object->flags |= KQ_OBJ3D_CROSSZ;
    return 0;
}

void scn3d_runeffects(kq_tscn3d* scene, kq_tobj3d* object)
{
    if (object->flags & KQ_OBJ3D_ENVLIGHT) kq_obj3d_envlight(scene, object);
    if (object->flags & KQ_OBJ3D_ENVMAP) kq_obj3d_envmap(scene, object);
    if (object->flags & KQ_OBJ3D_REFMAP) kq_obj3d_refmap(scene, object);
    if (object->flags & KQ_OBJ3D_ABSMAP) kq_obj3d_absmap(scene, object);
    if (object->flags & KQ_OBJ3D_ANIMTEXTURE) kq_obj3d_animtexture(scene, object);
}

void kq_scn3d_displayobj3d(kq_tscn3d* scene, kq_tobj3d* object)
{
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    kq_scn3d_updateobj3dmatrix(scene, object);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
    // Cleared before the sphere test, so a culled object does not keep last frame's mark.
    object->flags &= ~KQ_OBJ3D_DRAWN;
    if (kq_obj3d_checksphere(scene, object) == -1) {
        object->flags &= ~KQ_OBJ3D_VISIBLE;
        return;
    }
    scn3d_displayvisible(scene, object, nullptr, 0, kq_scn3d_displaycbk);
}

void scn3d_displayvisible(kq_tscn3d* scene, kq_tobj3d* object, kq_tworld3d* world, int sector,
                          kq_toctreevisitfunction visit)
{
    // Set ahead of the hidden test, so a hidden object inside the view still counts as visible.
    object->flags |= KQ_OBJ3D_VISIBLE;
    if (object->flags & KQ_OBJ3D_HIDDEN) return;
    // Static geometry whose lighting has not changed needs no transform or face walk here;
    // scn3d_finishdisplay submits the scene's static handle once after the objects.
    if ((object->flags & KQ_OBJ3D_STATICGEOM) && (object->flags & KQ_OBJ3D_LIGHTCHANGED) == 0) {
        object->flags |= KQ_OBJ3D_DRAWN;
        return;
    }
    // Taken before the walk, since node and face tests both rewrite this bit.
    const uint32_t crossz = object->flags & KQ_OBJ3D_CROSSZ;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    kq_obj3d_morph(scene, object);
    kq_obj3d_rotatepts2d(object);
    if (object->nbnormal > 0) kq_obj3d_rotatenormpts(object);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
    scn3d_runeffects(scene, object);
    // Dynamic geometry has been morphed, rotated and given its effects by now, but its faces are
    // not visited: they go out with the scene's dynamic handle.
    if (object->flags & KQ_OBJ3D_DYNAMICGEOM) {
        object->flags |= KQ_OBJ3D_DRAWN | crossz;
        return;
    }
    scn3d_displaywalk walk{scene, object, 0, world, sector, nullptr};
    scn3d_displayfaces(&walk, visit);
    object->flags |= crossz;
}

void scn3d_drawgeom(void* handle, uint32_t engineflag, int (*slot)(void*))
{
    // A back end may leave a slot empty, and a scene may have no handle, so either one missing
    // skips the draw.
    if ((ptr_teng3d->flags & engineflag) && handle != nullptr && slot != nullptr) slot(handle);
}

void scn3d_enddisplay(kq_tscn3d* scene)
{
    scene->previouscount = scene->count;
    kq_scn3d_resetlightuv(scene);
}

void kq_scn3d_display(kq_tscn3d* scene)
{
    if (scene == nullptr || (ptr_teng3d->flags & KQ_ENG3D_FLAG_ENABLED) == 0) return;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    kq_scn3d_updatecamera(scene);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
    // Objects are taken from the last index down to 0.
    for (int32_t i = scene->nbobj3d - 1; i >= 0; --i) kq_scn3d_displayobj3d(scene, &scene->obj3d[i]);
    scn3d_finishdisplay(scene);
}

void scn3d_finishdisplay(kq_tscn3d* scene)
{
    const kq_teng3dbackend& backend = ptr_teng3d->backend;
    scn3d_drawgeom(scene->staticgeomhandle, KQ_ENG3D_FLAG_STATICGEOM, backend.drawstaticgeom);
    scn3d_drawgeom(scene->dynamicgeomhandle, KQ_ENG3D_FLAG_DYNAMICGEOM, backend.drawdynamicgeom);
    scn3d_enddisplay(scene);
}
