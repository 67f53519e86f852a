// Draw modes: the arithmetic that combines a colour, or a pixel of a source picture, with the pixel
// already in a picture or on the 2D screen. A drawing routine picks the mode, the destination's
// depth and the source's depth once per call and runs the span loops below instantiated for them:
// no pixel loop tests the mode.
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
// All channel arithmetic is signed 32-bit; a colour outside 0..255 (lines and boxes use theirs as
// given) goes through it as it is and the writers keep the low bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/image/kq_bitmap_internal.h"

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

// A colour or a pixel as signed channels.
struct kq_tdrawcolour {
    int32_t a, r, g, b;
};

inline bool operator==(const kq_tdrawcolour& x, const kq_tdrawcolour& y)
{
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}

inline kq_tdrawcolour kq_draw_colourof(kq_tbitmapargb c) { return {c.a, c.r, c.g, c.b}; }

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

inline int32_t kq_draw_scale(int32_t c, int32_t f) { return (c * f) >> 8; }

// A blend weight above 192 gains one, so that a full alpha at a full factor gives 256 and replaces
// the colour exactly.
inline int32_t kq_draw_bump(int32_t weight) { return weight > 192 ? weight + 1 : weight; }

inline int32_t kq_draw_blend(int32_t d, int32_t s, int32_t weight) { return d + ((weight * (s - d)) >> 8); }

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

// Rules of modes 8 and 9: weight<Mode, SourceAlpha>(source alpha, alpha factor) gives the blend
// weight (SourceAlpha is false for a source picture without alpha, which reads as 255);
// alpha<Mode, Indexed>(weight, source alpha, destination alpha) the alpha left, Indexed telling an
// 8-bit destination, which takes it into its palette search; skipclear says whether a weight of 0
// leaves the pixel alone.
struct kq_tdrawrulebumped {
    static constexpr bool skipclear = false;
    template <uint32_t Mode, bool SourceAlpha> static int32_t weight(int32_t sa, int32_t fa)
    {
        return kq_draw_bump(kq_draw_scale(sa, fa));
    }
};

// A single pixel: mode 8 leaves the weight as alpha, mode 9 adds it to the pixel's.
struct kq_tdrawrulepixel : kq_tdrawrulebumped {
    template <uint32_t Mode, bool Indexed> static int32_t alpha(int32_t weight, int32_t, int32_t da)
    {
        return std::min(Mode == KQ_DRAW_FLATALPHA ? weight : da + weight, 255);
    }
};

// Lines and boxes: the mean of the weight and the pixel's alpha.
struct kq_tdrawrulefill : kq_tdrawrulebumped {
    template <uint32_t Mode, bool Indexed> static int32_t alpha(int32_t weight, int32_t, int32_t da)
    {
        return (weight + da) >> 1;
    }
};

// Block blits: mode 8 weighs by the source alpha alone, factor and bump aside, and leaves the mean
// of both alphas, or the source alpha in an 8-bit destination; mode 9 adds the weight to the alpha.
struct kq_tdrawruleblock {
    static constexpr bool skipclear = false;
    template <uint32_t Mode, bool SourceAlpha> static int32_t weight(int32_t sa, int32_t fa)
    {
        return Mode == KQ_DRAW_FLATALPHA ? sa : kq_draw_bump(kq_draw_scale(sa, fa));
    }
    template <uint32_t Mode, bool Indexed> static int32_t alpha(int32_t weight, int32_t sa, int32_t da)
    {
        if constexpr (Mode == KQ_DRAW_FLATALPHA) return Indexed ? sa : (sa + da) >> 1;
        return std::min(weight + da, 255);
    }
};

// Zoom blits: the weight adds to the alpha, and a clear weight leaves the pixel as it is.
struct kq_tdrawrulezoom : kq_tdrawrulebumped {
    static constexpr bool skipclear = true;
    template <uint32_t Mode, bool Indexed> static int32_t alpha(int32_t weight, int32_t, int32_t da)
    {
        return std::min(weight + da, 255);
    }
};

// One mode under one rule, with the call's adjusted factors.
template <uint32_t Mode, class Rule, bool SourceAlpha = true> struct kq_tdrawkernel {
    using traits = kq_tdrawmodetraits<Mode>;
    static constexpr bool readsdest = traits::op != kq_tdrawop::copy;

    kq_tdrawfactors factors;

    int32_t weight(int32_t sa) const { return Rule::template weight<Mode, SourceAlpha>(sa, factors.a); }

    // Whether the pixel under s stays as it is.
    bool skips(const kq_tdrawcolour& s) const
    {
        if constexpr (traits::binary) return s.a < KQ_DRAW_BINARYALPHA;
        if constexpr (traits::op == kq_tdrawop::blend && Rule::skipclear) return weight(s.a) == 0;
        return false;
    }

    // The result of drawing s over d (d is not read by the copying modes).
    template <bool Indexed> kq_tdrawcolour apply(const kq_tdrawcolour& s, const kq_tdrawcolour& d) const
    {
        kq_tdrawcolour c = s;
        if constexpr (traits::scaled)
            c = {kq_draw_scale(s.a, factors.a), kq_draw_scale(s.r, factors.r), kq_draw_scale(s.g, factors.g),
                 kq_draw_scale(s.b, factors.b)};
        if constexpr (traits::op == kq_tdrawop::copy) {
            return c;
        } else if constexpr (traits::op == kq_tdrawop::add) {
            return {std::min(d.a + c.a, 255), std::min(d.r + c.r, 255), std::min(d.g + c.g, 255),
                    std::min(d.b + c.b, 255)};
        } else if constexpr (traits::op == kq_tdrawop::sub) {
            return {std::max(d.a - c.a, 0), std::max(d.r - c.r, 0), std::max(d.g - c.g, 0), std::max(d.b - c.b, 0)};
        } else {
            const int32_t w = weight(s.a);
            return {Rule::template alpha<Mode, Indexed>(w, s.a, d.a), kq_draw_blend(d.r, c.r, w),
                    kq_draw_blend(d.g, c.g, w), kq_draw_blend(d.b, c.b, w)};
        }
    }
};

