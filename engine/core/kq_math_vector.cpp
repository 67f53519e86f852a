// Directions as pitch and heading, plane-vector angles, surface tilts, normalising, rotating a
// point by three angles, and the cross and scalar products.
#include "engine/core/kq_math.h"

namespace {

float kq_math_sumsquares(float x, float y, float z)
{
    return x * x + y * y + z * z;
}

int kq_math_heading(float dx, float dz)
{
    return kq_eng3d_getargument(dx, dz) + KQ_ENG3D_QUARTERTURN;
}

}  // namespace

// Only ratios of magnitude at most 1 reach the arc tangent; the result lies in -1024..7168.
int kq_eng3d_getargument(float x, float y)
{
    if (kq_eng3d_fabsolute(x) > kq_eng3d_fabsolute(y)) {
        int angle = kq_eng3d_getarctan(y / x);
        return x > 0.0f ? angle : angle + KQ_ENG3D_HALFTURN;
    }
    if (y == 0.0f) return KQ_ENG3D_QUARTERTURN;
    int angle = kq_eng3d_getarctan(x / y);
    return y > 0.0f ? KQ_ENG3D_QUARTERTURN - angle : 6144 - angle;
}

// Heading 1024..9216 (8192 along -z); a vertical or zero direction gets pitch +-2048.
void kq_eng3d_vectortoangle(float x1, float y1, float z1, float x2, float y2, float z2, int* pitch,
                            int* heading)
{
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    *heading = kq_math_heading(dx, dz);
    float h = kq_eng3d_sqrt(dx * dx + dz * dz);
    if (h > 0.0f)
        *pitch = kq_eng3d_getargument(dy, h) - KQ_ENG3D_QUARTERTURN;
    else
        *pitch = dy < 0.0f ? KQ_ENG3D_QUARTERTURN : -KQ_ENG3D_QUARTERTURN;
}

// The same angles by another formula: the pitch agrees modulo a turn but is not reduced.
void kq_eng3d_getangdelta(float x1, float y1, float z1, float x2, float y2, float z2, int* pitch,
                          int* heading)
{
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    *heading = kq_math_heading(dx, dz);
    float h = kq_eng3d_sqrt(dx * dx + dz * dz);
    *pitch = -kq_eng3d_getargument(h, dy);
}

void kq_eng3d_getangletovector(int pitch, int heading, float* x, float* y, float* z)
{
    float sp = kq_eng3d_getfsin(pitch), cp = kq_eng3d_getfcos(pitch);
    float sb = kq_eng3d_getfsin(heading), cb = kq_eng3d_getfcos(heading);
    *x = sb * cp;
    *y = -sp;
    *z = -cb * cp;
}

// The normal turned into the object's frame by its heading, signs flipped; results not reduced.
void kq_eng3d_normaltoangle(float nx, float ny, float nz, int* anglex, int angley, int* anglez)
{
    int a = (-angley) & KQ_ENG3D_ANGLEMASK;
    float s = kq_eng3d_fsin[a], c = kq_eng3d_fcos[a];
    float p = -(nz * c + nx * s);
    float q = -(nx * c - nz * s);
    *anglex = kq_eng3d_getargument(ny, p) + KQ_ENG3D_HALFTURN;
    *anglez = kq_eng3d_getargument(q, ny) + KQ_ENG3D_QUARTERTURN;
}

void kq_eng3d_normalizevector(float* x, float* y, float* z)
{
    float length = kq_eng3d_sqrt(kq_math_sumsquares(*x, *y, *z));
    if (length == 0.0f) return;
    float k = 1.0f / length;
    *x *= k;
    *y *= k;
    *z *= k;
}

// Rz(anglez) Ry(angley) Rx(anglex) applied to the point.
void kq_eng3d_rotatepoint3d(float x, float y, float z, int anglex, int angley, int anglez, float* rx,
                            float* ry, float* rz)
{
    float sx = kq_eng3d_getfsin(anglex), cx = kq_eng3d_getfcos(anglex);
    float sy = kq_eng3d_getfsin(angley), cy = kq_eng3d_getfcos(angley);
    float sz = kq_eng3d_getfsin(anglez), cz = kq_eng3d_getfcos(anglez);
    *rx = x * (cy * cz) + y * (sx * sy * cz + cx * sz) + z * (sx * sz - cx * sy * cz);
    *ry = -x * (cy * sz) + y * (cx * cz - sx * sy * sz) + z * (sx * cz + cx * sy * sz);
    *rz = x * sy - y * (sx * cy) + z * (cx * cy);
}

// (P2 - P1) x (P3 - P2), not normalised.
void kq_eng3d_getcrossproduct(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                              float y3, float z3, float* nx, float* ny, float* nz)
{
    float ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
    float vx = x3 - x2, vy = y3 - y2, vz = z3 - z2;
    *nx = uy * vz - uz * vy;
    *ny = uz * vx - ux * vz;
    *nz = ux * vy - uy * vx;
}

float kq_eng3d_getscalarproduct(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return x1 * x2 + y1 * y2 + z1 * z2;
}
