// Geometric queries: distances between points, lines and segments, feet of perpendiculars,
// closest points, line and plane crossings, the segment test against an object's faces and the
// camera projections. Zero tests are exact; no tolerance.
#include "engine/core/kq_math.h"

#include "engine/core/kq_math_internal.h"
#include "engine/core/kq_vec3.h"
#include "engine/scene/kq_obj3d.h"

namespace {

float kq_math_length(kq_tvec a)
{
    return kq_eng3d_sqrt(kq_math_dot(a, a));
}

kq_tvec kq_math_midpoint(kq_tvec a, kq_tvec b)
{
    return 0.5f * (a + b);
}

// Closest points of the lines P1P2 and Q1Q2 as the parameters of the common perpendicular's feet;
// false for parallel lines (or a line of no length).
struct kq_tlinepair {
    kq_tvec p1, p2, q1, q2;
    float tp, tq;
    kq_tvec p, q;  // the closest points of the lines
};

bool kq_math_closest(kq_tlinepair* l)
{
    kq_tvec u = l->p2 - l->p1, v = l->q2 - l->q1;
    kq_tvec w = kq_math_cross(u, v);
    float ww = kq_math_dot(w, w);
    if (ww == 0.0f) return false;
    kq_tvec r = l->q1 - l->p1;
    l->tp = kq_math_dot(r, kq_math_cross(v, w)) / ww;
    l->tq = kq_math_dot(r, kq_math_cross(u, w)) / ww;
    l->p = l->p1 + l->tp * u;
    l->q = l->q1 + l->tq * v;
    return true;
}

// When a foot lies beyond an end of its segment that end is taken, and the other segment gives
// the end on the side of its own foot.
void kq_math_endpointrule(kq_tlinepair* l)
{
    kq_tvec nearq = l->tq < 0.5f ? l->q1 : l->q2;
    kq_tvec nearp = l->tp < 0.5f ? l->p1 : l->p2;
    if (l->tp <= 0.0f)
        l->p = l->p1, l->q = nearq;
    else if (l->tp >= 1.0f)
        l->p = l->p2, l->q = nearq;
    else if (l->tq <= 0.0f)
        l->q = l->q1, l->p = nearp;
    else if (l->tq >= 1.0f)
        l->q = l->q2, l->p = nearp;
}

float kq_math_pairdistance(kq_tlinepair* l, bool segments)
{
    if (!kq_math_closest(l)) return kq_math_length(l->q1 - l->p1);
    if (segments) kq_math_endpointrule(l);
    return kq_math_length(l->q - l->p);
}

void kq_math_pairproject(kq_tlinepair* l, bool segments, float* p2x, float* p2y, float* p2z,
                         float* q2x, float* q2y, float* q2z)
{
    if (!kq_math_closest(l)) {
        l->p = kq_math_midpoint(l->p1, l->p2);
        l->q = kq_math_midpoint(l->q1, l->q2);
    } else if (segments) {
        kq_math_endpointrule(l);
    }
    kq_math_write(l->p, p2x, p2y, p2z);
    kq_math_write(l->q, q2x, q2y, q2z);
}

// The camera-space point: the rows of the matrix times the offset from the camera.
kq_tvec kq_math_tocamera(float cx, float cy, float cz, const kq_teng3dmatrix* m, kq_tvec point)
{
    kq_tvec d = point - kq_tvec{cx, cy, cz};
    const float* c = m->m;
    return {kq_math_dot({c[0], c[1], c[2]}, d), kq_math_dot({c[3], c[4], c[5]}, d),
            kq_math_dot({c[6], c[7], c[8]}, d)};
}

// A face whose corners all lie inside the object's arrays; any other is passed over.
bool kq_math_facevalid(const kq_tobj3d* object, const kq_tobj3dface& face)
{
    int count = face.nbpointface;
    if (count < 3 || face.firstpointface < 0 || face.firstpointface > object->nbpointface - count)
        return false;
    for (int k = 0; k < count; k++)
        if (object->pointface[face.firstpointface + k].point >= static_cast<uint32_t>(object->nbpoint))
            return false;
    return true;
}

// Corner k of a face (k may run one past the last: it wraps to the first), pivot added.
kq_tvec kq_math_corner(const kq_tobj3d* object, const kq_tobj3dface& face, int k)
{
    const kq_tobj3dpointface& corner = object->pointface[face.firstpointface + k % face.nbpointface];
    const kq_tobj3dpoint& p = object->pointsrc[corner.point];
    return kq_tvec{p.x, p.y, p.z} + kq_tvec{object->posx, object->posy, object->posz};
}

float kq_math_squaredistance(kq_tvec a, kq_tvec b)
{
    kq_tvec d = a - b;
    return kq_math_dot(d, d);
}

bool kq_math_withinwelding(const kq_tobj3d* object, const kq_tobj3dface& face, kq_tvec b,
                           kq_tvec crossing)
{
    float w = kq_eng3d_mathstate.weldingsize;
    float limit = w * w;
    if (kq_math_squaredistance(b, crossing) < limit) return true;
    for (int k = 0; k < face.nbpointface; k++)
        if (kq_math_squaredistance(b, kq_math_corner(object, face, k)) < limit) return true;
    return false;
}

// 1 or 2 when every edge sees the crossing on the same side, 0 or 3 otherwise.
int kq_math_edgesides(const kq_tobj3d* object, const kq_tobj3dface& face, kq_tvec a, kq_tvec crossing)
{
    int sides = 0;
    for (int k = 0; k < face.nbpointface; k++) {
        kq_tvec from = kq_math_corner(object, face, k), to = kq_math_corner(object, face, k + 1);
        float s = kq_math_dot(kq_math_cross(from - a, to - from), crossing - a);
        if (s > 0.0f) sides |= 1;
        if (s < 0.0f) sides |= 2;
    }
    return sides;
}

}  // namespace

