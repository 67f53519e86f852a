// The workout being planned, as three rows for the session's three block slots: each planned
// block with its type, muscle group, level and length, a Modify and a Delete button; the first
// empty row offers "Add a sequence". The plan itself lives in the session manager.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateChooseWorkoutManager : public PVState, public PVMenuScreen {
public:
    static constexpr int ROW_COUNT = 3;

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGButton* m_pModifyButton[ROW_COUNT] = {};
    WGButton* m_pDeleteButton[ROW_COUNT] = {};
    WGButton* m_pAddWorkoutButton[ROW_COUNT] = {};
    PVFourCorneredMenuBox* m_pWorkout1BackGround = nullptr; // row 1
    PVFourCorneredMenuBox* m_pWorkout2BackGround = nullptr; // row 3
    PVFourCorneredMenuBox* m_pWorkout3BackGround = nullptr; // row 2
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pTypeLabel[ROW_COUNT] = {};
    WGLabel* m_pMuscleLabel[ROW_COUNT] = {};
    WGLabel* m_pLevelLabel[ROW_COUNT] = {};
    WGLabel* m_pTimerSequence[ROW_COUNT] = {};
    WGLabel* m_pMinuteLabel[ROW_COUNT] = {};

    PVMenuStateChooseWorkoutManager() = default;
    ~PVMenuStateChooseWorkoutManager() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // The rows show the session's blocks; only the first empty row offers Add.
    void UpdateGUIWithWorkout();

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnModifyButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnDeleteButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnAddWorkoutButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                          void* state);

private:
    void ShowBlock(int row);
    void ShowEmpty(int row);
};
