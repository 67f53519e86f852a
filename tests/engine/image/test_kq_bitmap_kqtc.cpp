/*
 * Checks the block codec from both sides: pictures are encoded and their bytes compared with
 * worked-out blocks, or blocks are decoded and single pixels read back. The encoded helper sizes
 * the buffer with kq_bitmap_getkqtcsize before kq_bitmap_converttokqtc fills it, and
 * kq_bitmap_convertfromkqtc goes the other way. Mode 0 uses 8 bytes for each 4 x 4 tile; modes 1
 * and 2 use 16, alpha in the first 8 and colour in the last 8. The closing test accepts the loss
 * of a round trip down to a set PSNR.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"

namespace {

using KqBitmapKqtc = KqBitmapTest;
using Bytes = std::vector<uint8_t>;
using Argb = std::vector<int32_t>;

// The size and the conversion must get the same picture and mode, or the buffer would not fit.
// When used is given it receives the codec's return value, which for mode -1 tells the mode that
// was picked.
Bytes encoded(kq_tbitmap* picture, int mode, int* used = nullptr)
{
    Bytes out(static_cast<size_t>(kq_bitmap_getkqtcsize(picture, mode)));
    const int result = kq_bitmap_converttokqtc(picture, out.data(), mode);
    if (used != nullptr) *used = result;
    return out;
}

// A 32-bit picture of one colour.
kq_tbitmap* uniform(int sizex, int sizey, int a, int r, int g, int b)
{
    kq_tbitmap* picture = kq_bitmap_create("uniform", sizex, sizey, 32);
    for (int i = 0; i < sizex * sizey; ++i) {
        const uint8_t argb[4] = {uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};
        // Pixels lie in memory as alpha, red, green, blue, so byte 4 * i is the alpha of pixel i.
        std::memcpy(picture->picture + 4 * i, argb, 4);
    }
    return picture;
}

}  // namespace

TEST_F(KqBitmapKqtc, SizesCountBlocksOfEightOrSixteenBytes)
{
    kq_tbitmap* picture = kq_bitmap_create("p", 10, 7, 24);
    // 10 x 7 pixels touch 3 x 2 = 6 tiles: 48 bytes at 8 each, 96 at 16.
    EXPECT_EQ(kq_bitmap_getkqtcsize(picture, 0), 48);
    EXPECT_EQ(kq_bitmap_getkqtcsize(picture, 1), 96);
    EXPECT_EQ(kq_bitmap_getkqtcsize(picture, 2), 96);
    EXPECT_EQ(kq_bitmap_getkqtcsize(picture, 3), 0);
    // Mode -1 lets the picture decide: this 24-bit one is sized as mode 0, the one with alpha 128
    // below as mode 2.
    EXPECT_EQ(kq_bitmap_getkqtcsize(picture, -1), 48);
    EXPECT_EQ(kq_bitmap_getkqtcsize(nullptr, 0), 0);
    Bytes out(4, 0xAB);
    EXPECT_EQ(kq_bitmap_converttokqtc(picture, out.data(), 3), 0);
    // An unknown mode returns 0 and leaves the buffer untouched.
    EXPECT_EQ(out, Bytes(4, 0xAB));
    kq_bitmap_free(picture);
    kq_tbitmap* clear = uniform(10, 7, 128, 1, 2, 3);
    EXPECT_EQ(kq_bitmap_getkqtcsize(clear, -1), 96);
    int mode = -1;
    encoded(clear, -1, &mode);
    EXPECT_EQ(mode, 2);
    kq_bitmap_free(clear);
}

TEST_F(KqBitmapKqtc, AWhiteBlockTellsItsEqualWordsApartThroughGreen)
{
    for (int mode = 0; mode <= 2; ++mode) {
        kq_tbitmap* picture = uniform(4, 4, 255, 255, 255, 255);
        const Bytes out = encoded(picture, mode);
        // Taking the last 8 bytes finds the colour part in each mode, since in mode 0 they are the
        // whole block.
        const Bytes colour(out.end() - 8, out.end());
        // White is 0xFFFF, and the second word is one green step lower, 0xFFFF - 0x20 = 0xFFDF, so
        // the two differ. The zero indices point each pixel at the first word.
        EXPECT_EQ(colour, (Bytes{0xFF, 0xFF, 0xDF, 0xFF, 0, 0, 0, 0})) << mode;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapKqtc, AlphaBlocks)
{
    // Explicit alpha: 255 is stored as 0xF and comes back as 240.
    kq_tbitmap* opaque = uniform(4, 4, 255, 10, 20, 30);
    const Bytes explicitalpha = encoded(opaque, 1);
    EXPECT_EQ(Bytes(explicitalpha.begin(), explicitalpha.begin() + 8), Bytes(8, 0xFF));
    kq_bitmap_convertfromkqtc(opaque, explicitalpha.data(), 1);
    // 0xF comes back as 15 * 16, not as 15 * 17 = 255.
    EXPECT_EQ(argbat(opaque, 3, 3)[0], 240);
    kq_bitmap_free(opaque);

    // Interpolated alpha: 0 and 255 only use indices 0 and 1; a uniform 128 stays 128.
    kq_tbitmap* halves = uniform(4, 4, 255, 10, 20, 30);
    // Clears the alpha of the top two rows only.
    for (int i = 0; i < 8; ++i) halves->picture[4 * i] = 0;
    const Bytes interpolated = encoded(halves, 2);
    // The ends are 255 and 0. Eight 3-bit indices of 1 make 0x249249, stored low byte first as
    // 0x49 0x92 0x24; the lower rows use index 0.
    EXPECT_EQ(Bytes(interpolated.begin(), interpolated.begin() + 8), (Bytes{255, 0, 0x49, 0x92, 0x24, 0, 0, 0}));
    kq_bitmap_free(halves);
    kq_tbitmap* half = uniform(4, 4, 128, 10, 20, 30);
    const Bytes flat = encoded(half, 2);
    EXPECT_EQ(Bytes(flat.begin(), flat.begin() + 8), (Bytes{128, 128, 0, 0, 0, 0, 0, 0}));
    kq_bitmap_convertfromkqtc(half, flat.data(), 2);
    EXPECT_EQ(argbat(half, 1, 2)[0], 128);
    kq_bitmap_free(half);
}

TEST_F(KqBitmapKqtc, ModeZeroDecodesTheThreeColourFormOpaque)
{
    // c0 = blue is not above c1 = red: index 2 is their mean and index 3 opaque black.
    const Bytes block = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
    kq_tbitmap* picture = kq_bitmap_create("p", 4, 4, 32);
    kq_bitmap_convertfromkqtc(picture, block.data(), 0);
    // Decoding mode 0 changes the 32-bit target to 24 bits.
    EXPECT_EQ(picture->bitpixel, 24);
    // Indices take two bits each from the low end, so 0b11100100 gives the first row 0, 1, 2, 3.
    // Five-bit 31 widens to 31 * 8 = 248, and the mean at index 2 is 124.
    EXPECT_EQ(argbat(picture, 0, 0), (Argb{255, 0, 0, 248}));
    EXPECT_EQ(argbat(picture, 1, 0), (Argb{255, 248, 0, 0}));
    EXPECT_EQ(argbat(picture, 2, 0), (Argb{255, 124, 0, 124}));
    EXPECT_EQ(argbat(picture, 3, 0), (Argb{255, 0, 0, 0}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapKqtc, AlphaModesMayOrderTheColoursTheOtherWayAndDecodeTheSame)
{
    // Left half (8, 0, 8) = 0x0801, right half (0, 8, 128) = 0x0050: mode 0 keeps 0x0801 first,
    // the byte-exchanged comparison of modes 1 and 2 puts 0x0050 first.
    kq_tbitmap* picture = uniform(4, 4, 255, 8, 0, 8);
    // A raw value has blue in its top byte and alpha in its lowest: 0x800800FF is blue 128, green
    // 8, red 0, alpha 255.
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) kq_bitmap_setrawpixel(picture, x, y, 0x80080000u | 0xFF);
    // Exchanging bytes turns 0x0801 into 0x0108 and 0x0050 into 0x5000, which reverses the
    // comparison.
    const Bytes words[] = {{0x01, 0x08, 0x50, 0x00}, {0x50, 0x00, 0x01, 0x08}, {0x50, 0x00, 0x01, 0x08}};
    for (int mode = 0; mode <= 2; ++mode) {
        const Bytes out = encoded(picture, mode);
        EXPECT_EQ(Bytes(out.end() - 8, out.end() - 4), words[mode]) << mode;
        kq_tbitmap* decoded = kq_bitmap_create("d", 4, 4, 24);
        kq_bitmap_convertfromkqtc(decoded, out.data(), mode);
        // The indices must be swapped along with the words, or left and right would trade colours.
        EXPECT_EQ(argbat(decoded, 0, 0)[1], 8) << mode;
        EXPECT_EQ(argbat(decoded, 3, 3)[3], 128) << mode;
        kq_bitmap_free(decoded);
    }
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapKqtc, EdgeBlocksRepeatTheLastPixelsAndDecodeOnlyInside)
{
    kq_tbitmap* small = kq_testpicture(KqPictureKind::noise, 6, 6);
    kq_tbitmap* padded = kq_bitmap_create("padded", 8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) kq_bitmap_setrawpixel(padded, x, y, kq_bitmap_getrawpixel(small, std::min(x, 5), std::min(y, 5)));
    const Bytes out = encoded(small, 0);
    // Both sizes touch four tiles, so equal bytes show that columns and rows 6 and 7 were filled
    // from column and row 5.
    EXPECT_EQ(out, encoded(padded, 0));
    kq_tbitmap* decoded = kq_bitmap_create("d", 6, 6, 24);
    kq_bitmap_convertfromkqtc(decoded, out.data(), 0);
    EXPECT_GT(kq_psnr(small, decoded), 10.0);
    kq_bitmap_free(decoded);
    kq_bitmap_free(padded);
    kq_bitmap_free(small);
}

TEST_F(KqBitmapKqtc, TheWriteMaskKeepsMaskedChannels)
{
    const Bytes block = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    kq_tbitmap* picture = picturewith(4, 4, 24, Bytes(48, 7));
    kq_bitmap_setglobalflag(2 | 8);
    kq_bitmap_convertfromkqtc(picture, block.data(), 0);
    // Red and blue take the block's 248, while green keeps the 7 the picture was filled with.
    EXPECT_EQ(argbat(picture, 2, 2), (Argb{255, 248, 7, 248}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapKqtc, TestPicturesRoundTripWithinTheirPsnr)
{
    struct Case {
        KqPictureKind kind;
        int mode;
        double psnr;
    };
    const Case cases[] = {
        {KqPictureKind::gradient, 0, 31.5},  {KqPictureKind::noise, 0, 11.5},     {KqPictureKind::flat, 0, 24.5},
        {KqPictureKind::alphaedge, 2, 33.0}, {KqPictureKind::alphaedge, 1, 29.5}, {KqPictureKind::gradient, 2, 33.0},
    };
    for (const Case& c : cases) {
        // 37 x 29 is no multiple of 4 either way, so partial tiles on the right and bottom count
        // towards the PSNR.
        kq_tbitmap* source = kq_testpicture(c.kind, 37, 29);
        const Bytes out = encoded(source, c.mode);
        kq_tbitmap* decoded = kq_bitmap_create("d", 37, 29, 8);
        kq_bitmap_convertfromkqtc(decoded, out.data(), c.mode);
        // The last argument is true for modes 1 and 2, whose blocks carry alpha.
        const double psnr = kq_psnr(source, decoded, c.mode != 0);
        EXPECT_GE(psnr, c.psnr) << kq_picturekindname(c.kind) << " mode " << c.mode;
        kq_bitmap_free(decoded);
        kq_bitmap_free(source);
    }
}
