/*
 * Shows one day of the meal plan through m_oMealDay, which draws the tabs, labels and nutrition
 * while this state supplies the buttons and the navigation. InitState selects breakfast, prepares
 * the view, creates the screen and then slides the buttons in. Next and Previous both end in
 * ChangeDay, which replaces the labels for the new day, and the three tab callbacks hand their
 * meal to the view's shared handler.
 */
#include "game/menus/PVMenuStateShowMealDay.h"

#include "game/PVCoach.h"
#include "game/PVProfile.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateProfileManagerData.h"

namespace {

constexpr const char* MEALMENU_FILE = "PVMenuStateShowMealDay.h";
const tmenuplace MEALMENU_NEXT = {"NextMealButton", 172.6f, 217.3f, 0, 71, 23.6f};
const tmenuplace MEALMENU_PREVIOUS = {"PreviousMealButton", 97.3f, 217.3f, 0, 71, 23.6f};
// Both day buttons start here and end at x 172.6 and 97.3. The y matches their final place, so the
// movement is purely horizontal.
const kq_vector2d MEALMENU_DAY_FROM = {256.0f, 217.3f};

PVMenuStateShowMealDay* mealmenu_state(void* state) { return static_cast<PVMenuStateShowMealDay*>(state); }

// state serves twice, as the screen that receives the button and as the callback's argument.
// Passing it with its full type is what lets mealmenu_state cast the void* back.
WGButton* mealmenu_daybutton(PVMenuStateShowMealDay* state, const tmenuplace& place, const char* textId,
                             WGWidgetCallBack callback)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, textId);
    desc.sClickedSoundName = const_cast<char*>("MenuBack");
    return menu_addbutton(state, &desc, callback, state, "validate button", MEALMENU_FILE, __LINE__);
}

} // namespace

void PVMenuStateShowMealDay::CreateButtons()
{
    WGButtonDesc back = menu_returndesc(0, "GENERIC1", "MenuBack");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "return button", MEALMENU_FILE, __LINE__);
    m_pNextMealButton = mealmenu_daybutton(this, MEALMENU_NEXT, "MMEAL2", OnNextMealButtonCallBack);
    m_pPreviousMealButton = mealmenu_daybutton(this, MEALMENU_PREVIOUS, "MMEAL3", OnPreviousMealButtonCallBack);
    // The array is sized by MEAL_DAY_COUNT, so a further meal without a callback added here would
    // leave a null entry.
    const WGWidgetCallBack tabs[MEAL_DAY_COUNT] = {OnChooseBreakfastButtonCallBack, OnChooseLunchButtonCallBack,
                                                   OnChooseDinnerButtonCallBack};
    m_oMealDay.CreateTabs(this, tabs, this, MEALMENU_FILE);
}

void PVMenuStateShowMealDay::CreateLogos() { m_oMealDay.CreateLogos(this, 141.0f, MEALMENU_FILE); }

void PVMenuStateShowMealDay::InitState()
{
    // The meal and the label arrays are set before Create, so the view is prepared by the time the
    // screen is built.
    m_oMealDay.m_eCurrentMealDay = MEAL_DAY_BREAKFAST;
    m_oMealDay.InitLabelArrays();
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuStateShowMealDay");
    desc.bDefaultBackground = 1;
    Create(&desc);
    // Comes after Create because the animation takes the button pointers, which are null until
    // CreateButtons has run.
    WGWidgetAnimator* slide = menu_slidereturn(this, m_pReturnButton);
    slide->InsertWidget(m_pNextMealButton, ANIM_TRANSLATE, MEALMENU_DAY_FROM,
                        kq_vector2d(MEALMENU_NEXT.x, MEALMENU_NEXT.y), 1, 1);
    slide->InsertWidget(m_pPreviousMealButton, ANIM_TRANSLATE, MEALMENU_DAY_FROM,
                        kq_vector2d(MEALMENU_PREVIOUS.x, MEALMENU_PREVIOUS.y), 1, 1);
    slide->Start();
    menu_setcamera(kq_vector3d(-0.6f, -175.6f, -221.4f), -205, 4200, 0);
}

void PVMenuStateShowMealDay::EndState()
{
    // The coach is hidden on leaving, and the step is skipped when menu_running returns null.
    if (PVMenu* menu = menu_running()) menu_hideentity(menu->GetCoach());
}

void PVMenuStateShowMealDay::ChangeDay(int step)
{
    // The old day's labels go first, while m_iNumMealDay still names the day they belong to;
    // UpdateMenu follows once the new number is stored.
    m_oMealDay.DeleteLabels(this);
    // Adding MEAL_DAYS keeps the dividend from going negative at the first day. With ten days, 0 -
    // 1 + 10 gives 9, and 9 + 1 + 10 = 20 wraps to 0.
    const int day = (m_oMealDay.m_iNumMealDay + step + PVProfile::MEAL_DAYS) % PVProfile::MEAL_DAYS;
    m_oMealDay.m_iNumMealDay = static_cast<uint8_t>(day);
    m_oMealDay.UpdateMenu(this, MEALMENU_FILE);
    // Passes the meal already selected, so changing the day keeps the player on the same tab.
    m_oMealDay.LoadNutrition(m_oMealDay.m_eCurrentMealDay);
    // A step in one direction enables the button for the other one, found by the name it was
    // created with. A failed lookup is tolerated.
    char* other = const_cast<char*>(step > 0 ? MEALMENU_PREVIOUS.name : MEALMENU_NEXT.name);
    if (WGWidget* button = GetWidgetByName(other)) button->SetEnabled(1);
}

int PVMenuStateShowMealDay::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* state)
{
    // Other events fall through without effect, and the callback returns 1 either way.
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(mealmenu_state(state), new PVMenuStateProfileManagerData());
    return 1;
}

int PVMenuStateShowMealDay::OnNextMealButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                     void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) mealmenu_state(state)->ChangeDay(1);
    return 1;
}

int PVMenuStateShowMealDay::OnPreviousMealButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* state)
{
    // The step of -1 relies on the wraparound in ChangeDay, so no check for the first day is
    // needed here.
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) mealmenu_state(state)->ChangeDay(-1);
    return 1;
}

int PVMenuStateShowMealDay::OnChooseBreakfastButtonCallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    // The template argument names this class, telling the shared handler what type state has. The
    // three tab callbacks differ only in the meal they pass.
    return PVMealDayView::TabCallBack<PVMenuStateShowMealDay>(widget, event, button, state, MEAL_DAY_BREAKFAST);
}

int PVMenuStateShowMealDay::OnChooseLunchButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* state)
{
    return PVMealDayView::TabCallBack<PVMenuStateShowMealDay>(widget, event, button, state, MEAL_DAY_LUNCH);
}

int PVMenuStateShowMealDay::OnChooseDinnerButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* state)
{
    return PVMealDayView::TabCallBack<PVMenuStateShowMealDay>(widget, event, button, state, MEAL_DAY_DINNER);
}
