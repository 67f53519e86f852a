/*
 * Tests the forty-day meal plan read from two config files. meals() writes the plan, one test adds
 * a nutrition file, and the first call to meal() builds the manager singleton, so the files are
 * written before it. Dish names are not stored in the plan: it gives a type per day and a dish
 * count per meal, and the ids are built from these.
 */
#include "game/PVMealManager.h"

#include <map>
#include <string>
#include <vector>

#include "game/PVException.h"
#include "tests/game/kq_game_fixture.h"

namespace {

constexpr const char* MEALFILE = "config/Meal/Meal.cfg";
constexpr const char* NUTRITIONFILE = "config/Meal/Nutrition.cfg";

class MealTest : public KqGameTest {
protected:
    // A meal file of `count` days: days typed from `types` (then protein), two dishes a meal unless
    // `dishes` says otherwise for a key.
    void meals(int count, const std::vector<int>& types, const std::map<std::string, std::string>& dishes = {})
    {
        // count goes only into MealCount; the loop writes forty days regardless, so a wrong count
        // can be tested against otherwise complete data.
        std::string text = kq_fieldtext({{"MealCount", std::to_string(count)}});
        for (int d = 1; d <= 40; ++d) {
            const std::string n = std::to_string(d);
            const int type = d <= static_cast<int>(types.size()) ? types[d - 1] : MEAL_TYPE_PROTEIN;
            text += kq_fieldtext({{("TypeMeal" + n).c_str(), std::to_string(type)}});
            for (const char* stem : {"BreakfastMeal", "LunchMeal", "DinnerMeal"}) {
                const auto found = dishes.find(stem + n);
                text += kq_fieldtext({{(stem + n).c_str(), found != dishes.end() ? found->second : "2"}});
            }
        }
        write(MEALFILE, text);
    }

    static PVMeal* meal(int day, eMealDay which)
    {
        // Days count from one in the file and in these tests but from zero in the manager, so day
        // 1 is index 0.
        return PVMealManager::getsingleton()->GetMealDayByIndex(day - 1)->GetMeal(which);
    }

