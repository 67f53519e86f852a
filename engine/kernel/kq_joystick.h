// The engine's pads: four pads of four axes and 64 buttons, written by the platform driver once a
// frame. Buttons 64 to 87 read one half of one axis component as a button.
#pragma once

#include <cstdint>

constexpr int KQ_JOYSTICK_NBPAD = 4;
constexpr int KQ_JOYSTICK_NBAXIS = 4;
constexpr int KQ_JOYSTICK_NBBUTTON = 64;
constexpr int KQ_JOYSTICK_NBVIRTUALBUTTON = KQ_JOYSTICK_NBBUTTON + 6 * KQ_JOYSTICK_NBAXIS;

// Button states.
enum : int {
    KQ_JOYSTICK_RELEASED = 0,
    KQ_JOYSTICK_JUSTPRESSED = 1,
    KQ_JOYSTICK_PRESSED = 2,
    KQ_JOYSTICK_JUSTRELEASED = 3,
};

// Movement or deflection of an axis, -255 to 255, 0 inside the dead zone.
struct kq_tjoystickaxis {
    int16_t deltax;
    int16_t deltay;
    int16_t deltaz;
};

struct kq_tjoystickpad {
    kq_tjoystickaxis axis[KQ_JOYSTICK_NBAXIS];
    uint8_t button[KQ_JOYSTICK_NBBUTTON];
};

struct kq_tjoystick {
    kq_tjoystickpad pad[KQ_JOYSTICK_NBPAD];
};

extern kq_tjoystick* const ptr_tjoystick;

// Out-of-range pads, axes and buttons read 0 and are ignored on write. A value set is clamped to
// -255..255 and -31..31 becomes 0.
int kq_joystick_getdeltax(int pad, int axis);
int kq_joystick_getdeltay(int pad, int axis);
int kq_joystick_setdeltax(int pad, int axis, int value);
int kq_joystick_setdeltay(int pad, int axis, int value);
int kq_joystick_setdeltaz(int pad, int axis, int value);
int kq_joystick_getbutton(int pad, int button);
// Buttons 0 to 63 store 0 to 3 (below 0 stores 0, above 3 stores 1); buttons 64 to 87 write the
// chosen half of their axis component.
int kq_joystick_setbutton(int pad, int button, int value);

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
