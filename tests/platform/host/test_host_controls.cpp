// The desktop controls as the game reads them: SDL events pushed frame by frame (keys, mouse,
// controller buttons and accelerometers, controllers plugged in and out as SDL's virtual
// joysticks), then the remotes' samples read through the remote stand-in.
#include "platform/host_controls.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desk.h"
#include "platform/os.h"
#include "platform/pad.h"

// SDL's D-Bus connection stays open for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// A sixtieth of a second in clock ticks. Moving the clock on by this much before a read is what
// lets KPADRead give one new sample.
constexpr OSTime CONTROLS_FRAME = OS_TIMER_CLOCK / 60;
// Turns g into the m/s2 of SDL's accelerometer events: a case pushes 3 * CONTROLS_GRAVITY and
// expects the remote to read 3.
constexpr float CONTROLS_GRAVITY = 9.80665f;

// One thing done during a frame.
struct ControlAction {
    enum Kind { KEY, MOUSEMOVE, MOUSEBUTTON, PLUG, UNPLUG, PADBUTTON, PADACCEL } kind;
    int code = 0; // scancode, mouse button, controller button; the controller for the pad kinds
    bool down = false;
    float value[4] = {}; // mouse x, y, dx, dy; a mouse button's x, y; accelerometer x, y, z in g
};

// The fields an action does not use stay zero; act() looks only at those of its kind.
ControlAction key(SDL_Scancode code, bool down) { return {ControlAction::KEY, code, down, {}}; }
// The position and the step are given apart and nothing ties them together, so a case can keep the
// mouse at 700, 100 and still send a step of 32, -16.
ControlAction mousemove(float x, float y, float dx, float dy)
{
    return {ControlAction::MOUSEMOVE, 0, false, {x, y, dx, dy}};
}
// A mouse button where its event happens: beside the frame unless placed on it.
ControlAction mousebutton(int button, bool down, float x = 700, float y = 100)
{
    // The default 700, 100 lies outside the 640x480 view that SetUp sets, so such a click leaves
    // the pointer off and the cases expect its button in the same frame.
    return {ControlAction::MOUSEBUTTON, button, down, {x, y}};
}
// Controllers are counted in the order the case plugs them in.
ControlAction plug() { return {ControlAction::PLUG, 0, false, {}}; }
// The number is an index into the fixture's ids, and it is not given out again: after plug() and
// unplug(0), the next plug() makes controller 1.
ControlAction unplug(int controller) { return {ControlAction::UNPLUG, controller, false, {}}; }
ControlAction padbutton(int controller, SDL_GameControllerButton button, bool down)
{
    // The code field already holds the controller, so the button travels in value[0]. A float
    // holds these small numbers exactly, and act() casts it back.
    ControlAction a{ControlAction::PADBUTTON, controller, down, {}};
    a.value[0] = float(button);
    return a;
}
// The three values reach the SDL event unscaled, so callers give m/s2, as multiples of
// CONTROLS_GRAVITY.
ControlAction padaccel(int controller, float x, float y, float z)
{
    return {ControlAction::PADACCEL, controller, false, {x, y, z}};
}

// What one remote gives the game in a frame.
struct RemoteExpect {
    // The defaults describe a connected remote at rest: no buttons, no pointer, no acceleration.
    // When this is false, check() wants a read of no samples and skips the other fields.
    bool connected = true;
    // The buttons down in the sample, including those pressed in earlier frames.
    uint32_t hold = 0;
    // The buttons that went down since the previous sample. A button kept down shows here once and
    // then only in hold.
    uint32_t trig = 0;
    bool pointer = false;
    // Compared only when pointer is true.
    float x = 0, y = 0;
    // In g, as the remote reports it, not in the m/s2 of the SDL events.
    float accel[3] = {};
};

