/*
 * Plays the options menu and the screens behind it by pointer: a test makes a screen current, lets
 * its slide finish, hovers or presses widgets, then reads the widgets, the profile and the current
 * state. The profile, the language tables and the emulated flash memory are shared by the screens,
 * so what one screen stores is checked through the next. Profile values are set before a screen is
 * entered, because the screen shows what it finds there. Most presses come after settling, since a
 * press during the slide is ignored.
 */
#include <functional>
#include <string>

#include "framework/wg_subtitle.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateCredits.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuStateOptionCamera.h"
#include "game/menus/PVMenuStateOptionChoice.h"
#include "game/menus/PVMenuStateOptionControls.h"
#include "game/menus/PVMenuStateOptionLanguage.h"
#include "platform/nand.h"
#include "tests/game/menus/kq_menus_fixture.h"
#include "tests/game/menus/kq_optionsprites.h"
#include "tests/support/kq_menurun.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Adds to the menu fixture a flash memory of its own, an initialised profile manager and the
// pictures of the option screens.
class MenuOptionsTest : public KqMenuStateTest {
protected:
    // As a member, the folder outlasts the test body and TearDown, so a save made late in a test
    // still has somewhere to go.
    KqTempDir flash;

    // Redirects the flash emulation to the test's folder and gives it free room, so saves neither
    // touch nor depend on files of another test. The save test changes the free room itself.
    void beforeapp() override
    {
        NANDHostSetRoot(flash.path().c_str());
        NANDHostSetFree(2048, 64);
    }
    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        // The language tables are static and would carry over into the next test, so the cleanup
        // empties every slot, whether or not the test filled it.
        use([] {}, [] {
            for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot) WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
        });
        PVProfileManager::getsingleton()->Init();
        loadsprites(kq_optionsprites());
    }

    // A fresh screen of the kind, after a state without one, as screens of one name cannot follow
    // each other.
    template <class S>
    S* enter()
    {
        machine->ChangeState(new KqNoScreenState());
        auto* state = new S();
        // The state is handed to the machine here and the caller only borrows the pointer; no test
        // deletes it.
        machine->ChangeState(state);
        return state;
    }
    static PVProfile* profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
    void leave()
    {
        // The corner lies outside every flag. The input update makes the GUI notice the move
        // without running a frame.
        pointat(2, 2);
        manager()->UpdateGUIInput();
    }
    // Frames drawn and stepped as the menu runs them.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The current screen is looked up again for each frame, because a step can change the
            // state, and a state may have no screen at all.
            if (manager()->m_pCurrentScreen != nullptr) manager()->m_pCurrentScreen->Render();
            step();
        }
    }
};

// The small tolerance absorbs float rounding in places reached by sliding, growing and shrinking.
void expectplace(const WGWidget* widget, float x, float y, float width, float height, const std::string& what)
{
    EXPECT_NEAR(widget->GetX(), x, 1e-3f) << what;
    EXPECT_NEAR(widget->GetY(), y, 1e-3f) << what;
    EXPECT_NEAR(widget->GetWidth(), width, 1e-3f) << what;
    EXPECT_NEAR(widget->GetHeight(), height, 1e-3f) << what;
}

// Copies the label's zero-terminated 16-bit text into a string that can be compared with a
// literal; a null text gives an empty string.
std::u16string textof(WGLabel* label)
{
    std::u16string text;
    for (const uint16_t* t = label->GetText(); t != nullptr && *t != 0; ++t) text += static_cast<char16_t>(*t);
    return text;
}

