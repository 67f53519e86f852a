/*
 * Drives the age and sex screen with pointer and button input and compares what it shows with
 * profile record 0. A test fills the record, enters the screen, then presses or drags its widgets.
 * The screen keeps the new age and sex to itself until Validate, which writes them and leads on to
 * the measures screen, while Back leads to the name screen and leaves the record as it was. Loops
 * go through KqNoScreenState between cases, so that each case enters the screen afresh.
 */
#include <string>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateSetAge.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "game/menus/PVMenuStateSetName.h"
#include "tests/game/menus/kq_wizard_fixture.h"

namespace {

class MenuAgeTest : public KqWizardTest {
protected:
    // The record is filled before the screen is entered, because entry is when the stored age and
    // sex are read and the age is checked.
    PVMenuStateSetAge* open(uint32_t age, eSex sex = SEX_FEMALE)
    {
        profiles()->SetCurrentProfile(0);
        record(0)->SetAge(age);
        record(0)->SetSex(sex);
        auto* screen = enter<PVMenuStateSetAge>();
        settle();
        return screen;
    }
    // A button holds one sprite name per widget state, so a test can check looks the button is not
    // showing at the moment.
    static std::string sprite(WGButton* button, WidgetState state)
    {
        return button->m_sSpriteNames[state].getstrbuffer();
    }
};

TEST_F(MenuAgeTest, TheKnobStandsAtItsYearAndReadsTheAge)
{
    // The knob's track runs from x 31 to 187, 156 wide, for the 75 years from 5 to 80. Age 25 is
    // 20 years in: 31 + 156 * 20 / 75 = 72.6.
    const struct {
        uint32_t age;
        float x;
        std::u16string text;
    } cases[] = {{5, 31.0f, u"5 years"}, {80, 187.0f, u"80 years"}, {25, 72.6f, u"25 years"}};
    for (const auto& c : cases) {
        PVMenuStateSetAge* screen = open(c.age);
        EXPECT_FLOAT_EQ(screen->m_pAgeSlider->GetX(), c.x) << c.age;
        EXPECT_FLOAT_EQ(screen->m_pAgeSlider->GetY(), 167.0f);
        EXPECT_EQ(kq_wizardtext(screen->m_pAgeSlider->GetLabelWidget()->GetText()), c.text);
        enter<KqNoScreenState>();
    }
}

// A stored age the screen cannot show ends the run in order, as a damaged record would.
TEST_F(MenuAgeTest, AStoredAgeOutOfRangeIsRefused)
{
    // 4 and 81 lie one year outside the range. 4000000000 does not fit a signed 32-bit int, so it
    // must be refused too and not turn into some other number on the way to m_iAge.
    for (uint32_t age : {4u, 81u, 4000000000u}) {
        profiles()->SetCurrentProfile(0);
        record(0)->SetAge(age);
        try {
            enter<PVMenuStateSetAge>();
            // Reached only if entry did not throw, which means the bad age was accepted.
            ADD_FAILURE() << age;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, "Not a valid age value : mouhahaha !!");
        }
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuAgeTest, DraggingStopsAtTheEndsAndEndsWhenAIsReleased)
{
    PVMenuStateSetAge* screen = open(25);
    // The press on the knob starts the drag; the moves below then count as long as A is held.
    pressat(screen->m_pAgeSlider);
    // The knob's left edge follows 19 behind the pointer. Pointer 128 puts it at 109, which is 78
    // of 156 along the track: 37.5 years, cut to 37, so age 42. The other two pointers lie beyond
    // the ends and give 5 and 80.
    const struct {
        float pointerX;
        int age;
    } moves[] = {{-40, 5}, {300, 80}, {31 + 19 + 78, 42}};
    for (const auto& m : moves) {
        pointat(m.pointerX, 170);
        press(WGInput::BUTTON_A, WGInput::BUTTON_PRESSED);
        step();
        EXPECT_EQ(screen->m_iAge, m.age) << m.pointerX;
    }
    // The knob snaps to the place of the whole year, 107.96, and does not stay at the 109 the
    // pointer asked for.
    EXPECT_FLOAT_EQ(screen->m_pAgeSlider->GetX(), 31 + 156.0f * 37 / 75);
    // The release needs a step of its own to end the drag. The pointer then goes to 300, where a
    // drag still running would give 80.
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_RELEASED);
    step();
    releaseall();
    pointat(300, 170);
    step();
    EXPECT_EQ(screen->m_iAge, 42);
}

