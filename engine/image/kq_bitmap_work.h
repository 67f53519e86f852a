// Working pixels of the picture effects and of dithering: a picture's pixels decoded once and read
// with clamped coordinates, and a writer that stores pixels as kq_bitmap_drawpixel does in mode
// flat with full factors, choosing the picture's depth once for a whole pass.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/image/kq_bitmap_draw.h"

// A picture's pixels as A, R, G, B, rows from the top.
struct kq_tbitmapdecoded {
    kq_tbitmapargb* pixels;
    int sizex;
    int sizey;

    // Pixel (x, y) with the coordinates clamped into the picture, as kq_bitmap_getpixel reads.
    kq_tbitmapargb at(int x, int y) const
    {
        x = std::clamp(x, 0, sizex - 1);
        y = std::clamp(y, 0, sizey - 1);
        return pixels[static_cast<size_t>(y) * sizex + x];
    }
};

// Makes the picture plain and decodes it; false (nothing to release) when it has no pixels of a
// known depth or its decoded form would exceed the module's size limit.
bool kq_bitmap_decode(kq_tbitmap* picture, kq_tbitmapdecoded* decoded);
void kq_bitmap_freedecoded(kq_tbitmapdecoded* decoded);

// Writes and reads pixels (x, y) inside a plain picture: a written colour is clamped to 0..255, the
// channels outside the write mask keep their values and an 8-bit picture stores the nearest entry.
template <class Dest> struct kq_tbitmapflatwriter {
    kq_tbitmap* picture;
    Dest dest;
    uint32_t mask;

    void put(int x, int y, const kq_tdrawcolour& colour)
    {
        uint8_t* p = kq_bitmap_pixelat(picture, x, y);
        kq_tdrawcolour c = kq_draw_clampcolour(colour.a, colour.r, colour.g, colour.b);
        if ((mask & KQ_BITMAP_ALLCHANNELS) != KQ_BITMAP_ALLCHANNELS) {
            const kq_tdrawcolour d = dest.read(p);
            c = {mask & 1 ? c.a : d.a, mask & 2 ? c.r : d.r, mask & 4 ? c.g : d.g, mask & 8 ? c.b : d.b};
        }
        dest.write(p, c);
    }

    kq_tdrawcolour get(int x, int y) const { return dest.read(kq_bitmap_pixelat(picture, x, y)); }
};

// Calls visit with the writer of a plain picture's depth under the current write mask; false for a
// depth that has none.
template <class Visit> bool kq_bitmap_withflatwriter(kq_tbitmap* picture, Visit visit)
{
    return kq_bitmap_withdest(picture, [&](auto dest) {
        kq_tbitmapflatwriter<decltype(dest)> writer{picture, dest, ptr_tglobalbitmap.globalflag};
        visit(writer);
    });
}
