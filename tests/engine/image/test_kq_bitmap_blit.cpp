#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "tests/engine/image/kq_bitmap_draw_fixture.h"
#include "tests/support/kq_hostcpu.h"

namespace {

using KqBitmapBlit = KqBitmapDrawTest;

// A picture of one row whose pixels have red 1, 2, 3 ... (alpha 255), to tell columns apart.
kq_tbitmap* numberedrow(int sizex)
{
    std::vector<KqArgb> colours;
    for (int i = 0; i < sizex; ++i) colours.push_back({255, i + 1, 0, 0});
    return KqBitmapDrawTest::picture32(sizex, 1, colours);
}

// The red channel of each pixel of a 32-bit picture: which source column landed where (0 none).
std::vector<int> reds(kq_tbitmap* picture) { return KqBitmapDrawTest::hits(picture); }

}  // namespace

TEST_F(KqBitmapBlit, EverySourceDepthConvertsIntoEveryDestinationDepth)
{
    // Exact in RGB565, so a 16-bit source keeps it; 16- and 24-bit sources read alpha 255.
    const KqArgb colour = {200, 152, 92, 56};
    for (int from : {8, 16, 24, 32}) {
        kq_tbitmap* source = kq_bitmap_create("", 1, 1, from);
        const std::vector<uint8_t> bytes = storedas(from, colour, 4);
        std::memcpy(source->picture, bytes.data(), bytes.size());
        kq_bitmap_setpalette(source, 4, colour[0], colour[1], colour[2], colour[3]);
        KqArgb read = colour;
        if (from == 16 || from == 24) read[0] = 255;
        for (int to : {8, 16, 24, 32}) {
            kq_tbitmap* destination = kq_bitmap_create("", 1, 1, to);
            for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(destination, n, 0, 255, 0, 255);
            kq_bitmap_setpalette(destination, 9, read[0], read[1], read[2], read[3]);
            kq_bitmap_drawbitmap(destination, 0, 0, source, KQ_DRAW_FLAT, 255, 255, 255, 255);
            EXPECT_EQ(bytesof(destination), storedas(to, read, 9)) << from << " to " << to;
            kq_bitmap_free(destination);
        }
        kq_bitmap_free(source);
    }
}

TEST_F(KqBitmapBlit, A16BitSourceFillsA32BitDestinationWithOpaqueExpandedColours)
{
    kq_tbitmap* source = picturewith(1, 1, 16, {0xFF, 0xFF});
    kq_tbitmap* destination = kq_bitmap_create("", 1, 1, 32);
    kq_bitmap_drawbitmap(destination, 0, 0, source, KQ_DRAW_FLAT, 0, 0, 0, 0);
    EXPECT_EQ(argbat(destination, 0, 0), (std::vector<int32_t>{255, 248, 252, 248}));
    kq_bitmap_free(destination);
    kq_bitmap_free(source);
}

