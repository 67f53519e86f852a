/*
 * Checks the geometric queries of the math module: distances and closest points between points,
 * lines and segments, projections onto planes and through a camera, and a line crossing a face of
 * an object. Many of these functions take coordinates by pointer and overwrite them with the
 * answer, so the tests hand in copies and then compare the copies. Degenerate input, such as
 * segments without length, parallel lines or a zero normal, has a defined result that is pinned
 * next to the ordinary cases. The camera and face tests change global math state and reset it when
 * they finish.
 */
#include "engine/core/kq_math.h"

#include "engine/scene/kq_obj3d.h"

#include <gtest/gtest.h>

#include "tests/engine/core/kq_math_testutil.h"

// For the point (-3, 4, 0) the foot on the endless line is (-3, 0, 0), at distance 4, while the
// segment stops at the origin, at distance 5. With both ends equal the result is the plain
// distance to that point.
TEST(MathDist, PointDistances)
{
    EXPECT_FLOAT_EQ(kq_eng3d_getdistpoint(0, 0, 0, 3, 4, 0), 5);
    struct Case { Vec p, a, b; float line, segment; };
    const Case cases[] = {
        {{0, 5, 0}, {0, 0, 0}, {1, 0, 0}, 5, 5},
        {{-3, 4, 0}, {0, 0, 0}, {1, 0, 0}, 4, 5},  // the line is not limited; the segment is
        {{4, 4, 0}, {0, 0, 0}, {1, 0, 0}, 4, 5},
        {{1, 1, 3}, {1, 1, 1}, {1, 1, 1}, 2, 2},   // no length
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(kq_eng3d_getdistpointline(c.p.x, c.p.y, c.p.z, c.a.x, c.a.y, c.a.z, c.b.x,
                                                  c.b.y, c.b.z), c.line);
        EXPECT_FLOAT_EQ(kq_eng3d_getdistpointsegment(c.p.x, c.p.y, c.p.z, c.a.x, c.a.y, c.a.z,
                                                     c.b.x, c.b.y, c.b.z), c.segment);
    }
}

// When a crossing falls outside its segment, both sides are replaced by the endpoint nearer their
// own crossing. In the fourth case Q's crossing is its midpoint, yet the result is measured from
// P1 to Q2: sqrt(1 + 1 + 25) = 5.196. Parallel lines give the length of Q1 - P1, sqrt(4 + 9 + 16)
// = 5.385, rather than the perpendicular distance 5.
TEST(MathDist, LineAndSegmentDistancesFollowTheEndpointRule)
{
    struct Case { Vec p1, p2, q1, q2; float line, segment; };
    const Case cases[] = {
        {{0, 2, 7}, {1, 2, 7}, {5, 5, 0}, {5, 5, 1}, 3, 7.8102498f},  // P2 against Q2
        {{0, 0, 0}, {1, 0, 0}, {2, 3, 4}, {3, 3, 4}, 5.3851647f, 5.3851647f},  // parallel: Q1 - P1
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 1, 5}, 1, 1.4142135f},
        {{0, 0, 0}, {10, 0, 0}, {-1, 1, -5}, {-1, 1, 5}, 1, 5.196152f},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 1.7320508f, 1.7320508f},  // no length
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(kq_eng3d_getdistline(c.p1.x, c.p1.y, c.p1.z, c.p2.x, c.p2.y, c.p2.z, c.q1.x,
                                             c.q1.y, c.q1.z, c.q2.x, c.q2.y, c.q2.z), c.line);
        EXPECT_FLOAT_EQ(kq_eng3d_getdistsegment(c.p1.x, c.p1.y, c.p1.z, c.p2.x, c.p2.y, c.p2.z,
                                                c.q1.x, c.q1.y, c.q1.z, c.q2.x, c.q2.y, c.q2.z),
                        c.segment);
    }
}

