/*
 * Builds the meal plans from two field files and hands them out by index. The manager's
 * constructor loads everything: for each day it sets the type, the dish counts and the day's
 * number, then has the day make its three meals, and only then fills in their nutrition. The
 * manager owns the days, a day owns its meals and a meal owns its block of dish ids, so deleting
 * the manager frees the whole tree.
 */
#include "game/PVMealManager.h"

#include <algorithm>

#include "game/PVException.h"
#include "game/PVFieldFile.h"

namespace {

constexpr const char* MEAL_FILE = "config/Meal/Meal.cfg";
constexpr const char* NUTRITION_FILE = "config/Meal/Nutrition.cfg";
constexpr int NUTRITION_END = -1;

// Per meal of a day: its id part, its dish-count key and its nutrition key.
constexpr struct {
    const char* id;
    const char* dishes;
    const char* nutrition;
} meal_keys[MEAL_DAY_COUNT] = {{"B_", "BreakfastMeal", "BreakfastNutrition"},
                               {"L_", "LunchMeal", "LunchNutrition"},
                               {"D_", "DinnerMeal", "DinnerNutrition"}};

// The id part of each plan type.
constexpr const char* type_ids[MEAL_TYPE_COUNT] = {"H_", "B_", "BL_", "P_"};

// A day's nutrition values of one meal: up to six, ending at the first -1.
int meal_readnutrition(const PVFieldFile& file, const char* stem, int day, int* values)
{
    // Values after the first -1 are not read, and a row without one stops at six. The row 300, 12,
    // -1 gives a count of 2 and leaves the rest of the array unset.
    int count = 0;
    for (; count < PVMeal::MAX_NUTRITION; ++count) {
        const int value = file.GetIntElement(stem, day, count);
        if (value == NUTRITION_END) break;
        values[count] = value;
    }
    return count;
}

} // namespace

PVMeal::~PVMeal()
{
    if (m_sDishID != nullptr) kq_mem_deallocdebug(m_sDishID, "PVMeal", __LINE__);
}

void PVMeal::Init(int dishes)
{
    // A count of 25 becomes 20 and one of -3 becomes 0. With 0 no block is allocated, and the
    // bounds test in GetDishID keeps the pointer from being used.
    m_iNbDish = std::clamp(dishes, 0, MAX_DISHES);
    if (m_iNbDish > 0)
        m_sDishID = static_cast<char(*)[KQ_STR_BUFFERSIZE]>(
            kq_mem_clearallocdebug(static_cast<uint32_t>(m_iNbDish) * KQ_STR_BUFFERSIZE, "PVMeal", __LINE__));
}

void PVMeal::SetDishes(const char* prefix)
{
    for (int j = 0; j < m_iNbDish; ++j) {
        // With the prefix "MENU_H_B_1_" the first dish becomes "MENU_H_B_1_1" and the second
        // "MENU_H_B_1_2".
        kq_str_copy(m_sDishID[j], prefix);
        kq_str_appenddec(m_sDishID[j], j + 1);
    }
}

void PVMeal::SetNutrition(const int* values, int count)
{
    m_iNbNutrition = std::clamp(count, 0, MAX_NUTRITION);
    std::copy(values, values + m_iNbNutrition, m_iNutrition);
}

const char* PVMeal::GetDishID(int index) const
{
    return index >= 0 && index < m_iNbDish ? m_sDishID[index] : nullptr;
}

int PVMeal::GetNutrition(int index) const
{
    // The test is against the number of values kept, not the array's size, so entries that were
    // never set are not returned.
    return index >= 0 && index < m_iNbNutrition ? m_iNutrition[index] : 0;
}

PVMealDay::~PVMealDay()
{
    for (PVMeal* meal : m_pMeals) delete meal;
}

PVMeal* PVMealDay::GetMeal(eMealDay meal) const
{
    return meal >= 0 && meal < MEAL_DAY_COUNT ? m_pMeals[meal] : nullptr;
}

void PVMealDay::SetNbMeals(eMealDay meal, int dishes)
{
    if (meal >= 0 && meal < MEAL_DAY_COUNT) m_iNbMeal[meal] = dishes;
}

