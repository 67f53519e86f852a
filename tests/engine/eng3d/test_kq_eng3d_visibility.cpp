// View tests of spheres and boxes and their screen areas, and the intersections of spheres and
// boxes. The view: the 640 x 480 window, centre (320, 240), 256 pixels a unit at depth 1, far
// limit 32767, the camera at the origin.
#include <vector>

#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

// Checks how spheres and boxes are classified against the view, which screen areas they cover and
// how they overlap one another. The fixture sets the projection before each test, and expected
// pixels come from the same perspective formula, written out in two helpers. The visibility codes
// combine bits: 0x4000 for a shape that is seen, joined by 0x0800 when it crosses a side of the
// window, 0x1000 for the top or bottom and 0x2000 for the near or far limit; 0 means not seen.
constexpr float kProjection = 1.0f / 256.0f;

class Eng3dVisibility : public Eng3dTest {
protected:
    kq_teng3dmatrix identity{};

    void SetUp() override
    {
        Eng3dTest::SetUp();
        install(0x20);
        ptr_teng3d->projection = kProjection;
        kq_eng3d_matrixsetidentity(&identity);
    }

    // The reciprocal is formed first and then multiplied. The tests compare these floats exactly,
    // so a rearranged formula that rounds differently could fail them. For example, x = 50 at
    // depth 100 gives 50 * 2.56 + 320 = 448.
    static float screenx(float x, float depth) { return x * (1.0f / (depth * kProjection)) + 320.0f; }
    static float screeny(float y, float depth) { return y * (1.0f / (depth * kProjection)) + 240.0f; }
};

