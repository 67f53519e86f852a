/*
 * Holds the deflections and button states of the pads in one static block, reached through the
 * functions here or directly through ptr_tjoystick. The functions check their indices first, so a
 * bad pad, axis or button reads 0 and writes nothing. Virtual buttons have no storage of their
 * own: they are computed from, and written back to, half of an axis deflection. A non-zero read
 * also calls kq_mouse_resetpower; writes do not.
 */
#include "engine/kernel/kq_joystick.h"

#include <algorithm>

#include "engine/kernel/kq_mouse.h"

namespace {

constexpr int JOYSTICK_RANGE = 255;
constexpr int JOYSTICK_DEADZONE = 31;

kq_tjoystick joystick_state;

// The component of an axis that a delta operation reads or writes.
enum joystick_axiscomponent { JOYSTICK_X, JOYSTICK_Y, JOYSTICK_Z };

int16_t* joystick_component(int pad, int axis, joystick_axiscomponent component)
{
    if (pad < 0 || pad >= KQ_JOYSTICK_NBPAD || axis < 0 || axis >= KQ_JOYSTICK_NBAXIS) return nullptr;
    kq_tjoystickaxis& a = joystick_state.pad[pad].axis[axis];
    return component == JOYSTICK_X ? &a.deltax : component == JOYSTICK_Y ? &a.deltay : &a.deltaz;
}

int joystick_keepactive(int value)
{
    if (value) kq_mouse_resetpower();
    return value;
}

int joystick_get(int pad, int axis, joystick_axiscomponent component)
{
    const int16_t* at = joystick_component(pad, axis, component);
    return at ? joystick_keepactive(*at) : 0;
}

int joystick_set(int pad, int axis, joystick_axiscomponent component, int value)
{
    int16_t* at = joystick_component(pad, axis, component);
    if (!at) return 0;
    // Clamping comes first so that the value fits the 16-bit field, then the dead zone is
    // flattened: 300 is stored as 255, -32 stays -32 and 31 becomes 0. Writes made directly
    // through ptr_tjoystick get neither step.
    value = std::clamp(value, -JOYSTICK_RANGE, JOYSTICK_RANGE);
    *at = static_cast<int16_t>(value >= -JOYSTICK_DEADZONE && value <= JOYSTICK_DEADZONE ? 0 : value);
    return 0;
}

// Virtual button 64 + 6 a + k: axis a; k 0 and 1 the negative and positive half of delta y, 2 and 3
// of delta x, 4 and 5 of delta z.
struct joystick_half {
    int axis;
    joystick_axiscomponent component;
    bool negative;
};

joystick_half joystick_virtual(int button)
{
    // Button 77 gives 13 past the real buttons: axis 13 / 6 = 2 and k = 1, hence the positive half
    // of delta y.
    const int k = (button - KQ_JOYSTICK_NBBUTTON) % 6;
    const joystick_axiscomponent components[3] = {JOYSTICK_Y, JOYSTICK_X, JOYSTICK_Z};
    return {(button - KQ_JOYSTICK_NBBUTTON) / 6, components[k / 2], k % 2 == 0};
}

bool joystick_validbutton(int pad, int button)
{
    return pad >= 0 && pad < KQ_JOYSTICK_NBPAD && button >= 0 && button < KQ_JOYSTICK_NBVIRTUALBUTTON;
}

} // namespace

kq_tjoystick* const ptr_tjoystick = &joystick_state;

int kq_joystick_getdeltax(int pad, int axis) { return joystick_get(pad, axis, JOYSTICK_X); }
int kq_joystick_getdeltay(int pad, int axis) { return joystick_get(pad, axis, JOYSTICK_Y); }
int kq_joystick_setdeltax(int pad, int axis, int value) { return joystick_set(pad, axis, JOYSTICK_X, value); }
int kq_joystick_setdeltay(int pad, int axis, int value) { return joystick_set(pad, axis, JOYSTICK_Y, value); }
int kq_joystick_setdeltaz(int pad, int axis, int value) { return joystick_set(pad, axis, JOYSTICK_Z, value); }

int kq_joystick_getbutton(int pad, int button)
{
    if (!joystick_validbutton(pad, button)) return 0;
    if (button < KQ_JOYSTICK_NBBUTTON) return joystick_keepactive(joystick_state.pad[pad].button[button]);
    const joystick_half half = joystick_virtual(button);
    const int value = *joystick_component(pad, half.axis, half.component);
    // Halves read as magnitudes: a delta y of -100 reads 100 on the negative half and 0 on the
    // positive one.
    return joystick_keepactive(half.negative ? std::max(-value, 0) : std::max(value, 0));
}

int kq_joystick_setbutton(int pad, int button, int value)
{
    if (!joystick_validbutton(pad, button)) return 0;
    if (button < KQ_JOYSTICK_NBBUTTON) {
        joystick_state.pad[pad].button[button] = static_cast<uint8_t>(value < 0 ? 0 : value > 3 ? 1 : value);
        return 0;
    }
    const joystick_half half = joystick_virtual(button);
    // Clamped before the sign change below, since negating the smallest int would overflow.
    value = std::clamp(value, -JOYSTICK_RANGE, JOYSTICK_RANGE);
    // Both halves share one component, so writing 0 to one half also clears a deflection held by
    // the other.
    return joystick_set(pad, half.axis, half.component, half.negative ? -value : value);
}
