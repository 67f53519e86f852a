// The pointer's side that follows the 2D screen.
#include "engine/kernel/kq_mouse.h"

#include <utility>

#include "engine/image/kq_screen.h"

namespace {

// Both ends ordered, then each limited to 0 .. size - 1.
void mouse_clippair(int32_t& low, int32_t& high, int lowvalue, int highvalue, int last)
{
    // Ordering comes before limiting, so for a last of 0 or more low never ends up above high.
    // With last 639, the ends 700 and -5 become -5 and 700, then 0 and 639.
    if (lowvalue > highvalue) std::swap(lowvalue, highvalue);
    auto limit = [last](int value) { return value < 0 ? 0 : value > last ? last : value; };
    low = limit(lowvalue);
    high = limit(highvalue);
}

} // namespace

// Besides the clip box, this zeroes the position, the movement and the buttons.
int kq_mouse_resetclipping()
{
    kq_tmouse& m = *ptr_tmouse;
    m.posx = m.posy = m.posz = 0;
    m.deltax = m.deltay = m.deltaz = 0;
    m.clipxmin = 0;
    // Bounds are inclusive: a screen 640 wide gives 0 to 639.
    m.clipxmax = kq_screen_getsizex() - 1;
    m.clipymin = 0;
    m.clipymax = kq_screen_getsizey() - 1;
    m.clipzmin = 0;
    m.clipzmax = KQ_MOUSE_MAXZ;
    m.leftbutton = m.middlebutton = m.rightbutton = 0;
    return 0;
}

int kq_mouse_setclipping(int xmin, int xmax, int ymin, int ymax, int zmin, int zmax)
{
    kq_tmouse& m = *ptr_tmouse;
    mouse_clippair(m.clipxmin, m.clipxmax, xmin, xmax, kq_screen_getsizex() - 1);
    mouse_clippair(m.clipymin, m.clipymax, ymin, ymax, kq_screen_getsizey() - 1);
    mouse_clippair(m.clipzmin, m.clipzmax, zmin, zmax, KQ_MOUSE_MAXZ);
    return 0;
}
