// The textured span fillers: perspective blocks and tail, texel addressing and offsets, light,
// the blends and their alpha extremes, the colour key and texel alpha, the 16-bit forwards.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "engine/core/kq_types.h"
#include "tests/engine/render/kq_render_map_fixture.h"
#include "tests/support/kq_hostcpu.h"

namespace {

using MapRender = MapRenderTest;

// A palette texture whose texel shows its column: red carries column / 64, green column % 64,
// both kept by the RGB565 screen under the dither when lit by 256.
MapTexel columncolour(int column) { return {255, (column >> 6) << 3, (column & 63) << 2, 0}; }
int column(uint16_t pixel) { return ((pixel >> 11) << 6) | ((pixel >> 5) & 63); }
int redfield(uint16_t pixel) { return pixel >> 11; }
int greenfield(uint16_t pixel) { return (pixel >> 5) & 63; }

// u(k) = (u0 + k du) / (z0 + k dz): with z from 1 to 1/4 and u from 0 to 200 texels over n = 41
// columns, u(16) = 800/29 = 27.6, u(32) = 1600/17 = 94.1, u(39) = 1950/11.75 = 166.0.
TEST_F(MapRender, BlocksAreExactEverySixteenPixelsAndTheTailStopsAStepShort)
{
    texture8([](int x, int) { return x; }, columncolour);
    maprow(0, {0, 1.0f, 0}, {40, 0.25f, 200});
    // Ten pixels are all tail: u(9) = 450/4.25 = 105.9, steps of 105.9/10.
    maprow(1, {0, 1.0f, 0}, {10, 0.25f, 200});
    draw(kq_render_map8, 0, 2);
    struct Case {
        int x, y, column;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{16, 0, 27}, Case{32, 0, 94},
                          Case{8, 0, 13},   // halfway between the block's ends (exact: 11.4)
                          Case{39, 0, 156}, // 94.1 + 7 x (166.0 - 94.1) / 8: one step short of 166
                          Case{4, 1, 42},   // 4 x 10.59 (exact: 25)
                          Case{9, 1, 95}})  // 9 x 10.59, one step short of 105.9
        EXPECT_EQ(column(pixel(c.x, c.y)), c.column) << c.x << "," << c.y;
}

TEST_F(MapRender, CoordinatesWrapAndOffsetsReachFifteenSixteenthsOfATexel)
{
    // Column 1 white, the last column grey, every other black.
    const auto shade = [](int x, int side) { return x == 1 ? 255 : (x == side - 1 ? 128 : 0); };
    struct Case {
        int type;
        float u;          // in texels of a 256-texel texture
        int redfield[4];  // columns 0..3 of row 3; the run starts at column 0
    };
    const float texel8 = 1.0f / 65536.0f;
    for (const Case& c : {Case{KQ_RENDER_TEXTURE8, -0.5f, {16, 16, 16, 16}},
                          Case{KQ_RENDER_TEXTURE8, 1.0f - 240 * texel8, {31, 0, 0, 0}},
                          Case{KQ_RENDER_TEXTURE8, 1.0f - 241 * texel8, {0, 0, 0, 0}},
                          Case{KQ_RENDER_TEXTURE565, -0.5f, {16, 16, 16, 16}},
                          Case{KQ_RENDER_TEXTURE565, 0.5f - 30720 * texel8, {31, 0, 0, 0}},
                          Case{KQ_RENDER_TEXTURE565, 0.5f - 30721 * texel8, {0, 0, 0, 0}},
                          Case{KQ_RENDER_TEXTURE4444, 0.5f - 30720 * texel8, {30, 0, 0, 0}}}) {
        if (c.type == KQ_RENDER_TEXTURE8)
            texture8([](int x, int) { return x; }, [&](int i) {
                const int s = shade(i, 256);
                return MapTexel{255, s, s, s};
            });
        else
            texture16(c.type, [&](int x, int) {
                const int s = shade(x, 512);
                return c.type == KQ_RENDER_TEXTURE565 ? kq_render_pack(s, s, s)
                                                      : 0xF000 | ((s >> 4) * 0x111);
            });
        fillscreen(kBackground);
        kq_render_zbufferreset();
        maprow(3, {0, 1.0f, c.u}, {4, 1.0f, c.u});
        draw(c.type == KQ_RENDER_TEXTURE8 ? kq_render_map8
                                          : (c.type == KQ_RENDER_TEXTURE565 ? kq_render_map16 : kq_render_map12),
             3, 4);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(redfield(pixel(x, 3)), c.redfield[x]) << c.type << " " << c.u << " " << x;
    }
}

