/*
 * Checks the spline coefficients, the sampling built on them, and the gravity and rebound helpers.
 * Piece i of the curve ends at key i and is y + a t + b t^2 + c t^3, with t running from -1 to 0.
 * The coefficient tests look at slopes and second derivatives, and the sampling tests at what
 * lands in each output slot before, between and after the keys.
 */
#include "engine/core/kq_math.h"

#include "tests/support/kq_heap_fixture.h"

#include <gtest/gtest.h>

#include <vector>


TEST(MathSpline, CoefficientsOfAPeakHaveZeroSlopeAtTheKeys)
{
    const float y[] = {0, 1, 0};
    float a[3], b[3], c[3];
    kq_eng3d_getsplinecoef(3, y, a, b, c);
    // For pieces 1 and 2, b is half the second derivative, but b[0] holds the full 6. The cubic
    // term is a sixth of the difference: (-6 - 6) / 6 = -2.
    EXPECT_FLOAT_EQ(b[0], 6);  // second derivatives 6, -6, 6
    EXPECT_FLOAT_EQ(b[1], -3);
    EXPECT_FLOAT_EQ(b[2], 3);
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
    // Zero slope at both ends bends the curve away from the straight line, so it has to be steeper
    // in the middle.
    const float y[] = {0, 1, 2, 3};
    float a[4], b[4], c[4];
    kq_eng3d_getsplinecoef(4, y, a, b, c);
    EXPECT_NEAR(a[1] - 2 * b[1] + 3 * c[1], 0, 1e-5f);  // slope at key 0: S_1'(-1)
    EXPECT_NEAR(a[3], 0, 1e-5f);                         // slope at the last key
    EXPECT_GT(a[2], 1.0f);                               // steeper than the line inside
}

namespace {

// Sampling takes its coefficient arrays from the engine heap for the length of the call.
class MathSampling : public HeapTest {
protected:
    void SetUp() override { start(1 << 20); }
};

}  // namespace

TEST_F(MathSampling, SamplesStartEachIntervalAtItsFirstKey)
{
    struct Case { std::vector<int> positions; std::vector<float> values; std::vector<float> out; };
    const Case cases[] = {
        {{7}, {5}, {5, 5, 5, 5}},
        {{0, 2}, {0, 1}, {0, 0.51171875f, 0.51171875f, 0.51171875f}},
        {{3, 5}, {2, 4}, {2, 2, 2, 2, 3.0234375f, 3.0234375f, 3.0234375f}},
    };
    uint32_t used = kq_lowmem_getused();
    for (const Case& c : cases) {
        std::vector<float> out(c.out.size(), -99);
        kq_eng3d_getspline(static_cast<int>(c.positions.size()), c.positions.data(), c.values.data(),
                           static_cast<int>(out.size()), out.data());
        for (size_t i = 0; i < out.size(); i++) EXPECT_NEAR(out[i], c.out[i], 1e-6f) << i;
    }
    EXPECT_EQ(kq_lowmem_getused(), used) << "the coefficient arrays are given back";
}

TEST_F(MathSampling, DrawingToolCallRepeatsTheLastSample)
{
    const int positions[] = {0, 5, 9};
    const float values[] = {0, 10, 4};
    float out[10];
    kq_eng3d_getspline(3, positions, values, 10, out);
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_NEAR(out[5], 10, 1e-5f);
    EXPECT_GT(out[4], 5);
    EXPECT_LT(out[8], 10);
    // The last key lies at 9 with value 4, but that slot repeats slot 8.
    EXPECT_EQ(out[9], out[8]);
}

TEST_F(MathSampling, ZeroLengthIntervalsWriteNothing)
{
    // Two keys share position 2, so the first interval has no slots and slot 2 starts with the
    // value 3.
    const int positions[] = {2, 2, 4};
    const float values[] = {1, 3, 5};
    float out[6] = {-9, -9, -9, -9, -9, -9};
    kq_eng3d_getspline(3, positions, values, 6, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_NEAR(out[2], 3, 1e-5f);  // the second interval starts at key 1
    EXPECT_EQ(out[5], out[3]);
}

TEST(MathGravity, PositionAtTheCounterThenAStep)
{
    int counter = 3;
    EXPECT_FLOAT_EQ(kq_eng3d_getgravity(10, 4, &counter, 0.5f, 1), 2.5f);
    EXPECT_EQ(counter, 4);
    counter = 0;
    // The height belongs to the counter before the step, so 0 gives the starting 10.
    EXPECT_FLOAT_EQ(kq_eng3d_getgravity(10, 4, &counter, 0.5f, 5), 10);
    EXPECT_EQ(counter, 5);
}

TEST(MathGravity, ReboundMirrorsInThePlane)
{
    struct Case { float nx, ny, nz, x, y, z; };
    // The normal is used at its given length. With length 1, y becomes -2 + 2 * 2 = 2; with length
    // 2 it becomes -2 + 2 * 4 * 2 = 14.
    const Case cases[] = {{0, 1, 0, 1, 2, 0}, {0, 2, 0, 1, 14, 0}};
    for (const Case& c : cases) {
        float x = 1, y = -2, z = 0;
        kq_eng3d_getrebound(&x, &y, &z, c.nx, c.ny, c.nz);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FLOAT_EQ(z, c.z);
    }
}
