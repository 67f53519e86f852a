// Block blits of 32-bit sources in 256-bit registers, where the processor's AVX2 paths are used
// (platform/hostcpu.h): the same 16-bit lane arithmetic as kq_drawlanes.h, so the same pixels
// (flatadd into 32-bit pictures is a saturating sum of bytes). Into 32-bit pictures the channels
// stay in the pixel's byte order, four lanes a pixel, so that a register holds four pixels and the
// mode's alpha rule is one lane of each four; into RGB565 pictures, which keep no alpha, each
// channel of sixteen pixels fills a register of its own. Where the AVX-512 paths are used, the
// blended modes take 512-bit registers (kq_drawwide565.cpp into RGB565, kq_drawwide32.cpp into
// 32-bit pictures).
#if defined(__x86_64__)
#include <immintrin.h>

#include "engine/image/kq_drawmode.h"
#include "platform/hostcpu.h"

namespace {

#define KQ_DRAW_WIDE __attribute__((target("avx2")))

// kq_draw_blend before its shift: d * (256 - w) + c * w, whose terms stay below 65536.
KQ_DRAW_WIDE inline __m256i wide_blendsum(__m256i d, __m256i c, __m256i w)
{
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    return _mm256_add_epi16(_mm256_mullo_epi16(d, keep), _mm256_mullo_epi16(c, w));
}

// kq_draw_blend: (d * (256 - w) + c * w) >> 8.
KQ_DRAW_WIDE inline __m256i wide_blend(__m256i d, __m256i c, __m256i w) { return _mm256_srli_epi16(wide_blendsum(d, c, w), 8); }

// kq_draw_scale by lanes of factors.
KQ_DRAW_WIDE inline __m256i wide_scale(__m256i c, __m256i f) { return _mm256_srli_epi16(_mm256_mullo_epi16(c, f), 8); }

// kq_draw_bump: weights above 192 gain one.
KQ_DRAW_WIDE inline __m256i wide_bump(__m256i w)
{
    return _mm256_sub_epi16(w, _mm256_cmpgt_epi16(w, _mm256_set1_epi16(192)));
}

KQ_DRAW_WIDE inline __m256i wide_min255(__m256i x) { return _mm256_min_epu16(x, _mm256_set1_epi16(255)); }

// ---- 32-bit destinations: eight pixels, two channels a lane ------------------------------------

// The bytes A, R, G, B of a pixel make two 16-bit lanes. Their low bytes (A, G) and high bytes
// (R, B) are worked in registers of their own, each channel in a lane of its pixel's place, so that
// nothing is unpacked or packed; a high result is kept as its sum before the shift, whose high byte
// is the channel.

// Lanes 0, 2, 4 and 6 of each 128-bit half: the alpha of a pixel in the low bytes' register.
constexpr int WIDE_ALPHALANES = 0x55;

KQ_DRAW_WIDE inline __m256i wide_lowbytes(__m256i x) { return _mm256_and_si256(x, _mm256_set1_epi16(0xFF)); }
KQ_DRAW_WIDE inline __m256i wide_highbytes(__m256i x) { return _mm256_srli_epi16(x, 8); }

// The low and high bytes' channels scaled by their factors: with the channel in the high byte, the
// high half of the product is kq_draw_scale's result (the factors are at most 256).
KQ_DRAW_WIDE inline __m256i wide_scalelow(__m256i x, __m256i f) { return _mm256_mulhi_epu16(_mm256_slli_epi16(x, 8), f); }
KQ_DRAW_WIDE inline __m256i wide_scalehigh(__m256i x, __m256i f)
{
    return _mm256_mulhi_epu16(_mm256_and_si256(x, _mm256_set1_epi16(static_cast<int16_t>(0xFF00))), f);
}

// The low results and the high results' sums as pixels again.
KQ_DRAW_WIDE inline __m256i wide_join(__m256i low, __m256i highsum)
{
    return _mm256_or_si256(low, _mm256_and_si256(highsum, _mm256_set1_epi16(static_cast<int16_t>(0xFF00))));
}

// The low byte of each pixel's first lane (its alpha) in both its lanes.
KQ_DRAW_WIDE inline __m256i wide_spreadalpha(__m256i x)
{
    const __m256i alphas = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1, 0, -1, 0, -1, 4, -1,
                                            4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    return _mm256_shuffle_epi8(x, alphas);
}

// The mode's result for eight source pixels s over eight destination pixels d, the factors of the
// low and high bytes' channels in their lanes.
// Gour alone reads no destination: its bytes are scaled in 16-bit lanes of four pixels, the
// factors in channel order, which is quicker than two registers here.
KQ_DRAW_WIDE inline __m256i wide_scaleeight(__m256i s, __m256i f)
{
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(wide_scale(_mm256_unpacklo_epi8(s, zero), f), wide_scale(_mm256_unpackhi_epi8(s, zero), f));
}

template <uint32_t Mode>
KQ_DRAW_WIDE inline __m256i wide_eight(__m256i s, __m256i d, __m256i lowfactors, __m256i highfactors)
{
    if constexpr (Mode == KQ_DRAW_FLATALPHA) {
        const __m256i slow = wide_lowbytes(s), shigh = wide_highbytes(s);
        // The weight is the source alpha; in the alpha lane a weight of 128 gives the mean of both.
        const __m256i w = wide_spreadalpha(s);
        const __m256i walpha = _mm256_blend_epi16(w, _mm256_set1_epi16(128), WIDE_ALPHALANES);
        return wide_join(wide_blend(wide_lowbytes(d), slow, walpha), wide_blendsum(wide_highbytes(d), shigh, w));
    } else {
        static_assert(Mode == KQ_DRAW_GOURALPHA);
        const __m256i clow = wide_scalelow(s, lowfactors), chigh = wide_scalehigh(s, highfactors);
        const __m256i w = wide_bump(wide_spreadalpha(clow));
        const __m256i dlow = wide_lowbytes(d);
        const __m256i low = _mm256_blend_epi16(wide_blend(dlow, clow, w), wide_min255(_mm256_add_epi16(w, dlow)),
                                               WIDE_ALPHALANES);
        return wide_join(low, wide_blendsum(wide_highbytes(d), chigh, w));
    }
}

template <uint32_t Mode> KQ_DRAW_WIDE int wide_run32(uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& k)
{
    const __m256i lowfactors = _mm256_setr_epi16(k.a, k.g, k.a, k.g, k.a, k.g, k.a, k.g, k.a, k.g, k.a, k.g, k.a, k.g, k.a, k.g);
    const __m256i highfactors = _mm256_setr_epi16(k.r, k.b, k.r, k.b, k.r, k.b, k.r, k.b, k.r, k.b, k.r, k.b, k.r, k.b, k.r, k.b);
    const __m256i factors = _mm256_setr_epi16(k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b, k.a, k.r, k.g, k.b);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(p + 4 * i);
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        if constexpr (Mode == KQ_DRAW_FLATADD) {
            // kq_draw_add on bytes is the unsigned saturating sum.
            _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), source));
        } else if constexpr (Mode == KQ_DRAW_GOUR) {
            _mm256_storeu_si256(at, wide_scaleeight(source, factors));
        } else {
            _mm256_storeu_si256(at, wide_eight<Mode>(source, _mm256_loadu_si256(at), lowfactors, highfactors));
        }
    }
    return i;
}

