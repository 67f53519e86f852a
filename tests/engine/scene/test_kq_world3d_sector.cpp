// The sector-by-sector work of worlds: deleting and linking sectors, the sector of a point, what
// the last frame drew, the window and occluder tests, collisions with their hook, and the report.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernel/kq_plugin.h"
#include "engine/scene/kq_world3d_internal.h"
#include "tests/engine/scene/kq_scn3d_view.h"
#include "tests/engine/scene/kq_world3d_fixture.h"

namespace {

// Builds small worlds of cube-shaped sectors and checks what the kq_world3d calls answer about
// them, with bad indices and null worlds among the cases. SetUp gives each test an empty world, an
// identity camera matrix and a 640 by 480 clip window; boxsector and addportal then shape it. The
// visibility tests put a body in sector 1 while the camera is in sector 0, because the camera's
// own sector is exempt from the window test. They write the occluders' projected fields by hand or
// let kq_world3d_updateoccluder fill them. The collision tests insert hooks that read and write
// the callback parameter cells, and delete them before they end.
class KqWorld3dSector : public KqWorld3dTest {
protected:
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        // The base fixture and the view must be ready before the clip limits are written into
        // ptr_teng3d and the world is made. The world goes through use, which pairs its creation
        // with its release.
        KqWorld3dTest::SetUp();
        kq_setview();
        kq_teng3d& e = *ptr_teng3d;
        e.clipxmin = 0, e.clipxmax = 639, e.clipymin = 0, e.clipymax = 479;
        use([this] { world = kq_world3d_new("w"); }, [this] { kq_world3d_free(world); });
        // With the identity matrix the view axes are the world axes, so a body at z = 400 is
        // straight ahead and one at z = -400 is behind.
        world->cameramatrix = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        // No sector holds the camera yet; the tests for which that matters set the index
        // themselves.
        world->currentsector = -1;
    }

    // A sector whose only root is a closed cube of that half size centred at (x, 0, 0).
    int boxsector(const char* name, float x, float half)
    {
        kq_tscn3d* s = kq_scn3d_new();
        kq_scn3d_setname(s, name);
        world3d_insertsectorobj3d(s, x, 0.0f, 0.0f, half);
        kq_scn3d_check(s);
        kq_world3d_insertsector(world, s);
        // The new sector is the last one, so sectors are numbered from 0 in the order of the
        // calls, and the tests rely on those numbers.
        return world->nbsector - 1;
    }

    // Keeps the portals' own order and any duplicates, so a comparison checks which portals are
    // left, how many, and in what sequence.
    std::vector<int> targets(int sector)
    {
        std::vector<int> t;
        for (int p = 0; p < world->sector[sector].nbportal; ++p) t.push_back(world->sector[sector].portal[p].target);
        return t;
    }
};

TEST_F(KqWorld3dSector, PointsFindTheirSectorHintFirstThenFromTheLast)
{
    boxsector("a", 0.0f, 10.0f);
    boxsector("b", 5.0f, 10.0f);
    // (7, 0, 0) is inside both cubes; (20, 0, 0) inside neither but within b's sphere (radius
    // 10 sqrt 3 about x = 5) and outside a's.
    struct Case {
        // Sector to try first. At x = 7 both cubes match, so hint 0 gives 0 and hint 1 gives 1,
        // while -1 and the out-of-range 9 give 1, the last sector. At x = -7 only the first cube
        // (-10 to 10) matches, whatever the hint.
        int hint;
        float x;
        int want;
    } cases[] = {{0, 7, 0}, {1, 7, 1}, {-1, 7, 1}, {-1, -7, 0}, {1, -7, 0},  {-1, 20, 1},
                 {0, 20, -1}, {1, 20, 1}, {-1, 100, -1}, {9, 7, 1}, {-5, -7, 0}, {9, 20, 1}};
    // The x = 20 rows use the bounding spheres: b's reaches 5 + 17.3 = 22.3 and a's only 17.3.
    // Hints -1, 1 and 9 therefore answer 1, but hint 0, a valid sector that does not hold the
    // point, answers -1.
    for (const Case& c : cases)
        EXPECT_EQ(kq_world3d_testsector(world, c.hint, c.x, 0, 0), c.want) << "hint " << c.hint << " x " << c.x;
    EXPECT_EQ(kq_world3d_testsector(nullptr, 0, 0, 0, 0), -1);
}