// One turn of the test's loop: the actions are carried out in order, then both remotes are read
// once.
struct ControlFrame {
    std::vector<ControlAction> actions;
    RemoteExpect remote0;
    // Not connected unless a case says otherwise, as remote 1 comes only with a second controller.
    RemoteExpect remote1 = {false};
    // The console's clock moved on by a frame before the game's read; without, the read falls
    // within the frame of the previous one and takes no sample.
    bool newframe = true;
};

// The frames of a case run in order on one fixture, so buttons, pointer and controllers carry over
// from one frame to the next.
struct ControlCase {
    const char* name;
    std::vector<ControlFrame> frames;
};

RemoteExpect buttons(uint32_t hold, uint32_t trig) { return {true, hold, trig, false, 0, 0, {}}; }
// A read that gives no sample (as one of a remote that is not connected).
constexpr RemoteExpect CONTROLS_NOSAMPLE = {false};
// The view runs from -1 to 1 on both axes, measured at the middle of a pixel: column 480 of 640
// gives 480.5 / 320 - 1 = 0.5016, and column 0 gives -0.9984 rather than -1.
RemoteExpect pointing(float x, float y, uint32_t hold = 0, uint32_t trig = 0) { return {true, hold, trig, true, x, y, {}}; }
// Acceleration in g with the pointer off. For the mouse swing the cases fix 16 pixels to 1 g, with
// the steps of a frame added up: 32, -16 gives x 2 and z 1, while two steps of -8, 8 make -16, 16
// and give x -1 and z -1.
RemoteExpect moving(uint32_t hold, uint32_t trig, float x, float y, float z)
{
    return {true, hold, trig, false, 0, 0, {x, y, z}};
}

