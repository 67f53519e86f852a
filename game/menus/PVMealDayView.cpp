/*
 * Lays out one day of a meal plan and keeps its widgets in step with the day and the meal chosen.
 * InitLabelArrays has to run first: it picks the day and sizes the label slots that CreateLogos
 * then fills. UpdateMenu reads the day afresh and rewrites the dishes, while SwitchMeal stays
 * within the loaded day and changes only what is shown. m_iCurrentNumDish ties them together: it
 * says how many slots of each meal hold a label, and the loops over the labels rely on it.
 */
#include "game/menus/PVMealDayView.h"

#include <cstdio>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"

namespace {

// The position is the family number that a meal's GetNutrition gives, so moving or inserting an
// entry changes the picture of every family after it.
const char* const MEALVIEW_FAMILIES[PVMealDayView::NB_FAMILIES] = {
    "Accompagnements", "Beurre", "Boissons", "Cereales", "Crepes",   "Crudites", "Desserts", "Feculents",
    "Fromages",        "Fruits", "Jus",      "Lait",     "Legumes",  "Oeufs",    "Pain",     "Poissons",
    "Porc",            "Viandes", "Viennoiseries", "Volaille", "Yaourts", "Pizza", "Pancakes"};

// By eMealDay: the tab, its frame, the colour, the dish labels' name stem.
struct tmealtab {
    // The name is also the key by which SwitchMeal finds the tab on the screen; if no widget has
    // it, the tab's enabled state is left alone.
    tmenuplace tab;
    tmenuplace frame;
    const char* textId;
    Color color;
    const char* dishName;
};
const tmealtab MEALVIEW_TABS[MEAL_DAY_COUNT] = {
    {{"BreakfastMealButton", 18.8f, 48.6f, 0, 64.22f, 11.2f},
     {"BreakfastMealButtonChoose", 18.4f, 48.6f, 0, 65.22f, 12.3f},
     "MBREAK",
     s_MenuMealBreakfast,
     "LabelBreakfast"},
    {{"LunchMealButton", 96, 48.6f, 0, 64.22f, 11.2f},
     {"LunchMealButtonChoose", 96, 48.6f, 0, 65.22f, 12.3f},
     "MLUNCH",
     s_MenuMealLunch,
     "LabelLunch"},
    {{"DinnerMealButton", 172.6f, 48.6f, 0, 64.22f, 11.2f},
     {"DinnerMealButtonChoose", 172.6f, 48.6f, 0, 65.22f, 12.3f},
     "MDINNER",
     s_MenuMealDinner,
     "LabelDinner"},
};

// The plan of each goal; any other goal follows the first.
const int MEALVIEW_PLAN_OF_GOAL[] = {0, 1, 2, 3, 1};
// The plan sentence of each eMealType; any other type reads as balanced.
const char* const MEALVIEW_PLAN_TEXT[MEAL_TYPE_COUNT] = {"OBJ1", "OBJ2", "OBJ3", "OBJ4"};

const tmenuplace MEALVIEW_TITLE = {"LabelMainTitle", 16, 16, 0, 200, 150};
const tmenuplace MEALVIEW_TABS_FRAME = {"BackGround", 12.4f, 45.8f, 3, 231.8f, 18};
// The day's plan on one line above the first dish, clear of its letters.
const tmenuplace MEALVIEW_GOAL = {"GoalLabel", 30, 73.5f, 0, 230, 59};
const kq_vector2d MEALVIEW_GOAL_FONT = {7, 10};
// A tab's name, its letters from their tops to their feet on the tab (11.2 units tall).
const kq_vector2d MEALVIEW_TAB_FONT = {9.5f, 10.5f};
const tmenuplace MEALVIEW_SPOON1 = {"LabelSpoon1", 30, 198.8f, 0, 230, 59};
// Added to the first caption's x to place the second, so moving MEALVIEW_SPOON1 moves both.
constexpr float MEALVIEW_SPOON_GAP = 48.6f;
constexpr float MEALVIEW_DISH_X = 30;
constexpr float MEALVIEW_DISH_Y = 87.0f;
// Dish n sits at 87 + 20 * n: dish 5 is at 187, and a dish 6 would be at 207, past the spoon
// captions at 198.8.
constexpr float MEALVIEW_DISH_STEP = 20;
constexpr float MEALVIEW_DISH_WIDTH = 230;
// For the labels CreateLogos makes; those UpdateMenu adds later take MEALVIEW_NEW_DISH_HEIGHT.
constexpr float MEALVIEW_FIRST_DISH_HEIGHT = 59;
constexpr float MEALVIEW_NEW_DISH_HEIGHT = 30;
// The pictures, in order: their first sprite is also their name.
const tmenuplace MEALVIEW_IMAGES[PVMealDayView::NB_IMAGES] = {
    {"Crudites", 175, 88.2f, 3, 24.75f, 30}, {"Legumes", 210, 104.6f, 3, 24.75f, 30},
    {"Feculents", 175, 123.2f, 3, 24.75f, 30}, {"Crepes", 210, 139.6f, 3, 24.75f, 30},
    {"Viandes", 175, 158.2f, 3, 24.75f, 30}, {"Volaille", 210, 174.6f, 3, 24.75f, 30}};

WGLabelDesc mealview_label(const tmenuplace& place, kq_vector2d fontSize, const char* textId, Color color)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, color);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return desc;
}

