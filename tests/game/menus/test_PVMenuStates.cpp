/*
 * Drives the welcome screen and the main menu through a state machine and reads the widgets' own
 * fields to see where they end up. A test loads the menu sprites, enters a screen, lets its
 * animations settle, then presses or hovers a widget and checks the machine's current and previous
 * states, the profiles or the highlight. The sprites must be there before a screen is entered,
 * since entering makes the widgets; the last test withholds one sprite at a time and expects an
 * exception naming the widget.
 */
#include <functional>
#include <string>

#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateWelcome.h"
#include "tests/game/menus/kq_menus_fixture.h"

namespace {


class MenuStatesTest : public KqMenuStateTest {
protected:
    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        // Runs after the base fixture's SetUp and before a test picks a slot, so the tests here
        // start from initialised profiles.
        PVProfileManager::getsingleton()->Init();
    }

};

TEST_F(MenuStatesTest, TheWelcomeScreenSettlesWithItsBandsAndButtonsInPlaceAndTheGreetingShown)
{
    loadmenusprites();
    auto* welcome = enter<PVMenuStateWelcome>();
    // Read before any frame has run: the greeting starts fully transparent, so the 255 expected
    // after settling shows that the fade ran, not that the label was opaque from the start.
    EXPECT_EQ(welcome->m_pWelcomeLabel->GetColor().m_iAlpha, 0);
    settle();
    EXPECT_FLOAT_EQ(welcome->m_pProfileButton->GetX(), 18.0f);
    EXPECT_FLOAT_EQ(welcome->m_pDemoButton->GetX(), 154.0f);
    EXPECT_FLOAT_EQ(welcome->m_pDemoButton->GetY(), 217.3f);
    for (WGImage* top : {welcome->m_pTopBackGroundCenter, welcome->m_pTopBackGroundSide1, welcome->m_pTopBackGroundSide2})
        EXPECT_FLOAT_EQ(top->GetY(), 164.0f);
    for (WGImage* bottom :
         {welcome->m_pBottomBackGroundCenter, welcome->m_pBottomBackGroundSide1, welcome->m_pBottomBackGroundSide2}) {
        EXPECT_FLOAT_EQ(bottom->GetY(), 234.0f);
        EXPECT_FLOAT_EQ(bottom->m_fAngle, 180.0f);
        EXPECT_EQ(bottom->IsEnabled(), 0);
    }
    EXPECT_FLOAT_EQ(welcome->m_pTopBackGroundSide2->GetX(), 156.0f);
    EXPECT_EQ(welcome->m_pWelcomeLabel->GetColor().m_iAlpha, 255);
    EXPECT_EQ(welcome->m_bAnim1IsFinished, 1);
}

// Before the slide-in and the greeting's fade are over a press does nothing; after them a B press
// does nothing either; A on immediate training then makes slot 3 current in the application's
// language (English for a code the game does not know) and opens the main menu, the welcome state
// living on until the change after that.
TEST_F(MenuStatesTest, ImmediateTrainingContinuesAsTheDefaultPlayerOnlyOnceSettled)
{
    loadmenusprites();
    app->m_sLanguage.copy("zz");
    // French is stored first so that the English found after the press must have been written by
    // it. Slot 1 is made current for the same reason, as the default slot could otherwise already
    // be selected.
    profiles()->GetProfile(MENU_DEFAULT_PROFILE)->SetLanguage(WGApp::FRENCH);
    profiles()->SetCurrentProfile(1);
    auto* welcome = enter<PVMenuStateWelcome>();
    step(20); // past the buttons' path, within the half second and the greeting's fade
    pressat(welcome->m_pDemoButton);
    EXPECT_EQ(machine->m_pCurrentState, welcome);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 1);

    settle();
    pressat(welcome->m_pDemoButton, WGInput::BUTTON_B);
    EXPECT_EQ(machine->m_pCurrentState, welcome);
    pressat(welcome->m_pDemoButton);
    ASSERT_NE(dynamic_cast<PVMenuStateBeginChoice*>(machine->m_pCurrentState), nullptr);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), MENU_DEFAULT_PROFILE);
    EXPECT_EQ(profiles()->GetProfile(MENU_DEFAULT_PROFILE)->GetLanguage(), WGApp::ENGLISH);
    EXPECT_EQ(machine->m_pPreviousState, welcome);
    EXPECT_EQ(welcome->m_pDemoButton->m_eState, E_ACTIVATED); // still alive: ASan reads it

    // A second change is needed before the first welcome screen is let go: after the press it was
    // the machine's previous state, and entering another screen displaces it. The old pointer is
    // compared below but no longer followed.
    auto* again = enter<PVMenuStateWelcome>();
    EXPECT_EQ(machine->m_pCurrentState, again);
    EXPECT_NE(machine->m_pPreviousState, welcome);
}

