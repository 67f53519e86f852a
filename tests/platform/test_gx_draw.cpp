#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/mtx.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_gxframe.h"
#include "tests/support/kq_hostcpu.h"

namespace {

constexpr int kSize = 64;

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// A 64 x 64 frame at the EFB's corner, depth compare less-or-equal with update. Orthographic
// scenes take eye coordinates in pixels, y down, and z = -depth for a depth from 0 (near) to 1
// (far); perspective scenes look down -z with a 90 degree field of view, near plane 1, far 100.
class GxDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kq_gxpixelframe(kSize, kSize);
        GXSetZMode(true, GX_LEQUAL, true);
    }

    static void perspective()
    {
        Mtx44 m;
        C_MTXPerspective(m, 90, 1, 1, 100);
        GXSetProjection(m, GX_PERSPECTIVE);
    }

    static void draw(GXPrimitive type, std::initializer_list<Vertex> vertices)
    {
        GXBegin(type, GX_VTXFMT0, static_cast<uint16_t>(vertices.size()));
        for (const Vertex& v : vertices) {
            GXPosition3f32(v.x, v.y, v.z);
            GXColor4u8(v.r, v.g, v.b, v.a);
        }
        GXEnd();
    }

    // An axis-aligned rectangle of one colour at one depth, as two triangles.
    static void rectangle(float x0, float y0, float x1, float y1, float depth, uint32_t rgb, uint8_t a = 255)
    {
        const auto r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8);
        const auto b = static_cast<uint8_t>(rgb);
        draw(GX_TRIANGLESTRIP, {{x0, y0, -depth, r, g, b, a}, {x1, y0, -depth, r, g, b, a},
                                {x0, y1, -depth, r, g, b, a}, {x1, y1, -depth, r, g, b, a}});
    }

    static uint32_t pixel(int x, int y)
    {
        uint32_t argb = 0;
        GXPeekARGB(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &argb);
        return argb & 0xFFFFFF;
    }

    // Pixels of the frame holding that colour.
    static int count(uint32_t rgb)
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += pixel(x, y) == rgb;
        return n;
    }

    static KqPicture frame() { return kq_efbpicture(0, 0, kSize, kSize); }
};

TEST_F(GxDrawTest, FlatTriangle)
{
    draw(GX_TRIANGLES,
         {{5, 5, -0.5f, 200, 40, 90, 255}, {58, 12, -0.5f, 200, 40, 90, 255}, {20, 60, -0.5f, 200, 40, 90, 255}});
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/flat_triangle"));
    EXPECT_EQ(pixel(25, 25), 0xC8285Au);
    EXPECT_EQ(pixel(60, 60), 0u);
}

// A floor receding from the eye: colours are interpolated in space, not on the screen.
TEST_F(GxDrawTest, GouraudStripInPerspective)
{
    perspective();
    draw(GX_TRIANGLESTRIP, {{-1.5f, -2, -2, 255, 0, 0, 255},
                            {1.5f, -2, -2, 0, 255, 0, 255},
                            {-1.5f, -2, -6, 0, 0, 255, 255},
                            {1.5f, -2, -6, 255, 255, 0, 255},
                            {-1.5f, -2, -20, 0, 255, 255, 255},
                            {1.5f, -2, -20, 255, 0, 255, 255}});
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/gouraud_strip"));
    // Half way in space between z -2 and -6 (z -4, on screen 3/4 of the way from the horizon to
    // the nearer row) the left edge is purple, half red and half blue.
    const int row = static_cast<int>(32 + 32 * 2.0f / 4.0f);
    const uint32_t left = pixel(static_cast<int>(32 - 32 * 1.5f / 4.0f) + 1, row);
    EXPECT_NEAR(int(left >> 16), 128, 12);
    EXPECT_NEAR(int(left & 0xFF), 128, 12);
}

TEST_F(GxDrawTest, UntexturedFan)
{
    std::vector<Vertex> fan = {{32, 32, -0.5f, 255, 255, 255, 255}};
    const uint8_t colors[6][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}};
    for (int i = 0; i <= 6; ++i) {
        const float angle = float(i % 6) * 6.2831853f / 6.0f;
        const uint8_t* c = colors[i % 6];
        fan.push_back({32 + 28 * std::cos(angle), 32 + 28 * std::sin(angle), -0.5f, c[0], c[1], c[2], 255});
    }
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, static_cast<uint16_t>(fan.size()));
    for (const Vertex& v : fan) {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
    }
    GXEnd();
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/fan"));
    const uint32_t centre = pixel(32, 32);
    EXPECT_GE(centre >> 16, 0xF0u);
    EXPECT_GE((centre >> 8) & 0xFF, 0xF0u);
    EXPECT_GE(centre & 0xFF, 0xF0u);
}

