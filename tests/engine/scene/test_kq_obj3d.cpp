// Object flags and accessors: clamps, the name, the box, and the octree dropped by setpos.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/kq_obj3d.h"
#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

using KqObj3d = KqObj3dTest;

// Checks the object's accessors one at a time on small objects built by the fixture: a value is
// set, then read back through the getter or straight from the fields. Where position matters, the
// expected box is the mesh's own points plus the object's position.
TEST_F(KqObj3d, ZLimitBelowSeventeenMeansNone)
{
    kq_tobj3d* o = object({});
    // 17 is the smallest limit kept; 16 and -40 both read back as 0, and 1000 shows no cap at that
    // height.
    const int cases[][2] = {{16, 0}, {17, 17}, {-40, 0}, {1000, 1000}};
    for (const auto& c : cases) {
        kq_obj3d_setzlimit(o, c[0]);
        EXPECT_EQ(kq_obj3d_getzlimit(o), c[1]) << c[0];
    }
}

TEST_F(KqObj3d, NameKeepsSixtyThreeCharactersAndIsTheObject)
{
    kq_tobj3d* o = object({});
    const std::string longname(100, 'n');
    kq_obj3d_setname(o, longname.c_str());
    EXPECT_EQ(std::string(kq_obj3d_getname(o)), longname.substr(0, 63));
    // The name sits at the very start of the object, so both have the same address.
    EXPECT_EQ(static_cast<void*>(kq_obj3d_getname(o)), static_cast<void*>(o));
    EXPECT_EQ(kq_obj3d_getname(nullptr), nullptr);
}

TEST_F(KqObj3d, FlagOperationsTouchTheirOwnBitOnly)
{
    kq_tobj3d* o = object({});
    o->flags = 0x12345678;
    kq_obj3d_setlod(o, 5);
    EXPECT_EQ(o->flags, 0x12345678u | KQ_OBJ3D_LOD);
    kq_obj3d_setlod(o, 0);
    EXPECT_EQ(o->flags, 0x12345678u & ~KQ_OBJ3D_LOD);
    o->flags = 0xffffffff;
    kq_obj3d_resetsprite(o);
    kq_obj3d_unhide(o);
    // From all ones, the two calls clear just the two lowest bits.
    EXPECT_EQ(o->flags, 0xfffffffcu);
    EXPECT_EQ(kq_obj3d_issprite(o), 0);
    EXPECT_EQ(kq_obj3d_ismarker(o), 1);
    EXPECT_EQ(kq_obj3d_ismarker(nullptr), 0);
}

TEST_F(KqObj3d, BoxIsInSceneSpaceAndWidenedByMorphFrames)
{
    kq_tobj3d* o = object({{0, 0, 0}, {2, -4, 6}});
    o->posx = o->posy = o->posz = 10;
    float box[6];
    kq_obj3d_calculatebox(o, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // Minimum then maximum for each axis: y runs from 10 - 4 = 6 to 10 + 0 = 10.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{10, 12, 6, 10, 10, 16}));
    addframe(o, 0, 0, -20);
    kq_obj3d_calculatebox(o, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // The frame puts the first point at z -20, and 10 - 20 = -10.
    EXPECT_EQ(box[4], -10);
    kq_obj3d_calculatebox(nullptr, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // A null object overwrites all six values with zero.
    EXPECT_EQ(std::vector<float>(box, box + 6), std::vector<float>(6, 0.0f));
}

TEST_F(KqObj3d, SetPosMovesTheMeshAndDropsTheOctreeOnce)
{
    kq_tobj3d* o = object({{1, 2, 3}});
    wrapoctree(o);
    kq_obj3d_setpos(o, 5, 6, 7);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(o->octree.parentclass, nullptr);
    KqPoint pos;
    kq_obj3d_getpos(o, &pos.x, &pos.y, &pos.z);
    expect_point(pos, {5, 6, 7}, 0);
    float box[6];
    kq_obj3d_calculatebox(o, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    // The smallest x is the point's 1 plus the new position 5.
    EXPECT_EQ(box[0], 6);
    kq_obj3d_setpos(o, 0, 0, 0);
    EXPECT_EQ(deletions, 1);  // the wrapper is gone: nothing left to release
}

}  // namespace
