#include "platform/host_controls.h"

#include <algorithm>
#include <iterator>

#include "platform/desk.h"
#include "platform/pad.h"
#include "platform/vi.h"

namespace {

// Mouse pixels moved in one frame that make 1 g while the right button is held.
constexpr float HOSTCONTROLS_PIXELSPERG = 16.0f;
constexpr float HOSTCONTROLS_MAXACCEL = 8.0f;
constexpr float HOSTCONTROLS_GRAVITY = 9.80665f; // SDL reports accelerometers in m/s^2

struct hostcontrolsbinding {
    const char* control;
    SDL_Scancode key;    // SDL_SCANCODE_UNKNOWN for a mouse button
    uint8_t mousebutton; // SDL_BUTTON_*, 0 for a key
    hostcontrolsaction action;
    uint16_t button; // KPAD_BUTTON_* of remote 0 for HOSTCONTROLS_BUTTON
    const char* meaning;
};

// The keyboard and mouse: every control of remote 0 and of the console, in the order --help
// prints them.
constexpr hostcontrolsbinding hostcontrols_bindings[] = {
    {"left mouse button", SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, HOSTCONTROLS_BUTTON, KPAD_BUTTON_A, "A"},
    {"Space", SDL_SCANCODE_SPACE, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_A, "A"},
    {"middle mouse button", SDL_SCANCODE_UNKNOWN, SDL_BUTTON_MIDDLE, HOSTCONTROLS_BUTTON, KPAD_BUTTON_B, "B"},
    {"B", SDL_SCANCODE_B, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_B, "B"},
    {"1", SDL_SCANCODE_1, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_1, "1"},
    {"2", SDL_SCANCODE_2, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_2, "2"},
    {"= or keypad +", SDL_SCANCODE_EQUALS, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_PLUS, "+"},
    {"", SDL_SCANCODE_KP_PLUS, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_PLUS, "+"},
    {"- or keypad -", SDL_SCANCODE_MINUS, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_MINUS, "-"},
    {"", SDL_SCANCODE_KP_MINUS, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_MINUS, "-"},
    {"H", SDL_SCANCODE_H, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_HOME, "Home"},
    {"Up", SDL_SCANCODE_UP, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_UP, "cross up"},
    {"Down", SDL_SCANCODE_DOWN, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_DOWN, "cross down"},
    {"Left", SDL_SCANCODE_LEFT, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_LEFT, "cross left"},
    {"Right", SDL_SCANCODE_RIGHT, 0, HOSTCONTROLS_BUTTON, KPAD_BUTTON_RIGHT, "cross right"},
    {"S (held)", SDL_SCANCODE_S, 0, HOSTCONTROLS_SWING, 0, "swings the remote (a canned forward swing, repeated)"},
    {"right mouse button (held)", SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, HOSTCONTROLS_MOTION, 0,
     "mouse movement is the remote's acceleration (16 pixels a frame: 1 g)"},
    {"Escape or closing the window", SDL_SCANCODE_ESCAPE, 0, HOSTCONTROLS_POWER, 0, "the console's power button"},
    {"F11", SDL_SCANCODE_F11, 0, HOSTCONTROLS_FULLSCREEN, 0, "full screen on and off"},
};

struct hostcontrolspadbinding {
    SDL_GameControllerButton button;
    uint16_t remote;
    const char* name;
};

constexpr hostcontrolspadbinding hostcontrols_padbindings[] = {
    {SDL_CONTROLLER_BUTTON_A, KPAD_BUTTON_A, "A"},
    {SDL_CONTROLLER_BUTTON_B, KPAD_BUTTON_B, "B"},
    {SDL_CONTROLLER_BUTTON_X, KPAD_BUTTON_1, "X"},
    {SDL_CONTROLLER_BUTTON_Y, KPAD_BUTTON_2, "Y"},
    {SDL_CONTROLLER_BUTTON_START, KPAD_BUTTON_PLUS, "Start"},
    {SDL_CONTROLLER_BUTTON_BACK, KPAD_BUTTON_MINUS, "Back"},
    {SDL_CONTROLLER_BUTTON_GUIDE, KPAD_BUTTON_HOME, "Guide"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KPAD_BUTTON_UP, "pad up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KPAD_BUTTON_DOWN, "pad down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KPAD_BUTTON_LEFT, "pad left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KPAD_BUTTON_RIGHT, "pad right"},
};

// A canned forward swing in g, one sample a frame: wind-up, the thrust forward, the stop.
constexpr float hostcontrols_swing[][3] = {
    {0.0f, 1.0f, 0.0f},   {0.0f, 1.1f, -0.4f}, {0.0f, 1.3f, -0.9f},  {0.1f, 1.6f, -1.5f},
    {0.2f, 2.2f, -2.4f},  {0.3f, 3.0f, -3.4f}, {0.3f, 3.6f, -3.9f},  {0.2f, 3.1f, -2.8f},
    {0.1f, 1.9f, -1.2f},  {0.0f, 0.8f, 0.6f},  {-0.1f, -0.2f, 2.1f}, {-0.2f, -0.6f, 2.9f},
    {-0.1f, -0.3f, 2.2f}, {0.0f, 0.3f, 1.2f},  {0.0f, 0.7f, 0.4f},   {0.0f, 0.9f, 0.1f},
};

struct hostcontrolspad {
    SDL_GameController* controller; // null while the slot is free
    SDL_JoystickID id;
    uint16_t buttons;
    uint16_t pressed; // since the game last sampled its remote
    bool motion;      // its accelerometer has reported
    float accel[3];
};

struct hostcontrolsglobal {
    hostcontrolsview view;
    bool keys[SDL_NUM_SCANCODES];
    uint32_t mousebuttons; // SDL_BUTTON(n) bits
    // Pressed since the game last sampled remote 0: a tap let go before a read took a sample of it
    // still counts, however the frames and the reads fall (a read within the frame of the previous
    // one takes no sample).
    bool keyspressed[SDL_NUM_SCANCODES];
    uint32_t mousepressed;
    bool mousein;          // inside the window
    int mousex;
    int mousey;
    // A mouse button's press or release acts where its event happened: the game's GUI acts on the
    // pointer it sampled the frame before, so a button that changed away from the pointer last
    // sampled waits one sample, which shows the pointer there. The first change since the last
    // sample, and where it happened.
    bool clickpending;
    int clickx;
    int clicky;
    // What the last sample of remote 0 showed: the pointer's pixel (if on the screen) and the mouse
    // buttons.
    bool sampledpointer;
    int sampledx;
    int sampledy;
    uint32_t sampledmouse;
    int motionx; // mouse movement during this frame
    int motiony;
    uint32_t swingframe;
    bool deskkeyboard; // the keyboard is the desk's alone
    hostcontrolspad pads[PAD_SCRIPT_NBREMOTE];
};

hostcontrolsglobal hostcontrols_global;

bool hostcontrols_inview(int x, int y)
{
    const hostcontrolsview& v = hostcontrols_global.view;
    return v.width > 0 && v.height > 0 && x >= v.x && y >= v.y && x < v.x + v.width && y < v.y + v.height;
}

// The pixel remote 0's pointer shows: where a pending mouse button changed, else the mouse's;
// false while off the screen.
bool hostcontrols_pointerpixel(int& x, int& y)
{
    const hostcontrolsglobal& g = hostcontrols_global;
    if (g.clickpending) {
        x = g.clickx, y = g.clicky;
        return hostcontrols_inview(x, y);
    }
    x = g.mousex, y = g.mousey;
    return g.mousein && hostcontrols_inview(x, y);
}

// The pending mouse buttons wait while the last sample showed the pointer elsewhere than where they
// changed (off the screen, where there is no pointer to wait for, they act at once).
bool hostcontrols_clickwaits()
{
    const hostcontrolsglobal& g = hostcontrols_global;
    if (!g.clickpending || !hostcontrols_inview(g.clickx, g.clicky)) return false;
    return !g.sampledpointer || g.sampledx != g.clickx || g.sampledy != g.clicky;
}

// The mouse buttons remote 0 shows: those of the last sample while a change waits.
uint32_t hostcontrols_mouseshown()
{
    const hostcontrolsglobal& g = hostcontrols_global;
    return hostcontrols_clickwaits() ? g.sampledmouse : g.mousebuttons | g.mousepressed;
}

bool hostcontrols_held(const hostcontrolsbinding& binding)
{
    const hostcontrolsglobal& g = hostcontrols_global;
    if (binding.mousebutton) return (hostcontrols_mouseshown() & SDL_BUTTON(binding.mousebutton)) != 0;
    return g.keys[binding.key] || g.keyspressed[binding.key];
}

bool hostcontrols_actionheld(hostcontrolsaction action)
{
    return std::any_of(std::begin(hostcontrols_bindings), std::end(hostcontrols_bindings),
                       [action](const hostcontrolsbinding& b) { return b.action == action && hostcontrols_held(b); });
}

hostcontrolsaction hostcontrols_keyaction(SDL_Scancode key)
{
    for (const hostcontrolsbinding& b : hostcontrols_bindings)
        if (!b.mousebutton && b.key == key) return b.action;
    return HOSTCONTROLS_NONE;
}

// The remote button's name as the keyboard table gives it.
const char* hostcontrols_buttonname(uint16_t button)
{
    for (const hostcontrolsbinding& b : hostcontrols_bindings)
        if (b.action == HOSTCONTROLS_BUTTON && b.button == button) return b.meaning;
    return "";
}

hostcontrolspad* hostcontrols_findpad(SDL_JoystickID id)
{
    for (hostcontrolspad& pad : hostcontrols_global.pads)
        if (pad.controller && pad.id == id) return &pad;
    return nullptr;
}

// A controller plugged in takes the lowest free remote; beyond four it is left alone.
void hostcontrols_plug(int deviceindex)
{
    hostcontrolspad* free = nullptr;
    for (hostcontrolspad& pad : hostcontrols_global.pads)
        if (!pad.controller) {
            free = &pad;
            break;
        }
    if (!free || hostcontrols_findpad(SDL_JoystickGetDeviceInstanceID(deviceindex))) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceindex);
    if (!controller) return;
    *free = hostcontrolspad{controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), 0, 0,
                            false, {}};
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
}

