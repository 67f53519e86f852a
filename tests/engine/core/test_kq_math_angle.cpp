/*
 * Pins the angle tables, inverse lookups, unit conversions, modulo and square roots of the math
 * module to fixed values. Angles are integers with 8192 units to the full turn, so 2048 is a
 * quarter turn. The table tests call the library while building a local list of cases, then
 * compare the results in a loop, often bit for bit, so a changed rounding shows up. The two square
 * root tests work on global math state and the plugin callbacks, so each resets the engine first.
 */
#include "engine/core/kq_math.h"

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/engine/core/kq_math_testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

// Exact comparison that also tells negative zero from positive zero.
void expect_same(float actual, float expected, const char* what)
{
    // EXPECT_EQ treats -0.0 and 0.0 as equal, hence the separate sign check. A NaN would fail here
    // even against NaN.
    EXPECT_EQ(actual, expected) << what;
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << what << " sign";
}

}  // namespace

// The negative zeros come from rounding: the sine of single-precision pi is about -0.00000009,
// which prints as -0.000000 and reads back as -0. Angles outside one turn wrap, so -2048 reads the
// same entry as 6144.
TEST(MathAngle, SineAndCosineTablesHoldTheRoundedLiterals)
{
    struct Case { float actual, expected; const char* what; };
    const Case cases[] = {
        {kq_eng3d_getfsin(0), 0.0f, "sin 0"},
        {kq_eng3d_getfsin(8192), 0.0f, "sin 8192"},
        {kq_eng3d_getfsin(1024), 0.707107f, "sin 1024"},
        {kq_eng3d_getfsin(2048), 1.0f, "sin 2048"},
        {kq_eng3d_getfsin(-2048), -1.0f, "sin -2048"},
        {kq_eng3d_getfsin(4096), -0.0f, "sin 4096"},
        {kq_eng3d_getfcos(0), 1.0f, "cos 0"},
        {kq_eng3d_getfcos(2048), -0.0f, "cos 2048"},
        {kq_eng3d_getfcos(4096), -1.0f, "cos 4096"},
        {kq_eng3d_getfcos(6144), 0.0f, "cos 6144"},
    };
    for (const Case& c : cases) expect_same(c.actual, c.expected, c.what);
}

// Every trigonometric entry is the six-decimal literal of its single-precision value, printed and
// read back as text (the tangent's pole excepted: the original table holds another literal there).
TEST(MathAngle, EveryTrigonometricEntryIsItsPrintedLiteral)
{
    // Rounds twice, first to single precision and then to six decimals. Skipping the first step
    // could change the last printed digit.
    auto literal = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", static_cast<double>(static_cast<float>(value)));
        return std::strtof(text, nullptr);
    };
    // Compares the bytes, so 0.0 and -0.0 count as different.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Sine and cosine need pi as a float. With double pi the sine at 4096 would be a tiny positive
    // number and give +0, while the table holds -0.
    const double singlepi = static_cast<double>(3.1415927f);
    // Mismatches are counted, so a broken table gives one failure with a total instead of
    // thousands of messages.
    int wrong = 0;
    for (int i = 0; i < KQ_ENG3D_FULLTURN; i++) {
        double radians = 2.0 * singlepi * i / KQ_ENG3D_FULLTURN;
        wrong += !same(kq_eng3d_fsin[i], literal(std::sin(radians)));
        wrong += !same(kq_eng3d_fcos[i], literal(std::cos(radians)));
    }
    // Entry i holds the tangent of angle i - 2048, from minus a quarter turn upwards. Entry 0 is
    // the pole and is left out.
    for (int i = 1; i < KQ_ENG3D_TANSIZE; i++) {
        double radians = 2.0 * std::numbers::pi * (i - KQ_ENG3D_QUARTERTURN) / KQ_ENG3D_FULLTURN;
        wrong += !same(kq_eng3d_ftan[i], literal(std::tan(radians)));
    }
    EXPECT_EQ(wrong, 0);
}

// The tangent repeats every half turn, so the lookups fit index (angle + 2048) modulo 4096: angle
// 2049 gives 4097 and lands on entry 1, and 5120 lands on entry 3072 just as 1024 does. Both
// quarter turns reach entry 0 and share its negative sign.
TEST(MathAngle, TangentTableKeepsThePoleLiteral)
{
    EXPECT_EQ(kq_eng3d_getftan(2048), -1.6331778e16f);
    EXPECT_EQ(kq_eng3d_getftan(-2048), -1.6331778e16f);
    EXPECT_EQ(kq_eng3d_ftan[0], -1.6331778e16f);
    expect_same(kq_eng3d_getftan(0), 0.0f, "tan 0");
    EXPECT_EQ(kq_eng3d_ftan[2048], 0.0f);
    EXPECT_EQ(kq_eng3d_getftan(2047), 1303.796997f);
    EXPECT_EQ(kq_eng3d_ftan[4095], 1303.796997f);
    EXPECT_EQ(kq_eng3d_getftan(2049), -1303.796997f);
    EXPECT_EQ(kq_eng3d_ftan[1], -1303.796997f);
    EXPECT_EQ(kq_eng3d_getftan(1024), 1.0f);
    EXPECT_EQ(kq_eng3d_getftan(5120), 1.0f);
}

