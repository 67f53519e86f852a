// Editing sounds frame by frame: reading and writing frames, conversion, tones, copying, mixing,
// volume, normalising, smoothing and silence removal.
#include <cstdint>
#include <vector>

#include "engine/sound/kq_sound.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/support/kq_test_fixture.h"

namespace {

using samples = std::vector<int16_t>;

// Owns the sounds its tests build: sound and keep enter them in made_, and the cleanup registered
// in SetUp frees them. A test must therefore not free such a sound itself.
class SoundEditTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(8u << 20);
        // The first function is empty because there is nothing to install. The second captures the
        // fixture, so it frees what made_ holds when it runs, not what it held at registration.
        use([] {}, [this] {
            for (kq_tsound* sound : made_) kq_sound_free(sound);
        });
    }

    // A sound of these interleaved samples, freed when the test ends.
    kq_tsound* sound(const samples& values, int stereo = 0, int frequency = 22050)
    {
        made_.push_back(kq_soundof(values, stereo, frequency));
        return made_.back();
    }

    // Hands a sound made elsewhere, such as a copy, to the same cleanup and returns it unchanged.
    // A sound must be entered only once, or it would be freed twice.
    kq_tsound* keep(kq_tsound* sound)
    {
        made_.push_back(sound);
        return sound;
    }

private:
    std::vector<kq_tsound*> made_;
};

// Both values start at -1, so a 0 in the result proves that kq_sound_getsample wrote it, even for
// a frame outside the sound or a null sound.
std::vector<int32_t> frame(kq_tsound* sound, int index)
{
    int32_t left = -1;
    int32_t right = -1;
    kq_sound_getsample(sound, index, &left, &right);
    return {left, right};
}

TEST_F(SoundEditTest, FramesOutsideTheSoundReadZeroAndIgnoreWrites)
{
    kq_tsound* mono = sound({5, 6, 7});
    // Index 3 is the first one past the three frames, and -1 the last one before them.
    for (int outside : {-1, 3}) {
        EXPECT_EQ(frame(mono, outside), (std::vector<int32_t>{0, 0})) << outside;
        kq_sound_setsample(mono, outside, 100, 100);
    }
    EXPECT_EQ(kq_soundsamples(mono), (samples{5, 6, 7}));
    EXPECT_EQ(frame(mono, 1), (std::vector<int32_t>{6, 6})) << "mono gives its sample twice";
    EXPECT_EQ(frame(nullptr, 0), (std::vector<int32_t>{0, 0}));
}

TEST_F(SoundEditTest, WrittenFramesAreClampedAndMonoTakesTheMean)
{
    struct Case {
        int stereo;
        int left;
        int right;
        samples stored;
    };
    // The mono mean is rounded down, not toward zero: (-3 + 0) >> 1 is -2, where a division would
    // give -1. In stereo each channel is clamped on its own.
    const Case cases[] = {
        {0, 30000, -30000, {0}},         {0, 40000, 40000, {32767}}, {0, -3, 0, {-2}},
        {1, 40000, -40000, {32767, -32768}}, {1, 12, -7, {12, -7}},
    };
    for (const Case& c : cases) {
        // The filling of 99 would show a channel that was not written.
        kq_tsound* target = sound(samples(static_cast<size_t>(1 + c.stereo), 99), c.stereo);
        kq_sound_setsample(target, 0, c.left, c.right);
        EXPECT_EQ(kq_soundsamples(target), c.stored) << c.left << " " << c.right;
    }
}

