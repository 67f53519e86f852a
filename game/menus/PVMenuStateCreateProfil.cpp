/*
 * Runs the profile slots screen, where row n stands for slot n of the profile manager.
 * CreateButtons has to run before CreateLogos, which sets the delete buttons' state and hides Yes
 * and No, and before InitMove, which hands the row buttons to the animators. The static callbacks
 * pass their row number to RowEvent, which turns pointing into a slide with portrait and goal, and
 * a press into ChooseRow or OpenConfirmation. ChooseRow leaves for another screen, while
 * OpenConfirmation stores the row that DeleteRow works on once Yes is pressed. The current and
 * previous profile ids live in the profile manager, not here, so the order in which they are read
 * and set matters.
 */
#include "game/menus/PVMenuStateChooseUpdateProfile.h"
#include "game/menus/PVMenuStateCreateProfil.h"

#include <initializer_list>

#include "framework/wg_app.h"
#include "framework/wg_subtitle.h"
#include "game/PVApplication.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateSetName.h"
#include "game/menus/PVMenuStateWelcome.h"

namespace {

constexpr const char* SLOTS_FILE = "PVMenuStateCreateProfil.h";
// Text id of an unused row, set when the button is built, when the labels are reset and after a
// deletion.
constexpr const char* SLOTS_NEW_PROFILE = "GESPROF3";
// Used by SlideRow for pointing and leaving; the animators run at MENU_SLIDE_SPEED instead.
constexpr float SLOTS_ROW_SPEED = 0.02f;
// A row's x in place, pointed at, and out to the right.
constexpr float SLOTS_PROFILE_X = 34.0f;
// In all three positions the delete button sits 3.2 to the right of its profile button: 34 and
// 37.2, 18 and 21.2, 178 and 181.2. Change the values in pairs, or the two drift apart as the row
// slides.
constexpr float SLOTS_DELETE_X = 37.2f;
constexpr float SLOTS_PROFILE_HOVER_X = 18.0f;
constexpr float SLOTS_DELETE_HOVER_X = 21.2f;
constexpr float SLOTS_OUT_X = 178.0f;
constexpr float SLOTS_DELETE_OUT_X = 181.2f;
// Animator 1 slides every row in; rows then own two each: out, then in again.
constexpr int SLOTS_ANIMATORS = 7;

// One row of the screen: where its two buttons are built and the heights its animators use. The
// heights are kept apart from the places because they differ slightly, as with row 0, built at y
// 94 but slid in at 94.2.
struct tslotsrow {
    tmenuplace profile;
    tmenuplace remove;
    // The heights the slide paths use, and the end of the row's slide back in.
    float profileY, deleteY, backInY;
    // Passed along when adding both the profile button and the delete button of the row.
    const char* words;
};
// Indexed by row, which is also the profile slot. The profile buttons are built at x 178, the same
// value as SLOTS_OUT_X, so they start out where the entry slide begins.
const tslotsrow SLOTS_ROWS[PVMenuStateCreateProfil::ROWS] = {
    {{"ProfileButton1", 178, 94, 6, 144, 37}, {"DeleteProfileButton1", 37.2f, 97.8f, 5, 16.8f, 27.8f},
     94.2f, 97.8f, 94.0f, "profile button 1"},
    {{"ProfileButton2", 178, 133, 6, 144, 37}, {"DeleteProfileButton2", 37.2f, 135.4f, 5, 16.8f, 27.8f},
     133.2f, 137.0f, 133.2f, "profile button 2"},
    {{"ProfileButton3", 178, 171, 6, 144, 37}, {"DeleteProfileButton3", 37.2f, 173.4f, 5, 16.8f, 27.8f},
     171.2f, 175.0f, 171.2f, "profile button 3"},
};
const tmenuplace SLOTS_NO = {"NoButton", 37.1f, 157.2f, 1, 55.5f, 23.5f};
const tmenuplace SLOTS_YES = {"YesButton", 145.7f, 157.2f, 1, 55.5f, 23.5f};
const tmenuplace SLOTS_BACK = {"BackButton", 15.5f, 217, 6, 55.5f, 23.5f};
const tmenuplace SLOTS_PANEL = {"ProfileBackground", 138.5f, 0, 4, 117, 256};
const tmenuplace SLOTS_BLINK = {"ProfileBlink", 160.86f, 96.6f, 5, 95.6f, 107.8f};
const tmenuplace SLOTS_CHARACTER = {"CharacterImage", 173.3f, 95.8f, 3, 59.8f, 108};
const tmenuplace SLOTS_DIMMING = {"DeleteBackground", 0, 0, 2, 260, 260};
const tmenuplace SLOTS_MARK = {"ExclamationMark", 12, 61.9f, 1, 10.8f, 39.5f};
const tmenuplace SLOTS_BAND = {"TextBackground", 0, 55, 2, 255, 70};
const tmenuplace SLOTS_TITLE = {"CreateProfileTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace SLOTS_GOAL_TITLE = {"CreateGoalTitleLabel", 162, 209, 0, 200, 150};
const tmenuplace SLOTS_GOAL = {"CreateGoalLabel", 162, 225, 0, 200, 150};
const tmenuplace SLOTS_QUESTION = {"DeleteConfirmationText", 30.6f, 74.8f, 1, 200, 68};
constexpr Color SLOTS_DIMMING_COLOR = {12, 76, 105, 200};

// By the menus' trainee order: the men European, Asian, African, then the women. These portraits
// wear the kit a new profile starts with; those of the other kits add the kit's number.
const char* const SLOTS_AVATARS[NB_TRAINEE_TYPES] = {"MaleEuropean", "MaleAsian",   "MaleAfrican",
                                                     "FemaleEuropean", "FemaleAsian", "FemaleAfrican"};
constexpr uint8_t SLOTS_PLAIN_KIT = 1;
// By eGoalType.
const char* const SLOTS_GOALS[] = {"GOALTYP1", "GOALTYP2", "GOALTYP3", "GOALTYP4", "GOALTYP5"};

// The callbacks receive the screen as a void pointer. Since the class has two bases, the cast
// gives the right address only when the pointer registered was a PVMenuStateCreateProfil, as
// CreateButtons does by passing this.
PVMenuStateCreateProfil* slots_state(void* state) { return static_cast<PVMenuStateCreateProfil*>(state); }
PVProfileManager* slots_profiles() { return PVProfileManager::getsingleton(); }
// Takes a row from 0 to 2 and reads the record anew at each call, so the answer changes once
// DeleteProfile has emptied the slot.
bool slots_used(int row) { return slots_profiles()->GetProfile(static_cast<uint8_t>(row))->GetIsUsed() != 0; }

// The record's portrait: its avatar's sex and skin in its kit, so that the player sees the outfit the
// trainee wears. A kit past the six (a record damaged in memory) shows the plain portrait.
kq_string slots_portrait(const PVProfile* record)
{
    // An Asian man in kit 1 gives "MaleAsian", and in kit 3 "MaleAsian3". The trainee type indexes
    // the table unchecked, so it has to stay below NB_TRAINEE_TYPES.
    kq_string name(SLOTS_AVATARS[menu_traineetype(record->GetAvatarSex(), record->GetAvatarSkin())]);
    const uint8_t kit = record->GetAvatarKit();
    if (kit != SLOTS_PLAIN_KIT && kit <= PVProfile::MAX_KIT) name.appenddec(kit);
    return name;
}

// Writes the id into all the slots, not just the current one, so whichever profile becomes current
// next carries the same previous id.
void slots_previousall(uint8_t id)
{
    for (uint8_t slot = 0; slot < PVPROFILE_SLOTS; ++slot) slots_profiles()->GetProfile(slot)->SetPreviousProfileID(id);
}

// Describes a profile button from the state of its slot: a used one shows the player's name in
// white, an unused one the new profile text. The choice is made once, at building; GiveEmptyLook
// switches the look later when the slot is emptied.
WGButtonDesc slots_profiledesc(int row)
{
    const bool used = slots_used(row);
    // A used row passes no text id, because its label is set to the name further down.
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, SLOTS_ROWS[row].profile, used ? nullptr : SLOTS_NEW_PROFILE);
    const char* unfocused = used ? "UsedProfileButtonUnfocused" : "NewProfileButtonUnfocused";
    const char* focused = used ? "UsedProfileButtonFocused" : "NewProfileButtonFocused";
    desc.sUnfocusedSpriteName.copy(unfocused);
    // The disabled look repeats the unfocused sprite and the activated look the focused one, so
    // two sprites serve four states.
    desc.sDisabledSpriteName.copy(unfocused);
    desc.sFocusedSpriteName.copy(focused);
    desc.sActivatedSpriteName.copy(focused);
    desc.vFontSize = kq_vector2d(13.0f, 18.0f);
    if (used) {
        desc.oTextColor = MENU_WHITE;
        // The record's own name: it lives as long as the profile manager.
        desc.sLabel = reinterpret_cast<uint16_t*>(
            const_cast<char16_t*>(slots_profiles()->GetProfile(static_cast<uint8_t>(row))->GetName()));
    }
    return desc;
}

WGButtonDesc slots_deletedesc(int row)
{
    // Static because the description keeps a pointer to it after this function has returned; a
    // local array would be gone by then.
    static uint16_t noText[1] = {0};
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, SLOTS_ROWS[row].remove, nullptr);
    desc.sUnfocusedSpriteName.copy("DestroyWorkoutUnfocusedDP");
    desc.sDisabledSpriteName.copy("DestroyWorkoutUnfocusedDP");
    desc.sFocusedSpriteName.copy("DestroyWorkoutFocusedDP");
    desc.sActivatedSpriteName.copy("DestroyWorkoutFocusedDP");
    desc.vFontSize = kq_vector2d(3.0f, 5.0f);
    desc.eAlign = E_CENTER_LEFT;
    desc.eAlignment = ALIGN_LEFT;
    desc.oTextColor = {0, 0, 0, 255};
    desc.sLabel = noText;
    return desc;
}

