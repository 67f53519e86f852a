#include "engine/kernel/kq_mouse.h"

#include <algorithm>

#include "engine/image/kq_screen.h"

namespace {

constexpr int MOUSE_ZMAX = 32767;

kq_tmouse mouse_state;

int mouse_keepactive(int value)
{
    if (value) mouse_state.idletime = 0;
    return value;
}

} // namespace

kq_tmouse* const ptr_tmouse = &mouse_state;

int kq_mouse_resetclipping()
{
    kq_tmouse& m = mouse_state;
    m.posx = m.posy = m.posz = 0;
    m.deltax = m.deltay = m.deltaz = 0;
    m.clipxmin = m.clipymin = m.clipzmin = 0;
    m.clipxmax = kq_screen_getsizex() - 1;
    m.clipymax = kq_screen_getsizey() - 1;
    m.clipzmax = MOUSE_ZMAX;
    m.leftbutton = m.middlebutton = m.rightbutton = 0;
    return 0;
}

int kq_mouse_getposx() { return mouse_state.posx; }
int kq_mouse_getposy() { return mouse_state.posy; }

int kq_mouse_setposx(int x)
{
    mouse_state.posx = std::min(std::max(x, mouse_state.clipxmin), mouse_state.clipxmax);
    return 0;
}

int kq_mouse_setposy(int y)
{
    mouse_state.posy = std::min(std::max(y, mouse_state.clipymin), mouse_state.clipymax);
    return 0;
}

int kq_mouse_getdeltax() { return mouse_state.deltax; }
int kq_mouse_getdeltay() { return mouse_keepactive(mouse_state.deltay); }

int kq_mouse_setdeltax(int delta)
{
    mouse_state.deltax = delta;
    return 0;
}

int kq_mouse_setdeltay(int delta)
{
    mouse_state.deltay = delta;
    return 0;
}

int kq_mouse_resetpower()
{
    mouse_state.idletime = 0;
    return 0;
}
