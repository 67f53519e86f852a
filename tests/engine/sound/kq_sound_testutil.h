// Sounds made and read by the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/sound/kq_sound.h"

// The plain samples of a sound, interleaved.
inline std::vector<int16_t> kq_soundsamples(const kq_tsound* sound)
{
    std::vector<int16_t> samples(static_cast<size_t>(sound->size / 2));
    if (!samples.empty()) std::memcpy(samples.data(), sound->buffer, samples.size() * 2);
    return samples;
}

// A sound holding these interleaved samples.
inline kq_tsound* kq_soundof(const std::vector<int16_t>& samples, int stereo, int frequency = 22050)
{
    kq_tsound* sound = kq_sound_create("test", frequency, stereo, static_cast<int>(samples.size()) / (1 + stereo));
    if (!samples.empty()) std::memcpy(sound->buffer, samples.data(), samples.size() * 2);
    return sound;
}

// Interleaved frames of a sine of that many cycles a frame; the right channel a quarter turn on.
inline std::vector<int16_t> kq_soundtone(int frames, int stereo, double cycles, double amplitude)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        for (int channel = 0; channel <= stereo; ++channel) {
            const double turns = cycles * i + channel * 0.25;
            samples.push_back(static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * turns)));
        }
    }
    return samples;
}
