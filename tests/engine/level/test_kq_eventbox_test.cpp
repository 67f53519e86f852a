// Event-box tests: the trigger test of a movement by its step rule, the moving body clipped by the
// faces and pushed out, the standing sphere pushed off edges and faces, sphere-shaped boxes, turned
// boxes, and what the engine's last-collision record keeps.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_eventbox.h"
#include "tests/engine/level/kq_level_fixture.h"

namespace {

using Vec = std::array<float, 3>;

class KqEventboxTest : public KqLevelTest {
protected:
    std::vector<kq_teventbox*> boxes;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        use([] {}, [this] {
            for (kq_teventbox* b : boxes) kq_eventbox_free(b);
        });
    }

    // An enabled box at the centre with those half sizes, angles and collision id.
    kq_teventbox* box(Vec centre, Vec half, int id, std::array<int, 3> ang = {0, 0, 0})
    {
        kq_teventbox* b = kq_eventbox_new();
        boxes.push_back(b);
        kq_eventbox_setfirstpos(b, centre[0], centre[1], centre[2]);
        kq_eventbox_setsize(b, half[0], half[1], half[2]);
        kq_eventbox_setang(b, ang[0], ang[1], ang[2]);
        kq_eventbox_setcollisionid(b, id);
        kq_eventbox_enable(b);
        b->currentsector = 3;
        return b;
    }

    kq_teventbox* sphere(Vec centre, float radius, int id)
    {
        kq_teventbox* b = box(centre, {1, 1, 1}, id);
        kq_eventbox_settype(b, KQ_EVENTBOX_SPHERE);
        kq_eventbox_setradius(b, radius);
        return b;
    }

    struct Moved {
        int hit;
        Vec end, normal;
    };

    static Moved cylinder(kq_teventbox* b, Vec s, Vec e, float r, int mask = 1)
    {
        Moved m{};
        m.end = e;
        m.hit = kq_eventbox_testcol3dcylinder(b, mask, s[0], s[1], s[2], r, &m.end[0], &m.end[1], &m.end[2],
                                              &m.normal[0], &m.normal[1], &m.normal[2]);
        return m;
    }

    static Moved push(kq_teventbox* b, Vec p, float r, int mask = 1)
    {
        Moved m{};
        m.hit = kq_eventbox_testcol3dsphere(b, mask, p[0], p[1], p[2], r, &m.end[0], &m.end[1], &m.end[2],
                                            &m.normal[0], &m.normal[1], &m.normal[2]);
        return m;
    }

    static void expectnear(Vec actual, Vec expected, const char* what)
    {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " axis " << i;
    }
};

TEST_F(KqEventboxTest, TheTriggerTestFollowsItsStepRule)
{
    kq_teventbox* b = box({0, 0, 0}, {100, 100, 100}, 0);
    const struct {
        int steps;
        Vec p1, p2;
        int hit;
    } cases[] = {
        {-1, {0, 0, 0}, {300, 0, 0}, 0},       // the end alone decides
        {-1, {300, 0, 0}, {50, 0, 0}, 1},
        {0, {0, 0, 0}, {300, 0, 0}, 1},        // the start or the end
        {0, {-150, 0, 0}, {150, 0, 0}, 0},     // passing through counts only with samples
        {3, {-150, 0, 0}, {150, 0, 0}, 1},     // samples at -75, 0, 75: all inside
        {2, {-150, 0, 0}, {150, 0, 0}, 1},     // -50, 50
        {3, {-250, 0, 0}, {250, 0, 0}, 0},     // -125 lies outside
        {3, {-180, 0, 0}, {180, 0, 0}, 1},     // -90, 0, 90: quarters, not thirds
        {3, {-130, 0, 0}, {230, 0, 0}, 0},     // -40, 50, 140
        {1, {-180, 0, 0}, {180, 0, 0}, 1},
        {-1, {0, 0, 0}, {100, 100, 100}, 1},   // the bounds belong to the box
        {0, {0, 400, 0}, {400, 400, 0}, 0},    // beyond the bounding radius
    };
    for (const auto& c : cases)
        EXPECT_EQ(kq_eventbox_test(b, c.steps, c.p1[0], c.p1[1], c.p1[2], c.p2[0], c.p2[1], c.p2[2]), c.hit)
            << c.steps << " from " << c.p1[0] << " to " << c.p2[0];
}

