// Collision queries on hand-placed square walls (20 units wide, normal +z, single-sided unless
// marked), each test run on the stored points, on camera-space points equal to them and through
// an octree of the objects; and the octree walks against a brute-force test on a large mesh.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_profile.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_scn3d_collisionref.h"
#include "tests/support/kq_scn3d_sectoroctree.h"
#include "tests/support/kq_zadasm.h"

namespace {

using KqCol3dTest = int (*)(kq_tscn3d*, uint32_t, float, float, float, float, float*, float*, float*, int32_t*,
                            int32_t*, float*, float*, float*);

// Where a test's objects come from: the stored points, the camera-space points, a sector octree.
enum class Way { src, dst, portal };

// Holds both the inputs and the results of a query. run fills it by position, so the field order
// matters. Values a test leaves alone stay visible after a miss.
struct Outcome {
    int hit;
    float end[3];
    int32_t obj3d, face;
    float normal[3];
};

// Shared fixture for the collision tests. A test adds its walls, calls finish once they are all in
// place, then queries. Geometry added after finish is not in the camera-space points that the dst
// tests read.
class KqScn3dCollision : public KqScn3dEditTest {
protected:
    // Owned by the fixture: finish replaces it and TearDown frees it. It is null before finish.
    kq_toctree* sector = nullptr;

    void TearDown() override
    {
        if (sector != nullptr) kq_octree_free(sector);
        KqScn3dEditTest::TearDown();
    }

