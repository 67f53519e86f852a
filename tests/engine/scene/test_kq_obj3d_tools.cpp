// Mesh tools: welding, snapping, scaling, pivots, bounds and the frame arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

// Runs the engine's mesh tools on small hand-built objects and checks what they leave in the
// points, faces, pivot, bounds, normals and per-frame arrays. SetUp fixes the engine-wide welding
// size at 1 after the base set-up, so the gaps in the weld and snap tests are measured against 1.
// The tests first add normals, morph frames or a counted octree where a tool has to carry them
// along or drop them, then call the tool and read the object's fields directly.
class KqObj3dTools : public KqObj3dTest {
protected:
    void SetUp() override
    {
        KqObj3dTest::SetUp();
        kq_eng3d_setweldingsize(1.0f);
    }
};

TEST_F(KqObj3dTools, WeldMergesPointsStrictlyCloserThanTheWeldingSize)
{
    struct Case {
        float gap;
        int points;
    } cases[] = {{0.99f, 4}, {1.0f, 5}};
    for (const Case& c : cases) {
        // Points 1 and 4 sit c.gap apart; each is a corner of its own triangle.
        kq_tobj3d* o = object({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 20, 0}, {10 + c.gap, 0, 0}},
                              {{0, 1, 2}, {3, 4, 2}});
        addframe(o, 0, 0, 1);
        kq_obj3d_weld(o);
        EXPECT_EQ(kq_obj3d_getnbpoint(o), c.points) << c.gap;
        EXPECT_EQ(kq_obj3d_getnbface(o), 2);
        // One frame of five points holds five cells. A merge has to take the merged point's cell
        // out too, or the points after it would read a neighbour's place in the frame.
        EXPECT_EQ(o->nbmorphpoint, c.points);
        KqPoint p;
        kq_obj3d_getpointsrc3d(o, 1, &p.x, &p.y, &p.z);
        expect_point(p, {10, 0, 0}, 0);  // the lower point keeps its place
    }
}

