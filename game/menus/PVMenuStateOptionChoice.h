// The options menu: controls, camera, languages and credits, each on its own screen that comes back
// here, and Back, which saves the profiles (the language and camera live in the current one) on
// the way to the main menu.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateOptionChoice : public PVState, public PVMenuScreen {
public:
    WGButton* m_pControlsButton = nullptr;
    WGButton* m_pCameraButton = nullptr;
    WGButton* m_pLanguageButton = nullptr;
    WGButton* m_pCreditsButton = nullptr;
    WGButton* m_pBackButton = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    // The screen's own info bar, always shown; the base's hidden one keeps the same names.
    WGLabel* m_pInfoBarLabel = nullptr;
    WGImage* m_pInfoBarBackground = nullptr;
    WGImage* m_pMyLittleI = nullptr;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}

    static int OnControlsButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnCameraButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnLanguageButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnCreditsButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
};