TEST_F(KqEventboxTest, OnlyEnabledTriggersOfKnownShapesAnswer)
{
    kq_teventbox* s = sphere({0, 0, 0}, 50, 0);
    EXPECT_EQ(kq_eventbox_test(s, 0, -100, 50, 0, 100, 50, 0), 1) << "nearest distance equal to the radius";
    EXPECT_EQ(kq_eventbox_test(s, 0, -100, 50.01f, 0, 100, 50.01f, 0), 0);
    kq_teventbox* solid = box({0, 0, 0}, {100, 100, 100}, 1);
    EXPECT_EQ(kq_eventbox_test(solid, 0, 0, 0, 0, 0, 0, 0), 0);
    kq_teventbox* off = box({0, 0, 0}, {100, 100, 100}, 0);
    kq_eventbox_disable(off);
    EXPECT_EQ(kq_eventbox_test(off, 0, 0, 0, 0, 0, 0, 0), 0);
    kq_teventbox* odd = box({0, 0, 0}, {100, 100, 100}, 0);
    kq_eventbox_settype(odd, 2);
    EXPECT_EQ(kq_eventbox_test(odd, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(kq_eventbox_test(nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
    // A turned box: long along its own x, which the quarter turn about y lays along z.
    kq_teventbox* turned = box({0, 0, 0}, {100, 10, 10}, 0, {0, 2048, 0});
    EXPECT_EQ(kq_eventbox_test(turned, -1, 0, 0, 0, 0, 0, 90), 1);
    EXPECT_EQ(kq_eventbox_test(turned, -1, 0, 0, 0, 90, 0, 0), 0);
}

TEST_F(KqEventboxTest, AMovingBodyStopsAtTheFaceItCrossesAndIsPushedOut)
{
    *ptr_teng3dcol3dinfo = {};
    ptr_teng3dcol3dinfo->eventbox = 77, ptr_teng3dcol3dinfo->actor = 88;
    kq_teventbox* b = box({0, 0, 0}, {100, 100, 100}, 1);
    Moved m = cylinder(b, {-300, 0, 0}, {0, 0, 0}, 10);
    EXPECT_EQ(m.hit, 1);
    expectnear(m.end, {-110, 0, 0}, "entering through x min");
    expectnear(m.normal, {-1, 0, 0}, "its normal");
    const kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.sector, 3);
    EXPECT_EQ(info.eventbox, 77) << "the level fills the index";
    EXPECT_EQ(info.actor, 88);
    expectnear({info.normx, info.normy, info.normz}, {-1, 0, 0}, "the record's normal");

    // Turned a quarter about y, the box's x-min face looks along -z.
    kq_teventbox* turned = box({0, 0, 0}, {100, 100, 100}, 1, {0, 2048, 0});
    m = cylinder(turned, {0, 0, -300}, {0, 0, 0}, 10);
    EXPECT_EQ(m.hit, 1);
    expectnear(m.end, {0, 0, -110}, "turned end");
    expectnear(m.normal, {0, 0, -1}, "turned normal");

    // Starting inside, the face it leaves through counts.
    m = cylinder(b, {0, 0, 0}, {300, 0, 0}, 10);
    EXPECT_EQ(m.hit, 1);
    expectnear(m.end, {110, 0, 0}, "leaving through x max");

    // No face crossed, but the end lies near an edge: pushed off it without counting.
    m = cylinder(b, {200, 0, 200}, {105, 0, 105}, 10);
    EXPECT_EQ(m.hit, 0);
    const float off = 100 + 10 / std::sqrt(2.0f);
    expectnear(m.end, {off, 0, off}, "pushed off the edge");
    expectnear(m.normal, {0, -1, 0}, "the normal of no hit");
}

TEST_F(KqEventboxTest, MasksAndShapesDecideWhatACollisionTestTakes)
{
    kq_teventbox* trigger = box({0, 0, 0}, {100, 100, 100}, 0);
    Moved m = push(trigger, {104, 0, 0}, 10, -1);
    EXPECT_EQ(m.hit, 0);
    expectnear(m.end, {104, 0, 0}, "the centre comes back");
    expectnear(m.normal, {0, -1, 0}, "normal");
    kq_teventbox* other = box({0, 0, 0}, {100, 100, 100}, 2);
    EXPECT_EQ(push(other, {104, 0, 0}, 10, 1).hit, 0);
    m = cylinder(other, {-300, 0, 0}, {0, 0, 0}, 10, 5);
    EXPECT_EQ(m.hit, 0);
    expectnear(m.end, {0, 0, 0}, "the end untouched");
    EXPECT_EQ(cylinder(other, {-300, 0, 0}, {0, 0, 0}, 10, 2).hit, 1);
    EXPECT_EQ(cylinder(other, {-300, 0, 0}, {-250, 0, 0}, 10, 2).hit, 0) << "beyond the bounding distance";
}

TEST_F(KqEventboxTest, ASphereIsPushedOffTheNearestFaceOrEdge)
{
    *ptr_teng3dcol3dinfo = {};
    kq_teventbox* b = box({0, 0, 0}, {100, 100, 100}, 1);
    Moved m = push(b, {104, 0, 0}, 10);
    EXPECT_EQ(m.hit, 1);
    EXPECT_EQ(m.end, (Vec{110, 0, 0}));
    EXPECT_EQ(m.normal, (Vec{1, 0, 0}));
    const kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    EXPECT_EQ((Vec{info.posx, info.posy, info.posz}), (Vec{100, 0, 0})) << "the contact point";
    EXPECT_EQ(info.type, 2);

    // Near a corner edge from outside: pushed radially off the edge.
    m = push(b, {105, 0, 105}, 10);
    EXPECT_EQ(m.hit, 1);
    const float off = 100 + 10 / std::sqrt(2.0f);
    expectnear(m.end, {off, 0, off}, "off the edge");

    // Deep inside a large box nothing is near enough.
    kq_teventbox* large = box({0, 0, 0}, {500, 500, 500}, 1);
    m = push(large, {10, 20, 30}, 10);
    EXPECT_EQ(m.hit, 0);
    EXPECT_EQ(m.end, (Vec{10, 20, 30}));

    // A box turned about two axes: the push is made and undone in the same frame.
    const std::array<int, 3> ang = {1024, 2048, 0};
    kq_teventbox* turned = box({50, 60, 70}, {100, 100, 100}, 1, ang);
    Vec local = {104, 0, 0}, world, pushed;
    kq_eng3d_rotatepoint3d(local[0], local[1], local[2], ang[0], ang[1], ang[2], &world[0], &world[1], &world[2]);
    kq_eng3d_rotatepoint3d(110, 0, 0, ang[0], ang[1], ang[2], &pushed[0], &pushed[1], &pushed[2]);
    m = push(turned, {50 + world[0], 60 + world[1], 70 + world[2]}, 10);
    EXPECT_EQ(m.hit, 1);
    expectnear(m.end, {50 + pushed[0], 60 + pushed[1], 70 + pushed[2]}, "turned push");
}

TEST_F(KqEventboxTest, SphereShapedBoxesPushRadially)
{
    *ptr_teng3dcol3dinfo = {};
    kq_teventbox* s = sphere({10, 20, 30}, 50, 1);
    Moved m = push(s, {10, 20, 30}, 5);
    EXPECT_EQ(m.hit, 1);
    EXPECT_EQ(m.end, (Vec{65, 20, 30})) << "a centre on the sphere's goes along +x";
    m = cylinder(s, {10, 20, -70}, {10, 20, 130}, 5);
    EXPECT_EQ(m.hit, 1);
    EXPECT_EQ(m.end, (Vec{65, 20, 30}));
    EXPECT_EQ(m.normal, (Vec{1, 0, 0}));
    const kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
    EXPECT_EQ((Vec{info.posx, info.posy, info.posz}), (Vec{60, 20, 30})) << "the point on the sphere";
    m = push(s, {10, 20 - 54, 30}, 5);
    EXPECT_EQ(m.hit, 1);
    expectnear(m.end, {10, 20 - 55, 30}, "pushed up to the two radii");
    EXPECT_EQ(push(s, {10, 20 - 56, 30}, 5).hit, 0);
}

} // namespace
