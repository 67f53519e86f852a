// GX stand-in: the graphics unit. For now it keeps the set-up the driver gives it at start;
// drawing comes with the 3D back end.
#pragma once

#include <cstdint>

enum VITVMode : uint32_t {
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_PROG = 2,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_MPAL_INT = 8,
    VI_TVMODE_MPAL_PROG = 10,
};

// A TV mode: frame buffer sizes, display window and the copy filter.
struct GXRenderModeObj {
    VITVMode viTVmode;
    uint16_t fbWidth;
    uint16_t efbHeight;
    uint16_t xfbHeight;
    uint16_t viXOrigin;
    uint16_t viYOrigin;
    uint16_t viWidth;
    uint16_t viHeight;
    uint8_t field_rendering;
    uint8_t aa;
    uint8_t sample_pattern[12][2];
    uint8_t vfilter[7];
};

extern const GXRenderModeObj GXNtsc480IntDf;
extern const GXRenderModeObj GXNtsc480ProgSoft;
extern const GXRenderModeObj GXMpal480IntDf;
extern const GXRenderModeObj GXMpal480ProgSoft;
extern const GXRenderModeObj GXPal528IntDf;

enum GXPixelFmt : uint32_t { GX_PF_RGB8_Z24 = 0 };
enum GXZFmt16 : uint32_t { GX_ZC_LINEAR = 0 };

// What the driver has set up, for the host and its tests.
struct GXHostState {
    void* fifo;
    uint32_t fifosize;
    float viewport[6]; // left, top, width, height, near, far
    uint32_t scissor[4];
    float copyyscale;
    uint16_t copysrc[4];
    uint16_t copydst[2];
    bool copyaa;
    uint8_t copysamplepattern[12][2];
    bool copyvfilteron;
    uint8_t copyvfilter[7];
    uint32_t copygamma;
    GXPixelFmt pixelformat;
    GXZFmt16 depthformat;
    void* lastcopy;
    uint32_t copycount;
};

void* GXInit(void* fifo, uint32_t size);
// Copies the mode, then narrows the display window by the overscan margins (pixels per side).
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, uint16_t horizontal,
                         uint16_t vertical);
void GXSetViewport(float left, float top, float width, float height, float nearz, float farz);
void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight);
// The number of frame-buffer lines the copy produces.
uint32_t GXSetDispCopyYScale(float scale);
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
void GXSetDispCopyDst(uint16_t width, uint16_t height);
void GXSetCopyFilter(bool aa, const uint8_t samplepattern[12][2], bool vfilteron, const uint8_t vfilter[7]);
void GXSetDispCopyGamma(uint32_t gamma);
void GXSetPixelFmt(GXPixelFmt pixelformat, GXZFmt16 depthformat);
void GXCopyDisp(void* destination, bool clear);

const GXHostState& GXHostGetState();
