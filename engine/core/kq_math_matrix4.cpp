// 4x4 affine matrices for scripts: the 3x3 family with a translation kept as the last row.
#include "engine/core/kq_math.h"

#include "engine/core/kq_math_internal.h"

#include <utility>

namespace {

// Bound of the cell accessors; here the cell at row r and column c is 4 * r + c.
constexpr int MATRIX4CELLS = 16;
// The three must stay consecutive, because the inverse reaches them as TX + j.
constexpr int TX = KQ_MATRIX4_TX, TY = KQ_MATRIX4_TY, TZ = KQ_MATRIX4_TZ;

// The upper-left 3x3 of m4 as a 3x3 matrix, and back.
kq_teng3dmatrix kq_math_upperleft(const kq_teng3dmatrix4* m4)
{
    kq_teng3dmatrix m3;
    // Only the row stride differs: cell 5 of the 3x3 comes from cell 6 of the 4x4.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m3.m[3 * r + c] = m4->m[4 * r + c];
    return m3;
}

// The other seven cells are left alone, which kq_eng3d_quaterntomatrix4 relies on;
// kq_math_setaffine fills them itself.
void kq_math_setupperleft(kq_teng3dmatrix4* m4, const kq_teng3dmatrix& m3)
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) m4->m[4 * r + c] = m3.m[3 * r + c];
}

// R in the upper-left, cells 3, 7 and 11 cleared, (x, y, z) as translation, 1 in cell 15.
void kq_math_setaffine(kq_teng3dmatrix4* m4, const kq_teng3dmatrix& m3, float x, float y, float z)
{
    kq_math_setupperleft(m4, m3);
    // With this column zero and cell 15 at 1, products of such matrices keep the affine form.
    m4->m[3] = m4->m[7] = m4->m[11] = 0.0f;
    m4->m[TX] = x, m4->m[TY] = y, m4->m[TZ] = z;
    m4->m[15] = 1.0f;
}

using kq_tbuild3 = kq_teng3dmatrix* (*)(kq_teng3dmatrix*, int, int, int);
using kq_tread3 = void (*)(const kq_teng3dmatrix*, int*, int*, int*);

// Runs a 3x3 builder on a local matrix and wraps the result, so the angle formulas exist once. The
// builder must return its argument, since that pointer is dereferenced. Any earlier translation in
// m becomes zero.
kq_teng3dmatrix4* kq_math_angletomatrix4(kq_teng3dmatrix4* m, int ax, int ay, int az,
                                         kq_tbuild3 build)
{
    if (!m) return m;
    kq_teng3dmatrix r;
    kq_math_setaffine(m, *build(&r, ax, ay, az), 0, 0, 0);
    return m;
}

void kq_math_matrix4toangle(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az, kq_tread3 read)
{
    // The null goes on to the 3x3 reader, which answers with three zero angles.
    if (!m) return read(nullptr, ax, ay, az);
    kq_teng3dmatrix r = kq_math_upperleft(m);
    read(&r, ax, ay, az);
}

// Gives dst = src times R in 4x4 form. The translation row of src is multiplied too, so the
// position turns along with the axes. dst must be separate from src.
void kq_math_rotate4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle,
                     void (*build)(kq_teng3dmatrix*, int))
{
    if (!src || !dst) return;
    kq_teng3dmatrix r;
    build(&r, angle);
    kq_teng3dmatrix4 r4;
    kq_math_setaffine(&r4, r, 0, 0, 0);
    kq_eng3d_mulmatrix4(&r4, src, dst);
}

}  // namespace

kq_teng3dmatrix4* kq_eng3d_matrix4setidentity(kq_teng3dmatrix4* m)
{
    if (!m) return m;
    kq_teng3dmatrix identity;
    kq_math_setaffine(m, *kq_eng3d_matrixsetidentity(&identity), 0, 0, 0);
    return m;
}

void kq_eng3d_rotatexmatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle)
{
    kq_math_rotate4(src, dst, angle, kq_math_rotatex);
}

void kq_eng3d_rotateymatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle)
{
    kq_math_rotate4(src, dst, angle, kq_math_rotatey);
}

void kq_eng3d_rotatezmatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle)
{
    kq_math_rotate4(src, dst, angle, kq_math_rotatez);
}

