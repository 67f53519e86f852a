#include "game/menus/PVMenuStateCredits.h"

#include <algorithm>
#include <cstdio>

#include "framework/wg_screenmanager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateOptionChoice.h"

namespace {

constexpr const char* CREDITS_FILE = "PVMenuStateCredits.h";
constexpr float CREDITS_LOGO_Y = 266.0f;
constexpr float CREDITS_LOGO_HEIGHT = 82.90908f;
constexpr float CREDITS_LINE = 22.0f;
// The whole scroll lasts 1 / this many milliseconds at game speed 1, however long the credits are.
constexpr float CREDITS_SCROLL_SPEED = 0.000014f;
// Beyond the credits' own length the scroll carries them up by a screen's height and a little.
constexpr float CREDITS_SCROLL_EXTRA = 280.0f;
// The last job's title has left the screen: the credits are over.
constexpr float CREDITS_END_Y = -50.0f;
constexpr float CREDITS_INPUT_DELAY = 500.0f;
// The credits show between the top bar (the player's name) and Back, which stand in front of them:
// a widget fades out over this many units as it comes within a unit of either.
constexpr float CREDITS_FADE = 16.0f;
constexpr float CREDITS_FADEMARGIN = 1.0f;
constexpr Color CREDITS_NAME_COLOR = {12, 76, 105, 255};

bool credits_heading(int job) { return job == PV_CREDITS_HEADING1 || job == PV_CREDITS_HEADING2; }
// The fixed gaps: before the first heading and its first job, and the same for the second.
bool credits_gapbefore(int job) { return credits_heading(job) || credits_heading(job - 1); }

// One UTF-16 unit per byte, cut to the buffer.
void credits_widen(uint16_t (&out)[PV_CREDITS_NAMELENGTH], const char* name)
{
    int i = 0;
    for (; i < PV_CREDITS_NAMELENGTH - 1 && name[i] != 0; ++i) out[i] = static_cast<unsigned char>(name[i]);
    out[i] = 0;
}

} // namespace

const PVCreditsJob* PVMenuStateCredits::s_pCredits = nullptr;

void PVMenuStateCredits::CreateButtons()
{
    m_pBackButton = menu_addbackbutton(this, OnBackButtonCallBack, this, CREDITS_FILE, __LINE__);
}

void PVMenuStateCredits::CreateLogos()
{
    m_pTitleLabel = menu_addtitle(this, "SetNameTitleLabel", "OPTIONS7", CREDITS_FILE, __LINE__);
    m_pTitleLabel->SetVisible(0);
    WGImageDesc logo = menu_imagedesc({"Logo", 82.2f, CREDITS_LOGO_Y, 0, 91.6f, CREDITS_LOGO_HEIGHT}, "PVLogo_Options");
    m_pPVlogo = menu_addwidget<WGImage>(this, &logo, "PV Logo", CREDITS_FILE, __LINE__);
    CreateCredits();
}

WGLabel* PVMenuStateCredits::AddCreditsLabel(const char* name, float y, const char* titleId, uint16_t* text)
{
    const bool title = titleId != nullptr;
    WGLabelDesc desc = menu_textdesc({name, 0, y, 21, 256, 150}, title ? MENU_FONT_BORIS : MENU_FONT_FRUTIGER,
                                     kq_vector2d(11.0f, 16.0f), titleId, title ? MENU_WHITE : CREDITS_NAME_COLOR);
    desc.sLabel = text;
    desc.eAlignment = ALIGN_CENTER;
    desc.vAnimationFactor = kq_vector2d(0.3f, 0.3f);
    auto* label = menu_addwidget<WGLabel>(this, &desc, title ? "a job label !" : "an employee label !", CREDITS_FILE,
                                          __LINE__);
    label->HCenter();
    return label;
}

