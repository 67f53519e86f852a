// The profile wizard's body measures: a height slider (80 to 240 cm) and a weight slider (40 to
// 150 kg), each with + and - and a printed scale; Validate writes both into the current profile.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

// Keeps the two measures as whole numbers beside the widgets that show them, with one parallel set
// of members for the weight and one for the height. Input arrives through static callbacks, which
// have no object of their own and work on the one passed as state.
class PVMenuStateSetIMC : public PVState, public PVMenuScreen {
public:
    // Whole kilograms. The range spans 110 units, so 95 is its midpoint.
    static constexpr int WEIGHT_MIN = 40;
    static constexpr int WEIGHT_MAX = 150;
    // Whole centimetres, whereas PVMenuStateSetName resets a profile's height to 1.7f: 170 here
    // corresponds to 1.7 there, so the two scales must not be mixed.
    static constexpr int HEIGHT_MIN = 80;
    static constexpr int HEIGHT_MAX = 240;
    // Counted in 16-bit units with the terminator included, so a text has at most 19 units.
    static constexpr int TEXT_UNITS = 20;
    static constexpr int WEIGHT_SCALE_LABELS = 6;
    static constexpr int HEIGHT_SCALE_LABELS = 5;

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGImage* m_pWeightSliderBackground = nullptr;
    WGButton* m_pWeightSlider = nullptr;
    WGButton* m_pWeightSliderPlus = nullptr;
    WGButton* m_pWeightSliderMinus = nullptr;
    // The initial 0 lies below WEIGHT_MIN, so it is not yet a measure within the slider's range.
    int m_iWeight = 0;
    // The knobs' texts: their labels keep pointers to them.
    uint16_t m_sWeightText[TEXT_UNITS] = {};
    unsigned char m_bWeightSliderHeld = 0;
    WGLabel* m_pHeightCaption = nullptr;
    WGLabel* m_pWeightCaption = nullptr;
    WGLabel* m_pWeightScaleLabels[WEIGHT_SCALE_LABELS] = {};
    WGLabel* m_pHeightScaleLabels[HEIGHT_SCALE_LABELS] = {};
    WGImage* m_pHeightSliderBackground = nullptr;
    WGButton* m_pHeightSlider = nullptr;
    WGButton* m_pHeightSliderPlus = nullptr;
    WGButton* m_pHeightSliderMinus = nullptr;
    int m_iHeight = 0;
    uint16_t m_sHeightText[TEXT_UNITS] = {};
    unsigned char m_bHeightSliderHeld = 0;

    PVMenuStateSetIMC() = default;
    // Nothing is deleted through the raw widget pointers here.
    ~PVMenuStateSetIMC() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override {}
    void SetHeightSliderValue(int height);
    void SetWeightSliderValue(int weight);

    // With two base classes, state must be made from a PVMenuStateSetIMC pointer: a void* made
    // from a PVMenuScreen pointer may hold another address and cannot be cast back directly.
    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnWeightSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnHeightSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnWeightSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnWeightSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);
    static int OnHeightSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnHeightSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);
};
