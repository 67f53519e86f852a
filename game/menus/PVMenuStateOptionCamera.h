// The workout camera: nine points of view as pictures on a 3 by 3 grid, the chosen one shown without
// its white filter, and a switch between the automatic and the manual change of view. Each press
// writes the current profile at once; the workout reads it from there.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

constexpr int PV_CAMERA_POSITIONS = 9;

class PVMenuStateOptionCamera : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pPointOfViewButton = nullptr;
    // White filters over the pictures, by eCameraPosition.
    WGButton* m_pCameraButtons[PV_CAMERA_POSITIONS] = {};
    WGLabel* m_pTitleLabel = nullptr;
    // The screen's own info bar; the base's stays hidden.
    WGLabel* m_pInfoBarLabel = nullptr;
    WGImage* m_pPointOfViewImages[PV_CAMERA_POSITIONS] = {};
    WGImage* m_pInfoBarBackground = nullptr;
    WGImage* m_pMyLittleI = nullptr;
    // Mirrors the profile's automatic view change.
    uint8_t m_bAutoCameraEnabled = 1;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override {}
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnPointOfViewButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnCameraButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    void ShowAutoCamera(uint8_t enabled);
    // Every filter shown but the chosen one's; a position outside the grid hides none.
    void ShowChosen(int position);
    void ToggleAutoCamera();
    void Choose(WGWidget* filter);
};