WGLabel* slots_addlabel(PVMenuScreen* screen, const tmenuplace& place, const char* font, kq_vector2d size,
                        const char* textId, Color color, AlignType alignment)
{
    WGLabelDesc desc = menu_plainlabeldesc(place, font, size, textId, color, alignment);
    // The line number is this helper's own and the words are fixed, so labels added here cannot be
    // told apart by them.
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", SLOTS_FILE, __LINE__);
}

WGImage* slots_addimage(PVMenuScreen* screen, const tmenuplace& place, const char* sprite, const char* words,
                        Color color = MENU_WHITE)
{
    WGImageDesc desc = menu_imagedesc(place, sprite);
    desc.oColor = color;
    return menu_addwidget<WGImage>(screen, &desc, words, SLOTS_FILE, __LINE__);
}

} // namespace

// Maps a row to its named member. The array is filled at each call, so it gives null before
// CreateButtons has run; the row is not checked and must be 0 to 2.
WGButton* PVMenuStateCreateProfil::ProfileButton(int row) const
{
    WGButton* const buttons[ROWS] = {m_pProfileButton1, m_pProfileButton2, m_pProfileButton3};
    return buttons[row];
}

WGButton* PVMenuStateCreateProfil::DeleteButton(int row) const
{
    WGButton* const buttons[ROWS] = {m_pDeleteProfileButton1, m_pDeleteProfileButton2, m_pDeleteProfileButton3};
    return buttons[row];
}