TEST_F(SoundEditTest, PackedSoundIsReadPlainAndStaysPlain)
{
    kq_tsound* packed = sound(kq_soundtone(64, 1, 0.05, 8000), 1);
    const samples plain = kq_soundsamples(packed);
    kq_sound_crunch(packed, KQ_SOUND_CURVEINDEX);
    ASSERT_EQ(packed->codectype, KQ_SOUND_CURVEINDEX);
    // The codec is lossy, so the original samples cannot serve as the expected ones. A copy
    // decoded on its own supplies them, and it must be taken before the read below unpacks the
    // sound.
    kq_tsound* decoded = keep(kq_sound_copy(packed));
    kq_sound_crunch(decoded, KQ_SOUND_PLAIN);
    const samples expected = kq_soundsamples(decoded);
    // Reading a frame decodes the whole sound in place. Frame 3 of a stereo sound is samples 6 and
    // 7.
    EXPECT_EQ(frame(packed, 3), (std::vector<int32_t>{expected[6], expected[7]}));
    EXPECT_EQ(packed->codectype, KQ_SOUND_PLAIN);
    EXPECT_EQ(packed->packedsize, packed->size);
    EXPECT_EQ(kq_soundsamples(packed).size(), plain.size());
}

TEST_F(SoundEditTest, ConversionCountsFramesAndSmoothsWhenLowering)
{
    struct Case {
        int from;
        int to;
        int frames;
        int smoothings;
    };
    // The frame count is frames * to / from, rounded down: 1000 * 16000 / 22050 = 725. Halving the
    // rate smooths twice, a smaller reduction once, and raising it not at all.
    const Case cases[] = {{22050, 11025, 500, 2}, {22050, 16000, 725, 1}, {11025, 22050, 2000, 0}};
    for (const Case& c : cases) {
        // An impulse on frame 0 tells how often the sound was smoothed before resampling.
        samples impulse(1000, 0);
        impulse[0] = 16000;
        kq_tsound* reference = sound(impulse, 0, c.from);
        for (int i = 0; i < c.smoothings; ++i) kq_sound_smooth(reference);
        kq_tsound* converted = sound(impulse, 0, c.from);
        kq_sound_convert(converted, c.to, 0);
        EXPECT_EQ(kq_sound_getnbsample(converted), c.frames) << c.to;
        EXPECT_EQ(kq_sound_getfreq(converted), c.to);
        EXPECT_EQ(frame(converted, 0)[0], kq_soundsamples(reference)[0]) << c.to;
    }
}

TEST_F(SoundEditTest, RaisingTheRateRepeatsTheNearestLowerFrame)
{
    kq_tsound* ramp = sound({0, 100, 200, 300}, 0, 11025);
    // Output frame i reads source frame i * 11025 / 22050 rounded down, so frames 2 and 3 both
    // read frame 1.
    kq_sound_convert(ramp, 22050, 0);
    EXPECT_EQ(kq_soundsamples(ramp), (samples{0, 0, 100, 100, 200, 200, 300, 300}));
}

TEST_F(SoundEditTest, ChannelConversionKeepsTheRecordAndItsOwner)
{
    kq_tsound* stereo = sound({100, 300, -50, -51}, 1);
    int owner = 0;
    kq_sound_setparentclass(stereo, &owner, nullptr);
    // Each pair is averaged and rounded down: (100 + 300) / 2 = 200, and -101 / 2 gives -51.
    kq_sound_convert(stereo, 22050, 0);
    EXPECT_EQ(kq_soundsamples(stereo), (samples{200, -51}));
    EXPECT_EQ(kq_sound_getstereo(stereo), 0);
    EXPECT_EQ(kq_sound_getparentclass(stereo), &owner);
    EXPECT_STREQ(stereo->name, "test");
    // Frequency 0 is raised to 1, and 2 * 1 / 22050 rounds down to no frames at all.
    kq_sound_convert(stereo, 0, 7);
    EXPECT_EQ(kq_sound_getfreq(stereo), 1);
    EXPECT_EQ(kq_sound_getnbsample(stereo), 0) << "2 frames at 22050 Hz make none at 1 Hz";
    kq_tsound* mono = sound({7, -8});
    kq_sound_convert(mono, 22050, 1);
    EXPECT_EQ(kq_soundsamples(mono), (samples{7, 7, -8, -8}));
}

