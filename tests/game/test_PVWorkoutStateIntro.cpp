/*
 * Follows the workout's intro from the recommendation text through the camera flight and the
 * greeting to the handover to the run state. The fixture writes a camera scene per room, replaces
 * the maker of the run state by one that gives a marker, and makes an intro current; recommend()
 * then runs frames up to the end of the text. From there the tests count frames and compare the
 * workout's camera with the numbered keys of the path. The camera file and the room have to be set
 * before the intro becomes current.
 */
#include "game/PVWorkoutStateIntro.h"

#include <string>
#include <vector>

#include "engine/level/kq_path.h"
#include "framework/wg_app.h"
#include "tests/game/kq_workoutstate_fixture.h"

namespace {

// Indexed by the value of eSportsRooms, so the order has to match the enum.
constexpr const char* INTROTEST_SCENES[] = {"cameras/Camera_Maison.scn", "cameras/Camera_Plage.scn",
                                            "cameras/Camera_Golf.scn", "cameras/Camera_Bateau.scn"};

// Key k of the test paths: every value tells the key apart.
kq_vector3d introtest_keypos(int k) { return kq_vector3d(10.0f * k + 1.0f, -100.0f, 5.0f * k); }

class IntroTest : public KqWorkoutStateTest {
protected:
    PVWorkoutStateIntro* intro = nullptr;
    // Holds the real maker while a test runs; without it the static would keep the test's maker
    // for whatever runs next.
    PVWorkoutStateIntro::RunStateMaker runmaker = nullptr;

    void SetUp() override
    {
        KqWorkoutStateTest::SetUp();
        runmaker = PVWorkoutStateIntro::s_pMakeRunState;
        use([] { PVWorkoutStateIntro::s_pMakeRunState = kq_makehandedover; },
            [this] { PVWorkoutStateIntro::s_pMakeRunState = runmaker; });
        write("animations/Female_ACTING_SeeYou.anm", kq_scenebytes(kq_characterscene(4)));
    }

    // The room's camera scene with `keys` camera keys.
    void camerapath(const char* file, int keys)
    {
        kq_tscn3d* scene = kq_scn3d_new();
        for (int k = 0; k < keys; ++k) {
            const kq_vector3d at = introtest_keypos(k);
            // Key 5 stands at x 51 and carries the angles 5, 10 and 0. The tests read the second
            // angle back as m_iCamOrientY, twice the key's number.
            kq_scn3d_insertcameraanimangle(scene, k, at.x, at.y, at.z, k, 2 * k, 0);
        }
        write(file, kq_scenebytes(scene));
    }

    // The installed workout of the room, its intro current.
    void start(eSportsRooms room = SPORTS_ROOM_CONTEMPORARY)
    {
        // The room picks the camera file and the acting delay, so it is set ahead of the new
        // intro.
        profile()->SetSportsRoom(room);
        installscreens();
        intro = new PVWorkoutStateIntro();
        workout->ChangeState(intro);
    }

    // Frames until the recommendation ends; their count.
    int recommend()
    {
        int n = 0;
        // The bound of 1000 frames turns a recommendation that does not end into a failed
        // expectation instead of a hanging test.
        while (intro->m_bRecommendation != 0 && n < 1000) {
            frame();
            ++n;
        }
        return n;
    }

    // Returns a copy, so a position kept by a test does not change with later frames.
    kq_vector3d camera() const { return workout->m_vCamPos; }
};

TEST_F(IntroTest, TheWorkoutStartsWithItsIntroOverTheRecommendation)
{
    camerapath(INTROTEST_SCENES[0], 5);
    installscreens();
    // Start() itself must make the intro current here, unlike start() of the fixture, which
    // creates one.
    workout->Start();
    intro = dynamic_cast<PVWorkoutStateIntro*>(workout->m_pCurrentState);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->m_pRecommendationLabel->IsVisible(), 1);
    EXPECT_EQ(intro->m_pRecommendationBand->IsVisible(), 1);
    // The band is 15 units higher than its text and shares its centre, so 7.5 show above and
    // below.
    EXPECT_FLOAT_EQ(intro->m_pRecommendationBand->GetHeight(), intro->m_pRecommendationLabel->GetHeight() + 15.0f);
    EXPECT_FLOAT_EQ(intro->m_pRecommendationBand->GetY() + intro->m_pRecommendationBand->GetHeight() / 2,
                    intro->m_pRecommendationLabel->GetY() + intro->m_pRecommendationLabel->GetHeight() / 2);
    EXPECT_EQ(intro->m_pBackgroundGenericBand->IsVisible(), 0);
    EXPECT_EQ(kq_actor_getdisplaystate(workout->m_pLeftCoachWeight->m_pActor), 0) << "no dumbbells in the intro";
    EXPECT_EQ(workout->m_pTrainee->m_vPosition.x, 150.0f);
    EXPECT_EQ(workout->m_pCoachReflection->m_iRotationY, 2048);
    EXPECT_TRUE(played("AmbiantUrban"));
    EXPECT_EQ(current(workout->m_pTrainee), "STAND_RENFO_Debout_Wait_Anim");
    frame(10);
    // The first key's x is 1, not 0, which tells it from the zero position a room without a path
    // gives.
    EXPECT_EQ(camera().x, introtest_keypos(0).x) << "the recommendation shows the path's first key";
    EXPECT_EQ(workout->m_iCamOrientY, 0);
}

