// The untextured span fillers of the software rasterizer and its depth-tested wire lines. One row
// loop serves all ten fillers: the colour source (flat or gouraud) and the blend with the screen
// are template parameters, so a pixel costs neither a call nor a depth branch; depth is settled
// per span by the z-buffer's visible runs.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/kq_types.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"

namespace {

using Blend = kq_trenderblend;

// The first corner's colour for the whole triangle.
struct FlatColour {
    int r, g, b;
    explicit FlatColour(const kq_trenderpolygon& p)
        : r(kq_float_toint(p.first.r)), g(kq_float_toint(p.first.g)), b(kq_float_toint(p.first.b))
    {
    }
    void row(const kq_trenderspan&, int, int, int, int) {}
    void run(int) {}
    kq_trenderrgb pixel() const { return {r, g, b}; }
    void next() {}
    kq_trenderrgblanes pixels() const { return {kq_trenderlanes{} + r, kq_trenderlanes{} + g, kq_trenderlanes{} + b}; }
    void nextpixels() {}
    bool fits8(int) const { return fits(r) && fits(g) && fits(b); }
    kq_trenderrgb8 pixels8() const { return {_mm_set1_epi16(short(r)), _mm_set1_epi16(short(g)), _mm_set1_epi16(short(b))}; }
    void nextpixels8() {}
    static bool fits(int c) { return c >= 0 && c <= 255; }
};

// 16.16 colours divided by z at the span's two ends and stepped linearly between them.
struct GouraudColour {
    int value[3] = {}, start[3] = {}, step[3] = {};
    explicit GouraudColour(const kq_trenderpolygon&) {}
    void row(const kq_trenderspan& s, int left, int right, int xl, int xr)
    {
        const float n = static_cast<float>(xr - xl + 1);
        const float* channel[3] = {s.r, s.g, s.b};
        for (int c = 0; c < 3; ++c) {
            const float from = channel[c][left] / s.z[left], to = channel[c][right] / s.z[right];
            start[c] = kq_float_toint(from);
            step[c] = kq_float_toint((to - from) / n);
        }
    }
    void run(int offset)
    {
        for (int c = 0; c < 3; ++c) value[c] = start[c] + step[c] * offset;
    }
    kq_trenderrgb pixel() const { return {value[0] >> 16, value[1] >> 16, value[2] >> 16}; }
    void next()
    {
        for (int c = 0; c < 3; ++c) value[c] += step[c];
    }
    // The next four pixels, and the step past them.
    kq_trenderrgblanes pixels() const
    {
        const kq_trenderlanes lane = {0, 1, 2, 3};
        return {(value[0] + step[0] * lane) >> 16, (value[1] + step[1] * lane) >> 16, (value[2] + step[2] * lane) >> 16};
    }
    void nextpixels()
    {
        for (int c = 0; c < 3; ++c) value[c] += 4 * step[c];
    }
    // Whether the next `count` pixels all lie within 0..255: the colours are linear, so their ends
    // tell, taken wide so that no step wraps.
    bool fits8(int count) const
    {
        for (int c = 0; c < 3; ++c) {
            const int64_t from = value[c], to = from + int64_t{step[c]} * (count - 1);
            if (std::min(from, to) < 0 || std::max(from, to) >= (int64_t{256} << 16)) return false;
        }
        return true;
    }
    kq_trenderrgb8 pixels8() const
    {
        const kq_trenderlanes low = {0, 1, 2, 3}, high = {4, 5, 6, 7};
        __m128i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm_packs_epi32(__m128i((value[c] + step[c] * low) >> 16), __m128i((value[c] + step[c] * high) >> 16));
        return {channel[0], channel[1], channel[2]};
    }
    void nextpixels8()
    {
        for (int c = 0; c < 3; ++c) value[c] += 8 * step[c];
    }
};

// An opaque run of one colour repeats the four pixels of the dither's column phases: they are
// made once and copied four at a time.
void span_flatrun(uint8_t* line, int first, int last, const kq_trenderrgb& colour, int rowphase)
{
    uint8_t pattern[8];
    for (int k = 0; k < 4; ++k) {
        const kq_trenderdither d = kq_render_dither(rowphase, 2 * first + k);
        kq_render_writepixel(pattern + 2 * k, kq_render_packclamped(colour.r + d.rb, colour.g + d.g, colour.b + d.rb));
    }
    uint8_t* at = line + 2 * first;
    int count = last - first + 1;
    for (; count >= 4; count -= 4, at += sizeof pattern) std::memcpy(at, pattern, sizeof pattern);
    std::memcpy(at, pattern, 2 * static_cast<size_t>(count));
}

// One visible run first .. last: translucent runs of colours within 0..255 eight pixels at a time,
// then four at a time, then one by one. Everything it reads is passed by value: the screen writes
// could otherwise alias it and force reloads every pixel.
template <Blend B, typename Colour>
inline void span_run(Colour colour, uint8_t* line, int first, const int last, const int rowphase, const int alpha)
{
    // Groups of four from the run's start share their column phases.
    kq_trenderlanes ditherrb, ditherg;
    for (int k = 0; k < 4; ++k) {
        const kq_trenderdither d = kq_render_dither(rowphase, 2 * first + k);
        ditherrb[k] = d.rb;
        ditherg[k] = d.g;
    }
    int x = first;
    if constexpr (B == Blend::trans) {
        if (alpha >= 0 && alpha <= 255 && colour.fits8(last - first + 1)) {
            const __m128i alpha2 = _mm_set1_epi16(static_cast<short>(2 * alpha));
            const __m128i rb = kq_render_repeat8(ditherrb), g = kq_render_repeat8(ditherg);
            for (; x + 7 <= last; x += 8, colour.nextpixels8())
                kq_render_transpixels8(line + 2 * x, colour.pixels8(), alpha2, rb, g);
        }
    }
    for (; x + 3 <= last; x += 4, colour.nextpixels()) {
        uint8_t* at = line + 2 * x;
        kq_trenderrgblanes dst{};
        if constexpr (B != Blend::none) dst = kq_render_expand565(kq_render_readpixels(at));
        kq_render_writepixels(at, kq_render_blendpixel<B>(colour.pixels(), dst, alpha, ditherrb, ditherg));
    }
    for (; x <= last; ++x, colour.next()) {
        uint8_t* at = line + 2 * x;
        kq_trenderrgb dst{0, 0, 0};
        if constexpr (B != Blend::none) dst = kq_render_expand565(kq_render_readpixel(at));
        const kq_trenderdither d = kq_render_dither(rowphase, x + first);
        kq_render_writepixel(at, kq_render_blendpixel<B>(colour.pixel(), dst, alpha, d.rb, d.g));
    }
}

// Rows firstrow .. endrow - 1 of the current triangle; opaque fillers write the z-buffer.
template <Blend B, typename Colour>
void span_fill()
{
    const kq_trenderpolygon& p = *ptr_trenderpolygon;
    const int alpha = p.alpha;
    Colour colour(p);
    kq_render_eachrow<B == Blend::none>([&](const kq_trenderrow& row, const kq_trenderrun* runs, int nbrun) {
        colour.row(*row.span, row.left, row.right, row.xl, row.xr);
        const int rowphase = row.y & 3;
        for (const kq_trenderrun* run = runs; run < runs + nbrun; ++run) {
            if constexpr (B == Blend::none && std::is_same_v<Colour, FlatColour>) {
                span_flatrun(row.line, run->first, run->last, colour.pixel(), rowphase);
            } else {
                colour.run(run->first - row.xl);
                span_run<B>(colour, row.line, run->first, run->last, rowphase, alpha);
            }
        }
    });
}

constexpr int SPAN_TRANSPARENT = 0;
constexpr int SPAN_OPAQUE = 255;

// Alpha 0 draws nothing; alpha 255 draws opaque, z writes included.
template <typename Colour>
void span_filltrans()
{
    const int alpha = ptr_trenderpolygon->alpha;
    if (alpha == SPAN_TRANSPARENT) return;
    if (alpha == SPAN_OPAQUE)
        span_fill<Blend::none, Colour>();
    else
        span_fill<Blend::trans, Colour>();
}

} // namespace