// The option buttons stand in place from the start; only Back slides in, and nothing reacts before
// it has arrived.
TEST_F(MenuOptionsTest, OnlyBackSlidesInAndNothingReactsBeforeItArrives)
{
    auto* options = enter<PVMenuStateOptionChoice>();
    step();
    // After one step Back is still left of the screen's edge, which proves that the slide is under
    // way when the language button is pressed below.
    EXPECT_LT(options->m_pBackButton->GetX(), 0.0f);
    // The rows stand 30 apart and are measured during the slide, so a button that moved with Back
    // would fail here.
    const struct {
        WGButton* button;
        float y;
    } rows[] = {{options->m_pControlsButton, 95},
                {options->m_pCameraButton, 125},
                {options->m_pLanguageButton, 155},
                {options->m_pCreditsButton, 185}};
    for (const auto& row : rows) expectplace(row.button, 13, row.y, 230.2f, 17, row.button->GetName());
    pressat(options->m_pLanguageButton);
    // The early press must be dropped, not kept for later: the info bar checked after settling
    // still belongs to this screen.
    EXPECT_EQ(machine->m_pCurrentState, options);
    settle();
    expectplace(options->m_pBackButton, 19.6f, 217, 55.5f, 23.5f, "back");
    EXPECT_EQ(options->m_pInfoBarLabel->IsVisible(), 1);
    EXPECT_STREQ(options->m_pInfoBarLabel->m_sID, "OPTIONS8");
}

// Each option opens its screen and that screen's Back comes back to the options menu.
TEST_F(MenuOptionsTest, EachOptionOpensItsScreenWhoseBackReturns)
{
    // The table holds functions instead of buttons because neither screen exists yet when it is
    // built: the option button is fetched after entering, the Back button only once the press has
    // opened its screen.
    struct Row {
        const char* option;
        std::function<WGButton*(PVMenuStateOptionChoice*)> button;
        std::function<WGButton*()> back;
    } rows[] = {
        {"controls", [](auto* o) { return o->m_pControlsButton; },
         [this] { return current<PVMenuStateOptionControls>()->m_pReturnButton; }},
        {"camera", [](auto* o) { return o->m_pCameraButton; },
         [this] { return current<PVMenuStateOptionCamera>()->m_pReturnButton; }},
        {"languages", [](auto* o) { return o->m_pLanguageButton; },
         [this] { return current<PVMenuStateOptionLanguage>()->m_pReturnButton; }},
        {"credits", [](auto* o) { return o->m_pCreditsButton; },
         [this] { return current<PVMenuStateCredits>()->m_pBackButton; }},
    };
    for (const Row& row : rows) {
        auto* options = enter<PVMenuStateOptionChoice>();
        settle();
        pressat(row.button(options));
        ASSERT_NE(machine->m_pCurrentState, options) << row.option;
        WGButton* back = row.back();
        // Waits for Back to come in past x = 15, then settles for the rest of the slide. The limit
        // of 100 steps ends the wait if the button never gets there, and the later check then
        // reports the row.
        for (int i = 0; i < 100 && back->GetX() < 15.0f; ++i) step();
        settle();
        pressat(back);
        EXPECT_NE(current<PVMenuStateOptionChoice>(), nullptr) << row.option;
    }
}

// Leaving the options saves even when nothing changed, then opens the main menu; a save that fails
// shows the flash memory's message instead.
TEST_F(MenuOptionsTest, BackSavesOnTheWayToTheMainMenu)
{
    const struct {
        uint32_t freeBlocks, freeFiles;
        bool saved;
    } rows[] = {{0, 0, false}, {2048, 64, true}}; // a full flash first: no file to overwrite
    for (const auto& row : rows) {
        NANDHostSetFree(row.freeBlocks, row.freeFiles);
        auto* options = enter<PVMenuStateOptionChoice>();
        settle();
        pressat(options->m_pBackButton);
        auto* memory = current<PVMenuStateMemory>();
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_eLoadSaveType, LOADSAVE_UPDATE_PROFILE);
        // This flag sends the memory screen on to the main menu after the save; once that menu is
        // reached it must be back at 0.
        EXPECT_EQ(PVProfileManager::getsingleton()->GetToMainMenu(), 1);
        // Gives the memory screen enough frames to write and move on, or to put up its message.
        frames(160);
        if (row.saved) {
            EXPECT_NE(current<PVMenuStateBeginChoice>(), nullptr);
            // The exact size of the saved file; a change to what the profiles store changes this
            // number.
            EXPECT_EQ(kq_profilefile().size(), 13184u);
            EXPECT_EQ(PVProfileManager::getsingleton()->GetToMainMenu(), 0);
        } else {
            EXPECT_EQ(machine->m_pCurrentState, memory);
            // Only requires that the text has moved on from the access message, without fixing
            // which error is shown; the button must be there as well.
            EXPECT_STRNE(memory->m_pMemoryLabel->m_sID, "ACCESMEM");
            EXPECT_EQ(memory->m_pMemoryButton->IsVisible(), 1);
        }
    }
}