TEST_F(KqWorld3dSector, RenderedAndLinkedAnswerForEveryIndex)
{
    for (const char* name : {"a", "b", "c"}) boxsector(name, 0.0f, 1.0f);
    addportal(world, 0, 2, 0);
    addportal(world, 1, 0, 0);
    world->sector[1].flags = KQ_WORLD3DSECTOR_DRAWN | KQ_WORLD3DSECTOR_REACHED;
    world->sector[2].flags = KQ_WORLD3DSECTOR_REACHED;
    // Index -1 stands for the world as a whole and answers 2, as does sector 1, which has the
    // drawn flag. Being reached without being drawn counts as 0, and so do indices outside the
    // world other than -1.
    const int rendered[][2] = {{-1, 2}, {0, 0}, {1, 2}, {2, 0}, {3, 0}, {-2, 0}};
    for (const auto& r : rendered) EXPECT_EQ(kq_world3d_issectorrendered(world, r[0]), r[1]) << r[0];
    EXPECT_EQ(kq_world3d_issectorrendered(nullptr, -1), 0);
    // Links run one way: 0 to 2 exists but 2 to 0 does not. A sector is linked to itself, and an
    // index outside the world, like a null world, answers 1, so a caller cannot read 1 as proof of
    // a portal.
    const int linked[][3] = {{0, 2, 1}, {0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {1, 1, 1}, {-1, 2, 1}, {0, 3, 1}};
    for (const auto& l : linked) EXPECT_EQ(kq_world3d_issectorlinked(world, l[0], l[1]), l[2]) << l[0] << "-" << l[1];
    EXPECT_EQ(kq_world3d_issectorlinked(nullptr, 0, 1), 1);
}

TEST_F(KqWorld3dSector, DeletingASectorDropsItsPortalsAndRenumbersTheRest)
{
    for (const char* name : {"a", "b", "c", "d"}) boxsector(name, 0.0f, 1.0f);
    addportal(world, 0, 1, 0);
    addportal(world, 0, 3, 0);
    addportal(world, 0, 1, 0);  // a second portal to the same sector goes too
    addportal(world, 1, 0, 0);
    addportal(world, 3, 2, 0);
    addportal(world, 3, 0, 0);
    // Gives the sector about to be deleted an occluder as well as portals, so its deletion has
    // both to deal with.
    addoccluder(world, 1, KQ_WORLD3DOCCLUDER_SPHERE, {0, 0, 0, 1, 0, 0, 0});
    world->currentsector = 3;
    // Old sectors 2 and 3 become 1 and 2. Sector 0's portals 1, 3, 1 shrink to the single target
    // 2, and old sector 3's targets 2, 0 become 1, 0.
    kq_world3d_deletesector(world, 1);
    ASSERT_EQ(kq_world3d_getnbsector(world), 3);
    EXPECT_STREQ(world->sector[1].scene->name, "c");
    EXPECT_EQ(targets(0), std::vector<int>{2});
    EXPECT_EQ(targets(1), std::vector<int>{});
    EXPECT_EQ(targets(2), (std::vector<int>{1, 0}));
    EXPECT_EQ(world->currentsector, 2) << "the camera's sector moves down with it";
    // This time the camera's sector itself goes, so there is no index to move down and the current
    // sector becomes -1. Sector 0 loses its last portal too.
    kq_world3d_deletesector(world, 2);
    EXPECT_EQ(world->currentsector, -1);
    EXPECT_EQ(targets(0), std::vector<int>{});
    // Two sectors are left, so 2 is the first index past the end. Neither bad index nor a null
    // world may change the count.
    for (int bad : {-1, 2}) kq_world3d_deletesector(world, bad);
    kq_world3d_deletesector(nullptr, 0);
    EXPECT_EQ(kq_world3d_getnbsector(world), 2);
}

TEST_F(KqWorld3dSector, UnlinkRemovesTheFirstPortalToTheTarget)
{
    boxsector("a", 0.0f, 1.0f);
    // Targets are plain numbers here: the world has one sector, yet portals to 4 and 5 can be
    // stored and removed.
    for (int target : {4, 5, 4}) addportal(world, 0, target, 0);
    kq_world3d_unlinksector(&world->sector[0], 4);
    EXPECT_EQ(targets(0), (std::vector<int>{5, 4}));
    // An absent target and a null sector both leave the list as it was, with the second portal to
    // 4 still in place.
    kq_world3d_unlinksector(&world->sector[0], 7);
    kq_world3d_unlinksector(nullptr, 5);
    EXPECT_EQ(targets(0), (std::vector<int>{5, 4}));
}

// A body 400 units ahead of the camera, its screen circle, and occluders placed relative to it.
class KqWorld3dVisibility : public KqWorld3dSector {
protected:
    static constexpr float bodyz = 400.0f, bodyradius = 10.0f;

    void SetUp() override
    {
        // The parent's SetUp creates the world that the lines below fill. Both cubes reach 1000
        // units from the origin, so the body at z = 400 is inside each of them.
        KqWorld3dSector::SetUp();
        boxsector("a", 0.0f, 1000.0f);
        boxsector("b", 0.0f, 1000.0f);
        world->currentsector = 0;
        world->sector[1].flags = KQ_WORLD3DSECTOR_DRAWN;
    }

    // Answers 0 for hidden, 1 for partly visible and 2 for fully visible, for the body moved
    // sideways by x.
    int visible(float x = 0.0f) { return kq_world3d_issphereboxvisible(world, 1, x, 0, bodyz, bodyradius, 10, 10, 10); }

    // An active sphere occluder projected at (x, y) with depth and screen radius.
    void sphereoccluder(float x, float y, float depth, float radius)
    {
        addoccluder(world, 1, KQ_WORLD3DOCCLUDER_SPHERE, {0, 0, depth, 5, 0, 0, 0});
        // The occluder just added is the last of its sector. Its projected fields are then written
        // directly and no update runs afterwards, so these screen values, and not its position,
        // decide the tests.
        auto* o = world3d_occluder(world, 1, kq_world3d_getnboccluder(world, 1) - 1);
        o->state = 1, o->projx = x, o->projy = y, o->projdepth = depth, o->projradius = radius;
    }
};

TEST_F(KqWorld3dVisibility, SectorsNotDrawnAndBodiesOutOfViewAnswerZero)
{
    EXPECT_EQ(visible(), 2) << "no window, no occluder";
    EXPECT_EQ(kq_world3d_issphereboxvisible(world, 1, 0, 0, -400, 10, 10, 10, 10), 0) << "behind the camera";
    // The body spans depths 2 to 22, so part of it lies in front of the near plane and the answer
    // is 1, not 0.
    EXPECT_EQ(kq_world3d_issphereboxvisible(world, 1, 0, 0, 12, 10, 10, 10, 10), 1) << "crossing the near plane";
    // Reached but not drawn: the combined test and both partial tests must answer 0, although the
    // same body scored 2 a moment ago.
    world->sector[1].flags = KQ_WORLD3DSECTOR_REACHED;
    EXPECT_EQ(visible(), 0);
    EXPECT_EQ(kq_world3d_issphereboxsectorvisible(world, 1, 0, 0, bodyz, 10, 10, 10, 10), 0);
    EXPECT_EQ(kq_world3d_issphereboxoccludervisible(world, 1, 0, 0, bodyz, 10, 10, 10, 10), 0);
    for (int bad : {2, -2}) EXPECT_EQ(kq_world3d_issphereboxvisible(world, bad, 0, 0, bodyz, 10, 10, 10, 10), 0);
    // Index -1 ties the body to no sector, so the missing drawn flag of sector 1 does not matter;
    // -2 and 2 are plain bad indices.
    EXPECT_EQ(kq_world3d_issphereboxvisible(world, -1, 0, 0, bodyz, 10, 10, 10, 10), 2);
    EXPECT_EQ(kq_world3d_issphereboxvisible(nullptr, -1, 0, 0, bodyz, 10, 10, 10, 10), 0);
}

TEST_F(KqWorld3dVisibility, TheWindowCullsBodiesOutsideItsScreenCircle)
{
    kq_tworld3dsector& s = world->sector[1];
    // The window lies at the body's depth, so both circles scale alike and world units can be
    // compared. The body, of radius 10, spans 30 to 50 when centred at 40, across the edge at 40,
    // and at 200 it is far outside.
    s.windowx = 0, s.windowy = 0, s.windowz = bodyz, s.windowradius = 40.0f;
    EXPECT_EQ(visible(0.0f), 2) << "wholly inside";
    EXPECT_EQ(visible(40.0f), 1) << "across the edge";
    EXPECT_EQ(visible(200.0f), 0) << "outside";
    world->currentsector = 1;
    EXPECT_EQ(visible(200.0f), 2) << "the camera's own sector is never culled by its window";
}

TEST_F(KqWorld3dVisibility, OccludersHideWhatLiesWhollyBehindThem)
{
    float px = 0, py = 0, depth = bodyz, pr = bodyradius;
    // The call works in place: the variables go in as the body's position and radius and come back
    // as its screen circle, from which the occluders below are laid out.
    kq_eng3d_getspherevisibilitymax(0, 0, 0, &world->cameramatrix, &px, &py, &depth, &pr);
    sphereoccluder(px, py, 100.0f, 3.0f * pr);
    EXPECT_EQ(visible(), 0) << "circle wholly inside the occluder's";
    // The centres are now 3 pr apart with radii 3 pr and pr. That is less than the sum, 4 pr, so
    // the circles overlap, but more than the difference, 2 pr, so neither holds the other. At 10
    // pr they no longer touch.
    world3d_occluder(world, 1, 0)->projx = px + 3.0f * pr;
    EXPECT_EQ(visible(), 1) << "overlapping only";
    world3d_occluder(world, 1, 0)->projx = px + 10.0f * pr;
    EXPECT_EQ(visible(), 2) << "apart";
    world3d_occluder(world, 1, 0)->projx = px;
    world3d_occluder(world, 1, 0)->projdepth = bodyz + 100.0f;
    EXPECT_EQ(visible(), 2) << "behind the body";
    // Back to a depth that hid the body, so that the cleared state alone explains the answer on
    // the next check.
    world3d_occluder(world, 1, 0)->projdepth = 100.0f;
    world3d_occluder(world, 1, 0)->state = 0;
    EXPECT_EQ(visible(), 2) << "inactive this frame";
}

TEST_F(KqWorld3dVisibility, BoxOccludersHideBodiesWhoseCircleTheyContain)
{
    float px = 0, py = 0, depth = bodyz, pr = bodyradius;
    kq_eng3d_getspherevisibilitymax(0, 0, 0, &world->cameramatrix, &px, &py, &depth, &pr);
    addoccluder(world, 1, KQ_WORLD3DOCCLUDER_BOX, {0, 0, 100, 5, 5, 5, 5});
    auto* o = world3d_occluder(world, 1, 0);
    // The whole depth range lies in front of the body at 400, so only the screen rectangle varies
    // between the cases.
    o->state = 1, o->projdepthmin = 90.0f, o->projdepthmax = 110.0f;
    struct Case {
        float xmin, xmax, ymin, ymax;
        int want;
    } cases[] = {
        {px - 2 * pr, px + 2 * pr, py - 2 * pr, py + 2 * pr, 0},    // contains the circle
        {px - 2 * pr, px + 2 * pr, py - 2 * pr, py, 1},             // the upper half
        {px - 2 * pr, px + 2 * pr, py - pr / 2, py + pr / 2, 2},    // a bar across: skipped
        {px + 4 * pr, px + 8 * pr, py - 2 * pr, py + 2 * pr, 2},    // beside it
    };
    for (const Case& c : cases) {
        // The bar case shows that crossing the circle is not enough: it covers the centre but
        // leaves both top and bottom free, and the body still counts as fully visible.
        o->projxmin = c.xmin, o->projxmax = c.xmax, o->projymin = c.ymin, o->projymax = c.ymax;
        EXPECT_EQ(visible(), c.want) << c.xmin - px << " " << c.ymin - py;
    }
}

TEST_F(KqWorld3dVisibility, SphereOccludersPlacedInTheSectorHideWhatTheyCover)
{
    // Occluders on the axis, projected by the frame's update, and bodies at depth 400. The last
    // body, a rod along the view 67.5 off the axis, lies 43 pixels across and down from the
    // occluder's centre: its box, deep but narrow on screen, lies in the corner of the square round
    // the occluder's circle (radius 51.2 pixels), outside the circle.
    struct Case {
        float z, radius;                           // occluder
        float x, bodyradius, bodyside, bodydepth;  // body
        int want;
        const char* what;
    } cases[] = {
        {100, 20, 0, 10, 10, 10, 0, "its circle holds the body's"},
        {100, 2, 0, 10, 10, 10, 1, "smaller than the body's circle and box"},
        {100, 2, 0, 10, 1, 1, 0, "smaller than the body's circle, holding its box"},
        {100, 20, 200, 10, 10, 10, 2, "beside the body on screen"},
        {5, 20, 0, 10, 10, 10, 2, "crossing the near plane"},
        {395, 20, 0, 10, 10, 10, 2, "the body is not wholly behind it"},
        {100, 20, 67.5f, 31, 3, 30, 1, "the body's box beside its circle, within its square"},
    };
    // One zeroed occluder serves every case; each round moves and resizes it, and the update must
    // run again before the projection matches.
    addoccluder(world, 1, KQ_WORLD3DOCCLUDER_SPHERE, {});
    kq_tworld3doccluder* o = world3d_occluder(world, 1, 0);
    for (const Case& c : cases) {
        o->posz = c.z, o->radius = c.radius;
        kq_world3d_updateoccluder(world, 1);
        // Active in every case, the one crossing the near plane included, so an answer of 2 comes
        // from the visibility test and not from a switched-off occluder.
        ASSERT_EQ(o->state, 1u) << c.what;
        // x is passed for y too, which moves the body diagonally. In the rod's case 43 pixels each
        // way is about 61 from the centre, beyond the radius of 51.2, although each offset alone
        // is within it.
        EXPECT_EQ(kq_world3d_issphereboxvisible(world, 1, c.x, c.x, bodyz, c.bodyradius, c.bodyside, c.bodyside,
                                                c.bodydepth),
                  c.want)
            << c.what;
    }
}

int hookcalls = 0;
int hookcollision(kq_tgelcontainer*, kq_tplugin*)
{
    ++hookcalls;
    // Cells 9 to 11 carry pointers to the normal's components, so the hook answers by writing
    // through them.
    for (unsigned c = 9; c < 12; ++c) *static_cast<float*>(kq_plugin_callbackgetvoidparameter(c)) = 0.5f;
    // Cell 5 is the radius, which lets the test choose the hook's answer: a radius of 2 makes it
    // report a hit.
    return kq_plugin_callbackgetfloatparameter(5) == 2.0f ? 1 : 0;
}

TEST_F(KqWorld3dSector, CollisionsTestTheLinkedSectorsAndTheHook)
{
    // Sector 0 spans x -10..10, sector 1 x 10..30 with a wall across it at x = 25 (normal -x).
    boxsector("a", 0.0f, 10.0f);
    boxsector("b", 20.0f, 10.0f);
    kq_tscn3d* s1 = world->sector[1].scene;
    kq_scn3d_insertobj3d(s1, "wall", 25.0f, 0.0f, 0.0f);
    // addface works on the fixture's scene member, so that is pointed at sector 1's scene for one
    // call and then put back.
    kq_tscn3d* own = scene;
    scene = s1;
    addface(s1->nbobj3d - 1, 0, 0, {{0, -10, -10}, {0, -10, 10}, {0, 10, 10}, {0, 10, -10}});
    scene = own;
    kq_tobj3d* wall = &s1->obj3d[s1->nbobj3d - 1];
    // Matches the mask 1 passed to the collision calls below.
    wall->collisionid = 1;
    kq_obj3d_makesphere(wall);
    float end[3] = {40, 0, 0}, normal[3] = {7, 7, 7};
    auto cylinder = [&] {
        // The call moves the end to where the cylinder stopped, so each run must start again from
        // (40, 0, 0).
        end[0] = 40, end[1] = end[2] = 0;
        return kq_world3d_testcol3dcylinder(world, 1, 0, 0, 0, 1.0f, end, end + 1, end + 2, normal, normal + 1,
                                            normal + 2);
    };
    EXPECT_EQ(cylinder(), 0) << "sector 1 is not linked to sector 0";
    // The normal began as 7, 7, 7, so a zero shows that a miss clears it.
    EXPECT_EQ(normal[0], 0.0f);
    addportal(world, 0, 1, 0);
    *ptr_teng3dcol3dinfo = {};
    ASSERT_NE(cylinder(), 0);
    EXPECT_LT(end[0], 25.0f);
    EXPECT_GT(end[0], 20.0f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 1);
    EXPECT_FLOAT_EQ(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f);

    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_world3d_testcol3dcylindercb", hookcollision);
    hookcalls = 0;
    // Without the portal the wall is out of reach again, so a non-zero result can only come from
    // the hook.
    kq_world3d_unlinksector(&world->sector[0], 1);
    EXPECT_NE(kq_world3d_testcol3dcylinder(world, 1, 0, 0, 0, 2.0f, end, end + 1, end + 2, normal, normal + 1,
                                           normal + 2),
              0)
        << "the hook's hit counts when the world finds nothing";
    EXPECT_EQ(hookcalls, 1);
    EXPECT_EQ(normal[0], 0.5f);
    kq_plugin_callbackdelete(hook);

    float pos[3] = {7, 7, 7};
    EXPECT_EQ(kq_world3d_testcol3dsphere(nullptr, 1, 1, 2, 3, 1, pos, pos + 1, pos + 2, normal, normal + 1,
                                         normal + 2),
              0);
    EXPECT_EQ(pos[1], 2.0f) << "the position is the centre even for a null world";
    addportal(world, 0, 1, 0);
    // The sphere spans 22.5 to 26.5 and so cuts the wall at 25. Its centre must end at 25 - 2 = 23
    // or less, give or take rounding.
    EXPECT_NE(kq_world3d_testcol3dsphere(world, 1, 24.5f, 0, 0, 2.0f, pos, pos + 1, pos + 2, normal, normal + 1,
                                         normal + 2),
              0);
    EXPECT_LE(pos[0], 23.0f + 1e-4f) << "pushed out of the wall";
}

// What a collision hook was handed, the end it found through its cells 6 to 8, and the end it
// sets through them.
struct HookCells {
    void* world;
    int mask;
    float x, y, z, radius;
    float* end[3];
    // Copies of the values, since the hook overwrites what the end pointers refer to.
    float endin[3];
    float* normal[3];
};
HookCells hookcells;
constexpr float hookend[3] = {1.5f, -2.5f, 3.5f};

int hookrecord(kq_tgelcontainer*, kq_tplugin*)
{
    HookCells& h = hookcells;
    h.world = kq_plugin_callbackgetvoidparameter(0);
    h.mask = kq_plugin_callbackgetintparameter(1);
    h.x = kq_plugin_callbackgetfloatparameter(2), h.y = kq_plugin_callbackgetfloatparameter(3);
    h.z = kq_plugin_callbackgetfloatparameter(4), h.radius = kq_plugin_callbackgetfloatparameter(5);
    for (unsigned c = 0; c < 3; ++c) {
        h.end[c] = static_cast<float*>(kq_plugin_callbackgetvoidparameter(6 + c));
        h.normal[c] = static_cast<float*>(kq_plugin_callbackgetvoidparameter(9 + c));
        // The read must come before the write on the next line, or the incoming end would be lost.
        h.endin[c] = *h.end[c];
        *h.end[c] = hookend[c];
    }
    // Reports no hit. The end it wrote must still reach the caller, which the test checks next to
    // a result of 0.
    return 0;
}

TEST_F(KqWorld3dSector, TheCollisionHooksGetTheEndOrPositionToCorrect)
{
    // A world without sectors: only the hook moves the end. The cylinder's end comes in as the
    // caller set it, the sphere's position as the sphere's centre.
    using Test = int (*)(kq_tworld3d*, int, float, float, float, float, float*, float*, float*, float*, float*, float*);
    struct Case {
        const char* hook;
        Test test;
        std::vector<float> endin;
    } cases[] = {{"kq_world3d_testcol3dcylindercb", kq_world3d_testcol3dcylinder, {40, 41, 42}},
                 {"kq_world3d_testcol3dspherecb", kq_world3d_testcol3dsphere, {4, 5, 6}}};
    for (const Case& c : cases) {
        kq_tplugincallback* hook = kq_plugin_callbackinsert(c.hook, hookrecord);
        hookcells = {};
        float end[3] = {40, 41, 42}, normal[3] = {};
        EXPECT_EQ(c.test(world, 6, 4, 5, 6, 2.5f, end, end + 1, end + 2, normal, normal + 1, normal + 2), 0);
        const HookCells& h = hookcells;
        EXPECT_EQ(h.world, world) << c.hook;
        EXPECT_EQ(h.mask, 6) << c.hook;
        EXPECT_EQ((std::vector<float>{h.x, h.y, h.z, h.radius}), (std::vector<float>{4, 5, 6, 2.5f})) << c.hook;
        EXPECT_EQ(std::vector<float>(h.endin, h.endin + 3), c.endin) << c.hook;
        for (int k = 0; k < 3; ++k) {
            // The cells must hold the addresses of the caller's own variables, not of copies; for
            // the normal only a non-null pointer is required.
            EXPECT_EQ(h.end[k], &end[k]) << c.hook << " cell " << 6 + k;
            EXPECT_EQ(end[k], hookend[k]) << c.hook << " cell " << 6 + k;
            EXPECT_NE(h.normal[k], nullptr) << c.hook << " cell " << 9 + k;
        }
        kq_plugin_callbackdelete(hook);
    }
}

TEST_F(KqWorld3dSector, StatusListsTotalsAndEverySectorsLinks)
{
    boxsector("hall", 0.0f, 1.0f);
    boxsector("cellar", 0.0f, 1.0f);
    addportal(world, 0, 1, 0);
    addportal(world, 1, 0, 0);
    addportal(world, 1, 5, 3);
    std::vector<std::string> lines;
    for (const auto& row : consolerows([&] { kq_world3d_printstatus(world); })) lines.push_back(row.first);
    // Each cube adds 6 faces, 12 triangles and 8 vertices, and the totals cover both. A link
    // prints addportal's last argument, then the target: 3/5 is listed although no sector 5
    // exists.
    const std::vector<std::string> want = {
        "World3d status", "--------------", "World3d name:w", "Nb textures:1", "Total objects:2", "Total faces:12",
        "Total triangles:24", "Total vertexs:16", "Nb sector:2", "  world3dsector 0 hall link: 0/1 ",
        "  world3dsector 1 cellar link: 0/0 3/5 "};
    EXPECT_EQ(lines, want);
    lines.clear();
    for (const auto& row : consolerows([] { kq_world3d_printstatus(nullptr); })) lines.push_back(row.first);
    EXPECT_EQ(lines, std::vector<std::string>{"No world3d in memory"});
}

} // namespace
