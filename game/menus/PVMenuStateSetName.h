// The profile wizard's name entry: an on-screen keyboard of 46 keys writes a name of at most nine
// characters; Validate stores it and goes on to the sex and age, Back returns to the slots.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateSetName : public PVState, public PVMenuScreen {
public:
    static constexpr int COLUMNS = 12;
    static constexpr int ROWS = 4;
    static constexpr int NAME_UNITS = 10;
    static constexpr int NAME_CHARACTERS = NAME_UNITS - 1;

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    PVFourCorneredMenuBox* m_pKeyboardBackground = nullptr;
    PVFourCorneredMenuBox* m_pNameBackground = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pNameLabel = nullptr;
    WGLabel* m_pNameField = nullptr;
    uint8_t m_bUpperCase = 0;
    uint16_t m_sName[NAME_UNITS] = {};
    // Column, then row; null where a cell has no key.
    WGButton* m_pKeyboardButtons[COLUMNS][ROWS] = {};
    uint16_t m_sLetters[COLUMNS][ROWS][2] = {};
    int m_bKeyboardButtonScaled = 0;
    // The letter keys' texts after a change of case, living as long as the keys show them.
    uint16_t m_sCasedLetters[COLUMNS][ROWS][2] = {};
    uint16_t m_sShiftText[3] = {'A', 'a', 0};

    PVMenuStateSetName() = default;
    ~PVMenuStateSetName() override;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    void CreateKeyboardButtons();
    void InitLetterArray();
    void KeyboardChangeCase();

    static int OnKeyboardButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    void Type(WGButton* key);
    void HighlightKey(WGButton* key);
    void UnhighlightKey(WGButton* key);
    // m_sName becomes the first characters of the name shown, at most nine; returns their count.
    int TakeName();
    void ShowName();
    void Validate();
    void Back();
};
