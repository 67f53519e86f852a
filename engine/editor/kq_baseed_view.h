// What the view and the navigation loops share inside the editor: the camera they look through.
#pragma once

#include <cstdint>

struct kq_tbase;

constexpr int KQ_BASEED_QUARTERTURN = 2048;  // engine angle units
// The top and front views look through this narrow field, from the side-view distance away
// (KQ_BASEED_SIDEDISTANCE unless a framed scene brought them nearer), so that they show the
// level almost without perspective. They centre on the point the side-view focus lies in front of
// the camera: the camera's own place, unless a framed scene lies further ahead.
constexpr int KQ_BASEED_SIDEFOV = 256;
constexpr float KQ_BASEED_SIDEDISTANCE = 32768.0f;

struct kq_tbaseedcamera {
    float posx, posy, posz;
    int32_t angx, angy, angz;  // engine angle units, 8192 a turn
};

// The level's own camera, or the editor camera without a level.
kq_tbaseedcamera kq_baseed_getcamera(kq_tbase* base);
void kq_baseed_setcamera(kq_tbase* base, const kq_tbaseedcamera& camera);

// One frame of the move loop's mouse controls (slide, fly, wheel, then the damped turn by the speeds);
// true when the mouse moved or a button is down.
bool kq_baseed_movecontrols(kq_tbaseedcamera& camera, int32_t& vx, int32_t& vy);

// Moves the camera by an offset given in its own axes.
void kq_baseed_movecameraby(kq_tbaseedcamera& camera, float a, float b, float c);
// The mouse of this frame flying the camera as the move loop does: the middle button slides it
// across the view, otherwise the movement feeds the turn speeds (turnx turns angle x, from the
// vertical movement) and the left or right button flies forward or back; the wheel flies in any
// case. 1 when the mouse did anything.
int kq_baseed_flycamera(kq_tbaseedcamera& camera, int32_t& turnx, int32_t& turny);
