// The options end to end, from a profile file whose default player looks at the workout from the
// middle, never having chosen a view: immediate training opens the main menu as the
// default player; the options' languages take German and show the options in German; the camera
// takes the top-left view and the manual change; Back from the options saves the profile file and
// returns to the main menu.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start; each screen has settled well before the
// next press on it.
struct OptionsRunPress {
    uint32_t frame;
    float x, y; // the middle of the widget pressed, in GUI units
};
constexpr OptionsRunPress OPTIONSRUN_PRESSES[] = {
    {kq_pastmovie(2960), 196.0f, 228.8f},   // welcome: immediate training
    {kq_pastmovie(3110), 194.6f, 175.35f},  // main menu: options
    {kq_pastmovie(3200), 128.1f, 163.5f},   // options: languages
    {kq_pastmovie(3290), 124.95f, 123.05f}, // languages: the flag "D"
    {kq_pastmovie(3330), 213.0f, 228.8f},   // Validate
    {kq_pastmovie(3430), 128.1f, 133.5f},   // options: camera
    {kq_pastmovie(3520), 63.6f, 98.7f},     // camera: the top-left view
    {kq_pastmovie(3560), 128.1f, 200.1f},   // the view change switch, automatic to manual
    {kq_pastmovie(3600), 43.4f, 228.8f},    // Back
    {kq_pastmovie(3690), 47.35f, 228.75f},  // options: Back, saving
};
constexpr uint32_t OPTIONSRUN_GERMANFLAG = kq_pastmovie(3315);
constexpr uint32_t OPTIONSRUN_GERMANOPTIONS = kq_pastmovie(3410);
constexpr uint32_t OPTIONSRUN_POWER = kq_pastmovie(4000);

class MenusOptionsRunTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline bool s_mainMenu = false;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        // The pointer comes, nudges within the widget, then A is pressed.
        for (const OptionsRunPress& press : OPTIONSRUN_PRESSES) {
            steps.push_back({press.frame - 10, KqMenuStep::POINT, press.x, press.y});
            steps.push_back({press.frame - 5, KqMenuStep::POINT, press.x + 1.0f, press.y});
            steps.push_back({press.frame, KqMenuStep::PRESS_A});
        }
        steps.push_back({OPTIONSRUN_POWER, KqMenuStep::POWER});
        const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            profiles[MENU_DEFAULT_PROFILE]->m_eCameraPosition = CAM_POS_CENTER;
        };
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {OPTIONSRUN_GERMANFLAG, OPTIONSRUN_GERMANOPTIONS},
                           seed);
        if (PVMenu* menu = dynamic_cast<PVMenu*>(g_pMiniGame))
            s_mainMenu = dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) != nullptr;
    }
};

TEST_F(MenusOptionsRunTest, LeavingTheOptionsSavesTheLanguageAndTheCamera)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    const PVProfile& player = saved[MENU_DEFAULT_PROFILE];
    EXPECT_EQ(player.GetLanguage(), WGApp::GERMAN);
    EXPECT_EQ(player.GetCameraPosition(), CAM_POS_LEFT_UP);
    EXPECT_EQ(player.GetAutoCameraStatus(), 0);
    EXPECT_EQ(player.CameraPositionIsSet(), 1);
    EXPECT_TRUE(s_mainMenu);
}

TEST_F(MenusOptionsRunTest, TheGermanFlagIsFramedAndTheOptionsSpeakGerman)
{
    const char* const goldens[] = {"game/menus_options_languageframe", "game/menus_options_german"};
    ASSERT_EQ(s_run.frames.size(), std::size(goldens));
    for (size_t g = 0; g < std::size(goldens); ++g) {
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, goldens[g])) << goldens[g];
    }
}

} // namespace