void PVMenuStateCreateProfil::CreateButtons()
{
    // A callback is told nothing about its row, so every row needs a function of its own, listed
    // here in row order.
    const WGWidgetCallBack profileCallbacks[ROWS] = {OnProfileButton1CallBack, OnProfileButton2CallBack,
                                                     OnProfileButton3CallBack};
    // Addresses of the members, so that the loop can fill the separately named fields.
    WGButton** profiles[ROWS] = {&m_pProfileButton1, &m_pProfileButton2, &m_pProfileButton3};
    for (int row = 0; row < ROWS; ++row) {
        WGButtonDesc desc = slots_profiledesc(row);
        *profiles[row] =
            menu_addbutton(this, &desc, profileCallbacks[row], this, SLOTS_ROWS[row].words, SLOTS_FILE, __LINE__);
    }
    WGButtonDesc no = menu_buttondesc(MENU_LOOK_SMALL, SLOTS_NO, "GENERIC8");
    m_pDeleteNoButton = menu_addbutton(this, &no, OnDeleteNoButtonCallBack, this, "no button", SLOTS_FILE, __LINE__);
    WGButtonDesc yes = menu_buttondesc(MENU_LOOK_SMALL, SLOTS_YES, "GENERIC7");
    m_pDeleteYesButton =
        menu_addbutton(this, &yes, OnDeleteYesButtonCallBack, this, "yes button", SLOTS_FILE, __LINE__);
    const WGWidgetCallBack deleteCallbacks[ROWS] = {OnProfileDeleteButton1CallBack, OnProfileDeleteButton2CallBack,
                                                    OnProfileDeleteButton3CallBack};
    WGButton** deletes[ROWS] = {&m_pDeleteProfileButton1, &m_pDeleteProfileButton2, &m_pDeleteProfileButton3};
    for (int row = 0; row < ROWS; ++row) {
        WGButtonDesc desc = slots_deletedesc(row);
        *deletes[row] = menu_addbutton(this, &desc, deleteCallbacks[row], this, SLOTS_ROWS[row].words, SLOTS_FILE,
                                       __LINE__, true);
    }
    WGButtonDesc back = menu_buttondesc(MENU_LOOK_SMALL, SLOTS_BACK, "GENERIC1");
    m_pBackButton = menu_addbutton(this, &back, OnBackButtonCallBack, this, "back button", SLOTS_FILE, __LINE__);
}

