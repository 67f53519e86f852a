// Animation keys with the hemisphere rule, and morph frames inserted, copied and deleted.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/kq_obj3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

using KqObj3dAnim = KqObj3dTest;

// Covers the two animations an object can carry: rotation keys in quatern, and morph frames,
// stored one after another in morphpoint with one point for each mesh point. The tests insert,
// replace, copy and delete them, then look at the arrays and at the bounds and normals that depend
// on the frames. Keys made here have a zero position, and the rotations are flattened so that a
// whole run of keys can be compared at once.
kq_teng3dquatern key(float x, float y, float z, float w)
{
    return {0, 0, 0, x, y, z, w};
}

std::vector<float> rotations(kq_tobj3d* o)
{
    // Four floats a key, so key k starts at index 4k.
    std::vector<float> all;
    for (int k = 0; k < kq_obj3d_getnbquaternanim(o); ++k) {
        const kq_teng3dquatern& q = o->quatern[k];
        all.insert(all.end(), {q.qx, q.qy, q.qz, q.qw});
    }
    return all;
}

TEST_F(KqObj3dAnim, EachKeyTurnsIntoTheHemisphereOfTheOneBefore)
{
    kq_tobj3d* o = object({});
    const kq_teng3dquatern first = key(0, 0, 0, 1), opposite = key(0, 0, 0, -1), right = key(1, 0, 0, 0);
    kq_obj3d_insertquaternanim(o, 0, &first);
    kq_obj3d_insertquaternanim(o, 1, &opposite);
    // The second key went in as w -1. Its dot product with the first is -1, so it was stored
    // negated, as w 1.
    EXPECT_EQ(rotations(o), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1}));
    kq_obj3d_insertquaternanim(o, 2, &opposite);  // the negation of the (turned) second: turned back
    EXPECT_EQ(rotations(o), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    kq_obj3d_insertquaternanim(o, 3, &right);  // at right angles: kept
    EXPECT_EQ(rotations(o).back(), 0.0f);
    // Index 12 is qx of key 3.
    EXPECT_EQ(rotations(o)[12], 1.0f);
    // A turn carries forward: replacing key 0 by its negation turns every later key.
    kq_obj3d_setindexedquaternanim(o, 0, &opposite);
    // Keys 1 and 2 turn in sequence, each against its new predecessor. Key 3 has a dot product of
    // zero with key 2 and so keeps its sign.
    EXPECT_EQ(rotations(o), (std::vector<float>{0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 1, 0, 0, 0}));
}

TEST_F(KqObj3dAnim, KeysOutsideTheRangeAreNotInsertedOrRead)
{
    kq_tobj3d* o = object({});
    const kq_teng3dquatern k = {1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(o, 0, &k);
    kq_obj3d_insertquaternanim(o, 1, &k);  // at the count: appended
    kq_obj3d_insertquaternanim(o, 3, &k);  // beyond: nothing
    EXPECT_EQ(kq_obj3d_getnbquaternanim(o), 2);
    // Starts as a copy of k, so the zeros below must have been written by the call.
    kq_teng3dquatern read = k;
    kq_obj3d_getindexedquaternanim(o, -1, &read);
    EXPECT_EQ(std::vector<float>({read.px, read.py, read.pz, read.qx, read.qy, read.qz, read.qw}),
              std::vector<float>(7, 0.0f));
}

TEST_F(KqObj3dAnim, MorphFrameFromAnObjectNeedsTheSamePointCount)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_tobj3d* other = object({{0, 0, 0}, {1, 0, 0}});
    kq_tobj3d* twin = object({{0, 0, 4}, {1, 0, 4}, {0, 1, 4}}, {{0, 1, 2}});
    // Normals exist before the frame is inserted, which lets the test see them extended to it.
    kq_obj3d_makenormpts(o);
    EXPECT_EQ(kq_obj3d_insertmorphanimobj3d(o, 0, other), -1);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 0);
    EXPECT_EQ(kq_obj3d_insertmorphanimobj3d(o, 0, nullptr), -1);
    EXPECT_EQ(kq_obj3d_insertmorphanimobj3d(o, 0, twin), 0);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 1);
    EXPECT_EQ(o->nbmorphnormal, 3);  // rebuilt with the frame
    // z now runs from 0 to 4, and the expected size is half of that plus 0.5.
    EXPECT_FLOAT_EQ(o->sizez, 2.5f);  // bounds reach the frame
    KqPoint p = {9, 9, 9};
    kq_obj3d_getindexedmorphanim(o, 0, 2, &p.x, &p.y, &p.z);
    expect_point(p, {0, 1, 4}, 0);
    kq_obj3d_getindexedmorphanim(o, 1, 2, &p.x, &p.y, &p.z);  // frame equal to the count
    expect_point(p, {0, 0, 0}, 0);
}

