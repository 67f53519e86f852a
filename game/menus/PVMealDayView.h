// One day of the current profile's meal plan as the two meal screens show it (the menu's and the
// one inside a workout): a tab per meal with a frame marking the meal shown, its dishes, the
// sentence naming the kind of plan, the spoon captions and up to six food-family pictures.
// The view is part of its state: it adds its widgets to the state's screen, whose widgets they are.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVGameTypes.h"
#include "game/PVMealManager.h"
#include "game/PVMenuScreen.h"
#include "game/menus/PVMenuLayout.h"

class PVMealDayView {
public:
    static constexpr int NB_IMAGES = 6;
    static constexpr int NB_FAMILIES = 23;

    // By eMealDay: the tab, the frame that marks the chosen tab, the dish labels and how many of
    // them the view holds.
    WGButton* m_pMealButton[MEAL_DAY_COUNT] = {};
    WGButton* m_pChooseButton[MEAL_DAY_COUNT] = {};
    std::vector<WGLabel*> m_pDish[MEAL_DAY_COUNT];
    int m_iCurrentNumDish[MEAL_DAY_COUNT] = {};
    WGImage* m_pImage[NB_IMAGES] = {};
    WGLabel* m_pTitleLabel = nullptr;
    WGLabel* m_pLabelSpoon1 = nullptr;
    WGLabel* m_pLabelSpoon2 = nullptr;
    WGLabel* m_pLabelGoal = nullptr;
    PVFourCorneredMenuBox* m_pWorkout1BackGround = nullptr;
    PVFourCorneredMenuBox* m_pWorkout2BackGround = nullptr;
    PVMealDay* m_pMealDayCurrent = nullptr;
    uint8_t m_iNumMealDay = 0;
    eMealDay m_eCurrentMealDay = MEAL_DAY_BREAKFAST;

    // The sprite of a food family; empty for a value that names none.
    static const char* FamilyKey(int family);
    // The meal manager's day shown for day `day` of the plan that follows the goal.
    static int MealDayIndex(eGoalType goal, uint8_t day);

    // Breakfast of the current profile's meal day; a stored day outside the plan's ten starts on
    // day 0 (the profile keeps its own). Sizes the dish arrays from that day.
    void InitLabelArrays();
    // The three tabs (their callbacks get `state`) and the three frames; `file` names the state
    // in a failure.
    void CreateTabs(PVMenuScreen* screen, const WGWidgetCallBack callbacks[MEAL_DAY_COUNT], void* state,
                    const char* file);
    // The title, the frames (the content frame `contentHeight` high), the plan sentence, the
    // dishes, the spoon captions and the pictures, then the dishes and pictures of the day.
    void CreateLogos(PVMenuScreen* screen, float contentHeight, const char* file);
    // The dishes of day m_iNumMealDay: labels held are given their dish, missing ones are made.
    void UpdateMenu(PVMenuScreen* screen, const char* file);
    // Every dish label off the screen and deleted.
    void DeleteLabels(PVMenuScreen* screen);
    // The pictures of that meal's food families.
    void LoadNutrition(eMealDay meal);
    // The meal's tab becomes the one shown, its dishes and pictures with it.
    void SwitchMeal(PVMenuScreen* screen, eMealDay meal);

    // A tab's callback for a state S holding the view as m_oMealDay: a press of A switches to the
    // meal, a pointer move focuses the tab.
    template <class S>
    static int TabCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, eMealDay meal)
    {
        if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
        S* screen = static_cast<S*>(state);
        screen->m_oMealDay.SwitchMeal(screen, meal);
        return 1;
    }

private:
    WGLabel* AddDish(PVMenuScreen* screen, eMealDay meal, int dish, float height, const char* file);
};
