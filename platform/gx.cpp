/*
 * Splits the set-up into two halves: a public function on the processor's thread hands its
 * arguments to gx_send, and a handler of similar name stores them in gx_state when the unit
 * reaches that command. Until then gx_state is out of date for the processor, so functions here
 * that touch it directly call gx_sync first. Draw syncs go another way: the unit publishes the
 * token in an atomic, and the processor maps tokens to command marks it can wait for. GXInit
 * resets all of this and discards set-up made before it.
 */
#include "platform/gx.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "platform/gx_internal.h"

namespace {

// The soft vertical filter used by every mode of the stand-in, and the plain sample pattern.
constexpr GXRenderModeObj gx_mode(VITVMode tvmode, uint16_t height, uint16_t yorigin, uint16_t width = 640)
{
    // One height serves the EFB, the XFB and the display window, so these modes copy without
    // vertical scaling. The seven filter weights add up to 64.
    return GXRenderModeObj{tvmode, width, height, height, 40, yorigin, width, height, 0, 0,
                           {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                            {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
                           {8, 8, 10, 12, 10, 8, 8}};
}

} // namespace

// Written by the unit's handlers while it runs, so code on the processor's side must call gx_sync
// before it reads or writes a field.
GXHostState gx_state;
// Kept outside gx_state so that the reset in GXInit leaves it as it was.
bool gx_drawingskipped;

const GXRenderModeObj GXNtsc480IntDf = gx_mode(VI_TVMODE_NTSC_INT, 480, 0);
const GXRenderModeObj GXNtsc480ProgSoft = gx_mode(VI_TVMODE_NTSC_PROG, 480, 0);
const GXRenderModeObj GXMpal480IntDf = gx_mode(VI_TVMODE_MPAL_INT, 480, 0);
const GXRenderModeObj GXMpal480ProgSoft = gx_mode(VI_TVMODE_MPAL_PROG, 480, 0);
const GXRenderModeObj GXPal528IntDf = gx_mode(VI_TVMODE_PAL_INT, 528, 23);

GXRenderModeObj GXHostScreenMode(uint16_t width, uint16_t height)
{
    // Each side is clamped on its own, so the proportions may change: 1920 x 1080 gives 1024 x
    // 768, and a zero side becomes 1.
    GXRenderModeObj mode = gx_mode(VI_TVMODE_NTSC_PROG, std::clamp<uint16_t>(height, 1, GX_HOST_EFB_MAXHEIGHT), 0,
                                   std::clamp<uint16_t>(width, 1, GX_HOST_EFB_MAXWIDTH));
    mode.viXOrigin = 0;
    return mode;
}

// Commands of the set-up and the copies, run by the unit in the order they were sent.
namespace {

void gx_setviewport(float left, float top, float width, float height, float nearz, float farz)
{
    const float viewport[6] = {left, top, width, height, nearz, farz};
    std::memcpy(gx_state.viewport, viewport, sizeof viewport);
}

void gx_setscissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    const uint32_t scissor[4] = {left, top, width, height};
    std::memcpy(gx_state.scissor, scissor, sizeof scissor);
}

void gx_setdispcopysrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    const uint16_t source[4] = {left, top, width, height};
    std::memcpy(gx_state.copysrc, source, sizeof source);
}

void gx_setdispcopydst(uint16_t width, uint16_t height)
{
    gx_state.copydst[0] = width;
    gx_state.copydst[1] = height;
}

// The copy filter's arrays, as a command carries them.
struct gxtcopyfilter {
    // Wrapped in a struct because bare arrays cannot be passed by value, and the command may run
    // after the caller's arrays are gone.
    uint8_t samplepattern[12][2];
    uint8_t vfilter[7];
};

void gx_setcopyfilter(bool aa, gxtcopyfilter filter, bool vfilteron)
{
    gx_state.copyaa = aa;
    std::memcpy(gx_state.copysamplepattern, filter.samplepattern, sizeof gx_state.copysamplepattern);
    gx_state.copyvfilteron = vfilteron;
    std::memcpy(gx_state.copyvfilter, filter.vfilter, sizeof gx_state.copyvfilter);
}

void gx_setdispcopygamma(uint32_t gamma) { gx_state.copygamma = gamma; }

void gx_setpixelfmt(GXPixelFmt pixelformat, GXZFmt16 depthformat)
{
    gx_state.pixelformat = pixelformat;
    gx_state.depthformat = depthformat;
}

void gx_setzmode(bool compare, GXCompare function, bool update)
{
    gx_state.zcompare = compare;
    gx_state.zfunction = function;
    gx_state.zupdate = update;
    // Comes after the stores, so that whatever responds to the change finds the new depth test
    // complete.
    gx_fragmentchanged();
}

void gx_setzcomploc(bool beforetexture)
{
    gx_state.zbeforetexture = beforetexture;
    gx_fragmentchanged();
}

void gx_setcolorupdate(bool update)
{
    gx_state.colorupdate = update;
    gx_fragmentchanged();
}

void gx_setcopyclear(GXColor color, uint32_t z)
{
    gx_state.copyclearcolor = color;
    // The mask drops bits outside GX_FARTHESTZ; it does not clamp a larger depth to the farthest
    // one.
    gx_state.copyclearz = z & GX_FARTHESTZ;
}

// The unit's register, which the processor reads whenever it likes.
std::atomic<uint16_t> gx_drawsyncregister;
// The processor's: the mark of the last draw sync sent with each token.
std::unordered_map<uint16_t, uint64_t> gx_drawsyncmarks;

void gx_setdrawsync(uint16_t token)
{
    // Pixels of earlier commands may still be in the making when this command is reached; the
    // token must not show before they are finished.
    gx_pixelsdrawn();
    gx_drawsyncregister.store(token, std::memory_order_relaxed);
}

} // namespace

