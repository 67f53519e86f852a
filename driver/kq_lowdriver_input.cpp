// Remote input: once a frame the four remotes are read and judged, a required remote that stays
// in error holds the game in the remote-error loop, and the newest sample of each remote becomes
// its pad's axes and buttons; remote 0's pointer also moves the engine's pointer, unless the desk
// places it. The desk's buttons and wheel are the pointer's, and its keys are inkey's.
#include <cstdlib>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_remote.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "platform/desk.h"
#include "platform/pad.h"
#include "platform/vi.h"

namespace {

// Error codes of the remotes, the library's and the driver's own.
enum : int {
    INPUT_NOREMOTE = -1,
    INPUT_BUSY = -2,
    INPUT_NODATA = -3,
    INPUT_TRANSFER = -4,
    INPUT_INVALID = -7,
    INPUT_NONUNCHUK = -16,
};

// An error is reported once it has lasted this many milliseconds.
constexpr int INPUT_ERRORDELAY = 2000;
// Pointer moves shorter than this many pixels are smoothed.
constexpr int INPUT_POINTERJUMP = 64;
constexpr float INPUT_ACCELSCALE = 127.5f;
constexpr float INPUT_STICKSCALE = 255.0f;
constexpr int INPUT_DPAD = 255;

// Axes of a pad.
enum : int { INPUT_AXISDPAD = 0, INPUT_AXISACCEL = 1, INPUT_AXISSTICK = 2, INPUT_AXISNUNCHUKACCEL = 3 };

// The held bit of pad buttons 0 to 8.
constexpr uint32_t input_buttonbits[] = {
    KPAD_BUTTON_A,    KPAD_BUTTON_B,    KPAD_BUTTON_1, KPAD_BUTTON_2, KPAD_BUTTON_PLUS,
    KPAD_BUTTON_MINUS, KPAD_BUTTON_HOME, KPAD_BUTTON_C, KPAD_BUTTON_Z,
};

// Adds the frame to how long an error has lasted: true once it has lasted long enough to report.
bool input_lasted(int& count)
{
    count += ptr_tlowdriverglobal->timerspeed;
    if (count < INPUT_ERRORDELAY) return false;
    count = INPUT_ERRORDELAY;
    return true;
}

// The test faults of the debug mode.
void input_injectfault(int& error, uint32_t& type)
{
    switch (ptr_tlowdriverglobal->debugmode) {
    case 5: error = INPUT_NOREMOTE; break;
    case 6: error = INPUT_NODATA; break;
    case 7: error = INPUT_TRANSFER; break;
    case 8: error = INPUT_INVALID; break;
    case 9: type = WPAD_DEV_NOT_FOUND; break;
    }
}

// The remote's verdict: connection errors count only once they have lasted, and so does a
// required nunchuk that is missing (not while the Home Menu or the disc-error screen shows).
int input_judge(int remote, int error, uint32_t& type)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (error == INPUT_NOREMOTE || error == INPUT_BUSY || error == INPUT_NODATA) {
        if (!input_lasted(g.paderrorcount[remote])) error = 0;
        else g.padnunchukcount[remote] = 0;
    } else {
        g.paderrorcount[remote] = 0;
    }
    if (type != WPAD_DEV_NUNCHUK) type = WPAD_DEV_NOT_FOUND;
    if (error == 0 && type != WPAD_DEV_NUNCHUK && !g.hbmenabled && !g.dvderrorprocessed && remote < g.padrequirenunchuk)
        error = INPUT_NONUNCHUK;
    if (error == INPUT_NONUNCHUK) {
        if (!input_lasted(g.padnunchukcount[remote])) error = 0;
    } else {
        g.padnunchukcount[remote] = 0;
    }
    return error;
}

// The remote-error loop: the game waits, its sounds paused, until the remote is usable again.
// Each failing check runs the host's callback, which shows the error screen and presents a
// frame; without one nothing presents a frame, so each retry waits for the next retrace and lets
// time move on. Without an answer the loop ends as if the player had put the remote right: its
// error counts start again.
void input_waitforremote(int remote)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    kq_tlowdriversounds sounds;
    kq_lowdriver_remembersounds(&sounds);
    kq_lowdriver_pausesounds();
    kq_lowdriver_rumbleoff();
    int frames = 0;
    do {
        if (!g.paderrorcallback) VIWaitForRetrace();
        if (++frames > KQ_LOWDRIVER_PATIENCE) {
            g.paderrorcount[remote] = 0;
            g.padnunchukcount[remote] = 0;
            break;
        }
    } while (kq_lowdriver_checkpaderror(remote, g.kpadstatus[remote]) < 0);
    kq_lowdriver_resumesounds(&sounds);
    if (g.paderrorprocessed == 0 && g.clearerrorcallback) g.clearerrorcallback();
}

