// Steps of the sound module shared between its codec and file halves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/sound/kq_sound.h"

// The source name of the module's allocations.
constexpr char KQ_SOUND_SOURCE[] = "kq_sound";

// Stored before this version, codec streams were packed with compression method 2.
constexpr int KQ_SOUND_VERSIONMETHOD5 = 5201;

// Makes a packed sound plain: its stream unpacks with the method to `unpacked` bytes, which are
// decoded into a new sample array; a stream that does not unpack leaves the samples silent.
void kq_sound_decodepacked(kq_tsound* sound, int method, int unpacked);
// Whether the packed stream of a sound stored at that version can describe all of its samples:
// a damaged size must not make a reader allocate more than the stream could fill.
bool kq_sound_packedfits(const kq_tsound* sound, int version);

// Samples by index in a plain buffer, which holds them in the processor's byte order.
inline int16_t sample_clamp(int value) { return static_cast<int16_t>(std::clamp(value, INT16_MIN, INT16_MAX)); }

inline int16_t sample_get(const uint8_t* samples, int index)
{
    int16_t sample;
    std::memcpy(&sample, samples + 2 * index, 2);
    return sample;
}

inline void sample_set(uint8_t* samples, int index, int16_t sample) { std::memcpy(samples + 2 * index, &sample, 2); }

// Every 16-bit sample of size bytes between little-endian and the processor's order.
void kq_sound_swapsamples(void* samples, int size);

// A volume handed on to the driver: scaled by the global volume, 256 being unity.
int kq_sound_scalevolume(int volume);
// Ends the streamed music without asking the driver: file closed, buffer and description freed.
void kq_sound_releasemusic();
