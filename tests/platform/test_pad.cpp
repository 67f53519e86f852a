#include "platform/pad.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os.h"

namespace {

constexpr OSTime PAD_FRAME = OS_TIMER_CLOCK / 60;

class RemoteTest : public ::testing::Test {
protected:
    KPADStatus samples[KPAD_MAX_READ_BUFS] = {};

    void SetUp() override { KPADInit(); }
    void TearDown() override { KPADHostClearScript(); }

    static void script(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(KPADHostLoadScript(text, error)) << error;
    }

    static void frames(int count) { OSHostAdvanceTime(count * PAD_FRAME); }

    int32_t read(int32_t chan) { return KPADRead(chan, samples, KPAD_MAX_READ_BUFS); }
};

TEST_F(RemoteTest, WithoutScriptEveryRemoteIsConnectedAndIdle)
{
    for (int32_t chan = 0; chan < WPAD_MAX_CONTROLLERS; ++chan) {
        uint32_t type = 99;
        EXPECT_EQ(WPADProbe(chan, &type), WPAD_ERR_NONE);
        EXPECT_EQ(type, WPAD_DEV_CORE);
        ASSERT_EQ(read(chan), 1);
        EXPECT_EQ(samples[0].hold, 0u);
        EXPECT_EQ(samples[0].dpd_valid_fg, 0);
    }
    EXPECT_EQ(read(0), 0) << "no new frame, no new sample";
    frames(1);
    EXPECT_EQ(read(0), 1);
}

// A read brings one sample for each frame begun since the last, newest first: pressed buttons,
// acceleration speed and the pointer kept while it is off follow from sample to sample.
TEST_F(RemoteTest, SamplesFollowTheScriptFrameByFrame)
{
    script("0 0 pointer 0.5 -0.5 accel 0 -1 0\n"
           "1 0 buttons A accel 0 -1 0.5\n"
           "2 0 buttons A B nunchuk on stick 1 -1 naccel 0 0 -2\n");
    ASSERT_EQ(read(0), 1);
    EXPECT_EQ(samples[0].pos.x, 0.5f);
    EXPECT_EQ(samples[0].dpd_valid_fg, 1);
    EXPECT_EQ(samples[0].acc_speed, 1.0f);
    frames(2);
    ASSERT_EQ(read(0), 2);
    const KPADStatus& newest = samples[0];
    const KPADStatus& older = samples[1];
    EXPECT_EQ(older.hold, KPAD_BUTTON_A);
    EXPECT_EQ(older.trig, KPAD_BUTTON_A);
    EXPECT_EQ(older.acc_speed, 0.5f);
    EXPECT_EQ(older.pos.y, -0.5f) << "the pointer is off: its last position stays";
    EXPECT_EQ(older.dpd_valid_fg, 0);
    EXPECT_EQ(newest.hold, KPAD_BUTTON_A | KPAD_BUTTON_B);
    EXPECT_EQ(newest.trig, KPAD_BUTTON_B);
    EXPECT_EQ(newest.dev_type, WPAD_DEV_NUNCHUK);
    EXPECT_EQ(newest.ex_status.fs.stick.x, 1.0f);
    EXPECT_EQ(newest.ex_status.fs.acc.z, -2.0f);
    EXPECT_EQ(newest.ex_status.fs.acc_speed, 2.0f);
    frames(40);
    EXPECT_EQ(read(0), 16) << "at most sixteen samples";
}

// The console's clock counts from 2000: a desktop run dates it by the calendar, decades of frames
// from zero. Every frame still brings a sample and a new frame number (the desk paces its keys by
// it), as it does past the last frame a script can name.
TEST_F(RemoteTest, EveryFrameBringsASampleWhereverTheClockStands)
{
    const OSTime before = OSGetTime();
    OSHostSetTime(OSTime{26} * 365 * 24 * 3600 * OS_TIMER_CLOCK);
    KPADInit();
    const uint32_t first = KPADHostGetFrame();
    ASSERT_EQ(read(0), 1);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        frames(1);
        EXPECT_EQ(read(0), 1) << "the calendar's clock, frame " << frame;
        EXPECT_EQ(KPADHostGetFrame(), first + frame);
    }
    // Reads just after two retraces, the second sooner after its retrace, are a frame apart
    // wherever within a frame the remotes started.
    OSHostSetTime(OSTime{26} * 365 * 24 * 3600 * OS_TIMER_CLOCK + 500);
    KPADInit();
    OSHostAdvanceTime(PAD_FRAME - 500 + 1000);
    ASSERT_EQ(read(0), 1);
    OSHostAdvanceTime(PAD_FRAME - 1000 + 10);
    EXPECT_EQ(read(0), 1) << "the next retrace's read";
    script("0- 0 buttons A\n");
    ASSERT_EQ(read(0), 1);
    frames(static_cast<int>(PAD_SCRIPT_MAXFRAME) + 5);
    EXPECT_EQ(read(0), 16);
    frames(1);
    ASSERT_EQ(read(0), 1) << "past the script's last frame";
    EXPECT_EQ(samples[0].hold, KPAD_BUTTON_A) << "an open range goes on";
    OSHostSetTime(before);
}

