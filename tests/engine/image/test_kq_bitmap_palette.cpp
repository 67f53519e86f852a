#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

using KqBitmapPalette = KqBitmapTest;
using Bytes = std::vector<uint8_t>;

uint16_t copyof(const kq_tbitmap* picture, int n)
{
    return kq_le_get16(picture->palette + KQ_BITMAP_PALETTEENTRIES + n * 2);
}

// An 8-bit picture whose palette is transparent black but for a few light greys: entry 2 holds
// 180, entry 5 200 and entry 9 100.
kq_tbitmap* greys(const Bytes& pixels)
{
    kq_tbitmap* picture = kq_bitmap_create("", static_cast<int>(pixels.size()), 1, 8);
    std::memcpy(picture->picture, pixels.data(), pixels.size());
    for (int i = 0; i < 256; ++i) kq_bitmap_setpalette(picture, i, 0, 0, 0, 0);
    for (const auto& [n, grey] : {std::pair{2, 180}, {5, 200}, {9, 100}}) kq_bitmap_setpalette(picture, n, 255, grey, grey, grey);
    return picture;
}

}  // namespace

TEST_F(KqBitmapPalette, EntriesAndTheirCopiesStayInStep)
{
    kq_tbitmap* picture = kq_bitmap_create("", 1, 1, 32);
    kq_bitmap_setpalette(picture, 9, 1, 0x12, 0x34, 0x56);
    EXPECT_EQ(entryof(picture, 9), (std::vector<int32_t>{1, 0x12, 0x34, 0x56}));
    EXPECT_EQ(copyof(picture, 9), 0x11AA);
    // Out of range entries are ignored and read nothing.
    const Bytes before(picture->palette, picture->palette + KQ_BITMAP_PALETTESIZE);
    kq_bitmap_setpalette(picture, 256, 1, 2, 3, 4);
    kq_bitmap_setpalette(picture, -1, 1, 2, 3, 4);
    EXPECT_EQ(Bytes(picture->palette, picture->palette + KQ_BITMAP_PALETTESIZE), before);
    EXPECT_EQ(entryof(picture, 256), (std::vector<int32_t>{-1, -1, -1, -1}));

    // Writing through the pointer needs an update; the whole table rebuilds every copy.
    picture->palette[9 * 4 + 1] = 0xFF;
    EXPECT_EQ(copyof(picture, 9), 0x11AA);
    kq_bitmap_updatepalette(picture);
    EXPECT_EQ(copyof(picture, 9), 0xF9AA);
    Bytes table(KQ_BITMAP_PALETTEENTRIES);
    for (int n = 0; n < 256; ++n) table[n * 4 + 3] = static_cast<uint8_t>(n);
    kq_bitmap_setallpalette(picture, table.data());
    EXPECT_EQ(copyof(picture, 255), 0x001F);
    EXPECT_EQ(copyof(picture, 9), 0x0001);
    kq_bitmap_setallpalette(picture, nullptr);
    EXPECT_EQ(copyof(picture, 255), 0x001F);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapPalette, ChangingAnEntryMovesItsPixelsToTheNearestColour)
{
    // Entry 5 takes entry 2's colour: its pixels tie between 2 and 5 and go to the lower index.
    kq_tbitmap* picture = greys({5, 2, 5, 7});
    kq_bitmap_changepalette(picture, 5, 255, 180, 180, 180);
    EXPECT_EQ(bytesof(picture), (Bytes{2, 2, 2, 7}));
    EXPECT_EQ(entryof(picture, 5), (std::vector<int32_t>{255, 180, 180, 180}));
    EXPECT_EQ(copyof(picture, 5), kq_bitmap_pixelconvert24to16(180, 180, 180));
    kq_bitmap_free(picture);

    // A new colour nearer the old one than any other entry keeps the pixels.
    picture = greys({5, 6});
    kq_bitmap_changepalette(picture, 5, 255, 199, 200, 200);
    EXPECT_EQ(bytesof(picture), (Bytes{5, 6}));
    kq_bitmap_free(picture);

    // Otherwise they go to the entry nearest the old colour.
    picture = greys({5, 6});
    kq_bitmap_setpalette(picture, 3, 255, 190, 190, 190);
    kq_bitmap_changepalette(picture, 5, 0, 20, 20, 20);
    EXPECT_EQ(bytesof(picture), (Bytes{3, 6}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapPalette, ChangingAnEntryOfAPackedPictureUnpacksItFirst)
{
    Bytes pixels(64, 5);
    pixels[0] = 9;
    kq_tbitmap* picture = greys(pixels);
    kq_bitmap_crunch(picture, 1);
    ASSERT_EQ(picture->crunch, 1);
    kq_bitmap_changepalette(picture, 5, 255, 180, 180, 180);
    EXPECT_EQ(picture->crunch, 0);
    Bytes expected(64, 2);
    expected[0] = 9;
    EXPECT_EQ(bytesof(picture), expected);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapPalette, ReplacingThePaletteMapsEachOldEntryToTheNearestNew)
{
    kq_tbitmap* picture = greys({0, 9, 2, 5});
    Bytes same(picture->palette, picture->palette + KQ_BITMAP_PALETTEENTRIES);
    kq_bitmap_changeallpalette(picture, same.data());
    EXPECT_EQ(bytesof(picture), (Bytes{0, 9, 2, 5}));

    // The new palette holds opaque black at 0, opaque white at 1 and transparent red elsewhere.
    Bytes table(KQ_BITMAP_PALETTEENTRIES, 0);
    table[0] = 255;
    table[4] = 255;
    table[5] = table[6] = table[7] = 255;
    for (int n = 2; n < 256; ++n) table[n * 4 + 1] = 128;
    kq_bitmap_changeallpalette(picture, table.data());
    EXPECT_EQ(bytesof(picture), (Bytes{2, 0, 1, 1}));
    EXPECT_EQ(entryof(picture, 1), (std::vector<int32_t>{255, 255, 255, 255}));
    EXPECT_EQ(copyof(picture, 1), 0xFFFF);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapPalette, OtherDepthsOnlyWriteTheEntries)
{
    kq_tbitmap* picture = picturewith(1, 1, 24, {5, 5, 5});
    kq_bitmap_changepalette(picture, 5, 0, 9, 9, 9);
    EXPECT_EQ(bytesof(picture), (Bytes{5, 5, 5}));
    EXPECT_EQ(entryof(picture, 5), (std::vector<int32_t>{0, 9, 9, 9}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapPalette, AlphaPresenceOfPixelsAndPalettes)
{
    struct Case {
        Bytes alphas;
        int present;
    };
    const Case cases[] = {{{255, 255, 255}, 0}, {{0, 0, 0}, 0}, {{0, 255, 0}, 1}, {{255, 128, 255}, 1}};
    for (const Case& c : cases) {
        kq_tbitmap* picture = kq_bitmap_create("", 3, 1, 32);
        for (int i = 0; i < 3; ++i) picture->picture[i * 4] = c.alphas[i];
        kq_bitmap_crunch(picture, 4);
        EXPECT_EQ(kq_bitmap_isalphapresentfast(picture), 1);
        EXPECT_EQ(kq_bitmap_isalphapresent(picture), c.present) << int(c.alphas[1]);
        kq_bitmap_free(picture);
    }
    // A new 8-bit picture's palette alphas are all 0; all 255 are no alpha either; one between is.
    kq_tbitmap* picture = kq_bitmap_create("", 1, 1, 8);
    EXPECT_EQ(kq_bitmap_isalphapresent(picture), 0);
    for (int n = 0; n < 256; ++n) picture->palette[n * 4] = 255;
    EXPECT_EQ(kq_bitmap_isalphapresentfast(picture), 0);
    picture->palette[200 * 4] = 7;
    EXPECT_EQ(kq_bitmap_isalphapresent(picture), 1);
    kq_bitmap_free(picture);
    picture = kq_bitmap_create("", 1, 1, 24);
    EXPECT_EQ(kq_bitmap_isalphapresentfast(picture), 0);
    kq_bitmap_free(picture);
}
