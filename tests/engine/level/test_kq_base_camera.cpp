// The level's camera: reads of no level, the follow behind a point (adding along z, unlike the
// actor's), moves in the camera's own frame and aiming at a target.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/level/kq_base.h"

namespace {

// Checks the camera functions on plain zero-filled levels built on the stack, with no world, actor
// or running game behind them. A test places or turns the camera through the level functions, then
// reads the level's camera fields directly. Expected values come either from whole numbers worked
// out by hand or from the engine's own sine and cosine functions, so table rounding cancels out.
struct Position {
    float x, y, z;
};

void expectat(const kq_tbase& level, Position p)
{
    EXPECT_FLOAT_EQ(level.cameraposx, p.x);
    EXPECT_FLOAT_EQ(level.cameraposy, p.y);
    EXPECT_FLOAT_EQ(level.cameraposz, p.z);
}

TEST(KqBaseCamera, NoLevelReadsZeros)
{
    float x = 1, y = 1, z = 1;
    int ax = 1, ay = 1, az = 1;
    // The outputs start at 1, so reading 0 afterwards proves they were written, not skipped.
    kq_base_getcamerapos(nullptr, &x, &y, &z);
    kq_base_getcameraang(nullptr, &ax, &ay, &az);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>(3, 0.0f));
    EXPECT_EQ(std::vector<int>({ax, ay, az}), std::vector<int>(3, 0));
    kq_base_setcamerapos(nullptr, 1, 2, 3);
    kq_base_movecamera(nullptr, 1, 2, 3);
}

TEST(KqBaseCamera, FollowAtDistance0OnlyRaisesByTheHeight)
{
    kq_tbase level{};
    float x = 1, y = 2, z = 3;
    // The three pointers are read as the followed point and overwritten with the camera's place: y
    // goes in as 2 and comes out as 2 - 5 = -3.
    kq_base_setcamerafollow(&level, &x, &y, &z, 100, 200, 300, -5, 0);
    expectat(level, {1, -3, 3});
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1, -3, 3}));
    EXPECT_EQ(std::vector<int>({level.cameraangx, level.cameraangy, level.cameraangz}),
              std::vector<int>({100, 200, 300}));
}

TEST(KqBaseCamera, FollowStandsAtTheDistanceAddingAlongZ)
{
    kq_tbase level{};
    const float d = 10;
    const int ax = 512, ay = 1536;
    float x = 1, y = 2, z = 3;
    kq_base_setcamerafollow(&level, &x, &y, &z, ax, ay, 0, 4, d);
    const float cosx = kq_eng3d_getfcos(ax);
    // With 4096 as half a turn, the angles are 22.5 and 67.5 degrees, which puts the camera near
    // (-7.5, 9.8, 6.5).
    expectat(level, {1 - d * kq_eng3d_getfsin(ay) * cosx, 2 + 4 + d * kq_eng3d_getfsin(ax),
                     3 + d * kq_eng3d_getfcos(ay) * cosx});
    EXPECT_GT(z, 3.0f) << "written back";
}

TEST(KqBaseCamera, MovesAreTakenInTheCamerasFrame)
{
    kq_tbase level{};
    kq_base_movecamera(&level, 1, 2, 3);
    expectat(level, {-1, -2, -3});
    // A quarter turn of heading: forward (z) becomes x, sideways (x) becomes z.
    kq_base_setcamerapos(&level, 0, 0, 0);
    // The position is zeroed before each move because moves add up; the sums below hold only from
    // the origin.
    kq_base_setcameraang(&level, 0, KQ_ENG3D_QUARTERTURN, 0);
    kq_base_movecamera(&level, 1, 2, 3);
    expectat(level, {3, -2, -1});
    // All three angles at once, against the rotation written out.
    kq_base_setcamerapos(&level, 0, 0, 0);
    kq_base_setcameraang(&level, 300, 700, 1100);
    kq_base_movecamera(&level, 1, 2, 3);
    const float sa = kq_eng3d_getfsin(300), ca = kq_eng3d_getfcos(300);
    const float sb = kq_eng3d_getfsin(700), cb = kq_eng3d_getfcos(700);
    const float sc = kq_eng3d_getfsin(1100), cc = kq_eng3d_getfcos(1100);
    expectat(level, {-(cb * cc + 2 * (sa * sb * cc + ca * sc) + 3 * (sa * sc - ca * sb * cc)),
                     -(-cb * sc + 2 * (ca * cc - sa * sb * sc) + 3 * (sa * cc + ca * sb * sc)),
                     -(sb - 2 * sa * cb + 3 * ca * cb)});
    // A move changes the position alone.
    EXPECT_EQ(std::vector<int>({level.cameraangx, level.cameraangy, level.cameraangz}),
              std::vector<int>({300, 700, 1100}));
}

TEST(KqBaseCamera, ATargetSetsTheViewAnglesAndTheRoll)
{
    kq_tbase level{};
    int ax = -1, ay = -1;
    // The roll cannot follow from two points, so the caller gives it: 77 goes straight to the z
    // angle.
    kq_base_setcameratarget(&level, 1, 2, 3, 11, 2, 3, &ax, &ay, 77);
    int px = 0, py = 0;
    kq_eng3d_vectortoangle(1, 2, 3, 11, 2, 3, &px, &py);
    expectat(level, {1, 2, 3});
    EXPECT_EQ(std::vector<int>({ax, ay, level.cameraangx, level.cameraangy, level.cameraangz}),
              std::vector<int>({px, py, px, py, 77}));
    EXPECT_NE(py, 0) << "looking along x is not the default heading";
}

}  // namespace
