// Clipping of segments, boxes and blits. Integer edges are computed in 64 bits, so that positions
// and sizes near the 32-bit limits cannot wrap around into the pictures.
#include "engine/image/kq_drawclip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool finite(const kq_tdrawsegment& s)
{
    return std::isfinite(s.x1) && std::isfinite(s.y1) && std::isfinite(s.x2) && std::isfinite(s.y2);
}

// Columns lo..hi - 1 of a destination of size limit showing source columns from `start` on: the
// destination span x..x + w - 1 showing source columns sx..., cut to both pictures.
struct kq_tdrawspan {
    int64_t lo, hi, start;
};

bool clipblockaxis(int64_t x, int64_t sx, int64_t w, int64_t limit, int64_t sourcelimit, kq_tdrawspan* span)
{
    span->lo = std::max({int64_t{0}, x, x - sx});
    span->hi = std::min({limit, x + w, x - sx + sourcelimit});
    span->start = sx + span->lo - x;
    return span->lo < span->hi;
}

// One axis of a zoom: the destination span x..x + w - 1 from the source span sx..sx + sw - 1, cut to
// a destination of size limit and a source of size sourcelimit. Spans wholly outside either
// picture are refused first; that also keeps every product below within 2^43.
struct kq_tdrawzoomaxis {
    int64_t x, w, start, step;
};

bool clipzoomaxis(int64_t x, int64_t w, int64_t sx, int64_t sw, int64_t limit, int64_t sourcelimit,
                  kq_tdrawzoomaxis* axis)
{
    if (w < 1 || sw < 1 || x >= limit || x + w <= 0) return false;
    const int64_t step = sw * 4096 / w;
    const int64_t ratio = w * 4096 / sw;
    if (x < 0) {
        const int64_t k = (x * step) >> 12;
        sx -= k;
        sw += k;
        w += x;
        x = 0;
    }
    if (x + w > limit) {
        const int64_t over = x + w - limit;
        w -= over;
        sw -= (step * over) >> 12;
    }
    if (sx >= sourcelimit || sx + sw <= 0) return false;
    if (sx < 0) {
        // The destination moves right by the columns before the source, and ends where it did.
        const int64_t shift = -((sx * ratio) >> 12);
        x += shift;
        w -= shift;
        sw += sx;
        sx = 0;
    }
    if (sx + sw > sourcelimit) w -= (ratio * (sx + sw - sourcelimit)) >> 12;
    // The rounding of the cuts may leave a last pixel past an edge: the span ends at the edges.
    w = std::min(w, limit - x);
    if (step > 0) w = std::min(w, ((sourcelimit - sx) * 4096 + step - 1) / step);
    *axis = {x, w, sx * 4096, step};
    return w >= 1;
}

} // namespace

bool kq_draw_clipsegment(kq_tdrawsegment* segment, int lastx, int lasty)
{
    kq_tdrawsegment s = *segment;
    if (!finite(s)) return false;
    if (s.y1 > s.y2) {
        std::swap(s.x1, s.x2);
        std::swap(s.y1, s.y2);
    }
    const auto w = static_cast<float>(lastx);
    const auto h = static_cast<float>(lasty);
    if (s.y2 < 0 || s.y1 > h) return false;
    if (s.y1 < 0) {
        s.x1 = s.x1 + (-s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1);
        s.y1 = 0;
    }
    if (s.y2 > h) {
        s.x2 = s.x1 + (h - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1);
        s.y2 = h;
    }
    if (s.x1 < 0) {
        if (s.x2 < 0) return false;
        s.y1 = s.y1 + (-s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1);
        s.x1 = 0;
    } else if (s.x2 < 0) {
        s.y2 = s.y2 + (-s.x2) * (s.y2 - s.y1) / (s.x2 - s.x1);
        s.x2 = 0;
    }
    if (s.x1 > w) {
        if (s.x2 > w) return false;
        s.y1 = s.y2 + (w - s.x2) * (s.y2 - s.y1) / (s.x2 - s.x1);
        s.x1 = w;
    } else if (s.x2 > w) {
        s.y2 = s.y1 + (w - s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1);
        s.x2 = w;
    }
    // Points far outside can overflow the products above.
    if (!finite(s)) return false;
    *segment = s;
    return true;
}

bool kq_draw_clipbox(int x, int y, int sizex, int sizey, int width, int height, kq_tdrawrect* box)
{
    const int64_t x2 = int64_t{x} + sizex;
    const int64_t y2 = int64_t{y} + sizey;
    box->x1 = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(x, x2), 0));
    box->y1 = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(y, y2), 0));
    box->x2 = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x, x2), width));
    box->y2 = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(y, y2), height));
    return box->x1 < box->x2 && box->y1 < box->y2;
}

bool kq_draw_clipblock(int x, int y, int sx, int sy, int w, int h, int width, int height, int sourcewidth,
                       int sourceheight, kq_tdrawblock* block)
{
    kq_tdrawspan columns, rows;
    if (!clipblockaxis(x, sx, w, width, sourcewidth, &columns) || !clipblockaxis(y, sy, h, height, sourceheight, &rows))
        return false;
    block->box = {static_cast<int32_t>(columns.lo), static_cast<int32_t>(rows.lo), static_cast<int32_t>(columns.hi),
                  static_cast<int32_t>(rows.hi)};
    block->sx = static_cast<int32_t>(columns.start);
    block->sy = static_cast<int32_t>(rows.start);
    return true;
}

bool kq_draw_clipzoom(int x, int y, int w, int h, int sx, int sy, int sw, int sh, int width, int height,
                      int sourcewidth, int sourceheight, kq_tdrawzoom* zoom)
{
    kq_tdrawzoomaxis columns, rows;
    if (!clipzoomaxis(x, w, sx, sw, width, sourcewidth, &columns) || !clipzoomaxis(y, h, sy, sh, height, sourceheight, &rows))
        return false;
    *zoom = {static_cast<int32_t>(columns.x), static_cast<int32_t>(rows.x), static_cast<int32_t>(columns.w),
             static_cast<int32_t>(rows.w), columns.start, rows.start, columns.step, rows.step};
    return true;
}