// Two triangles that pass through each other: the nearer wins at every pixel whichever comes first.
TEST_F(GxDrawTest, DepthTestKeepsTheNearerWhateverTheOrder)
{
    auto first = [&] { draw(GX_TRIANGLES, {{2, 8, -0.2f, 255, 64, 0, 255}, {62, 20, -0.8f, 255, 64, 0, 255}, {2, 56, -0.2f, 255, 64, 0, 255}}); };
    auto second = [&] { draw(GX_TRIANGLES, {{62, 8, -0.2f, 0, 128, 255, 255}, {2, 44, -0.8f, 0, 128, 255, 255}, {62, 56, -0.2f, 0, 128, 255, 255}}); };
    first();
    second();
    const KqPicture forward = frame();
    GXInit(nullptr, 0);
    SetUp();
    second();
    first();
    EXPECT_EQ(frame().rgb, forward.rgb);
    EXPECT_TRUE(kq_matchesgolden(forward, "gx/depth_order"));
    EXPECT_EQ(pixel(6, 32), 0xFF4000u);
    EXPECT_EQ(pixel(58, 32), 0x0080FFu);
}

TEST_F(GxDrawTest, AlphaCompareDropsFragmentsBelowTheReference)
{
    GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
    draw(GX_TRIANGLES, {{4, 4, -0.5f, 255, 255, 255, 0}, {60, 4, -0.5f, 255, 255, 255, 255}, {4, 60, -0.5f, 255, 255, 255, 128}});
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/alpha_compare"));
    EXPECT_EQ(pixel(6, 6), 0u) << "alpha near 0";
    EXPECT_EQ(pixel(55, 6), 0xFFFFFFu) << "alpha near 255";
}

// Front faces run clockwise on the screen.
TEST_F(GxDrawTest, CullingDropsFacesByTheirWinding)
{
    struct Case {
        GXCullMode mode;
        bool clockwise, anticlockwise;
    };
    const Case cases[] = {{GX_CULL_NONE, true, true}, {GX_CULL_BACK, true, false},
                          {GX_CULL_FRONT, false, true}, {GX_CULL_ALL, false, false}};
    for (const Case& c : cases) {
        SetUp();
        GXSetCullMode(c.mode);
        draw(GX_TRIANGLES, {{2, 2, -0.5f, 255, 0, 0, 255}, {30, 2, -0.5f, 255, 0, 0, 255}, {2, 60, -0.5f, 255, 0, 0, 255},
                            {34, 2, -0.5f, 0, 0, 255, 255}, {34, 60, -0.5f, 0, 0, 255, 255}, {62, 2, -0.5f, 0, 0, 255, 255}});
        EXPECT_EQ(pixel(8, 8) != 0, c.clockwise) << c.mode;
        EXPECT_EQ(pixel(40, 8) != 0, c.anticlockwise) << c.mode;
        if (c.mode == GX_CULL_BACK) {
            EXPECT_TRUE(kq_matchesgolden(frame(), "gx/cull_back"));
        }
    }
}

// A triangle with a corner behind the eye is cut at the near plane; projected whole it would wrap
// onto the lower part of the frame.
TEST_F(GxDrawTest, TriangleCrossingTheNearPlaneIsClippedNotWrapped)
{
    perspective();
    draw(GX_TRIANGLES, {{-1, -1, -3, 255, 0, 0, 255}, {1, -1, -3, 0, 255, 0, 255}, {0, 2, 3, 0, 0, 255, 255}});
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/near_plane"));
    // The cut runs along the middle row, the base a third of the way down from there.
    EXPECT_NE(pixel(32, 33), 0u);
    EXPECT_NE(pixel(32, 41), 0u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (y < 32 || y > 43) {
                ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
            }
}

TEST_F(GxDrawTest, LineStrip)
{
    draw(GX_LINESTRIP, {{4, 4, -0.5f, 255, 0, 0, 255},
                        {60, 20, -0.5f, 0, 255, 0, 255},
                        {30, 60, -0.5f, 0, 0, 255, 255},
                        {10, 30, -0.5f, 255, 255, 0, 255},
                        {50, 8, -0.5f, 255, 255, 255, 255}});
    EXPECT_TRUE(kq_matchesgolden(frame(), "gx/line_strip"));
}

// Triangles that share edges cover each pixel along them once: added up with blending, no pixel
// is drawn twice and none is left out.
TEST_F(GxDrawTest, SharedEdgesAreDrawnOnce)
{
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
    rectangle(10.5f, 10.5f, 30.5f, 30.5f, 0.5f, 0x646464);
    EXPECT_EQ(count(0x646464), 400);
    std::vector<Vertex> disc = {{46, 46, -0.5f, 100, 100, 100, 255}};
    for (int i = 0; i <= 16; ++i) {
        const float angle = float(i % 16) * 6.2831853f / 16.0f;
        disc.push_back({46 + 15.3f * std::cos(angle), 46 + 15.3f * std::sin(angle), -0.5f, 100, 100, 100, 255});
    }
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, static_cast<uint16_t>(disc.size()));
    for (const Vertex& v : disc) {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
    }
    GXEnd();
    EXPECT_EQ(count(0xC8C8C8), 0);
    EXPECT_EQ(pixel(46, 46), 0x646464u);
    EXPECT_EQ(pixel(46, 32), 0x646464u);
}

