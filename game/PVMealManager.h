// The meal plans: 40 days read at start-up, each of one plan type with a breakfast, a lunch and a
// dinner, each meal a list of dishes named by localisation ids made from the plan type, the meal,
// the day's number within its type and the dish's position, and up to six nutrition values.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"

enum eMealType : int {
    MEAL_TYPE_HYPO = 0,
    MEAL_TYPE_BALANCED = 1,
    MEAL_TYPE_BALANCED_LIGHT = 2,
    MEAL_TYPE_PROTEIN = 3,
    MEAL_TYPE_COUNT = 4,
};

// The meals of a day.
enum eMealDay : int { MEAL_DAY_BREAKFAST = 0, MEAL_DAY_LUNCH = 1, MEAL_DAY_DINNER = 2, MEAL_DAY_COUNT = 3 };

class PVMeal : public WGHeapObject {
public:
    static constexpr int MAX_NUTRITION = 6;
    // More dishes than a meal screen can list are not made.
    static constexpr int MAX_DISHES = 20;

    ~PVMeal();

    // Room for that many dish ids (none below 0, at most MAX_DISHES).
    void Init(int dishes);
    // Dish j gets the prefix followed by j + 1.
    void SetDishes(const char* prefix);
    // At most six values are kept.
    void SetNutrition(const int* values, int count);
    // Null outside the dishes.
    const char* GetDishID(int index) const;
    // 0 outside the values.
    int GetNutrition(int index) const;
    int GetNbDish() const { return m_iNbDish; }
    int GetNbNutrition() const { return m_iNbNutrition; }

private:
    char (*m_sDishID)[KQ_STR_BUFFERSIZE];
    int m_iNbDish;
    int m_iNbNutrition;
    int m_iNutrition[MAX_NUTRITION];
};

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

class PVMealManager : public kq_singleton<PVMealManager> {
public:
    static constexpr int MAX_MEAL_DAYS = 40;

    PVMealManager();
    ~PVMealManager() override;
    PVMealManager(const PVMealManager&) = delete;
    PVMealManager& operator=(const PVMealManager&) = delete;

    // A meal file that does not hold exactly 40 days throws.
    void LoadMeals();
    PVMealDay* GetMealDayByIndex(int index) const;

private:
    void Clear();

    PVMealDay** m_pMealDays;
    int m_iMaxMealDays;
};