    // A wall of one face at height z, its collision id and face flags.
    int addwall(float z, uint32_t id = 1, uint32_t faceflags = 0, float x = 0.0f)
    {
        // The object count makes each name different: the first wall is wall0, the next wall1. The
        // new object is then taken as the last in the scene.
        kq_scn3d_insertobj3d(scene, ("wall" + std::to_string(scene->nbobj3d)).c_str(), x, 0.0f, z);
        const int index = scene->nbobj3d - 1;
        // The corners are relative to the object's position and run counter-clockwise seen from
        // +z, which is what points the normal to +z. Reversing them would turn the single-sided
        // front around.
        addface(index, 0, 0, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
        obj(index)->face[0].flags |= faceflags;
        obj(index)->collisionid = id;
        // The sphere comes after the face because it is made from the object's points.
        kq_obj3d_makesphere(obj(index));
        return index;
    }

    // Camera-space points, position and sphere equal to the stored ones; the sector octree.
    void finish()
    {
        // No rotation is applied: camera space here is the stored point plus the position, so a
        // wall at z -5 with local z 0 gets points at -5. This lets src and dst share one set of
        // expected values.
        for (int i = 0; i < scene->nbobj3d; ++i) {
            kq_tobj3d* o = obj(i);
            for (int p = 0; p < o->nbpoint; ++p)
                o->pointdst3d[p] = {o->pointsrc[p].x + o->posx, o->pointsrc[p].y + o->posy, o->pointsrc[p].z + o->posz};
            o->posdstx = o->posx, o->posdsty = o->posy, o->posdstz = o->posz;
            // The sphere centre is copied without adding the position, unlike the points; the
            // position has its own dst fields above.
            o->spheredstx = o->spherex, o->spheredsty = o->spherey, o->spheredstz = o->spherez;
        }
        // A second call to finish must release the earlier tree before the pointer is overwritten.
        if (sector != nullptr) kq_octree_free(sector);
        sector = kq_sectoroctree(scene, 1.0f);  // null for a single object: the portal tests fall back
    }

    // One test with the end position and indices given (the normal starts at 7, 7, 7).
    Outcome run(bool sphere, Way way, uint32_t mask, KqPoint start, float radius, KqPoint end = {},
                int32_t object = -1, int32_t face = -1)
    {
        // An object index of -1 leaves the search open to the whole scene. The starting normal is
        // not of unit length, so it cannot be mistaken for one a test wrote.
        Outcome o{0, {end.x, end.y, end.z}, object, face, {7, 7, 7}};
        float* e = o.end;
        float* n = o.normal;
        if (way == Way::portal) {
            // The portal tests take the octree as an extra argument, so they do not fit
            // KqCol3dTest and need their own call. Both read the stored points.
            const auto test = sphere ? kq_scn3d_portaltestcol3dspheresrc : kq_scn3d_portaltestcol3dcylindersrc;
            o.hit = test(scene, sector, mask, start.x, start.y, start.z, radius, e, e + 1, e + 2, &o.obj3d, &o.face, n,
                         n + 1, n + 2);
        } else {
            // Indexed by shape, then by point set: a sphere on camera-space points picks
            // tests[1][1], a cylinder on stored points tests[0][0].
            const KqCol3dTest tests[2][2] = {{kq_scn3d_testcol3dcylindersrc, kq_scn3d_testcol3dcylinderdst},
                                             {kq_scn3d_testcol3dspheresrc, kq_scn3d_testcol3dspheredst}};
            o.hit = tests[sphere][way == Way::dst](scene, mask, start.x, start.y, start.z, radius, e, e + 1, e + 2,
                                                   &o.obj3d, &o.face, n, n + 1, n + 2);
        }
        return o;
    }

    // The end is both input and output: the test gets the wanted end and replaces it with the
    // stopping position on a hit. Giving object and face limits the query to that one face.
    Outcome cylinder(Way way, uint32_t mask, KqPoint start, KqPoint end, float radius, int32_t object = -1,
                     int32_t face = -1)
    {
        return run(false, way, mask, start, radius, end, object, face);
    }
    // No end is passed, so it starts at zero, and the test writes the resulting centre there, even
    // when nothing is overlapped.
    Outcome sphere(Way way, uint32_t mask, KqPoint centre, float radius) { return run(true, way, mask, centre, radius); }
};

constexpr Way kWays[] = {Way::src, Way::dst, Way::portal};

// Reads three floats in a row from got. Callers also pass the address of a record's posx or normx,
// so the y and z fields must follow directly after.
void expectvec(const float* got, KqPoint want, const char* what, int way)
{
    EXPECT_NEAR(got[0], want.x, 1e-5f) << what << " x, way " << way;
    EXPECT_NEAR(got[1], want.y, 1e-5f) << what << " y, way " << way;
    EXPECT_NEAR(got[2], want.z, 1e-5f) << what << " z, way " << way;
}

TEST_F(KqScn3dCollision, CylinderStopsAtTheNearerOfTwoWalls)
{
    // The far wall is inserted first and gets the lower index, so a test that returned the first
    // wall it met, instead of the nearest, would fail.
    const int far = addwall(-5.0f), near = addwall(0.0f);
    finish();
    ASSERT_NE(sector, nullptr);
    for (Way way : kWays) {
        *ptr_teng3dcol3dinfo = {1, 11, 12, 13, -1, -1, 0, 0, 0, 0, 0, 0};
        const Outcome o = cylinder(way, 1, {0.3f, 0.2f, 10}, {0.3f, 0.2f, -10}, 0.5f);
        const int w = static_cast<int>(way);
        EXPECT_EQ(o.hit, 1) << w;
        EXPECT_EQ(o.obj3d, near) << w;
        EXPECT_EQ(o.face, 0) << w;
        expectvec(o.end, {0.3f, 0.2f, 0.5f}, "end a radius in front", w);
        expectvec(o.normal, {0, 0, 1}, "normal", w);
        const kq_teng3dcol3dinfo& info = *ptr_teng3dcol3dinfo;
        EXPECT_EQ(info.type, 5);
        // Packs three fields into one comparison, 1100 + 120 + 13 = 1233. A hit rewrites the type,
        // object, position and normal but must keep these.
        EXPECT_EQ(info.actor * 100 + info.eventbox * 10 + info.sector, 11 * 100 + 12 * 10 + 13) << "left as they were";
        EXPECT_EQ(info.obj3d, near);
        // The record holds the point on the wall, z 0, while the returned end stays a radius away
        // at z 0.5.
        expectvec(&info.posx, {0.3f, 0.2f, 0}, "contact", w);
        expectvec(&info.normx, {0, 0, 1}, "recorded normal", w);
    }
    // Only the far wall given: it alone is tested.
    const Outcome given = cylinder(Way::src, 1, {0.3f, 0.2f, 10}, {0.3f, 0.2f, -10}, 0, far, 0);
    // The near wall at z 0 lies across this path too, yet the query runs on to z -5 because only
    // the given face counts.
    EXPECT_EQ(given.obj3d, far);
    EXPECT_EQ(given.end[2], -5.0f);
}

TEST_F(KqScn3dCollision, RadiusZeroStopsOnTheCrossingAndARadiusReachesSomeEdges)
{
    addwall(0.0f);
    finish();
    struct Case {
        float x, radius;
        int hit;
    };
    // A square is two fan triangles; only an edge of a triangle whose first two edges agree about
    // the crossing counts: the left edge (x = -10) does, the right one (x = 10) does not.
    const Case cases[] = {{-3.25f, 0.0f, 1}, {-10.2f, 0.0f, 0}, {-10.2f, 0.1f, 0},
                          {-10.2f, 0.5f, 1}, {10.2f, 0.5f, 0},  {-10.6f, 0.5f, 0}};
    // At x -10.2 the path is 0.2 outside the left edge: radius 0.1 falls short and 0.5 reaches. At
    // -10.6 the gap of 0.6 is too wide even for 0.5.
    for (Way way : kWays)
        for (const Case& c : cases) {
            const Outcome o = cylinder(way, 1, {c.x, 1.5f, 8}, {c.x, 1.5f, -8}, c.radius);
            EXPECT_EQ(o.hit, c.hit) << c.x << " radius " << c.radius;
            if (c.hit == 0) {
                EXPECT_EQ(o.end[2], -8.0f) << "a miss leaves the end";
                EXPECT_EQ(o.normal[0], 7.0f) << "and the normal";
                EXPECT_EQ(o.obj3d, -1);
            } else if (c.radius == 0.0f) {
                EXPECT_EQ(o.end[0], c.x);
                EXPECT_EQ(o.end[2], 0.0f) << "exactly on the crossing";
            } else {
                // Even when the path runs beside the edge, the stop is a full radius in front of
                // the wall's plane, not at the distance where a round end would touch the edge.
                EXPECT_NEAR(o.end[2], c.radius, 1e-6f);
            }
        }
}

TEST_F(KqScn3dCollision, SingleSidedFacesAndTheFaceFlags)
{
    // The second wall spans x 90 to 110, so a path near x 0 can meet only the first, and the
    // oblique one only the second.
    const int wall = addwall(0.0f), doubled = addwall(0.0f, 2, KQ_OBJ3DFACE_DOUBLESIDED, 100.0f);
    finish();
    for (Way way : kWays) {
        *ptr_teng3dcol3dinfo = {3, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0};
        // From behind: a mask skips the face and nothing is written.
        const Outcome behind = cylinder(way, 1, {1, 2, -10}, {1, 2, 10}, 0.5f);
        EXPECT_EQ(behind.hit, 0);
        EXPECT_EQ(behind.end[2], 10.0f);
        EXPECT_EQ(ptr_teng3dcol3dinfo->type, 3) << "a miss leaves the record";
        // Mask 0 crosses it and ends beyond it, along the normal pointing away from the start.
        const Outcome crossed = cylinder(way, 0, {1, 2, -10}, {1, 2, 10}, 0.5f);
        EXPECT_EQ(crossed.obj3d, wall);
        // The path crosses z 0 going up, so the end lands at z 0.5, on the far side from the
        // start.
        expectvec(crossed.end, {1, 2, 0.5f}, "beyond the face", static_cast<int>(way));
        // A flag-1 face is hit from either side; its normal points back to the start.
        const Outcome oblique = cylinder(way, 2, {100, 0, -10}, {106, 8, 10}, 0.0f);
        EXPECT_EQ(oblique.obj3d, doubled);
        const float length = std::sqrt(9.0f + 16.0f + 100.0f);
        // The path crosses z 0 halfway, at (103, 4, 0). From there the start lies at (-3, -4,
        // -10), and that direction scaled to length 1 is the expected normal, not the wall's own z
        // axis.
        expectvec(oblique.normal, {-3 / length, -4 / length, -10 / length}, "towards the start",
                  static_cast<int>(way));
    }
}

TEST_F(KqScn3dCollision, MaskZeroSkipsHiddenObjectsAndBlendedFaces)
{
    // The indices 0, 1 and 2 sit at z 3, 2 and 1, so a wall's height is 3 minus its index. The
    // sphere check below relies on this.
    const int hidden = addwall(3.0f, 4), blended = addwall(2.0f, 4, KQ_OBJ3DFACE_BLENDED), plain = addwall(1.0f, 1);
    obj(hidden)->flags |= KQ_OBJ3D_HIDDEN;
    finish();
    struct Case {
        uint32_t mask;
        uint32_t hiddenid;
        int object;
    };
    // With mask 0 the hidden and blended walls are passed over and plain is hit. Mask 4 does hit
    // the hidden wall while its id is 4; once that id is 0, the blended wall is next. Mask 1
    // matches plain alone.
    for (Way way : kWays)
        for (const Case& c : {Case{0, 4, plain}, Case{4, 4, hidden}, Case{4, 0, blended}, Case{1, 4, plain}}) {
            // The id changes after finish without rebuilding the octree, so the tests must read it
            // from the object at query time.
            obj(hidden)->collisionid = c.hiddenid;
            EXPECT_EQ(cylinder(way, c.mask, {0, 0, 10}, {0, 0, -10}, 0).obj3d, c.object) << "mask " << c.mask;
            // A sphere just above the wall expected overlaps no other face from the front.
            EXPECT_EQ(sphere(way, c.mask, {0, 0, 3.5f - c.object}, 1.0f).obj3d, c.object) << "sphere, mask " << c.mask;
        }
}

TEST_F(KqScn3dCollision, SpherePushesOutOfTheFacesItOverlaps)
{
    addwall(0.0f);
    finish();
    struct Case {
        bool src;
        float radius;
        int hit;
        float z;
    };
    // The src test takes a radius of at least 1; the dst test with radius 0 finds nothing.
    for (const Case& c : {Case{true, 0.5f, 1, 1.0f}, Case{false, 0.5f, 0, 0.8f}, Case{false, 1.0f, 1, 1.0f},
                          Case{false, 0.0f, 0, 0.8f}}) {
        *ptr_teng3dcol3dinfo = {};
        // The centre starts 0.8 above the wall. The src test widens 0.5 to 1, overlaps and pushes
        // to z 1; the dst test keeps 0.5 and does not reach.
        const Outcome o = sphere(c.src ? Way::src : Way::dst, 1, {2, 3, 0.8f}, c.radius);
        EXPECT_EQ(o.hit, c.hit) << c.radius;
        expectvec(o.end, {2, 3, c.z}, "the centre", c.src);
        // After a miss only the centre is checked, since the normal and the record describe a hit.
        if (c.hit == 0) continue;
        expectvec(o.normal, {0, 0, 1}, "normal", c.src);
        expectvec(&ptr_teng3dcol3dinfo->posx, {2, 3, 0}, "contact a radius behind", c.src);
    }
    const Outcome portal = sphere(Way::portal, 1, {2, 3, 0.8f}, 0.5f);
    expectvec(portal.end, {2, 3, 1}, "through the octree", 2);
}

TEST_F(KqScn3dCollision, SphereOnASeamIsTestedAgainstTheSecondFaceFromWhereTheFirstPushedIt)
{
    kq_scn3d_insertobj3d(scene, "seam", 0, 0, 0);
    // Face order decides the result. Were the right-hand face tried first, the centre would rise
    // to (0.3, 0, 1), about 1.04 from the seam, and the left-hand face would no longer push it.
    addface(0, 0, 0, {{-10, -10, 0}, {0, -10, 0}, {0, 10, 0}, {-10, 10, 0}});
    addface(0, 0, 0, {{0, -10, 0}, {10, -10, 0}, {10, 10, 0}, {0, 10, 0}});
    obj(0)->collisionid = 1;
    kq_obj3d_makesphere(obj(0));
    finish();
    // The first face pushes the centre off its edge to (0.3, 0, 0.5) / |..|, the second straight up.
    const float pushed = 0.3f / std::sqrt(0.34f);
    // The first push moves the centre from about 0.58 to 1 away from the seam, to roughly (0.51,
    // 0, 0.86). The second raises z to 1 and keeps x, so face 1 is the one reported.
    for (Way way : {Way::src, Way::dst}) {
        const Outcome o = sphere(way, 1, {0.3f, 0, 0.5f}, 1.0f);
        EXPECT_EQ(o.face, 1);
        expectvec(o.end, {pushed, 0, 1}, "pushed twice", static_cast<int>(way));
        expectvec(o.normal, {0, 0, 1}, "the last push", static_cast<int>(way));
    }
}

TEST_F(KqScn3dCollision, IndicesOutsideTheSceneHitNothing)
{
    addwall(0.0f);
    finish();
    struct Case {
        int32_t object, face;
    };
    // The scene has one object with one face. The cases are an object past the end, a negative one
    // other than -1, a face past the end, and an object given without a face.
    for (const Case& c : {Case{1, 0}, Case{-2, 0}, Case{0, 1}, Case{0, -1}})
        for (bool sphered : {false, true}) {
            const Outcome o = run(sphered, Way::dst, 1, {0, 0, 0.5f}, 1.0f, {0, 0, -5}, c.object, c.face);
            EXPECT_EQ(o.hit, 0) << c.object << ", " << c.face;
            // This holds for the sphere as well: with bad indices it does not even write its
            // centre, as it does on an ordinary miss.
            EXPECT_EQ(o.end[2], -5.0f) << "outputs left as they were";
            EXPECT_EQ(o.obj3d * 10 + o.face, c.object * 10 + c.face);
        }
    // The same start and radius with valid indices do hit, so the zeros above come from the
    // indices and not from the geometry.
    EXPECT_EQ(run(true, Way::src, 1, {0, 0, 0.5f}, 1.0f, {}, 0, 0).hit, 1);
    EXPECT_EQ(run(false, Way::src, 1, {0, 0, 0.5f}, 1.0f, {0, 0, -5}, 0, 0).hit, 1);
}

TEST_F(KqScn3dCollision, ObjectsWithPointsNewerThanTheirFrameAreLeftToTheSrcTests)
{
    const int wall = addwall(0.0f);
    finish();
    // A face on points the last transform never saw: the camera-space arrays stop short of them.
    for (const KqPoint& p : {KqPoint{-1, -1, 5}, KqPoint{1, -1, 5}, KqPoint{0, 1, 5}}) kq_obj3d_insertpoint(obj(wall), p.x, p.y, p.z);
    // The wall's own corners are points 0 to 3, so the new points are 4 to 6 and the triangle
    // becomes face 1.
    kq_obj3d_insertface(obj(wall), 4, 5, 6);
    // The path also crosses the original wall at z 0, whose points are up to date. Finding nothing
    // shows that the whole object is skipped, not just the new face.
    EXPECT_EQ(cylinder(Way::dst, 0, {0, 0, 10}, {0, 0, -10}, 0).hit, 0);
    EXPECT_EQ(sphere(Way::dst, 0, {0, 0, 5.5f}, 1).hit, 0);
    const Outcome stored = cylinder(Way::src, 0, {0, 0, 10}, {0, 0, -10}, 0);
    EXPECT_EQ(stored.face, 1);
    EXPECT_EQ(stored.end[2], 5.0f);
}

TEST_F(KqScn3dCollision, ProfilerCountsTestsTrianglesAndFailures)
{
    use(kq_profile_install, kq_profile_uninstall);
    kq_profile_enable();
    addwall(0.0f);
    addwall(50.0f);
    finish();
    // The first wall's two triangles are tested, one is crossed; the second wall is too far.
    cylinder(Way::src, 1, {1, -2, 5}, {1, -2, -5}, 0.0f);
    cylinder(Way::dst, 1, {1, -2, 5}, {1, -2, -5}, 0.0f);
    // This path is well outside the first wall's sphere, whose corners are about 14 from its
    // centre. It counts as a test but adds no triangles and no failures.
    cylinder(Way::dst, 1, {30, 30, 5}, {30, 30, -5}, 0.0f);
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBCOLLISION), 3);
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBCOLPRIMITIVE), 2 + 2);
    // In each of the first two queries (1, -2) lies in one triangle of the square, so the other
    // one counts as the failure.
    EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBCOLFAILED), 1 + 1);
}

