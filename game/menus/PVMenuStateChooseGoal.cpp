/*
 * Describes the goal screen as one table of data and hands it to the shared answer column, which
 * shows the rows. Each button's callback supplies its own goal to Choose, which stores it in the
 * current profile and replaces this state with the summary. A row's text comes from its index and
 * its stored goal from its callback, so the two must be kept in the same order.
 */
#include "game/menus/PVMenuStateChooseGoal.h"

#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuStateSummaryProfile.h"

namespace {

// Every button shows its focused sprite also when activated and when disabled.
void goal_style(WGButtonDesc* desc)
{
    desc->sActivatedSpriteName.copy("LongButtonFocused");
    desc->sDisabledSpriteName.copy("LongButtonFocused");
}

// The lambda casts the row index straight to eGoalType, so row 0 must be the goal that the first
// callback stores, row 1 the second, and so on.
const PVMenuAnswerColumn::tcolumn GOAL_COLUMN = {
    "MenuAimScreen",
    "CHOICEOBJECT1",
    "PVMenuStateChooseGoal.h",
    "SmallButtonFocused",
    {"GoalButton1", "GoalButton2", "GoalButton3", "GoalButton4", "GoalButton5"},
    [](int row) { return PVIDGeterLOL::getsingleton()->GetIDFromGoal(static_cast<eGoalType>(row)); },
    goal_style,
    {PVMenuStateChooseGoal::OnChooseGoal1ButtonCallBack, PVMenuStateChooseGoal::OnChooseGoal2ButtonCallBack,
     PVMenuStateChooseGoal::OnChooseGoal3ButtonCallBack, PVMenuStateChooseGoal::OnChooseGoal4ButtonCallBack,
     PVMenuStateChooseGoal::OnChooseGoal5ButtonCallBack},
    []() -> PVState* { return new PVMenuStateSuggestion(); },
};

} // namespace

// The base is constructed before m_pGoalButtons gets its null initializer. The array's address is
// already valid here, but buttons stored through it during the base constructor would be reset to
// null afterwards.
PVMenuStateChooseGoal::PVMenuStateChooseGoal() : PVMenuAnswerColumn(GOAL_COLUMN, m_pGoalButtons) {}

int PVMenuStateChooseGoal::Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                                  eGoalType goal)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    // Stored before the summary state is constructed, so the profile already holds the new goal by
    // then.
    PVProfileManager::getsingleton()->GetCurrentProfile()->SetGoalType(goal);
    menu_changestate(columnof(state), new PVMenuStateSummaryProfile());
    return 1;
}

int PVMenuStateChooseGoal::OnChooseGoal1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_LOOSE_WEIGHT);
}

int PVMenuStateChooseGoal::OnChooseGoal2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_KEEP_FIT);
}

int PVMenuStateChooseGoal::OnChooseGoal3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_TONE_UP);
}

int PVMenuStateChooseGoal::OnChooseGoal4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_DEVELOP_MUSCLES);
}

int PVMenuStateChooseGoal::OnChooseGoal5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_RELAX);
}
