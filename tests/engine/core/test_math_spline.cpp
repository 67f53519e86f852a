/*
 * Checks the spline coefficients, the gravity step and the rebound of the math library by direct
 * calls with small hand-checkable numbers.
 */
#include "engine/core/kq_math.h"

#include <gtest/gtest.h>


TEST(MathSpline, CoefficientsOfAPeakHaveZeroSlopeAtTheKeys)
{
    const float y[] = {0, 1, 0};
    float a[3], b[3], c[3];
    kq_eng3d_getsplinecoef(3, y, a, b, c);
    EXPECT_FLOAT_EQ(b[0], 6);  // second derivatives 6, -6, 6
    // From index 1 on, b is half the second derivative at its key: -6 / 2 = -3.
    EXPECT_FLOAT_EQ(b[1], -3);
    EXPECT_FLOAT_EQ(b[2], 3);
    // This is the change in second derivative over the segment, divided by six: (-6 - 6) / 6 = -2.
    EXPECT_FLOAT_EQ(c[1], -2);
    EXPECT_FLOAT_EQ(c[2], 2);
    EXPECT_NEAR(a[1], 0, 1e-6f);
    EXPECT_NEAR(a[2], 0, 1e-6f);
    EXPECT_FLOAT_EQ(a[0], 6);  // the first right-hand side stays as scratch
}

TEST(MathSpline, TwoKeysKeepTheirOddSecondDerivatives)
{
    const float y[] = {0, 1};
    float a[2], b[2], c[2];
    kq_eng3d_getsplinecoef(2, y, a, b, c);
    EXPECT_FLOAT_EQ(b[0], 6.1875f);
    EXPECT_FLOAT_EQ(b[1], 0.5f * -6.375f);
}

TEST(MathSpline, CollinearKeysFlattenAtBothEnds)
{
    const float y[] = {0, 1, 2, 3};
    float a[4], b[4], c[4];
    kq_eng3d_getsplinecoef(4, y, a, b, c);
    // Each segment is expanded around its later key, so its start lies at -1.
    EXPECT_NEAR(a[1] - 2 * b[1] + 3 * c[1], 0, 1e-5f);  // slope at key 0: S_1'(-1)
    EXPECT_NEAR(a[3], 0, 1e-5f);                         // slope at the last key
    EXPECT_GT(a[2], 1.0f);                               // steeper than the line inside
}

TEST(MathGravity, PositionAtTheCounterThenAStep)
{
    int counter = 3;
    EXPECT_FLOAT_EQ(kq_eng3d_getgravity(10, 4, &counter, 0.5f, 1), 2.5f);
    EXPECT_EQ(counter, 4);
    counter = 0;
    // A step of 5 does not affect the returned height, which is the one at counter 0.
    EXPECT_FLOAT_EQ(kq_eng3d_getgravity(10, 4, &counter, 0.5f, 5), 10);
    EXPECT_EQ(counter, 5);
}

TEST(MathGravity, ReboundMirrorsInThePlane)
{
    struct Case { float nx, ny, nz, x, y, z; };
    // The normal is used at its given length: y - 2 * dot * ny is -2 + 4 = 2 for length 1, and -2
    // + 16 = 14 for length 2.
    const Case cases[] = {{0, 1, 0, 1, 2, 0}, {0, 2, 0, 1, 14, 0}};
    for (const Case& c : cases) {
        float x = 1, y = -2, z = 0;
        kq_eng3d_getrebound(&x, &y, &z, c.nx, c.ny, c.nz);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(z, c.z);
    }
}
