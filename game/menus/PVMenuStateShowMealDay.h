// The meal plan screen of the profile management: one day of the current profile's plan, Next meal
// and Previous meal stepping through the plan's ten days without changing the profile's own day.
#pragma once

#include "framework/wg_button.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"
#include "game/menus/PVMealDayView.h"

class PVMenuStateShowMealDay : public PVState, public PVMenuScreen {
public:
    WGButton* m_pReturnButton = nullptr;
    WGButton* m_pNextMealButton = nullptr;
    WGButton* m_pPreviousMealButton = nullptr;
    PVMealDayView m_oMealDay;

    PVMenuStateShowMealDay() = default;
    ~PVMenuStateShowMealDay() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override {}
    void EndState() override;
    // Day m_iNumMealDay + step within the plan's ten, the meal shown kept.
    void ChangeDay(int step);

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnNextMealButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnPreviousMealButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state);
    static int OnChooseBreakfastButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state);
    static int OnChooseLunchButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);
    static int OnChooseDinnerButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state);
};
