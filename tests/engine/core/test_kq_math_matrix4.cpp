/*
 * Checks the 4x4 matrix functions of the math library on records of sixteen floats, where cells 12
 * to 14 hold the translation. A typical test builds a matrix from the identity, a scale, a
 * position or angles, passes it through one call and compares the cells with a written-out result.
 * Results that are exact in floating point are compared with tolerance 0. The transform tests at
 * the end go further and look at single bits and at outputs that overlap the matrix. The
 * projection factor is shared state, so the test that sets it also resets the engine.
 */
#include "engine/core/kq_math.h"

#include "tests/engine/core/kq_math_testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

using Cells = float[16];

// A tolerance of 0 asks for equal values but still accepts -0 for 0.
void expect_cells(const kq_teng3dmatrix4& m, const Cells& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], expected[i], tolerance) << "cell " << i;
}

kq_teng3dmatrix4 identity4()
{
    kq_teng3dmatrix4 m;
    kq_eng3d_matrix4setidentity(&m);
    return m;
}

// Gives each cell the same value, so a cell that a function leaves alone shows up as that value in
// the comparison.
kq_teng3dmatrix4 filled(float value)
{
    kq_teng3dmatrix4 m;
    for (float& cell : m.m) cell = value;
    return m;
}

}  // namespace

TEST(MathMatrix4, IdentityAndTranslation)
{
    kq_teng3dmatrix4 m = filled(0);
    EXPECT_EQ(kq_eng3d_matrix4setidentity(&m), &m);
    expect_cells(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);

    kq_teng3dmatrix4 moved;
    kq_eng3d_translatematrix4(&m, &moved, 5, 6, 7);
    expect_cells(moved, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}, 0);

    kq_teng3dmatrix4 scaled;
    // This record starts without values, so the zeros and the closing 1 expected below have to be
    // written by the calls.
    kq_eng3d_setmatrix4scale(&scaled, 2, 3, 4);
    kq_eng3d_setmatrix4pos(&scaled, 1, 2, 3);
    // The offset is added to the position without passing through the scale: 1 + 5, 2 + 6 and 3 +
    // 7 give 6, 8, 10. A scaled offset would give 11, 20, 31.
    kq_eng3d_translatematrix4(&scaled, &moved, 5, 6, 7);
    expect_cells(moved, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 6, 8, 10, 1}, 0);
    float x, y, z;
    kq_eng3d_getmatrix4pos(&moved, &x, &y, &z);
    EXPECT_EQ(x + y + z, 24);
}

TEST(MathMatrix4, RotationsAndEulerOrdersClearTheTranslation)
{
    kq_teng3dmatrix4 m = identity4(), turned;
    // A full turn has 8192 units, so 1024 is 45 degrees and sine and cosine are both 0.7071. The
    // opposite signs of cells 6 and 9 fix the direction of the turn.
    kq_eng3d_rotatexmatrix4(&m, &turned, 1024);
    EXPECT_NEAR(turned.m[5], 0.7071f, 1e-4f);
    EXPECT_NEAR(turned.m[6], 0.7071f, 1e-4f);
    EXPECT_NEAR(turned.m[9], -0.7071f, 1e-4f);
    EXPECT_NEAR(turned.m[10], 0.7071f, 1e-4f);
    EXPECT_EQ(turned.m[0], 1);
    EXPECT_EQ(turned.m[15], 1);

    // The nines prove that the conversion writes all sixteen cells, the translation among them. In
    // this order zero angles give a half turn about y, not the identity.
    m = filled(9);
    kq_eng3d_angletomatrix4xzy(&m, 0, 0, 0);
    expect_cells(m, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, 0);

    kq_eng3d_angletomatrix4yzx(&m, 300, 500, -200);
    int ax, ay, az;
    kq_eng3d_matrix4toangleyzx(&m, &ax, &ay, &az);
    EXPECT_NEAR(ax, 300, 2);
    EXPECT_NEAR(ay, 500, 2);
    EXPECT_NEAR(az, -200, 2);
    // The angles still hold roughly 300, 500 and -200 here, so a zero OR shows that a null matrix
    // makes the call clear all three.
    kq_eng3d_matrix4toanglezxy(nullptr, &ax, &ay, &az);
    EXPECT_EQ(ax | ay | az, 0);
}

