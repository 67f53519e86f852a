// The meal plans: 40 days read at start-up, each of one plan type with a breakfast, a lunch and a
// dinner, each meal a list of dishes named by localisation ids made from the plan type, the meal,
// the day's number within its type and the dish's position, and up to six nutrition values.
#pragma once

#include "engine/core/kq_singleton.h"
#include "game/PVMealDay.h"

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
