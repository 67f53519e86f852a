#include "engine/sound/kq_soundmixer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_virtualmem.h"
#include "engine/kernel/kq_driver.h"

kq_tsoundmixer ptr_tsoundmixer;

namespace {

constexpr char MIXER_SOURCE[] = "kq_soundmixer";
constexpr int MIXER_VOLUMEMAX = 255;
constexpr int MIXER_PANNINGMAX = 255;
// A buffer frame: a 32-bit left and a 32-bit right accumulator.
constexpr int MIXER_FRAMEBYTES = 8;
// The sub-allocator keeps at most this many blocks.
constexpr int MIXER_NBBLOCK = 16;
// Rate conversion steps through the source in 8.8 fixed point; a step of more than 65536 frames
// an output frame means nothing and could overflow.
constexpr int MIXER_FRACTIONBITS = 8;
constexpr int64_t MIXER_MAXSTEP = int64_t{1} << 24;

constexpr int VOICE_RUNNING = KQ_SOUNDMIXER_ALLOCATED | KQ_SOUNDMIXER_PLAYING;
constexpr int VOICE_PLAYFLAGS = KQ_SOUNDMIXER_PLAYING | KQ_SOUNDMIXER_PAUSED | KQ_SOUNDMIXER_LOOP | KQ_SOUNDMIXER_ENDED;

// The voice when the mixer is installed, the number names a voice and it has every flag asked.
kq_tsoundmixervoice* mixer_voice(int voice, int flags)
{
    if (!ptr_tsoundmixer.installed || voice < 0 || voice >= KQ_SOUNDMIXER_NBVOICE) return nullptr;
    kq_tsoundmixervoice* record = &ptr_tsoundmixer.voice[voice];
    return (record->flags & flags) == flags ? record : nullptr;
}

int voice_framebytes(const kq_tsoundmixervoice& voice) { return 2 * (1 + voice.stereo); }
int voice_nbframe(const kq_tsoundmixervoice& voice) { return voice.size / voice_framebytes(voice); }

// A byte position within the samples: 0 to size - 1, and for stereo on a whole frame that the
// samples hold entirely.
int voice_position(const kq_tsoundmixervoice& voice, int position)
{
    position = std::clamp(position, 0, voice.size - 1);
    if (voice.stereo) position = std::min(position & ~3, (voice_nbframe(voice) - 1) * 4);
    return position;
}

void voice_setlevels(kq_tsoundmixervoice& voice, int rate, int volume, int panning)
{
    voice.rate = std::max(rate, 0);
    voice.volume = std::clamp(volume, 0, MIXER_VOLUMEMAX);
    voice.panning = std::clamp(panning, -MIXER_PANNINGMAX, MIXER_PANNINGMAX);
}

struct tgains {
    int left;
    int right;
};

// Panning to one side lowers the other side's gain.
tgains voice_gains(const kq_tsoundmixervoice& voice)
{
    const int v = voice.volume;
    const int p = voice.panning;
    if (p > 0) return {v * (MIXER_PANNINGMAX - p) / MIXER_PANNINGMAX, v};
    if (p < 0) return {v, v * (MIXER_PANNINGMAX + p) / MIXER_PANNINGMAX};
    return {v, v};
}

// The voice's step through its frames, 8.8 frames an output frame: never so small that the voice
// would not move on within one buffer of `frames`.
int voice_step(const kq_tsoundmixervoice& voice, int frames)
{
    const int64_t step = int64_t{voice.rate} * (1 << MIXER_FRACTIONBITS) / ptr_tsoundmixer.outputrate;
    const int64_t least = ((1 << MIXER_FRACTIONBITS) + frames - 1) / frames;
    return static_cast<int>(std::clamp(step, least, MIXER_MAXSTEP));
}

int16_t voice_sample(const uint8_t* samples, int index)
{
    int16_t sample;
    std::memcpy(&sample, samples + 2 * index, 2);
    return sample;
}

template <bool Scaled> int mixer_scale(int sample, int gain)
{
    if constexpr (Scaled)
        return (gain * sample) >> 8;
    else
        return sample;
}

// Adds the voice to `frames` buffer frames from its mix position. Without conversion the source
// moves a frame an output frame and runs up to its end are added at once; with conversion it moves
// by the whole part of a fraction that starts at 0 each update (the nearest lower frame).
template <bool Stereo, bool Scaled, bool Converted>
void mixer_mixvoice(kq_tsoundmixervoice& voice, int32_t* out, int frames, int step, tgains gains)
{
    const int nbframe = voice_nbframe(voice);
    const uint8_t* samples = voice.samples;
    int index = voice.mixposition / voice_framebytes(voice);
    int fraction = 0;
    for (int frame = 0; frame < frames;) {
        const int run = Converted ? 1 : std::min(frames - frame, nbframe - index);
        for (int k = 0; k < run; ++k, ++frame) {
            const int left = voice_sample(samples, Stereo ? 2 * index : index);
            const int right = Stereo ? voice_sample(samples, 2 * index + 1) : left;
            out[2 * frame] += mixer_scale<Scaled>(left, gains.left);
            out[2 * frame + 1] += mixer_scale<Scaled>(right, gains.right);
            if constexpr (Converted) {
                fraction += step;
                index += fraction >> MIXER_FRACTIONBITS;
                fraction &= (1 << MIXER_FRACTIONBITS) - 1;
            } else {
                ++index;
            }
        }
        if (index < nbframe) continue;
        voice.flags |= KQ_SOUNDMIXER_ENDED;
        if (voice.flags & KQ_SOUNDMIXER_LOOP) {
            index %= nbframe;
        } else {
            voice.flags &= ~(KQ_SOUNDMIXER_PLAYING | KQ_SOUNDMIXER_PAUSED);
            index = 0;
            break;
        }
    }
    voice.mixposition = index * voice_framebytes(voice);
}

using tmixfunction = void (*)(kq_tsoundmixervoice&, int32_t*, int, int, tgains);

// One loop for each kind of voice: [stereo][scaled][converted].
constexpr tmixfunction mixer_mixfunction[2][2][2] = {
    {{mixer_mixvoice<false, false, false>, mixer_mixvoice<false, false, true>},
     {mixer_mixvoice<false, true, false>, mixer_mixvoice<false, true, true>}},
    {{mixer_mixvoice<true, false, false>, mixer_mixvoice<true, false, true>},
     {mixer_mixvoice<true, true, false>, mixer_mixvoice<true, true, true>}},
};

void mixer_mix(kq_tsoundmixervoice& voice, int frames)
{
    const bool scaled = voice.volume != MIXER_VOLUMEMAX || voice.panning != 0;
    const bool converted = voice.rate != ptr_tsoundmixer.outputrate;
    const int step = converted ? voice_step(voice, frames) : 0;
    mixer_mixfunction[voice.stereo][scaled][converted](voice, ptr_tsoundmixer.buffer, frames, step, voice_gains(voice));
}

// Accumulators are scaled down by the most voices ever mixed at once, not by this update's count,
// so that the level does not jump as voices come and go.
int mixer_shift(int peak)
{
    if (peak == 0) return 0;
    if (peak <= 4) return 2;
    if (peak <= 8) return 3;
    return 4;
}

} // namespace