void PVMenuStateCreateProfil::CreateLogos()
{
    const char* logo = "profile background logo";
    m_pProfileBackground = slots_addimage(this, SLOTS_PANEL, "ProfileBackground", logo);
    m_pProfileBlink = slots_addimage(this, SLOTS_BLINK, "MenuBoxDot", logo);
    // The sprite is a first value: the image is hidden below, and HoverRow sets the right portrait
    // before showing it.
    m_pCharacterImage = slots_addimage(this, SLOTS_CHARACTER, "MaleEuropean", logo);
    m_pDeleteBackground = slots_addimage(this, SLOTS_DIMMING, "DeleteProfileBackground", logo, SLOTS_DIMMING_COLOR);
    m_pExclamationMark = slots_addimage(this, SLOTS_MARK, "ExclamationMark", "exclamation mark logo");
    m_pDeleteConfirmationTextBackground = slots_addimage(this, SLOTS_BAND, "BackGroundBand", "text background logo");
    m_pTitleLabel = slots_addlabel(this, SLOTS_TITLE, MENU_FONT_BORIS, kq_vector2d(11.0f, 16.0f), "GESPROF1", MENU_WHITE,
                                   ALIGN_LEFT);
    // Clear of the panel at its right.
    m_pTitleLabel->SetFontSize(menu_fitsize(m_pTitleLabel, m_pTitleLabel->GetCurrentCharSize(), SLOTS_PANEL.x - SLOTS_TITLE.x - MENU_TEXTGAP));
    m_pGoalTitleLabel = slots_addlabel(this, SLOTS_GOAL_TITLE, MENU_FONT_BORIS, kq_vector2d(9.0f, 13.0f), "RESUME3",
                                       MENU_WHITE, ALIGN_LEFT);
    m_pGoalLabel = slots_addlabel(this, SLOTS_GOAL, MENU_FONT_FRUTIGER, kq_vector2d(10.0f, 13.0f), "GENERIC0",
                                  s_MenuFontColorBlue, ALIGN_LEFT);
    m_pDeleteConfirmationTextLabel = slots_addlabel(this, SLOTS_QUESTION, MENU_FONT_FRUTIGER,
                                                    kq_vector2d(10.0f, 13.0f), "GESPROF6", s_MenuFontColorBlue,
                                                    ALIGN_CENTER);

    for (int row = 0; row < ROWS; ++row) {
        const int used = slots_used(row) ? 1 : 0;
        // An empty row's delete button is both hidden and disabled. RowEvent and OpenConfirmation
        // do not check that the slot is used, so this is what keeps an empty slot from being
        // offered for deletion.
        DeleteButton(row)->SetEnabled(used);
        DeleteButton(row)->SetVisible(used);
    }
    // Needs the Yes and No buttons from CreateButtons as well as the images and label made above.
    ShowConfirmation(0);
    m_pProfileBlink->SetVisible(1);
    m_pProfileBlink->SetEnabled(1);
    m_pCharacterImage->SetVisible(0);
    // The resting text of the goal label while no row is pointed at; LeaveRow puts it back when a
    // profile button is left.
    m_pGoalLabel->SetTextFromID(SLOTS_GOALS[GOAL_LOOSE_WEIGHT], 0, 0, -1.0f);
}

