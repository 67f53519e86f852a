/*
 * Keeps the pointer's position, movement, buttons and cursor settings in one static record, which
 * the cursor drawing also reaches through ptr_tmouse. Positions are clamped to the clipping box as
 * they are written, while movement and button states are stored as given, either directly or
 * through numbered virtual buttons that share the same fields. Reads that show activity set the
 * idle time back to 0; kq_mouse_displaydynamic lets it grow and polls the input itself once it
 * reaches 500.
 */
#include "engine/kernel/kq_mouse.h"

#include "engine/image/kq_bitmap.h"

namespace {

kq_tmouse mouse_global;

int mouse_limit(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A value read that shows activity keeps the pointer awake.
int mouse_active(int value)
{
    if (value) mouse_global.idletime = 0;
    return value;
}

int mouse_negativehalf(int value) { return value < 0 ? -value : 0; }
int mouse_positivehalf(int value) { return value > 0 ? value : 0; }

// A button pressed again while down is held; an idle one is just pressed.
int mouse_stepbutton(int32_t& state)
{
    // From 0 the first call gives 1, the next gives 2, and later ones stay at 2. The way back to 0
    // is the button's own setter, such as kq_mouse_setleftbutton(0).
    if (state) {
        state = 2;
        mouse_global.idletime = 0;
    } else {
        state = 1;
    }
    return 0;
}

int32_t* mouse_button(int button)
{
    switch (button) {
    case 6: return &mouse_global.leftbutton;
    case 7: return &mouse_global.middlebutton;
    case 8: return &mouse_global.rightbutton;
    default: return nullptr;
    }
}

int mouse_set(int32_t& field, int value)
{
    field = value;
    return 0;
}

} // namespace

kq_tmouse* const ptr_tmouse = &mouse_global;

int kq_mouse_install()
{
    // The zeroed clipping box holds positions at 0: kq_mouse_setposx(100) stores 0 until a box is
    // set. The reset frees nothing, so a capture picture still held has to go through uninstall
    // first.
    mouse_global = kq_tmouse{};
    return 0;
}

// Of the cursor pictures only the capture of the screen beneath the cursor is the pointer's own.
int kq_mouse_uninstall()
{
    // Must come before the reset, which drops the pointer.
    kq_bitmap_free(mouse_global.capturebitmap);
    mouse_global = kq_tmouse{};
    return 0;
}

int kq_mouse_getclippingxmin() { return mouse_global.clipxmin; }
int kq_mouse_getclippingxmax() { return mouse_global.clipxmax; }
int kq_mouse_getclippingymin() { return mouse_global.clipymin; }
int kq_mouse_getclippingymax() { return mouse_global.clipymax; }
int kq_mouse_getclippingzmin() { return mouse_global.clipzmin; }
int kq_mouse_getclippingzmax() { return mouse_global.clipzmax; }

int kq_mouse_getposx() { return mouse_global.posx; }
int kq_mouse_getposy() { return mouse_global.posy; }
int kq_mouse_getposz() { return mouse_global.posz; }
int kq_mouse_setposx(int x) { return mouse_set(mouse_global.posx, mouse_limit(x, mouse_global.clipxmin, mouse_global.clipxmax)); }
int kq_mouse_setposy(int y) { return mouse_set(mouse_global.posy, mouse_limit(y, mouse_global.clipymin, mouse_global.clipymax)); }
int kq_mouse_setposz(int z) { return mouse_set(mouse_global.posz, mouse_limit(z, mouse_global.clipzmin, mouse_global.clipzmax)); }

// Unlike delta y and z, a read of delta x leaves the idle time alone.
int kq_mouse_getdeltax() { return mouse_global.deltax; }
int kq_mouse_getdeltay() { return mouse_active(mouse_global.deltay); }
int kq_mouse_getdeltaz() { return mouse_active(mouse_global.deltaz); }
int kq_mouse_setdeltax(int delta) { return mouse_set(mouse_global.deltax, delta); }
int kq_mouse_setdeltay(int delta) { return mouse_set(mouse_global.deltay, delta); }
int kq_mouse_setdeltaz(int delta) { return mouse_set(mouse_global.deltaz, delta); }

int kq_mouse_getleftbutton() { return mouse_active(mouse_global.leftbutton); }
int kq_mouse_getmiddlebutton() { return mouse_active(mouse_global.middlebutton); }
int kq_mouse_getrightbutton() { return mouse_active(mouse_global.rightbutton); }
int kq_mouse_setleftbutton(int state) { return mouse_set(mouse_global.leftbutton, state); }
int kq_mouse_setmiddlebutton(int state) { return mouse_set(mouse_global.middlebutton, state); }
int kq_mouse_setrightbutton(int state) { return mouse_set(mouse_global.rightbutton, state); }

// The halves of delta x never count as activity; every other button does when its value is set.
int kq_mouse_getbutton(int button)
{
    const kq_tmouse& m = mouse_global;
    switch (button) {
    // Activity is judged on the whole delta before it is split: with delta y at -5, button 0
    // answers 5 and button 1 answers 0, yet either read resets the idle time.
    case 0: return mouse_negativehalf(mouse_active(m.deltay));
    case 1: return mouse_positivehalf(mouse_active(m.deltay));
    case 2: return mouse_negativehalf(m.deltax);
    case 3: return mouse_positivehalf(m.deltax);
    case 4: return mouse_negativehalf(mouse_active(m.deltaz));
    case 5: return mouse_positivehalf(mouse_active(m.deltaz));
    default: break;
    }
    const int32_t* state = mouse_button(button);
    return state && mouse_active(*state) ? KQ_MOUSE_BUTTONDOWN : 0;
}

int kq_mouse_setbutton(int button, int value)
{
    switch (button) {
    // Both halves write one field, so the last write wins: button 0 set to 5 stores -5, then
    // button 1 set to 3 replaces it with 3.
    case 0: return mouse_set(mouse_global.deltay, -value);
    case 1: return mouse_set(mouse_global.deltay, value);
    case 2: return mouse_set(mouse_global.deltax, -value);
    case 3: return mouse_set(mouse_global.deltax, value);
    case 4: return mouse_set(mouse_global.deltaz, -value);
    case 5: return mouse_set(mouse_global.deltaz, value);
    default: break;
    }
    int32_t* state = mouse_button(button);
    // Buttons 6 to 8 advance their state whatever the value is; other numbers change nothing.
    return state ? mouse_stepbutton(*state) : 0;
}

int kq_mouse_resetpower() { return mouse_set(mouse_global.idletime, 0); }

kq_tbitmap* kq_mouse_getcursorbitmap() { return mouse_global.cursorbitmap; }
int kq_mouse_getcursordrawtype() { return mouse_global.cursordrawtype; }

int kq_mouse_getcursoroffset(int* x, int* y)
{
    if (x) *x = mouse_global.cursoroffsetx;
    if (y) *y = mouse_global.cursoroffsety;
    return 0;
}

int kq_mouse_setcursoroffset(int x, int y)
{
    // The offset is subtracted from the pointer to find the picture's corner: 100 with offset 4
    // draws from 96. It must not change between setarrow and resetarrow, or the saved screen goes
    // back in the wrong place.
    mouse_global.cursoroffsetx = x;
    mouse_global.cursoroffsety = y;
    return 0;
}
