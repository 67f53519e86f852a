// The per-pixel stages of a span: the rasterised colour (the TEV stage passes it on, or modulates
// it by texture map 0: white while no texture is loaded there), alpha compare, the depth test
// before or after them, and blending into the EFB. A span's colours are made in one pass, channel by channel, and
// written in a second; each pass is made once per kind of shading or of blending, so that no
// per-pixel work asks what kind it is. While no alpha can fail the compare, the depth test runs
// first: pixels behind others then cost no colour or texel. The loops over depths and over the
// EFB's planes work four or sixteen pixels at a time in SSE2, the x86-64 baseline.
//
// The stages read the state only through the primitive's record (gxtfragment) and write only the
// span's own row of the EFB and its depth bound, so that threads drawing other rows need nothing
// from them.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/hostcpu.h"
#include "platform/hostsse.h"

namespace {

static_assert(GX_LESS == 1 && GX_EQUAL == 2 && GX_GREATER == 4 && GX_ALWAYS == 7,
              "compare functions are masks of the outcomes less, equal and greater");

enum { RED, GREEN, BLUE, ALPHA };

bool gx_depthpass(uint32_t function, uint32_t z, uint32_t stored)
{
    const uint32_t outcome = uint32_t{z >= stored} + uint32_t{z > stored}; // less 0, equal 1, greater 2
    return (function >> outcome) & 1;
}

// A colour channel rounded to 0..255; NaN gives 0.
uint8_t gx_channel(float value) { return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)) + 0.5f); }

// x / 255 rounded, for x up to 2 x 255 x 255.
uint32_t gx_div255(uint32_t x) { return (x + 127) / 255; }

// ---- Colours --------------------------------------------------------------------------------

// Along a span each channel is a linear function of x, or under perspective one linear function
// over another whose sign stays the same (q > 0): either way its extremes are at the span's ends,
// so when both ends round into 0..255 every pixel does and the loops need no clamping. Each
// pixel's value is computed afresh from the span's start, which the compiler turns into vector
// code.
template <gxshading S> void gx_spancolors(const gxtspan& span, int count, gxtspancolors& out)
{
    const float q = span.q, dq = span.dq;
    auto value = [&](int k, int i) {
        const float v = span.c[k] + span.dc[k] * float(i);
        return S == gxshading::perspective ? v / (q + dq * float(i)) : v;
    };
    auto fits = [](float v) { return v >= -0.25f && v <= 255.25f; };
    bool inside = S != gxshading::perspective || (q > 0.0f && q + dq * float(count - 1) > 0.0f);
    for (int k = 0; k < 4; ++k) inside = inside && fits(value(k, 0)) && fits(value(k, count - 1));
    if (!inside) {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < count; ++i) out.c[k][i] = gx_channel(value(k, i));
        return;
    }
    float w[GX_HOST_EFB_MAXWIDTH];
    if constexpr (S == gxshading::perspective)
        for (int i = 0; i < count; ++i) w[i] = 1.0f / (q + dq * float(i));
    for (int k = 0; k < 4; ++k) {
        const float start = span.c[k], step = span.dc[k];
        uint8_t* channel = out.c[k];
        for (int i = 0; i < count; ++i) {
            float v = start + step * float(i);
            if constexpr (S == gxshading::perspective) v *= w[i];
            channel[i] = static_cast<uint8_t>(static_cast<int32_t>(v + 0.5f));
        }
    }
}

