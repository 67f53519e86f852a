// Block blits of 32-bit sources into 32-bit pictures in the blended modes, sixteen pixels a 512-bit
// register, where the processor's AVX-512 paths are used (platform/hostcpu.h; gouralpha also needs
// VBMI and VBMI2): the same pixels as the lanes (kq_drawlanes.h).
//
// A channel's blend (d * (256 - w) + c * w) >> 8 is one multiply-add of a byte pair (`vpmaddubsw`):
// each 16-bit lane pairs a destination byte with its colour byte, and the weights pair 256 - w with
// w. The multiply-add reads the pair as signed bytes, so both are moved down by 128 (their top bit
// flipped), which moves the sum down by 128 * 256: the top bit of the sum's high byte flips back.
// Two weights do not fit a byte: a clear weight (256 - 0), whose pixel is left as it is, and
// gouralpha's 256 (a full alpha at a full alpha factor), whose pixel is the scaled colour itself.
//
// A run is drawn with its destination on cache lines: its first pixels up to a line, and its last
// ones, take a masked step of their own. A 64-byte access across two lines costs about a tenth of a
// blend. The loop asks for the cache lines a few rounds ahead itself: they come from the
// second-level cache, and fetched ahead fewer of the loop's operations wait for them. A block is one
// call, its rows in one loop, so that the constants are set once a block.
#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/image/kq_drawmode.h"
#include "platform/hostcpu.h"

