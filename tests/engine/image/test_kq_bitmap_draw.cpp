#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "tests/engine/image/kq_bitmap_draw_fixture.h"

namespace {

using KqBitmapDraw = KqBitmapDrawTest;

// The colour and factors of the mode table, drawn over the pixel kCurrent.
const KqArgb kColour = {128, 200, 100, 40};
const int kFactors[4] = {192, 128, 255, 64};  // adjusted: 192, 128, 256, 64
const KqArgb kCurrent = {100, 80, 120, 200};  // exact in RGB565

// One way of drawing kColour onto pixel (0, 0) of a 1x1 picture. blend8 and blend9 are the results
// of modes 8 and 9, which weigh and set alpha differently in each routine.
struct Routine {
    const char* name;
    std::function<void(kq_tbitmap*, int mode)> draw;
    KqArgb blend8, blend9;
};

kq_tbitmap* source1x1 = nullptr;

std::vector<Routine> routines()
{
    const int a = kColour[0], r = kColour[1], g = kColour[2], b = kColour[3];
    const int fa = kFactors[0], fr = kFactors[1], fg = kFactors[2], fb = kFactors[3];
    // Weight of the bumped scaled alpha: (128 * 192) >> 8 = 96, not above 192.
    return {
        {"pixel", [=](kq_tbitmap* p, int m) { kq_bitmap_drawpixel(p, 0, 0, a, r, g, b, m, fa, fr, fg, fb); },
         {96, 125, 112, 140}, {196, 87, 112, 128}},
        {"box", [=](kq_tbitmap* p, int m) { kq_bitmap_drawbox(p, 0, 0, 1, 1, a, r, g, b, m, fa, fr, fg, fb); },
         {98, 125, 112, 140}, {98, 87, 112, 128}},
        {"line",
         [=](kq_tbitmap* p, int m) { kq_bitmap_drawline(p, 0, 0, 0, 0, a, r, g, b, m, fa, fr, fg, fb); },
         {98, 125, 112, 140}, {98, 87, 112, 128}},
        {"block",
         [=](kq_tbitmap* p, int m) { kq_bitmap_drawbitmapblock(p, 0, 0, 0, 0, 1, 1, source1x1, m, fa, fr, fg, fb); },
         {114, 140, 110, 120}, {196, 87, 112, 128}},
        {"zoom",
         [=](kq_tbitmap* p, int m) {
             kq_bitmap_drawbitmapzoom(p, 0, 0, 1, 1, 0, 0, 1, 1, source1x1, m, fa, fr, fg, fb);
         },
         {196, 125, 112, 140}, {196, 87, 112, 128}},
    };
}

// Results of modes 0 to 7, the same in every routine.
const KqArgb kModeResults[8] = {
    {128, 200, 100, 40},  // flat
    {96, 100, 100, 10},   // gour: 128*192>>8, 200*128>>8, 100*256>>8, 40*64>>8
    {228, 255, 220, 240}, // flatadd
    {196, 180, 220, 210}, // gouradd
    {0, 0, 20, 160},      // flatsub
    {4, 0, 20, 190},      // goursub
    {128, 200, 100, 40},  // flatbinary, alpha 128 passes
    {96, 100, 100, 10},   // gourbinary
};

// A 1x1 picture holding kCurrent. In 8 bits kCurrent is entry 1, `expected` entry 2 and every other
// entry a distant colour, so a correct result stores index 2.
kq_tbitmap* currentpicture(int bits, const KqArgb& expected)
{
    kq_tbitmap* picture = kq_bitmap_create("", 1, 1, bits);
    const std::vector<uint8_t> bytes = KqBitmapDrawTest::storedas(bits, kCurrent, 1);
    std::memcpy(picture->picture, bytes.data(), bytes.size());
    for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(picture, n, 255, 0, 255, 0);
    kq_bitmap_setpalette(picture, 1, kCurrent[0], kCurrent[1], kCurrent[2], kCurrent[3]);
    kq_bitmap_setpalette(picture, 2, expected[0], expected[1], expected[2], expected[3]);
    return picture;
}

}  // namespace