// Of two opposite directions held together, up and left win.
int input_direction(uint32_t hold, uint32_t negative, uint32_t positive)
{
    return hold & negative ? -INPUT_DPAD : hold & positive ? INPUT_DPAD : 0;
}

void input_dpad(int pad, uint32_t hold)
{
    kq_joystick_setdeltay(pad, INPUT_AXISDPAD, input_direction(hold, KPAD_BUTTON_UP, KPAD_BUTTON_DOWN));
    kq_joystick_setdeltax(pad, INPUT_AXISDPAD, input_direction(hold, KPAD_BUTTON_LEFT, KPAD_BUTTON_RIGHT));
}

// An accelerometer's change since the last read onto an axis: its y onto delta x and its x onto
// delta y.
void input_accel(int pad, int axis, int slot, const KPADVec3& acc)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    kq_joystick_setdeltax(pad, axis, kq_float_toint(INPUT_ACCELSCALE * (acc.y - g.lastaccely[slot])));
    kq_joystick_setdeltay(pad, axis, kq_float_toint(INPUT_ACCELSCALE * (acc.x - g.lastaccelx[slot])));
    kq_joystick_setdeltaz(pad, axis, kq_float_toint(INPUT_ACCELSCALE * (acc.z - g.lastaccelz[slot])));
    g.lastaccelx[slot] = acc.x;
    g.lastaccely[slot] = acc.y;
    g.lastaccelz[slot] = acc.z;
}

void input_nunchuk(int pad, const KPADStatus& sample)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    const int slot = 2 * pad + 1;
    if (sample.dev_type == WPAD_DEV_NUNCHUK) {
        const KPADNunchukStatus& nunchuk = sample.ex_status.fs;
        kq_joystick_setdeltax(pad, INPUT_AXISSTICK, kq_float_toint(INPUT_STICKSCALE * nunchuk.stick.x));
        kq_joystick_setdeltay(pad, INPUT_AXISSTICK, kq_float_toint(INPUT_STICKSCALE * -nunchuk.stick.y));
        input_accel(pad, INPUT_AXISNUNCHUKACCEL, slot, nunchuk.acc);
        return;
    }
    for (int axis : {INPUT_AXISSTICK, INPUT_AXISNUNCHUKACCEL}) {
        kq_joystick_setdeltax(pad, axis, 0);
        kq_joystick_setdeltay(pad, axis, 0);
        kq_joystick_setdeltaz(pad, axis, 0);
    }
    g.lastaccelx[slot] = g.lastaccely[slot] = g.lastaccelz[slot] = 0.0f;
}

// The pixel a pointer coordinate (-1 to 1 across the screen) points at.
int input_pixel(float position, int size)
{
    const float half = static_cast<float>(size) * 0.5f;
    return kq_float_toint(static_cast<float>(kq_float_toint(position * half)) + half);
}

// A pointer moves at once by 64 pixels or more, else a quarter of the way towards its target.
int input_smooth(int target, int current)
{
    return std::abs(target - current) < INPUT_POINTERJUMP ? (64 * target + 192 * current) >> 8 : target;
}

void input_mouse(const KPADVec2& pos)
{
    const int x = input_smooth(input_pixel(pos.x, kq_screen_getsizex()), kq_mouse_getposx());
    const int y = input_smooth(input_pixel(pos.y, kq_screen_getsizey()), kq_mouse_getposy());
    kq_mouse_setdeltax(x - kq_mouse_getposx());
    kq_mouse_setdeltay(y - kq_mouse_getposy());
    kq_mouse_setposx(x);
    kq_mouse_setposy(y);
}

// A button of the pointer steps once a frame: pressed from up, held while down, up once released.
int input_mousebutton(int previous, bool down)
{
    if (!down) return 0;
    return previous == 0 ? 1 : 2;
}

// The engine's pointer: the desk's pixel exactly when a desk line places it, else remote 0's
// pointer; the desk's buttons and wheel only while something drives the desk, so that a run
// without one leaves them as they are.
void input_pointer(const KPADVec2& remote, const padtdesk& desk)
{
    if (desk.pointer) {
        const int x = kq_mouse_getposx();
        const int y = kq_mouse_getposy();
        kq_mouse_setposx(desk.x);
        kq_mouse_setposy(desk.y);
        kq_mouse_setdeltax(kq_mouse_getposx() - x);
        kq_mouse_setdeltay(kq_mouse_getposy() - y);
    } else {
        input_mouse(remote);
    }
    if (!DESKIsActive()) return;
    kq_mouse_setleftbutton(input_mousebutton(kq_mouse_getleftbutton(), desk.buttons & PAD_SCRIPT_LEFT));
    kq_mouse_setmiddlebutton(input_mousebutton(kq_mouse_getmiddlebutton(), desk.buttons & PAD_SCRIPT_MIDDLE));
    kq_mouse_setrightbutton(input_mousebutton(kq_mouse_getrightbutton(), desk.buttons & PAD_SCRIPT_RIGHT));
    kq_mouse_setposz(kq_mouse_getposz() + desk.wheel);
    kq_mouse_setdeltaz(desk.wheel);
}

