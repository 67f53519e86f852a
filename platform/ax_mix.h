// Inside the AX stand-in: the voice record and the mixing of one voice.
#pragma once

#include "platform/ax_voice.h"

struct AXVPB {
    bool acquired;
    AXVoiceState state;
    AXVoiceAddr addr;
    AXVoiceMix mix;
    uint16_t volume;
    AXSrcType srctype;
    uint32_t ratio;
    uint64_t position; // frame index with 16 bits of fraction
};

// Mixes `frames` output frames of a running voice into `out` (left, right pairs of accumulators),
// or only moves the voice on when `out` is null. A voice that passes its end loops or stops there.
void axmix_voice(AXVPB& voice, int32_t* out, uint32_t frames);

// The voice table's life, driven by the library's start and quit.
void axvoice_open(uint32_t count);
void axvoice_close();
