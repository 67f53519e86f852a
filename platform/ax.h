// AX and AI stand-ins: the sound library's start-up and quit; its voices are in ax_voice.h.
#pragma once

#include <cstdint>

enum AXMode : uint32_t { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1, AX_MODE_DPL2 = 2 };

struct AXHostState {
    bool aiinitialised;
    bool initialised;
    uint32_t voicecount;
    void* memory;
    AXMode mode;
};

void AIInit(void* stack);
void AXInitSpecifyMem(uint32_t voices, void* memory);
void AXSetMode(AXMode mode);
void AXQuit();

const AXHostState& AXHostGetState();
