/*
 * Offers to view, change or delete the current profile, and asks before it deletes. The question's
 * widgets are created with the screen but hidden; ShowConfirmation shows and hides them together,
 * so no second screen is needed. Delete merely opens the question, No closes it, and Yes calls
 * DeleteCurrentProfile and then opens the profile creation screen. Deleting makes the default
 * profile current, with the language of the deleted one carried over.
 */
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateProfileManager.h"

#include "framework/wg_cursor.h"
#include "framework/wg_subtitle.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuProfileList.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateProfileManagerData.h"

namespace {

constexpr const char* MANAGER_FILE = "PVMenuStateProfileManager.h";
// An entry holds the place of the button, its text id and the place of its icon, so the two parts
// of a row are kept together. The buttons stand 47.2 apart (85.6, 132.8, 180) and the icons 5 to 6
// below their button's y; a row that moves needs both places changed.
const tprofileentry MANAGER_DATA = {{"SeeButton", 26.8f, 85.6f, 2, 202.85f, 29.3f},
                                    "GESPROF5",
                                    {"ResumeImage", 52, 91.2f, 2, 14, 19.8f},
                                    "DataProfileManager"};
const tprofileentry MANAGER_CHANGE = {{"ModifyButton", 26.8f, 132.8f, 2, 202.85f, 29.3f},
                                      "GESPROF4",
                                      {"ChangeImage", 52, 138.4f, 2, 14, 19.8f},
                                      "ChangeProfileManager"};
const tprofileentry MANAGER_DELETE = {{"DeleteButton", 26.8f, 180, 2, 202.85f, 29.3f},
                                      "GESPROF6",
                                      {"DeleteImage", 52.8f, 185.2f, 2, 11.8f, 19.6f},
                                      "DeleteProfileManager"};
const tmenuplace MANAGER_NO = {"NoButton", 37.1f, 157.2f, 1, 0, 0};
const tmenuplace MANAGER_YES = {"YesButton", 145.7f, 157.2f, 1, 0, 0};
const tmenuplace MANAGER_QUESTION = {"DeleteConfirmationText", 30.6f, 74.8f, 1, 200, 68};
const tmenuplace MANAGER_VEIL = {"DeleteBackground", 0, 0, 2, 260, 260};
const tmenuplace MANAGER_MARK = {"ExclamationMark", 12, 61.9f, 1, 10.8f, 39.5f};
const tmenuplace MANAGER_BAND = {"TextBackground", 0, 55, 2, 255, 70};
constexpr Color MANAGER_VEIL_COLOR = {12, 76, 105, 200};

// The callbacks receive the screen as a void pointer. It has to come back as the type it was
// registered with, before any conversion to a base class.
PVMenuStateProfileManager* manager_state(void* state) { return static_cast<PVMenuStateProfileManager*>(state); }

// A small button of this screen: activated looks unfocused, disabled looks focused.
WGButton* manager_smallbutton(PVMenuStateProfileManager* state, WGButtonDesc desc, WGWidgetCallBack callback,
                              const char* words)
{
    // The descriptor arrives by value, so these changes touch this button's copy and not the
    // caller's.
    desc.sClickedSoundName = const_cast<char*>("MenuBack");
    desc.sActivatedSpriteName.copy("SmallButtonUnfocused");
    desc.sDisabledSpriteName.copy("SmallButtonFocused");
    return menu_addbutton(state, &desc, callback, state, words, MANAGER_FILE, __LINE__);
}

// Makes a picture of the delete question. It is hidden at once, so the question stays out of sight
// until ShowConfirmation(1).
WGImage* manager_hiddenimage(PVMenuStateProfileManager* state, const tmenuplace& place, const char* sprite,
                             Color color, const char* words)
{
    WGImageDesc desc = menu_imagedesc(place, sprite);
    desc.oColor = color;
    auto* image = menu_addwidget<WGImage>(state, &desc, words, MANAGER_FILE, __LINE__);
    image->SetVisible(0);
    return image;
}

} // namespace