TEST_F(IntroTest, EachRoomFliesItsOwnPathAndWaitsItsActingDelay)
{
    // The four rooms differ in their number of keys, so a path read from the wrong file is
    // noticed. Room 7 has no scene: no keys, and a delay of 2 seconds. The order is that of
    // INTROTEST_SCENES, as the loop below pairs them by index.
    const struct {
        eSportsRooms room;
        int keys;
        float delay;
    } cases[] = {{SPORTS_ROOM_CONTEMPORARY, 3, 2.5f},
                 {SPORTS_ROOM_BEACH, 4, 3.0f},
                 {SPORTS_ROOM_GOLF, 5, 2.5f},
                 {SPORTS_ROOM_SHIP, 6, 2.5f},
                 {static_cast<eSportsRooms>(7), 0, 2.0f}};
    for (int room = 0; room < 4; ++room) camerapath(INTROTEST_SCENES[room], cases[room].keys);
    installscreens();
    for (const auto& c : cases) {
        profile()->SetSportsRoom(c.room);
        intro = new PVWorkoutStateIntro();
        workout->ChangeState(intro);
        EXPECT_EQ(kq_path_getnbkey(intro->m_pCameraPath), c.keys) << c.room;
        EXPECT_EQ(intro->m_fActingDelay, c.delay) << c.room;
    }
}

TEST_F(IntroTest, ARoomOutsideTheTableFliesNoPath)
{
    start(static_cast<eSportsRooms>(9));
    frame(3);
    EXPECT_EQ(camera().x, 0.0f) << "the zero key during the recommendation";
    // Even without keys the flight is switched on when the text ends, and the next frame finds
    // nothing to fly and starts the leave timer. The intro therefore cannot get stuck on a missing
    // path.
    recommend();
    EXPECT_EQ(intro->m_bCameraFlight, 1);
    frame();
    EXPECT_EQ(intro->m_bCameraFlight, 0) << "the flight ends at once";
    EXPECT_EQ(intro->m_pLeaveTimer->m_bIsCounting, 1);
    EXPECT_STREQ(intro->m_pLeaveTimer->m_sName.buffer, "LeaveIntroTimer");
}

TEST_F(IntroTest, An80KeyPathTakesTwoSecondsAndShowsItsLastKeyInTheFrameBeforeItEnds)
{
    // At 25 ms a frame and 80 keys in 2000 ms, one frame advances exactly one key, which is what
    // lets the loop compare them one to one.
    kq_sys_forcetimer(25.0f);
    camerapath(INTROTEST_SCENES[0], 80);
    start();
    forgetsounds();
    // The recommendation lasts 6 seconds, 240 frames here, with one frame of tolerance.
    EXPECT_NEAR(recommend() * 25.0f, 6000.0f, 25.0f);
    for (int k = 0; k < 80; ++k) {
        frame();
        ASSERT_EQ(intro->m_bCameraFlight, 1) << k;
        ASSERT_EQ(camera().x, introtest_keypos(k).x) << k;
        ASSERT_EQ(workout->m_iCamOrientY, 2 * k) << k;
    }
    EXPECT_TRUE(played("Accueil"));
    // The first flight frame shows key 0 at 0 ms, so the 80th shows key 79 at 1975 ms and this
    // 81st reaches 2000 ms and ends the flight.
    frame();
    EXPECT_EQ(intro->m_bCameraFlight, 0) << "2000 ms of game time";
    EXPECT_STREQ(intro->m_pTipLabel->m_sID, "TIPINTRO");
    EXPECT_EQ(intro->m_pTipsBubble[0][0][0] != nullptr, true);
    EXPECT_LT(workout->m_fPercentMove, 0.1f) << "the glide to the coach has started";
}

