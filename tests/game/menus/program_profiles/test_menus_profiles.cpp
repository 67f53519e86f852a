// Profile management end to end: "Bo" (goal Relax, meal day 9, twelve workouts over three weeks)
// is chosen on the profile slots; the update question's No shows the history, whose Validate asks
// to start a workout and No opens the main menu as Bo. From there Profiles, Consult information
// and Workout history show the table, which the sort arrow reverses; the down arrow, with the
// oldest entry already lowest, leaves it. Back, Nutrition, Next meal and the lunch tab show the
// plan's first day; Back twice, Delete this profile and Yes write Bo's record fresh at once and
// leave on the profile slots, all three empty.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_date.h"
#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start: the welcome screen has settled by the
// first; each screen has slid in (half a second) well before the next step.
constexpr uint32_t PROFILESRUN_WELCOME = kq_pastmovie(2950);
constexpr uint32_t PROFILESRUN_STEP = 60;

// GUI middles of the buttons pressed.
constexpr KqGuiPoint PROFILESRUN_PERSONALISED = {60.0f, 228.8f};
constexpr KqGuiPoint PROFILESRUN_SLOT1 = {100.0f, 112.7f};
// Back, No and Validate share the lower left corner.
constexpr KqGuiPoint PROFILESRUN_BACK = {43.4f, 228.8f};
constexpr KqGuiPoint PROFILESRUN_PROFILES = {62.4f, 214.25f};
// The three list entries of the profile manager and of its data menu.
constexpr KqGuiPoint PROFILESRUN_ENTRY1 = {128.2f, 100.25f};
constexpr KqGuiPoint PROFILESRUN_ENTRY2 = {128.2f, 147.45f};
constexpr KqGuiPoint PROFILESRUN_ENTRY3 = {128.2f, 194.65f};
constexpr KqGuiPoint PROFILESRUN_SORT = {70.2f, 62.0f};
constexpr KqGuiPoint PROFILESRUN_DOWN = {32.7f, 198.2f};
constexpr KqGuiPoint PROFILESRUN_NEXTMEAL = {208.1f, 229.1f};
constexpr KqGuiPoint PROFILESRUN_LUNCH = {128.1f, 54.2f};
constexpr KqGuiPoint PROFILESRUN_YES = {173.7f, 168.7f};

// One press a step, from the welcome screen; a golden is kept just before the step named.
constexpr KqGuiPoint PROFILESRUN_PATH[] = {
    PROFILESRUN_PERSONALISED, // welcome
    PROFILESRUN_SLOT1,        // profile slots: Bo
    PROFILESRUN_BACK,         // update question: No
    PROFILESRUN_BACK,         // history: Validate
    PROFILESRUN_BACK,         // resume question: No
    PROFILESRUN_PROFILES,     // main menu
    PROFILESRUN_ENTRY1,       // profile manager: Consult information
    PROFILESRUN_ENTRY2,       // data menu: Workout history
    PROFILESRUN_SORT,         // history, golden ascending
    PROFILESRUN_DOWN,         // history
    PROFILESRUN_BACK,         // history, golden descending
    PROFILESRUN_ENTRY3,       // data menu: Nutrition
    PROFILESRUN_NEXTMEAL,     // meal screen
    PROFILESRUN_LUNCH,        // meal screen
    PROFILESRUN_BACK,         // meal screen, golden lunch
    PROFILESRUN_BACK,         // data menu
    PROFILESRUN_ENTRY3,       // profile manager: Delete this profile
    PROFILESRUN_YES,          // the confirmation
};
constexpr uint32_t PROFILESRUN_STEPS = std::size(PROFILESRUN_PATH);

constexpr uint32_t profilesrun_frame(uint32_t step) { return PROFILESRUN_WELCOME + step * PROFILESRUN_STEP; }

constexpr uint32_t PROFILESRUN_POWER = profilesrun_frame(PROFILESRUN_STEPS) + PROFILESRUN_STEP;

struct ProfilesRunGolden {
    uint32_t frame;
    const char* name;
};
// The history before the sort arrow and after the down arrow, the meal screen before its Back.
constexpr ProfilesRunGolden PROFILESRUN_GOLDENS[] = {{profilesrun_frame(8) - 5, "game/menus_history_ascending"},
                                                     {profilesrun_frame(10) - 5, "game/menus_history_descending"},
                                                     {profilesrun_frame(14) - 5, "game/menus_meal_lunch"}};

