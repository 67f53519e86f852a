// 3x3 rotation and camera matrices: elementary rotations, the product, Euler angles both ways,
// point transforms and screen conversions, the inverse.
#include "engine/core/kq_math.h"

#include "engine/core/kq_math_internal.h"

#include <utility>

namespace {

// Cells lie row by row, so the cell at row r and column c is 3 * r + c; this count is the upper
// bound of the two cell accessors.
constexpr int MATRIXCELLS = 9;

struct kq_tsincos {
    float s, c;
};

// Angles are whole steps, 8192 to a turn, so 2048 is a quarter turn and 4096 a half turn.
kq_tsincos kq_math_sincos(int angle)
{
    // The brace order must follow the fields: sine first, then cosine.
    return {kq_eng3d_getfsin(angle), kq_eng3d_getfcos(angle)};
}

void kq_math_setrows(kq_teng3dmatrix* m, float m0, float m1, float m2, float m3, float m4, float m5,
                     float m6, float m7, float m8)
{
    m->m[0] = m0, m->m[1] = m1, m->m[2] = m2;
    m->m[3] = m3, m->m[4] = m4, m->m[5] = m5;
    m->m[6] = m6, m->m[7] = m7, m->m[8] = m8;
}

// Gives dst = src times R, so successive calls append factors on the right: identity, then x, z
// and y build Rx Rz Ry. When either matrix is null, dst stays untouched. dst must be separate from
// src, because the product reads src while it writes dst.
void kq_math_rotate(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle,
                    void (*build)(kq_teng3dmatrix*, int))
{
    if (!src || !dst) return;
    kq_teng3dmatrix r;
    build(&r, angle);
    kq_eng3d_mulmatrix(&r, src, dst);
}

// Angle from a ratio of two cells; a zero divisor saturates the arc tangent.
int kq_math_arctanratio(float numerator, float denominator)
{
    return kq_eng3d_getarctan(numerator / denominator);
}

void kq_math_setangles(int* ax, int* ay, int* az, int x, int y, int z)
{
    *ax = x, *ay = y, *az = z;
}

// Adds half the window's size, not its centre, so the result counts from the window's corner. With
// a window from 100 to 740 it adds 320, where the centre used by kq_eng3d_invertcamera2d would be
// 420.
void kq_math_addhalfwindow(float* x, float* y)
{
    const kq_teng3dmathstate& e = kq_eng3d_mathstate;
    *x += static_cast<float>(e.clipxmax - e.clipxmin) * 0.5f;
    *y += static_cast<float>(e.clipymax - e.clipymin) * 0.5f;
}

}  // namespace

// The elementary rotations are the transposes of the right-handed ones (a turn by -angle).
void kq_math_rotatex(kq_teng3dmatrix* r, int angle)
{
    kq_tsincos a = kq_math_sincos(angle);
    kq_math_setrows(r, 1, 0, 0, 0, a.c, a.s, 0, -a.s, a.c);
}

// The minus sine lands above the diagonal here, unlike in the x and z turns, because the axes run
// cyclically and this turn pairs z with x, not x with z.
void kq_math_rotatey(kq_teng3dmatrix* r, int angle)
{
    kq_tsincos a = kq_math_sincos(angle);
    kq_math_setrows(r, a.c, 0, -a.s, 0, 1, 0, a.s, 0, a.c);
}

// At 2048 the first row becomes (0, 1, 0) and the second (-1, 0, 0).
void kq_math_rotatez(kq_teng3dmatrix* r, int angle)
{
    kq_tsincos a = kq_math_sincos(angle);
    kq_math_setrows(r, a.c, a.s, 0, -a.s, a.c, 0, 0, 0, 1);
}

// Hands back its argument, null included, so a call can stand inside an expression.
kq_teng3dmatrix* kq_eng3d_matrixsetidentity(kq_teng3dmatrix* m)
{
    if (m) kq_math_setrows(m, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    return m;
}

// The cell is compared unsigned: a negative cell counts as out of range.
float kq_eng3d_matrixgetcell(const kq_teng3dmatrix* m, int cell)
{
    if (!m || static_cast<unsigned>(cell) >= MATRIXCELLS) return 0.0f;
    return m->m[cell];
}

// Uses the same unsigned range test as the getter; a null matrix or a cell outside 0..8 drops the
// value silently.
void kq_eng3d_matrixsetcell(kq_teng3dmatrix* m, int cell, float value)
{
    if (m && static_cast<unsigned>(cell) < MATRIXCELLS) m->m[cell] = value;
}

void kq_eng3d_rotatexmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    kq_math_rotate(src, dst, angle, kq_math_rotatex);
}

