/*
 * Checks the 3x3 matrices of the math module and the projections built on them. Matrices are nine
 * floats stored row by row, and a point is multiplied from the right. The tests build rotations
 * from integer angles, 8192 to the turn, and compare them with hand-written matrices, with
 * products of elementary rotations and with the angles read back. The later tests carry points to
 * the screen and back, using the projection factor and clip window that the fixture puts into the
 * global math state before each test. Null matrices, bad cell numbers and singular input have
 * fixed results too.
 */
#include "engine/core/kq_math.h"

#include "tests/engine/core/kq_math_testutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Supplies the view that the projection tests calculate with. With projection 0.01 the scale is
// exactly 1 at depth 100. The window from (40, 20) to (600, 460) has half sizes 280 and 220 and
// its centre at (320, 240). Changing these numbers changes the expected screen positions below.
class MathMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        kq_eng3d_mathstate.projection = 0.01f;
        kq_eng3d_mathstate.clipxmin = 40, kq_eng3d_mathstate.clipxmax = 600;
        kq_eng3d_mathstate.clipymin = 20, kq_eng3d_mathstate.clipymax = 460;
    }
    // The math state is global, so these values would otherwise leak into later tests.
    void TearDown() override { kq_math_resetengine(); }
};

struct Angles {
    int x, y, z;
};

}  // namespace