// The dish counts and the day's number must be set before this call, because both are used up
// here: the counts size the meals and the number goes into every dish id.
void PVMealDay::SetMeals(const kq_string& prefix)
{
    for (int k = 0; k < MEAL_DAY_COUNT; ++k) {
        kq_string base(prefix);
        base.append(meal_keys[k].id);
        base.appenddec(m_iNbMealDay);
        base.append("_");
        // A second call replaces the meals, and the nutrition values set on the old ones go with
        // them.
        delete m_pMeals[k];
        m_pMeals[k] = new PVMeal();
        m_pMeals[k]->Init(m_iNbMeal[k]);
        m_pMeals[k]->SetDishes(base.getstrbuffer());
    }
}

PVMealManager::PVMealManager()
{
    m_iMaxMealDays = MAX_MEAL_DAYS;
    m_pMealDays = static_cast<PVMealDay**>(
        kq_mem_clearallocdebug(MAX_MEAL_DAYS * sizeof(PVMealDay*), "PVMealManager", __LINE__));
    try {
        LoadMeals();
    } catch (...) {
        // The destructor of a manager whose construction failed does not run.
        Clear();
        throw;
    }
}

PVMealManager::~PVMealManager()
{
    Clear();
}

void PVMealManager::Clear()
{
    // After a load that broke off, the days not reached are still null from the cleared
    // allocation, and deleting null does nothing. The array itself must still exist, so this runs
    // once per manager.
    for (int d = 0; d < MAX_MEAL_DAYS; ++d) delete m_pMealDays[d];
    kq_mem_deallocdebug(m_pMealDays, "PVMealManager", __LINE__);
    m_pMealDays = nullptr;
}

void PVMealManager::LoadMeals()
{
    const PVFieldFile meals(MEAL_FILE);
    const PVFieldFile nutrition(NUTRITION_FILE);
    if (meals.GetInt("MealCount") != MAX_MEAL_DAYS)
        throw PVException("Invalid Number of meals in Meal file ! ", __FILE__, __LINE__);
    int daysOfType[MEAL_TYPE_COUNT] = {};
    // The files number the days from 1, the array from 0.
    for (int d = 1; d <= MAX_MEAL_DAYS; ++d) {
        const auto type = static_cast<eMealType>(meals.GetInt("TypeMeal", d));
        kq_string prefix("MENU_");
        auto* day = new PVMealDay();
        // The day is stored before it is filled, so that Clear can free it if a later step throws.
        m_pMealDays[d - 1] = day;
        day->SetMealType(type);
        int number = 0;
        // Days are numbered within their type: types 0, 1, 0 on the first three days give the
        // numbers 1, 1, 2, and the third day's first breakfast dish is "MENU_H_B_2_1". A type
        // outside the table adds no id part and keeps the number 0.
        if (type >= 0 && type < MEAL_TYPE_COUNT) {
            prefix.append(type_ids[type]);
            number = ++daysOfType[type];
        }
        for (int k = 0; k < MEAL_DAY_COUNT; ++k)
            day->SetNbMeals(static_cast<eMealDay>(k), meals.GetInt(meal_keys[k].dishes, d));
        day->SetNbMealDay(number);
        day->SetMeals(prefix);
        for (int k = 0; k < MEAL_DAY_COUNT; ++k) {
            int values[PVMeal::MAX_NUTRITION];
            const int count = meal_readnutrition(nutrition, meal_keys[k].nutrition, d, values);
            // Nutrition comes after SetMeals, which makes the meals it is stored in.
            day->GetMeal(static_cast<eMealDay>(k))->SetNutrition(values, count);
        }
    }
}

PVMealDay* PVMealManager::GetMealDayByIndex(int index) const
{
    // Valid indexes are 0 to 39, one below the day's number in the files; others throw instead of
    // giving null.
    if (index < 0 || index >= MAX_MEAL_DAYS)
        throw PVException("Invalid Meal ID used in 'GetMeal()' ! ", __FILE__, __LINE__);
    return m_pMealDays[index];
}
