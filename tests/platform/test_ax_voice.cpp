/*
 * Checks voice mixing through what the host capture kept, sample by sample. The fixture sets up
 * the mixer and starts a capture, a test starts voices on short sample lists, and `play` lets time
 * pass so that they are mixed. The tests then compare the capture with the frames worked out by
 * hand. Expected positions count from the start of the capture, so each `play` call, even one
 * before a voice starts, shifts what follows by 32 frames per millisecond.
 */
#include "platform/ax_voice.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ax.h"
#include "platform/os.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr uint32_t FRAMESPERMS = AX_OUTPUT_RATE / 1000;

class AxVoiceTest : public ::testing::Test {
protected:
    // The capture starts last, before any time passes, so its frame 0 is the first moment of the
    // test. The 16 is the number of voices, which the acquire test below uses up.
    void SetUp() override
    {
        AIInit(nullptr);
        AXInitSpecifyMem(16, nullptr);
        AXHostStartCapture();
    }
    void TearDown() override
    {
        AXQuit();
        AXHostStopCapture();
    }

    // The tests expect exact frame counts, which holds only while time moves by these sleeps and
    // not by how long the test itself runs.
    static void play(uint32_t milliseconds) { OSSleepTicks(OSMillisecondsToTicks(milliseconds)); }

    // A running voice at unity volume and sends, one frame per output frame.
    static AXVPB* start(const std::vector<int16_t>& samples, AXSampleFormat format = AX_FORMAT_PCM16,
                        uint32_t loop = 0, uint32_t loopstart = 0)
    {
        AXVPB* voice = AXAcquireVoice(AX_PRIORITY_MAX);
        // A stereo frame takes two samples, so 4 samples make 2 frames. The end address below is
        // the last frame itself, hence `frames - 1`; an empty list would wrap it round to a huge
        // number.
        const uint32_t frames = static_cast<uint32_t>(samples.size()) / (format == AX_FORMAT_PCM16 ? 1 : 2);
        const AXVoiceAddr addr = {loop, format, samples.data(), loopstart, frames - 1, 0};
        const AXVoiceMix mix = {AX_GAIN_UNITY, AX_GAIN_UNITY};
        AXSetVoiceAddr(voice, &addr);
        AXSetVoiceMix(voice, &mix);
        AXSetVoiceVe(voice, AX_GAIN_UNITY);
        AXSetVoiceState(voice, AX_VOICE_RUN);
        return voice;
    }

    // The left channel of the output kept so far; the right one must be the same.
    static std::vector<int16_t> centred()
    {
        uint32_t frames = 0;
        const int16_t* out = AXHostGetCapture(&frames);
        std::vector<int16_t> left(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = out[2 * i];
            // EXPECT and not ASSERT, as gtest's ASSERT macros return without a value and cannot be
            // used in a function that returns one.
            EXPECT_EQ(out[2 * i + 1], left[i]) << "frame " << i;
        }
        return left;
    }
};

// Rises from -3000 by `step`, so neighbours differ and a slipped frame shows. With the default
// step frame 30 is 0, the same as silence; tests that tell sound from silence by value need to
// stay below it.
std::vector<int16_t> ramp(uint32_t frames, int step = 100)
{
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(static_cast<int>(i) * step - 3000);
    return samples;
}

TEST_F(AxVoiceTest, PlaysItsFramesFromNowThenStopsAtItsEnd)
{
    const std::vector<int16_t> samples = ramp(48);
    play(1);
    AXVPB* voice = start(samples);
    play(1);
    EXPECT_EQ(AXGetVoiceState(voice), AX_VOICE_RUN) << "16 frames are left";
    play(1);
    EXPECT_EQ(AXGetVoiceState(voice), AX_VOICE_STOP);
    play(1);
    const std::vector<int16_t> out = centred();
    ASSERT_EQ(out.size(), 4 * FRAMESPERMS);
    for (uint32_t i = 0; i < out.size(); ++i) {
        // With 32 frames per millisecond, 0 to 31 are silent, 32 to 79 hold the 48 samples and 80
        // to 127 are silent again.
        const bool playing = i >= FRAMESPERMS && i < FRAMESPERMS + samples.size();
        ASSERT_EQ(out[i], playing ? samples[i - FRAMESPERMS] : 0) << "frame " << i;
    }
}

TEST_F(AxVoiceTest, LoopGoesBackToTheLoopStart)
{
    const std::vector<int16_t> samples = ramp(10);
    AXVPB* voice = start(samples, AX_FORMAT_PCM16, 1, 4);
    play(1);
    EXPECT_EQ(AXGetVoiceState(voice), AX_VOICE_RUN);
    const std::vector<int16_t> out = centred();
    // The loop covers samples 4 to 9, six frames: output 15 is sample 9, output 16 is sample 4
    // again.
    for (uint32_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i < 10 ? i : 4 + (i - 10) % 6]) << "frame " << i;
}