// Twelve workouts, four a week from Monday 5 January 2009 on (Monday, Wednesday, Friday, Sunday):
// strength blocks of several muscle groups and cardio blocks, of whole and part minutes.
struct ProfilesRunWorkout {
    unsigned day;
    eExerciseType type;
    eMuscleGroup muscle;
    int32_t seconds;
};
constexpr ProfilesRunWorkout PROFILESRUN_HISTORY[] = {
    {5, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 1800},      {7, EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_ARMS, 90},
    {9, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ABDOMINAL, 59},   {11, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_THIGH, 2700},
    {12, EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_THIGH, 600},    {14, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_PECTORAL, 1260},
    {16, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_BUM, 900},       {18, EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_BUM, 3600},
    {19, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, 420}, {21, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_OBLIQUE, 1500},
    {23, EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_OBLIQUE, 1200}, {25, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 2400}};
constexpr uint8_t PROFILESRUN_MEALDAY = 9;

class MenusProfilesTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_current = -1;
    static inline std::vector<std::string> s_slots;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        for (uint32_t step = 0; step < PROFILESRUN_STEPS; ++step)
            kq_menupress(steps, profilesrun_frame(step), PROFILESRUN_PATH[step]);
        steps.push_back({PROFILESRUN_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const ProfilesRunGolden& golden : PROFILESRUN_GOLDENS) keep.push_back(golden.frame);
        const KqMenuSeed bo = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            PVProfile* profile = profiles[0];
            profile->SetIsUsed(1);
            profile->SetName(u"Bo");
            profile->SetGoalType(GOAL_RELAX);
            profile->m_iMealDay = PROFILESRUN_MEALDAY;
            for (const ProfilesRunWorkout& workout : PROFILESRUN_HISTORY)
                profile->AddHistoryElement({workout.muscle, workout.type, workout.seconds,
                                            WGDate::GetTime(workout.day, WGDate::MONTH_JANUARY, 2009)});
        };
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep, bo);
        // The run ended on the power button: the game's objects are as the last frame left them.
        if (PVProfileManager* profiles = PVProfileManager::peeksingleton()) s_current = profiles->GetIdCurrentProfile();
        auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
        auto* slots = menu != nullptr ? dynamic_cast<PVMenuStateCreateProfil*>(menu->m_pCurrentState) : nullptr;
        for (int row = 0; slots != nullptr && row < PVMenuStateCreateProfil::ROWS; ++row) {
            WGLabel* label = slots->ProfileButton(row)->GetLabelWidget();
            s_slots.push_back(label != nullptr ? label->m_sID : "");
        }
    }
};

// Yes wrote the profile file with Bo's record re-initialised before any save screen (the run ends
// on the slots), made the default slot current and left on the slots, every row a new profile.
TEST_F(MenusProfilesTest, YesWritesTheDeletedRecordFreshAndShowsEmptySlots)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    PVProfile fresh{};
    fresh.Init(0);
    EXPECT_EQ(saved[0].GetIsUsed(), fresh.GetIsUsed());
    EXPECT_EQ(std::u16string(saved[0].GetName()), std::u16string(fresh.GetName()));
    EXPECT_EQ(saved[0].GetNbHistoryCount(), fresh.GetNbHistoryCount());
    EXPECT_EQ(saved[0].GetNumMealDay(), fresh.GetNumMealDay());
    EXPECT_EQ(saved[PVPROFILE_SLOTS - 1].GetIsUsed(), 1);
    EXPECT_EQ(s_current, PVPROFILE_SLOTS - 1);
    EXPECT_EQ(s_slots, std::vector<std::string>(PVMenuStateCreateProfil::ROWS, "GESPROF3"));
}

TEST_F(MenusProfilesTest, HistoryInBothOrdersAndTheLunchOfThePlansFirstDayMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(PROFILESRUN_GOLDENS));
    for (size_t g = 0; g < std::size(PROFILESRUN_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, PROFILESRUN_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, PROFILESRUN_GOLDENS[g].name)) << PROFILESRUN_GOLDENS[g].name;
    }
}

} // namespace
