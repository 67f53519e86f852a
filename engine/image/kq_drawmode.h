// Draw modes: the arithmetic that combines a colour, or a pixel of a source picture, with the pixel
// already in a picture or on the 2D screen. A drawing routine picks the mode, the destination's
// depth and the source's depth once per call and runs the span loops below instantiated for them:
// no pixel loop tests the mode. Blits into destinations of 16, 24 and 32 bits draw eight pixels at
// a time in vector lanes (kq_drawlanes.h), with the same results as one at a time.
//
// The ten modes, with the names the picture tools show (s the colour, d the pixel drawn over):
//   0 flat        s                      1 gour        s scaled by the factors
//   2 flatadd     d + s, at most 255     3 gouradd     d + scaled s, at most 255
//   4 flatsub     d - s, at least 0      5 goursub     d - scaled s, at least 0
//   6 flatbinary  flat where s's alpha is at least 128, else nothing
//   7 gourbinary  gour where s's alpha is at least 128, else nothing
//   8 flatalpha   d + (w * (s - d)) >> 8 with the blend weight w
//   9 gouralpha   d + (w * (scaled s - d)) >> 8
// A factor f scales a channel c to (c * f) >> 8, an arithmetic shift. The four factors come in the
// order alpha, red, green, blue and are adjusted once on entry: negative ones become 0, 193..255
// gain one and larger ones become 256, so that 255 leaves a channel unchanged. How modes 8 and 9
// weigh the colour and which alpha they leave differs between routines: a rule says it.
//
// All channel arithmetic of one pixel is signed 32-bit; a colour outside 0..255 (lines and boxes use
// theirs as given) goes through it as it is and the writers keep the low bits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/image/kq_bitmap_internal.h"
#include "engine/image/kq_drawlanes.h"

constexpr uint32_t KQ_DRAW_FLAT = 0;
constexpr uint32_t KQ_DRAW_GOUR = 1;
constexpr uint32_t KQ_DRAW_FLATADD = 2;
constexpr uint32_t KQ_DRAW_GOURADD = 3;
constexpr uint32_t KQ_DRAW_FLATSUB = 4;
constexpr uint32_t KQ_DRAW_GOURSUB = 5;
constexpr uint32_t KQ_DRAW_FLATBINARY = 6;
constexpr uint32_t KQ_DRAW_GOURBINARY = 7;
constexpr uint32_t KQ_DRAW_FLATALPHA = 8;
constexpr uint32_t KQ_DRAW_GOURALPHA = 9;
constexpr uint32_t KQ_DRAW_NBMODE = 10;

// Alpha below this fails the test of the binary modes.
constexpr int32_t KQ_DRAW_BINARYALPHA = 128;

