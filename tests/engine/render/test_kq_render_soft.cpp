// The software rasterizer: z-buffer runs, edge walks, fans, the ten untextured fillers over a known
// background, wire lines, the clear, screen capture and prepared textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <iterator>
#include <random>
#include <vector>

#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/render/kq_render_soft_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

using SoftRender = SoftRenderTest;

// Copies the first n runs out of the buffer that the span tests fill. The next span test
// overwrites that buffer, so n must be the count the latest test returned, and the copy has to be
// taken before another call.
std::vector<kq_trenderrun> runs(int n)
{
    const auto* r = reinterpret_cast<const kq_trenderrun*>(ptr_trenderzbufscan);
    return {r, r + n};
}

TEST(SoftRenderDepth, DepthValuesSaturate)
{
    // NaN fails every ordered comparison, so the conversion must settle it explicitly; the
    // expected result is the farthest depth rather than 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float d;
        uint32_t value;
    };
    // Fractions are dropped, so 512.75 gives 512 and 0.5 gives 0. Negative input stops at 0, and
    // 4294967296, which is one past the largest 32-bit value, stops at 0xFFFFFFFF.
    for (const Case& c : {Case{-5.0f, 0}, Case{0.5f, 0}, Case{512.75f, 512}, Case{4294967296.0f, 0xFFFFFFFFu},
                          Case{1e20f, 0xFFFFFFFFu}, Case{nan, 0xFFFFFFFFu}})
        EXPECT_EQ(kq_render_depthvalue(c.d), c.value) << c.d;
}

TEST_F(SoftRender, SpansAreCutIntoVisibleRuns)
{
    // A fresh z-buffer shows everything, and equal depths pass again.
    EXPECT_EQ(kq_render_zbufferspan(2, 9, 3, 1.0f, 1.0f), 1);
    // Both ends of a run are inclusive: {2, 9} is eight columns.
    EXPECT_EQ(runs(1), (std::vector<kq_trenderrun>{{2, 9}}));
    // The buffer holds 512 / z, so z = 1 stores 512 and z = 2 stores 256; a smaller number is
    // nearer.
    EXPECT_EQ(depth(2, 3), 512u);
    EXPECT_EQ(kq_render_zbufferspan(2, 9, 3, 1.0f, 1.0f), 1);

    // Visible, hidden, visible: two runs; the read-only test finds the same and stores nothing.
    kq_render_zbuffer[3 * kScreenWidth + 3] = 100;
    // Depth 256 beats the 512 stored in columns 2 and 4 but not the 100 planted in column 3, which
    // splits the span around that column.
    EXPECT_EQ(kq_render_zbufferspanreadonly(2, 4, 3, 2.0f, 2.0f), 2);
    EXPECT_EQ(runs(2), (std::vector<kq_trenderrun>{{2, 2}, {4, 4}}));
    EXPECT_EQ(depth(2, 3), 512u);
    EXPECT_EQ(kq_render_zbufferspan(2, 4, 3, 2.0f, 2.0f), 2);
    EXPECT_EQ(runs(2), (std::vector<kq_trenderrun>{{2, 2}, {4, 4}}));
    EXPECT_EQ(depth(2, 3), 256u);
    // The hidden column keeps its nearer value; the writing test stores only where it passes.
    EXPECT_EQ(depth(3, 3), 100u);

    // Depth steps linearly in 512 / z, one step short of the far end: 512, 640, 768, 896.
    EXPECT_EQ(kq_render_zbufferspan(0, 3, 5, 1.0f, 0.5f), 1);
    // The far end would be 512 / 0.5 = 1024. The difference of 512 is divided by the four columns
    // of the span, giving steps of 128, so 1024 itself is not reached.
    EXPECT_EQ((std::vector<uint32_t>{depth(0, 5), depth(1, 5), depth(2, 5), depth(3, 5)}),
              (std::vector<uint32_t>{512, 640, 768, 896}));

    kq_render_zbufferreset();
    EXPECT_EQ(depth(3, 3), 0xFFFFFFFFu);
}

