// Sounds: one record per sound, a name, a sampling frequency, a stereo flag and signed 16-bit
// samples, held plain or packed by one of the sound codecs.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

constexpr int KQ_SOUND_NAMESIZE = 512;
// Codec type of a record whose buffer holds the samples themselves.
constexpr int32_t KQ_SOUND_PLAIN = 0;

struct kq_tsound {
    char name[KQ_SOUND_NAMESIZE];
    void* parentclass;
    kq_tparenthook deleter;
    int32_t frequency; // Hz
    int32_t stereo;    // 0 mono, 1 stereo
    int32_t size;      // bytes of the plain samples: frames x 2 x (1 + stereo)
    // Plain: the samples in the processor's byte order, left then right for stereo, a counted
    // array of `size` byte cells. Packed: the codec's packed stream of `packedsize` bytes.
    void* buffer;
    int32_t codectype;  // KQ_SOUND_PLAIN or a codec 1 to 5
    int32_t packedsize; // equal to size while plain
};

// A cleared record: frequency at least 1, stereo 0 or 1, and for a count above 0 a zeroed plain
// buffer of that many frames.
kq_tsound* kq_sound_create(const char* name, int frequency, int stereo, int count);
// Frees the buffer, tells the owner through its deleter, frees the record; null is ignored.
void kq_sound_free(kq_tsound* sound);

// Fields of a sound, 0 or null for a null sound.
int kq_sound_getsize(const kq_tsound* sound);
void* kq_sound_getbuffer(const kq_tsound* sound);
int kq_sound_getfreq(const kq_tsound* sound);
int kq_sound_getstereo(const kq_tsound* sound);
// Frames of the sound: size >> (stereo + 1).
int kq_sound_getnbsample(const kq_tsound* sound);
