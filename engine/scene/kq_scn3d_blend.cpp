// Animation blending: the scene evaluated like the transform passes but with the camera and object
// keys at a second count mixed in by a factor, and the new points mixed into the previous ones;
// then the display of a scene whose points are already on the screen.
#include <cstdint>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_face.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// The camera key interpolated for a count.
kq_teng3dquatern scn3d_camerakey(kq_tscn3d* scene, int32_t count)
{
    const kq_tscn3dkeytime time = kq_scn3d_getkeytime(static_cast<uint32_t>(count), scene->cameraspeed, scene->nbcamera);
    kq_teng3dquatern key{};
    kq_eng3d_interpolquaternposang(&scene->camera[time.frame], &scene->camera[time.next], &key, time.fraction);
    return key;
}

// The object key interpolated for a count.
kq_teng3dquatern scn3d_objectkey(const kq_tscn3d* scene, const kq_tobj3d* object, int32_t count)
{
    const kq_tscn3dkeytime time = kq_scn3d_getkeytime(static_cast<uint32_t>(count), scene->quaternspeed, object->nbquatern);
    kq_teng3dquatern key{};
    kq_eng3d_interpolquatern(&object->quatern[time.frame], &object->quatern[time.next], &key, time.fraction);
    return key;
}

// The object's position and rotation matrix mixed from its keys at the second count (factor 0)
// and at the scene count (factor 1); the matrix is mixed cell by cell and not orthonormalised.
void scn3d_blendkeys(const kq_tscn3d* scene, kq_tobj3d* object, int32_t count, float factor)
{
    kq_teng3dquatern a = scn3d_objectkey(scene, object, count);
    kq_teng3dquatern b = scn3d_objectkey(scene, object, scene->count);
    object->posx = a.px + factor * (b.px - a.px);
    object->posy = a.py + factor * (b.py - a.py);
    object->posz = a.pz + factor * (b.pz - a.pz);
    kq_teng3dmatrix ra, rb;
    kq_eng3d_quaterntomatrix(&a, &ra);
    kq_eng3d_quaterntomatrix(&b, &rb);
    for (int i = 0; i < 9; ++i) object->matrix.m[i] = ra.m[i] + factor * (rb.m[i] - ra.m[i]);
}

// The object's evaluated count becomes the scene's; its position and rotation come from its keys,
// mixed with those at the second count when asked. The rotation to place it with, null without keys.
const kq_teng3dmatrix* scn3d_evaluateobject(const kq_tscn3d* scene, kq_tobj3d* object, int32_t count, int flags,
                                            float factor)
{
    object->count = static_cast<uint32_t>(scene->count);
    if (object->nbquatern <= 0) return nullptr;
    if (flags & KQ_SCN3D_BLENDKEYS) {
        scn3d_blendkeys(scene, object, count, factor);
    } else {
        kq_teng3dquatern key = scn3d_objectkey(scene, object, scene->count);
        object->posx = key.px, object->posy = key.py, object->posz = key.pz;
        kq_eng3d_quaterntomatrix(&key, &object->matrix);
    }
    return &object->matrix;
}

void scn3d_blendcamera(kq_tscn3d* scene, int32_t count, float factor, int flags)
{
    if (scene->nbcamera <= 0) return;
    if ((flags & KQ_SCN3D_BLENDCAMERA) == 0) {
        kq_scn3d_updatecamera(scene);
        return;
    }
    kq_teng3dquatern a = scn3d_camerakey(scene, count);
    kq_teng3dquatern b = scn3d_camerakey(scene, scene->count);
    kq_teng3dquatern key{};
    kq_eng3d_interpolquaternposang(&a, &b, &key, factor);
    kq_scn3d_setcamerakey(scene, &key);
}

// The display's face step of a transformed scene: every face tested for depth, winding and window.
void scn3d_displaytransformface(kq_tobj3d* object, kq_tobj3dface* face)
{
    if (!scn3d_faceisarea(face)) return;
    const scn3d_facebounds_t b = scn3d_facebounds(object, face);
    const int depth = scn3d_depthtest(object, face, b);
    if (depth == 1) {
        scn3d_drawcrossingface(object, face);
    } else if (depth == 0 && ((face->flags & KQ_OBJ3DFACE_DOUBLESIDED) || b.facing) &&
               !scn3d_faceoutsidewindow(b)) {
        scn3d_drawface(object, face, scn3d_crossxy);
    } else {
        return;
    }
    object->flags |= KQ_OBJ3D_CROSSZ;
}

} // namespace

void kq_scn3d_blend2dobj3d(kq_tscn3d* scene, kq_tobj3d* object, int count, int flags, float factor)
{
    kq_scn3d_placeobj3d(scene, object, scn3d_evaluateobject(scene, object, count, flags, factor));
    scn3d_markvisible(scene, object);
    kq_obj3d_morph(scene, object);
    if (flags & KQ_SCN3D_BLENDPOINTS) {
        kq_obj3d_rotateblendpts2d(object, factor);
        kq_obj3d_rotateblendnormpts(object, factor);
    } else {
        kq_obj3d_rotatepts2d(object);
        kq_obj3d_rotatenormpts(object);
    }
}

void kq_scn3d_blend2d(kq_tscn3d* scene, int count, float factor, int flags)
{
    if (scene == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    scn3d_blendcamera(scene, count, factor, flags);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; --i) kq_scn3d_blend2dobj3d(scene, &scene->obj3d[i], count, flags, factor);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
}

void kq_scn3d_blend3dobj3d(kq_tscn3d* scene, kq_tobj3d* object, int count, int flags, float factor)
{
    kq_scn3d_placeobj3dnocamera(scene, object, scn3d_evaluateobject(scene, object, count, flags, factor));
    kq_obj3d_morph(scene, object);
    if (flags & KQ_SCN3D_BLENDPOINTS)
        kq_obj3d_rotateblendpts3d(object, factor);
    else
        kq_obj3d_rotatepts3d(object);
}

void kq_scn3d_blend3d(kq_tscn3d* scene, int count, float factor, int flags)
{
    if (scene == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; --i) kq_scn3d_blend3dobj3d(scene, &scene->obj3d[i], count, flags, factor);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
}

void kq_scn3d_displaytransformobj3d(kq_tscn3d* scene, kq_tobj3d* object)
{
    if (object->flags & KQ_OBJ3D_HIDDEN) return;
    scn3d_runeffects(scene, object);
    if (object->flags & KQ_OBJ3D_DYNAMICGEOM) {
        object->flags |= KQ_OBJ3D_DRAWN;
        return;
    }
    // The faces are read at the points of the last transform: an object not transformed since its
    // points grew (or never) has none for some corners.
    if (object->pointdst2d == nullptr || object->nbpointdst < object->nbpoint) return;
    const uint32_t crossz = object->flags & KQ_OBJ3D_CROSSZ;
    for (int32_t i = 0; i < object->nbface; ++i) scn3d_displaytransformface(object, &object->face[i]);
    object->flags |= crossz;
}

void kq_scn3d_displaytransform(kq_tscn3d* scene)
{
    if (scene == nullptr || (ptr_teng3d->flags & KQ_ENG3D_FLAG_ENABLED) == 0) return;
    for (int32_t i = scene->nbobj3d - 1; i >= 0; --i) kq_scn3d_displaytransformobj3d(scene, &scene->obj3d[i]);
    scn3d_drawgeom(scene->dynamicgeomhandle, KQ_ENG3D_FLAG_DYNAMICGEOM, ptr_teng3d->backend.drawdynamicgeom);
    scn3d_enddisplay(scene);
}
