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

int kq_lowdriver_soundinit();
int kq_lowdriver_soundreset();
int kq_lowdriver_issoundenabled();
// The voice number for a held voice; -1 for a fire-and-forget voice and on failure.
int kq_lowdriver_soundplay(kq_tsound* sound, int volume, int pitch, int panning, int flags);
int kq_lowdriver_soundstop(int voice);
int kq_lowdriver_soundupdate(int voice, int volume, int pitch, int panning);
int kq_lowdriver_soundpause(int voice);
int kq_lowdriver_soundresume(int voice);
// Once a frame: frees the fire-and-forget voices that have ended.
int kq_lowdriver_soundmixer();
// Bytes of the sound played so far, counted on the clock; paused time does not count.
int kq_lowdriver_soundgetpos(int voice);
// 0 free or finished, 1 playing, 2 paused.
int kq_lowdriver_soundgetstate(int voice);
int kq_lowdriver_soundgetvolume(int voice);
int kq_lowdriver_soundgetpitch(int voice);
int kq_lowdriver_soundgetpanning(int voice);
// No streaming double buffer on the console: -1, and the reset does nothing.
int kq_lowdriver_soundinitdoublebuffer(void* buffer, int frequency, int stereo, int size, int volume, int value);
int kq_lowdriver_soundwritedoublebuffer(void* buffer, int volume, int value);
int kq_lowdriver_soundresetdoublebuffer();
