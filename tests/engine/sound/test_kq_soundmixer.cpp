/*
 * Checks the software mixer by giving its voices known samples and comparing the mixed buffer and
 * the voice records with values worked out by hand. A test initialises the mixer, allocates a
 * voice from the mixer's memory, copies samples in, starts it, and then calls update, which mixes
 * one buffer of 32-bit left and right pairs. Positions are counted in bytes of 16-bit samples, so
 * a mono frame takes 2 and a stereo frame 4. The mixer's state is the global ptr_tsoundmixer,
 * which the tests read directly and which is reset after each test.
 */
#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/sound/kq_soundmixer.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// The output rate. A voice played at this rate moves on by one of its frames for each output
// frame, which keeps the expected positions simple.
constexpr int RATE = 22050;
// A playing voice stays allocated, so both flags are expected together.
constexpr int PLAYING = KQ_SOUNDMIXER_ALLOCATED | KQ_SOUNDMIXER_PLAYING;

class SoundMixerTest : public KqModuleTest {
protected:
    // The mixer's output buffer as returned by init, holding left and right in turn. It belongs to
    // the mixer, and each update puts new values in it.
    const int32_t* buffer = nullptr;

    void SetUp() override
    {
        usedriver();
        // There is nothing to install here because the tests initialise the mixer themselves with
        // the sizes they need; the reset runs as cleanup.
        use([] {}, [] { kq_soundmixer_reset(); });
    }

    // Stereo output at RATE. The default buffer of 1024 bytes gives 128 frames an update, the
    // number that most expected positions in this file come from.
    void init(int buffersize = 1024, int memorysize = 1 << 16)
    {
        buffer = static_cast<const int32_t*>(kq_soundmixer_init(2, buffersize, RATE, memorysize));
        ASSERT_NE(buffer, nullptr);
    }

    // A voice holding these interleaved samples.
    static void fill(int voice, int stereo, const std::vector<int16_t>& samples)
    {
        // The size is passed in bytes, two for each sample. With stereo set, the vector has to
        // hold left and right in turn.
        void* memory = kq_soundmixer_allocvoice(voice, stereo, static_cast<int>(samples.size() * 2));
        // A failed assertion leaves this helper but not the test that called it, so the checks
        // after it still run.
        ASSERT_NE(memory, nullptr);
        std::memcpy(memory, samples.data(), samples.size() * 2);
    }

    // Sample i is four times from + i, so the mixer's final shift by 2 gives back 1, 2, 3 and so
    // on, and every frame can be recognised. This needs the samples unscaled: a centred voice at
    // volume 255 is expected to pass them through, since 4 x 255 / 256 would fall to 3 and be
    // shifted to 0.
    static std::vector<int16_t> ramp(int n, int from = 1)
    {
        std::vector<int16_t> samples;
        for (int i = 0; i < n; ++i) samples.push_back(static_cast<int16_t>((from + i) * 4));
        return samples;
    }

    // A reference to the live record, so each use sees the state after the latest call.
    static kq_tsoundmixervoice& voice(int v) { return ptr_tsoundmixer.voice[v]; }

    // The left (0) or right (1) accumulator of each frame.
    std::vector<int32_t> side(int channel) const
    {
        std::vector<int32_t> values;
        // A frame is two 32-bit values, 8 bytes, so a buffer of 1024 bytes holds 128 frames.
        for (int frame = 0; frame < ptr_tsoundmixer.buffersize / 8; ++frame)
            values.push_back(buffer[2 * frame + channel]);
        return values;
    }
};

TEST_F(SoundMixerTest, InitChecksItsSettings)
{
    struct Case {
        int channels, buffersize, outputrate, memorysize;
    };
    // Each case has one setting wrong and the rest good. The sizes 1022 and 1026 are not multiples
    // of 4, and 1020 is one but is smaller than the accepted 1024; the others are the channel
    // counts 0 and 3, a rate of 0 and a negative memory size.
    for (const Case& c : {Case{1, 1022, RATE, 0}, Case{1, 1026, RATE, 0}, Case{1, 1020, RATE, 0},
                          Case{0, 1024, RATE, 0}, Case{3, 1024, RATE, 0}, Case{2, 1024, 0, 0},
                          Case{2, 1024, RATE, -1}}) {
        EXPECT_EQ(kq_soundmixer_init(c.channels, c.buffersize, c.outputrate, c.memorysize), nullptr)
            << c.channels << " " << c.buffersize << " " << c.outputrate << " " << c.memorysize;
        EXPECT_EQ(ptr_tsoundmixer.installed, 0);
    }
    // 1028 is accepted, so the size need not be a power of two. While the mixer is installed a
    // second init is refused, whatever its settings, until a reset. A voice memory of 0 bytes is
    // valid, as the last call shows.
    init(1028);
    EXPECT_EQ(kq_soundmixer_init(2, 1024, RATE, 0), nullptr);
    kq_soundmixer_reset();
    EXPECT_NE(kq_soundmixer_init(1, 1024, RATE, 0), nullptr);
}