void hostcontrols_unplug(hostcontrolspad& pad)
{
    SDL_GameControllerClose(pad.controller);
    pad = hostcontrolspad{};
}

void hostcontrols_padbutton(const SDL_ControllerButtonEvent& event)
{
    hostcontrolspad* pad = hostcontrols_findpad(event.which);
    if (!pad) return;
    for (const hostcontrolspadbinding& b : hostcontrols_padbindings) {
        if (b.button != event.button) continue;
        pad->buttons = event.state == SDL_PRESSED ? pad->buttons | b.remote : pad->buttons & ~b.remote;
        if (event.state == SDL_PRESSED) pad->pressed |= b.remote;
    }
}

void hostcontrols_padsensor(const SDL_ControllerSensorEvent& event)
{
    hostcontrolspad* pad = hostcontrols_findpad(event.which);
    if (!pad || event.sensor != SDL_SENSOR_ACCEL) return;
    pad->motion = true;
    for (int axis = 0; axis < 3; ++axis)
        pad->accel[axis] =
            std::clamp(event.data[axis] / HOSTCONTROLS_GRAVITY, -HOSTCONTROLS_MAXACCEL, HOSTCONTROLS_MAXACCEL);
}

void hostcontrols_mousemove(int x, int y, int dx, int dy)
{
    hostcontrolsglobal& g = hostcontrols_global;
    g.mousein = true;
    g.mousex = x;
    g.mousey = y;
    g.motionx += dx;
    g.motiony += dy;
}

