// The controls: a still picture of the remote from the side and from the front with its A and B
// buttons marked and explained, and the advice to hold it and imitate the coach. Back returns to
// the options menu.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateOptionControls : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pAButtonLabel = nullptr;
    WGLabel* m_pBButtonLabel = nullptr;
    WGLabel* m_pCommandLabel = nullptr;
    WGImage* m_pWiimoteSide = nullptr;
    WGImage* m_pWiimoteFront = nullptr;
    WGImage* m_pCircleLineStraight = nullptr;
    WGImage* m_pCircleLineInclined = nullptr;
    WGImage* m_pAButton = nullptr;
    WGImage* m_pBButton = nullptr;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
};
