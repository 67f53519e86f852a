// VI stand-in: TV format, the frame buffer shown, vertical retraces.
// On the virtual clock a presented frame (VIFlush) takes one retrace period and a retrace wait
// moves time to the next retrace; on the real clock the wait sleeps until then.
#pragma once

#include <cstdint>

#include "platform/gx.h"

enum VITVFormat : uint32_t { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_DEBUG = 3, VI_DEBUG_PAL = 4, VI_EURGB60 = 5 };
enum VIScanMode : uint32_t { VI_INTERLACE = 0, VI_NON_INTERLACE = 1, VI_PROGRESSIVE = 2 };

struct VIHostState {
    bool initialised;
    VITVFormat tvformat;
    VIScanMode scanmode;
    GXRenderModeObj configured;
    bool isconfigured;
    void* nextframebuffer;
    void* shownframebuffer;
    bool black;
    uint32_t retracecount;
    uint32_t flushcount;
    bool presented; // a frame was presented and no retrace waited for since
};

void VIInit();
VITVFormat VIGetTvFormat();
VIScanMode VIGetScanMode();
void VIConfigure(const GXRenderModeObj* mode);
void VISetNextFrameBuffer(void* buffer);
void VIFlush();
void VIWaitForRetrace();
void VISetBlack(bool black);
uint32_t VIGetRetraceCount();

// Host controls: the TV set the console is connected to (NTSC interlaced unless set).
void VIHostSetTvFormat(VITVFormat format, VIScanMode scanmode);
const VIHostState& VIHostGetState();