// Builds the screen first, since InitMove uses the buttons and the last lines use the info bar and
// the current player's background.
void PVMenuStateCreateProfil::InitState()
{
    menu_createscreen(this, "MainCreateProfileScreen");
    InitMove();
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("GESPROF2"));
    const uint8_t current = slots_profiles()->GetIdCurrentProfile();
    // With the default profile current there is no player to go back to, so the previous ids are
    // set to the default too.
    if (current == MENU_DEFAULT_PROFILE) slots_previousall(MENU_DEFAULT_PROFILE);
    // The current player's background is shown only when a real profile is current and its slot is
    // in use.
    if (slots_profiles()->GetCurrentProfile()->GetIsUsed() == 0 || current == MENU_DEFAULT_PROFILE)
        m_pCurrentPlayerBackground2->SetVisible(0);
}

// Sets up the seven animators by id: 1 brings in all the rows and the back button, then each row
// has one to slide out and one to slide in again. Only the first starts here; DeleteRow starts the
// others.
void PVMenuStateCreateProfil::InitMove()
{
    for (int i = 0; i < SLOTS_ANIMATORS; ++i) menu_addanimator(this, MENU_SLIDE_SPEED);
    WGWidgetAnimator* in = GetAnimatorByID(1);
    for (int row = 0; row < ROWS; ++row) {
        const tslotsrow& r = SLOTS_ROWS[row];
        in->InsertWidget(ProfileButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_OUT_X, r.profileY),
                         kq_vector2d(SLOTS_PROFILE_X, r.profileY), 1, 1);
        in->InsertWidget(DeleteButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_DELETE_OUT_X, r.deleteY),
                         kq_vector2d(SLOTS_DELETE_X, r.deleteY), 1, 1);
        // Rows 0, 1 and 2 get ids 2, 4 and 6 for sliding out.
        WGWidgetAnimator* out = GetAnimatorByID(2 * row + 2);
        out->InsertWidget(ProfileButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_PROFILE_X, r.profileY),
                          kq_vector2d(SLOTS_OUT_X, r.profileY), 1, 1);
        out->InsertWidget(DeleteButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_PROFILE_X, r.deleteY),
                          kq_vector2d(SLOTS_OUT_X, r.deleteY), 1, 1);
        // Rows 0, 1 and 2 get ids 3, 5 and 7 for sliding in again. With the first animator that
        // makes SLOTS_ANIMATORS, which has to grow if a row is added.
        WGWidgetAnimator* back = GetAnimatorByID(2 * row + 3);
        // Row 0 ends at y 94.0, not the 94.2 it came in at; the other two return to their old
        // height. SlideRow reads the button's y afresh, so later slides keep the new height.
        back->InsertWidget(ProfileButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_OUT_X, r.profileY),
                           kq_vector2d(SLOTS_PROFILE_X, r.backInY), 1, 1);
        back->InsertWidget(DeleteButton(row), ANIM_TRANSLATE, kq_vector2d(SLOTS_OUT_X, r.deleteY),
                           kq_vector2d(SLOTS_PROFILE_X, r.deleteY), 1, 1);
    }
    // The back button comes from the left: it starts at minus its own width of 55.5, just outside
    // the edge, and stops at 15.5.
    in->InsertWidget(m_pBackButton, ANIM_TRANSLATE, kq_vector2d(-55.5f, 217.0f), kq_vector2d(15.5f, 217.0f), 1, 1);
    in->Start();
}

