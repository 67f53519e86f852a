// Desktop sound: the sound stand-in's mixed output played through an SDL audio device at the
// stand-in's rate, 16-bit stereo. Once a presented frame the window mixes the output up to the
// present (AXHostMixNow) and it is queued for the device; the queue is held under
// HOSTAUDIO_MAXQUEUE frames, so the sound lags the picture by less than that (what would exceed
// it is dropped: the real clock and the device's clock drift apart slowly).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ax_voice.h"

// 40 ms at the stand-in's rate.
constexpr uint32_t HOSTAUDIO_MAXQUEUE = AX_OUTPUT_RATE / 25;

// Initialises SDL's audio, opens the default device, hands it the stand-in's output and starts it
// playing. False, with SDL's reason in `error`, when no device opens: the program then runs silent.
bool hostaudio_open(std::string& error);
void hostaudio_close();
// Stops or restarts the device's playing; the queue goes on filling up to its bound.
void hostaudio_pause(bool paused);
// The frames waiting in the device's queue.
uint32_t hostaudio_queuedframes();

// How the queue fared since the last hostaudio_takestats: its shortest and longest length seen by
// hostaudio_notequeue (called once a presented frame, before the frame's sound is mixed), the times
// it was found empty (the device ran out and played silence), and the frames dropped at its bound.
struct hostaudio_tstats {
    uint32_t shortest;
    uint32_t longest;
    uint32_t empty;
    uint64_t dropped;
};
void hostaudio_notequeue();
hostaudio_tstats hostaudio_takestats();