// The mouse as remote 0's pointer: on the screen while inside the shown frame.
void hostcontrols_pointer(padtremote& remote)
{
    const hostcontrolsview& v = hostcontrols_global.view;
    int x = 0, y = 0;
    if (!hostcontrols_pointerpixel(x, y)) return;
    remote.pointer = true;
    remote.pointerx = (x - v.x + 0.5f) / v.width * 2.0f - 1.0f;
    remote.pointery = (y - v.y + 0.5f) / v.height * 2.0f - 1.0f;
}

// Remote 0's motion: the controller's accelerometer, else the canned swing, else the mouse.
void hostcontrols_motion(padtremote& remote)
{
    const hostcontrolsglobal& g = hostcontrols_global;
    const float* accel = nullptr;
    if (g.pads[0].motion)
        accel = g.pads[0].accel;
    else if (hostcontrols_actionheld(HOSTCONTROLS_SWING))
        accel = hostcontrols_swing[g.swingframe % std::size(hostcontrols_swing)];
    if (accel) {
        std::copy(accel, accel + 3, remote.accel);
    } else if (hostcontrols_actionheld(HOSTCONTROLS_MOTION)) {
        remote.accel[0] =
            std::clamp(g.motionx / HOSTCONTROLS_PIXELSPERG, -HOSTCONTROLS_MAXACCEL, HOSTCONTROLS_MAXACCEL);
        remote.accel[2] =
            std::clamp(-g.motiony / HOSTCONTROLS_PIXELSPERG, -HOSTCONTROLS_MAXACCEL, HOSTCONTROLS_MAXACCEL);
    }
}

