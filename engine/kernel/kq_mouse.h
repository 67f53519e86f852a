// Pointer state: position, movement, clipping box and three buttons, written by the platform
// driver once a frame; and the cursor the engine's own dialogs draw on the 2D screen.
#pragma once

#include "engine/core/kq_types.h"

struct kq_tgel;
struct kq_tbitmap;

constexpr int KQ_MOUSE_MAXZ = 32767;
// Virtual buttons 6 to 8, the left, middle and right button, read this much while down.
constexpr int KQ_MOUSE_BUTTONDOWN = 255;

// Button states: 0 up, 1 just pressed, 2 held.
struct kq_tmouse {
    int32_t posx, posy, posz;
    int32_t deltax, deltay, deltaz;
    int32_t clipxmin, clipymin, clipxmax, clipymax;
    int32_t clipzmin, clipzmax;
    int32_t leftbutton, middlebutton, rightbutton;
    int32_t idletime; // milliseconds without activity
    int32_t cursordrawtype;
    int32_t cursoroffsetx, cursoroffsety; // hot spot of the cursor picture
    kq_tbitmap* cursorbitmap;             // null: the built-in arrow
    kq_tbitmap* capturebitmap;            // the screen under the cursor
};

extern kq_tmouse* const ptr_tmouse;

int kq_mouse_install();
int kq_mouse_uninstall();

// The clipping box follows the screen: reset to the whole screen, or set within it.
int kq_mouse_setclipping(int xmin, int xmax, int ymin, int ymax, int zmin, int zmax);
int kq_mouse_resetclipping();
int kq_mouse_getclippingxmin();
int kq_mouse_getclippingxmax();
int kq_mouse_getclippingymin();
int kq_mouse_getclippingymax();
int kq_mouse_getclippingzmin();
int kq_mouse_getclippingzmax();

// A position is kept inside the clipping box.
int kq_mouse_getposx();
int kq_mouse_setposx(int x);
int kq_mouse_getposy();
int kq_mouse_setposy(int y);
int kq_mouse_getposz();
int kq_mouse_setposz(int z);
int kq_mouse_getdeltax();
int kq_mouse_setdeltax(int delta);
int kq_mouse_getdeltay();
int kq_mouse_setdeltay(int delta);
int kq_mouse_getdeltaz();
int kq_mouse_setdeltaz(int delta);
int kq_mouse_getleftbutton();
int kq_mouse_setleftbutton(int state);
int kq_mouse_getmiddlebutton();
int kq_mouse_setmiddlebutton(int state);
int kq_mouse_getrightbutton();
int kq_mouse_setrightbutton(int state);
// Virtual buttons: 0 to 5 the halves of delta y, x and z (up, down, left, right, negative z,
// positive z), 6 to 8 the left, middle and right button.
int kq_mouse_getbutton(int button);
int kq_mouse_setbutton(int button, int value);
// Activity: the idle time starts again from 0.
int kq_mouse_resetpower();

// The cursor of the engine's own dialogs: the built-in 8 x 12 arrow, or a cursor picture drawn
// with its draw type, always over a saved copy of the screen beneath it.
// Draws the cursor for the pointer at x, y (less the hot spot), saving the screen under it first.
int kq_mouse_setarrow(int x, int y);
// Puts back what the matching setarrow saved: same position, same cursor.
int kq_mouse_resetarrow(int x, int y);
// Shows the screen with the cursor, following the pointer, until a button is freshly pressed: 0.
// Each wait step presents a frame (which reads the input). With no input ahead it gives up after
// 600 frames and answers -1.
int kq_mouse_display();
// One frame of the cursor for dialogs that keep drawing: drawn, shown and taken away again. After
// half a second without activity each call polls the input up to 70 times before returning.
int kq_mouse_displaydynamic();
// The picture is unpacked here and stays the caller's; null brings the arrow back.
int kq_mouse_setcursorbitmap(kq_tbitmap* picture, int drawtype);
kq_tbitmap* kq_mouse_getcursorbitmap();
int kq_mouse_getcursordrawtype();
int kq_mouse_getcursoroffset(int* x, int* y);
int kq_mouse_setcursoroffset(int x, int y);

int kq_mouse_ginstall(kq_tgel* program);

class kq_mouse {
public:
    static int getposx() { return kq_mouse_getposx(); }
    static int setposx(int x) { return kq_mouse_setposx(x); }
    static int getposy() { return kq_mouse_getposy(); }
    static int setposy(int y) { return kq_mouse_setposy(y); }
    static int setdeltax(int delta) { return kq_mouse_setdeltax(delta); }
    static int setdeltay(int delta) { return kq_mouse_setdeltay(delta); }
};