// The blended modes take their 512-bit form where it is used, the 256-bit form for the rest of a run.
template <uint32_t Mode> int blended_run32(uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& k)
{
    const int done = kq_draw_wideblend32zmm(Mode, p, 0, s, 0, count, 1, k);
    return done + wide_run32<Mode>(p + 4 * done, s + 4 * done, count - done, k);
}

// ---- RGB565 destinations: sixteen pixels a channel ---------------------------------------------

struct WideChannels {
    __m256i a, r, g, b;
};

KQ_DRAW_WIDE inline __m256i wide_loadhalves(const uint8_t* low, const uint8_t* high)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Sixteen 32-bit source pixels' channels, each in a 16-bit lane, in the pixels' order: a byte
// shuffle gathers four pixels' channels of a 128-bit half, two channels a half, and a 64-bit
// unpack joins the halves of two registers. The halves are loaded crosswise (pixels 0-3 with 8-11,
// 4-7 with 12-15) so that the unpacks leave the pixels in order. Shift 8 puts each channel in its
// lane's high byte, ready to be scaled by the high half of a multiply.
template <int Shift> KQ_DRAW_WIDE inline WideChannels wide_source16(const uint8_t* s)
{
    const __m256i x0 = wide_loadhalves(s, s + 32), x1 = wide_loadhalves(s + 16, s + 48);
    const auto& bytes = kq_drawchannelbytes<Shift, 32>;
    const __m256i ar = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes.ar));
    const __m256i gb = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes.gb));
    const __m256i ar0 = _mm256_shuffle_epi8(x0, ar), ar1 = _mm256_shuffle_epi8(x1, ar);
    const __m256i gb0 = _mm256_shuffle_epi8(x0, gb), gb1 = _mm256_shuffle_epi8(x1, gb);
    return {_mm256_unpacklo_epi64(ar0, ar1), _mm256_unpackhi_epi64(ar0, ar1), _mm256_unpacklo_epi64(gb0, gb1),
            _mm256_unpackhi_epi64(gb0, gb1)};
}

