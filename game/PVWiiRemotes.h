// Whether the player is moving: the last 20 samples of how fast the first remote's acceleration
// changes, averaged and compared with the limit the current exercise sets.
#pragma once

#include "engine/core/kq_singleton.h"

class PVWiiRemotes : public kq_singleton<PVWiiRemotes> {
public:
    static constexpr int NB_SPEED_VALUES = 20;
    static constexpr float DEFAULT_MOVE_LIMIT = 0.02f;

    PVWiiRemotes() { Init(); }
    ~PVWiiRemotes() override = default;
    PVWiiRemotes(const PVWiiRemotes&) = delete;
    PVWiiRemotes& operator=(const PVWiiRemotes&) = delete;

    // An empty window and the default limit.
    void Init();
    // Takes remote 0's latest sample into the window; once a frame.
    void Update();
    // 1 when the window's average is above the limit; only remote 0 has a window.
    int IsMoving(int remote) const;
    void SetWiimoteMoveLimit(float limit) { m_fWiimoteMoveLimit = limit; }

private:
    float GetAverage() const;

    float m_fLastSpeedValues[1][NB_SPEED_VALUES];
    int m_iCurrentSpeedIndex;
    float m_fWiimoteMoveLimit;
};