// A picture fails as the screen base's own pictures do.
WGImage* mealview_addimage(PVMenuScreen* screen, WGImageDesc* desc, const char* file)
{
    // The image belongs to this function until AddWidget succeeds, so both failing paths delete it
    // before they throw.
    auto* image = new WGImage();
    if (image->Create(desc) == 0) {
        delete image;
        throw PVException("Exception in 'WGImage::Create()' !", file, __LINE__);
    }
    if (screen->AddWidget(image) == 0) {
        delete image;
        throw PVException("Exception 'PVMenuScreen::AddWidget()'", file, __LINE__);
    }
    return image;
}

} // namespace

// LoadNutrition passes the meal's number on unchecked, so the range test here is what keeps the
// table read in bounds.
const char* PVMealDayView::FamilyKey(int family)
{
    return family >= 0 && family < NB_FAMILIES ? MEALVIEW_FAMILIES[family] : "";
}

// The plans' days lie one after the other, MEAL_DAYS to a plan: with ten days, day 3 of plan 2 is
// index 23. The last goal shares plan 1 with the second. The day is not checked here; a day of 10
// in plan 0 would give plan 1's first day.
int PVMealDayView::MealDayIndex(eGoalType goal, uint8_t day)
{
    const int plan = goal >= GOAL_LOOSE_WEIGHT && goal <= GOAL_RELAX ? MEALVIEW_PLAN_OF_GOAL[goal] : 0;
    return static_cast<uint8_t>(day + PVProfile::MEAL_DAYS * plan);
}

void PVMealDayView::InitLabelArrays()
{
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // A damaged day would name another plan's day or none: the plan starts over.
    const uint8_t day = profile->GetNumMealDay();
    m_iNumMealDay = day < PVProfile::MEAL_DAYS ? day : 0;
    m_pMealDayCurrent = PVMealManager::getsingleton()->GetMealDayByIndex(MealDayIndex(profile->GetGoalType(), m_iNumMealDay));
    // The slots start as null with the count already set, so CreateLogos must make the labels
    // before UpdateMenu or SwitchMeal uses them.
    for (int meal = 0; meal < MEAL_DAY_COUNT; ++meal) {
        m_iCurrentNumDish[meal] = m_pMealDayCurrent->GetMeal(static_cast<eMealDay>(meal))->GetNbDish();
        m_pDish[meal].assign(m_iCurrentNumDish[meal], nullptr);
    }
}

