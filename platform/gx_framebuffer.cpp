// The embedded frame buffer: pixel peek and poke, and the display copy into an external frame
// buffer, which copies rows of the RGB565 plane as they stand (and clears each row's colours right
// after its last read when it clears). A frame nobody looks at (GXHostSkipDrawing) is not copied,
// and its clear only changes what is not already the clear's.
//
// The peeks and pokes wait for the unit, as the console's processor waits before it reads the
// frame (GXDrawDone), and then work on the unit's memory themselves: they go to the frame as the
// commands sent before left it. The display copy is the unit's own command, made while the
// processor goes on with the next frame: with the unit on threads of its own it is drawn by bands of
// rows as primitives are, each band's rows copied once every pixel sent before in them is drawn.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/gx.h"
#include "platform/gx_internal.h"

gxtframebuffer gx_framebuffer;
gxtefbsize gx_efb = {GX_EFB_WIDTH, GX_EFB_HEIGHT};

namespace {

gxtrect gx_wholeefb() { return {0, 0, gx_efb.width, gx_efb.height}; }

// The copy source clamped to the EFB.
gxtrect gx_copysource()
{
    const uint16_t* source = gx_state.copysrc;
    auto left = std::min<uint16_t>(source[0], gx_efb.width);
    auto top = std::min<uint16_t>(source[1], gx_efb.height);
    auto right = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{left} + source[2], gx_efb.width));
    auto bottom = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{top} + source[3], gx_efb.height));
    return {left, top, right, bottom};
}

// Lines the copy writes: the source height scaled, at most the destination's height.
uint32_t gx_copylines(uint32_t height)
{
    float lines = static_cast<float>(height) * gx_state.copyyscale;
    if (!(lines > 0.0f)) return 0;
    return static_cast<uint32_t>(std::min(lines, static_cast<float>(gx_state.copydst[1])));
}

// glibc's wmemset is the host's fastest 32-bit fill: whole rows of the depth plane as string stores
// (a third faster than a vector loop: string stores need not read the lines they fill first).
static_assert(sizeof(wchar_t) == sizeof(uint32_t));
void gx_fill32(uint32_t* at, uint32_t value, size_t count)
{
    std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(value), count);
}

