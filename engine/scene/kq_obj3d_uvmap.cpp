// Texture coordinates generated from an object's geometry: planar per face, over the object's box,
// and from the point normals. Each writes one channel, or all four, of every face corner, once.
#include <algorithm>
#include <cmath>

#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

enum { AXISX, AXISY, AXISZ };

struct tplane {
    int u, v;  // the axes giving u and v
};

float obj3d_axis(const kq_tobj3dpoint& p, int axis)
{
    return axis == AXISX ? p.x : axis == AXISY ? p.y : p.z;
}

// The plane a face projects onto, from the largest component of its corner-0 normal; ties go to x,
// then to y.
tplane obj3d_plane(const kq_tobj3d* object, const kq_tobj3dface& face)
{
    const kq_tobj3dpoint a = obj3d_cornerpoint(object, object->pointsrc, face, 0);
    const kq_tobj3dpoint b = obj3d_cornerpoint(object, object->pointsrc, face, 1);
    const kq_tobj3dpoint c = obj3d_cornerpoint(object, object->pointsrc, face, 2);
    kq_tobj3dpoint n;
    kq_eng3d_getcrossproduct(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, &n.x, &n.y, &n.z);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (az <= ax) return ay <= ax ? tplane{AXISZ, AXISY} : tplane{AXISX, AXISZ};
    return az <= ay ? tplane{AXISX, AXISZ} : tplane{AXISX, AXISY};
}

// Writes (u, v) into the channel of the corner, or into all four for a channel outside 0..3.
void obj3d_setcoordmap(kq_tobj3dpointface* corner, int channel, float u, float v)
{
    const bool all = channel < 0 || channel >= KQ_OBJ3D_NBCHANNEL;
    for (int c = all ? 0 : channel; c <= (all ? KQ_OBJ3D_NBCHANNEL - 1 : channel); ++c) corner->u[c] = u, corner->v[c] = v;
}

kq_tobj3dpointface* obj3d_corner(kq_tobj3d* object, const kq_tobj3dface& face, int k)
{
    return &object->pointface[face.firstpointface + k];
}

// The low byte of a coordinate truncated toward zero: its place inside a 256-unit texture.
int obj3d_texel(float t)
{
    return kq_float_toint(t) & 255;
}

// A corner coordinate relative to the face's origin; one that wrapped just past a texture edge
// away from the face's centre is pulled back by one unit so the face does not straddle the edge.
float obj3d_facecoordinate(float w, float centre)
{
    const int texel = obj3d_texel(w);
    if (w > centre && texel < 5) return w - 1.0f;
    if (w < centre && texel > 250) return w + 1.0f;
    return w;
}

void obj3d_mapface(kq_tobj3d* object, const kq_tobj3dface& face, int channel)
{
    const tplane plane = obj3d_plane(object, face);
    kq_tobj3dpoint centre = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < face.nbpointface; ++k) {
        const kq_tobj3dpoint q = obj3d_cornerpoint(object, object->pointsrc, face, k);
        centre.x += q.x, centre.y += q.y, centre.z += q.z;
    }
    const float count = static_cast<float>(face.nbpointface);
    centre = {centre.x / count, centre.y / count, centre.z / count};
    const kq_tobj3dpoint p0 = obj3d_cornerpoint(object, object->pointsrc, face, 0);
    auto origin = [&](int axis) {
        const float p = obj3d_axis(p0, axis);
        return p + 0.5f - static_cast<float>(obj3d_texel(p));
    };
    const float ou = origin(plane.u), ov = origin(plane.v);
    const float cu = obj3d_axis(centre, plane.u) - ou, cv = obj3d_axis(centre, plane.v) - ov;
    for (int k = 0; k < face.nbpointface; ++k) {
        const kq_tobj3dpoint q = obj3d_cornerpoint(object, object->pointsrc, face, k);
        obj3d_setcoordmap(obj3d_corner(object, face, k), channel,
                          obj3d_facecoordinate(obj3d_axis(q, plane.u) - ou, cu),
                          obj3d_facecoordinate(obj3d_axis(q, plane.v) - ov, cv));
    }
}

}  // namespace

void kq_obj3d_facemap(kq_tobj3d* object, int channel)
{
    if (object == nullptr) return;
    for (int f = 0; f < object->nbface; ++f)
        if (obj3d_usableface(object, object->face[f])) obj3d_mapface(object, object->face[f], channel);
}

void kq_obj3d_cubemap(kq_tobj3d* object, int channel)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low = object->pointsrc[0], high = low;
    for (int i = 1; i < object->nbpoint; ++i) {
        const kq_tobj3dpoint& p = object->pointsrc[i];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const kq_tobj3dpoint pivot = {object->posx, object->posy, object->posz};
    low = {low.x + pivot.x, low.y + pivot.y, low.z + pivot.z};
    high = {high.x + pivot.x, high.y + pivot.y, high.z + pivot.z};
    // An axis without extent maps to 0 rather than dividing by zero.
    auto coordinate = [&](const kq_tobj3dpoint& q, int axis) {
        const float extent = obj3d_axis(high, axis) - obj3d_axis(low, axis);
        return extent > 0.0f ? (obj3d_axis(q, axis) - obj3d_axis(low, axis)) * (255.0f / extent) : 0.0f;
    };
    for (int f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (!obj3d_usableface(object, face)) continue;
        const tplane plane = obj3d_plane(object, face);
        for (int k = 0; k < face.nbpointface; ++k) {
            const kq_tobj3dpoint q = obj3d_cornerpoint(object, object->pointsrc, face, k);
            obj3d_setcoordmap(obj3d_corner(object, face, k), channel, coordinate(q, plane.u), coordinate(q, plane.v));
        }
    }
}

void kq_obj3d_spheremap(kq_tobj3d* object, int channel)
{
    if (object == nullptr) return;
    const bool built = object->nbnormal == 0;
    if (built) kq_obj3d_makenormpts(object);
    for (int f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (!obj3d_validcorners(object, face)) continue;
        for (int k = 0; k < face.nbpointface; ++k) {
            kq_tobj3dpointface* corner = obj3d_corner(object, face, k);
            // Points inserted after the normals were made have none.
            if (corner->point >= static_cast<uint32_t>(object->nbnormal)) continue;
            const kq_tobj3dpoint& n = object->normalsrc[corner->point];
            obj3d_setcoordmap(corner, channel, 128.0f + 127.0f * n.x, 128.0f + 127.0f * n.y);
        }
    }
    if (built) kq_obj3d_deletenormpts(object);
}