TEST_F(KqScn3dCollision, NullScenesHitNothing)
{
    float e[3] = {1, 2, 3}, n[3] = {};
    int32_t object = -1, face = -1;
    const KqCol3dTest tests[] = {kq_scn3d_testcol3dcylindersrc, kq_scn3d_testcol3dcylinderdst,
                                 kq_scn3d_testcol3dspheresrc, kq_scn3d_testcol3dspheredst};
    for (KqCol3dTest test : tests) EXPECT_EQ(test(nullptr, 0, 0, 0, 0, 1, e, e + 1, e + 2, &object, &face, n, n + 1, n + 2), 0);
    EXPECT_EQ(e[0] + e[1] + e[2], 6.0f);
}

// A wavy height field of 100 x 100 squares (20,000 triangles) in tiles of 5 x 5 squares, each
// its own object with its pivot at its centre and a face octree; segments in every direction cross
// it several times.
class KqScn3dCollisionMesh : public KqScn3dCollision {
protected:
    // Takes world coordinates, so tiles that share an edge compute the same heights there and the
    // field has no gaps.
    static float height(float x, float z) { return 20.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f); }

    void buildfield()
    {
        // 20 x 20 tiles of 25 squares, two triangles each, give the 20,000. With squares 2 wide a
        // tile is 10 wide and the field covers 0 to 200 in x and z.
        constexpr int tiles = 20, squares = 5;
        constexpr float side = 2.0f, tilesize = squares * side;
        for (int t = 0; t < tiles * tiles; ++t) {
            // The remainder gives the column and the integer division the row: tile 21 starts at
            // (10, 10) and has its pivot at (15, 15).
            const float left = tilesize * (t % tiles), back = tilesize * (t / tiles);
            const float px = left + tilesize / 2, pz = back + tilesize / 2;
            kq_scn3d_insertobj3d(scene, ("tile" + std::to_string(t)).c_str(), px, 0.0f, pz);
            for (int r = 0; r < squares; ++r)
                for (int c = 0; c < squares; ++c) {
                    const float x0 = left + side * c, x1 = x0 + side, z0 = back + side * r, z1 = z0 + side;
                    // Heights are taken at the world position, but x and z are stored relative to
                    // the pivot. Going along z before x makes the normals point up, which decides
                    // the side a non-zero mask can hit.
                    addface(t, 0, 0,
                            {{x0 - px, height(x0, z0), z0 - pz}, {x0 - px, height(x0, z1), z1 - pz},
                             {x1 - px, height(x1, z1), z1 - pz}, {x1 - px, height(x1, z0), z0 - pz}});
                }
            obj(t)->collisionid = 1;
            kq_obj3d_makesphere(obj(t));
        }
        kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "8", "");
        kq_scn3d_insertoctree(scene);
        // Runs last because it copies the points of every tile and builds the sector octree over
        // them.
        finish();
    }
};

