#include "game/menus/PVMenuStateSports.h"

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuWizard.h"

namespace {

constexpr const char* SPORTS_FILE = "PVMenuStateSports.h";
constexpr const char* SPORTS_NAMES[PVMenuStateSports::ANSWERS] = {"SportsButton1", "SportsButton2", "SportsButton3",
                                                                  "SportsButton4", "SportsButton5"};
constexpr const char* SPORTS_TEXTS[PVMenuStateSports::ANSWERS] = {"SPORTS2", "SPORTS3", "SPORTS4", "SPORTS5",
                                                                  "SPORTS6"};
const WGWidgetCallBack SPORTS_CALLBACKS[PVMenuStateSports::ANSWERS] = {
    PVMenuStateSports::OnSports1ButtonCallBack, PVMenuStateSports::OnSports2ButtonCallBack,
    PVMenuStateSports::OnSports3ButtonCallBack, PVMenuStateSports::OnSports4ButtonCallBack,
    PVMenuStateSports::OnSports5ButtonCallBack};

} // namespace

void PVMenuStateSports::CreateButtons()
{
    WGButtonDesc back =
        wizard_smalldesc("ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC1", true, "SmallButtonFocused");
    back.sDisabledSpriteName.copy("SmallButtonUnfocused");
    m_pReturnButton =
        menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", SPORTS_FILE, __LINE__);
    for (int answer = 0; answer < ANSWERS; ++answer) {
        WGButtonDesc desc = menu_buttondesc(MENU_LOOK_LONG, {SPORTS_NAMES[answer], 13.0f, wizard_columny(0), 0, 0, 0},
                                            SPORTS_TEXTS[answer]);
        desc.eAlign = E_CENTER_LEFT;
        desc.eAlignment = ALIGN_LEFT;
        m_pSportsButtons[answer] =
            menu_addbutton(this, &desc, SPORTS_CALLBACKS[answer], this, "profile button", SPORTS_FILE, __LINE__);
    }
}

void PVMenuStateSports::CreateLogos() { m_pTitleLabel = wizard_addtitle(this, "SETNAME1", SPORTS_FILE); }

void PVMenuStateSports::InitState()
{
    wizard_createscreen(this, "MenuSportsScreen");
    InitMove();
    wizard_showhint(this, "SPORTS1");
}

void PVMenuStateSports::InitMove() { wizard_unfold(this, m_pReturnButton, m_pSportsButtons); }

void PVMenuStateSports::UpdateState() { wizard_cascade(this, m_iUnfoldStep3Started, m_iUnfoldStep4Started); }

int PVMenuStateSports::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(static_cast<PVMenuStateSports*>(state), new PVMenuStateChooseAvatar());
    return 1;
}

int PVMenuStateSports::Answer(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                              uint8_t answer)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVProfileManager::getsingleton()->GetCurrentProfile()->SetAnswer(0, answer);
    menu_changestate(static_cast<PVMenuStateSports*>(state), new PVMenuStateSuggestion());
    return 1;
}

int PVMenuStateSports::OnSports1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    return Answer(widget, event, button, state, 1);
}

int PVMenuStateSports::OnSports2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    return Answer(widget, event, button, state, 2);
}

int PVMenuStateSports::OnSports3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    return Answer(widget, event, button, state, 3);
}

int PVMenuStateSports::OnSports4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    return Answer(widget, event, button, state, 4);
}

int PVMenuStateSports::OnSports5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    return Answer(widget, event, button, state, 5);
}
