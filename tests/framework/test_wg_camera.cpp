/*
 * Drives a WGCamera frame by frame through its direct, follow, path and constraint modes and
 * checks the position, angles and field of view that come out. The fixture installs the game,
 * borrows the camera the game created and fixes the frame at 16 ms, so expected values can be
 * worked out by hand. A test sets public fields, calls Update and then reads either the camera's
 * own fields or, through levelpos and levelang, what reached the level. HandPath supplies paths
 * built in memory, which the camera uses by pointer.
 */
#include "framework/wg_camera.h"

#include <cmath>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_base.h"
#include "tests/framework/kq_entity_fixture.h"

namespace {

constexpr float CAMERA_FRAMEMS = 16.0f;

class CameraTest : public KqEntityTest {
protected:
    WGCamera* camera = nullptr;

    void SetUp() override
    {
        KqEntityTest::SetUp();
        // Forces the 16 ms frame and names the call that puts the base fixture's frame length
        // back. The figures in the tests, such as 160 for a speed of 10 a ms, hold for this length
        // alone.
        use([] { kq_sys_forcetimer(CAMERA_FRAMEMS); }, [] { kq_sys_forcetimer(KQ_ENTITY_FRAMEMS); });
        game->Install();
        camera = game->m_pCamera;
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use camera
        // without checking it again.
        ASSERT_NE(camera, nullptr);
    }

    kq_vector3d levelpos() const
    {
        kq_vector3d p;
        kq_base_getcamerapos(game->m_pBase, &p.x, &p.y, &p.z);
        return p;
    }

    std::vector<int> levelang() const
    {
        int x = 0, y = 0, z = 0;
        kq_base_getcameraang(game->m_pBase, &x, &y, &z);
        return {x, y, z};
    }
};

// A straight path along x through the given keys, each segment 100 long unless said, with
// lengths tables of its own.
struct HandPath {
    std::vector<WGCameraPathKey> keys;
    std::vector<WGCameraPathSegment> segments;
    std::vector<std::vector<float>> lengths;
    WGCameraPath path{};