void kq_eng3d_rotateymatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    kq_math_rotate(src, dst, angle, kq_math_rotatey);
}

void kq_eng3d_rotatezmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    kq_math_rotate(src, dst, angle, kq_math_rotatez);
}

// The factors stand in reverse: c = b times a, each row of b against the columns of a. c must not
// be a or b: z[0] is stored before y[0] is read for z[1] and before x[0] is read for z[3]. Only c
// is checked for null, so a and b must be valid.
void kq_eng3d_mulmatrix(const kq_teng3dmatrix* a, const kq_teng3dmatrix* b, kq_teng3dmatrix* c)
{
    if (!c) return;
    const float* x = a->m;
    const float* y = b->m;
    float* z = c->m;
    z[0] = (y[0] * x[0] + y[1] * x[3]) + y[2] * x[6];
    z[1] = (y[0] * x[1] + y[1] * x[4]) + y[2] * x[7];
    z[2] = (y[0] * x[2] + y[1] * x[5]) + y[2] * x[8];
    z[3] = (y[3] * x[0] + y[4] * x[3]) + y[5] * x[6];
    z[4] = (y[3] * x[1] + y[4] * x[4]) + y[5] * x[7];
    z[5] = (y[3] * x[2] + y[4] * x[5]) + y[5] * x[8];
    z[6] = (y[6] * x[0] + y[7] * x[3]) + y[8] * x[6];
    z[7] = (y[6] * x[1] + y[7] * x[4]) + y[8] * x[7];
    z[8] = (y[6] * x[2] + y[7] * x[5]) + y[8] * x[8];
}

// Rx(ax) Rz(az) Ry(4096 - ay): the camera order; the folded half turn makes zero angles give
// diag(-1, 1, -1).
kq_teng3dmatrix* kq_eng3d_angletomatrixxzy(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    if (!m) return m;
    kq_tsincos x = kq_math_sincos(ax), y = kq_math_sincos(ay), z = kq_math_sincos(az);
    // The half turn is folded in through cos(4096 - ay) = -cos(ay) and sin(4096 - ay) = sin(ay),
    // which is why y.c carries the extra minus. Cell 1 is sin(az) alone; the reverse conversion
    // starts from it.
    kq_math_setrows(m, -y.c * z.c, z.s, -y.s * z.c,
                    x.c * z.s * y.c + x.s * y.s, x.c * z.c, x.c * z.s * y.s - x.s * y.c,
                    -x.s * z.s * y.c + x.c * y.s, -x.s * z.c, -x.s * z.s * y.s - x.c * y.c);
    return m;
}

// Ry(ay) Rz(az) Rx(ax).
kq_teng3dmatrix* kq_eng3d_angletomatrixyzx(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    if (!m) return m;
    kq_tsincos x = kq_math_sincos(ax), y = kq_math_sincos(ay), z = kq_math_sincos(az);
    // Cell 3 depends on az only. The rest of its row and column share the factor cos(az), which
    // cancels when the reverse conversion divides one cell by another.
    kq_math_setrows(m, y.c * z.c, y.c * z.s * x.c + y.s * x.s, y.c * z.s * x.s - y.s * x.c,
                    -z.s, z.c * x.c, z.c * x.s,
                    y.s * z.c, y.s * z.s * x.c - y.c * x.s, y.s * z.s * x.s + y.c * x.c);
    return m;
}

// Ry(ay) Rx(ax) Rz(az).
kq_teng3dmatrix* kq_eng3d_angletomatrixzxy(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    if (!m) return m;
    kq_tsincos x = kq_math_sincos(ax), y = kq_math_sincos(ay), z = kq_math_sincos(az);
    // Cell 5 is sin(ax) alone, so ax is the angle that meets the gimbal case in this order.
    kq_math_setrows(m, y.c * z.c - y.s * x.s * z.s, y.c * z.s + y.s * x.s * z.c, -y.s * x.c,
                    -x.c * z.s, x.c * z.c, x.s,
                    y.s * z.c + y.c * x.s * z.s, y.s * z.s - y.c * x.s * z.c, y.c * x.c);
    return m;
}