TEST_F(GxDrawTest, IndexedVerticesDrawAsDirectOnes)
{
    const float positions[4][3] = {{6, 6, -0.3f}, {58, 10, -0.3f}, {4, 50, -0.7f}, {60, 58, -0.7f}};
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i) {
        GXPosition3f32(positions[i][0], positions[i][1], positions[i][2]);
        GXColor4u8(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
    }
    GXEnd();
    const KqPicture direct = frame();

    // The same through 16-bit indices, once with whole records and once with XY positions
    // (z 0) and RGB colours from records of their own.
    struct Packed {
        float x, y;
        uint8_t r, g, b, pad;
    };
    Packed packed[4];
    for (int i = 0; i < 4; ++i)
        packed[i] = {positions[i][0], positions[i][1], colors[i][0], colors[i][1], colors[i][2], 0};
    for (bool whole : {true, false}) {
        SetUp();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        if (whole) {
            GXSetArray(GX_VA_POS, positions, sizeof positions[0]);
            GXSetArray(GX_VA_CLR0, colors, sizeof colors[0]);
        } else {
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XY, GX_F32, 0);
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGB, GX_RGB8, 0);
            GXSetArray(GX_VA_POS, &packed[0].x, sizeof(Packed));
            GXSetArray(GX_VA_CLR0, &packed[0].r, sizeof(Packed));
        }
        GXBegin(GX_TRIANGLESTRIP, whole ? GX_VTXFMT0 : GX_VTXFMT1, 4);
        for (uint16_t i = 0; i < 4; ++i) {
            GXPosition1x16(i);
            GXColor1x16(i);
        }
        GXEnd();
        EXPECT_EQ(frame().rgb, direct.rgb) << whole;
    }
}

// One pixel: destination d poked, source s drawn over it with the blend.
TEST_F(GxDrawTest, BlendEquations)
{
    struct Case {
        GXBlendMode mode;
        GXBlendFactor source, destination;
        uint32_t s;
        uint8_t alpha;
        uint32_t d, expected;
    };
    const Case cases[] = {
        {GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0xC86400, 64, 0x0064C8, 0xC86400},
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0xC86400, 64, 0x0064C8, 0x326496},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 0xC8641E, 255, 0x646464, 0xFFC882},
        {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, 0xC83200, 255, 0x646464, 0x003264},
        {GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0x80FF40, 255, 0x8040FF, 0x818080},
        {GX_BM_BLEND, GX_BL_ZERO, GX_BL_INVSRCCLR, 0xFF8000, 255, 0x808080, 0x004080},
    };
    for (const Case& c : cases) {
        SetUp();
        GXPokeARGB(1, 1, 0xFF000000u | c.d);
        GXSetBlendMode(c.mode, c.source, c.destination, GX_LO_CLEAR);
        rectangle(0.5f, 0.5f, 2.5f, 2.5f, 0.5f, c.s, c.alpha);
        EXPECT_EQ(pixel(1, 1), c.expected) << c.mode << " " << c.source << " " << c.destination;
    }
}