void* kq_soundmixer_init(int channels, int buffersize, int outputrate, int memorysize)
{
    kq_tsoundmixer& mixer = ptr_tsoundmixer;
    if (mixer.installed) return nullptr;
    mixer = kq_tsoundmixer{};
    // An output rate below 1 would divide by zero, a negative memory size ask for gigabytes.
    if (buffersize < KQ_SOUNDMIXER_MINBUFFERSIZE || buffersize % 4 != 0 || channels < 1 || channels > 2 ||
        outputrate < 1 || memorysize < 0)
        return nullptr;
    mixer.memorysize = memorysize;
    mixer.memory = memorysize > 0 ? kq_mem_allocdebug(memorysize, MIXER_SOURCE, __LINE__) : nullptr;
    mixer.memoryheap = kq_virtualmem_new(mixer.memory, memorysize, MIXER_NBBLOCK);
    mixer.channels = channels;
    mixer.outputrate = outputrate;
    mixer.buffersize = buffersize;
    mixer.buffer = static_cast<int32_t*>(kq_mem_clearallocdebug(buffersize, MIXER_SOURCE, __LINE__));
    mixer.installed = 1;
    return mixer.buffer;
}

int kq_soundmixer_reset()
{
    kq_tsoundmixer& mixer = ptr_tsoundmixer;
    if (!mixer.installed) return 0;
    mixer.installed = 0;
    kq_virtualmem_free(mixer.memoryheap);
    kq_mem_deallocdebug(mixer.memory, MIXER_SOURCE, __LINE__);
    kq_mem_deallocdebug(mixer.buffer, MIXER_SOURCE, __LINE__);
    mixer.memoryheap = nullptr;
    mixer.memory = nullptr;
    mixer.buffer = nullptr;
    return 0;
}

int kq_soundmixer_update()
{
    kq_tsoundmixer& mixer = ptr_tsoundmixer;
    if (!mixer.installed) return 0;
    std::memset(mixer.buffer, 0, static_cast<size_t>(mixer.buffersize));
    const int frames = mixer.buffersize / MIXER_FRAMEBYTES;
    int mixed = 0;
    for (kq_tsoundmixervoice& voice : mixer.voice) {
        if ((voice.flags & (VOICE_RUNNING | KQ_SOUNDMIXER_PAUSED)) != VOICE_RUNNING) continue;
        voice.estimate = std::max(voice.estimate, voice.mixposition);
        mixer_mix(voice, frames);
        ++mixed;
    }
    mixer.peakvoices = std::max(mixer.peakvoices, mixed);
    const int shift = mixer_shift(mixer.peakvoices);
    for (int i = 0; i < mixer.buffersize / 4; ++i) mixer.buffer[i] >>= shift;
    return 0;
}