TEST_F(SoundEditTest, SineOfAQuarterOfTheRateHasAPeriodOfFourFrames)
{
    kq_tsound* tone = sound(samples(9, 100), 0, 8000);
    // The tone is added to what the sound holds. At a quarter of the rate, the sines going back
    // from the last frame are 0, 1, 0, -1, which gives 100, 1100, 100, -900.
    kq_sound_generatesinus(tone, 2000, 1000);
    // The phase starts at the last frame and runs toward the first.
    EXPECT_EQ(kq_soundsamples(tone), (samples{100, -900, 100, 1100, 100, -900, 100, 1100, 100}));
    kq_tsound* loud = sound({32000, 32000}, 0, 8000);
    // The last frame gets sine 0 and stays at 32000; the first would reach 33000 and is clamped.
    kq_sound_generatesinus(loud, 2000, 1000);
    EXPECT_EQ(kq_soundsamples(loud), (samples{32767, 32000})) << "sums are clamped";
}

TEST_F(SoundEditTest, SquareIsHighWhileTheSineIsNegative)
{
    kq_tsound* tone = sound(samples(16, 0), 1, 8000);
    // At 1000 Hz in 8000 the eight stereo frames are one period. A sine of exactly 0 counts as not
    // negative, so five frames are low and three are high.
    kq_sound_generatesquare(tone, 1000, 500);
    // Angles from the last frame: 0, 1024, ..., 7168 steps of 8192; the sines of 0 and 4096 are 0.
    const samples expected = {500, 500, 500, 500, 500, 500, -500, -500, -500, -500, -500, -500, -500, -500, -500, -500};
    EXPECT_EQ(kq_soundsamples(tone), expected);
}