// Spans of every length around the sixteen-pixel groups blended over a destination that differs
// pixel by pixel, with a source whose colour and alpha change along the span: each pixel as the
// blend's formula gives it from its own source and destination, the pixels beside the span kept.
TEST_F(GxDrawTest, BlendedSpansFollowTheFormulaPixelByPixel)
{
    struct Case {
        GXBlendMode mode;
        GXBlendFactor source, destination;
        uint32_t (*expected)(uint32_t s, uint32_t sa, uint32_t d);
    };
    const Case cases[] = {
        {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA,
         [](uint32_t s, uint32_t sa, uint32_t d) { return (s * sa + d * (255 - sa) + 127) / 255; }},
        {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, [](uint32_t s, uint32_t, uint32_t d) { return std::min(s + d, 255u); }},
        {GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, [](uint32_t s, uint32_t, uint32_t d) { return d > s ? d - s : 0; }},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        for (int length : {1, 5, 15, 16, 17, 31, 40}) {
            SetUp();
            const int x0 = 3 + length % 7, y = 4;
            auto span = [&] {
                const float x1 = float(x0 + length);
                draw(GX_TRIANGLESTRIP, {{float(x0), 0, -0.5f, 0, 255, 40, 0}, {x1, 0, -0.5f, 255, 0, 90, 255},
                                        {float(x0), 8, -0.5f, 0, 255, 40, 0}, {x1, 8, -0.5f, 255, 0, 90, 255}});
            };
            span(); // unblended, for each pixel's source
            uint32_t source[kSize], destination[kSize];
            for (int x = 0; x < kSize; ++x) {
                GXPeekARGB(static_cast<uint16_t>(x), y, &source[x]);
                destination[x] = static_cast<uint32_t>(random());
                GXPokeARGB(static_cast<uint16_t>(x), y, destination[x]);
            }
            GXSetBlendMode(c.mode, c.source, c.destination, GX_LO_CLEAR);
            span();
            for (int x = 0; x < kSize; ++x) {
                uint32_t expected = destination[x];
                if (x >= x0 && x < x0 + length) {
                    expected = 0;
                    for (int shift : {0, 8, 16, 24})
                        expected |= c.expected((source[x] >> shift) & 0xFF, source[x] >> 24,
                                               (destination[x] >> shift) & 0xFF)
                                    << shift;
                }
                uint32_t drawn = 0;
                GXPeekARGB(static_cast<uint16_t>(x), y, &drawn);
                ASSERT_EQ(drawn, expected) << c.mode << " " << c.destination << " length " << length << " x " << x;
            }
        }
    }
}

// A span's depths rounded as llround rounds them, at the halves and the values a double's
// rounding of v + 0.5 would get wrong, up to the farthest depth; beyond the range kept inside it.
TEST(GxSpanDepth, FixedDepthsRoundAsLlroundDoes)
{
    const double farthest = double(GX_FARTHESTZ);
    for (double depth : {0.0, 0.5 / 65536, std::nextafter(0.5, 0.0) / 65536, 1.5 / 65536, 2.5 / 65536, 0.25,
                         0.7 / 65536, 12345.5 / 65536, std::nextafter(12345.5, 0.0) / 65536, 8388607.5,
                         std::nextafter(farthest, 0.0), farthest - 0.5 / 65536, farthest})
        EXPECT_EQ(gx_spandepthfixed(depth), std::llround(depth * 65536.0)) << depth;
    EXPECT_EQ(gx_spandepthfixed(-1.0), 0);
    EXPECT_EQ(gx_spandepthfixed(farthest * 2), std::llround(farthest * 65536.0));
    EXPECT_EQ(gx_spandepthfixed(std::nan("")), 0);
}

TEST_F(GxDrawTest, DepthCompareFunctions)
{
    // Nearer, the same and farther than the depth drawn first.
    const float depths[3] = {0.25f, 0.5f, 0.75f};
    for (uint32_t function = GX_NEVER; function <= GX_ALWAYS; ++function) {
        for (int outcome = 0; outcome < 3; ++outcome) {
            SetUp();
            rectangle(0, 0, 8, 8, 0.5f, 0x0000FF);
            GXSetZMode(true, static_cast<GXCompare>(function), true);
            rectangle(0, 0, 8, 8, depths[outcome], 0x00FF00);
            const bool passes = (function >> outcome) & 1;
            EXPECT_EQ(pixel(4, 4), passes ? 0x00FF00u : 0x0000FFu) << function << " " << outcome;
        }
    }
}

// The depth test on each tier's path (four pixels at a time at the baseline, eight at AVX2): spans
// of one pixel, of less than a group, of whole groups and of parts of several, starting anywhere
// in a group, with each compare function and with or without the write, let through exactly the
// pixels whose outcome it lets through and write exactly their depths; the pixels beside the span,
// in the same groups, keep their colour and depth. A probe drawn at the first depth with the equal
// compare finds which depths are still the first.
class GxDepthTier : public GxDrawTest, public ::testing::WithParamInterface<hostcpu_ttier> {};