// The three texture types, each with its opaque, translucent and gouraud members.
struct Members {
    int type;
    void (*map)(), (*maptrans)(), (*gourmap)(), (*gourmaptrans)();
};
const Members kMembers[] = {
    {KQ_RENDER_TEXTURE8, kq_render_map8, kq_render_maptrans8, kq_render_gourmap8, kq_render_gourmaptrans8},
    {KQ_RENDER_TEXTURE4444, kq_render_map12, kq_render_maptrans12, kq_render_gourmap12, kq_render_gourmaptrans12},
    {KQ_RENDER_TEXTURE565, kq_render_map16, kq_render_maptrans16, kq_render_gourmap16, kq_render_gourmaptrans16},
};

TEST_F(MapRender, TranslucentMembersDrawNothingAtZeroAndAsTheOpaqueMemberAtFull)
{
    for (const Members& m : kMembers) {
        pattern(m.type);
        const Frame background = frame([] {});
        for (const auto& [opaque, trans] : {std::pair{m.map, m.maptrans}, {m.gourmap, m.gourmaptrans}}) {
            EXPECT_EQ(frame([&] { draw(trans, 0, kWindow, 255, 200, 150, 100); }),
                      frame([&] { draw(opaque, 0, kWindow, 255, 200, 150, 100); }))
                << m.type;
            EXPECT_EQ(frame([&] { draw(trans, 0, kWindow, 0); }), background) << m.type;
        }
    }
}

// Translucent RGB565 runs of every length remainder, at the screen's left and right edges, over a
// random screen against the formula pixel by pixel; lights past 256 take the four-lane path.
TEST_F(MapRender, TranslucentSixteenBitRunsMatchThePixelFormula)
{
    std::mt19937 random(565);
    std::uniform_int_distribution<int> channel(0, 255), any(0, 0xFFFF), alpha(1, 254), length(1, 40);
    const int lights[] = {256, 200, 97, 300};
    uint16_t* screen = kq_screen_getbuffer();
    for (int round = 0; round < 24; ++round) {
        const MapTexel t = {255, channel(random), channel(random), channel(random)};
        uniform(KQ_RENDER_TEXTURE565, t);
        const kq_trenderrgb texel = kq_render_expand565(kq_render_pack(t.r, t.g, t.b));
        const int light = lights[round % 4], a = alpha(random);
        const kq_trenderrgb lit = {(texel.r * light) >> 8, (texel.g * light) >> 8, (texel.b * light) >> 8};
        std::vector<uint16_t> before(kScreenWidth * 4);
        for (uint16_t& p : before) p = static_cast<uint16_t>(any(random));
        std::copy(before.begin(), before.end(), screen);
        kq_render_zbufferreset();
        int xl[4];
        for (int y = 0; y < 4; ++y) {
            const int n = length(random);
            xl[y] = y == 0 ? 0 : (y == 1 ? kScreenWidth - n : static_cast<int>(random() % (kScreenWidth - n)));
            maprow(y, {static_cast<float>(xl[y]), 1.0f}, {static_cast<float>(xl[y] + n), 1.0f, 100});
        }
        draw(kq_render_maptrans16, 0, 4, a, static_cast<float>(light), static_cast<float>(light), static_cast<float>(light));
        for (int y = 0; y < 4; ++y) {
            const float right = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer)[y].x[1];
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint16_t old = before[y * kScreenWidth + x];
                const kq_trenderdither d = kq_render_dither(y, x + xl[y]);
                const int expected = x >= xl[y] && x < right
                                         ? kq_render_blendpixel<kq_trenderblend::trans>(lit, kq_render_expand565(old), a, d.rb, d.g)
                                         : old;
                ASSERT_EQ(pixel(x, y), expected) << round << " row " << y << " x " << x << " from " << xl[y];
            }
        }
    }
}

