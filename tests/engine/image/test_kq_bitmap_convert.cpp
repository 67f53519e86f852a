/*
 * Checks the depth conversions of pictures byte by byte: 8-bit indexed, 16-, 24- and 32-bit pixels
 * into one another, and into and out of the two 16-bit forms that carry alpha. A test builds a
 * small picture with known bytes, converts it in place, then checks what the picture holds, be it
 * pixels, bitpixel, size, crunch or palette. A 32-bit pixel is stored as alpha, red, green, blue,
 * and a 16-bit one low byte first. Because a conversion replaces the picture's own pixels, a test
 * that needs one input twice copies it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

using KqBitmapConvert = KqBitmapTest;
using Bytes = std::vector<uint8_t>;

// Two pixels, A 0x80 R 0x12 G 0x34 B 0x56 and opaque white, in each depth (16 bits: RGB565 of the
// same colours; 8 bits: entries 3 and 4 holding them).
kq_tbitmap* source(int bits)
{
    // In RGB565 the first colour's channels become 2, 13 and 10, which make 0x11AA, stored as AA
    // 11. A depth that is not a key here makes at() throw.
    const std::map<int, Bytes> pixels = {{8, {3, 4}},
                                         {16, {0xAA, 0x11, 0xFF, 0xFF}},
                                         {24, {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF}},
                                         {32, {0x80, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF}}};
    kq_tbitmap* picture = kq_bitmap_create("", 2, 1, bits);
    std::memcpy(picture->picture, pixels.at(bits).data(), pixels.at(bits).size());
    // Set at every depth, not only for 8 bits, so that a test can check the palette after
    // converting from any of them.
    kq_bitmap_setpalette(picture, 3, 0x80, 0x12, 0x34, 0x56);
    kq_bitmap_setpalette(picture, 4, 255, 255, 255, 255);
    return picture;
}

}  // namespace

TEST_F(KqBitmapConvert, EachDepthToEachForm)
{
    struct Case {
        int from;
        const char* to;
        Bytes expected;
    };
    // With alpha 0x80 the first pixel has the nibbles 8, 1, 3, 5 in 4444, so 0x8135, and a set top
    // bit in 1555, so 0x88CA. From 16 or 24 bits alpha counts as 255 and the top nibble is F.
    // Widening RGB565 leaves the low bits zero, so white becomes F8 FC F8.
    const Case cases[] = {
        {8, "16", {0xAA, 0x11, 0xFF, 0xFF}},
        {8, "24", {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF}},
        {8, "32", {0x80, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF}},
        {8, "4444", {0x35, 0x81, 0xFF, 0xFF}},
        {8, "1555", {0xCA, 0x88, 0xFF, 0xFF}},
        {16, "24", {0x10, 0x34, 0x50, 0xF8, 0xFC, 0xF8}},
        {16, "32", {0xFF, 0x10, 0x34, 0x50, 0xFF, 0xF8, 0xFC, 0xF8}},
        {16, "4444", {0x35, 0xF1, 0xFF, 0xFF}},
        {16, "1555", {0xCA, 0x88, 0xFF, 0xFF}},
        {24, "16", {0xAA, 0x11, 0xFF, 0xFF}},
        {24, "32", {0xFF, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFF}},
        {24, "4444", {0x35, 0xF1, 0xFF, 0xFF}},
        {24, "1555", {0xCA, 0x88, 0xFF, 0xFF}},
        {32, "16", {0xAA, 0x11, 0xFF, 0xFF}},
        {32, "24", {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF}},
        {32, "4444", {0x35, 0x81, 0xFF, 0xFF}},
        {32, "1555", {0xCA, 0x88, 0xFF, 0xFF}},
    };
    // The number is the bitpixel expected afterwards. Both alpha forms report 16, so bitpixel
    // alone does not tell them from RGB565.
    const std::map<std::string, std::pair<std::function<void(kq_tbitmap*)>, int>> forms = {
        {"16", {kq_bitmap_convert16, 16}}, {"24", {kq_bitmap_convert24, 24}}, {"32", {kq_bitmap_convert32, 32}},
        {"4444", {kq_bitmap_converttoargb16, 16}}, {"1555", {kq_bitmap_converttoargb15, 16}}};
    for (const Case& c : cases) {
        kq_tbitmap* picture = source(c.from);
        // The first byte of entry 3, at four bytes an entry: the alpha 0x80 that source() set.
        const uint8_t palette = picture->palette[12];
        forms.at(c.to).first(picture);
        EXPECT_EQ(picture->bitpixel, forms.at(c.to).second) << c.from << " to " << c.to;
        EXPECT_EQ(bytesof(picture), c.expected) << c.from << " to " << c.to;
        EXPECT_EQ(picture->palette[12], palette);
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapConvert, AlphaFormsBackTo32Bits)
{
    // 0x8135: each nibble becomes the high half of its byte and the low half is zero.
    kq_tbitmap* picture = picturewith(1, 1, 16, {0x35, 0x81});
    kq_bitmap_convertfromargb16(picture);
    EXPECT_EQ(bytesof(picture), (Bytes{0x80, 0x10, 0x30, 0x50}));
    kq_bitmap_free(picture);

    // 0x08CA has its top bit clear, so alpha is 0; the five-bit fields 2, 6 and 10 shift left by 3
    // to 0x10, 0x30 and 0x50.
    picture = picturewith(1, 1, 16, {0xCA, 0x08});
    kq_bitmap_convertfromargb15(picture);
    EXPECT_EQ(bytesof(picture), (Bytes{0x00, 0x10, 0x30, 0x50}));
    kq_bitmap_free(picture);

    // Only 16-bit pictures hold the forms.
    picture = source(24);
    kq_bitmap_convertfromargb16(picture);
    kq_bitmap_convertfromargb15(picture);
    EXPECT_EQ(picture->bitpixel, 24);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapConvert, OpaqueRoundTripsThroughTheAlphaForms)
{
    // The one alpha bit comes back as 0x80, not 255. Five bits turn 0x87 into 0x80 and 0x0C into
    // 0x08; four bits then cut 0xF8 to 0xF0 and 0x08 to 0.
    kq_tbitmap* picture = picturewith(1, 1, 24, {0xFF, 0x87, 0x0C});
    kq_bitmap_converttoargb15(picture);
    kq_bitmap_convertfromargb15(picture);
    EXPECT_EQ(bytesof(picture), (Bytes{0x80, 0xF8, 0x80, 0x08}));
    kq_bitmap_converttoargb16(picture);
    kq_bitmap_convertfromargb16(picture);
    EXPECT_EQ(bytesof(picture), (Bytes{0x80, 0xF0, 0x80, 0x00}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapConvert, ThirtyTwoToSixteenAndBackIsOpaqueWithZeroLowBits)
{
    const Bytes bytes = mixedbytes(4 * 64);
    kq_tbitmap* picture = picturewith(8, 8, 32, bytes);
    kq_bitmap_convert(picture, 16);
    kq_bitmap_convert(picture, 32);
    ASSERT_EQ(picture->size, 256);
    for (int i = 0; i < 64; ++i) {
        const uint8_t* p = picture->picture + i * 4;
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], bytes[i * 4 + 1] & 0xF8);
        EXPECT_EQ(p[2], bytes[i * 4 + 2] & 0xFC);
        EXPECT_EQ(p[3], bytes[i * 4 + 3] & 0xF8);
    }
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapConvert, EightBitsToSixteenUsesTheStoredCopies)
{
    kq_tbitmap* picture = picturewith(1, 1, 8, {3});
    kq_bitmap_setpalette(picture, 3, 0, 0x12, 0x34, 0x56);
    uint8_t* entry = kq_bitmap_getptrpalette(picture) + 3 * 4;
    // Changes the entry's red without kq_bitmap_setpalette, so its RGB565 copy still holds the old
    // 0x12. The 16-bit result shows the old red, the 24-bit one the new 0xFF.
    entry[1] = 0xFF;
    kq_tbitmap* copy = kq_bitmap_copy(picture);
    kq_bitmap_convert(picture, 16);
    EXPECT_EQ(bytesof(picture), (Bytes{0xAA, 0x11}));
    kq_bitmap_convert(copy, 24);
    EXPECT_EQ(bytesof(copy), (Bytes{0xFF, 0x34, 0x56}));
    kq_bitmap_free(picture);
    kq_bitmap_free(copy);
}

TEST_F(KqBitmapConvert, TheSameDepthOrAnUnknownOneLeavesThePicture)
{
    kq_tbitmap* picture = picturewith(4, 4, 24, mixedbytes(48));
    kq_bitmap_crunch(picture, 3);
    // Taken after the crunch, so the pointer check covers the two conversions alone.
    const uint8_t* data = picture->picture;
    kq_bitmap_convert(picture, 24);
    kq_bitmap_convert(picture, 12);
    EXPECT_EQ(picture->crunch, 3);
    EXPECT_EQ(picture->picture, data);
    // A real change of depth resets crunch and stores 4 * 4 * 4 = 64 bytes.
    kq_bitmap_convert(picture, 32);
    EXPECT_EQ(picture->crunch, 0);
    EXPECT_EQ(picture->size, 64);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapConvert, ClusteringKeepsFewDistinctColours)
{
    const int colours[][4] = {{255, 200, 30, 40}, {255, 10, 120, 250}, {128, 90, 90, 90}, {0, 0, 0, 0}};
    kq_tbitmap* picture = kq_bitmap_create("", 16, 4, 32);
    // (i * 7) % 4 runs 0, 3, 2, 1, so each colour fills 16 of the 64 pixels.
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 4; ++c) picture->picture[i * 4 + c] = static_cast<uint8_t>(colours[(i * 7) % 4][c]);
    kq_bitmap_convert(picture, 8);
    ASSERT_EQ(picture->bitpixel, 8);
    EXPECT_EQ(picture->size, 64);
    std::map<int, uint8_t> indexof;
    for (int i = 0; i < 64; ++i) {
        const int colour = (i * 7) % 4;
        if (!indexof.count(colour)) indexof[colour] = picture->picture[i];
        EXPECT_EQ(picture->picture[i], indexof[colour]) << i;
    }
    // The keys are colours, so this counts the colours met. That they have separate entries
    // follows from the loop below: any two differ in alpha, which must match exactly, or by far
    // more than the 3 allowed in red, green and blue.
    EXPECT_EQ(indexof.size(), 4u);
    for (const auto& [colour, index] : indexof) {
        const std::vector<int32_t> entry = entryof(picture, index);
        EXPECT_EQ(entry[0], colours[colour][0]);
        for (int c = 1; c < 4; ++c) EXPECT_LE(std::abs(entry[c] - colours[colour][c]), 3) << colour << " " << c;
        // The entry's RGB565 copy follows its colour.
        EXPECT_EQ(kq_le_get16(picture->palette + KQ_BITMAP_PALETTEENTRIES + index * 2),
                  kq_bitmap_pixelconvert24to16(entry[1], entry[2], entry[3]));
    }
    kq_bitmap_free(picture);
}