INSTANTIATE_TEST_SUITE_P(Tiers, GxDepthTier, ::testing::Values(HOSTCPU_TIERBASELINE, HOSTCPU_TIERAVX2), kq_tiername);

TEST_P(GxDepthTier, SpansPassAndWriteExactlyTheirPixels)
{
    KQ_REQUIRE_TIER(GetParam());
    const KqCpuTier capped(GetParam());
    constexpr uint32_t first = 0x0000FF, second = 0x00FF00, probe = 0xFF0000;
    const float depths[3] = {0.25f, 0.5f, 0.75f}; // nearer, the same and farther than the first
    const std::pair<int, int> spans[] = {{3, 1}, {5, 6}, {8, 8}, {1, 17}, {13, 20}, {30, 3}};
    for (uint32_t function = GX_NEVER; function <= GX_ALWAYS; ++function) {
        for (int outcome = 0; outcome < 3; ++outcome) {
            for (bool write : {true, false}) {
                for (const auto& [x0, width] : spans) {
                    SetUp();
                    rectangle(0, 0, kSize, 2, 0.5f, first);
                    GXSetZMode(true, static_cast<GXCompare>(function), write);
                    rectangle(float(x0), 0, float(x0 + width), 2, depths[outcome], second);
                    uint32_t drawnrow[kSize];
                    for (int x = 0; x < kSize; ++x) drawnrow[x] = pixel(x, 1);
                    GXSetZMode(true, GX_EQUAL, false);
                    rectangle(0, 0, kSize, 2, 0.5f, probe);
                    const bool passes = (function >> outcome) & 1;
                    for (int x = 0; x < kSize; ++x) {
                        const bool drawn = x >= x0 && x < x0 + width && passes;
                        const bool moved = drawn && write && outcome != 1;
                        ASSERT_EQ(drawnrow[x], drawn ? second : first) << "function " << function << " outcome "
                                                                       << outcome << " span " << x0 << "+" << width
                                                                       << " at " << x;
                        ASSERT_EQ(pixel(x, 1), moved ? second : probe)
                            << "function " << function << " outcome " << outcome << " write " << write << " span "
                            << x0 << "+" << width << " at " << x;
                    }
                }
            }
        }
    }
}

// A test that writes no depth (2D drawn over 3D) sees every depth written or cleared before it in
// its rows: by a nearer rectangle, by one that moved its depths farther again or failed to, by a
// clear of part of the rows; and where nothing nearer was drawn, it passes.
TEST_F(GxDrawTest, DepthTestWithoutWriteSeesEveryDepthOfItsRows)
{
    struct Case {
        const char* what;
        float firstdepth;      // drawn over columns 8 .. 15 with a write, less-or-equal
        float seconddepth;     // then over the same with a write (below 0: not drawn)
        GXCompare secondtest;  // and this compare
        float cleareddepth;    // then a clear of columns 12 .. 19 to this (below 0: none)
        bool passesat[3];      // the 2D rectangle at depth 0.5, at columns 4, 10 and 14
    };
    const Case cases[] = {
        {"nearer drawn", 0.25f, -1, GX_ALWAYS, -1, {true, false, false}},
        {"farther drawn", 0.75f, -1, GX_ALWAYS, -1, {true, true, true}},
        {"moved farther again", 0.25f, 0.75f, GX_ALWAYS, -1, {true, true, true}},
        {"farther hidden behind nearer", 0.25f, 0.75f, GX_LEQUAL, -1, {true, false, false}},
        {"part of the rows cleared nearer", 0.75f, -1, GX_ALWAYS, 0.25f, {true, true, false}},
    };
    for (const Case& c : cases) {
        SetUp();
        rectangle(8, 0, 16, 8, c.firstdepth, 0x0000FF);
        if (c.seconddepth >= 0) {
            GXSetZMode(true, c.secondtest, true);
            rectangle(8, 0, 16, 8, c.seconddepth, 0x0000FF);
        }
        if (c.cleareddepth >= 0) {
            GXSetCopyClear(GXColor{0, 0, 255, 0}, static_cast<uint32_t>(c.cleareddepth * float(0xFFFFFF)));
            GXSetTexCopySrc(12, 0, 8, 8);
            GXSetTexCopyDst(8, 8, GX_TF_RGB565, false);
            GXCopyTex(nullptr, true);
        }
        GXSetZMode(true, GX_LEQUAL, false);
        rectangle(0, 0, 24, 8, 0.5f, 0x00FF00);
        const int columns[3] = {4, 10, 14};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pixel(columns[k], 4) == 0x00FF00u, c.passesat[k]) << c.what << " at " << columns[k];
    }
}

