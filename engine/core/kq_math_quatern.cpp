// Key records: a position and a rotation quaternion (w last). Products, blends and the
// conversions to and from 3x3 matrices and Euler angles; quaternions are used as stored, never
// renormalised.
#include "engine/core/kq_math.h"

namespace {

float kq_math_lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

// One angle field of two keys: whole steps reduced to a turn, raised so that the blend takes the
// shorter way, written back into both keys.
float kq_math_lerpangle(float* a, float* b, float t)
{
    int x = kq_float_toint(*a), y = kq_float_toint(*b);
    kq_eng3d_prepinterpolang(&x, &y);
    *a = static_cast<float>(x);
    *b = static_cast<float>(y);
    return kq_math_lerp(*a, *b, t);
}

void kq_math_setrotation(kq_teng3dquatern* q, float x, float y, float z, float w)
{
    q->qx = x, q->qy = y, q->qz = z, q->qw = w;
}

}  // namespace

void kq_eng3d_quaternsetpos(kq_teng3dquatern* q, float x, float y, float z)
{
    if (!q) return;
    q->px = x, q->py = y, q->pz = z;
}

void kq_eng3d_quaterngetang(const kq_teng3dquatern* q, float* x, float* y, float* z, float* w)
{
    if (!q) return;
    *x = q->qx, *y = q->qy, *z = q->qz, *w = q->qw;
}

void kq_eng3d_quaternsetang(kq_teng3dquatern* q, float x, float y, float z, float w)
{
    if (q) kq_math_setrotation(q, x, y, z, w);
}

// Hamilton product: the matrix of a (x) b is the matrix of b times the matrix of a.
kq_teng3dquatern* kq_eng3d_mulquatern(kq_teng3dquatern* a, const kq_teng3dquatern* b,
                                      kq_teng3dquatern* c)
{
    if (!a || !b || !c) return a;
    float ax = a->qx, ay = a->qy, az = a->qz, aw = a->qw;
    float bx = b->qx, by = b->qy, bz = b->qz, bw = b->qw;
    kq_math_setrotation(c, aw * bx + ax * bw + ay * bz - az * by,
                        aw * by - ax * bz + ay * bw + az * bx,
                        aw * bz + ax * by - ay * bx + az * bw,
                        aw * bw - ax * bx - ay * by - az * bz);
    return a;
}

void kq_eng3d_interpolquatern(const kq_teng3dquatern* a, const kq_teng3dquatern* b,
                              kq_teng3dquatern* c, float t)
{
    if (!a || !b || !c) return;
    *c = {kq_math_lerp(a->px, b->px, t), kq_math_lerp(a->py, b->py, t),
          kq_math_lerp(a->pz, b->pz, t), kq_math_lerp(a->qx, b->qx, t),
          kq_math_lerp(a->qy, b->qy, t), kq_math_lerp(a->qz, b->qz, t),
          kq_math_lerp(a->qw, b->qw, t)};
}

// Fields 4 to 6 hold three engine angles here; field 7 of c is left alone.
void kq_eng3d_interpolquaternposang(kq_teng3dquatern* a, kq_teng3dquatern* b, kq_teng3dquatern* c,
                                    float t)
{
    if (!a || !b || !c) return;
    c->px = kq_math_lerp(a->px, b->px, t);
    c->py = kq_math_lerp(a->py, b->py, t);
    c->pz = kq_math_lerp(a->pz, b->pz, t);
    c->qx = kq_math_lerpangle(&a->qx, &b->qx, t);
    c->qy = kq_math_lerpangle(&a->qy, &b->qy, t);
    c->qz = kq_math_lerpangle(&a->qz, &b->qz, t);
}

// Taken as a unit quaternion; the zero quaternion gives the identity.
kq_teng3dquatern* kq_eng3d_quaterntomatrix(kq_teng3dquatern* q, kq_teng3dmatrix* m)
{
    if (!q || !m) return q;
    float x = q->qx, y = q->qy, z = q->qz, w = q->qw;
    float* c = m->m;
    c[0] = 1.0f - 2.0f * (y * y + z * z);
    c[1] = 2.0f * (x * y + w * z);
    c[2] = 2.0f * (x * z - w * y);
    c[3] = 2.0f * (x * y - w * z);
    c[4] = 1.0f - 2.0f * (x * x + z * z);
    c[5] = 2.0f * (y * z + w * x);
    c[6] = 2.0f * (x * z + w * y);
    c[7] = 2.0f * (y * z - w * x);
    c[8] = 1.0f - 2.0f * (x * x + y * y);
    return q;
}

// Reads the cells transposed against the conversion above: a round trip gives the inverse
// rotation. One square root per branch; the matrix is not checked to be a rotation.
void kq_eng3d_matrixtoquatern(const kq_teng3dmatrix* m, kq_teng3dquatern* q)
{
    if (!m || !q) return;
    const float* c = m->m;
    float trace = c[0] + c[4] + c[8];
    if (trace > 0.0f) {
        float s = kq_eng3d_sqrt(1.0f + trace), f = 0.5f / s;
        kq_math_setrotation(q, f * (c[7] - c[5]), f * (c[2] - c[6]), f * (c[3] - c[1]), 0.5f * s);
    } else if (c[4] > c[0] && !(c[8] > c[4])) {
        float s = kq_eng3d_sqrt(1.0f + c[4] - (c[8] + c[0])), f = 0.5f / s;
        kq_math_setrotation(q, f * (c[1] + c[3]), 0.5f * s, f * (c[7] + c[5]), f * (c[2] - c[6]));
    } else if (c[4] > c[0] || c[8] > c[0]) {
        // Here m4 > m0 already implies m8 > m4: the largest cell is m8.
        float s = kq_eng3d_sqrt(1.0f + c[8] - (c[0] + c[4])), f = 0.5f / s;
        kq_math_setrotation(q, f * (c[2] + c[6]), f * (c[5] + c[7]), 0.5f * s, f * (c[3] - c[1]));
    } else {
        float s = kq_eng3d_sqrt(1.0f + c[0] - (c[4] + c[8])), f = 0.5f / s;
        kq_math_setrotation(q, 0.5f * s, f * (c[3] + c[1]), f * (c[6] + c[2]), f * (c[7] - c[5]));
    }
}

// qx (x) qy (x) qz from half angles (an odd angle loses half a step).
kq_teng3dquatern* kq_eng3d_angletoquatern(kq_teng3dquatern* q, int ax, int ay, int az)
{
    if (!q) return q;
    int hx = (ax >> 1) & KQ_ENG3D_ANGLEMASK, hy = (ay >> 1) & KQ_ENG3D_ANGLEMASK,
        hz = (az >> 1) & KQ_ENG3D_ANGLEMASK;
    float cx = kq_eng3d_fcos[hx], sx = kq_eng3d_fsin[hx];
    float cy = kq_eng3d_fcos[hy], sy = kq_eng3d_fsin[hy];
    float cz = kq_eng3d_fcos[hz], sz = kq_eng3d_fsin[hz];
    kq_math_setrotation(q, sx * (cy * cz) + cx * (sy * sz), cz * (cx * sy) - sz * (sx * cy),
                        sz * (cx * cy) + cz * (sx * sy), cx * (cy * cz) - sx * (sy * sz));
    return q;
}
