/*
 * Checks which animation files the coach and the trainee ask for, and which trainee models and kit
 * pictures a profile leads to. The animation tests write chosen .anm files to a temporary disc,
 * install a workout and hand it an exercise. They read the loader's queue before any frame runs,
 * then step the frames so that the loads arrive and can be looked up on the entities and their
 * reflections. A file left unwritten is how a test provokes a failed load. The later tests cover
 * creation by sex and skin, changes of kit, the idle animation and the callback tables.
 */
#include "game/PVCoach.h"

#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "framework/wg_animloader.h"
#include "game/PVException.h"
#include "game/PVExerciseManager.h"
#include "game/PVTraineeMan.h"
#include "game/PVTraineeWoman.h"
#include "tests/game/kq_workout_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using Queued = std::vector<std::pair<std::string, std::string>>;

// The entity's queued loads: name and file.
Queued queued(const WGEntity* entity)
{
    // Keeps the order of the loader's array, and the tests compare whole vectors, so a change in
    // the order of requests fails them as well as a missing one.
    Queued loads;
    const WGDynamicAnimationLoader* loader = entity->m_pDynamicAnimLoader;
    for (int i = 0; i < loader->m_iAnimLoaderCnt; ++i)
        loads.emplace_back(loader->m_pAnimLoaders[i]->sAnimName, loader->m_pAnimLoaders[i]->sAnimPath);
    return loads;
}

// The last three fields are flags, so the trailing 1, 1, 0 in a test means tutorial and
// transitions but no moving.
struct ExerciseCase {
    const char* base;
    eExerciseType type;
    eMuscleGroup group;
    eExerciceTo to;
    uint8_t tutorial, transitions, moving;
};

// The caller owns the exercise. Tests go through make, which hands it to the fixture.
PVExercise* exercise(const ExerciseCase& c)
{
    auto* e = new PVExercise();
    e->SetAnimationFile(c.base);
    e->SetType(c.type);
    e->SetMuscleGroup(c.group);
    e->SetTo(c.to);
    e->SetHasTutorial(c.tutorial);
    e->SetHasTransitions(c.transitions);
    e->SetHasMoving(c.moving);
    return e;
}

class CoachTest : public KqWorkoutTest {
protected:
    std::vector<PVExercise*> exercises;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        // The set-up step is empty because the exercises are made later. The clean-up reads the
        // vector when it runs, so it finds those added during the test.
        use([] {}, [this] {
            for (PVExercise* e : exercises) delete e;
        });
    }

    PVExercise* make(const ExerciseCase& c)
    {
        exercises.push_back(exercise(c));
        return exercises.back();
    }

    // The name includes the sex prefix, "Female_" or "Male_", but neither folder nor extension.
    // The content is a small character scene that the loader can read.
    void anim(const std::string& file) const { write("animations/" + file + ".anm", kq_scenebytes(kq_characterscene(2))); }
};

TEST_F(CoachTest, AStretchWithMissingTutorialAndEntryLoadsUnderItsBareName)
{
    install(SEX_FEMALE);
    anim("Female_STRETCH_Cou");
    // Moving is set, which brings STEP_IN and STEP_OUT into the queue. Shoulders while standing
    // select the EnroulerEpaule pause.
    PVExercise* e = make({"STRETCH_Cou", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_SHOULDERS, EXERCISE_TO_STAND, 1, 1, 1});
    workout->m_pCoach->LoadExerciseAnimations(e);
    // Requests whose file is missing stay in the queue, so the list shows what was asked for, not
    // what was found. The pause is queued without the "_IN" its file name carries.
    EXPECT_EQ(queued(workout->m_pCoach),
              (Queued{{"STRETCH_Cou", "animations/Female_STRETCH_Cou.anm"},
                      {"STRETCH_Cou_DIDAC", "animations/Female_STRETCH_Cou_DIDAC.anm"},
                      {"STRETCH_Cou_IN", "animations/Female_STRETCH_Cou_IN.anm"},
                      {"STEP_IN", "animations/Female_STEP_IN.anm"},
                      {"STEP_OUT", "animations/Female_STEP_OUT.anm"},
                      {"STAND_RENFO_Debout_02", "animations/Female_STAND_RENFO_Debout_02.anm"},
                      {"RENFO_PAUSE_EnroulerEpaule", "animations/Female_RENFO_PAUSE_EnroulerEpaule_IN.anm"}}));
    // The failed load clears the flag on the exercise itself, already within the call, since no
    // frame has been stepped yet.
    EXPECT_EQ(e->GetHasTutorial(), 0);
    EXPECT_EQ(e->GetHasTransitions(), 0) << "the exit is never requested after a failed entry";
}