// With the depth test before texturing a fragment that the alpha test then drops has already
// written its depth and hides what comes behind it; tested after, it writes nothing.
TEST_F(GxDrawTest, AlphaDroppedFragmentsWriteDepthOnlyWhenTestedBefore)
{
    for (bool before : {true, false}) {
        SetUp();
        GXSetZCompLoc(before);
        GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
        rectangle(0, 0, 8, 8, 0.2f, 0xFF0000, 100);
        rectangle(0, 0, 8, 8, 0.5f, 0x00FF00);
        EXPECT_EQ(pixel(4, 4), before ? 0u : 0x00FF00u) << before;
    }
}

TEST_F(GxDrawTest, ScissorBoundsTheDrawing)
{
    GXSetScissor(10, 20, 5, 7);
    rectangle(0, 0, 64, 64, 0.5f, 0xFFFFFF);
    EXPECT_EQ(count(0xFFFFFF), 35);
    EXPECT_EQ(pixel(10, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(14, 26), 0xFFFFFFu);
    EXPECT_EQ(pixel(15, 26), 0u);
}

// Each pixel whose centre is inside a triangle, or on its left or top edges, is drawn, and no
// other: checked pixel by pixel against the edges' signs worked out in whole subpixels, for
// triangles whose edges run through many pixel centres (corners on centres) or at slopes of up to
// hundreds of pixels a row (corners far outside the frame, within the clipping's guard band).
TEST_F(GxDrawTest, CoverageFollowsTheTopLeftRuleExactly)
{
    GXSetZMode(false, GX_ALWAYS, false);
    std::mt19937 random(7);
    auto coordinate = [&](int kind) { // in 1/16 pixel
        std::uniform_int_distribution<int> near(-4, 68), far(-400, 464), sub(0, 15);
        switch (kind) {
        case 0: return near(random) * 16 + 8;               // a pixel centre
        case 1: return near(random) * 16 + sub(random);     // anywhere near the frame
        default: return far(random) * 16 + sub(random);     // far out
        }
    };
    for (int n = 0; n < 300; ++n) {
        int64_t X[3], Y[3];
        for (int i = 0; i < 3; ++i) {
            const int kind = (n + i) % 3 == 0 && n % 2 ? 2 : n % 4 == 0 ? 1 : 0;
            X[i] = coordinate(kind);
            Y[i] = coordinate(n % 5 == 0 ? 2 : kind);
        }
        rectangle(0, 0, kSize, kSize, 0.5f, 0x000000);
        draw(GX_TRIANGLES, {{X[0] / 16.0f, Y[0] / 16.0f, -0.5f, 255, 255, 255, 255},
                            {X[1] / 16.0f, Y[1] / 16.0f, -0.5f, 255, 255, 255, 255},
                            {X[2] / 16.0f, Y[2] / 16.0f, -0.5f, 255, 255, 255, 255}});
        const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
        if (area < 0) {
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
        }
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                const int64_t cx = 16 * px + 8, cy = 16 * py + 8;
                bool inside = area != 0;
                for (int i = 0; i < 3; ++i) {
                    const int j = (i + 1) % 3;
                    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
                    const int64_t side = dx * (cy - Y[i]) - dy * (cx - X[i]);
                    const bool topleft = dy < 0 || (dy == 0 && dx > 0);
                    inside = inside && (side > 0 || (side == 0 && topleft));
                }
                ASSERT_EQ(pixel(px, py) == 0xFFFFFFu, inside) << "triangle " << n << " pixel " << px << ", " << py;
            }
    }
}

// Positions that are not numbers draw nothing; a triangle far larger than the frame is cut and
// still covers it all.
TEST_F(GxDrawTest, WildPositionsAreSafe)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    draw(GX_TRIANGLES, {{nan, 4, -0.5f, 255, 0, 0, 255}, {60, 4, -0.5f, 255, 0, 0, 255}, {4, 60, -0.5f, 255, 0, 0, 255}});
    draw(GX_TRIANGLES, {{inf, 4, -0.5f, 255, 0, 0, 255}, {60, -inf, -0.5f, 255, 0, 0, 255}, {4, 60, -0.5f, 255, 0, 0, 255}});
    draw(GX_LINES, {{nan, 4, -0.5f, 255, 0, 0, 255}, {60, 4, -0.5f, 255, 0, 0, 255}});
    EXPECT_EQ(count(0), kSize * kSize);
    draw(GX_TRIANGLES, {{-1e5f, -1e5f, -0.5f, 0, 255, 0, 255}, {1e5f, -1e5f, -0.5f, 0, 255, 0, 255},
                        {0, 1e5f, -0.5f, 0, 255, 0, 255}});
    EXPECT_EQ(count(0x00FF00), kSize * kSize);
}

