// Animation blending: the keys at a second count mixed by the factor into the pose at the scene
// count, the camera angles mixed the shorter way, and the 3d blend leaving the camera alone.
#include <cmath>

#include "tests/engine/scene/kq_scn3d_fixture.h"
#include "tests/engine/scene/kq_scn3d_view.h"

namespace {

class Scn3dBlend : public KqScn3dTest {
protected:
    kq_tobj3d* o = nullptr;

    // A triangle in front of the camera whose key 0 is unturned at the origin and key 1 a quarter
    // turn about z at (2, 0, 0); one key per count unit. The scene count is 1.
    void SetUp() override
    {
        KqScn3dTest::SetUp();
        kq_setview();
        o = obj(addobject({{0, 0, -10}, {1, 0, -10}, {0, 1, -10}}, {{0, 1, 2}}));
        const float h = std::sqrt(0.5f);
        const kq_teng3dquatern keys[] = {{0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, h, h}};
        for (int k = 0; k < 2; ++k) kq_obj3d_insertquaternanim(o, k, &keys[k]);
        scene->quaternspeed = 65536;
        kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
        scene->count = 1;
    }

    // The object's matrices and projected points after a pass.
    struct Pose {
        kq_teng3dmatrix matrix, matrixdst;
        float posdst[3];
        kq_tobj3dpoint points[3];
    };
    Pose pose() const
    {
        Pose p{o->matrix, o->matrixdst, {o->posdstx, o->posdsty, o->posdstz}, {}};
        for (int k = 0; k < 3; ++k) p.points[k] = o->pointdst2d[k];
        return p;
    }

    static void expectsame(const Pose& got, const Pose& want, const char* what)
    {
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.matrixdst.m[i], want.matrixdst.m[i], 1e-5f) << what << " " << i;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.posdst[i], want.posdst[i], 1e-5f) << what << " " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got.points[k].x, want.points[k].x, 1e-3f) << what << " " << k;
            EXPECT_NEAR(got.points[k].y, want.points[k].y, 1e-3f) << what << " " << k;
            EXPECT_NEAR(got.points[k].z, want.points[k].z, 1e-3f) << what << " " << k;
        }
    }
};

TEST_F(Scn3dBlend, FactorOneGivesTheSceneCountAndFactorZeroTheSecondCount)
{
    kq_scn3d_transform2d(scene);
    const Pose atscene = pose();
    scene->count = 0;
    kq_scn3d_transform2d(scene);
    const Pose atsecond = pose();
    scene->count = 1;
    kq_scn3d_blend2d(scene, 0, 1.0f, KQ_SCN3D_BLENDKEYS);
    expectsame(pose(), atscene, "factor 1");
    kq_scn3d_blend2d(scene, 0, 0.0f, KQ_SCN3D_BLENDKEYS);
    expectsame(pose(), atsecond, "factor 0");
    kq_scn3d_blend2d(scene, 0, 0.0f, 0);
    expectsame(pose(), atscene, "keys not mixed");
}

TEST_F(Scn3dBlend, HalfwayBetweenQuarterTurnsTheMatrixIsTheCellMean)
{
    kq_scn3d_blend2d(scene, 0, 0.5f, KQ_SCN3D_BLENDKEYS);
    const float h = 0.5f;
    const kq_teng3dmatrix mean = {{h, -h, 0, h, h, 0, 0, 0, 1}};  // identity and a quarter turn about z
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(std::fabs(o->matrix.m[i]), std::fabs(mean.m[i]), 1e-5f) << i;
    EXPECT_NEAR(std::hypot(o->matrix.m[0], o->matrix.m[1]), std::sqrt(0.5f), 1e-5f) << "rows are shorter than 1";
    EXPECT_NEAR(o->posx, 1.0f, 1e-6f);
}

TEST_F(Scn3dBlend, PointBlendWithFactorZeroKeepsThePreviousPoints)
{
    scene->count = 0;
    kq_scn3d_transform2d(scene);
    const Pose before = pose();
    const kq_tobj3dpoint world = o->pointdst3d[1];
    scene->count = 1;
    kq_scn3d_blend2d(scene, 0, 0.0f, KQ_SCN3D_BLENDPOINTS);
    EXPECT_EQ(o->pointdst3d[1].x, world.x);
    EXPECT_EQ(o->pointdst3d[1].y, world.y);
    EXPECT_EQ(o->pointdst3d[1].z, world.z);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(o->pointdst2d[k].x, before.points[k].x, 1e-3f) << "projected from the kept points " << k;
        EXPECT_NEAR(o->pointdst2d[k].y, before.points[k].y, 1e-3f) << k;
        EXPECT_NEAR(o->pointdst2d[k].z, before.points[k].z, 1e-3f) << k;
    }
}

TEST_F(Scn3dBlend, CameraAnglesMixTheShorterWayAndOnlyInTheTwoDimensionalBlend)
{
    const kq_teng3dquatern keys[] = {{0, 0, 0, 0, 8000, 0, 0}, {0, 0, 0, 0, 100, 0, 0}};
    kq_array_insertarraydebug(&scene->nbcamera, reinterpret_cast<void**>(&scene->camera), sizeof keys[0], 0, 2, keys,
                              "test", __LINE__);
    scene->cameraspeed = 65536;
    // Key 1 at the scene count, key 0 at the second: halfway from 8000 up through 8192 to 100 is
    // 8146; downwards it would be 4050.
    kq_scn3d_blend3d(scene, 0, 0.5f, KQ_SCN3D_BLENDCAMERA);
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[0], -1.0f) << "the 3d blend leaves the camera";
    kq_scn3d_blend2d(scene, 0, 0.5f, KQ_SCN3D_BLENDCAMERA);
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[0], -kq_eng3d_fcos[8146]);
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[2], -kq_eng3d_fsin[8146]);
    kq_scn3d_blend2d(scene, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(scene->cameramatrix.m[0], -kq_eng3d_fcos[100]) << "without the flag: the key at the scene count";
}

} // namespace