    static std::vector<int> nutrition(const PVMeal* m)
    {
        std::vector<int> values;
        for (int i = 0; i < m->GetNbNutrition(); ++i) values.push_back(m->GetNutrition(i));
        return values;
    }
};

TEST_F(MealTest, DishIdsCountDaysWithinTheirType)
{
    // Days 1 and 3 are both of the hypo type, so day 3 gets number 2 within it; day 6 is the third
    // light day and gets 3; day 8 is the first protein day and gets 1.
    meals(40, {MEAL_TYPE_HYPO, MEAL_TYPE_BALANCED, MEAL_TYPE_HYPO, MEAL_TYPE_BALANCED_LIGHT,
               MEAL_TYPE_BALANCED_LIGHT, MEAL_TYPE_BALANCED_LIGHT, 7});
    const struct {
        int day;
        eMealDay which;
        const char* first;
        const char* second;
    } cases[] = {{1, MEAL_DAY_BREAKFAST, "MENU_H_B_1_1", "MENU_H_B_1_2"},
                 {2, MEAL_DAY_LUNCH, "MENU_B_L_1_1", "MENU_B_L_1_2"},
                 {3, MEAL_DAY_LUNCH, "MENU_H_L_2_1", "MENU_H_L_2_2"},
                 {6, MEAL_DAY_DINNER, "MENU_BL_D_3_1", "MENU_BL_D_3_2"},
                 {7, MEAL_DAY_BREAKFAST, "MENU_B_0_1", "MENU_B_0_2"}, // a type of no plan
                 {8, MEAL_DAY_DINNER, "MENU_P_D_1_1", "MENU_P_D_1_2"}};
    for (const auto& c : cases) {
        const PVMeal* m = meal(c.day, c.which);
        ASSERT_EQ(m->GetNbDish(), 2) << c.first;
        EXPECT_STREQ(m->GetDishID(0), c.first);
        EXPECT_STREQ(m->GetDishID(1), c.second);
        EXPECT_EQ(m->GetDishID(2), nullptr);
        EXPECT_EQ(m->GetDishID(-1), nullptr);
    }
    EXPECT_EQ(PVMealManager::getsingleton()->GetMealDayByIndex(2)->GetMealType(), MEAL_TYPE_HYPO);
}

TEST_F(MealTest, DishCountsOfNoneBelowZeroAndTooMany)
{
    // Negative counts become 0 and the huge one is cut to MAX_DISHES, whose last id ends in 20.
    meals(40, {}, {{"BreakfastMeal1", "0"}, {"LunchMeal1", "-3"}, {"DinnerMeal1", "100000000"}});
    EXPECT_EQ(meal(1, MEAL_DAY_BREAKFAST)->GetNbDish(), 0);
    EXPECT_EQ(meal(1, MEAL_DAY_BREAKFAST)->GetDishID(0), nullptr);
    EXPECT_EQ(meal(1, MEAL_DAY_LUNCH)->GetNbDish(), 0);
    const PVMeal* dinner = meal(1, MEAL_DAY_DINNER);
    ASSERT_EQ(dinner->GetNbDish(), PVMeal::MAX_DISHES);
    EXPECT_STREQ(dinner->GetDishID(PVMeal::MAX_DISHES - 1), "MENU_P_D_1_20");
}

TEST_F(MealTest, NutritionStopsAtMinusOneAndKeepsSix)
{
    meals(40, {});
    // The -1 ends the list, so 40 is not read; of the seven lunch values the last is dropped, as a
    // meal holds six.
    write(NUTRITIONFILE, kq_fieldtext({{"BreakfastNutrition1", "10,20,-1,40"},
                                       {"LunchNutrition1", "1,2,3,4,5,6,7"},
                                       {"DinnerNutrition1", "5"},
                                       {"BreakfastNutrition2", "-1"}}));
    EXPECT_EQ(nutrition(meal(1, MEAL_DAY_BREAKFAST)), (std::vector<int>{10, 20}));
    EXPECT_EQ(nutrition(meal(1, MEAL_DAY_LUNCH)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(nutrition(meal(1, MEAL_DAY_DINNER)), (std::vector<int>(6, 5))) << "the whole value past its last";
    EXPECT_EQ(nutrition(meal(2, MEAL_DAY_BREAKFAST)), std::vector<int>{});
    EXPECT_EQ(nutrition(meal(2, MEAL_DAY_LUNCH)), (std::vector<int>(6, 0))) << "a missing key";
    // Index 2 is where the -1 stood; past the stored count the getter returns 0, not the marker.
    EXPECT_EQ(meal(1, MEAL_DAY_BREAKFAST)->GetNutrition(2), 0);
    EXPECT_EQ(meal(1, MEAL_DAY_BREAKFAST)->GetNutrition(-1), 0);
}

TEST_F(MealTest, MealCountOtherThanFortyAndBadDaysThrow)
{
    for (const int count : {39, 41, 0}) {
        meals(count, {});
        try {
            // A throw must leave no singleton behind, or the next round would not read its new
            // file.
            PVMealManager::getsingleton();
            ADD_FAILURE() << count;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, "Invalid Number of meals in Meal file ! ");
        }
    }
    meals(40, {});
    PVMealManager* plans = PVMealManager::getsingleton();
    EXPECT_NE(plans->GetMealDayByIndex(39), nullptr);
    // Valid indexes run from 0 to 39, so these are the nearest ones outside on each side.
    for (const int day : {-1, 40}) {
        try {
            plans->GetMealDayByIndex(day);
            ADD_FAILURE() << day;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, "Invalid Meal ID used in 'GetMeal()' ! ");
        }
    }
}

} // namespace
