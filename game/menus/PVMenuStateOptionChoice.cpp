/*
 * Puts up the options menu and sends the player on to another screen. InitState has the shared
 * helper create the screen and then slides Back in, so m_pBackButton has to exist by that time.
 * The buttons carry this object as their state pointer; on a press of A the static callbacks cast
 * it back and hand a newly made screen to menu_changestate. Four of them do so through one
 * template, while Back first prepares a save screen and raises a flag in the profile manager.
 */
#include "game/menus/PVMenuStateOptionChoice.h"

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateCredits.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuStateOptionCamera.h"
#include "game/menus/PVMenuStateOptionControls.h"
#include "game/menus/PVMenuStateOptionLanguage.h"

namespace {

constexpr const char* OPTIONS_FILE = "PVMenuStateOptionChoice.h";

WGButton* options_addbutton(PVMenuStateOptionChoice* state, const tmenuplace& place, const char* textId,
                            WGWidgetCallBack callback, const char* words)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_LONG, place, textId);
    // The font size replaces the one of the long look, so it is set before the button is made from
    // the descriptor.
    desc.vFontSize = kq_vector2d(11.0f, 14.0f);
    return menu_addbutton(state, &desc, callback, state, words, OPTIONS_FILE, __LINE__);
}

// The option buttons' protocol: on a press of A the state given becomes current.
template <class Next>
int options_open(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state)
{
    // The next screen is allocated on the press alone; other events create nothing. The pointer
    // went in as a PVMenuStateOptionChoice* and must be cast back to that very type: with two base
    // classes, a cast straight from void* to PVState or PVMenuScreen could give a wrong address.
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(static_cast<PVMenuStateOptionChoice*>(state), new Next());
    return 1;
}

} // namespace

void PVMenuStateOptionChoice::CreateButtons()
{
    // The order of creation is not the order of the rows: by y they run controls 95, camera 125,
    // language 155, credits 185, so a new row keeps the step of 30.
    m_pLanguageButton = options_addbutton(this, {"LanguageButton", 13, 155, 0, 230.2f, 17}, "OPTIONS5",
                                          OnLanguageButtonCallBack, "language button");
    m_pControlsButton = options_addbutton(this, {"ControlsButton", 13, 95, 0, 230.2f, 17}, "OPTIONS10",
                                          OnControlsButtonCallBack, "controls button");
    m_pCameraButton = options_addbutton(this, {"CameraButton", 13, 125, 0, 230.2f, 17}, "OPTIONS9",
                                        OnCameraButtonCallBack, "camera button");
    m_pCreditsButton = options_addbutton(this, {"CreditsButton", 13, 185, 0, 230.2f, 17}, "OPTIONS6",
                                         OnCreditsButtonCallBack, "credits button");
    m_pBackButton = menu_addbackbutton(this, OnBackButtonCallBack, this, OPTIONS_FILE, __LINE__);
}

void PVMenuStateOptionChoice::CreateLogos()
{
    m_pTitleLabel = menu_addtitle(this, "TitleLabel", "OPTIONS1", OPTIONS_FILE, __LINE__);
    const tmenuinfobar bar = menu_addinfobar(this, "InfoBarLabel", "OPTIONS8", OPTIONS_FILE, __LINE__);
    m_pInfoBarLabel = bar.label;
    m_pInfoBarBackground = bar.background;
    m_pMyLittleI = bar.icon;
}

void PVMenuStateOptionChoice::InitState()
{
    menu_createscreen(this, "MenuOptionChoiceScreen");
    menu_slidein(this, m_pBackButton, MENU_BACK_FROM, MENU_BACK_TO)->Start();
}

int PVMenuStateOptionChoice::OnControlsButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    return options_open<PVMenuStateOptionControls>(widget, event, button, state);
}

int PVMenuStateOptionChoice::OnCameraButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    return options_open<PVMenuStateOptionCamera>(widget, event, button, state);
}

int PVMenuStateOptionChoice::OnLanguageButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    return options_open<PVMenuStateOptionLanguage>(widget, event, button, state);
}

int PVMenuStateOptionChoice::OnCreditsButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                     void* state)
{
    return options_open<PVMenuStateCredits>(widget, event, button, state);
}

// Leaving the options always saves: the save screen then clears the flag and opens the main menu.
int PVMenuStateOptionChoice::OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    // Leaving early here keeps other events from allocating a save screen or raising the main menu
    // flag.
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    auto* memory = new PVMenuStateMemory();
    // Both fields are filled in before the screen is handed to menu_changestate, so it never
    // starts with its defaults.
    memory->m_eLoadSaveType = LOADSAVE_UPDATE_PROFILE;
    memory->m_iMustSave = 1;
    PVProfileManager::getsingleton()->SetToMainMenu(1);
    menu_changestate(static_cast<PVMenuStateOptionChoice*>(state), memory);
    return 1;
}