__m128i gx_load16(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void gx_store16(uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// The first `count` bytes of a span's row of bytes (its colours or pass bytes) set to `value`, by
// stores of sixteen: such rows hold GX_HOST_EFB_MAXWIDTH bytes, room for the last store's bytes
// past the span's end. Spans are short: a few stores cost less than a call to memset.
void gx_fillrow(uint8_t* row, uint8_t value, int count)
{
    static_assert(GX_HOST_EFB_MAXWIDTH % 16 == 0, "a span's row of bytes is filled sixteen at a time");
    const __m128i bytes = _mm_set1_epi8(static_cast<char>(value));
    for (int i = 0; i < count; i += 16) gx_store16(row + i, bytes);
}

// One colour for every pixel: its four channels rounded side by side as gx_channel rounds each
// (the maximum's second operand is taken for a NaN: 0), and each channel's byte spread over sixteen
// lanes by doubling it twice and repeating its four, stored sixteen pixels at a time (as
// gx_fillrow) into the four rows at once.
void gx_spanconstant(const gxtspan& span, int count, gxtspancolors& out)
{
    const __m128 kept = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(span.c), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i channels = _mm_cvttps_epi32(_mm_add_ps(kept, _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, channels), _mm_setzero_si128());
    const __m128i fours = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, bytes), _mm_unpacklo_epi8(bytes, bytes));
    const __m128i rows[4] = {_mm_shuffle_epi32(fours, 0x00), _mm_shuffle_epi32(fours, 0x55),
                             _mm_shuffle_epi32(fours, 0xAA), _mm_shuffle_epi32(fours, 0xFF)};
    for (int i = 0; i < count; i += 16)
        for (int k = 0; k < 4; ++k) gx_store16(out.c[k] + i, rows[k]);
}

// Bytes of sixteen pixels: `value` where `keep` is clear, else `old`.
__m128i gx_select(__m128i keep, __m128i old, __m128i value)
{
    return _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, value));
}

// Each byte shifted, as the 16-bit shifts carry bits across bytes: masked afterwards.
__m128i gx_bytes(__m128i v, int mask) { return _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(mask))); }

// Calls group(i, past) for the span's pixels sixteen at a time from its start, `past` all ones in
// the lanes beyond the span's end; returns how many pixels it did. A last group of fewer is done
// whole when the EFB and colour rows have room for sixteen (all do but those of a span ending in
// the last columns of GX_HOST_EFB_MAXWIDTH): short spans then cost no pixel-by-pixel loop.
template <class Group> int gx_bysixteen(const gxtspan& span, int count, Group group)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) group(i, _mm_setzero_si128());
    if (i < count && span.x0 + i + 16 <= GX_HOST_EFB_MAXWIDTH) {
        const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        group(i, _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(count - i - 1))));
        i = count;
    }
    return i;
}

// ---- Blending -------------------------------------------------------------------------------

gxblend gx_blendkind()
{
    const GXHostDrawState& d = gx_draw;
    switch (d.blendmode) {
    case GX_BM_NONE: return gxblend::replace;
    case GX_BM_SUBTRACT: return gxblend::subtract;
    case GX_BM_BLEND: break;
    }
    if (d.blendsrc == GX_BL_SRCALPHA && d.blenddst == GX_BL_INVSRCALPHA) return gxblend::alpha;
    if (d.blendsrc == GX_BL_ONE && d.blenddst == GX_BL_ONE) return gxblend::add;
    return gxblend::general;
}

// A blend factor for channel k, 0..255; `other` is the colour a colour factor reads (the
// destination for the source factor, the source for the destination factor); channels r, g, b, a.
uint32_t gx_factor(GXBlendFactor factor, const uint32_t* other, const uint32_t* s, const uint32_t* d, int k)
{
    switch (factor) {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 255;
    case GX_BL_SRCCLR: return other[k];
    case GX_BL_INVSRCCLR: return 255 - other[k];
    case GX_BL_SRCALPHA: return s[ALPHA];
    case GX_BL_INVSRCALPHA: return 255 - s[ALPHA];
    case GX_BL_DSTALPHA: return d[ALPHA];
    case GX_BL_INVDSTALPHA: return 255 - d[ALPHA];
    }
    return 0;
}

// Channel k of the source s over the destination d (channels r, g, b, a): source x source factor
// + destination x destination factor, kept in 0..255.
uint8_t gx_blendgeneral(const gxtfragment& f, const uint32_t* s, const uint32_t* d, int k)
{
    const uint32_t sum = s[k] * gx_factor(f.blendsrc, d, s, d, k) + d[k] * gx_factor(f.blenddst, s, s, d, k);
    return static_cast<uint8_t>(std::min<uint32_t>(gx_div255(sum), 255));
}

