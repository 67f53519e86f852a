/*
 * Drives the profile slot screen with simulated pointer moves and presses, and checks what its
 * rows show, which record becomes current and what reaches the profile file. Tests put players
 * into the records first, open the screen through slots(), then hover or press its widgets and let
 * frames pass where something slides. Seeding has to come before the screen is entered, because
 * the row texts are read right after entry with no refresh in between. Screen, records and stored
 * file are compared separately, so a test also covers the profile manager behind the screen.
 */
#include <string>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateSetName.h"
#include "tests/game/menus/kq_wizard_fixture.h"
#include "tests/support/kq_menurun.h"

namespace {

class MenuSlotsTest : public KqWizardTest {
protected:
    // The pointer is moved off after settling so that no row starts out hovered. A row under the
    // pointer slides from x 34 to 18, which would spoil the position checks made right after
    // entry.
    PVMenuStateCreateProfil* slots()
    {
        auto* state = enter<PVMenuStateCreateProfil>();
        settle();
        pointaway();
        return state;
    }
    static std::u16string text(WGButton* button) { return kq_wizardtext(button->GetText()); }
    // Whether the profile file holds the slot as used: the records are read back over ones
    // marked the other way.
    static bool storedused(int slot)
    {
        const uint8_t used = record(slot)->GetIsUsed();
        // With a stored 1 the flag in memory becomes 0, so a true result can come only from the
        // file. A load that changed nothing would answer the opposite of what the record held.
        record(slot)->SetIsUsed(used == 0 ? 1 : 0);
        profiles()->LoadProfiles();
        return record(slot)->GetIsUsed() != 0;
    }
};

TEST_F(MenuSlotsTest, WithoutPlayersEveryRowOffersANewProfileAndHoverShowsNothing)
{
    PVMenuStateCreateProfil* screen = slots();
    for (int row = 0; row < PVMenuStateCreateProfil::ROWS; ++row) {
        EXPECT_EQ(text(screen->ProfileButton(row)), u"New profile") << row;
        EXPECT_EQ(screen->DeleteButton(row)->IsVisible(), 0) << row;
        EXPECT_EQ(screen->DeleteButton(row)->IsEnabled(), 0) << row;
        EXPECT_FLOAT_EQ(screen->ProfileButton(row)->GetX(), 34.0f) << row;
    }
    EXPECT_EQ(screen->m_pDeleteYesButton->IsVisible(), 0);
    EXPECT_EQ(screen->m_pDeleteBackground->IsVisible(), 0);
    hoverat(screen->m_pProfileButton2);
    // The row slides rather than jumps, so frames have to pass before its x is read: 34 at rest,
    // 18 while pointed at.
    step(60);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton2->GetX(), 18.0f);
    // An unused slot has no avatar or goal, so hovering moves the row but leaves the picture and
    // the goal label hidden.
    EXPECT_EQ(screen->m_pCharacterImage->IsVisible(), 0);
    EXPECT_EQ(screen->m_pGoalLabel->IsVisible(), 0);
    EXPECT_EQ(screen->m_pProfileButton2->m_eState, E_FOCUSED);
    pointaway();
    step(60);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton2->GetX(), 34.0f);
}