// The frame pieces around a flag at (x, y) of the resting size.
void expectframe(PVMenuStateOptionLanguage* screen, float x, float y, const std::string& what)
{
    // The pieces are placed relative to the flag's corner: for the German flag at (102.3, 101.1)
    // the top piece starts at (103.9, 102.6). The middle runs from y + 6.8 to y + 34.7 and so
    // overlaps the bottom piece, which starts at y + 34.4, by 0.3.
    expectplace(screen->m_pContourUp, x + 1.6f, y + 1.5f, 40.8f, 5.3f, what + " top");
    expectplace(screen->m_pContourDown, x + 1.6f, y + 34.4f, 40.8f, 5.3f, what + " bottom");
    expectplace(screen->m_pContourMiddle, x + 1.6f, y + 1.5f + 5.3f, 40.8f, 27.9f, what + " middle");
    for (WGButton* piece : {screen->m_pContourUp, screen->m_pContourDown, screen->m_pContourMiddle})
        EXPECT_EQ(piece->IsVisible(), 1) << what;
}

// A profile language with a flag is framed; one without a flag, or a value no language has, frames
// nothing.
TEST_F(MenuOptionsTest, TheProfileLanguageIsFramedWhenItHasAFlag)
{
    // Swedish is a real language without a flag, and 14 is no language at all; both must leave the
    // frame hidden.
    const struct {
        int language;
        bool framed;
        float x, y;
    } rows[] = {{WGApp::GERMAN, true, 102.3f, 101.1f},
                {WGApp::PORTUGUESE, true, 199.1f, 153.5f},
                {WGApp::SWEDISH, false, 0, 0},
                {14, false, 0, 0}};
    for (const auto& row : rows) {
        profile()->SetLanguage(static_cast<WGApp::eLanguage>(row.language));
        auto* screen = enter<PVMenuStateOptionLanguage>();
        settle();
        const std::string what = "language " + std::to_string(row.language);
        if (row.framed)
            expectframe(screen, row.x, row.y, what);
        else
            EXPECT_EQ(screen->m_pContourUp->IsVisible() + screen->m_pContourDown->IsVisible() +
                          screen->m_pContourMiddle->IsVisible(),
                      0)
                << what;
        // The array is indexed by language and holds null where there is no flag, so code that
        // walks it has to test each entry.
        EXPECT_EQ(screen->m_pLanguageButtons[WGApp::SWEDISH], nullptr);
        EXPECT_EQ(screen->m_pLanguageButtons[WGApp::GERMAN]->GetColor().m_iAlpha, 255);
    }
}

