/*
 * Installs a complete workout through the fixture and checks the scene it builds, the sharing of
 * animations, the camera glides, the breathing cues, quitting and the weights. Install creates
 * four characters, the coach, the trainee and a reflection of each, with two weights apiece.
 * Afterwards the frame updates move the camera and play breathing sounds as the coach's animation
 * passes its cues. The cues are set by callbacks that look at the animation's name, and
 * BreathingTest follows them through to the sounds played.
 */
#include "game/PVWorkout.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTipsManager.h"
#include "game/PVWiiRemotes.h"
#include "tests/game/kq_workout_fixture.h"

namespace {

using WorkoutTest = KqWorkoutTest;

// Tells whether the entity is flipped along x, which shows as a diagonal of -1, 1, 1 in its
// actor's custom matrix. An actor without such a matrix counts as not mirrored.
bool mirrored(const WGEntity* entity)
{
    const kq_teng3dmatrix* matrix = kq_actor_getcustommatrix(entity->m_pActor);
    return matrix != nullptr && matrix->m[0] == -1.0f && matrix->m[4] == 1.0f && matrix->m[8] == 1.0f;
}

// The first normal of the body object of the entity's level-0 scene.
float firstnormalz(const WGEntity* entity)
{
    kq_tscn3d* scene = kq_skin_getscn3d(kq_actor_getskin(entity->m_pActor), 0);
    const kq_tobj3d* body = kq_scn3d_getnamedobj3d(scene, "Body");
    // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
    // failure here and the next line must guard the array access itself.
    EXPECT_GT(body->nbnormal, 0);
    return body->nbnormal > 0 ? body->normalsrc[0].z : 0.0f;
}

TEST_F(WorkoutTest, InstallBuildsTheMirroredLinkedAndLitScene)
{
    install(SEX_FEMALE);
    EXPECT_EQ(workout->m_pEntityArray->getnbcell(), 12);
    // The twelve entities of the scene. A reflection has the opposite flag of its character: the
    // trainee is mirrored, so the trainee's reflection is not. Weights carry the flag of the
    // character that holds them.
    struct {
        WGEntity* entity;
        bool mirror;
    } cases[] = {{workout->m_pCoach, false},
                 {workout->m_pCoachReflection, true},
                 {workout->m_pTrainee, true},
                 {workout->m_pTraineeReflection, false},
                 {workout->m_pLeftCoachWeight, false},
                 {workout->m_pRightCoachWeight, false},
                 {workout->m_pLeftTraineeWeight, true},
                 {workout->m_pRightTraineeWeight, true},
                 {workout->m_pLeftCoachReflectionWeight, true},
                 {workout->m_pRightCoachReflectionWeight, true},
                 {workout->m_pLeftTraineeReflectionWeight, false},
                 {workout->m_pRightTraineeReflectionWeight, false}};
    for (const auto& c : cases) {
        // Stops the test on a missing actor, since mirrored() hands the actor on to the engine.
        ASSERT_NE(c.entity->m_pActor, nullptr) << c.entity->m_sName.buffer;
        EXPECT_EQ(mirrored(c.entity), c.mirror) << c.entity->m_sName.buffer;
    }
    EXPECT_STREQ(workout->m_pLeftTraineeWeight->m_sConfigFile.buffer, "config/Workout/HaltereLeft_Mirror.cfg");
    EXPECT_STREQ(workout->m_pRightTraineeReflectionWeight->m_sConfigFile.buffer, "config/Workout/HaltereRight.cfg");
    // Each character's model is its own: the two mirrored ones have their normals turned.
    const float plain = firstnormalz(workout->m_pCoach);
    EXPECT_EQ(firstnormalz(workout->m_pTrainee), -plain);
    EXPECT_EQ(firstnormalz(workout->m_pCoachReflection), -plain);
    EXPECT_EQ(firstnormalz(workout->m_pTraineeReflection), plain);

    // One weight for each character, left and right hands in turn.
    const std::pair<WGEntity*, PVWeight*> hands[] = {{workout->m_pCoach, workout->m_pLeftCoachWeight},
                                                     {workout->m_pCoachReflection, workout->m_pRightCoachReflectionWeight},
                                                     {workout->m_pTrainee, workout->m_pLeftTraineeWeight},
                                                     {workout->m_pTraineeReflection, workout->m_pRightTraineeReflectionWeight}};
    for (const auto& [carrier, weight] : hands) {
        EXPECT_EQ(weight->m_pActor->link, carrier->m_pActor) << weight->m_sName.buffer;
        // A weight is tied to one object of its carrier for each level of detail. Levels 0 and 2
        // use the same object, while level 1 has another.
        EXPECT_EQ(weight->m_pActor->linkobj3d[0], weight->m_pActor->linkobj3d[2]);
        EXPECT_NE(weight->m_pActor->linkobj3d[0], weight->m_pActor->linkobj3d[1]) << "levels 0 and 1";
    }
    EXPECT_EQ(kq_actor_isshadowenabled(workout->m_pTraineeReflection->m_pActor), 1);
    EXPECT_EQ(kq_actor_isshadowenabled(workout->m_pLeftCoachWeight->m_pActor), 0);

    kq_tlight* shadow = kq_base_getnamedlight(workout->m_pBase, "ShadowLight");
    kq_tlight* mirror = kq_base_getnamedlight(workout->m_pBase, "SunLightMirror");
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(kq_light_isshadow(shadow), 1);
    // The two lights have separate jobs: this one is for shadows and does not light actors, while
    // the mirror light does light them.
    EXPECT_EQ(kq_light_isactor(shadow), 0);
    EXPECT_EQ(kq_light_isactor(mirror), 1);
    EXPECT_EQ(kq_light_isenabled(mirror), 1);

    // A progress of 1 or more means the camera has arrived, so the scene opens on preset 0 without
    // moving.
    EXPECT_GE(workout->m_fPercentMove, 1.0f) << "no glide after Install";
    EXPECT_EQ(workout->GetCurrentCam(), 0);
    EXPECT_EQ(workout->m_pCoach->m_fOptimizeAnimFactor, 4.0f);
    EXPECT_EQ(workout->m_pLeftCoachWeight->m_fOptimizeAnimFactor, 1.0f);
}

TEST_F(WorkoutTest, AWomanSharesTheCoachsSetAndAManKeepsHisOwn)
{
    install(SEX_FEMALE);
    EXPECT_EQ(workout->m_pCoach->m_iNbAnims, 3);
    // The entities are of different classes, and the casts give the list a single element type.
    for (WGEntity* receiver : {static_cast<WGEntity*>(workout->m_pTrainee),
                               static_cast<WGEntity*>(workout->m_pTraineeReflection),
                               static_cast<WGEntity*>(workout->m_pCoachReflection)}) {
        EXPECT_EQ(receiver->m_iNbAnims, 3) << receiver->m_sName.buffer;
        EXPECT_EQ(receiver->AnimExists("STAND_WELCOME"), 1) << receiver->m_sName.buffer;
    }
}

TEST_F(WorkoutTest, AManTraineesSetIsHisOwnAndSharedIntoHisReflection)
{
    install(SEX_MALE);
    // With a male trainee the coach's set must not reach him. His reflection takes his set, and
    // the coach's reflection still takes the coach's.
    EXPECT_EQ(workout->m_pTrainee->AnimExists("STAND_WELCOME"), 0);
    EXPECT_EQ(workout->m_pTrainee->AnimExists("STAND_RENFO_Debout_Wait_Anim"), 1);
    EXPECT_EQ(workout->m_pTraineeReflection->AnimExists("STAND_RENFO_Debout_Wait_Anim"), 1);
    EXPECT_EQ(workout->m_pTraineeReflection->m_iNbAnims, workout->m_pTrainee->m_iNbAnims);
    EXPECT_EQ(workout->m_pCoachReflection->AnimExists("STAND_WELCOME"), 1);
}

TEST_F(WorkoutTest, PresetsAbove8GlideToPreset0)
{
    install(SEX_FEMALE);
    // 9 is the first number past the last preset and 200 one far beyond it. The parameter is
    // unsigned, so there are no negative presets to try.
    for (uint8_t preset : {9, 200}) {
        workout->SetCurrentCam(preset);
        EXPECT_EQ(workout->GetCurrentCam(), 0);
        EXPECT_FLOAT_EQ(workout->m_v3CamPosTarget.z, 810.31f);
        EXPECT_FLOAT_EQ(workout->m_v3CamOrientTarget.y, 1088.0f);
    }
}

// The glide's progress, frame by frame, as its rule gives it: accelerating with the distance
// covered up to 0.4, then braking by 0.001 a frame down to 0.005 until 0.9, then holding.
TEST_F(WorkoutTest, AGlideFollowsItsProgressRule)
{
    install(SEX_FEMALE);
    // Starting from zero in position and orientation makes the distance to cover equal to the
    // preset's own values, so the expectations below are plain multiples of the progress.
    workout->m_vCamPos = kq_vector3d(0, 0, 0);
    workout->m_iCamOrientX = workout->m_iCamOrientY = workout->m_iCamOrientZ = 0;
    workout->SetCurrentCam(4);
    const kq_vector3d move(-215.70f, -160.0f, 355.34f);
    const float length = move.Length();
    float progress = 0.0f, step = 0.0f, covered = 0.0f;
    int frames = 0;
    struct Seen {
        int frame;
        float progress;
    };
    std::vector<Seen> table;
    while (progress < 1.0f) {
        if (progress > 0.4f) {
            // The step is compared before it is reduced, so it can end a little under the floor:
            // 0.0051 still goes down to 0.0041 and then stays there. It never reaches 0, so the
            // glide always ends.
            if (progress <= 0.9f && step > 0.005f) step -= 0.001f;
        } else {
            // The distance covered is that of the frame before. The move is about 445.4 long, so
            // the first step is 0.0135, which covers about 6.0, and the second is 0.0135 + 0.0006
            // = 0.0141.
            step = 0.0135f + 0.0001f * covered;
        }
        progress += step;
        covered = length * progress;
        table.push_back({++frames, progress});
    }
    // Makes sure the rule gave a real series of frames before the workout is compared with it.
    ASSERT_GT(table.size(), 10u);
    for (const Seen& seen : table) {
        workout->Update();
        EXPECT_NEAR(workout->m_fPercentMove, seen.progress, 1e-4f) << "frame " << seen.frame;
        // The angle is derived from the workout's own progress, not from the table's: the
        // tolerance of 0.0001 is worth 0.2 of a unit here, enough to change the truncated integer.
        EXPECT_EQ(workout->m_iCamOrientY, static_cast<int>(2042.0f * workout->m_fPercentMove)) << seen.frame;
    }
    EXPECT_EQ(workout->m_bSlow, 1);
    workout->Update();
    EXPECT_EQ(workout->m_bSlow, 0) << "the frame after the end only clears the slow phase";
    // Progress is not clamped to 1. With the start at 0, the camera ends at the target times the
    // final progress, slightly past it.
    EXPECT_NEAR(workout->m_vCamPos.z, 355.34f * workout->m_fPercentMove, 0.05f) << "overshoots by the last step";
}

TEST_F(WorkoutTest, AGlideStartedDuringAnotherStartsFromTheCurrentCamera)
{
    install(SEX_FEMALE);
    workout->SetCurrentCam(0);
    // Five frames leave the first glide unfinished, so the camera is between two views when the
    // next one starts.
    step(5);
    const kq_vector3d at = workout->m_vCamPos;
    const int y = workout->m_iCamOrientY;
    workout->MoveCameraToCoach();
    EXPECT_EQ(workout->GetCurrentCam(), 0) << "fixed views keep the preset";
    EXPECT_FLOAT_EQ(workout->m_v3CamPosInit.x, at.x);
    // The move is the new target less the present position, not less the target of the glide that
    // was cut short. Using the latter would make the camera jump.
    EXPECT_FLOAT_EQ(workout->m_v3CamPosMove.x, 216.30f - at.x);
    EXPECT_FLOAT_EQ(workout->m_v3CamOrientOld.y, static_cast<float>(y));
    EXPECT_EQ(workout->m_fPercentMove, 0.0f);
    // The first step is already prepared, at the value the glide rule gives for no distance
    // covered.
    EXPECT_FLOAT_EQ(workout->m_fPercent, 0.0135f);
}

// One call of a cue lookup: the animation name passed to the callback, and the first cues it must
// leave in the workout, counted in coach frames x 4.
struct Lookup {
    const char* name;
    WGAnimCallback callback;
    int expire;
    int inspire;
};

TEST_F(WorkoutTest, TheCueLookupsSetTheFirstCuesOfTheFirstMatchingRule)
{
    install(SEX_FEMALE);
    const Lookup cases[] = {
        {"CARDIO_DOUBLESTEP_CYCLE", PVWorkout::BeginCardioAnimCallback, 15, 1},
        {"CARDIO_GEN_BrasTenduHaut_CYCLE", PVWorkout::BeginCardioAnimCallback, 15, 1},
        {"CARDIO_V_LEFT_CYCLE", PVWorkout::BeginCardioAnimCallback, 20, 50},
        {"CARDIO_MAMBO_RIGHT_CYCLE", PVWorkout::BeginCardioAnimCallback, 8, 40},
        {"CARDIO_SIDE_CYCLE", PVWorkout::BeginCardioAnimCallback, 1, 15},
        {"CARDIO_GEN_PasDevant_CYCLE", PVWorkout::BeginCardioAnimCallback, 25, 1},
        {"CARDIO_THREE_GEN_PasDevant_CYCLE", PVWorkout::BeginCardioAnimCallback, 25, 1},
        {"RENFO_PAUSE_SecouerBras", PVWorkout::BeginRelacheAnimCallback, 30, 8},
        {"RENFO_PAUSE_EnroulerEpaule", PVWorkout::BeginRelacheAnimCallback, 43, 18},
        {"RENFO_DOS_REL_Bassin_CYCLE", PVWorkout::BeginRenfoAnimCallBack, 1, 30},
        {"RENFO_GEN_LEFT_TRI_BrasTendu_CYCLE", PVWorkout::BeginRenfoAnimCallBack, 25, 1},
    };
    for (const Lookup& c : cases) {
        // No row expects -7, so a cue that the callback failed to set cannot pass by keeping the
        // value of the row before.
        workout->m_iNextExpireFrame = workout->m_iNextInspireFrame = -7;
        // The callbacks take a plain char pointer, so the cast is needed for the literals. It
        // relies on them only reading the name.
        c.callback(workout->m_pCoach, const_cast<char*>(c.name), nullptr);
        EXPECT_EQ(workout->m_iNextExpireFrame, c.expire) << c.name;
        EXPECT_EQ(workout->m_iNextInspireFrame, c.inspire) << c.name;
    }
    // No rule of its callback: the cues stay.
    for (const char* name : {"CARDIO_SIDE_ELE_LAT_BrasFlechi_CYCLE", "cardio_step_cycle", "RENFO_DEV_Epaule"}) {
        // Both callbacks see each name. "RENFO_DEV_Epaule" differs from an animation that has
        // cues, used in the breathing tests below, only by its missing "_CYCLE".
        workout->m_iNextExpireFrame = workout->m_iNextInspireFrame = -7;
        PVWorkout::BeginCardioAnimCallback(workout->m_pCoach, const_cast<char*>(name), nullptr);
        PVWorkout::BeginRenfoAnimCallBack(workout->m_pCoach, const_cast<char*>(name), nullptr);
        EXPECT_EQ(workout->m_iNextExpireFrame, -7) << name;
    }
}

TEST_F(WorkoutTest, QuittingTwiceDeletesTheManagersAndAsksTheLevelToQuit)
{
    install(SEX_FEMALE);
    for (int call = 0; call < 2; ++call) {
        // Creates the manager again so that the second round has one to delete, while the session
        // and exercise managers are already gone by then. Quitting has to cope with both.
        PVExerciseTipsManager::getsingleton();
        workout->QuitWorkout();
        // peeksingleton() is used because getsingleton() would create the manager and hide whether
        // it had been deleted.
        EXPECT_EQ(PVSessionManager::peeksingleton(), nullptr);
        EXPECT_EQ(PVExerciseManager::peeksingleton(), nullptr);
        EXPECT_EQ(PVWiiRemotes::peeksingleton(), nullptr);
        EXPECT_EQ(PVExerciseTipsManager::peeksingleton(), nullptr);
        EXPECT_EQ(PVTipsManager::peeksingleton(), nullptr);
        EXPECT_EQ(PVProfileManager::getsingleton()->GetToMainMenu(), 1);
        // Quitting only raises a flag on the level, so the workout and its base are still there to
        // be read, and quitting can be called again.
        EXPECT_NE(workout->m_pBase->flag & KQ_BASE_QUIT, 0u) << call;
        EXPECT_EQ(workout->m_pBase->quitcode, 0);
    }
}

// The dumbbells of one file share its "Name": one model, and an actor each, numbered by creation.
TEST_F(WorkoutTest, DumbbellsOfOneFileShareTheirModelWithAnActorEach)
{
    install(SEX_FEMALE);
    // Both weights of a pair belong to characters with the same mirror flag, which is why they
    // load the same file: the coach goes with the trainee's reflection, and the trainee with the
    // coach's reflection.
    const struct {
        PVWeight* first;
        PVWeight* second;
        const char* stem;
    } pairs[] = {{workout->m_pLeftCoachWeight, workout->m_pLeftTraineeReflectionWeight, "HaltereLeft_PVWeight_"},
                 {workout->m_pRightTraineeWeight, workout->m_pRightCoachReflectionWeight, "HaltereRightMirror_PVWeight_"}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(pair.first->m_pModel, pair.second->m_pModel) << pair.stem;
        // The number at the end counts the weights of one stem, so the pair's first weight gets 0
        // and its second 1.
        EXPECT_EQ(std::string(pair.first->m_sName.buffer), std::string(pair.stem) + "0");
        EXPECT_EQ(std::string(pair.second->m_sName.buffer), std::string(pair.stem) + "1");
        EXPECT_NE(pair.first->m_pActor, pair.second->m_pActor) << pair.stem;
    }
    EXPECT_NE(workout->m_pLeftCoachWeight->m_pModel, workout->m_pLeftTraineeWeight->m_pModel) << "the _Mirror file";
}

TEST_F(WorkoutTest, ShowingAndHidingTheWeightsSwitchesAllEight)
{
    install(SEX_MALE);
    workout->HideWeights();
    // A coach's weight and one of the trainee's reflection stand for the set, and the coach
    // himself must stay displayed.
    EXPECT_EQ(kq_actor_getdisplaystate(workout->m_pRightTraineeReflectionWeight->m_pActor), 0);
    EXPECT_EQ(kq_actor_getdisplaystate(workout->m_pLeftCoachWeight->m_pActor), 0);
    EXPECT_EQ(kq_actor_getdisplaystate(workout->m_pCoach->m_pActor), 1);
    workout->ShowWeights();
    EXPECT_EQ(kq_actor_getdisplaystate(workout->m_pRightTraineeReflectionWeight->m_pActor), 1);
}

} // namespace