namespace {

#define KQ_DRAW_WIDE512 __attribute__((target("avx512f,avx512bw")))
#define KQ_DRAW_WIDE512GOUR __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2")))

// How far ahead of the pixels drawn the loop fetches, in bytes.
constexpr int WIDE512_AHEAD = 512;
constexpr int WIDE512_STEP = 16;

// Bit masks of the bytes of sixteen pixels: the even bytes, the odd ones, each pixel's alpha byte
// and its three colour bytes; of the 16-bit lanes: each pixel's alpha lane.
constexpr __mmask64 WIDE512_EVENBYTES = 0x5555555555555555ull;
constexpr __mmask64 WIDE512_ODDBYTES = 0xAAAAAAAAAAAAAAAAull;
constexpr __mmask64 WIDE512_ALPHABYTES = 0x1111111111111111ull;
constexpr __mmask64 WIDE512_COLOURBYTES = 0xEEEEEEEEEEEEEEEEull;
constexpr __mmask32 WIDE512_ALPHALANES = 0x55555555u;

// The even bytes of `even` beside the odd bytes of `odd` (0xE4: the first operand where the third's
// bit is set, the second elsewhere).
KQ_DRAW_WIDE512 inline __m512i wide512_pairs(__m512i even, __m512i odd)
{
    return _mm512_ternarylogic_epi32(even, odd, _mm512_set1_epi16(0x00FF), 0xE4);
}

KQ_DRAW_WIDE512 inline __m512i wide512_flipped(__m512i x) { return _mm512_xor_si512(x, _mm512_set1_epi8(-128)); }

// The byte at place From of each pixel in all four of its bytes.
template <int From> KQ_DRAW_WIDE512 inline __m512i wide512_spread(__m512i x)
{
    constexpr int everybyte = 0x01010101;
    return _mm512_shuffle_epi8(x, _mm512_set4_epi32((From + 12) * everybyte, (From + 8) * everybyte, (From + 4) * everybyte,
                                                    From * everybyte));
}

// The weights' byte pairs (256 - w, w) from w in every byte (256 - w kept modulo 256).
KQ_DRAW_WIDE512 inline __m512i wide512_weights(__m512i w)
{
    return _mm512_mask_sub_epi8(w, WIDE512_EVENBYTES, _mm512_setzero_si512(), w);
}

// The blended bytes, still flipped, in the pixels' order: the high bytes of the multiply-adds of
// the even channels' pairs and of the odd ones'.
KQ_DRAW_WIDE512 inline __m512i wide512_blended(__m512i evenweights, __m512i evenpairs, __m512i oddweights, __m512i oddpairs)
{
    const __m512i even = _mm512_maddubs_epi16(evenweights, evenpairs), odd = _mm512_maddubs_epi16(oddweights, oddpairs);
    return wide512_pairs(_mm512_srli_epi16(even, 8), odd);
}

// The pixels a step draws: all sixteen, or the first `count` at a run's ends.
struct Wide512Lanes {
    __mmask16 mask;
    bool whole() const { return mask == 0xFFFF; }
};

constexpr Wide512Lanes WIDE512_WHOLE{0xFFFF};

inline Wide512Lanes wide512_first(int count) { return {static_cast<__mmask16>((1u << count) - 1)}; }

KQ_DRAW_WIDE512 inline __m512i wide512_load(const uint8_t* at, Wide512Lanes lanes)
{
    return lanes.whole() ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi32(lanes.mask, at);
}

// Flatalpha: the source alpha weighs the colours; the alpha left is the mean of both alphas, a
// blend by 128 (whose pair fits a byte: the alpha bytes are always written).
struct Wide512Flat {
    KQ_DRAW_WIDE512 void operator()(uint8_t* p, const uint8_t* from, Wide512Lanes lanes) const
    {
        const __m512i s = wide512_load(from, lanes), d = wide512_load(p, lanes);
        const __m512i weights = wide512_weights(wide512_spread<0>(s));
        const __m512i alphaweights =
            _mm512_mask_mov_epi16(weights, WIDE512_ALPHALANES, _mm512_set1_epi16(static_cast<int16_t>(0x8080)));
        const __m512i sf = wide512_flipped(s), df = wide512_flipped(d);
        const __m512i blended = wide512_blended(alphaweights, wide512_pairs(df, _mm512_slli_epi16(sf, 8)), weights,
                                                wide512_pairs(_mm512_srli_epi16(df, 8), sf));
        const __mmask64 drawn = _mm512_test_epi8_mask(weights, weights) | WIDE512_ALPHABYTES;
        const __m512i result = _mm512_mask_add_epi8(d, drawn, blended, _mm512_set1_epi8(-128));
        if (lanes.whole()) _mm512_storeu_si512(p, result);
        else _mm512_mask_storeu_epi32(p, lanes.mask, result);
    }
};

// Gouralpha scales each colour channel by its factor before the blend, and weighs by the scaled
// source alpha, bumped; the alpha left is the pixel's alpha plus the weight, at most 255.
//
// The scaled channels come out of the multiplies already flipped, beside their destination bytes:
// - Alpha and green (the even bytes) are multiplied in place, x * f in the lane, so the scaled
//   channel c is the product's high byte, beside the destination's even byte in the low one. Green
//   is flipped by adding 128 * 256 to the product: its byte carries k * 256 with k * f = 128
//   (modulo 256); a factor of 256 flips the byte itself and one of 0 leaves only the flip. Alpha
//   stays as it is: it is the weight, not blended.
// - Red and blue (the odd bytes) are moved down a byte with k above them, and the high half of the
//   product by 256 * f leaves c + k * f in the low byte, beside the destination's odd byte in the
//   high one. A factor of 256 does not fit that multiplier: such a lane takes its moved byte, flipped,
//   without a multiply (OddWhole).
// So the even pairs are (destination, colour) and weigh (256 - w, w); the odd ones the other way.
struct Wide512GourFactors {
    __m512i evenkeep, evenflip, evenfactors, oddflip, oddfactors, oddwhole;
    __mmask32 oddmultiplied;
};

// k with k * f = 128 modulo 256, for each factor 1..255.
struct Wide512FlipTable {
    uint8_t k[256];
    constexpr Wide512FlipTable() : k{}
    {
        for (int f = 1; f < 256; ++f)
            for (int x = 0; x < 256; ++x)
                if ((x * f & 255) == 128) {
                    k[f] = static_cast<uint8_t>(x);
                    break;
                }
    }
};

constexpr Wide512FlipTable kWide512Flip;

struct Wide512Lane {
    int keep, flip, factor;
};

Wide512Lane wide512_evenlane(int f)
{
    if (f == 0) return {0, 0x8000, 1};
    if (f == 256) return {0xFF, 0x80, 256};
    return {0xFF, kWide512Flip.k[f] << 8, f};
}

// The odd lanes' k (the byte moved above the channel) and multiplier; a factor of 0 leaves
// floor((x + 128 * 256) * 256 / 65536) = 128, the flipped zero.
Wide512Lane wide512_oddlane(int f)
{
    if (f == 0) return {0, 128, 256};
    if (f == 256) return {0, 0, 0};
    return {0, kWide512Flip.k[f], 256 * f};
}

// The 16-bit lanes of a pixel: the first (alpha and red), the second (green and blue).
KQ_DRAW_WIDE512 inline __m512i wide512_lanes(int first, int second) { return _mm512_set1_epi32(first | second << 16); }

KQ_DRAW_WIDE512GOUR Wide512GourFactors wide512_gourfactors(const kq_tdrawfactors& k)
{
    const Wide512Lane green = wide512_evenlane(k.g), red = wide512_oddlane(k.r), blue = wide512_oddlane(k.b);
    return {wide512_lanes(0xFF, green.keep),
            wide512_lanes(0, green.flip),
            wide512_lanes(k.a, green.factor),
            wide512_lanes(red.flip, blue.flip),
            wide512_lanes(red.factor, blue.factor),
            wide512_lanes(k.r == 256 ? 0x80 : 0, k.b == 256 ? 0x80 : 0),
            static_cast<__mmask32>((k.r == 256 ? 0 : 0x55555555u) | (k.b == 256 ? 0 : 0xAAAAAAAAu))};
}

// Where each pixel's scaled colour lies in its pairs, for a two-register byte permute (64 and up:
// the second register): red in the odd pairs' byte 0, green in the even pairs' byte 3, blue in the
// odd pairs' byte 2.
struct Wide512ColourIndex {
    alignas(64) uint8_t index[64];
    constexpr Wide512ColourIndex() : index{}
    {
        for (int pixel = 0; pixel < WIDE512_STEP; ++pixel) {
            const int at = 4 * pixel;
            index[at] = static_cast<uint8_t>(at);
            index[at + 1] = static_cast<uint8_t>(64 + at);
            index[at + 2] = static_cast<uint8_t>(at + 3);
            index[at + 3] = static_cast<uint8_t>(64 + at + 2);
        }
    }
};

constexpr Wide512ColourIndex kWide512Colour;

// FullAlpha says the alpha factor is 256, the only factor that can make the weight 256; OddWhole
// that the red or the blue factor is 256.
template <bool FullAlpha, bool OddWhole> struct Wide512Gour {
    Wide512GourFactors f;

    KQ_DRAW_WIDE512GOUR void operator()(uint8_t* p, const uint8_t* from, Wide512Lanes lanes) const
    {
        const __m512i s = wide512_load(from, lanes), d = wide512_load(p, lanes);
        const __m512i flip = _mm512_set1_epi8(-128), zero = _mm512_setzero_si512();
        // 0x6A: (s & keep) ^ flip.
        const __m512i even = _mm512_mullo_epi16(_mm512_ternarylogic_epi32(s, f.evenkeep, f.evenflip, 0x6A), f.evenfactors);
        const __m512i evenpairs = _mm512_mask_add_epi8(even, WIDE512_EVENBYTES, d, flip);
        const __m512i moved = _mm512_shrdi_epi16(s, f.oddflip, 8);
        __m512i odd;
        if constexpr (OddWhole)
            odd = _mm512_mask_mulhi_epu16(_mm512_xor_si512(moved, f.oddwhole), f.oddmultiplied, moved, f.oddfactors);
        else odd = _mm512_mulhi_epu16(moved, f.oddfactors);
        const __m512i oddpairs = _mm512_mask_add_epi8(odd, WIDE512_ODDBYTES, d, flip);
        // The scaled alpha in every byte, bumped (kq_draw_bump); at a full alpha factor 255 stays
        // 255 and the pixel takes the colour below.
        const __m512i alpha = wide512_spread<1>(evenpairs);
        const __mmask64 bumped = _mm512_cmpgt_epu8_mask(alpha, _mm512_set1_epi8(static_cast<char>(192)));
        __m512i oddweights = FullAlpha ? _mm512_mask_adds_epu8(alpha, bumped, alpha, _mm512_set1_epi8(1))
                                       : _mm512_mask_sub_epi8(alpha, bumped, alpha, _mm512_set1_epi8(-1));
        oddweights = _mm512_mask_sub_epi8(oddweights, WIDE512_ODDBYTES, zero, oddweights);
        const __m512i evenweights = _mm512_sub_epi8(zero, oddweights);
        __m512i blended = wide512_pairs(_mm512_srli_epi16(_mm512_maddubs_epi16(evenweights, evenpairs), 8),
                                        _mm512_maddubs_epi16(oddweights, oddpairs));
        if constexpr (FullAlpha) {
            // Red, green and blue as scaled, from their pairs, in the pixels' order.
            const __m512i colour = _mm512_permutex2var_epi8(evenpairs, _mm512_load_si512(kWide512Colour.index), oddpairs);
            blended = _mm512_mask_mov_epi8(blended, _mm512_cmpeq_epi8_mask(alpha, _mm512_set1_epi8(-1)), colour);
        }
        const __m512i result = _mm512_mask_add_epi8(_mm512_adds_epu8(d, oddweights), WIDE512_COLOURBYTES, blended, flip);
        // A clear weight leaves the pixel as it is, its alpha too.
        _mm512_mask_storeu_epi32(p, _mm512_test_epi32_mask(oddweights, oddweights) & lanes.mask, result);
    }
};

// A run of count pixels: its first pixels up to a cache line of the destination, its whole steps,
// then its last pixels.
template <class Step> [[gnu::always_inline]] inline void wide512_run(const Step& step, uint8_t* p, const uint8_t* s, int count)
{
    const auto address = reinterpret_cast<uintptr_t>(p);
    const int head = address % 4 == 0 ? std::min(count, static_cast<int>((0 - address) % 64 / 4)) : 0;
    if (head > 0) step(p, s, wide512_first(head));
    p += 4 * head;
    s += 4 * head;
    count -= head;
    // Pointers stepped on their own, and two steps a round, keep the loop's scalar work, which
    // shares the vector ports, small.
    const uint8_t* const end = s + 4 * ptrdiff_t{count / WIDE512_STEP * WIDE512_STEP};
#pragma GCC unroll 2
    for (; s != end; s += 64, p += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(s + WIDE512_AHEAD), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(p + WIDE512_AHEAD), _MM_HINT_T0);
        step(p, s, WIDE512_WHOLE);
    }
    if (count % WIDE512_STEP > 0) step(p, s, wide512_first(count % WIDE512_STEP));
}