void PVMenuStateProfileManager::CreateButtons()
{
    m_pReturnButton = manager_smallbutton(this, menu_returndesc(6, "GENERIC1", "MenuBack"), OnReturnButtonCallBack,
                                          "profile button");
    m_pResumeButton = profilelist_addentry(this, MANAGER_DATA, OnDataProfileButtonCallBack, this, MANAGER_FILE);
    m_pModifyButton = profilelist_addentry(this, MANAGER_CHANGE, OnChangeProfileButtonCallBack, this, MANAGER_FILE);
    m_pDeleteButton = profilelist_addentry(this, MANAGER_DELETE, OnDeleteProfileButtonCallBack, this, MANAGER_FILE);
    // The icons are made from the same entries as the buttons. Their pointers are kept because the
    // press callbacks pass the icon of their row to profilelist_pressed.
    m_pDataImage = profilelist_addicon(this, MANAGER_DATA, MANAGER_FILE);
    m_pChangeImage = profilelist_addicon(this, MANAGER_CHANGE, MANAGER_FILE);
    m_pDeleteImage = profilelist_addicon(this, MANAGER_DELETE, MANAGER_FILE);
    m_pDeleteNoButton = manager_smallbutton(this, menu_buttondesc(MENU_LOOK_SMALL, MANAGER_NO, "GENERIC8"),
                                            OnDeleteNoButtonCallBack, "no button");
    // Hidden like the rest of the question, so that No and Yes do not show before Delete has been
    // pressed.
    m_pDeleteNoButton->SetVisible(0);
    m_pDeleteYesButton = manager_smallbutton(this, menu_buttondesc(MENU_LOOK_SMALL, MANAGER_YES, "GENERIC7"),
                                             OnDeleteYesButtonCallBack, "yes button");
    m_pDeleteYesButton->SetVisible(0);
}

void PVMenuStateProfileManager::CreateLogos()
{
    m_pTitleLabel = profilelist_addtitle(this, MANAGER_FILE);
    // The question reuses the text id of the Delete button, so a change to that text shows in both
    // places.
    WGLabelDesc question = menu_labeldesc(MANAGER_QUESTION, kq_vector2d(10.0f, 13.0f), "GESPROF6", s_MenuFontColorBlue);
    // These settings go into the descriptor before the label is made from it: centred text that
    // may take several lines within the 200 by 68 box.
    question.iMultiline = 1;
    question.eAlignment = ALIGN_CENTER;
    question.iShadow = 0;
    m_pDeleteConfirmationTextLabel = menu_addwidget<WGLabel>(this, &question, "info bar label !", MANAGER_FILE, __LINE__);
    m_pDeleteConfirmationTextLabel->SetVisible(0);
    profilelist_addframes(this, m_pWorkoutBackGround, MANAGER_FILE);
    m_pDeleteBackground =
        manager_hiddenimage(this, MANAGER_VEIL, "DeleteProfileBackground", MANAGER_VEIL_COLOR, "profile background logo");
    m_pExclamationMark = manager_hiddenimage(this, MANAGER_MARK, "ExclamationMark", MENU_WHITE, "exclamation mark logo");
    m_pDeleteConfirmationTextBackground =
        manager_hiddenimage(this, MANAGER_BAND, "BackgroundBand", MENU_WHITE, "text background logo");
}

void PVMenuStateProfileManager::InitState()
{
    // The descriptor is complete before Create receives it. The slide below needs the return
    // button, so it can be built only after Create.
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuProfileManagerScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    menu_slidereturn(this, m_pReturnButton)->Start();
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("GESPROF7"));
}