// A flag under the pointer grows by 4 on each side and shrinks back when left; the chosen flag does
// not grow; a press restores the flag and moves the frame to it.
TEST_F(MenuOptionsTest, HoveredFlagsGrowAndAPressMovesTheFrame)
{
    // German starts as the chosen flag, so Italian can show the growing and German the standing
    // still.
    profile()->SetLanguage(WGApp::GERMAN);
    auto* screen = enter<PVMenuStateOptionLanguage>();
    settle();
    WGButton* italian = screen->m_pLanguageButtons[WGApp::ITALIAN];
    WGButton* german = screen->m_pLanguageButtons[WGApp::GERMAN];
    hoverat(italian);
    // Growing by 4 on each side moves the corner from (75.1, 153.5) to (71.1, 149.5) and adds 8 to
    // both sizes: 45.3 by 43.9 becomes 53.3 by 51.9.
    expectplace(italian, 71.1f, 149.5f, 53.3f, 51.9f, "hovered");
    EXPECT_EQ(italian->m_eState, E_FOCUSED);
    leave();
    expectplace(italian, 75.1f, 153.5f, 45.3f, 43.9f, "left");
    hoverat(german);
    expectplace(german, 102.3f, 101.1f, 45.3f, 43.9f, "the chosen flag");
    leave();

    hoverat(italian);
    // The press comes while the flag is enlarged. The frame must be laid around the resting place;
    // taken from the enlarged one, it would sit 4 too far up and left.
    pressat(italian);
    expectplace(italian, 75.1f, 153.5f, 45.3f, 43.9f, "pressed");
    expectframe(screen, 75.1f, 153.5f, "pressed");
    // The choice is held by the screen at this point; the profile gets it with Validate.
    EXPECT_EQ(screen->m_eSelectedLanguage, WGApp::ITALIAN);
    leave();
    // Leaving must not shrink a flag that the press has already restored, or it would end up
    // smaller than its resting size.
    expectplace(italian, 75.1f, 153.5f, 45.3f, 43.9f, "the chosen flag, left");

    // "D" is put back where it was made, however it was moved.
    hoverat(german);
    // German is no longer the chosen flag, so it has grown and is now displaced too. Merely
    // undoing the growth would leave it off its place; the press has to set the original position.
    german->Move(kq_vector2d(3, 3));
    pressat(german);
    expectplace(german, 102.3f, 101.1f, 45.3f, 43.9f, "D");
    expectframe(screen, 102.3f, 101.1f, "D");
}

// Validate stores the chosen language and switches the texts at once; Back keeps the old one; a
// language no flag has is kept, texts included, when Validate comes without a flag pressed.
TEST_F(MenuOptionsTest, ValidateStoresTheChosenLanguageAndBackKeepsTheOld)
{
    // The pause text is the same in both tables, so the B label stays equal whichever language is
    // active.
    const std::string english = kq_localetable({{"CONTROLS1", u"Pause"}, {"CONTROLS2", u"Validate"},
                                                {"COMMANDE", u"Hold it"}, {"OPTIONS10", u"Controls"}});
    const std::string french = kq_localetable({{"CONTROLS1", u"Pause"}, {"CONTROLS2", u"Valider"},
                                               {"COMMANDE", u"Tenez-la"}, {"OPTIONS10", u"Commandes"}});
    WGSubTitle::SetLanguageDatas(0, "en", english.data(), static_cast<int>(english.size()));
    WGSubTitle::SetLanguageDatas(1, "fr", french.data(), static_cast<int>(french.size()));
    WGSubTitle::getsingleton()->SetLanguage("en");
    // The row order matters, because the active texts carry over from row to row. The row that
    // switches to French comes last, so the two before it can still expect English.
    const struct {
        int before;
        bool validate;
        int after;
    } rows[] = {{WGApp::ENGLISH, false, WGApp::ENGLISH}, {14, true, 14}, {WGApp::ENGLISH, true, WGApp::FRENCH}};
    for (const auto& row : rows) {
        profile()->SetLanguage(static_cast<WGApp::eLanguage>(row.before));
        auto* screen = enter<PVMenuStateOptionLanguage>();
        settle();
        // With 14 no flag is pressed, so Validate has to write back the value the screen started
        // with.
        if (row.before != 14) pressat(screen->m_pLanguageButtons[WGApp::FRENCH]);
        pressat(row.validate ? screen->m_pValidateButton : screen->m_pReturnButton);
        ASSERT_NE(current<PVMenuStateOptionChoice>(), nullptr);
        EXPECT_EQ(profile()->GetLanguage(), row.after) << row.before;
        // A newly built controls screen shows which language the texts are in after the language
        // screen has closed.
        auto* controls = enter<PVMenuStateOptionControls>();
        // Inside the loop this flag hides the table of the same name.
        const bool french = row.after == WGApp::FRENCH;
        EXPECT_EQ(textof(controls->m_pTitleLabel), french ? u"Commandes" : u"Controls") << row.before;
        EXPECT_EQ(textof(controls->m_pAButtonLabel), french ? u"Valider" : u"Validate");
        EXPECT_EQ(textof(controls->m_pBButtonLabel), u"Pause");
        EXPECT_EQ(textof(controls->m_pCommandLabel), french ? u"Tenez-la" : u"Hold it");
    }
}