// Destinations of 16, 24 and 32 bits: read like the picture readers, written from signed channels.
// An 8-bit destination goes through its palette (kq_bitmap_draw.h).
struct kq_tdrawdest565 {
    static constexpr int bytes = 2;
    static constexpr bool indexed = false;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(kq_tbitmapread565{}(p)); }
    // The RGB565 value low byte first; channels outside 0..255 carry into the neighbouring bits.
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte((c.g & 0x1C) * 8 + c.b / 8);
        p[1] = kq_bitmap_byte((c.r & 0xF8) + c.g / 32);
    }
};

struct kq_tdrawdest24 {
    static constexpr int bytes = 3;
    static constexpr bool indexed = false;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(kq_tbitmapread24{}(p)); }
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte(c.r);
        p[1] = kq_bitmap_byte(c.g);
        p[2] = kq_bitmap_byte(c.b);
    }
};

struct kq_tdrawdest32 {
    static constexpr int bytes = 4;
    static constexpr bool indexed = false;
    kq_tdrawcolour read(const uint8_t* p) const { return kq_draw_colourof(kq_tbitmapread32{}(p)); }
    void write(uint8_t* p, const kq_tdrawcolour& c) const
    {
        p[0] = kq_bitmap_byte(c.a);
        p[1] = kq_bitmap_byte(c.r);
        p[2] = kq_bitmap_byte(c.g);
        p[3] = kq_bitmap_byte(c.b);
    }
};

// Whether pixels of a source reader carry their own alpha (16- and 24-bit ones read 255).
template <class Source>
constexpr bool kq_draw_sourcealpha =
    !std::is_same_v<Source, kq_tbitmapread565> && !std::is_same_v<Source, kq_tbitmapread24>;

// Calls visit with std::integral_constant<uint32_t, Mode> for modes 0 to 9; false for any other.
template <class Visit> bool kq_draw_withmode(uint32_t mode, Visit&& visit)
{
    return [&]<uint32_t... Mode>(std::integer_sequence<uint32_t, Mode...>) {
        return ((mode == Mode ? (visit(std::integral_constant<uint32_t, Mode>{}), true) : false) || ...);
    }(std::make_integer_sequence<uint32_t, KQ_DRAW_NBMODE>{});
}

// Combines one pixel with s.
template <class Kernel, class Dest> void kq_draw_point(uint8_t* p, const kq_tdrawcolour& s, const Kernel& k, Dest& dest)
{
    dest.write(p, k.template apply<Dest::indexed>(s, Kernel::readsdest ? dest.read(p) : kq_tdrawcolour{}));
}

// Combines a run of count pixels with one colour whose skip test has passed; the copying modes pack
// the pixel once and repeat its bytes.
template <class Kernel, class Dest>
[[gnu::flatten]] void kq_draw_colourspan(uint8_t* p, int count, const kq_tdrawcolour& s, const Kernel& k, Dest& dest)
{
    if constexpr (Kernel::readsdest) {
        for (int i = 0; i < count; ++i, p += Dest::bytes) kq_draw_point(p, s, k, dest);
    } else {
        uint8_t pixel[Dest::bytes];
        kq_draw_point(pixel, s, k, dest);
        if constexpr (Dest::bytes == 1)
            std::memset(p, pixel[0], static_cast<size_t>(count));
        else
            for (int i = 0; i < count; ++i, p += Dest::bytes) std::memcpy(p, pixel, Dest::bytes);
    }
}

// Combines a run of count pixels with as many source pixels read one for one from s.
template <class Kernel, class Source, class Dest>
[[gnu::flatten]] void kq_draw_sourcespan(uint8_t* p, const uint8_t* s, int count, const Kernel& k, const Source& read, Dest& dest)
{
    for (int i = 0; i < count; ++i, p += Dest::bytes, s += Source::bytes) {
        const kq_tdrawcolour c = kq_draw_colourof(read(s));
        if (!k.skips(c)) kq_draw_point(p, c, k, dest);
    }
}

// Combines a run of count pixels with source pixels of a row picked in 20.12 fixed point: pixel i
// takes source column (u + i * step) >> 12.
template <class Kernel, class Source, class Dest>
[[gnu::flatten]] void kq_draw_zoomspan(uint8_t* p, const uint8_t* row, int64_t u, int64_t step, int count, const Kernel& k,
                      const Source& read, Dest& dest)
{
    for (int i = 0; i < count; ++i, p += Dest::bytes, u += step) {
        const kq_tdrawcolour c = kq_draw_colourof(read(row + (u >> 12) * Source::bytes));
        if (!k.skips(c)) kq_draw_point(p, c, k, dest);
    }
}
