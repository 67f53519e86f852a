#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/sound/kq_sound.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_test_fixture.h"

namespace {

std::vector<int> input_errors;
std::vector<uint32_t> input_errorframes;
int input_clears;

void input_noteerror(int error)
{
    input_errors.push_back(error);
    input_errorframes.push_back(KPADHostGetFrame());
}

// The host's error screen: it notes the error and presents a frame, as the framework's does.
void input_errorscreen(int error)
{
    input_noteerror(error);
    kq_driver_screenflush2d();
}

void input_clear() { ++input_clears; }

// A started driver on a 640 x 480 NTSC screen with the frame timer running; each flip is one
// 60 Hz frame of the input script.
class InputTest : public KqModuleTest {
protected:
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;

    void SetUp() override
    {
        *ptr_tjoystick = kq_tjoystick{}; // the pads live in static storage, no install clears them
        VIHostSetTvFormat(VI_NTSC, VI_INTERLACE);
        usedriver();
        kq_screen::setmode(1024, 768, 16, -1, "");
        kq_driver_settimer();
        input_errors.clear();
        input_errorframes.clear();
        input_clears = 0;
    }

    void TearDown() override
    {
        KPADHostClearScript();
        KqModuleTest::TearDown();
    }

    static void script(const std::string& text) { kq_test_script(text); }
    static void flipto(uint32_t last) { kq_test_flipto(last); }
};

TEST_F(InputTest, ShortDropOutsOfARequiredRemoteAreNotReported)
{
    g.paderrorenabled = 1;
    g.paderrorcallback = input_errorscreen;
    script("1-90 0 disconnect\n");
    flipto(200);
    EXPECT_TRUE(input_errors.empty()) << "one and a half seconds";
    script("1-120 0 disconnect\n");
    flipto(200);
    ASSERT_EQ(input_errors.size(), 1u) << "two seconds";
    EXPECT_EQ(input_errors[0], -1);
    EXPECT_EQ(input_errorframes[0], 120u);
    EXPECT_EQ(input_clears, 0) << "no clear-error callback set";
}

TEST_F(InputTest, OnlyRequiredRemotesAreReported)
{
    g.paderrorenabled = 1;
    g.paderrorcallback = input_errorscreen;
    script("1- 1 disconnect\n1- 2 error -7\n");
    flipto(300);
    EXPECT_TRUE(input_errors.empty());
    EXPECT_EQ(g.kpadstatus[2][0].wpad_err, -7) << "the verdict is in the newest sample";
}

// Without a host callback nothing presents a frame: the loop waits retraces until the remote is
// back, then the rumble is off and the clear-error callback runs.
TEST_F(InputTest, ErrorLoopWithoutCallbackWaitsForTheRemote)
{
    g.paderrorenabled = 2;
    g.clearerrorcallback = input_clear;
    WPADControlMotor(0, 1);
    script("1-400 1 disconnect\n");
    flipto(130);
    EXPECT_GE(KPADHostGetFrame(), 401u);
    EXPECT_EQ(input_clears, 1);
    EXPECT_FALSE(PADHostGetState().motor[0]);
}

std::vector<int> input_voicestates;

// A required remote that never comes back: the game waits with its sound paused until the loop's
// patience runs out, carries on as if the remote had been put right, and reports it again once it
// has been missing for two more seconds.
TEST_F(InputTest, ErrorLoopWithoutAnAnswerEndsAfterItsPatience)
{
    use([] { kq_lowdriver_soundinit(); }, [] { kq_lowdriver_soundreset(); });
    kq_tsound* sound = kq_sound_create("loop", 32000, 0, 32000);
    use([] {}, [sound] { kq_sound_free(sound); });
    ASSERT_EQ(kq_lowdriver_soundplay(sound, 255, 256, 0, KQ_SOUNDVOICE_LOOP), 0);
    g.paderrorenabled = 2;
    g.clearerrorcallback = input_clear;
    g.paderrorcallback = [](int error) {
        input_voicestates.push_back(kq_lowdriver_soundgetstate(0));
        input_errorscreen(error);
    };
    script("1- 1 disconnect\n");
    // Two seconds are 120 frames give or take one, as frames last 16 or 17 ms.
    const uint32_t second = 120 + KQ_LOWDRIVER_PATIENCE + 120;
    flipto(second + 2);
    // The screen shows once at the report, then once a frame of the loop; twice over.
    const size_t episode = 1u + KQ_LOWDRIVER_PATIENCE;
    ASSERT_EQ(input_errorframes.size(), 2 * episode);
    EXPECT_EQ(input_errorframes[0], 120u);
    EXPECT_EQ(input_errorframes[episode - 1], 120u + KQ_LOWDRIVER_PATIENCE);
    EXPECT_NEAR(input_errorframes[episode], second, 1);
    EXPECT_EQ(input_clears, 2);
    for (size_t i = 1; i <= KQ_LOWDRIVER_PATIENCE; ++i) ASSERT_EQ(input_voicestates[i], 2) << "paused in the loop";
    EXPECT_EQ(kq_lowdriver_soundgetstate(0), 1) << "resumed";
}

TEST_F(InputTest, MissingNunchukIsReportedAfterTwoSeconds)
{
    g.paderrorenabled = 1;
    g.padrequirenunchuk = 1;
    g.paderrorcallback = [](int error) {
        input_noteerror(error);
        ptr_tlowdriverglobal->debugmode = 0;
    };
    script("0- 0 nunchuk on\n");
    flipto(200);
    EXPECT_TRUE(input_errors.empty());
    g.debugmode = 9;
    flipto(400);
    ASSERT_EQ(input_errors.size(), 1u);
    EXPECT_EQ(input_errors[0], -16);
    EXPECT_EQ(input_errorframes[0], 320u) << "reported once 2000 ms have passed";
}

TEST_F(InputTest, ErrorsAreNotShownDuringTheHomeMenu)
{
    g.paderrorenabled = 1;
    g.paderrorcallback = input_errorscreen;
    g.hbmenabled = 2;
    script("0- 0 disconnect\n");
    flipto(200);
    EXPECT_TRUE(input_errors.empty());
    EXPECT_EQ(kq_lowdriver_checkpaderror(0, g.kpadstatus[0]), 0);
}

TEST_F(InputTest, CrossPadsCancelToUpAndLeft)
{
    script("1 0 buttons UP DOWN LEFT RIGHT\n2 0 buttons DOWN RIGHT\n");
    flipto(1);
    EXPECT_EQ(kq_joystick_getdeltay(0, 0), -255);
    EXPECT_EQ(kq_joystick_getdeltax(0, 0), -255);
    flipto(2);
    EXPECT_EQ(kq_joystick_getdeltay(0, 0), 255);
    EXPECT_EQ(kq_joystick_getdeltax(0, 0), 255);
}

// A button pressed again while it is just released goes straight back to pressed.
TEST_F(InputTest, ButtonsStepOnceAFrame)
{
    script("1-2 0 buttons A\n4 0 buttons A\n");
    const int expected[] = {1, 2, 3, 2, 3, 0, 0};
    for (uint32_t frame = 1; frame <= 7; ++frame) {
        flipto(frame);
        EXPECT_EQ(kq_joystick_getbutton(0, 0), expected[frame - 1]) << frame;
    }
}

TEST_F(InputTest, HomeAndNunchukButtonsHaveTheirPadButtons)
{
    g.flag |= KQ_LOWDRIVER_FLAG_HOMEBLOCKED; // HOME reaches the pad only: no Home Menu
    script("1 3 buttons 1 2 PLUS MINUS HOME C Z\n");
    flipto(1);
    for (int button = 2; button <= 8; ++button) EXPECT_EQ(kq_joystick_getbutton(3, button), 1) << button;
    EXPECT_EQ(kq_joystick_getbutton(3, 0), 0);
}

// Accelerations move their axis by their change, the remote's y onto delta x; the nunchuk's stick
// deflects axis 2 with y upwards negative.
TEST_F(InputTest, AccelerationAndStickReachTheAxes)
{
    script("1- 1 accel 0.5 -1 0 nunchuk on stick 0.5 1 naccel 0 0 1\n"
           "2- 1 accel 0.5 -1 0.125\n");
    flipto(1);
    EXPECT_EQ(kq_joystick_getdeltax(1, 1), -127);
    EXPECT_EQ(kq_joystick_getdeltay(1, 1), 63);
    EXPECT_EQ(kq_joystick_getdeltax(1, 2), 127);
    EXPECT_EQ(kq_joystick_getdeltay(1, 2), -255);
    EXPECT_EQ(kq_joystick_getdeltaz(1, 3), 127);
    flipto(2);
    EXPECT_EQ(kq_joystick_getdeltax(1, 1), 0);
    EXPECT_EQ(kq_joystick_getdeltaz(1, 1), 0) << "a change of 15 is inside the dead zone";
    EXPECT_EQ(kq_joystick_getdeltaz(1, 3), 0);
    script("1 1 nunchuk off\n");
    flipto(1);
    EXPECT_EQ(kq_joystick_getdeltax(1, 2), 0);
    EXPECT_EQ(g.lastaccelz[3], 0.0f);
}

// Pointer moves under 64 pixels go a quarter of the way; 64 or more are taken at once.
TEST_F(InputTest, PointerSmoothsShortMoves)
{
    script("1- 0 pointer 0 0\n"
           "10- 0 pointer 0.1 0\n"   // 32 pixels to the right
           "20- 0 pointer 0.3 0.5\n" // 64 more to the right, 120 down
           "20- 1 pointer -1 -1\n");
    flipto(1);
    EXPECT_EQ(kq_mouse_getposx(), 320);
    EXPECT_EQ(kq_mouse_getposy(), 240);
    flipto(10);
    EXPECT_EQ(kq_mouse_getposx(), 328);
    EXPECT_EQ(kq_mouse_getdeltax(), 8);
    flipto(11);
    EXPECT_EQ(kq_mouse_getposx(), 334);
    flipto(20);
    EXPECT_EQ(kq_mouse_getposx(), 416);
    EXPECT_EQ(kq_mouse_getposy(), 360);
    EXPECT_EQ(kq_mouse_getdeltay(), 120);
    EXPECT_EQ(g.padposx[0], 416);
    EXPECT_EQ(g.padposx[1], 0);
    EXPECT_EQ(g.padposy[1], 0);
}

TEST_F(InputTest, SuspendedReadingLeavesTheStateAlone)
{
    script("1- 0 buttons B\n");
    flipto(1);
    g.flag |= KQ_LOWDRIVER_FLAG_REMOTESUSPENDED;
    flipto(3);
    EXPECT_EQ(kq_joystick_getbutton(0, 1), 1);
    g.flag &= ~KQ_LOWDRIVER_FLAG_REMOTESUSPENDED;
    flipto(4);
    EXPECT_EQ(kq_joystick_getbutton(0, 1), 2);
}

int input_reads;

TEST_F(InputTest, AReadCallbackReplacesTheReading)
{
    script("1- 0 buttons B\n");
    g.readjoystickcallback = [] { ++input_reads; };
    flipto(2);
    EXPECT_EQ(input_reads, 2);
    EXPECT_EQ(kq_joystick_getbutton(0, 1), 0);
}

// The desk places the engine's pointer on its pixel at once, steps its buttons once a frame (up 0,
// pressed 1, held 2, released 0) and turns the wheel; without a desk line remote 0 moves it again.
TEST_F(InputTest, TheDeskDrivesThePointerAndItsButtons)
{
    script("1- 0 pointer 0 0\n"
           "5-7 desk pointer 10 470 buttons left\n"
           "6 desk buttons left right wheel -2\n"
           "9 desk buttons middle\n");
    flipto(1);
    EXPECT_EQ(kq_mouse_getposx(), 320);
    EXPECT_EQ(kq_mouse_getleftbutton(), 0);
    struct Frame {
        uint32_t frame;
        int x, y, left, middle, right, deltaz;
    };
    const Frame frames[] = {
        {5, 10, 470, 1, 0, 0, 0}, {6, 10, 470, 2, 0, 1, -2}, {7, 10, 470, 2, 0, 0, 0},
        {8, 320, 240, 0, 0, 0, 0}, {9, 320, 240, 0, 1, 0, 0},
    };
    for (const Frame& f : frames) {
        flipto(f.frame);
        EXPECT_EQ(std::vector<int>({kq_mouse_getposx(), kq_mouse_getposy(), kq_mouse_getleftbutton(),
                                    kq_mouse_getmiddlebutton(), kq_mouse_getrightbutton(), kq_mouse_getdeltaz()}),
                  std::vector<int>({f.x, f.y, f.left, f.middle, f.right, f.deltaz}))
            << f.frame;
    }
}

// Keys come one a frame from the frame of their line, in order; none without desk lines.
TEST_F(InputTest, TheDeskAnswersInkey)
{
    script("3 desk type \"ab\" keys 13\n2 desk keys 27\n");
    EXPECT_EQ(kq_driver_inkey(), 0);
    flipto(2);
    EXPECT_EQ(kq_driver_inkey(), 27);
    EXPECT_EQ(kq_driver_inkey(), 0) << "one key a frame";
    std::vector<int> keys;
    for (uint32_t frame = 3; frame <= 7; ++frame) {
        flipto(frame);
        keys.push_back(kq_driver_inkey());
    }
    EXPECT_EQ(keys, std::vector<int>({'a', 'b', 13, 0, 0}));
    EXPECT_EQ(kq_lowdriver_isinputahead(), 0);
    script("10 desk keys 4\n");
    EXPECT_EQ(kq_lowdriver_isinputahead(), 1);
}

// The keyboard's state table holds the desk's held keys frame by frame.
TEST_F(InputTest, TheDeskHoldsKeysInTheKeyboardTable)
{
    script("2-3 desk held 0 27\n3 desk held 27\n");
    const struct {
        uint32_t frame;
        int code0, code27;
    } frames[] = {{1, 0, 0}, {2, 1, 1}, {3, 0, 1}, {4, 0, 0}};
    for (const auto& f : frames) {
        flipto(f.frame);
        EXPECT_EQ(kq_keyboard_gettablevalue(0), f.code0) << f.frame;
        EXPECT_EQ(kq_keyboard_gettablevalue(27), f.code27) << f.frame;
    }
}

// A script without desk lines leaves the pointer's buttons and the keyboard's table to whoever set
// them, as before.
TEST_F(InputTest, WithoutADeskTheButtonsAreLeftAlone)
{
    script("1- 0 buttons A\n");
    kq_mouse_setleftbutton(2);
    kq_keyboard_settablevalue(27, 1);
    flipto(3);
    EXPECT_EQ(kq_mouse_getleftbutton(), 2);
    EXPECT_EQ(kq_keyboard_gettablevalue(27), 1);
    kq_keyboard_settablevalue(27, 0);
    EXPECT_EQ(kq_driver_inkey(), 0);
}

} // namespace
