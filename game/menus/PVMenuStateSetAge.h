// The profile wizard's sex and age: two picture buttons for the sex and a slider with + and - for
// an age of 5 to 80 years; Validate writes them and goes on to the weight and height.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateSetAge : public PVState, public PVMenuScreen {
public:
    static constexpr int AGE_MIN = 5;
    static constexpr int AGE_MAX = 80;
    static constexpr int AGE_TEXT_UNITS = 20;
    static constexpr int SCALE_LABELS = 5;

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGButton* m_pSexMaleButton = nullptr;
    WGButton* m_pSexFemaleButton = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pGenderLabel = nullptr;
    WGLabel* m_pAgeLabel = nullptr;
    WGLabel* m_pAgeScaleLabels[SCALE_LABELS] = {};
    PVFourCorneredMenuBox* m_pSexBackGround = nullptr;
    WGImage* m_pAgeSliderBackground = nullptr;
    WGButton* m_pAgeSlider = nullptr;
    WGButton* m_pAgeSliderPlus = nullptr;
    WGButton* m_pAgeSliderMinus = nullptr;
    int m_iAge = 0;
    // The knob's text: the age, a space and the word for years; the label keeps a pointer to it.
    uint16_t m_sAgeText[AGE_TEXT_UNITS] = {};
    int m_bAgeSliderDragged = 0;
    eSex m_eSex = SEX_MALE;

    PVMenuStateSetAge() = default;
    ~PVMenuStateSetAge() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override {}
    void SelectSex(eSex sex);

    static int OnSexMaleButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSexFemaleButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    // Checks and keeps the age, then shows it on the knob placed at its year.
    void SetAge(int age);
    void ShowAge();
};