// The camera screen shows the profile's settings and writes each press into the profile at once.
TEST_F(MenuOptionsTest, TheCameraScreenShowsAndWritesTheProfileSettings)
{
    profile()->SetCameraPosition(CAM_POS_CENTER_DOWN);
    profile()->DisableWorkoutAutoCamera();
    auto* screen = enter<PVMenuStateOptionCamera>();
    settle();
    // Draws the filters as one character each, x for hidden. The chosen point of view is the one
    // without a filter, so position 7 reads as seven dots, an x and a dot.
    auto hidden = [screen] {
        std::string filters;
        for (WGButton* filter : screen->m_pCameraButtons) filters += filter->IsVisible() != 0 ? '.' : 'x';
        return filters;
    };
    // The switch shows its state through its text id: CAMERA2 while the automatic camera is off,
    // CAMERA3 while it is on.
    auto switchtext = [screen] { return std::string(screen->m_pPointOfViewButton->GetLabelWidget()->m_sID); };
    EXPECT_EQ(hidden(), ".......x.");
    EXPECT_EQ(switchtext(), "CAMERA2");
    expectplace(screen->m_pCameraButtons[CAM_POS_CENTER_DOWN], 113, 150.4f, 28.8f, 27.8f, "filter 7");
    expectplace(screen->m_pPointOfViewImages[CAM_POS_RIGHT], 176.8f, 117.6f, 28.8f, 27.8f, "picture 5");

    pressat(screen->m_pPointOfViewButton);
    EXPECT_EQ(switchtext(), "CAMERA3");
    EXPECT_EQ(profile()->GetAutoCameraStatus(), 1);
    pressat(screen->m_pPointOfViewButton);
    EXPECT_EQ(switchtext(), "CAMERA2");
    EXPECT_EQ(profile()->GetAutoCameraStatus(), 0);

    // The press uncovers the new choice and covers the old one again: the x moves from index 7 to
    // index 0.
    pressat(screen->m_pCameraButtons[CAM_POS_LEFT_UP]);
    EXPECT_EQ(profile()->GetCameraPosition(), CAM_POS_LEFT_UP);
    EXPECT_EQ(profile()->CameraPositionIsSet(), 1);
    EXPECT_EQ(hidden(), "x........");
    pressat(screen->m_pReturnButton);
    EXPECT_NE(current<PVMenuStateOptionChoice>(), nullptr);
    // There is no Validate on this screen, so Back must leave the pressed setting in the profile.
    EXPECT_EQ(profile()->GetCameraPosition(), CAM_POS_LEFT_UP);
}

TEST_F(MenuOptionsTest, APointOfViewOffTheGridHidesNoFilter)
{
    // The filters have indices 0 to 8, so a stored 12 must not be used as an index; the screen
    // opens with every filter showing and still takes over the automatic camera setting.
    profile()->SetCameraPosition(static_cast<eCameraPosition>(12));
    auto* screen = enter<PVMenuStateOptionCamera>();
    for (WGButton* filter : screen->m_pCameraButtons) EXPECT_EQ(filter->IsVisible(), 1) << filter->GetName();
    EXPECT_EQ(screen->m_bAutoCameraEnabled, profile()->GetAutoCameraStatus());
}

} // namespace
