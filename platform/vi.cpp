#include "platform/vi.h"

#include "platform/os.h"

namespace {

VIHostState vi_state;

// Retraces of the 50 Hz PAL set; every other format runs at 60 Hz.
OSTime vi_retraceperiod()
{
    return vi_state.tvformat == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60;
}

} // namespace

void VIInit() { vi_state.initialised = true; }
VITVFormat VIGetTvFormat() { return vi_state.tvformat; }
VIScanMode VIGetScanMode() { return vi_state.scanmode; }

void VIConfigure(const GXRenderModeObj* mode)
{
    vi_state.configured = *mode;
    vi_state.isconfigured = true;
}

void VISetNextFrameBuffer(void* buffer) { vi_state.nextframebuffer = buffer; }

void VIFlush()
{
    vi_state.shownframebuffer = vi_state.nextframebuffer;
    ++vi_state.flushcount;
    OSHostAdvanceTime(vi_retraceperiod());
    vi_state.presented = true;
}

void VIWaitForRetrace()
{
    OSTime period = vi_retraceperiod();
    OSTime now = OSGetTime();
    OSTime next = (now / period + 1) * period;
    // On the virtual clock a frame just presented ends on a retrace: the first wait after it costs
    // nothing, every other one lasts until the next retrace.
    if (!OSHostIsRealClock() && now % period == 0 && vi_state.presented) next = now;
    vi_state.presented = false;
    OSSleepTicks(next - now);
    ++vi_state.retracecount;
}

void VISetBlack(bool black) { vi_state.black = black; }
uint32_t VIGetRetraceCount() { return vi_state.retracecount; }

void VIHostSetTvFormat(VITVFormat format, VIScanMode scanmode)
{
    vi_state.tvformat = format;
    vi_state.scanmode = scanmode;
}

const VIHostState& VIHostGetState() { return vi_state; }