TEST_F(KqScn3dCollisionMesh, OctreeWalksFindTheFirstCrossingOfEveryTriangle)
{
    buildfield();
    // These checks make sure that there are trees to walk. With single-node trees the comparison
    // below could pass without testing any descent.
    ASSERT_NE(sector, nullptr);
    ASSERT_GT(sector->nbnode, 2);
    for (int i = 0; i < scene->nbobj3d; ++i) ASSERT_GT(obj(i)->octree.nbnode, 1) << "object " << i;
    // The fixed seed repeats the same segments on each run, so a reported segment number can be
    // reproduced.
    std::mt19937 random(63);
    // The ranges go 10 beyond the field on each side and past its greatest height of 20, so some
    // segments miss or start outside.
    std::uniform_real_distribution<float> across(-10.0f, 210.0f), up(-30.0f, 30.0f);
    int hits = 0;
    for (int q = 0; q < 1000; ++q) {
        // Braces evaluate their values from left to right, which keeps the order of the random
        // draws fixed; function arguments would not guarantee that.
        const KqPoint s{across(random), up(random), across(random)}, e{across(random), up(random), across(random)};
        // Alternates between mask 0, which also accepts crossings from behind, and mask 1, which
        // takes the front side only.
        const uint32_t mask = q % 2;
        const double from[3] = {s.x, s.y, s.z}, to[3] = {e.x, e.y, e.z};
        const KqSegmentHit want = kq_reference_firstcrossing(scene, mask, from, to);
        hits += want.hit;
        for (Way way : {Way::src, Way::portal}) {
            // Radius 0 reduces the cylinder to the bare segment, which is what the reference
            // computes.
            const Outcome got = cylinder(way, mask, s, e, 0.0f);
            ASSERT_EQ(got.hit, want.hit ? 1 : 0) << "segment " << q;
            if (!want.hit) continue;
            ASSERT_EQ(got.obj3d, want.obj3d) << "segment " << q;
            ASSERT_EQ(got.face, want.face) << "segment " << q;
            // Positions reach about 200 in single precision against a reference given doubles,
            // hence a looser tolerance than for the unit normals.
            EXPECT_NEAR(got.end[0], want.x, 1e-2) << q;
            EXPECT_NEAR(got.end[1], want.y, 1e-2) << q;
            EXPECT_NEAR(got.end[2], want.z, 1e-2) << q;
            EXPECT_NEAR(got.normal[0], want.nx, 1e-4) << q;
            EXPECT_NEAR(got.normal[1], want.ny, 1e-4) << q;
            EXPECT_NEAR(got.normal[2], want.nz, 1e-4) << q;
        }
    }
    // Without a minimum number of hits, the loop could pass on misses alone.
    EXPECT_GT(hits, 300) << "most segments cross the field";
}

