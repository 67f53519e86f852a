// The view of the per-frame tests, written straight into the engine record (the scene fixture
// resets it): a 640 x 480 window centred on (320, 240) in which a unit at depth 256 spans one pixel.
#pragma once

#include "engine/eng3d/kq_eng3d.h"

inline void kq_setview(int far = 30000)
{
    kq_teng3d& e = *ptr_teng3d;
    e.centerx = 320.0f, e.centery = 240.0f;
    e.projection = 1.0f / 256.0f;
    e.fclipxmin = 0.0f, e.fclipxmax = 640.0f;
    e.fclipymin = 0.0f, e.fclipymax = 480.0f;
    e.farlimit = far;
    e.ffarlimit = static_cast<float>(far);
}