// Reads az from cell 1, then ax and ay from ratios in which cos(az) cancels. A ratio also loses
// the common sign of its two cells, so an ax or ay half a turn away gives the same answer. A null
// matrix yields three zeros.
void kq_eng3d_matrixtoanglexzy(const kq_teng3dmatrix* m, int* ax, int* ay, int* az)
{
    if (!m) return kq_math_setangles(ax, ay, az, 0, 0, 0);
    const float* c = m->m;
    int z = kq_eng3d_getarcsin(c[1]);
    // At a quarter turn cos(az) is 0 and the usual cells vanish. Cells 6 and 8 then hold sin(ay -
    // ax) and -cos(ay - ax), so only the difference is known: ax receives ax - ay. With ax = 500
    // and ay = 200 the result is 300 and 0.
    if (z >= 2048) return kq_math_setangles(ax, ay, az, -kq_math_arctanratio(-c[6], c[8]), 0, z);
    // At minus a quarter turn the same cells hold sin(ax + ay) and -cos(ax + ay), so ax receives
    // the sum, 700 for 500 and 200.
    if (z <= -2048) return kq_math_setangles(ax, ay, az, kq_math_arctanratio(-c[6], c[8]), 0, z);
    kq_math_setangles(ax, ay, az, -kq_math_arctanratio(c[7], c[4]), kq_math_arctanratio(c[2], c[0]),
                      z);
}

// In both gimbal cases only one combination of ax and ay is fixed; it goes into ax with ay = 0,
// which the matching angle-to-matrix rebuilds.
void kq_eng3d_matrixtoangleyzx(const kq_teng3dmatrix* m, int* ax, int* ay, int* az)
{
    if (!m) return kq_math_setangles(ax, ay, az, 0, 0, 0);
    const float* c = m->m;
    int z = -kq_eng3d_getarcsin(c[3]);
    // One expression serves both signs: c[7] / c[8] is tan(ay - ax) at a positive quarter turn and
    // -tan(ax + ay) at a negative one, so the negated angle is ax - ay or ax + ay.
    if (z >= 2048 || z <= -2048)
        return kq_math_setangles(ax, ay, az, -kq_math_arctanratio(c[7], c[8]), 0, z);
    kq_math_setangles(ax, ay, az, -kq_math_arctanratio(-c[5], c[4]),
                      -kq_math_arctanratio(-c[6], c[0]), z);
}

// Here ax is the middle angle, read from cell 5; ay and az come from ratios in which cos(ax)
// cancels.
void kq_eng3d_matrixtoanglezxy(const kq_teng3dmatrix* m, int* ax, int* ay, int* az)
{
    if (!m) return kq_math_setangles(ax, ay, az, 0, 0, 0);
    const float* c = m->m;
    int x = kq_eng3d_getarcsin(c[5]);
    // With sin(ax) = 1, cells 1 and 0 are the sine and cosine of ay + az. The sum goes into ay and
    // az becomes 0, unlike the other two orders, which keep their combination in ax.
    if (x >= 2048) return kq_math_setangles(ax, ay, az, x, -kq_math_arctanratio(-c[1], c[0]), 0);
    // With sin(ax) = -1 the cells hold the sine and cosine of az - ay, so ay receives ay - az.
    if (x <= -2048) return kq_math_setangles(ax, ay, az, x, kq_math_arctanratio(-c[1], c[0]), 0);
    kq_math_setangles(ax, ay, az, x, -kq_math_arctanratio(c[2], c[8]),
                      -kq_math_arctanratio(c[3], c[4]));
}

// Camera-space point to pixel offsets from the window centre; depth below 1 counts as 1.
void kq_eng3d_transform2d(const kq_teng3dmatrix* m, float x, float y, float z, float* ox, float* oy,
                          float* oz, float* od)
{
    // The four outputs keep their old values when there is no matrix.
    if (!m) return;
    float tx = 0.0f, ty = 0.0f, tz = 0.0f; // the optimiser cannot see that m was checked twice
    kq_eng3d_transform3d(m, x, y, z, &tx, &ty, &tz);
    kq_math_project(tx, ty, tz, ox, oy, oz, od);
}

