// The wizard's question about the player's sporting past: five answers unfolding in a column; the
// answer pressed becomes the profile's answer to question 0, from which its fitness level follows.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateSports : public PVState, public PVMenuScreen {
public:
    static constexpr int ANSWERS = 5;

    WGButton* m_pReturnButton = nullptr;
    // Answers 1 to 5.
    WGButton* m_pSportsButtons[ANSWERS] = {};
    int m_iUnfoldStep3Started = 0;
    int m_iUnfoldStep4Started = 0;
    WGLabel* m_pTitleLabel = nullptr;

    PVMenuStateSports() = default;
    ~PVMenuStateSports() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override;
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSports5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // On a press of A the answer is stored and the goal suggestion follows.
    static int Answer(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, uint8_t answer);
};
