// Mesh editing: points, faces and corners, with the renumbering and the octree rule they keep.
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/kq_obj3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

using KqObj3dMesh = KqObj3dTest;

TEST_F(KqObj3dMesh, InsertedTriangleHoldsTheDefaults)
{
    // Three points give the valid indices 0 to 2, so the next two insertions, one with index 3 and
    // one with -1, must be refused whole. The count of 1 then shows that no half-made face was
    // left behind.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const std::vector<int>& bad : {std::vector<int>{0, 1, 3}, {-1, 1, 2}}) kq_obj3d_insertface(o, bad[0], bad[1], bad[2]);
    ASSERT_EQ(kq_obj3d_getnbface(o), 1);
    const kq_tobj3dface& f = o->face[0];
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.nbpointface, 3);
    EXPECT_EQ(f.nbchannel, 1);
    EXPECT_EQ(f.effectchannel, 3);
    EXPECT_EQ(f.smoothinggroup, 1);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f.render[c], 2);
        // The AND of the four bytes is 255 only when each of them is 255.
        EXPECT_EQ(f.color[c][0] & f.color[c][1] & f.color[c][2] & f.color[c][3], 255);
    }
    EXPECT_EQ(kq_obj3d_getpointfaceindex(o, 0, 2), 2);
    EXPECT_EQ(kq_obj3d_getnbtriangle(o), 1);
}

TEST_F(KqObj3dMesh, RenderModeOfChannelZeroSetsTheBlendedBit)
{
    // The cases run in order on one face, so each starts from the flags and modes that the one
    // before it left. The blended bit follows the mode of channel 0 alone.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    struct Case {
        int channel, mode;
        uint32_t flagsafter;
        int stored;
    } cases[] = {
        {0, 3, KQ_OBJ3DFACE_BLENDED | 1, 3},  // blended mode sets it
        {0, 7, 1, 7},                          // opaque mode clears it
        {1, 3, 1, 7},                          // other channels leave the flags (channel 0 still 7)
        {0, 26, 1, 7},                         // no such mode: nothing
        {4, 3, 1, 7},                          // no such channel: nothing
    };
    // Another bit is set first to show that setting and clearing the blended bit leaves the rest
    // of the flags as they were.
    kq_obj3d_setfaceflag(o, 0, 1);
    for (const Case& c : cases) {
        kq_obj3d_setfacerender(o, 0, c.channel, c.mode);
        EXPECT_EQ(kq_obj3d_getfaceflag(o, 0), c.flagsafter) << c.channel << " " << c.mode;
        EXPECT_EQ(kq_obj3d_getfacerender(o, 0, 0), c.stored);
    }
    // Channel 1 did store mode 3 in the third case, although neither the flags nor channel 0
    // showed it.
    EXPECT_EQ(kq_obj3d_getfacerender(o, 0, 1), 3);
}

TEST_F(KqObj3dMesh, ValuesAreClampedOrCut)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // Coordinates stop at 65535 on either side of zero: 1e6 becomes 65535 and -70000 becomes
    // -65535.
    kq_obj3d_setpointfacecoordmap(o, 0, 1, 2, 1e6f, -70000.0f);
    float u, v;
    kq_obj3d_getpointfacecoordmap(o, 0, 1, 2, &u, &v);
    EXPECT_EQ(u, 65535.0f);
    EXPECT_EQ(v, -65535.0f);
    // Colours are cut to their low eight bits, not clamped: 300 - 256 leaves 44. For the corner
    // below, 256 gives 0, 257 gives 1 and -1 gives 255.
    kq_obj3d_setfacecolor(o, 0, 2, 300, 1, 2, 3);
    int32_t a, r, g, b;
    kq_obj3d_getfacecolor(o, 0, 2, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({a, r, g, b}), (std::vector<int>{44, 1, 2, 3}));
    kq_obj3d_setpointfacecolor(o, 0, 1, 256, 257, -1, 9);
    kq_obj3d_getpointfacecolor(o, 0, 1, &a, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({a, r, g, b}), (std::vector<int>{0, 1, 255, 9}));
    // Channel 9 does not exist, and the getter then gives 3, which is also what a new face holds.
    kq_obj3d_setfaceeffectchannel(o, 0, 9);
    EXPECT_EQ(kq_obj3d_getfaceeffectchannel(o, 0), 3);
    for (int group : {70000, -1}) {
        // Group 8 goes in first on each round, so the 1 read afterwards must come from the
        // out-of-range value and cannot be the face's untouched default.
        kq_obj3d_setfacesmoothinggroup(o, 0, 8);
        kq_obj3d_setfacesmoothinggroup(o, 0, group);
        EXPECT_EQ(kq_obj3d_getfacesmoothinggroup(o, 0), 1) << group;
    }
    // The object has one face, so face 5 is out of range and the getter answers with the default
    // group.
    EXPECT_EQ(kq_obj3d_getfacesmoothinggroup(o, 5), 1);
}

