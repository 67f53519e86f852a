#include "platform/pad.h"

namespace {

PADHostState pad_state;

} // namespace

void PADInit() { pad_state.padinitialised = true; }
void WPADEnableMotor(bool enabled) { pad_state.motorenabled = enabled; }

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free)
{
    pad_state.wpadalloc = alloc;
    pad_state.wpadfree = free;
}

void KPADInit() { pad_state.kpadinitialised = true; }
void KPADReset() { ++pad_state.kpadresetcount; }

const PADHostState& PADHostGetState() { return pad_state; }