// 1024 bytes are 128 frames: a long voice at the output rate moves on by 128 frames an update.
TEST_F(SoundMixerTest, BufferOf1024BytesMixes128Frames)
{
    init(1024);
    fill(0, 0, ramp(1000));
    kq_soundmixer_playvoice(0, 0, RATE, 255, 0, 0);
    kq_soundmixer_update();
    // 128 mono frames of 2 bytes each.
    EXPECT_EQ(voice(0).mixposition, 256);
    EXPECT_EQ(side(0).back(), ramp(128).back() >> 2);
}

TEST_F(SoundMixerTest, LoopingVoicePlaysOnFromItsStart)
{
    init(1024);
    fill(3, 0, ramp(50));
    kq_soundmixer_playvoice(3, 0, RATE, 255, 0, KQ_SOUNDMIXER_LOOP);
    kq_soundmixer_update();
    std::vector<int32_t> expected;
    // The voice has 50 frames and the buffer 128, so it is heard twice in full and then for
    // another 28 frames.
    for (int frame = 0; frame < 128; ++frame) expected.push_back(ramp(50)[frame % 50] >> 2);
    EXPECT_EQ(side(0), expected);
    EXPECT_EQ(side(1), expected);
    // The 28 frames of the third round are 56 bytes.
    EXPECT_EQ(voice(3).mixposition, 56);
    // ENDED records that the end was passed at least once; with the loop flag it does not mean
    // that the voice has stopped.
    EXPECT_EQ(voice(3).flags, PLAYING | KQ_SOUNDMIXER_LOOP | KQ_SOUNDMIXER_ENDED);
}

TEST_F(SoundMixerTest, VoiceWithoutLoopStopsAtItsEnd)
{
    init(1024);
    fill(0, 0, ramp(50));
    // The start is in bytes, so 20 skips ten mono samples and leaves 40 of the 50 to be heard.
    kq_soundmixer_playvoice(0, 20, RATE, 255, 0, 0);
    kq_soundmixer_update();
    const std::vector<int32_t> left = side(0);
    EXPECT_EQ(left[0], ramp(50)[10] >> 2);
    EXPECT_EQ(left[39], ramp(50)[49] >> 2);
    EXPECT_EQ(left[40], 0);
    EXPECT_EQ(voice(0).flags, KQ_SOUNDMIXER_ALLOCATED | KQ_SOUNDMIXER_ENDED);
    // The position goes back to the start when the voice ends, and the next update adds nothing
    // from it.
    EXPECT_EQ(voice(0).mixposition, 0);
    kq_soundmixer_update();
    EXPECT_EQ(side(0)[0], 0);
}

TEST_F(SoundMixerTest, HalfRateRepeatsEachFrameTwice)
{
    init(1024);
    fill(0, 0, ramp(200));
    kq_soundmixer_playvoice(0, 0, RATE / 2, 255, 0, 0);
    kq_soundmixer_update();
    std::vector<int32_t> expected;
    for (int frame = 0; frame < 128; ++frame) expected.push_back(ramp(200)[frame / 2] >> 2);
    EXPECT_EQ(side(0), expected);
    // 128 output frames at half the rate use up 64 samples, which are 128 bytes.
    EXPECT_EQ(voice(0).mixposition, 128);
}

// Stereo frames feed their own sides; a stereo start falls to a whole frame.
TEST_F(SoundMixerTest, StereoVoiceFeedsEachSide)
{
    init(1024);
    fill(0, 1, ramp(400));
    kq_soundmixer_playvoice(0, 10, RATE, 255, 0, KQ_SOUNDMIXER_LOOP);
    // A stereo frame takes 4 bytes, so 10 falls to 8, the start of frame 2. Its samples are
    // numbers 4 and 5 of the ramp.
    EXPECT_EQ(voice(0).mixposition, 8);
    kq_soundmixer_update();
    EXPECT_EQ(side(0)[0], ramp(400)[4] >> 2);
    EXPECT_EQ(side(1)[0], ramp(400)[5] >> 2);
    // The last output frame is the voice's frame 2 + 127 = 129, whose right sample has the index 2
    // x 129 + 1 = 259.
    EXPECT_EQ(side(1)[127], ramp(400)[2 * 129 + 1] >> 2);
}