TEST_F(AxVoiceTest, StereoFramesFeedTheirSidesScaledByVolumeAndSends)
{
    const std::vector<int16_t> samples = {1000, -2000, 1000, -2000};
    AXVPB* voice = start(samples, AX_FORMAT_PCM16_STEREO);
    const AXVoiceMix mix = {AX_GAIN_UNITY, AX_GAIN_UNITY / 4};
    AXSetVoiceMix(voice, &mix);
    AXSetVoiceVe(voice, AX_GAIN_UNITY / 2);
    play(1);
    uint32_t frames = 0;
    const int16_t* out = AXHostGetCapture(&frames);
    ASSERT_EQ(frames, FRAMESPERMS);
    // Volume and send multiply: 1000 / 2 = 500 on the left, -2000 / 2 / 4 = -250 on the right. The
    // two frames end there, so the third is silent.
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -250);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[3], -250);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0);
}

TEST_F(AxVoiceTest, RatioStepsThroughTheFramesInterpolating)
{
    struct Case {
        AXSrcType type;
        uint32_t ratio;
        uint32_t heard; // output frames the 16 frames last
        int slope;      // output change per output frame
    };
    // At half the unity ratio a step of 100 is spread over two output frames, giving 50 each and
    // 32 frames in all. Without a converter the ratio has no effect: 16 frames at the full 100.
    const Case cases[] = {
        {AX_SRC_LINEAR, AX_RATIO_UNITY / 2, 32, 50},
        {AX_SRC_LINEAR, AX_RATIO_UNITY * 2, 8, 200},
        {AX_SRC_NONE, AX_RATIO_UNITY * 2, 16, 100},
    };
    for (const Case& c : cases) {
        // Starts the capture afresh, so each case counts its frames from 0.
        AXHostStartCapture();
        const std::vector<int16_t> samples = ramp(16);
        AXVPB* voice = start(samples);
        AXSetVoiceSrcType(voice, c.type);
        AXSetVoiceSrc(voice, c.ratio);
        play(2);
        const std::vector<int16_t> out = centred();
        // Leaves out the last heard frame: at half ratio output 31 falls at 15.5, past the last
        // sample, with no next one to interpolate towards. It is only checked for not being
        // silent.
        for (uint32_t i = 1; i < c.heard - 1; ++i) ASSERT_EQ(out[i] - out[i - 1], c.slope) << c.ratio << " frame " << i;
        EXPECT_NE(out[c.heard - 1], 0) << c.ratio;
        EXPECT_EQ(out[c.heard], 0) << c.ratio;
        AXFreeVoice(voice);
    }
}

TEST_F(AxVoiceTest, StoppedVoiceKeepsItsPlace)
{
    const std::vector<int16_t> samples = ramp(3 * FRAMESPERMS, 10);
    AXVPB* voice = start(samples);
    play(1);
    AXSetVoiceState(voice, AX_VOICE_STOP);
    play(1);
    AXSetVoiceState(voice, AX_VOICE_RUN);
    play(1);
    const std::vector<int16_t> out = centred();
    ASSERT_EQ(out.size(), 3 * FRAMESPERMS);
    for (uint32_t i = 0; i < FRAMESPERMS; ++i) {
        ASSERT_EQ(out[i], samples[i]);
        ASSERT_EQ(out[FRAMESPERMS + i], 0);
        // Sound resumes at sample 32, not 64: the stopped millisecond uses up no samples.
        ASSERT_EQ(out[2 * FRAMESPERMS + i], samples[FRAMESPERMS + i]);
    }
}

TEST_F(AxVoiceTest, LoudVoicesClampInsteadOfWrapping)
{
    const std::vector<int16_t> samples(FRAMESPERMS, 30000);
    start(samples);
    start(samples);
    std::vector<int16_t> negative(FRAMESPERMS, -30000);
    start(negative);
    start(negative);
    start(negative);
    play(1);
    const std::vector<int16_t> out = centred();
    // The sum is 2 * 30000 - 3 * 30000 = -30000. Clamping after each voice would lose part of it
    // and end elsewhere, so the limit has to apply to the whole sum.
    EXPECT_EQ(out[0], -30000);
    AXHostStartCapture();
    start(samples);
    start(samples);
    play(1);
    // The earlier voices have run out, leaving 60000, which would wrap to -5536 in 16 bits.
    EXPECT_EQ(centred()[0], INT16_MAX);
}