// Both tests take four columns at a time: the read-only one finds the runs of the writing one over
// the same depths, and the writing one stores each passing column's depth value, column by column as
// a single column would, for depths near, far, past 2^31 and negative, and lengths of every remainder.
TEST_F(SoftRender, TheReadOnlySpanTestFindsTheRunsOfTheWritingOne)
{
    // The fixed seed repeats the same rounds on each run, so a round number in a failure message
    // can be reproduced.
    std::mt19937 random(12);
    std::uniform_int_distribution<uint32_t> stored(0, 600000);
    // The largest start plus the longest span ends at kScreenWidth - 41 + 39, which is still
    // inside the row.
    std::uniform_int_distribution<int> length(1, 40), column(0, kScreenWidth - 41);
    // These give 512, 1024, 256000 and about 465454, all within the range of the stored values,
    // then two depths past 32 bits that saturate, and a negative one that becomes 0.
    const float zs[] = {1.0f, 0.5f, 0.002f, 0.0011f, 1e-7f, 1e-12f, -0.5f};
    std::uniform_int_distribution<size_t> pick(0, std::size(zs) - 1);
    uint32_t* row = kq_render_zbuffer;
    for (int round = 0; round < 2000; ++round) {
        // Every fifth round starts from a cleared row, where all columns pass; the others mix
        // hidden and visible columns.
        for (int x = 0; x < kScreenWidth; ++x) row[x] = round % 5 == 0 ? 0xFFFFFFFFu : stored(random);
        const int x0 = column(random), x1 = x0 + length(random) - 1;
        const float z0 = zs[pick(random)], z1 = zs[pick(random)];
        const std::vector<uint32_t> before(row, row + kScreenWidth);
        // The read-only test has to go first: the writing one changes the row, and the two would
        // then no longer see the same depths.
        const int nbrun = kq_render_zbufferspanreadonly(x0, x1, 0, z0, z1);
        // Kept as a copy because the writing test below reuses the run buffer.
        const std::vector<kq_trenderrun> readonly = runs(nbrun);
        ASSERT_EQ(std::vector<uint32_t>(row, row + kScreenWidth), before) << round;
        ASSERT_EQ(kq_render_zbufferspan(x0, x1, 0, z0, z1), nbrun) << round;
        ASSERT_EQ(runs(nbrun), readonly) << round << " from " << x0 << " to " << x1 << " z " << z0 << " " << z1;
        std::vector<uint32_t> expected = before;
        float d = 512.0f / z0;
        // The depth is summed step by step rather than computed per column, so that its rounding
        // follows the running sum the rasterizer is expected to use.
        const float step = (512.0f / z1 - d) / static_cast<float>(x1 - x0 + 1);
        // A column passes when its depth is at most the stored one, so after the test each column
        // in the span holds the smaller of the two, and columns outside keep their old value.
        for (int x = x0; x <= x1; ++x, d += step) expected[x] = std::min(expected[x], kq_render_depthvalue(d));
        ASSERT_EQ(std::vector<uint32_t>(row, row + kScreenWidth), expected) << round;
    }
}

// Runs follow the visible columns over spans longer than one word of 64 columns: runs crossing a
// word's edge, spans ending on one, speckled and whole visibility.
TEST_F(SoftRender, RunsFollowTheVisibleColumnsAcrossWords)
{
    std::mt19937 random(5);
    // The longest span from the last start ends at column 3 + 300 - 1 = 302. Starting at 0 to 3
    // moves the spans off a multiple of four columns.
    std::uniform_int_distribution<int> length(1, 300), start(0, 3);
    uint32_t* row = kq_render_zbuffer;
    for (int round = 0; round < 600; ++round) {
        const int lengths[] = {63, 64, 65, 128, 129};
        // The first five rounds force the lengths just below, on and just above one word, then on
        // and above two; later rounds take random lengths.
        const int n = round < 5 ? lengths[round] : length(random);
        const int x0 = start(random), x1 = x0 + n - 1;
        const uint32_t share = random() % 4; // of four: none, a quarter, half, most columns hidden
        // The spans below are drawn at depth 512, so 100 hides a column and 0xFFFFFFFF shows it.
        // With share 0 nothing is hidden; with share 3 about three columns in four are.
        for (int x = 0; x < kScreenWidth; ++x) row[x] = random() % 4 < share ? 100u : 0xFFFFFFFFu;
        std::vector<kq_trenderrun> expected;
        for (int x = x0; x <= x1; ++x) {
            if (row[x] == 100u) continue;
            // A visible column directly after the last run extends it; after a gap it opens a new
            // run. This column-by-column walk is the reference for the word-wise search.
            if (!expected.empty() && expected.back().last == x - 1)
                expected.back().last = x;
            else
                expected.push_back({x, x});
        }
        // Odd rounds use the writing test and even ones the read-only test. The row is refilled
        // each round, so depths stored by one round do not affect the next.
        const bool writing = round % 2 == 1;
        const int nbrun = writing ? kq_render_zbufferspan(x0, x1, 0, 1.0f, 1.0f) : kq_render_zbufferspanreadonly(x0, x1, 0, 1.0f, 1.0f);
        ASSERT_EQ(runs(nbrun), expected) << round << ": " << x0 << " .. " << x1;
    }
}