// The source channels scaled by their factors (kq_draw_scale: the factors are at most 256).
struct WideFactors {
    __m256i a, r, g, b;
};

KQ_DRAW_WIDE inline __m256i wide_splat(int32_t factor) { return _mm256_set1_epi16(static_cast<int16_t>(factor)); }

KQ_DRAW_WIDE inline WideChannels wide_scaled(const uint8_t* s, const WideFactors& f)
{
    const WideChannels high = wide_source16<8>(s);
    return {_mm256_mulhi_epu16(high.a, f.a), _mm256_mulhi_epu16(high.r, f.r), _mm256_mulhi_epu16(high.g, f.g),
            _mm256_mulhi_epu16(high.b, f.b)};
}

// Sixteen RGB565 pixels as kq_tbitmapread565 reads them (alpha aside).
KQ_DRAW_WIDE inline WideChannels wide_expand565(__m256i v)
{
    return {_mm256_setzero_si256(), _mm256_and_si256(_mm256_srli_epi16(v, 8), _mm256_set1_epi16(0xF8)),
            _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi16(0xFC)),
            _mm256_and_si256(_mm256_slli_epi16(v, 3), _mm256_set1_epi16(0xF8))};
}

// The packed fields joined: red's sum, whose top five bits are its field; green's sum shifted so
// that bits 5..10 are its field; blue's field alone.
KQ_DRAW_WIDE inline __m256i wide_join565(__m256i red, __m256i green, __m256i blue)
{
    const __m256i r = _mm256_and_si256(red, _mm256_set1_epi16(static_cast<int16_t>(0xF800)));
    return _mm256_or_si256(_mm256_or_si256(r, _mm256_and_si256(green, _mm256_set1_epi16(0x7E0))), blue);
}

// kq_tdrawdest565's packing of channels in 0..255.
KQ_DRAW_WIDE inline __m256i wide_pack565(const WideChannels& c)
{
    const __m256i r = _mm256_slli_epi16(_mm256_and_si256(c.r, _mm256_set1_epi16(0xF8)), 8);
    const __m256i g = _mm256_slli_epi16(_mm256_and_si256(c.g, _mm256_set1_epi16(0xFC)), 3);
    return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_srli_epi16(c.b, 3));
}

// kq_draw_blend of sixteen RGB565 pixels v with colours c by weights w, packed as kq_tdrawdest565
// packs: a channel's sum before the shift holds its packed bits, which a mask or a shift picks.
// Red and blue are read as eight times their 5-bit fields, so the destination's share of their
// sums is the field times eight times the weight it keeps, without unpacking the field.
KQ_DRAW_WIDE inline __m256i wide_blend565(__m256i v, const WideChannels& c, __m256i w)
{
    const __m256i keep8 = _mm256_slli_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), w), 3);
    const auto sum5 = [&](__m256i field, __m256i colour) KQ_DRAW_WIDE {
        return _mm256_add_epi16(_mm256_mullo_epi16(field, keep8), _mm256_mullo_epi16(colour, w));
    };
    const __m256i dg = _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi16(0xFC));
    return wide_join565(sum5(_mm256_srli_epi16(v, 11), c.r), _mm256_srli_epi16(wide_blendsum(dg, c.g, w), 5),
                        _mm256_srli_epi16(sum5(_mm256_and_si256(v, _mm256_set1_epi16(0x1F)), c.b), 11));
}