// A live source (a desktop's controls) is read as it stands: one sample however many frames began
// since the last read, its motion measured from the previous read, so that a game slower than the
// frame rate still sees the remote move.
float remote_feedaccel;
padtremote remote_feed(int32_t, bool)
{
    padtremote state = PAD_SCRIPT_IDLE;
    state.accel[1] = remote_feedaccel;
    return state;
}

TEST_F(RemoteTest, ALiveFeedGivesOneSampleARead)
{
    remote_feedaccel = 0.0f;
    const KPADHostFeed previous = KPADHostSetFeed(remote_feed);
    ASSERT_EQ(read(0), 1);
    remote_feedaccel = 2.0f;
    frames(3);
    EXPECT_EQ(read(0), 1);
    EXPECT_EQ(samples[0].acc.y, 2.0f);
    EXPECT_EQ(samples[0].acc_speed, 2.0f) << "moved since the last read";
    EXPECT_EQ(read(0), 0) << "no new frame, no new sample";
    KPADHostSetFeed(previous);
}

// The source is told which looks become samples the game reads: a probe only looks, a read of a
// new frame samples, and a read within the frame of the last one does not ask the source at all.
std::vector<std::pair<int32_t, bool>> remote_looks;
padtremote remote_lookedfeed(int32_t chan, bool sampled)
{
    remote_looks.emplace_back(chan, sampled);
    return PAD_SCRIPT_IDLE;
}

TEST_F(RemoteTest, ALiveFeedIsToldWhichLooksAreSamples)
{
    const KPADHostFeed previous = KPADHostSetFeed(remote_lookedfeed);
    remote_looks.clear();
    WPADProbe(2, nullptr);
    ASSERT_EQ(read(2), 1);
    EXPECT_EQ(read(2), 0);
    frames(1);
    ASSERT_EQ(read(2), 1);
    const std::vector<std::pair<int32_t, bool>> expected = {{2, false}, {2, true}, {2, true}};
    EXPECT_EQ(remote_looks, expected);
    KPADHostSetFeed(previous);
}

TEST_F(RemoteTest, DisconnectedRemotesReadNothing)
{
    script("0-4 1 disconnect\n3 2 error -4 nunchuk on\n");
    uint32_t type = 0;
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(type, WPAD_DEV_NOT_FOUND);
    EXPECT_EQ(read(1), 0);
    frames(3);
    EXPECT_EQ(WPADProbe(2, &type), -4);
    EXPECT_EQ(type, WPAD_DEV_NUNCHUK);
    frames(2);
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NONE);
    EXPECT_EQ(read(1), 1);
}