// A read-only test whose depths all lie nearer than everything stored takes the span whole, but a
// stored value one below the farthest depth still hides its column, at either end of the span.
TEST_F(SoftRender, TheFarthestDepthOfASpanIsStillTested)
{
    struct Case {
        int x0, x1;
        float z0, z1;
    };
    // The farthest column is the last one where z falls and the first one where z grows: 1 to 0.5
    // runs from 512 up towards 1024, and 0.5 to 1 runs the other way.
    for (const Case& c : {Case{0, 99, 1.0f, 0.5f}, Case{0, 99, 0.5f, 1.0f}, Case{3, 300, 0.01f, 0.0123f}, Case{5, 6, 1.0f, 0.9f}}) {
        uint32_t* row = kq_render_zbuffer;
        std::fill(row, row + kScreenWidth, 0xFFFFFFFFu);
        ASSERT_EQ(kq_render_zbufferspanreadonly(c.x0, c.x1, 0, c.z0, c.z1), 1);
        EXPECT_EQ(runs(1), (std::vector<kq_trenderrun>{{c.x0, c.x1}}));
        // The depths as the test sums them, and the column of the farthest.
        float d = 512.0f / c.z0;
        const float step = (512.0f / c.z1 - d) / static_cast<float>(c.x1 - c.x0 + 1);
        int farthest = c.x0;
        uint32_t value = 0;
        // Equal values move the choice to the later column, so on a tie the last of the farthest
        // columns is taken.
        for (int x = c.x0; x <= c.x1; ++x, d += step)
            if (kq_render_depthvalue(d) >= value) value = kq_render_depthvalue(d), farthest = x;
        // With the farthest depth stored everywhere, each column is nearer or equal and the span
        // must come back whole.
        for (int x = c.x0; x <= c.x1; ++x) row[x] = value;
        ASSERT_EQ(kq_render_zbufferspanreadonly(c.x0, c.x1, 0, c.z0, c.z1), 1);
        // Lowering this single column by one makes its own depth fail by the smallest possible
        // margin, while its neighbours still pass.
        row[farthest] = value - 1;
        const int nbrun = kq_render_zbufferspanreadonly(c.x0, c.x1, 0, c.z0, c.z1);
        std::vector<kq_trenderrun> expected;
        // The expected runs are the span with the farthest column removed. When that column is an
        // end of the span, one of the two parts is empty and is not pushed.
        if (farthest > c.x0) expected.push_back({c.x0, farthest - 1});
        if (farthest < c.x1) expected.push_back({farthest + 1, c.x1});
        EXPECT_EQ(runs(nbrun), expected) << c.x0 << " .. " << c.x1;
    }
}

TEST_F(SoftRender, AnEdgeStepsOneFifthShortOfItsEnd)
{
    const kq_trendercorner top{2, 10, 1, 0, 0, 0, 0, 0}, bottom{7, 14, 1, 50, 0, 0, 0, 0};
    // The edge covers rows 10 to 13 and divides by 14 - 10 + 1 = 5, so x moves by (7 - 2) / 5 = 1
    // and red by 50 / 5 = 10 per row. The last row reaches x = 5, not 7.
    kq_render_polygonline(14, 10, 1, bottom, top);
    const auto* rows = static_cast<const kq_trenderspan*>(ptr_teng3d->spanbuffer);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(rows[10 + k].x[1], 2.0f + static_cast<float>(k)) << k;
        EXPECT_FLOAT_EQ(rows[10 + k].r[1], 10.0f * static_cast<float>(k)) << k;
    }
    // The bottom row is left out, and the walk fills only the side it was given: side 1 here, with
    // side 0 still at zero.
    EXPECT_FLOAT_EQ(rows[14].x[1], 0.0f);
    EXPECT_FLOAT_EQ(rows[10].x[0], 0.0f);
}

TEST_F(SoftRender, AFlatTriangleCoversItsRowsShortOfItsRightAndBottomEdges)
{
    // The slanted edge goes from x = 8 to 0 in steps of 8 / 9. Row 7 is at 8 - 56 / 9, about 1.78,
    // which leaves one pixel, and row 8 gets none.
    polygon(KQ_RENDER_FLAT, 255, {{0, 0, 1, 255, 255, 255}, {8, 0, 1, 255, 255, 255}, {0, 8, 1, 255, 255, 255}});
    for (int y = 0; y < kWindow; ++y) {
        int covered = 0;
        for (int x = 0; x < kWindow; ++x) covered += pixel(x, y) != kBackground;
        EXPECT_EQ(covered, y < 8 ? 8 - y : 0) << "row " << y;
    }
}

TEST_F(SoftRender, APolygonIsAFanAndItsFirstTwoCornersDrawNothing)
{
    // The back end's entries are called one by one here, so that the screen can be looked at
    // between two corners.
    kq_teng3dbackend& b = ptr_teng3d->backend;
    b.shader(nullptr, 255, KQ_RENDER_FLAT, 1);
    b.begin(4);
    b.vertex(0, 0, 1, 255, 255, 255, 0, 0);
    b.vertex(12, 0, 1, 255, 255, 255, 0, 0);
    EXPECT_EQ(pixel(0, 0), kBackground);
    b.vertex(12, 12, 1, 255, 255, 255, 0, 0);
    // The third corner completes the half above the diagonal, which holds (10, 2). The pixel (2,
    // 10) lies in the other half, which needs the fourth corner together with the first and third.
    EXPECT_NE(pixel(10, 2), kBackground);
    EXPECT_EQ(pixel(2, 10), kBackground);
    b.vertex(0, 12, 1, 255, 255, 255, 0, 0);
    EXPECT_NE(pixel(2, 10), kBackground);
}

