#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/mtx.h"
#include "platform/os.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_gxframe.h"
#include "tests/support/kq_gxtiles.h"
#include "tests/support/kq_hostcpu.h"

namespace {

constexpr int kSize = 64;

struct Rgba {
    uint8_t r, g, b, a;
};

// A 16-bit texture of big-endian texels in 4 x 4 tiles.
std::vector<uint8_t> texture16(int width, int height, const std::function<uint16_t(int, int)>& texel)
{
    std::vector<uint8_t> buffer(GXGetTexBufferSize(uint16_t(width), uint16_t(height), GX_TF_RGB565, false, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t v = texel(x, y);
            uint8_t* at = &buffer[kq_gxtileoffset(x, y, width, 4, 4, 32, 2)];
            at[0] = uint8_t(v >> 8);
            at[1] = uint8_t(v);
        }
    }
    return buffer;
}

// An RGBA8 texture: 4 x 4 tiles of the (A, R) pairs, then the (G, B) pairs.
std::vector<uint8_t> texturergba8(int width, int height, const std::function<Rgba(int, int)>& texel)
{
    std::vector<uint8_t> buffer(GXGetTexBufferSize(uint16_t(width), uint16_t(height), GX_TF_RGBA8, false, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = texel(x, y);
            const size_t at = kq_gxtileoffset(x, y, width, 4, 4, 64, 2);
            buffer[at] = c.a;
            buffer[at + 1] = c.r;
            buffer[at + 32] = c.g;
            buffer[at + 33] = c.b;
        }
    }
    return buffer;
}

// The bilinear filter of a texture at the point (s, t), as the unit computes it: float weights,
// the products summed from the top-left texel, plus a half, truncated. Each axis wraps by its mode.
Rgba bilinear(const std::function<Rgba(int, int)>& texel, int width, int height, GXTexWrapMode wraps,
              GXTexWrapMode wrapt, float s, float t)
{
    auto wrapped = [&](int i, int size, GXTexWrapMode wrap) {
        return wrap == GX_CLAMP ? std::clamp(i, 0, size - 1) : ((i % size) + size) % size;
    };
    const float u = s * float(width) - 0.5f, v = t * float(height) - 0.5f;
    const float fu = std::floor(u), fv = std::floor(v), ax = u - fu, ay = v - fv;
    const int x0 = wrapped(int(fu), width, wraps), x1 = wrapped(int(fu) + 1, width, wraps);
    const int y0 = wrapped(int(fv), height, wrapt), y1 = wrapped(int(fv) + 1, height, wrapt);
    const Rgba c00 = texel(x0, y0), c10 = texel(x1, y0);
    const Rgba c01 = texel(x0, y1), c11 = texel(x1, y1);
    auto filter = [&](uint8_t Rgba::*channel) {
        return uint8_t(c00.*channel * ((1 - ax) * (1 - ay)) + c10.*channel * (ax * (1 - ay)) +
                       c01.*channel * ((1 - ax) * ay) + c11.*channel * (ax * ay) + 0.5f);
    };
    return Rgba{filter(&Rgba::r), filter(&Rgba::g), filter(&Rgba::b), filter(&Rgba::a)};
}

Rgba bilinear(const std::function<Rgba(int, int)>& texel, int width, int height, GXTexWrapMode wrap, float s, float t)
{
    return bilinear(texel, width, height, wrap, wrap, s, t);
}

// A 64 x 64 frame, orthographic in pixels; the TEV stage modulates the vertex colour by map 0.
class GxTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kq_gxpixelframe(kSize, kSize);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetZMode(false, GX_ALWAYS, false);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    }

    void load(std::vector<uint8_t>& buffer, int width, int height, GXTexFmt format,
              GXTexWrapMode wrap = GX_CLAMP, GXTexFilter filter = GX_NEAR)
    {
        load(buffer, width, height, format, wrap, wrap, filter);
    }

    void load(std::vector<uint8_t>& buffer, int width, int height, GXTexFmt format, GXTexWrapMode wraps,
              GXTexWrapMode wrapt, GXTexFilter filter)
    {
        GXInitTexObj(&texture_, buffer.data(), uint16_t(width), uint16_t(height), format, wraps, wrapt, false);
        GXInitTexObjLOD(&texture_, filter, filter, 0, 0, 0, false, false, GX_ANISO_1);
        GXLoadTexObj(&texture_, GX_TEXMAP0);
    }

    // A rectangle of the frame mapped from (s0, t0) at its top left to (s1, t1) at its bottom right,
    // at depth -z (0 near, 1 far).
    static void quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                     Rgba c = {255, 255, 255, 255}, float z = -0.5f)
    {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(i & 1 ? x1 : x0, i & 2 ? y1 : y0, z);
            GXColor4u8(c.r, c.g, c.b, c.a);
            GXTexCoord2f32(i & 1 ? s1 : s0, i & 2 ? t1 : t0);
        }
        GXEnd();
    }

    static uint32_t pixel(int x, int y)
    {
        uint32_t argb = 0;
        GXPeekARGB(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &argb);
        return argb;
    }

    static uint32_t argb(Rgba c) { return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

    GXTexObj texture_{};
};

