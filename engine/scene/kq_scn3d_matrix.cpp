// Scene matrices: the scene's count turned into the camera's position and matrix and into each
// object's matrices and camera-space position, and the whole-scene passes built on them (update the
// matrices, transform to the screen, transform into camera-relative world space).
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

kq_tobj3dpoint scn3d_apply(const kq_teng3dmatrix& m, kq_tobj3dpoint v)
{
    kq_tobj3dpoint out;
    kq_eng3d_transform3d(&m, v.x, v.y, v.z, &out.x, &out.y, &out.z);
    return out;
}

// a x b.
kq_teng3dmatrix scn3d_product(const kq_teng3dmatrix& a, const kq_teng3dmatrix& b)
{
    kq_teng3dmatrix c;
    kq_eng3d_mulmatrix(&b, &a, &c);
    return c;
}

kq_tobj3dpoint scn3d_minus(kq_tobj3dpoint a, kq_tobj3dpoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The object's placement before the camera: its rotated sphere centre, its position and rotation in
// the scene (`rotation` null: none), through the scene matrix when the scene has flag 1.
struct scn3d_placement {
    kq_tobj3dpoint centre;
    kq_tobj3dpoint position;
    kq_teng3dmatrix rotation;
};

scn3d_placement scn3d_place(const kq_tscn3d* scene, const kq_tobj3d* object, const kq_teng3dmatrix* rotation)
{
    const kq_tobj3dpoint centre = {object->spherex, object->spherey, object->spherez};
    const kq_tobj3dpoint position = {object->posx, object->posy, object->posz};
    kq_teng3dmatrix identity;
    kq_eng3d_matrixsetidentity(&identity);
    if ((scene->flags & KQ_SCN3D_SCENEMATRIX) == 0)
        return {centre, position, rotation != nullptr ? *rotation : identity};
    const kq_teng3dmatrix& s = scene->scenematrix;
    return {scn3d_apply(s, centre), scn3d_apply(s, position), rotation != nullptr ? scn3d_product(s, *rotation) : s};
}

kq_tobj3dpoint scn3d_camerapos(const kq_tscn3d* scene)
{
    return {scene->cameraposx, scene->cameraposy, scene->cameraposz};
}

// The scene's count becomes the object's (the morph reads it); the key at that count goes into the
// object's position and rotation matrix. False without keys.
bool scn3d_evaluatekeys(kq_tscn3d* scene, kq_tobj3d* object)
{
    object->count = static_cast<uint32_t>(scene->count);
    if (object->nbquatern <= 0) return false;
    const kq_tscn3dkeytime time = kq_scn3d_getkeytime(object->count, scene->quaternspeed, object->nbquatern);
    kq_teng3dquatern key;
    kq_eng3d_interpolquatern(&object->quatern[time.frame], &object->quatern[time.next], &key, time.fraction);
    object->posx = key.px, object->posy = key.py, object->posz = key.pz;
    kq_eng3d_quaterntomatrix(&key, &object->matrix);
    return true;
}

// A whole-scene pass inside the transform profile element: the camera from its keys when asked, then
// every object from the last to the first.
template <typename Pass>
void scn3d_pass(kq_tscn3d* scene, bool camera, Pass pass)
{
    if (scene == nullptr) return;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    if (camera) kq_scn3d_updatecamera(scene);
    for (int32_t i = scene->nbobj3d - 1; i >= 0; --i) pass(&scene->obj3d[i]);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
}

} // namespace

kq_tscn3dkeytime kq_scn3d_getkeytime(uint32_t count, int32_t speed, int32_t nbkey)
{
    const uint32_t t = count * static_cast<uint32_t>(speed);
    const auto n = static_cast<uint32_t>(nbkey);
    const auto frame = static_cast<int32_t>((t >> 16) % n);
    return {frame, frame + 1 == nbkey ? 0 : frame + 1, static_cast<float>((t >> 8) & 255) / 256.0f};
}