// A button stays in hold until its release is sent, so later frames list it without a new action.
// Where a click waits for the pointer, the expected position stays at the click for the frame that
// shows the button, and a mouse move made in that frame appears one frame later. The position in
// this list gives a case its test name, so a case put in the middle renames those after it.
const ControlCase control_cases[] = {
    {"keys and mouse buttons are remote 0's buttons",
     {{{key(SDL_SCANCODE_SPACE, true), key(SDL_SCANCODE_1, true)},
       buttons(KPAD_BUTTON_A | KPAD_BUTTON_1, KPAD_BUTTON_A | KPAD_BUTTON_1)},
      {{key(SDL_SCANCODE_SPACE, false), mousebutton(SDL_BUTTON_MIDDLE, true), key(SDL_SCANCODE_UP, true)},
       buttons(KPAD_BUTTON_1 | KPAD_BUTTON_B | KPAD_BUTTON_UP, KPAD_BUTTON_B | KPAD_BUTTON_UP)},
      {{mousebutton(SDL_BUTTON_LEFT, true), key(SDL_SCANCODE_1, false), key(SDL_SCANCODE_KP_PLUS, true),
        key(SDL_SCANCODE_H, true)},
       buttons(KPAD_BUTTON_A | KPAD_BUTTON_B | KPAD_BUTTON_UP | KPAD_BUTTON_PLUS | KPAD_BUTTON_HOME,
               KPAD_BUTTON_A | KPAD_BUTTON_PLUS | KPAD_BUTTON_HOME)},
      {{mousebutton(SDL_BUTTON_LEFT, false), mousebutton(SDL_BUTTON_MIDDLE, false), key(SDL_SCANCODE_UP, false),
        key(SDL_SCANCODE_KP_PLUS, false), key(SDL_SCANCODE_H, false)},
       buttons(0, 0)}}},
    {"a click or a key tapped and let go between two frames is held for the next one",
     {{{mousebutton(SDL_BUTTON_LEFT, true), mousebutton(SDL_BUTTON_LEFT, false), key(SDL_SCANCODE_2, true),
        key(SDL_SCANCODE_2, false)},
       buttons(KPAD_BUTTON_A | KPAD_BUTTON_2, KPAD_BUTTON_A | KPAD_BUTTON_2)},
      {{}, buttons(0, 0)}}},
    {"a tap waits for a read that samples it: a frame shown within the 1/60 s of the last read gives none",
     {{{mousebutton(SDL_BUTTON_LEFT, true), mousebutton(SDL_BUTTON_LEFT, false), key(SDL_SCANCODE_2, true),
        key(SDL_SCANCODE_2, false)},
       CONTROLS_NOSAMPLE,
       CONTROLS_NOSAMPLE,
       false},
      {{}, buttons(KPAD_BUTTON_A | KPAD_BUTTON_2, KPAD_BUTTON_A | KPAD_BUTTON_2)},
      {{}, buttons(0, 0)}}},
    {"the mouse inside the frame is the pointer, outside it the pointer is off",
     {{{mousemove(0, 0, 0, 0)}, pointing(0.5f / 320 - 1, 0.5f / 240 - 1)},
      {{mousemove(480, 360, 0, 0)}, pointing(480.5f / 320 - 1, 360.5f / 240 - 1)},
      {{mousemove(700, 100, 0, 0)}, {}},
      {{}, {}}}},
    {"a click sent with a jump of the pointer waits one frame, which shows the pointer where it happened",
     {{{mousemove(100, 100, 0, 0)}, pointing(100.5f / 320 - 1, 100.5f / 240 - 1)},
      {{mousemove(480, 360, 380, 260), mousebutton(SDL_BUTTON_LEFT, true, 480, 360), mousebutton(SDL_BUTTON_LEFT, false, 480, 360)},
       pointing(480.5f / 320 - 1, 360.5f / 240 - 1)},
      {{mousemove(100, 100, -380, -260)}, pointing(480.5f / 320 - 1, 360.5f / 240 - 1, KPAD_BUTTON_A, KPAD_BUTTON_A)},
      {{}, pointing(100.5f / 320 - 1, 100.5f / 240 - 1)}}},
    {"a button acts where its own event says, though the mouse was last seen elsewhere",
     {{{mousemove(100, 100, 0, 0)}, pointing(100.5f / 320 - 1, 100.5f / 240 - 1)},
      {{mousebutton(SDL_BUTTON_MIDDLE, true, 300, 200)}, pointing(300.5f / 320 - 1, 200.5f / 240 - 1)},
      {{}, pointing(300.5f / 320 - 1, 200.5f / 240 - 1, KPAD_BUTTON_B, KPAD_BUTTON_B)},
      {{mousebutton(SDL_BUTTON_MIDDLE, false, 300, 200)}, pointing(300.5f / 320 - 1, 200.5f / 240 - 1)}}},
    {"a click where the pointer was sampled acts at once",
     {{{mousemove(200, 120, 0, 0)}, pointing(200.5f / 320 - 1, 120.5f / 240 - 1)},
      {{mousebutton(SDL_BUTTON_LEFT, true, 200, 120), mousebutton(SDL_BUTTON_LEFT, false, 200, 120)},
       pointing(200.5f / 320 - 1, 120.5f / 240 - 1, KPAD_BUTTON_A, KPAD_BUTTON_A)},
      {{}, pointing(200.5f / 320 - 1, 120.5f / 240 - 1)}}},
    {"the mouse moved with the right button held (here beside the frame) is the acceleration of that frame",
     {{{mousebutton(SDL_BUTTON_RIGHT, true), mousemove(700, 100, 32, -16)}, moving(0, 0, 2, 0, 1)},
      {{mousemove(700, 100, -8, 8), mousemove(700, 100, -8, 8)}, moving(0, 0, -1, 0, -1)},
      {{}, moving(0, 0, 0, 0, 0)},
      {{mousebutton(SDL_BUTTON_RIGHT, false), mousemove(700, 100, 64, 64)}, moving(0, 0, 0, 0, 0)}}},
    {"a controller plugged in mid-run adds its buttons and motion to remote 0, and leaves with them",
     {{{plug()}, buttons(0, 0)},
      {{padbutton(0, SDL_CONTROLLER_BUTTON_A, true), padaccel(0, 0, CONTROLS_GRAVITY, 0)},
       moving(KPAD_BUTTON_A, KPAD_BUTTON_A, 0, 1, 0)},
      {{padbutton(0, SDL_CONTROLLER_BUTTON_START, true), key(SDL_SCANCODE_B, true),
        padaccel(0, 3 * CONTROLS_GRAVITY, -CONTROLS_GRAVITY, 0)},
       moving(KPAD_BUTTON_A | KPAD_BUTTON_PLUS | KPAD_BUTTON_B, KPAD_BUTTON_PLUS | KPAD_BUTTON_B, 3, -1, 0)},
      {{unplug(0)}, moving(KPAD_BUTTON_B, 0, 0, 0, 0)},
      {{key(SDL_SCANCODE_B, false), plug(), padbutton(1, SDL_CONTROLLER_BUTTON_X, true)},
       buttons(KPAD_BUTTON_1, KPAD_BUTTON_1)}}},
    {"two controllers are remotes 0 and 1; remote 1 leaves when its controller does",
     {{{plug(), plug()}, buttons(0, 0), buttons(0, 0)},
      {{padbutton(1, SDL_CONTROLLER_BUTTON_B, true), padbutton(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true),
        padaccel(1, 2 * CONTROLS_GRAVITY, 0, -CONTROLS_GRAVITY)},
       buttons(KPAD_BUTTON_LEFT, KPAD_BUTTON_LEFT),
       moving(KPAD_BUTTON_B, KPAD_BUTTON_B, 2, 0, -1)},
      {{unplug(0)}, buttons(0, 0), moving(KPAD_BUTTON_B, 0, 2, 0, -1)},
      {{unplug(1)}, buttons(0, 0)}}},
    {"a controller's button tapped between two frames is held for the next one",
     {{{plug(), plug()}, buttons(0, 0), buttons(0, 0)},
      {{padbutton(0, SDL_CONTROLLER_BUTTON_B, true), padbutton(0, SDL_CONTROLLER_BUTTON_B, false),
        padbutton(1, SDL_CONTROLLER_BUTTON_A, true), padbutton(1, SDL_CONTROLLER_BUTTON_A, false)},
       buttons(KPAD_BUTTON_B, KPAD_BUTTON_B),
       buttons(KPAD_BUTTON_A, KPAD_BUTTON_A)},
      {{}, buttons(0, 0), buttons(0, 0)}}},
};

