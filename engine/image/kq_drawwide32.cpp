// Block blits of 32-bit sources into 32-bit pictures in the blended modes, sixteen pixels a 512-bit
// register, where the processor has AVX-512 BW: the same pixels as the lanes (kq_drawlanes.h).
//
// A channel's blend (d * (256 - w) + c * w) >> 8 is one multiply-add of a byte pair (`vpmaddubsw`):
// each 16-bit lane pairs a destination byte with its colour byte, and the weights pair 256 - w with
// w. The multiply-add reads the pair as signed bytes, so both are moved down by 128 (their top bit
// flipped), which moves the sum down by 128 * 256: the top bit of the sum's high byte flips back.
// The pairs come from the pixels' own bytes by one three-way logic operation each, alpha and green
// (the even bytes) beside the colour's bytes moved up a byte, red and blue (the odd bytes) with the
// destination's moved down a byte, so that nothing is shuffled across lanes (gouralpha pairs the
// other way round, see there). Two weights do not fit a byte: a clear weight (256 - 0), whose colour
// bytes are left as they are, and gouralpha's 256 (a full alpha at a full alpha factor), whose pixel
// is the scaled colour itself.
//
// The loop asks for the cache lines a few rounds ahead itself: they come from the second-level cache,
// and fetched ahead fewer of the loop's operations wait for them. A block is one call, its rows in
// one loop, so that the constants are set once a block.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "engine/image/kq_drawmode.h"

