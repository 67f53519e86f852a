// GX stand-in: the graphics unit. It keeps the set-up the driver gives it, the embedded frame
// buffer (EFB) that pixels are written to, and the copy of that buffer into an external frame
// buffer (XFB) in memory, which the video stand-in shows. Drawing comes with the 3D back end.
//
// External frame buffers here hold RGB565 pixels stored low byte first (red in the high bits),
// rows of the copy destination's width rounded up to 16 pixels: 2 bytes a pixel, as on the
// console, and every colour of the 2D screen passes through unchanged.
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
enum GXCompare : uint32_t { GX_NEVER, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS };

struct GXColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// Size of the embedded frame buffer: the largest frame the graphics unit draws.
constexpr uint16_t GX_EFB_WIDTH = 640;
constexpr uint16_t GX_EFB_HEIGHT = 528;

// Pixels a row of an external frame buffer holds for a frame of that width.
constexpr uint32_t GXHostXfbStride(uint32_t width) { return (width + 15u) & ~15u; }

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
    bool zcompare;
    GXCompare zfunction;
    bool zupdate;
    bool zbeforetexture;
    bool colorupdate;
    GXColor copyclearcolor;
    uint32_t copyclearz;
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
// Source rectangle of the display copy in the EFB.
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height);
// Width (the row length, rounded up to 16 pixels) and height of the external frame buffer.
void GXSetDispCopyDst(uint16_t width, uint16_t height);
void GXSetCopyFilter(bool aa, const uint8_t samplepattern[12][2], bool vfilteron, const uint8_t vfilter[7]);
void GXSetDispCopyGamma(uint32_t gamma);
void GXSetPixelFmt(GXPixelFmt pixelformat, GXZFmt16 depthformat);
void GXSetZMode(bool compare, GXCompare function, bool update);
void GXSetZCompLoc(bool beforetexture);
void GXSetColorUpdate(bool update);
// Colour and depth that a clearing copy leaves in the EFB.
void GXSetCopyClear(GXColor color, uint32_t z);
// Copies the source rectangle of the EFB, scaled vertically to the copy's line count, into the
// external frame buffer; with `clear` the rectangle then takes the copy-clear colour.
void GXCopyDisp(void* destination, bool clear);
// Waits until every command sent is done (the stand-in runs each at once).
void GXDrawDone();
void GXInvalidateVtxCache();
void GXInvalidateTexAll();
// One EFB pixel as A, R, G, B from the high byte down; pixels outside the EFB are ignored (a
// peek there gives 0).
void GXPokeARGB(uint16_t x, uint16_t y, uint32_t color);
void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color);
// Host form of the poke for a run of 2D screen pixels: `count` RGB565 pixels stored low byte first
// from (x, y) along the row, each written as GXPokeARGB writes alpha 255 and the top bits of each
// channel with the low bits 0. Pixels beyond the EFB are ignored.
void GXHostPokeRGB565(uint16_t x, uint16_t y, uint32_t count, const uint8_t* pixels);

const GXHostState& GXHostGetState();
