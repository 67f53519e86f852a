// The textured span fillers. One row loop over three template parameters: the texture (how a
// texel is addressed, decoded and keyed), the light (the first corner's colour, the three corner
// colours, or the red corner colour as one intensity for all three channels) and the blend with
// the screen. Texture coordinates are divided by depth at the start of every visible run and once
// per 16 pixels, and stepped in 16.16 integers between, so a pixel costs no division, call or
// depth branch.
#include "engine/render/kq_render_spanmap.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render_soft.h"
#include "engine/scene/kq_material3d.h"
#include "platform/hostcpu.h"
#include "platform/hostsse.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// ---- Texels ------------------------------------------------------------------------------------
// `shift` turns a 16.16 coordinate (65536 a texel of a 256-texel texture) into a texel of this
// texture, `bits` is the width of a column or row index; `offset` is the ordered texel offset of a
// dither cell.

struct Palette8 {
    static constexpr int shift = 16, bits = 8;
    const uint8_t* texels;
    const uint8_t* palette; // alpha, red, green, blue per entry
    explicit Palette8(const kq_tbitmap& p) : texels(p.picture), palette(p.palette) {}
    static int offset(int cell) { return kq_render_bilinearmatrix8[cell]; }
    kq_trenderrgb colour(int index) const
    {
        const uint8_t* entry = palette + 4 * texels[index];
        return {entry[1], entry[2], entry[3]};
    }
    int alpha(int index) const { return palette[4 * texels[index]]; }
    // Each entry read as one word: a texel's two dependent loads instead of four.
    kq_trenderrgb8 colours8(const int32_t* index) const
    {
        const auto entries = [&](const int32_t* at) {
            const auto entry = [&](int k) { return static_cast<int>(kq_le_get32(palette + 4 * texels[at[k]])); };
            return _mm_setr_epi32(entry(0), entry(1), entry(2), entry(3));
        };
        const __m128i low = entries(index), high = entries(index + 4), byte = _mm_set1_epi32(255);
        const auto channel = [&](int shift) {
            return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(low, shift), byte),
                                   _mm_and_si128(_mm_srli_epi32(high, shift), byte));
        };
        return {channel(8), channel(16), channel(24)};
    }
};

// The 16-bit texels at eight indices, one lane each.
inline __m128i texels8(const uint8_t* texels, const int32_t* index)
{
    __m128i p = _mm_cvtsi32_si128(kq_render_readpixel(texels + 2 * index[0]));
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[1]), 1);
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[2]), 2);
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[3]), 3);
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[4]), 4);
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[5]), 5);
    p = _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[6]), 6);
    return _mm_insert_epi16(p, kq_render_readpixel(texels + 2 * index[7]), 7);
}

struct Argb4444 {
    static constexpr int shift = 15, bits = 9;
    const uint8_t* texels;
    explicit Argb4444(const kq_tbitmap& p) : texels(p.picture) {}
    static int offset(int cell) { return kq_render_bilinearmatrix32[cell]; }
    kq_trenderrgb colour(int index) const { return kq_render_expand4444(kq_render_readpixel(texels + 2 * index)); }
    kq_trenderrgb8 colours8(const int32_t* index) const
    {
        const __m128i p = texels8(texels, index), nibble = _mm_set1_epi16(15);
        return {_mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 8), nibble), 4),
                _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(p, 4), nibble), 4), _mm_slli_epi16(_mm_and_si128(p, nibble), 4)};
    }
    int alpha(int index) const { return kq_render_alpha4444(kq_render_readpixel(texels + 2 * index)); }
    // All ones in the lanes whose texel passes the key: an alpha of 128 or more is the top bit set.
    __m128i keys8(const int32_t* index) const { return _mm_srai_epi16(texels8(texels, index), 15); }
};

struct Rgb565 {
    static constexpr int shift = 15, bits = 9;
    const uint8_t* texels;
    explicit Rgb565(const kq_tbitmap& p) : texels(p.picture) {}
    static int offset(int cell) { return kq_render_bilinearmatrix32[cell]; }
    kq_trenderrgb colour(int index) const { return kq_render_expand565(kq_render_readpixel(texels + 2 * index)); }
    kq_trenderrgb8 colours8(const int32_t* index) const { return kq_render_expand565x8(texels8(texels, index)); }
};

// The texel at coordinates (iu, iv) moved by `offset`; coordinates wrap both ways.
template <typename Texture>
inline int texel_index(int iu, int iv, int offset)
{
    constexpr int mask = (1 << Texture::bits) - 1;
    return ((((iv + offset) >> Texture::shift) & mask) << Texture::bits) | (((iu + offset) >> Texture::shift) & mask);
}

// texel_index of eight pixels in 32-bit lanes: the coordinates of four neighbouring pixels, each
// already moved by its column phase's offset (the same sums, wrapping alike), and their step past four.
template <typename Texture>
struct TexelLanes {
    __m128i u, v, su4, sv4;
    TexelLanes(int iu, int iv, int su, int sv, __m128i offsets)
        : u(_mm_add_epi32(_mm_set_epi32(iu + 3 * su, iu + 2 * su, iu + su, iu), offsets)),
          v(_mm_add_epi32(_mm_set_epi32(iv + 3 * sv, iv + 2 * sv, iv + sv, iv), offsets)), su4(_mm_set1_epi32(4 * su)),
          sv4(_mm_set1_epi32(4 * sv))
    {
    }
    __m128i indices4()
    {
        const __m128i mask = _mm_set1_epi32((1 << Texture::bits) - 1);
        const __m128i column = _mm_and_si128(_mm_srai_epi32(u, Texture::shift), mask);
        const __m128i row = _mm_and_si128(_mm_srai_epi32(v, Texture::shift), mask);
        u = _mm_add_epi32(u, su4);
        v = _mm_add_epi32(v, sv4);
        return _mm_or_si128(_mm_slli_epi32(row, Texture::bits), column);
    }
    // The indices of the next eight pixels.
    void indices8(int32_t* index)
    {
        _mm_store_si128(reinterpret_cast<__m128i*>(index), indices4());
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), indices4());
    }
};