// One channel of the source s with alpha sa over the destination d, for the common blends.
template <gxblend Blend> uint8_t gx_blendchannel(uint32_t s, uint32_t d, uint32_t sa)
{
    if constexpr (Blend == gxblend::alpha) {
        // x / 255 rounded, in 16 bits: x is at most 255 x 255.
        const auto t = static_cast<uint16_t>(s * sa + d * (255 - sa) + 128);
        return static_cast<uint8_t>((t + (t >> 8)) >> 8);
    } else if constexpr (Blend == gxblend::add) {
        return static_cast<uint8_t>(std::min<uint32_t>(s + d, 255));
    } else {
        return static_cast<uint8_t>(d > s ? d - s : 0);
    }
}

// Sixteen channel bytes of the source s with alphas sa over the destination d, as
// gx_blendchannel does them one at a time.
template <gxblend Blend> __m128i gx_blendchannel16(__m128i s, __m128i d, __m128i sa)
{
    if constexpr (Blend == gxblend::alpha) {
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
        auto eight = [&](__m128i s8, __m128i d8, __m128i a8) { // in 16-bit lanes, as gx_blendchannel
            const __m128i t = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(s8, a8), _mm_mullo_epi16(d8, _mm_sub_epi16(full, a8))), half);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        return _mm_packus_epi16(
            eight(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(sa, zero)),
            eight(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(sa, zero)));
    } else if constexpr (Blend == gxblend::add) {
        return _mm_adds_epu8(s, d);
    } else {
        return _mm_subs_epu8(d, s);
    }
}

// gx_spanblend by groups of sixteen pixels (the translucent GUI's spans are mostly short): returns
// how many pixels it did.
template <gxblend Blend> int gx_spanblend16(const gxtspan& span, int count, gxtspancolors& colors)
{
    const uint8_t* rgb565 = gx_framebuffer.rgb565[span.y][span.x0];
    const uint8_t* lowbits = &gx_framebuffer.lowbits[span.y][span.x0];
    const uint8_t* alpha = &gx_framebuffer.alpha[span.y][span.x0];
    return gx_bysixteen(span, count, [&](int i, __m128i) {
        const __m128i pair0 = gx_load16(rgb565 + 2 * i), pair1 = gx_load16(rgb565 + 2 * i + 16);
        const __m128i lowbyte = _mm_set1_epi16(0xFF);
        const __m128i low = _mm_packus_epi16(_mm_and_si128(pair0, lowbyte), _mm_and_si128(pair1, lowbyte));
        const __m128i high = _mm_packus_epi16(_mm_srli_epi16(pair0, 8), _mm_srli_epi16(pair1, 8));
        const __m128i bits = gx_load16(lowbits + i);
        const __m128i green = _mm_or_si128(
            _mm_or_si128(gx_bytes(_mm_slli_epi16(high, 5), 0xE0), gx_bytes(_mm_srli_epi16(low, 3), 0x1C)),
            gx_bytes(_mm_srli_epi16(bits, 3), 0x03));
        const __m128i destination[4] = {
            _mm_or_si128(gx_bytes(high, 0xF8), gx_bytes(_mm_srli_epi16(bits, 5), 0x07)), green,
            _mm_or_si128(gx_bytes(_mm_slli_epi16(low, 3), 0xF8), gx_bytes(bits, 0x07)), gx_load16(alpha + i)};
        const __m128i sa = gx_load16(&colors.c[ALPHA][i]);
        for (int k = 0; k < 4; ++k)
            gx_store16(&colors.c[k][i], gx_blendchannel16<Blend>(gx_load16(&colors.c[k][i]), destination[k], sa));
    });
}

