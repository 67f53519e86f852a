// Clipping shared by the drawing routines of pictures and of the 2D screen: segments in floats,
// boxes, block blits and zoom blits in integers. Every result lies inside its pictures, whatever
// the coordinates given (far outside, not finite, or summing past 32 bits).
#pragma once

#include <cstdint>

#include "engine/core/kq_types.h"

// A segment between two points in pixel units; pixel (i, j) covers i <= x < i + 1, j <= y < j + 1.
struct kq_tdrawsegment {
    float x1, y1, x2, y2;
};

// Orders the end points top first and cuts the segment to 0..lastx and 0..lasty (the last column
// and row), in single-precision floats. False when nothing is left, and for coordinates that are
// not finite.
bool kq_draw_clipsegment(kq_tdrawsegment* segment, int lastx, int lasty);

// The larger extent of a segment, truncated: a line across it plots one more point than that.
inline int32_t kq_draw_segmentextent(const kq_tdrawsegment& segment)
{
    const float dx = std::fabs(segment.x2 - segment.x1);
    const float dy = std::fabs(segment.y2 - segment.y1);
    return kq_float_toint(dx > dy ? dx : dy);
}

// Visits n + 1 points of a clipped segment as pixel positions (truncated toward zero), starting at
// the first end point and stepping by an (n + 1)th of the extents in floats: the last point stops
// short of the second end, and two points may share a pixel. Accumulated rounding can carry a point
// just past the clipped ends, so callers test each point against their edges.
template <class Visit> void kq_draw_segmentsteps(const kq_tdrawsegment& segment, int32_t n, Visit visit)
{
    const float count = static_cast<float>(n + 1);
    const float stepx = (segment.x2 - segment.x1) / count;
    const float stepy = (segment.y2 - segment.y1) / count;
    float x = segment.x1;
    float y = segment.y1;
    for (int32_t i = 0; i <= n; ++i, x += stepx, y += stepy) visit(kq_float_toint(x), kq_float_toint(y));
}

// Columns x1..x2 - 1 of rows y1..y2 - 1.
struct kq_tdrawrect {
    int32_t x1, y1, x2, y2;
};

// A box at x, y of sizex by sizey (negative sizes reach left and up) cut to a width by height
// area. False when nothing is left.
bool kq_draw_clipbox(int x, int y, int sizex, int sizey, int width, int height, kq_tdrawrect* box);

// A block blit cut to both pictures: destination column c of box shows source column
// sx + c - box.x1, row r source row sy + r - box.y1.
struct kq_tdrawblock {
    kq_tdrawrect box;
    int32_t sx, sy;
};

// The source rectangle at sx, sy of w by h drawn unscaled at x, y: the pixels whose destination
// lies in the width by height destination and whose source lies in the sourcewidth by
// sourceheight source. False when there are none.
bool kq_draw_clipblock(int x, int y, int sx, int sy, int w, int h, int width, int height, int sourcewidth,
                       int sourceheight, kq_tdrawblock* block);

// A zoom blit cut to both pictures: destination pixel (x + i, y + j), 0 <= i < w and 0 <= j < h,
// shows source column (u + i * stepx) >> 12 and row (v + j * stepy) >> 12 (20.12 fixed point).
struct kq_tdrawzoom {
    int32_t x, y, w, h;
    int64_t u, v, stepx, stepy;
};

// The source rectangle sx, sy, sw, sh scaled to the destination rectangle x, y, w, h, nearest
// pixel. Steps are source size * 4096 / destination size; an edge cut of the destination moves
// the source start by the cut times the step, and an edge cut of the source moves the destination
// by the cut times the inverse ratio, both shifted right by 12. False when nothing is left or a
// size is below 1.
bool kq_draw_clipzoom(int x, int y, int w, int h, int sx, int sy, int sw, int sh, int width, int height,
                      int sourcewidth, int sourceheight, kq_tdrawzoom* zoom);
