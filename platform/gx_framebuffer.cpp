// The embedded frame buffer: pixel peek and poke, and the display copy into an external frame
// buffer, which copies rows of the RGB565 plane as they stand (and clears each row's colours right
// after its last read when it clears). A frame nobody looks at (GXHostSkipDrawing) is not copied,
// and its clear only changes what is not already the clear's.
//
// The peeks and pokes wait for the unit, as the console's processor waits before it reads the
// frame (GXDrawDone), and then work on the unit's memory themselves: they go to the frame as the
// commands sent before left it. The display copy is the unit's own command, made once every pixel
// sent before it is drawn, while the processor goes on with the next frame.
#include <algorithm>
#include <cstring>
#include <cwchar>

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

void gx_filldepth(const gxtrect& r, uint32_t z)
{
    gxtframebuffer& f = gx_framebuffer;
    gx_depthfilled(r.left, r.top, r.right, r.bottom, z);
    if (f.depthuniform && f.depthvalue == z && gx_inside(r, f.depthuniformrect)) return;
    for (uint16_t y = r.top; y < r.bottom; ++y) gx_fill32(&f.depth[y][r.left], z, r.right - r.left);
    f.depthuniform = true;
    f.depthuniformrect = r;
    f.depthvalue = z;
}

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

// `skipped`: the frame's drawing was skipped when the processor sent the copy.
void gx_copydisp(void* destination, bool clear, bool skipped)
{
    gx_pixelsdrawn();
    const gxtrect source = gx_copysource();
    gx_state.lastcopy = destination;
    ++gx_state.copycount;
    // Nothing is drawn on such a frame: its clear is all that may change what later frames show.
    if (skipped) {
        if (clear) gx_framebufferclear(source.left, source.top, source.right, source.bottom);
        return;
    }
    const uint32_t height = source.bottom - source.top;
    const uint32_t stride = GXHostXfbStride(gx_state.copydst[0]);
    const uint32_t width = std::min<uint32_t>(source.right - source.left, stride);
    const uint32_t lines = gx_copylines(height);
    auto* xfb = static_cast<uint8_t*>(destination);
    // A clearing copy clears each source row's colours once no later line reads it, while the row
    // is still in the cache.
    const uint32_t argb = gx_clearargb();
    auto clearrows = [&](uint32_t from, uint32_t to) {
        if (clear && from < to)
            gx_fillcolor({source.left, uint16_t(from), source.right, uint16_t(to)}, argb);
    };
    uint32_t uncleared = source.top;
    for (uint32_t j = 0; j < lines; ++j) {
        const uint32_t y = source.top + j * height / lines;
        clearrows(uncleared, y);
        uncleared = std::max(uncleared, y);
        std::memcpy(xfb + size_t{j} * stride * 2, gx_framebuffer.rgb565[y][source.left], size_t{width} * 2);
    }
    clearrows(uncleared, source.bottom);
    if (!clear) return;
    gx_colorfilled(source, argb);
    gx_filldepth(source, gx_state.copyclearz);
}

} // namespace

void GXCopyDisp(void* destination, bool clear)
{
    gx_send<gx_copydisp>(destination, clear, gx_drawingskipped);
    gx_displaycopy = gx_mark();
}

void GXHostWaitDisplayCopies() { gx_waitfor(gx_displaycopy); }

void GXHostSetEfbSize(uint16_t width, uint16_t height)
{
    gx_sync();
    gx_efb.width = std::clamp<uint16_t>(width, 1, GX_HOST_EFB_MAXWIDTH);
    gx_efb.height = std::clamp<uint16_t>(height, 1, GX_HOST_EFB_MAXHEIGHT);
    gx_framebufferreset();
}

uint16_t GXHostGetEfbWidth() { return gx_efb.width; }
uint16_t GXHostGetEfbHeight() { return gx_efb.height; }
