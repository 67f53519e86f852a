// One meal of a meal plan's day: its dishes, named by localisation ids, and up to six nutrition
// values.
#pragma once

#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"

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