// The final shift follows the most voices ever mixed in one update: 2 up to four, 3 from five.
TEST_F(SoundMixerTest, ShiftFollowsThePeakNumberOfVoices)
{
    init(1024);
    // 64 samples are shorter than an update of 128 frames, so the voices are looped to sound all
    // through it.
    const std::vector<int16_t> loud(64, 1000);
    for (int v = 0; v < 9; ++v) fill(v, 0, loud);
    auto playing = [](int count) {
        for (int v = 0; v < 9; ++v) {
            // Every voice is stopped first, because a play call on a voice that is already playing
            // is ignored.
            kq_soundmixer_stopvoice(v);
            if (v < count) kq_soundmixer_playvoice(v, 0, RATE, 255, 0, KQ_SOUNDMIXER_LOOP);
        }
        kq_soundmixer_update();
    };
    playing(1);
    EXPECT_EQ(buffer[0], 1000 >> 2);
    playing(2);
    EXPECT_EQ(buffer[0], 2000 >> 2);
    playing(4);
    EXPECT_EQ(buffer[0], 4000 >> 2);
    playing(5);
    EXPECT_EQ(buffer[0], 5000 >> 3);
    // One voice again, but the peak of five stays in force: 1000 is shifted by 3 to 125, and not
    // by 2 to 250.
    playing(1);
    EXPECT_EQ(buffer[0], 1000 >> 3);
    // The ninth voice raises the shift to 4, so 9000 becomes 562.
    playing(9);
    EXPECT_EQ(buffer[0], 9000 >> 4);
    EXPECT_EQ(ptr_tsoundmixer.peakvoices, 9);
}

TEST_F(SoundMixerTest, VolumeAndPanningScaleEachSide)
{
    init(1024);
    fill(0, 0, std::vector<int16_t>(200, 10000));
    struct Case {
        int volume, panning, left, right;
    };
    // Panning takes volume from the side it moves away from. At volume 200 and panning 100 the
    // left side gets 200 x 155 / 255 = 121, so 10000 becomes 4726 and, after the shift by 2, 1181;
    // the right side keeps 200 and gives 1953. The last case is limited to volume 255 and panning
    // -255.
    for (const Case& c : {Case{255, 255, 0, (255 * 10000 >> 8) >> 2}, Case{255, -255, (255 * 10000 >> 8) >> 2, 0},
                          Case{128, 0, (128 * 10000 >> 8) >> 2, (128 * 10000 >> 8) >> 2},
                          Case{200, 100, (200 * 155 / 255 * 10000 >> 8) >> 2, (200 * 10000 >> 8) >> 2},
                          Case{300, -400, (255 * 10000 >> 8) >> 2, 0}}) {
        kq_soundmixer_stopvoice(0);
        kq_soundmixer_playvoice(0, 0, RATE, c.volume, c.panning, 0);
        kq_soundmixer_update();
        EXPECT_EQ(buffer[0], c.left) << c.volume << " " << c.panning;
        EXPECT_EQ(buffer[1], c.right) << c.volume << " " << c.panning;
    }
}

