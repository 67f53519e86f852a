#include "game/menus/PVMenuStateChooseGoal.h"

#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateSuggestion.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "game/menus/PVMenuWizard.h"

namespace {

constexpr const char* GOAL_FILE = "PVMenuStateChooseGoal.h";
constexpr const char* GOAL_NAMES[PVMenuStateChooseGoal::GOALS] = {"GoalButton1", "GoalButton2", "GoalButton3",
                                                                  "GoalButton4", "GoalButton5"};
const WGWidgetCallBack GOAL_CALLBACKS[PVMenuStateChooseGoal::GOALS] = {
    PVMenuStateChooseGoal::OnChooseGoal1ButtonCallBack, PVMenuStateChooseGoal::OnChooseGoal2ButtonCallBack,
    PVMenuStateChooseGoal::OnChooseGoal3ButtonCallBack, PVMenuStateChooseGoal::OnChooseGoal4ButtonCallBack,
    PVMenuStateChooseGoal::OnChooseGoal5ButtonCallBack};

} // namespace

void PVMenuStateChooseGoal::CreateButtons()
{
    WGButtonDesc back =
        wizard_smalldesc("ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC1", true, "SmallButtonFocused");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", GOAL_FILE, __LINE__);
    for (int goal = 0; goal < GOALS; ++goal) {
        const char* text = PVIDGeterLOL::getsingleton()->GetIDFromGoal(static_cast<eGoalType>(goal));
        WGButtonDesc desc =
            menu_buttondesc(MENU_LOOK_LONG, {GOAL_NAMES[goal], 13.0f, wizard_columny(0), 0, 0, 0}, text);
        desc.sActivatedSpriteName.copy("LongButtonFocused");
        desc.sDisabledSpriteName.copy("LongButtonFocused");
        m_pGoalButtons[goal] =
            menu_addbutton(this, &desc, GOAL_CALLBACKS[goal], this, "profile button", GOAL_FILE, __LINE__);
    }
}

void PVMenuStateChooseGoal::CreateLogos() { m_pTitleLabel = wizard_addtitle(this, "SETNAME1", GOAL_FILE); }

void PVMenuStateChooseGoal::InitState()
{
    wizard_createscreen(this, "MenuAimScreen");
    InitMove();
    wizard_showhint(this, "CHOICEOBJECT1");
}

void PVMenuStateChooseGoal::InitMove() { wizard_unfold(this, m_pReturnButton, m_pGoalButtons); }

void PVMenuStateChooseGoal::UpdateState() { wizard_cascade(this, m_iUnfoldStep3Started, m_iUnfoldStep4Started); }

int PVMenuStateChooseGoal::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(static_cast<PVMenuStateChooseGoal*>(state), new PVMenuStateSuggestion());
    return 1;
}

int PVMenuStateChooseGoal::Choose(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state,
                                  eGoalType goal)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVProfileManager::getsingleton()->GetCurrentProfile()->SetGoalType(goal);
    menu_changestate(static_cast<PVMenuStateChooseGoal*>(state), new PVMenuStateSummaryProfile());
    return 1;
}

int PVMenuStateChooseGoal::OnChooseGoal1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_LOOSE_WEIGHT);
}

int PVMenuStateChooseGoal::OnChooseGoal2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_KEEP_FIT);
}

int PVMenuStateChooseGoal::OnChooseGoal3ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_TONE_UP);
}

int PVMenuStateChooseGoal::OnChooseGoal4ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_DEVELOP_MUSCLES);
}

int PVMenuStateChooseGoal::OnChooseGoal5ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                       void* state)
{
    return Choose(widget, event, button, state, GOAL_RELAX);
}