// Brings up SDL and the controls for both the table's cases and the single tests below. The single
// tests have no parameter, so they must not call GetParam().
class ControlsTest : public ::testing::TestWithParam<ControlCase> {
protected:
    std::vector<int> devices; // virtual joystick device index of each controller plugged in
    // SDL's instance id of each controller, in the order plugged in; the index is the controller
    // number the actions use. Unplugging writes -1 and keeps the entry, so later numbers do not
    // shift.
    std::vector<SDL_JoystickID> ids;

    void SetUp() override
    {
        // The game controller subsystem brings SDL's joysticks and event queue with it, which the
        // virtual controllers and the pushed events need. No window is made.
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        KPADInit();
        KPADHostClearScript();
        hostcontrols_open();
        // The view starts at 0, 0, so mouse positions in the events are also pixels of the frame.
        // Its half sizes, 320 and 240, are the divisors in the expected pointer positions.
        hostcontrols_setview({0, 0, 640, 480});
        // The game reads every remote once before the case begins.
        KPADStatus samples[KPAD_MAX_READ_BUFS];
        // This read takes the sample of the current clock frame. A case's first frame therefore
        // samples only after the clock moves on, and one with newframe false reads nothing.
        for (int chan = 0; chan < 2; ++chan) KPADRead(chan, samples, KPAD_MAX_READ_BUFS);
    }