// TabCallBack casts `state` from void* straight to the state's own class, so the caller must pass
// a pointer of exactly that class and not one of its bases.
void PVMealDayView::CreateTabs(PVMenuScreen* screen, const WGWidgetCallBack callbacks[MEAL_DAY_COUNT], void* state,
                               const char* file)
{
    for (int meal = 0; meal < MEAL_DAY_COUNT; ++meal) {
        const tmealtab& row = MEALVIEW_TABS[meal];
        WGButtonDesc tab = menu_buttondesc(MENU_LOOK_SMALL, row.tab, row.textId);
        tab.vFontSize = MEALVIEW_TAB_FONT;
        tab.oColor = row.color;
        tab.oTextColor = MENU_WHITE;
        tab.sUnfocusedSpriteName.copy("MealTypeUp");
        tab.sDisabledSpriteName.copy("MealTypeUp");
        tab.sFocusedSpriteName.copy("MealTypeDown");
        tab.sActivatedSpriteName.copy("MealTypeDown");
        m_pMealButton[meal] = menu_addbutton(screen, &tab, callbacks[meal], state, "return button", file, __LINE__);
        m_pMealButton[meal]->SetBackGroundColor(row.color);
    }
    // The tab of the meal shown is the disabled one. This and the frame's visibility below match
    // m_eCurrentMealDay's initial value; SwitchMeal moves all three together.
    m_pMealButton[MEAL_DAY_BREAKFAST]->SetEnabled(0);
    for (int meal = 0; meal < MEAL_DAY_COUNT; ++meal) {
        WGButtonDesc frame = menu_buttondesc(MENU_LOOK_SMALL, MEALVIEW_TABS[meal].frame, nullptr);
        // One sprite for all four looks, so the frame is drawn alike in any button state; it is a
        // marker and stays disabled.
        for (kq_string* sprite : {&frame.sUnfocusedSpriteName, &frame.sFocusedSpriteName, &frame.sActivatedSpriteName,
                                  &frame.sDisabledSpriteName})
            sprite->copy("MealTypeChoose");
        m_pChooseButton[meal] = menu_addwidget<WGButton>(screen, &frame, "return button", file, __LINE__);
        m_pChooseButton[meal]->SetEnabled(0);
        m_pChooseButton[meal]->SetVisible(meal == MEAL_DAY_BREAKFAST ? 1 : 0);
    }
}