TEST_F(KqBitmapDraw, EveryModeOnEveryDepthInEveryRoutine)
{
    source1x1 = picture32(1, 1, {kColour});
    for (const Routine& routine : routines()) {
        for (uint32_t mode = 0; mode < KQ_DRAW_NBMODE; ++mode) {
            for (int bits : {8, 16, 24, 32}) {
                KqArgb expected = mode == KQ_DRAW_FLATALPHA   ? routine.blend8
                                  : mode == KQ_DRAW_GOURALPHA ? routine.blend9
                                                              : kModeResults[mode];
                // A block blit's flatalpha searches an 8-bit palette with the source alpha.
                if (bits == 8 && mode == KQ_DRAW_FLATALPHA && std::string(routine.name) == "block")
                    expected[0] = kColour[0];
                kq_tbitmap* picture = currentpicture(bits, expected);
                routine.draw(picture, static_cast<int>(mode));
                EXPECT_EQ(bytesof(picture), storedas(bits, expected, 2))
                    << routine.name << " mode " << mode << " bits " << bits;
                kq_bitmap_free(picture);
            }
        }
    }
    kq_bitmap_free(source1x1);
}

// Boxes fill runs of eight pixels at a time; each pixel of a long run is what a box of one pixel
// gives, and a colour outside 0..255 takes the pixel-by-pixel road.
TEST_F(KqBitmapDraw, LongBoxRunsMatchOnePixelBoxes)
{
    const KqArgb colours[] = {kColour, {300, 200, -20, 40}};
    for (const KqArgb& c : colours) {
        for (uint32_t mode = 0; mode < KQ_DRAW_NBMODE; ++mode) {
            for (int bits : {16, 24, 32}) {
                const std::vector<uint8_t> pixel = storedas(bits, kCurrent);
                std::vector<uint8_t> row;
                for (int i = 0; i < 19; ++i) row.insert(row.end(), pixel.begin(), pixel.end());
                kq_tbitmap* one = picturewith(1, 1, bits, pixel);
                kq_tbitmap* run = picturewith(19, 1, bits, row);
                const int m = static_cast<int>(mode);
                kq_bitmap_drawbox(one, 0, 0, 1, 1, c[0], c[1], c[2], c[3], m, kFactors[0], kFactors[1], kFactors[2],
                                  kFactors[3]);
                kq_bitmap_drawbox(run, 0, 0, 19, 1, c[0], c[1], c[2], c[3], m, kFactors[0], kFactors[1], kFactors[2],
                                  kFactors[3]);
                std::vector<uint8_t> expected;
                for (int i = 0; i < 19; ++i) expected.insert(expected.end(), one->picture, one->picture + bits / 8);
                EXPECT_EQ(bytesof(run), expected) << "mode " << mode << " bits " << bits << " red " << c[1];
                kq_bitmap_free(one);
                kq_bitmap_free(run);
            }
        }
    }
}