TEST_F(CoachTest, AMissingMainAnimationStopsTheExerciseWithAConsoleLine)
{
    install(SEX_FEMALE);
    // No file is written for this name, so its first request, the "_CYCLE" one, fails.
    PVExercise* e = make({"RENFO_Gone", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, EXERCISE_TO_STAND, 1, 1, 1});
    const std::string printed = kq_printed([&] { workout->m_pCoach->LoadExerciseAnimations(e); });
    EXPECT_NE(printed.find("Error loading animation !!"), std::string::npos);
    EXPECT_EQ(queued(workout->m_pCoach), (Queued{{"RENFO_Gone_CYCLE", "animations/Female_RENFO_Gone_CYCLE.anm"}}));
    // Still 1 because loading stopped before the tutorial was tried. In the test above, a tutorial
    // that was tried and missing set it to 0.
    EXPECT_EQ(e->GetHasTutorial(), 1);
}

TEST_F(CoachTest, PauseAfterAnExerciseByPostureThenMuscleGroup)
{
    // Posture comes first: arms on the back give the floor pause, while arms in a walk give the
    // arm pause. The last row shows the answer for an exercise without a muscle group.
    const struct {
        eMuscleGroup group;
        eExerciceTo to;
        const char* pause;
    } cases[] = {{MUSCLE_GROUP_ARMS, EXERCISE_TO_BACK, "RENFO_PAUSE_DOS_RelacherSol"},
                 {MUSCLE_GROUP_SHOULDERS, EXERCISE_TO_STAND, "RENFO_PAUSE_EnroulerEpaule"},
                 {MUSCLE_GROUP_ARMS, EXERCISE_TO_WALK, "RENFO_PAUSE_SecouerBras"},
                 {MUSCLE_GROUP_BUM, EXERCISE_TO_STAND, "RENFO_PAUSE_SecouerJambe"},
                 {MUSCLE_GROUP_PECTORAL, EXERCISE_TO_STAND, "RENFO_PAUSE_RelacherDos"},
                 {MUSCLE_GROUP_ABDOMINAL, EXERCISE_TO_STAND, "RENFO_PAUSE_RelacherDos"},
                 {MUSCLE_GROUP_NONE, EXERCISE_TO_STAND, "RENFO_PAUSE_SecouerJambe"}};
    for (const auto& c : cases) {
        // The base name and the flags play no part here, and no workout is installed, because
        // PauseAnimationName is static and needs just the exercise.
        PVExercise* e = make({"X", EXERCISE_TYPE_RENFO, c.group, c.to, 0, 0, 0});
        EXPECT_STREQ(PVCoach::PauseAnimationName(e), c.pause) << c.group << " " << c.to;
    }
}

