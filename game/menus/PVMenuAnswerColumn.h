// The wizard's screens that ask one question with five answers: Back sliding in along the bottom
// edge, the answers a column of long buttons unfolding downwards one step after the other, the
// wizard's title and a hint in the info bar. Each screen gives its column: its screen, hint and
// buttons, and where Back leads; its answer buttons' callbacks are its own.
#pragma once

#include "framework/wg_button.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"
#include "game/menus/PVMenuWizard.h"

class PVMenuAnswerColumn : public PVState, public PVMenuScreen {
public:
    static constexpr int ANSWERS = WIZARD_COLUMN_ROWS;

    // What a screen of the kind is made of.
    struct tcolumn {
        const char* screen;  // the screen description's name
        const char* hint;    // the info bar's text id
        const char* file;    // named by the creation failures
        const char* returnDisabledSprite;
        const char* names[ANSWERS];
        const char* (*text)(int row);       // an answer's text id
        void (*style)(WGButtonDesc* desc);  // an answer's look beyond the long button's
        WGWidgetCallBack callbacks[ANSWERS];
        PVState* (*returnState)();  // the state Back leads to
    };

    // The screen's own parts beside its answer buttons.
    WGButton* m_pReturnButton = nullptr;
    int m_iUnfoldStep3Started = 0;
    int m_iUnfoldStep4Started = 0;
    WGLabel* m_pTitleLabel = nullptr;

    ~PVMenuAnswerColumn() override = default;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override;
    void EndState() override {}

    static int OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

protected:
    // The answer buttons are the screen's own member, filled by CreateButtons.
    PVMenuAnswerColumn(const tcolumn& column, WGButton* (&answers)[ANSWERS]) : m_column(column), m_pAnswers(answers) {}

    // A callback's state as the column that registered it.
    static PVMenuAnswerColumn* columnof(void* state) { return static_cast<PVMenuAnswerColumn*>(state); }

private:
    const tcolumn& m_column;
    WGButton* (&m_pAnswers)[ANSWERS];
};
