// The eleven batch transforms against a scalar reference written in their documented order, their
// edge cases, and the way the driver facade reaches them.
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

using Point = kq_tobj3dpoint;
using Transform = void (*)(kq_tdrivertransform*);

// ---- The reference, point by point ----

Point rotate(const float* m, Point s)
{
    // The matrix is stored row by row. The brackets fix the order of the additions, x and y first
    // and then z; floating-point sums depend on their order, and the results are compared bit for
    // bit.
    return {(m[0] * s.x + m[1] * s.y) + m[2] * s.z, (m[3] * s.x + m[4] * s.y) + m[5] * s.z,
            (m[6] * s.x + m[7] * s.y) + m[8] * s.z};
}

Point add(Point a, float tx, float ty, float tz) { return {a.x + tx, a.y + ty, a.z + tz}; }

// Kept in the form d + b * (p - d). Writing it as (1 - b) * d + b * p is equal on paper but rounds
// differently, which would break the exact comparison.
Point mix(Point d, Point p, float b) { return {d.x + b * (p.x - d.x), d.y + b * (p.y - d.y), d.z + b * (p.z - d.z)}; }

Point project(Point p, float projection, float cx, float cy)
{
    // Only the divisor is held at 1.0 or more; the depth returned below is the original one. A
    // point at z = -3 is divided as if at 1 and still reports -3.
    const float z = p.z >= 1.0f ? p.z : 1.0f;
    // One reciprocal is formed and multiplied into both coordinates; dividing x and y separately
    // could differ in the last bit.
    const float k = 1.0f / (z * projection);
    return {p.x * k + cx, p.y * k + cy, p.z};
}

// Arrays of `count` points with a guard point on either side, and the record over them.
class Batch {
public:
    std::vector<Point> source, destination, projected;
    kq_teng3dmatrix matrix{};
    kq_tdrivertransform record{};

    // The same count and seed give the same contents, so a test builds two batches, changes one
    // through the engine and compares it with the other. The projection is read from the engine's
    // record here, so the engine must already be installed.
    Batch(int count, unsigned seed) : count_(count)
    {
        std::mt19937 random(seed);
        // Depths start at -10, so that some points can fall below 1.0 and take the clamped path in
        // the projection.
        std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f), depth(-10.0f, 500.0f), unit(-1.0f, 1.0f);
        auto points = [&] {
            std::vector<Point> p(static_cast<size_t>(count + 2));
            for (Point& q : p) q = {coordinate(random), coordinate(random), depth(random)};
            return p;
        };
        source = points();
        destination = points();
        projected = points();
        for (float& cell : matrix.m) cell = unit(random);
        // The pointers start at element 1, leaving elements 0 and count + 1 as guards. They point
        // into this object's own arrays and matrix, so a copy's record would still refer to the
        // original batch.
        record = {&source[1], &destination[1], &projected[1], &matrix, count, 3.5f, -7.25f, 40.0f,
                  320.0f,     240.0f,          1.0f,          ptr_teng3d->projection, 0.375f};
    }

    int count() const { return count_; }

    // Compares bytes, guards included: a write just outside the range is noticed, and 0.0 and -0.0
    // count as different. Both batches must have the same count, because only the left one's size
    // is used.
    bool same(const Batch& other) const
    {
        auto equal = [](const std::vector<Point>& a, const std::vector<Point>& b) {
            return std::memcmp(a.data(), b.data(), a.size() * sizeof(Point)) == 0;
        };
        return equal(source, other.source) && equal(destination, other.destination) &&
               equal(projected, other.projected);
    }

private:
    // Held apart from record.count, which ACountBelowOneTouchesNothing overwrites.
    int count_;
};

struct Operation {
    const char* name;
    Transform transform;
    // The reference over one point: source, destination and projected, in place.
    std::function<void(const kq_tdrivertransform&, Point&, Point&, Point&)> reference;
};

