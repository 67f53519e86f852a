/*
 * Tests the screen that shows a player's meals for one day of a ten-day plan. The goal picks the
 * plan and the stored day picks the day in it; together they give an index into the meal manager's
 * list of days. The screen's view keeps its own day and the meal shown, and fills labels and
 * pictures from the manager's data. The previous and next buttons change the view's day, the meal
 * buttons change the meal, and the profile's stored day stays the same.
 */
#include "game/menus/PVMenuStateShowMealDay.h"

#include "game/menus/PVMenuStateProfileManagerData.h"
#include "tests/game/menus/kq_profilescreens_fixture.h"

namespace {

class MealScreenTest : public KqProfileScreensTest {
protected:
    // Set by open(); view() goes through it, so a test must call open() first.
    PVMenuStateShowMealDay* meal = nullptr;

    void open(eGoalType goal, uint8_t day)
    {
        player()->SetGoalType(goal);
        // Written straight to the field, so a test can also store a day that no plan has.
        player()->m_iMealDay = day;
        meal = enter<PVMenuStateShowMealDay>();
        settle();
    }
    PVMealDayView& view() { return meal->m_oMealDay; }
    // The index counts across the plans, ten days each: 10 is day 0 of the second plan.
    static PVMealDay* managerday(int index) { return PVMealManager::getsingleton()->GetMealDayByIndex(index); }