inline kq_tdrawcolour kq_draw_clampcolour(int a, int r, int g, int b)
{
    return {std::clamp(a, 0, 255), std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
}

// Channel factors, adjusted.
struct kq_tdrawfactors {
    int32_t a, r, g, b;
};

inline int32_t kq_draw_adjustfactor(int32_t f)
{
    if (f < 0) return 0;
    if (f <= 192) return f;
    return f >= 255 ? 256 : f + 1;
}

inline kq_tdrawfactors kq_draw_adjustfactors(int fa, int fr, int fg, int fb)
{
    return {kq_draw_adjustfactor(fa), kq_draw_adjustfactor(fr), kq_draw_adjustfactor(fg), kq_draw_adjustfactor(fb)};
}

// What a mode does with the channels.
enum class kq_tdrawop { copy, add, sub, blend };

template <uint32_t Mode> struct kq_tdrawmodetraits {
    static_assert(Mode < KQ_DRAW_NBMODE);
    static constexpr bool binary = Mode == KQ_DRAW_FLATBINARY || Mode == KQ_DRAW_GOURBINARY;
    static constexpr kq_tdrawop op = Mode <= KQ_DRAW_GOUR || binary ? kq_tdrawop::copy
                                     : Mode <= KQ_DRAW_GOURADD      ? kq_tdrawop::add
                                     : Mode <= KQ_DRAW_GOURSUB      ? kq_tdrawop::sub
                                                                    : kq_tdrawop::blend;
    // The gour modes scale the colour by the factors.
    static constexpr bool scaled = (Mode & 1) != 0;
};

// Rules of modes 8 and 9, on either kind of lane: weight<Mode, SourceAlpha>(source alpha, alpha
// factor) gives the blend weight (SourceAlpha is false for a source picture without alpha, which
// reads as 255); alpha<Mode, Indexed>(weight, source alpha, destination alpha) the alpha left,
// Indexed telling an 8-bit destination, which takes it into its palette search; skipclear says
// whether a weight of 0 leaves the pixel alone.
struct kq_tdrawrulebumped {
    static constexpr bool skipclear = false;
    template <uint32_t Mode, bool SourceAlpha, class T> static T weight(T sa, T fa)
    {
        return kq_draw_bump(kq_draw_scale(sa, fa));
    }
};

// A single pixel: mode 8 leaves the weight as alpha, mode 9 adds it to the pixel's.
struct kq_tdrawrulepixel : kq_tdrawrulebumped {
    template <uint32_t Mode, bool Indexed, class T> static T alpha(T weight, T, T da)
    {
        if constexpr (Mode == KQ_DRAW_FLATALPHA) return kq_draw_min255(weight);
        return kq_draw_min255(da + weight);
    }
};

// Lines and boxes: the mean of the weight and the pixel's alpha.
struct kq_tdrawrulefill : kq_tdrawrulebumped {
    template <uint32_t Mode, bool Indexed, class T> static T alpha(T weight, T, T da) { return kq_draw_mean(weight, da); }
};

// Block blits: mode 8 weighs by the source alpha alone, factor and bump aside, and leaves the mean
// of both alphas, or the source alpha in an 8-bit destination; mode 9 adds the weight to the alpha.
struct kq_tdrawruleblock {
    static constexpr bool skipclear = false;
    template <uint32_t Mode, bool SourceAlpha, class T> static T weight(T sa, T fa)
    {
        if constexpr (Mode == KQ_DRAW_FLATALPHA) return sa;
        return kq_draw_bump(kq_draw_scale(sa, fa));
    }
    template <uint32_t Mode, bool Indexed, class T> static T alpha(T weight, T sa, T da)
    {
        if constexpr (Mode == KQ_DRAW_FLATALPHA) return Indexed ? sa : kq_draw_mean(sa, da);
        return kq_draw_min255(weight + da);
    }
};

// Zoom blits: the weight adds to the alpha, and a clear weight leaves the pixel as it is.
struct kq_tdrawrulezoom : kq_tdrawrulebumped {
    static constexpr bool skipclear = true;
    template <uint32_t Mode, bool Indexed, class T> static T alpha(T weight, T, T da)
    {
        return kq_draw_min255(weight + da);
    }
};

// The 2D screen, which keeps no alpha: a colour, or a source pixel with an alpha of its own, weighs
// by that alpha and the factor, bumped; a source picture without alpha weighs by the factor alone.
struct kq_tdrawrulescreen {
    static constexpr bool skipclear = false;
    template <uint32_t Mode, bool SourceAlpha, class T> static T weight(T sa, T fa)
    {
        if constexpr (SourceAlpha) return kq_draw_bump(kq_draw_scale(sa, fa));
        return fa;
    }
    template <uint32_t Mode, bool Indexed, class T> static T alpha(T, T, T da) { return da; }
};

// One mode under one rule, with the call's adjusted factors.
template <uint32_t Mode, class Rule, bool SourceAlpha = true> struct kq_tdrawkernel {
    using traits = kq_tdrawmodetraits<Mode>;
    using rule = Rule;
    static constexpr uint32_t mode = Mode;
    static constexpr bool readsdest = traits::op != kq_tdrawop::copy;
    // Some pixels are left as they are: the binary test, or a clear weight where the rule says so.
    static constexpr bool canskip = traits::binary || (traits::op == kq_tdrawop::blend && Rule::skipclear);
    // The result is the source pixel itself.
    static constexpr bool copies = Mode == KQ_DRAW_FLAT || (Mode == KQ_DRAW_FLATBINARY && !SourceAlpha);
    // The result is the sum of the source and destination bytes, each at most 255.
    static constexpr bool addsbytes = Mode == KQ_DRAW_FLATADD;
    // The result is the source scaled by the factors, channel by channel.
    static constexpr bool scalesbytes = Mode == KQ_DRAW_GOUR;

    kq_tdrawfactors factors;

    template <class T> T weight(T sa) const
    {
        return Rule::template weight<Mode, SourceAlpha>(sa, kq_draw_splat<T>(factors.a));
    }

    // The lanes whose pixel stays as it is; only for a kernel that canskip.
    template <class T> auto skips(const kq_tdrawlanes<T>& s) const
    {
        static_assert(canskip);
        if constexpr (traits::binary) return kq_draw_below(s.a, KQ_DRAW_BINARYALPHA);
        else return kq_draw_iszero(weight(s.a));
    }

    // Whether one pixel of s is drawn.
    bool draws(const kq_tdrawcolour& s) const
    {
        if constexpr (canskip) return !skips(s);
        return true;
    }

    // The result of drawing s over d (d is not read by the copying modes).
    template <bool Indexed, class T> kq_tdrawlanes<T> apply(const kq_tdrawlanes<T>& s, const kq_tdrawlanes<T>& d) const
    {
        kq_tdrawlanes<T> c = s;
        if constexpr (traits::scaled)
            c = {kq_draw_scale(s.a, kq_draw_splat<T>(factors.a)), kq_draw_scale(s.r, kq_draw_splat<T>(factors.r)),
                 kq_draw_scale(s.g, kq_draw_splat<T>(factors.g)), kq_draw_scale(s.b, kq_draw_splat<T>(factors.b))};
        if constexpr (traits::op == kq_tdrawop::copy) {
            return c;
        } else if constexpr (traits::op == kq_tdrawop::add) {
            return {kq_draw_add(d.a, c.a), kq_draw_add(d.r, c.r), kq_draw_add(d.g, c.g), kq_draw_add(d.b, c.b)};
        } else if constexpr (traits::op == kq_tdrawop::sub) {
            return {kq_draw_sub(d.a, c.a), kq_draw_sub(d.r, c.r), kq_draw_sub(d.g, c.g), kq_draw_sub(d.b, c.b)};
        } else {
            const T w = weight(s.a);
            return {Rule::template alpha<Mode, Indexed>(w, s.a, d.a), kq_draw_blend(d.r, c.r, w),
                    kq_draw_blend(d.g, c.g, w), kq_draw_blend(d.b, c.b, w)};
        }
    }
};

// Destinations of 16, 24 and 32 bits: read like the picture readers, written from signed channels
// one pixel at a time, or eight pixels of vector lanes at a time. An 8-bit destination goes through
// its palette one pixel at a time (kq_bitmap_draw.h).
template <class Dest> void kq_draw_scatteroctet(const Dest& dest, uint8_t* p, const kq_tdrawoctet& c)
{
    for (int i = 0; i < KQ_DRAW_OCTET; ++i, p += Dest::bytes) dest.write(p, {c.a[i], c.r[i], c.g[i], c.b[i]});
}

struct kq_tdrawdest565 {
    static constexpr int bytes = 2;
    static constexpr bool indexed = false;
    using reader = kq_tbitmapread565;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(reader{}(p)); }
    // The RGB565 value low byte first; channels outside 0..255 carry into the neighbouring bits.
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte((c.g & 0x1C) * 8 + c.b / 8);
        p[1] = kq_bitmap_byte((c.r & 0xF8) + c.g / 32);
    }
    void writeoctet(uint8_t* p, const kq_tdrawoctet& c) const
    {
        if constexpr (!KQ_DRAW_DIRECTLANES) return kq_draw_scatteroctet(*this, p, c);
        const kq_tdrawvector v = (c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3;
        std::memcpy(p, &v, sizeof v);
    }
};

