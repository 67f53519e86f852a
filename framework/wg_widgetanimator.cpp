/*
 * Drives a set of widget animations from one progress value. InsertWidget stores a start and an
 * end state per widget, Start or StartRevert picks the direction, and each Update advances the
 * value and writes the blended state into the widgets. Both curves end in Finish, which lands
 * exactly on 0 or 1 and clears the running flags. The widgets are borrowed, so they must outlive
 * their records.
 */
#include "framework/wg_widgetanimator.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_widget.h"

namespace {

// The sinusoidal curve's phase runs over half a turn of engine angle steps.
constexpr float ANIMATOR_PHASEEND = 2048.0f;
// A full run takes the phase from -2048 to 2048, hence a span of twice the end value. The sine is
// then -1, 0 and 1 at the start, middle and end, which makes the progress 0, 0.5 and 1.
constexpr float ANIMATOR_PHASESPAN = 4096.0f;

float animator_lerp(float from, float to, float p) { return from + p * (to - from); }

} // namespace

WGWidgetAnimator::WGWidgetAnimator()
{
    m_pAnimatedWidgets = kq_xarraytemplate<AnimatedWidget*>::create();
    // At speed 0 a step adds nothing to either cursor, so a run needs SetAnimationSpeed first.
    m_fAnimSpeed = 0.0f;
    m_fAnimCursor = 0.0f;
    m_fSinAnimCursor = 0.0f;
    m_bIsPlaying = 0;
    m_bIsPlayingRevert = 0;
    m_eProgressType = PROGRESS_SINUSOIDAL;
    m_bTranslateX = 1;
    m_bTranslateY = 1;
}

WGWidgetAnimator::~WGWidgetAnimator()
{
    Clear();
    m_pAnimatedWidgets->free();
}

void WGWidgetAnimator::Clear()
{
    for (int i = 0; i < m_pAnimatedWidgets->getnbcell(); ++i)
        delete *m_pAnimatedWidgets->getcell(i);
    m_pAnimatedWidgets->deleteall();
}

// A new record at the end, or null when a widget of that name is already held.
AnimatedWidget* WGWidgetAnimator::NewRecord(WGWidget* widget, int type)
{
    // The name is the key, not the pointer: a widget already held for a move can't also get a
    // fade.
    for (int i = 0; i < m_pAnimatedWidgets->getnbcell(); ++i)
        if (kq_str_cmp((*m_pAnimatedWidgets->getcell(i))->m_pWidget->GetName(), widget->GetName()) == 0) return nullptr;
    auto* record = new AnimatedWidget();
    record->m_pWidget = widget;
    record->m_eType = type;
    record->m_iStartAlpha = 255;
    record->m_iEndAlpha = 255;
    m_pAnimatedWidgets->append(record);
    return record;
}

int WGWidgetAnimator::InsertWidget(WGWidget* widget, int type, kq_vector2d from, kq_vector2d to, int moveX, int moveY)
{
    AnimatedWidget* record = NewRecord(widget, type);
    // A duplicate leaves the first record as it was, and the caller still gets 1.
    if (record == nullptr) return 1;
    if (type == ANIM_TRANSLATE) {
        record->m_vStartPosition = from;
        record->m_vEndPosition = to;
        // The axis switches belong to the animator, not to the record, so the last translation
        // inserted sets them for every translated widget.
        m_bTranslateX = moveX;
        m_bTranslateY = moveY;
    } else if (type == ANIM_RESIZE) {
        record->m_vStartSize = from;
        record->m_vEndSize = to;
    }
    return 1;
}

int WGWidgetAnimator::InsertWidget(WGWidget* widget, int type, int from, int to)
{
    AnimatedWidget* record = NewRecord(widget, type);
    if (record == nullptr) return 1;
    record->m_iStartAlpha = from;
    record->m_iEndAlpha = to;
    return 1;
}

void WGWidgetAnimator::Start()
{
    m_bIsPlaying = 1;
    m_bIsPlayingRevert = 0;
    // Steps at once, so the widgets change within this call. The cursors are not reset: a run
    // started in the middle of a revert goes on from where that one stood.
    Step(1.0f);
}

