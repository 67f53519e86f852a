// PAD, WPAD and KPAD stand-ins: the remotes' start-up; reading comes with the remote input.
#pragma once

#include <cstdint>

using WPADAlloc = void* (*)(uint32_t size);
using WPADFree = uint8_t (*)(void* block);

struct PADHostState {
    bool padinitialised;
    bool motorenabled;
    WPADAlloc wpadalloc;
    WPADFree wpadfree;
    bool kpadinitialised;
    uint32_t kpadresetcount;
};

void PADInit();
void WPADEnableMotor(bool enabled);
void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free);
void KPADInit();
void KPADReset();

const PADHostState& PADHostGetState();
