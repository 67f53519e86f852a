// The 2D screen as the pointer tests need it: the size of the mode last set, which the pointer's
// clipping follows. Tests register and set their mode through the screen's own calls.
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"

namespace {

int screen_sizex;
int screen_sizey;

} // namespace

int kq_screen_insertmode(int, int, int, int, void*, void*, const char*) { return 0; }

int kq_screen_setmode(int sizex, int sizey, int, int, const char*)
{
    screen_sizex = sizex;
    screen_sizey = sizey;
    kq_mouse_resetclipping();
    return 0;
}

int kq_screen_getsizex() { return screen_sizex; }
int kq_screen_getsizey() { return screen_sizey; }