TEST_F(MenuAgeTest, PlusAndMinusStepOneYearWithinTheLimits)
{
    // The first two cases push against a limit and change nothing, the next two land exactly on
    // one, and the last is an ordinary step.
    const struct {
        uint32_t age;
        bool plus;
        int after;
    } cases[] = {{80, true, 80}, {5, false, 5}, {79, true, 80}, {6, false, 5}, {30, true, 31}};
    for (const auto& c : cases) {
        PVMenuStateSetAge* screen = open(c.age);
        pressat(c.plus ? screen->m_pAgeSliderPlus : screen->m_pAgeSliderMinus);
        EXPECT_EQ(screen->m_iAge, c.after) << c.age;
        EXPECT_FLOAT_EQ(screen->m_pAgeSlider->GetX(), 31 + 156.0f * static_cast<float>(c.after - 5) / 75);
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuAgeTest, ChoosingMaleSwapsTheLooksAndValidateWritesBothSexes)
{
    PVMenuStateSetAge* screen = open(25, SEX_FEMALE);
    // The button of the chosen sex has its focused sprite in these four states, so pointing at it
    // or pressing it does not change its look.
    for (WidgetState state : {E_UNFOCUSED, E_FOCUSED, E_ACTIVATED, E_DISABLED})
        EXPECT_EQ(sprite(screen->m_pSexFemaleButton, state), "SexButtonFemaleFocused");
    EXPECT_EQ(sprite(screen->m_pSexMaleButton, E_UNFOCUSED), "SexButtonMaleUnfocused");
    pressat(screen->m_pSexMaleButton);
    // The age moves to 26 as well, so that Validate has two changes to store.
    pressat(screen->m_pAgeSliderPlus);
    for (WidgetState state : {E_UNFOCUSED, E_FOCUSED, E_ACTIVATED, E_DISABLED})
        EXPECT_EQ(sprite(screen->m_pSexMaleButton, state), "SexButtonMaleFocused");
    EXPECT_EQ(sprite(screen->m_pSexFemaleButton, E_UNFOCUSED), "SexButtonFemaleUnFocused");
    EXPECT_EQ(sprite(screen->m_pSexFemaleButton, E_FOCUSED), "SexButtonFemaleFocused");
    // The name given differs in case from the sprite's: the lookup still finds it.
    EXPECT_STREQ(screen->m_pSexFemaleButton->m_pButtonImage->m_pSprite->GetName(), "SexButtonFemaleUnfocused");
    EXPECT_EQ(record(0)->GetSex(), SEX_FEMALE) << "nothing written before Validate";
    pressat(screen->m_pValidateButton);
    ASSERT_NE(current<PVMenuStateSetIMC>(), nullptr);
    EXPECT_EQ(record(0)->GetSex(), SEX_MALE);
    // The one choice on this screen sets both the player's sex and the avatar's.
    EXPECT_EQ(record(0)->GetAvatarSex(), SEX_MALE);
    EXPECT_EQ(record(0)->GetAge(), 26u);
}

TEST_F(MenuAgeTest, BackWritesNothing)
{
    // open() sets the age and sex but not the avatar's sex, so that gets a known value here for
    // the last check.
    record(0)->SetAvatarSex(SEX_FEMALE);
    PVMenuStateSetAge* screen = open(25, SEX_FEMALE);
    pressat(screen->m_pSexMaleButton);
    pressat(screen->m_pAgeSliderMinus);
    pressat(screen->m_pReturnButton);
    ASSERT_NE(current<PVMenuStateSetName>(), nullptr);
    EXPECT_EQ(record(0)->GetAge(), 25u);
    EXPECT_EQ(record(0)->GetSex(), SEX_FEMALE);
    EXPECT_EQ(record(0)->GetAvatarSex(), SEX_FEMALE);
}

// A word for years too long for the knob's text, or the fallback of a missing one, is cut.
TEST_F(MenuAgeTest, TheKnobsTextIsCutToItsBuffer)
{
    // This table has no SLIDEAGE entry, so the lookup returns its long fallback message in place
    // of the word for years.
    const std::string italian = kq_localetable({{"GESPROF1", u"Gestire"}});
    WGSubTitle::SetLanguageDatas(2, "it", italian.data(), static_cast<int>(italian.size()));
    record(0)->SetLanguage(WGApp::ITALIAN);
    PVMenuStateSetAge* screen = open(25);
    const std::u16string shown = kq_wizardtext(screen->m_sAgeText);
    // 19 characters remain, "25 Can't find strin", number and space included.
    EXPECT_EQ(shown, std::u16string(u"25 Can't find string from ID : SLIDEAGE").substr(0, 19));
    // Compares addresses, not letters: the label points at the screen's own buffer, which
    // therefore has to live as long as the label shows it.
    EXPECT_EQ(screen->m_pAgeSlider->GetLabelWidget()->GetText(), screen->m_sAgeText);
}

} // namespace