// ---- Light ---------------------------------------------------------------------------------------

// Modes 12-18: the first corner's colour for the whole triangle.
struct FlatLight {
    kq_trenderrgb light;
    explicit FlatLight(const kq_trenderpolygon& p)
        : light{kq_float_toint(p.first.r), kq_float_toint(p.first.g), kq_float_toint(p.first.b)}
    {
    }
    void row(const kq_trenderrow&, int) {}
    void run(int) {}
    kq_trenderrgb colour() const { return light; }
    void next() {}
    kq_trenderrgblanes colours() const
    {
        return {kq_trenderlanes{} + light.r, kq_trenderlanes{} + light.g, kq_trenderlanes{} + light.b};
    }
    void nextcolours() {}
};

// Modes 19-25: the 16.16 corner colours divided by z at the span's two ends and stepped in integers
// across it. With one channel, bits 16-23 of red light all three.
template <int Channels>
struct GouraudLight {
    int value[Channels] = {}, start[Channels] = {}, step[Channels] = {};
    explicit GouraudLight(const kq_trenderpolygon&) {}
    void row(const kq_trenderrow& row, int n)
    {
        const kq_trenderspan& s = *row.span;
        const float* channel[3] = {s.r, s.g, s.b};
        for (int c = 0; c < Channels; ++c) {
            const float from = channel[c][row.left] / s.z[row.left], to = channel[c][row.right] / s.z[row.right];
            start[c] = kq_float_toint(from);
            step[c] = (kq_float_toint(to - from) * 16 / n) >> 4;
        }
    }
    void run(int offset)
    {
        for (int c = 0; c < Channels; ++c) value[c] = start[c] + step[c] * offset;
    }
    kq_trenderrgb colour() const
    {
        if constexpr (Channels == 1) {
            const int intensity = (value[0] >> 16) & 255;
            return {intensity, intensity, intensity};
        } else {
            return {value[0] >> 16, value[1] >> 16, value[2] >> 16};
        }
    }
    void next()
    {
        for (int c = 0; c < Channels; ++c) value[c] += step[c];
    }
    // The light of the next four pixels, and the step past them.
    kq_trenderrgblanes colours() const
    {
        const kq_trenderlanes lane = {0, 1, 2, 3};
        if constexpr (Channels == 1) {
            const kq_trenderlanes intensity = ((value[0] + step[0] * lane) >> 16) & 255;
            return {intensity, intensity, intensity};
        } else {
            return {(value[0] + step[0] * lane) >> 16, (value[1] + step[1] * lane) >> 16,
                    (value[2] + step[2] * lane) >> 16};
        }
    }
    void nextcolours()
    {
        for (int c = 0; c < Channels; ++c) value[c] += 4 * step[c];
    }
    // Whether the light of the next `count` pixels stays within 0..256, as the eight-lane pixels
    // need: it is linear, so its two ends tell (one intensity always does).
    bool within(int count) const
    {
        if constexpr (Channels == 1) return true;
        for (int c = 0; c < Channels; ++c) {
            const int64_t from = value[c], to = from + int64_t{step[c]} * (count - 1);
            if (std::min(from, to) < 0 || std::max(from, to) >= int64_t{257} << 16) return false;
        }
        return true;
    }
    // The light of the next eight pixels in 16-bit lanes; nextcolours8 steps past them.
    kq_trenderrgb8 colours8() const
    {
        const kq_trenderlanes lane = {0, 1, 2, 3};
        const auto channel = [&](int c) {
            const kq_trenderlanes low = value[c] + step[c] * lane, high = low + 4 * step[c];
            if constexpr (Channels == 1) return _mm_packs_epi32(__m128i((low >> 16) & 255), __m128i((high >> 16) & 255));
            return _mm_packs_epi32(__m128i(low >> 16), __m128i(high >> 16));
        };
        if constexpr (Channels == 1) {
            const __m128i intensity = channel(0);
            return {intensity, intensity, intensity};
        } else {
            return {channel(0), channel(1), channel(2)};
        }
    }
    void nextcolours8()
    {
        for (int c = 0; c < Channels; ++c) value[c] += 8 * step[c];
    }
};

using Flat = FlatLight;
using Gouraud = GouraudLight<3>;
using Intensity = GouraudLight<1>;

// ---- Blends --------------------------------------------------------------------------------------

// The key draws opaque where the texel's alpha is 128 or more and writes those depths itself; the
// texel-alpha blend scales the polygon alpha by the texel's.
enum class MapBlend { opaque, trans, add, sub, mul, key, alpha };

template <MapBlend B>
constexpr kq_trenderblend channel_blend()
{
    switch (B) {
    case MapBlend::trans:
    case MapBlend::alpha: return kq_trenderblend::trans;
    case MapBlend::add: return kq_trenderblend::add;
    case MapBlend::sub: return kq_trenderblend::sub;
    case MapBlend::mul: return kq_trenderblend::mul;
    default: return kq_trenderblend::none;
    }
}

constexpr int MAP_KEYALPHA = 128;

// A texel (or lanes of four) lit: each channel times its light, over 256.
template <typename Rgb>
inline Rgb map_lit(const Rgb& texel, const Rgb& light)
{
    return {(texel.r * light.r) >> 8, (texel.g * light.g) >> 8, (texel.b * light.b) >> 8};
}