namespace {

#define KQ_DRAW_WIDE512 __attribute__((target("avx512f,avx512bw")))

bool wide512_supported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

const bool kWide512Supported = wide512_supported();

// How far ahead of the pixels drawn the loop fetches, in bytes.
constexpr int WIDE512_AHEAD = 512;

// Bit masks of the bytes of sixteen pixels: the even bytes, the odd ones, each pixel's alpha byte
// and its three colour bytes; of the 16-bit lanes: each pixel's alpha lane.
constexpr __mmask64 WIDE512_EVENBYTES = 0x5555555555555555ull;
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

// Flatalpha: the source alpha weighs the colours; the alpha left is the mean of both alphas, a
// blend by 128 (whose pair fits a byte: the alpha bytes are always written).
KQ_DRAW_WIDE512 inline void wide512_flatalpha(uint8_t* p, __m512i s, __m512i d)
{
    const __m512i weights = wide512_weights(wide512_spread<0>(s));
    const __m512i alphaweights = _mm512_mask_mov_epi16(weights, WIDE512_ALPHALANES, _mm512_set1_epi16(static_cast<int16_t>(0x8080)));
    const __m512i sf = wide512_flipped(s), df = wide512_flipped(d);
    const __m512i blended = wide512_blended(alphaweights, wide512_pairs(df, _mm512_slli_epi16(sf, 8)), weights,
                                            wide512_pairs(_mm512_srli_epi16(df, 8), sf));
    const __mmask64 drawn = _mm512_test_epi8_mask(weights, weights) | WIDE512_ALPHABYTES;
    _mm512_storeu_si512(p, _mm512_mask_add_epi8(d, drawn, blended, _mm512_set1_epi8(-128)));
}

// Gouralpha's factors: alpha and green's in the lanes of the even bytes, red and blue's in those of
// the odd bytes.
struct Wide512Factors {
    __m512i even, odd;
};

// Gouralpha pairs the other way round: a lane's low byte is the scaled colour's, its high byte the
// destination's, so that the weight pair (w, 256 - w) carries the weight in the pixel's alpha byte,
// where the alpha left adds it. The colour is scaled with each channel in the high byte of a lane
// (kq_draw_scale's product's high half: the scaled channel in the low byte, the high byte clear),
// so that a pair is the scaled colour, the destination's byte beside it and the flip in one
// three-way operation. The weight is the scaled alpha, bumped; the alpha left the pixel's alpha plus
// the weight, at most 255. FullAlpha says the alpha factor is 256, the only factor that can make the
// weight 256.
template <bool FullAlpha> KQ_DRAW_WIDE512 inline void wide512_gouralpha(uint8_t* p, __m512i s, __m512i d, const Wide512Factors& f)
{
    const __m512i flip = _mm512_set1_epi8(-128), highbytes = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m512i evens = _mm512_mulhi_epu16(_mm512_slli_epi16(s, 8), f.even);
    const __m512i odds = _mm512_mulhi_epu16(_mm512_and_si512(s, highbytes), f.odd);
    // kq_draw_bump in the alpha lanes; the weight in the even bytes, 256 - w (modulo 256) in the odd.
    const __mmask32 bumped = _mm512_mask_cmpgt_epu16_mask(WIDE512_ALPHALANES, evens, _mm512_set1_epi16(192));
    const __m512i weight = _mm512_mask_add_epi16(evens, bumped, evens, _mm512_set1_epi16(1));
    const __m512i spread = wide512_spread<0>(weight);
    const __m512i weights = _mm512_mask_sub_epi8(spread, ~WIDE512_EVENBYTES, _mm512_setzero_si512(), spread);
    // 0x96: the three operands' exclusive or; the scaled channels and the moved bytes do not overlap.
    // The alpha's pair is the bumped weight's, whose blend is not kept (it may be 256, so not
    // only its byte): evens is then no longer needed, and the bump takes its register in place.
    const __m512i evenpairs = _mm512_ternarylogic_epi32(_mm512_slli_epi16(d, 8), weight, flip, 0x96);
    const __m512i oddpairs = _mm512_ternarylogic_epi32(_mm512_and_si512(d, highbytes), odds, flip, 0x96);
    const __m512i blended = wide512_blended(weights, evenpairs, weights, oddpairs);
    __m512i result = _mm512_mask_add_epi8(_mm512_adds_epu8(d, weights), WIDE512_COLOURBYTES, blended, flip);
    if constexpr (FullAlpha) {
        // A weight of 256 (bit 8 of the alpha lane) takes the scaled colour whole.
        const __m512i colour = wide512_pairs(evens, _mm512_slli_epi16(odds, 8));
        result = _mm512_mask_mov_epi32(result, _mm512_test_epi32_mask(weight, _mm512_set1_epi32(0x100)), colour);
    }
    // A clear weight leaves the pixel as it is, its alpha too.
    _mm512_mask_storeu_epi32(p, _mm512_test_epi32_mask(weight, _mm512_set1_epi32(0x1FF)), result);
}

// A block's rows, the constants set once for all of them; rows that follow one another without a
// gap in both pictures, and that sixteen-pixel steps fill, are drawn as one run.
template <uint32_t Mode, bool FullAlpha>
[[gnu::flatten]] KQ_DRAW_WIDE512 int wide512_rows(uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride,
                                                  int count, int rows, const kq_tdrawfactors& k)
{
    const Wide512Factors factors{_mm512_set1_epi32(k.a | k.g << 16), _mm512_set1_epi32(k.r | k.b << 16)};
    const int whole = count > 0 ? count & ~15 : 0;
    const ptrdiff_t rowbytes = ptrdiff_t{4} * whole;
    const bool joined = whole == count && pstride == rowbytes && sstride == rowbytes;
    const ptrdiff_t runbytes = joined ? rowbytes * rows : rowbytes;
    for (int run = joined ? std::min(rows, 1) : rows; run > 0; --run, p += pstride, s += sstride) {
        // Pointers stepped on their own, and two steps a round, keep the loop's scalar work, which
        // shares the vector ports, small.
        const uint8_t* from = s;
        const uint8_t* const end = s + runbytes;
#pragma GCC unroll 2
        for (uint8_t* at = p; from != end; from += 64, at += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(from + WIDE512_AHEAD), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(at + WIDE512_AHEAD), _MM_HINT_T0);
            const __m512i source = _mm512_loadu_si512(from), dest = _mm512_loadu_si512(at);
            if constexpr (Mode == KQ_DRAW_FLATALPHA) wide512_flatalpha(at, source, dest);
            else wide512_gouralpha<FullAlpha>(at, source, dest, factors);
        }
    }
    return whole;
}

#undef KQ_DRAW_WIDE512

} // namespace

int kq_draw_wideblend32zmm(uint32_t mode, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                           int rows, const kq_tdrawfactors& factors)
{
    if (!kWide512Supported) return 0;
    if (mode == KQ_DRAW_FLATALPHA) return wide512_rows<KQ_DRAW_FLATALPHA, false>(p, pstride, s, sstride, count, rows, factors);
    if (mode != KQ_DRAW_GOURALPHA) return 0;
    return factors.a == 256 ? wide512_rows<KQ_DRAW_GOURALPHA, true>(p, pstride, s, sstride, count, rows, factors)
                            : wide512_rows<KQ_DRAW_GOURALPHA, false>(p, pstride, s, sstride, count, rows, factors);
}
