// Lanes of the draw-mode arithmetic. The same mode code runs on two kinds of lane:
//   int32_t         one pixel, any channel values: lines and boxes take their colour as given;
//   kq_tdrawvector  eight pixels in 16-bit vector lanes, channels in 0..255: blits, which read
//                   pixels, and whose products then stay below 65536.
// Each operation gives the same result on both kinds wherever both apply. The vector lanes use the
// compiler's generic vector extension (GCC and Clang), so they build for any target.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/image/kq_bitmap_internal.h"

typedef uint16_t kq_tdrawvector __attribute__((vector_size(16)));
// The same lanes compared as signed: every value compared stays below 32768, and signed 16-bit
// comparisons are the ones vector units have.
typedef int16_t kq_tdrawsigned __attribute__((vector_size(16)));
constexpr int KQ_DRAW_OCTET = 8;

// Whether pixel bytes may be moved into vector lanes directly: the lanes read memory little-endian.
constexpr bool KQ_DRAW_DIRECTLANES = std::endian::native == std::endian::little;

// The four channels of one pixel (kq_tdrawcolour) or of eight (kq_tdrawoctet).
template <class T> struct kq_tdrawlanes {
    T a, r, g, b;
};
using kq_tdrawcolour = kq_tdrawlanes<int32_t>;
using kq_tdrawoctet = kq_tdrawlanes<kq_tdrawvector>;

inline bool operator==(const kq_tdrawcolour& x, const kq_tdrawcolour& y)
{
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}

inline kq_tdrawcolour kq_draw_colourof(kq_tbitmapargb c) { return {c.a, c.r, c.g, c.b}; }

template <class T> T kq_draw_splat(int32_t value);
template <> inline int32_t kq_draw_splat<int32_t>(int32_t value) { return value; }
template <> inline kq_tdrawvector kq_draw_splat<kq_tdrawvector>(int32_t value)
{
    return kq_tdrawvector{} + static_cast<uint16_t>(value);
}

// Lane comparisons and extremes, on values that stay below 32768.
inline kq_tdrawsigned kq_draw_signed(kq_tdrawvector x) { return reinterpret_cast<kq_tdrawsigned>(x); }
inline kq_tdrawvector kq_draw_unsigned(kq_tdrawsigned x) { return reinterpret_cast<kq_tdrawvector>(x); }
// Lanes where x > y, as a mask of all ones.
inline kq_tdrawvector kq_draw_greater(kq_tdrawvector x, kq_tdrawvector y)
{
    return kq_draw_unsigned(kq_draw_signed(x) > kq_draw_signed(y));
}
inline kq_tdrawvector kq_draw_min(kq_tdrawsigned x, kq_tdrawsigned y) { return kq_draw_unsigned(x < y ? x : y); }
inline kq_tdrawvector kq_draw_max(kq_tdrawsigned x, kq_tdrawsigned y) { return kq_draw_unsigned(x > y ? x : y); }

// A channel scaled by a factor: (c * f) >> 8, an arithmetic shift.
inline int32_t kq_draw_scale(int32_t c, int32_t f) { return (c * f) >> 8; }
inline kq_tdrawvector kq_draw_scale(kq_tdrawvector c, kq_tdrawvector f) { return (c * f) >> 8; }

// A blend weight above 192 gains one, so that a full alpha at a full factor gives 256 and replaces
// the colour exactly.
inline int32_t kq_draw_bump(int32_t weight) { return weight > 192 ? weight + 1 : weight; }
inline kq_tdrawvector kq_draw_bump(kq_tdrawvector weight)
{
    return weight - kq_draw_greater(weight, kq_draw_splat<kq_tdrawvector>(192));
}

inline int32_t kq_draw_min255(int32_t x) { return std::min(x, 255); }
inline kq_tdrawvector kq_draw_min255(kq_tdrawvector x)
{
    return kq_draw_min(kq_draw_signed(x), kq_draw_signed(kq_draw_splat<kq_tdrawvector>(255)));
}

// d + c at most 255, d - c at least 0.
inline int32_t kq_draw_add(int32_t d, int32_t c) { return std::min(d + c, 255); }
inline kq_tdrawvector kq_draw_add(kq_tdrawvector d, kq_tdrawvector c) { return kq_draw_min255(d + c); }
inline int32_t kq_draw_sub(int32_t d, int32_t c) { return std::max(d - c, 0); }
inline kq_tdrawvector kq_draw_sub(kq_tdrawvector d, kq_tdrawvector c)
{
    return kq_draw_max(kq_draw_signed(d - c), kq_tdrawsigned{});
}

// d moved towards c by weight / 256: d + ((weight * (c - d)) >> 8). With every value in range the
// same is (d * (256 - weight) + c * weight) >> 8, whose terms stay positive and below 65536.
inline int32_t kq_draw_blend(int32_t d, int32_t c, int32_t weight) { return d + ((weight * (c - d)) >> 8); }
inline kq_tdrawvector kq_draw_blend(kq_tdrawvector d, kq_tdrawvector c, kq_tdrawvector weight)
{
    return (d * (static_cast<uint16_t>(256) - weight) + c * weight) >> 8;
}

template <class T> T kq_draw_mean(T x, T y) { return (x + y) >> 1; }