// The presses a sample of the remote has shown the game are over once let go; mouse buttons that
// waited for the pointer are shown by the next sample.
void hostcontrols_sampled(int32_t chan)
{
    hostcontrolsglobal& g = hostcontrols_global;
    g.pads[chan].pressed = 0;
    if (chan != 0) return;
    std::fill(std::begin(g.keyspressed), std::end(g.keyspressed), false);
    const bool waits = hostcontrols_clickwaits();
    g.sampledpointer = hostcontrols_pointerpixel(g.sampledx, g.sampledy);
    if (waits) return;
    g.sampledmouse = g.mousebuttons | g.mousepressed;
    g.mousepressed = 0;
    g.clickpending = false;
}

padtremote hostcontrols_feed(int32_t chan, bool sampled)
{
    const padtremote remote = hostcontrols_remote(chan);
    if (sampled && chan >= 0 && chan < PAD_SCRIPT_NBREMOTE) hostcontrols_sampled(chan);
    return remote;
}

// The desk's key codes of the keys that type no character; the characters come as typed text.
struct hostcontrolsdeskkey {
    SDL_Scancode key;
    int code;
};

constexpr hostcontrolsdeskkey hostcontrols_deskkeys[] = {
    {SDL_SCANCODE_INSERT, 1},    {SDL_SCANCODE_HOME, 2},      {SDL_SCANCODE_END, 3},       {SDL_SCANCODE_DELETE, 4},
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},       {SDL_SCANCODE_RETURN, 13},   {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_UP, 17},       {SDL_SCANCODE_DOWN, 18},     {SDL_SCANCODE_LEFT, 19},     {SDL_SCANCODE_RIGHT, 20},
    {SDL_SCANCODE_PAGEUP, 22},   {SDL_SCANCODE_PAGEDOWN, 23}, {SDL_SCANCODE_ESCAPE, 27},   {SDL_SCANCODE_F1, 128},
    {SDL_SCANCODE_F2, 129},      {SDL_SCANCODE_F3, 130},      {SDL_SCANCODE_F4, 131},      {SDL_SCANCODE_F5, 132},
    {SDL_SCANCODE_F6, 133},      {SDL_SCANCODE_F7, 134},      {SDL_SCANCODE_F8, 135},      {SDL_SCANCODE_F9, 136},
    {SDL_SCANCODE_F10, 137},     {SDL_SCANCODE_F11, 138},     {SDL_SCANCODE_F12, 139},
};

