/*
 * Keeps no state of its own: the caller owns both the picture and the angle. Load sets the pair up
 * and Draw moves the angle on, so the speed of the turn follows the number of calls, not the
 * clock.
 */
#include "game/PVLoadingLight.h"

#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "framework/wg_utils.h"

namespace PVLoadingLight {

void Load(kq_tbitmap*& picture, float& angle)
{
    // The pointer must be null or a live bitmap on entry, since it is freed here.
    if (picture != nullptr) kq_bitmap_free(picture);
    picture = WGUtils::LoadBitmap("bitmaps/Loading_Light.qlx", nullptr, 1);
    angle = 0.0f;
}

void Draw(kq_tbitmap* picture, float& angle)
{
    if (picture != nullptr) {
        const int engineAngle = kq_eng3d_radtoang(angle);
        const float w = static_cast<float>(kq_bitmap_getsizex(picture));
        const float h = static_cast<float>(kq_bitmap_getsizey(picture));
        // Half the bitmap's size is taken off so that its centre lies on the circle. On a
        // 1024-wide screen the circle's middle is at 1024 / 1.9961, about 513.
        const float x = RADIUS * kq_eng3d_getfcos(engineAngle) + (kq_screen_getsizex() / 1.9961f - 0.5f * w);
        const float y = RADIUS * kq_eng3d_getfsin(engineAngle) + (kq_screen_getsizey() / 1.9845f - 0.5f * h);
        kq_screen_drawbitmap(kq_float_toint(x), kq_float_toint(y), picture, 8, 255, 255, 255, 255);
    }
    // The angle moves on even when there is no picture.
    angle -= TURN_STEP;
}

} // namespace PVLoadingLight
