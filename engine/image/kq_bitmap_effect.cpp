// Picture effects: blurs, height and normal maps, the wrap-around shift, the row and column
// exchanges and the quarter turns. Each decodes the picture once and rewrites every pixel from the
// decoded copy through the flat writer, so the channel write mask governs them all.
#include <cstring>

#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_work.h"

namespace {

// The slope's length is divided by this to fit the blue channel.
constexpr double KQ_BITMAP_SLOPESCALE = 1.42;
// Normal-map blues at and below this give height 0.
constexpr int KQ_BITMAP_FLATBLUE = 192;

// Rewrites every pixel, from the top row down and each row from the left, with colour(x, y).
template <class Colour> void rewrite(kq_tbitmap* picture, Colour colour)
{
    kq_bitmap_withflatwriter(picture, [&](auto& writer) {
        for (int y = 0; y < picture->sizey; ++y)
            for (int x = 0; x < picture->sizex; ++x) writer.put(x, y, colour(x, y));
    });
}

// Decodes the picture, runs effect(decoded) and releases the decoded copy; nothing for a null
// picture or one that cannot be decoded.
template <class Effect> void witheffect(kq_tbitmap* picture, Effect effect)
{
    kq_tbitmapdecoded decoded;
    if (picture == nullptr || !kq_bitmap_decode(picture, &decoded)) return;
    effect(decoded);
    kq_bitmap_freedecoded(&decoded);
}

// The weighted sums of the four channels of a neighbourhood.
struct kq_tbitmapsums {
    int32_t c[4] = {};

    void add(kq_tbitmapargb p, int weight)
    {
        c[0] += p.a * weight;
        c[1] += p.r * weight;
        c[2] += p.g * weight;
        c[3] += p.b * weight;
    }
};

// Each channel's sum divided by the total weight, rounded up when the remainder exceeds half of it
// (exactly half rounds down), at most 255.
kq_tdrawcolour weighted(const kq_tbitmapsums& sums, int total)
{
    int32_t out[4];
    for (int i = 0; i < 4; ++i) out[i] = std::min(sums.c[i] / total + (sums.c[i] % total > total / 2 ? 1 : 0), 255);
    return {out[0], out[1], out[2], out[3]};
}

// The pixel eight times and its eight neighbours once: 16 in all.
kq_tdrawcolour smooth3(const kq_tbitmapdecoded& in, int x, int y)
{
    kq_tbitmapsums sums;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sums.add(in.at(x + i, y + j), i == 0 && j == 0 ? 8 : 1);
    return weighted(sums, 16);
}

// The pixel twice, its eight neighbours, and the eight pixels two steps away along the axes and
// the diagonals: 18 in all.
kq_tdrawcolour smooth5(const kq_tbitmapdecoded& in, int x, int y)
{
    kq_tbitmapsums sums;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const bool far = i == -2 || i == 2 || j == -2 || j == 2;
            const bool counted = !far || i == 0 || j == 0 || (i * i == 4 && j * j == 4);
            if (counted) sums.add(in.at(x + i, y + j), i == 0 && j == 0 ? 2 : 1);
        }
    return weighted(sums, 18);
}

// Brightness of a pixel as a height: the length of its R, G, B vector, truncated.
int32_t heightof(kq_tbitmapargb p)
{
    return kq_float_toint(kq_eng3d_sqrt(static_cast<float>(p.r * p.r + p.g * p.g + p.b * p.b)));
}

// Height of a normal map's pixel: its blue above the flat level, four times over, within 0..255.
int32_t heightofnormal(kq_tbitmapargb p) { return std::clamp((p.b - KQ_BITMAP_FLATBLUE) * 4, 0, 255); }

// The normal-map colour of a pixel: its height steps to the right and downwards (0 at the last
// column and row) in red and green, the steepness taken from the blue.
kq_tdrawcolour normalat(const kq_tbitmapdecoded& in, int x, int y)
{
    const int32_t here = heightof(in.at(x, y));
    const int32_t dx = heightof(in.at(x + 1, y)) - here;
    const int32_t dy = heightof(in.at(x, y + 1)) - here;
    const double slope = kq_eng3d_sqrt(static_cast<float>(dx * dx + dy * dy));
    return {255, dx + 127, dy + 127, 255 - kq_float_toint(slope / KQ_BITMAP_SLOPESCALE)};
}

// x modulo n in 0..n - 1, for any x.
int wrap(int64_t x, int n) { return static_cast<int>(((x % n) + n) % n); }