// Eight texels lit by one light within 0..256: each product stays below 65536.
inline kq_trenderrgb8 map_lit8(const kq_trenderrgb8& texel, const kq_trenderrgb8& light)
{
    return {_mm_srli_epi16(_mm_mullo_epi16(texel.r, light.r), 8), _mm_srli_epi16(_mm_mullo_epi16(texel.g, light.g), 8),
            _mm_srli_epi16(_mm_mullo_epi16(texel.b, light.b), 8)};
}

// Whether a filler draws eight pixels at a time: 16-bit textures under a flat light, opaque or
// translucent, and the ARGB4444 key.
template <typename Texture, typename Light, MapBlend B>
constexpr bool map_eightlanes = !std::is_same_v<Texture, Palette8> && std::is_same_v<Light, FlatLight> &&
                                (B == MapBlend::opaque || B == MapBlend::trans ||
                                 (B == MapBlend::key && std::is_same_v<Texture, Argb4444>));

// Whether an opaque filler under a gouraud light draws eight pixels at a time where its light allows.
template <typename Light, MapBlend B>
constexpr bool map_gouraudeight = !std::is_same_v<Light, FlatLight> && B == MapBlend::opaque;

// The key's eight pixels: the depths d, d + step, ... summed one by one as the pixel loop does,
// written with the pixels where the key passes; the depth after them.
inline float map_keyed8(uint8_t* at, uint32_t* depth, __m128i drawn, __m128i pixels, float d, const float depthstep)
{
    alignas(16) uint32_t value[8];
    for (uint32_t& v : value) {
        v = kq_render_depthvalue(d);
        d += depthstep;
    }
    const auto select = [](__m128i mask, __m128i chosen, __m128i other) {
        return _mm_or_si128(_mm_and_si128(mask, chosen), _mm_andnot_si128(mask, other));
    };
    auto* pixel = reinterpret_cast<__m128i*>(at);
    _mm_storeu_si128(pixel, select(drawn, pixels, _mm_loadu_si128(pixel)));
    const __m128i drawnlow = _mm_unpacklo_epi16(drawn, drawn), drawnhigh = _mm_unpackhi_epi16(drawn, drawn);
    auto* low = reinterpret_cast<__m128i*>(depth);
    _mm_storeu_si128(low, select(drawnlow, _mm_load_si128(reinterpret_cast<const __m128i*>(value)), _mm_loadu_si128(low)));
    _mm_storeu_si128(low + 1, select(drawnhigh, _mm_load_si128(reinterpret_cast<const __m128i*>(value + 4)),
                                     _mm_loadu_si128(low + 1)));
    return d;
}

// ---- The 256-bit path ------------------------------------------------------------------------------
// Where the processor's AVX2 paths are used (platform/hostcpu.h), a piece of up to 16 pixels of the
// eight-lane members is drawn in one pass of 16 lanes: the same sums as the eight-lane loop, so the
// same pixels and depths. A piece shorter than 16 rewrites the pixels past it unchanged and writes
// depths only where drawn, so the 16 pixels after the piece's start must lie within the row.

// Shorter pieces cost less one by one (and the key's shorter runs skip a run's set-up).
constexpr int MAP_WIDEPIECE = 3;

#if defined(__x86_64__)

#define KQ_MAP_WIDE __attribute__((target("avx2")))

// What a run hands every piece: the texels, its light, alpha and the four column phases' offsets
// and dither.
struct MapWide {
    const uint8_t* texels;
    int32_t offset[4];
    int16_t ditherrb[4], ditherg[4];
    int16_t light[3];
    int16_t alpha2;
    float depthstep;
};

// The phases' values in the eight 32-bit lanes, or the sixteen 16-bit lanes.
KQ_MAP_WIDE inline __m256i map_phases32(const int32_t* phase)
{
    return _mm256_setr_epi32(phase[0], phase[1], phase[2], phase[3], phase[0], phase[1], phase[2], phase[3]);
}

KQ_MAP_WIDE inline __m256i map_phases16(const int16_t* phase)
{
    return _mm256_set1_epi64x(static_cast<long long>(static_cast<uint16_t>(phase[0]) |
                                                     (static_cast<uint64_t>(static_cast<uint16_t>(phase[1])) << 16) |
                                                     (static_cast<uint64_t>(static_cast<uint16_t>(phase[2])) << 32) |
                                                     (static_cast<uint64_t>(static_cast<uint16_t>(phase[3])) << 48)));
}

// texel_index of eight lanes of coordinates.
template <typename Texture>
KQ_MAP_WIDE inline __m256i map_indices8(__m256i u, __m256i v)
{
    const __m256i mask = _mm256_set1_epi32((1 << Texture::bits) - 1);
    const __m256i column = _mm256_and_si256(_mm256_srai_epi32(u, Texture::shift), mask);
    const __m256i row = _mm256_and_si256(_mm256_srai_epi32(v, Texture::shift), mask);
    return _mm256_or_si256(_mm256_slli_epi32(row, Texture::bits), column);
}

// The 16-bit texels at eight indices, one 32-bit lane each: each read as the aligned 32-bit word
// that holds it, so that no read passes the texture's end (its texels are an even number), and its
// half taken by the index's lowest bit.
KQ_MAP_WIDE inline __m256i map_gather8(const uint8_t* texels, __m256i index)
{
    const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), _mm256_srli_epi32(index, 1), 4);
    const __m256i half = _mm256_slli_epi32(_mm256_and_si256(index, _mm256_set1_epi32(1)), 4);
    return _mm256_and_si256(_mm256_srlv_epi32(word, half), _mm256_set1_epi32(0xFFFF));
}