TEST_F(AxVoiceTest, AcquireHandsOutEachVoiceOnce)
{
    EXPECT_EQ(AXAcquireVoice(0), nullptr);
    EXPECT_EQ(AXAcquireVoice(AX_PRIORITY_MAX + 1), nullptr);
    std::vector<AXVPB*> voices;
    for (int i = 0; i < 16; ++i) voices.push_back(AXAcquireVoice(AX_PRIORITY_MIN));
    for (AXVPB* voice : voices) ASSERT_NE(voice, nullptr);
    // A higher priority does not take a voice from a holder of a lower one.
    EXPECT_EQ(AXAcquireVoice(AX_PRIORITY_MAX), nullptr);
    AXFreeVoice(voices[5]);
    EXPECT_EQ(AXAcquireVoice(AX_PRIORITY_MAX), voices[5]);
}

TEST_F(AxVoiceTest, ChangesCountOnlyCallsOnAcquiredVoices)
{
    const uint32_t before = AXHostGetVoiceChanges();
    AXVPB* voice = AXAcquireVoice(AX_PRIORITY_MAX);
    AXSetVoiceVe(voice, 100);
    AXSetVoiceSrc(voice, AX_RATIO_UNITY);
    // The acquire counts as a change, as do the two settings.
    EXPECT_EQ(AXHostGetVoiceChanges(), before + 3);
    AXFreeVoice(voice);
    AXSetVoiceVe(voice, 100);
    AXSetVoiceState(voice, AX_VOICE_RUN);
    alignas(16) unsigned char stray[256] = {};
    AXSetVoiceVe(reinterpret_cast<AXVPB*>(stray), 100);
    // Only the free adds to the count. Calls on the freed voice, and on memory that was never a
    // voice, are ignored.
    EXPECT_EQ(AXHostGetVoiceChanges(), before + 4);
    EXPECT_EQ(AXGetVoiceState(voice), AX_VOICE_STOP);
}

TEST_F(AxVoiceTest, AddressesPastTheEndAreRefused)
{
    const std::vector<int16_t> samples = ramp(8);
    AXVPB* voice = start(samples);
    // In order: a position past end frame 7, a loop start past it, no samples, and an unknown
    // format.
    const AXVoiceAddr bad[] = {
        {0, AX_FORMAT_PCM16, samples.data(), 0, 7, 8},
        {1, AX_FORMAT_PCM16, samples.data(), 8, 7, 0},
        {0, AX_FORMAT_PCM16, nullptr, 0, 7, 0},
        {0, static_cast<AXSampleFormat>(7), samples.data(), 0, 7, 0},
    };
    for (const AXVoiceAddr& addr : bad) AXSetVoiceAddr(voice, &addr);
    play(1);
    const std::vector<int16_t> out = centred();
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(out[i], samples[i]) << "the first addresses still play";
}

TEST_F(AxVoiceTest, QuitMixesUpToItsTimeAndKeepsTheCapture)
{
    const std::vector<int16_t> samples(FRAMESPERMS, 1234);
    start(samples);
    play(2);
    AXQuit();
    play(5);
    uint32_t frames = 0;
    const int16_t* out = AXHostGetCapture(&frames);
    EXPECT_EQ(frames, 2 * FRAMESPERMS);
    EXPECT_EQ(out[0], 1234);
}

TEST_F(AxVoiceTest, WavFileHoldsTheCapture)
{
    const std::vector<int16_t> samples = {100, -200, 300};
    start(samples);
    play(1);
    KqTempDir folder;
    const std::string path = folder.path() + "/out.wav";
    folder.write("out.wav", "old contents");
    ASSERT_TRUE(AXHostWriteWav(path.c_str()));
    const std::string wav = folder.read("out.wav");
    const uint32_t data = FRAMESPERMS * 4;
    ASSERT_EQ(wav.size(), 44 + data);
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. The data size is 32 frames * 2 channels * 2 bytes = 128.
    const std::string header("RIFF\xA4\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00"
                             "\x00\x7D\x00\x00\x00\xF4\x01\x00\x04\x00\x10\x00"
                             "data\x80\x00\x00\x00",
                             44);
    EXPECT_EQ(wav.substr(0, 44), header);
    EXPECT_EQ(wav.substr(44, 12), std::string("\x64\x00\x64\x00\x38\xFF\x38\xFF\x2C\x01\x2C\x01", 12));
    EXPECT_EQ(wav.substr(56), std::string(data - 12, '\0'));
    EXPECT_FALSE(folder.exists("out.wav.tmp"));
    EXPECT_FALSE(AXHostWriteWav((folder.path() + "/missing/out.wav").c_str()));
}

} // namespace