float kq_eng3d_getdistpoint(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return kq_math_length(kq_tvec{x2, y2, z2} - kq_tvec{x1, y1, z1});
}

float kq_eng3d_getdistpointline(float px, float py, float pz, float ax, float ay, float az,
                                float bx, float by, float bz)
{
    kq_tvec p = {px, py, pz}, a = {ax, ay, az};
    kq_tvec d = kq_tvec{bx, by, bz} - a;
    float dd = kq_math_dot(d, d);
    if (dd == 0.0f) return kq_math_length(p - a);
    float t = kq_math_dot(p - a, d) / dd;
    return kq_math_length(p - (a + t * d));
}

float kq_eng3d_getdistpointsegment(float px, float py, float pz, float ax, float ay, float az,
                                   float bx, float by, float bz)
{
    kq_tvec p = {px, py, pz}, a = {ax, ay, az}, b = {bx, by, bz};
    kq_tvec d = b - a;
    float dd = kq_math_dot(d, d);
    if (dd == 0.0f) return kq_math_length(p - kq_math_midpoint(a, b));
    float t = kq_math_dot(p - a, d) / dd;
    kq_tvec nearest = t < 0.0f ? a : t > 1.0f ? b : a + t * d;
    return kq_math_length(p - nearest);
}

float kq_eng3d_getdistline(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z,
                           float q1x, float q1y, float q1z, float q2x, float q2y, float q2z)
{
    kq_tlinepair l = {{p1x, p1y, p1z}, {p2x, p2y, p2z}, {q1x, q1y, q1z}, {q2x, q2y, q2z}, 0, 0, {}, {}};
    return kq_math_pairdistance(&l, false);
}

float kq_eng3d_getdistsegment(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z,
                              float q1x, float q1y, float q1z, float q2x, float q2y, float q2z)
{
    kq_tlinepair l = {{p1x, p1y, p1z}, {p2x, p2y, p2z}, {q1x, q1y, q1z}, {q2x, q2y, q2z}, 0, 0, {}, {}};
    return kq_math_pairdistance(&l, true);
}

// Without a matrix the point stays as it was.
void kq_eng3d_projectpointtocamera3d(float cx, float cy, float cz, const kq_teng3dmatrix* matrix,
                                     float* x, float* y, float* z)
{
    if (!matrix) return;
    kq_math_write(kq_math_tocamera(cx, cy, cz, matrix, kq_math_read(x, y, z)), x, y, z);
}

// A point at or behind the near limit projects as if at depth 1; z keeps the true depth.
void kq_eng3d_projectpointtocamera2d(float cx, float cy, float cz, const kq_teng3dmatrix* matrix,
                                     float* x, float* y, float* z)
{
    if (!matrix) return;
    kq_tvec c = kq_math_tocamera(cx, cy, cz, matrix, kq_math_read(x, y, z));
    float k = 1.0f / kq_math_depthdivisor(c.z);
    *x = c.x * k + kq_eng3d_mathstate.centerx;
    *y = c.y * k + kq_eng3d_mathstate.centery;
    *z = c.z;
}

