// The wizard's screen that recommends a training goal: on entering the goal is computed from the
// profile's body-mass index and fitness level and stored; the coach presents it. Validate keeps
// it, Modify lets the player pick another.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateSuggestion : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pModifyButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pSuggestionLabel = nullptr;
    WGLabel* m_pMainTextLabel = nullptr;

    PVMenuStateSuggestion() = default;
    ~PVMenuStateSuggestion() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override;

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnModifyButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
};
