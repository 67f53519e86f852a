#include "engine/kernel/kq_joystick.h"

#include "engine/kernel/kq_mouse.h"
#include "engine/script/kq_zad_bind.h"

namespace {

kq_tjoystick joystick_global;

enum { JOYSTICK_X, JOYSTICK_Y, JOYSTICK_Z };

constexpr int JOYSTICK_HALVES = 6; // virtual buttons per axis

bool joystick_inrange(int pad, int axis)
{
    return pad >= 0 && pad < KQ_JOYSTICK_NBPAD && axis >= 0 && axis < KQ_JOYSTICK_NBAXIS;
}

int joystick_clamp(int value)
{
    return value < -KQ_JOYSTICK_MAXDELTA ? -KQ_JOYSTICK_MAXDELTA : value > KQ_JOYSTICK_MAXDELTA ? KQ_JOYSTICK_MAXDELTA : value;
}

// Any activity read from the pads keeps the pointer awake.
int joystick_active(int value)
{
    if (value) kq_mouse_resetpower();
    return value;
}

int joystick_getdelta(int pad, int axis, int component)
{
    if (!joystick_inrange(pad, axis)) return 0;
    return joystick_active(joystick_global.pad[pad].delta[axis][component]);
}

int joystick_setdelta(int pad, int axis, int component, int value)
{
    if (!joystick_inrange(pad, axis)) return 0;
    value = joystick_clamp(value);
    if (value >= -KQ_JOYSTICK_DEADZONE && value <= KQ_JOYSTICK_DEADZONE) value = 0;
    joystick_global.pad[pad].delta[axis][component] = static_cast<int16_t>(value);
    return 0;
}

// A virtual button: the axis, the deflection it reads and whether it reads the negative half.
struct tjoystickhalf {
    int axis;
    int component;
    bool negative;
};

tjoystickhalf joystick_half(int button)
{
    static constexpr int components[JOYSTICK_HALVES] = {JOYSTICK_Y, JOYSTICK_Y, JOYSTICK_X, JOYSTICK_X, JOYSTICK_Z, JOYSTICK_Z};
    int n = button - KQ_JOYSTICK_NBBUTTON;
    int k = n % JOYSTICK_HALVES;
    return {n / JOYSTICK_HALVES, components[k], k % 2 == 0};
}

bool joystick_buttoninrange(int pad, int button)
{
    return pad >= 0 && pad < KQ_JOYSTICK_NBPAD && button >= 0 && button <= KQ_JOYSTICK_LASTBUTTON;
}

} // namespace

kq_tjoystick* const ptr_tjoystick = &joystick_global;

int kq_joystick_getdeltax(int pad, int axis) { return joystick_getdelta(pad, axis, JOYSTICK_X); }
int kq_joystick_getdeltay(int pad, int axis) { return joystick_getdelta(pad, axis, JOYSTICK_Y); }
int kq_joystick_getdeltaz(int pad, int axis) { return joystick_getdelta(pad, axis, JOYSTICK_Z); }
int kq_joystick_setdeltax(int pad, int axis, int value) { return joystick_setdelta(pad, axis, JOYSTICK_X, value); }
int kq_joystick_setdeltay(int pad, int axis, int value) { return joystick_setdelta(pad, axis, JOYSTICK_Y, value); }
int kq_joystick_setdeltaz(int pad, int axis, int value) { return joystick_setdelta(pad, axis, JOYSTICK_Z, value); }

int kq_joystick_getbutton(int pad, int button)
{
    if (!joystick_buttoninrange(pad, button)) return 0;
    if (button < KQ_JOYSTICK_NBBUTTON) return joystick_active(joystick_global.pad[pad].button[button]);
    tjoystickhalf half = joystick_half(button);
    int value = joystick_active(joystick_global.pad[pad].delta[half.axis][half.component]);
    if (half.negative) return value < 0 ? -value : 0;
    return value > 0 ? value : 0;
}

int kq_joystick_setbutton(int pad, int button, int value)
{
    if (!joystick_buttoninrange(pad, button)) return 0;
    if (button < KQ_JOYSTICK_NBBUTTON) {
        joystick_global.pad[pad].button[button] = static_cast<uint8_t>(value < 0 ? 0 : value > 3 ? 1 : value);
        return 0;
    }
    tjoystickhalf half = joystick_half(button);
    value = joystick_clamp(value);
    return joystick_setdelta(pad, half.axis, half.component, half.negative ? -value : value);
}

namespace {

constexpr char kq_bindingsource[] = "kq_joystick";

const kq_tzadbinding joystick_bindings[] = {
    KQ_ZAD_BIND(kq_joystick_getdeltax),
    KQ_ZAD_BIND(kq_joystick_getdeltay),
    KQ_ZAD_BIND(kq_joystick_setdeltax),
    KQ_ZAD_BIND(kq_joystick_setdeltay),
    KQ_ZAD_BIND(kq_joystick_setdeltaz),
    KQ_ZAD_BIND(kq_joystick_getbutton),
    KQ_ZAD_BIND(kq_joystick_setbutton),
    KQ_ZAD_BIND(kq_joystick_getdeltaz),
    KQ_ZAD_BIND(kq_joystick_ginstall),
};

} // namespace

int kq_joystick_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, joystick_bindings);
    return 0;
}
