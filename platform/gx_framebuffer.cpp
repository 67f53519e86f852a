// The embedded frame buffer: pixel peek and poke, and the display copy into an external frame
// buffer, which copies rows of the RGB565 plane as they stand.
#include <algorithm>
#include <cstring>

#include "platform/gx.h"
#include "platform/gx_internal.h"

gxtframebuffer gx_framebuffer;

namespace {

struct gxtrect {
    uint16_t left;
    uint16_t top;
    uint16_t right; // exclusive
    uint16_t bottom;
};

// The copy source clamped to the EFB.
gxtrect gx_copysource()
{
    const uint16_t* source = gx_state.copysrc;
    auto left = std::min<uint16_t>(source[0], GX_EFB_WIDTH);
    auto top = std::min<uint16_t>(source[1], GX_EFB_HEIGHT);
    auto right = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{left} + source[2], GX_EFB_WIDTH));
    auto bottom = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{top} + source[3], GX_EFB_HEIGHT));
    return {left, top, right, bottom};
}

// Lines the copy writes: the source height scaled, at most the destination's height.
uint32_t gx_copylines(uint32_t height)
{
    float lines = static_cast<float>(height) * gx_state.copyyscale;
    if (!(lines > 0.0f)) return 0;
    return static_cast<uint32_t>(std::min(lines, static_cast<float>(gx_state.copydst[1])));
}

uint16_t gx_rgb565(uint32_t argb)
{
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

uint8_t gx_lowbits(uint32_t argb)
{
    return static_cast<uint8_t>(((argb >> 11) & 0xE0) | ((argb >> 5) & 0x18) | (argb & 0x07));
}

void gx_fill(const gxtrect& r, uint32_t argb)
{
    const uint16_t pixel = gx_rgb565(argb);
    const auto low = static_cast<uint8_t>(pixel);
    const auto high = static_cast<uint8_t>(pixel >> 8);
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
        std::memset(&gx_framebuffer.lowbits[y][r.left], gx_lowbits(argb), width);
        std::memset(&gx_framebuffer.alpha[y][r.left], static_cast<int>(argb >> 24), width);
    }
}

} // namespace

void gx_framebufferwrite(uint16_t x, uint16_t y, uint32_t argb)
{
    const uint16_t pixel = gx_rgb565(argb);
    gx_framebuffer.rgb565[y][x][0] = static_cast<uint8_t>(pixel);
    gx_framebuffer.rgb565[y][x][1] = static_cast<uint8_t>(pixel >> 8);
    gx_framebuffer.lowbits[y][x] = gx_lowbits(argb);
    gx_framebuffer.alpha[y][x] = static_cast<uint8_t>(argb >> 24);
}

uint32_t gx_framebufferread(uint16_t x, uint16_t y)
{
    const uint32_t pixel = gx_framebuffer.rgb565[y][x][0] | (gx_framebuffer.rgb565[y][x][1] << 8);
    const uint32_t low = gx_framebuffer.lowbits[y][x];
    const uint32_t red = ((pixel >> 8) & 0xF8) | (low >> 5);
    const uint32_t green = ((pixel >> 3) & 0xFC) | ((low >> 3) & 0x03);
    const uint32_t blue = ((pixel << 3) & 0xF8) | (low & 0x07);
    return (uint32_t{gx_framebuffer.alpha[y][x]} << 24) | (red << 16) | (green << 8) | blue;
}

void gx_framebufferreset() { gx_fill({0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT}, 0); }

void GXPokeARGB(uint16_t x, uint16_t y, uint32_t color)
{
    if (x < GX_EFB_WIDTH && y < GX_EFB_HEIGHT) gx_framebufferwrite(x, y, color);
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color)
{
    *color = x < GX_EFB_WIDTH && y < GX_EFB_HEIGHT ? gx_framebufferread(x, y) : 0;
}

void GXHostPokeRGB565(uint16_t x, uint16_t y, uint32_t count, const uint8_t* pixels)
{
    if (x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return;
    const size_t width = std::min<uint32_t>(count, GX_EFB_WIDTH - x);
    std::memcpy(gx_framebuffer.rgb565[y][x], pixels, width * 2);
    std::memset(&gx_framebuffer.lowbits[y][x], 0, width);
    std::memset(&gx_framebuffer.alpha[y][x], 0xFF, width);
}

void GXCopyDisp(void* destination, bool clear)
{
    const gxtrect source = gx_copysource();
    const uint32_t height = source.bottom - source.top;
    const uint32_t stride = GXHostXfbStride(gx_state.copydst[0]);
    const uint32_t width = std::min<uint32_t>(source.right - source.left, stride);
    const uint32_t lines = gx_copylines(height);
    auto* xfb = static_cast<uint8_t*>(destination);
    for (uint32_t j = 0; j < lines; ++j) {
        const uint32_t y = source.top + j * height / lines;
        std::memcpy(xfb + size_t{j} * stride * 2, gx_framebuffer.rgb565[y][source.left], size_t{width} * 2);
    }
    if (clear) {
        const GXColor c = gx_state.copyclearcolor;
        gx_fill(source, (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
    }
    gx_state.lastcopy = destination;
    ++gx_state.copycount;
}