namespace {

// The breathing sounds a coach animation of that name gives, by the coach's frame x 4 at the
// frame they play; every animation is the same 40-key scene under the name given.
class BreathingTest : public KqWorkoutTest {
protected:
    using Plays = std::vector<std::pair<int, std::string>>;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        install(SEX_FEMALE);
    }

    // Loads the one animation file under the given name and starts it on the coach. The name alone
    // then decides the cues, and the timing is the same in every case. The new animation is shared
    // before it is played, so the entities that use the coach's set have it as well.
    void play(const char* name)
    {
        PVCoach* coach = workout->m_pCoach;
        coach->InsertAnimation("animations/Female_RENFO_DEV_Epaule_CYCLE.anm", name);
        workout->ShareCoachAnimations();
        ASSERT_EQ(coach->PlayAnim(name, nullptr), 1) << name;
    }

    // Fixes the answer through the limit, whatever the remote reads: even an average of 0 is above
    // -1, and no real one comes near 1e9.
    static void moving(bool on) { PVWiiRemotes::getsingleton()->SetWiimoteMoveLimit(on ? -1.0f : 1e9f); }

    // Frames until the coach's frame x 4 reaches `until`: the plays, and every frame x 4 seen.
    Plays run(int until, std::vector<int>* seen = nullptr)
    {
        Plays plays;
        // The bound ends the loop if the coach's animation never gets as far as `until`.
        for (int guard = 0; guard < 2000; ++guard) {
            // Read before the step, so a sound is recorded with the frame on display when that
            // step began. The same value goes into `seen`, which keeps both lists on one scale.
            const int f4 = workout->m_pCoach->GetCurrentFrame() * 4;
            if (f4 >= until) break;
            if (seen != nullptr) seen->push_back(f4);
            for (const std::string& name : stepplays()) plays.emplace_back(f4, name);
        }
        return plays;
    }

