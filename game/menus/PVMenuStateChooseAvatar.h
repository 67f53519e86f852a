// The wizard's avatar screen: the player picks one of three skins and one of six kits for the 3D
// character of the avatar's sex (chosen earlier). The camera glides to a close-up of the character
// when a skin is chosen and back to the full figure when a kit is, every button taking clicks
// meanwhile; Validate stores the three.
#pragma once

#include <cstdint>

#include "engine/core/kq_vector.h"
#include "framework/wg_button.h"
#include "framework/wg_checkboxv2.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVTrainee;

class PVMenuStateChooseAvatar : public PVState, public PVMenuScreen {
public:
    static constexpr int KITS = 6;

    // A place of the camera and its angles (x, y, z; 8192 a turn).
    struct tcamera {
        kq_vector3d position;
        kq_vector3d angles;
    };
    // The full figure, on entering and after a kit; after a skin, the close-up of the avatar's sex:
    // the figure still whole, as large as the room right of the frames and above the buttons lets
    // it stand.
    static const tcamera FULL_FIGURE, CLOSE_UP_MALE, CLOSE_UP_FEMALE;

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGCheckBoxV2* m_pWhiteSkinButton = nullptr;
    WGImage* m_pWhiteSkinColorBackground = nullptr;
    WGCheckBoxV2* m_pYellowSkinButton = nullptr;
    WGImage* m_pYellowSkinColorBackground = nullptr;
    WGCheckBoxV2* m_pBlackSkinButton = nullptr;
    WGImage* m_pBlackSkinColorBackground = nullptr;
    // Kits 1 to 6.
    WGCheckBoxV2* m_pKitButtons[KITS] = {};
    // The chosen kit's backing is tinted.
    WGImage* m_pKitImages[KITS] = {};
    WGImage* m_pMaleSexImage = nullptr;
    WGImage* m_pFemaleSexImage = nullptr;
    PVFourCorneredMenuBox* m_pSexBox = nullptr;
    PVFourCorneredMenuBox* m_pOutfitBox = nullptr;
    PVFourCorneredMenuBox* m_pSkinBox = nullptr;
    WGLabel* m_pGenderLabel = nullptr;
    WGLabel* m_pOutfitLabel = nullptr;
    WGLabel* m_pSkinLabel = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    // 0 to 6; 0: no kit box checked.
    uint8_t m_iKit = 0;
    eSex m_eSex = SEX_MALE;
    eSkin m_eSkin = SKIN_EUROPEAN;
    // The menu's trainee shown now, not owned.
    PVTrainee* m_pTrainee = nullptr;
    kq_vector3d m_v3CamPosTarget = kq_vector3d(0.0f, 0.0f, 0.0f);
    kq_vector3d m_v3CamOrientTarget = kq_vector3d(0.0f, 0.0f, 0.0f);
    kq_vector3d m_v3CamOrientOld = kq_vector3d(0.0f, 0.0f, 0.0f);
    kq_vector3d m_v3CamPosMove = kq_vector3d(0.0f, 0.0f, 0.0f);
    kq_vector3d m_v3CamOrientMove = kq_vector3d(0.0f, 0.0f, 0.0f);
    // Glide progress, 0 to just above 1.
    float m_fPercentMove = 0.0f;
    // The trainee is shown once this passes 1.
    float m_fTraineeShowDelay = 0.0f;
    uint8_t m_bCameraMoving = 0;

    PVMenuStateChooseAvatar() = default;
    ~PVMenuStateChooseAvatar() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override;

    void SelectSkinColor(eSkin skin);
    void SelectSex(eSex sex);
    void SelectKit(uint8_t kit);
    void UpdateModel();

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnWhiteSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnBlackSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnYellowSkinButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnKit6ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    void SetCameraTarget(kq_vector3d position, kq_vector3d angles);
    void StartGlide();
    // Hides the six trainees of the running menu.
    static void HideTrainees();
    enum eChoice { CHOICE_SKIN, CHOICE_KIT };
    // The choice of a press of A, then a glide from wherever the camera is to the choice's view;
    // the box pressed ends checked.
    static int Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, eChoice choice,
                      int value);
};
