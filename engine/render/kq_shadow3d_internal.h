// What the plane shadows and the scene shadows share: vector arithmetic in the written order, a
// caster read in either form, the test of a caster face against the light and the projection of a
// point from the light onto a plane.
#pragma once

#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_shadow3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

using kq_tshadow3dvector = kq_tobj3dpoint;

inline kq_tshadow3dvector shadow3d_minus(kq_tshadow3dvector a, kq_tshadow3dvector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// a + t b
inline kq_tshadow3dvector shadow3d_along(kq_tshadow3dvector a, float t, kq_tshadow3dvector b)
{
    return {a.x + t * b.x, a.y + t * b.y, a.z + t * b.z};
}

inline float shadow3d_dot(kq_tshadow3dvector a, kq_tshadow3dvector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline kq_tshadow3dvector shadow3d_cross(kq_tshadow3dvector a, kq_tshadow3dvector b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector when the length (from sqrt) is not zero, else the vector as it is.
inline kq_tshadow3dvector shadow3d_normalise(kq_tshadow3dvector n, float (*sqrt)(float))
{
    const float length = sqrt(shadow3d_dot(n, n));
    if (length == 0.0f) return n;
    const float inverse = 1.0f / length;
    return {n.x * inverse, n.y * inverse, n.z * inverse};
}

// A caster object as one form reads it: the points its corners index (with the pivot added in the
// src form), the centre and radius of its bounding sphere.
struct kq_tshadow3dcaster {
    const kq_tobj3d* object;
    const kq_tobj3dpoint* points;
    bool pivot;
    kq_tshadow3dvector centre;
    float radius;
};

inline kq_tshadow3dcaster shadow3d_srccaster(const kq_tobj3d& o)
{
    return {&o, o.pointsrc, true, {o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez}, o.sphere};
}

// False when the per-frame points were not made for the object's points: the corners would be
// read outside them.
inline bool shadow3d_dstcaster(const kq_tobj3d& o, kq_tshadow3dcaster* caster)
{
    if (o.pointdst3d == nullptr || o.nbpointdst != o.nbpoint) return false;
    *caster = {&o, o.pointdst3d, false, {o.posdstx + o.spheredstx, o.posdsty + o.spheredsty, o.posdstz + o.spheredstz},
               o.sphere};
    return true;
}

inline kq_tshadow3dvector shadow3d_corner(const kq_tshadow3dcaster& c, const kq_tobj3dface& face, int k)
{
    return obj3d_cornerpoint(c.object, c.points, face, k, c.pivot);
}

// |a - b|^2 < (ra + rb)^2: the spheres (or a sphere and the light's reach) overlap.
inline bool shadow3d_reaches(kq_tshadow3dvector a, kq_tshadow3dvector b, float ra, float rb)
{
    const kq_tshadow3dvector d = shadow3d_minus(a, b);
    return shadow3d_dot(d, d) < (ra + rb) * (ra + rb);
}

// A caster face faces the light when it is marked so (face flag 1) or when one of its fan
// triangles turns its front to the light. The face's corners lie inside the object's arrays. Every
// fan triangle is tested, with no branch on the answer: a body's faces turn either way at random.
inline bool shadow3d_faceslight(const kq_tshadow3dcaster& caster, const kq_tobj3dface& face, kq_tshadow3dvector light)
{
    bool lit = (face.flags & KQ_OBJ3DFACE_DOUBLESIDED) != 0;
    if (face.nbpointface < 3) return lit;
    const kq_tshadow3dvector c0 = shadow3d_corner(caster, face, 0);
    const kq_tshadow3dvector tolight = shadow3d_minus(light, c0);
    kq_tshadow3dvector b = shadow3d_corner(caster, face, 1);
    for (int k = 2; k < face.nbpointface; ++k) {
        const kq_tshadow3dvector c = shadow3d_corner(caster, face, k);
        lit |= shadow3d_dot(shadow3d_cross(shadow3d_minus(b, c0), shadow3d_minus(c, b)), tolight) > 0.0f;
        b = c;
    }
    return lit;
}

// Projection from the light onto one plane; `reach` is -(n . (light - plane point)).
struct kq_tshadow3dplane {
    kq_tshadow3dvector light;
    kq_tshadow3dvector normal;
    float reach;
    float precision;
};

inline kq_tshadow3dplane shadow3d_plane(kq_tshadow3dvector light, kq_tshadow3dvector normal,
                                        kq_tshadow3dvector point, float precision)
{
    return {light, normal, -shadow3d_dot(normal, shadow3d_minus(light, point)), precision};
}

// The point seen from the light on the plane, lifted by the precision along the normal; false
// when the ray runs parallel to the plane or the point lies beyond the plane (t < 1). A point on
// the plane (t = 1) projects onto itself.
inline bool shadow3d_project(const kq_tshadow3dplane& p, kq_tshadow3dvector point, kq_tshadow3dvector* out)
{
    const kq_tshadow3dvector v = shadow3d_minus(point, p.light);
    const float dn = shadow3d_dot(p.normal, v);
    if (dn == 0.0f) return false;
    const float t = p.reach / dn;
    if (!(t >= 1.0f)) return false;
    *out = shadow3d_along(shadow3d_along(p.light, t, v), p.precision, p.normal);
    return true;
}

// Where the line from the light through the centre meets the plane, as t along it; false when
// it runs parallel or the plane does not lie beyond the centre (t <= 1).
inline bool shadow3d_beyond(const kq_tshadow3dplane& p, kq_tshadow3dvector centre, float* t)
{
    const float den = shadow3d_dot(p.normal, shadow3d_minus(centre, p.light));
    if (den == 0.0f) return false;
    *t = p.reach / den;
    return *t > 1.0f;
}

// One clip pass of a scene shadow piece: the part of the polygon on the inner side of the plane
// through the light with that normal, at most KQ_ENG3D_MAXSTAGEDVERTEX vertices (a vertex that
// does not fit is dropped, a vertex and its crossing go in together or not at all); the output's
// count.
int shadow3d_clippass(const kq_teng3dvertex* in, int count, kq_tshadow3dvector normal, kq_tshadow3dvector light,
                      kq_teng3dvertex* out);
