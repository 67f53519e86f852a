/*
 * Checks the profile management menu and the data menu below it: deleting the current player, the
 * hover colours, where the buttons lead, and the error raised when a sprite is missing. Tests
 * prepare the records, enter a screen, let it settle and then hover or press its widgets. Deletes
 * and saves are confirmed by reading the profile file back, apart from the records in memory. The
 * closing table opens one screen per row with one sprite withheld and compares the exception's
 * text.
 */
#include "game/menus/PVMenuStateProfileManager.h"

#include <functional>

#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateHistory.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuStateProfileManagerData.h"
#include "game/menus/PVMenuStateShowMealDay.h"
#include "tests/game/menus/kq_profilescreens_fixture.h"
#include "tests/support/kq_menurun.h"

namespace {

// Alpha is left out, so a text or an icon matches its menu colour at any opacity.
bool managertest_is(Color a, Color b) { return a.m_iRed == b.m_iRed && a.m_iGreen == b.m_iGreen && a.m_iBlue == b.m_iBlue; }

class ProfileManagerTest : public KqProfileScreensTest {
protected:
    // A player in the slot, with a name, a history entry and the language given.
    void seedplayer(uint8_t slot, WGApp::eLanguage language)
    {
        PVProfile* profile = profiles()->GetProfile(slot);
        profile->SetName(u"Bo");
        profile->SetIsUsed(1);
        profile->SetLanguage(language);
        // The entry is there to be lost: a re-initialised slot is recognised by a history count of
        // 0, an untouched one by 1.
        profile->AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 60, 1000});
        // The menu deletes the current profile, so the seeded slot has to be made current before
        // the screen is used.
        profiles()->SetCurrentProfile(slot);
    }
    // The entry hovered turns green with its icon; leaving it turns both blue.
    void expecthover(WGButton* entry, WGImage* icon)
    {
        hoverat(entry);
        EXPECT_TRUE(managertest_is(entry->GetLabelWidget()->GetColor(), s_MenuFontColorGreen));
        EXPECT_TRUE(managertest_is(icon->GetColor(), s_MenuFontColorGreen));
        EXPECT_EQ(entry->m_eState, E_FOCUSED);
        // This point lies off the entry. The GUI input is then updated by hand so that the leave
        // is handled before the colours are read.
        pointat(250, 5);
        manager()->UpdateGUIInput();
        EXPECT_TRUE(managertest_is(entry->GetLabelWidget()->GetColor(), s_MenuFontColorBlue));
        EXPECT_TRUE(managertest_is(icon->GetColor(), s_MenuFontColorBlue));
    }
    std::vector<WGWidget*> confirmation(PVMenuStateProfileManager* m) const
    {
        // The widgets of the delete question are gathered in one list because they have to appear
        // and vanish together.
        return {m->m_pDeleteBackground, m->m_pExclamationMark, m->m_pDeleteConfirmationTextBackground,
                m->m_pDeleteConfirmationTextLabel, m->m_pDeleteYesButton, m->m_pDeleteNoButton};
    }
};

// Deleting re-initialises the current slot and writes the file at once; slot 3 becomes current
// in the deleted player's language, also when slot 3 itself was the one deleted, and the profile
// slots follow.
TEST_F(ProfileManagerTest, DeletingWritesTheFreshSlotAndFallsBackToTheDefaultProfile)
{
    // Slot 1 is the ordinary case. With slot 3 the wiped record is the very one that becomes
    // current again, so its language has to survive the re-initialisation.
    for (uint8_t slot : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(int(slot));
        // Without this, slot 3 would still hold the French it received in the first round and
        // could hide a language lost in the second.
        profiles()->Init();
        seedplayer(slot, WGApp::FRENCH);
        // The local variable hides the fixture's manager() of the same name, which therefore
        // cannot be called in this scope.
        auto* manager = enter<PVMenuStateProfileManager>();
        settle();
        pressat(manager->m_pDeleteButton);
        for (WGWidget* widget : confirmation(manager)) EXPECT_EQ(widget->IsVisible(), 1);
        pressat(manager->m_pDeleteYesButton);
        EXPECT_NE(current<PVMenuStateCreateProfil>(), nullptr);
        EXPECT_EQ(profiles()->GetIdCurrentProfile(), 3);
        // By now player() stands for slot 3, so this reads the language handed over and not that
        // of the deleted slot.
        EXPECT_EQ(player()->GetLanguage(), WGApp::FRENCH);
        EXPECT_STREQ(WGApp::GetLanguage(), "fr");
        EXPECT_EQ(profiles()->GetProfile(slot)->GetNbHistoryCount(), 0);
        // Read from the file straight after the press on Yes, with no other save in between, so
        // the delete itself must have written it.
        const std::vector<PVProfile> stored = kq_readprofiles(kq_profilefile());
        ASSERT_EQ(stored.size(), size_t{PVPROFILE_SLOTS});
        EXPECT_EQ(stored[slot].GetName()[0], u'\0');
        EXPECT_EQ(stored[slot].GetNbHistoryCount(), 0);
        // Reads the widgets of the screen just left, so that state has to be still alive at this
        // point.
        for (WGWidget* widget : confirmation(manager)) EXPECT_EQ(widget->IsVisible(), 0);
        enter<KqNoScreenState>();
    }
}

