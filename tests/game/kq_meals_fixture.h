// Meal files for the tests of the meal screens, and the sprites the in-workout meal screen needs
// beyond the workout's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/PVMealManager.h"
#include "tests/framework/kq_framework_fixture.h"

// A meal file of the manager's forty days, day d (0-based) typed d % 4, each meal with the dish
// count given.
inline std::string kq_mealfiletext(const std::function<int(int day, eMealDay meal)>& dishes)
{
    std::string text = kq_fieldtext({{"MealCount", std::to_string(PVMealManager::MAX_MEAL_DAYS)}});
    for (int day = 0; day < PVMealManager::MAX_MEAL_DAYS; ++day) {
        const std::string n = std::to_string(day + 1);
        text += kq_fieldtext({{("TypeMeal" + n).c_str(), std::to_string(day % MEAL_TYPE_COUNT)},
                              {("BreakfastMeal" + n).c_str(), std::to_string(dishes(day, MEAL_DAY_BREAKFAST))},
                              {("LunchMeal" + n).c_str(), std::to_string(dishes(day, MEAL_DAY_LUNCH))},
                              {("DinnerMeal" + n).c_str(), std::to_string(dishes(day, MEAL_DAY_DINNER))}});
    }
    return text;
}

inline const std::vector<std::string> KQ_MEALSCREEN_SPRITES = {
    "SmallButtonUnfocused", "SmallButtonFocused",
    "MealTypeUp",           "MealTypeDown",          "MealTypeChoose",       "Crudites",
    "Legumes",              "Feculents",             "Crepes",               "Viandes",
    "Volaille",             "MenuBoxTopLeftCorner",  "MenuBoxTopRightCorner", "MenuBoxBotLeftCorner",
    "MenuBoxBotRightCorner", "MenuBoxTopLine",       "MenuBoxBotLine",       "MenuBoxLeftLine",
    "MenuBoxRightLine",     "MenuBoxDot"};