// The unit starts at rest, as every GXInit leaves it.
void* GXInit(void* fifo, uint32_t size)
{
    gx_unitconfigure();
    // Earlier commands must finish before the resets below, or a late one would write its old
    // value or token over the fresh state.
    gx_sync();
    gx_drawsyncregister.store(0, std::memory_order_relaxed);
    // Waiting for a token sent before the reset then returns at once.
    gx_drawsyncmarks.clear();
    // Zeroes every field; the lines after it set those whose resting value is not zero.
    gx_state = GXHostState{};
    gx_state.fifo = fifo;
    gx_state.fifosize = size;
    gx_state.copyyscale = 1.0f;
    gx_state.zcompare = true;
    gx_state.zfunction = GX_LEQUAL;
    gx_state.zupdate = true;
    gx_state.colorupdate = true;
    gx_state.copyclearz = GX_FARTHESTZ;
    gx_framebufferreset();
    gx_drawreset();
    gx_texturereset();
    return fifo;
}

// Margins count twice in sizes and once in origins: 640 x 480 at (40, 0) with margins 16 and 8
// becomes 608 x 464 at (56, 8). The sums are done in int, so margins wider than the picture give 0
// instead of wrapping. Each field depends only on its own old value, so `in` and `out` may be the
// same object.
void GXAdjustForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, uint16_t horizontal,
                         uint16_t vertical)
{
    *out = *in;
    uint16_t width = static_cast<uint16_t>(std::max(0, in->viWidth - 2 * horizontal));
    uint16_t height = static_cast<uint16_t>(std::max(0, in->viHeight - 2 * vertical));
    out->fbWidth = static_cast<uint16_t>(std::max(0, in->fbWidth - 2 * horizontal));
    out->efbHeight = static_cast<uint16_t>(std::max(0, in->efbHeight - 2 * vertical));
    out->xfbHeight = static_cast<uint16_t>(std::max(0, in->xfbHeight - 2 * vertical));
    out->viXOrigin = static_cast<uint16_t>(in->viXOrigin + horizontal);
    out->viYOrigin = static_cast<uint16_t>(in->viYOrigin + vertical);
    out->viWidth = width;
    out->viHeight = height;
}