void kq_render_flat16() { span_fill<Blend::none, FlatColour>(); }
void kq_render_flattrans16() { span_filltrans<FlatColour>(); }
void kq_render_flatadd16() { span_fill<Blend::add, FlatColour>(); }
void kq_render_flatsub16() { span_fill<Blend::sub, FlatColour>(); }
void kq_render_flatmul16() { span_fill<Blend::mul, FlatColour>(); }
void kq_render_gour16() { span_fill<Blend::none, GouraudColour>(); }
void kq_render_gourtrans16() { span_filltrans<GouraudColour>(); }
void kq_render_gouradd16() { span_fill<Blend::add, GouraudColour>(); }
void kq_render_goursub16() { span_fill<Blend::sub, GouraudColour>(); }
void kq_render_gourmul16() { span_fill<Blend::mul, GouraudColour>(); }

// Both ends pulled back inside the window's right and bottom edges; the steps divide by the
// longer extent + 1, so the points stop one step short of the far end.
void kq_render_wire16(int r, int g, int b, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const kq_teng3d& e = *ptr_teng3d;
    const int colour = kq_render_pack(r, g, b);
    float d0 = 512.0f / z0, d1 = 512.0f / z1;
    const float right = e.fclipxmax - 1.0f, bottom = e.fclipymax - 1.0f;
    if (x0 >= e.fclipxmax) x0 = right;
    if (x1 >= e.fclipxmax) x1 = right;
    if (y0 >= e.fclipymax) y0 = bottom;
    if (y1 >= e.fclipymax) y1 = bottom;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(d0, d1);
    }
    const float dx = x1 - x0, dy = y1 - y0;
    const float adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int count = kq_float_toint(adx > ady ? adx : ady) + 1;
    const float fcount = static_cast<float>(count);
    const float sx = dx / fcount, sy = dy / fcount, sd = (d1 - d0) / fcount;
    auto* screen = reinterpret_cast<uint8_t*>(kq_screen_getbuffer());
    const int width = e.screenwidth;
    float x = x0, y = y0, d = d0;
    for (int i = 0; i < count; ++i, x += sx, y += sy, d += sd) {
        const ptrdiff_t index = static_cast<ptrdiff_t>(kq_float_toint(y)) * width + kq_float_toint(x);
        const uint32_t value = kq_render_depthvalue(d);
        if (value > kq_render_zbuffer[index]) continue;
        kq_render_zbuffer[index] = value;
        kq_render_writepixel(screen + 2 * index, colour);
    }
}