TEST_F(ProfileManagerTest, NoHidesTheQuestionAndKeepsTheProfile)
{
    seedplayer(2, WGApp::GERMAN);
    auto* manager = enter<PVMenuStateProfileManager>();
    settle();
    for (WGWidget* widget : confirmation(manager)) EXPECT_EQ(widget->IsVisible(), 0);
    pressat(manager->m_pDeleteButton);
    pressat(manager->m_pDeleteNoButton);
    for (WGWidget* widget : confirmation(manager)) EXPECT_EQ(widget->IsVisible(), 0);
    // The menu's own buttons have to be on show after No, not just the question gone.
    for (WGWidget* widget : {manager->m_pResumeButton, manager->m_pModifyButton, manager->m_pDeleteButton})
        EXPECT_EQ(widget->IsVisible(), 1);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 2);
    // The single seeded entry is still there, so the slot was not re-initialised.
    EXPECT_EQ(player()->GetNbHistoryCount(), 1);
    EXPECT_EQ(machine->m_pCurrentState, manager);
}

TEST_F(ProfileManagerTest, HoveringAnEntryColoursItsTextAndIconGreen)
{
    auto* manager = enter<PVMenuStateProfileManager>();
    settle();
    EXPECT_FLOAT_EQ(manager->m_pResumeButton->GetLabelWidget()->GetX(), 71.4f);
    expecthover(manager->m_pResumeButton, manager->m_pDataImage);
    expecthover(manager->m_pModifyButton, manager->m_pChangeImage);
    expecthover(manager->m_pDeleteButton, manager->m_pDeleteImage);
    // Back is the exception among the buttons: its text stays blue under the pointer.
    hoverat(manager->m_pReturnButton);
    EXPECT_TRUE(managertest_is(manager->m_pReturnButton->GetLabelWidget()->GetColor(), s_MenuFontColorBlue));

    auto* data = enter<PVMenuStateProfileManagerData>();
    settle();
    expecthover(data->m_pResumeButton, data->m_pResumeImage);
    expecthover(data->m_pHistoryButton, data->m_pHistoryImage);
    expecthover(data->m_pMealButton, data->m_pMealImage);
}

// Where each button leads, from a fresh screen each.
TEST_F(ProfileManagerTest, TheButtonsLeadThroughTheProfileManagement)
{
    profiles()->GetProfile(1)->SetIsUsed(1);
    const struct {
        const char* button;
        // A function and not a ready pointer, so that each screen is entered only when its row
        // runs. Buttons collected while the table is built would belong to screens already
        // replaced by the next one.
        std::function<WGButton*()> open;
        std::function<bool()> arrived;
    } cases[] = {
        {"manager Back", [this] { return enter<PVMenuStateProfileManager>()->m_pReturnButton; },
         [this] { return current<PVMenuStateBeginChoice>() != nullptr; }},
        {"manager data", [this] { return enter<PVMenuStateProfileManager>()->m_pResumeButton; },
         [this] { return current<PVMenuStateProfileManagerData>() != nullptr; }},
        {"data Back", [this] { return enter<PVMenuStateProfileManagerData>()->m_pReturnButton; },
         [this] { return current<PVMenuStateProfileManager>() != nullptr; }},
        {"data history", [this] { return enter<PVMenuStateProfileManagerData>()->m_pHistoryButton; },
         [this] { return current<PVMenuStateHistory>() != nullptr; }},
        {"data meals", [this] { return enter<PVMenuStateProfileManagerData>()->m_pMealButton; },
         [this] { return current<PVMenuStateShowMealDay>() != nullptr; }},
        {"main menu profiles", [this] { return enter<PVMenuStateBeginChoice>()->m_pProfileButton; },
         [this] { return current<PVMenuStateProfileManager>() != nullptr; }},
    };
    for (const auto& c : cases) {
        WGButton* button = c.open();
        settle();
        pressat(button);
        EXPECT_TRUE(c.arrived()) << c.button;
        // Leaves the screen reached, so that the next row does not start from it.
        enter<KqNoScreenState>();
    }
}

