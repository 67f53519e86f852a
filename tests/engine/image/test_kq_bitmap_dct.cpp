/*
 * Checks the block transform codec at two levels. The 8x8 forward and inverse transforms are
 * compared with a slow floating-point reference, and whole pictures are encoded to a byte buffer
 * and decoded again. The block routines work in place on one shared block of 64 integers, so a
 * test fills it, calls the routine and reads the answer from the same place. The quantization
 * level is shared too and has to be set before encoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"

namespace {

using KqBitmapDct = KqBitmapTest;
using Signed = std::vector<int8_t>;
using Argb = std::vector<int32_t>;

constexpr double PI = 3.14159265358979323846;

// The transform by its definition, scaled as the unscaled fast flow graph leaves it: forward output
// k is a_k sum_x d_x cos((2x + 1) k pi / 16) with a_0 = 1 and a_k = 2 cos(k pi / 16); the inverse
// undoes it times 8.
std::vector<double> reference1d(const std::vector<double>& d, bool inverse)
{
    std::vector<double> out(8, 0.0);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // k is the frequency and x the sample position. Forward sums over x for each k,
            // inverse sums over k for each x, so the two swap roles with the loop indices.
            const int k = inverse ? j : i, x = inverse ? i : j;
            const double c = std::cos((2 * x + 1) * k * PI / 16);
            // For k above 0 the forward and inverse weights multiply to 2, and for k = 0 to 1,
            // which makes a round trip return 8 times the input. The cosine divided by is never
            // zero, since k stops at 7.
            const double weight = k == 0 ? 1.0 : inverse ? 1.0 / std::cos(k * PI / 16) : 2.0 * std::cos(k * PI / 16);
            out[i] += weight * c * d[j];
        }
    }
    return out;
}

// Transforms the rows, then the columns of that result. Each pass scales a round trip by 8, hence
// the division by 64 in the inverse test.
std::vector<double> reference2d(std::vector<double> block, bool inverse)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int line = 0; line < 8; ++line) {
            std::vector<double> d(8);
            for (int i = 0; i < 8; ++i) d[i] = pass == 0 ? block[line * 8 + i] : block[i * 8 + line];
            d = reference1d(d, inverse);
            for (int i = 0; i < 8; ++i) (pass == 0 ? block[line * 8 + i] : block[i * 8 + line]) = d[i];
        }
    }
    return block;
}

Signed encoded(kq_tbitmap* picture)
{
    Signed out(static_cast<size_t>(kq_bitmap_getdctsize(picture)));
    kq_bitmap_converttodct(picture, out.data());
    return out;
}

// Each block transform overwrites this memory, so inputs needed later must be copied out first.
int32_t* workblock() { return ptr_tglobalbitmap.dctblock; }

}  // namespace

TEST_F(KqBitmapDct, SizesCountBlocksOfFortyOrFortyEightBytes)
{
    // 17 x 9 rounds up to 3 x 2 blocks: 6 * 40 = 240 bytes, or 6 * 48 = 288 with alpha.
    kq_tbitmap* picture = kq_bitmap_create("p", 17, 9, 24);
    EXPECT_EQ(kq_bitmap_getdctsize(picture), 240);
    kq_bitmap_convert32(picture);
    picture->picture[0] = 7;
    EXPECT_EQ(kq_bitmap_getdctsize(picture), 288);
    EXPECT_EQ(kq_bitmap_getdctsize(nullptr), 0);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDct, GreyStoresItsDcAndComesBackThroughTheColourSpace)
{
    kq_tbitmap* picture = picturewith(8, 8, 24, std::vector<uint8_t>(192, 128));
    const Signed out = encoded(picture);
    // A flat block has only DC terms, at offset 0 for luminance and at 24 and 32 for the two
    // chroma parts. The 63 stands for 63 * 128 / 64 = 126, so the grey of 128 comes back slightly
    // off.
    Signed expected(40, 0);
    expected[0] = 63;
    expected[24] = 60;
    expected[32] = 60;
    EXPECT_EQ(out, expected);
    kq_bitmap_convertfromdct(picture, out.data(), 0);
    EXPECT_EQ(argbat(picture, 5, 6), (Argb{255, 126, 129, 126}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDct, TheForwardTransformFollowsTheDefinitionWithinOne)
{
    srand(7);
    for (int chroma = 0; chroma <= 1; ++chroma) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<double> block(64);
            for (int i = 0; i < 64; ++i) {
                workblock()[i] = rand() % 256;
                block[i] = workblock()[i];
            }
            const std::vector<double> f = reference2d(block, false);
            kq_bitmap_blockconverttodct(chroma);
            const float* q = chroma == 0 ? kq_bitmap_dctluminancequantizer : kq_bitmap_dctchrominancequantizer;
            for (int k = 0; k < 64; ++k) {
                // The engine writes its output in the order of the sort table, while the reference
                // and the quantizer are indexed by position in the block.
                const int z = kq_bitmap_dctsort[k];
                // The quotient is cut toward zero before it is limited to the range of a signed
                // byte. The tolerance of one covers rounding differences close to a whole number.
                const double expected = std::clamp(std::trunc(f[z] / q[z]), -128.0, 127.0);
                EXPECT_NEAR(workblock()[k], expected, 1.0) << "chroma " << chroma << " coefficient " << k;
            }
        }
    }
}

TEST_F(KqBitmapDct, TheInverseTransformFollowsTheDefinitionWithinOne)
{
    srand(11);
    for (int chroma = 0; chroma <= 1; ++chroma) {
        for (int trial = 0; trial < 20; ++trial) {
            const float* q = chroma == 0 ? kq_bitmap_dctluminancequantizer : kq_bitmap_dctchrominancequantizer;
            std::vector<double> coefficients(64);
            for (int k = 0; k < 64; ++k) {
                workblock()[k] = rand() % 41 - 20;
                // The engine multiplies by the quantizer itself, so the work block gets the bare
                // values from -20 to 20 and the reference gets them already multiplied.
                coefficients[kq_bitmap_dctsort[k]] = workblock()[k] * double(q[kq_bitmap_dctsort[k]]);
            }
            const std::vector<double> values = reference2d(coefficients, true);
            kq_bitmap_blockconvertfromdct(chroma);
            for (int i = 0; i < 64; ++i) EXPECT_NEAR(workblock()[i], std::trunc(values[i] / 64), 1.0) << i;
        }
    }
}

TEST_F(KqBitmapDct, QuotientsTruncateTowardZeroAndSaturate)
{
    // The DC coefficient is the block's sum over the luminance step 128.
    struct Case {
        int sum;
        int dc;
    };
    // 16320 is 64 pixels of 255 and gives 127.5, cut to 127. The sums of 64000 and -64000 give 500
    // and -500, which saturate, and -500 / 128 = -3.9 must become -3, where rounding down would
    // give -4.
    const Case cases[] = {{16320, 127}, {64000, 127}, {-64000, -128}, {-500, -3}, {500, 3}};
    for (const Case& c : cases) {
        std::fill(workblock(), workblock() + 64, c.sum / 64);
        // Puts the remainder in the first value to make the sum exact: for 500, 64 values of 7
        // make 448 and the first becomes 7 + 52 = 59.
        workblock()[0] += c.sum - c.sum / 64 * 64;
        kq_bitmap_blockconverttodct(0);
        EXPECT_EQ(workblock()[0], c.dc) << c.sum;
    }
}

TEST_F(KqBitmapDct, ANonZeroLevelKeepsFewerCoefficientsInTheSameSize)
{
    kq_tbitmap* picture = kq_testpicture(KqPictureKind::noise, 8, 8);
    kq_bitmap_setquantization(1);
    const Signed out = encoded(picture);
    ASSERT_EQ(out.size(), 40u);
    // A block holds 24 luminance bytes and twice 8 chroma bytes. At level 1 only the first 16 and
    // the first 4 of each may be non-zero.
    EXPECT_EQ(Signed(out.begin() + 16, out.begin() + 24), Signed(8, 0));
    EXPECT_EQ(Signed(out.begin() + 28, out.begin() + 32), Signed(4, 0));
    EXPECT_EQ(Signed(out.begin() + 36, out.begin() + 40), Signed(4, 0));
    // Encoding the same noise at level 0 fills that tail, so the zeros above come from the level
    // and not from the picture.
    kq_bitmap_setquantization(0);
    const Signed all = encoded(picture);
    EXPECT_NE(Signed(all.begin() + 16, all.begin() + 24), Signed(8, 0));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapDct, TestPicturesRoundTripWithinTheirPsnr)
{
    struct Case {
        KqPictureKind kind;
        double psnr;
    };
    const Case cases[] = {{KqPictureKind::gradient, 33.5}, {KqPictureKind::noise, 11.0}, {KqPictureKind::flat, 24.0},
                          {KqPictureKind::alphaedge, 26.0}};
    for (const Case& c : cases) {
        // 37 x 29 rounds up to 5 x 4 blocks, so the last column and row of blocks are only partly
        // covered by the picture.
        kq_tbitmap* source = kq_testpicture(c.kind, 37, 29);
        const Signed out = encoded(source);
        const bool alpha = c.kind == KqPictureKind::alphaedge;
        EXPECT_EQ(out.size(), alpha ? 5u * 4 * 48 : 5u * 4 * 40);
        // Created at 8 bits on purpose: decoding has to change the depth to 24 or 32 itself,
        // following the alpha argument, which must match how the data was encoded.
        kq_tbitmap* decoded = kq_bitmap_create("d", 37, 29, 8);
        kq_bitmap_convertfromdct(decoded, out.data(), alpha ? 1 : 0);
        EXPECT_EQ(decoded->bitpixel, alpha ? 32 : 24);
        const double psnr = kq_psnr(source, decoded, alpha);
        EXPECT_GE(psnr, c.psnr) << kq_picturekindname(c.kind);
        kq_bitmap_free(decoded);
        kq_bitmap_free(source);
    }
}