// The picture follows the stored avatar in its kit (kit 1, a new profile's, has the plain name); a
// stored sex, skin or kit out of range still picks a picture.
TEST_F(MenuSlotsTest, HoveringAPlayerShowsItsAvatarAndGoal)
{
    // Kit 4 gives MaleAfrican4 and kit 0 FemaleAsian0, while kit 1 and the out-of-range kit 9 give
    // the name without a number. Sex 7 with skin 9 falls back to FemaleEuropean and still keeps
    // its kit as the final 2.
    const struct {
        int sex, skin, kit, goal;
        const char* picture;
        const char* goalId;
    } cases[] = {{SEX_MALE, SKIN_EUROPEAN, 1, GOAL_LOOSE_WEIGHT, "MaleEuropean", "GOALTYP1"},
                 {SEX_MALE, SKIN_AFRICAN, 4, GOAL_KEEP_FIT, "MaleAfrican4", "GOALTYP2"},
                 {SEX_FEMALE, SKIN_ASIAN, 0, GOAL_RELAX, "FemaleAsian0", "GOALTYP5"},
                 {SEX_FEMALE, SKIN_AFRICAN, 6, GOAL_DEVELOP_MUSCLES, "FemaleAfrican6", "GOALTYP4"},
                 {7, 9, 2, GOAL_TONE_UP, "FemaleEuropean2", "GOALTYP3"},
                 {SEX_MALE, SKIN_ASIAN, 9, GOAL_KEEP_FIT, "MaleAsian", "GOALTYP2"}};
    for (const auto& c : cases) {
        seed(0, u"Ana");
        // The casts let the table carry numbers that are no enumerators, such as sex 7 and skin 9,
        // the way a stored record could.
        record(0)->SetAvatarSex(static_cast<eSex>(c.sex));
        record(0)->SetAvatarSkin(static_cast<eSkin>(c.skin));
        record(0)->m_iAvatarKit = static_cast<uint8_t>(c.kit);
        record(0)->SetGoalType(static_cast<eGoalType>(c.goal));
        PVMenuStateCreateProfil* screen = slots();
        EXPECT_EQ(text(screen->m_pProfileButton1), u"Ana");
        EXPECT_EQ(screen->m_pDeleteProfileButton1->IsVisible(), 1);
        hoverat(screen->m_pProfileButton1);
        EXPECT_EQ(screen->m_pCharacterImage->IsVisible(), 1) << c.picture;
        EXPECT_STREQ(screen->m_pCharacterImage->m_pSprite->GetName(), c.picture);
        EXPECT_EQ(screen->m_pGoalLabel->IsVisible(), 1) << c.picture;
        // The goal is compared by its text id, so the check does not depend on the language shown.
        EXPECT_STREQ(screen->m_pGoalLabel->m_sID, c.goalId);
        // Leaving the delete button keeps the picture, leaving the row hides it.
        hoverat(screen->m_pDeleteProfileButton1);
        pointaway();
        EXPECT_EQ(screen->m_pCharacterImage->IsVisible(), 1) << c.picture;
        EXPECT_EQ(screen->m_pGoalLabel->IsVisible(), 0) << c.picture;
        // The pointer goes onto the row itself again, so that the next move away leaves the row
        // and not its delete button; only that hides the picture.
        hoverat(screen->m_pProfileButton1);
        pointaway();
        EXPECT_EQ(screen->m_pCharacterImage->IsVisible(), 0) << c.picture;
        // Replaces the screen before the next case seeds slot 0 again, so that each case reads a
        // screen entered with its own record.
        enter<KqNoScreenState>();
    }
}

// Entered as the default player, every record comes back to it; a new record takes the
// application's language, English for a code the game does not know.
TEST_F(MenuSlotsTest, ANewRecordStartsTheNameEntryInTheApplicationsLanguage)
{
    const struct {
        const char* code;
        WGApp::eLanguage language;
    } cases[] = {{"fr", WGApp::FRENCH}, {"zz", WGApp::ENGLISH}};
    for (const auto& c : cases) {
        // Fresh records for each case: the language the previous case gave record 1 must not carry
        // over and satisfy the check.
        profiles()->Init();
        // A planted 0 makes the reset visible, since entering the screen has to turn it into 3.
        record(1)->SetPreviousProfileID(0);
        PVMenuStateCreateProfil* screen = slots();
        for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) EXPECT_EQ(record(slot)->GetPreviousProfileID(), 3);
        EXPECT_EQ(screen->m_pCurrentPlayerBackground2->IsVisible(), 0);
        // The code changes after the screen is open and before the press, so the language has to
        // be taken when the record is chosen, not when the screen is entered.
        app->m_sLanguage.copy(c.code);
        pressat(screen->m_pProfileButton2);
        ASSERT_NE(current<PVMenuStateSetName>(), nullptr) << c.code;
        // Buttons are numbered from 1 and records from 0, so the second button makes record 1
        // current.
        EXPECT_EQ(profiles()->GetIdCurrentProfile(), 1);
        EXPECT_EQ(record(1)->GetLanguage(), c.language) << c.code;
        enter<KqNoScreenState>();
    }
}

TEST_F(MenuSlotsTest, ChoosingARecordRemembersThePlayerCurrentBefore)
{
    seed(0, u"Bob");
    profiles()->SetCurrentProfile(0);
    // The 2 differs from both the default player's 3 and the current player's 0, so the check
    // after entry can tell an untouched value from either kind of overwrite.
    record(1)->SetPreviousProfileID(2);
    PVMenuStateCreateProfil* screen = slots();
    EXPECT_EQ(record(1)->GetPreviousProfileID(), 2) << "only the default player resets the way back";
    pressat(screen->m_pProfileButton3);
    ASSERT_NE(current<PVMenuStateSetName>(), nullptr);
    // The id of the player current before the press, here 0, goes into each record and not only
    // into the chosen one.
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) EXPECT_EQ(record(slot)->GetPreviousProfileID(), 0);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 2);
}

