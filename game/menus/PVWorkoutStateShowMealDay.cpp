/*
 * Shows the day's meals during a workout and ends the workout when the player confirms. Tabs,
 * logos and labels are left to m_oMealDay, while this class adds the confirm button and the
 * callbacks. CreateButtons has to run before InitState, which slides in the button it made. The
 * callbacks are static and reach their object through the state pointer registered with each
 * button.
 */
#include "game/menus/PVWorkoutStateShowMealDay.h"

#include "framework/wg_cursor.h"
#include "game/PVProfileManager.h"
#include "game/PVWorkout.h"
#include "game/menus/PVMenuLayout.h"

namespace {

constexpr const char* MEALWORKOUT_FILE = "PVWorkoutStateShowMealDay.h";

// Valid only because CreateButtons registers `this` as a pointer to this very class; a pointer to
// another type would be misread here.
PVWorkoutStateShowMealDay* mealworkout_state(void* state) { return static_cast<PVWorkoutStateShowMealDay*>(state); }

} // namespace

void PVWorkoutStateShowMealDay::CreateButtons()
{
    WGButtonDesc back = menu_returndesc(0, "GENERIC1", "MenuButtonClicked");
    back.sName.copy("ValiderButton");
    m_pValiderButton =
        menu_addbutton(this, &back, OnValidateButtonCallBack, this, "return button", MEALWORKOUT_FILE, __LINE__);
    // MEAL_DAY_COUNT sizes the array, so raising it without adding a callback would leave a null
    // entry.
    const WGWidgetCallBack tabs[MEAL_DAY_COUNT] = {OnChooseBreakfastButtonCallBack, OnChooseLunchButtonCallBack,
                                                   OnChooseDinnerButtonCallBack};
    m_oMealDay.CreateTabs(this, tabs, this, MEALWORKOUT_FILE);
}

void PVWorkoutStateShowMealDay::CreateLogos() { m_oMealDay.CreateLogos(this, 143.5f, MEALWORKOUT_FILE); }

void PVWorkoutStateShowMealDay::InitState()
{
    // Each InitState goes back to breakfast, whichever tab was chosen before.
    m_oMealDay.m_eCurrentMealDay = MEAL_DAY_BREAKFAST;
    m_oMealDay.InitLabelArrays();
    PVMenuScreenDesc desc;
    desc.sName.copy("WorkoutStateShowMealDay");
    desc.bDefaultBackground = 0;
    PVMenuScreen::Create(&desc);
    menu_slidereturn(this, m_pValiderButton)->Start();
    WGCursor::getsingleton()->SetVisible(1, 0, 0);
}

int PVWorkoutStateShowMealDay::OnValidateButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* state)
{
    // Any event other than a press of A is answered with 1 and changes nothing.
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVProfileManager::getsingleton()->SetToWorkout(1);
    // With no workout the press still sets the profile manager's flag, but there is nothing to
    // quit.
    if (PVWorkout* workout = mealworkout_state(state)->Workout()) workout->QuitWorkout();
    return 1;
}

// The callback signature has no room for a meal, so each tab needs its own function to name one;
// the shared template does the rest.
int PVWorkoutStateShowMealDay::OnChooseBreakfastButtonCallBack(WGWidget* widget, WGEventType event,
                                                               WGInput::eButtons button, void* state)
{
    return PVMealDayView::TabCallBack<PVWorkoutStateShowMealDay>(widget, event, button, state, MEAL_DAY_BREAKFAST);
}

int PVWorkoutStateShowMealDay::OnChooseLunchButtonCallBack(WGWidget* widget, WGEventType event,
                                                           WGInput::eButtons button, void* state)
{
    return PVMealDayView::TabCallBack<PVWorkoutStateShowMealDay>(widget, event, button, state, MEAL_DAY_LUNCH);
}

int PVWorkoutStateShowMealDay::OnChooseDinnerButtonCallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    return PVMealDayView::TabCallBack<PVWorkoutStateShowMealDay>(widget, event, button, state, MEAL_DAY_DINNER);
}