// Jobs without names are left out but for the two headings; the gaps before the headings and the
// jobs after them stay even when those are left out.
void PVMenuStateCredits::CreateCredits()
{
    float y = CREDITS_LOGO_Y + CREDITS_LOGO_HEIGHT + CREDITS_LINE;
    for (int job = 0; job < PV_CREDITS_JOBS && m_pCredits != nullptr; ++job) {
        const PVCreditsJob& row = m_pCredits[job];
        m_iEmployeesNbByJob[job] = 0;
        if (credits_gapbefore(job)) y += CREDITS_LINE;
        if (!pv_credits_named(row) && !credits_heading(job)) continue;
        m_pJobName[job] = AddCreditsLabel(row.id, y, row.id, nullptr);
        m_pJobName[job]->SetEnabled(0);
        y += CREDITS_LINE;
        for (int i = 0; i < PV_CREDITS_NAMES && row.names[i] != nullptr && row.names[i][0] != 0; ++i) {
            credits_widen(m_uTeamname[job][i], row.names[i]);
            char name[96];
            std::snprintf(name, sizeof name, "%s_%s", row.id, row.names[i]);
            m_pEmployeesLabel[job][i] = AddCreditsLabel(name, y, nullptr, m_uTeamname[job][i]);
            y += CREDITS_LINE;
            m_iEmployeesNbByJob[job] = i + 1;
        }
    }
    m_fCreditsVerticalLength = y;
}

void PVMenuStateCredits::InitState()
{
    menu_createscreen(this, "MenuCreditsScreen");
    InitMove();
}

void PVMenuStateCredits::InitMove()
{
    m_pSlide = menu_slidein(this, m_pBackButton, MENU_BACK_FROM, MENU_BACK_TO);
    m_pSlide->Start();
    m_pScroll = menu_addanimator(this, CREDITS_SCROLL_SPEED);
    AddWidgetToCredits(m_pPVlogo);
    for (int job = 0; job < PV_CREDITS_JOBS; ++job) {
        if (m_pJobName[job] == nullptr) continue;
        AddWidgetToCredits(m_pJobName[job]);
        for (int i = 0; i < m_iEmployeesNbByJob[job]; ++i) AddWidgetToCredits(m_pEmployeesLabel[job][i]);
    }
    m_pScroll->Start();
}

void PVMenuStateCredits::AddWidgetToCredits(WGWidget* widget)
{
    const kq_vector2d from = widget->GetPosition();
    m_pScroll->InsertWidget(widget, ANIM_TRANSLATE, from,
                            kq_vector2d(from.x, from.y - CREDITS_SCROLL_EXTRA - m_fCreditsVerticalLength), 1, 1);
}

// The scroll runs far longer than the screen base holds input back for, so Back is let through
// once the base's delay is over and the button has arrived. A table whose last job has no title
// never ends by itself.
void PVMenuStateCredits::UpdateState()
{
    const WGLabel* last = m_pJobName[PV_CREDITS_LASTJOB];
    if (last != nullptr && last->GetY() <= CREDITS_END_Y) {
        menu_changestate(this, new PVMenuStateBeginChoice());
        return;
    }
    FadeAtTheEdges();
    WGScreenManager* manager = WGScreenManager::getsingleton();
    if (m_fTimeSinceCreation > CREDITS_INPUT_DELAY && manager->GetIsGUIInputEnabled() == 0 &&
        m_pSlide->IsAnimRunning() == 0)
        manager->SetIsGUIInputEnabled(1);
}

void PVMenuStateCredits::FadeAtTheEdges()
{
    const float top = m_pCurrentPlayerBackground2->GetY() + m_pCurrentPlayerBackground2->GetHeight();
    const float bottom = m_pBackButton->GetY();
    for (int i = 0; i < m_pScroll->m_pAnimatedWidgets->getnbcell(); ++i) {
        WGWidget* widget = (*m_pScroll->m_pAnimatedWidgets->getcell(i))->m_pWidget;
        const float room = std::min(widget->GetY() - top, bottom - widget->GetY() - widget->GetHeight()) - CREDITS_FADEMARGIN;
        widget->SetAlpha(kq_float_toint(255.0f * std::clamp(room / CREDITS_FADE, 0.0f, 1.0f)));
    }
}

int PVMenuStateCredits::OnBackButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(static_cast<PVMenuStateCredits*>(state), new PVMenuStateOptionChoice());
    return 1;
}