int kq_soundmixer_updateestimation()
{
    kq_tsoundmixer& mixer = ptr_tsoundmixer;
    if (!mixer.installed) return 0;
    const int64_t milliseconds = kq_driver_gettimer();
    for (kq_tsoundmixervoice& voice : mixer.voice) {
        if ((voice.flags & (VOICE_RUNNING | KQ_SOUNDMIXER_PAUSED)) != VOICE_RUNNING) continue;
        const int64_t estimate = voice.estimate + voice.rate * milliseconds / 1000;
        voice.estimate = static_cast<int32_t>(estimate % voice.size);
    }
    return 0;
}

void* kq_soundmixer_allocvoice(int voice, int stereo, int size)
{
    kq_tsoundmixervoice* record = mixer_voice(voice, 0);
    if (!record || record->flags & KQ_SOUNDMIXER_ALLOCATED || stereo < 0 || stereo > 1 || size < 4 || size % 2 != 0)
        return nullptr;
    *record = kq_tsoundmixervoice{};
    record->samples = static_cast<uint8_t*>(
        kq_virtualmem_allocdebug(ptr_tsoundmixer.memoryheap, &record->memoryblock, size, MIXER_SOURCE, __LINE__));
    if (!record->samples) return nullptr;
    record->flags = KQ_SOUNDMIXER_ALLOCATED;
    record->stereo = stereo;
    record->size = size;
    return record->samples;
}

int kq_soundmixer_freevoice(int voice)
{
    kq_tsoundmixervoice* record = mixer_voice(voice, KQ_SOUNDMIXER_ALLOCATED);
    if (!record) return 0;
    kq_virtualmem_deallocdebug(ptr_tsoundmixer.memoryheap, record->memoryblock, MIXER_SOURCE, __LINE__);
    *record = kq_tsoundmixervoice{};
    return 0;
}

int kq_soundmixer_findfreevoice()
{
    for (int voice = 0; voice < KQ_SOUNDMIXER_NBVOICE; ++voice)
        if (mixer_voice(voice, 0) && !(ptr_tsoundmixer.voice[voice].flags & KQ_SOUNDMIXER_ALLOCATED)) return voice;
    return -1;
}

int kq_soundmixer_playvoice(int voice, int start, int rate, int volume, int panning, int flags)
{
    kq_tsoundmixervoice* record = mixer_voice(voice, KQ_SOUNDMIXER_ALLOCATED);
    if (!record || record->flags & KQ_SOUNDMIXER_PLAYING) return 0;
    record->flags &= ~VOICE_PLAYFLAGS;
    record->flags |= KQ_SOUNDMIXER_PLAYING | (flags & KQ_SOUNDMIXER_LOOP);
    record->mixposition = voice_position(*record, start);
    record->estimate = record->mixposition;
    voice_setlevels(*record, rate, volume, panning);
    return 0;
}

int kq_soundmixer_stopvoice(int voice)
{
    if (kq_tsoundmixervoice* record = mixer_voice(voice, VOICE_RUNNING)) record->flags &= ~VOICE_PLAYFLAGS;
    return 0;
}

int kq_soundmixer_pausevoice(int voice)
{
    if (kq_tsoundmixervoice* record = mixer_voice(voice, VOICE_RUNNING)) record->flags |= KQ_SOUNDMIXER_PAUSED;
    return 0;
}

int kq_soundmixer_resumevoice(int voice)
{
    if (kq_tsoundmixervoice* record = mixer_voice(voice, VOICE_RUNNING)) record->flags &= ~KQ_SOUNDMIXER_PAUSED;
    return 0;
}

int kq_soundmixer_getvoicestate(int voice, int32_t* mixposition, int32_t* estimate, int32_t* rate, int32_t* volume,
                                int32_t* panning, int32_t* flags)
{
    const kq_tsoundmixervoice none = {};
    const kq_tsoundmixervoice* record = mixer_voice(voice, KQ_SOUNDMIXER_ALLOCATED);
    if (!record) record = &none;
    *mixposition = record->mixposition;
    *estimate = record->estimate;
    *rate = record->rate;
    *volume = record->volume;
    *panning = record->panning;
    *flags = record->flags;
    return 0;
}

// A mix position outside the samples moves the estimate with it.
int kq_soundmixer_changevoicestate(int voice, int mixposition, int estimate, int rate, int volume, int panning,
                                   int flags)
{
    kq_tsoundmixervoice* record = mixer_voice(voice, VOICE_RUNNING);
    if (!record) return 0;
    record->flags &= ~(KQ_SOUNDMIXER_LOOP | KQ_SOUNDMIXER_ENDED);
    record->flags |= flags & KQ_SOUNDMIXER_LOOP;
    record->mixposition = voice_position(*record, mixposition);
    const bool outside = mixposition < 0 || mixposition >= record->size;
    record->estimate = outside ? record->mixposition : estimate;
    voice_setlevels(*record, rate, volume, panning);
    return 0;
}