// The texels of sixteen pixels in order, one 16-bit lane each: pixel k at iu + k su, iv + k sv,
// moved by its phase's offset.
template <typename Texture>
KQ_MAP_WIDE inline __m256i map_texels16(const uint8_t* texels, int iu, int iv, int su, int sv, __m256i offsets)
{
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i u = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(iu), _mm256_mullo_epi32(ramp, _mm256_set1_epi32(su))), offsets);
    const __m256i v = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(iv), _mm256_mullo_epi32(ramp, _mm256_set1_epi32(sv))), offsets);
    const __m256i su8 = _mm256_set1_epi32(8 * su), sv8 = _mm256_set1_epi32(8 * sv);
    const __m256i first = map_gather8(texels, map_indices8<Texture>(u, v));
    const __m256i second = map_gather8(texels, map_indices8<Texture>(_mm256_add_epi32(u, su8), _mm256_add_epi32(v, sv8)));
    // The pack interleaves the halves' 64-bit quarters: first 0-3, second 0-3, first 4-7, second 4-7.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
}

struct MapRgb16 {
    __m256i r, g, b; // int16 lanes
};

// Sixteen RGB565 pixels (or texels of that texture) as channels.
KQ_MAP_WIDE inline MapRgb16 map_expand565x16(__m256i p)
{
    return {_mm256_slli_epi16(_mm256_srli_epi16(p, 11), 3),
            _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), _mm256_set1_epi16(63)), 2),
            _mm256_slli_epi16(_mm256_and_si256(p, _mm256_set1_epi16(31)), 3)};
}

template <typename Texture>
KQ_MAP_WIDE inline MapRgb16 map_colours16(__m256i p)
{
    if constexpr (std::is_same_v<Texture, Rgb565>) {
        return map_expand565x16(p);
    } else {
        const __m256i nibble = _mm256_set1_epi16(15);
        return {_mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 8), nibble), 4),
                _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 4), nibble), 4),
                _mm256_slli_epi16(_mm256_and_si256(p, nibble), 4)};
    }
}

KQ_MAP_WIDE inline __m256i map_clamp16(__m256i c)
{
    return _mm256_min_epi16(_mm256_max_epi16(c, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

KQ_MAP_WIDE inline __m256i map_pack16(__m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 8),
                                           _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3)),
                           _mm256_srli_epi16(b, 3));
}

// kq_render_transchannel8 in sixteen lanes.
KQ_MAP_WIDE inline __m256i map_transchannel16(__m256i src, __m256i dst, __m256i alpha2, __m256i dither)
{
    const __m256i scaled = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(src, dst), 7), alpha2);
    return map_clamp16(_mm256_add_epi16(_mm256_add_epi16(dst, scaled), dither));
}

// kq_render_depthvalue of eight depths.
KQ_MAP_WIDE inline __m256i map_depthvalues8(__m256 d)
{
    const __m256 top = _mm256_set1_ps(2147483648.0f);
    const __m256 high = _mm256_cmp_ps(d, top, _CMP_GE_OQ);
    const __m256i truncated = _mm256_xor_si256(_mm256_cvttps_epi32(_mm256_sub_ps(d, _mm256_and_ps(high, top))),
                                               _mm256_slli_epi32(_mm256_castps_si256(high), 31));
    const __m256 zero = _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_LE_OQ);
    const __m256 full = _mm256_cmp_ps(d, _mm256_set1_ps(4294967296.0f), _CMP_NLT_UQ); // beyond, or NaN
    return _mm256_or_si256(_mm256_andnot_si256(_mm256_castps_si256(zero), truncated), _mm256_castps_si256(full));
}

// One piece of `count` (1 to 16) pixels at `at`, with the depths of the key written to `depth`;
// the depth after it.
template <typename Texture, MapBlend B>
KQ_MAP_WIDE float map_widepiece(const MapWide& w, uint8_t* at, uint32_t* depth, int count, int iu, int iv, int su,
                                int sv, float d)
{
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i inside = _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(count)), lanes);
    const __m256i texels = map_texels16<Texture>(w.texels, iu, iv, su, sv, map_phases32(w.offset));
    const MapRgb16 c = map_colours16<Texture>(texels);
    const MapRgb16 lit = {_mm256_srli_epi16(_mm256_mullo_epi16(c.r, _mm256_set1_epi16(w.light[0])), 8),
                          _mm256_srli_epi16(_mm256_mullo_epi16(c.g, _mm256_set1_epi16(w.light[1])), 8),
                          _mm256_srli_epi16(_mm256_mullo_epi16(c.b, _mm256_set1_epi16(w.light[2])), 8)};
    const __m256i ditherrb = map_phases16(w.ditherrb), ditherg = map_phases16(w.ditherg);
    auto* pixel = reinterpret_cast<__m256i*>(at);
    const __m256i screen = _mm256_loadu_si256(pixel);
    __m256i out;
    if constexpr (B == MapBlend::trans) {
        const __m256i alpha2 = _mm256_set1_epi16(w.alpha2);
        const MapRgb16 dst = map_expand565x16(screen);
        out = map_pack16(map_transchannel16(lit.r, dst.r, alpha2, ditherrb), map_transchannel16(lit.g, dst.g, alpha2, ditherg),
                         map_transchannel16(lit.b, dst.b, alpha2, ditherrb));
    } else {
        out = map_pack16(map_clamp16(_mm256_add_epi16(lit.r, ditherrb)), map_clamp16(_mm256_add_epi16(lit.g, ditherg)),
                         map_clamp16(_mm256_add_epi16(lit.b, ditherrb)));
    }
    __m256i drawn = inside;
    if constexpr (B == MapBlend::key) {
        const __m256i zero = _mm256_setzero_si256();
        drawn = _mm256_and_si256(drawn, _mm256_srai_epi16(map_texels16<Texture>(w.texels, iu, iv, su, sv, zero), 15));
        // Summed one by one as the pixel loop does, in registers; lanes past the piece are not
        // written, and the depth after the piece is the sum of `count` steps.
        float value[17];
        value[0] = d;
        for (int k = 0; k < 16; ++k) value[k + 1] = value[k] + w.depthstep;
        d = value[count];
        for (int k = 0; k < 2; ++k) {
            const float* v = value + 8 * k;
            const __m256i half = _mm256_cvtepi16_epi32(k ? _mm256_extracti128_si256(drawn, 1) : _mm256_castsi256_si128(drawn));
            _mm256_maskstore_epi32(reinterpret_cast<int*>(depth + 8 * k), half,
                                   map_depthvalues8(_mm256_setr_ps(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])));
        }
    }
    _mm256_storeu_si256(pixel, _mm256_blendv_epi8(screen, out, drawn));
    return d;
}