TEST_F(CoachTest, AManLoadsHisOwnAnimationsWithoutTutorialAndDropsThemAgain)
{
    install(SEX_MALE);
    for (const char* file : {"Male_CARDIO_X_CYCLE", "Male_CARDIO_X_IN", "Male_CARDIO_X_OUT"}) anim(file);
    // No muscle group while standing, so the pause is SecouerJambe, as in the table of the
    // previous test.
    PVExercise* e = make({"CARDIO_X", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, EXERCISE_TO_STAND, 1, 1, 0});
    workout->PreloadAnimations(e);
    EXPECT_EQ(queued(workout->m_pTrainee),
              (Queued{{"CARDIO_X_CYCLE", "animations/Male_CARDIO_X_CYCLE.anm"},
                      {"CARDIO_X_IN", "animations/Male_CARDIO_X_IN.anm"},
                      {"CARDIO_X_OUT", "animations/Male_CARDIO_X_OUT.anm"},
                      {"RENFO_PAUSE_SecouerJambe", "animations/Male_RENFO_PAUSE_SecouerJambe_IN.anm"}}));
    EXPECT_EQ(e->GetHasTutorial(), 1) << "the coach's tutorial file is missing, the man asks for none";
    // The loads arrive over the frames, the reflection sharing each.
    step(200);
    EXPECT_EQ(workout->m_pTrainee->AnimExists("CARDIO_X_OUT"), 1);
    EXPECT_EQ(workout->m_pTraineeReflection->AnimExists("CARDIO_X_OUT"), 1);
    // Equal totals show that the reflection received the other animations too, not just the one
    // looked up.
    EXPECT_EQ(workout->m_pTraineeReflection->m_iNbAnims, workout->m_pTrainee->m_iNbAnims);
    workout->DeleteAnimations(e);
    for (const char* name : {"CARDIO_X_CYCLE", "CARDIO_X_IN", "CARDIO_X_OUT"}) {
        EXPECT_EQ(workout->m_pTrainee->AnimExists(name), 0) << name;
        EXPECT_EQ(workout->m_pTraineeReflection->AnimExists(name), 0) << name;
    }
    // Compared again after the deletion, since removing a name from one of the two entities alone
    // would leave the totals apart.
    EXPECT_EQ(workout->m_pTraineeReflection->m_iNbAnims, workout->m_pTrainee->m_iNbAnims);
}

TEST_F(CoachTest, AWomanReceivesTheCoachsLoadsAndHerOwnOperationsDoNothing)
{
    install(SEX_FEMALE);
    anim("Female_RENFO_Y_CYCLE");
    PVExercise* e = make({"RENFO_Y", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, EXERCISE_TO_STAND, 0, 0, 0});
    workout->PreloadAnimations(e);
    // The trainee queues nothing herself. What she has after the frames below can only have come
    // from the coach's load.
    EXPECT_TRUE(queued(workout->m_pTrainee).empty());
    step(200);
    // The casts give the three different classes one common type, which the list needs.
    for (WGEntity* receiver : {static_cast<WGEntity*>(workout->m_pTrainee),
                               static_cast<WGEntity*>(workout->m_pTraineeReflection),
                               static_cast<WGEntity*>(workout->m_pCoachReflection)}) {
        EXPECT_EQ(receiver->AnimExists("RENFO_Y_CYCLE"), 1) << receiver->m_sName.buffer;
        EXPECT_EQ(receiver->m_iNbAnims, workout->m_pCoach->m_iNbAnims);
    }
    workout->DeleteAnimations(e);
    EXPECT_EQ(workout->m_pTraineeReflection->AnimExists("RENFO_Y_CYCLE"), 0);
    EXPECT_EQ(workout->m_pCoachReflection->m_iNbAnims, workout->m_pCoach->m_iNbAnims);
}