// ---- Script bindings --------------------------------------------------------------------------------

class KqScn3dCollisionScript : public KqScn3dCollision {
protected:
    void SetUp() override
    {
        KqScn3dCollision::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // The script data is freed while the script system is still installed, so this
                // must stay ahead of the uninstall.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(KqScn3dCollisionScript, BindingsWriteEveryOutputBack)
{
    addwall(0.0f);
    finish();
    // The script passes its own variables as the outputs and copies the return value from $d0 into
    // r. Start, radius and mask are constants in the script; the cylinder's end comes from ex, ey
    // and ez, which must be set before the call.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim ex,float
dim ey,float
dim ez,float
dim o,int
dim f,int
dim nx,float
dim ny,float
dim nz,float
dim r,int
label cylinder
  callcfunction kq_scn3d_testcol3dcylindersrc,s,1,1.0,2.0,5.0,0.5,ex,ey,ez,o,f,nx,ny,nz
  mov r,$d0
  ret
label sphere
  callcfunction kq_scn3d_testcol3dspheredst,s,1,1.0,2.0,0.25,0.5,ex,ey,ez,o,f,nx,ny,nz
  mov r,$d0
  ret
)",
                                      kq_scn3d_ginstall);
    // Both helpers return references, so the same call can set a variable before a run and read it
    // afterwards.
    const auto f = [](const char* name) -> float& { return kq_zadasm_variable(name)->value.f; };
    const auto i = [](const char* name) -> int32_t& { return kq_zadasm_variable(name)->value.i; };
    kq_zadasm_variable("main::s")->value.p = reinterpret_cast<kq_ptrint>(scene);
    f("main::ex") = 1.0f, f("main::ey") = 2.0f, f("main::ez") = -5.0f, i("main::o") = -1, f("main::nx") = 7.0f;
    kq_zad_execute(gel, kq_zadasm_label(gel, "cylinder"), 0, 0.0f, 0);
    EXPECT_EQ(i("main::r"), 1);
    // One sum checks three outputs: x 1, y 2 and the stop at z 0.5, a radius above the wall, make
    // 120.5.
    EXPECT_EQ(f("main::ex") * 100 + f("main::ey") * 10 + f("main::ez"), 100 + 20 + 0.5f);
    EXPECT_EQ(i("main::o") * 10 + i("main::f"), 0);
    EXPECT_EQ(f("main::nz") + f("main::nx"), 1.0f);
    // A miss: the indices stay, the sphere's end is its centre and the normal comes back zero.
    i("main::o") = -1, f("main::nx") = f("main::nz") = 7.0f;
    // At 0.25 above the wall a radius of 0.5 would overlap. The new id no longer matches the
    // script's mask 1, and that alone causes the miss.
    obj(0)->collisionid = 2;
    kq_zad_execute(gel, kq_zadasm_label(gel, "sphere"), 0, 0.0f, 0);
    EXPECT_EQ(i("main::r"), 0);
    EXPECT_EQ(i("main::o"), -1);
    // The cylinder run left 0.5 here, so reading 0.25 proves that the miss wrote the sphere's
    // centre back.
    EXPECT_EQ(f("main::ez"), 0.25f);
    EXPECT_EQ(f("main::nx") * 10 + f("main::nz"), 0.0f);
}

}  // namespace
