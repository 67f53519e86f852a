// Per-frame effects on an object's face corners after its transforms: the environment light from
// the viewing direction, three texture mappings derived from the normals (environment, reflection
// and world-fixed), and the texture flips that step face channels along a ring of materials.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// The channel the mappings write: the effect channel, at most the face's last one (channel 0 for a
// face without channels).
int obj3d_effectchannel(const kq_tobj3dface& face)
{
    const int last = std::max(std::min<int>(face.nbchannel, KQ_OBJ3D_NBCHANNEL) - 1, 0);
    return std::min<int>(face.effectchannel, last);
}

// Runs corner(corner record, effect channel) for every corner, face by face, whose point index lies
// below `nbpoint` (the length of the arrays the step reads); faces reaching outside the corner array
// are skipped.
template <typename Corner>
void obj3d_eachcorner(kq_tobj3d* object, int32_t nbpoint, Corner corner)
{
    const auto limit = static_cast<uint32_t>(std::max(nbpoint, 0));
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (face.firstpointface < 0 || face.firstpointface > object->nbpointface - face.nbpointface) continue;
        const int channel = obj3d_effectchannel(face);
        kq_tobj3dpointface* corners = object->pointface + face.firstpointface;
        for (int k = 0; k < face.nbpointface; ++k)
            if (corners[k].point < limit) corner(corners[k], channel);
    }
}

// trunc(magnitude) as a byte, for a magnitude of 0 or more: normals are not renormalised after
// blending, morphing or a scaling scene matrix, so the product may exceed 255 (and NaN saturates too).
uint8_t obj3d_lightbyte(float magnitude)
{
    return static_cast<uint8_t>(magnitude < 255.0f ? static_cast<int>(magnitude) : 255);
}

void obj3d_setcoord(kq_tobj3dpointface& corner, int channel, float u, float v)
{
    corner.u[channel] = u;
    corner.v[channel] = v;
}

// The two components of the reflected direction r that the dominant axis of the normal q selects;
// ties go to z, and between x and y to x.
void obj3d_refcomponents(kq_tobj3dpoint q, kq_tobj3dpoint r, float* first, float* second)
{
    const float ax = std::fabs(q.x), ay = std::fabs(q.y), az = std::fabs(q.z);
    if (ay > ax && ay > az)
        *first = r.x, *second = r.z;
    else if (ay <= ax && ax > az)
        *first = r.z, *second = r.y;
    else
        *first = r.x, *second = r.y;
}

uint32_t obj3d_flipstep(int32_t count, int32_t speed)
{
    return (static_cast<uint32_t>(count) * static_cast<uint32_t>(speed)) >> 16;
}

} // namespace

void kq_obj3d_envlight(kq_tscn3d* scene, kq_tobj3d* object)
{
    const kq_tobj3dpoint* normals = object->normaldst;
    // |z x c| = |z| x |c|: the sign of a product does not change its rounding.
    const float r = std::fabs(scene->envlightr), g = std::fabs(scene->envlightg), b = std::fabs(scene->envlightb);
    obj3d_eachcorner(object, std::min(object->nbnormal, object->nbnormaldst), [&](kq_tobj3dpointface& corner, int) {
        const float z = std::fabs(normals[corner.point].z);
        corner.colordst[1] = obj3d_lightbyte(z * r);
        corner.colordst[2] = obj3d_lightbyte(z * g);
        corner.colordst[3] = obj3d_lightbyte(z * b);
    });
    object->flags |= KQ_OBJ3D_LIGHTCHANGED;
}

void kq_obj3d_envmap(kq_tscn3d*, kq_tobj3d* object)
{
    const kq_tobj3dpoint* normals = object->normaldst;
    obj3d_eachcorner(object, std::min(object->nbnormal, object->nbnormaldst),
                     [&](kq_tobj3dpointface& corner, int channel) {
                         const kq_tobj3dpoint& n = normals[corner.point];
                         obj3d_setcoord(corner, channel, 127.0f + 127.0f * n.x, 127.0f + 127.0f * n.y);
                     });
    object->flags |= KQ_OBJ3D_UVCHANGED;
}

void kq_obj3d_refmap(kq_tscn3d* scene, kq_tobj3d* object)
{
    const kq_teng3dmatrix& a = object->absmatrix;
    const kq_tobj3dpoint eye = {scene->cameraposx, scene->cameraposy, scene->cameraposz};
    const kq_tobj3dpoint at = {object->absposx, object->absposy, object->absposz};
    obj3d_eachcorner(object, std::min(object->nbpoint, object->nbnormal), [&](kq_tobj3dpointface& corner, int channel) {
        const kq_tobj3dpoint& p = object->pointsrc[corner.point];
        const kq_tobj3dpoint& m = object->normalsrc[corner.point];
        kq_tobj3dpoint w, q;
        kq_eng3d_transform3d(&a, p.x, p.y, p.z, &w.x, &w.y, &w.z);
        kq_eng3d_transform3d(&a, m.x, m.y, m.z, &q.x, &q.y, &q.z);
        kq_tobj3dpoint d = {(w.x + at.x) - eye.x, (w.y + at.y) - eye.y, (w.z + at.z) - eye.z};
        const float length = kq_eng3d_sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
        if (length != 0.0f) d = {d.x / length, d.y / length, d.z / length};
        const float twice = 2.0f * ((d.x * q.x + d.y * q.y) + d.z * q.z);
        const kq_tobj3dpoint reflected = {d.x - twice * q.x, d.y - twice * q.y, d.z - twice * q.z};
        float first, second;
        obj3d_refcomponents(q, reflected, &first, &second);
        obj3d_setcoord(corner, channel, 127.5f + 127.5f * first, 127.5f + 127.5f * second);
    });
    object->flags |= KQ_OBJ3D_UVCHANGED;
}

void kq_obj3d_absmap(kq_tscn3d*, kq_tobj3d* object)
{
    const kq_teng3dmatrix& a = object->absmatrix;
    obj3d_eachcorner(object, object->nbnormal, [&](kq_tobj3dpointface& corner, int channel) {
        const kq_tobj3dpoint& m = object->normalsrc[corner.point];
        kq_tobj3dpoint q;
        kq_eng3d_transform3d(&a, m.x, m.y, m.z, &q.x, &q.y, &q.z);
        obj3d_setcoord(corner, channel, 127.0f + 127.0f * q.x, 127.0f - 127.0f * q.y);
    });
    object->flags |= KQ_OBJ3D_UVCHANGED;
}

void kq_obj3d_animtexture(kq_tscn3d* scene, kq_tobj3d* object)
{
    for (int32_t f = 0; f < object->nbface; ++f) {
        kq_tobj3dface& face = object->face[f];
        for (int channel = std::min<int>(face.nbchannel, KQ_OBJ3D_NBCHANNEL) - 1; channel >= 0; --channel) {
            const int32_t index = face.material[channel];
            if (index < 0 || index >= scene->nbmaterial) continue;
            const kq_tmaterial3d& material = scene->material[index];
            if (material.animationtype != KQ_MATERIAL3D_ANIMATIONTEXTURE || material.successor == -1) continue;
            // One step per frame in which the integer part moved, whatever the size of the move.
            if (obj3d_flipstep(scene->count, material.animationspeed) !=
                obj3d_flipstep(scene->previouscount, material.animationspeed))
                face.material[channel] = material.successor;
        }
    }
}
