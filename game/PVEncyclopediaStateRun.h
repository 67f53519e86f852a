// The encyclopedia's browsing screen: a type button (strength or cardio) and a muscle group
// button choose the category; arrows, or a click on the name, step through its exercises; the
// description shows in one or two pages. Each category keeps the exercise last seen in it.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVEncyclopedia.h"
#include "game/PVGameTypes.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"

class PVExercise;
class PVFourCorneredMenuBox;

class PVEncyclopediaStateRun : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    // Previous (0) and next (1) exercise.
    WGButton* m_pExerciseButton[2] = {};
    WGButton* m_pTypeButtonWithText = nullptr;
    WGButton* m_pMuscleButtonWithText = nullptr;
    PVFourCorneredMenuBox* m_pChoiceBackGround = nullptr;
    PVFourCorneredMenuBox* m_pDescriptionBackGround = nullptr;
    // By category, the index of the shown exercise among that category's exercises.
    uint32_t m_iTabCursor[ENC_COUNT] = {};
    eCategoryEncyclopedia m_eCurrentCategory = ENC_MUSCLE_GROUP_SHOULDERS;
    WGLabel* m_pTypeLabel = nullptr;
    WGLabel* m_pMuscleLabel = nullptr;
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pDescriptionLabel = nullptr;
    WGImage* m_pDescriptionImage = nullptr;
    WGLabel* m_pDescriptionText = nullptr;
    WGLabel* m_pExerciseName = nullptr;
    // Invisible, over the name: acts as "next".
    WGButton* m_pExerciseTextButton = nullptr;
    eMuscleGroup m_eMuscle = MUSCLE_GROUP_SHOULDERS;
    eExerciseType m_eType = EXERCISE_TYPE_RENFO;
    PVExercise* m_pLastExercise = nullptr;
    // Null before the first exercise is shown.
    PVExercise* m_pCurrentExercise = nullptr;
    WGButton* m_pButtonPage1 = nullptr;
    WGButton* m_pButtonPage2 = nullptr;
    WGLabel* m_pPageLabel = nullptr;

    PVEncyclopediaStateRun() = default;
    ~PVEncyclopediaStateRun() override = default;

    void InitState() override;
    void UpdateState() override {}
    void EndState() override;
    void CreateButtons() override;
    void CreateLogos() override;

    // The category of the current type and muscle group.
    void RefreshCurrentCursor();
    // Shows the exercise at the category's cursor, the next one, or the previous one; a category
    // without any exercise throws PVException.
    void RefreshExercise() { ShowExercise(0); }
    void SetExercisePP() { ShowExercise(1); }
    void SetExerciseMM() { ShowExercise(-1); }

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnExerciseLeftButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnExerciseRightButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnTypeRightButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnMuscleRightButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnPage1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnPage2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);

private:
    PVEncyclopedia* Encyclopedia() const { return static_cast<PVEncyclopedia*>(m_pStateMachine); }
    // step: 0 keeps the cursor, 1 advances it, -1 steps it back, both wrapping.
    void ShowExercise(int step);
    void PlayExerciseCycle(PVExercise* previous);
    // The description's page 1 or 2 of a two-part description; the arrows then lead to the other.
    void ShowPage(int page);
    void ShowDescription(const char* id);
    // The type or muscle button's new choice shown: its text, then the category's exercise.
    void ShowChoice(WGButton* button, const char* id);
    // A choice button under the pointer or not: larger blue text, or back to its rest look.
    static void ChoiceButtonLook(WGButton* button, int hovered);
    // An exercise arrow under the pointer or not: the name turns green, the arrow grows.
    void ArrowLook(WGButton* button, int hovered, int scaled);
    static void Focus(WGWidget* widget);
};