TEST_F(SoundMixerTest, VoiceStateIsReadBackAndChanged)
{
    init(1024);
    fill(2, 0, ramp(50));
    kq_soundmixer_playvoice(2, 40, 11025, 200, -50, KQ_SOUNDMIXER_LOOP);
    int32_t state[6];
    // The out-arguments are, in order, the mix position, the estimate, the rate, the volume, the
    // panning and the flags. The estimate starts at the position the voice was played from.
    kq_soundmixer_getvoicestate(2, &state[0], &state[1], &state[2], &state[3], &state[4], &state[5]);
    EXPECT_EQ(std::vector<int32_t>(state, state + 6),
              (std::vector<int32_t>{40, 40, 11025, 200, -50, PLAYING | KQ_SOUNDMIXER_LOOP}));

    struct Case {
        int mixposition, estimate, mixed, estimated;
    };
    // The voice holds 100 bytes, so 30 and 77 are kept. A mix position of 100 is brought back to
    // the last byte, 99, and one of -3 to 0, and in both cases the estimate of 5 gives way to the
    // corrected position. The rate of -5 becomes 0, volume and panning stop at 255, and flags of 0
    // take the loop away but leave the voice playing.
    for (const Case& c : {Case{30, 77, 30, 77}, Case{100, 5, 99, 99}, Case{-3, 5, 0, 0}}) {
        kq_soundmixer_changevoicestate(2, c.mixposition, c.estimate, -5, 999, 999, 0);
        kq_soundmixer_getvoicestate(2, &state[0], &state[1], &state[2], &state[3], &state[4], &state[5]);
        EXPECT_EQ(std::vector<int32_t>(state, state + 6),
                  (std::vector<int32_t>{c.mixed, c.estimated, 0, 255, 255, PLAYING}))
            << c.mixposition;
    }

    fill(3, 1, ramp(40));
    kq_soundmixer_playvoice(3, 0, RATE, 255, 0, 0);
    kq_soundmixer_changevoicestate(3, 1000, 0, RATE, 255, 0, 0);
    // The 40 samples are 80 bytes, so the last whole stereo frame starts at 76; below, 9 falls to
    // 8 for the same reason.
    EXPECT_EQ(voice(3).mixposition, 76);
    kq_soundmixer_changevoicestate(3, 9, 0, RATE, 255, 0, 0);
    EXPECT_EQ(voice(3).mixposition, 8);

    // Voice 5 was not allocated, and all six values are written as zeros instead of keeping what
    // the array held.
    kq_soundmixer_getvoicestate(5, &state[0], &state[1], &state[2], &state[3], &state[4], &state[5]);
    EXPECT_EQ(std::vector<int32_t>(state, state + 6), std::vector<int32_t>(6, 0));
}

TEST_F(SoundMixerTest, PausedVoicesKeepTheirPlace)
{
    init(1024);
    fill(0, 0, ramp(1000));
    kq_soundmixer_playvoice(0, 0, RATE, 255, 0, 0);
    kq_soundmixer_pausevoice(0);
    kq_soundmixer_update();
    EXPECT_EQ(buffer[0], 0);
    // The position has to stay put while paused, so that resuming goes on from the same sample.
    EXPECT_EQ(voice(0).mixposition, 0);
    kq_soundmixer_resumevoice(0);
    kq_soundmixer_update();
    EXPECT_EQ(voice(0).mixposition, 256);
    kq_soundmixer_stopvoice(0);
    EXPECT_EQ(voice(0).flags, KQ_SOUNDMIXER_ALLOCATED);
    // The voice is stopped by now, and pausing it must not add a flag.
    kq_soundmixer_pausevoice(0);
    EXPECT_EQ(voice(0).flags, KQ_SOUNDMIXER_ALLOCATED);
}

// The estimate follows the mix when it falls behind, and runs on with the frame timer.
TEST_F(SoundMixerTest, EstimateFollowsTheMixAndTheFrameTimer)
{
    init(1024);
    fill(0, 0, ramp(1000));
    kq_soundmixer_playvoice(0, 100, RATE, 255, 0, 0);
    kq_sys_forcetimer(40.0f);
    kq_soundmixer_updateestimation();
    // 22050 x 40 / 1000 is 882, which added to the start of 100 gives 982.
    EXPECT_EQ(voice(0).estimate, 100 + RATE * 40 / 1000);
    // Each update mixes 256 bytes: the fifth starts at 1124, past the estimate of 982.
    for (int update = 0; update < 4; ++update) kq_soundmixer_update();
    EXPECT_EQ(voice(0).estimate, 982);
    kq_soundmixer_update();
    EXPECT_EQ(voice(0).estimate, 1124);
    EXPECT_EQ(voice(0).mixposition, 1380);
    // The voice is 2000 bytes long. At a rate of 1000, 40 ms add 40 to 1990, and the resulting
    // 2030 wraps round to 30.
    kq_soundmixer_changevoicestate(0, 0, 1990, 1000, 255, 0, 0);
    kq_soundmixer_updateestimation();
    EXPECT_EQ(voice(0).estimate, 30);
    kq_sys_forcetimer(0.0f);
}