#endif

// ---- Perspective --------------------------------------------------------------------------------

// A row's z, u, v at its left column xl and their steps per column.
struct MapRow {
    float zl, ul, vl, dz, du, dv;
    int xl;
};

// kq_float_toint of four floats: truncated; NaN and from -2^31 down INT32_MIN, from 2^31 up INT32_MAX.
inline __m128i map_toint4(__m128 f)
{
    return _mm_xor_si128(_mm_cvttps_epi32(f), _mm_castps_si128(_mm_cmpge_ps(f, _mm_set1_ps(2147483648.0f))));
}

// A run's one piece where it is shorter than 16 pixels and so all tail.
struct MapPiece {
    int iu, iv, su, sv;
};

// The pieces of up to four runs as map_run works them out for runs shorter than 16 pixels, the four
// in lanes (the same operations, so the same coordinates): a row cut into short runs shares their
// divisions. A lane past `count` repeats the last run; a longer run's lane is not used.
struct MapPieces {
    alignas(16) int32_t iu[4], iv[4], su[4], sv[4];
    MapPieces(const MapRow& m, const kq_trenderrun* run, int count)
    {
        // Built in registers: four stores read back as one load would stall the forwarding.
        const auto at = [&](int j) { return run[j < count ? j : count - 1]; };
        const __m128i xl = _mm_set1_epi32(m.xl);
        const __m128i s = _mm_sub_epi32(_mm_setr_epi32(at(0).first, at(1).first, at(2).first, at(3).first), xl);
        const __m128i e = _mm_sub_epi32(_mm_setr_epi32(at(0).last, at(1).last, at(2).last, at(3).last), xl);
        const __m128 k = _mm_cvtepi32_ps(s), ke = _mm_cvtepi32_ps(e), one = _mm_set1_ps(1.0f);
        const auto along = [](float base, float step, __m128 columns) {
            return _mm_add_ps(_mm_set1_ps(base), _mm_mul_ps(_mm_set1_ps(step), columns));
        };
        const __m128 q = _mm_div_ps(one, along(m.zl, m.dz, k)), qe = _mm_div_ps(one, along(m.zl, m.dz, ke));
        const __m128 per = _mm_div_ps(one, _mm_cvtepi32_ps(_mm_add_epi32(_mm_sub_epi32(e, s), _mm_set1_epi32(1))));
        const __m128 u = _mm_mul_ps(along(m.ul, m.du, k), q), v = _mm_mul_ps(along(m.vl, m.dv, k), q);
        const __m128 endu = _mm_mul_ps(along(m.ul, m.du, ke), qe), endv = _mm_mul_ps(along(m.vl, m.dv, ke), qe);
        const auto store = [](int32_t* to, __m128 f) { _mm_store_si128(reinterpret_cast<__m128i*>(to), map_toint4(f)); };
        store(iu, u);
        store(iv, v);
        store(su, _mm_mul_ps(_mm_sub_ps(endu, u), per));
        store(sv, _mm_mul_ps(_mm_sub_ps(endv, v), per));
    }
    MapPiece at(int j) const { return {iu[j], iv[j], su[j], sv[j]}; }
};

// Calls segment(x, count, iu, iv, su, sv) for the columns s .. e in pieces whose 16.16 texture
// coordinates start at (iu, iv) and step by (su, sv) a pixel: exact coordinates at s and after
// every 16 pixels; the last len & 15 pixels step toward e's exact coordinates and stop one step
// short of them. Every piece but the last is 16 pixels long.
template <typename Segment>
inline void map_run(const MapRow& m, int s, int e, Segment&& segment)
{
    const float k = static_cast<float>(s - m.xl);
    float z = m.zl + m.dz * k, zu = m.ul + m.du * k, zv = m.vl + m.dv * k;
    float q = 1.0f / z;
    float u = zu * q, v = zv * q;
    const float dz16 = 16.0f * m.dz, du16 = 16.0f * m.du, dv16 = 16.0f * m.dv;
    const int len = e - s + 1;
    int x = s;
    for (int block = len >> 4; block > 0; --block, x += 16) {
        z += dz16;
        zu += du16;
        zv += dv16;
        q = 1.0f / z;
        const float nextu = zu * q, nextv = zv * q;
        segment(x, 16, kq_float_toint(u), kq_float_toint(v), kq_float_toint(nextu - u) >> 4,
                kq_float_toint(nextv - v) >> 4);
        u = nextu;
        v = nextv;
    }
    const int tail = len & 15;
    if (tail == 0) return;
    const float ke = static_cast<float>(e - m.xl);
    const float qe = 1.0f / (m.zl + m.dz * ke), per = 1.0f / static_cast<float>(tail);
    const float endu = (m.ul + m.du * ke) * qe, endv = (m.vl + m.dv * ke) * qe;
    segment(x, tail, kq_float_toint(u), kq_float_toint(v), kq_float_toint((endu - u) * per),
            kq_float_toint((endv - v) * per));
}

