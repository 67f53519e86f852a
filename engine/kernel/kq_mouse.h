// The engine's pointer: position, movement, clipping box and buttons, written by the platform
// driver once a frame and read by the engine's dialogs, the framework and scripts. Reads that find
// activity reset the idle time that the pointer's display uses.
#pragma once

struct kq_tbitmap;

struct kq_tmouse {
    int posx;
    int posy;
    int posz;
    int deltax;
    int deltay;
    int deltaz;
    int clipxmin;
    int clipymin;
    int clipxmax;
    int clipymax;
    int clipzmin;
    int clipzmax;
    int leftbutton; // 0 up, 1 just pressed, 2 held
    int middlebutton;
    int rightbutton;
    int idletime; // milliseconds without activity
    int cursortype;
    int cursoroffsetx;
    int cursoroffsety;
    kq_tbitmap* cursorbitmap;
    kq_tbitmap* capturebitmap;
};

extern kq_tmouse* const ptr_tmouse;

// The clipping box becomes the whole screen; position, movement and buttons return to 0.
int kq_mouse_resetclipping();
int kq_mouse_getposx();
// Positions are limited to the clipping box.
int kq_mouse_setposx(int x);
int kq_mouse_getposy();
int kq_mouse_setposy(int y);
int kq_mouse_getdeltax();
int kq_mouse_setdeltax(int delta);
int kq_mouse_getdeltay();
int kq_mouse_setdeltay(int delta);
// The idle time starts again.
int kq_mouse_resetpower();

class kq_mouse {
public:
    static int getposx() { return kq_mouse_getposx(); }
    static int setposx(int x) { return kq_mouse_setposx(x); }
    static int getposy() { return kq_mouse_getposy(); }
    static int setposy(int y) { return kq_mouse_setposy(y); }
    static int setdeltax(int delta) { return kq_mouse_setdeltax(delta); }
    static int setdeltay(int delta) { return kq_mouse_setdeltay(delta); }
};
