/*
 * Checks the vector helpers: angles from vectors and back, tilt onto a surface, normalising,
 * rotating a point, and the two products. Angles are whole units, 8192 to a turn. Most tests run a
 * table of inputs whose results can be worked out by hand, and one feeds the output of one
 * function into its counterpart.
 */
#include "engine/core/kq_math.h"

#include <gtest/gtest.h>

#include "tests/engine/core/kq_math_testutil.h"

#include <cmath>

TEST(MathVector, ArgumentOfPlaneVectors)
{
    struct Case { float x, y; int angle; };
    // The zero vector gives 2048. Results are not brought into a single range: (1, -1) gives 7168
    // but (1, -0.5) gives -605, so callers that compare angles must reduce them first.
    const Case cases[] = {
        {0, 0, 2048},    {1, 0, 0},       {0, 1, 2048},     {-1, 0, 4096},    {0, -1, 6144},
        {1, 1, 1024},    {-1, -1, 5120},  {1, -1, 7168},    {1, -0.5f, -605}, {-1, 0.5f, 3491},
    };
    for (const Case& c : cases) EXPECT_EQ(kq_eng3d_getargument(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST(MathVector, LookAtAnglesAndTheirUnreducedTwin)
{
    struct Case { Vec to; int pitch, heading, deltapitch; };
    // The second function gives the same heading, but takes a full turn from a positive pitch:
    // 1024 becomes 1024 - 8192 = -7168. Two equal points count as looking straight up, and the
    // direction of -z has heading 8192, not 0.
    const Case cases[] = {
        {{0, 0, -1}, 0, 8192, 0},       {{1, 0, 0}, 0, 2048, 0},
        {{-1, 0, 0}, 0, 6144, 0},       {{1, 1, 0}, -1024, 2048, -1024},
        {{1, -1, 0}, 1024, 2048, -7168}, {{0, 5, 0}, -2048, 4096, -2048},
        {{0, -5, 0}, 2048, 4096, -6144}, {{0, 0, 0}, -2048, 4096, -2048},
    };
    for (const Case& c : cases) {
        int pitch = 0, heading = 0;
        kq_eng3d_vectortoangle(0, 0, 0, c.to.x, c.to.y, c.to.z, &pitch, &heading);
        EXPECT_EQ(pitch, c.pitch) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(heading, c.heading) << c.to.x << " " << c.to.y << " " << c.to.z;
        kq_eng3d_getangdelta(0, 0, 0, c.to.x, c.to.y, c.to.z, &pitch, &heading);
        EXPECT_EQ(pitch, c.deltapitch) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(heading, c.heading);
    }
    int pitch, heading;
    kq_eng3d_vectortoangle(5, 5, 5, 6, 5, 5, &pitch, &heading);  // measured from point 1
    EXPECT_EQ(heading, 2048);
}

TEST(MathVector, AnglesToUnitVectorKeepNegativeZeros)
{
    struct Case { int pitch, heading; Vec v; };
    const Case cases[] = {{0, 0, {0, -0.0f, -1}}, {0, 2048, {1, -0.0f, 0}}, {-2048, 0, {0, 1, -0.0f}}};
    for (const Case& c : cases) {
        Vec v;
        kq_eng3d_getangletovector(c.pitch, c.heading, &v.x, &v.y, &v.z);
        EXPECT_EQ(v.x, c.v.x);
        EXPECT_EQ(v.y, c.v.y);
        EXPECT_EQ(v.z, c.v.z);
        // The comparison above treats -0 and 0 as equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(v.y), std::signbit(c.v.y));
        EXPECT_EQ(std::signbit(v.z), std::signbit(c.v.z));
    }
}

TEST(MathVector, LookAtUndoesTheUnitVector)
{
    const int directions[][2] = {{-500, 700}, {300, 3000}, {1000, 6000}};
    for (const auto& d : directions) {
        Vec v;
        kq_eng3d_getangletovector(d[0], d[1], &v.x, &v.y, &v.z);
        int pitch, heading;
        kq_eng3d_vectortoangle(0, 0, 0, v.x, v.y, v.z, &pitch, &heading);
        EXPECT_NEAR(pitch, d[0], 2);
        // The mask brings the heading into 0 to 8191, as the angle may come back a full turn
        // higher. The headings chosen stay clear of 0, where a small error would wrap to the other
        // end.
        EXPECT_NEAR(heading & 0x1FFF, d[1], 2);
    }
}

TEST(MathVector, TiltOntoASurface)
{
    struct Case { Vec n; int heading, anglex, anglez; };
    // No tilt reads as 8192, and 30 degrees is about 682 units, hence 7510 and 8874. The last two
    // rows share a normal: turning the heading by 2048 moves the tilt from the x angle to the z
    // angle.
    const Case cases[] = {
        {{0, -1, 0}, 0, 8192, 8192},          {{0, -1, 0}, 1234, 8192, 8192},
        {{0, 1, 0}, 0, 4096, 4096},           {{0.5f, -0.8660254f, 0}, 0, 8192, 7510},
        {{0, -0.8660254f, 0.5f}, 0, 8874, 8192}, {{0, -0.8660254f, 0.5f}, 2048, 8192, 7510},
    };
    for (const Case& c : cases) {
        int ax = 0, az = 0;
        kq_eng3d_normaltoangle(c.n.x, c.n.y, c.n.z, &ax, c.heading, &az);
        EXPECT_EQ(ax, c.anglex) << c.n.x << " " << c.n.y << " " << c.n.z << " @" << c.heading;
        EXPECT_EQ(az, c.anglez) << c.n.x << " " << c.n.y << " " << c.n.z << " @" << c.heading;
    }
}

TEST(MathVector, NormaliseLeavesTheZeroVector)
{
    Vec v = {3, 0, 4};
    kq_eng3d_normalizevector(&v.x, &v.y, &v.z);
    expect_vec(v, {0.6f, 0, 0.8f});
    // A zero vector has no length to divide by and must come back unchanged.
    v = {0, 0, 0};
    kq_eng3d_normalizevector(&v.x, &v.y, &v.z);
    expect_vec(v, {0, 0, 0}, 0);
}

TEST(MathVector, RotatePointByThreeAngles)
{
    struct Case { int x, y, z; Vec r; };
    // Single quarter turns show the direction about each axis, and a full turn either way returns
    // the point.
    const Case cases[] = {
        {0, 0, 0, {1, 2, 3}},   {0, 0, 2048, {2, -1, 3}}, {2048, 0, 0, {1, 3, -2}},
        {0, 2048, 0, {-3, 2, 1}}, {8192, -8192, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Vec r;
        kq_eng3d_rotatepoint3d(1, 2, 3, c.x, c.y, c.z, &r.x, &r.y, &r.z);
        expect_vec(r, c.r);
    }
}

TEST(MathVector, CrossAndScalarProducts)
{
    Vec n;
    kq_eng3d_getcrossproduct(0, 0, 0, 1, 0, 0, 1, 1, 0, &n.x, &n.y, &n.z);
    expect_vec(n, {0, 0, 1}, 0);
    // Swapping the last two points reverses the winding and so flips the normal.
    kq_eng3d_getcrossproduct(0, 0, 0, 1, 1, 0, 1, 0, 0, &n.x, &n.y, &n.z);  // clockwise
    expect_vec(n, {0, 0, -1}, 0);
    EXPECT_EQ(kq_eng3d_getscalarproduct(1, 2, 3, 4, 5, 6), 32.0f);
}