// The flat 16-bit members draw eight pixels at a time; the gouraud members under one light on
// every corner draw the same pixels and depths four at a time or one by one (depths of powers of
// two keep the light exact through the division by z). Random texels, screens, lights, slopes,
// lengths and offsets on the 640-pixel screen's rows.
TEST_F(MapRender, FlatEightPixelRunsMatchTheGouraudRunsOfTheSameLight)
{
    struct Pair {
        int type;
        void (*flat)(), (*gouraud)();
        bool translucent;
    };
    std::mt19937 random(4444);
    std::uniform_int_distribution<int> any(0, 0xFFFF), light(0, 255), alpha(1, 254), length(1, 120), coordinate(-600, 600);
    const float depths[] = {0.25f, 0.5f, 1.0f, 2.0f};
    constexpr int kRows = 8;
    uint16_t* screen = kq_screen_getbuffer();
    std::vector<uint16_t> before(kScreenWidth * kRows);
    const auto rows = [&](void (*member)(), int a, int l) {
        std::copy(before.begin(), before.end(), screen);
        kq_render_zbufferreset();
        draw(member, 0, kRows, a, static_cast<float>(l), static_cast<float>(l), static_cast<float>(l));
        return std::pair{std::vector<uint16_t>(screen, screen + kScreenWidth * kRows),
                         std::vector<uint32_t>(kq_render_zbuffer, kq_render_zbuffer + kScreenWidth * kRows)};
    };
    for (const Pair& p : {Pair{KQ_RENDER_TEXTURE565, kq_render_map16, kq_render_gourmap16, false},
                          Pair{KQ_RENDER_TEXTURE565, kq_render_maptrans16, kq_render_gourmaptrans16, true},
                          Pair{KQ_RENDER_TEXTURE4444, kq_render_map12, kq_render_gourmap12, false},
                          Pair{KQ_RENDER_TEXTURE4444, kq_render_maptrans12, kq_render_gourmaptrans12, true},
                          Pair{KQ_RENDER_TEXTURE4444, kq_render_mapbinary12, kq_render_gourmapbinary12, false}}) {
        texture16(p.type, [&](int, int) { return any(random); });
        for (int round = 0; round < 6; ++round) {
            for (uint16_t& pixel : before) pixel = static_cast<uint16_t>(any(random));
            const int l = light(random), a = p.translucent ? alpha(random) : 255;
            for (int y = 0; y < kRows; ++y) {
                const int n = length(random), xl = static_cast<int>(random() % (kScreenWidth - n));
                const auto end = [&](int x) {
                    return MapEnd{static_cast<float>(x), depths[random() % 4], static_cast<float>(coordinate(random)),
                                  static_cast<float>(coordinate(random)), static_cast<float>(l), static_cast<float>(l),
                                  static_cast<float>(l)};
                };
                maprow(y, end(xl), end(xl + n));
            }
            const auto gouraud = rows(p.gouraud, a, 0);
            ASSERT_EQ(rows(p.flat, a, l), gouraud) << p.type << " round " << round << " light " << l;
            ASSERT_NE(gouraud.first, before);
        }
    }
}