TEST(MathMatrix4, ProductTakesTheSecondAsLeftFactor)
{
    kq_teng3dmatrix4 a, b, c;
    kq_eng3d_angletomatrix4zxy(&a, 100, 200, 300);
    kq_eng3d_setmatrix4pos(&a, 1, 2, 3);
    kq_eng3d_setmatrix4scale(&b, 2, 2, 2);
    kq_eng3d_mulmatrix4(&a, &b, &c);  // c = b a: every row of a doubled
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(c.m[i], 2 * a.m[i]) << i;
    // This row tells the two orders apart: with the factors swapped, the scale would double the
    // translation to 2, 4, 6.
    EXPECT_FLOAT_EQ(c.m[12], 1);  // the last row of b picks a's translation row
    EXPECT_FLOAT_EQ(c.m[14], 3);
}

TEST(MathMatrix4, InverseComposesTheTranslationAsARow)
{
    kq_teng3dmatrix4 m = identity4();
    kq_eng3d_setmatrix4pos(&m, 5, 6, 7);
    kq_eng3d_invertmatrix4(&m);
    expect_cells(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -6, -7, 1}, 0);

    kq_teng3dmatrix4 singular = filled(9);
    // The second row is twice the first, so the 3x3 part has no inverse. It then becomes the
    // identity, the translation 4, 5, 6 stays without a change of sign, and the fourth column is
    // reset to 0, 0, 0, 1.
    const float rows[12] = {1, 2, 3, 9, 2, 4, 6, 9, 7, 8, 9, 9};
    for (int i = 0; i < 12; i++) singular.m[i] = rows[i];
    singular.m[12] = 4, singular.m[13] = 5, singular.m[14] = 6, singular.m[15] = 3;
    kq_eng3d_invertmatrix4(&singular);
    expect_cells(singular, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}, 0);

    // A rotation with a translation: the row translation of the inverse undoes the product.
    kq_teng3dmatrix4 r, inverse, product;
    kq_eng3d_angletomatrix4yzx(&r, 700, -300, 1200);
    kq_eng3d_setmatrix4pos(&r, 3, -2, 8);
    // The inversion works in place, so it runs on a copy and r remains available for the product.
    inverse = r;
    kq_eng3d_invertmatrix4(&inverse);
    kq_eng3d_mulmatrix4(&inverse, &r, &product);
    expect_cells(product, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(MathMatrix4, TransposeSwapsAcrossTheDiagonal)
{
    kq_teng3dmatrix4 m;
    // Each cell holds its own index, so the expected list reads as the source of each cell: cell 1
    // now holds what was in cell 4.
    for (int i = 0; i < 16; i++) m.m[i] = static_cast<float>(i);
    EXPECT_EQ(kq_eng3d_transposmatrix4(&m), &m);
    expect_cells(m, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}, 0);
}

TEST(MathMatrix4, KeyRecordConversionsCarryThePosition)
{
    kq_teng3dmatrix4 m = filled(9);
    kq_teng3dquatern q = {1, 2, 3, 0, 0, 0, 1};
    kq_eng3d_quaterntomatrix4(&q, &m);
    // Cells 3, 7 and 11 keep their 9: this conversion writes the 3x3 part, the last row and
    // nothing else, so the caller must have set the rest of the fourth column beforehand.
    expect_cells(m, {1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9, 1, 2, 3, 1}, 0);

    m = identity4();
    kq_eng3d_setmatrix4pos(&m, 7, 8, 9);
    kq_teng3dquatern back = {0, 0, 0, 5, 5, 5, 5};
    kq_eng3d_matrix4toquatern(&m, &back);
    EXPECT_EQ(back.px, 7);
    EXPECT_EQ(back.py, 8);
    EXPECT_EQ(back.pz, 9);
    EXPECT_EQ(back.qx + back.qy + back.qz, 0);
    EXPECT_EQ(back.qw, 1);
}