// Under the confirmation the dimming layer takes the pointer: rows and Back get nothing until No.
TEST_F(MenuSlotsTest, TheConfirmationHoldsThePointerUntilNoSlidesTheRowBack)
{
    seed(1, u"Cy");
    PVMenuStateCreateProfil* screen = slots();
    hoverat(screen->m_pDeleteProfileButton2);
    pressat(screen->m_pDeleteProfileButton2);
    // The choice is kept as a record index, so the second row gives 1. The record itself stays in
    // use until Yes is pressed.
    EXPECT_EQ(screen->m_iProfileToDelete, 1);
    // The casts give the braced list a single element type, which the loop needs because the
    // widgets are of different classes.
    for (WGWidget* shown : {static_cast<WGWidget*>(screen->m_pDeleteBackground), static_cast<WGWidget*>(screen->m_pExclamationMark),
                            static_cast<WGWidget*>(screen->m_pDeleteConfirmationTextBackground),
                            static_cast<WGWidget*>(screen->m_pDeleteConfirmationTextLabel),
                            static_cast<WGWidget*>(screen->m_pDeleteYesButton), static_cast<WGWidget*>(screen->m_pDeleteNoButton)})
        EXPECT_EQ(shown->IsVisible(), 1) << shown->m_sName.getstrbuffer();
    step(60);
    // Either would react if it got the pointer: the first row would slide to 18 and Back would
    // change the state. The checks below expect neither.
    hoverat(screen->m_pProfileButton1);
    pressat(screen->m_pBackButton);
    step(60);
    EXPECT_EQ(machine->m_pCurrentState, screen);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton1->GetX(), 34.0f);
    pressat(screen->m_pDeleteNoButton);
    step(60);
    EXPECT_EQ(screen->m_pDeleteBackground->IsVisible(), 0);
    EXPECT_EQ(screen->m_pDeleteYesButton->IsVisible(), 0);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton2->GetX(), 34.0f);
    EXPECT_EQ(record(1)->GetIsUsed(), 1);
}

TEST_F(MenuSlotsTest, DeletingAnotherPlayerKeepsTheCurrentOneAndWritesTheFile)
{
    seed(0, u"Ana");
    seed(1, u"Bob");
    // French on the current player makes a change of language during the delete visible, both in
    // that record and in the new text of the emptied row.
    record(0)->SetLanguage(WGApp::FRENCH);
    profiles()->SetCurrentProfile(0);
    PVMenuStateCreateProfil* screen = slots();
    pressat(screen->m_pDeleteProfileButton2);
    step(60);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton2->GetX(), 18.0f) << "pointed at, then held by the confirmation";
    pressat(screen->m_pDeleteYesButton);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 0);
    EXPECT_EQ(profiles()->GetCurrentProfile()->GetLanguage(), WGApp::FRENCH);
    EXPECT_EQ(record(1)->GetIsUsed(), 0);
    EXPECT_EQ(text(screen->m_pProfileButton2), u"Nouveau profil");
    EXPECT_EQ(screen->m_pDeleteProfileButton2->IsVisible(), 0);
    EXPECT_EQ(screen->m_pDeleteProfileButton2->IsEnabled(), 0);
    EXPECT_EQ(screen->m_pDeleteYesButton->IsVisible(), 0);
    // The emptied row's text and buttons are checked without waiting, but its slide from 18 back
    // to 34 takes frames once the confirmation no longer holds it.
    step(120);
    EXPECT_FLOAT_EQ(screen->m_pProfileButton2->GetX(), 34.0f);
    EXPECT_EQ(text(screen->m_pProfileButton1), u"Ana");
    // These come last because each call reads the records back from the file, replacing the state
    // in memory that the checks above look at.
    EXPECT_FALSE(storedused(1));
    EXPECT_TRUE(storedused(0));
}

TEST_F(MenuSlotsTest, DeletingTheCurrentPlayerLeavesTheDefaultOneInItsLanguage)
{
    seed(0, u"Ana");
    seed(2, u"Eve");
    record(2)->SetLanguage(WGApp::FRENCH);
    profiles()->SetCurrentProfile(2);
    PVMenuStateCreateProfil* screen = slots();
    // Shows that the screen was already in French before the delete, so the French texts checked
    // afterwards mean that the language was kept.
    EXPECT_EQ(text(screen->m_pBackButton), u"Retour");
    pressat(screen->m_pDeleteProfileButton3);
    pressat(screen->m_pDeleteYesButton);
    // With the current player gone the default slot 3 takes over and receives the deleted player's
    // language, so the screen goes on in French under another player.
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 3);
    EXPECT_EQ(record(3)->GetLanguage(), WGApp::FRENCH);
    // No record may still lead back to the deleted player, so each one now points to the default
    // slot.
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) EXPECT_EQ(record(slot)->GetPreviousProfileID(), 3);
    EXPECT_EQ(kq_wizardtext(screen->m_pTitleLabel->GetText()), u"Gérer votre profil");
    EXPECT_EQ(text(screen->m_pProfileButton1), u"Ana");
    EXPECT_EQ(text(screen->m_pProfileButton3), u"Nouveau profil");
    EXPECT_EQ(screen->m_pCurrentPlayerBackground2->IsVisible(), 0);
    EXPECT_FALSE(storedused(2));
}

TEST_F(MenuSlotsTest, BackLeadsToTheMainMenuWhenNotComingFromTheWelcome)
{
    // The screen is entered here without passing through the welcome screen, which is the
    // condition for Back to open the main menu.
    PVMenuStateCreateProfil* screen = slots();
    pressat(screen->m_pBackButton);
    EXPECT_NE(current<PVMenuStateBeginChoice>(), nullptr);
}

} // namespace