// Voice memory comes from the mixer's own memory: a voice larger than what is left is refused.
TEST_F(SoundMixerTest, VoicesTakeTheMixersMemory)
{
    init(1024, 1000);
    EXPECT_EQ(kq_soundmixer_findfreevoice(), 0);
    EXPECT_NE(kq_soundmixer_allocvoice(0, 0, 600), nullptr);
    EXPECT_EQ(kq_soundmixer_findfreevoice(), 1);
    // 400 of the 1000 bytes are left. The refused voice keeps no flag, so it remains free for the
    // later attempt, which succeeds once voice 0 has given its 600 bytes back.
    EXPECT_EQ(kq_soundmixer_allocvoice(1, 0, 600), nullptr);
    EXPECT_EQ(voice(1).flags, 0);
    kq_soundmixer_freevoice(0);
    EXPECT_EQ(voice(0).flags, 0);
    EXPECT_NE(kq_soundmixer_allocvoice(1, 1, 600), nullptr);
}

TEST_F(SoundMixerTest, InvalidCallsChangeNothing)
{
    // Up to the init below the mixer is not installed: allocation and search report failure, and
    // the two updates have to return without touching a buffer.
    EXPECT_EQ(kq_soundmixer_allocvoice(0, 0, 100), nullptr);
    EXPECT_EQ(kq_soundmixer_findfreevoice(), -1);
    kq_soundmixer_update();
    kq_soundmixer_updateestimation();
    init(1024);
    struct Case {
        int voice, stereo, size;
    };
    // Voice numbers run from 0 to 15 and stereo is 0 or 1. A size of 2 bytes is too small, and 101
    // is not a whole number of 16-bit samples.
    for (const Case& c : {Case{-1, 0, 100}, Case{16, 0, 100}, Case{0, 2, 100}, Case{0, -1, 100}, Case{0, 0, 2},
                          Case{0, 0, 101}}) {
        EXPECT_EQ(kq_soundmixer_allocvoice(c.voice, c.stereo, c.size), nullptr)
            << c.voice << " " << c.stereo << " " << c.size;
    }
    EXPECT_EQ(kq_soundmixer_findfreevoice(), 0);
    fill(0, 0, ramp(100));
    // A voice that is already allocated has to be freed before it can be given new memory.
    EXPECT_EQ(kq_soundmixer_allocvoice(0, 0, 100), nullptr);
    kq_soundmixer_playvoice(0, 0, RATE, 255, 0, 0);
    // Voice 0 is playing, so this call changes neither its position nor its rate.
    kq_soundmixer_playvoice(0, 50, 1, 1, 1, KQ_SOUNDMIXER_LOOP);
    EXPECT_EQ(voice(0).mixposition, 0);
    EXPECT_EQ(voice(0).rate, RATE);
    for (int v : {-1, 16, INT_MIN}) {
        kq_soundmixer_playvoice(v, 0, RATE, 255, 0, 0);
        kq_soundmixer_stopvoice(v);
        kq_soundmixer_freevoice(v);
        kq_soundmixer_changevoicestate(v, 0, 0, 0, 0, 0, 0);
    }
    // A valid number, but a voice without memory, which must not gain a state from the change.
    kq_soundmixer_changevoicestate(1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(voice(1).flags, 0);
    EXPECT_EQ(voice(0).flags, PLAYING);
}

// Rates are clamped so that a voice always moves on and never reads outside its samples.
TEST_F(SoundMixerTest, ExtremeRatesStayWithinTheSamples)
{
    init(1024);
    fill(0, 0, ramp(10));
    fill(1, 1, ramp(20));
    kq_soundmixer_playvoice(0, 0, 0, 255, 0, KQ_SOUNDMIXER_LOOP);
    kq_soundmixer_playvoice(1, 0, INT_MAX, 100, 0, KQ_SOUNDMIXER_LOOP);
    int before = voice(0).mixposition;
    for (int update = 0; update < 12; ++update) {
        kq_soundmixer_update();
        // A rate of 0 is raised far enough for the position to differ after every update.
        EXPECT_NE(voice(0).mixposition, before);
        before = voice(0).mixposition;
        // Voice 1 holds 40 bytes of stereo frames. Even at the largest rate its position has to
        // wrap inside them and stay on a frame boundary.
        EXPECT_LT(voice(1).mixposition, 40);
        EXPECT_EQ(voice(1).mixposition % 4, 0);
    }
    // Twelve updates are 1536 output frames, in which the slow voice must have got through its ten
    // samples at least once.
    EXPECT_TRUE(voice(0).flags & KQ_SOUNDMIXER_ENDED);
}

} // namespace