void WGWidgetAnimator::StartRevert()
{
    m_bIsPlaying = 0;
    m_bIsPlayingRevert = 1;
    Step(-1.0f);
}

void WGWidgetAnimator::Restart()
{
    m_fAnimCursor = 0.0f;
    // Both cursors are set because the curve decides which one drives the run: linear adds to the
    // progress, sinusoidal derives it from the phase.
    m_fSinAnimCursor = -ANIMATOR_PHASEEND;
    Start();
}

void WGWidgetAnimator::RestartRevert()
{
    m_fAnimCursor = 1.0f;
    m_fSinAnimCursor = ANIMATOR_PHASEEND;
    StartRevert();
}

void WGWidgetAnimator::Update()
{
    if (m_bIsPlaying != 0)
        Step(1.0f);
    else if (m_bIsPlayingRevert != 0)
        Step(-1.0f);
}

// One step forwards (direction 1) or backwards (-1).
void WGWidgetAnimator::Step(float direction)
{
    const float frame = kq_driver::getftimer();
    const float end = direction > 0.0f ? 1.0f : 0.0f;
    if (m_eProgressType == PROGRESS_LINEAR) {
        const float next = m_fAnimCursor + direction * m_fAnimSpeed * frame * g_pApp->m_fTimeFactor;
        // A step that would reach or pass the end goes to Finish: from 0.95 forwards, a gain of
        // 0.1 gives 1.05, so the progress becomes exactly 1.
        if (direction > 0.0f ? next < 1.0f : next > 0.0f) {
            m_fAnimCursor = next;
            UpdateWidgets();
        } else {
            Finish(end);
        }
        return;
    }
    // Tests the phase as it stood before this step. Multiplying by the direction lets one
    // comparison serve both ends: backwards, phase -2048 gives 2048 and the run finishes.
    if (direction * m_fSinAnimCursor < ANIMATOR_PHASEEND) {
        m_fSinAnimCursor += direction * ANIMATOR_PHASESPAN * m_fAnimSpeed * frame * g_pApp->m_fTimeFactorGUI;
        m_fAnimCursor = 0.5f + 0.5f * kq_eng3d::getfsin(kq_float_toint(m_fSinAnimCursor));
        UpdateWidgets();
    } else {
        m_fSinAnimCursor = direction * ANIMATOR_PHASEEND;
        Finish(end);
    }
}

void WGWidgetAnimator::Finish(float progress)
{
    m_fAnimCursor = progress;
    m_bIsPlaying = 0;
    m_bIsPlayingRevert = 0;
    UpdateWidgets();
}

void WGWidgetAnimator::UpdateWidgets()
{
    const float p = m_fAnimCursor;
    for (int i = 0; i < m_pAnimatedWidgets->getnbcell(); ++i) {
        const AnimatedWidget* record = *m_pAnimatedWidgets->getcell(i);
        WGWidget* widget = record->m_pWidget;
        switch (record->m_eType) {
        case ANIM_TRANSLATE: {
            // A switched-off axis hands the widget's present coordinate back to MoveTo, so other
            // code may still move it along that axis.
            const float x = m_bTranslateX == 1 ? animator_lerp(record->m_vStartPosition.x, record->m_vEndPosition.x, p)
                                               : widget->GetX();
            const float y = m_bTranslateY == 1 ? animator_lerp(record->m_vStartPosition.y, record->m_vEndPosition.y, p)
                                               : widget->GetY();
            widget->MoveTo(x, y);
            break;
        }
        case ANIM_RESIZE:
            widget->Resize(kq_vector2d(animator_lerp(record->m_vStartSize.x, record->m_vEndSize.x, p),
                                       animator_lerp(record->m_vStartSize.y, record->m_vEndSize.y, p)));
            break;
        case ANIM_FADE: {
            Color color = widget->GetColor();
            color.m_iAlpha = kq_float_toint(animator_lerp(static_cast<float>(record->m_iStartAlpha),
                                                          static_cast<float>(record->m_iEndAlpha), p));
            widget->SetColor(color);
            break;
        }
        default:
            break;
        }
    }
}