std::vector<Operation> operations()
{
    auto turn = [](const kq_tdrivertransform& t, Point s) { return add(rotate(t.matrix->m, s), t.tx, t.ty, t.tz); };
    auto fix = [](const kq_tdrivertransform& t, Point s) { return add(s, t.tx, t.ty, t.tz); };
    // Takes the centre from the record but the projection from the engine's global state.
    auto screen = [](const kq_tdrivertransform& t, Point p) {
        return project(p, ptr_teng3d->projection, t.centrex, t.centrey);
    };
    // The lambdas capture the helpers by copy, because the table outlives this function. Blending
    // forms read the old destination before replacing it, and the 2D forms store the destination
    // first and then project that new value. The morph runs the other way round: destination and
    // projected are its two keys and source receives the result.
    return {
        {"rotatepts3d", kq_eng3d_rotatepts3d, [=](auto& t, Point& s, Point& d, Point&) { d = turn(t, s); }},
        {"rotatepts3dfix", kq_eng3d_rotatepts3dfix, [=](auto& t, Point& s, Point& d, Point&) { d = fix(t, s); }},
        {"rotateblendpts3d", kq_eng3d_rotateblendpts3d,
         [=](auto& t, Point& s, Point& d, Point&) { d = mix(d, turn(t, s), t.blend); }},
        {"rotateblendpts3dfix", kq_eng3d_rotateblendpts3dfix,
         [=](auto& t, Point& s, Point& d, Point&) { d = mix(d, fix(t, s), t.blend); }},
        {"rotatepts2d", kq_eng3d_rotatepts2d,
         [=](auto& t, Point& s, Point& d, Point& p) { p = screen(t, d = turn(t, s)); }},
        {"rotatepts2dfix", kq_eng3d_rotatepts2dfix,
         [=](auto& t, Point& s, Point& d, Point& p) { p = screen(t, d = fix(t, s)); }},
        {"rotateblendpts2d", kq_eng3d_rotateblendpts2d,
         [=](auto& t, Point& s, Point& d, Point& p) { p = screen(t, d = mix(d, turn(t, s), t.blend)); }},
        {"rotateblendpts2dfix", kq_eng3d_rotateblendpts2dfix,
         [=](auto& t, Point& s, Point& d, Point& p) { p = screen(t, d = mix(d, fix(t, s), t.blend)); }},
        {"rotatenorm3d", kq_eng3d_rotatenorm3d, [](auto& t, Point& s, Point& d, Point&) { d = rotate(t.matrix->m, s); }},
        {"rotateblendnorm3d", kq_eng3d_rotateblendnorm3d,
         [](auto& t, Point& s, Point& d, Point&) { d = mix(d, rotate(t.matrix->m, s), t.blend); }},
        {"morph3d", kq_eng3d_morph3d, [](auto& t, Point& s, Point& d, Point& p) { s = mix(d, p, t.factor); }},
    };
}

class Eng3dTransform : public Eng3dTest {
protected:
    void SetUp() override
    {
        Eng3dTest::SetUp();
        // The reference and both kinds of test data read the projection from the engine's record,
        // so the engine is installed before any test body runs.
        install(0x20);
    }
};

TEST_F(Eng3dTransform, EveryOperationMatchesTheReferenceBitForBit)
{
    for (const Operation& op : operations()) {
        Batch engine(1000, 6400), expected(1000, 6400);
        op.transform(&engine.record);
        // Runs from 1 to count inclusive to match the record's range, leaving the guard points as
        // they were generated.
        for (int i = 1; i <= expected.count(); ++i)
            op.reference(expected.record, expected.source[i], expected.destination[i], expected.projected[i]);
        EXPECT_TRUE(engine.same(expected)) << op.name;
    }
}

TEST_F(Eng3dTransform, ACountBelowOneTouchesNothing)
{
    for (const Operation& op : operations()) {
        for (int count : {0, -3}) {
            Batch batch(4, 7), untouched(4, 7);
            batch.record.count = count;
            op.transform(&batch.record);
            EXPECT_TRUE(batch.same(untouched)) << op.name << " " << count;
        }
    }
}

// Two points through an identity matrix, centre (320, 240), no translation, blend 1.
struct TwoPoints {
    // The record t holds addresses of these members, so the object must be used where it was built
    // and not copied.
    Point source[2], destination[2], projected[2];
    kq_teng3dmatrix identity;
    kq_tdrivertransform t;

    TwoPoints(Point s0, Point s1, Point d0 = {}, Point d1 = {}, Point p0 = {}, Point p1 = {})
        : source{s0, s1}, destination{d0, d1}, projected{p0, p1}
    {
        kq_eng3d_matrixsetidentity(&identity);
        t = {source, destination, projected, &identity, 2, 0, 0, 0, 320, 240, 1, 0, 1};
    }
};