    // The plays expected: each sound at the first frame x 4 seen at or past each of its cues.
    static Plays expected(const std::vector<int>& seen, const std::vector<std::pair<std::string, std::vector<int>>>& cues)
    {
        Plays plays;
        for (const auto& [sound, values] : cues)
            for (int cue : values)
                for (int f4 : seen)
                    if (f4 >= cue) {
                        // Only the first frame at or past the cue counts: if the frames seen are
                        // 20, 24 and 28, a cue of 22 is expected at 24. A cue beyond the last
                        // frame seen adds nothing.
                        plays.emplace_back(f4, sound);
                        break;
                    }
        std::sort(plays.begin(), plays.end());
        return plays;
    }

    static Plays sorted(Plays plays)
    {
        // Two cues can fall on one frame, as 22 and 23 do when the frames go from 20 to 24.
        // Sorting by frame and then by name removes the order in which the two sounds were
        // started.
        std::sort(plays.begin(), plays.end());
        return plays;
    }
};

TEST_F(BreathingTest, CuesPlayTheTraineesSoundsAtTheCoachsFrames)
{
    // After the first cue the rest follow at a fixed interval: 22, 44, 66 for
    // "RENFO_DEV_Epaule_CYCLE", and 25, 65, 105 against 1, 51, 101 for the left triceps one, whose
    // two sounds have different intervals. For "RENFO_PAUSE_EnroulerEpaule" only the expire sound
    // is expected, though its lookup sets an inspire cue too.
    struct Case {
        const char* anim;
        std::vector<std::pair<std::string, std::vector<int>>> cues;
    } cases[] = {
        {"RENFO_DEV_Epaule_CYCLE",
         {{"WomanExpire", {22, 44, 66, 88, 110, 132, 154}}, {"WomanInspire", {1, 23, 45, 67, 89, 111, 133, 155}}}},
        {"RENFO_GEN_LEFT_TRI_BrasTendu_CYCLE", {{"WomanExpire", {25, 65, 105, 145}}, {"WomanInspire", {1, 51, 101, 151}}}},
        {"RENFO_PAUSE_EnroulerEpaule", {{"WomanExpire", {43}}}},
        {"RENFO_PAUSE_SecouerBras", {{"WomanExpire", {30}}, {"WomanInspire", {8}}}},
        {"CARDIO_DOUBLESTEP_CYCLE", {{"WomanExpireCardio", {15, 45, 75, 105, 135}}, {"WomanInspireCardio", {1, 31, 61, 91, 121, 151}}}},
        {"CARDIO_SIDE_ELE_LAT_BrasFlechi_CYCLE", {}},
    };
    moving(true);
    for (const Case& c : cases) {
        // Clears what the previous animation left, so that the last case, whose name matches no
        // rule, does not inherit cues.
        workout->m_iNextExpireFrame = workout->m_iNextInspireFrame = 0;
        play(c.anim);
        std::vector<int> seen;
        const Plays plays = run(160, &seen);
        // Without enough frames both lists could be empty and agree.
        ASSERT_GT(seen.size(), 30u);
        EXPECT_EQ(sorted(plays), expected(seen, c.cues)) << c.anim;
    }
}

TEST_F(BreathingTest, CuesAdvanceWhileTheRemoteIsStill)
{
    moving(false);
    play("RENFO_DEV_Epaule_CYCLE");
    // Cues passed in silence still move on: by 50 the expire cues 22 and 44 and the inspire cues
    // 1, 23 and 45 are behind, so the next are 66 and 67.
    EXPECT_TRUE(run(50).empty()) << "the remote is still";
    EXPECT_EQ(workout->m_iNextExpireFrame, 66);
    EXPECT_EQ(workout->m_iNextInspireFrame, 67);
    moving(true);
    std::vector<int> seen;
    // The animation continues from where the silent run stopped. Only the two new cues may sound;
    // the five that were missed are not made up for.
    const Plays plays = run(70, &seen);
    EXPECT_EQ(sorted(plays), expected(seen, {{"WomanExpire", {66}}, {"WomanInspire", {67}}}));
}

} // namespace
