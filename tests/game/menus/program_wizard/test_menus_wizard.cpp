// The profile wizard end to end: from the welcome screen, personalised training opens the profile
// slots (a seeded player's row pointed at: his portrait wears his kit), the empty first row starts the name entry, "Ana" is
// typed with Shift, then the age is dragged to 30 with the male sex chosen, and the weight raised
// twice; each Validate leads on and writes its screen's values into the new record.
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start; each screen has settled 100 frames after
// the press that opened it.
constexpr uint32_t WIZARDRUN_WELCOME = kq_pastmovie(2900);
constexpr uint32_t WIZARDRUN_SLOTS = kq_pastmovie(2960);
constexpr uint32_t WIZARDRUN_NAME = kq_pastmovie(3130);
constexpr uint32_t WIZARDRUN_AGE = kq_pastmovie(3380);
constexpr uint32_t WIZARDRUN_MEASURES = kq_pastmovie(3600);
constexpr uint32_t WIZARDRUN_POWER = kq_pastmovie(3820);

struct WizardRunGolden {
    uint32_t frame;
    const char* name;
};
constexpr WizardRunGolden WIZARDRUN_GOLDENS[] = {{WIZARDRUN_SLOTS + 150, "game/menus_wizard_slots"},
                                                 {WIZARDRUN_AGE - 20, "game/menus_wizard_name"},
                                                 {WIZARDRUN_MEASURES - 20, "game/menus_wizard_age"},
                                                 {WIZARDRUN_POWER - 50, "game/menus_wizard_measures"}};

// Every frame of a stretch of each screen of the wizard is drawn too (none kept), so that its
// drawing code runs under the sanitizers: from each screen's opening press on, and while typing.
constexpr uint32_t WIZARDRUN_DRAWN_LENGTH = 24;
constexpr uint32_t WIZARDRUN_DRAWN_FROM[] = {WIZARDRUN_SLOTS, WIZARDRUN_NAME, WIZARDRUN_NAME + 110, WIZARDRUN_AGE,
                                             WIZARDRUN_AGE + 110, WIZARDRUN_MEASURES};

// Middles of the widgets pressed, in GUI units.
constexpr float WIZARDRUN_PERSONALISED[2] = {60.0f, 228.8f};
constexpr float WIZARDRUN_ROW1[2] = {106.0f, 112.7f};
constexpr float WIZARDRUN_ROW3[2] = {106.0f, 189.7f};
constexpr float WIZARDRUN_VALIDATE[2] = {213.0f, 228.8f};
constexpr float WIZARDRUN_KEY_SHIFT[2] = {25.75f, 178.5f};
constexpr float WIZARDRUN_KEY_A[2] = {44.25f, 159.2f};
constexpr float WIZARDRUN_KEY_N[2] = {136.75f, 197.8f};
constexpr float WIZARDRUN_AGE_KNOB[2] = {91.6f, 179.5f};
// The knob's middle where its left edge gives 30 years: 31 + 156 x 25.5 / 75, plus half its width.
constexpr float WIZARDRUN_AGE_30_X = 103.0f;
constexpr float WIZARDRUN_MALE[2] = {99.5f, 121.5f};
constexpr float WIZARDRUN_WEIGHT_PLUS[2] = {230.0f, 189.5f};
constexpr float WIZARDRUN_ASIDE[2] = {128.0f, 60.0f};

void wizardrun_press(std::vector<KqMenuStep>& steps, uint32_t frame, const float at[2])
{
    steps.push_back({frame - 10, KqMenuStep::POINT, at[0], at[1]});
    steps.push_back({frame, KqMenuStep::PRESS_A});
}

class MenusWizardRunTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline int s_slot = -1;
    static inline PVProfile s_record;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        wizardrun_press(steps, WIZARDRUN_SLOTS, WIZARDRUN_PERSONALISED);
        // The pointer enters the seeded player's row and moves within it.
        steps.push_back({WIZARDRUN_SLOTS + 100, KqMenuStep::POINT, WIZARDRUN_ROW3[0], WIZARDRUN_ROW3[1]});
        steps.push_back({WIZARDRUN_SLOTS + 105, KqMenuStep::POINT, WIZARDRUN_ROW3[0] + 2, WIZARDRUN_ROW3[1]});
        wizardrun_press(steps, WIZARDRUN_NAME, WIZARDRUN_ROW1);
        const float* keys[] = {WIZARDRUN_KEY_SHIFT, WIZARDRUN_KEY_A, WIZARDRUN_KEY_SHIFT, WIZARDRUN_KEY_N,
                               WIZARDRUN_KEY_A};
        for (uint32_t k = 0; k < std::size(keys); ++k) wizardrun_press(steps, WIZARDRUN_NAME + 110 + 20 * k, keys[k]);
        steps.push_back({WIZARDRUN_NAME + 200, KqMenuStep::POINT, WIZARDRUN_ASIDE[0], WIZARDRUN_ASIDE[1]});
        wizardrun_press(steps, WIZARDRUN_AGE, WIZARDRUN_VALIDATE);
        // The knob is taken by A and follows the pointer while A is held.
        steps.push_back({WIZARDRUN_AGE + 100, KqMenuStep::POINT, WIZARDRUN_AGE_KNOB[0], WIZARDRUN_AGE_KNOB[1]});
        steps.push_back({WIZARDRUN_AGE + 110, KqMenuStep::HOLD_A, 0, 0, WIZARDRUN_AGE + 140});
        steps.push_back({WIZARDRUN_AGE + 120, KqMenuStep::POINT, WIZARDRUN_AGE_30_X, WIZARDRUN_AGE_KNOB[1]});
        wizardrun_press(steps, WIZARDRUN_AGE + 160, WIZARDRUN_MALE);
        steps.push_back({WIZARDRUN_AGE + 170, KqMenuStep::POINT, WIZARDRUN_ASIDE[0], WIZARDRUN_ASIDE[1]});
        wizardrun_press(steps, WIZARDRUN_MEASURES, WIZARDRUN_VALIDATE);
        wizardrun_press(steps, WIZARDRUN_MEASURES + 110, WIZARDRUN_WEIGHT_PLUS);
        steps.push_back({WIZARDRUN_MEASURES + 125, KqMenuStep::PRESS_A});
        steps.push_back({WIZARDRUN_MEASURES + 140, KqMenuStep::POINT, WIZARDRUN_ASIDE[0], WIZARDRUN_ASIDE[1]});
        wizardrun_press(steps, WIZARDRUN_POWER - 20, WIZARDRUN_VALIDATE);
        steps.push_back({WIZARDRUN_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const WizardRunGolden& golden : WIZARDRUN_GOLDENS) keep.push_back(golden.frame);
        const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            profiles[2]->SetIsUsed(1);
            profiles[2]->SetName(u"Bob");
            profiles[2]->SetAvatarSex(SEX_MALE);
            profiles[2]->SetAvatarSkin(SKIN_AFRICAN);
            profiles[2]->SetAvatarKit(4);
            profiles[2]->SetGoalType(GOAL_TONE_UP);
        };
        std::vector<KqFrameRange> drawn;
        for (uint32_t first : WIZARDRUN_DRAWN_FROM) drawn.push_back({first, first + WIZARDRUN_DRAWN_LENGTH - 1});
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep, seed, {}, {}, {}, drawn);
        // The run ended on the power button: the profiles are as the last frame left them.
        if (PVProfileManager* profiles = PVProfileManager::peeksingleton()) {
            s_slot = profiles->GetIdCurrentProfile();
            s_record = *profiles->GetProfile(0);
        }
    }
};

TEST_F(MenusWizardRunTest, TheNewRecordHoldsWhatEachScreenValidated)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_slot, 0);
    EXPECT_EQ(std::u16string(s_record.GetName()), u"Ana");
    EXPECT_EQ(s_record.GetAge(), 30u);
    EXPECT_EQ(s_record.GetSex(), SEX_MALE);
    EXPECT_EQ(s_record.GetAvatarSex(), SEX_MALE);
    EXPECT_EQ(s_record.GetWeight(), 67);
    EXPECT_FLOAT_EQ(s_record.GetHeight(), 1.7f);
}

TEST_F(MenusWizardRunTest, TheWizardsScreensMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(WIZARDRUN_GOLDENS));
    for (size_t g = 0; g < std::size(WIZARDRUN_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, WIZARDRUN_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, WIZARDRUN_GOLDENS[g].name)) << WIZARDRUN_GOLDENS[g].name;
    }
}

} // namespace