TEST_F(SoundEditTest, CopyDropsFramesOutsideTheDestination)
{
    struct Case {
        int at;
        samples result;
    };
    // A source reaching over an end is cut, not refused: at 4 the 3 falls off, at -1 the 1 does.
    // INT32_MIN checks that the cutting does not overflow, since its negation does not fit an int.
    const Case cases[] = {{4, {0, 0, 0, 0, 1, 2}}, {-1, {2, 3, 0, 0, 0, 0}}, {6, {0, 0, 0, 0, 0, 0}}, {INT32_MIN, {0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        kq_tsound* destination = sound(samples(6, 0));
        kq_sound_copysound(destination, c.at, sound({1, 2, 3}));
        EXPECT_EQ(kq_soundsamples(destination), c.result) << c.at;
    }
    kq_tsound* stereo = sound(samples(4, 0), 1);
    // A mono source fills both channels of a stereo destination.
    kq_sound_copysound(stereo, 1, sound({9}));
    EXPECT_EQ(kq_soundsamples(stereo), (samples{0, 0, 9, 9}));
}

TEST_F(SoundEditTest, MixAddsTheSourceAndClamps)
{
    kq_tsound* destination = sound({30000, 10, -30000, 5});
    // Mixing starts at frame 0, and frames past the end of the shorter source keep their value,
    // here the 5.
    kq_sound_mixsound(destination, sound({10000, 1, -10000}));
    EXPECT_EQ(kq_soundsamples(destination), (samples{32767, 11, -32768, 5}));
}

TEST_F(SoundEditTest, NormalizeScalesToTheLevel)
{
    struct Case {
        int level;
        samples result;
    };
    // Samples are scaled by level over peak and truncated: 8192 * 32767 / 16384 = 16383.5 becomes
    // 16383. With 70000 the 1 becomes 3 where 70000 / 16384 would give 4, so the level is capped
    // before scaling. A negative level acts as 0.
    const Case cases[] = {{32767, {32767, 16383, -32767, 1}},
                          {70000, {32767, 32767, -32768, 3}},
                          {-5, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        kq_tsound* target = sound({16384, 8192, -16384, 1});
        kq_sound_normalize(target, c.level);
        EXPECT_EQ(kq_soundsamples(target), c.result) << c.level;
    }
    kq_tsound* silent = sound({0, 0});
    // A silent sound has a peak of 0, which gives no ratio to scale by, so it must stay as it is.
    kq_sound_normalize(silent, 32767);
    EXPECT_EQ(kq_soundsamples(silent), (samples{0, 0}));
}

TEST_F(SoundEditTest, SmoothingFiltersEachChannelInPlace)
{
    struct Case {
        void (*filter)(kq_tsound*);
        int frames;
        samples left;
        samples right;
    };
    // Each frame smoothed uses the frames before it already smoothed; right channels show the
    // arithmetic shift of negative sums.
    const Case cases[] = {
        {kq_sound_smooth, 5, {100, 318, 865, 182, 88}, {-100, -319, -867, -183, -89}},
        {kq_sound_smoothmore, 9, {100, 112, 226, 248, 472, 111, 102, 71, 58},
         {-100, -113, -227, -249, -473, -112, -103, -72, -59}},
    };
    for (const Case& c : cases) {
        samples impulse(static_cast<size_t>(2 * c.frames), 0);
        // Halving and doubling gives the left sample of the middle frame: 5 frames give index 4,
        // which is frame 2. Frame 0 changes although the impulse lies after it, so the filters
        // also look ahead.
        impulse[static_cast<size_t>(c.frames / 2 * 2)] = 1600;
        impulse[static_cast<size_t>(c.frames / 2 * 2 + 1)] = -1600;
        kq_tsound* target = sound(impulse, 1);
        c.filter(target);
        const samples result = kq_soundsamples(target);
        samples left;
        samples right;
        for (int i = 0; i < c.frames; ++i) {
            left.push_back(result[static_cast<size_t>(2 * i)]);
            right.push_back(result[static_cast<size_t>(2 * i + 1)]);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST_F(SoundEditTest, SilenceIsRemovedAtBothEnds)
{
    struct Case {
        samples values;
        int stereo;
        samples kept;
    };
    // A sample counts as silence up to 2048 either way, so 2049 is the first one kept. Quiet
    // samples between loud ones stay, and in stereo one loud channel keeps its whole frame, as in
    // the pair 0, 3000.
    const Case cases[] = {
        {{2048, -2048, 0, 2049, 5, 6, 7, -2049, 2048, -2048}, 0, {2049, 5, 6, 7, -2049}},
        {{2048, -2048, 0, 5, 1}, 0, {}},
        {{0, 0, 0, 3000, -3000, 0, 0, 0}, 1, {0, 3000, -3000, 0}},
        {{4000, 1, 2}, 0, {4000}},
    };
    for (const Case& c : cases) {
        kq_tsound* target = sound(c.values, c.stereo);
        kq_sound_removesilence(target);
        EXPECT_EQ(kq_soundsamples(target), c.kept);
        EXPECT_EQ(target->packedsize, target->size);
    }
    kq_tsound* silent = sound({1, 2, 3});
    kq_sound_removesilence(silent);
    // Nothing is left of this sound, so it ends up without a buffer, as a sound created with no
    // frames does.
    EXPECT_EQ(kq_sound_getbuffer(silent), nullptr);
}

TEST_F(SoundEditTest, FramesAreInsertedAndDeletedWithinTheSound)
{
    struct Case {
        void (*edit)(kq_tsound*, int, int);
        int count;
        int at;
        samples result;
    };
    // Arguments are the count, then the frame. Inserting at 3, the frame count, appends, while 4
    // is outside and does nothing. Deleting 2 frames at 2 would run past the end and is refused as
    // a whole, not shortened. A count of INT32_MAX must be refused without overflowing the size.
    const Case cases[] = {
        {kq_sound_insertsample, 2, 1, {1, -1, 0, 0, 0, 0, 2, -2, 3, -3}},
        {kq_sound_insertsample, 1, 3, {1, -1, 2, -2, 3, -3, 0, 0}},
        {kq_sound_insertsample, 1, 4, {1, -1, 2, -2, 3, -3}},
        {kq_sound_insertsample, 0, 0, {1, -1, 2, -2, 3, -3}},
        {kq_sound_insertsample, INT32_MAX, 0, {1, -1, 2, -2, 3, -3}},
        {kq_sound_deletesample, 2, 1, {1, -1}},
        {kq_sound_deletesample, 2, 2, {1, -1, 2, -2, 3, -3}},
        {kq_sound_deletesample, 1, -1, {1, -1, 2, -2, 3, -3}},
    };
    for (const Case& c : cases) {
        kq_tsound* target = sound({1, -1, 2, -2, 3, -3}, 1);
        c.edit(target, c.count, c.at);
        EXPECT_EQ(kq_soundsamples(target), c.result) << c.count << " at " << c.at;
        EXPECT_EQ(target->packedsize, target->size);
    }
}

TEST_F(SoundEditTest, AppendInsertsTheOtherSamplesAtAByteOffset)
{
    struct Case {
        int position;
        samples result;
    };
    const Case cases[] = {{2, {1, 7, 8, 2, 3}}, {6, {1, 2, 3, 7, 8}}, {7, {1, 2, 3}}, {-2, {1, 2, 3}}};
    for (const Case& c : cases) {
        kq_tsound* target = sound({1, 2, 3});
        // The source is one stereo frame, but its two samples go into the mono sound as they are:
        // no channel conversion takes place. Position 2 is a byte offset, just after the first
        // sample.
        kq_sound_appendsound(target, sound({7, 8}, 1), c.position);
        EXPECT_EQ(kq_soundsamples(target), c.result) << c.position;
        EXPECT_EQ(target->packedsize, target->size);
    }
    kq_tsound* target = sound({1, 2});
    kq_sound_appendsound(target, sound({}), 0);
    // Here source and target share one buffer, so the old samples must still be readable while the
    // new buffer is filled: 1, then 1 2, then 2.
    kq_sound_appendsound(target, target, 2);
    EXPECT_EQ(kq_soundsamples(target), (samples{1, 1, 2, 2})) << "a sound appended into itself";
}

TEST_F(SoundEditTest, VolumeTruncatesTowardZeroAndClamps)
{
    kq_tsound* target = sound({30000, -100, 3, -3, -30000});
    // The products 4.5 and -4.5 become 4 and -4, and 45000 and -45000 are clamped to the 16-bit
    // limits.
    kq_sound_changevolume(target, 1.5f);
    EXPECT_EQ(kq_soundsamples(target), (samples{32767, -150, 4, -4, -32768}));
    kq_sound_clear(target);
    EXPECT_EQ(kq_soundsamples(target), (samples{0, 0, 0, 0, 0}));
}

TEST_F(SoundEditTest, NullSoundsAreIgnored)
{
    // Serves as the valid partner of the null sounds, and must come out unchanged.
    kq_tsound* target = sound({1, 2});
    kq_sound_setsample(nullptr, 0, 1, 1);
    kq_sound_convert(nullptr, 1, 1);
    kq_sound_generatesinus(nullptr, 1, 1);
    kq_sound_copysound(target, 0, nullptr);
    kq_sound_mixsound(nullptr, target);
    kq_sound_mixsound(target, nullptr);
    kq_sound_normalize(nullptr, 1);
    kq_sound_smooth(nullptr);
    kq_sound_removesilence(nullptr);
    kq_sound_insertsample(nullptr, 1, 0);
    kq_sound_appendsound(target, nullptr, 0);
    kq_sound_changevolume(nullptr, 2.0f);
    EXPECT_EQ(kq_soundsamples(target), (samples{1, 2}));
}

} // namespace