TEST_F(MenuStatesTest, TheMainMenuHidesTheNameBackingOfTheDefaultPlayerOnly)
{
    loadmenusprites();
    // The braces give the list uint8_t elements, and int(slot) below makes a failure print 3 or 0
    // as a number instead of a raw character.
    for (uint8_t slot : {uint8_t{3}, uint8_t{0}}) {
        profiles()->SetCurrentProfile(slot);
        auto* choice = enter<PVMenuStateBeginChoice>();
        EXPECT_EQ(choice->m_pCurrentPlayerBackground1->IsVisible(), slot == 3 ? 0 : 1) << int(slot);
        EXPECT_EQ(choice->m_pCurrentPlayerBackground2->IsVisible(), 0);
        EXPECT_FLOAT_EQ(choice->m_pCurrentPlayerLabel->GetX(), 98.6f);
        EXPECT_FLOAT_EQ(choice->m_pCurrentPlayerLabel->GetY(), 142.0f);
    }
}

TEST_F(MenuStatesTest, EachHoveredQuarterShowsItsEmblemHighlight)
{
    loadmenusprites();
    auto* choice = enter<PVMenuStateBeginChoice>();
    settle();
    EXPECT_FLOAT_EQ(choice->m_pWorkoutButton->GetY(), 164.1f);
    EXPECT_FLOAT_EQ(choice->m_pEncyclopediaButton->GetX(), 151.8f);
    EXPECT_EQ(choice->m_pCircleBackground->GetColor().m_iAlpha, 255);
    struct {
        WGButton* button;
        const char* sprite;
        float x, y, width, height;
    } rows[] = {{choice->m_pProfileButton, "CircleProfile", 107.6f, 172, 42.8f, 45.2f},
                {choice->m_pOptionButton, "CircleOption", 112.4f, 170.4f, 31.6f, 49.4f},
                {choice->m_pEncyclopediaButton, "CircleEncyclopedia", 108.4f, 168.8f, 34.2f, 49.4f},
                {choice->m_pWorkoutButton, "CircleWorkout", 116, 166.4f, 23.2f, 54.2f}};
    // The rows run on one screen without resetting it, so a hover also has to replace the sprite,
    // place and size left by the row before. The last row is the workout quarter, which is why its
    // sprite is the one expected after the pointer leaves.
    for (const auto& row : rows) {
        hoverat(row.button);
        EXPECT_STREQ(choice->m_pCircleHighlight->m_pSprite->GetName(), row.sprite);
        EXPECT_FLOAT_EQ(choice->m_pCircleHighlight->GetX(), row.x) << row.sprite;
        EXPECT_FLOAT_EQ(choice->m_pCircleHighlight->GetY(), row.y) << row.sprite;
        EXPECT_FLOAT_EQ(choice->m_pCircleHighlight->GetWidth(), row.width) << row.sprite;
        EXPECT_FLOAT_EQ(choice->m_pCircleHighlight->GetHeight(), row.height) << row.sprite;
        EXPECT_EQ(row.button->m_eState, E_FOCUSED);
        EXPECT_EQ(cursor()->m_eCurrentState[0], E_SELECTED);
    }
    // Leaving every button keeps the last look.
    pointat(2, 2);
    manager()->UpdateGUIInput();
    EXPECT_STREQ(choice->m_pCircleHighlight->m_pSprite->GetName(), "CircleWorkout");
}

struct MissingCase {
    const char* sprite;
    const char* message;
    bool welcome;
};

class MenuStateMissingSpriteTest : public MenuStatesTest, public ::testing::WithParamInterface<MissingCase> {};

// The screen stops at the widget that fails: its message names the widget and no later widget is
// made.
TEST_P(MenuStateMissingSpriteTest, StopsAtTheFailingWidget)
{
    const MissingCase& c = GetParam();
    loadmenusprites({c.sprite});
    PVMenuScreen* screen = c.welcome ? static_cast<PVMenuScreen*>(new PVMenuStateWelcome())
                                     : static_cast<PVMenuScreen*>(new PVMenuStateBeginChoice());
    try {
        // The screen is read again after the exception, so the test relies on the failed change
        // leaving the object alive.
        machine->ChangeState(dynamic_cast<PVState*>(screen));
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, c.message);
        EXPECT_STREQ(e.m_sFile, c.welcome ? "PVMenuStateWelcome.h" : "PVMenuStateBeginChoice.h");
    }
    char logo[] = "Logo";
    EXPECT_EQ(screen->GetWidgetByName(logo), nullptr);
}

// The messages are those the screen throws, not names derived from the sprite: without QTV_Logo
// the welcome screen reports the bot button background image. The flag picks the screen and, with
// it, the file name expected in the exception.
INSTANTIATE_TEST_SUITE_P(
    Widgets, MenuStateMissingSpriteTest,
    ::testing::Values(MissingCase{"BigButtonUnfocused", "Exception while creating profile button", true},
                      MissingCase{"WelcomeButtonBackgroundSide", "Exception while creating top button background image",
                                  true},
                      MissingCase{"QTV_Logo", "Exception while creating bot button background image", true},
                      MissingCase{"MenuButtonTRUnfocused", "Exception while creating demo button", false},
                      MissingCase{"MenuButtonBRUnfocused", "Exception while creating profile button", false},
                      MissingCase{"CircleBackground", "Exception while creating top button background image", false}));

} // namespace