// At the AVX2 tier the flat 16-bit members draw pieces of sixteen pixels through a path of their
// own: the same pixels and depths as the baseline's eight-lane path, over z-buffers that cut rows
// into runs of every length, at the right edge (pieces that would pass it), and at depths beyond
// 2^31 and 2^32 and behind the eye.
TEST_F(MapRender, TheWidePathOfTheAvx2TierDrawsThePixelsAndDepthsOfTheEightLanePath)
{
    KQ_REQUIRE_TIER(HOSTCPU_TIERAVX2);
    std::mt19937 random(1616);
    std::uniform_int_distribution<int> any(0, 0xFFFF), light(0, 256), alpha(1, 254), length(1, 90), coordinate(-600, 600);
    std::uniform_int_distribution<uint32_t> stored(0, 4000);
    const float depths[] = {0.25f, 0.5f, 1.0f, 2.0f, 2e-7f, 1e-10f, -1.0f};
    constexpr int kRows = 8;
    uint16_t* screen = kq_screen_getbuffer();
    std::vector<uint16_t> before(kScreenWidth * kRows);
    std::vector<uint32_t> beforedepth(kScreenWidth * kRows);
    const auto rows = [&](void (*member)(), hostcpu_ttier tier, int a, int l) {
        const KqCpuTier capped(tier);
        std::copy(before.begin(), before.end(), screen);
        std::copy(beforedepth.begin(), beforedepth.end(), kq_render_zbuffer);
        draw(member, 0, kRows, a, static_cast<float>(l), static_cast<float>(l), static_cast<float>(l));
        return std::pair{std::vector<uint16_t>(screen, screen + kScreenWidth * kRows),
                         std::vector<uint32_t>(kq_render_zbuffer, kq_render_zbuffer + kScreenWidth * kRows)};
    };
    struct Member {
        int type;
        void (*member)();
        int alpha; // 0: random
    };
    for (const Member& m : {Member{KQ_RENDER_TEXTURE565, kq_render_map16, 255}, Member{KQ_RENDER_TEXTURE565, kq_render_maptrans16, 0},
                            Member{KQ_RENDER_TEXTURE4444, kq_render_map12, 255}, Member{KQ_RENDER_TEXTURE4444, kq_render_maptrans12, 0},
                            Member{KQ_RENDER_TEXTURE4444, kq_render_mapbinary12, 255}}) {
        texture16(m.type, [&](int, int) { return any(random); });
        for (int round = 0; round < 8; ++round) {
            for (uint16_t& pixel : before) pixel = static_cast<uint16_t>(any(random));
            for (uint32_t& d : beforedepth) d = round % 4 == 3 ? 0xFFFFFFFFu : stored(random);
            const int l = light(random), a = m.alpha ? m.alpha : alpha(random);
            for (int y = 0; y < kRows; ++y) {
                const int n = length(random);
                const int xl = y == 0 ? kScreenWidth - n : static_cast<int>(random() % (kScreenWidth - n));
                const float far = depths[random() % 7];
                const auto end = [&](int x, float z) {
                    return MapEnd{static_cast<float>(x), z, static_cast<float>(coordinate(random)),
                                  static_cast<float>(coordinate(random))};
                };
                maprow(y, end(xl, round % 4 == 3 ? far : depths[random() % 4]), end(xl + n, round % 4 == 3 ? far : depths[random() % 4]));
            }
            const auto eight = rows(m.member, HOSTCPU_TIERBASELINE, a, l);
            ASSERT_EQ(rows(m.member, HOSTCPU_TIERAVX2, a, l), eight) << m.type << " round " << round << " light " << l;
            ASSERT_NE(eight.first, before);
        }
    }
}

TEST_F(MapRender, SixteenBitKeyAndAlphaMembersForwardToTheirPlainMembers)
{
    pattern(KQ_RENDER_TEXTURE565);
    struct Case {
        void (*member)();
        void (*same)();
    };
    for (const Case& c : {Case{kq_render_mapbinary16, kq_render_map16}, Case{kq_render_mapalpha16, kq_render_maptrans16},
                          Case{kq_render_gourmapbinary16, kq_render_gourmap16},
                          Case{kq_render_gourmapalpha16, kq_render_gourmaptrans16}})
        EXPECT_EQ(frame([&] { draw(c.member, 0, kWindow, 128, 220, 180, 90); }),
                  frame([&] { draw(c.same, 0, kWindow, 128, 220, 180, 90); }));
}

TEST_F(MapRender, TheKeyDrawsTexelsOfAlphaFromOneHundredTwentyEightWithTheirDepths)
{
    // Column 0: alpha 127, column 1: alpha 128; both white.
    texture8([](int x, int) { return x & 1; }, [](int i) { return MapTexel{127 + i, 255, 255, 255}; });
    // Row 0 on column 0 of the texture, row 1 on column 1; depth 1 to 1/2 over columns 0..4.
    maprow(0, {0, 1.0f, 0.5f}, {4, 0.5f, 0.5f});
    maprow(1, {0, 1.0f, 1.5f}, {4, 0.5f, 1.5f});
    kq_render_zbuffer[0] = 7000;
    draw(kq_render_mapbinary8, 0, 2);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(x, 0), kBackground) << x;
        EXPECT_EQ(redfield(pixel(x, 1)), 31) << x;
    }
    EXPECT_EQ(depth(0, 0), 7000u);
    EXPECT_EQ(depth(1, 0), 0xFFFFFFFFu);
    // 512 / z from 512 to 1024 over xr - xl = 4 columns (the texture steps divide by 5).
    EXPECT_EQ((std::vector<uint32_t>{depth(0, 1), depth(1, 1), depth(2, 1), depth(3, 1)}),
              (std::vector<uint32_t>{512, 640, 768, 896}));
}

