// The wizard's screen on which the player picks a training goal by hand: the five goals unfold in
// a column; the one pressed becomes the profile's goal and the summary follows.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateChooseGoal : public PVState, public PVMenuScreen {
public:
    static constexpr int GOALS = 5;

    WGButton* m_pReturnButton = nullptr;
    // GOAL_LOOSE_WEIGHT to GOAL_RELAX.
    WGButton* m_pGoalButtons[GOALS] = {};
    int m_iUnfoldStep3Started = 0;
    int m_iUnfoldStep4Started = 0;
    WGLabel* m_pTitleLabel = nullptr;

    PVMenuStateChooseGoal() = default;
    ~PVMenuStateChooseGoal() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override;
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseGoal5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // On a press of A the goal is stored and the summary follows.
    static int Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, eGoalType goal);
};