float kq_eng3d_projectpointtosegment(float* x, float* y, float* z, float ax, float ay, float az,
                                     float bx, float by, float bz)
{
    kq_tvec a = {ax, ay, az};
    kq_tvec d = kq_tvec{bx, by, bz} - a;
    float dd = kq_math_dot(d, d);
    float t = dd == 0.0f ? 0.5f : kq_math_dot(kq_math_read(x, y, z) - a, d) / dd;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    kq_math_write(a + t * d, x, y, z);
    return t;
}

// 1 + (signed distance along the unit normal) / |N|; the point becomes its foot on the plane.
float kq_eng3d_projectpointtoplane(float* x, float* y, float* z, float qx, float qy, float qz,
                                   float nx, float ny, float nz)
{
    return kq_eng3d_projectlinetoplane(*x + nx, *y + ny, *z + nz, x, y, z, qx, qy, qz, nx, ny, nz);
}

// The crossing's parameter on the unlimited line, 0 when there is none; a crossing at A itself
// gives 0.00001 so that 0 always means none.
float kq_eng3d_projectlinetoplane(float ax, float ay, float az, float* bx, float* by, float* bz,
                                  float qx, float qy, float qz, float nx, float ny, float nz)
{
    kq_tvec n = {nx, ny, nz}, a = {ax, ay, az};
    float length = kq_math_length(n);
    if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
    kq_tvec d = kq_math_read(bx, by, bz) - a;
    float den = kq_math_dot(n, d);
    if (den == 0.0f) return 0.0f;
    float t = -kq_math_dot(n, a - kq_tvec{qx, qy, qz}) / den;
    kq_math_write(a + t * d, bx, by, bz);
    return t == 0.0f ? 0.00001f : t;
}

void kq_eng3d_projectlinetoline(float p1x, float p1y, float p1z, float* p2x, float* p2y, float* p2z,
                                float q1x, float q1y, float q1z, float* q2x, float* q2y,
                                float* q2z)
{
    kq_tlinepair l = {{p1x, p1y, p1z}, kq_math_read(p2x, p2y, p2z), {q1x, q1y, q1z},
                      kq_math_read(q2x, q2y, q2z), 0, 0, {}, {}};
    kq_math_pairproject(&l, false, p2x, p2y, p2z, q2x, q2y, q2z);
}

void kq_eng3d_projectsegmenttosegment(float p1x, float p1y, float p1z, float* p2x, float* p2y,
                                      float* p2z, float q1x, float q1y, float q1z, float* q2x,
                                      float* q2y, float* q2z)
{
    kq_tlinepair l = {{p1x, p1y, p1z}, kq_math_read(p2x, p2y, p2z), {q1x, q1y, q1z},
                      kq_math_read(q2x, q2y, q2z), 0, 0, {}, {}};
    kq_math_pairproject(&l, true, p2x, p2y, p2z, q2x, q2y, q2z);
}

// The first face, in array order, that the segment AB crosses inside its edges: 1 along the face
// normal (C1 - C0) x (C2 - C1), 2 against it; the crossing goes to the outputs. With no face
// crossed the outputs get the crossing of the last face plane reached, or A, and 0 is returned.
// A segment ending within the welding size of the crossing or of a corner does not count.
int kq_eng3d_projectlinetoface(float ax, float ay, float az, float bx, float by, float bz, float* x,
                               float* y, float* z, const kq_tobj3d* object, int reserved)
{
    (void)reserved;
    if (!object) return 0;
    kq_tvec a = {ax, ay, az}, b = {bx, by, bz};
    kq_tvec d = b - a;
    kq_tvec crossing = a;
    for (int f = 0; f < object->nbface; f++) {
        const kq_tobj3dface& face = object->face[f];
        if (!kq_math_facevalid(object, face)) continue;
        kq_tvec c0 = kq_math_corner(object, face, 0), c1 = kq_math_corner(object, face, 1),
                c2 = kq_math_corner(object, face, 2);
        kq_tvec normal = kq_math_cross(c1 - c0, c2 - c1);
        float den = kq_math_dot(normal, d);
        if (den == 0.0f) continue;
        float t = -kq_math_dot(normal, a - c0) / den;
        if (t < 0.0f || t > 1.0f) continue;
        crossing = a + t * d;
        if (kq_math_withinwelding(object, face, b, crossing)) continue;
        int sides = kq_math_edgesides(object, face, a, crossing);
        if (sides == 1 || sides == 2) {
            kq_math_write(crossing, x, y, z);
            return sides;
        }
    }
    kq_math_write(crossing, x, y, z);
    return 0;
}