TEST(MathMatrix4, ThreeByThreeConversionsBothWays)
{
    kq_teng3dmatrix m3 = {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, out{};
    kq_teng3dmatrix4 m4 = filled(9);
    kq_eng3d_matrixtomatrix4(10, 11, 12, &m3, &m4);
    expect_cells(m4, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}, 0);
    float x = 0, y = 0, z = 0;
    kq_eng3d_matrix4tomatrix(&m4, &x, &y, &z, &out);
    kq_expect_matrix(out, m3, 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 12);
    kq_eng3d_matrix4tomatrix(&m4, &x, &y, &z, nullptr);  // ignored
}

TEST(MathMatrix4, CellsAndPointTransforms)
{
    // With this factor the depth of 100 reached below gives d = 1, so the projected px equals the
    // x of the 3D transform.
    kq_eng3d_mathstate.projection = 0.01f;
    kq_teng3dmatrix4 m = identity4();
    kq_eng3d_matrix4setcell(&m, 12, 1);
    // Valid cells are 0 to 15. A write outside them is dropped and a read outside them gives 0.
    kq_eng3d_matrix4setcell(&m, 16, 5);
    kq_eng3d_matrix4setcell(&m, -1, 5);
    EXPECT_EQ(kq_eng3d_matrix4getcell(&m, 12), 1);
    EXPECT_EQ(kq_eng3d_matrix4getcell(&m, 16), 0);
    EXPECT_EQ(kq_eng3d_matrix4getcell(&m, -1), 0);

    kq_eng3d_setmatrix4pos(&m, 1, 2, 99.5f);
    float x, y, z, px, py, pz, d;
    kq_eng3d_matrix4transform3d(&m, 2, 3, 0.5f, &x, &y, &z);
    kq_eng3d_matrix4transform2d(&m, 2, 3, 0.5f, &px, &py, &pz, &d);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 100);
    EXPECT_EQ(pz, z);
    EXPECT_FLOAT_EQ(d, 1);
    EXPECT_FLOAT_EQ(px, 3);
    kq_math_resetengine();
}

namespace {

// Copying the bytes avoids reading a float through a pointer of another type. Comparing the words
// also tells -0 from 0, which a float comparison does not.
uint32_t bits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

}  // namespace

// The transform's products and sums are regrouped across vector lanes: each output must keep the
// bits of its sums taken one output at a time, in the written order, over values whose roundings
// differ with any other order.
TEST(MathMatrix4, PointTransformKeepsTheWrittenOrderOfSums)
{
    std::mt19937 random(170);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    // Exponents this far apart mix large and tiny terms in one sum, so adding them in another
    // order often rounds differently.
    std::uniform_int_distribution<int> exponent(-24, 24);
    const auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
    for (int round = 0; round < 2000; round++) {
        kq_teng3dmatrix4 m;
        for (float& cell : m.m) cell = value();
        const float* c = m.m;
        const float x = value(), y = value(), z = value();
        float out[3];
        kq_eng3d_matrix4transform3d(&m, x, y, z, &out[0], &out[1], &out[2]);
        for (int k = 0; k < 3; k++) {
            // The first two products are added, then the third, and the translation comes last.
            // Each output takes its factors from one row of the matrix.
            const float expected = c[KQ_MATRIX4_TX + k] + ((c[4 * k] * x + c[4 * k + 1] * y) + c[4 * k + 2] * z);
            ASSERT_EQ(bits(out[k]), bits(expected)) << "round " << round << ", output " << k;
        }
    }
}

// Outputs written into the matrix itself do not change the outputs after them: the whole matrix
// is read first.
TEST(MathMatrix4, PointTransformIntoItsOwnMatrix)
{
    kq_teng3dmatrix4 m = identity4();
    kq_eng3d_setmatrix4pos(&m, 1, 2, 3);
    float y, z;
    // The first output lands in cell 4, which is a factor of y. Read beforehand, it gives y = 2 +
    // 7 = 9; read after the write, it would give 2 + 6 * 5 + 7 = 39.
    kq_eng3d_matrix4transform3d(&m, 5, 7, 11, &m.m[4], &y, &z);
    EXPECT_EQ(m.m[4], 6);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(z, 14);
}
