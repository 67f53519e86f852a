// The meal plan shown inside a workout once the profile's meal day has moved on: the day's meals
// as on the menu's meal screen, and one button that ends the workout back to the menu.
#pragma once

#include "framework/wg_button.h"
#include "game/PVWorkoutState.h"
#include "game/menus/PVMealDayView.h"

class PVWorkoutStateShowMealDay : public PVWorkoutState {
public:
    WGButton* m_pValiderButton = nullptr;
    PVMealDayView m_oMealDay;

    PVWorkoutStateShowMealDay() = default;
    ~PVWorkoutStateShowMealDay() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void EndState() override {}

    static int OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);
    static int OnChooseBreakfastButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state);
    static int OnChooseLunchButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                           void* state);
    static int OnChooseDinnerButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state);
};
