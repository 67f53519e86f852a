// The current profile's workout history: eight rows of date, minutes, type and muscle group under
// the profile's goal, shaded by calendar week, with a sort arrow that reverses the rows and two
// arrows that scroll the table by one entry.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateHistory : public PVState, public PVMenuScreen {
public:
    static constexpr int NB_ROWS = 8;
    // Any int in decimal with its sign and terminator; a date in 100 bytes.
    static constexpr int LENGTH_UNITS = 12;
    static constexpr int DATE_UNITS = 50;

    int m_iFirstHistory = 0;
    // 0: the first entry shown on the top row; 1: on the lowest filled row.
    int m_iOrder = 0;
    WGButton* m_pReturnButton = nullptr;
    PVFourCorneredMenuBox* m_pHistoryBackGround = nullptr;
    PVFourCorneredMenuBox* m_pObjectiveBackGround = nullptr;
    WGLabel* m_pObjectiveLabel = nullptr;
    WGLabel* m_pGoalField = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pDateLabel = nullptr;
    WGLabel* m_pLengthLabel = nullptr;
    WGLabel* m_pTypeLabel = nullptr;
    WGLabel* m_pMuscleGroupLabel = nullptr;
    WGImage* m_pDateBackgrounds[NB_ROWS] = {};
    WGImage* m_pLengthBackgrounds[NB_ROWS] = {};
    WGImage* m_pTypeBackgrounds[NB_ROWS] = {};
    WGImage* m_pMuscleGroupBackgrounds[NB_ROWS] = {};
    WGLabel* m_pDateText[NB_ROWS] = {};
    WGLabel* m_pLengthText[NB_ROWS] = {};
    WGLabel* m_pMinText[NB_ROWS] = {};
    WGLabel* m_pTypeText[NB_ROWS] = {};
    WGLabel* m_pMuscleText[NB_ROWS] = {};
    WGButton* m_pSortArrow = nullptr;
    WGButton* m_pNextArrow = nullptr;
    WGButton* m_pPreviousArrow = nullptr;
    // The rows' texts, which the labels point to while the state lives.
    uint16_t m_TabLength[NB_ROWS][LENGTH_UNITS] = {};
    uint16_t m_TabDate[NB_ROWS][DATE_UNITS] = {};

    PVMenuStateHistory() = default;
    ~PVMenuStateHistory() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // The table from the current profile.
    void RefreshLabels();
    // The profile's entries as the table uses them: a damaged count is kept within 0..200.
    static int HistoryCount();
    // One entry down the shown list (1) or up (-1), when there is one.
    void Scroll(int towardsBelow);

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnSortArrowButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnNextButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnPreviousButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    void FillRow(int row, int entry);
    void ShadeRow(int row, bool blue);
};