// Arcsine and arccosine spread -1 to 1 over entries 0 to 4096, with zero at 2048. The arctangent
// is split over three tables that must meet: the first ends and the second starts at 1024, the
// second ends and the third starts at 1966. Some entries differ from plain rounding:
// atan(114/2048) is about 72.4998 units, yet entry 114 holds 73.
TEST(MathAngle, InverseTablesHoldTheirEndsAndExceptions)
{
    struct Case { int actual, expected; const char* what; };
    const Case cases[] = {
        {kq_eng3d_arcsin[0], -2048, "arcsin 0"},   {kq_eng3d_arcsin[2048], 0, "arcsin 2048"},
        {kq_eng3d_arcsin[4096], 2048, "arcsin 4096"}, {kq_eng3d_arccos[0], 4096, "arccos 0"},
        {kq_eng3d_arccos[1], 4055, "arccos 1"},    {kq_eng3d_arccos[2048], 2048, "arccos 2048"},
        {kq_eng3d_arccos[4096], 0, "arccos 4096"}, {kq_eng3d_arctan1[0], 0, "arctan1 0"},
        {kq_eng3d_arctan1[113], 72, "arctan1 113"}, {kq_eng3d_arctan1[114], 73, "arctan1 114"},
        {kq_eng3d_arctan1[115], 73, "arctan1 115"}, {kq_eng3d_arctan1[939], 561, "arctan1 939"},
        {kq_eng3d_arctan1[2006], 1011, "arctan1 2006"},
        {kq_eng3d_arctan1[2048], 1024, "arctan1 2048"}, {kq_eng3d_arctan2[0], 1024, "arctan2 0"},
        {kq_eng3d_arctan2[960], 1966, "arctan2 960"}, {kq_eng3d_arctan3[0], 1966, "arctan3 0"},
        {kq_eng3d_arctan3[3], 2001, "arctan3 3"},  {kq_eng3d_arctan3[4], 2006, "arctan3 4"},
        {kq_eng3d_arctan3[5], 2011, "arctan3 5"},  {kq_eng3d_arctan3[161], 2045, "arctan3 161"},
        {kq_eng3d_arctan3[162], 2046, "arctan3 162"}, {kq_eng3d_arctan3[256], 2046, "arctan3 256"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Input beyond 1 is clamped, and a NaN ends at a fixed limit instead of indexing a table. The
// arctangent saturates at 2047, one unit short of a quarter turn, and mirrors negative input. The
// steep-end case is (4096 + 4055) / 2 = 4075.5, which gives 4075.
TEST(MathAngle, InverseLookupsClampInterpolateAndSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { int actual, expected; const char* what; };
    const Case cases[] = {
        {kq_eng3d_getarcsin(2.0f), 2048, "arcsin 2"},
        {kq_eng3d_getarcsin(-1.0f), -2048, "arcsin -1"},
        {kq_eng3d_getarcsin(0.0f), 0, "arcsin 0"},
        {kq_eng3d_getarccos(1.0f), 0, "arccos 1"},
        {kq_eng3d_getarccos(-1.0f), 4096, "arccos -1"},
        {kq_eng3d_getarccos(0.0f), 2048, "arccos 0"},
        // Halfway between entries 0 and 1 of the falling table rounds down.
        {kq_eng3d_getarccos(-1.0f + 0.5f / 2048.0f), 4075, "arccos steep end"},
        {kq_eng3d_getarcsin(nan), -2048, "arcsin nan"},
        {kq_eng3d_getarctan(1.0f), 1024, "arctan 1"},
        {kq_eng3d_getarctan(16.0f), 1966, "arctan 16"},
        {kq_eng3d_getarctan(-1.0f), -1024, "arctan -1"},
        {kq_eng3d_getarctan(2000.0f), 2047, "arctan 2000"},
        {kq_eng3d_getarctan(1024.0f), 2046, "arctan 1024"},
        {kq_eng3d_getarctan(nan), 2047, "arctan nan"},
        {kq_eng3d_getarctan(-inf), -2047, "arctan -inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Negative zero keeps its sign, and INT32_MIN comes back unchanged because its positive
// counterpart does not fit in 32 bits. NaN needs isnan, as it is unequal to itself.
TEST(MathAngle, AbsoluteValuesKeepTheirOddInputs)
{
    expect_same(kq_eng3d_fabsolute(-2.5f), 2.5f, "-2.5");
    expect_same(kq_eng3d_fabsolute(-0.0f), -0.0f, "-0");
    EXPECT_TRUE(std::isnan(kq_eng3d_fabsolute(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(kq_eng3d_iabsolute(-7), 7);
    EXPECT_EQ(kq_eng3d_iabsolute(7), 7);
    EXPECT_EQ(kq_eng3d_iabsolute(INT32_MIN), INT32_MIN);
}

// Conversion to degrees wraps into one turn, so -2048 becomes 270. Conversion from degrees does
// not: 720 degrees stays two full turns, 16384.
TEST(MathAngle, ConversionsBetweenUnits)
{
    EXPECT_EQ(kq_eng3d_angtodeg(-2048), 270.0f);
    EXPECT_EQ(kq_eng3d_angtodeg(8192), 0.0f);
    EXPECT_EQ(kq_eng3d_degtoang(-90.0f), -2048);
    EXPECT_EQ(kq_eng3d_degtoang(720.0f), 16384);
    EXPECT_EQ(kq_eng3d_radtoang(3.1415927f), 4096);
    EXPECT_EQ(kq_eng3d_angtorad(4096), 3.1415927f);
    EXPECT_EQ(kq_eng3d_degtorad(180.0f), 3.1415927f);
    EXPECT_EQ(kq_eng3d_radtodeg(3.1415927f), 180.0f);
}

// The quotient is floored, so the result takes the sign of the divisor: 7 / -2 floors to -4, and 7
// - 8 = -1. A zero divisor yields 0. For 1000000 and 3 the expected value is 3 * 65535 / 65536,
// the last step of a 1/65536 grid, not the exact remainder 1.
TEST(MathAngle, FastModuloFloorsOnItsGrid)
{
    struct Case { float a, b, expected; };
    const Case cases[] = {
        {5.5f, 2.0f, 1.5f}, {7.0f, -2.0f, -1.0f}, {-0.25f, 1.0f, 0.75f},
        {3.0f, 0.0f, 0.0f}, {1000000.0f, 3.0f, 2.9999542f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(kq_eng3d_fastmodulo(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

TEST(MathAngle, AnimationRatesAndFramesPerSecond)
{
    EXPECT_EQ(kq_eng3d_convertfpstoanimation(1000), 65536);
    // -5 * 65536 / 1000 is -327.68, cut towards zero.
    EXPECT_EQ(kq_eng3d_convertfpstoanimation(-5), -327);
    EXPECT_EQ(kq_eng3d_convertanimationtofps(65536), 1000);
    // Both multiply in 32 bits and wrap.
    EXPECT_EQ(kq_eng3d_convertanimationtofps(0x7FFFFFFF), -1);
}

namespace {

float plugin_sqrt(kq_tgelcontainer*, kq_tplugin*)
{
    // The argument arrives through the callback parameters, not the function's own. Adding 0.25
    // instead of taking a root makes the hook's answer unmistakable.
    return kq_plugin_callbackgetfloatparameter(0) + 0.25f;
}

}  // namespace

// Negative input gives 0, not NaN. The slots are inspected last, once both kinds of root have been
// called.
TEST(MathSqrt, LowDriverRootsFillTheSlotsOnFirstUse)
{
    kq_math_resetengine();
    EXPECT_EQ(kq_eng3d_sqrt(-4.0f), 0.0f);
    EXPECT_EQ(kq_eng3d_sqrt(0.0f), 0.0f);
    EXPECT_EQ(kq_eng3d_sqrt(2.25f), 1.5f);
    EXPECT_EQ(kq_eng3d_fastsqrt(4.0f), 2.0f);
    EXPECT_EQ(kq_eng3d_fastsqrt(-4.0f), 0.0f);
    // Only a lower bound is checked, because the fast root may be approximate.
    EXPECT_GE(kq_eng3d_fastsqrt(2.0f), 1.4142135f);
    EXPECT_EQ(kq_eng3d_mathstate.sqrtslot, &kq_lowdriver_sqrt);
    EXPECT_EQ(kq_eng3d_mathstate.fastsqrtslot, &kq_lowdriver_fastsqrt);
}

TEST(MathSqrt, APluginRootIsReachedThroughTheDriver)
{
    kq_math_resetengine();
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_driver_sqrtcb", plugin_sqrt);
    EXPECT_EQ(kq_eng3d_sqrt(9.0f), 9.25f);
    EXPECT_EQ(kq_eng3d_fastsqrt(4.0f), 2.0f);  // no fast hook: the low driver's
    // The callbacks and the math state outlive this test, so the hook is removed and the engine
    // reset before another test asks for a root.
    kq_plugin_callbackdelete(hook);
    kq_plugin_callbackfree();
    kq_math_resetengine();
}