// The span's colours blended over what the EFB holds there.
template <gxblend Blend> void gx_spanblend(const gxtspan& span, int count, gxtspancolors& colors, const gxtfragment& f)
{
    int first = 0;
    if constexpr (Blend != gxblend::general) first = gx_spanblend16<Blend>(span, count, colors);
    gxtspancolors destination;
    const uint8_t* rgb565 = gx_framebuffer.rgb565[span.y][span.x0];
    const uint8_t* lowbits = &gx_framebuffer.lowbits[span.y][span.x0];
    const uint8_t* alpha = &gx_framebuffer.alpha[span.y][span.x0];
    for (int i = first; i < count; ++i) {
        const uint8_t low = rgb565[2 * i], high = rgb565[2 * i + 1], bits = lowbits[i];
        destination.c[RED][i] = gx_planered(high, bits);
        destination.c[GREEN][i] = gx_planegreen(high, low, bits);
        destination.c[BLUE][i] = gx_planeblue(low, bits);
        destination.c[ALPHA][i] = alpha[i];
    }
    if constexpr (Blend == gxblend::general) {
        for (int i = first; i < count; ++i) {
            uint32_t s[4], d[4];
            for (int k = 0; k < 4; ++k) {
                s[k] = colors.c[k][i];
                d[k] = destination.c[k][i];
            }
            for (int k = 0; k < 4; ++k) colors.c[k][i] = gx_blendgeneral(f, s, d, k);
        }
        return;
    }
    // The source alpha is blended last: the other channels read it.
    for (int k : {RED, GREEN, BLUE, ALPHA}) {
        uint8_t* s = colors.c[k];
        const uint8_t* d = destination.c[k];
        const uint8_t* sa = colors.c[ALPHA];
        for (int i = first; i < count; ++i) s[i] = gx_blendchannel<Blend>(s[i], d[i], sa[i]);
    }
}

// ---- Depth, alpha compare and the write -----------------------------------------------------

// All ones where the compare function lets the outcome through.
__m128i gx_outcomemask(uint32_t function, uint32_t outcome)
{
    return _mm_set1_epi32((function >> outcome) & 1 ? -1 : 0);
}

// The nearest and farthest depth of a span's pixels: its depths are stepped linearly.
struct gxtdepthrange {
    uint32_t nearest, farthest;
};

gxtdepthrange gx_spandepthrange(const gxtspan& span, int count)
{
    const auto first = static_cast<uint32_t>(span.z >> 16);
    const auto last = static_cast<uint32_t>((span.z + span.dz * (count - 1)) >> 16);
    return {std::min(first, last), std::max(first, last)};
}

// Whether the compare passes every pixel of the span from its depths alone: it lets all outcomes
// through, or the span is nearer than (or as near as) anything in its row and it lets those through.
bool gx_nearerthanrow(uint32_t function, const gxtdepthrange& range, uint16_t y)
{
    const uint32_t bound = gx_framebuffer.depthnearest[y];
    if (function == GX_ALWAYS) return true;
    if (!(function & GX_LESS)) return false;
    return range.farthest < bound || ((function & GX_EQUAL) && range.farthest == bound);
}

// A span that may write its depths lowers its row's bound to its nearest.
void gx_keepnearest(const gxtdepthrange& range, uint16_t y)
{
    uint32_t& bound = gx_framebuffer.depthnearest[y];
    bound = std::min(bound, range.nearest);
}

#if defined(__x86_64__)
// gx_outcomemask in eight lanes.
GX_WIDE inline __m256i gx_outcomemask8(uint32_t function, uint32_t outcome)
{
    return _mm256_set1_epi32((function >> outcome) & 1 ? -1 : 0);
}