// A remote dropped by the console stays away until a button is held; a disabled pointer is off.
TEST_F(RemoteTest, DroppedRemoteComesBackWithAButton)
{
    script("0-9 0 pointer 0 0\n5 0 buttons 2\n");
    WPADDisconnect(0);
    KPADDisableDPD(0);
    EXPECT_EQ(WPADProbe(0, nullptr), WPAD_ERR_NO_CONTROLLER);
    frames(4);
    EXPECT_EQ(WPADProbe(0, nullptr), WPAD_ERR_NO_CONTROLLER);
    frames(1);
    EXPECT_EQ(WPADProbe(0, nullptr), WPAD_ERR_NONE);
    ASSERT_GE(read(0), 1);
    EXPECT_EQ(samples[0].dpd_valid_fg, 0);
    KPADEnableDPD(0);
    frames(1);
    ASSERT_GE(read(0), 1);
    EXPECT_EQ(samples[0].dpd_valid_fg, 1);
    WPADControlMotor(3, 1);
    EXPECT_TRUE(PADHostGetState().motor[3]);
}

int32_t pad_dpdresult = 99;

// The pointer sensor's switch: off and on again for a remote that is there, refused for one that
// is not (or does not exist), the callback told the result.
TEST_F(RemoteTest, PointerSensorSwitchesAndReports)
{
    script("0- 0 pointer 0 0\n0- 1 disconnect\n");
    EXPECT_EQ(WPADControlDpd(0, WPAD_DPD_OFF, [](int32_t, int32_t result) { pad_dpdresult = result; }), WPAD_ERR_NONE);
    EXPECT_EQ(pad_dpdresult, WPAD_ERR_NONE);
    frames(1);
    ASSERT_GE(read(0), 1);
    EXPECT_EQ(samples[0].dpd_valid_fg, 0);
    EXPECT_EQ(WPADControlDpd(0, WPAD_DPD_STANDARD, nullptr), WPAD_ERR_NONE);
    frames(1);
    ASSERT_GE(read(0), 1);
    EXPECT_EQ(samples[0].dpd_valid_fg, 1);
    for (int32_t chan : {1, 4, -1}) {
        pad_dpdresult = 99;
        EXPECT_EQ(WPADControlDpd(chan, WPAD_DPD_OFF, [](int32_t, int32_t result) { pad_dpdresult = result; }),
                  WPAD_ERR_NO_CONTROLLER) << chan;
        EXPECT_EQ(pad_dpdresult, WPAD_ERR_NO_CONTROLLER) << chan;
    }
}

int pad_resets;
int pad_powers;

TEST_F(RemoteTest, ConsoleButtonsReachTheOsWhenTheirFrameIsRead)
{
    OSSetResetCallback([] { ++pad_resets; });
    OSSetPowerCallback([] { ++pad_powers; });
    script("3 reset\n3-5 power\n");
    read(0);
    EXPECT_EQ(pad_resets, 0);
    frames(4);
    read(0);
    read(1);
    EXPECT_EQ(pad_resets, 1);
    EXPECT_EQ(pad_powers, 1);
    frames(10);
    read(0);
    EXPECT_EQ(pad_resets, 1);
    EXPECT_EQ(pad_powers, 2) << "power is pressed again in frame 5";
    OSSetResetCallback(nullptr);
    OSSetPowerCallback(nullptr);
}

TEST_F(RemoteTest, ScriptFilesAreReadOrRefused)
{
    std::string error;
    EXPECT_FALSE(KPADHostLoadScriptFile("/nonexistent/input.txt", error));
    EXPECT_EQ(error, "cannot be read");
    EXPECT_FALSE(KPADHostLoadScript("0 0 buttons A\n1 0 buttons Q\n", error));
    EXPECT_EQ(error, "line 2: buttons takes button names or none");
    ASSERT_EQ(read(0), 1);
    EXPECT_EQ(samples[0].hold, 0u) << "the refused script was not loaded";
}

} // namespace
