// The menus end to end: the program run in process on the generated data from an empty flash. The
// save screen writes a fresh profile file and leads to the welcome screen; immediate training
// opens the main menu as the default player; hovering its four buttons turns the emblem; A on the
// encyclopedia button leaves the menu for the encyclopedia.
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "game/PVApplication.h"
#include "game/PVEncyclopedia.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start: the menu is loaded and its save screen shown
// well before the welcome frame.
constexpr uint32_t MENUSRUN_WELCOME = kq_pastmovie(2900);
constexpr uint32_t MENUSRUN_IMMEDIATE = kq_pastmovie(2950);
constexpr uint32_t MENUSRUN_HOVERS = kq_pastmovie(3100);
constexpr uint32_t MENUSRUN_HOVERSTEP = 50;
constexpr uint32_t MENUSRUN_ENCYCLOPEDIA = kq_pastmovie(3330);
constexpr uint32_t MENUSRUN_POWER = kq_pastmovie(3370);

struct MenusRunGolden {
    uint32_t frame;
    const char* name;
};
// Each hover's frame is kept just before the next hover.
constexpr MenusRunGolden MENUSRUN_GOLDENS[] = {
    {MENUSRUN_WELCOME, "game/menus_welcome"},
    {MENUSRUN_HOVERS + MENUSRUN_HOVERSTEP - 5, "game/menus_main_workout"},
    {MENUSRUN_HOVERS + 2 * MENUSRUN_HOVERSTEP - 5, "game/menus_main_profiles"},
    {MENUSRUN_HOVERS + 3 * MENUSRUN_HOVERSTEP - 5, "game/menus_main_options"},
    {MENUSRUN_HOVERS + 4 * MENUSRUN_HOVERSTEP - 5, "game/menus_main_encyclopedia"}};

// The middles of the main menu's four buttons, in hover order, and of "Immediate training".
constexpr float MENUSRUN_QUARTERS[4][2] = {{62.4f, 175.35f}, {62.4f, 214.25f}, {194.6f, 175.35f}, {194.6f, 214.25f}};
constexpr float MENUSRUN_DEMO[2] = {196.0f, 228.8f};

class MenusProgramTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_slot = -1;
    static inline int s_next = -1;
    static inline bool s_encyclopedia = false;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps = {{MENUSRUN_IMMEDIATE, KqMenuStep::POINT, MENUSRUN_DEMO[0], MENUSRUN_DEMO[1]},
                                         {MENUSRUN_IMMEDIATE + 10, KqMenuStep::PRESS_A}};
        // The pointer enters each button, then moves within it: the move turns the emblem.
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t nudge = 0; nudge < 2; ++nudge)
                steps.push_back({MENUSRUN_HOVERS + i * MENUSRUN_HOVERSTEP + 5 * nudge, KqMenuStep::POINT,
                                 MENUSRUN_QUARTERS[i][0] + 2.0f * nudge, MENUSRUN_QUARTERS[i][1]});
        steps.push_back({MENUSRUN_ENCYCLOPEDIA, KqMenuStep::PRESS_A});
        steps.push_back({MENUSRUN_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const MenusRunGolden& golden : MENUSRUN_GOLDENS) keep.push_back(golden.frame);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep);
        // The run ended on the power button: the game's objects are as the last frame left them.
        if (PVProfileManager* profiles = PVProfileManager::peeksingleton()) s_slot = profiles->GetIdCurrentProfile();
        if (PVApplication* application = PVApplication::Running()) s_next = application->m_eMiniGame;
        s_encyclopedia = dynamic_cast<PVEncyclopedia*>(g_pMiniGame) != nullptr;
    }
};

TEST_F(MenusProgramTest, AFirstRunWritesAFreshProfileFile)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_run.save.size(), 13184u);
}

TEST_F(MenusProgramTest, ImmediateTrainingContinuesAsTheDefaultPlayer)
{
    EXPECT_EQ(s_slot, 3);
}

TEST_F(MenusProgramTest, TheEncyclopediaButtonLeavesForTheEncyclopedia)
{
    EXPECT_EQ(s_next, MINIGAME_ENCYCLOPEDIA);
    EXPECT_TRUE(s_encyclopedia);
}

TEST_F(MenusProgramTest, WelcomeAndMainMenuHoversMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(MENUSRUN_GOLDENS));
    for (size_t g = 0; g < std::size(MENUSRUN_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, MENUSRUN_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, MENUSRUN_GOLDENS[g].name)) << MENUSRUN_GOLDENS[g].name;
    }
}

} // namespace
