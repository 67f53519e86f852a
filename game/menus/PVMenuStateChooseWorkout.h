// The form of one workout block: its exercise type, its level and, for strength work, the muscle
// group, as three radio groups, with a button that fills the form from the player's profile.
// Validating writes the block into the session's current slot and opens the planner.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVMenuStateChooseWorkout : public PVState, public PVMenuScreen {
public:
    static constexpr int TYPE_COUNT = 2; // strength and cardio

    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pValidateButton = nullptr;
    WGButton* m_pRecommendButton = nullptr;
    WGButton* m_pTypeButtons[TYPE_COUNT] = {};
    WGButton* m_pLevelButtons[LEVEL_COUNT] = {};
    // By muscle group, which is not the order on screen.
    WGButton* m_pMuscleButtons[MUSCLE_GROUP_COUNT] = {};
    PVFourCorneredMenuBox* m_pTypeBackGround = nullptr;
    PVFourCorneredMenuBox* m_pLevelBackGround = nullptr;
    PVFourCorneredMenuBox* m_pMuscleBackGround = nullptr;
    WGLabel* m_pTypeLabel = nullptr;
    WGLabel* m_pLevelLabel = nullptr;
    WGLabel* m_pMuscleLabel = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    eLevel m_eLevel = LEVEL_NEWB;
    eMuscleGroup m_eMuscleGroup = MUSCLE_GROUP_SHOULDERS;
    eExerciseType m_eExerciseType = EXERCISE_TYPE_RENFO;

    // The block being modified, else the default player's zeros, else the profile's recommendation.
    PVMenuStateChooseWorkout();
    ~PVMenuStateChooseWorkout() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override {}
    // The muscle group is chosen for strength work only: greyed out and disabled for cardio.
    void SetAllMuscleButtonActivity();

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRecommendButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRadioTypeButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRadioLevelButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnRadioMuscleButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);

private:
    void TakeRecommendation();
    // The chosen type and level selected, and the chosen muscle group unless the block is cardio.
    void SelectChoice();
};
