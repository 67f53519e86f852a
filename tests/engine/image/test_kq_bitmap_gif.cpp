#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"
#include "tests/support/kq_benchpicture.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_printed.h"

namespace {

class KqBitmapGif : public KqBitmapTest {
protected:
    static KqBytes savedbytes(kq_tbitmap* picture) { return kq_savedforeign(kq_bitmap_savegif, "out.gif", picture); }

    static kq_tbitmap* load(const KqBytes& bytes) { return kq_loadforeign(kq_bitmap_loadgif, "dir/pic.gif", bytes); }

    // R, G, B of the 256 entries.
    static std::vector<int32_t> colours(kq_tbitmap* picture)
    {
        std::vector<int32_t> rgb;
        for (int n = 0; n < 256; ++n) {
            const std::vector<int32_t> e = entryof(picture, n);
            rgb.insert(rgb.end(), e.begin() + 1, e.end());
        }
        return rgb;
    }
};

}  // namespace

TEST_F(KqBitmapGif, WrittenFilesReadBackAsTheEightBitCopy)
{
    kq_tbitmap* flat = kq_bitmap_create("flat", 700, 300, 8);
    std::memset(flat->picture, 77, static_cast<size_t>(flat->size));
    // Noise indices make every string new, so the table fills and restarts.
    for (kq_tbitmap* picture : {kq_bench_noisepicture(300, 200, 8), kq_testpicture(KqPictureKind::gradient, 64, 48), flat}) {
        kq_tbitmap* expected = kq_bitmap_copy(picture);
        kq_bitmap_convert(expected, 8);
        const int bits = picture->bitpixel;
        kq_tbitmap* back = load(savedbytes(picture));
        ASSERT_NE(back, nullptr) << picture->name;
        EXPECT_EQ(picture->bitpixel, bits) << "the writer works on a copy";
        EXPECT_STREQ(back->name, "pic");
        EXPECT_EQ(back->sizex, picture->sizex);
        EXPECT_EQ(back->sizey, picture->sizey);
        EXPECT_TRUE(bytesof(back) == bytesof(expected)) << picture->name;
        EXPECT_EQ(colours(back), colours(expected)) << picture->name;
        EXPECT_EQ(entryof(back, 9)[0], 255);
        for (kq_tbitmap* p : {picture, expected, back}) kq_bitmap_free(p);
    }
}

