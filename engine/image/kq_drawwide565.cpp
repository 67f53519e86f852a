// Blended block blits of 32-bit sources into RGB565 pictures in 512-bit registers, where the
// processor's AVX-512 paths are used (platform/hostcpu.h): thirty-two pixels a step, each channel
// in a 16-bit lane, with the same arithmetic as the 256-bit path and the lanes, so the same pixels.
// On processors that issue two 512-bit sums, logic operations or multiplies a cycle against three
// sums or two multiplies at 256 bits, the blend takes three quarters of the time or less; byte
// shuffles, permutes and shifts stay at one 512-bit operation a cycle, so the loop keeps them under
// half of its operations. The last pixels of a run are loaded and stored through masks, so that a
// whole run is drawn here.
#if defined(__x86_64__)
#include <immintrin.h>

#include "engine/image/kq_drawmode.h"
#include "platform/hostcpu.h"

namespace {

#define KQ_DRAW_ZMM __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

constexpr int ZMM_PIXELS = 32;

struct ZmmChannels {
    __m512i a, r, g, b;
};

// The source pixels of a step: whole registers, or the first `mask` pixels' words for the last.
struct ZmmSource {
    __m512i low, high;
};

KQ_DRAW_ZMM inline ZmmSource zmm_load(const uint8_t* s)
{
    return {_mm512_loadu_si512(s), _mm512_loadu_si512(s + 64)};
}

KQ_DRAW_ZMM inline ZmmSource zmm_loadmasked(const uint8_t* s, __mmask32 pixels)
{
    const auto low = static_cast<__mmask16>(pixels), high = static_cast<__mmask16>(pixels >> 16);
    return {_mm512_maskz_loadu_epi32(low, s), _mm512_maskz_loadu_epi32(high, s + 64)};
}

// Thirty-two source pixels' channels in the pixels' order: the byte shuffles gather each quarter's
// four pixels, and a two-register quadword permute joins the quarters of both registers.
template <int Shift> KQ_DRAW_ZMM inline ZmmChannels zmm_channels(const ZmmSource& x)
{
    const auto& bytes = kq_drawchannelbytes<Shift, 64>;
    const __m512i ar = _mm512_load_si512(bytes.ar), gb = _mm512_load_si512(bytes.gb);
    const __m512i ar0 = _mm512_shuffle_epi8(x.low, ar), ar1 = _mm512_shuffle_epi8(x.high, ar);
    const __m512i gb0 = _mm512_shuffle_epi8(x.low, gb), gb1 = _mm512_shuffle_epi8(x.high, gb);
    const __m512i first = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), second = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    return {_mm512_permutex2var_epi64(ar0, first, ar1), _mm512_permutex2var_epi64(ar0, second, ar1),
            _mm512_permutex2var_epi64(gb0, first, gb1), _mm512_permutex2var_epi64(gb0, second, gb1)};
}

KQ_DRAW_ZMM inline __m512i zmm_splat(int32_t value) { return _mm512_set1_epi16(static_cast<int16_t>(value)); }

// The loop's fixed constants, broadcast from memory (the compiler would build each from an
// immediate: a move into the vector unit and a shuffle-port operation at every row, which delay the
// first step's shuffles; 3% of a gouralpha row of 256 pixels).
template <int16_t Value> constexpr int16_t kZmmWord = Value;

template <int16_t Value> KQ_DRAW_ZMM inline __m512i zmm_constant()
{
    __m512i x;
    asm("vpbroadcastw %1, %0" : "=v"(x) : "m"(kZmmWord<Value>));
    return x;
}

