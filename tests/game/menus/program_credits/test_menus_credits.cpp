// The credits end to end, from an empty flash: immediate training opens the main menu, the options
// open the credits, which scroll through the linked table and open the main menu by themselves.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateCredits.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

struct CreditsRunPress {
    uint32_t frame;
    float x, y; // the middle of the widget pressed, in GUI units
};
constexpr CreditsRunPress CREDITSRUN_PRESSES[] = {
    {kq_pastmovie(2960), 196.0f, 228.8f},  // welcome: immediate training
    {kq_pastmovie(3110), 194.6f, 175.35f}, // main menu: options
    {kq_pastmovie(3200), 128.1f, 193.5f},  // options: credits
};
// Kept frames: just after the credits open, when the logo has risen whole into the screen, and
// 2,000 frames into their scroll.
constexpr uint32_t CREDITSRUN_ENTRY = kq_pastmovie(3210);
constexpr uint32_t CREDITSRUN_LOGO = CREDITSRUN_ENTRY + 340;
constexpr uint32_t CREDITSRUN_SCROLLED = CREDITSRUN_ENTRY + 2000;
// The scroll lasts about 4,300 frames; the last title leaves the screen before its end.
constexpr uint32_t CREDITSRUN_POWER = CREDITSRUN_ENTRY + 4400;

class MenusCreditsRunTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline bool s_mainMenu = false;
    static inline bool s_creditsShown = false;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        for (const CreditsRunPress& press : CREDITSRUN_PRESSES) {
            steps.push_back({press.frame - 10, KqMenuStep::POINT, press.x, press.y});
            steps.push_back({press.frame - 5, KqMenuStep::POINT, press.x + 1.0f, press.y});
            steps.push_back({press.frame, KqMenuStep::PRESS_A});
        }
        // The pointer leaves the Back button's way.
        steps.push_back({CREDITSRUN_ENTRY, KqMenuStep::POINT, 128.0f, 20.0f});
        steps.push_back({CREDITSRUN_POWER, KqMenuStep::POWER});
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {CREDITSRUN_ENTRY, CREDITSRUN_LOGO, CREDITSRUN_SCROLLED});
        if (PVMenu* menu = dynamic_cast<PVMenu*>(g_pMiniGame)) {
            s_mainMenu = dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) != nullptr;
            s_creditsShown = dynamic_cast<PVMenuStateCredits*>(menu->m_pPreviousState) != nullptr;
        }
    }
};

TEST_F(MenusCreditsRunTest, TheCreditsEndOnTheMainMenuByThemselves)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_TRUE(s_mainMenu);
    EXPECT_TRUE(s_creditsShown);
}

TEST_F(MenusCreditsRunTest, TheCreditsAtEntryAndWhileScrollingMatchGoldens)
{
    const char* const goldens[] = {"game/menus_credits_entry", "game/menus_credits_logo", "game/menus_credits_scrolled"};
    ASSERT_EQ(s_run.frames.size(), std::size(goldens));
    for (size_t g = 0; g < std::size(goldens); ++g) {
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, goldens[g])) << goldens[g];
    }
}

} // namespace