TEST_F(KqBitmapGif, TheWriterCodesAsTheClassicEncoder)
{
    kq_tbitmap* picture = kq_bitmap_create("zeros", 4, 1, 8);
    const KqBytes bytes = savedbytes(picture);
    ASSERT_EQ(bytes.size(), 13u + 768u + 10u + 1u + 7u + 2u);
    EXPECT_EQ(KqBytes(bytes.begin(), bytes.begin() + 13), (KqBytes{'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0xF7, 0, 0}));
    EXPECT_EQ(KqBytes(bytes.begin() + 13 + 768, bytes.end()),
              (KqBytes{0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 8, 6, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10, 0, 0x3B}))
        << "clear, 0, the string 0 0, 0, end at 9 bits";
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapGif, RootCodesOfEverySizeDecode)
{
    for (int minsize = 2; minsize <= 8; ++minsize) {
        KqBytes pixels;
        for (int i = 0; i < 15; ++i) pixels.push_back(static_cast<uint8_t>((i * 37) % (1 << minsize)));
        kq_tbitmap* picture = load(kq_gifbytes(5, 3, kq_gifdata(minsize, kq_gifrootcodes(pixels, minsize), minsize + 1)));
        ASSERT_NE(picture, nullptr) << minsize;
        EXPECT_EQ(bytesof(picture), pixels) << minsize;
        EXPECT_EQ(entryof(picture, 100), (std::vector<int32_t>{255, 100, 155, 50}));
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapGif, CodesGrowWhenTheTableReachesTheirLimit)
{
    // Roots 1, 2, 3 at 3 bits add the strings 6 and 7; the table then reaches 8 and codes take 4
    // bits: 0, then string 6 (1 2), then the end.
    kq_tbitmap* picture = load(kq_gifbytes(6, 1, kq_gifdata(2, {4, 1, 2, 3, 0, 6, 5}, 0, {3, 3, 3, 3, 4, 4, 4})));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (KqBytes{1, 2, 3, 0, 1, 2}));
    kq_bitmap_free(picture);
    // A code one past the table is the previous string and its first character again.
    picture = load(kq_gifbytes(3, 1, kq_gifdata(2, {4, 1, 6, 5}, 3)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (KqBytes{1, 1, 1}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapGif, InterlacedLinesFillTheFourPasses)
{
    KqBytes order;
    for (int i = 0; i < 10; ++i) order.push_back(static_cast<uint8_t>(i));
    kq_tbitmap* picture = load(kq_gifbytes(1, 10, kq_gifdata(8, kq_gifrootcodes(order, 8), 9), true));
    ASSERT_NE(picture, nullptr);
    // Line k lands on row 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 in turn.
    EXPECT_EQ(bytesof(picture), (KqBytes{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));
    kq_bitmap_free(picture);
    // Lines past the last pass are not drawn.
    picture = load(kq_gifbytes(1, 2, kq_gifdata(8, kq_gifrootcodes({4, 5, 6, 7}, 8), 9), true));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (KqBytes{4, 5}));
    kq_bitmap_free(picture);
}

// Image data that cannot fill the picture is damage, decoded no further than the file: root sizes
// outside 2 to 8, a code that names no string yet, a sub-block claiming more bytes than the file
// holds; and so is data whose sub-blocks the file cuts after the last pixel.
TEST_F(KqBitmapGif, DataThatCannotFillThePictureIsDamage)
{
    KqBytes past = kq_gifbytes(1, 4, kq_gifdata(8, {256, 7, 8, 9}, 9));
    past.resize(past.size() - 2); // the empty block and the trailer
    past[past.size() - 6] = 200;  // the sub-block's length
    KqBytes unended = kq_gifbytes(1, 3, kq_gifdata(8, {256, 7, 8, 9, 257}, 9));
    unended.resize(unended.size() - 2);
    const struct {
        const char* what;
        KqBytes bytes;
    } cases[] = {
        {"root size 1", kq_gifbytes(3, 2, kq_gifdata(1, {2, 1, 1, 1, 1, 1, 1, 3}, 2))},
        {"root size 9", kq_gifbytes(3, 2, kq_gifdata(9, {2, 1, 1, 1, 1, 1, 1, 3}, 10))},
        {"a code naming no string", kq_gifbytes(1, 4, kq_gifdata(2, {4, 1, 7, 3, 5}, 3))},
        {"a sub-block past the file", past},
        {"no empty block", unended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kq_printed([&] { EXPECT_EQ(load(c.bytes), nullptr); }),
                  "dir/pic.gif damaged: its pixel data ends before its pixels!\n");
    }
}

TEST_F(KqBitmapGif, ExtensionsArePassedWhole)
{
    // A transparent index and a comment of 0x2C, the image separator's value.
    const KqBytes extensions = {0x21, 0xF9, 4, 1, 0, 0, 0x2C, 0, 0x21, 0xFE, 3, ',', ',', ',', 0};
    kq_tbitmap* picture = load(kq_gifbytes(2, 2, kq_gifdata(2, kq_gifrootcodes({3, 2, 1, 0}, 2), 3), false, extensions));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sizex, 2);
    EXPECT_EQ(bytesof(picture), (KqBytes{3, 2, 1, 0}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapGif, ALocalTableReplacesTheGlobalOne)
{
    KqBytes local(768, 0);
    local[3 * 2 + 1] = 99;
    kq_tbitmap* picture = load(kq_gifbytes(1, 1, kq_gifdata(2, kq_gifrootcodes({2}, 2), 3), false, {}, local));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(entryof(picture, 2), (std::vector<int32_t>{255, 0, 99, 0}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapGif, OtherFilesAreRefused)
{
    KqBytes gif88 = kq_gifbytes(1, 1, kq_gifdata(2, kq_gifrootcodes({2}, 2), 3));
    gif88[4] = '8';
    KqBytes noimage = gif88;
    noimage[4] = '9';
    noimage.resize(13 + 768);
    EXPECT_EQ(load(gif88), nullptr);
    EXPECT_EQ(load(noimage), nullptr);
    EXPECT_EQ(load(kq_gifbytes(0, 5, kq_gifdata(2, kq_gifrootcodes({2}, 2), 3))), nullptr);
    EXPECT_EQ(load(kq_gifbytes(40000, 40000, kq_gifdata(2, {4, 1, 5}, 3))), nullptr) << "data cannot fill the picture";
}