// The camera order starts from a half turn about y, which negates x and z, while the other two
// orders start from the identity. A null target is passed back as null.
TEST_F(MathMatrix, ZeroAnglesGiveTheCameraFlipOrTheIdentity)
{
    kq_teng3dmatrix m;
    kq_expect_matrix(*kq_eng3d_angletomatrixxzy(&m, 0, 0, 0), {{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, 0);
    kq_expect_matrix(*kq_eng3d_angletomatrixyzx(&m, 0, 0, 0), kq_identity(), 0);
    kq_expect_matrix(*kq_eng3d_angletomatrixzxy(&m, 0, 0, 0), kq_identity(), 0);
    EXPECT_EQ(kq_eng3d_angletomatrixxzy(nullptr, 1, 2, 3), nullptr);
}

// A positive quarter turn about z sends +x to -y, as the first column (0, -1, 0) shows. The
// tolerance can be 0 because the table sines and cosines of quarter turns are exactly 0, 1 or -1.
TEST_F(MathMatrix, ElementaryRotationsTurnByMinusTheAngle)
{
    kq_expect_matrix(kq_then(kq_identity(), 'z', 2048), {{0, 1, 0, -1, 0, 0, 0, 0, 1}}, 0);
    kq_expect_matrix(kq_then(kq_identity(), 'x', 2048), {{1, 0, 0, 0, 0, 1, 0, -1, 0}}, 0);
    kq_expect_matrix(kq_then(kq_identity(), 'y', 2048), {{0, 0, -1, 0, 1, 0, 1, 0, 0}}, 0);
}

TEST_F(MathMatrix, ProductTakesItsSecondArgumentAsTheLeftFactor)
{
    // The identity must leave the other factor unchanged on either side. The two rotations use
    // different axes and angles so that a swapped order can be seen.
    kq_teng3dmatrix rx = kq_then(kq_identity(), 'x', 1024), rz = kq_then(kq_identity(), 'z', 512);
    kq_teng3dmatrix id = kq_identity(), c;
    kq_eng3d_mulmatrix(&rx, &id, &c);
    kq_expect_matrix(c, rx, 0);
    kq_eng3d_mulmatrix(&id, &rx, &c);
    kq_expect_matrix(c, rx, 0);

    // (rz rx) p = rz (rx p): the point turned by a first, then by b.
    kq_eng3d_mulmatrix(&rx, &rz, &c);
    float ax, ay, az, bx, by, bz, cx, cy, cz;
    kq_eng3d_transform3d(&rx, 1, 2, 3, &ax, &ay, &az);
    kq_eng3d_transform3d(&rz, ax, ay, az, &bx, &by, &bz);
    kq_eng3d_transform3d(&c, 1, 2, 3, &cx, &cy, &cz);
    EXPECT_NEAR(cx, bx, 1e-5f);
    EXPECT_NEAR(cy, by, 1e-5f);
    EXPECT_NEAR(cz, bz, 1e-5f);
    kq_teng3dmatrix swapped;
    kq_eng3d_mulmatrix(&rz, &rx, &swapped);
    // Cell 2 is sin(22.5) * sin(45), about 0.27, in one order and 0 in the other, so the 0.1 limit
    // leaves ample room.
    EXPECT_GT(std::fabs(swapped.m[2] - c.m[2]), 0.1f) << "the factors do not commute";
}

// Each order is anchored to a matrix written out by hand from the elementary rotations (quarter
// and eighth turns, whose table sines are 0, 1 and 0.707107), the camera order's first row to its
// closed form (-cos ay cos az, sin az, -sin ay cos az), and every order to the product of the
// library's own rotations.
TEST_F(MathMatrix, EulerOrdersMatchTheirProducts)
{
    // The table's own rounded value for an eighth turn, not the exact root of one half.
    constexpr float h = 0.707107f;
    kq_teng3dmatrix literal;
    kq_expect_matrix(*kq_eng3d_angletomatrixxzy(&literal, 2048, 1024, -2048), {{0, -1, 0, h, 0, -h, h, 0, h}});
    kq_expect_matrix(*kq_eng3d_angletomatrixyzx(&literal, 2048, 1024, -2048), {{0, h, -h, 1, 0, 0, 0, -h, -h}});
    kq_expect_matrix(*kq_eng3d_angletomatrixzxy(&literal, 2048, 1024, -2048), {{h, -h, 0, 0, 0, 1, -h, -h, 0}});

    // The last case goes past half a turn, so the angles also have to wrap correctly inside the
    // builders.
    const Angles cases[] = {{300, 500, -200}, {1500, -3000, 700}, {8000, 4100, 2048}};
    for (const Angles& a : cases) {
        const double turn = 2 * 3.14159265358979323846 / 8192;
        const double ay = a.y * turn, az = a.z * turn;
        kq_eng3d_angletomatrixxzy(&literal, a.x, a.y, a.z);
        EXPECT_NEAR(literal.m[0], -std::cos(ay) * std::cos(az), 1e-5);
        EXPECT_NEAR(literal.m[1], std::sin(az), 1e-5);
        EXPECT_NEAR(literal.m[2], -std::sin(ay) * std::cos(az), 1e-5);
    }
    for (const Angles& a : cases) {
        kq_teng3dmatrix m;
        kq_teng3dmatrix i = kq_identity();
        kq_eng3d_angletomatrixxzy(&m, a.x, a.y, a.z);
        // The factors stand from left to right, so a point meets the last one first: y, then z,
        // then x. The term 4096 - a.y carries the camera's half turn and reverses the y angle. The
        // other two orders use the plain angles.
        kq_expect_matrix(m, kq_then(kq_then(kq_then(i, 'x', a.x), 'z', a.z), 'y', 4096 - a.y));
        kq_eng3d_angletomatrixyzx(&m, a.x, a.y, a.z);
        kq_expect_matrix(m, kq_then(kq_then(kq_then(i, 'y', a.y), 'z', a.z), 'x', a.x));
        kq_eng3d_angletomatrixzxy(&m, a.x, a.y, a.z);
        kq_expect_matrix(m, kq_then(kq_then(kq_then(i, 'y', a.y), 'x', a.x), 'z', a.z));
    }
}

// The middle angle, z for the first two orders and x for zxy, stays within a quarter turn in these
// cases. Beyond that, different angles describe the same matrix and the original ones could not be
// expected back. Two units of slack cover the rounding of the tables.
TEST_F(MathMatrix, MatrixToAnglesUndoesEachOrder)
{
    using Build = kq_teng3dmatrix* (*)(kq_teng3dmatrix*, int, int, int);
    using Read = void (*)(const kq_teng3dmatrix*, int*, int*, int*);
    struct Order { Build build; Read read; const char* name; };
    const Order orders[] = {
        {kq_eng3d_angletomatrixxzy, kq_eng3d_matrixtoanglexzy, "xzy"},
        {kq_eng3d_angletomatrixyzx, kq_eng3d_matrixtoangleyzx, "yzx"},
        {kq_eng3d_angletomatrixzxy, kq_eng3d_matrixtoanglezxy, "zxy"},
    };
    const Angles cases[] = {{300, 500, -200}, {-1000, 1200, 900}, {0, 0, 0}};
    for (const Order& o : orders) {
        for (const Angles& a : cases) {
            kq_teng3dmatrix m;
            int x, y, z;
            o.read(o.build(&m, a.x, a.y, a.z), &x, &y, &z);
            EXPECT_NEAR(x, a.x, 2) << o.name;
            EXPECT_NEAR(y, a.y, 2) << o.name;
            EXPECT_NEAR(z, a.z, 2) << o.name;
        }
        // Starting from 1 proves that a null matrix really writes zeros. The combined value is 0
        // only if all three are.
        int x = 1, y = 1, z = 1;
        o.read(nullptr, &x, &y, &z);
        EXPECT_EQ(x | y | z, 0) << o.name;
    }
}

TEST_F(MathMatrix, GimbalCasesRebuildTheSameMatrix)
{
    using Build = kq_teng3dmatrix* (*)(kq_teng3dmatrix*, int, int, int);
    using Read = void (*)(const kq_teng3dmatrix*, int*, int*, int*);
    struct Case { Build build; Read read; Angles angles; const char* name; };
    const Case cases[] = {
        {kq_eng3d_angletomatrixxzy, kq_eng3d_matrixtoanglexzy, {300, 500, 2048}, "xzy +"},
        {kq_eng3d_angletomatrixxzy, kq_eng3d_matrixtoanglexzy, {300, 500, -2048}, "xzy -"},
        {kq_eng3d_angletomatrixyzx, kq_eng3d_matrixtoangleyzx, {300, 500, 2048}, "yzx +"},
        {kq_eng3d_angletomatrixyzx, kq_eng3d_matrixtoangleyzx, {300, 500, -2048}, "yzx -"},
        {kq_eng3d_angletomatrixzxy, kq_eng3d_matrixtoanglezxy, {2048, 500, 300}, "zxy +"},
        {kq_eng3d_angletomatrixzxy, kq_eng3d_matrixtoanglezxy, {-2048, 500, 300}, "zxy -"},
    };
    for (const Case& c : cases) {
        kq_teng3dmatrix m, rebuilt;
        int x, y, z;
        c.read(c.build(&m, c.angles.x, c.angles.y, c.angles.z), &x, &y, &z);
        c.build(&rebuilt, x, y, z);
        SCOPED_TRACE(c.name);
        kq_expect_matrix(rebuilt, m, 2e-3f);
    }
}

// Cells are numbered 0 to 8. The writes to 9, -9 and a null matrix must do nothing, which the
// comparison with the identity confirms before a valid write is tried.
TEST_F(MathMatrix, CellsOutOfRangeReadZeroAndAreIgnored)
{
    kq_teng3dmatrix m = kq_identity();
    EXPECT_EQ(kq_eng3d_matrixgetcell(&m, 8), 1.0f);
    EXPECT_EQ(kq_eng3d_matrixgetcell(&m, 0), 1.0f);
    EXPECT_EQ(kq_eng3d_matrixgetcell(&m, 9), 0.0f);
    EXPECT_EQ(kq_eng3d_matrixgetcell(&m, -1), 0.0f);
    EXPECT_EQ(kq_eng3d_matrixgetcell(nullptr, 0), 0.0f);
    kq_eng3d_matrixsetcell(&m, 9, 5.0f);
    kq_eng3d_matrixsetcell(&m, -9, 5.0f);
    kq_eng3d_matrixsetcell(nullptr, 0, 5.0f);
    kq_expect_matrix(m, kq_identity(), 0);
    kq_eng3d_matrixsetcell(&m, 4, 5.0f);
    EXPECT_EQ(m.m[4], 5.0f);
}

TEST_F(MathMatrix, InverseOrIdentityWhenSingular)
{
    const kq_teng3dmatrix singular[] = {
        {{1, 2, 3, 2, 4, 6, 7, 8, 9}},  // two proportional rows
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The inversion works in place, so each matrix is taken by value from the constant list.
    for (kq_teng3dmatrix m : singular) {
        kq_eng3d_invertmatrix(&m);
        kq_expect_matrix(m, kq_identity(), 0);
    }
    // The determinant is 2 * 12 - 1 * (0 - 1) = 25, so this matrix has a true inverse. Multiplying
    // the two must give the identity within rounding.
    const kq_teng3dmatrix original = {{2, 1, 0, 0, 3, 1, 1, 0, 4}};
    kq_teng3dmatrix inverse = original, product;
    kq_eng3d_invertmatrix(&inverse);
    kq_eng3d_mulmatrix(&inverse, &original, &product);
    kq_expect_matrix(product, kq_identity());
}

TEST_F(MathMatrix, TransposeAndScale)
{
    kq_teng3dmatrix m = {{0, 1, 2, 3, 4, 5, 6, 7, 8}};
    kq_eng3d_transposmatrix(&m);
    kq_expect_matrix(m, {{0, 3, 6, 1, 4, 7, 2, 5, 8}}, 0);
    // Setting a scale replaces the whole matrix: the transposed cells off the diagonal are gone
    // afterwards.
    kq_eng3d_setmatrixscale(&m, 2, 3, 4);
    kq_expect_matrix(m, {{2, 0, 0, 0, 3, 0, 0, 0, 4}}, 0);
}

// Depth 0.5 is raised to 1 for the divisor only: d = 0.01 * 1, so x = 2 / 0.01 = 200, while z
// still reports 0.5. The limit keeps the division away from zero.
TEST_F(MathMatrix, ProjectionClampsTheDepthAtOne)
{
    kq_teng3dmatrix m = kq_identity();
    float x, y, z, d;
    kq_eng3d_transform2d(&m, 2, -4, 0.5f, &x, &y, &z, &d);
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, -400);
    EXPECT_EQ(z, 0.5f);
    EXPECT_EQ(d, 0.01f);
    kq_eng3d_transform2d(&m, 2, -4, 100, &x, &y, &z, &d);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(d, 1);
}

// Half the window size is added, 280 and 220, not the window's centre, so results count from the
// window's own corner. At depth 0.5 that shift is left out, and a caller has to look at the
// returned z to tell the two cases apart. A null matrix acts here like the identity.
TEST_F(MathMatrix, ScreenConversionAddsHalfTheWindowInFrontOnly)
{
    kq_teng3dmatrix m = kq_identity();
    float x = 12, y = 7, z = 102;  // camera at (2, 2, 2): offsets (10, 5, 100)
    kq_eng3d_convert3dtoscreen2d(2, 2, 2, &m, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 10 + 280);
    EXPECT_FLOAT_EQ(y, 5 + 220);
    EXPECT_FLOAT_EQ(z, 100);
    x = 3, y = 3, z = 2.5f;  // depth 0.5: behind the near limit, the centred offsets stay
    kq_eng3d_convert3dtoscreen2d(2, 2, 2, &m, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
    EXPECT_FLOAT_EQ(z, 0.5f);
    x = 12, y = 7, z = 102;
    kq_eng3d_convert3dtoscreen2d(2, 2, 2, nullptr, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 10 + 280);
    EXPECT_FLOAT_EQ(y, 5 + 220);
    EXPECT_FLOAT_EQ(z, 100);
}

// At depth 200 the divisor is 0.01 * 200 = 2, so one call halves the offsets and the other doubles
// them. The same depth must be given to both.
TEST_F(MathMatrix, ConvertAndInvertConvertUndoEachOther)
{
    float x = 30, y = -60;
    kq_eng3d_convert2d(&x, &y, 200);
    EXPECT_FLOAT_EQ(x, 15);
    EXPECT_FLOAT_EQ(y, -30);
    kq_eng3d_invertconvert2d(&x, &y, 200);
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, -60);
}

TEST_F(MathMatrix, ScreenPointBackToTheWorldUndoesTheCameraProjection)
{
    // Window centre (320, 240); a camera with zero angles looks along -z.
    float sx = 330, sy = 235, depth = 100;
    // Subtracting the centre leaves (10, -5) at scale 1. The zero-angle camera negates x and z,
    // giving (-10, -5, -100), and the camera position (1, 2, 3) is added last.
    kq_eng3d_invertcamera2d(1, 2, 3, 0, 0, 0, &sx, &sy, &depth);
    EXPECT_FLOAT_EQ(sx, 1 - 10);
    EXPECT_FLOAT_EQ(sy, 2 - 5);
    EXPECT_FLOAT_EQ(depth, 3 - 100);

    kq_teng3dmatrix camera;
    kq_eng3d_angletomatrixxzy(&camera, 0, 0, 0);
    float x = sx, y = sy, z = depth;
    kq_eng3d_convert3dtoscreen2d(1, 2, 3, &camera, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 330 - 40);  // from the window's own corner
    EXPECT_FLOAT_EQ(y, 235 - 20);
    EXPECT_FLOAT_EQ(z, 100);
}

// The forward vector at zero angles is -z, so stepping back 10 raises z from 3 to 13. The third
// angle, 999, only rolls the view and must not move the position.
TEST_F(MathMatrix, FitPosStepsBackAlongTheForwardVector)
{
    float x, y, z;
    kq_eng3d_fitpos(1, 2, 3, 0, 0, 999, 10, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 13);
    kq_eng3d_fitpos(1, 2, 3, 0, 2048, 0, 10, &x, &y, &z);  // looking along +x
    EXPECT_FLOAT_EQ(x, -9);
    EXPECT_NEAR(z, 3, 1e-5f);
}

// Both angles are first brought into one turn, and if they lie more than 4096 apart, the smaller
// gains 8192. For -5 and 10 that means 8187 and 10, then 8187 and 8202, a path of 15 units. A gap
// of exactly half a turn is left alone. Results can exceed 8191, so an interpolated value may need
// wrapping.
TEST_F(MathMatrix, PrepInterpolAngTakesTheShorterWay)
{
    struct Case { int a, b, ra, rb; };
    const Case cases[] = {
        {100, 8000, 8292, 8000}, {0, 4097, 8192, 4097}, {0, 4096, 0, 4096}, {-5, 10, 8187, 8202},
        {8000, 100, 8000, 8292},
    };
    for (const Case& c : cases) {
        int a = c.a, b = c.b;
        kq_eng3d_prepinterpolang(&a, &b);
        EXPECT_EQ(a, c.ra) << c.a << ", " << c.b;
        EXPECT_EQ(b, c.rb) << c.a << ", " << c.b;
    }
}