// kq_draw_blend of thirty-two RGB565 pixels v with colours c by weights w, packed as kq_tdrawdest565
// packs: a channel's sum d * (256 - w) + c * w holds its packed bits, which a mask or a shift picks.
// Red and blue are read as eight times their 5-bit fields, so the destination's share of their sums
// is the field times eight times the weight it keeps, without unpacking the field.
KQ_DRAW_ZMM inline __m512i zmm_blend565(__m512i v, const ZmmChannels& c, __m512i w)
{
    const __m512i keep = _mm512_sub_epi16(zmm_constant<256>(), w), keep8 = _mm512_slli_epi16(keep, 3);
    const auto sum = [&](__m512i d, __m512i k, __m512i colour) KQ_DRAW_ZMM {
        return _mm512_add_epi16(_mm512_mullo_epi16(d, k), _mm512_mullo_epi16(colour, w));
    };
    const __m512i dg = _mm512_and_si512(_mm512_srli_epi16(v, 3), zmm_constant<0xFC>());
    const __m512i red = sum(_mm512_srli_epi16(v, 11), keep8, c.r);
    const __m512i green = _mm512_srli_epi16(sum(dg, keep, c.g), 5);
    const __m512i blue = _mm512_srli_epi16(sum(_mm512_and_si512(v, zmm_constant<0x1F>()), keep8, c.b), 11);
    // 0xEC: (x & mask) | y.
    const __m512i gb = _mm512_ternarylogic_epi32(green, blue, zmm_constant<0x7E0>(), 0xEC);
    return _mm512_ternarylogic_epi32(red, gb, zmm_constant<static_cast<int16_t>(0xF800)>(), 0xEC);
}

struct ZmmFactors {
    __m512i a, r, g, b;
};

// The mode's pixels for thirty-two source pixels over the RGB565 pixels v.
template <uint32_t Mode> KQ_DRAW_ZMM inline __m512i zmm_step(const ZmmSource& s, __m512i v, const ZmmFactors& f)
{
    if constexpr (Mode == KQ_DRAW_FLATALPHA) {
        const ZmmChannels c = zmm_channels<0>(s);
        return zmm_blend565(v, c, c.a);
    } else {
        static_assert(Mode == KQ_DRAW_GOURALPHA);
        // kq_draw_scale with the channel in the high byte is the high half of the product (the
        // factors are at most 256); kq_draw_bump adds one to weights above 192.
        const ZmmChannels high = zmm_channels<8>(s);
        const ZmmChannels c{_mm512_mulhi_epu16(high.a, f.a), _mm512_mulhi_epu16(high.r, f.r), _mm512_mulhi_epu16(high.g, f.g),
                            _mm512_mulhi_epu16(high.b, f.b)};
        const __m512i w = _mm512_mask_add_epi16(c.a, _mm512_cmpgt_epu16_mask(c.a, zmm_constant<192>()), c.a, zmm_constant<1>());
        return zmm_blend565(v, c, w);
    }
}

template <uint32_t Mode> KQ_DRAW_ZMM inline void zmm_run565(uint8_t* p, const uint8_t* s, int count, const ZmmFactors& f)
{
    const int whole = count & ~(ZMM_PIXELS - 1);
    const uint8_t* const end = s + 4 * whole;
    auto* at = p;
    // Two steps a round let the second's loads and shuffles overlap the first's blend.
#pragma GCC unroll 2
    for (; s != end; s += 4 * ZMM_PIXELS, at += 2 * ZMM_PIXELS)
        _mm512_storeu_si512(at, zmm_step<Mode>(zmm_load(s), _mm512_loadu_si512(at), f));
    if (const int rest = count - whole; rest > 0) {
        const auto pixels = static_cast<__mmask32>((uint64_t{1} << rest) - 1);
        _mm512_mask_storeu_epi16(at, pixels, zmm_step<Mode>(zmm_loadmasked(s, pixels), _mm512_maskz_loadu_epi16(pixels, at), f));
    }
}

// Rows of a block, their factors splatted once.
template <uint32_t Mode>
[[gnu::flatten]] KQ_DRAW_ZMM int zmm_rows565(uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                                             int rows, const kq_tdrawfactors& k)
{
    if (count <= 0) return 0;
    const ZmmFactors f{zmm_splat(k.a), zmm_splat(k.r), zmm_splat(k.g), zmm_splat(k.b)};
    for (int row = 0; row < rows; ++row, p += pstride, s += sstride) zmm_run565<Mode>(p, s, count, f);
    return count;
}

} // namespace

int kq_draw_wideblend565zmm(uint32_t mode, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                            int rows, const kq_tdrawfactors& factors)
{
    if (!hostcpu_uses(HOSTCPU_AVX512)) return 0;
    switch (mode) {
    case KQ_DRAW_FLATALPHA: return zmm_rows565<KQ_DRAW_FLATALPHA>(p, pstride, s, sstride, count, rows, factors);
    case KQ_DRAW_GOURALPHA: return zmm_rows565<KQ_DRAW_GOURALPHA>(p, pstride, s, sstride, count, rows, factors);
    default: return 0;
    }
}

#endif