// Row 0 of (100, 100, 100): red 100, 104, 102, 106 (fields 12, 13, 12, 13), green field 25 throughout;
// a run from column 1 starts at column phase 2.
TEST_F(SoftRender, FlatColourIsDitheredByRowAndRunPhase)
{
    setrows(0, 1, 255);
    setrow(0, 0, 4, 1, 100, 100, 100);
    kq_render_flat16();
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(x, 0) >> 11, (x & 1) ? 13 : 12) << x;
        // Green drops only two bits and its dither stays below 4, so 100 to 103 all give 25.
        EXPECT_EQ((pixel(x, 0) >> 5) & 63, 25) << x;
    }
    kq_render_zbufferreset();
    setrow(0, 1, 3, 1, 100, 100, 100);
    kq_render_flat16();
    // The phase is the column plus the start of its run: column 1 gets 1 + 1 = 2 and column 2 gets
    // 3, so red becomes 102 and then 106.
    EXPECT_EQ(pixel(1, 0) >> 11, (100 + 2) >> 3);
    EXPECT_EQ(pixel(2, 0) >> 11, (100 + 6) >> 3);
}

// Colour (64, 32, 200), alpha 96, over (96, 64, 160), at pixel (0, 0) where the dither is 0; the flat
// and gouraud member of each family agree when the corner colours are equal.
TEST_F(SoftRender, EachFillerBlendsAsItsFamily)
{
    struct Case {
        void (*flat)();
        void (*gouraud)();
        uint16_t pixel; // r, g, b fields
        bool writesdepth;
    };
    // Red as the example: translucent is 96 + ((96 * (64 - 96)) >> 8) = 84, additive is 96 + 64 =
    // 160, subtractive is 96 - 64 = 32, and multiplying is (96 * 64) >> 7 = 48. Blue shows the
    // limits: 160 + 200 stops at 255 and 160 - 200 at 0. Only the translucent pair uses alpha.
    const Case cases[] = {
        {kq_render_flat16, kq_render_gour16, (8 << 11) | (8 << 5) | 25, true},             // 64, 32, 200
        {kq_render_flattrans16, kq_render_gourtrans16, (10 << 11) | (13 << 5) | 21, false}, // 84, 52, 175
        {kq_render_flatadd16, kq_render_gouradd16, (20 << 11) | (24 << 5) | 31, false},     // 160, 96, 255
        {kq_render_flatsub16, kq_render_goursub16, (4 << 11) | (8 << 5) | 0, false},        // 32, 32, 0
        {kq_render_flatmul16, kq_render_gourmul16, (6 << 11) | (4 << 5) | 31, false},      // 48, 16, 250
    };
    for (const Case& c : cases) {
        for (void (*filler)() : {c.flat, c.gouraud}) {
            fillscreen(kBackground);
            kq_render_zbufferreset();
            setrows(0, 1, 96);
            setrow(0, 0, 4, 0.5f, 64, 32, 200);
            filler();
            EXPECT_EQ(pixel(0, 0), c.pixel);
            // z = 0.5 is depth 1024. Only the opaque fillers store it; a blending one leaves the
            // cleared value, so things behind it can still be drawn later.
            EXPECT_EQ(depth(0, 0), c.writesdepth ? 1024u : 0xFFFFFFFFu);
            // A blending filler draws again over its own pixels at the same depth.
            fillscreen(kBackground);
            filler();
            EXPECT_EQ(pixel(0, 0), c.pixel);
        }
    }
}

TEST_F(SoftRender, BlendLimits)
{
    struct Case {
        void (*filler)();
        int colour;
        uint16_t background;
        uint16_t pixel; // at (0, 0), dither 0
    };
    // Multiplication treats 128 as one: 96 * 128 >> 7 is 96 again. Adding 255 saturates every
    // channel to white, and subtracting 0 changes nothing.
    const Case cases[] = {
        {kq_render_flatadd16, 255, kBackground, 0xFFFF},
        {kq_render_flatsub16, 0, kBackground, kBackground},
        {kq_render_flatmul16, 128, kBackground, kBackground},
        {kq_render_flatmul16, 0, kBackground, 0},
    };
    for (const Case& c : cases) {
        fillscreen(c.background);
        setrows(0, 1, 255);
        setrow(0, 0, 4, 1, c.colour, c.colour, c.colour);
        c.filler();
        EXPECT_EQ(pixel(0, 0), c.pixel) << c.colour;
    }
    // Multiplying by 0 leaves the dither alone: column phase 1 of row 0 adds 4 and 2.
    EXPECT_EQ(pixel(1, 0), (0 << 11) | (0 << 5) | 0);
    EXPECT_EQ(pixel(3, 0), 0); // 6 >> 3 and 2 >> 2 are still 0
}