// The desk's code of a key: a named key's, else the character it types unshifted; -1 for none.
int hostcontrols_deskcode(const SDL_Keysym& key)
{
    for (const hostcontrolsdeskkey& k : hostcontrols_deskkeys)
        if (k.key == key.scancode) return k.code;
    return key.sym >= 32 && key.sym <= 126 ? static_cast<int>(key.sym) : -1;
}

// The mouse's pixel of the shown frame (the console's frame buffer, 640 x 480 before a mode is
// set); off the desk while the mouse is outside it.
void hostcontrols_deskpointer()
{
    const hostcontrolsglobal& g = hostcontrols_global;
    const hostcontrolsview& v = g.view;
    const VIHostState& vi = VIHostGetState();
    const int width = vi.isconfigured ? vi.configured.fbWidth : 640;
    const int height = vi.isconfigured ? vi.configured.xfbHeight : 480;
    if (!g.mousein || !hostcontrols_inview(g.mousex, g.mousey)) return DESKHostSetPointer(-1, -1);
    DESKHostSetPointer((g.mousex - v.x) * width / v.width, (g.mousey - v.y) * height / v.height);
}

uint8_t hostcontrols_deskbuttons()
{
    const uint32_t held = hostcontrols_global.mousebuttons;
    return static_cast<uint8_t>(((held & SDL_BUTTON_LMASK) ? PAD_SCRIPT_LEFT : 0) |
                                ((held & SDL_BUTTON_MMASK) ? PAD_SCRIPT_MIDDLE : 0) |
                                ((held & SDL_BUTTON_RMASK) ? PAD_SCRIPT_RIGHT : 0));
}

// After the remotes, the desk reads the same events: the mouse's pixel and buttons, the wheel, the
// keys that type nothing (repeats included, as a held key types again) and the typed text.
void hostcontrols_desk(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_WINDOWEVENT:
        hostcontrols_deskpointer();
        DESKHostSetButtons(hostcontrols_deskbuttons());
        break;
    case SDL_MOUSEWHEEL: DESKHostAddWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DESKHostSetHeld(hostcontrols_deskcode(event.key.keysym), event.type == SDL_KEYDOWN);
        if (event.type == SDL_KEYUP) break;
        for (const hostcontrolsdeskkey& k : hostcontrols_deskkeys)
            if (k.key == event.key.keysym.scancode) DESKHostPushKey(k.code);
        break;
    case SDL_TEXTINPUT:
        // Characters 32 to 126 only: the engine's fonts hold no others.
        for (const char* c = event.text.text; *c; ++c)
            if (*c >= 32 && *c <= 126) DESKHostPushKey(*c);
        break;
    default: break;
    }
}

} // namespace

void hostcontrols_open()
{
    hostcontrols_global = hostcontrolsglobal{};
    KPADHostSetFeed(hostcontrols_feed);
    DESKHostSetLive(true);
}

void hostcontrols_close()
{
    KPADHostSetFeed(nullptr);
    DESKHostSetLive(false);
    for (hostcontrolspad& pad : hostcontrols_global.pads)
        if (pad.controller) hostcontrols_unplug(pad);
}

void hostcontrols_setview(const hostcontrolsview& view) { hostcontrols_global.view = view; }

void hostcontrols_deskkeyboard(bool desk) { hostcontrols_global.deskkeyboard = desk; }