// The profile summary's save of a profile in use comes back to the data menu.
TEST_F(ProfileManagerTest, TheSaveOfAModifiedProfileContinuesToTheDataMenu)
{
    auto* memory = new PVMenuStateMemory();
    memory->m_eLoadSaveType = LOADSAVE_MODIFY_PROFILE_THEN_GO_TO_PROFILE_MANAGER;
    memory->m_iMustSave = 1;
    machine->ChangeState(memory);
    // The loop ends as soon as the data menu is current. The limit of 200 frames turns a screen
    // that never moves on into a failed check instead of an endless wait.
    for (int frame = 0; frame < 200 && current<PVMenuStateProfileManagerData>() == nullptr; ++frame) {
        if (manager()->m_pCurrentScreen != nullptr) manager()->m_pCurrentScreen->Render();
        step();
    }
    EXPECT_NE(current<PVMenuStateProfileManagerData>(), nullptr);
    EXPECT_EQ(kq_readprofiles(kq_profilefile()).size(), size_t{PVPROFILE_SLOTS});
}

// One row of the table: the sprite to withhold, the exact exception text expected, and the screen
// to open as an index into the array of states built by the test.
struct ProfileMissingCase {
    const char* sprite;
    const char* message;
    int screen; // 0 manager, 1 data menu, 2 history, 3 meals
};

class ProfileMissingSpriteTest : public KqProfileScreensTest,
                                 public ::testing::WithParamInterface<ProfileMissingCase> {
protected:
    // Names the case's sprite as the one to leave out, so the widget that needs it cannot be
    // created.
    std::vector<std::string> missingsprites() const override { return {GetParam().sprite}; }
};

TEST_P(ProfileMissingSpriteTest, NamesTheWidgetThatFails)
{
    const ProfileMissingCase& c = GetParam();
    // One state of each kind is constructed so that the case can pick by index; the others are
    // deleted without having been entered. This happens outside the try block, so only an
    // exception raised on entering the screen is accepted.
    PVState* states[] = {new PVMenuStateProfileManager(), new PVMenuStateProfileManagerData(),
                         new PVMenuStateHistory(), new PVMenuStateShowMealDay()};
    for (int s = 0; s < 4; ++s)
        if (s != c.screen) delete states[s];
    try {
        machine->ChangeState(states[c.screen]);
        // Reached only if the screen opened despite the missing sprite.
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, c.message);
    }
}

// The message depends on the screen as well as the sprite: SmallButtonUnfocused fails as the
// profile button on screen 0 and as the return button on screen 3. Different sprites can also
// share one text, as the two demo button rows do, so the text alone does not tell which sprite was
// missing.
INSTANTIATE_TEST_SUITE_P(
    Widgets, ProfileMissingSpriteTest,
    ::testing::Values(ProfileMissingCase{"SmallButtonUnfocused", "Exception while creating profile button", 0},
                      ProfileMissingCase{"DeleteProfileManager", "Exception while creating demo button", 0},
                      ProfileMissingCase{"DeleteProfileBackground", "Exception while creating profile background logo", 0},
                      ProfileMissingCase{"ExclamationMark", "Exception while creating exclamation mark logo", 0},
                      ProfileMissingCase{"MealProfileManager", "Exception while creating demo button", 1},
                      ProfileMissingCase{"HistoryButtonUp", "Exception while creating button", 2},
                      ProfileMissingCase{"HistoryBackgroundShort",
                                         "Exception while creating top button background image", 2},
                      ProfileMissingCase{"MealTypeChoose", "Exception while creating return button", 3},
                      ProfileMissingCase{"SmallButtonUnfocused", "Exception while creating return button", 3},
                      ProfileMissingCase{"Volaille", "Exception in 'WGImage::Create()' !", 3}));

} // namespace