TEST_F(SoftRender, TranslucentFillersAtTheAlphaExtremes)
{
    // The row is set once for all passes; only the alpha, the screen and the depths change between
    // them.
    setrow(0, 0, 4, 1, 64, 32, 200);
    for (void (*filler)() : {kq_render_flattrans16, kq_render_gourtrans16}) {
        // Alpha 0 must skip the row altogether, leaving both colour and depth as they were.
        setrows(0, 1, 0);
        filler();
        EXPECT_EQ(pixel(0, 0), kBackground);
        EXPECT_EQ(depth(0, 0), 0xFFFFFFFFu);
        // Alpha 255 acts as opaque and stores depth. The blend formula would give blue 160 + ((255
        // * 40) >> 8) = 199, a field of 24, whereas the plain colour 200 gives the 25 expected
        // here.
        setrows(0, 1, 255);
        filler();
        EXPECT_EQ(pixel(0, 0), (8 << 11) | (8 << 5) | 25);
        EXPECT_EQ(depth(0, 0), 512u);
        kq_render_zbufferreset();
        fillscreen(kBackground);
    }
}

TEST(SoftRenderTransBlend, HighHalfProductIsTheFlooredScaleForEveryInput)
{
    for (int alpha = 0; alpha <= 255; ++alpha) {
        // The scale function takes alpha already doubled in each lane; callers must double it, or
        // the result is half as large.
        const __m128i alpha2 = _mm_set1_epi16(static_cast<short>(2 * alpha));
        // Each step fills eight neighbouring values. The last one starts at 249 and would reach
        // 256, so the final lane is held at 255.
        for (int d = -255; d <= 255; d += 8) {
            alignas(16) int16_t in[8], out[8];
            for (int k = 0; k < 8; ++k) in[k] = static_cast<int16_t>(std::min(d + k, 255));
            _mm_store_si128(reinterpret_cast<__m128i*>(out),
                            kq_render_scale8(_mm_load_si128(reinterpret_cast<const __m128i*>(in)), alpha2));
            // The shift rounds towards minus infinity, also for negative differences: alpha 1
            // times -1 gives -1, not 0.
            for (int k = 0; k < 8; ++k) ASSERT_EQ(out[k], (alpha * in[k]) >> 8) << alpha << " " << in[k];
        }
    }
}

TEST(SoftRenderTransBlend, EightLanesMatchThePixelFormula)
{
    std::mt19937 random(81);
    std::uniform_int_distribution<int> channel(0, 255), any(0, 0xFFFF), dither(0, 7);
    for (int round = 0; round < 2000; ++round) {
        // The aligned loads below require these arrays on 16-byte boundaries.
        alignas(16) int16_t r[8], g[8], b[8], drb[8], dg[8];
        uint16_t screen[8], expected[8];
        const int alpha = channel(random);
        for (int k = 0; k < 8; ++k) {
            r[k] = static_cast<int16_t>(channel(random));
            g[k] = static_cast<int16_t>(channel(random));
            b[k] = static_cast<int16_t>(channel(random));
            drb[k] = static_cast<int16_t>(dither(random));
            dg[k] = static_cast<int16_t>(dither(random));
            screen[k] = static_cast<uint16_t>(any(random));
            // The expected pixels are computed before the eight-lane call, which blends into the
            // same screen array in place.
            expected[k] = static_cast<uint16_t>(kq_render_blendpixel<kq_trenderblend::trans>(
                kq_trenderrgb{r[k], g[k], b[k]}, kq_render_expand565(screen[k]), alpha, int{drb[k]}, int{dg[k]}));
        }
        auto lanes = [](const int16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
        kq_render_transpixels8(reinterpret_cast<uint8_t*>(screen), {lanes(r), lanes(g), lanes(b)},
                               _mm_set1_epi16(static_cast<short>(2 * alpha)), lanes(drb), lanes(dg));
        for (int k = 0; k < 8; ++k) ASSERT_EQ(screen[k], expected[k]) << round << " lane " << k;
    }
}

// Random one-run rows of both translucent fillers over random screens, colours partly outside
// 0..255, lengths of every remainder and runs against the screen's edges, against the formula
// pixel by pixel.
TEST_F(SoftRender, TranslucentSpansMatchThePixelFormula)
{
    std::mt19937 random(16);
    // Alpha stays within 1 to 254 because 0 and 255 are handled apart from the blend formula.
    std::uniform_int_distribution<int> colour(-40, 300), alpha(1, 254), any(0, 0xFFFF), length(1, 41);
    uint16_t* screen = kq_screen_getbuffer();
    for (void (*filler)() : {kq_render_flattrans16, kq_render_gourtrans16}) {
        for (int round = 0; round < 300; ++round) {
            const int y = round % 8, n = length(random);
            // Rounds take turns between a run at the left edge, one ending at the right edge and
            // one anywhere between, so a group of eight pixels that spills over either end would
            // show.
            const int xl = round % 3 == 0 ? 0 : (round % 3 == 1 ? kScreenWidth - n : random() % (kScreenWidth - n));
            const kq_trenderrgb c = {colour(random), colour(random), colour(random)};
            const int a = alpha(random);
            std::vector<uint16_t> before(kScreenWidth);
            for (uint16_t& p : before) p = static_cast<uint16_t>(any(random));
            std::copy(before.begin(), before.end(), screen + y * kScreenWidth);
            kq_render_zbufferreset();
            setrow(y, static_cast<float>(xl), static_cast<float>(xl + n), 1, c.r, c.g, c.b);
            setrows(y, y + 1, a);
            filler();
            // The whole row is compared, not just the run, so a write beside it fails as well.
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool drawn = x >= xl && x < xl + n;
                // The run begins at xl, and its dither phase is x + xl rather than x alone.
                const kq_trenderdither d = kq_render_dither(y, x + xl);
                const int expected = drawn ? kq_render_blendpixel<kq_trenderblend::trans>(
                                                 c, kq_render_expand565(before[x]), a, d.rb, d.g)
                                           : before[x];
                ASSERT_EQ(pixel(x, y), expected) << round << " x " << x << " from " << xl << " n " << n;
            }
        }
    }
}

