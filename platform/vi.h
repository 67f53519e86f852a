// VI stand-in: TV format, the frame buffer shown, vertical retraces.
// On the virtual clock a presented frame (VIFlush) takes one retrace period and a retrace wait
// moves time to the next retrace; on the real clock the wait sleeps until then.
// The frame sink: frames stay in memory; on request the frame on screen is written as a PNG file,
// and with a frame folder (VIHostSetFrameFolder, or the environment variable KQ_FRAMEDIR read by
// VIInit, which stops the program when it cannot make the folder) every frame presented is written
// there as frame<n>.png, n counting presented frames. A frame selection (VIHostSetFrameSelection,
// or KQ_FRAMES beside KQ_FRAMEDIR) keeps only some of them: the others are neither written nor drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gx.h"
#include "platform/os.h"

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
    // A host screen in place of the TV set (VIHostSetScreenMode), and the size last asked of it.
    bool hostscreen;
    GXRenderModeObj screenmode;
    uint16_t requestedwidth;
    uint16_t requestedheight;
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
// The field the next retrace shows, 0 or 1: fields alternate, field 0 on even retraces.
uint32_t VIGetNextField();

// Host controls: the TV set the console is connected to (NTSC interlaced unless set).
void VIHostSetTvFormat(VITVFormat format, VIScanMode scanmode);
// Host controls: a screen of the host's own in place of the TV set, for a desktop program whose
// screen follows its window: the driver selects this mode (GXHostScreenMode makes one) instead of
// the TV format's, and follows the sizes asked of the screen where its program lets it. Null gives
// the TV set back. Kept across VIInit.
void VIHostSetScreenMode(const GXRenderModeObj* mode);
// A new size for the host screen (its window resized), kept until the driver follows it.
void VIHostRequestScreenSize(uint16_t width, uint16_t height);
const VIHostState& VIHostGetState();
// The time from one retrace to the next, in timer ticks; retraces fall on its multiples.
OSTime VIHostGetRetracePeriod();
// Writes the frame on screen (the configured mode's frame-buffer width and height, each RGB565
// channel widened by shifting, black while the screen is blanked) as an 8-bit RGB PNG file written
// for speed rather than size, replacing the file only once it is whole. False when nothing is shown or the write fails.
bool VIHostWriteFrame(const char* path);
// Null or empty stops writing every frame. A folder that does not exist is made with its parents;
// false, and no frames written, when it cannot be made.
bool VIHostSetFrameFolder(const char* folder);
// The frame on screen as VIHostWriteFrame writes it (rows of 8-bit R, G, B of the frame-buffer
// width and height), for a desktop window that shows it. False when nothing is shown.
bool VIHostReadFrame(std::vector<uint8_t>& rgb, uint32_t* width, uint32_t* height);
// The size VIHostReadFrame gives; false when nothing is shown.
bool VIHostGetFrameSize(uint32_t* width, uint32_t* height);
// The newest finished frame, as VIHostReadFrame gives a frame, as 32-bit host-order pixels
// 0x00RRGGBB in rows `pitch` bytes apart (at least four bytes a pixel of VIHostGetFrameSize's
// width), straight into a window's texture: the frame on screen once the graphics unit has copied
// it, else the frame flushed before it once that one is copied, so that a window does not hold the
// processor while the unit finishes the frame (it shows that frame at its next flush); only when
// neither is copied, a wait for the frame on screen. False, and nothing written, when nothing is
// shown.
bool VIHostReadFrameXRGB(uint8_t* pixels, uint32_t pitch);
// Called at the end of every VIFlush, once the new frame is the one on screen (a desktop window
// shows it there). Null removes it; returns the hook it replaces.
using VIHostPresentHook = void (*)();
// The presented frames the run keeps, by their number n (as in frame<n>.png): a comma-separated
// list of frames "n", ranges "n-m" and open ranges "n-", e.g. "0,120-130,900-". Null or empty keeps
// every frame. Only the frames kept are written to the frame folder, and the graphics unit skips
// drawing the others (GXHostSkipDrawing) and their display copies (the external frame buffer keeps
// what it held), so a long run costs little more than its kept frames.
// False, and every frame kept, for a malformed list. VIInit reads KQ_FRAMES when KQ_FRAMEDIR is set,
// and stops the program on a malformed one.
bool VIHostSetFrameSelection(const char* list);
bool VIHostIsFrameSelected(uint32_t frame);
VIHostPresentHook VIHostSetPresentHook(VIHostPresentHook hook);
