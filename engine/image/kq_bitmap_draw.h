// Drawing into pictures: the 8-bit destination and the dispatch on a picture's depth, shared by the
// pixel, line, box and blit routines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_drawraster.h"

// The palette entry nearest to a colour: squared distance over A, R, G and B, lowest index on ties.
// Channels outside 0..255 are taken as they are.
int kq_bitmap_nearestindex(const uint8_t* palette, const kq_tdrawcolour& colour);

// An 8-bit destination: pixels read as their palette entries and written as the entry nearest to
// the result. A run of one result searches once.
struct kq_tdrawdest8 {
    static constexpr int bytes = 1;
    static constexpr bool indexed = true;
    using reader = kq_tbitmapread8;

    const uint8_t* palette;
    kq_tdrawcolour searched{};
    int found = -1;

    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(kq_tbitmapread8{palette}(p)); }
    void write(uint8_t* p, const kq_tdrawcolour& c)
    {
        if (found < 0 || !(c == searched)) {
            searched = c;
            found = kq_bitmap_nearestindex(palette, c);
        }
        *p = static_cast<uint8_t>(found);
    }
};

// Calls visit with the destination of the picture's depth; false for a depth that has none.
template <class Visit> bool kq_bitmap_withdest(const kq_tbitmap* picture, Visit visit)
{
    switch (picture->bitpixel) {
    case 8: visit(kq_tdrawdest8{picture->palette}); return true;
    case 16: visit(kq_tdrawdest565{}); return true;
    case 24: visit(kq_tdrawdest24{}); return true;
    case 32: visit(kq_tdrawdest32{}); return true;
    default: return false;
    }
}

// The pixel memory of a plain picture.
inline kq_tdrawraster kq_bitmap_raster(const kq_tbitmap* picture)
{
    return {picture->picture, picture->sizex, picture->sizey, picture->bitpixel / 8};
}

// Pixel (x, y) of a plain picture, which lies inside it.
inline uint8_t* kq_bitmap_pixelat(const kq_tbitmap* picture, int x, int y) { return kq_bitmap_raster(picture).at(x, y); }
