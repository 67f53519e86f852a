// The wizard's screen on which the player picks a training goal by hand: the five goals unfold in
// a column; the one pressed becomes the profile's goal and the summary follows.
#pragma once

#include "game/PVGameTypes.h"
#include "game/menus/PVMenuAnswerColumn.h"

class PVMenuStateChooseGoal : public PVMenuAnswerColumn {
public:
    // GOAL_LOOSE_WEIGHT to GOAL_RELAX.
    WGButton* m_pGoalButtons[ANSWERS] = {};

    PVMenuStateChooseGoal();
    ~PVMenuStateChooseGoal() override = default;

    static int OnChooseGoal1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // On a press of A the goal is stored and the summary follows.
    static int Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, eGoalType goal);
};