TEST_F(SoftRender, AGouraudSpanStepsAboutOneUnitAPixel)
{
    kq_trenderspan& s = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer)[2];
    // Colours in a span are scaled by 65536, so red climbs from 0 to 255 over 256 pixels, slightly
    // less than one unit each.
    s = {{0, 256}, {1, 1}, {0, 255 * 65536.0f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    setrows(2, 3, 255);
    kq_render_gour16();
    // Row 2: red dither 4, 0, 6, 2 by column phase; the red field never falls and ends at 31.
    int previous = 0;
    for (int x = 0; x < 256; ++x) {
        const int red = pixel(x, 2) >> 11;
        // Neighbouring columns get different dither, so the bound tolerates a drop of one field
        // step.
        EXPECT_GE(red + 1, previous) << x;
        previous = red;
    }
    EXPECT_EQ(pixel(255, 2) >> 11, 31);
    EXPECT_EQ(pixel(0, 2) >> 11, 0);
}

TEST_F(SoftRender, AWireLineStopsOneStepShortAndIsDepthTested)
{
    kq_render_wire16(255, 0, 0, 0, 3, 1, 10, 3, 1);
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(pixel(x, 3), x < 10 ? 0xF800 : kBackground) << x;
    // Behind what is drawn, nothing; an end on the window's right edge column stops at its last but one.
    kq_render_wire16(0, 255, 0, 0, 3, 0.5f, 10, 3, 0.5f);
    // z = 0.5 is depth 1024, behind the 512 left by the red line, so the green line does not show.
    EXPECT_EQ(pixel(4, 3), 0xF800);
    kq_render_wire16(0, 0, 255, 0, 5, 1, 16, 5, 1);
    EXPECT_EQ(pixel(14, 5), 0x001F);
    EXPECT_EQ(pixel(15, 5), kBackground);
}

TEST_F(SoftRender, WireModeDrawsTheOutlineInCornerColours)
{
    polygon(KQ_RENDER_WIRE, 255, {{1, 1, 1, 255, 0, 0}, {10, 1, 1, 0, 255, 0}, {1, 10, 1, 0, 0, 255}});
    EXPECT_EQ(pixel(5, 1), 0x07E0); // 0-1 in corner 1's colour
    EXPECT_EQ(pixel(1, 5), 0xF800); // 2-0 in the first corner's colour
    EXPECT_EQ(pixel(3, 3), kBackground);
}

TEST_F(SoftRender, WireframeDrawsWhiteLinesWithoutDepth)
{
    ptr_teng3d->flags |= KQ_ENG3D_FLAG_WIREFRAME;
    // Depth 0 would hide any tested pixel here. The white line still appears and the 0 remains, so
    // wireframe neither tests nor stores depth, and it overrides the flat mode asked for.
    kq_render_zbuffer[1 * kScreenWidth + 5] = 0;
    polygon(KQ_RENDER_FLAT, 255, {{1, 1, 1, 255, 0, 0}, {10, 1, 1, 0, 255, 0}, {1, 10, 1, 0, 0, 255}});
    EXPECT_EQ(pixel(5, 1), 0xFFFF);
    EXPECT_EQ(pixel(3, 3), kBackground);
    EXPECT_EQ(depth(5, 1), 0u);
}

TEST_F(SoftRender, ModesWithoutAFillerDrawNothing)
{
    // Its handle is null, as for a material that has not been loaded, so the textured modes have
    // no picture to draw from.
    kq_tmaterial3d none{};
    for (int mode : {0, int{KQ_RENDER_MAP}, int{KQ_RENDER_GOURMAPALPHA}, 26, 200, -1})
        polygon(mode, 255, {{0, 0, 1, 255, 255, 255}, {8, 0, 1}, {0, 8, 1}}, mode == 26 ? nullptr : &none);
    EXPECT_EQ(window().rgb, [] {
        fillscreen(kBackground);
        return window().rgb;
    }());
}

TEST_F(SoftRender, ClearingFillsTheWindowOnly)
{
    struct Case {
        int r, g, b;
        uint16_t pixel;
    };
    // The limits are left, right, top and bottom, all inclusive, so (2, 1) and (5, 3) are the
    // filled corners.
    kq_eng3d_setclipping(2, 5, 1, 3, 1000);
    for (const Case& c : {Case{0, 0, 0, 0}, Case{255, 255, 255, 0xFFFF}, Case{96, 64, 160, kBackground}}) {
        fillscreen(0x1234);
        kq_eng3d_setbackgroundcolor(c.r, c.g, c.b);
        kq_eng3d_clearscreen();
        EXPECT_EQ(pixel(2, 1), c.pixel);
        EXPECT_EQ(pixel(5, 3), c.pixel);
        // Each of these lies one pixel outside a different side of the window.
        for (const auto& [x, y] : {std::pair{1, 1}, {6, 3}, {2, 0}, {5, 4}}) EXPECT_EQ(pixel(x, y), 0x1234);
    }
    // With left beyond right the window is empty, and the clear must write no colour.
    kq_eng3d_setclipping(5, 2, 1, 3, 1000);
    fillscreen(0x1234);
    kq_eng3d_clearscreen();
    EXPECT_EQ(pixel(3, 2), 0x1234);
}

TEST_F(SoftRender, TheClearResetsTheDepthsAndWithoutAZBufferDoesNothingMore)
{
    kq_render_zbuffer[0] = 7;
    kq_eng3d_clearscreen();
    EXPECT_EQ(depth(0, 0), 0xFFFFFFFFu);
    // Uninstalling leaves the z-buffer pointer null; the clear has to accept that and not create a
    // new buffer.
    kq_eng3d_uninstall();
    kq_eng3d_clearscreen();
    EXPECT_EQ(kq_render_zbuffer, nullptr);
}

TEST_F(SoftRender, CaptureIsNearestNeighbourAndUpsideDown)
{
    uint16_t* screen = kq_screen_getbuffer();
    // Multiplying by an odd number makes neighbouring pixels differ even after wrapping to 16
    // bits, so a sample taken one column or row off is noticed.
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) screen[i] = static_cast<uint16_t>(i * 7);
    std::vector<uint16_t> half(kScreenWidth / 2 * kScreenHeight / 2, 1);
    kq_render_screencapture(half.data(), kScreenWidth / 2, kScreenHeight / 2);
    // Target (17, 100) reads screen column 34 and row kScreenHeight - 201: two source pixels per
    // target pixel, with rows counted from the bottom.
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {319, 239}, {17, 100}})
        EXPECT_EQ(half[j * (kScreenWidth / 2) + i], pixel(2 * i, kScreenHeight - 1 - 2 * j)) << i << "," << j;

    // Sizes below 1 copy nothing, and the screen into itself is left alone.
    uint16_t guard = 1;
    // The target is a single pixel, so a copy made despite a zero or negative size would change
    // the guard.
    for (const auto& [x, y] : {std::pair{0, 4}, {4, 0}, {-2, -2}}) kq_render_screencapture(&guard, x, y);
    EXPECT_EQ(guard, 1);
    const uint16_t before = screen[0];
    kq_render_screencapture(screen, kScreenWidth, kScreenHeight);
    EXPECT_EQ(screen[0], before);
}