struct kq_tdrawdest24 {
    static constexpr int bytes = 3;
    static constexpr bool indexed = false;
    using reader = kq_tbitmapread24;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(reader{}(p)); }
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte(c.r);
        p[1] = kq_bitmap_byte(c.g);
        p[2] = kq_bitmap_byte(c.b);
    }
    void writeoctet(uint8_t* p, const kq_tdrawoctet& c) const { kq_draw_scatteroctet(*this, p, c); }
};

struct kq_tdrawdest32 {
    static constexpr int bytes = 4;
    static constexpr bool indexed = false;
    using reader = kq_tbitmapread32;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(reader{}(p)); }
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte(c.a);
        p[1] = kq_bitmap_byte(c.r);
        p[2] = kq_bitmap_byte(c.g);
        p[3] = kq_bitmap_byte(c.b);
    }
    void writeoctet(uint8_t* p, const kq_tdrawoctet& c) const
    {
        if constexpr (!KQ_DRAW_DIRECTLANES) return kq_draw_scatteroctet(*this, p, c);
        const kq_tdrawvector ar = c.a | c.r << 8;
        const kq_tdrawvector gb = c.g | c.b << 8;
        const kq_tdrawvector low = __builtin_shufflevector(ar, gb, 0, 8, 1, 9, 2, 10, 3, 11);
        const kq_tdrawvector high = __builtin_shufflevector(ar, gb, 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(p, &low, sizeof low);
        std::memcpy(p + sizeof low, &high, sizeof high);
    }
};