namespace {

// The remotes' side of an event; the action of a key just pressed.
hostcontrolsaction hostcontrols_remotes(const SDL_Event& event)
{
    hostcontrolsglobal& g = hostcontrols_global;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode key = event.key.keysym.scancode;
        if (key >= SDL_NUM_SCANCODES) break;
        const hostcontrolsaction action = hostcontrols_keyaction(key);
        // Typing at the desk presses no button of the remote (H would open the Home Menu).
        if (g.deskkeyboard && action != HOSTCONTROLS_FULLSCREEN) break;
        g.keys[key] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN) g.keyspressed[key] = true;
        if (event.type == SDL_KEYDOWN && !event.key.repeat) return action;
        break;
    }
    case SDL_MOUSEMOTION:
        hostcontrols_mousemove(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        hostcontrols_mousemove(event.button.x, event.button.y, 0, 0);
        if (event.button.button < 32) {
            if (!g.clickpending) g.clickx = event.button.x, g.clicky = event.button.y;
            g.clickpending = true;
            const uint32_t bit = SDL_BUTTON(event.button.button);
            g.mousebuttons = event.type == SDL_MOUSEBUTTONDOWN ? g.mousebuttons | bit : g.mousebuttons & ~bit;
            if (event.type == SDL_MOUSEBUTTONDOWN) g.mousepressed |= bit;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) g.mousein = false;
        // Keys and buttons released while another window had the focus would stay held.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            std::fill(std::begin(g.keys), std::end(g.keys), false);
            std::fill(std::begin(g.keyspressed), std::end(g.keyspressed), false);
            g.mousebuttons = g.mousepressed = g.sampledmouse = 0;
            g.clickpending = false;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: hostcontrols_plug(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (hostcontrolspad* pad = hostcontrols_findpad(event.cdevice.which)) hostcontrols_unplug(*pad);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: hostcontrols_padbutton(event.cbutton); break;
    case SDL_CONTROLLERSENSORUPDATE: hostcontrols_padsensor(event.csensor); break;
    default: break;
    }
    return HOSTCONTROLS_NONE;
}

} // namespace

hostcontrolsaction hostcontrols_handle(const SDL_Event& event)
{
    const hostcontrolsaction action = hostcontrols_remotes(event);
    hostcontrols_desk(event);
    return action;
}

void hostcontrols_endframe()
{
    hostcontrolsglobal& g = hostcontrols_global;
    g.motionx = g.motiony = 0;
    g.swingframe = hostcontrols_actionheld(HOSTCONTROLS_SWING) ? g.swingframe + 1 : 0;
}

padtremote hostcontrols_remote(int chan)
{
    padtremote remote = PAD_SCRIPT_IDLE;
    if (chan < 0 || chan >= PAD_SCRIPT_NBREMOTE) return remote;
    const hostcontrolspad& pad = hostcontrols_global.pads[chan];
    remote.buttons = pad.buttons | pad.pressed;
    if (chan > 0) {
        remote.connected = pad.controller != nullptr;
        if (pad.motion) std::copy(pad.accel, pad.accel + 3, remote.accel);
        return remote;
    }
    for (const hostcontrolsbinding& b : hostcontrols_bindings)
        if (b.action == HOSTCONTROLS_BUTTON && hostcontrols_held(b)) remote.buttons |= b.button;
    hostcontrols_pointer(remote);
    hostcontrols_motion(remote);
    return remote;
}

void hostcontrols_printtable(FILE* out)
{
    std::fprintf(out, "Remote 0 (keyboard and mouse):\n  %-30s %s\n", "mouse", "the pointer");
    for (const hostcontrolsbinding& b : hostcontrols_bindings)
        if (*b.control) std::fprintf(out, "  %-30s %s\n", b.control, b.meaning);
    std::fprintf(out, "Game controllers (the first adds to remote 0, the next are remotes 1-3):\n");
    for (const hostcontrolspadbinding& b : hostcontrols_padbindings)
        std::fprintf(out, "  %-30s %s\n", b.name, hostcontrols_buttonname(b.remote));
    std::fprintf(out, "  %-30s %s\n", "accelerometer", "the remote's motion, where SDL reports one");
}