// Gives dst = src times T. For an affine src this adds (x, y, z) to the translation as it stands,
// unturned: (1, 2, 3) moved by (10, 0, 0) becomes (11, 2, 3). The upper-left block is copied
// unchanged.
void kq_eng3d_translatematrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, float x, float y,
                               float z)
{
    // Only src is tested here; a null dst is caught inside the product.
    if (!src) return;
    kq_teng3dmatrix4 t;
    kq_eng3d_matrix4setidentity(&t);
    t.m[TX] = x, t.m[TY] = y, t.m[TZ] = z;
    kq_eng3d_mulmatrix4(&t, src, dst);
}

// Same order as the 3x3 product: c = b times a. c is filled while both factors are still being
// read, so it must be separate storage.
void kq_eng3d_mulmatrix4(const kq_teng3dmatrix4* a, const kq_teng3dmatrix4* b, kq_teng3dmatrix4* c)
{
    if (!c) return;
    const float* x = a->m;
    const float* y = b->m;
    for (int r = 0; r < 4; r++) {
        // Each result row is a mix of the rows of a, weighted by one row of b. For affine factors,
        // row 3 comes out as b's translation times a's rotation, plus a's translation.
        const float* row = y + 4 * r;
        for (int k = 0; k < 4; k++)
            c->m[4 * r + k] = ((row[0] * x[k] + row[1] * x[4 + k]) + row[2] * x[8 + k]) +
                              row[3] * x[12 + k];
    }
}

// The three builders below differ only in the 3x3 function they hand over; each inherits its
// rotation order and angle conventions.
kq_teng3dmatrix4* kq_eng3d_angletomatrix4xzy(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    return kq_math_angletomatrix4(m, ax, ay, az, kq_eng3d_angletomatrixxzy);
}

kq_teng3dmatrix4* kq_eng3d_angletomatrix4yzx(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    return kq_math_angletomatrix4(m, ax, ay, az, kq_eng3d_angletomatrixyzx);
}

kq_teng3dmatrix4* kq_eng3d_angletomatrix4zxy(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    return kq_math_angletomatrix4(m, ax, ay, az, kq_eng3d_angletomatrixzxy);
}

// These readers look at the upper-left block only, so the translation has no influence on the
// angles.
void kq_eng3d_matrix4toanglexzy(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az)
{
    kq_math_matrix4toangle(m, ax, ay, az, kq_eng3d_matrixtoanglexzy);
}

void kq_eng3d_matrix4toangleyzx(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az)
{
    kq_math_matrix4toangle(m, ax, ay, az, kq_eng3d_matrixtoangleyzx);
}

void kq_eng3d_matrix4toanglezxy(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az)
{
    kq_math_matrix4toangle(m, ax, ay, az, kq_eng3d_matrixtoanglezxy);
}

// Overwrites the whole matrix: rotation and translation are replaced, not scaled.
void kq_eng3d_setmatrix4scale(kq_teng3dmatrix4* m, float sx, float sy, float sz)
{
    if (!m) return;
    kq_teng3dmatrix scale;
    kq_eng3d_setmatrixscale(&scale, sx, sy, sz);
    kq_math_setaffine(m, scale, 0, 0, 0);
}

// Moves the translation from the last row into the fourth column, where the position accessors and
// the inverse do not look for it. A second call restores the layout.
kq_teng3dmatrix4* kq_eng3d_transposmatrix4(kq_teng3dmatrix4* m)
{
    if (!m) return m;
    // Starting at r + 1 swaps each pair once; a full inner loop would swap every pair back.
    for (int r = 0; r < 4; r++)
        for (int c = r + 1; c < 4; c++) std::swap(m->m[4 * r + c], m->m[4 * c + r]);
    return m;
}

// The translation is composed as a row: t' = -t R^-1. A singular R gives the identity rows with
// the old translation.
void kq_eng3d_invertmatrix4(kq_teng3dmatrix4* m)
{
    if (!m) return;
    float* c = m->m;
    // Copied out because the final loop overwrites the translation one cell at a time while each
    // new cell needs the old three.
    float tx = c[TX], ty = c[TY], tz = c[TZ];
    // On success the upper-left block already holds the inverse, which the final loop then reads.
    // The translation cells are outside the nine it writes.
    if (!kq_math_invert3(c, c, 4)) {
        kq_teng3dmatrix identity;
        kq_math_setaffine(m, *kq_eng3d_matrixsetidentity(&identity), tx, ty, tz);
        return;
    }
    // For diag(2, 2, 2) with translation (4, 6, 8), the inverse block is diag(0.5, 0.5, 0.5) and
    // the new translation (-2, -3, -4).
    for (int j = 0; j < 3; j++) c[TX + j] = -((tx * c[j] + ty * c[4 + j]) + tz * c[8 + j]);
}