// gx_spandepth's test where the processor's AVX2 paths are used, eight pixels at a time: the same
// integer compares, so the same depths and pass bytes. The span's groups of eight are all done
// whole, which the row must have room for, their lanes past the span's end failing.
GX_WIDE bool gx_spandepth8(const gxtspan& span, int count, uint8_t* pass, uint32_t function, bool depthwrite)
{
    uint32_t* depth = &gx_framebuffer.depth[span.y][span.x0];
    const __m256i less = gx_outcomemask8(function, 0), equal = gx_outcomemask8(function, 1);
    const __m256i greater = gx_outcomemask8(function, 2);
    const __m256i write = _mm256_set1_epi32(depthwrite ? -1 : 0);
    // Depths with 16 fraction bits of a group's pixels 0 to 3 and 4 to 7; never negative.
    __m256i first = _mm256_setr_epi64x(span.z, span.z + span.dz, span.z + 2 * span.dz, span.z + 3 * span.dz);
    __m256i second = _mm256_add_epi64(first, _mm256_set1_epi64x(4 * span.dz));
    const __m256i step = _mm256_set1_epi64x(8 * span.dz);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i any = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 8) {
        // The whole depths: the shuffle leaves pixels 0, 1, 4, 5 in the low half and 2, 3, 6, 7 in
        // the high one, and the permutation puts them in order.
        const __m256 halves = _mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(first, 16)),
                                                _mm256_castsi256_ps(_mm256_srli_epi64(second, 16)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m256i zi = _mm256_permute4x64_epi64(_mm256_castps_si256(halves), _MM_SHUFFLE(3, 1, 2, 0));
        auto* at = reinterpret_cast<__m256i*>(depth + i);
        const __m256i stored = _mm256_loadu_si256(at);
        const __m256i outcome = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(stored, zi), less),
                            _mm256_and_si256(_mm256_cmpeq_epi32(zi, stored), equal)),
            _mm256_and_si256(_mm256_cmpgt_epi32(zi, stored), greater));
        const __m256i passes = _mm256_and_si256(outcome, _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane));
        _mm256_storeu_si256(at, _mm256_blendv_epi8(stored, zi, _mm256_and_si256(passes, write)));
        // Each half's four lanes as bytes, then the two halves' four side by side.
        const __m256i words = _mm256_packs_epi32(passes, passes);
        const __m256i bytes = _mm256_packs_epi16(words, words);
        const __m128i eight = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pass + i), _mm_and_si128(eight, _mm_set1_epi8(1)));
        any = _mm256_or_si256(any, passes);
        first = _mm256_add_epi64(first, step);
        second = _mm256_add_epi64(second, step);
    }
    return !_mm256_testz_si256(any, any);
}
#endif

