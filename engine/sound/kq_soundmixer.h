// The software sound mixer offered to scripts: up to 16 voices of signed 16-bit samples, held in
// the mixer's own sample memory, mixed with volume, panning, rate conversion and looping into one
// buffer of 32-bit left and right accumulators. It does not use the driver's voices.
#pragma once

#include <cstdint>

struct kq_tgel;
struct kq_tvirtualmem;
struct kq_tvirtualmemblock;

constexpr int KQ_SOUNDMIXER_NBVOICE = 16;
// The smallest buffer: 128 frames of a left and a right accumulator.
constexpr int KQ_SOUNDMIXER_MINBUFFERSIZE = 1024;

// Voice flags.
enum {
    KQ_SOUNDMIXER_ALLOCATED = 1,
    KQ_SOUNDMIXER_PLAYING = 2,
    KQ_SOUNDMIXER_PAUSED = 4,
    KQ_SOUNDMIXER_LOOP = 8,
    KQ_SOUNDMIXER_ENDED = 16, // reached the end of its samples at least once
};

struct kq_tsoundmixervoice {
    int32_t flags;
    int32_t mixposition; // byte offset of the next sample to mix; a whole frame for stereo
    int32_t estimate;    // estimated play position in bytes
    int32_t rate;        // Hz
    int32_t panning;     // -255 (left only) .. 255 (right only)
    int32_t volume;      // 0..255
    int32_t stereo;      // interleaved left and right samples
    int32_t size;        // bytes of sample memory, even, at least 4
    kq_tvirtualmemblock* memoryblock;
    uint8_t* samples;
};

struct kq_tsoundmixer {
    int32_t installed;
    int32_t memorysize;
    void* memory;
    kq_tvirtualmem* memoryheap; // sub-allocator of the voices' samples in memory
    kq_tsoundmixervoice voice[KQ_SOUNDMIXER_NBVOICE];
    int32_t channels;
    int32_t outputrate;
    int32_t buffersize;
    int32_t* buffer;     // buffersize / 8 frames of a left and a right accumulator
    int32_t peakvoices;  // the most voices mixed in one update since init
};

extern kq_tsoundmixer ptr_tsoundmixer;

// The buffer, or null when already installed or the settings are invalid.
void* kq_soundmixer_init(int channels, int buffersize, int outputrate, int memorysize);
int kq_soundmixer_reset();
// Mixes one buffer of every playing voice.
int kq_soundmixer_update();
// Advances the estimated play positions by the last frame's time.
int kq_soundmixer_updateestimation();

// The voice's sample memory, or null.
void* kq_soundmixer_allocvoice(int voice, int stereo, int size);
int kq_soundmixer_freevoice(int voice);
int kq_soundmixer_findfreevoice();
int kq_soundmixer_playvoice(int voice, int start, int rate, int volume, int panning, int flags);
int kq_soundmixer_stopvoice(int voice);
int kq_soundmixer_pausevoice(int voice);
int kq_soundmixer_resumevoice(int voice);
int kq_soundmixer_getvoicestate(int voice, int32_t* mixposition, int32_t* estimate, int32_t* rate, int32_t* volume,
                                int32_t* panning, int32_t* flags);
int kq_soundmixer_changevoicestate(int voice, int mixposition, int estimate, int rate, int volume, int panning,
                                   int flags);

// Registers the mixer's script names in a program.
int kq_soundmixer_ginstall(kq_tgel* gel);
