/*
 * Turns a press on one of five answer buttons into a number stored in the current profile, then
 * opens the goal suggestion. SPORTS_COLUMN gives the base class the texts, style and callbacks;
 * each callback adds its own number and passes the event to Answer. The store must come before the
 * change of state, because the suggestion screen calculates its goal from the profile.
 */
#include "game/menus/PVMenuStateSports.h"

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateSuggestion.h"

namespace {

constexpr const char* SPORTS_TEXTS[PVMenuStateSports::ANSWERS] = {"SPORTS2", "SPORTS3", "SPORTS4", "SPORTS5",
                                                                  "SPORTS6"};

void sports_style(WGButtonDesc* desc)
{
    desc->eAlign = E_CENTER_LEFT;
    desc->eAlignment = ALIGN_LEFT;
}

// Names, texts and callbacks are matched by position, so they must be reordered together: row 2 is
// SportsButton3, shows SPORTS4 and stores answer 3.
const PVMenuAnswerColumn::tcolumn SPORTS_COLUMN = {
    "MenuSportsScreen",
    "SPORTS1",
    "PVMenuStateSports.h",
    "SmallButtonUnfocused",
    {"SportsButton1", "SportsButton2", "SportsButton3", "SportsButton4", "SportsButton5"},
    [](int row) { return SPORTS_TEXTS[row]; },
    sports_style,
    {PVMenuStateSports::OnSports1ButtonCallBack, PVMenuStateSports::OnSports2ButtonCallBack,
     PVMenuStateSports::OnSports3ButtonCallBack, PVMenuStateSports::OnSports4ButtonCallBack,
     PVMenuStateSports::OnSports5ButtonCallBack},
    []() -> PVState* { return new PVMenuStateChooseAvatar(); },
};

} // namespace

// The base constructor runs before the array's own initialiser, which then sets the pointers to
// null. The base can therefore only take the array's address here; buttons written during its
// construction would be lost.
PVMenuStateSports::PVMenuStateSports() : PVMenuAnswerColumn(SPORTS_COLUMN, m_pSportsButtons) {}

int PVMenuStateSports::Answer(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                              uint8_t answer)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVProfileManager::getsingleton()->GetCurrentProfile()->SetAnswer(0, answer);
    menu_changestate(columnof(state), new PVMenuStateSuggestion());
    return 1;
}

// The callback signature has no room for a row number, so each button has its own function passing
// a constant, one more than its row index.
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
