// The workout planned through the menus end to end: "Ana" seeded as the default player opens the
// block form from the main menu (the default player has no Recommended button, so its press does
// nothing), plans a strength block and a cardio block, picks the third room and the second track,
// and validates: the workout starts, is left through its pause menu, and the menus save.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_font.h"
#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start; each screen has settled (its slide-in and
// half a second) well before the next step.
constexpr uint32_t WORKOUTRUN_IMMEDIATE = kq_pastmovie(2950);
constexpr uint32_t WORKOUTRUN_MAINMENU = kq_pastmovie(3090);
constexpr uint32_t WORKOUTRUN_STEP = 80;

// GUI middles of the buttons pressed.
constexpr KqGuiPoint WORKOUTRUN_DEMO = {196.0f, 228.8f};
constexpr KqGuiPoint WORKOUTRUN_WORKOUT = {62.4f, 175.35f};
constexpr KqGuiPoint WORKOUTRUN_RECOMMEND = {130.2f, 228.8f};
constexpr KqGuiPoint WORKOUTRUN_VALIDATE = {213.0f, 228.8f};
constexpr KqGuiPoint WORKOUTRUN_ADD_ROW2 = {127.75f, 148.15f};
constexpr KqGuiPoint WORKOUTRUN_CARDIO = {67.4f, 118.9f};
constexpr KqGuiPoint WORKOUTRUN_ROOM3 = {156.3f, 170.9f};
constexpr KqGuiPoint WORKOUTRUN_NEXT = {87.4f, 148.75f};

// The path after the main menu, one press a step; a golden is kept just before the step named.
constexpr KqGuiPoint WORKOUTRUN_PATH[] = {WORKOUTRUN_WORKOUT,  WORKOUTRUN_RECOMMEND, WORKOUTRUN_VALIDATE,
                                          WORKOUTRUN_ADD_ROW2, WORKOUTRUN_CARDIO,    WORKOUTRUN_VALIDATE,
                                          WORKOUTRUN_VALIDATE, WORKOUTRUN_ROOM3,     WORKOUTRUN_NEXT,
                                          WORKOUTRUN_VALIDATE};
constexpr uint32_t WORKOUTRUN_STEPS = std::size(WORKOUTRUN_PATH);

constexpr uint32_t workoutrun_frame(uint32_t step) { return WORKOUTRUN_MAINMENU + step * WORKOUTRUN_STEP; }

// The workout, from the last Validate: its run shows the warm-up by then; B opens the pause menu,
// whose "Main menu" asks the meal question, and its No goes back to the menus, which save.
constexpr uint32_t WORKOUTRUN_VALIDATED = workoutrun_frame(WORKOUTRUN_STEPS);
constexpr uint32_t WORKOUTRUN_PAUSE = WORKOUTRUN_VALIDATED + 3000;
constexpr uint32_t WORKOUTRUN_BACKMENU = WORKOUTRUN_PAUSE + 100;
constexpr uint32_t WORKOUTRUN_NOMEAL = WORKOUTRUN_BACKMENU + 100;
constexpr uint32_t WORKOUTRUN_POWER = WORKOUTRUN_VALIDATED + 5000;
constexpr KqGuiPoint WORKOUTRUN_MAINMENU_BUTTON = {131.0f, 173.7f};
constexpr KqGuiPoint WORKOUTRUN_NO = {64.85f, 168.95f};

struct WorkoutRunGolden {
    uint32_t frame;
    const char* name;
};
// The form, the planner and the room just before the step that leaves each; the workout's warm-up.
constexpr WorkoutRunGolden WORKOUTRUN_GOLDENS[] = {{workoutrun_frame(1) - 5, "game/menus_workout_form"},
                                                   {workoutrun_frame(6) - 5, "game/menus_workout_planner"},
                                                   {workoutrun_frame(9) - 5, "game/menus_workout_room"},
                                                   {WORKOUTRUN_PAUSE - 10, "game/menus_workout_warmup"}};