// Destinations drawn eight pixels at a time.
template <class Dest> constexpr bool kq_draw_vectored = !Dest::indexed;

// Whether pixels of a source reader carry their own alpha (16- and 24-bit ones read 255).
template <class Source>
constexpr bool kq_draw_sourcealpha =
    !std::is_same_v<Source, kq_tbitmapread565> && !std::is_same_v<Source, kq_tbitmapread24>;

// Whether a source's pixels are stored as a destination stores them.
template <class Source, class Dest>
constexpr bool kq_draw_samepixels = !Dest::indexed && std::is_same_v<Source, typename Dest::reader>;

// Calls visit with std::integral_constant<uint32_t, Mode> for modes 0 to 9; false for any other.
template <class Visit> bool kq_draw_withmode(uint32_t mode, Visit&& visit)
{
    return [&]<uint32_t... Mode>(std::integer_sequence<uint32_t, Mode...>) {
        return ((mode == Mode ? (visit(std::integral_constant<uint32_t, Mode>{}), true) : false) || ...);
    }(std::make_integer_sequence<uint32_t, KQ_DRAW_NBMODE>{});
}

// Whether two byte ranges are apart, so that reading all of one before writing the other gives
// what pixel-by-pixel drawing gives (a picture may be drawn onto itself).
inline bool kq_draw_apart(const uint8_t* x, size_t xbytes, const uint8_t* y, size_t ybytes)
{
    const auto xa = reinterpret_cast<uintptr_t>(x);
    const auto ya = reinterpret_cast<uintptr_t>(y);
    return xa + xbytes <= ya || ya + ybytes <= xa;
}

// Combines one pixel with s.
template <class Kernel, class Dest> void kq_draw_point(uint8_t* p, const kq_tdrawcolour& s, const Kernel& k, Dest& dest)
{
    dest.write(p, k.template apply<Dest::indexed>(s, Kernel::readsdest ? dest.read(p) : kq_tdrawcolour{}));
}

// Combines one pixel with a source pixel, unless the kernel skips it.
template <class Kernel, class Dest> void kq_draw_sourcepoint(uint8_t* p, const kq_tdrawcolour& s, const Kernel& k, Dest& dest)
{
    if (k.draws(s)) kq_draw_point(p, s, k, dest);
}

// Combines eight pixels with eight source pixels.
template <class Kernel, class Dest> void kq_draw_octet(uint8_t* p, const kq_tdrawoctet& s, const Kernel& k, const Dest& dest)
{
    const kq_tdrawoctet d =
        Kernel::readsdest || Kernel::canskip ? kq_draw_readoctet(typename Dest::reader{}, p) : kq_tdrawoctet{};
    kq_tdrawoctet result = k.template apply<false>(s, d);
    if constexpr (Kernel::canskip) result = kq_draw_select(k.skips(s), d, result);
    dest.writeoctet(p, result);
}

// Whether every channel of a colour lies in 0..255, so that it fits the vector lanes.
inline bool kq_draw_inlanes(const kq_tdrawcolour& c)
{
    return (static_cast<uint32_t>(c.a) | static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) |
            static_cast<uint32_t>(c.b)) <= 255;
}

