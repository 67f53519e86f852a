/*
 * Runs the picture effects (smoothing, height and normal maps, shifts, turns, flips) on tiny
 * pictures whose results can be worked out by hand. The fixture class builds the inputs, either
 * one white dot or a picture of numbered pixels, and reduces a result to its reds so that a whole
 * picture fits in one comparison. The effects change the picture in place, so a test that needs
 * the earlier state takes the raw bytes or a copy first. Each test frees the pictures it creates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

class KqBitmapEffect : public KqBitmapTest {
protected:
    // A 32-bit picture of opaque black with one white pixel at (x, y).
    static kq_tbitmap* dotpicture(int sizex, int sizey, int x, int y)
    {
        // Only the alphas are filled in below, so the black depends on kq_bitmap_create handing
        // out zeroed pixels.
        kq_tbitmap* picture = kq_bitmap_create("dot", sizex, sizey, 32);
        for (int i = 0; i < sizex * sizey; ++i) picture->picture[i * 4] = 255;
        // Rows are stored from the top without padding: in a 5 x 5 picture the dot at (2, 2)
        // starts at byte (2 * 5 + 2) * 4 = 48.
        std::memset(picture->picture + (y * sizex + x) * 4, 255, 4);
        return picture;
    }

    // The red channel of every pixel, rows from the top.
    static std::vector<int32_t> reds(kq_tbitmap* picture)
    {
        // Index 1 is red because argbat gives alpha, red, green, blue in that order.
        std::vector<int32_t> red;
        for (int y = 0; y < picture->sizey; ++y)
            for (int x = 0; x < picture->sizex; ++x) red.push_back(argbat(picture, x, y)[1]);
        return red;
    }

    // A 32-bit picture whose pixel i is (i + 1, 10 * i, 20 + i, 200 - i).
    static kq_tbitmap* numbered(int sizex, int sizey)
    {
        kq_tbitmap* picture = kq_bitmap_create("numbered", sizex, sizey, 32);
        for (int i = 0; i < sizex * sizey; ++i) {
            // Reds are the pixel number times ten, which makes moved pixels easy to recognise.
            // They stay distinct up to pixel 25 (250); at pixel 26 the cast would wrap 260 to 4.
            const uint8_t pixel[4] = {uint8_t(i + 1), uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i)};
            std::memcpy(picture->picture + i * 4, pixel, 4);
        }
        return picture;
    }
};

}  // namespace

TEST_F(KqBitmapEffect, SmoothingWeighsTheNeighbourhood)
{
    kq_tbitmap* picture = dotpicture(5, 5, 2, 2);
    // The centre weighs 8 and each of the 8 neighbours 1, 16 in total, hence the shift by 4. The
    // dot gives 8 * 255 = 2040 to itself and 255 to each neighbour.
    kq_bitmap_smooth(picture);
    // 2040 >> 4 = 127 (remainder 8, not above 8) in the centre; 255 >> 4 = 15, raised to 16 around.
    EXPECT_EQ(reds(picture), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 16, 16, 16, 0, 0, 16, 127, 16, 0, 0, 16, 16, 16, 0,
                                                   0, 0, 0, 0, 0}));
    // Alpha is smoothed like the colours without harm here: it is 255 everywhere, and 16 * 255 >>
    // 4 is 255 again.
    EXPECT_EQ(argbat(picture, 2, 2), (std::vector<int32_t>{255, 127, 127, 127}));
    kq_bitmap_free(picture);
    kq_bitmap_free(nullptr);
    kq_tbitmap* uniform = picturewith(3, 2, 24, {9, 80, 200, 9, 80, 200, 9, 80, 200, 9, 80, 200, 9, 80, 200, 9, 80, 200});
    const std::vector<uint8_t> before = bytesof(uniform);
    // One even colour must survive both filters, border included. If missing neighbours counted as
    // black, a corner would keep only 8 + 3 of the 16 weights and 200 would fall to 137.
    kq_bitmap_smooth(uniform);
    kq_bitmap_smoothmore(uniform);
    EXPECT_EQ(bytesof(uniform), before);
    kq_bitmap_free(uniform);
    kq_bitmap_smooth(nullptr);
}

TEST_F(KqBitmapEffect, StrongerSmoothingCountsAxesAndCornersTwoAway)
{
    kq_tbitmap* picture = dotpicture(7, 7, 3, 3);
    // The centre counts twice and 16 neighbours once, 18 in total. The neighbours are the 8
    // adjacent pixels and the 8 lying exactly two away along a row, a column or a diagonal; the
    // places between those stay 0.
    kq_bitmap_smoothmore(picture);
    // 510 / 18 = 28 in the centre, 255 / 18 = 14 on the 16 counted neighbours, 0 elsewhere.
    const std::vector<int32_t> expected = {0, 0, 0, 0, 0, 0, 0,  //
                                           0, 14, 0, 14, 0, 14, 0, //
                                           0, 0, 14, 14, 14, 0, 0, //
                                           0, 14, 14, 28, 14, 14, 0,
                                           0, 0, 14, 14, 14, 0, 0, //
                                           0, 14, 0, 14, 0, 14, 0, //
                                           0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(reds(picture), expected);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapEffect, HeightsBecomeNormalsAndBack)
{
    // Heights 0 and 30 (red only) side by side: a step of 30 to the right of the first pixel,
    // 30 / 1.42 = 21.1 of slope; the last column has no step.
    kq_tbitmap* picture = picturewith(2, 1, 24, {0, 0, 0, 30, 0, 0});
    kq_bitmap_heighttonormalmap(picture);
    EXPECT_EQ(picture->bitpixel, 24);
    // A normal is stored around 127, so 127, 127, 255 is a level surface. The step shows in the
    // red of the first pixel alone, because the two pixels differ only along x.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{157, 127, 234, 127, 127, 255}));
    kq_bitmap_free(picture);
    kq_tbitmap* flat = picturewith(2, 2, 32, std::vector<uint8_t>(16, 90));
    kq_bitmap_heighttonormalmap(flat);
    EXPECT_EQ(flat->bitpixel, 32);
    // The input alpha was 90, so the conversion also makes the picture opaque.
    EXPECT_EQ(argbat(flat, 1, 1), (std::vector<int32_t>{255, 127, 127, 255}));
    kq_bitmap_normaltoheightmap(flat);
    // The level normal has blue 255, and (255 - 192) * 4 = 252 is the greatest height this formula
    // can give.
    EXPECT_EQ(argbat(flat, 0, 1), (std::vector<int32_t>{255, 252, 252, 252}));
    kq_bitmap_free(flat);
    // Blues at or below 192 give height 0; (200 - 192) * 4 = 32.
    kq_tbitmap* blues = picturewith(2, 1, 24, {0, 0, 150, 0, 0, 200});
    kq_bitmap_normaltoheightmap(blues);
    EXPECT_EQ(bytesof(blues), (std::vector<uint8_t>{0, 0, 0, 32, 32, 32}));
    kq_bitmap_free(blues);
}

TEST_F(KqBitmapEffect, EightBitMapsKeepTheirDepth)
{
    kq_tbitmap* picture = kq_bitmap_create("normals", 3, 1, 8);
    kq_bitmap_setpalette(picture, 1, 255, 127, 127, 255);
    kq_bitmap_setpalette(picture, 2, 255, 0, 0, 200);
    picture->picture[0] = 1;
    picture->picture[1] = 2;
    // The third pixel keeps index 0, whose blue lies below the threshold, so it covers the zero
    // height.
    kq_bitmap_normaltoheightmap(picture);
    EXPECT_EQ(picture->bitpixel, 8);
    // The palette turns into a grey ramp in which the index equals the height: blue 255 becomes
    // index 252 and blue 200 becomes index 32, whose entry is then grey 32.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{252, 32, 0}));
    EXPECT_EQ(entryof(picture, 32), (std::vector<int32_t>{255, 32, 32, 32}));
    kq_bitmap_heighttonormalmap(picture);
    EXPECT_EQ(picture->bitpixel, 8);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapEffect, ShiftsWrapAround)
{
    struct Case {
        int dx, dy;
        std::vector<int32_t> reds;
    };
    // Reds of a 3 x 2 picture: 0 10 20 / 30 40 50.
    const Case cases[] = {
        {1, 0, {20, 0, 10, 50, 30, 40}},  {-1, 0, {10, 20, 0, 40, 50, 30}}, {0, 1, {30, 40, 50, 0, 10, 20}},
        {3, 0, {0, 10, 20, 30, 40, 50}},  {-4, 0, {10, 20, 0, 40, 50, 30}}, {7, -5, {50, 30, 40, 20, 0, 10}},
        {INT32_MIN, 0, {20, 0, 10, 50, 30, 40}},
    };
    for (const Case& c : cases) {
        kq_tbitmap* picture = numbered(3, 2);
        // Positive steps move right and down, taken modulo the size: -4 on a width of 3 acts as 2.
        // INT32_MIN has no positive counterpart in an int, so it cannot be handled by negating it;
        // modulo 3 it equals a step of 1.
        kq_bitmap_shift(picture, c.dx, c.dy);
        EXPECT_EQ(reds(picture), c.reds) << c.dx << ", " << c.dy;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapEffect, FlipsAndTurnsRestoreThePicture)
{
    kq_tbitmap* picture = numbered(4, 2);
    const std::vector<uint8_t> before = bytesof(picture);
    // The reds 0 10 20 30 / 40 50 60 70 become the rows 30 70 / 20 60 / 10 50 / 0 40.
    kq_bitmap_rotateleft(picture);
    EXPECT_EQ(picture->sizex, 2);
    EXPECT_EQ(picture->sizey, 4);
    // The top-right pixel (3, 0) becomes the top-left one; (0, 0) goes to the bottom-left.
    EXPECT_EQ(argbat(picture, 0, 0)[1], 30);
    EXPECT_EQ(argbat(picture, 0, 3)[1], 0);
    EXPECT_EQ(argbat(picture, 1, 3)[1], 40);
    kq_bitmap_rotateright(picture);
    EXPECT_EQ(bytesof(picture), before);
    // Four quarter turns also swap width and height four times, so the 4 x 2 form is back for the
    // next steps.
    for (int i = 0; i < 4; ++i) kq_bitmap_rotateleft(picture);
    EXPECT_EQ(bytesof(picture), before);
    kq_bitmap_rotateright(picture);
    EXPECT_EQ(reds(picture), (std::vector<int32_t>{40, 0, 50, 10, 60, 20, 70, 30}));
    kq_bitmap_rotateleft(picture);
    kq_bitmap_exchangerows(picture);
    EXPECT_EQ(reds(picture), (std::vector<int32_t>{40, 50, 60, 70, 0, 10, 20, 30}));
    kq_bitmap_exchangerows(picture);
    kq_bitmap_exchangecolumns(picture);
    EXPECT_EQ(reds(picture), (std::vector<int32_t>{30, 20, 10, 0, 70, 60, 50, 40}));
    kq_bitmap_exchangecolumns(picture);
    EXPECT_EQ(bytesof(picture), before);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapEffect, TheWriteMaskLimitsEveryEffect)
{
    for (void (*effect)(kq_tbitmap*) : {kq_bitmap_rotateleft, kq_bitmap_exchangerows, kq_bitmap_exchangecolumns}) {
        // A square picture keeps its dimensions when turned, so the byte positions of the masked
        // and unmasked results can be compared directly.
        kq_tbitmap* picture = numbered(2, 2);
        const std::vector<uint8_t> before = bytesof(picture);
        kq_tbitmap* moved = kq_bitmap_copy(picture);
        effect(moved);
        // Bit 0 stands for alpha. With the columns exchanged, the alphas 1 2 / 3 4 become 2 1 / 4
        // 3 while the reds stay 0 10 / 20 30.
        kq_bitmap_setglobalflag(1);
        effect(picture);
        // The mask is global and not part of a picture, so all four channels are enabled again
        // before anything else draws.
        kq_bitmap_setglobalflag(15);
        // Alphas as the effect moves them, colours where they were.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(picture->picture[i], i % 4 == 0 ? moved->picture[i] : before[static_cast<size_t>(i)]) << i;
        kq_bitmap_free(moved);
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapEffect, EightAndSixteenBitPicturesKeepTheirForms)
{
    kq_tbitmap* indexed = kq_bitmap_create("indexed", 2, 1, 8);
    kq_bitmap_setpalette(indexed, 3, 0, 50, 60, 70);
    kq_bitmap_setpalette(indexed, 9, 0, 50, 60, 70); // the same colour again
    indexed->picture[1] = 9;
    kq_bitmap_exchangecolumns(indexed);
    // Written as colours, so a pixel takes the lowest entry of its colour.
    EXPECT_EQ(bytesof(indexed), (std::vector<uint8_t>{3, 0}));
    kq_bitmap_free(indexed);
    kq_tbitmap* rgb565 = picturewith(2, 1, 16, {0x12, 0x34, 0xFF, 0xFF});
    kq_bitmap_exchangecolumns(rgb565);
    // A 16-bit pixel moves as a pair of bytes, with the order inside the pair unchanged.
    EXPECT_EQ(bytesof(rgb565), (std::vector<uint8_t>{0xFF, 0xFF, 0x12, 0x34}));
    kq_bitmap_free(rgb565);
}
