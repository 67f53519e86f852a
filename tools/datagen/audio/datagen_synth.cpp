/*
 * Computes sound one sample at a time from arithmetic on floats. The sine and the power of two are
 * the base: note frequencies, the sine oscillator and the filter coefficients come from them.
 * Noise, filter and delay carry state from call to call, so their samples must be run in order.
 */
#include "tools/datagen/audio/datagen_synth.h"

#include <algorithm>
#include <cmath>

float datagen_synth_sine(float cycles)
{
    float x = cycles - std::floor(cycles + 0.5f);  // -0.5..0.5
    // Folds the outer quarters inwards, where the series is accurate: 0.4 cycles becomes 0.1,
    // which has the same sine.
    if (x > 0.25f) x = 0.5f - x;
    else if (x < -0.25f) x = -0.5f - x;
    const float t = x * (2.0f * DATAGEN_PI);
    const float t2 = t * t;
    // Taylor series to t^11: below 1e-7 on the quarter wave.
    float p = -1.0f / 39916800.0f;
    p = p * t2 + 1.0f / 362880.0f;
    p = p * t2 - 1.0f / 5040.0f;
    p = p * t2 + 1.0f / 120.0f;
    p = p * t2 - 1.0f / 6.0f;
    p = p * t2 + 1.0f;
    return p * t;
}

float datagen_synth_exp2(float x)
{
    // Splits off the whole power, which ldexp applies exactly: -1.5 gives -2 and 0.5, so 1.414 / 4
    // = 0.354.
    const float whole = std::floor(x);
    const float f = (x - whole) * 0.69314718f;  // e^f for f in [0, ln 2)
    float p = 1.0f / 40320.0f;
    p = p * f + 1.0f / 5040.0f;
    p = p * f + 1.0f / 720.0f;
    p = p * f + 1.0f / 120.0f;
    p = p * f + 1.0f / 24.0f;
    p = p * f + 1.0f / 6.0f;
    p = p * f + 0.5f;
    p = p * f + 1.0f;
    p = p * f + 1.0f;
    return std::ldexp(p, static_cast<int>(whole));
}

float datagen_synth_notefrequency(float note)
{
    return 440.0f * datagen_synth_exp2((note - 69.0f) / 12.0f);
}

float datagen_synth_wave(datagen_twave wave, float phase)
{
    switch (wave) {
    case DATAGEN_SINE: return datagen_synth_sine(phase);
    case DATAGEN_TRIANGLE: return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case DATAGEN_SAW: return 2.0f * phase - 1.0f;
    case DATAGEN_SQUARE: return phase < 0.5f ? 1.0f : -1.0f;
    }
    return 0.0f;
}

float datagen_tnoise::next()
{
    // A state of 0 would stay 0 through these shifts, which is why the constructor replaces that
    // seed.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
}

float datagen_tadsr::at(float time, float length) const
{
    if (time < 0.0f || time >= length) return 0.0f;
    float level;
    if (time < attack) level = time / attack;
    else if (time < attack + decay) level = 1.0f - (1.0f - sustain) * (time - attack) / decay;
    else level = sustain;
    const float left = length - time;
    // Scales whatever level was reached, so a note shorter than its attack and decay still fades
    // out. A release of 0 never gets here, so nothing divides by zero.
    if (left < release) level *= left / release;
    return level;
}

void datagen_tbiquad::set(datagen_tfilter kind, float frequency, float q, float rate)
{
    const float w = std::clamp(frequency, 10.0f, rate * 0.45f) / rate;  // cycles a sample
    // The cosine is the sine a quarter cycle ahead.
    const float cosw = datagen_synth_sine(w + 0.25f);
    const float alpha = datagen_synth_sine(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    switch (kind) {
    case DATAGEN_LOWPASS:
        b0 = (1.0f - cosw) * 0.5f / a0;
        b1 = (1.0f - cosw) / a0;
        b2 = b0;
        break;
    case DATAGEN_HIGHPASS:
        b0 = (1.0f + cosw) * 0.5f / a0;
        b1 = -(1.0f + cosw) / a0;
        b2 = b0;
        break;
    case DATAGEN_BANDPASS:
        b0 = alpha / a0;
        b1 = 0.0f;
        b2 = -alpha / a0;
        break;
    }
    a1 = -2.0f * cosw / a0;
    a2 = (1.0f - alpha) / a0;
}

float datagen_tbiquad::run(float x)
{
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

float datagen_tdelay::run(float x)
{
    // Read before the slot is overwritten, so with a line of 3 a sample returns on the third call
    // after its own.
    const float echo = line[at];
    line[at] = x + echo * feedback;
    at = at + 1 == line.size() ? 0 : at + 1;
    return echo;
}