// Combines a run of count pixels with one colour that passed the kernel's test: eight at a time
// where the destination and the colour allow; the copying modes pack the pixel once and repeat its
// bytes.
template <class Kernel, class Dest>
[[gnu::flatten]] void kq_draw_colourspan(uint8_t* p, int count, const kq_tdrawcolour& s, const Kernel& k, Dest& dest)
{
    if constexpr (Kernel::readsdest) {
        int i = 0;
        if constexpr (kq_draw_vectored<Dest>) {
            if (kq_draw_inlanes(s)) {
                const kq_tdrawoctet octet = {kq_draw_splat<kq_tdrawvector>(s.a), kq_draw_splat<kq_tdrawvector>(s.r),
                                             kq_draw_splat<kq_tdrawvector>(s.g), kq_draw_splat<kq_tdrawvector>(s.b)};
                for (; i + KQ_DRAW_OCTET <= count; i += KQ_DRAW_OCTET) kq_draw_octet(p + i * Dest::bytes, octet, k, dest);
            }
        }
        for (; i < count; ++i) kq_draw_point(p + i * Dest::bytes, s, k, dest);
    } else {
        uint8_t pixel[Dest::bytes];
        kq_draw_point(pixel, s, k, dest);
        if constexpr (Dest::bytes == 1)
            std::memset(p, pixel[0], static_cast<size_t>(count));
        else
            for (int i = 0; i < count; ++i, p += Dest::bytes) std::memcpy(p, pixel, Dest::bytes);
    }
}

// Block blits of 32-bit sources in 256-bit registers, on x86-64 where the processor's AVX2 paths
// are used (platform/hostcpu.h), in modes gour, flatadd, flatalpha and gouralpha into 32-bit and
// RGB565 pictures, with the pixels the lanes below give under the block rule. A wide block call
// draws the first pixels of a run whose source and destination lie apart and says how many (0 when
// the path is not used or the mode is not one of its own).
// The 512-bit forms of flatalpha and gouralpha, called by the wide path where the AVX-512 paths are
// used (gouralpha into 32-bit pictures also needs VBMI and VBMI2), over rows runs of count pixels,
// the runs pstride and sstride bytes apart (a single run needs none), each run whole. Each says how
// many pixels of a run it drew (0 where its path is not used or for any other mode).
int kq_draw_wideblend565zmm(uint32_t mode, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                            int rows, const kq_tdrawfactors& factors);
int kq_draw_wideblend32zmm(uint32_t mode, uint8_t* p, ptrdiff_t pstride, const uint8_t* s, ptrdiff_t sstride, int count,
                           int rows, const kq_tdrawfactors& factors);
int kq_draw_wideblock32(uint32_t mode, uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& factors);
int kq_draw_wideblock565(uint32_t mode, uint8_t* p, const uint8_t* s, int count, const kq_tdrawfactors& factors);
// The wide path over a whole block into a picture of destbytes bytes a pixel (4 or 2), whose source
// and destination lie apart: the 512-bit blended forms where they are used, which set their constants
// once a block instead of once a row. Says how many pixels of each row it drew (0 where it drew none).
int kq_draw_wideblockrows(uint32_t mode, int destbytes, uint8_t* p, ptrdiff_t pstride, const uint8_t* s,
                          ptrdiff_t sstride, int count, int rows, const kq_tdrawfactors& factors);

// Byte shuffles of a register of Bytes bytes of 32-bit pixels that gather, in each 128-bit part,
// the channels of its four pixels in 16-bit lanes: A then R (ar), G then B (gb). Shift 8 puts each
// channel in its lane's high byte, ready to be scaled by the high half of a multiply.
template <int Shift, int Bytes> struct kq_tdrawchannelbytes {
    alignas(Bytes) int8_t ar[Bytes], gb[Bytes];
    constexpr kq_tdrawchannelbytes() : ar{}, gb{}
    {
        for (int i = 0; i < Bytes; ++i) {
            const int lane = (i % 16) / 2, pixel = lane % 4, channel = lane / 4;
            const bool used = i % 2 == (Shift == 8 ? 1 : 0);
            ar[i] = static_cast<int8_t>(used ? 4 * pixel + channel : -1);
            gb[i] = static_cast<int8_t>(used ? 4 * pixel + channel + 2 : -1);
        }
    }
};

template <int Shift, int Bytes> constexpr kq_tdrawchannelbytes<Shift, Bytes> kq_drawchannelbytes{};

// The wide paths are x86-64's alone.
#if defined(__x86_64__)
constexpr bool KQ_DRAW_WIDEPATHS = true;
#else
constexpr bool KQ_DRAW_WIDEPATHS = false;
#endif

