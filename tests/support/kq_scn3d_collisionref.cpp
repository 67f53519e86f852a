/*
 * Finds where a segment first meets a scene by trying the fan triangles of the selected faces one
 * by one, in double precision. Source points are moved by their object's position, and each
 * triangle goes through the Moller-Trumbore test, which answers a parameter t along the segment.
 * The smallest t seen so far decides the hit, so the order of objects and faces matters only for
 * ties.
 */
#include "tests/support/kq_scn3d_collisionref.h"

#include <cmath>

#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The parameter along s + t d where the segment meets the triangle, or a negative value.
double crossing(const Vec& s, const Vec& d, const Vec& a, const Vec& b, const Vec& c)
{
    const Vec ab = sub(b, a), ac = sub(c, a);
    const Vec p = cross(d, ac);
    const double det = dot(ab, p);
    // A zero determinant means that the segment runs parallel to the triangle's plane or that the
    // triangle has no area. Leaving here also keeps the divisions below away from zero.
    if (det == 0) return -1;
    const Vec as = sub(s, a);
    const double u = dot(as, p) / det;
    if (u < 0 || u > 1) return -1;
    const Vec q = cross(as, ab);
    const double v = dot(d, q) / det;
    if (v < 0 || u + v > 1) return -1;
    const double t = dot(ac, q) / det;
    return t >= 0 && t <= 1 ? t : -1;
}

}  // namespace

KqSegmentHit kq_reference_firstcrossing(const kq_tscn3d* scene, uint32_t mask, const double s[3], const double e[3])
{
    KqSegmentHit best;
    // Parameters on the segment end at 1, so 2 lets the first crossing found win.
    double nearest = 2;
    const Vec start = {s[0], s[1], s[2]}, d = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    for (int32_t o = 0; o < scene->nbobj3d; ++o) {
        const kq_tobj3d& object = scene->obj3d[o];
        const bool selected = mask == 0 ? (object.flags & KQ_OBJ3D_HIDDEN) == 0 : (object.collisionid & mask) != 0;
        if (!selected) continue;
        const auto point = [&](const kq_tobj3dface& face, int k) {
            const kq_tobj3dpoint& p = object.pointsrc[object.pointface[face.firstpointface + k].point];
            return Vec{double{p.x} + object.posx, double{p.y} + object.posy, double{p.z} + object.posz};
        };
        for (int32_t f = 0; f < object.nbface; ++f) {
            const kq_tobj3dface& face = object.face[f];
            if (mask == 0 && (face.flags & KQ_OBJ3DFACE_BLENDED) != 0) continue;
            const bool singlesided = mask != 0 && (face.flags & KQ_OBJ3DFACE_DOUBLESIDED) == 0;
            for (int k = 0; k + 2 < face.nbpointface; ++k) {
                const Vec a = point(face, 0), b = point(face, k + 1), c = point(face, k + 2);
                const Vec n = cross(sub(b, a), sub(c, b));
                // Only the sign counts, so the normal needs no unit length yet. A start exactly on
                // the plane is not in front.
                if (singlesided && dot(n, sub(start, a)) <= 0) continue;
                const double t = crossing(start, d, a, b, c);
                // At equal t the earlier object, face and triangle are kept.
                if (t < 0 || t >= nearest) continue;
                nearest = t;
                const double length = std::sqrt(dot(n, n));
                best = {true, o, f, s[0] + t * d.x, s[1] + t * d.y, s[2] + t * d.z,
                        n.x / length, n.y / length, n.z / length};
            }
        }
    }
    return best;
}