    // The controls close first, while SDL still runs; then the controllers still plugged in are
    // detached, and SDL goes last. This runs after a failed case too, so nothing may assume that
    // the case reached its end.
    void TearDown() override
    {
        hostcontrols_close();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] >= 0) SDL_JoystickDetachVirtual(deviceof(ids[i]));
        SDL_Quit();
        KPADHostClearScript();
    }

    // Finds the current device index of an instance id, or -1 when no joystick has it. Device
    // indices close up when a joystick goes: with two plugged in, unplugging the first moves the
    // second from 1 to 0. So the index is looked up just before use, not stored.
    static int deviceof(SDL_JoystickID id)
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        return -1;
    }

    // Takes a copy, as SDL_PushEvent wants a pointer to an event it may change. It returns 1 only
    // when the event was queued; 0 means that a filter dropped it. A failure here leaves push()
    // alone, not its caller.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // Turns one action into SDL's terms. Keys, mouse, buttons and motion are only queued, and
    // reach the controls when the caller polls; plugging and unplugging change SDL's joysticks at
    // once.
    void act(const ControlAction& a)
    {
        // Zeroed, so the fields not set below have a plain value, such as a key that is not a
        // repeat.
        SDL_Event e{};
        switch (a.kind) {
        case ControlAction::KEY:
            e.type = a.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = a.down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = SDL_Scancode(a.code);
            return push(e);
        case ControlAction::MOUSEMOVE:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = int(a.value[0]);
            e.motion.y = int(a.value[1]);
            e.motion.xrel = int(a.value[2]);
            e.motion.yrel = int(a.value[3]);
            return push(e);
        case ControlAction::MOUSEBUTTON:
            e.type = a.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = uint8_t(a.code);
            e.button.state = a.down ? SDL_PRESSED : SDL_RELEASED;
            // The event carries its own position. A pushed event does not move SDL's own idea of
            // the mouse, so code asking SDL for the position would not see it.
            e.button.x = int(a.value[0]);
            e.button.y = int(a.value[1]);
            return push(e);
        // SDL queues its own event for the new device here, so a button pushed later in the same
        // frame comes after it. One case relies on this by plugging in controller 1 and pressing
        // its X together.
        case ControlAction::PLUG: {
            // Six axes, every button SDL names and no hats; the direction pad is therefore sent as
            // buttons.
            const int device =
                SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(device, 0) << SDL_GetError();
            // The device index holds only until the next joystick comes or goes, while the
            // instance id lasts as long as the controller is plugged in.
            ids.push_back(SDL_JoystickGetDeviceInstanceID(device));
            return;
        }
        case ControlAction::UNPLUG:
            ASSERT_EQ(SDL_JoystickDetachVirtual(deviceof(ids[a.code])), 0) << SDL_GetError();
            // Marks the controller as gone, so that TearDown does not detach it a second time.
            ids[a.code] = -1;
            return;
        case ControlAction::PADBUTTON:
            e.type = a.down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            // Button and sensor events name the controller by instance id, not by device index.
            e.cbutton.which = ids[a.code];
            e.cbutton.button = uint8_t(a.value[0]);
            e.cbutton.state = a.down ? SDL_PRESSED : SDL_RELEASED;
            return push(e);
        case ControlAction::PADACCEL:
            e.type = SDL_CONTROLLERSENSORUPDATE;
            e.csensor.which = ids[a.code];
            e.csensor.sensor = SDL_SENSOR_ACCEL;
            for (int axis = 0; axis < 3; ++axis) e.csensor.data[axis] = a.value[axis];
            return push(e);
        }
    }

    // What the game reads of the remote this frame against what the case expects.
    static void check(int chan, const RemoteExpect& want, size_t frame)
    {
        SCOPED_TRACE("remote " + std::to_string(chan) + ", frame " + std::to_string(frame));
        KPADStatus samples[KPAD_MAX_READ_BUFS] = {};
        const int32_t read = KPADRead(chan, samples, KPAD_MAX_READ_BUFS);
        // One frame on the clock gives exactly one sample. None is expected both for a remote that
        // is not connected and for a second read within the same frame.
        ASSERT_EQ(read, want.connected ? 1 : 0);
        if (!want.connected) return;
        const KPADStatus& s = samples[0];
        EXPECT_EQ(s.hold, want.hold);
        EXPECT_EQ(s.trig, want.trig);
        EXPECT_EQ(s.dpd_valid_fg, want.pointer ? 1 : 0);
        // Without a valid pointer the position means nothing to the case, so it is left unchecked.
        if (want.pointer) {
            EXPECT_FLOAT_EQ(s.pos.x, want.x);
            EXPECT_FLOAT_EQ(s.pos.y, want.y);
        }
        // A small margin, since a controller's values are scaled from m/s2 to g on the way.
        EXPECT_NEAR(s.acc.x, want.accel[0], 1e-5);
        EXPECT_NEAR(s.acc.y, want.accel[1], 1e-5);
        EXPECT_NEAR(s.acc.z, want.accel[2], 1e-5);
    }
};