void PVMealDayView::CreateLogos(PVMenuScreen* screen, float contentHeight, const char* file)
{
    WGLabelDesc title = mealview_label(MEALVIEW_TITLE, kq_vector2d(11, 16), "GESPROF9", MENU_WHITE);
    title.sFontName.copy("Font_BorisBlackBloxx");
    title.fSymbolSpacing = -0.5f;
    m_pTitleLabel = menu_addwidget<WGLabel>(screen, &title, "main text label !", file, __LINE__);

    WGWidgetDesc content;
    menu_fillwidget(content, {"BackGround", 12.4f, 70.2f, 3, 231.8f, contentHeight}, MENU_WHITE);
    m_pWorkout1BackGround = menu_addwidget<PVFourCorneredMenuBox>(screen, &content, "info bar label !", file, __LINE__);
    WGWidgetDesc tabs;
    menu_fillwidget(tabs, MEALVIEW_TABS_FRAME, MENU_WHITE);
    m_pWorkout2BackGround = menu_addwidget<PVFourCorneredMenuBox>(screen, &tabs, "info bar label !", file, __LINE__);

    // The text is only a start: UpdateMenu, called below, puts in the sentence of the day's own
    // meal type.
    WGLabelDesc goal = mealview_label(MEALVIEW_GOAL, MEALVIEW_GOAL_FONT, "OBJ1", s_MenuFontColorBlue);
    m_pLabelGoal = menu_addwidget<WGLabel>(screen, &goal, "goal text label !", file, __LINE__);

    // Labels are made for all meals at once, and AddDish hides those of the meals not shown, so
    // switching tabs creates nothing.
    for (int meal = 0; meal < MEAL_DAY_COUNT; ++meal)
        for (int dish = 0; dish < m_iCurrentNumDish[meal]; ++dish)
            AddDish(screen, static_cast<eMealDay>(meal), dish, MEALVIEW_FIRST_DISH_HEIGHT, file);

    WGLabelDesc spoon1 = mealview_label(MEALVIEW_SPOON1, kq_vector2d(5, 7), "CAPTION1", s_MenuFontColorBlue);
    m_pLabelSpoon1 = menu_addwidget<WGLabel>(screen, &spoon1, "sponn1 text label !", file, __LINE__);
    tmenuplace second = MEALVIEW_SPOON1;
    second.name = "LabelSpoon2";
    second.x = m_pLabelSpoon1->GetX() + MEALVIEW_SPOON_GAP;
    WGLabelDesc spoon2 = mealview_label(second, kq_vector2d(5, 7), "CAPTION2", s_MenuFontColorBlue);
    m_pLabelSpoon2 = menu_addwidget<WGLabel>(screen, &spoon2, "sponn2 text label !", file, __LINE__);

    for (int i = 0; i < NB_IMAGES; ++i) {
        WGImageDesc image = menu_imagedesc(MEALVIEW_IMAGES[i], MEALVIEW_IMAGES[i].name);
        m_pImage[i] = mealview_addimage(screen, &image, file);
    }
    // Has to come after the goal and dish labels, which it writes to without a null check.
    UpdateMenu(screen, file);
    // UpdateMenu leaves the pictures alone, so whoever changes the day must call this as well.
    LoadNutrition(m_eCurrentMealDay);
}

// Writes the label into m_pDish[meal][dish], so the vector must already reach that index. Lunch's
// dish 2, for example, becomes "LabelLunch2" at y 87 + 40 = 127.
WGLabel* PVMealDayView::AddDish(PVMenuScreen* screen, eMealDay meal, int dish, float height, const char* file)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", MEALVIEW_TABS[meal].dishName, dish);
    const tmenuplace place = {name, MEALVIEW_DISH_X, MEALVIEW_DISH_Y + MEALVIEW_DISH_STEP * dish, 0,
                              MEALVIEW_DISH_WIDTH, height};
    WGLabelDesc desc = mealview_label(place, kq_vector2d(7, 10), m_pMealDayCurrent->GetMeal(meal)->GetDishID(dish),
                                      s_MenuFontColorBlue);
    WGLabel* label = menu_addwidget<WGLabel>(screen, &desc, "main text label !", file, __LINE__);
    label->SetVisible(meal == m_eCurrentMealDay ? 1 : 0);
    m_pDish[meal][dish] = label;
    return label;
}