// ---- Prepared textures ---------------------------------------------------------------------------

class SoftRenderTexture : public SoftRenderTest {
protected:
    std::vector<kq_tmaterial3d> materials;

    void SetUp() override
    {
        SoftRenderTest::SetUp();
        // The cleanup looks at the list when it runs, so it covers whatever the test has added by
        // then. Textures are released before the bitmaps, and materials a test has already
        // unloaded are harmless because their handles are null.
        use([] {},
            [this] {
                kq_render_unloadmaterial(static_cast<int>(materials.size()), materials.data());
                for (kq_tmaterial3d& m : materials) kq_bitmap_free(m.bitmap);
            });
    }

    // An 8 x 8 picture of that depth, or none.
    void add(int bitpixel, uint32_t flags = KQ_MATERIAL3D_FLAG_NOCOMPRESSION)
    {
        kq_tmaterial3d m{};
        m.flags = flags;
        m.successor = -1;
        // A depth of 0 leaves the bitmap null, which stands for a material without a picture.
        if (bitpixel) {
            m.bitmap = kq_bitmap_create(nullptr, 8, 8, bitpixel);
            // The count is in bytes: 64 pixels of 24 bits are 192 bytes.
            std::fill_n(kq_bitmap_getpicture(m.bitmap), 8 * 8 * bitpixel / 8, 0x80);
        }
        materials.push_back(m);
    }