// The effects that change the depth rewrite the picture at 24 bits and return it to its depth
// afterwards (an 8-bit picture is reduced again).
template <class Colour> void rewriteat24(kq_tbitmap* picture, Colour colour)
{
    const int depth = picture->bitpixel;
    kq_bitmap_convert24(picture);
    if (picture->bitpixel == 24) rewrite(picture, colour);
    kq_bitmap_convert(picture, depth);
}

// The heights of an 8-bit normal map become its indexes over a grey ramp.
void greyheights(kq_tbitmap* picture, const kq_tbitmapdecoded& in)
{
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n) kq_bitmap_writeentry(picture->palette, n, 255, n, n, n);
    const int count = kq_bitmap_pixelcount(picture);
    for (int i = 0; i < count; ++i) picture->picture[i] = static_cast<uint8_t>(heightofnormal(in.pixels[i]));
}

// A quarter turn: the sizes are exchanged, then every pixel takes the decoded pixel source(x, y).
template <class Source> void turn(kq_tbitmap* picture, Source source)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        std::swap(picture->sizex, picture->sizey);
        rewrite(picture, [&](int x, int y) { return kq_draw_colourof(source(in, x, y)); });
    });
}

} // namespace

bool kq_bitmap_decode(kq_tbitmap* picture, kq_tbitmapdecoded* decoded)
{
    if (!kq_bitmap_makeplain(picture) || !kq_bitmap_fits(picture->sizex, picture->sizey, 32)) return false;
    const int count = kq_bitmap_pixelcount(picture);
    auto* pixels = reinterpret_cast<kq_tbitmapargb*>(kq_bitmap_newdata(count * static_cast<int>(sizeof(kq_tbitmapargb))));
    const bool known = kq_bitmap_withreader(picture, [&](auto read) {
        const uint8_t* p = picture->picture;
        for (int i = 0; i < count; ++i, p += decltype(read)::bytes) pixels[i] = read(p);
    });
    if (!known) {
        kq_bitmap_freedata(pixels);
        return false;
    }
    *decoded = {pixels, picture->sizex, picture->sizey};
    return true;
}

void kq_bitmap_freedecoded(kq_tbitmapdecoded* decoded)
{
    kq_bitmap_freedata(decoded->pixels);
    decoded->pixels = nullptr;
}

void kq_bitmap_smooth(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        rewrite(picture, [&](int x, int y) { return smooth3(in, x, y); });
    });
}

void kq_bitmap_smoothmore(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        rewrite(picture, [&](int x, int y) { return smooth5(in, x, y); });
    });
}

void kq_bitmap_heighttonormalmap(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        rewriteat24(picture, [&](int x, int y) { return normalat(in, x, y); });
    });
}

void kq_bitmap_normaltoheightmap(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        if (picture->bitpixel == 8) {
            greyheights(picture, in);
            return;
        }
        rewriteat24(picture, [&](int x, int y) {
            const int32_t h = heightofnormal(in.at(x, y));
            return kq_tdrawcolour{255, h, h, h};
        });
    });
}

void kq_bitmap_shift(kq_tbitmap* picture, int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        // Shifts of a whole width or height or more wrap around as well.
        const int sx = wrap(dx, in.sizex), sy = wrap(dy, in.sizey);
        rewrite(picture, [&](int x, int y) {
            return kq_draw_colourof(in.at(wrap(int64_t{x} - sx, in.sizex), wrap(int64_t{y} - sy, in.sizey)));
        });
    });
}

void kq_bitmap_exchangerows(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        rewrite(picture, [&](int x, int y) { return kq_draw_colourof(in.at(x, in.sizey - 1 - y)); });
    });
}

void kq_bitmap_exchangecolumns(kq_tbitmap* picture)
{
    witheffect(picture, [&](const kq_tbitmapdecoded& in) {
        rewrite(picture, [&](int x, int y) { return kq_draw_colourof(in.at(in.sizex - 1 - x, y)); });
    });
}

void kq_bitmap_rotateleft(kq_tbitmap* picture)
{
    // The decoded pixel (x, y) lands at (y, W - 1 - x).
    turn(picture, [](const kq_tbitmapdecoded& in, int x, int y) { return in.at(in.sizex - 1 - y, x); });
}

void kq_bitmap_rotateright(kq_tbitmap* picture)
{
    // The decoded pixel (x, y) lands at (H - 1 - y, x).
    turn(picture, [](const kq_tbitmapdecoded& in, int x, int y) { return in.at(y, in.sizey - 1 - x); });
}