// Fetches the screen's texts again after a language change, leaving out the given row. DeleteRow
// passes the row being deleted: its record still counts as used at this point, so including it
// would write the old name back.
void PVMenuStateCreateProfil::ResetLabels(int row)
{
    for (int other = 0; other < ROWS; ++other) {
        // A row outside 0 to 2 skips all the profile buttons, not none of them; the texts below
        // are still renewed.
        if (other == row || row < 0 || row >= ROWS) continue;
        if (slots_used(other))
            ProfileButton(other)->SetText(reinterpret_cast<uint16_t*>(
                const_cast<char16_t*>(slots_profiles()->GetProfile(static_cast<uint8_t>(other))->GetName())));
        else
            ProfileButton(other)->SetTextFromID(SLOTS_NEW_PROFILE);
    }
    m_pBackButton->SetTextFromID("GENERIC1");
    m_pDeleteYesButton->SetTextFromID("GENERIC7");
    m_pDeleteNoButton->SetTextFromID("GENERIC8");
    m_pTitleLabel->SetTextFromID("GESPROF1", 1, 0, -1.0f);
    m_pGoalTitleLabel->SetTextFromID("RESUME3", 1, 0, -1.0f);
    // The goal label goes back to its resting text, whatever goal was shown before.
    m_pGoalLabel->SetTextFromID(SLOTS_GOALS[GOAL_LOOSE_WEIGHT], 1, 0, -1.0f);
    m_pDeleteConfirmationTextLabel->SetTextFromID("GESPROF6", 1, 0, -1.0f);
    m_pInfoBarLabel->SetTextFromID("GESPROF2", 1, 0, -1.0f);
}

// Makes the row's profile current and moves on: a used one to the update screen, an unused one to
// the naming screen. With profile 0 current and row 2 chosen, all the slots get previous id 0 and
// the current id becomes 2.
void PVMenuStateCreateProfil::ChooseRow(int row)
{
    PVProfileManager* profiles = slots_profiles();
    PVProfile* record = profiles->GetProfile(static_cast<uint8_t>(row));
    const bool used = record->GetIsUsed() != 0;
    // An unused record takes the language the game is running in before it becomes current, while
    // a used one keeps the player's own.
    if (!used) record->SetLanguage(menu_languageofcode(WGApp::GetLanguage()));
    // Has to come before SetCurrentProfile, or the row just chosen would be recorded as its own
    // previous profile.
    slots_previousall(profiles->GetIdCurrentProfile());
    profiles->SetCurrentProfile(static_cast<uint8_t>(row));
    if (used)
        menu_changestate(this, new PVMenuStateChooseUpdateProfile());
    else
        menu_changestate(this, new PVMenuStateSetName());
}

// Moves both buttons of a row to new x positions and keeps each at its present height, so it works
// from wherever an animator has left them.
void PVMenuStateCreateProfil::SlideRow(int row, float profileX, float deleteX)
{
    ProfileButton(row)->Translate(profileX, ProfileButton(row)->GetY(), SLOTS_ROW_SPEED);
    DeleteButton(row)->Translate(deleteX, DeleteButton(row)->GetY(), SLOTS_ROW_SPEED);
}

