/*
 * Turns each player's remote pointer into a position inside that player's clamp rectangle and
 * draws a sprite there. Update writes the positions and, when the link with input is on, the
 * clicked state. Render reads both, so it shows the current frame's pointer only if Update ran
 * before it. Per-player settings sit in parallel arrays indexed by player, and hidden players are
 * skipped by both passes.
 */
#include "framework/wg_cursor.h"

#include "engine/eng3d/kq_eng3d.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_spritesetmanager.h"

namespace {

constexpr const char* CURSOR_SPRITES[E_CURSOR_STATE_COUNT] = {"CursorStandard", "CursorSelected", "CursorWaiting",
                                                              "CursorAim"};
// The pointer's range across the GUI space.
constexpr float CURSOR_RANGE = 256.0f;
// The pulse: the size swings by this share, the phase read in engine angle steps of this factor.
constexpr float CURSOR_PULSE = 0.2f;
constexpr float CURSOR_PULSEANGLE = 70.0f;

bool cursor_validplayer(int player) { return player >= 0 && player < WGCursor::NBPLAYER; }

} // namespace

WGCursor::WGCursor()
{
    // Every player starts visible in mid-range. The clamp rectangle covers the full 0 to 256
    // range, which makes the mapping in Update leave pointer values unchanged.
    for (int p = 0; p < NBPLAYER; ++p) {
        for (int s = 0; s < E_CURSOR_STATE_COUNT; ++s) m_sSpriteNames[p][s].copy(CURSOR_SPRITES[s]);
        m_vPosition[p] = kq_vector2d(128.0f, 128.0f);
        m_vDimension[p] = kq_vector2d(12.0f, 24.0f);
        m_oColor[p] = {255, 255, 255, 255};
        m_vClampBegin[p] = kq_vector2d(0.0f, 0.0f);
        m_vClampEnd[p] = kq_vector2d(CURSOR_RANGE, CURSOR_RANGE);
        m_eCurrentState[p] = E_STANDARD;
        m_iVisible[p] = 1;
        m_fCursorSpeedAnimation[p] = 0.25f;
        m_fAnimateStep[p] = 0.0f;
        m_bSizeAnimation[p] = 1;
    }
    m_bStateLinkedWithInput = 0;
}

void WGCursor::Update()
{
    WGInput* input = WGInput::getsingleton();
    for (int p = 0; p < NBPLAYER; ++p) {
        if (m_iVisible[p] == 0) continue;
        const kq_vector2d pointer = input->GetWiimoteState(p)->m_vIRPosition;
        const kq_vector2d& begin = m_vClampBegin[p];
        const kq_vector2d& end = m_vClampEnd[p];
        // The pointer is scaled into the rectangle, not cut off at its edges. With a clamp from 64
        // to 192, a pointer x of 64 gives 64 + 64 * 128 / 256 = 96.
        m_vPosition[p] = kq_vector2d(begin.x + pointer.x * (end.x - begin.x) / CURSOR_RANGE,
                                     begin.y + pointer.y * (end.y - begin.y) / CURSOR_RANGE);
        // Without the link the state stays as SetCurrentState left it.
        if (m_bStateLinkedWithInput == 0) continue;
        // The button query takes no player, so one A press puts every visible cursor in E_CLICKED,
        // whatever state it had. Letting go leads to E_STANDARD, so a selected state has to be set
        // again afterwards. Other states pass through untouched while A is up.
        if (input->GetButtonState(WGInput::BUTTON_A) == WGInput::BUTTON_PRESSED)
            m_eCurrentState[p] = E_CLICKED;
        else if (m_eCurrentState[p] == E_CLICKED)
            m_eCurrentState[p] = E_STANDARD;
    }
}

void WGCursor::Render()
{
    const float frame = wg_widget_guiframetime();
    for (int p = 0; p < NBPLAYER; ++p) {
        if (m_iVisible[p] != 0) {
            WGSprite* sprite = WGSpriteSetManager::getsingleton()->GetSprite(m_sSpriteNames[p][m_eCurrentState[p]].getstrbuffer());
            // A missing sprite ends the cursors of this frame: neither drawn nor advanced.
            if (sprite == nullptr) return;
            float s = 0.0f;
            if (m_eCurrentState[p] == E_SELECTED && m_bSizeAnimation[p] != 0)
                s = CURSOR_PULSE * kq_eng3d::getfsin(kq_float_toint(CURSOR_PULSEANGLE * m_fAnimateStep[p]));
            // The growth is added on both sides, so the size changes by twice s: with s = 0.1 a 12
            // by 24 cursor gets 1.2 and 2.4 per side and is drawn 14.4 by 28.8. A negative s
            // shrinks it. At rest the position is the low corner of the quad, not its centre.
            const kq_vector2d grow(s * m_vDimension[p].x, s * m_vDimension[p].y);
            const kq_vector2d low(m_vPosition[p].x - grow.x, m_vPosition[p].y - grow.y);
            const kq_vector2d high(m_vPosition[p].x + m_vDimension[p].x + grow.x,
                                   m_vPosition[p].y + m_vDimension[p].y + grow.y);
            const kq_vector2d corners[4] = {low, {low.x, high.y}, high, {high.x, low.y}};
            wg_image_drawquad(sprite, m_oColor[p], WG_RENDER_MAPALPHA, corners, kq_driver::getznearlimit(),
                              WG_IMAGE_PLAINCORNERS);
        }
        // The phase advances for hidden and unselected cursors too, so a pulse starts wherever the
        // phase happens to be.
        m_fAnimateStep[p] += m_fCursorSpeedAnimation[p] * frame;
    }
}

// The pointer leads to the live member: writes through it move the cursor, until the next Update
// replaces them for a visible player.
kq_vector2d* WGCursor::GetPosition(int player) { return cursor_validplayer(player) ? &m_vPosition[player] : nullptr; }

void WGCursor::SetDimension(kq_vector2d size, int player)
{
    if (cursor_validplayer(player)) m_vDimension[player] = size;
}

void WGCursor::SetCurrentState(eCursorState state, int player)
{
    if (cursor_validplayer(player)) m_eCurrentState[player] = state;
}

eCursorState* WGCursor::GetCurrentState(int player)
{
    return cursor_validplayer(player) ? &m_eCurrentState[player] : nullptr;
}

void WGCursor::SetVisible(int visible, int player, int alsoPointer)
{
    if (!cursor_validplayer(player)) return;
    m_iVisible[player] = visible;
    // Only the exact value 1 also switches the remote's own pointer.
    if (alsoPointer == 1)
        WGInput::getsingleton()->ControlWiiRemotePointer(static_cast<unsigned char>(player),
                                                         static_cast<unsigned char>(visible));
}