void kq_scn3d_setcamerakey(kq_tscn3d* scene, const kq_teng3dquatern* key)
{
    scene->cameraposx = key->px, scene->cameraposy = key->py, scene->cameraposz = key->pz;
    const int ax = kq_float_toint(key->qx) & KQ_ENG3D_ANGLEMASK;
    const int ay = kq_float_toint(key->qy) & KQ_ENG3D_ANGLEMASK;
    const int az = kq_float_toint(key->qz) & KQ_ENG3D_ANGLEMASK;
    const float sx = kq_eng3d_fsin[ax], cx = kq_eng3d_fcos[ax];
    const float sy = kq_eng3d_fsin[ay], cy = kq_eng3d_fcos[ay];
    const float sz = kq_eng3d_fsin[az], cz = kq_eng3d_fcos[az];
    // With all angles 0 this is diag(-1, 1, -1): depth grows along negative world z.
    scene->cameramatrix = {{-cy * cz, sz, -sy * cz,                                   //
                            sy * sx + cx * cy * sz, cz * cx, cx * sy * sz - cy * sx,  //
                            sy * cx - sx * cy * sz, -cz * sx, -cy * cx - sx * sy * sz}};
}

void kq_scn3d_updatecamera(kq_tscn3d* scene)
{
    if (scene->nbcamera <= 0) return;
    const kq_tscn3dkeytime time =
        kq_scn3d_getkeytime(static_cast<uint32_t>(scene->count), scene->cameraspeed, scene->nbcamera);
    kq_teng3dquatern key{};
    // The angles are taken the shorter way round; both keys keep the integers used.
    kq_eng3d_interpolquaternposang(&scene->camera[time.frame], &scene->camera[time.next], &key, time.fraction);
    kq_scn3d_setcamerakey(scene, &key);
}

void kq_scn3d_placeobj3d(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation)
{
    const scn3d_placement p = scn3d_place(scene, object, rotation);
    object->spheredstx = p.centre.x, object->spheredsty = p.centre.y, object->spheredstz = p.centre.z;
    object->absposx = p.position.x, object->absposy = p.position.y, object->absposz = p.position.z;
    object->absmatrix = p.rotation;
    const kq_tobj3dpoint t = scn3d_apply(scene->cameramatrix, scn3d_minus(p.position, scn3d_camerapos(scene)));
    object->posdstx = t.x, object->posdsty = t.y, object->posdstz = t.z;
    object->matrixdst = scn3d_product(scene->cameramatrix, p.rotation);
}

void kq_scn3d_placeobj3dnocamera(kq_tscn3d* scene, kq_tobj3d* object, const kq_teng3dmatrix* rotation)
{
    const scn3d_placement p = scn3d_place(scene, object, rotation);
    object->spheredstx = p.centre.x, object->spheredsty = p.centre.y, object->spheredstz = p.centre.z;
    const kq_tobj3dpoint t = scn3d_minus(p.position, scn3d_camerapos(scene));
    object->posdstx = t.x, object->posdsty = t.y, object->posdstz = t.z;
    object->matrixdst = p.rotation;
}

void kq_scn3d_updateobj3dmatrix(kq_tscn3d* scene, kq_tobj3d* object)
{
    kq_scn3d_placeobj3d(scene, object, scn3d_evaluatekeys(scene, object) ? &object->matrix : nullptr);
}

void kq_scn3d_updatematrix(kq_tscn3d* scene)
{
    scn3d_pass(scene, true, [scene](kq_tobj3d* object) { kq_scn3d_updateobj3dmatrix(scene, object); });
}

void scn3d_markvisible(kq_tscn3d* scene, kq_tobj3d* object)
{
    object->flags &= ~KQ_OBJ3D_DRAWN;
    if (kq_obj3d_checksphere(scene, object) == -1)
        object->flags &= ~KQ_OBJ3D_VISIBLE;
    else
        object->flags |= KQ_OBJ3D_VISIBLE;
}

void kq_scn3d_transform2d(kq_tscn3d* scene)
{
    // Hidden and culled objects are transformed too: only their visible bit tells them apart.
    scn3d_pass(scene, true, [scene](kq_tobj3d* object) {
        kq_scn3d_updateobj3dmatrix(scene, object);
        scn3d_markvisible(scene, object);
        kq_obj3d_morph(scene, object);
        kq_obj3d_rotatepts2d(object);
        kq_obj3d_rotatenormpts(object);
    });
}

void kq_scn3d_transform3dobj3d(kq_tscn3d* scene, kq_tobj3d* object)
{
    kq_scn3d_placeobj3dnocamera(scene, object, scn3d_evaluatekeys(scene, object) ? &object->matrix : nullptr);
    kq_obj3d_morph(scene, object);
    kq_obj3d_rotatepts3d(object);
}

void kq_scn3d_transform3d(kq_tscn3d* scene)
{
    scn3d_pass(scene, false, [scene](kq_tobj3d* object) { kq_scn3d_transform3dobj3d(scene, object); });
}
