// The whole profile wizard end to end from an empty flash: personalised training opens the profile
// slots, the first row starts the name entry ("Ana"), the age is dragged to 30 with the male sex,
// the height to 1,80 m and the weight to 80 kg; the avatar turns African (the camera glides to the
// close-up, the figure still whole) in kit 3, the sports habit is answer 4, the suggested goal is
// validated, the summary creates the profile, and No to the resume question leads to the main menu.
// The profile file then holds the new record as each screen validated it.
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start: each press opens the next screen, which has
// settled before the next press.
constexpr uint32_t WIZARD2_SLOTS = kq_pastmovie(2960);
constexpr uint32_t WIZARD2_NAME = kq_pastmovie(3130);
constexpr uint32_t WIZARD2_AGE = kq_pastmovie(3380);
constexpr uint32_t WIZARD2_MEASURES = kq_pastmovie(3600);
constexpr uint32_t WIZARD2_AVATAR = kq_pastmovie(3850);
// The skin press starts the camera's glide to the close-up, the kit press the glide back.
constexpr uint32_t WIZARD2_SKIN = WIZARD2_AVATAR + 110;
constexpr uint32_t WIZARD2_KIT = WIZARD2_SKIN + 120;
constexpr uint32_t WIZARD2_SPORTS = WIZARD2_KIT + 120;
constexpr uint32_t WIZARD2_SUGGESTION = WIZARD2_SPORTS + 250;
constexpr uint32_t WIZARD2_SUMMARY = WIZARD2_SUGGESTION + 150;
// The save screen shows its message for three seconds before the resume question.
constexpr uint32_t WIZARD2_RESUME = WIZARD2_SUMMARY + 150;
constexpr uint32_t WIZARD2_NO = WIZARD2_RESUME + 320;
constexpr uint32_t WIZARD2_POWER = WIZARD2_NO + 150;

struct Wizard2Golden {
    uint32_t frame;
    const char* name;
};
constexpr Wizard2Golden WIZARD2_GOLDENS[] = {{WIZARD2_KIT - 20, "game/menus_wizard2_closeup"},
                                             {WIZARD2_SUMMARY - 20, "game/menus_wizard2_suggestion"},
                                             {WIZARD2_RESUME - 20, "game/menus_wizard2_summary"}};

// Middles of the widgets pressed, in GUI units.
constexpr float WIZARD2_PERSONALISED[2] = {60.0f, 228.8f};
constexpr float WIZARD2_ROW1[2] = {106.0f, 112.7f};
constexpr float WIZARD2_VALIDATE[2] = {213.0f, 228.8f};
constexpr float WIZARD2_NO_BUTTON[2] = {43.4f, 228.8f};
constexpr float WIZARD2_KEY_SHIFT[2] = {25.75f, 178.5f};
constexpr float WIZARD2_KEY_A[2] = {44.25f, 159.2f};
constexpr float WIZARD2_KEY_N[2] = {136.75f, 197.8f};
constexpr float WIZARD2_AGE_KNOB[2] = {91.6f, 179.5f};
// The knob's middle where its left edge gives 30 years: 31 + 156 x 25.5 / 75, plus half its width.
constexpr float WIZARD2_AGE_30_X = 103.0f;
constexpr float WIZARD2_MALE[2] = {99.5f, 121.5f};
// The height knob at 1,70 m and the weight knob at 65 kg; the knobs' middles where their left edges
// lie halfway into 1,80 m (31 + 156 x 100.5 / 160, plus 19) and into 80 kg (31 + 156 x 40.5 / 110).
constexpr float WIZARD2_HEIGHT_KNOB[2] = {137.75f, 110.5f};
constexpr float WIZARD2_HEIGHT_180_X = 148.0f;
constexpr float WIZARD2_WEIGHT_KNOB[2] = {85.45f, 179.5f};
constexpr float WIZARD2_WEIGHT_80_X = 107.4f;
constexpr float WIZARD2_AFRICAN[2] = {121.5f, 116.5f};
constexpr float WIZARD2_KIT3[2] = {83.1f, 179.5f};
constexpr float WIZARD2_ANSWER4[2] = {128.1f, 171.8f};
constexpr float WIZARD2_ASIDE[2] = {128.0f, 60.0f};

void wizard2_press(std::vector<KqMenuStep>& steps, uint32_t frame, const float at[2])
{
    steps.push_back({frame - 10, KqMenuStep::POINT, at[0], at[1]});
    steps.push_back({frame, KqMenuStep::PRESS_A});
}

// A knob taken by A at `from` and dragged to x while A is held, from `frame` on.
void wizard2_drag(std::vector<KqMenuStep>& steps, uint32_t frame, const float from[2], float x)
{
    steps.push_back({frame, KqMenuStep::POINT, from[0], from[1]});
    steps.push_back({frame + 10, KqMenuStep::HOLD_A, 0, 0, frame + 40});
    steps.push_back({frame + 20, KqMenuStep::POINT, x, from[1]});
}

