/*
 * Puts a question on screen with a No and a Yes button and leaves their meaning to the derived
 * class. The question's data supply the screen name, text and text position; a press of A on
 * either button ends in OnNo or OnYes. Those data are kept by reference, so they must outlive the
 * state. InitState shows the coach and EndState hides it, and the two must stay paired.
 */
#include "game/menus/PVMenuStateQuestion.h"

#include "game/menus/PVMenuWizard.h"

namespace {

// Valid for any derived question, since CreateButtons passes its own this, which has exactly this
// type.
PVMenuStateQuestion* question_state(void* state) { return static_cast<PVMenuStateQuestion*>(state); }

} // namespace

void PVMenuStateQuestion::CreateButtons()
{
    // No starts at x -56 and Yes at 256; InitState then hands them to the slides.
    WGButtonDesc no = wizard_smalldesc("ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC8", true, "SmallButtonFocused");
    m_pReturnButton =
        menu_addbutton(this, &no, OnReturnButtonCallBack, this, "return button", m_oQuestion.file, __LINE__);
    WGButtonDesc yes =
        wizard_smalldesc("ValidateButton", 256.0f, WIZARD_BOTTOM_Y, "GENERIC7", false, "SmallButtonFocused");
    m_pValidateButton =
        menu_addbutton(this, &yes, OnValidateButtonCallBack, this, "validate button", m_oQuestion.file, __LINE__);
}

void PVMenuStateQuestion::CreateLogos()
{
    WGLabelDesc desc = menu_labeldesc({"MainTextLabel", m_oQuestion.x, 165.0f, 0, m_oQuestion.width, 30.0f},
                                      kq_vector2d(8.0f, 10.0f), m_oQuestion.textId, s_MenuFontColorBlue);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    m_pMainTextLabel = menu_addwidget<WGLabel>(this, &desc, "main text label !", m_oQuestion.file, __LINE__);
    AddWidgetFadeToBandAnimator(m_pMainTextLabel);
}

void PVMenuStateQuestion::InitState()
{
    // Creation precedes the slide because both button pointers are null until CreateButtons has
    // run.
    wizard_createscreen(this, m_oQuestion.screenName);
    ShowBackgroundBand();
    WGWidgetAnimator* slide = menu_addanimator(this, MENU_SLIDE_SPEED);
    wizard_slideleft(slide, m_pReturnButton);
    wizard_slideright(slide, m_pValidateButton);
    slide->Start();
    wizard_showcoach();
}

void PVMenuStateQuestion::EndState() { wizard_hidecoach(); }

int PVMenuStateQuestion::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) question_state(state)->OnNo();
    return 1;
}

int PVMenuStateQuestion::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) question_state(state)->OnYes();
    return 1;
}
