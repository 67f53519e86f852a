// The on-screen pointer of each of the four players: a sprite that follows the remote's pointer in
// GUI space, changes its picture with its state and pulses while over a button. Player 0's
// position is the one the screens hit-test.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_widget.h"

enum eCursorState { E_STANDARD = 0, E_SELECTED = 1, E_WAITING = 2, E_CLICKED = 3, E_CURSOR_STATE_COUNT = 4 };

class WGCursor : public kq_singleton<WGCursor> {
public:
    static constexpr int NBPLAYER = 4;

    kq_string m_sSpriteNames[NBPLAYER][E_CURSOR_STATE_COUNT];
    kq_vector2d m_vPosition[NBPLAYER];
    kq_vector2d m_vDimension[NBPLAYER];
    Color m_oColor[NBPLAYER];
    kq_vector2d m_vClampBegin[NBPLAYER];
    kq_vector2d m_vClampEnd[NBPLAYER];
    eCursorState m_eCurrentState[NBPLAYER];
    int m_iVisible[NBPLAYER];
    float m_fCursorSpeedAnimation[NBPLAYER];
    float m_fAnimateStep[NBPLAYER];
    int m_bSizeAnimation[NBPLAYER];
    int m_bStateLinkedWithInput;

    WGCursor();
    ~WGCursor() override = default;
    WGCursor(const WGCursor&) = delete;
    WGCursor& operator=(const WGCursor&) = delete;

    void Update();
    void Render();
    // The setters ignore a player outside 0 to 3; the getters answer null for one.
    kq_vector2d* GetPosition(int player);
    void SetDimension(kq_vector2d size, int player);
    void SetCurrentState(eCursorState state, int player);
    eCursorState* GetCurrentState(int player);
    void SetIsLinkedWithInput(int linked) { m_bStateLinkedWithInput = linked; }
    int IsStateLinkedWithInput() const { return m_bStateLinkedWithInput; }
    void SetVisible(int visible, int player, int alsoPointer);
};