void GXSetViewport(float left, float top, float width, float height, float nearz, float farz)
{
    gx_send<gx_setviewport>(left, top, width, height, nearz, farz);
}

void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    gx_send<gx_setscissor>(left, top, width, height);
}

float GXGetYScaleFactor(uint16_t efbheight, uint16_t xfbheight)
{
    // From 480 lines to 528 the factor is 1.1; an EFB height of 0 gives 1 and avoids the division.
    return efbheight ? static_cast<float>(xfbheight) / static_cast<float>(efbheight) : 1.0f;
}

// The line count depends on the copy source set before: the unit has it once it has run that.
uint32_t GXSetDispCopyYScale(float scale)
{
    gx_sync();
    gx_state.copyyscale = scale;
    // The fraction is cut off: a source 5 lines high at scale 1.5 gives 7. Before any copy source
    // is set the height is 0, and so is the result.
    return static_cast<uint32_t>(static_cast<float>(gx_state.copysrc[3]) * scale);
}

void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height)
{
    gx_send<gx_setdispcopysrc>(left, top, width, height);
}

void GXSetDispCopyDst(uint16_t width, uint16_t height) { gx_send<gx_setdispcopydst>(width, height); }

void GXSetCopyFilter(bool aa, const uint8_t samplepattern[12][2], bool vfilteron, const uint8_t vfilter[7])
{
    gxtcopyfilter filter;
    // The sizes come from the struct's members because the array parameters are really pointers,
    // whose sizeof would be that of a pointer.
    std::memcpy(filter.samplepattern, samplepattern, sizeof filter.samplepattern);
    std::memcpy(filter.vfilter, vfilter, sizeof filter.vfilter);
    gx_send<gx_setcopyfilter>(aa, filter, vfilteron);
}

void GXSetDispCopyGamma(uint32_t gamma) { gx_send<gx_setdispcopygamma>(gamma); }
void GXSetPixelFmt(GXPixelFmt pixelformat, GXZFmt16 depthformat) { gx_send<gx_setpixelfmt>(pixelformat, depthformat); }
void GXSetZMode(bool compare, GXCompare function, bool update) { gx_send<gx_setzmode>(compare, function, update); }
void GXSetZCompLoc(bool beforetexture) { gx_send<gx_setzcomploc>(beforetexture); }
void GXSetColorUpdate(bool update) { gx_send<gx_setcolorupdate>(update); }
void GXSetCopyClear(GXColor color, uint32_t z) { gx_send<gx_setcopyclear>(color, z); }

// The processor's: frames nobody looks at send the unit no primitive.
void GXHostSkipDrawing(bool skip)
{
    // Only a real change reaches gx_unitrest, so the call may be repeated every frame.
    if (skip == gx_drawingskipped) return;
    gx_drawingskipped = skip;
    gx_unitrest(skip);
}
bool GXHostIsDrawingSkipped() { return gx_drawingskipped; }

void GXDrawDone() { gx_sync(); }

void GXSetDrawSync(uint16_t token)
{
    gx_send<gx_setdrawsync>(token);
    // Taken after the send, so that the mark covers the draw sync itself. A token used again
    // replaces its older mark, and a wait is then for the latest one.
    gx_drawsyncmarks[token] = gx_mark();
}

// Does not wait, so it may still give an earlier token while the unit is behind.
uint16_t GXReadDrawSync() { return gx_drawsyncregister.load(std::memory_order_relaxed); }

void GXHostWaitDrawSync(uint16_t token)
{
    // Looked up with find because indexing would add an entry for a token that was never sent.
    const auto sent = gx_drawsyncmarks.find(token);
    if (sent != gx_drawsyncmarks.end()) gx_waitfor(sent->second);
}

// The stand-in keeps no vertex cache.
void GXInvalidateVtxCache() {}

const GXHostState& GXHostGetState()
{
    // The caller gets a reference to the live state, not a copy: it is settled now, but commands
    // sent later change it again.
    gx_sync();
    return gx_state;
}