// The depth test alone, for spans drawn while no alpha fails the compare: a pixel then passes
// exactly when its depth does, whatever its colour, so the test runs before the colours are made.
// Writes the depths that pass and a pass byte per pixel, zero for the three past the span's end
// (texturing works four pixels at a time); returns whether any pixel passed. Four pixels at a
// time: depths are below 2^24, so signed lanes compare them as gx_depthpass does.
bool gx_spandepth(const gxtspan& span, int count, uint8_t* pass, const gxtfragment& f)
{
    static_assert(GX_FARTHESTZ < 0x80000000u, "depths compare as signed 32-bit lanes");
    const uint32_t function = f.zfunction;
    const bool depthwrite = f.zwrite;
    const gxtdepthrange range = gx_spandepthrange(span, count);
    if (!depthwrite && gx_nearerthanrow(function, range, span.y)) {
        gx_fillrow(pass, 1, count);
        std::memset(pass + count, 0, 3);
        return true;
    }
    std::memset(pass + count, 0, 3);
    if (depthwrite) gx_keepnearest(range, span.y);
#if defined(__x86_64__)
    if (hostcpu_uses(HOSTCPU_AVX2) && span.x0 + ((count + 7) & ~7) <= GX_HOST_EFB_MAXWIDTH)
        return gx_spandepth8(span, count, pass, function, depthwrite);
#endif
    uint32_t* depth = &gx_framebuffer.depth[span.y][span.x0];
    const __m128i less = gx_outcomemask(function, 0), equal = gx_outcomemask(function, 1);
    const __m128i greater = gx_outcomemask(function, 2);
    const __m128i write = _mm_set1_epi32(depthwrite ? -1 : 0);
    // Depths with 16 fraction bits, two pixels to a register; never negative.
    __m128i z01 = _mm_set_epi64x(span.z + span.dz, span.z);
    __m128i z23 = _mm_set_epi64x(span.z + 3 * span.dz, span.z + 2 * span.dz);
    const __m128i step = _mm_set1_epi64x(4 * span.dz);
    __m128i any = _mm_setzero_si128();
    // A last group of fewer than four is done whole, its lanes past the span's end failing, where
    // the row has room for it (short spans then cost no pixel-by-pixel loop).
    const int grouped = span.x0 + ((count + 3) & ~3) <= GX_HOST_EFB_MAXWIDTH ? count : count & ~3;
    int i = 0;
    for (; i < grouped; i += 4) {
        const __m128i inside = _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count - i));
        const __m128i zi = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi64(z01, 16)),
                                                           _mm_castsi128_ps(_mm_srli_epi64(z23, 16)),
                                                           _MM_SHUFFLE(2, 0, 2, 0)));
        auto* at = reinterpret_cast<__m128i*>(depth + i);
        const __m128i stored = _mm_loadu_si128(at);
        const __m128i outcome = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(zi, stored), less),
                                                          _mm_and_si128(_mm_cmpeq_epi32(zi, stored), equal)),
                                             _mm_and_si128(_mm_cmpgt_epi32(zi, stored), greater));
        const __m128i passes = _mm_and_si128(outcome, inside);
        const __m128i written = _mm_and_si128(passes, write);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(written, zi), _mm_andnot_si128(written, stored)));
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(passes, passes), passes);
        const auto four = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_and_si128(bytes, _mm_set1_epi8(1))));
        std::memcpy(pass + i, &four, 4);
        any = _mm_or_si128(any, passes);
        z01 = _mm_add_epi64(z01, step);
        z23 = _mm_add_epi64(z23, step);
    }
    bool passed = _mm_movemask_epi8(any) != 0;
    for (int64_t z = span.z + span.dz * i; i < count; ++i, z += span.dz) {
        const auto zi = static_cast<uint32_t>(z >> 16);
        const bool depthpass = gx_depthpass(function, zi, depth[i]);
        if (depthwrite && depthpass) depth[i] = zi;
        pass[i] = depthpass;
        passed = passed || depthpass;
    }
    return passed;
}

// Runs the depth test and alpha compare of each pixel, writing the depths they let through;
// `pass` says which pixels go on to the colour write. Without branches: whether a pixel passes
// is as good as random.
void gx_spantests(const gxtspan& span, int count, const gxtspancolors& colors, uint8_t* pass, const gxtfragment& f)
{
    const uint32_t function = f.zfunction;
    const bool depthwrite = f.zwrite;
    const bool early = f.zbeforetexture;
    const bool* alphapass = f.alphapass;
    const uint8_t* alpha = colors.c[ALPHA];
    uint32_t* depth = &gx_framebuffer.depth[span.y][span.x0];
    if (depthwrite) gx_keepnearest(gx_spandepthrange(span, count), span.y);
    int64_t z = span.z;
    for (int i = 0; i < count; ++i, z += span.dz) {
        const auto zi = static_cast<uint32_t>(z >> 16);
        const uint32_t stored = depth[i];
        const bool depthpass = gx_depthpass(function, zi, stored);
        const bool passes = depthpass && alphapass[alpha[i]];
        // Tested before the alpha compare, the depth is written whatever the compare says.
        depth[i] = depthwrite && (early ? depthpass : passes) ? zi : stored;
        pass[i] = passes;
    }
}