// A display list holds the unit's command bytes (a fan's opcode with its vertex format, the
// big-endian vertex count, then each vertex's attributes) and draws, when called, what the same
// commands drew at once; while it is recorded nothing is drawn.
TEST_F(GxDrawTest, DisplayListDrawsWhatItsCommandsDrew)
{
    auto scene = [] {
        draw(GX_TRIANGLEFAN, {{32, 32, -0.5f, 255, 255, 255, 255}, {60, 32, -0.5f, 255, 0, 0, 255},
                              {32, 60, -0.5f, 0, 255, 0, 255}, {4, 32, -0.5f, 0, 0, 255, 255}});
        draw(GX_TRIANGLESTRIP, {{4, 4, -0.3f, 255, 255, 0, 255}, {60, 4, -0.3f, 255, 0, 255, 255},
                                {4, 20, -0.7f, 0, 255, 255, 255}, {60, 24, -0.7f, 128, 128, 128, 255}});
        draw(GX_LINESTRIP, {{2, 62, -0.1f, 255, 255, 255, 255}, {62, 40, -0.1f, 255, 128, 0, 255}});
    };
    scene();
    const KqPicture immediate = frame();
    SetUp();
    alignas(GX_DISPLAYLIST_ALIGN) uint8_t list[512];
    GXBeginDisplayList(list, sizeof list);
    scene();
    const uint32_t size = GXEndDisplayList();
    EXPECT_EQ(count(0), kSize * kSize);
    EXPECT_EQ(size, 192u) << "169 bytes of commands, padded";
    const uint8_t fan[7] = {0xA0, 0x00, 0x04, 0x42, 0x00, 0x00, 0x00}; // fan, 4 vertices, x 32.0
    EXPECT_TRUE(std::equal(fan, fan + 7, list));
    EXPECT_EQ(list[size - 1], 0) << "padded with no-operations";
    GXCallDisplayList(list, size);
    EXPECT_EQ(frame().rgb, immediate.rgb);
}

// On a frame whose drawing is skipped, primitives, sent or called from a list, leave the EFB as it
// was, while a display list recorded then keeps every command and draws once frames are drawn again.
TEST_F(GxDrawTest, SkippedFramesDrawNothingButStillRecordDisplayLists)
{
    auto scene = [] {
        draw(GX_TRIANGLEFAN, {{32, 32, -0.5f, 255, 255, 255, 255}, {60, 32, -0.5f, 255, 0, 0, 255},
                              {32, 60, -0.5f, 0, 255, 0, 255}, {4, 32, -0.5f, 0, 0, 255, 255}});
        draw(GX_LINESTRIP, {{2, 62, -0.1f, 255, 255, 255, 255}, {62, 40, -0.1f, 255, 128, 0, 255}});
    };
    scene();
    const KqPicture immediate = frame();
    SetUp();
    GXHostSkipDrawing(true);
    EXPECT_TRUE(GXHostIsDrawingSkipped());
    alignas(GX_DISPLAYLIST_ALIGN) uint8_t list[256];
    GXBeginDisplayList(list, sizeof list);
    scene();
    const uint32_t size = GXEndDisplayList();
    scene();
    GXCallDisplayList(list, size);
    GXHostSkipDrawing(false);
    EXPECT_FALSE(GXHostIsDrawingSkipped());
    EXPECT_EQ(count(0), kSize * kSize);
    GXCallDisplayList(list, size);
    EXPECT_EQ(frame().rgb, immediate.rgb);
    SetUp();
    scene();
    EXPECT_EQ(frame().rgb, immediate.rgb);
}

