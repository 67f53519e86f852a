// One day of the meal plans: its plan type and its breakfast, lunch and dinner.
#pragma once

#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"
#include "game/PVMeal.h"

enum eMealType : int {
    MEAL_TYPE_HYPO = 0,
    MEAL_TYPE_BALANCED = 1,
    MEAL_TYPE_BALANCED_LIGHT = 2,
    MEAL_TYPE_PROTEIN = 3,
    MEAL_TYPE_COUNT = 4,
};

// The meals of a day.
enum eMealDay : int { MEAL_DAY_BREAKFAST = 0, MEAL_DAY_LUNCH = 1, MEAL_DAY_DINNER = 2, MEAL_DAY_COUNT = 3 };

class PVMealDay : public WGHeapObject {
public:
    ~PVMealDay();

    // Null outside the three meals.
    PVMeal* GetMeal(eMealDay meal) const;
    // The three meals, with the dish counts set before, named from `prefix`.
    void SetMeals(const kq_string& prefix);
    void SetNbMeals(eMealDay meal, int dishes);
    void SetMealType(eMealType type) { m_eMealType = type; }
    eMealType GetMealType() const { return m_eMealType; }
    void SetNbMealDay(int number) { m_iNbMealDay = number; }

private:
    PVMeal* m_pMeals[MEAL_DAY_COUNT];
    int m_iNbMeal[MEAL_DAY_COUNT];
    eMealType m_eMealType;
    int m_iNbMealDay;
};