// Shows the question with 1 and takes it away with 0. The cursor goes back to its standard look
// either way, since the button under the pointer may have just appeared or vanished.
void PVMenuStateProfileManager::ShowConfirmation(int visible)
{
    WGCursor::getsingleton()->SetCurrentState(E_STANDARD, 0);
    // The casts give the list one element type, as it mixes images, a label and buttons. A widget
    // added to the question has to be listed here too, or it would stay hidden.
    for (WGWidget* widget :
         {static_cast<WGWidget*>(m_pDeleteBackground), static_cast<WGWidget*>(m_pExclamationMark),
          static_cast<WGWidget*>(m_pDeleteConfirmationTextBackground),
          static_cast<WGWidget*>(m_pDeleteConfirmationTextLabel), static_cast<WGWidget*>(m_pDeleteYesButton),
          static_cast<WGWidget*>(m_pDeleteNoButton)})
        widget->SetVisible(visible);
}

void PVMenuStateProfileManager::DeleteCurrentProfile()
{
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    // The language is copied out first, because after DeleteProfile the old profile can no longer
    // be asked for it.
    const WGApp::eLanguage language = profiles->GetCurrentProfile()->GetLanguage();
    profiles->DeleteProfile(profiles->GetCurrentProfile()->GetID());
    // Another profile must be made current before the next GetCurrentProfile call, which would
    // otherwise still refer to the deleted one.
    profiles->SetCurrentProfile(MENU_DEFAULT_PROFILE);
    // The default profile takes over the language, and the texts are set to match, so the menus go
    // on in the language the player was using.
    profiles->GetCurrentProfile()->SetLanguage(language);
    WGSubTitle::getsingleton()->SetLanguage(WGApp::g_sLanguageAvailable[language]);
    ShowConfirmation(0);
}

int PVMenuStateProfileManager::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(manager_state(state), new PVMenuStateBeginChoice());
    return 1;
}

int PVMenuStateProfileManager::OnDataProfileButtonCallBack(WGWidget* widget, WGEventType event,
                                                           WGInput::eButtons button, void* state)
{
    // The row's icon goes along with the event; the screen changes when the helper reports a
    // press.
    if (profilelist_pressed(widget, event, button, manager_state(state)->m_pDataImage))
        menu_changestate(manager_state(state), new PVMenuStateProfileManagerData());
    return 1;
}

// The profile slots lead on from here once they are built.
int PVMenuStateProfileManager::OnChangeProfileButtonCallBack(WGWidget* widget, WGEventType event,
                                                             WGInput::eButtons button, void* state)
{
    if (profilelist_pressed(widget, event, button, manager_state(state)->m_pChangeImage))
        menu_changestate(manager_state(state), new PVMenuStateCreateProfil());
    return 1;
}

int PVMenuStateProfileManager::OnDeleteProfileButtonCallBack(WGWidget* widget, WGEventType event,
                                                             WGInput::eButtons button, void* state)
{
    // Nothing is deleted yet: the press brings up the question, and the profile stays untouched
    // until Yes.
    if (profilelist_pressed(widget, event, button, manager_state(state)->m_pDeleteImage))
        manager_state(state)->ShowConfirmation(1);
    return 1;
}

int PVMenuStateProfileManager::OnDeleteNoButtonCallBack(WGWidget*, WGEventType event, WGInput::eButtons button,
                                                        void* state)
{
    // Tests the raw event and button instead of using menu_buttonevent. Closing the question is
    // all that No does, so the player remains on this screen with the profile intact.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A) manager_state(state)->ShowConfirmation(0);
    return 1;
}

// After the deletion the profile slots lead on from here once they are built.
int PVMenuStateProfileManager::OnDeleteYesButtonCallBack(WGWidget*, WGEventType event, WGInput::eButtons button,
                                                         void* state)
{
    // Guards the deletion: hover events, releases and other buttons end here without touching the
    // profile.
    if (event != E_EVENT_BUTTON_JUST_PRESSED || button != WGInput::BUTTON_A) return 1;
    // Deleting comes before the change of state because it still hides widgets of this screen. The
    // next screen then opens with the default profile as the current one.
    manager_state(state)->DeleteCurrentProfile();
    menu_changestate(manager_state(state), new PVMenuStateCreateProfil());
    return 1;
}
