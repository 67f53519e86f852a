// The workout planned through the menus end to end: "Ana" seeded as the default player opens the
// block form from the main menu, plans a strength block and a cardio block, picks the third room
// and the second track, and validates: the menus leave for the workout.
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "game/PVApplication.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVWorkout.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start; each screen has settled (its slide-in and
// half a second) well before the next step.
constexpr uint32_t WORKOUTRUN_IMMEDIATE = 2950;
constexpr uint32_t WORKOUTRUN_MAINMENU = 3090;
constexpr uint32_t WORKOUTRUN_STEP = 80;
constexpr uint32_t WORKOUTRUN_PRESS = 10;

// GUI middles of the buttons pressed.
struct WorkoutRunPoint {
    float x, y;
};
constexpr WorkoutRunPoint WORKOUTRUN_DEMO = {196.0f, 228.8f};
constexpr WorkoutRunPoint WORKOUTRUN_WORKOUT = {62.4f, 175.35f};
constexpr WorkoutRunPoint WORKOUTRUN_RECOMMEND = {130.2f, 228.8f};
constexpr WorkoutRunPoint WORKOUTRUN_VALIDATE = {213.0f, 228.8f};
constexpr WorkoutRunPoint WORKOUTRUN_ADD_ROW2 = {127.75f, 148.15f};
constexpr WorkoutRunPoint WORKOUTRUN_CARDIO = {67.4f, 118.9f};
constexpr WorkoutRunPoint WORKOUTRUN_ROOM3 = {156.3f, 170.9f};
constexpr WorkoutRunPoint WORKOUTRUN_NEXT = {87.4f, 148.75f};

// The path after the main menu, one press a step; a golden is kept just before the step named.
constexpr WorkoutRunPoint WORKOUTRUN_PATH[] = {WORKOUTRUN_WORKOUT,  WORKOUTRUN_RECOMMEND, WORKOUTRUN_VALIDATE,
                                               WORKOUTRUN_ADD_ROW2, WORKOUTRUN_CARDIO,    WORKOUTRUN_VALIDATE,
                                               WORKOUTRUN_VALIDATE, WORKOUTRUN_ROOM3,     WORKOUTRUN_NEXT,
                                               WORKOUTRUN_VALIDATE};
struct WorkoutRunGolden {
    uint32_t beforeStep;
    const char* name;
};
constexpr WorkoutRunGolden WORKOUTRUN_GOLDENS[] = {
    {1, "game/menus_workout_form"}, {6, "game/menus_workout_planner"}, {9, "game/menus_workout_room"}};
constexpr uint32_t WORKOUTRUN_STEPS = std::size(WORKOUTRUN_PATH);

constexpr uint32_t workoutrun_frame(uint32_t step) { return WORKOUTRUN_MAINMENU + step * WORKOUTRUN_STEP; }

class MenusWorkoutTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_next = -1;
    static inline bool s_workout = false;
    static inline uint32_t s_music = 0;
    // The session's five slots: -1 for an empty one, else the sequence's type.
    static inline int s_slots[PVSessionManager::SLOT_COUNT] = {};
    static inline int s_room = -1;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps = {
            {WORKOUTRUN_IMMEDIATE, KqMenuStep::POINT, WORKOUTRUN_DEMO.x, WORKOUTRUN_DEMO.y},
            {WORKOUTRUN_IMMEDIATE + WORKOUTRUN_PRESS, KqMenuStep::PRESS_A}};
        for (uint32_t step = 0; step < WORKOUTRUN_STEPS; ++step) {
            // The pointer enters a little aside first, so a button under a still pointer is entered too.
            const WorkoutRunPoint& at = WORKOUTRUN_PATH[step];
            steps.push_back({workoutrun_frame(step), KqMenuStep::POINT, at.x - 2.0f, at.y});
            steps.push_back({workoutrun_frame(step) + 2, KqMenuStep::POINT, at.x, at.y});
            steps.push_back({workoutrun_frame(step) + WORKOUTRUN_PRESS, KqMenuStep::PRESS_A});
        }
        steps.push_back({workoutrun_frame(WORKOUTRUN_STEPS) + WORKOUTRUN_STEP, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const WorkoutRunGolden& golden : WORKOUTRUN_GOLDENS) keep.push_back(workoutrun_frame(golden.beforeStep) - 5);
        const KqMenuSeed ana = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            PVProfile* profile = profiles[3];
            profile->SetIsUsed(1);
            profile->SetName(u"Ana");
            profile->SetAge(30);
            profile->SetHeight(1.80f);
            profile->SetWeight(80);
            profile->SetSex(SEX_MALE);
            profile->SetAnswer(0, 5);
            profile->CalculateGoal();
        };
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep, ana);
        // The run ended on the power button: the game's objects are as the last frame left them.
        if (PVApplication* application = PVApplication::Running()) s_next = application->m_eMiniGame;
        s_workout = dynamic_cast<PVWorkout*>(g_pMiniGame) != nullptr;
        if (PVProfileManager* profiles = PVProfileManager::peeksingleton()) {
            s_music = profiles->GetCurrentProfile()->GetMusicID();
            s_room = profiles->GetCurrentProfile()->GetSportsRoom();
        }
        PVSessionManager* session = PVSessionManager::peeksingleton();
        for (uint32_t slot = 0; slot < PVSessionManager::SLOT_COUNT; ++slot) {
            const PVSequence* sequence = session != nullptr ? session->GetSequenceByID(slot) : nullptr;
            s_slots[slot] = sequence != nullptr ? sequence->GetExerciseType() : -1;
        }
    }
};

TEST_F(MenusWorkoutTest, ValidateLeavesTheMenusForTheWorkoutWithTheChosenMusicAndRoom)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_next, MINIGAME_WORKOUT);
    EXPECT_TRUE(s_workout);
    EXPECT_EQ(s_music, 1u);
    EXPECT_EQ(s_room, SPORTS_ROOM_GOLF);
    // The warm-up, the strength block, the cardio block and the stretch.
    const int slots[PVSessionManager::SLOT_COUNT] = {EXERCISE_TYPE_CARDIO, EXERCISE_TYPE_RENFO, EXERCISE_TYPE_CARDIO,
                                                     EXERCISE_TYPE_STRETCH, -1};
    for (uint32_t slot = 0; slot < PVSessionManager::SLOT_COUNT; ++slot) EXPECT_EQ(s_slots[slot], slots[slot]) << slot;
}

TEST_F(MenusWorkoutTest, FormPlannerAndRoomMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(WORKOUTRUN_GOLDENS));
    for (size_t g = 0; g < std::size(WORKOUTRUN_GOLDENS); ++g) {
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, WORKOUTRUN_GOLDENS[g].name)) << WORKOUTRUN_GOLDENS[g].name;
    }
}

} // namespace