// kq_draw_add on every byte of n at p with the byte at s, 32 bytes at a time: min(d, 255 - c) + c
// never wraps and is 255 wherever d + c would pass it.
inline void kq_draw_addbytes(uint8_t* p, const uint8_t* s, size_t n)
{
    typedef uint8_t bytes32 __attribute__((vector_size(32)));
    size_t i = 0;
    for (; i + sizeof(bytes32) <= n; i += sizeof(bytes32)) {
        bytes32 d, c;
        std::memcpy(&d, p + i, sizeof d);
        std::memcpy(&c, s + i, sizeof c);
        const bytes32 room = ~c;
        const bytes32 sum = (d < room ? d : room) + c;
        std::memcpy(p + i, &sum, sizeof sum);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(kq_draw_add(p[i], s[i]));
}

// kq_draw_scale on every byte of n at s by the factor (0..256) of its place in a pixel of four
// bytes, into p; sixteen bytes at a time, whose products stay below 65536.
inline void kq_draw_scalebytes(uint8_t* p, const uint8_t* s, size_t n, const int32_t (&factors)[4])
{
    typedef uint8_t bytes16 __attribute__((vector_size(16)));
    typedef uint16_t words16 __attribute__((vector_size(32)));
    words16 f;
    for (int i = 0; i < 16; ++i) f[i] = static_cast<uint16_t>(factors[i & 3]);
    size_t i = 0;
    for (; i + sizeof(bytes16) <= n; i += sizeof(bytes16)) {
        bytes16 c;
        std::memcpy(&c, s + i, sizeof c);
        const bytes16 scaled = __builtin_convertvector((__builtin_convertvector(c, words16) * f) >> 8, bytes16);
        std::memcpy(p + i, &scaled, sizeof scaled);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(kq_draw_scale(s[i], factors[i & 3]));
}

// count 32-bit pixels (A, R, G, B bytes) at s as RGB565 at p, eight at a time: read as a
// little-endian word, red's top five bits already lie at 11..15, green's six at 18..23 and blue's
// five at 27..31.
inline void kq_draw_pack565(uint8_t* p, const uint8_t* s, int count)
{
    typedef uint32_t words8 __attribute__((vector_size(32)));
    int i = 0;
    if constexpr (KQ_DRAW_DIRECTLANES) {
        for (; i + KQ_DRAW_OCTET <= count; i += KQ_DRAW_OCTET) {
            words8 x;
            std::memcpy(&x, s + 4 * i, sizeof x);
            const kq_tdrawvector v = __builtin_convertvector((x & 0xF800) | ((x >> 13) & 0x07E0) | (x >> 27), kq_tdrawvector);
            std::memcpy(p + 2 * i, &v, sizeof v);
        }
    }
    for (; i < count; ++i) {
        const uint8_t* c = s + 4 * i;
        const int v = (c[1] & 0xF8) << 8 | (c[2] & 0xFC) << 3 | c[3] >> 3;
        p[2 * i] = static_cast<uint8_t>(v);
        p[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
}

// Lanes below a value, and lanes at 0: a bool for one pixel, a lane mask for eight.
inline bool kq_draw_below(int32_t x, int32_t value) { return x < value; }
inline kq_tdrawvector kq_draw_below(kq_tdrawvector x, int32_t value)
{
    return kq_draw_greater(kq_draw_splat<kq_tdrawvector>(value), x);
}
inline bool kq_draw_iszero(int32_t x) { return x == 0; }
inline kq_tdrawvector kq_draw_iszero(kq_tdrawvector x) { return reinterpret_cast<kq_tdrawvector>(x == 0); }

// The lanes of `chosen` where the mask is set, of `other` elsewhere.
inline kq_tdrawoctet kq_draw_select(kq_tdrawvector mask, const kq_tdrawoctet& chosen, const kq_tdrawoctet& other)
{
    const auto pick = [&](kq_tdrawvector x, kq_tdrawvector y) { return (mask & x) | (~mask & y); };
    return {pick(chosen.a, other.a), pick(chosen.r, other.r), pick(chosen.g, other.g), pick(chosen.b, other.b)};
}

// Eight pixels read one by one: pixel i at byte (u + i * step) >> 12 times the pixel size, 20.12
// fixed point (step 4096 reads consecutive pixels).
template <class Source> kq_tdrawoctet kq_draw_gatheroctet(const Source& read, const uint8_t* row, int64_t u, int64_t step)
{
    kq_tdrawoctet octet;
    for (int i = 0; i < KQ_DRAW_OCTET; ++i, u += step) {
        const kq_tbitmapargb c = read(row + (u >> 12) * Source::bytes);
        octet.a[i] = c.a;
        octet.r[i] = c.r;
        octet.g[i] = c.g;
        octet.b[i] = c.b;
    }
    return octet;
}

// Eight consecutive pixels; 32-bit and RGB565 pixels move into the lanes whole.
template <class Source> kq_tdrawoctet kq_draw_readoctet(const Source& read, const uint8_t* p)
{
    return kq_draw_gatheroctet(read, p, 0, 4096);
}

template <> inline kq_tdrawoctet kq_draw_readoctet(const kq_tbitmapread32& read, const uint8_t* p)
{
    if constexpr (!KQ_DRAW_DIRECTLANES) return kq_draw_gatheroctet(read, p, 0, 4096);
    // Each pixel is two lanes: A | R << 8, then G | B << 8.
    kq_tdrawvector low, high;
    std::memcpy(&low, p, sizeof low);
    std::memcpy(&high, p + sizeof low, sizeof high);
    const kq_tdrawvector ar = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
    const kq_tdrawvector gb = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
    return {ar & 0xFF, ar >> 8, gb & 0xFF, gb >> 8};
}

template <> inline kq_tdrawoctet kq_draw_readoctet(const kq_tbitmapread565& read, const uint8_t* p)
{
    if constexpr (!KQ_DRAW_DIRECTLANES) return kq_draw_gatheroctet(read, p, 0, 4096);
    kq_tdrawvector v;
    std::memcpy(&v, p, sizeof v);
    return {kq_draw_splat<kq_tdrawvector>(255), (v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xF8};
}
