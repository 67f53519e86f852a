// Point normals: fan triangles per face, averaged per point, with the two defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/kq_obj3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

using KqObj3dNormal = KqObj3dTest;

TEST_F(KqObj3dNormal, TriangleGivesEveryPointItsNormal)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // A shifted pivot must not matter, because a normal is made from differences between points.
    // Here the edges (1, 0, 0) and (0, 1, 0) give +z.
    o->posx = 50;
    kq_obj3d_makenormpts(o);
    ASSERT_EQ(o->nbnormal, 3);
    for (int i = 0; i < 3; ++i) expect_point(normal(o, i), {0, 0, 1});
}

TEST_F(KqObj3dNormal, QuadCornersZeroAndTwoAverageBothFanTriangles)
{
    // Fan (0, 1, 2) faces +z, fan (0, 2, 3) is folded up to face +x.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    kq_obj3d_insertface(o, 0, 1, 2);
    kq_obj3d_insertpoint(o, 7, 7, 7);  // used by no face
    // The triangle becomes a quad by hand: the face's own count is raised and a fourth cell is
    // added to the shared corner array. Index 3 is the end of that array because this is the only
    // face, so no other face's start has to move.
    o->face[0].nbpointface = 4;
    // The call gets the addresses of both the count and the array pointer so that it can update
    // them. The new cell is reached through the pointer it returns.
    kq_tobj3dpointface* fourth = static_cast<kq_tobj3dpointface*>(
        kq_array_insertcelldebug(&o->nbpointface, reinterpret_cast<void**>(&o->pointface), sizeof(kq_tobj3dpointface),
                                 3, "test", __LINE__));
    fourth->point = 3;
    kq_obj3d_makenormpts(o);
    // Corners 0 and 2 belong to both fan triangles: +z and +x add up to (1, 0, 1), whose length is
    // the root of 2. Corners 1 and 3 belong to one triangle each and keep its normal.
    const float s = 1.0f / std::sqrt(2.0f);
    expect_point(normal(o, 0), {s, 0, s});
    expect_point(normal(o, 2), {s, 0, s});
    expect_point(normal(o, 1), {0, 0, 1});
    expect_point(normal(o, 3), {1, 0, 0});
    expect_point(normal(o, 4), {0, -0.999999f, 0}, 0);  // used by no face
}

TEST_F(KqObj3dNormal, DegeneratePointsTakeTheDefaultOfTheirShape)
{
    // Two coplanar faces of opposite winding around point 0 cancel.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {0, 2, 1}});
    addframe(o, 0, 0, 5);
    kq_obj3d_makenormpts(o);
    // The sum of +z and -z has no direction, so point 0 gets the same default as point 3, which no
    // face uses.
    expect_point(normal(o, 0), {0, -0.999999f, 0}, 0);
    expect_point(normal(o, 3), {0, -0.999999f, 0}, 0);
    // The default in a morph frame differs from the object's: y is positive and slightly shorter.
    // Cell 3 is point 3 of frame 0.
    expect_point({o->morphnormal[3].x, o->morphnormal[3].y, o->morphnormal[3].z}, {0, 0.9999f, 0}, 0);
}

TEST_F(KqObj3dNormal, MorphFramesGetTheirOwnNormals)
{
    // Ten points against three frames keep the two counts apart, so a cell index built with the
    // wrong one would miss. The cell of point p in frame f is 10f + p.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                           {0, 0, 0}, {0, 0, 0}},
                          {{0, 1, 2}});
    for (int f = 0; f < 3; ++f) addframe(o, 0, 0, 0);
    // Frame 1 turns the triangle to face +x.
    o->morphpoint[10 + 1] = {0, 1, 0};
    // With point 0 at the origin, frame 1's edges are now (0, 1, 0) and (0, 0, 1), whose cross
    // product is +x.
    o->morphpoint[10 + 2] = {0, 0, 1};
    kq_obj3d_makenormpts(o);
    EXPECT_EQ(o->nbnormal, 10);
    EXPECT_EQ(o->nbmorphnormal, 30);
    expect_point({o->morphnormal[0].x, o->morphnormal[0].y, o->morphnormal[0].z}, {0, 0, 1});
    // Cell 12 is point 2 of frame 1; frame 0 keeps +z.
    expect_point({o->morphnormal[12].x, o->morphnormal[12].y, o->morphnormal[12].z}, {1, 0, 0});
    kq_obj3d_deletenormpts(o);
    EXPECT_EQ(o->nbnormal, 0);
    EXPECT_EQ(o->nbmorphnormal, 0);
    kq_obj3d_deletenormpts(o);  // nothing to delete
    EXPECT_EQ(o->morphnormal, nullptr);
}

TEST_F(KqObj3dNormal, FacesLeftWithTwoCornersAddNothing)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}});
    // Whole, the second face would look towards -y and tilt the normals of points 0 and 1, which
    // it shares with the first. With its third corner gone it must add nothing, so both stay at
    // exactly +z.
    kq_obj3d_deletefacepoint(o, 1, 2);
    kq_obj3d_makenormpts(o);
    expect_point(normal(o, 1), {0, 0, 1});
    expect_point(normal(o, 0), {0, 0, 1});
}

}  // namespace