    HandPath(std::initializer_list<WGCameraPathKey> given, float length = 100.0f, int loop = 0) : keys(given)
    {
        for (size_t k = 0; k < keys.size(); ++k) {
            // The whole table gets one value, so t advances at the same rate along the segment.
            lengths.emplace_back(WGCAMERAPATH_LENGTHS, length);
            // The stored pointer stays valid while the outer vector grows: reallocation moves the
            // inner vectors, and a moved vector keeps its heap buffer.
            segments.push_back({kq_vector3d(), kq_vector3d(), 1000.0f, lengths.back().data()});
        }
        path.m_pKeys = keys.data();
        path.m_iNbKeys = static_cast<int>(keys.size());
        path.m_pSegments = segments.data();
        path.m_bLoop = loop;
        path.m_bRunning = 1;
        path.m_fSpeed = 1.0f;
        path.m_iFov = 3000;
        path.m_iCurrentKey = 0;
        path.m_iNextKey = 1;
        path.m_fT = 0.0f;
        path.m_pCurrentKey = &keys[0];
        // At least two keys must be given, because the second key and segment are used here
        // without a check.
        path.m_pNextKey = &keys[1];
        path.m_pCurrentSegment = &segments[0];
        path.m_pNextSegment = &segments[1];
        path.m_vControl1 = kq_vector3d(keys[0].x, keys[0].y, keys[0].z);
        path.m_vControl2 = kq_vector3d(keys[1].x, keys[1].y, keys[1].z);
    }
};

TEST_F(CameraTest, DefaultsAndTheDirectMode)
{
    // Other tests rely on these defaults without setting them: the shake test on the damping of
    // 0.01, the constraint test on the maximum speed of 20 and the snap distance of 1.
    EXPECT_EQ(camera->m_iMode, WGCamera::SMOOTH_FOLLOW);
    EXPECT_EQ(camera->m_fShakeDamping, 0.01f);
    EXPECT_EQ(camera->m_fShakeFrequency, 30.0f);
    EXPECT_EQ(camera->m_bLookAt, 1);
    EXPECT_EQ(camera->m_fFollowDamping, 0.1f);
    EXPECT_EQ(camera->m_fFollowStiffness, 0.001f);
    EXPECT_EQ(camera->m_Constraint.m_fMinSpeed, 10.0f);
    EXPECT_EQ(camera->m_Constraint.m_fMaxSpeed, 20.0f);
    EXPECT_EQ(camera->m_Constraint.m_iPosApproach, WGCamera::IMMEDIATE);
    EXPECT_EQ(camera->m_Constraint.m_fSpeedDistance, 100.0f);
    EXPECT_EQ(camera->m_Constraint.m_fSnapDistance, 1.0f);

    camera->m_iMode = WGCamera::DIRECT;
    camera->m_vPosition = kq_vector3d(10.0f, -20.0f, 30.0f);
    camera->m_iAngleX = 100, camera->m_iAngleY = 200, camera->m_iAngleZ = 300;
    // In direct mode one Update passes position and angles on unchanged, both to the level and to
    // the game's own copies.
    camera->Update();
    EXPECT_EQ(levelpos().x, 10.0f);
    EXPECT_EQ(levelpos().y, -20.0f);
    EXPECT_EQ(levelpos().z, 30.0f);
    EXPECT_EQ(levelang(), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(game->m_vCamPos.z, 30.0f);
    EXPECT_EQ((std::vector<int>{game->m_iCamOrientX, game->m_iCamOrientY, game->m_iCamOrientZ}), levelang());

    // Sway reaches the level's camera, not the mini game's position.
    camera->m_bSway = 1;
    camera->Update();
    EXPECT_EQ(game->m_vCamPos.x, 10.0f);
    EXPECT_NE(levelang(), (std::vector<int>{100, 200, 300}));
    EXPECT_GT(camera->m_fSwayTime, 0.0f);
}

TEST_F(CameraTest, AShakeDecaysByItsDampingAndStops)
{
    camera->m_iMode = WGCamera::DIRECT;
    camera->m_bShake = 1;
    camera->m_fShakeAmplitude = 10.0f;
    float expected = 10.0f;
    int frames = 0;
    // The cap on frames keeps a shake that does not end from hanging the test.
    while (camera->m_bShake != 0 && frames < 1000) {
        camera->Update();
        // Each frame takes off 0.01 * 16 = 0.16 of what is left: 10, 8.4, 7.056 and so on.
        expected -= expected * 0.01f * CAMERA_FRAMEMS;
        ++frames;
        // The frame that ends the shake sets the amplitude to 0, so the decayed value can be
        // compared only while the shake is still on.
        if (camera->m_bShake != 0) {
            EXPECT_FLOAT_EQ(camera->m_fShakeAmplitude, expected) << frames;
        }
    }
    EXPECT_LT(expected, 0.1f);
    EXPECT_EQ(camera->m_fShakeAmplitude, 0.0f);
    // The shake ends once the amplitude is below 0.1. ln(0.01) / ln(0.84) is about 26.4, which
    // rounds up to 27 frames: about 0.107 is left after 26 and 0.090 after 27.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::log(0.1 / 10.0) / std::log(1.0 - 0.16))));
    camera->Update();
    EXPECT_EQ(levelang(), (std::vector<int>{0, 0, 0})) << "no offset once stopped";
}

TEST_F(CameraTest, FollowModesPlaceTheCameraBehindTheTarget)
{
    camera->m_iMode = WGCamera::RIGID_FOLLOW;
    camera->m_bLookAt = 0;
    camera->m_vFollowTarget = kq_vector3d(100.0f, -50.0f, 20.0f);
    camera->m_fFollowHeight = -80.0f;
    camera->m_fFollowDistance = 300.0f;
    camera->Update();
    EXPECT_FLOAT_EQ(camera->m_vPosition.x, 100.0f);
    // Height is added to the target's y, -50 - 80 = -130, and with follow angles of zero the
    // distance goes along z, 20 + 300 = 320.
    EXPECT_FLOAT_EQ(camera->m_vPosition.y, -130.0f);
    EXPECT_FLOAT_EQ(camera->m_vPosition.z, 320.0f);

    // A rotation of 40 ms at 10 units a ms: two frames and a shortened third.
    camera->m_vFollowAngleSpeed = kq_vector3d(0.0f, 10.0f, 0.0f);
    camera->m_fFollowRotationTime = 40.0f;
    // A full frame turns by 10 * 16 = 160. After two of them 8 of the 40 ms remain, so the third
    // adds 80 and the fourth nothing.
    for (float angle : {160.0f, 320.0f, 400.0f, 400.0f}) {
        camera->Update();
        EXPECT_EQ(camera->m_vFollowAngles.y, angle);
    }
    EXPECT_EQ(camera->m_fFollowRotationTime, 0.0f);
    // A negative time turns without end and is not counted down: 400 + 3 * 160 = 880.
    camera->m_fFollowRotationTime = -1.0f;
    for (int f = 0; f < 3; ++f) camera->Update();
    EXPECT_EQ(camera->m_vFollowAngles.y, 880.0f);
    EXPECT_EQ(camera->m_fFollowRotationTime, -1.0f);

    // The smooth follow springs towards the place and looks at the point.
    camera->m_iMode = WGCamera::SMOOTH_FOLLOW;
    camera->m_bLookAt = 1;
    // The endless turn has to be stopped and its angles cleared, or the place to reach would leave
    // x = 0 and the look-at point would no longer lie straight ahead.
    camera->m_fFollowRotationTime = 0.0f;
    camera->m_vFollowAngles = kq_vector3d();
    camera->m_vFollowTarget = kq_vector3d(0.0f, -50.0f, 20.0f);
    camera->m_vPosition = kq_vector3d();
    camera->m_vLookAt = kq_vector3d(0.0f, 0.0f, 1000.0f);
    camera->Update();
    const float first = camera->m_vPosition.Length();
    EXPECT_GT(first, 0.0f);
    camera->Update();
    EXPECT_GT(camera->m_vPosition.Length(), first);
    // Height and distance still stand from the rigid part, so the place aimed at has z = 20 + 300
    // = 320.
    EXPECT_LT(camera->m_vPosition.z, 320.0f) << "a spring, not a jump";
    EXPECT_EQ(camera->m_iAngleY, 4096) << "the look-at point straight ahead along z";
    // Taking the camera's own z puts the point sideways. At a million units away, the small move
    // made during the next Update shifts the angle by next to nothing, hence the tolerance of 2.
    camera->m_vLookAt = kq_vector3d(1.0e6f, 0.0f, camera->m_vPosition.z);
    camera->Update();
    EXPECT_NEAR(camera->m_iAngleY, 2048, 2) << "and along x";
}

TEST_F(CameraTest, APathOfTwoKeysEndsAndRestoresModeAndFieldOfView)
{
    HandPath hand({{0, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 800, 0, 0}});
    camera->m_iMode = WGCamera::PATH;
    camera->m_iRestoreMode = WGCamera::DIRECT;
    // The camera holds the address of an object on this test's stack, so hand has to live until
    // the path has ended.
    camera->m_pPath = &hand.path;
    // Differs from the path's 3000, so the check at the end shows that the value comes from the
    // path's m_iFov and not from what was set before it began.
    kq_eng3d_setfov(5000);
    // Lies below the path's first x of 0, so the first frame can pass the strictly rising check.
    float lastx = -1.0f;
    int frames = 0;
    while (camera->m_pPath != nullptr && frames < 100) {
        camera->Update();
        if (camera->m_pPath != nullptr) {
            EXPECT_GT(camera->m_vPosition.x, lastx);
            lastx = camera->m_vPosition.x;
        }
        ++frames;
    }
    // t grows by 16 / 100 a frame: the seventh frame reaches 1.
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(camera->m_iMode, WGCamera::DIRECT);
    EXPECT_EQ(kq_eng3d_getfov(), 3000);
    EXPECT_EQ(hand.path.m_bRunning, 0);
    EXPECT_EQ(hand.path.m_pCurrentKey, nullptr);
    EXPECT_GT(camera->m_iAngleY, 0) << "the angles steer towards the next key";
}

TEST_F(CameraTest, APathWithoutLengthOrASpeedThatIsNoNumberEnds)
{
    // Lengths and speeds pair up by index. A step of 16 * speed / length would be infinite, -3.2,
    // not a number and infinite again.
    const float lengths[] = {0.0f, -5.0f, NAN, 100.0f};
    const float speeds[] = {1.0f, 1.0f, 1.0f, INFINITY};
    for (int c = 0; c < 4; ++c) {
        // The path loops, so reaching its last key would not end it; being gone after one Update
        // shows that the bad value did.
        HandPath hand({{0, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0}, {200, 0, 0, 0, 0, 0, 0}}, lengths[c], 1);
        hand.path.m_fSpeed = speeds[c];
        camera->m_iMode = WGCamera::PATH;
        camera->m_iRestoreMode = WGCamera::RIGID_FOLLOW;
        camera->m_pPath = &hand.path;
        camera->Update();
        EXPECT_EQ(camera->m_pPath, nullptr) << c;
        EXPECT_EQ(camera->m_iMode, WGCamera::RIGID_FOLLOW) << c;
    }
    // A huge finite step on a looping path ends too, rather than looping for ever.
    HandPath hand({{0, 0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0, 0}}, 1e-30f, 1);
    // 16 / 1e-30 is 1.6e31, a finite number so large that taking 1 off it in a float changes
    // nothing. A result of 0 means the path is over.
    EXPECT_EQ(hand.path.ComputeStep(CAMERA_FRAMEMS), 0);
}

TEST_F(CameraTest, TheConstraintModeApproachesItsTargetWithinItsRules)
{
    camera->m_iMode = WGCamera::CONSTRAINT;
    // A reference, so the changes below act on the camera itself.
    WGCamera::ConstraintDesc& c = camera->m_Constraint;
    c.m_iPosApproach = WGCamera::GROWING_SPEED;
    c.m_vTargetPos = kq_vector3d(1000.0f, 0.0f, 0.0f);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->m_vPosition.x, 20.0f * CAMERA_FRAMEMS) << "far away: the maximum speed";
    // Half a unit from the target, under the snap distance of 1, so the position lands on it
    // exactly.
    camera->m_vPosition = kq_vector3d(999.5f, 0.0f, 0.0f);
    camera->Update();
    EXPECT_EQ(camera->m_vPosition.x, 1000.0f) << "within the snap distance";

    c.m_iPosApproach = WGCamera::CONSTANT_SPEED;
    camera->m_vPosition = kq_vector3d(0.0f, 0.0f, 0.0f);
    c.m_vTargetPos = kq_vector3d(0.0f, 500.0f, 500.0f);
    c.m_iPosRule[1] = WGCamera::LOCKED;
    c.m_iPosRule[2] = WGCamera::AT_MOST_MAX;
    // Limits lie in pairs by axis, minimum then maximum: index 5 is the maximum of z, and
    // m_iAngLimits 2 and 3 below bound angle 1.
    c.m_fPosLimits[5] = 50.0f;
    for (int f = 0; f < 10; ++f) camera->Update();
    EXPECT_EQ(camera->m_vPosition.y, 0.0f);
    EXPECT_EQ(camera->m_vPosition.z, 50.0f);

    // Angles: a growing speed without a difference to scale by moves at the maximum, towards the
    // target on either side.
    c.m_iAngApproach = WGCamera::GROWING_SPEED;
    c.m_iMaxAngSpeed = 2;
    for (int target : {1000, -1000}) {
        camera->m_iAngleY = 0;
        c.m_iTargetAng[1] = target;
        camera->Update();
        // The maximum of 2 a ms over a 16 ms frame gives a step of 32.
        EXPECT_EQ(camera->m_iAngleY, target > 0 ? 32 : -32) << target;
    }
    c.m_iAngApproach = WGCamera::IMMEDIATE;
    c.m_iAngRule[1] = WGCamera::BETWEEN;
    c.m_iAngLimits[2] = -100;
    c.m_iAngLimits[3] = 100;
    c.m_iTargetAng[1] = 500;
    camera->Update();
    // The angle takes the target as it stood, 500, while the same Update cuts the stored target to
    // 100.
    EXPECT_EQ(camera->m_iAngleY, 500);
    EXPECT_EQ(c.m_iTargetAng[1], 100) << "the rule limits the target";
}

} // namespace
