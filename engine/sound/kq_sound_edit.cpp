// Sample-level editing of sounds: frames read and written one by one, conversion of frequency and
// channels, tones, copying and mixing, volume, normalising, smoothing and silence removal.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"

namespace {

// A frame is silent while every channel lies within this distance of 0.
constexpr int EDIT_SILENCE = 2048;
// Keeps sample * level in kq_sound_normalize within an int: the largest product is 32768 x 65535 =
// 2147450880, just under INT32_MAX.
constexpr int EDIT_LEVELMAX = 65535;
// Engine angles: 8192 steps a turn.
constexpr float EDIT_TURN = 8192.0f;
// Smoothing kernels, centred, each summing to 16.
constexpr int EDIT_FILTERSHIFT = 4;
// Half the weight stays on the centre frame (8 of 16), so this is the milder kernel; the sum of 16
// is what lets a shift by EDIT_FILTERSHIFT replace the division.
constexpr int edit_smooth[] = {1, 3, 8, 3, 1};
// Only 4 of 16 stay on the centre and the reach is four frames either way instead of two, so more
// of the high tones go.
constexpr int edit_smoothmore[] = {1, 1, 2, 2, 4, 2, 2, 1, 1};

// Makes the sound plain; false for a null sound.
bool edit_plain(kq_tsound* sound)
{
    if (!sound) return false;
    // The helpers below index the buffer as 16-bit samples, which holds only in the plain form, so
    // the public functions come through here before they touch samples.
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
    return true;
}

int edit_channels(const kq_tsound* sound) { return 1 + sound->stereo; }
// Two bytes a sample: 2 for a mono frame, 4 for a stereo one, where left and right lie side by
// side.
int edit_framebytes(const kq_tsound* sound) { return 2 * edit_channels(sound); }
// Counting 0 frames without a buffer keeps the loops below from reading through a null pointer.
int edit_frames(const kq_tsound* sound) { return sound->buffer ? kq_sound_getnbsample(sound) : 0; }
uint8_t* edit_samples(const kq_tsound* sound) { return static_cast<uint8_t*>(sound->buffer); }

// A sum of samples kept within 16 bits, whatever the terms.
int edit_sum(int a, int b) { return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, INT16_MIN, INT16_MAX)); }

// Every sample of a plain sound through f, last first, clamped to 16 bits.
template <typename F> void edit_mapsamples(kq_tsound* sound, F f)
{
    uint8_t* samples = edit_samples(sound);
    for (int i = edit_frames(sound) * edit_channels(sound) - 1; i >= 0; --i)
        sample_set(samples, i, sample_clamp(f(sample_get(samples, i))));
}

// Also converts channels: mono to stereo doubles the sample, stereo to mono averages the pair. A
// `from` outside the source reads as 0 and so writes silence; a `to` outside the destination
// writes nothing.
void edit_copyframe(kq_tsound* destination, int to, kq_tsound* source, int from)
{
    int32_t left = 0;
    int32_t right = 0;
    kq_sound_getsample(source, from, &left, &right);
    kq_sound_setsample(destination, to, left, right);
}

// The sound takes the samples and format of `from`, keeping its own address, name and owner;
// `from` is freed.
void edit_takecontents(kq_tsound* sound, kq_tsound* from)
{
    // The old samples must go before the fields are overwritten, as this is the last use of their
    // address.
    kq_array_freedebug(&sound->size, &sound->buffer, KQ_SOUND_SOURCE, __LINE__);
    sound->frequency = from->frequency;
    sound->stereo = from->stereo;
    sound->size = from->size;
    sound->buffer = from->buffer;
    sound->codectype = from->codectype;
    sound->packedsize = from->packedsize;
    from->size = 0;
    // Ownership of the buffer has moved to the sound; were it left here, freeing `from` would
    // release the samples the sound now uses.
    from->buffer = nullptr;
    kq_sound_free(from);
}