// Brings the row 16 to the left and shows whose profile it is. Both buttons of a row lead here, so
// pointing at the delete button shows the same portrait and goal.
void PVMenuStateCreateProfil::HoverRow(int row, WGWidget* pointed)
{
    SlideRow(row, SLOTS_PROFILE_HOVER_X, SLOTS_DELETE_HOVER_X);
    if (slots_used(row)) {
        const PVProfile* record = slots_profiles()->GetProfile(static_cast<uint8_t>(row));
        const int goal = record->GetGoalType();
        // The goal indexes SLOTS_GOALS, so a value outside the enum's range is skipped and the
        // label keeps its earlier text.
        if (goal >= GOAL_LOOSE_WEIGHT && goal <= GOAL_RELAX) m_pGoalLabel->SetTextFromID(SLOTS_GOALS[goal], 1, 1, -1.0f);
        m_pCharacterImage->SetSprite(slots_portrait(record));
        m_pCharacterImage->SetVisible(1);
    } else {
        // An empty row has no trainee to show; the goal label is left as it is.
        m_pCharacterImage->SetVisible(0);
    }
    // Focus goes to the button actually pointed at, profile or delete, not to the row as a whole.
    menu_focus(pointed);
}

void PVMenuStateCreateProfil::LeaveRow(int row, bool remove)
{
    SlideRow(row, SLOTS_PROFILE_X, SLOTS_DELETE_X);
    m_pGoalLabel->SetTextFromID(remove ? SLOTS_GOALS[GOAL_RELAX] : SLOTS_GOALS[GOAL_LOOSE_WEIGHT], 0, 0, -1.0f);
    if (!remove) m_pCharacterImage->SetVisible(0);
}

// Shows or hides the six parts of the question together. A part added to the confirmation has to
// join this list, or it would stay on screen after the answer.
void PVMenuStateCreateProfil::ShowConfirmation(int visible)
{
    for (WGWidget* widget :
         std::initializer_list<WGWidget*>{m_pDeleteBackground, m_pExclamationMark, m_pDeleteConfirmationTextBackground,
                                          m_pDeleteConfirmationTextLabel, m_pDeleteYesButton, m_pDeleteNoButton})
        widget->SetVisible(visible);
}

// Nothing is deleted yet: the row is kept until Yes or No is pressed, as those buttons' callbacks
// do not know which row asked.
void PVMenuStateCreateProfil::OpenConfirmation(int row)
{
    ShowConfirmation(1);
    m_iProfileToDelete = static_cast<uint8_t>(row);
}

// Turns a used row into an empty one without rebuilding the button: sprites, colour and text
// change, and the delete button goes away. It does not read the record, so DeleteRow can call it
// before the slot is emptied.
void PVMenuStateCreateProfil::GiveEmptyLook(int row)
{
    WGButton* button = ProfileButton(row);
    button->SetSprite("NewProfileButtonUnfocused", E_UNFOCUSED);
    button->SetSprite("NewProfileButtonFocused", E_FOCUSED);
    button->SetSprite("NewProfileButtonUnfocused", E_ACTIVATED);
    button->SetSprite("NewProfileButtonUnfocused", E_DISABLED);
    button->SetTextColor(s_MenuFontColorBlue);
    button->SetTextFromID(SLOTS_NEW_PROFILE);
    DeleteButton(row)->SetVisible(0);
    DeleteButton(row)->SetEnabled(0);
}

