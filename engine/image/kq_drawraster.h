// The row loops of the drawing routines, shared by pictures and the 2D screen: a clipped line,
// box, block or zoom run over the pixel memory of its target with the kernel and destination the
// routine picked for the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/image/kq_drawclip.h"
#include "engine/image/kq_drawmode.h"

// Pixel memory drawn into or read from: rows of sizex pixels of `bytes` bytes each, from the top,
// without gaps.
struct kq_tdrawraster {
    uint8_t* pixels;
    int32_t sizex, sizey, bytes;

    uint8_t* at(int x, int y) const { return pixels + (static_cast<size_t>(y) * sizex + x) * bytes; }
    bool inside(int x, int y) const { return x >= 0 && x < sizex && y >= 0 && y < sizey; }
};

// The points of a clipped segment combined with one colour; points that rounding carries past an
// edge are left out.
template <class Kernel, class Dest>
void kq_draw_segmentrows(const kq_tdrawraster& target, const kq_tdrawsegment& segment, const kq_tdrawcolour& colour,
                         const Kernel& k, Dest& dest)
{
    kq_draw_segmentsteps(segment, kq_draw_segmentextent(segment), [&](int x, int y) {
        if (target.inside(x, y)) kq_draw_point(target.at(x, y), colour, k, dest);
    });
}

// A clipped box combined with one colour, row by row from the top.
template <class Kernel, class Dest>
void kq_draw_boxrows(const kq_tdrawraster& target, const kq_tdrawrect& box, const kq_tdrawcolour& colour,
                     const Kernel& k, Dest& dest)
{
    for (int row = box.y1; row < box.y2; ++row)
        kq_draw_colourspan(target.at(box.x1, row), box.x2 - box.x1, colour, k, dest);
}

// A clipped block of the source combined into the target, row by row from the top.
template <class Kernel, class Source, class Dest>
void kq_draw_blockrows(const kq_tdrawraster& target, const kq_tdrawraster& source, const kq_tdrawblock& block,
                       const Kernel& k, const Source& read, Dest& dest)
{
    const kq_tdrawrect& box = block.box;
    for (int row = box.y1; row < box.y2; ++row)
        kq_draw_sourcespan(target.at(box.x1, row), source.at(block.sx, block.sy + row - box.y1), box.x2 - box.x1, k,
                           read, dest);
}

// A clipped zoom of the source combined into the target, row by row from the top.
template <class Kernel, class Source, class Dest>
void kq_draw_zoomrows(const kq_tdrawraster& target, const kq_tdrawraster& source, const kq_tdrawzoom& zoom,
                      const Kernel& k, const Source& read, Dest& dest)
{
    int64_t v = zoom.v;
    for (int row = 0; row < zoom.h; ++row, v += zoom.stepy)
        kq_draw_zoomspan(target.at(zoom.x, zoom.y + row), source.at(0, static_cast<int>(v >> 12)), zoom.u, zoom.stepx,
                         zoom.w, k, read, dest);
}