// Adds tone(sine of the phase) to both channels of every frame; the phase starts at 0 on the last
// frame and grows by the frequency's step toward the first.
template <typename Tone> void edit_tone(kq_tsound* sound, int frequency, Tone tone)
{
    if (!edit_plain(sound)) return;
    // Angle units per frame: 441 Hz in a 44100 Hz sound gives 8192 x 441 / 44100 = 81.92, a full
    // turn every 100 frames. A rate of 0 would divide by zero, so the phase then stays at 0.
    const float step =
        sound->frequency == 0 ? 0.0f : EDIT_TURN * static_cast<float>(frequency) / static_cast<float>(sound->frequency);
    float phase = 0.0f;
    for (int frame = edit_frames(sound) - 1; frame >= 0; --frame) {
        const int added = tone(kq_eng3d_getfsin(kq_float_toint(phase)));
        int32_t left = 0;
        int32_t right = 0;
        kq_sound_getsample(sound, frame, &left, &right);
        kq_sound_setsample(sound, frame, edit_sum(left, added), edit_sum(right, added));
        phase += step;
    }
}

// One channel filtered in place, frame by frame: the frames before the one filtered are already
// filtered; frames outside the sound read as 0.
template <size_t N> void edit_filterchannel(kq_tsound* sound, int channel, const int (&kernel)[N])
{
    // Frames on either side of the centre: 2 for the five weights, 4 for the nine.
    constexpr int reach = static_cast<int>(N / 2);
    const int frames = edit_frames(sound);
    const int channels = edit_channels(sound);
    uint8_t* samples = edit_samples(sound);
    for (int frame = 0; frame < frames; ++frame) {
        int sum = 0;
        for (int k = 0; k < static_cast<int>(N); ++k) {
            const int at = frame + k - reach;
            // Weights that fall outside are dropped without rescaling, so the ends fade: with
            // edit_smooth a constant 1600 becomes (8 + 3 + 1) x 1600 / 16 = 1200 at frame 0, and
            // frame 1 then uses that 1200 and gets 1425.
            if (at >= 0 && at < frames) sum += kernel[k] * sample_get(samples, at * channels + channel);
        }
        // No clamp is needed: positive weights summing to at most 16 keep the shifted sum within
        // the range of its samples.
        sample_set(samples, frame * channels + channel, static_cast<int16_t>(sum >> EDIT_FILTERSHIFT));
    }
}

template <size_t N> void edit_filter(kq_tsound* sound, const int (&kernel)[N])
{
    if (!edit_plain(sound)) return;
    for (int channel = 0; channel < edit_channels(sound); ++channel) edit_filterchannel(sound, channel, kernel);
}

bool edit_issilent(const kq_tsound* sound, int frame)
{
    const uint8_t* samples = edit_samples(sound);
    for (int channel = 0; channel < edit_channels(sound); ++channel)
        if (std::abs(sample_get(samples, frame * edit_channels(sound) + channel)) > EDIT_SILENCE) return false;
    return true;
}

// Removes count frames from the frame on (nothing when they would reach past the end).
void edit_deleteframes(kq_tsound* sound, int frame, int count)
{
    // Worked out in 64 bits because a large count times 4 bytes can pass the int range.
    const int64_t bytes = int64_t{count} * edit_framebytes(sound);
    if (bytes > INT32_MAX) return;
    kq_array_deleteblockdebug(&sound->size, &sound->buffer, 1, frame * edit_framebytes(sound), static_cast<int>(bytes),
                              KQ_SOUND_SOURCE, __LINE__);
    // In plain form the packed size equals the size, so it has to follow each change of length.
    sound->packedsize = sound->size;
}

} // namespace

// A null sound or a frame outside it yields 0 on both sides, which callers use to read past an end
// as silence. The sound is made plain first, so even reading can change how it is stored.
void kq_sound_getsample(kq_tsound* sound, int frame, int32_t* left, int32_t* right)
{
    *left = 0;
    *right = 0;
    if (!edit_plain(sound) || frame < 0 || frame >= edit_frames(sound)) return;
    const uint8_t* samples = edit_samples(sound);
    // Index of the frame's first sample: stereo frame 5 starts at sample 10, with its right side
    // at 11.
    const int at = frame * edit_channels(sound);
    *left = sample_get(samples, at);
    *right = sound->stereo ? sample_get(samples, at + 1) : *left;
}

void kq_sound_setsample(kq_tsound* sound, int frame, int left, int right)
{
    if (!edit_plain(sound) || frame < 0 || frame >= edit_frames(sound)) return;
    uint8_t* samples = edit_samples(sound);
    const int16_t l = sample_clamp(left);
    const int16_t r = sample_clamp(right);
    if (sound->stereo) {
        sample_set(samples, 2 * frame, l);
        sample_set(samples, 2 * frame + 1, r);
    } else {
        // The two sides are clamped before they are averaged, and the shift rounds down: 100 and
        // 201 give 150.
        sample_set(samples, frame, static_cast<int16_t>((l + r) >> 1));
    }
}