template <class Kernel, class Source, class Dest>
constexpr bool kq_draw_widens = KQ_DRAW_WIDEPATHS && KQ_DRAW_DIRECTLANES && std::is_same_v<typename Kernel::rule, kq_tdrawruleblock> &&
                                std::is_same_v<Source, kq_tbitmapread32> &&
                                (std::is_same_v<Dest, kq_tdrawdest32> || std::is_same_v<Dest, kq_tdrawdest565>);

// Combines a run of count pixels with as many source pixels read one for one from s: the 256-bit
// path first where it applies, then eight at a time where the destination allows, and a copy, a byte-wise sum or byte-wise scaling of the bytes
// where the mode copies, adds or scales pixels stored alike, a byte a channel; 32-bit pixels copied
// into RGB565 are packed from their words.
template <class Kernel, class Source, class Dest>
[[gnu::flatten]] void kq_draw_sourcespan(uint8_t* p, const uint8_t* s, int count, const Kernel& k, const Source& read,
                                         Dest& dest)
{
    const size_t pbytes = static_cast<size_t>(count) * Dest::bytes;
    const size_t sbytes = static_cast<size_t>(count) * Source::bytes;
    int i = 0;
    if (kq_draw_apart(p, pbytes, s, sbytes)) {
        if constexpr (Kernel::copies && kq_draw_samepixels<Source, Dest>) {
            std::memcpy(p, s, pbytes);
            return;
        }
        if constexpr (kq_draw_widens<Kernel, Source, Dest>) {
            if constexpr (std::is_same_v<Dest, kq_tdrawdest32>) i = kq_draw_wideblock32(Kernel::mode, p, s, count, k.factors);
            else i = kq_draw_wideblock565(Kernel::mode, p, s, count, k.factors);
        }
        const size_t done = static_cast<size_t>(i) * Dest::bytes;
        if constexpr (Kernel::addsbytes && kq_draw_samepixels<Source, Dest> && Dest::bytes >= 3) {
            kq_draw_addbytes(p + done, s + done, pbytes - done);
            return;
        }
        if constexpr (Kernel::scalesbytes && kq_draw_samepixels<Source, Dest> && Dest::bytes == 4) {
            const int32_t factors[4] = {k.factors.a, k.factors.r, k.factors.g, k.factors.b};
            kq_draw_scalebytes(p + done, s + done, pbytes - done, factors);
            return;
        }
        if constexpr (Kernel::copies && std::is_same_v<Source, kq_tbitmapread32> && std::is_same_v<Dest, kq_tdrawdest565>) {
            kq_draw_pack565(p, s, count);
            return;
        }
        if constexpr (kq_draw_vectored<Dest>)
            for (; i + KQ_DRAW_OCTET <= count; i += KQ_DRAW_OCTET)
                kq_draw_octet(p + i * Dest::bytes, kq_draw_readoctet(read, s + i * Source::bytes), k, dest);
    }
    for (; i < count; ++i) kq_draw_sourcepoint(p + i * Dest::bytes, kq_draw_colourof(read(s + i * Source::bytes)), k, dest);
}

// Combines a run of count pixels with source pixels of a row picked in 20.12 fixed point: pixel i
// takes source column (u + i * step) >> 12.
template <class Kernel, class Source, class Dest>
[[gnu::flatten]] void kq_draw_zoomspan(uint8_t* p, const uint8_t* row, int64_t u, int64_t step, int count,
                                       const Kernel& k, const Source& read, Dest& dest)
{
    const auto column = [&](int i) { return row + ((u + i * step) >> 12) * Source::bytes; };
    const uint8_t* first = column(0);
    int i = 0;
    if (count > 0 && kq_draw_apart(p, static_cast<size_t>(count) * Dest::bytes, first,
                                   static_cast<size_t>(column(count - 1) - first) + Source::bytes)) {
        if constexpr (kq_draw_vectored<Dest>)
            for (; i + KQ_DRAW_OCTET <= count; i += KQ_DRAW_OCTET)
                kq_draw_octet(p + i * Dest::bytes, kq_draw_gatheroctet(read, row, u + i * step, step), k, dest);
    }
    for (; i < count; ++i) kq_draw_sourcepoint(p + i * Dest::bytes, kq_draw_colourof(read(column(i))), k, dest);
}