// A frame nobody looks at copies nothing into its external frame buffer, yet its clear leaves the
// EFB as a drawn frame's would: what was drawn, poked or cleared to another colour since the last
// clear is cleared, colours and depths.
TEST_F(GxDrawTest, SkippedFramesCopyNothingButClearWhatChanged)
{
    const GXColor red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    std::vector<uint8_t> xfb(GXHostXfbStride(kSize) * kSize * 2);
    GXSetDispCopySrc(0, 0, kSize, kSize);
    GXSetDispCopyYScale(1.0f);
    GXSetDispCopyDst(kSize, kSize);
    auto skippedcopy = [&](GXColor color) {
        std::fill(xfb.begin(), xfb.end(), 0xEE);
        GXSetCopyClear(color, 0xFFFFFF);
        GXHostSkipDrawing(true);
        GXCopyDisp(xfb.data(), true);
        GXDrawDone();
        GXHostSkipDrawing(false);
        EXPECT_TRUE(std::all_of(xfb.begin(), xfb.end(), [](uint8_t b) { return b == 0xEE; })) << "copied";
    };
    GXSetCopyClear(red, 0xFFFFFF);
    GXCopyDisp(xfb.data(), true);
    ASSERT_EQ(count(0xFF0000), kSize * kSize);

    rectangle(8, 8, 40, 40, 0.5f, 0x00FF00);
    skippedcopy(red);
    EXPECT_EQ(count(0xFF0000), kSize * kSize) << "drawn since the clear";
    GXPokeARGB(3, 4, 0xFF00FF00);
    skippedcopy(red);
    EXPECT_EQ(count(0xFF0000), kSize * kSize) << "poked since the clear";
    skippedcopy(blue);
    EXPECT_EQ(count(0x0000FF), kSize * kSize) << "another colour";
    skippedcopy(blue);
    EXPECT_EQ(count(0x0000FF), kSize * kSize);
    // The rectangle's depths were cleared too: one drawn farther now shows whole.
    rectangle(8, 8, 40, 40, 0.9f, 0xFFFFFF);
    EXPECT_EQ(count(0xFFFFFF), 32 * 32);
}

// Indices in a list read the arrays that are set when the list is called.
TEST_F(GxDrawTest, IndexedDisplayListReadsTheArraysOfTheCall)
{
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    alignas(GX_DISPLAYLIST_ALIGN) uint8_t list[64];
    GXBeginDisplayList(list, sizeof list);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
    for (uint16_t i = 0; i < 4; ++i) {
        GXPosition1x16(i);
        GXColor1x16(i);
    }
    GXEnd();
    const uint32_t size = GXEndDisplayList();
    ASSERT_EQ(size, 32u);
    const float left[4][3] = {{0, 0, -0.5f}, {20, 0, -0.5f}, {0, 64, -0.5f}, {20, 64, -0.5f}};
    const float right[4][3] = {{44, 0, -0.5f}, {64, 0, -0.5f}, {44, 64, -0.5f}, {64, 64, -0.5f}};
    const uint8_t red[4][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    GXSetArray(GX_VA_CLR0, red, sizeof red[0]);
    GXSetArray(GX_VA_POS, left, sizeof left[0]);
    GXCallDisplayList(list, size);
    GXSetArray(GX_VA_POS, right, sizeof right[0]);
    GXCallDisplayList(list, size);
    EXPECT_EQ(count(0xFF0000), 2 * 20 * 64);
    EXPECT_EQ(pixel(54, 32), 0xFF0000u);
}

// Commands beyond the buffer are lost and the list is refused; a list cut short or holding an
// unknown command runs no further than its last whole command.
TEST_F(GxDrawTest, DisplayListOverflowIsRefusedAndDamagedListsStop)
{
    alignas(GX_DISPLAYLIST_ALIGN) uint8_t list[128];
    std::fill(std::begin(list), std::end(list), uint8_t{0xEE});
    GXBeginDisplayList(list, 64);
    rectangle(0, 0, 64, 64, 0.5f, 0xFFFFFF);
    EXPECT_EQ(GXEndDisplayList(), 0u);
    EXPECT_TRUE(std::all_of(list + 64, std::end(list), [](uint8_t b) { return b == 0xEE; }));

    GXBeginDisplayList(list, sizeof list);
    draw(GX_TRIANGLES, {{0, 0, -0.5f, 255, 255, 255, 255}, {64, 0, -0.5f, 255, 255, 255, 255},
                        {0, 64, -0.5f, 255, 255, 255, 255}});
    draw(GX_TRIANGLES, {{64, 0, -0.5f, 0, 0, 255, 255}, {64, 64, -0.5f, 0, 0, 255, 255},
                        {0, 64, -0.5f, 0, 0, 255, 255}});
    const uint32_t size = GXEndDisplayList();
    ASSERT_EQ(size, 2u * 51 + 26);
    GXCallDisplayList(list, 80); // the second triangle cut short
    EXPECT_EQ(pixel(8, 8), 0xFFFFFFu);
    EXPECT_EQ(count(0x0000FF), 0);
    list[0] = 0x55;
    SetUp();
    GXCallDisplayList(list, size);
    EXPECT_EQ(count(0), kSize * kSize);
}

} // namespace