TEST_F(MapRender, KeyAndTexelAlphaReadThePlainTexelTheColourTheOffsetOne)
{
    // Column 0 black and opaque, column 1 white and clear; on row 3 the first pixel's offset (240)
    // carries 1 - 240/65536 texels into column 1, the second's (112) does not.
    texture8([](int x, int) { return x & 1; },
             [](int i) { return i ? MapTexel{0, 255, 255, 255} : MapTexel{255, 0, 0, 0}; });
    maprow(3, {0, 1.0f, 1.0f - 240.0f / 65536}, {2, 1.0f, 1.0f - 240.0f / 65536});
    draw(kq_render_mapbinary8, 3, 4);
    EXPECT_EQ(redfield(pixel(0, 3)), 31);
    EXPECT_EQ(redfield(pixel(1, 3)), 0);
    // Texel alpha 255 of the plain texel, polygon alpha 128: t = 127, white blended over the
    // background's red 96, plus the dither 5 of row 3, column phase 0.
    fillscreen(kBackground);
    draw(kq_render_mapalpha8, 3, 4, 128);
    EXPECT_EQ(redfield(pixel(0, 3)), (96 + ((127 * (255 - 96)) >> 8) + 5) >> 3);
}

TEST_F(MapRender, AlphaMembersScaleThePolygonAlphaByTheTexelsWithoutAShortcut)
{
    for (const int type : {int{KQ_RENDER_TEXTURE8}, int{KQ_RENDER_TEXTURE4444}}) {
        uniform(type, {128, 240, 0, 0});
        maprow(0, {0, 1.0f}, {1, 1.0f});
        // t = 128 x 128 >> 8 = 64 at the pixel (0, 0), no dither there:
        // red 96 + (64 x 144 >> 8) = 132, green 64 + (64 x -64 >> 8) = 48.
        const Frame half = frame([&] {
            draw(type == KQ_RENDER_TEXTURE8 ? kq_render_mapalpha8 : kq_render_mapalpha12, 0, 1, 128);
        });
        EXPECT_EQ(half.rgb[0], 132 & 0xF8) << type;
        EXPECT_EQ(half.rgb[1], 48) << type;
        // At polygon alpha 255 still a blend, t = 127: the depths stay.
        const Frame full = frame([&] {
            draw(type == KQ_RENDER_TEXTURE8 ? kq_render_mapalpha8 : kq_render_mapalpha12, 0, 1, 255);
        });
        EXPECT_EQ(full.depth[0], 0xFFFFFFFFu) << type;
        EXPECT_EQ(full.rgb[0], (96 + ((127 * 144) >> 8)) & 0xF8) << type;
    }
}

// Red from 200 at depth 1 to 100 at depth 2 over n = 5 columns: 16.16 values 200 and 100 at the
// ends, step ((-100 << 16) << 4) / 5 >> 4 = -20 a pixel. A white texel lit by 200, 180, 160, 140
// gives 199, 179, 159, 139, plus the red dither 0, 4, 2, 6 of row 0.
TEST_F(MapRender, GouraudLightIsDividedByDepthAtTheEndsAndSteppedBetween)
{
    uniform(KQ_RENDER_TEXTURE8, {255, 255, 255, 255});
    maprow(0, {0, 1.0f, 0, 0, 200}, {4, 0.5f, 0, 0, 100});
    draw(kq_render_gourmap8, 0, 1);
    EXPECT_EQ((std::vector<int>{redfield(pixel(0, 0)), redfield(pixel(1, 0)), redfield(pixel(2, 0)),
                                redfield(pixel(3, 0))}),
              (std::vector<int>{199 >> 3, 183 >> 3, 161 >> 3, 145 >> 3}));
    EXPECT_EQ(greenfield(pixel(1, 0)), 0);
}