// ---- Fillers -------------------------------------------------------------------------------------

// One visible run first .. last of row y, eight or four pixels at a time (the key's eight or one),
// then one by one; `piece`, given for the key's runs, is the run's only piece where it is shorter
// than 16 pixels.
// Everything it reads is passed by value: the screen writes could otherwise alias it and force
// reloads every pixel.
template <typename Texture, typename Light, MapBlend B>
inline void map_drawrun(const MapRow& m, const Texture texture, Light light, uint8_t* line, uint32_t* depth, int y,
                        int first, int last, const MapPiece* piece, const int alpha, float d, const float depthstep,
                        [[maybe_unused]] const int widthwide)
{
    constexpr kq_trenderblend C = channel_blend<B>();
    // The offset and dither of the run's four column phases: pieces start on phase 0.
    int offset[4];
    kq_trenderlanes ditherrb, ditherg;
    for (int k = 0; k < 4; ++k) {
        offset[k] = Texture::offset(((y & 3) << 2) | ((2 * first + k) & 3));
        const kq_trenderdither dither = kq_render_dither(y, 2 * first + k);
        ditherrb[k] = dither.rb;
        ditherg[k] = dither.g;
    }
    light.run(first - m.xl);
    // A flat light of at most 256 keeps lit texels within 0..255, as the eight-lane blends need.
    const kq_trenderrgb flat = light.colour();
    const auto within = [](int c) { return c >= 0 && c <= 256; };
    const bool eight = (B != MapBlend::trans || (alpha >= 0 && alpha <= 255)) && within(flat.r) && within(flat.g) &&
                       within(flat.b);
    const kq_trenderrgb8 light8 = {_mm_set1_epi16(static_cast<short>(flat.r)), _mm_set1_epi16(static_cast<short>(flat.g)),
                                   _mm_set1_epi16(static_cast<short>(flat.b))};
    const __m128i alpha2 = _mm_set1_epi16(static_cast<short>(2 * alpha));
    const __m128i ditherrb8 = kq_render_repeat8(ditherrb), ditherg8 = kq_render_repeat8(ditherg);
    const __m128i offsets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offset));
#if defined(__x86_64__)
    MapWide w{};
    if constexpr (map_eightlanes<Texture, Light, B>) {
        w = {texture.texels, {offset[0], offset[1], offset[2], offset[3]},
             {static_cast<int16_t>(ditherrb[0]), static_cast<int16_t>(ditherrb[1]), static_cast<int16_t>(ditherrb[2]),
              static_cast<int16_t>(ditherrb[3])},
             {static_cast<int16_t>(ditherg[0]), static_cast<int16_t>(ditherg[1]), static_cast<int16_t>(ditherg[2]),
              static_cast<int16_t>(ditherg[3])},
             {static_cast<int16_t>(flat.r), static_cast<int16_t>(flat.g), static_cast<int16_t>(flat.b)},
             static_cast<int16_t>(2 * alpha), depthstep};
    }
#endif
    // Inlined into the run, so that its captures stay in registers across the screen writes.
    const auto segment = [&](int x, int count, int iu, int iv, const int su, const int sv) __attribute__((always_inline)) {
        if constexpr (map_eightlanes<Texture, Light, B>) {
#if defined(__x86_64__)
            if (eight && count >= MAP_WIDEPIECE && x + 16 <= widthwide) {
                d = map_widepiece<Texture, B>(w, line + 2 * x, depth + x, count, iu, iv, su, sv, d);
                return;
            }
#endif
            TexelLanes<Texture> lanes(iu, iv, su, sv, offsets), plain(iu, iv, su, sv, _mm_setzero_si128());
            for (; eight && count >= 8; count -= 8, x += 8, iu += 8 * su, iv += 8 * sv) {
                alignas(16) int32_t index[8];
                lanes.indices8(index);
                const kq_trenderrgb8 lit = map_lit8(texture.colours8(index), light8);
                if constexpr (B == MapBlend::trans) {
                    kq_render_transpixels8(line + 2 * x, lit, alpha2, ditherrb8, ditherg8);
                } else if constexpr (B == MapBlend::key) {
                    alignas(16) int32_t keyindex[8];
                    plain.indices8(keyindex);
                    d = map_keyed8(line + 2 * x, depth + x, texture.keys8(keyindex),
                                   kq_render_opaquepixels8(lit, ditherrb8, ditherg8), d, depthstep);
                } else {
                    kq_render_writepixels8(line + 2 * x, lit, ditherrb8, ditherg8);
                }
            }
        }
        if constexpr (map_gouraudeight<Light, B>) {
            if (count >= 8 && light.within(count)) {
                TexelLanes<Texture> lanes(iu, iv, su, sv, offsets);
                for (; count >= 8; count -= 8, x += 8, iu += 8 * su, iv += 8 * sv, light.nextcolours8()) {
                    alignas(16) int32_t index[8];
                    lanes.indices8(index);
                    kq_render_writepixels8(line + 2 * x, map_lit8(texture.colours8(index), light.colours8()), ditherrb8,
                                           ditherg8);
                }
            }
        }
        if constexpr (B != MapBlend::key) {
            for (; count >= 4; count -= 4, x += 4, light.nextcolours()) {
                kq_trenderrgb c[4];
                int texelalpha[4] = {alpha, alpha, alpha, alpha};
                for (int k = 0; k < 4; ++k, iu += su, iv += sv) {
                    c[k] = texture.colour(texel_index<Texture>(iu, iv, offset[k]));
                    if constexpr (B == MapBlend::alpha)
                        texelalpha[k] = (texture.alpha(texel_index<Texture>(iu, iv, 0)) * alpha) >> 8;
                }
                const kq_trenderrgblanes t = {{c[0].r, c[1].r, c[2].r, c[3].r},
                                              {c[0].g, c[1].g, c[2].g, c[3].g},
                                              {c[0].b, c[1].b, c[2].b, c[3].b}};
                const kq_trenderlanes a = {texelalpha[0], texelalpha[1], texelalpha[2], texelalpha[3]};
                const kq_trenderrgblanes lit = light.colours();
                uint8_t* at = line + 2 * x;
                kq_trenderrgblanes dst{};
                if constexpr (C != kq_trenderblend::none) dst = kq_render_expand565(kq_render_readpixels(at));
                kq_render_writepixels(at, kq_render_blendpixel<C>(map_lit(t, lit), dst, a, ditherrb, ditherg));
            }
        }
        // Up to the run's end column, not down a count: x stays below it, so the compiler sees that
        // no step overflows.
        for (const int end = x + count; x < end; ++x, iu += su, iv += sv, light.next()) {
            const int phase = (x - first) & 3;
            uint8_t* at = line + 2 * x;
            int a = alpha;
            if constexpr (B == MapBlend::key) {
                const bool drawn = texture.alpha(texel_index<Texture>(iu, iv, 0)) >= MAP_KEYALPHA;
                const float here = d;
                d += depthstep;
                if (!drawn) continue;
                depth[x] = kq_render_depthvalue(here);
            }
            if constexpr (B == MapBlend::alpha) a = (texture.alpha(texel_index<Texture>(iu, iv, 0)) * alpha) >> 8;
            const kq_trenderrgb t = texture.colour(texel_index<Texture>(iu, iv, offset[phase]));
            const kq_trenderrgb lit = light.colour();
            kq_trenderrgb dst{0, 0, 0};
            if constexpr (C != kq_trenderblend::none) dst = kq_render_expand565(kq_render_readpixel(at));
            kq_render_writepixel(at, kq_render_blendpixel<C>(map_lit(t, lit), dst, a, ditherrb[phase], ditherg[phase]));
        }
    };
    // Only the key's runs come with their piece: a second call of segment costs the other members
    // the inlining of their run.
    if constexpr (B == MapBlend::key) {
        if (piece && last - first < 15) return segment(first, last - first + 1, piece->iu, piece->iv, piece->su, piece->sv);
    }
    map_run(m, first, last, segment);
}

