/*
 * Exercises the five sound codecs, first as bare encoders and decoders over vectors, then through
 * kq_sound_crunch, which also packs the stream. The helper encode sizes its stream with
 * kq_sound_getcrunchcount, and decode checks that both cursors stop exactly at the end of their
 * buffers, so a round trip tests byte counts as well as samples. The helper curve reads the delta
 * table out through codec 1, and the curve-walk tests state their expected samples as sums of its
 * entries.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/sound/kq_sound.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/support/kq_test_fixture.h"

namespace {

using tencoder = void (*)(const void*, void*, int, int*);
using tdecoder = int (*)(const void**, int, void**, int, int);
// Indexed by codec number. Index 0 is the plain form and has no function, so loops over codecs
// must start at 1.
constexpr tencoder encoders[] = {nullptr, kq_sound_crunch1, kq_sound_crunch2, kq_sound_crunch3, kq_sound_crunch4,
                                 kq_sound_crunch5};
constexpr tdecoder decoders[] = {nullptr, kq_sound_decrunch1, kq_sound_decrunch2, kq_sound_decrunch3,
                                 kq_sound_decrunch4, kq_sound_decrunch5};

class SoundCodecTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(8u << 20); }
};

std::vector<uint8_t> encode(int type, const std::vector<int16_t>& samples, int stereo)
{
    // Goes in as the plain size in bytes and comes back as the number of bytes written, which must
    // match the predicted count.
    int length = static_cast<int>(samples.size() * 2);
    // The 0xAA filling makes a byte the encoder leaves unwritten visible, where a zero could pass
    // for padding.
    std::vector<uint8_t> stream(static_cast<size_t>(kq_sound_getcrunchcount(type, stereo, length)), 0xAA);
    encoders[type](samples.data(), stream.data(), stereo, &length);
    EXPECT_EQ(length, static_cast<int>(stream.size()));
    return stream;
}

std::vector<int16_t> decode(int type, const std::vector<uint8_t>& stream, int stereo, int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames * (1 + stereo)));
    const void* source = stream.data();
    void* destination = samples.data();
    // The decoder takes the addresses of both cursors and advances them past what it has read and
    // written, hence the two checks that follow.
    EXPECT_EQ(decoders[type](&source, static_cast<int>(stream.size()), &destination, stereo,
                             static_cast<int>(samples.size() * 2)),
              0);
    EXPECT_EQ(source, stream.data() + stream.size());
    EXPECT_EQ(destination, samples.data() + samples.size());
    return samples;
}

std::vector<int16_t> roundtrip(int type, const std::vector<int16_t>& samples, int stereo)
{
    return decode(type, encode(type, samples, stereo), stereo, static_cast<int>(samples.size()) / (1 + stereo));
}

// The delta curve, read back through codec 1: one mono code from predictor 0 gives its entry.
std::vector<int> curve()
{
    std::vector<int> t;
    for (int code = 0; code < 256; ++code) t.push_back(decode(1, {static_cast<uint8_t>(code)}, 0, 1)[0]);
    return t;
}

double snr(const std::vector<int16_t>& signal, const std::vector<int16_t>& decoded)
{
    double power = 0, noise = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        power += double(signal[i]) * signal[i];
        noise += double(signal[i] - decoded[i]) * (signal[i] - decoded[i]);
    }
    // An exact round trip has no noise, so the floor of 1 keeps the division finite.
    return 10 * std::log10(power / std::max(noise, 1.0));
}

TEST_F(SoundCodecTest, DeltaCurveHasItsPrintedValues)
{
    const std::vector<int> t = curve();
    EXPECT_EQ(t[0], -32765);
    EXPECT_EQ(t[127], -177);
    EXPECT_EQ(t[128], 0);
    EXPECT_EQ(t[129], 179);
    EXPECT_EQ(t[255], 32765);
    // The bisection that finds the nearest entry needs an ascending table.
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
}

TEST_F(SoundCodecTest, SilenceSurvivesEveryCodec)
{
    for (int type = 1; type <= 5; ++type) {
        for (int stereo : {0, 1}) {
            // The 202 zeros are 202 mono frames or 101 stereo frames, so the stereo pass also
            // covers an odd frame count.
            const std::vector<int16_t> decoded = roundtrip(type, std::vector<int16_t>(2 * 101, 0), stereo);
            const int loudest = std::abs(*std::max_element(decoded.begin(), decoded.end(),
                                                           [](int a, int b) { return std::abs(a) < std::abs(b); }));
            // Codec 5 has no move that stays at the curve's centre: it hovers within its first step.
            EXPECT_LE(loudest, type == 5 ? 179 : 0) << "codec " << type << " stereo " << stereo;
        }
    }
}

// Signal-to-noise ratios in dB of a half-scale tone at 22050 Hz. Codec 5 walks its curve in small
// steps: it follows 500 Hz, but overshoots a 1 kHz tone of that level, where it is the worst.
TEST_F(SoundCodecTest, EveryCodecKeepsATone)
{
    // The minimum is indexed by codec number like the encoder table, with slot 0 unused.
    struct Case {
        double hertz;
        double minimum[6]; // codec 5 at 1 kHz: only the lowest
    };
    for (const Case& c : {Case{500, {0, 44, 24, 12, 39, 21}}, Case{1000, {0, 44, 21, 8, 33, -INFINITY}}}) {
        const std::vector<int16_t> tone = kq_soundtone(4096, 1, c.hertz / 22050, 16000);
        double ratio[6] = {};
        for (int type = 1; type <= 5; ++type) {
            ratio[type] = snr(tone, roundtrip(type, tone, 1));
            EXPECT_GE(ratio[type], c.minimum[type]) << c.hertz << " Hz, codec " << type;
        }
        if (c.hertz == 1000) {
            // Subtracting the start of the array turns the position of the smallest ratio into its
            // codec number.
            EXPECT_EQ(std::min_element(ratio + 1, ratio + 6) - ratio, 5);
        }
    }
}

// The nearest curve entry is found by bisection; it must be the one an exhaustive search finds.
TEST_F(SoundCodecTest, CurveIndexChoosesTheNearestDeltaThatStaysWithin16Bits)
{
    const std::vector<int> t = curve();
    // The fixed seed gives the same signal on each run, so a failing sample index can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<int16_t> signal;
    for (int i = 0; i < 3000; ++i) signal.push_back(static_cast<int16_t>(random()));
    // Blocks of 20 samples alternate between -32768 and 32767, which pushes the predictor against
    // both limits and makes the range rule below matter.
    for (int i = 0; i < 400; ++i) signal.push_back(i / 20 % 2 ? 32767 : -32768);
    const std::vector<uint8_t> stream = encode(1, signal, 0);
    int predictor = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        const int d = signal[i] - predictor;
        int best = -1;
        for (int code = 0; code < 256; ++code) {
            // An entry that would carry the predictor out of 16 bits is no candidate, however near
            // it is: from 32000, entry 255 would lead to 64765.
            if (predictor + t[code] < -32768 || predictor + t[code] > 32767) continue;
            // The strict comparison keeps the lowest code when two entries are equally near, and
            // the encoder must settle ties the same way.
            if (best < 0 || std::abs(d - t[code]) < std::abs(d - t[best])) best = code;
        }
        ASSERT_EQ(stream[i], best) << "sample " << i;
        // The predictor follows the decoded value, not the input, because the decoder has nothing
        // else to add the next delta to.
        predictor += t[best];
    }
}

TEST_F(SoundCodecTest, StepCodecPacksAnOddMonoSampleAloneInTheHighNibble)
{
    const std::vector<int16_t> samples = {1000, -1000, 3000};
    const std::vector<uint8_t> stream = encode(2, samples, 0);
    // Three codes of 4 bits take two bytes: the first two share byte 0, and the third sits in the
    // high half of byte 1 with zeros below it.
    ASSERT_EQ(stream.size(), 2u);
    EXPECT_EQ(stream[1] & 0x0F, 0);
    EXPECT_NE(stream[1] & 0xF0, 0);
    EXPECT_EQ(decode(2, stream, 0, 3).size(), 3u);
}

TEST_F(SoundCodecTest, IntermediateCounts)
{
    struct Case {
        int type, stereo, frames, count;
    };
    // Codec 4 rounds each channel up to whole bytes, so 3 stereo frames take 2 + 2 = 4 bytes, as
    // many as 4 frames. Codec 3 does not count an odd frame: 5 mono frames give 2 bytes. For codec
    // 5 in stereo, 6 frames are 24 bits of codes but take 4 bytes, so the count cannot be derived
    // from the bits alone.
    for (const Case& c : std::vector<Case>{{1, 0, 5, 5}, {1, 1, 5, 10}, {2, 0, 3, 2}, {2, 1, 3, 3}, {3, 0, 5, 2},
                                          {3, 1, 3, 2}, {4, 0, 3, 2}, {4, 1, 3, 4}, {4, 1, 4, 4}, {5, 0, 5, 2},
                                          {5, 1, 4, 2}, {5, 1, 5, 3}, {5, 1, 6, 4}}) {
        const std::vector<int16_t> samples(static_cast<size_t>(c.frames * (1 + c.stereo)), 1234);
        EXPECT_EQ(encode(c.type, samples, c.stereo).size(), static_cast<size_t>(c.count))
            << "codec " << c.type << " stereo " << c.stereo << " frames " << c.frames;
    }
}

// With an odd frame count the right channel's first code takes the last left place, and the
// decoder reads it for both channels. Stored files rely on this layout.
TEST_F(SoundCodecTest, CurveWalkStereoSharesTheLastLeftPlaceWithTheFirstRightCode)
{
    const std::vector<int> t = curve();
    // Left codes 8, 9 (moves +1, +2), then the shared 10 (+4); right codes 10, 11 (+8), 6 (-2).
    const std::vector<int16_t> decoded = decode(4, {0x89, 0xAB, 0x60, 0x00}, 1, 3);
    // Each channel starts at curve index 128, a code moves that index, and the entry reached is
    // added to the predictor. Left goes to 129, 131 and 135; right goes to 132, 140 and 138.
    const std::vector<int16_t> expected = {
        static_cast<int16_t>(t[129]),                   static_cast<int16_t>(t[132]),
        static_cast<int16_t>(t[129] + t[131]),          static_cast<int16_t>(t[132] + t[140]),
        static_cast<int16_t>(t[129] + t[131] + t[135]), static_cast<int16_t>(t[132] + t[140] + t[138])};
    EXPECT_EQ(decoded, expected);

    // The encoder writes the right channel over the last left code: a silent right channel starts
    // with the move 0 (code 7) in that place.
    const std::vector<uint8_t> stream = encode(4, {20000, 0, -20000, 0, 20000, 0}, 1);
    EXPECT_EQ(stream[1] >> 4, 7);
    // The right codes start at the third half-byte and end at the fifth, so the last of the four
    // bytes holds no code and must still be written as zero.
    EXPECT_EQ(stream[3], 0);
}

TEST_F(SoundCodecTest, ShortCurveWalkStereoStartsTheRightCodesInTheLastLeftByte)
{
    const std::vector<int> t = curve();
    // Five frames: left codes 3 3 3 3 (move +4) fill byte 0; the fifth left place is the right
    // channel's first code, 1 (move -1), followed by codes 0 (move -4).
    const std::vector<int16_t> decoded = decode(5, {0xFF, 0x40, 0x00}, 1, 5);
    // Samples are interleaved, so index 2 is left frame 1 and index 8 is left frame 4. The left
    // index climbs 132, 136, 140, 144 and then falls to 143 by the shared code; the right one goes
    // 127, 123.
    EXPECT_EQ(decoded[2], t[132] + t[136]);
    EXPECT_EQ(decoded[8], t[132] + t[136] + t[140] + t[144] + t[143]);
    EXPECT_EQ(decoded[1], t[127]);
    EXPECT_EQ(decoded[3], t[127] + t[123]);
}

TEST_F(SoundCodecTest, DecodersRefuseAShortStreamAndMoveNothing)
{
    for (int type = 1; type <= 5; ++type) {
        const int count = kq_sound_getcrunchcount(type, 1, 40);
        std::vector<uint8_t> stream(static_cast<size_t>(count), 0);
        // The 40 plain bytes are 20 samples. The value 77 would be overwritten if a decoder wrote
        // anything before it checked the stream's length.
        std::vector<int16_t> samples(20, 77);
        const void* source = stream.data();
        void* destination = samples.data();
        EXPECT_EQ(decoders[type](&source, count - 1, &destination, 1, 40), -1) << type;
        EXPECT_EQ(source, stream.data());
        EXPECT_EQ(destination, samples.data());
        EXPECT_EQ(samples[0], 77);
    }
}

// A damaged stream that keeps climbing stays on the curve and at full scale.
TEST_F(SoundCodecTest, CurveWalkDecodersStayOnTheCurve)
{
    // Eight bytes hold 16 codes of 4 bits, and 64 bytes hold 256 codes of 2 bits. The index must
    // stop at the end of the table and the sum must be clamped instead of wrapping round.
    EXPECT_EQ(decode(4, std::vector<uint8_t>(8, 0xFF), 0, 16).back(), 32767);
    EXPECT_EQ(decode(4, std::vector<uint8_t>(8, 0x00), 0, 16).back(), -32768);
    EXPECT_EQ(decode(5, std::vector<uint8_t>(64, 0xFF), 0, 256).back(), 32767);
}

TEST_F(SoundCodecTest, CrunchPacksTheStreamWithMethod5)
{
    const std::vector<int16_t> tone = kq_soundtone(1000, 1, 0.01, 12000);
    for (int type = 1; type <= 5; ++type) {
        kq_tsound* sound = kq_soundof(tone, 1);
        kq_sound_crunch(sound, type);
        const std::vector<uint8_t> stream = encode(type, tone, 1);
        const std::string packed = kq_chunckpack(std::string(stream.begin(), stream.end()), 5);
        EXPECT_EQ(sound->codectype, type);
        EXPECT_EQ(sound->size, 4000);
        ASSERT_EQ(sound->packedsize, static_cast<int>(packed.size())) << type;
        EXPECT_EQ(std::string(static_cast<char*>(sound->buffer), packed.size()), packed);
        kq_sound_crunch(sound, 0);
        EXPECT_EQ(sound->codectype, 0);
        // The size stays that of the plain samples, 1000 frames * 4 bytes, whatever the codec;
        // packedsize is what the buffer really holds.
        EXPECT_EQ(sound->size, 4000);
        EXPECT_EQ(sound->packedsize, 4000);
        EXPECT_EQ(kq_soundsamples(sound), decode(type, stream, 1, 1000));
        kq_sound_free(sound);
    }
}

TEST_F(SoundCodecTest, CrunchDecodesFirstAndClampsTheType)
{
    const std::vector<int16_t> tone = kq_soundtone(500, 0, 0.02, 20000);
    kq_tsound* sound = kq_soundof(tone, 0);
    kq_sound_crunch(sound, 3);
    // Changing codec decodes with codec 3 and encodes the result with codec 5, so both losses add
    // up, as in the nested round trip below.
    kq_sound_crunch(sound, 5);
    EXPECT_EQ(sound->codectype, 5);
    kq_sound_crunch(sound, 0);
    EXPECT_EQ(kq_soundsamples(sound), roundtrip(5, roundtrip(3, tone, 0), 0));

    kq_sound_crunch(sound, 9);
    EXPECT_EQ(sound->codectype, 5);
    kq_sound_crunch(sound, -2);
    EXPECT_EQ(sound->codectype, 0);
    EXPECT_EQ(sound->packedsize, sound->size);
    kq_sound_crunch(nullptr, 3);
    kq_sound_free(sound);
}

TEST_F(SoundCodecTest, SoundsWithoutFramesCrunch)
{
    kq_tsound* sound = kq_sound_create("empty", 8000, 1, 0);
    // With no frames there is nothing to encode, yet the codec asked for is still recorded.
    kq_sound_crunch(sound, 4);
    EXPECT_EQ(sound->codectype, 4);
    EXPECT_EQ(sound->packedsize, 0);
    EXPECT_EQ(sound->buffer, nullptr);
    kq_sound_crunch(sound, 0);
    EXPECT_EQ(sound->size, 0);
    EXPECT_EQ(sound->buffer, nullptr);
    kq_sound_free(sound);
}

} // namespace
