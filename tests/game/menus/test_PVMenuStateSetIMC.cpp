/*
 * Tests the screen for weight and height, where each measure has a knob on a track and a plus and
 * a minus button. Entry reads both measures from profile record 0 and throws if one is out of
 * range. The screen works in whole kilograms, 40 to 150, and whole centimetres, 80 to 240, while
 * the record keeps the height in metres. Validate writes both measures back; Back returns to the
 * age screen and writes neither.
 */
#include <cmath>
#include <string>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateSetAge.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "tests/game/menus/kq_wizard_fixture.h"

namespace {

class MenuMeasuresTest : public KqWizardTest {
protected:
    // Record 0 becomes the current profile after the fixture's own SetUp, so what a test stores in
    // record(0) is what the screen reads.
    void SetUp() override
    {
        KqWizardTest::SetUp();
        profiles()->SetCurrentProfile(0);
    }
    // Leaves the record as it is, so a test that wants other measures must store them before this
    // call.
    PVMenuStateSetIMC* open()
    {
        auto* screen = enter<PVMenuStateSetIMC>();
        settle();
        return screen;
    }
    static std::u16string shown(WGButton* knob) { return kq_wizardtext(knob->GetLabelWidget()->GetText()); }
    // Calls the button's callback directly with the arguments of a press, so storing the measures
    // needs no pointer move and no step.
    static void validate(PVMenuStateSetIMC* screen)
    {
        PVMenuStateSetIMC::OnValidateButtonCallBack(screen->m_pValidateButton, E_EVENT_BUTTON_JUST_PRESSED,
                                                    WGInput::BUTTON_A, screen);
    }
};

TEST_F(MenuMeasuresTest, AFreshProfileShowsSixtyFiveKilosAndOneSeventy)
{
    PVMenuStateSetIMC* screen = open();
    EXPECT_EQ(shown(screen->m_pWeightSlider), u"65 kg");
    // 65 kg is 25 of 110 kilograms along the 156 wide track: 31 + 156 * 25 / 110 = 66.45.
    EXPECT_FLOAT_EQ(screen->m_pWeightSlider->GetX(), 66.45454f);
    EXPECT_FLOAT_EQ(screen->m_pWeightSlider->GetY(), 167.0f);
    EXPECT_EQ(shown(screen->m_pHeightSlider), u"1,70 m");
    // 170 cm is 90 of 160 centimetres along the track: 31 + 156 * 90 / 160 = 118.75.
    EXPECT_FLOAT_EQ(screen->m_pHeightSlider->GetX(), 118.75f);
    EXPECT_FLOAT_EQ(screen->m_pHeightSlider->GetY(), 98.0f);
    // The scale's labels are written with a point, the knob's own text with a comma.
    EXPECT_EQ(kq_wizardtext(screen->m_pHeightScaleLabels[1]->GetText()), u"1.2 m");
    EXPECT_EQ(kq_wizardtext(screen->m_pWeightScaleLabels[5]->GetText()), u"150 kg");
    EXPECT_EQ(screen->m_pHeightSliderBackground->IsEnabled(), 0);
    // Validating with nothing touched must store the same values that were read.
    validate(screen);
    EXPECT_EQ(record(0)->GetWeight(), 65);
    EXPECT_FLOAT_EQ(record(0)->GetHeight(), 1.7f);
}

TEST_F(MenuMeasuresTest, HeightsReadInCentimetresBelowAMetreAndInMetresFromIt)
{
    PVMenuStateSetIMC* screen = open();
    // The unit changes between 99 and 100. Centimetres after the comma keep two digits: 109 reads
    // 1,09 and must not become 1,9.
    const struct {
        int height;
        std::u16string text;
    } cases[] = {{80, u"80 cm"},   {99, u"99 cm"},   {100, u"1,00 m"},
                 {109, u"1,09 m"}, {175, u"1,75 m"}, {240, u"2,40 m"}};
    for (const auto& c : cases) {
        // One call has to update both the text and the knob's place: 175 cm stands at 31 + 156 *
        // 95 / 160 = 123.625.
        screen->SetHeightSliderValue(c.height);
        EXPECT_EQ(shown(screen->m_pHeightSlider), c.text);
        EXPECT_FLOAT_EQ(screen->m_pHeightSlider->GetX(), 31 + 156.0f * static_cast<float>(c.height - 80) / 160);
    }
}

TEST_F(MenuMeasuresTest, PlusAndMinusHoldTheLimits)
{
    // The first four cases press outward at a limit and stay there; the last two reach a limit in
    // one step. The measure not under test is always within its range, or entry would throw.
    const struct {
        int weight, height;
        bool weightButton, plus;
        int after;
    } cases[] = {{150, 170, true, true, 150},  {40, 170, true, false, 40},  {65, 240, false, true, 240},
                 {65, 80, false, false, 80},   {149, 170, true, true, 150}, {65, 81, false, false, 80}};
    for (const auto& c : cases) {
        record(0)->SetWeight(c.weight);
        // The record takes metres, the table has centimetres.
        record(0)->SetHeight(static_cast<float>(c.height) / 100.0f);
        PVMenuStateSetIMC* screen = open();
        WGButton* button = c.weightButton ? (c.plus ? screen->m_pWeightSliderPlus : screen->m_pWeightSliderMinus)
                                          : (c.plus ? screen->m_pHeightSliderPlus : screen->m_pHeightSliderMinus);
        pressat(button);
        EXPECT_EQ(c.weightButton ? screen->m_iWeight : screen->m_iHeight, c.after) << c.weight << " " << c.height;
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuMeasuresTest, AKnobFollowsThePointerWithinItsTrackUntilAIsReleased)
{
    PVMenuStateSetIMC* screen = open();
    // The pointers lie far beyond both ends of the track, so value and knob must stop at the
    // limits, x 31 and 187.
    const struct {
        bool weight;
        float pointerX;
        int value;
        float knobX;
    } drags[] = {{true, -50, 40, 31}, {true, 400, 150, 187}, {false, -50, 80, 31}, {false, 400, 240, 187}};
    for (const auto& d : drags) {
        WGButton* knob = d.weight ? screen->m_pWeightSlider : screen->m_pHeightSlider;
        pressat(knob);
        // At y 5 the pointer is well off both knobs, which stand at 167 and 98: a drag follows x
        // and goes on without the pointer over the knob.
        pointat(d.pointerX, 5);
        press(WGInput::BUTTON_A, WGInput::BUTTON_PRESSED);
        step();
        EXPECT_EQ(d.weight ? screen->m_iWeight : screen->m_iHeight, d.value);
        EXPECT_FLOAT_EQ(knob->GetX(), d.knobX);
        press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_RELEASED);
        step();
        releaseall();
        // 128 is well inside the track, so a drag still running would pull the value off its
        // limit.
        pointat(128, 5);
        step();
        EXPECT_EQ(d.weight ? screen->m_iWeight : screen->m_iHeight, d.value) << "the drag ended with A";
    }
}

TEST_F(MenuMeasuresTest, BackWritesNothing)
{
    PVMenuStateSetIMC* screen = open();
    // The screen now differs from the record in both measures, so the checks after Back can tell
    // whether anything was written.
    pressat(screen->m_pWeightSliderPlus);
    pressat(screen->m_pHeightSliderMinus);
    pressat(screen->m_pReturnButton);
    ASSERT_NE(current<PVMenuStateSetAge>(), nullptr);
    EXPECT_EQ(record(0)->GetWeight(), 65);
    EXPECT_FLOAT_EQ(record(0)->GetHeight(), 1.7f);
}

// Validate stores centimetres / 100: entering again must give the same centimetres back, which
// truncating metres x 100 does not for some (1.05 x 100 is 104.99999).
TEST_F(MenuMeasuresTest, EveryHeightValidatedComesBackTheSame)
{
    for (int height = 80; height <= 240; ++height) {
        auto* screen = enter<PVMenuStateSetIMC>();
        screen->SetHeightSliderValue(height);
        validate(screen);
        enter<KqNoScreenState>();
        // The screen is entered a second time, so the height can only have come from the record.
        EXPECT_EQ(enter<PVMenuStateSetIMC>()->m_iHeight, height);
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuMeasuresTest, StoredMeasuresOutOfRangeAreRefused)
{
    // Each case has one bad measure, so the message shows which check refused it. Comparisons such
    // as < and > are false for NAN, so a test for "too small or too large" alone would let it
    // pass. 1e30 does not fit an int, so the range must be settled before the height is converted
    // to one.
    const struct {
        int weight;
        float height;
        const char* message;
    } cases[] = {{39, 1.7f, "Not a valid weight value : mouhahaha !!"},
                 {151, 1.7f, "Not a valid weight value : mouhahaha !!"},
                 {65, 0.79f, "Not a valid height value : mouhahaha !!"},
                 {65, 2.41f, "Not a valid height value : mouhahaha !!"},
                 {65, NAN, "Not a valid height value : mouhahaha !!"},
                 {65, 1e30f, "Not a valid height value : mouhahaha !!"}};
    for (const auto& c : cases) {
        record(0)->SetWeight(c.weight);
        record(0)->SetHeight(c.height);
        try {
            enter<PVMenuStateSetIMC>();
            ADD_FAILURE() << c.weight << " " << c.height;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, c.message);
        }
        // Entry ended in a throw, so the machine goes to the empty state before the next pair is
        // tried.
        enter<KqNoScreenState>();
    }
}

} // namespace
