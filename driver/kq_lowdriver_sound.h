// The low driver's sound voices: 16 voices on the platform's sound library. A voice plays a copy
// of a sound's plain 16-bit samples (mono, or interleaved left and right), so the sound may be
// freed once it has started. Fire-and-forget voices are freed when they end; held voices (kept or
// looping) stay until they are stopped.
#pragma once

#include <cstdint>

struct kq_tsound;
struct AXVPB;

constexpr int KQ_LOWDRIVER_NBSOUNDVOICE = 16;

// Bits of a voice's status; the play flags are the bits 2, 4 and 8.
enum : int {
    KQ_SOUNDVOICE_USED = 1,
    KQ_SOUNDVOICE_KEEP = 2,       // keep the voice when it ends and return its number
    KQ_SOUNDVOICE_LOOP = 4,       // loop (the voice is kept too)
    KQ_SOUNDVOICE_NOTAKEOVER = 8, // never take this voice over for another sound
    KQ_SOUNDVOICE_PAUSED = 16,
};

struct kq_tsoundvoice {
    int tsoundvoice_status;    // 0 free, else KQ_SOUNDVOICE_USED, the play flags, KQ_SOUNDVOICE_PAUSED
    int tsoundvoice_frequency; // the sound's sample rate
    int tsoundvoice_stereo;    // the sound's frames hold a left and a right sample
    int tsoundvoice_volume;    // 0 to 255
    int tsoundvoice_pitch;     // 0 to 8192, 256 the sound's own speed
    int tsoundvoice_panning;   // -255 to 255, 0 on a mono console
    int tsoundvoice_size;      // bytes of sound data
    void* tsoundvoice_buffer;  // the copy the platform voice reads
    AXVPB* tsoundvoice_userpointer;
};

// The voices' operations are the driver's shared sound operations (driver/kq_lowdriver.h).