void PVMealDayView::UpdateMenu(PVMenuScreen* screen, const char* file)
{
    // The goal is read from the profile again, so a changed goal moves the view to the same day
    // number of another plan.
    m_pMealDayCurrent =
        PVMealManager::getsingleton()->GetMealDayByIndex(MealDayIndex(PVProfileManager::getsingleton()->GetCurrentProfile()->GetGoalType(), m_iNumMealDay));
    const eMealType type = m_pMealDayCurrent->GetMealType();
    m_pLabelGoal->SetTextFromID(MEALVIEW_PLAN_TEXT[type >= 0 && type < MEAL_TYPE_COUNT ? type : MEAL_TYPE_BALANCED], 1,
                                0, -1.0f);
    // Fitted after the text is set, and from the full font size each time, so that a long sentence
    // does not leave a later short one small.
    m_pLabelGoal->SetFontSize(menu_fitsize(m_pLabelGoal, MEALVIEW_GOAL_FONT, MEALVIEW_GOAL.width));
    for (int m = 0; m < MEAL_DAY_COUNT; ++m) {
        const auto meal = static_cast<eMealDay>(m);
        const PVMeal* dishes = m_pMealDayCurrent->GetMeal(meal);
        const int count = dishes->GetNbDish();
        // Done before the loop because AddDish stores into the slot; the slots gained are null
        // until then.
        m_pDish[m].resize(count, nullptr);
        for (int dish = 0; dish < count; ++dish) {
            // m_iCurrentNumDish still holds the former day's count here. Going from 3 dishes to 5,
            // labels 0 to 2 get new text while 3 and 4 are created.
            if (dish < m_iCurrentNumDish[m])
                m_pDish[m][dish]->SetTextFromID(dishes->GetDishID(dish), 1, 0, -1.0f);
            else
                AddDish(screen, meal, dish, MEALVIEW_NEW_DISH_HEIGHT, file);
            m_pDish[m][dish]->SetVisible(meal == m_eCurrentMealDay ? 1 : 0);
        }
        // Set only after the loop, which needs the old count to tell held labels from missing
        // ones.
        m_iCurrentNumDish[m] = count;
    }
}

void PVMealDayView::DeleteLabels(PVMenuScreen* screen)
{
    // Each label leaves the screen before it is deleted, so the screen keeps no pointer to it.
    // With the count at 0 a second call does nothing, and a later UpdateMenu makes every label
    // anew.
    for (int meal = 0; meal < MEAL_DAY_COUNT; ++meal) {
        for (int dish = 0; dish < m_iCurrentNumDish[meal]; ++dish) {
            screen->RemoveWidget(m_pDish[meal][dish]);
            delete m_pDish[meal][dish];
            m_pDish[meal][dish] = nullptr;
        }
        m_iCurrentNumDish[meal] = 0;
    }
}

// Every picture shows a family of the meal or nothing: a meal of fewer families than the meal
// before leaves none of that meal's pictures showing.
void PVMealDayView::LoadNutrition(eMealDay meal)
{
    const PVMeal* shown = m_pMealDayCurrent->GetMeal(meal);
    const int count = shown->GetNbNutrition();
    // Families past the sixth get no picture. With four families, pictures 0 to 3 are set and
    // shown, and 4 and 5 are hidden with their old sprite.
    for (int k = 0; k < NB_IMAGES; ++k) {
        if (k < count) m_pImage[k]->SetSprite(const_cast<char*>(FamilyKey(shown->GetNutrition(k))));
        m_pImage[k]->SetVisible(k < count ? 1 : 0);
    }
}

void PVMealDayView::SwitchMeal(PVMenuScreen* screen, eMealDay meal)
{
    // The body runs at most once, for the meal being left: it sets m_eCurrentMealDay to the new
    // meal, and from then on the test skips every other index. When `meal` is already current it
    // does not run at all.
    for (int other = 0; other < MEAL_DAY_COUNT; ++other) {
        if (other == meal || other != m_eCurrentMealDay) continue;
        for (int dish = 0; dish < m_iCurrentNumDish[other]; ++dish) m_pDish[other][dish]->SetVisible(0);
        m_eCurrentMealDay = meal;
        char* name = const_cast<char*>(MEALVIEW_TABS[other].tab.name);
        if (WGWidget* tab = screen->GetWidgetByName(name)) tab->SetEnabled(1);
        m_pChooseButton[other]->SetVisible(0);
    }
    // Reached even when the meal has not changed, in which case it just shows the same dishes,
    // frame and pictures again.
    for (int dish = 0; dish < m_iCurrentNumDish[meal]; ++dish) m_pDish[meal][dish]->SetVisible(1);
    char* name = const_cast<char*>(MEALVIEW_TABS[meal].tab.name);
    if (WGWidget* tab = screen->GetWidgetByName(name)) tab->SetEnabled(0);
    m_pChooseButton[meal]->SetVisible(1);
    LoadNutrition(meal);
}