TEST_F(Eng3dVisibility, SpheresAgainstTheView)
{
    struct Case {
        const char* what;
        float x, y, z, radius;
        int code;
    };
    // The two x max rows differ by one pixel. At x = 0.99609375 the centre lands on 524 and the
    // outer circle's radius is 64 + 51 = 115, reaching 639, the last column; at x = 1 the sum is
    // 524.8 + 115.2 = 640, which counts as crossing.
    const Case cases[] = {
        {"inside", 0, 0, 100, 1, 0x4000},
        {"behind, its circle covering the window", 0, 0, -100, 50, 0},
        // Judged on the circle of radius r / P at depth 1: 230 pixels.
        {"straddling the near plane", 0, 0, 1.5f, 0.9f, 0x6000},
        {"straddling the near plane, 243 pixels reaching past the top and bottom", 0, 0, 1.5f, 0.95f, 0x7000},
        {"centred on the left edge", -125, 0, 100, 1, 0x4800},
        {"touching x max from inside", 0.99609375f, 0, 1.25f, 0.25f, 0x4000},
        {"past x max", 1.0f, 0, 1.25f, 0.25f, 0x4800},
        {"crossing the top", 0, -37.5f, 40, 1, 0x5000},
        {"right of the window", 200, 0, 100, 1, 0},
        {"crossing the far limit", 0, 0, 32767, 2, 0x6000},
        {"beyond the far limit", 0, 0, 32770, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq_eng3d_checkspherevisibility(0, 0, 0, nullptr, c.x, c.y, c.z, c.radius), c.code) << c.what;
    // The matrix turns the world into camera space: a quarter turn about y brings +x in front.
    kq_teng3dmatrix turn;
    kq_eng3d_rotateymatrix(&identity, &turn, 2048);
    // The sphere that was straight ahead now lies to the side at depth 0, out of view.
    EXPECT_EQ(kq_eng3d_checkspherevisibility(0, 0, 0, &turn, 0, 0, 100, 1), 0);
    const bool right = kq_eng3d_checkspherevisibility(0, 0, 0, &turn, 100, 0, 0, 1) != 0;
    const bool left = kq_eng3d_checkspherevisibility(0, 0, 0, &turn, -100, 0, 0, 1) != 0;
    // Exactly one of the two opposite spheres must be in front; the check itself does not say
    // which.
    EXPECT_NE(right, left);
}

TEST_F(Eng3dVisibility, BoxesAgainstTheView)
{
    struct Case {
        const char* what;
        float x, y, z, hx, hy, hz;
        int code;
    };
    // A half width of 50000 at the far limit still spans about 390 pixels, more than the 320 from
    // centre to side, hence the extra 0x0800. The near plane row gets no such bit: its half size
    // of 1 is 256 pixels at depth 1, past the 240 in y but within the 320 in x.
    const Case cases[] = {
        {"inside", 0, 0, 100, 1, 1, 1, 0x4000},
        {"reaching past the far limit", 0, 0, 32767, 1, 1, 10, 0x6000},
        {"reaching past the far limit and the sides", 0, 0, 32767, 50000, 1, 10, 0x6800},
        {"straddling the near plane", 0, 0, 2, 1, 1, 3, 0x7000}, // its corners at depth 1 leave the window in y
        {"behind", 0, 0, -10, 1, 1, 1, 0},
        {"beyond the far limit", 0, 0, 40000, 1, 1, 1, 0},
        {"below the window", 0, 100, 100, 1, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq_eng3d_checkboxvisibility(0, 0, 0, &identity, c.x, c.y, c.z, c.hx, c.hy, c.hz), c.code) << c.what;
}

// Without a matrix the corners are only offset by the window centre, not divided by their depth.
TEST_F(Eng3dVisibility, TheOuterBoxArea)
{
    float area[6];
    kq_eng3d_getboxvisibilitymax(0, 0, 0, nullptr, 10, 20, 100, 1, 2, 3, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    EXPECT_EQ(std::vector<float>(area, area + 6), (std::vector<float>{329, 331, 258, 262, 97, 103}));
    // Camera and box both move by 5, so the relative box is the one above and only the matrix
    // makes the difference.
    kq_eng3d_getboxvisibilitymax(5, 5, 5, &identity, 15, 25, 105, 1, 2, 3, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    // Both coordinates are positive, so the smallest projection comes from the low edge at the far
    // depth 103 and the largest from the high edge at the near depth 97.
    EXPECT_EQ(std::vector<float>(area, area + 6), (std::vector<float>{screenx(9, 103), screenx(11, 97), screeny(18, 103),
                                                                       screeny(22, 97), 97, 103}));
}

// The inner area is where every corner's projection overlaps; a box reaching before the near plane
// shrinks it to its projected centre at the lowest depth.
TEST_F(Eng3dVisibility, TheInnerBoxArea)
{
    float area[6];
    kq_eng3d_getboxvisibilitymin(0, 0, 0, &identity, 0, 0, 100, 10, 10, 10, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    // The far face projects smaller than the near one, so its edges at depth 110 bound the
    // overlap.
    EXPECT_EQ(std::vector<float>(area, area + 6), (std::vector<float>{screenx(-10, 110), screenx(10, 110),
                                                                       screeny(-10, 110), screeny(10, 110), 90, 110}));
    kq_eng3d_getboxvisibilitymin(0, 0, 0, &identity, 5, 0, 2, 1, 1, 3, &area[0], &area[1], &area[2], &area[3],
                                 &area[4], &area[5]);
    // The box spans depths -1 to 5. Its centre projects to x = 5 * 128 + 320 = 960, which shows
    // that the area is not clamped to the window.
    EXPECT_EQ(std::vector<float>(area, area + 6), (std::vector<float>{screenx(5, 2), screenx(5, 2), 240, 240, -1, -1}));
}

TEST_F(Eng3dVisibility, TheScreenCirclesOfASphere)
{
    float x = 50, y = 0, z = 100, radius = 10;
    kq_eng3d_getspherevisibilitymin(0, 0, 0, nullptr, &x, &y, &z, &radius);
    EXPECT_EQ(std::vector<float>({x, y, z, radius}), (std::vector<float>{screenx(50, 100), 240, 100, 10 * 2.56f}));

    // The call above wrote its results over the inputs, so they are set again.
    x = 50, y = 0, z = 100, radius = 10;
    kq_eng3d_getspherevisibilitymax(0, 0, 0, nullptr, &x, &y, &z, &radius);
    // The outer radius is scaled at the sphere's nearest depth, 90, and widened by how far the
    // centre would move if projected there: 28.44 + 14.22, about 42.67 pixels. The circle itself
    // stays centred on the projection at depth 100.
    const float shift = (screenx(50, 90) - 320) - (screenx(50, 100) - 320);
    EXPECT_FLOAT_EQ(radius, 10 * (1.0f / (90 * kProjection)) + shift);
    EXPECT_EQ(x, screenx(50, 100));
    EXPECT_EQ(z, 100);
    ASSERT_FALSE(backend->of("sqrt").empty()); // the back end's root
}

TEST_F(Eng3dVisibility, SpheresAgainstSpheres)
{
    struct Case {
        float x1, r1, x2, r2;
        int code;
    };
    // Code 2 means the first sphere is inside the second, 3 the reverse, 1 any other contact and 0
    // apart. Equal spheres give 1, and so do touching ones, whose distance 2 equals 1 + 1.
    for (const Case& c : {Case{0, 2, 0, 2, 1}, Case{0, 1, 0.5f, 3, 2}, Case{0, 3, 0.5f, 1, 3}, Case{0, 1, 2, 1, 1},
                          Case{0, 1, 3.5f, 1, 0}})
        EXPECT_EQ(kq_eng3d_checkspheretosphereintersection(c.x1, 0, 0, c.r1, c.x2, 0, 0, c.r2), c.code)
            << c.x1 << " " << c.r1 << " " << c.x2 << " " << c.r2;
}

TEST_F(Eng3dVisibility, BoxesAgainstBoxes)
{
    struct Case {
        const char* what;
        float ax, ahx, ahz, bx, bhx, bhz;
        int code;
    };
    // The codes are those of the sphere pairs. Containment has to hold in depth too, so the last
    // row gives 1, while two boxes with no depth can still hold one another.
    const Case cases[] = {
        {"equal", 0, 1, 1, 0, 1, 1, 1},
        {"first inside", 0, 1, 1, 0, 2, 2, 2},
        {"second inside", 0, 2, 2, 0, 1, 1, 3},
        {"flat, second inside", 0, 2, 0, 0, 1, 0, 3},
        {"touching", 0, 1, 1, 2, 1, 1, 1},
        {"apart", 0, 1, 1, 2.5f, 1, 1, 0},
        {"deeper, but inside in x and y", 0, 1, 5, 0, 2, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq_eng3d_checkboxtoboxintersection(c.ax, 0, 0, c.ahx, c.ahx, c.ahz, c.bx, 0, 0, c.bhx, c.bhx, c.bhz),
                  c.code)
            << c.what;
}

TEST_F(Eng3dVisibility, SpheresAgainstBoxes)
{
    struct Case {
        const char* what;
        float x, y, z, radius;
        int code;
    };
    // Here 2 means the sphere is inside the box; a sphere holding the box gives only 1. The edge
    // rows lie sqrt(0.5), about 0.707, from the edge, between the radii 0.4 and 0.8.
    const Case cases[] = {
        {"far away", 10, 0, 0, 1, 0},
        {"touching only the edge along z at (1, -1)", 1.5f, -1.5f, 0, 0.8f, 1},
        {"beside that edge", 1.5f, -1.5f, 0, 0.4f, 0},
        {"holding the box", 0, 0, 0, 5, 1},
        {"inside the box", 0.2f, 0, 0, 0.5f, 2},
        {"through a face", 1.2f, 0, 0, 0.5f, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq_eng3d_checkspheretoboxintersection(c.x, c.y, c.z, c.radius, 0, 0, 0, 1, 1, 1), c.code) << c.what;
}

} // namespace