// The keyboard's state table follows the keys the desk holds, while something drives the desk.
void input_keyboard(const padtdesk& desk)
{
    if (!DESKIsActive()) return;
    for (int code = 0; code <= PAD_SCRIPT_LASTKEY; ++code) kq_keyboard_settablevalue(code, desk.held[code] ? 1 : 0);
}

void input_padpointer(int remote, const KPADVec2& pos)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    g.padposx[remote] = input_smooth(input_pixel(pos.x, kq_screen_getsizex()), g.padposx[remote]);
    g.padposy[remote] = input_smooth(input_pixel(pos.y, kq_screen_getsizey()), g.padposy[remote]);
}

// Each button steps once a frame: pressed from released, or pressed again, and released.
void input_buttons(int pad, uint32_t hold)
{
    for (int button = 0; button < static_cast<int>(std::size(input_buttonbits)); ++button) {
        const int previous = kq_joystick_getbutton(pad, button);
        int state = KQ_JOYSTICK_RELEASED;
        if (hold & input_buttonbits[button])
            state = previous == KQ_JOYSTICK_RELEASED ? KQ_JOYSTICK_JUSTPRESSED : KQ_JOYSTICK_PRESSED;
        else if (previous == KQ_JOYSTICK_JUSTPRESSED || previous == KQ_JOYSTICK_PRESSED)
            state = KQ_JOYSTICK_JUSTRELEASED;
        kq_joystick_setbutton(pad, button, state);
    }
}

} // namespace

int kq_lowdriver_checkpaderror(int remote, KPADStatus* samples)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (remote < 0 || remote >= KQ_LOWDRIVER_NBREMOTE || !samples) return 1;
    KPADStatus read[KQ_LOWDRIVER_NBSAMPLE];
    const int32_t n = KPADRead(remote, read, KQ_LOWDRIVER_NBSAMPLE);
    for (int32_t i = 0; i < n; ++i) samples[i] = read[i];
    uint32_t type = WPAD_DEV_NOT_FOUND;
    int error = WPADProbe(remote, &type);
    if (error == 0 && n <= 0) error = INPUT_NODATA;
    input_injectfault(error, type);
    error = input_judge(remote, error, type);
    samples[0].wpad_err = static_cast<int8_t>(error);
    samples[0].dev_type = static_cast<uint8_t>(type);

    // A check inside an error being handled (the error screen's own flip reads the remotes
    // again), the Home Menu or the disc-error screen never shows the error screen.
    const int state = g.paderrorprocessed == 1 ? 1 : g.hbmenabled || g.dvderrorprocessed ? 2 : 0;
    g.paderrorprocessed = 1;
    if (error != 0 && remote < g.paderrorenabled && state == 0) {
        if (g.paderrorcallback) g.paderrorcallback(error);
        g.paderrorprocessed = 0;
        return -1;
    }
    g.paderrorprocessed = state & 1;
    return error != 0 && remote < g.paderrorenabled ? 0 : 1;
}

int kq_lowdriver_setpointer(int remote, int enable)
{
    return WPADControlDpd(remote, enable ? WPAD_DPD_STANDARD : WPAD_DPD_OFF, nullptr);
}

void kq_lowdriver::readjoystick()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (g.flag & KQ_LOWDRIVER_FLAG_REMOTESUSPENDED) return;
    if (g.readjoystickcallback) {
        g.readjoystickcallback();
        return;
    }
    for (int remote = 0; remote < KQ_LOWDRIVER_NBREMOTE; ++remote) {
        if (kq_lowdriver_checkpaderror(remote, g.kpadstatus[remote]) < 0) input_waitforremote(remote);
        const KPADStatus& sample = g.kpadstatus[remote][0];
        input_dpad(remote, sample.hold);
        input_accel(remote, INPUT_AXISACCEL, 2 * remote, sample.acc);
        input_nunchuk(remote, sample);
        if (remote == 0) {
            // One read a frame: the desk's wheel steps and clicks go to the read that takes them.
            const padtdesk desk = DESKGetState();
            input_pointer(sample.pos, desk);
            input_keyboard(desk);
        }
        input_padpointer(remote, sample.pos);
        input_buttons(remote, sample.hold);
        if (sample.trig & KPAD_BUTTON_HOME) kq_lowdriver_homemenu();
    }
}