// A run of one or two pixels under the key, drawn one by one as map_drawrun draws them but without
// the set-up of a longer run: under the key's holes most runs are that short.
template <typename Texture, typename Light>
inline void map_keyshort(const MapRow& m, const Texture texture, Light light, uint8_t* line, uint32_t* depth, int y,
                         int first, int count, const MapPiece piece, float d, const float depthstep)
{
    light.run(first - m.xl);
    for (int k = 0, iu = piece.iu, iv = piece.iv; k < count; ++k, iu += piece.su, iv += piece.sv, light.next()) {
        const float here = d;
        d += depthstep;
        if (texture.alpha(texel_index<Texture>(iu, iv, 0)) < MAP_KEYALPHA) continue;
        const int x = first + k;
        depth[x] = kq_render_depthvalue(here);
        const int offset = Texture::offset(((y & 3) << 2) | ((2 * first + k) & 3));
        const kq_trenderrgb lit = map_lit(texture.colour(texel_index<Texture>(iu, iv, offset)), light.colour());
        const kq_trenderdither dither = kq_render_dither(y, 2 * first + k);
        kq_render_writepixel(line + 2 * x,
                             kq_render_blendpixel<kq_trenderblend::none>(lit, kq_trenderrgb{}, 0, dither.rb, dither.g));
    }
}

// Rows firstrow .. endrow - 1 of the current triangle; the opaque blend writes the z-buffer with
// the span test, the key per drawn pixel.
template <typename Texture, typename Light, MapBlend B>
void map_fill()
{
    const kq_trenderpolygon& p = *ptr_trenderpolygon;
    const Texture texture(*static_cast<const kq_trendertexture*>(p.material->handle3d)->picture);
    const int alpha = p.alpha, width = ptr_teng3d->screenwidth;
    // Pieces starting up to 16 pixels before the row's end take the 256-bit path, where there is one.
    const int widthwide = hostcpu_uses(HOSTCPU_AVX2) && map_eightlanes<Texture, Light, B> ? width : 0;
    Light light(p);
    kq_render_eachrow<B == MapBlend::opaque>([&](const kq_trenderrow& row, const kq_trenderrun* runs, int nbrun) {
        const kq_trenderspan& s = *row.span;
        const int l = row.left, r = row.right, n = row.xr - row.xl + 1;
        const float inv = 1.0f / static_cast<float>(n);
        const MapRow m{s.z[l], s.u[l], s.v[l], inv * (s.z[r] - s.z[l]), inv * (s.u[r] - s.u[l]),
                       inv * (s.v[r] - s.v[l]), row.xl};
        light.row(row, n);
        // The key's depths follow the span test's progression across xl .. xr - 1.
        const float depthl = 512.0f / s.z[l], depthstep = (512.0f / s.z[r] - depthl) / static_cast<float>(row.xr - row.xl);
        uint32_t* depth = kq_render_zbuffer + static_cast<ptrdiff_t>(row.y) * width;
        const auto start = [&](const kq_trenderrun& run) {
            return depthl + depthstep * static_cast<float>(run.first - row.xl);
        };
        if constexpr (B != MapBlend::key) {
            for (const kq_trenderrun* run = runs; run < runs + nbrun; ++run)
                map_drawrun<Texture, Light, B>(m, texture, light, row.line, depth, row.y, run->first, run->last, nullptr,
                                               alpha, start(*run), depthstep, widthwide);
        } else {
            // Under the key's holes visibility is noise, and rows break into runs of a pixel or a
            // few: their short pieces are worked out four at a time.
            for (int i = 0; i < nbrun; i += 4) {
                const MapPieces pieces(m, runs + i, std::min(4, nbrun - i));
                for (int j = 0; j < 4 && i + j < nbrun; ++j) {
                    const kq_trenderrun& run = runs[i + j];
                    const MapPiece piece = pieces.at(j);
                    const int count = run.last - run.first + 1;
                    if (count < MAP_WIDEPIECE) {
                        map_keyshort(m, texture, light, row.line, depth, row.y, run.first, count, piece, start(run),
                                     depthstep);
                        continue;
                    }
                    map_drawrun<Texture, Light, B>(m, texture, light, row.line, depth, row.y, run.first, run.last, &piece,
                                                   alpha, start(run), depthstep, widthwide);
                }
            }
        }
    });
}

