// The desktop sound: the sound stand-in's mixer output queued for an SDL audio device, checked
// with SDL's dummy driver (the queue) and its disk driver (the bytes the device played).
#include "platform/host_audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ax.h"
#include "platform/os.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr OSTime AUDIO_VIDEOFRAME = OS_TIMER_CLOCK / 60;
// Output frames in one video frame of the virtual clock (32000 / 60, the fraction carried on).
constexpr uint32_t AUDIO_FRAMESPERVIDEOFRAME = AX_OUTPUT_RATE / 60;

class HostAudioTest : public ::testing::Test {
protected:
    std::vector<int16_t> sound; // a test sound: a decaying 440 Hz tone, mono
    AXVPB* voice = nullptr;

    void SetUp() override
    {
        for (int i = 0; i < 700; ++i)
            sound.push_back(
                static_cast<int16_t>(20000 * std::exp(-i / 300.0) * std::sin(i * 2 * M_PI * 440 / AX_OUTPUT_RATE)));
        AXInitSpecifyMem(4, nullptr);
    }

    void TearDown() override
    {
        hostaudio_close();
        AXHostStopCapture();
        AXQuit();
        unsetenv("SDL_AUDIODRIVER");
    }

    void open(const char* driver)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string error;
        ASSERT_TRUE(hostaudio_open(error)) << error;
        hostaudio_pause(true);
    }

    // The sound starts now, at unity volume on both sides.
    void play()
    {
        voice = AXAcquireVoice(AX_PRIORITY_MAX);
        ASSERT_NE(voice, nullptr);
        AXVoiceAddr addr{0, AX_FORMAT_PCM16, sound.data(), 0, static_cast<uint32_t>(sound.size() - 1), 0};
        AXSetVoiceAddr(voice, &addr);
        const AXVoiceMix mix{AX_GAIN_UNITY, AX_GAIN_UNITY};
        AXSetVoiceMix(voice, &mix);
        AXSetVoiceVe(voice, AX_GAIN_UNITY);
        AXSetVoiceState(voice, AX_VOICE_RUN);
    }

    // Video frames on the virtual clock, the output mixed once each, as the window does.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            OSHostAdvanceTime(AUDIO_VIDEOFRAME);
            AXHostMixNow();
        }
    }

    static std::vector<int16_t> captured()
    {
        uint32_t count = 0;
        const int16_t* samples = AXHostGetCapture(&count);
        return std::vector<int16_t>(samples, samples + 2 * size_t{count});
    }
};

// Each frame queues what the mixer made in it; the queue never holds more than its bound, so the
// sound lags by under 50 ms even when the device falls behind (here: paused).
TEST_F(HostAudioTest, QueueHoldsEachFramesMixUnderTheBound)
{
    ASSERT_NO_FATAL_FAILURE(open("dummy"));
    AXHostStartCapture();
    ASSERT_NO_FATAL_FAILURE(play());
    frames(1);
    EXPECT_EQ(hostaudio_queuedframes(), captured().size() / 2);
    EXPECT_EQ(hostaudio_queuedframes(), AUDIO_FRAMESPERVIDEOFRAME);
    frames(1);
    EXPECT_EQ(hostaudio_queuedframes(), captured().size() / 2);
    frames(10);
    EXPECT_EQ(hostaudio_queuedframes(), HOSTAUDIO_MAXQUEUE);
    EXPECT_LT(HOSTAUDIO_MAXQUEUE * 1000 / AX_OUTPUT_RATE, 50u);
}

// The window's figures of the queue: its lengths before each frame's mix, the frames dropped at
// the bound, and the times the device was found to have run out once the sound had started.
TEST_F(HostAudioTest, StatsFollowTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(open("dummy"));
    AXHostStartCapture();
    ASSERT_NO_FATAL_FAILURE(play());
    hostaudio_notequeue();
    frames(10);
    hostaudio_notequeue();
    hostaudio_tstats stats = hostaudio_takestats();
    EXPECT_EQ(stats.shortest, 0u);
    EXPECT_EQ(stats.longest, HOSTAUDIO_MAXQUEUE);
    EXPECT_EQ(stats.empty, 0u) << "silence before the first sound is not running out";
    EXPECT_EQ(stats.dropped, captured().size() / 2 - HOSTAUDIO_MAXQUEUE);
    hostaudio_pause(false);
    while (hostaudio_queuedframes()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    hostaudio_notequeue();
    stats = hostaudio_takestats();
    EXPECT_EQ(stats.empty, 1u);
    EXPECT_EQ(stats.longest, 0u);
    EXPECT_EQ(stats.dropped, 0u);
}

// What the device plays is the mixer's output, sample for sample.
TEST_F(HostAudioTest, DevicePlaysTheMixersOutput)
{
    KqTempDir dir;
    const std::string file = dir.path() + "/device.raw";
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_NO_FATAL_FAILURE(open("disk"));
    AXHostStartCapture();
    ASSERT_NO_FATAL_FAILURE(play());
    frames(2);
    const std::vector<int16_t> mixed = captured();
    ASSERT_EQ(hostaudio_queuedframes(), mixed.size() / 2);
    // The device has taken the sound when its queue is empty, however long a loaded machine makes it
    // wait: no budget of wall time that a slow run could overstep (the test's own timeout ends a
    // device that never plays).
    hostaudio_pause(false);
    while (hostaudio_queuedframes()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    hostaudio_close();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    // The device may have played silence between its start and the pause: the sound comes after it.
    const std::string bytes = dir.read("device.raw");
    std::vector<int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t v) { return v != 0; });
    const auto sound = std::find_if(mixed.begin(), mixed.end(), [](int16_t v) { return v != 0; });
    ASSERT_GE(played.end() - first, mixed.end() - sound);
    EXPECT_TRUE(std::equal(sound, mixed.end(), first));
    EXPECT_NE(mixed[2 * 100], 0) << "the sound is heard";
}

} // namespace