TEST_P(ControlsTest, EventsGiveTheRemotesFrameByFrame)
{
    // The order inside a frame matters: queue the events, hand them to the controls, move the
    // clock, read the remotes, end the frame. Ending it before the reads would test taps against a
    // frame the game had not yet seen.
    const std::vector<ControlFrame>& frames = GetParam().frames;
    for (size_t f = 0; f < frames.size(); ++f) {
        // An ASSERT inside act() returns only from act(); this wrapper stops the whole case, so
        // later frames do not run on a missing controller or event.
        for (const ControlAction& a : frames[f].actions) ASSERT_NO_FATAL_FAILURE(act(a));
        SDL_Event event;
        while (SDL_PollEvent(&event)) hostcontrols_handle(event);
        // Skipped for a frame shown too soon after the last read. The frame is still ended below,
        // and a tap made in it must last until the next read that samples.
        if (frames[f].newframe) OSHostAdvanceTime(CONTROLS_FRAME);
        check(0, frames[f].remote0, f);
        check(1, frames[f].remote1, f);
        hostcontrols_endframe();
    }
}

// The case names are sentences, which gtest does not accept as test names, so the index is used.
INSTANTIATE_TEST_SUITE_P(Cases, ControlsTest, ::testing::ValuesIn(control_cases),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The canned swing plays while its key is held: the acceleration moves from frame to frame (the
// workout's motion gating reads its speed), and stops with the key.
TEST_F(ControlsTest, HeldSwingKeyMovesTheRemote)
{
    // Runs one frame in the same order as the table's test, but hands back the sample. As it
    // returns a value, it cannot use ASSERT; a read that fails is reported and gives a zeroed
    // sample.
    auto frame = [this](std::vector<ControlAction> actions) {
        for (const ControlAction& a : actions) act(a);
        SDL_Event event;
        while (SDL_PollEvent(&event)) hostcontrols_handle(event);
        OSHostAdvanceTime(CONTROLS_FRAME);
        KPADStatus samples[KPAD_MAX_READ_BUFS] = {};
        EXPECT_EQ(KPADRead(0, samples, KPAD_MAX_READ_BUFS), 1);
        hostcontrols_endframe();
        return samples[0];
    };
    float speed = 0;
    frame({key(SDL_SCANCODE_S, true)});
    // Adds up twelve frames, a fifth of a second, with the key held and no further events. The
    // frame that presses the key is not counted.
    for (int i = 0; i < 12; ++i) speed += frame({}).acc_speed;
    EXPECT_GT(speed, 8.0f) << "a swing moves the remote by several g";
    frame({key(SDL_SCANCODE_S, false)});
    // The frame of the release may still show the change from swing to rest, so stillness is
    // judged on the one after it.
    const KPADStatus still = frame({});
    EXPECT_EQ(still.acc_speed, 0.0f);
    EXPECT_EQ(still.acc.y, 0.0f);
}

// Escape and F11 are the window's: the power button and full screen; other keys have no action.
TEST_F(ControlsTest, KeysNameTheWindowActions)
{
    struct {
        SDL_Scancode key;
        hostcontrolsaction action;
    } const cases[] = {{SDL_SCANCODE_ESCAPE, HOSTCONTROLS_POWER},
                       {SDL_SCANCODE_F11, HOSTCONTROLS_FULLSCREEN},
                       {SDL_SCANCODE_SPACE, HOSTCONTROLS_BUTTON},
                       {SDL_SCANCODE_Q, HOSTCONTROLS_NONE}};
    // The events go straight to the handler rather than through SDL's queue, since the action is
    // its return value.
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = c.key;
        EXPECT_EQ(hostcontrols_handle(e), c.action) << SDL_GetScancodeName(c.key);
        // The same press sent again as a held key's repeat: even Escape and F11 must then give no
        // action, or holding F11 would keep switching the screen.
        e.key.repeat = 1;
        EXPECT_EQ(hostcontrols_handle(e), HOSTCONTROLS_NONE) << "a repeat presses nothing again";
    }
}

// At the desk the keyboard is the desk's alone: H, Space, the arrows, S and Escape press nothing
// of the remote nor the power button, and still reach the desk; F11 still switches full screen.
TEST_F(ControlsTest, TheDeskKeyboardLeavesTheRemoteAlone)
{
    hostcontrols_deskkeyboard(true);
    struct {
        SDL_Scancode key;
        hostcontrolsaction action;
        int deskkey; // what the desk reads of a key that types nothing; 0 for a typing key
    } const cases[] = {{SDL_SCANCODE_H, HOSTCONTROLS_NONE, 0},         {SDL_SCANCODE_SPACE, HOSTCONTROLS_NONE, 0},
                       {SDL_SCANCODE_UP, HOSTCONTROLS_NONE, 17},       {SDL_SCANCODE_S, HOSTCONTROLS_NONE, 0},
                       {SDL_SCANCODE_ESCAPE, HOSTCONTROLS_NONE, 27},   {SDL_SCANCODE_F11, HOSTCONTROLS_FULLSCREEN, 138}};
    // A key is pressed, read and released within one turn, so the next one starts with nothing
    // held.
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = c.key;
        EXPECT_EQ(hostcontrols_handle(e), c.action);
        OSHostAdvanceTime(CONTROLS_FRAME);
        // The default expectation is a remote at rest. It covers the buttons and, for S, the
        // swing, which would show as acceleration. The frame number stays 0, as the trace above
        // already names the key.
        check(0, RemoteExpect{}, 0);
        // H, Space and S read as 0 here because no text event is sent with them; typed characters
        // reach the desk by SDL_TEXTINPUT, not by the key press.
        EXPECT_EQ(DESKGetKey(), c.deskkey);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        hostcontrols_handle(e);
        hostcontrols_endframe();
    }
}