void wizard2_aside(std::vector<KqMenuStep>& steps, uint32_t frame)
{
    steps.push_back({frame, KqMenuStep::POINT, WIZARD2_ASIDE[0], WIZARD2_ASIDE[1]});
}

class MenusWizard2RunTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_slot = -1;
    static inline bool s_mainMenu = false;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        wizard2_press(steps, WIZARD2_SLOTS, WIZARD2_PERSONALISED);
        wizard2_press(steps, WIZARD2_NAME, WIZARD2_ROW1);
        const float* keys[] = {WIZARD2_KEY_SHIFT, WIZARD2_KEY_A, WIZARD2_KEY_SHIFT, WIZARD2_KEY_N, WIZARD2_KEY_A};
        for (uint32_t k = 0; k < std::size(keys); ++k) wizard2_press(steps, WIZARD2_NAME + 110 + 20 * k, keys[k]);
        wizard2_press(steps, WIZARD2_AGE, WIZARD2_VALIDATE);
        wizard2_drag(steps, WIZARD2_AGE + 100, WIZARD2_AGE_KNOB, WIZARD2_AGE_30_X);
        wizard2_press(steps, WIZARD2_AGE + 160, WIZARD2_MALE);
        wizard2_press(steps, WIZARD2_MEASURES, WIZARD2_VALIDATE);
        wizard2_drag(steps, WIZARD2_MEASURES + 100, WIZARD2_HEIGHT_KNOB, WIZARD2_HEIGHT_180_X);
        wizard2_drag(steps, WIZARD2_MEASURES + 160, WIZARD2_WEIGHT_KNOB, WIZARD2_WEIGHT_80_X);
        wizard2_press(steps, WIZARD2_AVATAR, WIZARD2_VALIDATE);
        wizard2_press(steps, WIZARD2_SKIN, WIZARD2_AFRICAN);
        wizard2_aside(steps, WIZARD2_SKIN + 20);
        wizard2_press(steps, WIZARD2_KIT, WIZARD2_KIT3);
        wizard2_press(steps, WIZARD2_SPORTS, WIZARD2_VALIDATE);
        wizard2_press(steps, WIZARD2_SUGGESTION, WIZARD2_ANSWER4);
        wizard2_aside(steps, WIZARD2_SUGGESTION + 20);
        wizard2_press(steps, WIZARD2_SUMMARY, WIZARD2_VALIDATE);
        wizard2_aside(steps, WIZARD2_SUMMARY + 20);
        wizard2_press(steps, WIZARD2_RESUME, WIZARD2_VALIDATE);
        wizard2_press(steps, WIZARD2_NO, WIZARD2_NO_BUTTON);
        steps.push_back({WIZARD2_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const Wizard2Golden& golden : WIZARD2_GOLDENS) keep.push_back(golden.frame);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep);
        // The run ended on the power button: the game's objects are as the last frame left them.
        if (PVProfileManager* profiles = PVProfileManager::peeksingleton()) s_slot = profiles->GetIdCurrentProfile();
        if (auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame))
            s_mainMenu = dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) != nullptr;
    }
};

TEST_F(MenusWizard2RunTest, TheSavedRecordHoldsWhatEachScreenValidated)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    const PVProfile& ana = saved[0];
    EXPECT_EQ(ana.GetIsUsed(), 1);
    EXPECT_EQ(std::u16string(ana.GetName()), u"Ana");
    EXPECT_EQ(ana.GetAge(), 30u);
    EXPECT_FLOAT_EQ(ana.GetHeight(), 1.8f);
    EXPECT_EQ(ana.GetWeight(), 80);
    EXPECT_EQ(ana.GetSex(), SEX_MALE);
    EXPECT_EQ(ana.GetAvatarSex(), SEX_MALE);
    EXPECT_EQ(ana.GetAvatarSkin(), SKIN_AFRICAN);
    EXPECT_EQ(ana.GetAvatarKit(), 3);
    EXPECT_EQ(ana.m_pAnswers[0], 4);
    // A body-mass index of 24.69 at 30 years with a weekly sport: the pro level keeps fit.
    EXPECT_EQ(ana.CalculateLevel(), LEVEL_PRO);
    EXPECT_EQ(ana.GetGoalType(), GOAL_KEEP_FIT);
}

TEST_F(MenusWizard2RunTest, NoToTheResumeQuestionShowsTheMainMenuAsTheNewPlayer)
{
    EXPECT_TRUE(s_mainMenu);
    EXPECT_EQ(s_slot, 0);
}

TEST_F(MenusWizard2RunTest, TheCloseUpSuggestionAndSummaryMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(WIZARD2_GOLDENS));
    for (size_t g = 0; g < std::size(WIZARD2_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, WIZARD2_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, WIZARD2_GOLDENS[g].name)) << WIZARD2_GOLDENS[g].name;
    }
}

} // namespace