// The mode's pixels for the sixteen source pixels at s over the sixteen RGB565 pixels at p.
template <uint32_t Mode>
KQ_DRAW_WIDE inline __m256i wide_sixteen(const uint8_t* s, const __m256i* p, const WideFactors& f)
{
    if constexpr (Mode == KQ_DRAW_GOUR) {
        return wide_pack565(wide_scaled(s, f));
    } else if constexpr (Mode == KQ_DRAW_FLATADD) {
        const WideChannels c = wide_source16<0>(s), d = wide_expand565(_mm256_loadu_si256(p));
        return wide_pack565({c.a, wide_min255(_mm256_add_epi16(d.r, c.r)), wide_min255(_mm256_add_epi16(d.g, c.g)),
                             wide_min255(_mm256_add_epi16(d.b, c.b))});
    } else if constexpr (Mode == KQ_DRAW_FLATALPHA) {
        const WideChannels c = wide_source16<0>(s);
        return wide_blend565(_mm256_loadu_si256(p), c, c.a);
    } else {
        static_assert(Mode == KQ_DRAW_GOURALPHA);
        const WideChannels c = wide_scaled(s, f);
        return wide_blend565(_mm256_loadu_si256(p), c, wide_bump(c.a));
    }
}

// Each run compiled whole for its processor, its operations inlined into the loop.
template <uint32_t Mode>
[[gnu::flatten]] KQ_DRAW_WIDE int wide_run565(uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& k)
{
    const WideFactors factors{wide_splat(k.a), wide_splat(k.r), wide_splat(k.g), wide_splat(k.b)};
    // Pointers stepped on their own, and two steps a round, keep the loop's scalar work, which shares
    // the vector ports, small.
    const int whole = count > 0 ? count & ~15 : 0;
    const uint8_t* const end = s + 4 * whole;
#pragma GCC unroll 2
    for (auto* at = reinterpret_cast<__m256i*>(p); s != end; s += 64, ++at)
        _mm256_storeu_si256(at, wide_sixteen<Mode>(s, at, factors));
    return whole;
}

// The blended modes take their 512-bit form, which draws a whole run, where it is used.
template <uint32_t Mode> int blended_run565(uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& k)
{
    if (const int drawn = kq_draw_wideblend565zmm(Mode, p, 0, s, 0, count, 1, k); drawn > 0) return drawn;
    return wide_run565<Mode>(p, s, count, k);
}

} // namespace

int kq_draw_wideblock32(uint32_t mode, uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& factors)
{
    if (!hostcpu_uses(HOSTCPU_AVX2)) return 0;
    switch (mode) {
    case KQ_DRAW_GOUR: return wide_run32<KQ_DRAW_GOUR>(p, s, count, factors);
    case KQ_DRAW_FLATADD: return wide_run32<KQ_DRAW_FLATADD>(p, s, count, factors);
    case KQ_DRAW_FLATALPHA: return blended_run32<KQ_DRAW_FLATALPHA>(p, s, count, factors);
    case KQ_DRAW_GOURALPHA: return blended_run32<KQ_DRAW_GOURALPHA>(p, s, count, factors);
    default: return 0;
    }
}

int kq_draw_wideblockrows(uint32_t mode, int destbytes, uint8_t* p, ptrdiff_t pstride, const uint8_t* s,
                          ptrdiff_t sstride, int count, int rows, const kq_tdrawfactors& factors)
{
    return destbytes == 4   ? kq_draw_wideblend32zmm(mode, p, pstride, s, sstride, count, rows, factors)
           : destbytes == 2 ? kq_draw_wideblend565zmm(mode, p, pstride, s, sstride, count, rows, factors)
                            : 0;
}

int kq_draw_wideblock565(uint32_t mode, uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& factors)
{
    if (!hostcpu_uses(HOSTCPU_AVX2)) return 0;
    switch (mode) {
    case KQ_DRAW_GOUR: return wide_run565<KQ_DRAW_GOUR>(p, s, count, factors);
    case KQ_DRAW_FLATADD: return wide_run565<KQ_DRAW_FLATADD>(p, s, count, factors);
    case KQ_DRAW_FLATALPHA: return blended_run565<KQ_DRAW_FLATALPHA>(p, s, count, factors);
    case KQ_DRAW_GOURALPHA: return blended_run565<KQ_DRAW_GOURALPHA>(p, s, count, factors);
    default: return 0;
    }
}

#endif
