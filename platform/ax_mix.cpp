// Mixing one voice: spans of output frames between the voice's ends, each a tight loop.
#include "platform/ax_mix.h"

#include <algorithm>

namespace {

constexpr int AXMIX_FRACTIONBITS = 16;
constexpr uint32_t AXMIX_FRACTIONMASK = AX_RATIO_UNITY - 1;
constexpr int AXMIX_GAINBITS = 15;
// Interpolation weighs the two frames with the fraction's top 15 bits, so products fit 32 bits.
constexpr int AXMIX_WEIGHTBITS = 15;
// The largest gain, so that a sample times its gain stays within 32 bits.
constexpr uint32_t AXMIX_GAINMAX = 0xFFFF;

uint64_t axmix_atframe(uint32_t frame) { return static_cast<uint64_t>(frame) << AXMIX_FRACTIONBITS; }

// One side's gain: volume times send, 0x8000 being unity.
int32_t axmix_gain(uint16_t volume, uint16_t send)
{
    return static_cast<int32_t>(std::min((static_cast<uint32_t>(volume) * send) >> AXMIX_GAINBITS, AXMIX_GAINMAX));
}

struct taxmixspan {
    const int16_t* samples;
    uint32_t last;  // the voice's end frame
    uint32_t after; // the frame heard after the end one
    int32_t left;   // gains
    int32_t right;
};

// The sample of channel c between frame i and the next one heard, `weight` of the way.
template <int Channels>
int32_t axmix_sample(const taxmixspan& span, uint32_t i, int32_t weight, int c)
{
    const uint32_t next = i < span.last ? i + 1 : span.after;
    const int32_t a = span.samples[static_cast<size_t>(i) * Channels + c];
    const int32_t b = span.samples[static_cast<size_t>(next) * Channels + c];
    return a + (((b - a) * weight) >> AXMIX_WEIGHTBITS);
}

void axmix_add(const taxmixspan& span, int32_t* out, int32_t left, int32_t right)
{
    out[0] += (left * span.left) >> AXMIX_GAINBITS;
    out[1] += (right * span.right) >> AXMIX_GAINBITS;
}

// One frame per output frame: no fraction, nothing to interpolate.
template <int Channels>
void axmix_copyrate(const taxmixspan& span, int32_t* out, uint32_t first, uint32_t frames)
{
    const int16_t* at = span.samples + static_cast<size_t>(first) * Channels;
    for (uint32_t k = 0; k < frames; ++k, at += Channels, out += 2) {
        const int32_t left = at[0];
        const int32_t right = at[Channels - 1];
        axmix_add(span, out, left, right);
    }
}

// Linear interpolation between the two frames around each position.
template <int Channels>
void axmix_convertrate(const taxmixspan& span, int32_t* out, uint64_t position, uint32_t step, uint32_t frames)
{
    for (uint32_t k = 0; k < frames; ++k, position += step, out += 2) {
        const auto i = static_cast<uint32_t>(position >> AXMIX_FRACTIONBITS);
        const auto weight = static_cast<int32_t>((position & AXMIX_FRACTIONMASK) >> (AXMIX_FRACTIONBITS - AXMIX_WEIGHTBITS));
        const int32_t left = axmix_sample<Channels>(span, i, weight, 0);
        const int32_t right = Channels == 2 ? axmix_sample<Channels>(span, i, weight, 1) : left;
        axmix_add(span, out, left, right);
    }
}

template <int Channels>
void axmix_span(const AXVPB& voice, int32_t* out, uint32_t step, uint32_t frames)
{
    const taxmixspan span = {voice.addr.samples, voice.addr.end,
                             voice.addr.loop ? voice.addr.loopstart : voice.addr.end,
                             axmix_gain(voice.volume, voice.mix.left), axmix_gain(voice.volume, voice.mix.right)};
    if (step == AX_RATIO_UNITY && (voice.position & AXMIX_FRACTIONMASK) == 0)
        axmix_copyrate<Channels>(span, out, static_cast<uint32_t>(voice.position >> AXMIX_FRACTIONBITS), frames);
    else
        axmix_convertrate<Channels>(span, out, voice.position, step, frames);
}

// Whether the voice has a frame left to play; past its end it goes back to the loop start or stops.
bool axmix_goeson(AXVPB& voice)
{
    const uint64_t end = axmix_atframe(voice.addr.end) + AX_RATIO_UNITY;
    if (voice.position < end) return true;
    if (!voice.addr.loop) {
        voice.state = AX_VOICE_STOP;
        return false;
    }
    const uint64_t start = axmix_atframe(voice.addr.loopstart);
    voice.position = start + (voice.position - end) % (end - start);
    return true;
}

} // namespace

void axmix_voice(AXVPB& voice, int32_t* out, uint32_t frames)
{
    if (voice.state != AX_VOICE_RUN || !axmix_goeson(voice)) return;
    const uint32_t step = voice.srctype == AX_SRC_NONE ? AX_RATIO_UNITY : voice.ratio;
    const uint64_t end = axmix_atframe(voice.addr.end) + AX_RATIO_UNITY;
    while (frames > 0) {
        // Output frames until the position passes the end frame.
        uint32_t span = frames;
        if (step) span = static_cast<uint32_t>(std::min<uint64_t>(span, (end - voice.position + step - 1) / step));
        if (out) {
            if (voice.addr.format == AX_FORMAT_PCM16_STEREO)
                axmix_span<2>(voice, out, step, span);
            else
                axmix_span<1>(voice, out, step, span);
            out += 2 * static_cast<size_t>(span);
        }
        voice.position += static_cast<uint64_t>(step) * span;
        frames -= span;
        if (!axmix_goeson(voice)) return;
    }
}