    // Each meal's labels hold its dishes of the day shown, visible only for the meal shown.
    void expectdishes(int index, eMealDay shown)
    {
        // The meals not shown are checked as well: their labels exist and hold the right dishes,
        // but are hidden.
        for (int m = 0; m < MEAL_DAY_COUNT; ++m) {
            const auto which = static_cast<eMealDay>(m);
            const PVMeal* dishes = managerday(index)->GetMeal(which);
            // Stops before the label loop if the counts differ, since that loop would then read
            // labels that were not made. It ends this helper only; the test that called it goes
            // on.
            ASSERT_EQ(view().m_iCurrentNumDish[m], dishes->GetNbDish()) << m;
            for (int i = 0; i < dishes->GetNbDish(); ++i) {
                WGLabel* label = view().m_pDish[m][i];
                EXPECT_EQ(id(label), dishes->GetDishID(i)) << m << " " << i;
                EXPECT_EQ(label->IsVisible(), which == shown ? 1 : 0) << m << " " << i;
                // Each meal's labels start at y 87 and go down by 20, so dish 2 is at 127. The
                // meals share these rows, and two visible at once would overlap.
                EXPECT_FLOAT_EQ(label->GetY(), 87.0f + 20.0f * static_cast<float>(i));
            }
        }
    }
};

// The day shown steps through the plan's ten days and wraps; the plan follows the goal; the
// profile keeps its own day, and Back leads to the data menu.
TEST_F(MealScreenTest, DaysWrapWithinThePlanOfTheGoalAndTheProfileKeepsItsDay)
{
    // The index is the plan's first day plus the day shown. For GOAL_DEVELOP_MUSCLES the plan
    // starts at 30, and going back from day 0 wraps to 9, which gives 39 and not 29 in the plan
    // before. Goal 7 is none of the named ones and uses the first plan: day 2 plus 1 gives 3.
    const struct {
        eGoalType goal;
        uint8_t day;
        bool next;
        int shownDay, managerIndex;
    } cases[] = {{GOAL_RELAX, 9, true, 0, 10},         {GOAL_RELAX, 0, false, 9, 19},
                 {GOAL_KEEP_FIT, 4, true, 5, 15},      {GOAL_LOOSE_WEIGHT, 3, false, 2, 2},
                 {GOAL_TONE_UP, 9, true, 0, 20},       {GOAL_DEVELOP_MUSCLES, 0, false, 9, 39},
                 {static_cast<eGoalType>(7), 2, true, 3, 3}};
    for (const auto& c : cases) {
        open(c.goal, c.day);
        EXPECT_EQ(view().m_pMealDayCurrent, managerday(PVMealDayView::MealDayIndex(c.goal, c.day)));
        pressat(c.next ? meal->m_pNextMealButton : meal->m_pPreviousMealButton);
        EXPECT_EQ(view().m_iNumMealDay, c.shownDay) << c.goal;
        EXPECT_EQ(view().m_pMealDayCurrent, managerday(c.managerIndex)) << c.goal;
        // The screen opens on breakfast, and a change of day does not alter that.
        expectdishes(c.managerIndex, MEAL_DAY_BREAKFAST);
        EXPECT_EQ(player()->GetNumMealDay(), c.day);
        pressat(meal->m_pReturnButton);
        EXPECT_NE(current<PVMenuStateProfileManagerData>(), nullptr);
        EXPECT_EQ(player()->GetNumMealDay(), c.day);
        enter<KqNoScreenState>();
    }
}

// A damaged stored day would name another plan's day or none: the screen starts on day 0.
TEST_F(MealScreenTest, AStoredDayOutsideThePlanStartsOnDayZero)
{
    open(GOAL_DEVELOP_MUSCLES, 200);
    EXPECT_EQ(view().m_iNumMealDay, 0);
    EXPECT_EQ(view().m_pMealDayCurrent, managerday(30));
    // The fallback changes the view's day only; the record keeps its 200.
    EXPECT_EQ(player()->GetNumMealDay(), 200);
}

TEST_F(MealScreenTest, ATabShowsItsMealsDishesFrameAndPictures)
{
    open(GOAL_KEEP_FIT, 0);
    expectdishes(10, MEAL_DAY_BREAKFAST);
    // The button of the meal shown is disabled, so it cannot be pressed again. The cast is there
    // because a string literal is const and the lookup's parameter is not.
    EXPECT_EQ(meal->GetWidgetByName(const_cast<char*>("BreakfastMealButton"))->IsEnabled(), 0);
    EXPECT_EQ(sprite(view().m_pImage[2]), "Pain");
    EXPECT_EQ(view().m_pImage[2]->IsVisible(), 1);
    EXPECT_EQ(view().m_pImage[3]->IsVisible(), 0);

    pressat(view().m_pMealButton[MEAL_DAY_LUNCH]);
    EXPECT_EQ(view().m_eCurrentMealDay, MEAL_DAY_LUNCH);
    expectdishes(10, MEAL_DAY_LUNCH);
    EXPECT_EQ(view().m_pMealButton[MEAL_DAY_LUNCH]->IsEnabled(), 0);
    EXPECT_EQ(view().m_pMealButton[MEAL_DAY_BREAKFAST]->IsEnabled(), 1);
    EXPECT_EQ(view().m_pChooseButton[MEAL_DAY_LUNCH]->IsVisible(), 1);
    EXPECT_EQ(view().m_pChooseButton[MEAL_DAY_BREAKFAST]->IsVisible(), 0);
    // Needs at least NB_IMAGES names, as the loop reads one for each picture slot.
    const char* lunch[] = {"Beurre", "Boissons", "Cereales", "Crepes", "Crudites", "Desserts"};
    for (int k = 0; k < PVMealDayView::NB_IMAGES; ++k) {
        EXPECT_EQ(sprite(view().m_pImage[k]), lunch[k]) << k;
        EXPECT_EQ(view().m_pImage[k]->IsVisible(), 1) << k;
    }
    // One family: its one picture, none left from lunch.
    pressat(view().m_pMealButton[MEAL_DAY_DINNER]);
    EXPECT_EQ(sprite(view().m_pImage[0]), "Viandes");
    // Lunch filled these slots, so the ones after the first must be hidden again, or its pictures
    // would stay on screen.
    for (int k = 0; k < PVMealDayView::NB_IMAGES; ++k) EXPECT_EQ(view().m_pImage[k]->IsVisible(), k == 0 ? 1 : 0) << k;
}

// The labels of a new day are made anew, as many as the new day's dishes; the meal shown stays.
TEST_F(MealScreenTest, ChangingTheDayKeepsTheMealShownAndMakesItsLabelsAnew)
{
    open(GOAL_KEEP_FIT, 0);
    // Dinner is chosen first because breakfast is the meal shown on entry: a rebuild that went
    // back to it would otherwise go unnoticed.
    pressat(view().m_pMealButton[MEAL_DAY_DINNER]);
    pressat(meal->m_pNextMealButton);
    EXPECT_EQ(view().m_eCurrentMealDay, MEAL_DAY_DINNER);
    expectdishes(11, MEAL_DAY_DINNER);
    // The new labels reuse the old names. The lookup must find the new one, so the old label has
    // to be gone from the screen.
    EXPECT_EQ(meal->GetWidgetByName(const_cast<char*>("LabelDinner0")), view().m_pDish[MEAL_DAY_DINNER][0]);
    pressat(meal->m_pPreviousMealButton);
    expectdishes(10, MEAL_DAY_DINNER);
}

TEST_F(MealScreenTest, FamilyKeysNameTheTwentyThreeFamiliesOnly)
{
    // 0 and 22 are the first and last valid families. The numbers just outside give an empty
    // string, not null, so the result can be used as text without a check.
    EXPECT_STREQ(PVMealDayView::FamilyKey(0), "Accompagnements");
    EXPECT_STREQ(PVMealDayView::FamilyKey(22), "Pancakes");
    EXPECT_STREQ(PVMealDayView::FamilyKey(23), "");
    EXPECT_STREQ(PVMealDayView::FamilyKey(-1), "");
}

} // namespace