// Empties the stored row. If that profile is current, the default profile takes over first, so the
// current id does not point at the slot when DeleteProfile runs. The row's new look follows the
// language switch, so its text is fetched in the language now in force.
void PVMenuStateCreateProfil::DeleteRow()
{
    const int row = m_iProfileToDelete;
    PVProfileManager* profiles = slots_profiles();
    // Deleting another player's row skips all this: the current profile, the previous ids and the
    // language stay as they are.
    if (row == profiles->GetIdCurrentProfile()) {
        m_pCurrentPlayerBackground2->SetVisible(0);
        slots_previousall(MENU_DEFAULT_PROFILE);
        // Read before the switch, because GetCurrentProfile gives the default profile afterwards.
        // The default then takes over this language, so the menus go on in the one the player was
        // using.
        const WGApp::eLanguage language = profiles->GetCurrentProfile()->GetLanguage();
        profiles->SetCurrentProfile(MENU_DEFAULT_PROFILE);
        profiles->GetCurrentProfile()->SetLanguage(language);
        WGSubTitle::getsingleton()->SetLanguage(WGApp::g_sLanguageAvailable[language]);
        ResetLabels(row);
    }
    // Both run together: the later one sets the row's place every frame, so the row slides in anew.
    GetAnimatorByID(2 * row + 2)->Start();
    GetAnimatorByID(2 * row + 3)->Start();
    GiveEmptyLook(row);
    // The outcome of the write shows on the save screen's next visit.
    profiles->DeleteProfile(static_cast<uint8_t>(row));
    ShowConfirmation(0);
}

// Handles both buttons of the three rows. A press counts only with button A, and entering or
// leaving slides the row whichever button was involved. Other events change nothing, and the
// result is 1 in all cases.
int PVMenuStateCreateProfil::RowEvent(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                                      int row, bool remove)
{
    PVMenuStateCreateProfil* slots = slots_state(state);
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) {
        if (remove)
            slots->OpenConfirmation(row);
        else
            slots->ChooseRow(row);
    } else if (event == E_EVENT_MOUSE_ENTERED) {
        slots->HoverRow(row, widget);
    } else if (event == E_EVENT_MOUSE_EXITED) {
        slots->LeaveRow(row, remove);
    }
    return 1;
}

int PVMenuStateCreateProfil::OnProfileButton1CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    return RowEvent(widget, event, button, state, 0, false);
}
int PVMenuStateCreateProfil::OnProfileButton2CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    return RowEvent(widget, event, button, state, 1, false);
}
int PVMenuStateCreateProfil::OnProfileButton3CallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    return RowEvent(widget, event, button, state, 2, false);
}
// The delete buttons share RowEvent with the profile buttons; the final true makes a press open
// the confirmation instead of choosing the profile.
int PVMenuStateCreateProfil::OnProfileDeleteButton1CallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    return RowEvent(widget, event, button, state, 0, true);
}
int PVMenuStateCreateProfil::OnProfileDeleteButton2CallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    return RowEvent(widget, event, button, state, 1, true);
}
int PVMenuStateCreateProfil::OnProfileDeleteButton3CallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    return RowEvent(widget, event, button, state, 2, true);
}

int PVMenuStateCreateProfil::OnDeleteYesButtonCallBack(WGWidget*, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    // DeleteRow takes no row here: it uses the one OpenConfirmation stored, so Yes must stay
    // hidden until a delete button has been pressed.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) slots_state(state)->DeleteRow();
    return 1;
}

int PVMenuStateCreateProfil::OnDeleteNoButtonCallBack(WGWidget*, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (event != E_EVENT_BUTTON_JUST_PRESSED || button != WGInput::BUTTON_A) return 1;
    PVMenuStateCreateProfil* slots = slots_state(state);
    slots->ShowConfirmation(0);
    // The row may still be in its pointed position from when the delete button was pressed, so it
    // is sent back to rest along with closing the question.
    slots->SlideRow(slots->m_iProfileToDelete, SLOTS_PROFILE_X, SLOTS_DELETE_X);
    return 1;
}

int PVMenuStateCreateProfil::OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVApplication* application = PVApplication::Running();
    // Back leads to the screen the player came from: the welcome screen if the application's flag
    // is 1, otherwise the begin choice screen, which also serves when no application is running.
    if (application != nullptr && application->m_iProfileMenuComeFromWelcome == 1)
        menu_changestate(slots_state(state), new PVMenuStateWelcome());
    else
        menu_changestate(slots_state(state), new PVMenuStateBeginChoice());
    return 1;
}