// The opaque gouraud members draw eight pixels at a time where the light stays within 0..256: rows
// of every length at the screen's edges against the formula pixel by pixel, lights stepped up and
// down and past 256 (the one intensity wraps; three channels take the four-lane path there).
TEST_F(MapRender, GouraudOpaqueRunsMatchThePixelFormula)
{
    std::mt19937 random(1908);
    std::uniform_int_distribution<int> channel(0, 255), length(1, 40);
    const int tops[] = {255, 256, 300};
    for (const Members& m : kMembers) {
        for (int round = 0; round < 12; ++round) {
            const MapTexel t = {255, channel(random), channel(random), channel(random)};
            uniform(m.type, t);
            const kq_trenderrgb texel =
                m.type == KQ_RENDER_TEXTURE8
                    ? kq_trenderrgb{t.r, t.g, t.b}
                    : (m.type == KQ_RENDER_TEXTURE565 ? kq_render_expand565(kq_render_pack(t.r, t.g, t.b))
                                                      : kq_trenderrgb{t.r & 0xF0, t.g & 0xF0, t.b & 0xF0});
            fillscreen(kBackground);
            kq_render_zbufferreset();
            int xl[4], n[4], ends[4][2][3];
            for (int y = 0; y < 4; ++y) {
                n[y] = length(random);
                xl[y] = y == 0 ? 0 : (y == 1 ? kScreenWidth - n[y] : static_cast<int>(random() % (kScreenWidth - n[y])));
                std::uniform_int_distribution<int> light(0, tops[random() % 3]);
                for (auto& end : ends[y])
                    for (int& c : end) c = light(random);
                const auto end = [&](int side) {
                    const int* c = ends[y][side];
                    return MapEnd{static_cast<float>(xl[y] + side * n[y]), 1.0f, 0, 0, static_cast<float>(c[0]),
                                  static_cast<float>(c[1]), static_cast<float>(c[2])};
                };
                maprow(y, end(0), end(1));
            }
            draw(m.gourmap, 0, 4);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < kScreenWidth; ++x) {
                    int lit[3];
                    for (int c = 0; c < 3; ++c) {
                        // Depth 1 keeps the corner colours exact: 16.16 light stepped over xr - xl + 1.
                        const int channel = m.type == KQ_RENDER_TEXTURE8 ? c : 0, from = ends[y][0][channel] << 16;
                        const int step = (((ends[y][1][channel] - ends[y][0][channel]) << 16) * 16 / (n[y] + 1)) >> 4;
                        // Wrapping: the unused light of a pixel past the span's ends may pass the int range.
                        int light = kq_wrap_add(from, kq_wrap_mul(step, x - xl[y])) >> 16;
                        if (m.type != KQ_RENDER_TEXTURE8) light &= 255;
                        lit[c] = (c == 0 ? texel.r : (c == 1 ? texel.g : texel.b)) * light >> 8;
                    }
                    const kq_trenderdither d = kq_render_dither(y, x + xl[y]);
                    const int expected = x >= xl[y] && x < xl[y] + n[y]
                                             ? kq_render_packclamped(lit[0] + d.rb, lit[1] + d.g, lit[2] + d.rb)
                                             : kBackground;
                    ASSERT_EQ(pixel(x, y), expected) << m.type << " round " << round << " row " << y << " x " << x;
                }
            }
        }
    }
}

