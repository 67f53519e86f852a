// The five sound codecs. Each turns signed 16-bit samples into one code a sample (8, 4 or 2 bits)
// held in an intermediate byte stream, which a packed sound keeps compressed with method 5. Every
// channel starts from zero state: predictor 0, step index 0, curve position 128.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/files/kq_crunch.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"

namespace {

// Compression method of the packed stream, and of the packed forms written before version 5201.
constexpr int CODEC_PACKMETHOD = 5;
constexpr int CODEC_OLDPACKMETHOD = 2;

constexpr int CURVE_SIZE = 256;
constexpr int CURVE_CENTRE = 128;
constexpr int CURVE_MAX = 32765;

// Delta curve: 0 at the centre, rising along powers of two to +-32765 at the ends.
const std::array<int32_t, CURVE_SIZE>& codec_curve()
{
    // Built once, on first use, and shared by the codecs that walk or index it.
    static const std::array<int32_t, CURVE_SIZE> curve = [] {
        std::array<int32_t, CURVE_SIZE> t{};
        // The centre has 127 entries above it and 128 below, hence the two divisors: both ends
        // reach an exponent of 1 and so +-32765. Next to the centre, entry 129 is 179 and entry
        // 127 is -177.
        for (int i = 0; i < CURVE_SIZE; ++i) {
            if (i >= CURVE_CENTRE)
                t[i] = static_cast<int32_t>(std::trunc(CURVE_MAX * (std::exp2((i - CURVE_CENTRE) / 127.0) - 1.0)));
            else
                t[i] = -static_cast<int32_t>(std::trunc(CURVE_MAX * (std::exp2((CURVE_CENTRE - i) / 128.0) - 1.0)));
        }
        return t;
    }();
    return curve;
}

// The step sizes and index moves of IMA ADPCM.
constexpr int32_t codec_step[] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int CODEC_NBSTEP = static_cast<int>(std::size(codec_step));
// Step indexes are clamped to 0..88 through this count, so the table length is part of the stream
// format.
static_assert(CODEC_NBSTEP == 89);

// The upper half repeats the lower because the sign bit has no say in the step: magnitudes 0 to 3
// shrink it, 4 to 7 enlarge it.
constexpr int32_t codec_index4[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t codec_index2[4] = {-1, 1, -1, 1};
// Code 7 is the move of 0, which keeps the position; there is no move of -1.
constexpr int32_t codec_move4[16] = {-128, -64, -32, -16, -8, -4, -2, 0, 1, 2, 4, 8, 16, 32, 64, 128};
// Without a move of 0, the position changes with every code that does not hit the end of the
// curve.
constexpr int32_t codec_move2[4] = {-4, -1, 1, 4};

// Codec 1: each code indexes the delta curve; the predictor is a 16-bit value.
struct tcurveindex {
    static constexpr int bits = 8;
    const int32_t* curve = codec_curve().data();
    int predictor = 0;

    int decode(int code)
    {
        // A sum outside 16 bits wraps around here. Streams from encode do not get that far, since
        // it picks only deltas that stay in range.
        predictor = static_cast<int16_t>(predictor + curve[code]);
        return predictor;
    }

    // The curve is increasing: the deltas that keep the predictor within 16 bits form one run of
    // indexes, and the nearest to d within it is next to where d would be inserted (the lower one
    // on a tie).
    int encode(int sample)
    {
        const int d = sample - predictor;
        // The run from first to last is not empty: the predictor itself is within 16 bits, so the
        // delta 0 at the centre qualifies. At predictor 32000, for instance, deltas above 767 are
        // left out.
        const int32_t* first = std::lower_bound(curve, curve + CURVE_SIZE, INT16_MIN - predictor);
        const int32_t* last = std::upper_bound(first, curve + CURVE_SIZE, INT16_MAX - predictor);
        const int32_t* above = std::lower_bound(first, last, d);
        const int32_t* chosen = above;
        // From predictor 0, a sample of 80 lies between 0 and 179 and takes the nearer 0, code
        // 128; a sample of 100 takes 179, code 129. When every allowed delta is below d, the last
        // one is used.
        if (above == last || (above > first && d - above[-1] <= *above - d)) chosen = above - 1;
        // Follows the value the decoder will have, not the true sample, so the next difference
        // also corrects this rounding error.
        predictor += *chosen;
        return static_cast<int>(chosen - curve);
    }
};

// Codecs 2 and 3: a magnitude times a quarter of an adaptive step, and a sign bit.
template <int Bits, const int32_t* IndexTable>
struct tadaptivestep {
    static constexpr int bits = Bits;
    static constexpr int signbit = 1 << (Bits - 1);
    static constexpr int magnitudemax = signbit - 1;
    int predictor = 0;
    int index = 0;

    // Shared by both directions, so encoder and decoder go through identical states. The delta
    // uses the step from before the index moves; swapping the two would change the stream format.
    int move(int code)
    {
        const int step = codec_step[index];
        index = std::clamp(index + IndexTable[code], 0, CODEC_NBSTEP - 1);
        // With 4 bits, code 7 at index 0 gives 7 * 7 >> 2 = 12 and moves the index to 8, where the
        // step is 16. With 2 bits the delta is either 0 or a quarter step.
        const int delta = ((code & magnitudemax) * step) >> 2;
        predictor = sample_clamp(code & signbit ? predictor - delta : predictor + delta);
        return predictor;
    }

    int decode(int code) { return move(code); }

    int encode(int sample)
    {
        const int d = sample - predictor;
        // Large jumps saturate and are caught up over several samples. A constant 100 from the
        // start state gives code 7 three times with steps 7, 16 and 34, and the predictor goes 12,
        // 40, 99.
        const int magnitude = std::min(magnitudemax, std::abs(d) * 4 / codec_step[index]);
        const int code = magnitude | (d < 0 ? signbit : 0);
        move(code);
        return code;
    }
};

// Codecs 4 and 5: each code moves a position along the delta curve; the value there is added to
// an accumulator.
template <int Bits, const int32_t* MoveTable, int Lowest, int Highest>
struct tcurvewalk {
    static constexpr int bits = Bits;
    static constexpr int nbcode = 1 << Bits;
    const int32_t* curve = codec_curve().data();
    // Starts where the curve is 0. The position carries over from sample to sample, so one wrong
    // code shifts all that follows in the channel.
    int position = CURVE_CENTRE;
    int accumulator = 0;

    // A damaged stream may walk off the curve: the position stays on it.
    int decode(int code)
    {
        position = std::clamp(position + MoveTable[code], 0, CURVE_SIZE - 1);
        accumulator = sample_clamp(accumulator + curve[position]);
        return accumulator;
    }

    // Tries each code and keeps the one whose curve value comes nearest to the missing difference;
    // on a tie the lower code stays. For a first sample of 1000 the 4-bit walk can reach 723 at
    // position 132 or 1462 at 136, so it takes code 10, the move of +4, and the accumulator
    // becomes 723.
    int encode(int sample)
    {
        const int d = sample - accumulator;
        int best = -1;
        int besterror = 0;
        for (int code = 0; code < nbcode; ++code) {
            const int next = position + MoveTable[code];
            // At least one code passes, so best is valid below: the 4-bit table has a move of 0,
            // and from either end of 96..160 the 2-bit table can step back inside. Skipping these
            // positions also means decode's clamp does not alter an encoded walk.
            if (next < Lowest || next > Highest) continue;
            const int error = std::abs(static_cast<int>(sample_clamp(d - curve[next])));
            if (best < 0 || error < besterror) {
                best = code;
                besterror = error;
            }
        }
        // Applies the chosen code through the decoder itself, which keeps both sides in step.
        decode(best);
        return best;
    }
};

using tstep4 = tadaptivestep<4, codec_index4>;
using tstep2 = tadaptivestep<2, codec_index2>;
using tcurvewalk4 = tcurvewalk<4, codec_move4, 0, CURVE_SIZE - 1>;
using tcurvewalk2 = tcurvewalk<2, codec_move2, 96, 160>;

// Where a channel's codes lie in the stream: interleaved frame by frame (codecs 2 and 3), or one
// channel after the other (1, 4 and 5), the right channel starting at the byte in which the left
// one ended, so that with a partly filled last byte its first codes take the last left places.
struct tcodelayout {
    int bits;
    bool interleaved;
    int frames;
    int stereo;

    // Rounds the left channel down to whole bytes. With 5 frames of 2 bits the right channel
    // starts at code 4, the place of the fifth left code; with 8 bits nothing is shared.
    int rightstart() const
    {
        const int perbyte = 8 / bits;
        return frames / perbyte * perbyte;
    }

    // With interleaved stereo, the right sample of frame 1 is code 3.
    int codeindex(int channel, int frame) const
    {
        if (interleaved) return frame * (1 + stereo) + channel;
        return channel * rightstart() + frame;
    }
};

int code_get(const uint8_t* stream, int index, int bits)
{
    // Codes fill a byte from its high bits down: 2-bit code 5 starts at bit 10, which is byte 1
    // with a shift of 4. Widths of 8, 4 and 2 divide a byte, so no code crosses into the next.
    const int bit = index * bits;
    const int shift = 8 - bits - (bit & 7);
    return (stream[bit >> 3] >> shift) & ((1 << bits) - 1);
}

void code_put(uint8_t* stream, int index, int bits, int code)
{
    const int bit = index * bits;
    const int shift = 8 - bits - (bit & 7);
    // The old bits are cleared before the new code goes in, since the right channel may write over
    // places the left one has already filled.
    const int mask = ((1 << bits) - 1) << shift;
    uint8_t& byte = stream[bit >> 3];
    byte = static_cast<uint8_t>((byte & ~mask) | (code << shift));
}

// A negative size counts as no frames and an incomplete last frame is dropped: 7 stereo bytes make
// 1 frame.
int codec_frames(int stereo, int size) { return std::max(size, 0) >> (stereo + 1); }

template <typename Codec>
void codec_encode(const void* samples, void* intermediate, int stereo, int* length, int type, bool interleaved)
{
    stereo = std::clamp(stereo, 0, 1);
    // Taken while *length still holds the plain byte count; the same variable returns the stream
    // size at the end.
    const int count = kq_sound_getcrunchcount(type, stereo, *length);
    const tcodelayout layout = {Codec::bits, interleaved, codec_frames(stereo, *length), stereo};
    auto* stream = static_cast<uint8_t*>(intermediate);
    // Gives padding bits and bytes a fixed value, as the count can exceed what the codes fill. A
    // count of 0 goes with 0 frames, so a null stream is then not touched.
    if (count > 0) std::memset(stream, 0, static_cast<size_t>(count));
    for (int channel = 0; channel <= stereo; ++channel) {
        // A new codec for each channel provides the zero start state; the left channel must come
        // first because of the shared byte.
        Codec codec;
        for (int frame = 0; frame < layout.frames; ++frame) {
            const int sample = sample_get(static_cast<const uint8_t*>(samples), frame * (1 + stereo) + channel);
            code_put(stream, layout.codeindex(channel, frame), Codec::bits, codec.encode(sample));
        }
    }
    *length = count;
}

template <typename Codec>
int codec_decode(const void** source, int sourcesize, void** destination, int stereo, int size, int type,
                 bool interleaved)
{
    stereo = std::clamp(stereo, 0, 1);
    const int count = kq_sound_getcrunchcount(type, stereo, size);
    // Checked before anything is written, so on -1 the caller's positions and samples are
    // unchanged. A longer source is accepted and its rest left unread.
    if (sourcesize < count) return -1;
    const tcodelayout layout = {Codec::bits, interleaved, codec_frames(stereo, size), stereo};
    const auto* stream = static_cast<const uint8_t*>(*source);
    auto* samples = static_cast<uint8_t*>(*destination);
    for (int channel = 0; channel <= stereo; ++channel) {
        Codec codec;
        for (int frame = 0; frame < layout.frames; ++frame) {
            const int code = code_get(stream, layout.codeindex(channel, frame), Codec::bits);
            sample_set(samples, frame * (1 + stereo) + channel, static_cast<int16_t>(codec.decode(code)));
        }
    }
    *source = stream + count;
    *destination = samples + layout.frames * 2 * (1 + stereo);
    return 0;
}

using tencoder = void (*)(const void*, void*, int, int*);
using tdecoder = int (*)(const void**, int, void**, int, int);

// Indexed by codec type, so the order must match the enum. Entry 0 is null: a plain sound must not
// be looked up here.
constexpr tencoder codec_encoder[KQ_SOUND_NBCODEC] = {nullptr, kq_sound_crunch1, kq_sound_crunch2, kq_sound_crunch3,
                                                      kq_sound_crunch4, kq_sound_crunch5};
constexpr tdecoder codec_decoder[KQ_SOUND_NBCODEC] = {nullptr, kq_sound_decrunch1, kq_sound_decrunch2,
                                                      kq_sound_decrunch3, kq_sound_decrunch4, kq_sound_decrunch5};

// A plain sound becomes packed with the codec.
void sound_encode(kq_tsound* sound, int type)
{
    // The intermediate stream is temporary; the record keeps only its packed form.
    const int count = kq_sound_getcrunchcount(type, sound->stereo, sound->size);
    void* intermediate = count > 0 ? kq_mem_allocdebug(count, KQ_SOUND_SOURCE, __LINE__) : nullptr;
    int length = sound->size;
    codec_encoder[type](sound->buffer, intermediate, sound->stereo, &length);
    int packedsize = 0;
    void* packed = nullptr;
    if (count > 0) {
        packed = kq_mem_allocdebug(kq_crunch_getsize(count), KQ_SOUND_SOURCE, __LINE__);
        // Goes in as the byte count to pack and comes back as the packed size, to which the block
        // is then cut.
        packedsize = count;
        kq_crunch_pack(intermediate, nullptr, packed, 0, &packedsize, CODEC_PACKMETHOD);
        packed = kq_mem_reallocdebug(packed, packedsize, KQ_SOUND_SOURCE, __LINE__);
    }
    // Freeing the counted array works on the size field through its address, so the plain size is
    // set aside and put back; a packed sound still needs it for decoding and its frame count.
    const int size = sound->size;
    kq_array_freedebug(&sound->size, &sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    sound->size = size;
    sound->buffer = packed;
    sound->packedsize = packedsize;
    sound->codectype = type;
    kq_mem_deallocdebug(intermediate, KQ_SOUND_SOURCE, __LINE__);
}

// The codecs whose streams were packed differently before version 5201, and the bytes those
// streams unpacked to.
bool codec_isold(int type) { return type >= KQ_SOUND_CURVEINDEX && type <= KQ_SOUND_STEP2; }

int codec_oldunpacked(const kq_tsound* sound)
{
    // For 4000 plain bytes this is 2000 with codec 1 and 1000 with codecs 2 and 3. Codec 3 now
    // needs only 500 for the same mono sound.
    return sound->codectype == KQ_SOUND_CURVEINDEX ? sound->size / 2 : sound->size / 4;
}

} // namespace

// Turns a packed sound plain in place, taking the method and unpacked length from the caller
// because older streams differ in both. The codec type must be 1 to 5.
void kq_sound_decodepacked(kq_tsound* sound, int method, int unpacked)
{
    const int type = sound->codectype;
    // An old length can be below what the decoder asks for: 6 mono bytes of codec 2 gave 6 / 4 =
    // 1, while 3 frames need 2. The larger count and the cleared memory make missing codes read as
    // 0, and the length check in the decoder cannot fail.
    const int count = std::max(unpacked, kq_sound_getcrunchcount(type, sound->stereo, sound->size));
    void* intermediate = count > 0 ? kq_mem_clearallocdebug(count, KQ_SOUND_SOURCE, __LINE__) : nullptr;
    // Unpacking moves these two pointers, so they are copies; the originals are still needed for
    // freeing and decoding.
    void* from = sound->buffer;
    void* to = intermediate;
    const bool complete = kq_crunch_unpack(&from, sound->packedsize, &to, unpacked, method) == 0;
    kq_mem_deallocdebug(sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    kq_array_createdebug(&sound->size, &sound->buffer, 1, sound->size, KQ_SOUND_SOURCE, __LINE__);
    // If unpacking fails the samples are left as created, and the record still becomes plain with
    // its size unchanged.
    if (complete) {
        const void* stream = intermediate;
        void* samples = sound->buffer;
        codec_decoder[type](&stream, count, &samples, sound->stereo, sound->size);
    }
    kq_mem_deallocdebug(intermediate, KQ_SOUND_SOURCE, __LINE__);
    sound->packedsize = sound->size;
    sound->codectype = KQ_SOUND_PLAIN;
}

// Encoder, decoder and packer all size the stream with this, so the rounding is part of the
// format. Mono rounds up to whole bytes: 5 frames take 3 bytes at 4 bits and 2 at 2 bits.
int kq_sound_getcrunchcount(int type, int stereo, int size)
{
    const int n = codec_frames(std::clamp(stereo, 0, 1), size);
    const bool two = stereo > 0;
    switch (type) {
    case KQ_SOUND_CURVEINDEX: return std::max(size, 0) / 2;
    case KQ_SOUND_STEP4: return two ? n : (n + 1) / 2;
    case KQ_SOUND_STEP2: return two ? (n + 1) / 2 : (n + 3) / 4;
    // An odd stereo count gets a padding byte: 5 frames take 6 bytes although their codes fill 5.
    case KQ_SOUND_CURVEWALK: return two ? n + (n & 1) : (n + 1) / 2;
    // 5 stereo frames take 2 + 1 = 3 bytes, just enough for right codes 4 to 8.
    case KQ_SOUND_SHORTWALK: return two ? n / 2 + (n % 4 != 0) : (n + 3) / 4;
    default: return 0;
    }
}

// In these wrappers the codec, type and interleaving flag must agree with those of the decoder of
// the same number; only codecs 2 and 3 interleave the channels.
void kq_sound_crunch1(const void* samples, void* intermediate, int stereo, int* length)
{
    codec_encode<tcurveindex>(samples, intermediate, stereo, length, KQ_SOUND_CURVEINDEX, false);
}

void kq_sound_crunch2(const void* samples, void* intermediate, int stereo, int* length)
{
    codec_encode<tstep4>(samples, intermediate, stereo, length, KQ_SOUND_STEP4, true);
}

void kq_sound_crunch3(const void* samples, void* intermediate, int stereo, int* length)
{
    codec_encode<tstep2>(samples, intermediate, stereo, length, KQ_SOUND_STEP2, true);
}

void kq_sound_crunch4(const void* samples, void* intermediate, int stereo, int* length)
{
    codec_encode<tcurvewalk4>(samples, intermediate, stereo, length, KQ_SOUND_CURVEWALK, false);
}

void kq_sound_crunch5(const void* samples, void* intermediate, int stereo, int* length)
{
    codec_encode<tcurvewalk2>(samples, intermediate, stereo, length, KQ_SOUND_SHORTWALK, false);
}

int kq_sound_decrunch1(const void** source, int sourcesize, void** destination, int stereo, int size)
{
    return codec_decode<tcurveindex>(source, sourcesize, destination, stereo, size, KQ_SOUND_CURVEINDEX, false);
}

int kq_sound_decrunch2(const void** source, int sourcesize, void** destination, int stereo, int size)
{
    return codec_decode<tstep4>(source, sourcesize, destination, stereo, size, KQ_SOUND_STEP4, true);
}

int kq_sound_decrunch3(const void** source, int sourcesize, void** destination, int stereo, int size)
{
    return codec_decode<tstep2>(source, sourcesize, destination, stereo, size, KQ_SOUND_STEP2, true);
}

int kq_sound_decrunch4(const void** source, int sourcesize, void** destination, int stereo, int size)
{
    return codec_decode<tcurvewalk4>(source, sourcesize, destination, stereo, size, KQ_SOUND_CURVEWALK, false);
}

int kq_sound_decrunch5(const void** source, int sourcesize, void** destination, int stereo, int size)
{
    return codec_decode<tcurvewalk2>(source, sourcesize, destination, stereo, size, KQ_SOUND_SHORTWALK, false);
}

int kq_sound_crunch(kq_tsound* sound, int type)
{
    // Out-of-range types go to the nearest end: -1 means plain, 9 means codec 5.
    type = std::clamp(type, 0, KQ_SOUND_NBCODEC - 1);
    if (!sound || sound->codectype == type) return 0;
    // Changing from one codec to another passes through plain samples, so the losses of both add
    // up.
    if (sound->codectype != KQ_SOUND_PLAIN) {
        const int count = kq_sound_getcrunchcount(sound->codectype, sound->stereo, sound->size);
        kq_sound_decodepacked(sound, CODEC_PACKMETHOD, count);
    }
    if (type != KQ_SOUND_PLAIN) sound_encode(sound, type);
    return 0;
}

// Before version 5201 the streams of codecs 1 to 3 were packed with method 2, and codec 1 and 3
// sounds are now held as codec 3.
void kq_sound_decrunch1400(kq_tsound* sound)
{
    // Has to run before kq_sound_crunch sees such a sound, since that unpacks with the current
    // method. Codecs 4 and 5 are left alone.
    if (!sound || !codec_isold(sound->codectype)) return;
    // Remembered because decoding resets the codec type. A codec 2 sound stays plain afterwards.
    const int type = sound->codectype;
    kq_sound_decodepacked(sound, CODEC_OLDPACKMETHOD, codec_oldunpacked(sound));
    if (type != KQ_SOUND_STEP4) sound_encode(sound, KQ_SOUND_STEP2);
}

// Compares the stream length that the sound's size implies with the most its packed bytes could
// unpack to, without unpacking or changing anything.
bool kq_sound_packedfits(const kq_tsound* sound, int version)
{
    // The current count would treat a negative size as 0 bytes, so it is refused first.
    if (sound->size < 0) return false;
    if (version < KQ_SOUND_VERSIONMETHOD5 && codec_isold(sound->codectype))
        return codec_oldunpacked(sound) <= kq_crunch_getunpackedbound(sound->packedsize, CODEC_OLDPACKMETHOD);
    const int count = kq_sound_getcrunchcount(sound->codectype, sound->stereo, sound->size);
    return count <= kq_crunch_getunpackedbound(sound->packedsize, CODEC_PACKMETHOD);
}