// Adjugate over the determinant; a determinant that vanishes against the size of its own terms
// counts as singular.
bool kq_math_invert3(const float* src, float* dst, int stride)
{
    // Working from a copy is what lets src and dst be the same cells. With stride 4 it picks the
    // upper-left block of a 4x4 matrix.
    float c[9];
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++) c[3 * r + col] = src[stride * r + col];
    // The six signed products of the determinant. For diag(2, 4, 5) the first is 40 and the others
    // are zero.
    const float terms[] = {c[0] * c[4] * c[8],  c[1] * c[5] * c[6],  c[2] * c[3] * c[7],
                           -c[2] * c[4] * c[6], -c[1] * c[3] * c[8], -c[0] * c[5] * c[7]};
    float positive = 0.0f, negative = 0.0f;
    // Positive and negative terms are summed apart so that positive - negative gives the sum of
    // their magnitudes, the scale for the test below.
    for (float term : terms) (term >= 0.0f ? positive : negative) += term;
    float det = positive + negative;
    // The plain zero test comes first: a zero matrix would otherwise divide 0 by 0, and the
    // resulting NaN would pass the second comparison. Both tests are against exactly zero, so a
    // small determinant whose ratio is still nonzero gets inverted.
    if (det == 0.0f || det / (positive - negative) == 0.0f) return false;
    float k = 1.0f / det;
    // Cofactors are listed already transposed: place 1 uses the minor of cell 3. For diag(2, 4,
    // 5), place 0 is 20 / 40 = 0.5.
    const float inverse[9] = {k * (c[4] * c[8] - c[5] * c[7]), -k * (c[1] * c[8] - c[2] * c[7]),
                              k * (c[1] * c[5] - c[2] * c[4]), -k * (c[3] * c[8] - c[5] * c[6]),
                              k * (c[0] * c[8] - c[2] * c[6]), -k * (c[0] * c[5] - c[2] * c[3]),
                              k * (c[3] * c[7] - c[4] * c[6]), -k * (c[0] * c[7] - c[1] * c[6]),
                              k * (c[0] * c[4] - c[1] * c[3])};
    // Only these nine cells are written; with stride 4 the fourth column and the last row stay as
    // they were.
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++) dst[stride * r + col] = inverse[3 * r + col];
    return true;
}

float kq_math_depthdivisor(float depth)
{
    // The clamp keeps points at or behind the camera from dividing by zero or flipping sign. With
    // a projection factor of 0.01, depth 200 gives 2 and depth -50 gives 0.01.
    return (depth < 1.0f ? 1.0f : depth) * kq_eng3d_mathstate.projection;
}

void kq_math_project(float x, float y, float z, float* ox, float* oy, float* oz, float* od)
{
    // Only the divisor uses the clamped depth; the z written out is the raw one, so callers can
    // still tell that a point lies nearer than 1.
    float d = kq_math_depthdivisor(z);
    *ox = x / d;
    *oy = y / d;
    *oz = z;
    *od = d;
}

// A singular matrix becomes the identity.
void kq_eng3d_invertmatrix(kq_teng3dmatrix* m)
{
    // The inversion writes nothing on failure, so the identity replaces the old cells, not a
    // half-finished result.
    if (m && !kq_math_invert3(m->m, m->m, 3)) kq_eng3d_matrixsetidentity(m);
}

// Turns a window position and a depth into a world point: the camera position, plus depth along
// the forward vector, plus the two window offsets scaled back by depth and turned by the angles.
// sx, sy and depth carry the inputs in and the world x, y and z out.
void kq_eng3d_invertcamera2d(float camx, float camy, float camz, int ax, int ay, int az, float* sx,
                             float* sy, float* depth)
{
    const kq_teng3dmathstate& e = kq_eng3d_mathstate;
    float centerx = static_cast<float>(e.clipxmin + e.clipxmax) * 0.5f;
    float centery = static_cast<float>(e.clipymin + e.clipymax) * 0.5f;
    // Kept apart because *depth is overwritten with the world z.
    float d = *depth;
    kq_tsincos x = kq_math_sincos(ax), y = kq_math_sincos(ay);
    // The forward vector, equal to row 2 of the xzy camera matrix at az = 0; zero angles give (0,
    // 0, -1).
    float fx = y.s * x.c, fy = -x.s, fz = -y.c * x.c;
    float ux, uy, uz, vx, vy, vz;
    // The x offset is negated because at zero angles the camera's x axis runs against the world's,
    // as the -1 in cell 0 of that matrix shows. Multiplying by d * projection undoes the
    // perspective divide, without the clamp to 1.
    kq_eng3d_rotatepoint3d(-(*sx - centerx) * d * e.projection, 0, 0, ax, ay, az, &ux, &uy, &uz);
    kq_eng3d_rotatepoint3d(0, (*sy - centery) * d * e.projection, 0, ax, ay, az, &vx, &vy, &vz);
    *sx = camx + d * fx + ux + vx;
    *sy = camy + d * fy + uy + vy;
    *depth = camz + d * fz + uz + vz;
}

