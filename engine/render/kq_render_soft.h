// The software rasterizer: the back end the 3D engine uses without hardware rendering. Polygons
// arrive corner by corner as fans of triangles in screen space; each triangle's edges are walked
// into the engine's span buffer, every row is tested against an integer z-buffer as a whole and cut
// into visible runs, and a span filler per render mode writes only those runs into the RGB565
// screen. It also prepares the materials' textures and copies the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_render.h"
#include "platform/hostsse.h"

struct kq_tbitmap;
struct kq_tmaterial3d;

// A corner as the back end receives it: screen x, y; z = 1 / depth; colour and texture
// coordinates (see kq_render_polygonvertex).
struct kq_trendercorner {
    float x, y, z, r, g, b, u, v;
};

struct kq_trenderpolygon {
    kq_tmaterial3d* material;
    int32_t alpha;
    int32_t render;   // kq_rendermode; 1 (wire) in wireframe
    int32_t firstrow; // rows drawn: firstrow .. endrow - 1
    int32_t endrow;
    int32_t nbcorner; // corners received since kq_render_polygonbegin
    kq_trendercorner first;
    kq_trendercorner previous;
};

// One row of the span buffer: per quantity the value of the edge walked downwards (A, index 0) and
// of the edge walked upwards (B, index 1).
struct kq_trenderspan {
    float x[2], z[2], r[2], g[2], b[2], u[2], v[2];
};
static_assert(sizeof(kq_trenderspan) == 14 * sizeof(float));

// A material's prepared texture, owned by its renderer handle while loaded.
enum : int32_t {
    KQ_RENDER_TEXTURE8 = 0,   // 256 x 256 palette indices
    KQ_RENDER_TEXTURE565 = 3, // 512 x 512 RGB565
    KQ_RENDER_TEXTURE4444 = 4 // 512 x 512 ARGB4444
};
constexpr int KQ_RENDER_TEXTURESIDE8 = 256;
constexpr int KQ_RENDER_TEXTURESIDE16 = 512;

struct kq_trendertexture {
    int32_t type;
    kq_tbitmap* picture;
};

// A visible run of a span, both columns inclusive.
struct kq_trenderrun {
    int32_t first, last;
    bool operator==(const kq_trenderrun&) const = default;
};

extern kq_trenderpolygon* const ptr_trenderpolygon;
extern uint32_t kq_render_eng3dflag;
extern const int32_t kq_render_ditheringmatrix[32];
extern const int32_t kq_render_bilinearmatrix8[16];
extern const int32_t kq_render_bilinearmatrix32[16];

// ---- Pixels ---------------------------------------------------------------------------------------
// Screen pixels and 16-bit texels are read and written low byte first, by value.

inline int kq_render_readpixel(const uint8_t* at) { return at[0] | (at[1] << 8); }

inline void kq_render_writepixel(uint8_t* at, int pixel)
{
    at[0] = static_cast<uint8_t>(pixel);
    at[1] = static_cast<uint8_t>(pixel >> 8);
}

struct kq_trenderrgb {
    int r, g, b;
};

inline kq_trenderrgb kq_render_expand565(int p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }
inline kq_trenderrgb kq_render_expand4444(int p) { return {((p >> 8) & 15) << 4, ((p >> 4) & 15) << 4, (p & 15) << 4}; }
inline int kq_render_alpha4444(int p) { return ((p >> 12) & 15) << 4; }

inline int kq_render_clamp255(int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }

// Four neighbouring pixels at once, one 32-bit lane each: the same arithmetic as one by one, so
// the same results.
using kq_trenderlanes = int32_t __attribute__((vector_size(16)));

struct kq_trenderrgblanes {
    kq_trenderlanes r, g, b;
};