// Cells 3, 7 and 11 keep what they held.
kq_teng3dquatern* kq_eng3d_quaterntomatrix4(kq_teng3dquatern* q, kq_teng3dmatrix4* m)
{
    if (!q || !m) return q;
    kq_teng3dmatrix r;
    kq_eng3d_quaterntomatrix(q, &r);
    // Writes just the nine rotation cells, where kq_math_setaffine would also clear the fourth
    // column.
    kq_math_setupperleft(m, r);
    m->m[TX] = q->px, m->m[TY] = q->py, m->m[TZ] = q->pz;
    m->m[15] = 1.0f;
    return q;
}

// Position passes through unchanged, but the rotation follows the 3x3 conversion, which reads the
// cells transposed: going through kq_eng3d_quaterntomatrix4 and back yields the inverse rotation
// with the same position.
void kq_eng3d_matrix4toquatern(const kq_teng3dmatrix4* m, kq_teng3dquatern* q)
{
    if (!m || !q) return;
    kq_teng3dmatrix r = kq_math_upperleft(m);
    kq_eng3d_matrixtoquatern(&r, q);
    q->px = m->m[TX], q->py = m->m[TY], q->pz = m->m[TZ];
}

void kq_eng3d_matrix4tomatrix(const kq_teng3dmatrix4* m4, float* x, float* y, float* z,
                              kq_teng3dmatrix* m3)
{
    // Without both matrices nothing is written, not even x, y and z.
    if (!m4 || !m3) return;
    *m3 = kq_math_upperleft(m4);
    *x = m4->m[TX], *y = m4->m[TY], *z = m4->m[TZ];
}

// Null matrices are ignored here too, though the callers are meant to pass valid ones.
void kq_eng3d_matrixtomatrix4(float x, float y, float z, const kq_teng3dmatrix* m3,
                              kq_teng3dmatrix4* m4)
{
    if (m3 && m4) kq_math_setaffine(m4, *m3, x, y, z);
}

// The cell is compared unsigned: a negative cell counts as out of range.
float kq_eng3d_matrix4getcell(const kq_teng3dmatrix4* m, int cell)
{
    if (!m || static_cast<unsigned>(cell) >= MATRIX4CELLS) return 0.0f;
    return m->m[cell];
}

// Any of the 16 cells can be set, including the fourth column that the affine routines expect to
// be (0, 0, 0, 1).
void kq_eng3d_matrix4setcell(kq_teng3dmatrix4* m, int cell, float value)
{
    if (m && static_cast<unsigned>(cell) < MATRIX4CELLS) m->m[cell] = value;
}

// Replaces the position outright; to add to it, use kq_eng3d_translatematrix4.
void kq_eng3d_setmatrix4pos(kq_teng3dmatrix4* m, float x, float y, float z)
{
    if (!m) return;
    m->m[TX] = x, m->m[TY] = y, m->m[TZ] = z;
}

void kq_eng3d_getmatrix4pos(const kq_teng3dmatrix4* m, float* x, float* y, float* z)
{
    // A null matrix leaves the three outputs as they were, so callers should set them beforehand.
    if (!m) return;
    *x = m->m[TX], *y = m->m[TY], *z = m->m[TZ];
}

// The point transform, then the projection of the 3x3 family; z' is written unclamped.
void kq_eng3d_matrix4transform2d(const kq_teng3dmatrix4* m, float x, float y, float z, float* ox,
                                 float* oy, float* oz, float* od)
{
    // As in the 3x3 version, no output is written for a null matrix.
    if (!m) return;
    float tx, ty, tz;
    kq_eng3d_matrix4transform3d(m, x, y, z, &tx, &ty, &tz);
    kq_math_project(tx, ty, tz, ox, oy, oz, od);
}
