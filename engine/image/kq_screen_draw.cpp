// Drawing on the 2D screen: single pixels, lines, boxes and pictures, each combined with the screen
// by a draw mode, and the capture of a screen area into a picture. The screen's pixels are written
// with the picture module's 16-bit destination and the shared per-mode kernels, under the screen's
// own weighing rule (kq_tdrawrulescreen).
#include <algorithm>

#include "engine/image/kq_bitmap_draw.h"
#include "engine/image/kq_drawraster.h"
#include "engine/image/kq_screen.h"

namespace {

// The screen's pixel memory; false before a buffer exists.
bool screen_raster(kq_tdrawraster* raster)
{
    *raster = {reinterpret_cast<uint8_t*>(kq_screen_getbuffer()), kq_screen_getsizex(), kq_screen_getsizey(), 2};
    return raster->pixels != nullptr;
}

// Whether (x, y) lies on the screen; coordinates are 64-bit so that sums of positions and
// offsets cannot wrap onto it.
bool screen_inside(const kq_tdrawraster& screen, int64_t x, int64_t y)
{
    return x >= 0 && x < screen.sizex && y >= 0 && y < screen.sizey;
}

// The colour of a screen pixel, or black off the screen.
kq_tdrawcolour screen_colourat(const kq_tdrawraster& screen, int64_t x, int64_t y)
{
    if (!screen_inside(screen, x, y)) return {255, 0, 0, 0};
    return kq_tdrawdest565{}.read(screen.at(static_cast<int>(x), static_cast<int>(y)));
}

// Runs draw(kernel, destination) for the mode; nothing for an unknown mode, or a colour that fails
// the binary test.
template <class Draw> void screen_drawcolour(int mode, const kq_tdrawfactors& factors, const kq_tdrawcolour& colour, Draw draw)
{
    kq_draw_withmode(static_cast<uint32_t>(mode), [&](auto m) {
        const kq_tdrawkernel<decltype(m)::value, kq_tdrawrulescreen> kernel{factors};
        kq_tdrawdest565 dest;
        if (kernel.draws(colour)) draw(kernel, dest);
    });
}

// Runs draw(kernel, source reader, destination) for the mode and the picture's depth; nothing for
// an unknown mode or depth.
template <class Draw> void screen_drawsource(const kq_tbitmap* picture, int mode, const kq_tdrawfactors& factors, Draw draw)
{
    kq_draw_withmode(static_cast<uint32_t>(mode), [&](auto m) {
        kq_bitmap_withreader(picture, [&](auto read) {
            using Kernel = kq_tdrawkernel<decltype(m)::value, kq_tdrawrulescreen, kq_draw_sourcealpha<decltype(read)>>;
            kq_tdrawdest565 dest;
            draw(Kernel{factors}, read, dest);
        });
    });
}

// The factors of the zoom blit act as given, without the gain above 192; they are only kept within
// 0..255, so that every channel stays a channel.
kq_tdrawfactors screen_zoomfactors(int fa, int fr, int fg, int fb)
{
    return {std::clamp(fa, 0, 255), std::clamp(fr, 0, 255), std::clamp(fg, 0, 255), std::clamp(fb, 0, 255)};
}

} // namespace

void kq_screen_drawpixel(int x, int y, int a, int r, int g, int b, int mode, int fa, int fr, int fg, int fb)
{
    kq_tdrawraster screen;
    if (!screen_raster(&screen) || !screen_inside(screen, x, y)) return;
    // An unknown mode writes the colour as it is.
    const int known = static_cast<uint32_t>(mode) < KQ_DRAW_NBMODE ? mode : static_cast<int>(KQ_DRAW_FLAT);
    const kq_tdrawcolour colour = kq_draw_clampcolour(a, r, g, b);
    screen_drawcolour(known, kq_draw_adjustfactors(fa, fr, fg, fb), colour, [&](const auto& kernel, auto& dest) {
        kq_draw_point(screen.at(x, y), colour, kernel, dest);
    });
}