// A planned block's row as the planner shows it: where its length ends with a space after it, and
// where the unit begins.
struct WorkoutRunLength {
    float spaced, unit;
};

class MenusWorkoutTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_next = -1;
    static inline std::vector<WorkoutRunLength> s_lengths;

    // The planner's rows of planned blocks, on the frame of its golden.
    static void watchplanner(uint32_t frame)
    {
        auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
        auto* planner = menu != nullptr ? dynamic_cast<PVMenuStateChooseWorkoutManager*>(menu->m_pCurrentState) : nullptr;
        if (frame != WORKOUTRUN_GOLDENS[1].frame || planner == nullptr) return;
        uint16_t space[] = {' ', 0};
        for (int row = 0; row < PVMenuStateChooseWorkoutManager::ROW_COUNT; ++row) {
            WGLabel* length = planner->m_pTimerSequence[row];
            if (length->IsVisible() == 0) continue;
            WGFont* font = WGFont::getsingleton();
            font->SetFontSize(length->m_iCurrentFontIndex, length->GetCurrentCharSize().x, length->GetCurrentCharSize().y);
            const float width = font->GetUnicodeTextPixelSize(length->m_iCurrentFontIndex, length->GetText(), length->m_fSymbolSpacing) +
                                font->GetUnicodeTextPixelSize(length->m_iCurrentFontIndex, space, length->m_fSymbolSpacing);
            s_lengths.push_back({length->GetX() + width, planner->m_pMinuteLabel[row]->GetX()});
        }
    }

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        kq_menupress(steps, WORKOUTRUN_IMMEDIATE, WORKOUTRUN_DEMO);
        for (uint32_t step = 0; step < WORKOUTRUN_STEPS; ++step)
            kq_menupress(steps, workoutrun_frame(step), WORKOUTRUN_PATH[step]);
        steps.push_back({WORKOUTRUN_PAUSE, KqMenuStep::PRESS_B});
        kq_menupress(steps, WORKOUTRUN_BACKMENU, WORKOUTRUN_MAINMENU_BUTTON);
        kq_menupress(steps, WORKOUTRUN_NOMEAL, WORKOUTRUN_NO);
        steps.push_back({WORKOUTRUN_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const WorkoutRunGolden& golden : WORKOUTRUN_GOLDENS) keep.push_back(golden.frame);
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
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep, ana, {}, {}, watchplanner);
        // The run ended on the power button: the game's objects are as the last frame left them.
        if (PVApplication* application = PVApplication::Running()) s_next = application->m_eMiniGame;
    }
};

// The workout ran in the chosen room (its golden) and came back to the menus, which saved the
// player's record with the music and room chosen.
TEST_F(MenusWorkoutTest, TheWorkoutRunsAndTheSaveAfterItKeepsTheChosenMusicAndRoom)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_next, MINIGAME_MENU);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(std::u16string(saved[3].GetName()), u"Ana");
    EXPECT_EQ(saved[3].GetMusicID(), 1u);
    EXPECT_EQ(saved[3].GetSportsRoom(), SPORTS_ROOM_GOLF);
}

// Each block's length is followed by its unit at one space, not at a fixed place that leaves a
// wide gap after one digit.
TEST_F(MenusWorkoutTest, ThePlannerShowsEachLengthAndItsUnitOneSpaceApart)
{
    ASSERT_EQ(s_lengths.size(), 2u);
    for (const WorkoutRunLength& row : s_lengths) EXPECT_NEAR(row.unit, row.spaced, 0.01f);
}

TEST_F(MenusWorkoutTest, FormPlannerRoomAndWarmUpMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(WORKOUTRUN_GOLDENS));
    for (size_t g = 0; g < std::size(WORKOUTRUN_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, WORKOUTRUN_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, WORKOUTRUN_GOLDENS[g].name)) << WORKOUTRUN_GOLDENS[g].name;
    }
}

} // namespace
