// Pad state: four pads with four axes of three deflections and 64 buttons, written by the
// platform driver once a frame and read by the engine, the framework and scripts.
#pragma once

#include "engine/core/kq_types.h"

struct kq_tgel;

constexpr int KQ_JOYSTICK_NBPAD = 4;
constexpr int KQ_JOYSTICK_NBAXIS = 4;
constexpr int KQ_JOYSTICK_NBBUTTON = 64;
// Buttons 64 to 87 read one half of one axis deflection: button 64 + 6 x axis + k, k being
// 0 up (negative y), 1 down, 2 left (negative x), 3 right, 4 negative z, 5 positive z.
constexpr int KQ_JOYSTICK_LASTBUTTON = 87;
// Deflections run from -255 to 255; from -31 to 31 they read 0.
constexpr int KQ_JOYSTICK_MAXDELTA = 255;
constexpr int KQ_JOYSTICK_DEADZONE = 31;

// A button's state, stepped once a frame by the driver.
enum : int {
    KQ_JOYSTICK_RELEASED = 0,
    KQ_JOYSTICK_JUSTPRESSED = 1,
    KQ_JOYSTICK_PRESSED = 2,
    KQ_JOYSTICK_JUSTRELEASED = 3,
};

struct kq_tjoystickpad {
    int16_t delta[KQ_JOYSTICK_NBAXIS][3]; // x, y, z of each axis
    uint8_t button[KQ_JOYSTICK_NBBUTTON]; // KQ_JOYSTICK_RELEASED ... KQ_JOYSTICK_JUSTRELEASED
};

// Lives for the whole program: no install clears it.
struct kq_tjoystick {
    kq_tjoystickpad pad[KQ_JOYSTICK_NBPAD];
};

extern kq_tjoystick* const ptr_tjoystick;

int kq_joystick_getdeltax(int pad, int axis);
int kq_joystick_getdeltay(int pad, int axis);
int kq_joystick_getdeltaz(int pad, int axis);
int kq_joystick_setdeltax(int pad, int axis, int value);
int kq_joystick_setdeltay(int pad, int axis, int value);
int kq_joystick_setdeltaz(int pad, int axis, int value);
int kq_joystick_getbutton(int pad, int button);
int kq_joystick_setbutton(int pad, int button, int value);

int kq_joystick_ginstall(kq_tgel* program);

class kq_joystick {
public:
    static int getdeltax(int pad, int axis) { return kq_joystick_getdeltax(pad, axis); }
    static int setdeltax(int pad, int axis, int value) { return kq_joystick_setdeltax(pad, axis, value); }
    static int getdeltay(int pad, int axis) { return kq_joystick_getdeltay(pad, axis); }
    static int setdeltay(int pad, int axis, int value) { return kq_joystick_setdeltay(pad, axis, value); }
    static int setdeltaz(int pad, int axis, int value) { return kq_joystick_setdeltaz(pad, axis, value); }
    static int getbutton(int pad, int button) { return kq_joystick_getbutton(pad, button); }
    static int setbutton(int pad, int button, int value) { return kq_joystick_setbutton(pad, button, value); }
};