inline kq_trenderrgblanes kq_render_expand565(kq_trenderlanes p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

inline kq_trenderlanes kq_render_clamp255(kq_trenderlanes c)
{
    const kq_trenderlanes zero = {0, 0, 0, 0}, top = {255, 255, 255, 255};
    c = c < zero ? zero : c;
    return c > top ? top : c;
}

inline kq_trenderlanes kq_render_readpixels(const uint8_t* at)
{
    const kq_trenderlanes pixels = {kq_render_readpixel(at), kq_render_readpixel(at + 2), kq_render_readpixel(at + 4),
                                    kq_render_readpixel(at + 6)};
    return pixels;
}

inline void kq_render_writepixels(uint8_t* at, kq_trenderlanes pixels)
{
    for (int k = 0; k < 4; ++k) kq_render_writepixel(at + 2 * k, pixels[k]);
}

// r, g, b already within 0..255 (one pixel, or lanes).
template <typename T>
inline T kq_render_pack(T r, T g, T b)
{
    return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
}

template <typename T>
inline T kq_render_packclamped(T r, T g, T b)
{
    return kq_render_pack(kq_render_clamp255(r), kq_render_clamp255(g), kq_render_clamp255(b));
}

// The dither of a pixel: red and blue, and green, at the row phase y & 3 and the column phase.
struct kq_trenderdither {
    int rb, g;
};

inline kq_trenderdither kq_render_dither(int rowphase, int columnphase)
{
    const int cell = ((rowphase & 3) << 2) | (columnphase & 3);
    return {kq_render_ditheringmatrix[cell], kq_render_ditheringmatrix[16 + cell]};
}

// 512 / z as a z-buffer value: negative gives 0, 2^32 and beyond (and NaN) 0xFFFFFFFF.
inline uint32_t kq_render_depthvalue(float d)
{
    if (d >= 4294967296.0f || d != d) return 0xFFFFFFFFu;
    if (d <= 0.0f) return 0;
    return static_cast<uint32_t>(d);
}

// ---- Back end ------------------------------------------------------------------------------------

// Slots 2 to 11 of the software back end (the two geometry slots empty).
void kq_render_fillsoftwareslots(kq_teng3dbackend* backend);

int kq_render_start(kq_teng3d* engine);
int kq_render_stop(kq_teng3d* engine);
// Modes outside 0..25 are stored and draw nothing.
int kq_render_polygonshader(kq_tmaterial3d* material, int alpha, int render, int extra);
int kq_render_polygonbegin(int nbvertex);
int kq_render_polygonvertex(float x, float y, float z, float r, float g, float b, float u, float v);
int kq_render_polygonend(kq_teng3d* engine);
int kq_render_flush();
int kq_render_clearscreen(kq_teng3d* engine);
// Walks one edge into the span buffer: rows start .. end - 1 (ends exchanged when end < start),
// into slot `side`, each quantity stepped by its difference / (rows + 1).
void kq_render_polygonline(int startrow, int endrow, int side, const kq_trendercorner& start,
                           const kq_trendercorner& end);

// ---- Materials and the screen ----------------------------------------------------------------------

// Below one material nothing is prepared or freed. A material without a picture, or whose cached
// texture is missing, gets a null handle; unloading frees and nulls each handle.
int kq_render_loadmaterial(int count, kq_tmaterial3d* materials);
int kq_render_unloadmaterial(int count, kq_tmaterial3d* materials);
int kq_render_updatematerial(kq_tmaterial3d* material);
// Nearest-neighbour and upside down; a size below 1 copies nothing.
int kq_render_screencapture(uint16_t* buffer, int sizex, int sizey);
int kq_render_screentomaterial(kq_tmaterial3d* material);

// ---- Z-buffer ----------------------------------------------------------------------------------------

void kq_render_zbufferinstall();
void kq_render_zbufferuninstall();
// Does nothing without a z-buffer.
void kq_render_zbufferreset();
// The visible runs of columns x0..x1 on row y, written to ptr_trenderzbufscan; their number. The
// first form stores the depth of every visible pixel, the second only tests.
int kq_render_zbufferspan(int x0, int x1, int y, float z0, float z1);
int kq_render_zbufferspanreadonly(int x0, int x1, int y, float z0, float z1);

// ---- Span rows, shared by every filler ------------------------------------------------------------

// How a filler combines its colour with the screen, per channel before clamping.
enum class kq_trenderblend { none, trans, add, sub, mul };

// `alpha` is one value, or lanes of their own.
template <kq_trenderblend B, typename T, typename A>
inline T kq_render_blend(T src, T dst, A alpha, T dither)
{
    if constexpr (B == kq_trenderblend::none) return src + dither;
    if constexpr (B == kq_trenderblend::trans) return dst + ((alpha * (src - dst)) >> 8) + dither;
    if constexpr (B == kq_trenderblend::add) return dst + src + dither;
    if constexpr (B == kq_trenderblend::sub) return dst - src + dither;
    if constexpr (B == kq_trenderblend::mul) return ((src * dst) >> 7) + dither;
}

// A pixel (or lanes of four) of colour src blended over dst with the dither, clamped and packed.
template <kq_trenderblend B, typename Rgb, typename A, typename T>
inline T kq_render_blendpixel(const Rgb& src, const Rgb& dst, A alpha, T ditherrb, T ditherg)
{
    return kq_render_packclamped(kq_render_blend<B>(src.r, dst.r, alpha, ditherrb),
                                 kq_render_blend<B>(src.g, dst.g, alpha, ditherg),
                                 kq_render_blend<B>(src.b, dst.b, alpha, ditherrb));
}

// ---- Translucent blend, eight pixels in 16-bit lanes ------------------------------------------------
// The same pixels as kq_render_blendpixel<trans>, given colours within 0..255 and alpha 0..255:
// (alpha * (src - dst)) >> 8 is exactly the high half of ((src - dst) << 7) * (2 * alpha), and every
// other step stays within 16 bits.

struct kq_trenderrgb8 {
    __m128i r, g, b; // int16 lanes
};

// Four lanes of the dither's column phases as eight 16-bit lanes.
inline __m128i kq_render_repeat8(kq_trenderlanes phases) { return _mm_packs_epi32(__m128i(phases), __m128i(phases)); }

// (alpha * d) >> 8, floor, for d in -255..255 and alpha2 = 2 * alpha.
inline __m128i kq_render_scale8(__m128i d, __m128i alpha2) { return _mm_mulhi_epi16(_mm_slli_epi16(d, 7), alpha2); }

inline __m128i kq_render_clamp8(__m128i c) { return _mm_min_epi16(_mm_max_epi16(c, _mm_setzero_si128()), _mm_set1_epi16(255)); }

inline __m128i kq_render_transchannel8(__m128i src, __m128i dst, __m128i alpha2, __m128i dither)
{
    return kq_render_clamp8(_mm_add_epi16(_mm_add_epi16(dst, kq_render_scale8(_mm_sub_epi16(src, dst), alpha2)), dither));
}

// Eight RGB565 pixels as channels, and channels within 0..255 packed back.
inline kq_trenderrgb8 kq_render_expand565x8(__m128i p)
{
    return {_mm_slli_epi16(_mm_srli_epi16(p, 11), 3), _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63)), 2),
            _mm_slli_epi16(_mm_and_si128(p, _mm_set1_epi16(31)), 3)};
}