// Turns a point into a vector so that the test macros can compare it and print its three numbers.
std::vector<float> values(Point p) { return {p.x, p.y, p.z}; }

// A depth below 1.0, the viewer's own side included, projects as if at 1.0 and is kept as it is.
TEST_F(Eng3dTransform, DepthsBelowOneProjectAsOne)
{
    // The factor for a depth of exactly 1, which both points must use although they lie at 0.5 and
    // -3.
    const float k = 1.0f / ptr_teng3d->projection;
    TwoPoints points({10, 20, 0.5f}, {10, 20, -3});
    kq_eng3d_rotatepts2d(&points.t);
    EXPECT_EQ(values(points.projected[0]), (std::vector<float>{10 * k + 320, 20 * k + 240, 0.5f}));
    EXPECT_EQ(values(points.projected[1]), (std::vector<float>{10 * k + 320, 20 * k + 240, -3}));
    EXPECT_EQ(values(points.destination[1]), (std::vector<float>{10, 20, -3}));
}

TEST_F(Eng3dTransform, ABlendOfZeroReprojectsTheDestination)
{
    const float k = 1.0f / (2.0f * ptr_teng3d->projection);
    // The source points and the translation are far from the destination, so any share of them
    // would show. With blend 0 the destination stays (5, 6, 2) and is projected at depth 2.
    TwoPoints points({99, 99, 99}, {99, 99, 99}, {5, 6, 2}, {5, 6, 2});
    points.t.tx = 50;
    points.t.blend = 0;
    kq_eng3d_rotateblendpts2d(&points.t);
    EXPECT_EQ(values(points.destination[0]), (std::vector<float>{5, 6, 2}));
    EXPECT_EQ(values(points.projected[1]), (std::vector<float>{5 * k + 320, 6 * k + 240, 2}));
}

TEST_F(Eng3dTransform, TheMorphFactorRunsFromTheFirstKeyToTheSecond)
{
    for (float factor : {0.0f, 1.0f}) {
        TwoPoints points({}, {}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
        points.t.factor = factor;
        kq_eng3d_morph3d(&points.t);
        // Factor 0 must give the destination array and factor 1 the projected array. For the first
        // x at factor 1 this is 1 + 1 x (7 - 1) = 7, exact in floating point.
        const Point* key = factor == 0.0f ? points.destination : points.projected;
        EXPECT_EQ(values(points.source[0]), values(key[0])) << factor;
        EXPECT_EQ(values(points.source[1]), values(key[1])) << factor;
    }
}

TEST_F(Eng3dTransform, NormalsTakeNoTranslation)
{
    TwoPoints points({1, 2, 3}, {0, 0, 1});
    // Offsets that would be obvious in the result: through the identity matrix (1, 2, 3) must come
    // back unchanged, not as (51, 62, 73).
    points.t.tx = 50, points.t.ty = 60, points.t.tz = 70;
    kq_eng3d_rotatenorm3d(&points.t);
    EXPECT_EQ(values(points.destination[0]), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(values(points.destination[1]), (std::vector<float>{0, 0, 1}));
}

TEST_F(Eng3dTransform, TheFacadeReachesTheEngineThroughTheLowDriver)
{
    Batch engine(16, 1), expected(16, 1);
    kq_driver_rotatepts2d(&engine.record);
    kq_eng3d_rotatepts2d(&expected.record);
    EXPECT_TRUE(engine.same(expected));
}

// Set by hookrotate() so that the test can check that the hook received the very record passed in,
// not a copy.
kq_tdrivertransform* hooked = nullptr;

int hookrotate(kq_tgelcontainer*, kq_tplugin*)
{
    hooked = static_cast<kq_tdrivertransform*>(kq_plugin_callbackgetvoidparameter(0));
    return 0;
}

TEST_F(Eng3dTransform, AHookGetsTheRecordInstead)
{
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_driver_rotatepts2dcb", hookrotate);
    Batch batch(16, 1), untouched(16, 1);
    kq_driver_rotatepts2d(&batch.record);
    // Removed before the checks, so that the hook cannot catch transforms made by later tests. The
    // untouched batch shows that the engine's own operation did not run beside the hook.
    kq_plugin_callbackdelete(hook);
    EXPECT_EQ(hooked, &batch.record);
    EXPECT_TRUE(batch.same(untouched));
}

} // namespace
