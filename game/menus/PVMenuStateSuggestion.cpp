/*
 * Calculates a goal for the current profile, shows it as text and leads to one of three screens.
 * InitState has the goal calculated first, since CreateLogos reads it back from the profile to
 * choose the label's text. It then slides the buttons in from their starting places and shows the
 * coach, which EndState hides again. The button callbacks act on a press of A alone and get the
 * screen back from their state pointer.
 */
#include "game/menus/PVMenuStateSuggestion.h"

#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateChooseGoal.h"
#include "game/menus/PVMenuStateSports.h"
#include "game/menus/PVMenuStateSummaryProfile.h"
#include "game/menus/PVMenuWizard.h"

namespace {

constexpr const char* SUGGESTION_FILE = "PVMenuStateSuggestion.h";
// Used for the button's starting place and for both ends of its slide, so the button moves
// straight up or down without drifting sideways.
constexpr float SUGGESTION_MODIFY_X = 100.2f;

// The screen is passed twice: once as the owner of the button and once as the state pointer that
// the callback receives.
WGButton* suggestion_addbutton(PVMenuStateSuggestion* state, const char* name, float x, float y, const char* textId,
                               WGWidgetCallBack callback, const char* words)
{
    WGButtonDesc desc = wizard_smalldesc(name, x, y, textId, true, "SmallButtonFocused");
    return menu_addbutton(state, &desc, callback, state, words, SUGGESTION_FILE, __LINE__);
}

WGLabel* suggestion_addlabel(PVMenuStateSuggestion* state, const tmenuplace& place, kq_vector2d fontSize,
                             const char* textId, AlignType alignment, const char* words)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, s_MenuFontColorBlue);
    desc.eAlignment = alignment;
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(state, &desc, words, SUGGESTION_FILE, __LINE__);
}

// The pointer must have been a PVMenuStateSuggestion* when it became void*. The class has two
// bases, and a pointer to the second one can hold a different address, which this cast would not
// correct.
PVMenuStateSuggestion* suggestion_state(void* state) { return static_cast<PVMenuStateSuggestion*>(state); }

} // namespace

void PVMenuStateSuggestion::CreateButtons()
{
    m_pReturnButton = suggestion_addbutton(this, "ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC1",
                                           OnReturnButtonCallBack, "return button");
    m_pValidateButton = suggestion_addbutton(this, "ValidateButton", 256.0f, WIZARD_BOTTOM_Y, "GENERIC2",
                                             OnValidateButtonCallBack, "validate button");
    m_pModifyButton = suggestion_addbutton(this, "ModifyButton", SUGGESTION_MODIFY_X, 256.0f, "GENERIC3",
                                           OnModifyButtonCallBack, "modify button");
}

void PVMenuStateSuggestion::CreateLogos()
{
    m_pTitleLabel = wizard_addtitle(this, "SETNAME1", SUGGESTION_FILE);
    m_pMainTextLabel = suggestion_addlabel(this, {"MainTextLabel", 17, 165, 0, 225, 30}, kq_vector2d(8.0f, 10.0f),
                                           "SUGGEST1", ALIGN_LEFT, "main text label !");
    // Relies on InitState having called CalculateGoal; read earlier, the profile would still give
    // its previous goal.
    const eGoalType goal = PVProfileManager::getsingleton()->GetCurrentProfile()->GetGoalType();
    m_pSuggestionLabel =
        suggestion_addlabel(this, {"SuggestionLabel", 12, 184.8f, 0, 230, 20}, kq_vector2d(8.5f, 12.7f),
                            PVIDGeterLOL::getsingleton()->GetIDFromGoal(goal), ALIGN_CENTER, "suggestion label !");
}

void PVMenuStateSuggestion::InitState()
{
    PVProfileManager::getsingleton()->GetCurrentProfile()->CalculateGoal();
    wizard_createscreen(this, "MenuSuggestionScreen");
    ShowBackgroundBand();
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    wizard_slideleft(slide, m_pReturnButton);
    wizard_slideright(slide, m_pValidateButton);
    // Only y changes, from 256 to WIZARD_BOTTOM_Y. The starting point repeats the place given in
    // CreateButtons, so change both together or the button jumps when the slide starts.
    slide->InsertWidget(m_pModifyButton, ANIM_TRANSLATE, kq_vector2d(SUGGESTION_MODIFY_X, 256.0f),
                        kq_vector2d(SUGGESTION_MODIFY_X, WIZARD_BOTTOM_Y), 1, 1);
    slide->Start();
    wizard_showcoach();
}

void PVMenuStateSuggestion::EndState() { wizard_hidecoach(); }

// Going back builds a new sports question. Answering it opens a new suggestion screen, whose
// InitState calculates the goal again from the new answer.
int PVMenuStateSuggestion::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(suggestion_state(state), new PVMenuStateSports());
    return 1;
}

// Nothing is stored here, because the calculated goal is already in the profile.
int PVMenuStateSuggestion::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                    void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(suggestion_state(state), new PVMenuStateSummaryProfile());
    return 1;
}

int PVMenuStateSuggestion::OnModifyButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(suggestion_state(state), new PVMenuStateChooseGoal());
    return 1;
}