SDL_Event deskevent(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// A press only. Typing keys need a desktext() as well to give the desk a character.
SDL_Event deskkey(SDL_Scancode code, bool repeat = false)
{
    SDL_Event e = deskevent(SDL_KEYDOWN);
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event desktext(const char* text)
{
    SDL_Event e = deskevent(SDL_TEXTINPUT);
    // The event's text is a small fixed array; longer text is cut and still ends in a null. One
    // event may hold several characters, as "ab" does.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

SDL_Event deskmouse(int x, int y)
{
    SDL_Event e = deskevent(SDL_MOUSEMOTION);
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event deskbutton(int button, bool down, int x, int y)
{
    SDL_Event e = deskevent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Positive is away from the user. The direction is set to normal so that the steps are not taken
// as reversed.
SDL_Event deskwheel(int y)
{
    SDL_Event e = deskevent(SDL_MOUSEWHEEL);
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The mouse leaving the window, after which the desk expects no pointer until it moves in again.
SDL_Event deskleave()
{
    SDL_Event e = deskevent(SDL_WINDOWEVENT);
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    return e;
}

// The desk reads the same events as the remotes, into the queues of the input script's desk lines:
// the mouse's pixel of the frame and its buttons, the wheel's steps of the frame, the keys that
// type nothing (a held key's repeats too) and the typed text, one key a frame.
TEST_F(ControlsTest, TheDeskReadsTheKeyboardAndMouse)
{
    // The events of one frame and what the desk then reads; x and y count only when pointer is
    // true.
    struct DeskFrame {
        std::vector<SDL_Event> events;
        bool pointer;
        int x, y;
        uint8_t buttons;
        int wheel;
        int key;
    };
    // Keys wait in a queue and leave it one a frame, so an expected key often comes from an
    // earlier row. Home, "a" and "b" in the second row are read as 2, 'a' and 'b' in rows two to
    // four; Home's repeat from row three comes out in row five, F12's 139 in row six and the
    // keypad Enter's 13 in row seven. The accented letter and the Q without text add nothing. The
    // wheel does not wait: two steps of -1 give -2 in their own frame, then 0.
    const DeskFrame frames[] = {
        {{deskmouse(320, 240)}, true, 320, 240, 0, 0, 0},
        {{deskbutton(SDL_BUTTON_LEFT, true, 320, 240), deskwheel(2), deskkey(SDL_SCANCODE_HOME), desktext("ab")}, true, 320, 240,
         PAD_SCRIPT_LEFT, 2, 2},
        {{deskbutton(SDL_BUTTON_RIGHT, true, 320, 240), deskmouse(10, 470), deskkey(SDL_SCANCODE_HOME, true)}, true, 10, 470,
         PAD_SCRIPT_LEFT | PAD_SCRIPT_RIGHT, 0, 'a'},
        {{desktext("\xc3\xa9"), deskkey(SDL_SCANCODE_F12), deskwheel(-1), deskwheel(-1)}, true, 10, 470,
         PAD_SCRIPT_LEFT | PAD_SCRIPT_RIGHT, -2, 'b'},
        {{deskbutton(SDL_BUTTON_LEFT, false, 10, 470), deskbutton(SDL_BUTTON_RIGHT, false, 10, 470), deskleave()}, false, 0, 0, 0, 0, 2},
        {{deskkey(SDL_SCANCODE_Q), deskkey(SDL_SCANCODE_KP_ENTER)}, false, 0, 0, 0, 0, 139},
        {{}, false, 0, 0, 0, 0, 13},
        {{}, false, 0, 0, 0, 0, 0},
        // A click let go before the frame reads the desk (a touchpad's tap) is the frame's click,
        // beside the frame too.
        {{deskbutton(SDL_BUTTON_LEFT, true, 700, 100), deskbutton(SDL_BUTTON_LEFT, false, 700, 100)}, false, 0, 0, PAD_SCRIPT_LEFT, 0, 0},
        {{}, false, 0, 0, 0, 0, 0},
    };
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE); // as a window's text input turns it on
    for (size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        for (SDL_Event e : frames[f].events) push(e);
        SDL_Event event;
        while (SDL_PollEvent(&event)) hostcontrols_handle(event);
        OSHostAdvanceTime(CONTROLS_FRAME);
        const padtdesk desk = DESKGetState();
        EXPECT_EQ(desk.pointer, frames[f].pointer);
        if (desk.pointer) {
            EXPECT_EQ(desk.x, frames[f].x);
            EXPECT_EQ(desk.y, frames[f].y);
        }
        EXPECT_EQ(desk.buttons, frames[f].buttons);
        EXPECT_EQ(desk.wheel, frames[f].wheel);
        // Takes one key off the queue, so it is called once a frame; 0 means none was waiting.
        EXPECT_EQ(DESKGetKey(), frames[f].key);
        hostcontrols_endframe();
    }
    hostcontrols_close();
    EXPECT_FALSE(DESKIsActive()) << "without the window the desk is the script's again";
    // Opened again so that the close in TearDown has an open to match.
    hostcontrols_open();
}

} // namespace