// Both reduced to 0..8191, then the smaller raised by a turn when that is the shorter way.
void kq_eng3d_prepinterpolang(int* a, int* b)
{
    // The mask also wraps negative angles: -100 becomes 8092. For 8000 and 200 the second is then
    // raised to 8392, so a blend crosses 392 steps, not 7800. Results can therefore exceed 8191.
    int x = *a & KQ_ENG3D_ANGLEMASK, y = *b & KQ_ENG3D_ANGLEMASK;
    if (y - x > KQ_ENG3D_HALFTURN)
        x += KQ_ENG3D_FULLTURN;
    else if (x - y > KQ_ENG3D_HALFTURN)
        y += KQ_ENG3D_FULLTURN;
    *a = x, *b = y;
}

// For a pure rotation the transpose is the inverse; with scaling in the matrix it is not.
void kq_eng3d_transposmatrix(kq_teng3dmatrix* m)
{
    if (!m) return;
    std::swap(m->m[1], m->m[3]);
    std::swap(m->m[2], m->m[6]);
    std::swap(m->m[5], m->m[7]);
}

// Replaces the whole matrix with a diagonal one; an earlier rotation is lost, not scaled.
void kq_eng3d_setmatrixscale(kq_teng3dmatrix* m, float sx, float sy, float sz)
{
    if (m) kq_math_setrows(m, sx, 0, 0, 0, sy, 0, 0, 0, sz);
}

// Window coordinates from the clipping window's top-left corner. Without a matrix the offsets
// from the camera pass unturned and unprojected, and their z stands for the depth.
void kq_eng3d_convert3dtoscreen2d(float camx, float camy, float camz, const kq_teng3dmatrix* m,
                                  float* px, float* py, float* pz)
{
    float x = *px - camx, y = *py - camy, z = *pz - camz;
    if (m) {
        float d;
        // Passing x, y and z as inputs and outputs together works because the inputs go by value.
        // The divisor d is not needed here.
        kq_eng3d_transform2d(m, x, y, z, &x, &y, &z, &d);
    }
    // A point nearer than 1 or behind the camera keeps its offsets from the centre, so callers
    // must test pz before using px and py as window coordinates.
    if (z >= 1.0f) kq_math_addhalfwindow(&x, &y);
    *px = x, *py = y, *pz = z;
}

// Scales a size or offset at depth z down to pixels, with the same clamp as the point projection.
void kq_eng3d_convert2d(float* x, float* y, float z)
{
    float k = 1.0f / kq_math_depthdivisor(z);
    *x *= k;
    *y *= k;
}

// Undoes kq_eng3d_convert2d for z of 1 or more. Depth is not clamped here, so at z = 0.5 the two
// calls together halve the value.
void kq_eng3d_invertconvert2d(float* x, float* y, float z)
{
    float k = z * kq_eng3d_mathstate.projection;
    *x *= k;
    *y *= k;
}

// The target minus distance times the forward vector of the two angles.
void kq_eng3d_fitpos(float x, float y, float z, int ax, int ay, int az, float distance, float* ox,
                     float* oy, float* oz)
{
    (void)az;
    // The same forward vector as in kq_eng3d_invertcamera2d, so zero angles and distance 100 put
    // the result at z + 100, facing the target along -z.
    kq_tsincos a = kq_math_sincos(ax), b = kq_math_sincos(ay);
    *ox = x - distance * b.s * a.c;
    *oy = y + distance * a.s;
    *oz = z + distance * b.c * a.c;
}
