/*
 * Reduces pictures to 8-bit palettes and dithers them, then checks palette entries, pixel indices
 * and colour counts against exact values, or against a quality bound for the gradient. Pixels go
 * in as alpha, red, green and blue bytes, and the calls rewrite the picture in place, so a test
 * that still needs the source copies it first. The last test has its own fixture, because its
 * picture needs a larger heap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"

namespace {

using KqBitmapLimit = KqBitmapTest;

// A 32-bit picture of count pixels of each colour given, in that order.
kq_tbitmap* colourpicture(int sizex, int sizey, const std::vector<std::pair<std::vector<uint8_t>, int>>& colours)
{
    kq_tbitmap* picture = kq_bitmap_create("colours", sizex, sizey, 32);
    uint8_t* p = picture->picture;
    // The counts must add up to sizex * sizey, because the bytes are written before the end
    // pointer is compared: 50 + 80 + 30 fills 16 x 10.
    for (const auto& [argb, count] : colours)
        for (int i = 0; i < count; ++i, p += 4) std::memcpy(p, argb.data(), 4);
    EXPECT_EQ(p, picture->picture + picture->size);
    return picture;
}

std::vector<uint8_t> repeated(std::initializer_list<std::pair<uint8_t, int>> runs)
{
    std::vector<uint8_t> bytes;
    for (const auto& [value, count] : runs) bytes.insert(bytes.end(), static_cast<size_t>(count), value);
    return bytes;
}

}  // namespace

TEST_F(KqBitmapLimit, FewColoursKeepTheirExactValues)
{
    kq_tbitmap* picture =
        colourpicture(16, 10, {{{255, 20, 180, 60}, 50}, {{255, 200, 30, 40}, 80}, {{255, 250, 250, 250}, 30}});
    kq_bitmap_limitcolor(picture, 16);
    ASSERT_EQ(picture->bitpixel, 8);
    EXPECT_EQ(picture->size, 160);
    // The most frequent first; then the own colours of the lowest keys (black, blue 8, blue 16, ...).
    EXPECT_EQ(entryof(picture, 0), (std::vector<int32_t>{255, 200, 30, 40}));
    EXPECT_EQ(entryof(picture, 1), (std::vector<int32_t>{255, 20, 180, 60}));
    EXPECT_EQ(entryof(picture, 2), (std::vector<int32_t>{255, 250, 250, 250}));
    // Blue rises by 8 per entry from black at entry 3, so entry 15 holds blue 96.
    for (int n = 3; n < 16; ++n) EXPECT_EQ(entryof(picture, n), (std::vector<int32_t>{255, 0, 0, (n - 3) * 8})) << n;
    // Entries past the limit repeat entry 0, so they add no further distinct colour.
    for (int n = 16; n < 256; ++n) EXPECT_EQ(entryof(picture, n), entryof(picture, 0)) << n;
    EXPECT_EQ(bytesof(picture), repeated({{1, 50}, {0, 80}, {2, 30}}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapLimit, CountsBelowTwoAndAbove256)
{
    kq_tbitmap* picture =
        colourpicture(16, 10, {{{255, 20, 180, 60}, 50}, {{255, 200, 30, 40}, 80}, {{255, 250, 250, 250}, 30}});
    const std::vector<uint8_t> before = bytesof(picture);
    // A limit above 256 leaves both depth and bytes alone, while a limit of 1 acts as 2.
    kq_bitmap_limitcolor(picture, 300);
    EXPECT_EQ(picture->bitpixel, 32);
    EXPECT_EQ(bytesof(picture), before);
    kq_bitmap_limitcolor(picture, 1);
    ASSERT_EQ(picture->bitpixel, 8);
    EXPECT_EQ(kq_bitmap_getnbcolor(picture), 2);
    for (uint8_t index : bytesof(picture)) EXPECT_LT(index, 2);
    kq_bitmap_free(picture);
    kq_bitmap_limitcolor(nullptr, 16);
}

TEST_F(KqBitmapLimit, SmallPicturesCoarsenDownToTheTopBit)
{
    // Fewer than 128 pixels never cover enough: the reds 130 and 250 meet under the mask 0x80 and
    // the coarse key takes their mean; the other key keeps its own colour.
    kq_tbitmap* picture = colourpicture(2, 1, {{{255, 130, 0, 0}, 1}, {{255, 250, 0, 0}, 1}});
    kq_bitmap_limitcolor(picture, 2);
    // 190 is (130 + 250) / 2. The pixel of red 130 is 60 away from it and 118 from 248, so it
    // takes index 0; red 250 is only 2 from 248 and takes index 1.
    EXPECT_EQ(entryof(picture, 0), (std::vector<int32_t>{255, 190, 0, 0}));
    EXPECT_EQ(entryof(picture, 1), (std::vector<int32_t>{255, 248, 0, 0}));
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{0, 1}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapLimit, VaryingAlphasAndBlackPicturesUseTheAlphaForm)
{
    kq_tbitmap* picture = colourpicture(20, 10, {{{255, 200, 100, 50}, 100}, {{0, 10, 20, 30}, 100}});
    kq_bitmap_limitcolor(picture, 2);
    // Both colours cover 100 pixels, so frequency cannot order them; the clear one comes first.
    EXPECT_EQ(entryof(picture, 0), (std::vector<int32_t>{0, 10, 20, 30}));
    EXPECT_EQ(entryof(picture, 1), (std::vector<int32_t>{255, 200, 100, 50}));
    EXPECT_EQ(bytesof(picture), repeated({{1, 100}, {0, 100}}));
    kq_bitmap_free(picture);
    // Opaque black: the empty keys after it are ARGB4444 colours, clear.
    picture = colourpicture(13, 10, {{{255, 0, 0, 0}, 130}});
    kq_bitmap_limitcolor(picture, 4);
    EXPECT_EQ(entryof(picture, 0), (std::vector<int32_t>{255, 0, 0, 0}));
    EXPECT_EQ(entryof(picture, 1), (std::vector<int32_t>{0, 0, 0, 0}));
    // Blue moves by 16 per key here because four bits are kept, against 8 in the opaque form.
    EXPECT_EQ(entryof(picture, 2), (std::vector<int32_t>{0, 0, 0, 16}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapLimit, ManyColoursAreMappedToTheirNearestEntries)
{
    kq_tbitmap* picture = kq_testpicture(KqPictureKind::gradient, 64, 48);
    kq_tbitmap* source = kq_bitmap_copy(picture);
    kq_bitmap_limitcolor(picture, 32);
    ASSERT_EQ(picture->bitpixel, 8);
    EXPECT_LE(kq_bitmap_getnbcolor(picture), 32);
    EXPECT_GT(kq_psnr(source, picture), 22.0);
    kq_bitmap_free(source);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapLimit, DitheringCarriesTheErrorAlongTheRows)
{
    // Black and a dark grey 24 in an otherwise white palette, against a grey 10 reference.
    kq_tbitmap* picture = kq_bitmap_create("dither", 4, 2, 8);
    for (int n = 0; n < 256; ++n) kq_bitmap_setpalette(picture, n, 255, 255, 255, 255);
    kq_bitmap_setpalette(picture, 0, 255, 0, 0, 0);
    kq_bitmap_setpalette(picture, 1, 255, 24, 24, 24);
    kq_tbitmap* reference = picturewith(4, 2, 24, std::vector<uint8_t>(24, 10));
    kq_bitmap_dither(picture, reference);
    // Taken alone, grey 10 is nearer to 0 than to 24, so without a carried error every index would
    // be 0. With it, three of the eight pixels become 24, an average of 9.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{0, 0, 1, 0, 0, 1, 0, 1}));
    kq_bitmap_dither(picture, nullptr);
    kq_bitmap_free(reference);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapLimit, DitheringAgainstItsOwnCopyChangesNothing)
{
    for (KqPictureKind kind : {KqPictureKind::gradient, KqPictureKind::alphaedge}) {
        kq_tbitmap* picture = kq_testpicture(kind, 20, 12);
        kq_tbitmap* copy = kq_bitmap_copy(picture);
        // The reference equals the picture, so there is no error to carry from one pixel to the
        // next.
        kq_bitmap_dither(picture, copy);
        EXPECT_EQ(bytesof(picture), bytesof(copy)) << kq_picturekindname(kind);
        kq_bitmap_free(copy);
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapLimit, ColourCounts)
{
    kq_tbitmap* indexed = kq_bitmap_create("indexed", 2, 2, 8);
    EXPECT_EQ(kq_bitmap_getnbcolor(indexed), 256) << "the colour cube, used or not";
    kq_bitmap_setpalette(indexed, 7, 0, 0, 0, 0); // entry 0's colour
    EXPECT_EQ(kq_bitmap_getnbcolor(indexed), 255);
    kq_bitmap_free(indexed);
    kq_tbitmap* picture = picturewith(2, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 5});
    // The first and third pixels are equal and the fourth differs from them in blue alone, which
    // leaves three colours.
    EXPECT_EQ(kq_bitmap_getnbcolor(picture), 3);
    kq_bitmap_convert(picture, 16);
    // Blue 4 and 5 both become 0 in five bits, while blue 8 becomes 1 and stays apart.
    EXPECT_EQ(kq_bitmap_getnbcolor(picture), 2) << "the low bits are gone";
    kq_bitmap_free(picture);
    EXPECT_EQ(kq_bitmap_getnbcolor(nullptr), 0);
}

namespace {

// A heap large enough for a picture of more than 2^31 / 255 pixels.
class KqBitmapLimitLarge : public KqModuleTest {
protected:
    void SetUp() override
    {
        // The 32-bit picture alone takes 4096 * 2057 * 4 = 33,701,888 bytes of these 60 MiB.
        usedriver(60u << 20);
        kq_bitmap_install();
    }
};

}  // namespace

TEST_F(KqBitmapLimitLarge, ColourSumsOfEveryPixelKeepTheirMean)
{
    // 4096 x 2057 white pixels: 255 times their count is above 2^31.
    kq_tbitmap* picture = kq_bitmap_create("white", 4096, 2057, 32);
    std::memset(picture->picture, 255, static_cast<size_t>(picture->size));
    // 255 * 4096 * 2057 is 2,148,495,360, just past 2^31; one row less would stay below it, so a
    // signed 32-bit sum would go wrong only from this height on.
    kq_bitmap_limitcolor(picture, 2);
    int32_t a = 0, r = 0, g = 0, b = 0;
    kq_bitmap_getpalette(picture, 0, &a, &r, &g, &b);
    EXPECT_EQ((std::vector<int32_t>{a, r, g, b}), (std::vector<int32_t>{255, 255, 255, 255}));
    // The size is now that of the 8-bit picture, so this is the index of the last pixel.
    EXPECT_EQ(picture->picture[picture->size - 1], 0);
    kq_bitmap_free(picture);
}
