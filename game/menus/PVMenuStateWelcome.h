// The title screen of the menus: the logo, a greeting fading in after the buttons and bands have
// slid in, the coach greeting, and two ways on: a player profile of one's own, or straight to the
// main menu as the default player.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class WGEntity;

class PVMenuStateWelcome : public PVMenuScreen, public PVState {
public:
    WGButton* m_pProfileButton = nullptr;
    WGButton* m_pDemoButton = nullptr;
    WGImage* m_pLogo = nullptr;
    WGImage* m_pTopBackGroundCenter = nullptr;
    WGImage* m_pTopBackGroundSide1 = nullptr;
    WGImage* m_pTopBackGroundSide2 = nullptr;
    WGImage* m_pBottomBackGroundCenter = nullptr;
    WGImage* m_pBottomBackGroundSide1 = nullptr;
    WGImage* m_pBottomBackGroundSide2 = nullptr;
    WGLabel* m_pWelcomeLabel = nullptr;
    // 0 until the greeting's fade has been started.
    int m_bAnim1IsFinished = 0;

    PVMenuStateWelcome() = default;
    ~PVMenuStateWelcome() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override;
    void InitMove();

    static void EndAnimWelcomeCallBack(WGEntity* entity, char* name, void* state);
    static int OnProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnNoProfileButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // The coach stops greeting and the default profile takes the application's language.
    static void LeaveGreeting();
};
