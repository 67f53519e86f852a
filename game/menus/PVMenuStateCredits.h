// The credits: the logo, then each job's title followed by its people, scroll up from below the
// screen over a fixed time, shown between the top bar and Back, which stand in front of them; Back
// returns to the options menu from about half a second on, and once the last job has scrolled out
// the main menu opens by itself.
#pragma once

#include <cstdint>

#include "framework/wg_button.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "game/PVMenuScreen.h"
#include "game/PVState.h"
#include "game/menus/PVCreditsTable.h"

class PVMenuStateCredits : public PVState, public PVMenuScreen {
public:
    // The table the program links in; a screen made without one shows it.
    static const PVCreditsJob* s_pCredits;

    WGLabel* m_pTitleLabel = nullptr;
    WGImage* m_pPVlogo = nullptr;
    WGButton* m_pBackButton = nullptr;
    // The y reached below the last name.
    float m_fCreditsVerticalLength = 0.0f;
    WGLabel* m_pJobName[PV_CREDITS_JOBS] = {};
    WGLabel* m_pEmployeesLabel[PV_CREDITS_JOBS][PV_CREDITS_NAMES] = {};
    uint16_t m_uTeamname[PV_CREDITS_JOBS][PV_CREDITS_NAMES][PV_CREDITS_NAMELENGTH] = {};
    int m_iEmployeesNbByJob[PV_CREDITS_JOBS] = {};

    // The credits shown: the program's table unless one is given; none shows only the logo.
    explicit PVMenuStateCredits(const PVCreditsJob* credits = s_pCredits) : m_pCredits(credits) {}

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void InitMove();
    void UpdateState() override;
    void EndState() override {}
    virtual void AddWidgetToCredits(WGWidget* widget);

    static int OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state);

private:
    const PVCreditsJob* m_pCredits;
    WGWidgetAnimator* m_pSlide = nullptr;
    WGWidgetAnimator* m_pScroll = nullptr;

    void CreateCredits();
    // Each scrolling widget faded out as it nears the top bar or Back, so that none passes under them.
    void FadeAtTheEdges();
    // A job's title (its text id given) or a name (its text given), centred across the screen.
    WGLabel* AddCreditsLabel(const char* name, float y, const char* titleId, uint16_t* text);
};