TEST_F(KqObj3dTools, WeldRemovesWhatCollapses)
{
    // A small triangle collapses to one point: its face and then all its points go.
    kq_tobj3d* small = object({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, {{0, 1, 2}});
    // The corners lie 0.1 to 0.14 apart, all under the size of 1, so no two distinct corners
    // remain to span the face.
    kq_obj3d_weld(small);
    EXPECT_EQ(kq_obj3d_getnbface(small), 0);
    EXPECT_EQ(kq_obj3d_getnbpoint(small), 0);
    // A quad whose corners 1 and 2 meet stays as a triangle.
    kq_tobj3d* quad = object({{0, 0, 0}, {10, 0, 0}, {10, 0.5f, 0}, {0, 10, 0}}, {{0, 1, 2}});
    // The count is raised by hand and the new cell goes in at index 3, straight behind the face's
    // first three, because a face's corners lie in one run of cells.
    quad->face[0].nbpointface = 4;
    auto* corner = static_cast<kq_tobj3dpointface*>(kq_array_insertcelldebug(
        &quad->nbpointface, reinterpret_cast<void**>(&quad->pointface), sizeof(kq_tobj3dpointface), 3, "test", __LINE__));
    corner->point = 3;
    // Made while there are four points, so the counts of 3 below show that the weld brings these
    // arrays down with the points.
    kq_obj3d_makenormpts(quad);
    kq_obj3d_weld(quad);
    ASSERT_EQ(kq_obj3d_getnbface(quad), 1);
    EXPECT_EQ(kq_obj3d_getnbpointface(quad, 0), 3);
    EXPECT_EQ(kq_obj3d_getnbpoint(quad), 3);
    EXPECT_EQ(quad->nbnormal, 3);  // rebuilt
    EXPECT_EQ(quad->nbpointdst, 3);
}

TEST_F(KqObj3dTools, SnapMovesTheSecondObjectsPointsOntoTheFirsts)
{
    kq_tobj3d* a = object({{0, 0, 0}});
    kq_tobj3d* b = object({{0.5f, 0, 0}, {3, 0, 0}});
    a->posx = 10, b->posx = 9;
    // Distances are taken with both pivots added, and the result is stored relative to b again: 10
    // - 9 = 1. Point 1 lies at 12, 2 away, and stays.
    kq_obj3d_snapobj3d(a, b);  // b's point 0 lies at 9.5, within 1 of a's point at 10
    KqPoint p;
    kq_obj3d_getpointsrc3d(b, 0, &p.x, &p.y, &p.z);
    expect_point(p, {1, 0, 0}, 0);
    kq_obj3d_getpointsrc3d(b, 1, &p.x, &p.y, &p.z);
    expect_point(p, {3, 0, 0}, 0);
    wrapoctree(a);
    // Snapping an object to itself leaves it alone, so its octree is kept.
    kq_obj3d_snapobj3d(a, a);
    EXPECT_EQ(deletions, 0);
}

TEST_F(KqObj3dTools, ScaleReachesPivotBoundsKeysAndFramesButNotNormals)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    o->posx = 3;
    const kq_teng3dquatern k = {1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(o, 0, &k);
    addframe(o, 0, 0, 1);
    kq_obj3d_makesphere(o);
    kq_obj3d_makenormpts(o);
    const float radius = o->sphere;
    kq_obj3d_scale(o, 2);
    EXPECT_EQ(o->posx, 6);
    EXPECT_EQ(o->sphere, 2 * radius);
    // Only the key's position scales, 3 to 6; its rotation has to stay a unit quaternion.
    EXPECT_EQ(o->quatern[0].pz, 6);
    EXPECT_EQ(o->quatern[0].qw, 1);
    EXPECT_EQ(o->morphpoint[0].z, 2);
    EXPECT_EQ(o->pointsrc[1].x, 2);
    expect_point(normal(o, 0), {0, 0, 1});
}

TEST_F(KqObj3dTools, CentringThePivotKeepsTheMeshInPlace)
{
    kq_tobj3d* o = object({{2, -1, 0}, {6, 3, 0}});
    o->posx = 10;
    kq_obj3d_centerpivot(o);
    // The box runs from 2 to 6 in x, centre 4. The pivot gains 4 and the points lose 4, so point 0
    // stays at 10 + 2 = 14 - 2.
    EXPECT_EQ(o->posx, 14);
    EXPECT_EQ(o->pointsrc[0].x, -2);
    EXPECT_EQ(o->pointsrc[1].x, 2);
    kq_tobj3d* top = object({{0, -1, 0}, {0, 3, 0}});
    top->posy = 5;
    kq_obj3d_centerpivoty(top);
    EXPECT_EQ(top->posy, 3);  // the box's top, not added to the old pivot
    // Point 0 stood at 5 - 1 = 4 and still does: 3 + 1.
    EXPECT_EQ(top->pointsrc[0].y, 1);
    kq_obj3d_changepivot(nullptr, 1, 1, 1);
    kq_obj3d_centerpivot(nullptr);
}

TEST_F(KqObj3dTools, BoundsOfOnePointHaveNoRadius)
{
    kq_tobj3d* o = object({{4, 5, 6}});
    kq_obj3d_makesphere(o);
    EXPECT_EQ(o->sphere, 0);
    expect_point({o->sizex, o->sizey, o->sizez}, {0.5f, 0.5f, 0.5f}, 0);
    expect_point({o->spherex, o->spherey, o->spherez}, {4, 5, 6}, 0);
}

TEST_F(KqObj3dTools, MakePointerClearsTheFrameArraysAndLinksTheOwner)
{
    kq_tobj3d* o = object({{1, 2, 3}, {4, 5, 6}}, {});
    kq_obj3d_makepointer(o, nullptr);
    // A NaN matches no expected value, so it would show below if the old cells were kept.
    o->pointdst3d[1] = {std::nanf(""), 1, 1};
    kq_obj3d_insertpoint(o, 7, 8, 9);
    kq_obj3d_makenormpts(o);
    kq_tscn3d scene{};
    kq_obj3d_makepointer(o, &scene);
    EXPECT_EQ(o->scene, &scene);
    EXPECT_EQ(o->nbpointdst, 3);
    EXPECT_EQ(o->nbnormaldst, 3);
    for (int i = 0; i < 3; ++i) {
        KqPoint p = {9, 9, 9};
        kq_obj3d_getpointdst3d(o, i, &p.x, &p.y, &p.z);
        expect_point(p, {0, 0, 0}, 0);
        kq_obj3d_getnormaldst(o, i, &p.x, &p.y, &p.z);
        expect_point(p, {0, 0, 0}, 0);
    }
}

// The octree is built from the points, so a stale one would give wrong answers. Exactly one
// deletion rules out both keeping it and freeing it twice. The weld finds nothing to merge in this
// triangle, its points being 5 or more apart, and still drops the octree.
TEST_F(KqObj3dTools, EveryPointMoverDropsTheOctreeOnce)
{
    const std::function<void(kq_tobj3d*)> tools[] = {
        [](kq_tobj3d* o) { kq_obj3d_weld(o); },
        [](kq_tobj3d* o) { kq_obj3d_scale(o, 2); },
        [](kq_tobj3d* o) { kq_obj3d_changepivot(o, 1, 2, 3); },
        [](kq_tobj3d* o) { kq_obj3d_centerpivot(o); },
        [](kq_tobj3d* o) { kq_obj3d_insertmorphanim(o, 0); },
    };
    for (const auto& tool : tools) {
        kq_tobj3d* o = object({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {{0, 1, 2}});
        wrapoctree(o);
        tool(o);
        EXPECT_EQ(deletions, 1);
    }
}

}  // namespace