// Rows cut into runs of every length by the depths already stored draw, under the key where every
// texel passes it, the pixels of the plain member, whose runs are worked out one at a time, and
// each run's depths from its start.
TEST_F(MapRender, KeyedRowsCutIntoRunsDrawThePixelsOfThePlainMember)
{
    std::mt19937 random(1212);
    std::uniform_int_distribution<int> any(0, 0xFFFF), light(0, 256), length(1, 200), coordinate(-600, 600), cut(1, 12);
    const float depths[] = {0.25f, 0.5f, 1.0f, 2.0f};
    constexpr int kRows = 8;
    uint16_t* screen = kq_screen_getbuffer();
    std::vector<uint32_t> stored(kScreenWidth * kRows);
    const auto rows = [&](void (*member)(), int l) {
        fillscreen(kBackground);
        std::copy(stored.begin(), stored.end(), kq_render_zbuffer);
        draw(member, 0, kRows, 255, static_cast<float>(l), static_cast<float>(l), static_cast<float>(l));
        return std::vector<uint16_t>(screen, screen + kScreenWidth * kRows);
    };
    struct Pair {
        int type;
        void (*plain)(), (*keyed)();
    };
    for (const Pair& p : {Pair{KQ_RENDER_TEXTURE8, kq_render_map8, kq_render_mapbinary8},
                          Pair{KQ_RENDER_TEXTURE4444, kq_render_map12, kq_render_mapbinary12}}) {
        if (p.type == KQ_RENDER_TEXTURE8)
            texture8([&](int, int) { return any(random) & 255; },
                     [&](int) { return MapTexel{128 + (any(random) & 127), any(random) & 255, any(random) & 255, any(random) & 255}; });
        else
            texture16(p.type, [&](int, int) { return any(random) | 0x8000; });
        for (int round = 0; round < 6; ++round) {
            // Visible and hidden stretches of 1 to 12 columns in turn.
            bool visible = true;
            for (size_t x = 0; x < stored.size();) {
                for (int k = cut(random); k > 0 && x < stored.size(); --k) stored[x++] = visible ? 0xFFFFFFFFu : 0;
                visible = !visible;
            }
            MapEnd ends[kRows][2];
            for (int y = 0; y < kRows; ++y) {
                const int n = length(random), xl = static_cast<int>(random() % (kScreenWidth - n));
                const auto end = [&](int x) {
                    return MapEnd{static_cast<float>(x), depths[random() % 4], static_cast<float>(coordinate(random)),
                                  static_cast<float>(coordinate(random))};
                };
                ends[y][0] = end(xl);
                ends[y][1] = end(xl + n);
                maprow(y, ends[y][0], ends[y][1]);
            }
            const int l = light(random);
            const std::vector<uint16_t> plain = rows(p.plain, l);
            ASSERT_EQ(rows(p.keyed, l), plain) << p.type << " round " << round;
            ASSERT_NE(plain, std::vector<uint16_t>(plain.size(), kBackground));
            // The key's depths: 512 / z stepped across the row, summed one by one from each run's start.
            for (int y = 0; y < kRows; ++y) {
                const int xl = static_cast<int>(ends[y][0].x), xr = static_cast<int>(ends[y][1].x);
                const float depthl = 512.0f / ends[y][0].z;
                const float step = (512.0f / ends[y][1].z - depthl) / static_cast<float>(xr - xl);
                float d = 0;
                for (int x = xl; x < xr; ++x, d += step) {
                    const size_t at = static_cast<size_t>(y * kScreenWidth + x);
                    if (stored[at] == 0) continue;
                    if (x == xl || stored[at - 1] == 0) d = depthl + step * static_cast<float>(x - xl);
                    ASSERT_EQ(kq_render_zbuffer[at], kq_render_depthvalue(d))
                        << p.type << " round " << round << " row " << y << " x " << x;
                }
            }
        }
    }
}

TEST_F(MapRender, RedIsTheOneIntensityOfThreeMembers)
{
    struct Case {
        int type;
        void (*member)();
        bool intensity;
    };
    for (const Case& c : {Case{KQ_RENDER_TEXTURE565, kq_render_gourmap16, true},
                          Case{KQ_RENDER_TEXTURE4444, kq_render_gourmap12, true},
                          Case{KQ_RENDER_TEXTURE4444, kq_render_gourmapbinary12, true},
                          Case{KQ_RENDER_TEXTURE8, kq_render_gourmap8, false},
                          Case{KQ_RENDER_TEXTURE4444, kq_render_gourmapadd12, false},
                          Case{KQ_RENDER_TEXTURE565, kq_render_gourmaptrans16, false}}) {
        uniform(c.type, {255, 208, 160, 96});
        const auto lit = [&](float g, float b) {
            return frame([&] {
                for (int y = 0; y < 4; ++y) maprow(y, {0, 1.0f, 0, 0, 255, g, b}, {8, 0.5f, 0, 0, 255, g, b});
                draw(c.member, 0, 4, 128);
            });
        };
        const Frame red = lit(0, 0);
        EXPECT_EQ(red == lit(255, 255), c.intensity) << c.type;
        // The opaque palette member keeps the texture's red only: green is the dither's.
        if (c.member == kq_render_gourmap8) {
            EXPECT_EQ(red.rgb[1], 0);
        }
    }
}

TEST_F(MapRender, MultiplyingBy128KeepsTheScreenPlusTheDither)
{
    for (const int type : {int{KQ_RENDER_TEXTURE8}, int{KQ_RENDER_TEXTURE4444}, int{KQ_RENDER_TEXTURE565}}) {
        uniform(type, {255, 128, 128, 128});
        for (int y = 0; y < 4; ++y) maprow(y, {0, 1.0f}, {9, 1.0f});
        void (*member)() = type == KQ_RENDER_TEXTURE8 ? kq_render_mapmul8
                                                     : (type == KQ_RENDER_TEXTURE565 ? kq_render_mapmul16 : kq_render_mapmul12);
        // flatsub with colour 0 is the screen plus the dither.
        EXPECT_EQ(frame([&] { draw(member, 0, 4); }), frame([&] { draw(kq_render_flatsub16, 0, 4, 255, 0, 0, 0); }))
            << type;
    }
}

} // namespace
