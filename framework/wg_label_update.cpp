// The label's frame step: the widget's resize effect applied to the characters, its move, the end
// of the display duration, following a linked widget, and the six text animations, which work
// through the size and position offsets that drawing applies.
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_label.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace {

// Speed of the move home that ends a shrinking of the characters.
constexpr float LABEL_HOMESPEED = 0.1f;
// The sway's step: this many units per quarter cycle for each 100 ms of game time.
constexpr float LABEL_SWINGSTEP = 0.2f;

float label_map(float a, float b, float c, float d, float v) { return WGUtils::Scale(a, b, c, d, v); }

} // namespace

void WGLabel::Update()
{
    if (m_iIsVisible == 0) return;
    const float frame = wg_widget_guiframetime();
    if (m_iScaleEffect == 1) UpdateCharacterScale(m_fScaleSpeed * frame);
    if (m_iTranslateEffect == 1) UpdateTranslate(m_fTranslateSpeed * frame);
    if (m_pTimer != nullptr && m_iIsVisible != 0 && m_pTimer->m_fTimeLeft <= 0.0f) {
        SetVisible(0);
        m_pTimer->Stop();
    }
    FollowLink();
    Animate();
}

// Each component of the character size towards its target; the box stays centred on the centre
// point while the effect goes on.
void WGLabel::UpdateCharacterScale(float step)
{
    float* sizes[2] = {&m_vFontSize.x, &m_vFontSize.y};
    const float targets[2] = {m_vScaledSize.x, m_vScaledSize.y};
    bool goesOn = false;
    for (int axis = 0; axis < 2; ++axis) {
        float& c = *sizes[axis];
        const float g = targets[axis];
        if (c < g) {
            if (c + step >= g) {
                c = g;
            } else {
                c += step;
                goesOn = true;
            }
        } else if (c > g) {
            if (c - step <= g) {
                c = g;
                Translate(m_vInitialPosition, LABEL_HOMESPEED);
            } else {
                c -= step;
                goesOn = true;
            }
        }
    }
    m_iScaleEffect = goesOn ? 1 : 0;
    if (goesOn)
        Move(kq_vector2d(m_vLabelCenterPoint.x - (m_fXPos + m_fWidth / 2.0f),
                         m_vLabelCenterPoint.y - (m_fYPos + m_fHeight / 2.0f)));
}

void WGLabel::FollowLink()
{
    if (m_bIsLinked != 1 || m_pWidgetLinkedTo == nullptr || m_iTranslateEffect != 0 || m_iScaleEffect != 0) return;
    const kq_vector2d d(m_pWidgetLinkedTo->GetX() - m_fXPos, m_pWidgetLinkedTo->GetY() - m_fYPos);
    if (d.x != m_vPositionDiff.x || d.y != m_vPositionDiff.y)
        Move(kq_vector2d(d.x - m_vPositionDiff.x, d.y - m_vPositionDiff.y));
}

// The text grows and shrinks about its middle.
void WGLabel::CentreGrowth(kq_vector2d sizeOffset)
{
    const float width = m_fWidth, height = m_fHeight;
    m_vFontSizeOffset = sizeOffset;
    AdaptWidthAndHeight();
    m_vPositionOffset.x -= 0.5f * (m_fWidth - width);
    m_vPositionOffset.y -= 0.5f * (m_fHeight - height);
}

// The characters at (sx, sy) times their size, shifted by half of what the measured box lacks.
void WGLabel::CentreProportionally(float sx, float sy)
{
    m_vFontSizeOffset = kq_vector2d((sx - 1.0f) * m_vFontSize.x, (sy - 1.0f) * m_vFontSize.y);
    AdaptWidthAndHeight();
    m_vPositionOffset = kq_vector2d(0.5f * m_fWidth * (1.0f - sx), 0.5f * m_fHeight * (1.0f - sy));
}

void WGLabel::Animate()
{
    WGTimer* timer = m_pAnimationTimer;
    if (timer == nullptr) return;
    const float L = timer->m_fLength, t = timer->m_fTimeLeft, e = timer->m_fTime;
    if (t <= 0.0f) {
        m_vPositionOffset = kq_vector2d(0.0f, 0.0f);
        m_vFontSizeOffset = kq_vector2d(0.0f, 0.0f);
        AdaptWidthAndHeight();
        return;
    }
    const float fx = m_vAnimationFactor.x, fy = m_vAnimationFactor.y;
    switch (m_eAnimationType) {
    case ANIM_SCALE: {
        const float h = L / 2.0f;
        const float s = t >= h ? label_map(h, L, 1.0f, 0.0f, t) : label_map(0.0f, h, 0.0f, 1.0f, t);
        CentreGrowth(kq_vector2d(s * fx, s * fy));
        break;
    }
    case ANIM_WOAWOA: {
        // Wider and flatter in the first half, narrower and taller in the second.
        float s = 0.0f, sign = 1.0f;
        if (t >= 0.75f * L) {
            s = label_map(0.75f * L, L, 1.0f, 0.0f, t);
        } else if (t >= 0.5f * L) {
            s = label_map(0.5f * L, 0.75f * L, 0.0f, 1.0f, t);
        } else if (t >= 0.25f * L) {
            s = label_map(0.25f * L, 0.5f * L, 1.0f, 0.0f, t);
            sign = -1.0f;
        } else {
            s = label_map(0.0f, 0.25f * L, 0.0f, 1.0f, t);
            sign = -1.0f;
        }
        CentreGrowth(kq_vector2d(sign * s * fx, -sign * s * fy));
        break;
    }
    case ANIM_SWING: {
        // Game time here, where the other effects run on the GUI's.
        timer->m_bCyclic = 1;
        const float d =
            LABEL_SWINGSTEP * (kq_driver::getftimer() * g_pApp->m_fTimeFactor / 100.0f) / (0.25f * L);
        const float direction = t >= 0.25f * L && t < 0.75f * L ? 1.0f : -1.0f;
        SetX(m_fXPos + direction * d);
        m_fItalicOffset -= direction * d;
        break;
    }
    case ANIM_ZOOM_IN: {
        const float s = label_map(0.0f, L, 0.0f, 1.0f, e);
        CentreProportionally(s, s);
        break;
    }
    case ANIM_SPRING: {
        timer->m_bCyclic = 1;
        float s = 0.0f;
        if (t >= 0.75f * L)
            s = label_map(0.0f, 0.25f * L, 0.9f, 1.0f, e);
        else if (t >= 0.25f * L)
            s = label_map(0.25f * L, 0.75f * L, 0.8f, 1.0f, t);
        else
            s = label_map(0.75f * L, L, 0.8f, 0.9f, e);
        CentreProportionally(s, s);
        break;
    }
    case ANIM_ELASTIC: {
        timer->m_bCyclic = 1;
        float sx = 0.0f, sy = 0.0f;
        if (t >= 0.75f * L) {
            sx = label_map(0.0f, 0.25f * L, 0.9f, 1.0f, e);
            sy = label_map(0.75f * L, L, 0.6f, 0.8f, t);
        } else if (t >= 0.25f * L) {
            sx = label_map(0.25f * L, 0.75f * L, 0.8f, 1.0f, t);
            sy = label_map(0.25f * L, 0.75f * L, 0.6f, 1.0f, e);
        } else {
            sx = label_map(0.75f * L, L, 0.8f, 0.9f, e);
            sy = label_map(0.0f, 0.25f * L, 0.8f, 1.0f, t);
        }
        CentreProportionally(sx, sy);
        break;
    }
    default:
        break;
    }
}
