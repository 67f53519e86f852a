// The synthesiser's parts: oscillators, seeded noise, envelopes, biquad filters and a delay line.
// Everything runs in single precision, one sample after the other in a fixed order, and uses no
// library mathematics (its own sine and powers of two), so that a recipe gives the same samples on
// every host and every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr float DATAGEN_PI = 3.14159265f;

// Waveforms of the oscillators.
enum datagen_twave { DATAGEN_SINE, DATAGEN_TRIANGLE, DATAGEN_SAW, DATAGEN_SQUARE };

// A waveform at a phase in cycles, [0, 1); -1..1.
float datagen_synth_wave(datagen_twave wave, float phase);
// sin(2 pi x) for x in cycles, any value.
float datagen_synth_sine(float cycles);
// 2^x, within a few units of the last place.
float datagen_synth_exp2(float x);
// The frequency of a note number (69 = 440 Hz, 12 a octave).
float datagen_synth_notefrequency(float note);

// White noise in -1..1 from a 32-bit xorshift generator; the seed 0 is replaced.
struct datagen_tnoise {
    uint32_t state;
    explicit datagen_tnoise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float next();
    // 0..1
    float uniform() { return next() * 0.5f + 0.5f; }
};

// Attack to 1, decay to the sustain level, held, then release to 0 in the last `release` seconds
// of the note's length.
struct datagen_tadsr {
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
    float at(float time, float length) const;
};

enum datagen_tfilter { DATAGEN_LOWPASS, DATAGEN_HIGHPASS, DATAGEN_BANDPASS };

// A second-order section (the audio cookbook's forms), direct form I.
struct datagen_tbiquad {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    // Cut-off or centre frequency (kept below the Nyquist frequency), quality, sampling rate.
    void set(datagen_tfilter kind, float frequency, float q, float rate);
    float run(float x);
};

// A feedback delay: each sample comes back `length` samples later scaled by the feedback.
struct datagen_tdelay {
    std::vector<float> line;
    size_t at = 0;
    float feedback = 0.0f;
    datagen_tdelay(size_t length, float feedback_) : line(length ? length : 1, 0.0f), feedback(feedback_) {}
    // The echo due now; x enters the line.
    float run(float x);
};