// gx_spanstore by groups of sixteen pixels: returns how many pixels it did. The pixels of a last
// short group past the span's end are kept as they are.
int gx_spanstore16(const gxtspan& span, int count, const gxtspancolors& colors, const uint8_t* pass)
{
    uint8_t* rgb565 = gx_framebuffer.rgb565[span.y][span.x0];
    uint8_t* lowbits = &gx_framebuffer.lowbits[span.y][span.x0];
    uint8_t* alpha = &gx_framebuffer.alpha[span.y][span.x0];
    auto group = [&](int i, __m128i keep) {
        const __m128i r = gx_load16(&colors.c[RED][i]), g = gx_load16(&colors.c[GREEN][i]);
        const __m128i b = gx_load16(&colors.c[BLUE][i]);
        const __m128i high = _mm_or_si128(gx_bytes(r, 0xF8), gx_bytes(_mm_srli_epi16(g, 5), 0x07));
        const __m128i low = _mm_or_si128(gx_bytes(_mm_slli_epi16(g, 3), 0xE0), gx_bytes(_mm_srli_epi16(b, 3), 0x1F));
        const __m128i bits = _mm_or_si128(_mm_or_si128(gx_bytes(_mm_slli_epi16(r, 5), 0xE0),
                                                       gx_bytes(_mm_slli_epi16(g, 3), 0x18)),
                                          gx_bytes(b, 0x07));
        uint8_t* pixel = rgb565 + 2 * i;
        gx_store16(pixel, gx_select(_mm_unpacklo_epi8(keep, keep), gx_load16(pixel), _mm_unpacklo_epi8(low, high)));
        gx_store16(pixel + 16,
                   gx_select(_mm_unpackhi_epi8(keep, keep), gx_load16(pixel + 16), _mm_unpackhi_epi8(low, high)));
        gx_store16(lowbits + i, gx_select(keep, gx_load16(lowbits + i), bits));
        gx_store16(alpha + i, gx_select(keep, gx_load16(alpha + i), gx_load16(&colors.c[ALPHA][i])));
    };
    auto failed = [&](int i) { return _mm_cmpeq_epi8(gx_load16(pass + i), _mm_setzero_si128()); };
    return gx_bysixteen(span, count, [&](int i, __m128i past) { group(i, _mm_or_si128(failed(i), past)); });
}

// The colours of the pixels that passed into the EFB's planes.
void gx_spanstore(const gxtspan& span, int count, const gxtspancolors& colors, const uint8_t* pass)
{
    uint8_t* rgb565 = gx_framebuffer.rgb565[span.y][span.x0];
    uint8_t* lowbits = &gx_framebuffer.lowbits[span.y][span.x0];
    uint8_t* alpha = &gx_framebuffer.alpha[span.y][span.x0];
    const uint8_t *r = colors.c[RED], *g = colors.c[GREEN], *b = colors.c[BLUE], *a = colors.c[ALPHA];
    // Selected with masks rather than branches: whether a pixel passes is as good as random.
    for (int i = gx_spanstore16(span, count, colors, pass); i < count; ++i) {
        const auto keep = static_cast<uint8_t>(pass[i] - 1); // 0xFF where the pixel stays
        const uint8_t low = gx_planelow(g[i], b[i]), high = gx_planehigh(r[i], g[i]);
        const uint8_t bits = gx_planebits(r[i], g[i], b[i]);
        rgb565[2 * i] = static_cast<uint8_t>((rgb565[2 * i] & keep) | (low & ~keep));
        rgb565[2 * i + 1] = static_cast<uint8_t>((rgb565[2 * i + 1] & keep) | (high & ~keep));
        lowbits[i] = static_cast<uint8_t>((lowbits[i] & keep) | (bits & ~keep));
        alpha[i] = static_cast<uint8_t>((alpha[i] & keep) | (a[i] & ~keep));
    }
}

// The record the next primitive is drawn with: the state resolved, and, while items are queued,
// its copy in the queue that they point to.
struct gxtfragmentcache {
    gxtfragment now;
    bool stale = true;
    const gxtfragment* queued;
    uint64_t queuedround;
};

gxtfragmentcache gx_fragmentcache;

void gx_fragmentresolve(gxtfragment& f)
{
    const GXHostState& st = gx_state;
    f.zfunction = st.zcompare ? uint32_t{st.zfunction} : uint32_t{GX_ALWAYS};
    f.zwrite = st.zcompare && st.zupdate;
    f.zbeforetexture = st.zbeforetexture;
    f.colorupdate = st.colorupdate;
    f.alphatest = gx_pixel.alphatest;
    std::memcpy(f.alphapass, gx_pixel.alphapass, sizeof f.alphapass);
    f.blend = gx_blendkind();
    f.blendsrc = gx_draw.blendsrc;
    f.blenddst = gx_draw.blenddst;
    const gxtsampler* sampler = gx_texturing();
    f.texturing = sampler != nullptr;
    f.sampler = sampler ? *sampler : gxtsampler{};
}

} // namespace