void kq_screen_drawline(float x1, float y1, float x2, float y2, int a, int r, int g, int b, int mode, int fa, int fr,
                        int fg, int fb)
{
    kq_tdrawraster screen;
    kq_tdrawsegment segment{x1, y1, x2, y2};
    if (!screen_raster(&screen) || !kq_draw_clipsegment(&segment, screen.sizex - 1, screen.sizey - 1)) return;
    const kq_tdrawcolour colour = kq_draw_clampcolour(a, r, g, b);
    screen_drawcolour(mode, kq_draw_adjustfactors(fa, fr, fg, fb), colour, [&](const auto& kernel, auto& dest) {
        kq_draw_segmentrows(screen, segment, colour, kernel, dest);
    });
}

void kq_screen_drawbox(int x, int y, int sizex, int sizey, int a, int r, int g, int b, int mode, int fa, int fr, int fg,
                       int fb)
{
    kq_tdrawraster screen;
    kq_tdrawrect box;
    if (!screen_raster(&screen) || !kq_draw_clipbox(x, y, sizex, sizey, screen.sizex, screen.sizey, &box)) return;
    const kq_tdrawcolour colour = kq_draw_clampcolour(a, r, g, b);
    screen_drawcolour(mode, kq_draw_adjustfactors(fa, fr, fg, fb), colour, [&](const auto& kernel, auto& dest) {
        kq_draw_boxrows(screen, box, colour, kernel, dest);
    });
}

void kq_screen_getpixel(int x, int y, int32_t* r, int32_t* g, int32_t* b)
{
    kq_tdrawraster screen;
    const kq_tdrawcolour colour = screen_raster(&screen) ? screen_colourat(screen, x, y) : kq_tdrawcolour{};
    *r = colour.r;
    *g = colour.g;
    *b = colour.b;
}

void kq_screen_drawbitmap(int x, int y, kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb)
{
    if (picture == nullptr) return;
    kq_screen_drawbitmapblock(x, y, 0, 0, picture->sizex, picture->sizey, picture, mode, fa, fr, fg, fb);
}

void kq_screen_drawbitmapblock(int x, int y, int sx, int sy, int sw, int sh, kq_tbitmap* picture, int mode, int fa,
                               int fr, int fg, int fb)
{
    kq_tdrawraster screen;
    if (picture == nullptr || !screen_raster(&screen) || !kq_bitmap_makeplain(picture)) return;
    kq_tdrawblock block;
    if (!kq_draw_clipblock(x, y, sx, sy, sw, sh, screen.sizex, screen.sizey, picture->sizex, picture->sizey, &block))
        return;
    screen_drawsource(picture, mode, kq_draw_adjustfactors(fa, fr, fg, fb),
                      [&](const auto& kernel, const auto& read, auto& dest) {
                          kq_draw_blockrows(screen, kq_bitmap_raster(picture), block, kernel, read, dest);
                      });
}

void kq_screen_drawbitmapzoom(int x, int y, int w, int h, int sx, int sy, int sw, int sh, kq_tbitmap* picture, int mode,
                              int fa, int fr, int fg, int fb)
{
    kq_tdrawraster screen;
    if (picture == nullptr || w < 1 || h < 1 || sw < 1 || sh < 1) return;
    if (!screen_raster(&screen) || !kq_bitmap_makeplain(picture)) return;
    kq_tdrawzoom zoom;
    if (!kq_draw_clipzoom(x, y, w, h, sx, sy, sw, sh, screen.sizex, screen.sizey, picture->sizex, picture->sizey, &zoom))
        return;
    screen_drawsource(picture, mode, screen_zoomfactors(fa, fr, fg, fb),
                      [&](const auto& kernel, const auto& read, auto& dest) {
                          kq_draw_zoomrows(screen, kq_bitmap_raster(picture), zoom, kernel, read, dest);
                      });
}

// Through the picture's own pixel writer, which converts to its depth and keeps the channels its
// write mask excludes.
void kq_screen_capturebitmap(int x, int y, kq_tbitmap* picture)
{
    kq_tdrawraster screen;
    if (picture == nullptr) return;
    if (!screen_raster(&screen)) screen = {};
    for (int py = 0; py < picture->sizey; ++py) {
        for (int px = 0; px < picture->sizex; ++px) {
            const kq_tdrawcolour c = screen_colourat(screen, int64_t{x} + px, int64_t{y} + py);
            kq_bitmap_drawpixel(picture, px, py, 255, c.r, c.g, c.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
        }
    }
}