TEST_F(IntroTest, AtATimeFactorOf0TheFlightAndTheTimersStandStill)
{
    // 400 keys at 40 a second fly for 10 seconds, so the flight is still under way during the
    // whole test.
    camerapath(INTROTEST_SCENES[0], 400);
    start();
    recommend();
    frame(10);
    g_pApp->m_fTimeFactor = 0.0f;
    // That frame still shows the key reached by the last one.
    frame();
    // Taken after the first frame at factor 0, so that the camera has caught up with the flight
    // time before the comparison.
    const kq_vector3d at = camera();
    const float flown = intro->m_fFlightTime;
    const float acted = intro->m_pActingTimer->m_fTime;
    frame(30);
    EXPECT_EQ(camera().x, at.x);
    EXPECT_EQ(intro->m_fFlightTime, flown);
    EXPECT_EQ(intro->m_pActingTimer->m_fTime, acted);
    g_pApp->m_fTimeFactor = 1.0f;
    frame();
    EXPECT_GT(intro->m_fFlightTime, flown);
}

// The welcome gesture comes the acting delay after the recommendation, here while the path
// still flies.
TEST_F(IntroTest, TheActingDelayCountsFromTheEndOfTheRecommendation)
{
    for (eSportsRooms room : {SPORTS_ROOM_CONTEMPORARY, SPORTS_ROOM_BEACH}) {
        camerapath(INTROTEST_SCENES[room], 400);
        profile()->SetSportsRoom(room);
        // Only the first round installs the screens; the second puts a new intro on the same
        // workout.
        if (workout == nullptr) installscreens();
        intro = new PVWorkoutStateIntro();
        workout->ChangeState(intro);
        // The first round leaves the coach in STAND_WELCOME. Without another animation here the
        // second would find the gesture at once and count 0 frames.
        workout->m_pCoach->PlayAnim("STAND_RENFO_Debout", nullptr);
        recommend();
        int n = 0;
        while (current(workout->m_pCoach) != "STAND_WELCOME" && n < 200) {
            frame();
            ++n;
        }
        EXPECT_NEAR(n * KQ_WORKOUT_FRAMEMS / 1000.0f, intro->m_fActingDelay, 0.041f) << room;
        EXPECT_EQ(current(workout->m_pCoachReflection), "STAND_WELCOME");
        // The delays are 2.5 and 3 seconds against a flight of 10, so the gesture does not wait
        // for the flight to end.
        EXPECT_EQ(intro->m_bCameraFlight, 1) << room;
    }
}

// The parts add up to the 13.5 seconds: 6 of recommendation, 2 of flight, 3 of greeting and 2.5 of
// centring.
TEST_F(IntroTest, TheGreetingAndTheCentringHandOverAfter13AndAHalfSeconds)
{
    camerapath(INTROTEST_SCENES[0], 80);
    start();
    EXPECT_NEAR(recommend() * KQ_WORKOUT_FRAMEMS, 6000.0f, KQ_WORKOUT_FRAMEMS);
    // The flight shows its keys from 0 ms on and ends at 2000 ms.
    frame(frames(2.0f));
    EXPECT_EQ(intro->m_bCameraFlight, 1);
    frame();
    ASSERT_EQ(intro->m_bCameraFlight, 0);
    EXPECT_EQ(intro->m_pTipLabel->IsVisible(), 1);
    EXPECT_EQ(current(workout->m_pCoach), "ACTING_SeeYou");
    frame(frames(3.0f) + 1);
    EXPECT_EQ(intro->m_pTipLabel->IsVisible(), 0);
    for (WGEntity* entity : {static_cast<WGEntity*>(workout->m_pCoach), static_cast<WGEntity*>(workout->m_pTrainee),
                             static_cast<WGEntity*>(workout->m_pTraineeReflection)})
        EXPECT_EQ(current(entity), "STAND_RENFO_Debout") << entity->m_sName.buffer;
    // Stops a few frames short to show that the intro is still current; the four frames after it
    // cross the end.
    frame(frames(2.5f) - 3);
    EXPECT_EQ(workout->m_pCurrentState, intro);
    frame(4);
    EXPECT_NE(dynamic_cast<KqHandedOverState*>(workout->m_pCurrentState), nullptr);
    // The intro remains reachable as the previous state after the handover.
    EXPECT_EQ(workout->m_pPreviousState, intro);
}

} // namespace