bool gx_inside(const gxtrect& r, const gxtrect& outer)
{
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

void gx_fillcolor(const gxtrect& r, uint32_t argb)
{
    const uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
    const uint8_t low = gx_planelow(green, blue), high = gx_planehigh(red, green);
    const size_t width = r.right - r.left;
    for (uint16_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = gx_framebuffer.rgb565[y][r.left];
        if (low == high) {
            std::memset(row, low, width * 2);
        } else {
            for (size_t x = 0; x < width; ++x, row += 2) {
                row[0] = low;
                row[1] = high;
            }
        }
        std::memset(&gx_framebuffer.lowbits[y][r.left], gx_planebits(red, green, blue), width);
        std::memset(&gx_framebuffer.alpha[y][r.left], static_cast<int>(argb >> 24), width);
    }
}

// The rectangle's colours became argb.
void gx_colorfilled(const gxtrect& r, uint32_t argb)
{
    gxtframebuffer& f = gx_framebuffer;
    f.coloruniform = true;
    f.coloruniformrect = r;
    f.colorvalue = argb;
}

// A fill that leaves alone a rectangle already of that colour.
void gx_clearcolor(const gxtrect& r, uint32_t argb)
{
    const gxtframebuffer& f = gx_framebuffer;
    if (f.coloruniform && f.colorvalue == argb && gx_inside(r, f.coloruniformrect)) return;
    gx_fillcolor(r, argb);
    gx_colorfilled(r, argb);
}

// Whether filling the rectangle's depths with z changes any: not when it is inside the rectangle
// last filled with z and no depth was written since. Marks the rectangle so when it does.
bool gx_depthfillneeded(const gxtrect& r, uint32_t z)
{
    gxtframebuffer& f = gx_framebuffer;
    if (f.depthuniform && f.depthvalue == z && gx_inside(r, f.depthuniformrect)) return false;
    f.depthuniform = true;
    f.depthuniformrect = r;
    f.depthvalue = z;
    return true;
}

// The rectangle's rows from `top` to `bottom` filled with depth z (`fill`), or left as they are
// (already z), their bounds kept either way.
void gx_filldepthrows(const gxtrect& r, uint16_t top, uint16_t bottom, uint32_t z, bool fill)
{
    gx_depthfilled(r.left, top, r.right, bottom, z);
    if (!fill) return;
    for (uint16_t y = top; y < bottom; ++y) gx_fill32(&gx_framebuffer.depth[y][r.left], z, r.right - r.left);
}

void gx_filldepth(const gxtrect& r, uint32_t z) { gx_filldepthrows(r, r.top, r.bottom, z, gx_depthfillneeded(r, z)); }

// The copy-clear colour as A, R, G, B from the high byte down.
uint32_t gx_clearargb()
{
    const GXColor c = gx_state.copyclearcolor;
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

} // namespace

void gx_framebufferreset()
{
    gx_fillcolor(gx_wholeefb(), 0);
    gx_colorfilled(gx_wholeefb(), 0);
    gx_framebuffer.depthuniform = false;
    gx_filldepth(gx_wholeefb(), GX_FARTHESTZ);
}

void gx_framebufferclear(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    const gxtrect r{left, top, right, bottom};
    gx_clearcolor(r, gx_clearargb());
    gx_filldepth(r, gx_state.copyclearz);
}

void GXPokeARGB(uint16_t x, uint16_t y, uint32_t color)
{
    gx_sync();
    if (x < gx_efb.width && y < gx_efb.height) gx_framebufferwrite(x, y, color);
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color)
{
    gx_sync();
    *color = x < gx_efb.width && y < gx_efb.height ? gx_framebufferread(x, y) : 0;
}

void GXHostPokeRGB565(uint16_t x, uint16_t y, uint32_t count, const uint8_t* pixels)
{
    if (gx_drawingskipped || x >= gx_efb.width || y >= gx_efb.height) return;
    gx_sync();
    const size_t width = std::min<uint32_t>(count, gx_efb.width - x);
    std::memcpy(gx_framebuffer.rgb565[y][x], pixels, width * 2);
    std::memset(&gx_framebuffer.lowbits[y][x], 0, width);
    std::memset(&gx_framebuffer.alpha[y][x], 0xFF, width);
    gx_framebuffer.coloruniform = false;
}

namespace {

// The last display copy sent, as a mark in the unit's commands.
uint64_t gx_displaycopy;

// A display copy with the unit's state it was sent under: the source's rows from `top` to `bottom`
// are copied into the lines of the external frame buffer that show them and, when it clears,
// cleared after, band by band with the unit on threads of its own.
struct gxtcopy {
    uint8_t* xfb;
    gxtrect source;
    uint32_t stride; // of the external frame buffer, in pixels
    uint32_t width;
    uint32_t lines;
    bool clear;
    bool filldepth; // the clear's depths are not all the clear's already
    uint32_t argb;
    uint32_t z;
};

// Rows a clearing copy clears at a time, once it has copied the lines that show them: no other line
// reads them, and they are still in the cache.
constexpr int GX_COPYROWS = 16;

void gx_copyrows(const void* item, int top, int bottom)
{
    const auto& c = *static_cast<const gxtcopy*>(item);
    const uint32_t height = c.source.bottom - c.source.top;
    // Line j shows source row top + j * height / lines: the first one at or below `top`.
    uint32_t j = height ? uint32_t((uint64_t(top - c.source.top) * c.lines + height - 1) / height) : c.lines;
    for (int from = top; from < bottom; from += GX_COPYROWS) {
        const int to = std::min(bottom, from + GX_COPYROWS);
        for (; j < c.lines; ++j) {
            const uint32_t y = c.source.top + j * height / c.lines;
            if (y >= uint32_t(to)) break;
            std::memcpy(c.xfb + size_t{j} * c.stride * 2, gx_framebuffer.rgb565[y][c.source.left], size_t{c.width} * 2);
        }
        if (!c.clear) continue;
        gx_fillcolor({c.source.left, uint16_t(from), c.source.right, uint16_t(to)}, c.argb);
        gx_filldepthrows(c.source, uint16_t(from), uint16_t(to), c.z, c.filldepth);
    }
}

// `skipped`: the frame's drawing was skipped when the processor sent the copy.
void gx_copydisp(void* destination, bool clear, bool skipped)
{
    const gxtrect source = gx_copysource();
    gx_state.lastcopy = destination;
    ++gx_state.copycount;
    // Nothing is drawn on such a frame: its clear is all that may change what later frames show.
    if (skipped) {
        gx_pixelsdrawn();
        if (clear) gx_framebufferclear(source.left, source.top, source.right, source.bottom);
        return;
    }
    const uint32_t stride = GXHostXfbStride(gx_state.copydst[0]);
    gxtcopy copy{static_cast<uint8_t*>(destination), source, stride, std::min<uint32_t>(source.right - source.left, stride),
                 gx_copylines(source.bottom - source.top), clear, false, gx_clearargb(), gx_state.copyclearz};
    if (clear) {
        gx_colorfilled(source, copy.argb);
        copy.filldepth = gx_depthfillneeded(source, copy.z);
    }
    if (gx_fifoinline) return gx_copyrows(&copy, source.top, source.bottom);
    gx_bandsreserve(sizeof copy);
    new (gx_bandsitem(gx_copyrows, source.top, source.bottom, sizeof copy)) gxtcopy(copy);
}

} // namespace

void GXCopyDisp(void* destination, bool clear)
{
    gx_send<gx_copydisp>(destination, clear, gx_drawingskipped);
    gx_displaycopy = gx_mark();
}

void GXHostWaitDisplayCopies() { gx_waitfor(gx_displaycopy); }
uint64_t GXHostDisplayCopiesSent() { return gx_displaycopy; }
bool GXHostDisplayCopiesMade(uint64_t sent) { return gx_reached(sent); }

void GXHostSetEfbSize(uint16_t width, uint16_t height)
{
    gx_sync();
    gx_efb.width = std::clamp<uint16_t>(width, 1, GX_HOST_EFB_MAXWIDTH);
    gx_efb.height = std::clamp<uint16_t>(height, 1, GX_HOST_EFB_MAXHEIGHT);
    gx_framebufferreset();
}

uint16_t GXHostGetEfbWidth() { return gx_efb.width; }
uint16_t GXHostGetEfbHeight() { return gx_efb.height; }