// Bilinear filtering on each tier's path: four pixels at a time at the baseline, eight at AVX2.
class GxTextureTier : public GxTextureTest, public ::testing::WithParamInterface<hostcpu_ttier> {};

INSTANTIATE_TEST_SUITE_P(Tiers, GxTextureTier, ::testing::Values(HOSTCPU_TIERBASELINE, HOSTCPU_TIERAVX2), kq_tiername);

TEST(GxTextureSize, BuffersHoldWholeTiles)
{
    struct Case {
        uint16_t width, height;
        uint32_t format, bytes;
    };
    const Case cases[] = {{4, 4, GX_TF_RGB565, 32},   {2, 2, GX_TF_RGB5A3, 32}, {5, 4, GX_TF_RGB565, 64},
                          {16, 16, GX_TF_RGBA8, 1024}, {8, 8, GX_TF_CMPR, 32},   {4, 4, GX_TF_CMPR, 32},
                          {16, 8, GX_TF_CMPR, 64},     {8, 8, 0x1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GXGetTexBufferSize(c.width, c.height, c.format, false, 0), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

// Each format's texels, drawn one to a pixel, widen their channels by repeating their top bits;
// a texture narrower and lower than its tiles leaves their padding unread.
TEST_F(GxTextureTest, FormatsReadTheirTiledTexels)
{
    constexpr int width = 6, height = 5;
    struct Value {
        uint16_t word;
        Rgba expected;
    };
    const Value rgb565[] = {{0xF800, {255, 0, 0, 255}}, {0x07E0, {0, 255, 0, 255}}, {0x001F, {0, 0, 255, 255}},
                            {0x8410, {132, 130, 132, 255}}, {0x0000, {0, 0, 0, 255}}};
    const Value rgb5a3[] = {{0xFC00, {255, 0, 0, 255}}, {0x83FF, {0, 255, 255, 255}}, {0x7F00, {255, 0, 0, 255}},
                            {0x30F8, {0, 255, 136, 109}}, {0x0123, {17, 34, 51, 0}}};
    for (GXTexFmt format : {GX_TF_RGB565, GX_TF_RGB5A3}) {
        const Value* values = format == GX_TF_RGB565 ? rgb565 : rgb5a3;
        auto at = [&](int x, int y) { return values[(x + 2 * y) % 5]; };
        SetUp();
        std::vector<uint8_t> buffer = texture16(width, height, [&](int x, int y) { return at(x, y).word; });
        load(buffer, width, height, format);
        quad(0, 0, width, height, 0, 0, 1, 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixel(x, y), argb(at(x, y).expected)) << format << " " << x << "," << y;
    }
    SetUp();
    auto rgba = [](int x, int y) { return Rgba{uint8_t(40 * x), uint8_t(50 * y), uint8_t(x * y), uint8_t(255 - 9 * x)}; };
    std::vector<uint8_t> buffer = texturergba8(width, height, rgba);
    load(buffer, width, height, GX_TF_RGBA8);
    quad(0, 0, width, height, 0, 0, 1, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(pixel(x, y), argb(rgba(x, y))) << x << "," << y;
}

// A compressed tile is four blocks, top left, top right, bottom left, bottom right; each block's
// colours are big-endian and its indices hold the leftmost texel in the top bits. With the first
// colour above the second the two between lie 3/8 and 5/8 of the way; otherwise the third is the
// mean and the fourth transparent black.
TEST_F(GxTextureTest, CompressedBlocksDecodeAsTheUnitDoes)
{
    std::vector<uint8_t> buffer = {
        0xF8, 0x00, 0x00, 0x1F, 0x1B, 0x00, 0x00, 0x00, // red, blue: indices 0, 1, 2, 3 on the top row
        0x00, 0x1F, 0xFF, 0xFF, 0x1B, 0x00, 0x00, 0x00, // blue, white: three colours and transparent
        0x07, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // green
        0xFF, 0xFF, 0x00, 0x00, 0x55, 0x55, 0x55, 0x55, // black everywhere (index 1)
    };
    load(buffer, 8, 8, GX_TF_CMPR);
    quad(0, 0, 8, 8, 0, 0, 1, 1);
    const uint32_t expected[2][4] = {{0xFFFF0000, 0xFF0000FF, 0xFF9F005F, 0xFF5F009F},
                                     {0xFF0000FF, 0xFFFFFFFF, 0xFF7F7FFF, 0x00000000}};
    for (int block = 0; block < 2; ++block)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(4 * block + x, 0), expected[block][x]) << block << " " << x;
    EXPECT_EQ(pixel(1, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(6, 6), 0xFF000000u);
}

// Bilinear filtering weighs the four texels around a point, their centres at half-texel
// positions; nearest filtering takes the one it falls in. Past the edge, clamping repeats the edge
// texel and repeating wraps to the other side.
TEST_F(GxTextureTest, FilteringAndWrapping)
{
    std::vector<uint8_t> buffer = texturergba8(2, 1, [](int x, int) { return x ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; });
    auto row = [&](GXTexWrapMode wrap, GXTexFilter filter) {
        SetUp();
        load(buffer, 2, 1, GX_TF_RGBA8, wrap, filter);
        quad(0, 0, kSize, 1, 0, 0, 1, 1);
        std::vector<int> values;
        for (int x = 0; x < kSize; ++x) values.push_back(int(pixel(x, 0) & 0xFF));
        return values;
    };
    const std::vector<int> nearest = row(GX_CLAMP, GX_NEAR);
    for (int x = 0; x < kSize; ++x) EXPECT_EQ(nearest[x], x < 32 ? 0 : 255) << x;
    const std::vector<int> clamped = row(GX_CLAMP, GX_LINEAR);
    EXPECT_EQ(clamped[0], 0);
    EXPECT_EQ(clamped[15], 0);
    EXPECT_EQ(clamped[63], 255);
    EXPECT_NEAR(clamped[31], 124, 1); // 31.5 / 64 of the way: 0.484 of the step from texel 0 to 1
    EXPECT_TRUE(std::is_sorted(clamped.begin(), clamped.end()));
    const std::vector<int> repeated = row(GX_REPEAT, GX_LINEAR);
    EXPECT_NEAR(repeated[0], 124, 1) << "the left edge blends with the right texel";
    EXPECT_NEAR(repeated[63], 131, 1);
    EXPECT_EQ(repeated[31], clamped[31]);

    // Repeating a 2 x 2 texture three times across; clamping stretches its edges.
    std::vector<uint8_t> square = texturergba8(2, 2, [](int x, int y) {
        return Rgba{uint8_t(x ? 255 : 0), uint8_t(y ? 255 : 0), 0, 255};
    });
    for (GXTexWrapMode wrap : {GX_REPEAT, GX_CLAMP}) {
        SetUp();
        load(square, 2, 2, GX_TF_RGBA8, wrap, GX_NEAR);
        quad(0, 0, 48, 48, -1, -1, 2, 2);
        EXPECT_EQ(pixel(4, 4), 0xFF000000u);
        EXPECT_EQ(pixel(12, 4), wrap == GX_REPEAT ? 0xFFFF0000u : 0xFF000000u) << wrap;
        EXPECT_EQ(pixel(44, 44), 0xFFFFFF00u);
        EXPECT_EQ(pixel(36, 20), wrap == GX_REPEAT ? 0xFF000000u : 0xFFFF0000u) << wrap;
    }
}

// Bilinear filtering works four or eight pixels at a time; every pixel still gets exactly the filter of
// its own point (float weights, the products summed from the top-left texel, plus a half,
// truncated), across both edges under either wrap, each axis by its own, with a width that is not
// a power of two, and with an opaque texture (whose alpha the filter may take as 255 without
// summing). The quad's
// coordinates step by powers of two, so each pixel's point is known exactly. Behind a nearer
// surface in bands (whole groups of eight pixels, one of them between two drawn groups, and parts
// of groups) the hidden pixels keep that surface and the others still get their filter, so the
// texels fetched ahead for a group are those of the group drawn next.
TEST_P(GxTextureTier, BilinearPixelsMatchTheFilterOfTheirPoint)
{
    KQ_REQUIRE_TIER(GetParam());
    const KqCpuTier capped(GetParam());
    struct Texture {
        int width, height;
        std::function<Rgba(int, int)> texel;
    };
    const Texture textures[] = {
        {5, 3, [](int x, int y) { return Rgba{uint8_t(50 * x + 7), uint8_t(90 * y + 3), uint8_t(x * y * 20), uint8_t(255 - 40 * x - 30 * y)}; }},
        {4, 4, [](int x, int y) { return Rgba{uint8_t(60 * y + 11), uint8_t(13 * x), uint8_t(255 - 50 * x), 255}; }},
    };
    constexpr int rows = 4;
    constexpr float s0 = -1.25f, s1 = 2.75f, t0 = -0.75f, t1 = 1.25f;
    const Rgba surface = {1, 2, 3, 255};
    // Columns from first up to last, hidden by the nearer surface.
    const std::pair<int, int> bands[] = {{8, 16}, {24, 40}, {52, 54}, {56, 60}};
    auto hidden = [&](int x) {
        return std::any_of(std::begin(bands), std::end(bands), [x](const auto& band) { return x >= band.first && x < band.second; });
    };
    for (bool behind : {false, true}) {
        for (const Texture& tex : textures) {
            for (const auto& [wraps, wrapt] : {std::pair{GX_CLAMP, GX_CLAMP}, std::pair{GX_REPEAT, GX_REPEAT},
                                               std::pair{GX_CLAMP, GX_REPEAT}, std::pair{GX_REPEAT, GX_CLAMP}}) {
                SetUp();
                if (behind) {
                    GXSetZMode(true, GX_LEQUAL, true);
                    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                    for (const auto& band : bands)
                        quad(float(band.first), 0, float(band.second), rows, 0, 0, 0, 0, surface, -0.25f);
                    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
                }
                std::vector<uint8_t> buffer = texturergba8(tex.width, tex.height, tex.texel);
                load(buffer, tex.width, tex.height, GX_TF_RGBA8, wraps, wrapt, GX_LINEAR);
                quad(0, 0, kSize, rows, s0, t0, s1, t1);
                for (int y = 0; y < rows; ++y) {
                    for (int x = 0; x < kSize; ++x) {
                        const float s = s0 + (s1 - s0) / kSize * (float(x) + 0.5f);
                        const float t = t0 + (t1 - t0) / rows * (float(y) + 0.5f);
                        const Rgba expected =
                            behind && hidden(x) ? surface : bilinear(tex.texel, tex.width, tex.height, wraps, wrapt, s, t);
                        ASSERT_EQ(pixel(x, y), argb(expected))
                            << tex.width << "x" << tex.height << " wrap " << wraps << "," << wrapt << " behind "
                            << behind << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// A span's own colours (any vertex colours, every pixel different) times its filtered texels, on
// each tier's path, under either shading of the texture coordinates, for an opaque and a translucent
// texture, in a short span and a long one: each pixel's channel is x y / 255 rounded of its colour
// and its own point's filter.
TEST_P(GxTextureTier, BilinearSpanModulatesEachPixelsColour)
{
    KQ_REQUIRE_TIER(GetParam());
    const KqCpuTier capped(GetParam());
    const std::function<Rgba(int, int)> translucent = [](int x, int y) {
        return Rgba{uint8_t(37 * x + 29 * y), uint8_t(255 - 23 * x * y), uint8_t(71 * y + 13), uint8_t(19 * x + 97 * y + 5)};
    };
    const std::function<Rgba(int, int)> opaque = [&](int x, int y) { return Rgba{translucent(x, y).r, translucent(x, y).g, translucent(x, y).b, 255}; };
    constexpr int width = 8, height = 8;
    const float low[2] = {-1, -1}, high[2] = {2, 2};
    gxtspan span{};
    span.st[0] = 0.13f;
    span.st[1] = 0.71f;
    span.dst[0] = 0.0213f;
    span.dst[1] = -0.0097f;
    span.q = 1.2f;
    span.dq = -0.0071f;
    for (const auto* tex : {&translucent, &opaque}) {
        for (const auto& [shading, count] : {std::pair{gxshading::affine, 61}, std::pair{gxshading::perspective, 61},
                                             std::pair{gxshading::affine, 3}, std::pair{gxshading::perspective, 3},
                                             std::pair{gxshading::affine, 8}, std::pair{gxshading::perspective, 9}}) {
            SetUp();
            std::vector<uint8_t> buffer = texturergba8(width, height, *tex);
            load(buffer, width, height, GX_TF_RGBA8, GX_REPEAT, GX_LINEAR);
            GXDrawDone(); // the unit's state is the processor's from here
            const gxtsampler* sampler = gx_texturing();
            ASSERT_TRUE(sampler);
            gx_texturereach(low, high);
            span.texshading = shading;
            gxtspancolors colors{};
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < count; ++i) colors.c[k][i] = uint8_t(i * (53 + 28 * k) + 17 * k);
            const gxtspancolors vertex = colors;
            gx_spantexture(span, count, nullptr, colors, *sampler);
            for (int i = 0; i < count; ++i) {
                float s = span.st[0] + span.dst[0] * float(i), t = span.st[1] + span.dst[1] * float(i);
                if (shading == gxshading::perspective) {
                    const float w = 1.0f / (span.q + span.dq * float(i));
                    s *= w;
                    t *= w;
                }
                const Rgba filtered = bilinear(*tex, width, height, GX_REPEAT, s, t);
                const uint8_t texel[4] = {filtered.r, filtered.g, filtered.b, filtered.a};
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(colors.c[k][i], (vertex.c[k][i] * texel[k] + 127) / 255)
                        << "opaque " << (tex == &opaque) << " perspective " << (shading == gxshading::perspective)
                        << " count " << count << " pixel " << i << " channel " << k;
            }
        }
    }
}

// Colour and alpha are the vertex's times the texel's.
TEST_F(GxTextureTest, ModulateMultipliesVertexAndTexel)
{
    std::vector<uint8_t> buffer = texturergba8(4, 4, [](int, int) { return Rgba{128, 255, 0, 200}; });
    load(buffer, 4, 4, GX_TF_RGBA8);
    quad(0, 0, 8, 8, 0, 0, 1, 1, {200, 100, 50, 255});
    EXPECT_EQ(pixel(4, 4), 0xC8646400u);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    quad(0, 0, 8, 8, 0, 0, 1, 1, {200, 100, 50, 255});
    EXPECT_EQ(pixel(4, 4), 0xFFC86432u);
}

// The processor's writes to a texture's buffer reach the unit through a flush of their range, and
// the unit's own through a texture copy; the unit reads the buffer again at the texture's first use
// after the next load or invalidation, and until then keeps the texels it read. Writes never
// flushed stay unseen.
TEST_F(GxTextureTest, BufferIsReadAtFirstUseAfterLoadOrInvalidation)
{
    std::vector<uint8_t> buffer = texture16(4, 4, [](int, int) { return uint16_t{0xF800}; });
    load(buffer, 4, 4, GX_TF_RGB565);
    const auto drawn = [] {
        quad(0, 0, 4, 4, 0, 0, 1, 1);
        return pixel(1, 1);
    };
    EXPECT_EQ(drawn(), 0xFFFF0000u);
    std::fill(buffer.begin(), buffer.end(), uint8_t{0xFF});
    GXInvalidateTexAll();
    EXPECT_EQ(drawn(), 0xFFFF0000u);
    DCFlushRange(buffer.data(), uint32_t(buffer.size()));
    EXPECT_EQ(drawn(), 0xFFFF0000u);
    GXInvalidateTexAll();
    EXPECT_EQ(drawn(), 0xFFFFFFFFu);
    // A flush of the buffer's last byte alone, then a load of the same object.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0x00});
    DCFlushRange(&buffer.back(), 1);
    GXLoadTexObj(&texture_, GX_TEXMAP0);
    EXPECT_EQ(drawn(), 0xFF000000u);
    // A texture copy of the EFB's blue top-left corner into the buffer.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) GXPokeARGB(uint16_t(x), uint16_t(y), 0xFF0000FFu);
    GXSetTexCopySrc(0, 0, 4, 4);
    GXSetTexCopyDst(4, 4, GX_TF_RGB565, false);
    GXCopyTex(buffer.data(), false);
    EXPECT_EQ(drawn(), 0xFF000000u);
    GXLoadTexObj(&texture_, GX_TEXMAP0);
    EXPECT_EQ(drawn(), 0xFF0000FFu);
}

// A kept texture goes once unused for a second or so of drawn frames' invalidations, and is then
// read again from its buffer (here with a write never flushed); frames not drawn use no texture and
// do not count, so a run drawing one frame in many keeps its textures.
TEST_F(GxTextureTest, KeptTextureGoesAfterDrawnFramesUnusedOnly)
{
    struct Case {
        bool skipped;
        uint32_t drawn;
    };
    for (const Case c : {Case{true, 0xFFFF0000u}, Case{false, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.skipped ? "frames not drawn" : "frames drawn");
        std::vector<uint8_t> buffer = texture16(4, 4, [](int, int) { return uint16_t{0xF800}; });
        load(buffer, 4, 4, GX_TF_RGB565);
        quad(0, 0, 4, 4, 0, 0, 1, 1);
        ASSERT_EQ(pixel(1, 1), 0xFFFF0000u);
        std::fill(buffer.begin(), buffer.end(), uint8_t{0xFF});
        GXHostSkipDrawing(c.skipped);
        for (int frame = 0; frame < 1000; ++frame) GXInvalidateTexAll();
        GXHostSkipDrawing(false);
        GXLoadTexObj(&texture_, GX_TEXMAP0);
        quad(0, 0, 4, 4, 0, 0, 1, 1);
        EXPECT_EQ(pixel(1, 1), c.drawn);
    }
}

// Decoded textures are kept by their bytes, format, size and wrap modes: textures loaded in turn
// show their own texels, a buffer rewritten between loads shows its new bytes, and the same bytes
// under another wrap mode give that mode's border.
TEST_F(GxTextureTest, LoadsInTurnShowEachBuffersCurrentTexels)
{
    std::vector<uint8_t> red = texture16(4, 4, [](int, int) { return uint16_t{0xF800}; });
    std::vector<uint8_t> green = texture16(4, 4, [](int, int) { return uint16_t{0x07E0}; });
    const auto drawn = [&](std::vector<uint8_t>& buffer) {
        load(buffer, 4, 4, GX_TF_RGB565);
        quad(0, 0, 4, 4, 0, 0, 1, 1);
        return pixel(1, 1);
    };
    for (int round = 0; round < 6; ++round) {
        EXPECT_EQ(drawn(red), 0xFFFF0000u) << round;
        EXPECT_EQ(drawn(green), 0xFF00FF00u) << round;
    }
    green[0] = green[1] = 0; // texel (0, 0) black
    load(green, 4, 4, GX_TF_RGB565);
    quad(0, 0, 4, 4, 0, 0, 1, 1);
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(1, 1), 0xFF00FF00u);
    // Bilinear at the edges of red columns and a blue last one: clamped, the left edge reads red
    // twice and the right edge blue twice; repeated, each mixes in the far column by a quarter.
    std::vector<uint8_t> stripes = texture16(4, 4, [](int x, int) { return uint16_t(x == 3 ? 0x001F : 0xF800); });
    for (GXTexWrapMode wrap : {GX_CLAMP, GX_REPEAT, GX_CLAMP}) {
        load(stripes, 4, 4, GX_TF_RGB565, wrap, GX_LINEAR);
        quad(0, 0, 8, 8, 0, 0, 1, 1);
        const bool clamped = wrap == GX_CLAMP;
        EXPECT_EQ(pixel(0, 4), clamped ? 0xFFFF0000u : 0xFFBF0040u) << wrap;
        EXPECT_EQ(pixel(7, 4), clamped ? 0xFF0000FFu : 0xFF4000BFu) << wrap;
    }
}

// A texture larger than a block of 8 x 8 tiles is read block by block as the spans drawn reach
// it, each block at its first use after the load: a small quad over the bottom right corner
// filters the corner's texels with those the wrap mode reads past it (repeated: the other three
// corners), and after a load every block rewritten in place shows its new texels, those drawn
// before as well as the others.
TEST_F(GxTextureTest, LargeTexturesShowEachBlockAsTheBufferHoldsItAtItsFirstUse)
{
    constexpr int side = 128;
    const std::function<Rgba(int, int)> before = [](int x, int y) {
        return Rgba{uint8_t(2 * x), uint8_t(2 * y), uint8_t(x ^ y), uint8_t(255 - x)};
    };
    const std::function<Rgba(int, int)> after = [](int x, int y) {
        return Rgba{uint8_t(x * y), uint8_t(255 - 2 * y), uint8_t(3 * x), uint8_t(128 + y)};
    };
    constexpr float step = 1.0f / 512; // of the texture, a pixel
    for (GXTexWrapMode wrap : {GX_REPEAT, GX_CLAMP}) {
        // The pixels of a square quad at the frame's top left mapped from (s0, t0), against the
        // filter of the texels at each one's point.
        const auto expectfiltered = [&](const std::function<Rgba(int, int)>& texel, int pixels, float s0, float t0) {
            quad(0, 0, float(pixels), float(pixels), s0, t0, s0 + step * float(pixels), t0 + step * float(pixels));
            for (int y = 0; y < pixels; ++y)
                for (int x = 0; x < pixels; ++x)
                    ASSERT_EQ(pixel(x, y), argb(bilinear(texel, side, side, wrap, s0 + step * (float(x) + 0.5f),
                                                         t0 + step * (float(y) + 0.5f))))
                        << "wrap " << wrap << " at " << x << "," << y;
        };
        SetUp();
        std::vector<uint8_t> buffer = texturergba8(side, side, before);
        load(buffer, side, side, GX_TF_RGBA8, wrap, GX_LINEAR);
        expectfiltered(before, 16, 1 - 8 * step, 1 - 8 * step);
        const std::vector<uint8_t> rewritten = texturergba8(side, side, after);
        std::copy(rewritten.begin(), rewritten.end(), buffer.begin());
        load(buffer, side, side, GX_TF_RGBA8, wrap, GX_LINEAR);
        expectfiltered(after, 64, 1 - 32 * step, 1 - 32 * step);
        expectfiltered(after, 64, 0, 0);
        expectfiltered(after, 64, 0.375f, 0.25f);
    }
}

// Texture coordinates are interpolated in space: on a floor from depth 2 to 6, row 60 (depth 2.25)
// shows the nearest texel row and row 56 (depth 2.6) the next, where interpolating on the screen
// would give rows 1 and 2.
TEST_F(GxTextureTest, PerspectiveCorrectOnARecedingFloor)
{
    Mtx44 m;
    C_MTXPerspective(m, 90, 1, 1, 100);
    GXSetProjection(m, GX_PERSPECTIVE);
    std::vector<uint8_t> checker = texturergba8(8, 8, [](int x, int y) {
        return (x + y) % 2 ? Rgba{255, 220, 0, 255} : Rgba{0, 60, 200, 255};
    });
    load(checker, 8, 8, GX_TF_RGBA8);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    const float corners[4][5] = {{-2, -2, -2, 0, 0}, {2, -2, -2, 1, 0}, {-2, -2, -6, 0, 1}, {2, -2, -6, 1, 1}};
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], c[2]);
        GXColor4u8(255, 255, 255, 255);
        GXTexCoord2f32(c[3], c[4]);
    }
    GXEnd();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, kSize, kSize), "gx/textured_floor"));
    EXPECT_EQ(pixel(33, 60), 0xFF003CC8u);
    EXPECT_EQ(pixel(33, 56), 0xFFFFDC00u);
}

// A screen quad at depth 2 (as the 3D engine sends its 2D pictures) reaching far past the guard
// band on each side in turn, then past none: the clipped polygon maps the texture as the whole
// quad does, so each pixel shows the texel of its own point. Texel (i, j) is red 8i, green 8j.
TEST_F(GxTextureTest, QuadsCutByTheGuardBandKeepTheirMapping)
{
    Mtx44 m;
    C_MTXPerspective(m, 90, 1, 1, 100);
    std::vector<uint8_t> grid =
        texturergba8(32, 32, [](int x, int y) { return Rgba{uint8_t(x * 8), uint8_t(y * 8), 0, 255}; });
    struct Quad {
        float x0, y0, x1, y1; // eye coordinates, y up; the frame spans -2 to 2 at depth 2
    };
    const Quad quads[] = {{-100, 2, 2, -2}, {-2, 2, 100, -2}, {-2, 100, 2, -2}, {-2, 2, 2, -100}, {-1, 1.5f, 1, -0.5f}};
    for (const Quad& q : quads) {
        SetUp();
        GXSetProjection(m, GX_PERSPECTIVE);
        load(grid, 32, 32, GX_TF_RGBA8);
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; ++i) {
            GXPosition3f32(i & 1 ? q.x1 : q.x0, i & 2 ? q.y1 : q.y0, -2);
            GXColor4u8(255, 255, 255, 255);
            GXTexCoord2f32(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f);
        }
        GXEnd();
        for (int y = 0; y < kSize; y += 9) {
            for (int x = 0; x < kSize; x += 9) {
                const float s = (((x + 0.5f) / 32 - 1) * 2 - q.x0) / (q.x1 - q.x0);
                const float t = ((1 - (y + 0.5f) / 32) * 2 - q.y0) / (q.y1 - q.y0);
                const bool inside = s >= 0 && s < 1 && t >= 0 && t < 1;
                const uint32_t texel = argb(Rgba{uint8_t(int(s * 32) * 8), uint8_t(int(t * 32) * 8), 0, 255});
                EXPECT_EQ(pixel(x, y), inside ? texel : 0u) << q.x0 << ", " << q.y0 << " at " << x << ", " << y;
            }
        }
    }
}

// A texture copy writes the EFB's colours as tiled RGB565, never past the destination's size;
// a clearing copy then clears its source.
TEST_F(GxTextureTest, CopyToTextureWritesTiledRgb565)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) GXPokeARGB(uint16_t(10 + x), uint16_t(20 + y), 0xFF000000u | uint32_t(x * 32) << 16 | uint32_t(y * 32));
    std::vector<uint8_t> texels(GXGetTexBufferSize(4, 4, GX_TF_RGB565, false, 0) + 16, 0xEE);
    GXSetTexCopySrc(10, 20, 8, 8);
    GXSetTexCopyDst(4, 4, GX_TF_RGB565, false);
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0xFFFFFF);
    GXCopyTex(texels.data(), false);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(kq_gxtexel16(texels.data(), x, y, 4), (x * 32) << 8 | (y * 32) >> 3) << x << "," << y;
        }
    }
    EXPECT_TRUE(std::all_of(texels.end() - 16, texels.end(), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(pixel(17, 27), 0xFFE000E0u);
    GXCopyTex(texels.data(), true);
    EXPECT_EQ(pixel(17, 27), 0x04010203u);
    EXPECT_EQ(pixel(18, 27), 0u);
}

} // namespace