void kq_sound_convert(kq_tsound* sound, int frequency, int stereo)
{
    if (!sound) return;
    frequency = std::max(frequency, 1);
    stereo = std::clamp(stereo, 0, 1);
    // Returns before the sound is made plain, so a sound already in the wanted format keeps its
    // codec.
    if (frequency == sound->frequency && stereo == sound->stereo) return;
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
    // A stored rate of 0 counts as 1, which keeps it out of the divisions below.
    const int old = std::max(sound->frequency, 1);
    const int frames = kq_float_toint(static_cast<float>(edit_frames(sound)) * static_cast<float>(frequency) /
                                      static_cast<float>(old));
    kq_tsound* converted = kq_sound_create(sound->name, frequency, stereo, frames);
    const int count = kq_sound_getnbsample(converted);
    // Same rate, so just the channels change, or a stored rate of 0 becomes 1: frames map one to
    // one.
    if (frequency == old) {
        for (int frame = 0; frame < count; ++frame) edit_copyframe(converted, frame, sound, frame);
    } else {
        // Lowering the rate keeps each nearest lower frame: the sound loses its high tones first.
        if (frequency < old) kq_sound_smooth(sound);
        // A rate cut to half or less gets a second pass: 44100 to 22050 is smoothed twice, 44100
        // to 32000 once. The smoothing alters the source itself, whose samples are replaced at the
        // end anyway.
        if (frequency < old && old / 2 >= frequency) kq_sound_smooth(sound);
        // Source frames per new frame: 44100 to 22050 gives 2, so frames 0, 2, 4 and so on are
        // taken.
        const float step = static_cast<float>(old) / static_cast<float>(frequency);
        float position = 0.0f;
        for (int frame = 0; frame < count; ++frame) {
            edit_copyframe(converted, frame, sound, kq_float_toint(position));
            position += step;
        }
    }
    // Callers keep their pointer: the new samples move into the old sound and the temporary one is
    // freed.
    edit_takecontents(sound, converted);
}

void kq_sound_generatesinus(kq_tsound* sound, int frequency, int amplitude)
{
    edit_tone(sound, frequency, [amplitude](float sine) { return kq_float_toint(static_cast<float>(amplitude) * sine); });
}

void kq_sound_generatesquare(kq_tsound* sound, int frequency, int amplitude)
{
    // A sine of 0 counts with the positive half and gives -amplitude, so the wave has two levels
    // and no zero between them.
    edit_tone(sound, frequency, [amplitude](float sine) { return sine < 0.0f ? amplitude : -amplitude; });
}

void kq_sound_copysound(kq_tsound* destination, int frame, kq_tsound* source)
{
    if (!edit_plain(destination) || !edit_plain(source)) return;
    // Only the source frames that land inside the destination.
    const int64_t first = std::max<int64_t>(0, -int64_t{frame});
    // With frame -10, a source of 100 frames and a destination of 50, first is 10 and last is
    // min(100, 60) = 60: source frames 10 to 59 land on 0 to 49. Rates are not matched; frames are
    // copied one for one.
    const int64_t last = std::min<int64_t>(edit_frames(source), int64_t{edit_frames(destination)} - frame);
    for (int64_t i = first; i < last; ++i)
        edit_copyframe(destination, static_cast<int>(frame + i), source, static_cast<int>(i));
}

// The destination keeps its length: a longer source is cut off, and past the end of a shorter one
// 0 is added. Sums beyond 16 bits are held at the limit instead of wrapping round.
void kq_sound_mixsound(kq_tsound* destination, kq_tsound* source)
{
    if (!edit_plain(destination) || !edit_plain(source)) return;
    for (int frame = edit_frames(destination) - 1; frame >= 0; --frame) {
        int32_t left = 0;
        int32_t right = 0;
        int32_t addleft = 0;
        int32_t addright = 0;
        kq_sound_getsample(destination, frame, &left, &right);
        kq_sound_getsample(source, frame, &addleft, &addright);
        kq_sound_setsample(destination, frame, edit_sum(left, addleft), edit_sum(right, addright));
    }
}

