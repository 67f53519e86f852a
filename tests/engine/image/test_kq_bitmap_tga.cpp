/*
 * Checks the TGA writer and reader against files built byte by byte in memory. Pictures go out
 * through savedbytes and come in through load, and the results are compared as raw picture bytes,
 * palette entries or printed messages. A load that fails returns null, so the tests assert the
 * pointer before they use the picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_printed.h"

namespace {

class KqBitmapTga : public KqBitmapTest {
protected:
    static KqBytes savedbytes(kq_tbitmap* picture) { return kq_savedforeign(kq_bitmap_savetga, "out.tga", picture); }

    static kq_tbitmap* load(const KqBytes& bytes) { return kq_loadforeign(kq_bitmap_loadtga, "dir/pic.tga", bytes); }
};

}  // namespace

TEST_F(KqBitmapTga, ThirtyTwoBitFilesAreWrittenFromTheTopAndReadBack)
{
    kq_tbitmap* picture = picturewith(3, 2, 32, mixedbytes(24));
    const KqBytes bytes = savedbytes(picture);
    ASSERT_EQ(bytes.size(), 18u + 4u * 3u * 2u);
    // Bytes 12 to 15 are the width 3 and the height 2, low byte first; byte 16 is the depth, and
    // 0x20 in byte 17 marks the top row as stored first.
    EXPECT_EQ(KqBytes(bytes.begin(), bytes.begin() + 18), (KqBytes{0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x20}));
    // The first pixel as B, G, R, A.
    const std::vector<uint8_t> argb = bytesof(picture);
    EXPECT_EQ(KqBytes(bytes.begin() + 18, bytes.begin() + 22), (KqBytes{argb[3], argb[2], argb[1], argb[0]}));
    kq_tbitmap* back = load(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "pic");
    EXPECT_EQ(back->bitpixel, 32);
    EXPECT_EQ(bytesof(back), argb);
    kq_bitmap_free(back);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapTga, OtherDepthsAreWrittenAtThirtyTwoBits)
{
    kq_tbitmap* picture = picturewith(2, 1, 24, {1, 2, 3, 4, 5, 6});
    kq_tbitmap* back = load(savedbytes(picture));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(picture->bitpixel, 24) << "the writer works on a copy";
    // A 24-bit source has no alpha, so each pixel gains 255 in front of its R, G, B.
    EXPECT_EQ(bytesof(back), (std::vector<uint8_t>{255, 1, 2, 3, 255, 4, 5, 6}));
    kq_bitmap_free(back);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapTga, BottomUpRowsAreReversed)
{
    // 24 bits as B, G, R; the first stored row is the picture's last.
    const KqBytes stored = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    // Descriptor 0 means bottom-up rows. The id text sits between header and pixels, so a reader
    // that failed to skip it would shift every colour.
    kq_tbitmap* picture = load(kq_tgabytes(2, 24, 2, 2, 0, stored, {}, "an id"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitpixel, 24);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(entryof(picture, 255), (std::vector<int32_t>{0, 255, 255, 255})); // the colour cube
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapTga, SixteenBitPixelsBecomeRgb565)
{
    kq_tbitmap* picture = load(kq_tgabytes(2, 16, 2, 1, 0x20, {0xFF, 0x7F, 0x1F, 0x7C}));
    ASSERT_NE(picture, nullptr);
    // 0x7FFF holds 31 in each 5-bit channel. Green widens to 6 bits as 31 x 2 = 62, not 63, which
    // gives 0xFFDF instead of 0xFFFF.
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), 0xFFDFu);
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 1, 0), 0xF81Fu);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapTga, PackedPixelsAreBoundedByTheDataAndThePicture)
{
    // A run of 2 pixels, a literal of 1, then a run of 128 cut at the picture's end (4 x 1).
    kq_tbitmap* picture = load(kq_tgabytes(10, 32, 4, 1, 0x20, {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0xFF, 9, 9, 9, 9}));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{4, 3, 2, 1, 4, 3, 2, 1, 8, 7, 6, 5, 9, 9, 9, 9}));
    kq_bitmap_free(picture);
    // Packets that stop before the picture is full are damage.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(load(kq_tgabytes(9, 8, 4, 1, 0x20, {0x01, 7})), nullptr); }),
              "dir/pic.tga damaged: its pixel data ends before its pixels!\n");
}

TEST_F(KqBitmapTga, ColourMapsKeepTheirFirst256Entries)
{
    // 300 entries of B, G, R: entry n is (n % 256, 1, 2) as R, G, B; the pixels follow all of them.
    KqBytes map;
    for (int n = 0; n < 300; ++n)
        for (int v : {2, 1, n % 256}) kq_put8(map, v);
    // The map takes 900 bytes. A reader that stepped over just the 256 entries it keeps would take
    // its pixels from entry 256 onwards.
    kq_tbitmap* picture = load(kq_tgabytes(1, 8, 3, 1, 0x20, {5, 6, 7}, map));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitpixel, 8);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{5, 6, 7}));
    EXPECT_EQ(entryof(picture, 200), (std::vector<int32_t>{255, 200, 1, 2}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapTga, OtherFilesAreRefused)
{
    struct Case {
        const char* what;
        KqBytes bytes;
    };
    // The 2 x 2 picture needs 12 bytes and gets 11. The 60000 x 60000 one asks for 3.6 billion
    // pixels, more than a signed 32-bit int holds, from a single packet.
    const Case cases[] = {
        {"grey scale (type 3)", kq_tgabytes(3, 8, 1, 1, 0, {1})},
        {"15 bits", kq_tgabytes(2, 15, 1, 1, 0, {1, 2})},
        {"pixels missing", kq_tgabytes(2, 24, 2, 2, 0, KqBytes(11, 0))},
        {"packets that cannot fill the picture", kq_tgabytes(10, 24, 60000, 60000, 0, {0xFF, 1, 2, 3})},
        {"width 0", kq_tgabytes(2, 24, 0, 1, 0, {})},
        {"empty file", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(load(c.bytes), nullptr) << c.what;
}
