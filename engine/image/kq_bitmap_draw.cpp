// Drawing into pictures with one colour: single pixels, lines and boxes.
#include "engine/image/kq_bitmap_draw.h"

namespace {

// Channels whose bit of the write mask is clear keep the pixel's value.
kq_tdrawcolour masked(const kq_tdrawcolour& c, const kq_tdrawcolour& d, uint32_t mask)
{
    // Bits 1, 2, 4 and 8 stand for alpha, red, green and blue, so a mask of 14 takes the three
    // colours from c and keeps the alpha of d.
    return {mask & 1 ? c.a : d.a, mask & 2 ? c.r : d.r, mask & 4 ? c.g : d.g, mask & 8 ? c.b : d.b};
}

// Runs draw(kernel, destination) for the mode and the picture's depth; nothing for an unknown mode
// or depth, or a colour that fails the binary test.
template <class Draw>
void drawcolour(kq_tbitmap* picture, int mode, const kq_tdrawfactors& factors, const kq_tdrawcolour& colour, Draw draw)
{
    // The cast turns a negative mode into a very large number, so it counts as unknown instead of
    // matching a low one.
    kq_draw_withmode(static_cast<uint32_t>(mode), [&](auto m) {
        const kq_tdrawkernel<decltype(m)::value, kq_tdrawrulefill> kernel{factors};
        // The test comes before the depth is looked up, so a failing colour skips the whole shape.
        // One destination then serves the entire draw call and is passed on by reference, which
        // lets the 8-bit one reuse its last palette search from pixel to pixel.
        if (kernel.draws(colour)) kq_bitmap_withdest(picture, [&](auto dest) { draw(kernel, dest); });
    });
}

} // namespace

int kq_bitmap_nearestindex(const uint8_t* palette, const kq_tdrawcolour& colour)
{
    // Unsigned 64 bits hold the sum of four squares of any 32-bit channel's distance.
    const auto square = [](int32_t c, uint8_t entry) {
        // Widened before subtracting, since a channel near the lowest 32-bit value would overflow
        // in 32 bits.
        const int64_t d = int64_t{c} - entry;
        return static_cast<uint64_t>(d * d);
    };
    int best = 0;
    uint64_t bestdistance = UINT64_MAX;
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n, palette += 4) {
        const uint64_t distance = square(colour.a, palette[0]) + square(colour.r, palette[1]) +
                                  square(colour.g, palette[2]) + square(colour.b, palette[3]);
        // Colour (255, 10, 0, 0) against entry (255, 13, 4, 0) gives 0 + 9 + 16 + 0 = 25. The
        // strict comparison is what lets the lowest index win a tie.
        if (distance < bestdistance) {
            best = n;
            bestdistance = distance;
        }
    }
    return best;
}

void kq_bitmap_drawpixel(kq_tbitmap* picture, int x, int y, int a, int r, int g, int b, int mode, int fa, int fr, int fg,
                         int fb)
{
    // Leaving here, ahead of kq_bitmap_makeplain, means a pixel outside does not touch the
    // picture's storage.
    if (picture == nullptr || !kq_bitmap_raster(picture).inside(x, y)) return;
    // Clamped here, while lines and boxes hand on their channels as given.
    const kq_tdrawcolour colour = kq_draw_clampcolour(a, r, g, b);
    const kq_tdrawfactors factors = kq_draw_adjustfactors(fa, fr, fg, fb);
    if (!kq_bitmap_makeplain(picture)) return;
    kq_tdrawcolour current{};
    kq_bitmap_getpixel(picture, x, y, &current.a, &current.r, &current.g, &current.b);
    // An unknown mode writes the colour as it is.
    const uint32_t known = static_cast<uint32_t>(mode) < KQ_DRAW_NBMODE ? static_cast<uint32_t>(mode) : KQ_DRAW_FLAT;
    kq_draw_withmode(known, [&](auto m) {
        const kq_tdrawkernel<decltype(m)::value, kq_tdrawrulepixel> kernel{factors};
        if (!kernel.draws(colour)) return;
        const kq_tdrawcolour result = masked(kernel.template apply<false>(colour, current), current,
                                             ptr_tglobalbitmap.globalflag);
        // The mask was applied to the full colour, so in an 8-bit picture even a kept channel can
        // change to that of the nearest palette entry.
        kq_bitmap_withdest(picture, [&](auto dest) { dest.write(kq_bitmap_pixelat(picture, x, y), result); });
    });
}

void kq_bitmap_drawline(kq_tbitmap* picture, float x1, float y1, float x2, float y2, int a, int r, int g, int b,
                        int mode, int fa, int fr, int fg, int fb)
{
    if (picture == nullptr || !kq_bitmap_makeplain(picture)) return;
    kq_tdrawsegment segment{x1, y1, x2, y2};
    // The limits are the last column and row, 639 for a width of 640, whereas kq_draw_clipbox
    // takes the sizes themselves.
    if (!kq_draw_clipsegment(&segment, picture->sizex - 1, picture->sizey - 1)) return;
    const kq_tdrawcolour colour{a, r, g, b};
    drawcolour(picture, mode, kq_draw_adjustfactors(fa, fr, fg, fb), colour, [&](const auto& kernel, auto& dest) {
        kq_draw_segmentrows(kq_bitmap_raster(picture), segment, colour, kernel, dest);
    });
}

void kq_bitmap_drawbox(kq_tbitmap* picture, int x, int y, int sizex, int sizey, int a, int r, int g, int b, int mode,
                       int fa, int fr, int fg, int fb)
{
    if (picture == nullptr || !kq_bitmap_makeplain(picture)) return;
    kq_tdrawrect box;
    // The box has no values until this call fills it, so nothing may read it when the result is
    // false.
    if (!kq_draw_clipbox(x, y, sizex, sizey, picture->sizex, picture->sizey, &box)) return;
    const kq_tdrawcolour colour{a, r, g, b};
    drawcolour(picture, mode, kq_draw_adjustfactors(fa, fr, fg, fb), colour, [&](const auto& kernel, auto& dest) {
        kq_draw_boxrows(kq_bitmap_raster(picture), box, colour, kernel, dest);
    });
}