void gx_fragmentchanged() { gx_fragmentcache.stale = true; }

const gxtfragment* gx_fragment()
{
    gxtfragmentcache& c = gx_fragmentcache;
    if (c.stale) {
        gx_fragmentresolve(c.now);
        c.stale = false;
        c.queued = nullptr;
    }
    if (gx_fifoinline) return &c.now;
    if (!c.queued || c.queuedround != gx_bandsround()) {
        c.queued = new (gx_bandsalloc(sizeof(gxtfragment))) gxtfragment(c.now);
        c.queuedround = gx_bandsround();
    }
    return c.queued;
}

void gx_depthfilled(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint32_t z)
{
    const bool wholerows = left == 0 && right == gx_efb.width;
    for (uint16_t y = top; y < bottom; ++y) {
        uint32_t& bound = gx_framebuffer.depthnearest[y];
        bound = wholerows ? z : std::min(bound, z);
    }
}

void gx_spanprefetch(const gxtspan& span, const gxtfragment& f)
{
    // A plane's first and last line of the span: the hardware prefetcher follows a longer span's
    // lines between once they are read in order. With the unit on threads, those the span writes
    // are asked for to be written: the rows were often last drawn on another core.
    const bool claim = !gx_fifoinline;
    auto ask = [claim](const void* start, size_t bytes, bool write) {
        const auto* at = static_cast<const char*>(start);
        for (const char* line : {at, at + bytes - 1}) {
            if (write && claim) gx_prefetchwrite(line);
            else __builtin_prefetch(line);
        }
    };
    const int y = span.y, x0 = span.x0;
    const auto count = size_t(span.x1 - span.x0);
    if (f.zfunction != GX_ALWAYS || f.zwrite) ask(&gx_framebuffer.depth[y][x0], count * 4, f.zwrite);
    if (!f.colorupdate) return;
    ask(&gx_framebuffer.rgb565[y][x0], count * 2, true);
    ask(&gx_framebuffer.lowbits[y][x0], count, true);
    ask(&gx_framebuffer.alpha[y][x0], count, true);
}

void gx_fragmentspan(const gxtspan& span, const gxtfragment& f)
{
    const int count = span.x1 - span.x0;
    if (count <= 0) return;
    // Spare bytes past the last pixel: texturing reads the pass bytes four at a time.
    uint8_t pass[GX_HOST_EFB_MAXWIDTH + 3];
    const bool depthfirst = !f.alphatest;
    if (depthfirst && !gx_spandepth(span, count, pass, f)) return;
    gxtspancolors colors;
    switch (span.shading) {
    case gxshading::constant: gx_spanconstant(span, count, colors); break;
    case gxshading::affine: gx_spancolors<gxshading::affine>(span, count, colors); break;
    case gxshading::perspective: gx_spancolors<gxshading::perspective>(span, count, colors); break;
    }
    if (f.texturing) gx_spantexture(span, count, depthfirst ? pass : nullptr, colors, f.sampler);
    if (!depthfirst) gx_spantests(span, count, colors, pass, f);
    if (!f.colorupdate) return;
    switch (f.blend) {
    case gxblend::replace: break;
    case gxblend::alpha: gx_spanblend<gxblend::alpha>(span, count, colors, f); break;
    case gxblend::add: gx_spanblend<gxblend::add>(span, count, colors, f); break;
    case gxblend::subtract: gx_spanblend<gxblend::subtract>(span, count, colors, f); break;
    case gxblend::general: gx_spanblend<gxblend::general>(span, count, colors, f); break;
    }
    gx_spanstore(span, count, colors, pass);
}