// A block's rows, the constants set once for all of them; rows that follow one another without a
// gap in both pictures are drawn as one run.
template <class Step>
[[gnu::always_inline]] inline int wide512_rows(const Step& step, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride,
                                  int count, int rows)
{
    if (count <= 0 || rows <= 0) return 0;
    const ptrdiff_t rowbytes = ptrdiff_t{4} * count;
    if (pstride == rowbytes && sstride == rowbytes) {
        wide512_run(step, p, s, count * rows);
        return count;
    }
    for (int row = 0; row < rows; ++row, p += pstride, s += sstride) wide512_run(step, p, s, count);
    return count;
}

// The callers below inline the run and its steps whole (flatten), each under its own target.
template <bool FullAlpha, bool OddWhole>
[[gnu::flatten]] KQ_DRAW_WIDE512GOUR int wide512_gourrows(uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                                         int rows, const kq_tdrawfactors& k)
{
    return wide512_rows(Wide512Gour<FullAlpha, OddWhole>{wide512_gourfactors(k)}, p, pstride, s, sstride, count, rows);
}

[[gnu::flatten]] KQ_DRAW_WIDE512 int wide512_flatrows(uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count, int rows)
{
    return wide512_rows(Wide512Flat{}, p, pstride, s, sstride, count, rows);
}

#undef KQ_DRAW_WIDE512GOUR
#undef KQ_DRAW_WIDE512

} // namespace

int kq_draw_wideblend32zmm(uint32_t mode, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                           int rows, const kq_tdrawfactors& factors)
{
    if (mode == KQ_DRAW_FLATALPHA)
        return hostcpu_uses(HOSTCPU_AVX512) ? wide512_flatrows(p, pstride, s, sstride, count, rows) : 0;
    if (mode != KQ_DRAW_GOURALPHA || !hostcpu_uses(HOSTCPU_AVX512VBMI)) return 0;
    const bool fullalpha = factors.a == 256, oddwhole = factors.r == 256 || factors.b == 256;
    if (fullalpha) {
        return oddwhole ? wide512_gourrows<true, true>(p, pstride, s, sstride, count, rows, factors)
                        : wide512_gourrows<true, false>(p, pstride, s, sstride, count, rows, factors);
    }
    return oddwhole ? wide512_gourrows<false, true>(p, pstride, s, sstride, count, rows, factors)
                    : wide512_gourrows<false, false>(p, pstride, s, sstride, count, rows, factors);
}

#endif