TEST_F(KqObj3dAnim, InsertAnimCopiesFramesOnlyForEqualPointCounts)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}});
    kq_tobj3d* source = object({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}});
    const kq_teng3dquatern k = {1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(source, 0, &k);
    addframe(source, 1, 1, 1);
    kq_obj3d_insertanim(o, 0, source);
    EXPECT_EQ(kq_obj3d_getnbquaternanim(o), 1);
    // Keys do not depend on the mesh, so the key was copied; the frame has three points against
    // two here and was left out.
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 0);
    kq_tobj3d* same = object({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    kq_obj3d_insertanim(same, 0, source);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(same), 1);
    // The copied frame holds the points 6, 7 and 8 on each axis and the mesh itself stays at 0.
    // Half of 0..8 is 4, hence three times 16 under the root.
    EXPECT_FLOAT_EQ(same->sphere, std::sqrt(3.0f * 16.0f));  // box 0..8 on each axis
}

TEST_F(KqObj3dAnim, DeletingFramesKeepsTheOthersInOrder)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    // Frame f has y equal to f, which identifies the survivors after the deletion.
    for (int f = 0; f < 4; ++f) addframe(o, 0, static_cast<float>(f), 0);
    const kq_teng3dquatern k = {0, 0, 0, 0, 0, 0, 1};
    for (int f = 0; f < 4; ++f) kq_obj3d_insertquaternanim(o, f, &k);
    // Removes frames 1 and 2 and the keys at the same places, leaving the old 0 and 3.
    kq_obj3d_deleteanim(o, 1, 2);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 2);
    EXPECT_EQ(o->nbmorphpoint, 10);
    // Two frames of five points remain: index 4 ends the old frame 0 and index 5 begins the old
    // frame 3.
    EXPECT_EQ(o->morphpoint[4].y, 0.0f);
    EXPECT_EQ(o->morphpoint[5].y, 3.0f);
    EXPECT_EQ(kq_obj3d_getnbquaternanim(o), 2);
    kq_obj3d_freequaternanim(o);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 2);
    // Puts a key back, so that freeing the frames can be shown to leave keys alone.
    kq_obj3d_insertquaternanim(o, 0, &k);
    kq_obj3d_freemorphanim(o);
    EXPECT_EQ(kq_obj3d_getnbmorphanim(o), 0);
    EXPECT_EQ(kq_obj3d_getnbquaternanim(o), 1);
}

TEST_F(KqObj3dAnim, WritingAMorphPointRebuildsBoundsAndNormals)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    addframe(o, 0, 0, 0);
    kq_obj3d_makenormpts(o);
    // Point 2 moves from (0, 1, 0) to (0, 0, 1); the edges (1, 0, 0) and (0, 0, 1) have the cross
    // product (0, -1, 0).
    kq_obj3d_setindexedmorphanim(o, 0, 2, 0, 0, 1);  // the frame's triangle now faces -y
    EXPECT_FLOAT_EQ(o->sizez, 1.0f);
    expect_point({o->morphnormal[0].x, o->morphnormal[0].y, o->morphnormal[0].z}, {0, -1, 0});
    kq_obj3d_setindexedmorphanim(o, 1, 0, 5, 5, 5);  // no such frame
    // Had the point at 5 been stored, x would reach beyond 0..1 and the size would grow.
    EXPECT_FLOAT_EQ(o->sizex, 1.0f);
}

}  // namespace