TEST_F(KqObj3dMesh, NewChannelsTakeTheLastChannelsCoordinates)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // Each corner k gets its own pair in channel 0, (10k, 5 + k), so a copy taken from the wrong
    // corner would show.
    for (int k = 0; k < 3; ++k) kq_obj3d_setpointfacecoordmap(o, 0, 0, k, 10.0f * k, 5.0f + k);
    // Going from one channel to three fills channels 1 and 2 from channel 0, the last one in use.
    // Channel 3 stays outside the count and keeps its zeros.
    kq_obj3d_setfacenbchannel(o, 0, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(o->pointface[k].u[2], 10.0f * k);
        EXPECT_EQ(o->pointface[k].v[1], 5.0f + k);
        EXPECT_EQ(o->pointface[k].u[3], 0.0f);
    }
    // Lowering the count only hides the upper channels: corner 1 still holds its u of 10 in
    // channel 2.
    kq_obj3d_setfacenbchannel(o, 0, 1);
    EXPECT_EQ(kq_obj3d_getfacenbchannel(o, 0), 1);
    EXPECT_EQ(o->pointface[1].u[2], 10.0f);
}

TEST_F(KqObj3dMesh, DeletingAFaceCloseUpsTheCornerBlocks)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // All faces keep their corners in one array and find them by firstpointface. Removing face 0
    // takes out its three cells, so the face that moves down to index 0 must have its start
    // lowered from 3 to 0. The points stay, so its corner 1 still names point 3.
    kq_obj3d_deleteface(o, 0);
    ASSERT_EQ(kq_obj3d_getnbface(o), 1);
    EXPECT_EQ(o->face[0].firstpointface, 0);
    EXPECT_EQ(o->nbpointface, 3);
    EXPECT_EQ(kq_obj3d_getpointfaceindex(o, 0, 1), 3);
}

TEST_F(KqObj3dMesh, DeletingAPointTakesItsFacesMorphCellsAndNormal)
{
    // Point 1 is used by the first two faces and not by the third, so just the third may survive
    // the deletion.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                          {{0, 1, 2}, {1, 3, 4}, {2, 3, 4}});
    addframe(o, 100, 0, 0);
    addframe(o, 200, 0, 0);
    // The normals are made after both frames, so there are 5 for the object and 10 for the frames.
    // The deletion must take one from the first array and one per frame from the second, which
    // leaves 4 and 8.
    kq_obj3d_makenormpts(o);
    kq_obj3d_setnormalsrc(o, 4, 0, 0, -1);  // a normal only point 4 has
    kq_obj3d_deletepoint(o, 1);
    ASSERT_EQ(kq_obj3d_getnbface(o), 1);
    // The surviving face named points 2, 3 and 4. Each lies above the deleted point, so each index
    // drops by one.
    EXPECT_EQ(std::vector<int>({kq_obj3d_getpointfaceindex(o, 0, 0), kq_obj3d_getpointfaceindex(o, 0, 1),
                                kq_obj3d_getpointfaceindex(o, 0, 2)}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(kq_obj3d_getnbpoint(o), 4);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 2);
    EXPECT_EQ(o->nbmorphpoint, 8);
    EXPECT_EQ(o->nbmorphnormal, 8);
    KqPoint p;
    // Frame 1 is the base moved by 200 along x. The old point 2, (0, 1, 0), is now index 1 and
    // reads (200, 1, 0), so the cell was removed from inside each frame and not from the end of
    // the array.
    kq_obj3d_getindexedmorphanim(o, 1, 1, &p.x, &p.y, &p.z);
    expect_point(p, {200, 1, 0}, 0);
    // The normals keep one per point, each with its own point.
    EXPECT_EQ(o->nbnormal, 4);
    // The old point 4 is now index 3 and brought its normal with it.
    expect_point(normal(o, 3), {0, 0, -1}, 0);
}

TEST_F(KqObj3dMesh, DeletingACornerMayLeaveTwo)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // The face is kept although two corners make no triangle. Its cell leaves the shared array, so
    // the next face starts at 2 instead of 3, and the triangle count falls to the one of the
    // intact face.
    kq_obj3d_deletefacepoint(o, 0, 1);
    EXPECT_EQ(kq_obj3d_getnbpointface(o, 0), 2);
    EXPECT_EQ(o->face[1].firstpointface, 2);
    EXPECT_EQ(kq_obj3d_getpointfaceindex(o, 1, 0), 1);
    EXPECT_EQ(kq_obj3d_getnbtriangle(o), 1);
}