TEST_F(KqBitmapBlit, An8BitBlitGoesThroughColoursToTheLowestEqualEntry)
{
    kq_tbitmap* picture = picturewith(2, 1, 8, {7, 0});
    kq_bitmap_setpalette(picture, 3, 10, 20, 30, 40);
    kq_bitmap_setpalette(picture, 7, 10, 20, 30, 40);
    kq_bitmap_drawbitmapblock(picture, 1, 0, 0, 0, 1, 1, picture, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{7, 3}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapBlit, BinaryModesTestEachSourcePixelsAlpha)
{
    // 8 bits: entry 1 has alpha 100, entry 2 alpha 200; 24 bits have no alpha and always pass.
    kq_tbitmap* indexed = picturewith(2, 1, 8, {1, 2});
    kq_bitmap_setpalette(indexed, 1, 100, 200, 0, 0);
    kq_bitmap_setpalette(indexed, 2, 200, 100, 0, 0);
    kq_tbitmap* rgb = picturewith(2, 1, 24, {9, 0, 0, 8, 0, 0});
    kq_tbitmap* argb = picture32(2, 1, {{127, 5, 0, 0}, {128, 6, 0, 0}});
    struct Case {
        kq_tbitmap* source;
        std::vector<int> expected;  // red of the two destination pixels, 77 untouched
    };
    const Case cases[] = {{indexed, {77, 100}}, {rgb, {9, 8}}, {argb, {77, 6}}};
    for (const Case& c : cases) {
        for (int mode : {KQ_DRAW_FLATBINARY, KQ_DRAW_GOURBINARY}) {
            kq_tbitmap* destination = picture32(2, 1, {{0, 77, 0, 0}, {0, 77, 0, 0}});
            kq_bitmap_drawbitmap(destination, 0, 0, c.source, mode, 255, 255, 255, 255);
            EXPECT_EQ(reds(destination), c.expected) << c.source->bitpixel << " mode " << mode;
            kq_bitmap_free(destination);
        }
    }
    kq_bitmap_free(indexed);
    kq_bitmap_free(rgb);
    kq_bitmap_free(argb);
}

TEST_F(KqBitmapBlit, FlatAlphaInABlockBlitWeighsBySourceAlphaAlone)
{
    kq_tbitmap* source = picture32(1, 1, {{255, 200, 200, 200}});
    for (int fa : {255, 0}) {
        kq_tbitmap* destination = kq_bitmap_create("", 1, 1, 32);
        kq_bitmap_drawbitmap(destination, 0, 0, source, KQ_DRAW_FLATALPHA, fa, 0, 0, 0);
        // 255/256 of the way from 0 to 200; alpha (255 + 0) >> 1.
        EXPECT_EQ(argbat(destination, 0, 0), (std::vector<int32_t>{127, 199, 199, 199})) << fa;
        kq_bitmap_free(destination);
    }
    kq_bitmap_free(source);
}

TEST_F(KqBitmapBlit, ABlockShowsExactlyThePixelsInBothPictures)
{
    // A 4 x 3 source of numbered pixels drawn at every position around a 6 x 5 destination, from
    // several source rectangles: each destination pixel shows the source pixel it lines up with
    // when that lies in the source and in the rectangle, and nothing else is touched.
    std::vector<KqArgb> colours;
    for (int i = 0; i < 12; ++i) colours.push_back({255, i + 1, 0, 0});
    kq_tbitmap* source = picture32(4, 3, colours);
    struct Rect {
        int sx, sy, w, h;
    };
    const Rect rects[] = {{0, 0, 4, 3}, {1, 1, 2, 2}, {-2, -1, 5, 4}, {2, 0, 9, 9}, {4, 0, 2, 2}, {0, 3, 4, 3},
                          {0, 0, -1, 3}};
    for (const Rect& rect : rects) {
        for (int y = -4; y <= 6; ++y) {
            for (int x = -5; x <= 7; ++x) {
                KqGuardedPicture destination(6, 5, 32);
                kq_bitmap_drawbitmapblock(destination.get(), x, y, rect.sx, rect.sy, rect.w, rect.h, source,
                                          KQ_DRAW_FLAT, 255, 255, 255, 255);
                std::vector<int> expected(30, 0);
                for (int row = 0; row < 5; ++row) {
                    for (int column = 0; column < 6; ++column) {
                        const int i = column - x, j = row - y;
                        const int sx = rect.sx + i, sy = rect.sy + j;
                        if (i >= 0 && i < rect.w && j >= 0 && j < rect.h && sx >= 0 && sx < 4 && sy >= 0 && sy < 3)
                            expected[row * 6 + column] = sy * 4 + sx + 1;
                    }
                }
                ASSERT_EQ(reds(destination.get()), expected) << rect.sx << "," << rect.sy << " at " << x << "," << y;
                ASSERT_TRUE(destination.guardsintact());
            }
        }
    }
    kq_bitmap_free(source);
}

TEST_F(KqBitmapBlit, BlockEdgeCases)
{
    kq_tbitmap* source = numberedrow(8);
    struct Case {
        int x, sx, w;
        std::vector<int> expected;  // reds of a 10-pixel row
    };
    const Case cases[] = {
        // Left of the destination: starts at source column 3.
        {-3, 0, 8, {4, 5, 6, 7, 8, 0, 0, 0, 0, 0}},
        // Two columns left at the right edge.
        {8, 0, 8, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        // A source rectangle starting left of the source: columns 4..9 from source columns 0..5.
        {0, -4, 10, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
        // From the source's width on, or wholly left of it: nothing.
        {0, 8, 4, std::vector<int>(10, 0)},
        {0, -9, 9, std::vector<int>(10, 0)},
        {0, 0, 0, std::vector<int>(10, 0)},
        // Sums past 32 bits do not wrap into the pictures.
        {INT_MAX, 0, INT_MAX, std::vector<int>(10, 0)},
        {INT_MIN, INT_MIN, INT_MAX, std::vector<int>(10, 0)},
        {-5, INT_MIN, INT_MAX, std::vector<int>(10, 0)},
        {INT_MIN, INT_MAX, INT_MAX, std::vector<int>(10, 0)},
    };
    for (const Case& c : cases) {
        KqGuardedPicture destination(10, 1, 32);
        kq_bitmap_drawbitmapblock(destination.get(), c.x, 0, c.sx, 0, c.w, 1, source, KQ_DRAW_FLAT, 255, 255, 255, 255);
        EXPECT_EQ(reds(destination.get()), c.expected) << c.x << " " << c.sx << " " << c.w;
        EXPECT_TRUE(destination.guardsintact());
    }
    // Null pictures draw nothing.
    KqGuardedPicture destination(10, 1, 32);
    kq_bitmap_drawbitmap(destination.get(), 0, 0, nullptr, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbitmap(nullptr, 0, 0, source, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbitmapblock(destination.get(), 0, 0, 0, 0, 8, 1, nullptr, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_drawbitmap(destination.get(), 0, 0, source, 10, 255, 255, 255, 255);
    EXPECT_EQ(reds(destination.get()), std::vector<int>(10, 0));
    kq_bitmap_free(source);
}

TEST_F(KqBitmapBlit, ZoomRepeatsOrSkipsSourcePixels)
{
    kq_tbitmap* small = picture32(2, 2, {{255, 1, 0, 0}, {255, 2, 0, 0}, {255, 3, 0, 0}, {255, 4, 0, 0}});
    kq_tbitmap* large = kq_bitmap_create("", 4, 4, 32);
    kq_bitmap_drawbitmapzoom(large, 0, 0, 4, 4, 0, 0, 2, 2, small, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(reds(large), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    for (int i = 0; i < 16; ++i) large->picture[4 * i + 1] = static_cast<uint8_t>(i + 1);
    kq_bitmap_drawbitmapzoom(small, 0, 0, 2, 2, 0, 0, 4, 4, large, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(reds(small), (std::vector<int>{1, 3, 9, 11}));
    // Sizes below 1 draw nothing.
    const int sizes[][4] = {{0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 0, 2}, {2, 2, 2, -1}};
    for (const auto& s : sizes) {
        kq_bitmap_drawbitmapzoom(small, 0, 0, s[0], s[1], 0, 0, s[2], s[3], large, KQ_DRAW_FLATADD, 255, 255, 255, 255);
        EXPECT_EQ(reds(small), (std::vector<int>{1, 3, 9, 11}));
    }
    kq_bitmap_free(small);
    kq_bitmap_free(large);
}

TEST_F(KqBitmapBlit, ZoomCutsAtEveryEdge)
{
    kq_tbitmap* source = numberedrow(4);
    struct Case {
        int x, w, sx, sw;
        std::vector<int> expected;  // reds of an 8-pixel row
    };
    const Case cases[] = {
        // Doubled, half off the left: the cut moves the source start by (-3 * 2048) >> 12 = -2.
        {-3, 8, 0, 4, {3, 3, 4, 4, 0, 0, 0, 0}},
        // Doubled, half off the right.
        {4, 8, 0, 4, {0, 0, 0, 0, 1, 1, 2, 2}},
        {0, 6, -2, 6, {0, 0, 1, 2, 3, 4, 0, 0}},
        // A source rectangle past the source's right end stops at that end.
        {0, 8, 2, 4, {3, 3, 4, 4, 0, 0, 0, 0}},
        // One source pixel spread over the whole destination and far beyond.
        {-5, INT_MAX, 1, 1, {2, 2, 2, 2, 2, 2, 2, 2}},
        // A huge source rectangle squeezed into one pixel.
        {0, 1, 0, INT_MAX, {1, 0, 0, 0, 0, 0, 0, 0}},
        // Wholly outside either picture, and sums past 32 bits.
        {8, 4, 0, 4, std::vector<int>(8, 0)},
        {-4, 4, 0, 4, std::vector<int>(8, 0)},
        {0, 4, 4, 4, std::vector<int>(8, 0)},
        {0, 4, -4, 4, std::vector<int>(8, 0)},
        {INT_MIN, INT_MAX, 0, INT_MAX, std::vector<int>(8, 0)},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, std::vector<int>(8, 0)},
        {-1, INT_MAX, INT_MIN, INT_MAX, std::vector<int>(8, 0)},
    };
    for (const Case& c : cases) {
        KqGuardedPicture destination(8, 1, 32);
        kq_bitmap_drawbitmapzoom(destination.get(), c.x, 0, c.w, 1, c.sx, 0, c.sw, 1, source, KQ_DRAW_FLAT, 255, 255,
                                 255, 255);
        EXPECT_EQ(reds(destination.get()), c.expected) << c.x << " " << c.w << " " << c.sx << " " << c.sw;
        EXPECT_TRUE(destination.guardsintact());
    }
    // A source rectangle starting left of the source moves the destination right by as many
    // pixels and still ends where the destination rectangle ends, however wide the source.
    kq_tbitmap* wide = numberedrow(8);
    KqGuardedPicture shifted(8, 1, 32);
    kq_bitmap_drawbitmapzoom(shifted.get(), 0, 0, 6, 1, -2, 0, 6, 1, wide, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(reds(shifted.get()), (std::vector<int>{0, 0, 1, 2, 3, 4, 0, 0}));
    kq_bitmap_free(wide);
    // The rows follow the same rule: a 1 x 4 column of 1..4 doubled half off the top.
    kq_tbitmap* column = picture32(1, 4, {{255, 1, 0, 0}, {255, 2, 0, 0}, {255, 3, 0, 0}, {255, 4, 0, 0}});
    KqGuardedPicture destination(1, 8, 32);
    kq_bitmap_drawbitmapzoom(destination.get(), 0, -3, 1, 8, 0, 0, 1, 4, column, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(reds(destination.get()), (std::vector<int>{3, 3, 4, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(destination.guardsintact());
    kq_bitmap_free(column);
    kq_bitmap_free(source);
}

TEST_F(KqBitmapBlit, ZoomLeavesPixelsUnderAClearWeight)
{
    // In an 8-bit destination an untouched pixel keeps its index, a rewritten one moves to the
    // lowest entry of its colour: the zoom skips a weight of 0, the block blit does not.
    kq_tbitmap* clear = picture32(1, 1, {{0, 90, 90, 90}});
    for (int mode : {KQ_DRAW_FLATALPHA, KQ_DRAW_GOURALPHA}) {
        kq_tbitmap* destination = picturewith(2, 1, 8, {7, 7});
        kq_bitmap_setpalette(destination, 3, 10, 20, 30, 40);
        kq_bitmap_setpalette(destination, 7, 10, 20, 30, 40);
        kq_bitmap_drawbitmapzoom(destination, 0, 0, 1, 1, 0, 0, 1, 1, clear, mode, 255, 255, 255, 255);
        kq_bitmap_drawbitmapblock(destination, 1, 0, 0, 0, 1, 1, clear, KQ_DRAW_GOURALPHA, 255, 255, 255, 255);
        EXPECT_EQ(bytesof(destination), (std::vector<uint8_t>{7, 3})) << mode;
        kq_bitmap_free(destination);
    }
    kq_bitmap_free(clear);
}

TEST_F(KqBitmapBlit, ABrushStrokeStampsAQuarterOfTheBrushApart)
{
    // A 16 x 16 brush along a 50-pixel line: 50 / (16 / 4 + 1) + 1 = 11 stamps, the first centred
    // on (20, 20).
    kq_tbitmap* brush = picture32(16, 16, std::vector<KqArgb>(256, {0, 1, 0, 0}));
    kq_tbitmap* destination = kq_bitmap_create("", 100, 40, 32);
    kq_bitmap_drawbitmapline(destination, 20, 20, 70, 20, brush, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    int total = 0;
    for (int count : hits(destination)) total += count;
    EXPECT_EQ(total, 11 * 256);
    EXPECT_EQ(hits(destination)[12 * 100 + 12], 1);
    EXPECT_EQ(hits(destination)[12 * 100 + 11], 0);
    EXPECT_EQ(hits(destination)[11 * 100 + 12], 0);
    // Stamps are cut by the destination; lines outside it or not finite draw nothing.
    KqGuardedPicture guarded(10, 10, 32);
    kq_bitmap_drawbitmapline(guarded.get(), -50, 5, 60, 5, brush, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_TRUE(guarded.guardsintact());
    const std::vector<uint8_t> stroked = guarded.pixels();
    kq_bitmap_drawbitmapline(guarded.get(), 11, 0, 30, 9, brush, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    kq_bitmap_drawbitmapline(guarded.get(), 0, 0, std::numeric_limits<float>::quiet_NaN(), 9, brush, KQ_DRAW_FLATADD,
                             255, 255, 255, 255);
    kq_bitmap_drawbitmapline(guarded.get(), 0, 0, 9, 9, nullptr, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_EQ(guarded.pixels(), stroked);
    kq_bitmap_free(destination);
    kq_bitmap_free(brush);
}

namespace {

// A picture of noise, palette included, with alphas that hit the binary threshold and the ends.
kq_tbitmap* noise(int sizex, int sizey, int bits, uint32_t seed)
{
    kq_tbitmap* picture = kq_bitmap_create("", sizex, sizey, bits);
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    const uint8_t alphas[] = {0, 127, 128, 255};
    for (int i = 0; i < picture->size; ++i) picture->picture[i] = next();
    if (bits == 32)
        for (int i = 0; i < sizex * sizey; i += 3) picture->picture[4 * i] = alphas[i % 4];
    for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(picture, n, n % 5 == 0 ? alphas[n % 4] : next(), next(), next(), next());
    return picture;
}

}  // namespace

TEST_F(KqBitmapBlit, WholeRowsGiveWhatPixelByPixelDrawingGives)
{
    // Rows of 21 pixels run eight at a time where they can; 1 x 1 blits run one at a time.
    const int factorsets[][4] = {{255, 255, 255, 255}, {200, 77, 193, 0}, {-3, 300, 128, 192}};
    for (int from : {8, 16, 24, 32}) {
        kq_tbitmap* source = noise(21, 3, from, 7u + static_cast<uint32_t>(from));
        for (int to : {8, 16, 24, 32}) {
            kq_tbitmap* original = noise(23, 4, to, 99u + static_cast<uint32_t>(to));
            for (uint32_t mode = 0; mode < KQ_DRAW_NBMODE; ++mode) {
                for (const auto& f : factorsets) {
                    kq_tbitmap* rows = kq_bitmap_copy(original);
                    kq_tbitmap* pixels = kq_bitmap_copy(original);
                    kq_bitmap_drawbitmapblock(rows, 1, 1, 0, 0, 21, 3, source, static_cast<int>(mode), f[0], f[1], f[2], f[3]);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 21; ++x)
                            kq_bitmap_drawbitmapblock(pixels, 1 + x, 1 + y, x, y, 1, 1, source, static_cast<int>(mode), f[0],
                                                      f[1], f[2], f[3]);
                    EXPECT_EQ(bytesof(rows), bytesof(pixels)) << "block " << from << " to " << to << " mode " << mode;
                    kq_bitmap_free(rows);
                    kq_bitmap_free(pixels);
                    // The zoom: 21 x 3 source pixels over 22 x 4 destination pixels.
                    rows = kq_bitmap_copy(original);
                    pixels = kq_bitmap_copy(original);
                    kq_bitmap_drawbitmapzoom(rows, 0, 0, 22, 4, 0, 0, 21, 3, source, static_cast<int>(mode), f[0], f[1], f[2],
                                             f[3]);
                    const int stepx = 21 * 4096 / 22, stepy = 3 * 4096 / 4;
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 22; ++x)
                            kq_bitmap_drawbitmapzoom(pixels, x, y, 1, 1, x * stepx >> 12, y * stepy >> 12, 1, 1, source,
                                                     static_cast<int>(mode), f[0], f[1], f[2], f[3]);
                    EXPECT_EQ(bytesof(rows), bytesof(pixels)) << "zoom " << from << " to " << to << " mode " << mode;
                    kq_bitmap_free(rows);
                    kq_bitmap_free(pixels);
                }
            }
            kq_bitmap_free(original);
        }
        kq_bitmap_free(source);
    }
}

TEST_F(KqBitmapBlit, APictureDrawnOntoItselfIsDrawnPixelByPixelFromTheLeft)
{
    for (int mode : {KQ_DRAW_FLAT, KQ_DRAW_FLATADD, KQ_DRAW_FLATALPHA, KQ_DRAW_GOURALPHA}) {
        kq_tbitmap* rows = noise(40, 2, 32, 5);
        kq_tbitmap* pixels = kq_bitmap_copy(rows);
        kq_bitmap_drawbitmapblock(rows, 1, 0, 0, 0, 39, 2, rows, mode, 255, 255, 255, 255);
        kq_bitmap_drawbitmapzoom(rows, 3, 1, 30, 1, 0, 1, 30, 1, rows, mode, 255, 255, 255, 255);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 39; ++x)
                kq_bitmap_drawbitmapblock(pixels, 1 + x, y, x, y, 1, 1, pixels, mode, 255, 255, 255, 255);
        for (int x = 0; x < 30; ++x)
            kq_bitmap_drawbitmapzoom(pixels, 3 + x, 1, 1, 1, x, 1, 1, 1, pixels, mode, 255, 255, 255, 255);
        EXPECT_EQ(bytesof(rows), bytesof(pixels)) << mode;
        kq_bitmap_free(rows);
        kq_bitmap_free(pixels);
    }
}

namespace {

// The block blit's wide paths at each tier above the baseline, compared with the baseline's lanes.
class KqBitmapWideBlit : public KqBitmapBlit, public ::testing::WithParamInterface<hostcpu_ttier> {
protected:
    void SetUp() override
    {
        KqBitmapBlit::SetUp();
        KQ_REQUIRE_TIER(GetParam());
    }

    // Where the bytes the blit draws at the test's tier (its 256-bit forms, and at AVX-512 its
    // 512-bit ones) first differ from the lanes' (-1: nowhere).
    template <class Blit> long widedifference(kq_tbitmap* original, const Blit& blit)
    {
        const auto draw = [&](hostcpu_ttier tier) {
            const KqCpuTier capped(tier);
            kq_tbitmap* picture = kq_bitmap_copy(original);
            blit(picture);
            std::vector<uint8_t> bytes(picture->picture, picture->picture + picture->size);
            kq_bitmap_free(picture);
            return bytes;
        };
        const std::vector<uint8_t> lanes = draw(HOSTCPU_TIERBASELINE), wide = draw(GetParam());
        const auto at = std::mismatch(lanes.begin(), lanes.end(), wide.begin(), wide.end());
        return at.first == lanes.end() && at.second == wide.end() ? -1L : static_cast<long>(at.first - lanes.begin());
    }

    // Flatalpha and gouralpha of the source over the original, under each set of factors, draw the
    // lanes' pixels.
    void expectblendsmatchthelanes(kq_tbitmap* original, kq_tbitmap* source, const std::vector<std::array<int, 4>>& factorsets)
    {
        for (int mode : {KQ_DRAW_FLATALPHA, KQ_DRAW_GOURALPHA}) {
            for (const auto& f : factorsets) {
                const auto blit = [&](kq_tbitmap* picture) {
                    kq_bitmap_drawbitmap(picture, 0, 0, source, mode, f[0], f[1], f[2], f[3]);
                };
                EXPECT_EQ(widedifference(original, blit), -1) << "mode " << mode << " factors " << f[0];
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Tiers, KqBitmapWideBlit, kq_widetiers, kq_tiername);

} // namespace

TEST_P(KqBitmapWideBlit, TheWidePathDrawsTheSamePixelsAsTheLanes)
{
    // Rows of 61 pixels: three pieces of sixteen or seven of eight, then the lanes and single pixels;
    // for the 512-bit path one piece of thirty-two and a masked one of 29. Rows of 13: a masked piece
    // alone.
    const int factorsets[][4] = {{255, 255, 255, 255}, {200, 77, 193, 0}, {-3, 300, 128, 192}, {193, 254, 1, 256}};
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        kq_tbitmap* source = noise(61, 5, 32, seed);
        for (int to : {16, 32}) {
            kq_tbitmap* original = noise(64, 6, to, 50u + seed);
            for (uint32_t mode = 0; mode < KQ_DRAW_NBMODE; ++mode) {
                for (const auto& f : factorsets) {
                    for (int width : {61, 13}) {
                        const auto blit = [&](kq_tbitmap* picture) {
                            kq_bitmap_drawbitmapblock(picture, 2, 1, 0, 0, width, 5, source, static_cast<int>(mode), f[0],
                                                      f[1], f[2], f[3]);
                        };
                        EXPECT_EQ(widedifference(original, blit), -1)
                            << "to " << to << " mode " << mode << " factors " << f[0] << " width " << width;
                    }
                }
            }
            kq_bitmap_free(original);
        }
        kq_bitmap_free(source);
    }
}

TEST_P(KqBitmapWideBlit, TheWideBlendsIntoRgb565MatchTheLanesOnEveryDestinationPixel)
{
    // Every RGB565 value once, each under a source pixel of another alpha (every alpha 256 times),
    // the source colours noise.
    kq_tbitmap* original = kq_bitmap_create("", 256, 256, 16);
    for (int i = 0; i < 65536; ++i) {
        original->picture[2 * i] = static_cast<uint8_t>(i);
        original->picture[2 * i + 1] = static_cast<uint8_t>(i >> 8);
    }
    kq_tbitmap* source = noise(256, 256, 32, 11);
    for (int i = 0; i < 65536; ++i) source->picture[4 * i] = static_cast<uint8_t>(i + i / 256);
    const std::vector<std::array<int, 4>> factorsets = {{255, 255, 255, 255}, {200, 77, 193, 0}, {193, 254, 1, 256}, {256, 128, 255, 64}};
    expectblendsmatchthelanes(original, source, factorsets);
    kq_bitmap_free(source);
    kq_bitmap_free(original);
}

TEST_P(KqBitmapWideBlit, TheWideBlendsInto32BitsMatchTheLanesOnEveryChannelPair)
{
    // Every destination value under every source value once, in red (an odd byte) and green (an even
    // one), each pixel under another source alpha (every alpha 256 times); blue and the destination's
    // alpha noise. The factor sets give clear weights, weights bumped to 256 (a full alpha factor) and
    // weights below 193 only.
    kq_tbitmap* original = noise(256, 256, 32, 12);
    kq_tbitmap* source = noise(256, 256, 32, 13);
    for (int i = 0; i < 65536; ++i) {
        uint8_t* d = original->picture + 4 * i;
        uint8_t* s = source->picture + 4 * i;
        s[0] = static_cast<uint8_t>(i + i / 256);
        d[1] = static_cast<uint8_t>(i);
        s[1] = static_cast<uint8_t>(i >> 8);
        d[2] = static_cast<uint8_t>(i >> 8);
        s[2] = static_cast<uint8_t>(i);
    }
    const std::vector<std::array<int, 4>> factorsets = {{255, 255, 255, 255}, {200, 77, 193, 0}, {0, 254, 1, 256}, {192, 128, 255, 64}};
    expectblendsmatchthelanes(original, source, factorsets);
    kq_bitmap_free(source);
    kq_bitmap_free(original);
}

#if defined(__x86_64__)
// The comparisons above reach the 512-bit forms at the AVX-512 tier alone: there they draw whole
// runs, and below it none. Gouralpha's form into 32-bit pictures also needs VBMI and VBMI2.
TEST_F(KqBitmapBlit, The512BitBlendsDrawWholeRunsAtTheAvx512Tier)
{
    KQ_REQUIRE_TIER(HOSTCPU_TIERAVX512);
    std::vector<uint8_t> pixels(4 * 40, 100), colours(4 * 40, 200);
    const kq_tdrawfactors factors = kq_draw_adjustfactors(255, 255, 255, 255);
    const auto drawn = [&](uint32_t mode, int destbytes) {
        return kq_draw_wideblockrows(mode, destbytes, pixels.data(), 0, colours.data(), 0, 40, 1, factors);
    };
    EXPECT_EQ(drawn(KQ_DRAW_FLATALPHA, 4), 40);
    EXPECT_EQ(drawn(KQ_DRAW_FLATALPHA, 2), 40);
    EXPECT_EQ(drawn(KQ_DRAW_GOURALPHA, 2), 40);
    EXPECT_EQ(drawn(KQ_DRAW_FLATADD, 4), 0);
    {
        const KqCpuTier avx2(HOSTCPU_TIERAVX2);
        EXPECT_EQ(drawn(KQ_DRAW_FLATALPHA, 4), 0);
        EXPECT_EQ(drawn(KQ_DRAW_GOURALPHA, 2), 0);
    }
    KQ_REQUIRE_FEATURE(HOSTCPU_AVX512VBMI);
    EXPECT_EQ(drawn(KQ_DRAW_GOURALPHA, 4), 40);
}
#endif

TEST_P(KqBitmapWideBlit, TheBlendsInto32BitsDrawRunsOfAnyLengthAtAnyPlaceOfACacheLine)
{
    // The 512-bit forms draw a run's first pixels up to a cache line of the destination, and its
    // last ones, in masked steps: runs of every length around a step, at each of the sixteen pixel
    // places of a line, one row a run; and a source as wide as the destination, whose rows join into
    // one run. The factor sets take each form: full alpha factor or not, red or blue at 256.
    const std::vector<std::array<int, 4>> factorsets = {{200, 180, 160, 140}, {255, 255, 0, 90}, {120, 37, 255, 256}};
    kq_tbitmap* original = noise(80, 4, 32, 90);
    const auto expectlanes = [&](kq_tbitmap* source, int x) {
        for (int mode : {KQ_DRAW_FLATALPHA, KQ_DRAW_GOURALPHA}) {
            for (const auto& f : factorsets) {
                const auto blit = [&](kq_tbitmap* picture) {
                    kq_bitmap_drawbitmap(picture, x, 1, source, mode, f[0], f[1], f[2], f[3]);
                };
                EXPECT_EQ(widedifference(original, blit), -1)
                    << "width " << source->sizex << " x " << x << " mode " << mode << " factors " << f[0] << " " << f[1];
            }
        }
    };
    for (int width : {1, 15, 16, 17, 33}) {
        kq_tbitmap* source = noise(width, 3, 32, 70u + static_cast<uint32_t>(width));
        for (int x = 0; x < 16; ++x) expectlanes(source, x);
        kq_bitmap_free(source);
    }
    kq_tbitmap* whole = noise(80, 3, 32, 71);
    expectlanes(whole, 0);
    kq_bitmap_free(whole);
    kq_bitmap_free(original);
}