constexpr int MAP_TRANSPARENT = 0;
constexpr int MAP_OPAQUE = 255;

// Alpha 0 draws nothing; alpha 255 draws as the opaque member of that texture (with its light),
// depth writes included.
template <typename Texture, typename Light, typename OpaqueLight>
void map_filltrans()
{
    const int alpha = ptr_trenderpolygon->alpha;
    if (alpha == MAP_TRANSPARENT) return;
    if (alpha == MAP_OPAQUE)
        map_fill<Texture, OpaqueLight, MapBlend::opaque>();
    else
        map_fill<Texture, Light, MapBlend::trans>();
}

} // namespace

void kq_render_map8() { map_fill<Palette8, Flat, MapBlend::opaque>(); }
void kq_render_map12() { map_fill<Argb4444, Flat, MapBlend::opaque>(); }
void kq_render_map16() { map_fill<Rgb565, Flat, MapBlend::opaque>(); }
void kq_render_maptrans8() { map_filltrans<Palette8, Flat, Flat>(); }
void kq_render_maptrans12() { map_filltrans<Argb4444, Flat, Flat>(); }
void kq_render_maptrans16() { map_filltrans<Rgb565, Flat, Flat>(); }
void kq_render_mapadd8() { map_fill<Palette8, Flat, MapBlend::add>(); }
void kq_render_mapadd12() { map_fill<Argb4444, Flat, MapBlend::add>(); }
void kq_render_mapadd16() { map_fill<Rgb565, Flat, MapBlend::add>(); }
void kq_render_mapsub8() { map_fill<Palette8, Flat, MapBlend::sub>(); }
void kq_render_mapsub12() { map_fill<Argb4444, Flat, MapBlend::sub>(); }
void kq_render_mapsub16() { map_fill<Rgb565, Flat, MapBlend::sub>(); }
void kq_render_mapmul8() { map_fill<Palette8, Flat, MapBlend::mul>(); }
void kq_render_mapmul12() { map_fill<Argb4444, Flat, MapBlend::mul>(); }
void kq_render_mapmul16() { map_fill<Rgb565, Flat, MapBlend::mul>(); }
void kq_render_mapbinary8() { map_fill<Palette8, Flat, MapBlend::key>(); }
void kq_render_mapbinary12() { map_fill<Argb4444, Flat, MapBlend::key>(); }
void kq_render_mapbinary16() { kq_render_map16(); }
void kq_render_mapalpha8() { map_fill<Palette8, Flat, MapBlend::alpha>(); }
void kq_render_mapalpha12() { map_fill<Argb4444, Flat, MapBlend::alpha>(); }
void kq_render_mapalpha16() { kq_render_maptrans16(); }
void kq_render_gourmap8() { map_fill<Palette8, Gouraud, MapBlend::opaque>(); }
void kq_render_gourmap12() { map_fill<Argb4444, Intensity, MapBlend::opaque>(); }
void kq_render_gourmap16() { map_fill<Rgb565, Intensity, MapBlend::opaque>(); }
void kq_render_gourmaptrans8() { map_filltrans<Palette8, Gouraud, Gouraud>(); }
void kq_render_gourmaptrans12() { map_filltrans<Argb4444, Gouraud, Intensity>(); }
void kq_render_gourmaptrans16() { map_filltrans<Rgb565, Gouraud, Intensity>(); }
void kq_render_gourmapadd8() { map_fill<Palette8, Gouraud, MapBlend::add>(); }
void kq_render_gourmapadd12() { map_fill<Argb4444, Gouraud, MapBlend::add>(); }
void kq_render_gourmapadd16() { map_fill<Rgb565, Gouraud, MapBlend::add>(); }
void kq_render_gourmapsub8() { map_fill<Palette8, Gouraud, MapBlend::sub>(); }
void kq_render_gourmapsub12() { map_fill<Argb4444, Gouraud, MapBlend::sub>(); }
void kq_render_gourmapsub16() { map_fill<Rgb565, Gouraud, MapBlend::sub>(); }
void kq_render_gourmapmul8() { map_fill<Palette8, Gouraud, MapBlend::mul>(); }
void kq_render_gourmapmul12() { map_fill<Argb4444, Gouraud, MapBlend::mul>(); }
void kq_render_gourmapmul16() { map_fill<Rgb565, Gouraud, MapBlend::mul>(); }
void kq_render_gourmapbinary8() { map_fill<Palette8, Gouraud, MapBlend::key>(); }
void kq_render_gourmapbinary12() { map_fill<Argb4444, Intensity, MapBlend::key>(); }
void kq_render_gourmapbinary16() { kq_render_gourmap16(); }
void kq_render_gourmapalpha8() { map_fill<Palette8, Gouraud, MapBlend::alpha>(); }
void kq_render_gourmapalpha12() { map_fill<Argb4444, Gouraud, MapBlend::alpha>(); }
void kq_render_gourmapalpha16() { kq_render_gourmaptrans16(); }