TEST_F(CoachTest, TheProfileMakesTheTraineeOfEachSexAndSkin)
{
    install(SEX_FEMALE, 0, false); // models are made before the level is installed
    const struct {
        eSex sex;
        eSkin skin;
        const char* file;
        const char* mirror;
        const char* inspire;
    } cases[] = {
        {SEX_MALE, SKIN_EUROPEAN, "TraineeEuropeanMan", "TraineeEuropeanMan_Mirror", "ManInspire"},
        {SEX_MALE, SKIN_AFRICAN, "TraineeAfricanMan", "TraineeAfricanMan_Mirror", "ManInspire"},
        {SEX_MALE, SKIN_ASIAN, "TraineeAsianMan", "TraineeAsianMan_Mirror", "ManInspire"},
        {SEX_FEMALE, SKIN_EUROPEAN, "TraineeEuropeanWoman", "TraineeEuropeanWoman_Mirror", "WomanInspire"},
        {SEX_FEMALE, SKIN_AFRICAN, "TraineeAfricanWoman", "TraineeAfricanWoman_Mirror", "WomanInspire"},
        {SEX_FEMALE, SKIN_ASIAN, "TraineeAsianWoman", "TraineeAsianWoman_Mirror", "WomanInspire"},
    };
    for (const auto& c : cases) {
        profile()->SetAvatarSex(c.sex);
        profile()->SetAvatarSkin(c.skin);
        for (bool mirror : {false, true}) {
            PVTrainee* trainee = mirror ? profile()->CreateEntityMirror() : profile()->CreateEntity();
            EXPECT_EQ(std::string(trainee->m_sConfigFile.buffer),
                      std::string("config/Workout/") + (mirror ? c.mirror : c.file) + ".cfg");
            EXPECT_STREQ(trainee->m_sInspireSoundName, c.inspire);
            // A search, because the name may hold more than the class. Neither class name is
            // contained in the other, so a man cannot pass for a woman.
            EXPECT_NE(std::string(trainee->m_sName.buffer).find(c.sex == SEX_MALE ? "PVTraineeMan" : "PVTraineeWoman"),
                      std::string::npos);
            // The profile does not keep what it creates here, so the caller deletes it.
            delete trainee;
        }
    }
    EXPECT_EQ(WGEntity::m_pClassName, nullptr);
    // Each pair has one value outside the table above and one valid value, so the sex and the skin
    // are shown to be checked separately.
    for (const auto& [sex, skin] : {std::pair{static_cast<eSex>(2), SKIN_EUROPEAN}, {SEX_MALE, static_cast<eSkin>(3)}}) {
        profile()->SetAvatarSex(sex);
        profile()->SetAvatarSkin(skin);
        for (bool mirror : {false, true})
            try {
                mirror ? profile()->CreateEntityMirror() : profile()->CreateEntity();
                FAIL() << "no exception";
            } catch (const PVException& e) {
                EXPECT_STREQ(e.m_sMessage, "Couldn't find a valid entity to create ! ");
                // Both functions throw the same message, so the line number is what tells them
                // apart: 433 for the mirror and 395 for the entity.
                EXPECT_EQ(e.m_iLine, mirror ? 433 : 395);
            }
    }
    // The installed workout's avatar again, for its Uninstall.
    profile()->SetAvatarSex(SEX_FEMALE);
    profile()->SetAvatarSkin(SKIN_EUROPEAN);
}

TEST_F(CoachTest, KitsSwapTheirPicturesAndAKitAbove6ChangesNothing)
{
    // Seven pictures for kits 0 to 6. The red value rises by 30 a kit up to 180, which fits a
    // byte.
    for (int kit = 0; kit <= 6; ++kit)
        writepicture("bitmaps/Female_Clothes0" + std::to_string(kit) + ".qlx",
                     kq_blobpicture("Clothes", 8, {static_cast<uint8_t>(30 * kit), 0, 0}, false));
    install(SEX_FEMALE, 3);
    PVTrainee* trainee = workout->m_pTrainee;
    EXPECT_EQ(trainee->m_iKit, 3);
    // Kits from 1 up use slot kit - 1, so kit 3 is in slot 2. Kit 0 has no slot there and uses
    // m_pSkinBitmap.
    EXPECT_NE(trainee->m_pKitBitmaps[2], nullptr);
    trainee->SetKit(5);
    EXPECT_EQ(trainee->m_pKitBitmaps[2], nullptr) << "the previous kit's picture is freed";
    EXPECT_NE(trainee->m_pKitBitmaps[4], nullptr);
    trainee->SetKit(0);
    EXPECT_NE(trainee->m_pSkinBitmap, nullptr) << "kit 0 loads its own picture";
    EXPECT_EQ(trainee->m_pKitBitmaps[4], nullptr);
    trainee->UnloadTexture(0);
    EXPECT_NE(trainee->m_pSkinBitmap, nullptr) << "kit 0 is never unloaded";
    // 7 is the first value past the last kit and 255 the largest a uint8_t holds. Both must leave
    // kit 0 in place.
    for (uint8_t kit : {7, 255}) {
        trainee->SetKit(kit);
        EXPECT_EQ(trainee->m_iKit, 0) << int(kit);
    }
    trainee->PreloadTexture(0); // a picture already there is freed first
    // Emptied before kit 6 is first worn in this test, so the load meets the unreadable file.
    write("bitmaps/Female_Clothes06.qlx", "");
    trainee->SetKit(6);
    EXPECT_EQ(trainee->m_pKitBitmaps[5], nullptr) << "a picture that does not load leaves the slot empty";
    // The kit number changes even though the load failed, so m_iKit alone does not prove that a
    // picture is there.
    EXPECT_EQ(trainee->m_iKit, 6);
}