// Parallel input has no single closest pair, so the midpoints are returned: 0.5 on the first line
// and 2.5 on the second. The second segment case shows the endpoints P1 and Q2 behind the distance
// of 5.196 in the test above.
TEST(MathDist, ClosestPointsOfLinesAndSegments)
{
    struct Case { bool segments; Vec p1, p2, q1, q2, p, q; };
    const Case cases[] = {
        {true, {0, 0, 0}, {10, 0, 0}, {4, 1, -5}, {4, 1, 5}, {4, 0, 0}, {4, 1, 0}},
        {true, {0, 0, 0}, {10, 0, 0}, {-1, 1, -5}, {-1, 1, 5}, {0, 0, 0}, {-1, 1, 5}},
        {false, {0, 0, 0}, {1, 0, 0}, {5, 3, -1}, {5, 3, 1}, {5, 0, 0}, {5, 3, 0}},
        {false, {0, 0, 0}, {1, 0, 0}, {2, 3, 4}, {3, 3, 4}, {0.5f, 0, 0}, {2.5f, 3, 4}},
        {true, {0, 0, 0}, {1, 0, 0}, {2, 3, 4}, {3, 3, 4}, {0.5f, 0, 0}, {2.5f, 3, 4}},
    };
    for (const Case& c : cases) {
        // The second endpoint of each line goes in through the pointers and comes back as the
        // closest point, so the case data must be copied.
        Vec p = c.p2, q = c.q2;
        auto project = c.segments ? kq_eng3d_projectsegmenttosegment : kq_eng3d_projectlinetoline;
        project(c.p1.x, c.p1.y, c.p1.z, &p.x, &p.y, &p.z, c.q1.x, c.q1.y, c.q1.z, &q.x, &q.y, &q.z);
        expect_vec(p, c.p);
        expect_vec(q, c.q);
    }
}