TEST_F(KqBitmapDraw, FactorsAreAdjustedOnEntry)
{
    const int cases[][2] = {{192, 150}, {193, 151}, {255, 200}, {300, 200}, {128, 100}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        kq_tbitmap* picture = kq_bitmap_create("", 1, 1, 32);
        kq_bitmap_drawbox(picture, 0, 0, 1, 1, 255, 200, 0, 0, KQ_DRAW_GOUR, 255, c[0], 255, 255);
        EXPECT_EQ(argbat(picture, 0, 0)[1], c[1]) << c[0];
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapDraw, FlatAlphaBlendsByTheBumpedWeight)
{
    struct Case {
        int a, colour, current, expected;
    };
    // a = 255 at factor 255 weighs 256 and replaces; a = 128 weighs 128, and the shift rounds a
    // negative step down.
    const Case cases[] = {{255, 37, 200, 37}, {128, 100, 200, 150}, {128, 200, 100, 150}, {128, 0, 1, 0}};
    for (const Case& c : cases) {
        kq_tbitmap* picture = picture32(1, 1, {{0, c.current, c.current, c.current}});
        kq_bitmap_drawpixel(picture, 0, 0, c.a, c.colour, c.colour, c.colour, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
        EXPECT_EQ(argbat(picture, 0, 0)[2], c.expected) << c.a << " " << c.colour << " " << c.current;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapDraw, BinaryModesDrawNothingBelowAlpha128)
{
    const std::function<void(kq_tbitmap*, int, int)> draws[] = {
        [](kq_tbitmap* p, int a, int m) { kq_bitmap_drawpixel(p, 1, 1, a, 9, 9, 9, m, 255, 255, 255, 255); },
        [](kq_tbitmap* p, int a, int m) { kq_bitmap_drawbox(p, 0, 0, 3, 3, a, 9, 9, 9, m, 255, 255, 255, 255); },
        [](kq_tbitmap* p, int a, int m) { kq_bitmap_drawline(p, 0, 1, 3, 1, a, 9, 9, 9, m, 255, 255, 255, 255); },
    };
    for (const auto& draw : draws) {
        for (int mode : {KQ_DRAW_FLATBINARY, KQ_DRAW_GOURBINARY}) {
            kq_tbitmap* picture = kq_bitmap_create("", 3, 3, 32);
            draw(picture, 127, mode);
            EXPECT_EQ(bytesof(picture), std::vector<uint8_t>(36, 0)) << mode;
            draw(picture, 100, mode);
            EXPECT_EQ(bytesof(picture), std::vector<uint8_t>(36, 0)) << mode;
            draw(picture, 128, mode);
            EXPECT_EQ(argbat(picture, 1, 1)[1], 9) << mode;
            kq_bitmap_free(picture);
        }
    }
}

TEST_F(KqBitmapDraw, GourScalesAlphaTooAndGourAddSaturatesIt)
{
    kq_tbitmap* picture = picture32(1, 1, {{200, 0, 0, 0}});
    kq_bitmap_drawbox(picture, 0, 0, 1, 1, 255, 255, 255, 255, KQ_DRAW_GOURADD, 255, 255, 255, 255);
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{255, 255, 255, 255}));
    kq_bitmap_drawbox(picture, 0, 0, 1, 1, 200, 100, 50, 10, KQ_DRAW_GOUR, 128, 128, 128, 128);
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{100, 50, 25, 5}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, AddingNothingKeepsA16BitPixel)
{
    kq_tbitmap* picture = picturewith(1, 1, 16, {0x5A, 0xC3});
    kq_bitmap_drawpixel(picture, 0, 0, 0, 0, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    kq_bitmap_drawbox(picture, 0, 0, 1, 1, 0, 0, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{0x5A, 0xC3}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, PixelClampsItsColourAndTakesUnknownModesAsFlat)
{
    for (int mode : {10, -1, 0x7FFFFFFF}) {
        kq_tbitmap* picture = picture32(1, 1, {{1, 2, 3, 4}});
        kq_bitmap_drawpixel(picture, 0, 0, -5, 300, 7, 8, mode, 0, 0, 0, 0);
        EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{0, 255, 7, 8})) << mode;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapDraw, PixelsOutsideThePictureAreNotDrawn)
{
    KqGuardedPicture picture(3, 2, 32);
    for (const auto& at : {std::array<int, 2>{3, 0}, {-1, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}})
        kq_bitmap_drawpixel(picture.get(), at[0], at[1], 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(picture.pixels(), std::vector<uint8_t>(24, 0));
    EXPECT_TRUE(picture.guardsintact());
}

TEST_F(KqBitmapDraw, TheWriteMaskKeepsTheClearedChannels)
{
    kq_tbitmap* picture = picture32(1, 1, {{1, 2, 3, 4}});
    kq_bitmap_setglobalflag(2 | 8);
    kq_bitmap_drawpixel(picture, 0, 0, 50, 60, 70, 80, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{1, 60, 3, 80}));
    // Lines and boxes ignore the mask.
    kq_bitmap_drawbox(picture, 0, 0, 1, 1, 50, 60, 70, 80, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{50, 60, 70, 80}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, An8BitPixelRewrittenWithItsOwnColourMovesToTheLowestEqualEntry)
{
    kq_tbitmap* picture = picturewith(1, 1, 8, {7});
    kq_bitmap_setpalette(picture, 3, 10, 20, 30, 40);
    kq_bitmap_setpalette(picture, 7, 10, 20, 30, 40);
    kq_bitmap_setglobalflag(0);
    kq_bitmap_drawpixel(picture, 0, 0, 255, 255, 255, 255, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(bytesof(picture), std::vector<uint8_t>{3});
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, The8BitSearchWeighsAlphaAndPrefersTheLowestIndex)
{
    kq_tbitmap* picture = picturewith(2, 1, 8, {9, 9});
    for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(picture, n, 0, 0, 0, 0);
    kq_bitmap_setpalette(picture, 5, 0, 100, 100, 100);
    kq_bitmap_setpalette(picture, 6, 255, 90, 90, 90);
    kq_bitmap_setpalette(picture, 7, 255, 90, 90, 90);
    // Opaque 100 grey: entry 6 is 300 away, entry 5 65025 (its alpha differs), entry 7 ties with 6.
    kq_bitmap_drawpixel(picture, 0, 0, 255, 100, 100, 100, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbox(picture, 1, 0, 1, 1, 255, 100, 100, 100, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{6, 6}));
    // A palette of one colour stores index 0 whatever is drawn.
    for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(picture, n, 1, 2, 3, 4);
    kq_bitmap_drawbox(picture, 0, 0, 2, 1, 200, 100, 0, 50, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{0, 0}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, LinesPlotOneMorePointThanTheirExtentAndStopShortOfTheEnd)
{
    struct Case {
        float x1, y1, x2, y2;
        std::vector<std::array<int, 3>> hit;  // x, y, count
    };
    // A 12 x 10 picture.
    const Case cases[] = {
        // 11 points at 0, 0.909 ... 9.09.
        {0, 0, 10, 0, {{0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1}, {7, 0, 1},
                       {8, 0, 1}, {9, 0, 1}}},
        // Both ends in one pixel: one point.
        {2.2f, 1.3f, 2.7f, 1.9f, {{2, 1, 1}}},
        // Drawn from the top: rows 1, 1, 2 ... 8.
        {3, 9, 3, 1, {{3, 1, 2}, {3, 2, 1}, {3, 3, 1}, {3, 4, 1}, {3, 5, 1}, {3, 6, 1}, {3, 7, 1}, {3, 8, 1}}},
        // Starts at (0, 2): 6 points 5/6 apart.
        {-5, 2, 5, 2, {{0, 2, 2}, {1, 2, 1}, {2, 2, 1}, {3, 2, 1}, {4, 2, 1}}},
        // Both ends left of the picture.
        {-5, 2, -1, 7, {}},
    };
    for (const Case& c : cases) {
        kq_tbitmap* picture = kq_bitmap_create("", 12, 10, 32);
        kq_bitmap_drawline(picture, c.x1, c.y1, c.x2, c.y2, 0, 1, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
        EXPECT_EQ(hits(picture), hitmap(12, 10, c.hit)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapDraw, LinesAreCutAtEveryEdgeAndNeverWritePastThem)
{
    struct Case {
        float x1, y1, x2, y2;
        std::vector<std::array<int, 3>> hit;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An 8 x 6 picture: the last column 7, the last row 5.
    const Case cases[] = {
        // Across, cut to 0..7: 8 points 7/8 apart, so column 7 stays clear.
        {-5, 2, 12, 2, {{0, 2, 2}, {1, 2, 1}, {2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {5, 2, 1}, {6, 2, 1}}},
        // The same from the right: it starts at column 7 and steps left.
        {12, 2, -5, 2, {{7, 2, 1}, {6, 2, 1}, {5, 2, 1}, {4, 2, 1}, {3, 2, 1}, {2, 2, 1}, {1, 2, 1}, {0, 2, 1}}},
        // Down through the top and bottom edges, cut to rows 0..5.
        {3, -4, 3, 20, {{3, 0, 2}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1}, {3, 4, 1}}},
        // Diagonal through the top-left corner, cut at the bottom row.
        {-2, -2, 10, 10, {{0, 0, 2}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}},
        // Through the right edge towards a far point: cut at column 7.
        {3, 3, 1e30f, 3, {{3, 3, 2}, {4, 3, 1}, {5, 3, 1}, {6, 3, 1}}},
        // Below, right of and above the picture.
        {0, 6, 7, 9, {}},
        {8, 0, 9, 5, {}},
        {0, -1, 7, -0.5f, {}},
        // Coordinates that are not finite, or so far out that clipping overflows.
        {nan, 1, 3, 3, {}},
        {0, 1, inf, 1, {}},
        {-inf, -inf, inf, inf, {}},
        {-3e38f, -3e38f, 3e38f, 3e38f, {}},
    };
    for (const Case& c : cases) {
        KqGuardedPicture picture(8, 6, 32);
        kq_bitmap_drawline(picture.get(), c.x1, c.y1, c.x2, c.y2, 0, 1, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
        EXPECT_EQ(hits(picture.get()), hitmap(8, 6, c.hit)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_TRUE(picture.guardsintact());
    }
}

TEST_F(KqBitmapDraw, BoxesCoverTheirHalfOpenRangeCutToThePicture)
{
    // Every box of sizes -9..9 at every position from -6 to 9 in a 6 x 5 picture fills exactly the
    // cells between its position and position + size that lie in the picture.
    for (int x = -6; x <= 9; ++x) {
        for (int size = -9; size <= 9; ++size) {
            const int y = x / 2, sizey = -size / 2;
            KqGuardedPicture picture(6, 5, 32);
            kq_bitmap_drawbox(picture.get(), x, y, size, sizey, 0, 1, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
            std::vector<std::array<int, 3>> expected;
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 6; ++column)
                    if (column >= std::min(x, x + size) && column < std::max(x, x + size) &&
                        row >= std::min(y, y + sizey) && row < std::max(y, y + sizey))
                        expected.push_back({column, row, 1});
            ASSERT_EQ(hits(picture.get()), hitmap(6, 5, expected)) << x << "," << y << " " << size << "," << sizey;
            ASSERT_TRUE(picture.guardsintact());
        }
    }
}

TEST_F(KqBitmapDraw, BoxEdgeCases)
{
    struct Case {
        int x, y, sizex, sizey;
        std::vector<std::array<int, 3>> hit;
    };
    const Case cases[] = {
        // Negative sizes reach left and up: columns 7..9, rows 10 and 11.
        {10, 10, -3, 2, {{7, 10, 1}, {8, 10, 1}, {9, 10, 1}, {7, 11, 1}, {8, 11, 1}, {9, 11, 1}}},
        {3, 3, 0, 5, {}},
        // Sums past 32 bits neither wrap nor reach into the picture.
        {INT32_MAX, 0, INT32_MAX, 5, {}},
        {INT32_MIN, 12, INT32_MIN, 1, {}},
        {-5, 13, INT32_MAX, 1, {{0, 13, 1}, {1, 13, 1}, {2, 13, 1}, {3, 13, 1}, {4, 13, 1}, {5, 13, 1}, {6, 13, 1},
                                {7, 13, 1}, {8, 13, 1}, {9, 13, 1}, {10, 13, 1}, {11, 13, 1}}},
    };
    for (const Case& c : cases) {
        KqGuardedPicture picture(12, 14, 32);
        kq_bitmap_drawbox(picture.get(), c.x, c.y, c.sizex, c.sizey, 0, 1, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
        EXPECT_EQ(hits(picture.get()), hitmap(12, 14, c.hit)) << c.x << "," << c.y;
        EXPECT_TRUE(picture.guardsintact());
    }
    // A box larger than the picture fills it, whatever the depth.
    for (int bits : {8, 16, 24, 32}) {
        KqGuardedPicture picture(5, 3, bits);
        kq_bitmap_drawbox(picture.get(), -100, -100, 1000, 1000, 255, 255, 255, 255, KQ_DRAW_FLAT, 255, 255, 255, 255);
        EXPECT_EQ(picture.pixels(), std::vector<uint8_t>(static_cast<size_t>(15 * bits / 8), bits == 8 ? 0 : 0xFF))
            << bits;
        EXPECT_TRUE(picture.guardsintact());
    }
}

TEST_F(KqBitmapDraw, UnknownModesAndDepthsDrawNothing)
{
    kq_tbitmap* picture = kq_bitmap_create("", 4, 4, 32);
    for (int mode : {10, -1}) {
        kq_bitmap_drawbox(picture, 0, 0, 4, 4, 9, 9, 9, 9, mode, 255, 255, 255, 255);
        kq_bitmap_drawline(picture, 0, 0, 3, 3, 9, 9, 9, 9, mode, 255, 255, 255, 255);
    }
    EXPECT_EQ(bytesof(picture), std::vector<uint8_t>(64, 0));
    picture->bitpixel = 12;
    kq_bitmap_drawpixel(picture, 1, 1, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbox(picture, 0, 0, 4, 4, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawline(picture, 0, 0, 3, 3, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    picture->bitpixel = 32;
    EXPECT_EQ(bytesof(picture), std::vector<uint8_t>(64, 0));
    kq_bitmap_drawpixel(nullptr, 0, 0, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbox(nullptr, 0, 0, 4, 4, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawline(nullptr, 0, 0, 3, 3, 9, 9, 9, 9, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDraw, APackedPictureIsUnpackedByItsFirstDrawing)
{
    kq_tbitmap* picture = picturewith(8, 8, 8, mixedbytes(64));
    const std::vector<uint8_t> plain = bytesof(picture);
    kq_bitmap_crunch(picture, 1);
    ASSERT_NE(picture->crunch, 0);
    kq_bitmap_drawbox(picture, 0, 0, 1, 1, 0, 0, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_EQ(picture->crunch, 0);
    EXPECT_EQ(bytesof(picture), plain);
    kq_bitmap_free(picture);
}
