// Drawing pictures into pictures: whole, a block, a block scaled, and stamped along a line as a
// brush. Every source pixel is read as A, R, G, B and written in the destination's own form, so a
// blit is also the module's depth-converting copy.
#include "engine/core/kq_math.h"
#include "engine/image/kq_bitmap_draw.h"

namespace {

// Runs draw(kernel, source reader, destination) for the mode and both pictures' depths; nothing
// for an unknown mode or depth.
template <class Rule, class Draw>
void drawsource(kq_tbitmap* destination, const kq_tbitmap* source, int mode, const kq_tdrawfactors& factors, Draw draw)
{
    kq_draw_withmode(static_cast<uint32_t>(mode), [&](auto m) {
        kq_bitmap_withdest(destination, [&](auto dest) {
            kq_bitmap_withreader(source, [&](auto read) {
                using Kernel = kq_tdrawkernel<decltype(m)::value, Rule, kq_draw_sourcealpha<decltype(read)>>;
                draw(Kernel{factors}, read, dest);
            });
        });
    });
}

// Where the wide path blends into a 32-bit or RGB565 picture (flatalpha, gouralpha), a block whose
// source and destination lie apart goes to it whole, so that its constants are set once and not once
// a row; the rest of each row (into 32 bits, fewer than sixteen pixels) and every other block are
// drawn row by row.
template <class Kernel, class Source, class Dest>
void blockrows(const kq_tdrawraster& target, const kq_tdrawraster& source, const kq_tdrawblock& block, const Kernel& k,
               const Source& read, Dest& dest)
{
    if constexpr (kq_draw_widens<Kernel, Source, Dest> &&
                  (std::is_same_v<Dest, kq_tdrawdest32> || std::is_same_v<Dest, kq_tdrawdest565>) &&
                  Kernel::traits::op == kq_tdrawop::blend) {
        const kq_tdrawrect& box = block.box;
        const int width = box.x2 - box.x1, rows = box.y2 - box.y1;
        uint8_t* p = target.at(box.x1, box.y1);
        const uint8_t* s = source.at(block.sx, block.sy);
        const ptrdiff_t pstride = target.at(0, 1) - target.at(0, 0), sstride = source.at(0, 1) - source.at(0, 0);
        const auto extent = [&](ptrdiff_t stride, int bytes) {
            return static_cast<size_t>(stride * (rows - 1) + ptrdiff_t{bytes} * width);
        };
        const int drawn = kq_draw_apart(p, extent(pstride, Dest::bytes), s, extent(sstride, Source::bytes))
                              ? kq_draw_wideblockrows(Kernel::mode, Dest::bytes, p, pstride, s, sstride, width, rows, k.factors)
                              : 0;
        if (drawn > 0) {
            for (int row = 0; drawn < width && row < rows; ++row)
                kq_draw_sourcespan(p + row * pstride + Dest::bytes * drawn, s + row * sstride + Source::bytes * drawn,
                                   width - drawn, k, read, dest);
            return;
        }
    }
    kq_draw_blockrows(target, source, block, k, read, dest);
}

bool plainpair(kq_tbitmap* destination, kq_tbitmap* source)
{
    return destination != nullptr && source != nullptr && kq_bitmap_makeplain(destination) &&
           kq_bitmap_makeplain(source);
}

} // namespace

void kq_bitmap_drawbitmap(kq_tbitmap* destination, int x, int y, kq_tbitmap* source, int mode, int fa, int fr, int fg,
                          int fb)
{
    if (source == nullptr) return;
    kq_bitmap_drawbitmapblock(destination, x, y, 0, 0, source->sizex, source->sizey, source, mode, fa, fr, fg, fb);
}

void kq_bitmap_drawbitmapblock(kq_tbitmap* destination, int x, int y, int sx, int sy, int w, int h, kq_tbitmap* source,
                               int mode, int fa, int fr, int fg, int fb)
{
    if (!plainpair(destination, source)) return;
    kq_tdrawblock block;
    if (!kq_draw_clipblock(x, y, sx, sy, w, h, destination->sizex, destination->sizey, source->sizex, source->sizey,
                           &block))
        return;
    drawsource<kq_tdrawruleblock>(destination, source, mode, kq_draw_adjustfactors(fa, fr, fg, fb),
                                  [&](const auto& kernel, const auto& read, auto& dest) {
                                      blockrows(kq_bitmap_raster(destination), kq_bitmap_raster(source), block,
                                                kernel, read, dest);
                                  });
}

void kq_bitmap_drawbitmapzoom(kq_tbitmap* destination, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              kq_tbitmap* source, int mode, int fa, int fr, int fg, int fb)
{
    if (w < 1 || h < 1 || sw < 1 || sh < 1 || !plainpair(destination, source)) return;
    kq_tdrawzoom zoom;
    if (!kq_draw_clipzoom(x, y, w, h, sx, sy, sw, sh, destination->sizex, destination->sizey, source->sizex,
                          source->sizey, &zoom))
        return;
    drawsource<kq_tdrawrulezoom>(destination, source, mode, kq_draw_adjustfactors(fa, fr, fg, fb),
                                 [&](const auto& kernel, const auto& read, auto& dest) {
                                     kq_draw_zoomrows(kq_bitmap_raster(destination), kq_bitmap_raster(source), zoom,
                                                      kernel, read, dest);
                                 });
}

void kq_bitmap_drawbitmapline(kq_tbitmap* destination, float x1, float y1, float x2, float y2, kq_tbitmap* source,
                              int mode, int fa, int fr, int fg, int fb)
{
    if (destination == nullptr || source == nullptr) return;
    kq_tdrawsegment segment{x1, y1, x2, y2};
    if (!kq_draw_clipsegment(&segment, destination->sizex - 1, destination->sizey - 1)) return;
    // Stamps about a quarter of the brush's smaller side apart.
    const float dx = segment.x2 - segment.x1;
    const float dy = segment.y2 - segment.y1;
    const int32_t length = kq_float_toint(kq_eng3d_sqrt(dx * dx + dy * dy));
    const int32_t spacing = (std::min(source->sizex, source->sizey) >> 2) + 1;
    const int halfx = source->sizex >> 1;
    const int halfy = source->sizey >> 1;
    kq_draw_segmentsteps(segment, length / spacing, [&](int x, int y) {
        kq_bitmap_drawbitmapblock(destination, x - halfx, y - halfy, 0, 0, source->sizex, source->sizey, source, mode,
                                  fa, fr, fg, fb);
    });
}