// The returned t is the position along the segment, held between 0 and 1. A segment without length
// returns 0.5 and puts the foot on its single point.
TEST(MathDist, FootOnASegment)
{
    struct Case { Vec p, a, b, foot; float t; };
    const Case cases[] = {
        {{5, 5, 0}, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 0.5f},
        {{-5, 1, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 0},
        {{15, 1, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1},
        {{7, 8, 9}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0.5f},
    };
    for (const Case& c : cases) {
        Vec p = c.p;
        EXPECT_EQ(kq_eng3d_projectpointtosegment(&p.x, &p.y, &p.z, c.a.x, c.a.y, c.a.z, c.b.x, c.b.y,
                                                 c.b.z), c.t);
        expect_vec(p, c.foot);
    }
}

// The returned t counts in lengths of AB: from y = 5 with a step of -1, the plane y = 0 is reached
// at t = 5, well past B. Zero is kept for "no crossing", with B left alone, so a crossing exactly
// at A reports 0.00001 instead.
TEST(MathDist, LineCrossingAPlane)
{
    struct Case { Vec a, b, q, n, result; float t; };
    const Case cases[] = {
        {{0, 5, 0}, {0, 4, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 5},
        {{1, 0, 1}, {1, -1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 1}, 0.00001f},  // crossing at A
        {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0},          // parallel
        {{0, 1, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 0}, {0, -1, 0}, 0},        // zero normal
    };
    for (const Case& c : cases) {
        Vec b = c.b;
        EXPECT_EQ(kq_eng3d_projectlinetoplane(c.a.x, c.a.y, c.a.z, &b.x, &b.y, &b.z, c.q.x, c.q.y,
                                              c.q.z, c.n.x, c.n.y, c.n.z), c.t);
        expect_vec(b, c.result);
    }
    Vec p = {3, 7, 2};
    // The plane passes through (0, 1, 0) with normal (0, 2, 0), which need not have unit length.
    // The point moves by 12 / 4 normals, from y = 7 to 1. The return value is the normal's squared
    // length, 4, and hence 0 for a zero normal, which leaves the point alone.
    EXPECT_FLOAT_EQ(kq_eng3d_projectpointtoplane(&p.x, &p.y, &p.z, 0, 1, 0, 0, 2, 0), 4);
    expect_vec(p, {3, 1, 2});
    p = {3, 7, 2};
    EXPECT_EQ(kq_eng3d_projectpointtoplane(&p.x, &p.y, &p.z, 0, 1, 0, 0, 0, 0), 0);
    expect_vec(p, {3, 7, 2}, 0);
}

TEST(MathDist, CameraProjections)
{
    // Offsets are divided by projection * depth, so at depth 100 the factor is 1 and (10, -5)
    // lands at (330, 235). Depth 0.5 is treated as 1 for the division, giving 10 * 100 + 320 =
    // 1320, but is returned unchanged.
    kq_eng3d_mathstate.projection = 0.01f;
    kq_eng3d_mathstate.centerx = 320, kq_eng3d_mathstate.centery = 240;
    kq_teng3dmatrix identity;
    kq_eng3d_matrixsetidentity(&identity);
    Vec p = {10, -5, 100};
    kq_eng3d_projectpointtocamera2d(0, 0, 0, &identity, &p.x, &p.y, &p.z);
    expect_vec(p, {330, 235, 100});
    p = {10, -5, 0.5f};
    kq_eng3d_projectpointtocamera2d(0, 0, 0, &identity, &p.x, &p.y, &p.z);
    expect_vec(p, {1320, -260, 0.5f}, 1e-3f);

    kq_teng3dmatrix turn;
    kq_eng3d_rotatezmatrix(&identity, &turn, 2048);
    p = {2, 3, 4};
    kq_eng3d_projectpointtocamera3d(1, 1, 1, &turn, &p.x, &p.y, &p.z);
    expect_vec(p, {2, -1, 3});
    // Without a matrix the point is not touched, so it still holds the previous result.
    kq_eng3d_projectpointtocamera3d(1, 1, 1, nullptr, &p.x, &p.y, &p.z);
    expect_vec(p, {2, -1, 3}, 0);
    // There is no fixture here to restore the global projection and centre.
    kq_math_resetengine();
}

namespace {

// One square face in the plane y = 0 whose normal points to -y.
class MathFace : public ::testing::Test {
protected:
    // The corner order fixes the normal: edge (2, 0, 0) crossed with edge (0, 0, 2) gives (0, -4,
    // 0). Reversing the order would swap results 1 and 2.
    kq_tobj3dpoint points[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    kq_tobj3dpointface corners[4] = {};
    kq_tobj3dface faces[1] = {};
    kq_tobj3d object = {};

    // The object only points at the fixture's arrays, so a test can damage a face by editing them
    // directly. A face reaches its points through the corner records.
    void SetUp() override
    {
        for (uint32_t k = 0; k < 4; ++k) corners[k].point = k;
        faces[0].nbpointface = 4;
        object.nbpoint = 4, object.pointsrc = points;
        object.nbface = 1, object.face = faces;
        object.nbpointface = 4, object.pointface = corners;
    }

    void TearDown() override { kq_math_resetengine(); }

    // Fills the output with -9 first, so an answer that was not written cannot pass for a real
    // one.
    int cross(Vec a, Vec b, Vec* out)
    {
        *out = {-9, -9, -9};
        return kq_eng3d_projectlinetoface(a.x, a.y, a.z, b.x, b.y, b.z, &out->x, &out->y, &out->z,
                                          &object, 0);
    }
};

}  // namespace

// Result 1 means crossing along the normal, 2 against it and 0 no hit. The output is written even
// for 0: it is the crossing point when the plane is met outside the face, and the start point when
// the plane is not reached or runs parallel.
TEST_F(MathFace, CrossingAlongOrAgainstTheNormal)
{
    struct Case { Vec a, b; int result; Vec written; };
    const Case cases[] = {
        {{0, 1, 0}, {0, -1, 0}, 1, {0, 0, 0}},
        {{0, -1, 0}, {0, 1, 0}, 2, {0, 0, 0}},
        {{3, 1, 0}, {3, -1, 0}, 0, {3, 0, 0}},      // the plane outside the face
        {{0, 1, 0}, {0, 0.5f, 0}, 0, {0, 1, 0}},    // never reaches the plane
        {{1, 1, 0}, {1, -1, 0}, 1, {1, 0, 0}},      // on an edge counts as inside
        {{0, 0, 0}, {0, -1, 0}, 0, {0, 0, 0}},      // starts in the plane
        {{-1, 1, 0}, {1, 1, 0}, 0, {-1, 1, 0}},     // parallel to the face
    };
    for (const Case& c : cases) {
        Vec out;
        EXPECT_EQ(cross(c.a, c.b, &out), c.result) << c.a.x << " " << c.a.y << " " << c.a.z;
        expect_vec(out, c.written);
    }
}

TEST_F(MathFace, WeldingSizeAndPivotMoveTheAnswer)
{
    Vec out;
    // With this size the same crossing no longer counts as a hit, though its point is still
    // written.
    kq_eng3d_mathstate.weldingsize = 2;
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 0);
    expect_vec(out, {0, 0, 0});
    kq_eng3d_mathstate.weldingsize = 0;
    // The face now lies at y = 5, since its points are relative to the object's position.
    object.posy = 5;
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 0);
    expect_vec(out, {0, 1, 0});
    EXPECT_EQ(cross({0, 6, 0}, {0, 4, 0}, &out), 1);
    expect_vec(out, {0, 5, 0});
}

// Each fault is repaired before the next is made, and the last call must hit again, which proves
// that the zeros came from the faults.
TEST_F(MathFace, FacesReferringOutsideTheObjectArePassedOver)
{
    Vec out;
    corners[2].point = 4;  // no such point
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 0);
    corners[2].point = 2;
    faces[0].firstpointface = 1;  // runs past the corner records
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 0);
    faces[0].firstpointface = 0;
    faces[0].nbpointface = 2;  // fewer than three corners
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 0);
    faces[0].nbpointface = 4;
    EXPECT_EQ(cross({0, 1, 0}, {0, -1, 0}, &out), 1);
}