TEST_F(KqObj3dMesh, RemovalsDropTheOctreeOnceAndInsertionsNot)
{
    const std::function<void(kq_tobj3d*)> removals[] = {
        [](kq_tobj3d* o) { kq_obj3d_deletepoint(o, 0); },
        [](kq_tobj3d* o) { kq_obj3d_deleteface(o, 0); },
        [](kq_tobj3d* o) { kq_obj3d_deletefacepoint(o, 0, 0); },
        [](kq_tobj3d* o) { kq_obj3d_setpointsrc3d(o, 0, 1, 1, 1); },
    };
    for (const auto& removal : removals) {
        // Each round needs a fresh object, because the removal before it has changed the mesh and
        // used up the octree.
        kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        wrapoctree(o);
        kq_obj3d_insertpoint(o, 5, 5, 5);
        kq_obj3d_insertface(o, 1, 2, 3);
        EXPECT_EQ(deletions, 0);
        removal(o);
        // Deleting point 0 also deletes the face that uses it, yet the octree must go once and not
        // once per nested deletion.
        EXPECT_EQ(deletions, 1);
    }
}

TEST_F(KqObj3dMesh, FrameArraysAreReadOnlyAsFarAsTheyWereMade)
{
    kq_tobj3d* o = object({{1, 2, 3}});
    // The arrays are sized for the single point that exists now. The point inserted next raises
    // the object's count but not theirs, so index 1 is valid for the source points and out of
    // range for the frame's.
    kq_obj3d_makepointer(o, nullptr);
    kq_obj3d_insertpoint(o, 4, 5, 6);
    kq_obj3d_setpointdst3d(o, 1, 7, 7, 7);  // past the arrays made for one point: nothing
    // The nines show that the getter writes zeros for an index out of range and does not leave its
    // arguments untouched.
    KqPoint p = {9, 9, 9};
    kq_obj3d_getpointdst2d(o, 1, &p.x, &p.y, &p.z);
    expect_point(p, {0, 0, 0}, 0);
    kq_obj3d_getpointsrc3d(o, 1, &p.x, &p.y, &p.z);
    expect_point(p, {4, 5, 6}, 0);
}

TEST_F(KqObj3dMesh, FaceCentreIsTheMeanOfItsCornersInTheScene)
{
    kq_tobj3d* o = object({{0, 0, 0}, {3, 0, 0}, {0, 6, 0}}, {{0, 1, 2}});
    // The pivot is added to the mean: the corners give (3/3, 6/3, 0) = (1, 2, 0), and posz lifts z
    // to 2.
    o->posz = 2;
    KqPoint c;
    kq_obj3d_getfacecenter(o, 0, &c.x, &c.y, &c.z);
    expect_point(c, {1, 2, 2});
}

}  // namespace