void kq_sound_normalize(kq_tsound* sound, int level)
{
    if (!edit_plain(sound)) return;
    // Levels above 32767 are allowed and push the loudest samples into the clamp of
    // edit_mapsamples.
    level = std::clamp(level, 0, EDIT_LEVELMAX);
    const uint8_t* samples = edit_samples(sound);
    int peak = 0;
    for (int i = edit_frames(sound) * edit_channels(sound) - 1; i >= 0; --i)
        peak = std::max(peak, std::abs(static_cast<int>(sample_get(samples, i))));
    // A silent sound has no peak to scale from and stays silent.
    if (peak == 0) return;
    // With a peak of 8000 and a level of 32000, a sample of 2000 becomes 8000. Multiplying before
    // dividing keeps the precision of the integer ratio.
    edit_mapsamples(sound, [level, peak](int sample) { return sample * level / peak; });
}

void kq_sound_smooth(kq_tsound* sound) { edit_filter(sound, edit_smooth); }
void kq_sound_smoothmore(kq_tsound* sound) { edit_filter(sound, edit_smoothmore); }

void kq_sound_removesilence(kq_tsound* sound)
{
    if (!edit_plain(sound)) return;
    const int frames = edit_frames(sound);
    int leading = 0;
    while (leading < frames && edit_issilent(sound, leading)) ++leading;
    // Bounded by the frames left after the leading run, so the two runs cannot overlap. Silence
    // between louder frames is kept.
    int trailing = 0;
    while (trailing < frames - leading && edit_issilent(sound, frames - 1 - trailing)) ++trailing;
    if (leading == frames) {
        edit_deleteframes(sound, 0, frames);
        return;
    }
    // The end goes first, since removing the start would shift the frame numbers: of 100 frames
    // with 10 silent leading and 20 trailing, 80 to 99 go, then 0 to 9, leaving 70.
    if (trailing > 0) edit_deleteframes(sound, frames - trailing, trailing);
    if (leading > 0) edit_deleteframes(sound, 0, leading);
}

void kq_sound_insertsample(kq_tsound* sound, int count, int frame)
{
    // A frame equal to the frame count is accepted and inserts at the end.
    if (!edit_plain(sound) || count <= 0 || frame < 0 || frame > edit_frames(sound)) return;
    const int64_t bytes = int64_t{count} * edit_framebytes(sound);
    if (bytes > INT32_MAX) return;
    kq_array_insertblockdebug(&sound->size, &sound->buffer, 1, frame * edit_framebytes(sound), static_cast<int>(bytes),
                              KQ_SOUND_SOURCE, __LINE__);
    sound->packedsize = sound->size;
}

void kq_sound_deletesample(kq_tsound* sound, int count, int frame)
{
    if (!edit_plain(sound) || count <= 0 || frame < 0 || frame > edit_frames(sound)) return;
    // The helper takes the frame before the count, the reverse of this function's order.
    edit_deleteframes(sound, frame, count);
}

void kq_sound_clear(kq_tsound* sound)
{
    if (!edit_plain(sound) || !sound->buffer) return;
    // Zero is the middle of signed 16-bit samples, so the sound turns silent while its length and
    // format stay.
    std::memset(sound->buffer, 0, static_cast<size_t>(sound->size));
}

void kq_sound_appendsound(kq_tsound* sound, kq_tsound* other, int position)
{
    if (!edit_plain(sound) || !edit_plain(other)) return;
    // The position counts bytes, unlike the frames used elsewhere here: frame 10 of a stereo sound
    // is position 40. The other sound's bytes go in unconverted, so both need the same rate and
    // channels.
    if (position < 0 || position > sound->size || !other->buffer || other->size <= 0) return;
    kq_array_insertarraydebug(&sound->size, &sound->buffer, 1, position, other->size, other->buffer, KQ_SOUND_SOURCE,
                              __LINE__);
    sound->packedsize = sound->size;
}

void kq_sound_changevolume(kq_tsound* sound, float factor)
{
    if (!edit_plain(sound)) return;
    // Results beyond 16 bits are clamped: 30000 at a factor of 1.5 gives 32767, not 45000. A later
    // lower factor does not bring the cut peaks back.
    edit_mapsamples(sound, [factor](int sample) { return kq_float_toint(static_cast<float>(sample) * factor); });
}
