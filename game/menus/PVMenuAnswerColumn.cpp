/*
 * Builds and animates a question screen from its tcolumn: InitState creates the screen, then
 * InitMove starts the unfolding, which needs the buttons to exist, and UpdateState carries it on
 * through the two step flags.
 */
#include "game/menus/PVMenuAnswerColumn.h"

void PVMenuAnswerColumn::CreateButtons()
{
    WGButtonDesc back =
        wizard_smalldesc("ReturnButton", -56.0f, WIZARD_BOTTOM_Y, "GENERIC1", true, "SmallButtonFocused");
    back.sDisabledSpriteName.copy(m_column.returnDisabledSprite);
    m_pReturnButton =
        menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", m_column.file, __LINE__);
    // The callbacks receive `this` as a PVMenuAnswerColumn pointer, so an answer's callback must
    // go through columnof before casting to its own class. Every answer starts at row 0's height,
    // from where the column unfolds.
    for (int row = 0; row < ANSWERS; ++row) {
        WGButtonDesc desc = menu_buttondesc(MENU_LOOK_LONG, {m_column.names[row], 13.0f, wizard_columny(0), 0, 0, 0},
                                            m_column.text(row));
        // Runs after the long button's defaults are filled in, so it can override them.
        m_column.style(&desc);
        m_pAnswers[row] =
            menu_addbutton(this, &desc, m_column.callbacks[row], this, "profile button", m_column.file, __LINE__);
    }
}

void PVMenuAnswerColumn::CreateLogos() { m_pTitleLabel = wizard_addtitle(this, "SETNAME1", m_column.file); }

void PVMenuAnswerColumn::InitState()
{
    wizard_createscreen(this, m_column.screen);
    InitMove();
    wizard_showhint(this, m_column.hint);
}

void PVMenuAnswerColumn::InitMove() { wizard_unfold(this, m_pReturnButton, m_pAnswers); }

void PVMenuAnswerColumn::UpdateState() { wizard_cascade(this, m_iUnfoldStep3Started, m_iUnfoldStep4Started); }

int PVMenuAnswerColumn::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    PVMenuAnswerColumn* column = columnof(state);
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) menu_changestate(column, column->m_column.returnState());
    return 1;
}