inline __m128i kq_render_pack8(const kq_trenderrgb8& c)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(c.r, _mm_set1_epi16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(c.g, _mm_set1_epi16(0xFC)), 3)),
                        _mm_srli_epi16(c.b, 3));
}

// Eight pixels at `at` blended toward src; ditherrb and ditherg per lane.
inline void kq_render_transpixels8(uint8_t* at, const kq_trenderrgb8& src, __m128i alpha2, __m128i ditherrb,
                                   __m128i ditherg)
{
    const kq_trenderrgb8 dst = kq_render_expand565x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const kq_trenderrgb8 out = {kq_render_transchannel8(src.r, dst.r, alpha2, ditherrb),
                                kq_render_transchannel8(src.g, dst.g, alpha2, ditherg),
                                kq_render_transchannel8(src.b, dst.b, alpha2, ditherrb)};
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), kq_render_pack8(out));
}

// Eight pixels of colour src (within 0..255) with the dither, as kq_render_blendpixel<none>; and
// written over the screen.
inline __m128i kq_render_opaquepixels8(const kq_trenderrgb8& src, __m128i ditherrb, __m128i ditherg)
{
    return kq_render_pack8({kq_render_clamp8(_mm_add_epi16(src.r, ditherrb)), kq_render_clamp8(_mm_add_epi16(src.g, ditherg)),
                            kq_render_clamp8(_mm_add_epi16(src.b, ditherrb))});
}

inline void kq_render_writepixels8(uint8_t* at, const kq_trenderrgb8& src, __m128i ditherrb, __m128i ditherg)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), kq_render_opaquepixels8(src, ditherrb, ditherg));
}

// A row of the current triangle with its ends in order: `left` and `right` are the span buffer slots
// of columns xl and xr; the pixels are xl .. xr - 1.
struct kq_trenderrow {
    const kq_trenderspan* span;
    int left, right;
    int xl, xr;
    int y;
    uint8_t* line; // the screen row
};

// Calls draw(row, runs, nbrun) for every row firstrow .. endrow - 1 of the current triangle that
// has visible runs, after the z-buffer test of its whole span (which also stores the depths when
// WriteDepth).
template <bool WriteDepth, typename Draw>
inline void kq_render_eachrow(Draw&& draw)
{
    const kq_trenderpolygon& p = *ptr_trenderpolygon;
    const kq_teng3d& e = *ptr_teng3d;
    const auto* spans = static_cast<const kq_trenderspan*>(e.spanbuffer);
    auto* screen = reinterpret_cast<uint8_t*>(e.screenbuffer);
    const auto* runs = reinterpret_cast<const kq_trenderrun*>(ptr_trenderzbufscan);
    for (int y = p.firstrow; y < p.endrow; ++y) {
        kq_trenderrow row{&spans[y], 0, 1, 0, 0, y, screen + static_cast<ptrdiff_t>(y) * e.screenpitch};
        const kq_trenderspan& s = *row.span;
        row.xl = kq_float_toint(s.x[0]);
        row.xr = kq_float_toint(s.x[1]);
        if (row.xr < row.xl) {
            std::swap(row.xl, row.xr);
            std::swap(row.left, row.right);
        }
        if (row.xr - 1 < row.xl) continue;
        const float zl = s.z[row.left], zr = s.z[row.right];
        const int nbrun = WriteDepth ? kq_render_zbufferspan(row.xl, row.xr - 1, y, zl, zr)
                                     : kq_render_zbufferspanreadonly(row.xl, row.xr - 1, y, zl, zr);
        if (nbrun > 0) draw(row, runs, nbrun);
    }
}

// ---- Span fillers -------------------------------------------------------------------------------------

void kq_render_wire16(int r, int g, int b, float x0, float y0, float z0, float x1, float y1, float z1);
void kq_render_flat16();
void kq_render_flattrans16();
void kq_render_flatadd16();
void kq_render_flatsub16();
void kq_render_flatmul16();
void kq_render_gour16();
void kq_render_gourtrans16();
void kq_render_gouradd16();
void kq_render_goursub16();
void kq_render_gourmul16();