    const kq_trendertexture* texture(int i) const
    {
        return static_cast<const kq_trendertexture*>(materials[i].handle3d);
    }

    // Hands over the whole list in one call, since the first material's flags can decide the
    // format of all of them.
    void load() { kq_render_loadmaterial(static_cast<int>(materials.size()), materials.data()); }
};

TEST_F(SoftRenderTexture, SixteenBitTexturesAreFiveHundredTwelveSquareAndKeepAlpha)
{
    add(24);
    add(32);
    add(0);
    load();
    ASSERT_NE(texture(0), nullptr);
    EXPECT_EQ(texture(0)->type, KQ_RENDER_TEXTURE565);
    EXPECT_EQ(texture(0)->picture->sizex, 512);
    EXPECT_EQ(texture(0)->picture->sizey, 512);
    ASSERT_NE(texture(1), nullptr);
    EXPECT_EQ(texture(1)->type, KQ_RENDER_TEXTURE4444);
    // A material without a bitmap is passed over and does not stop the load.
    EXPECT_EQ(texture(2), nullptr);
}

TEST_F(SoftRenderTexture, CompressedListsGetPaletteTexturesUnlessTheFirstIsDynamic)
{
    add(24, 0);
    add(24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION);
    load();
    EXPECT_EQ(texture(0)->type, KQ_RENDER_TEXTURE8);
    // The second material asks for no compression, yet follows the first one, which allows it.
    EXPECT_EQ(texture(1)->type, KQ_RENDER_TEXTURE8);
    EXPECT_EQ(texture(1)->picture->sizex, 256);
    kq_render_unloadmaterial(2, materials.data());
    EXPECT_EQ(materials[0].handle3d, nullptr);
    // Unloading again finds only null handles.
    kq_render_unloadmaterial(2, materials.data());

    // Dynamic on the first material switches the whole list to 16-bit textures, including the
    // second, which is not dynamic itself.
    materials[0].flags |= KQ_MATERIAL3D_FLAG_DYNAMIC;
    load();
    EXPECT_EQ(texture(1)->type, KQ_RENDER_TEXTURE565);
}

TEST_F(SoftRenderTexture, TheShrinkFlagCutsTheSourceAndWireframePreparesNothing)
{
    add(24);
    ptr_teng3d->flags |= KQ_ENG3D_FLAG_SHRINKSOURCE;
    load();
    // The cut replaces the material's own 8 x 8 bitmap by a single pixel, while the prepared
    // texture keeps its full size.
    EXPECT_EQ(materials[0].bitmap->sizex, 1);
    EXPECT_EQ(materials[0].bitmap->sizey, 1);
    EXPECT_EQ(texture(0)->picture->sizex, 512);
    // Unloading first clears the handle, so the null seen after the wireframe load is not left
    // over from this one.
    kq_render_unloadmaterial(1, materials.data());

    ptr_teng3d->flags |= KQ_ENG3D_FLAG_WIREFRAME;
    load();
    EXPECT_EQ(texture(0), nullptr);
    kq_render_loadmaterial(0, materials.data());
}

TEST_F(SoftRenderTexture, ScreenToMaterialFillsAHighQualityDynamicTexture)
{
    add(24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION | KQ_MATERIAL3D_FLAG_DYNAMIC);
    ptr_teng3d->flags |= KQ_ENG3D_FLAG_HIGHQUALITY;
    load();
    EXPECT_EQ(kq_eng3d_updatematerial(&materials[0], nullptr, 0, 0), kq_eng3d_getflag());
    // The copy is upside down, so the first pixel of the bottom screen row ends up as the first
    // pixel of the texture.
    kq_screen_getbuffer()[(kScreenHeight - 1) * kScreenWidth] = 0xBEEF;
    kq_render_screentomaterial(&materials[0]);
    // The texture is read as little-endian bytes, so the check does not depend on the byte order
    // of the host.
    EXPECT_EQ(kq_le_get16(texture(0)->picture->picture), 0xBEEF);
}

} // namespace