// A kit already worn is not loaded again: kit 0 of a new trainee leaves the model its own clothes,
// and a second SetKit(2) does not read the picture that has since become unreadable.
TEST_F(CoachTest, TheKitWornAlreadyLoadsNothing)
{
    // Kit 0 has a readable picture on the disc, so the null m_pSkinBitmap below means it was not
    // loaded, not that the file was missing.
    for (int kit : {0, 2})
        writepicture("bitmaps/Female_Clothes0" + std::to_string(kit) + ".qlx", kq_blobpicture("Clothes", 8, {90, 0, 0}, false));
    install(SEX_FEMALE, 0);
    PVTrainee* trainee = workout->m_pTrainee;
    EXPECT_EQ(trainee->m_pSkinBitmap, nullptr);
    trainee->SetKit(2);
    ASSERT_NE(trainee->m_pKitBitmaps[1], nullptr);
    // A reload would now fail and leave slot 1 empty, as for kit 6 in the test above, so a picture
    // still there shows that none was tried.
    write("bitmaps/Female_Clothes02.qlx", "");
    trainee->SetKit(2);
    EXPECT_NE(trainee->m_pKitBitmaps[1], nullptr);
    EXPECT_EQ(trainee->m_pSkinBitmap, nullptr);
}

// Outside the run state the coach never lies on the floor: the idle animation is the standing one.
TEST_F(CoachTest, TheIdleAnimationOutsideTheRunIsTheStandingOne)
{
    install(SEX_MALE);
    // No frame is stepped after install, so the workout has not been driven into its run when the
    // idle animation is chosen.
    for (PVTrainee* trainee : {workout->m_pTrainee, workout->m_pTraineeReflection}) {
        EXPECT_EQ(trainee->PlayIdleAnim(), 1) << trainee->m_sName.buffer;
        EXPECT_STREQ(trainee->m_sCurrentAnimPlayed, "STAND_RENFO_Debout");
    }
}

TEST_F(CoachTest, ReleasingNothingDoesNothingAndCallbacksCoverEveryCuedAnimation)
{
    install(SEX_FEMALE);
    // Release is static, so a null pointer can be passed. These four calls have no expectation of
    // their own and pass by returning.
    PVCoach::Release(nullptr);
    PVWeight::Release(nullptr);
    PVTraineeMan::Release(nullptr);
    PVTraineeWoman::Release(nullptr);
    // The coach and the reflection must have the same number of callback entries. Adding or
    // removing a cued animation changes both figures.
    EXPECT_EQ(workout->m_pCoach->m_pAnimCallbackArray->getnbcell(), 82);
    EXPECT_EQ(workout->m_pCoachReflection->m_pAnimCallbackArray->getnbcell(), 82);
    EXPECT_STREQ(workout->m_pCoach->m_sExpireCardioSoundName, "CoachExpireCardio");
}

} // namespace
