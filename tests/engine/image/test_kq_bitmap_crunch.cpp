/*
 * Packs pictures in place with the numbered crunch methods and checks the stored bytes, the depth,
 * the size and the unpacked result. Methods 1 to 5 must give back the exact bytes, while 6 to 10
 * go through picture codecs that lose detail and may change the depth, so those results are judged
 * by a PSNR floor. A picture carries its state in its crunch field, 0 meaning plain, and that
 * field must match the bytes it holds. The remaining tests feed out-of-range methods and
 * overwritten data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"

namespace {

using KqBitmapCrunch = KqBitmapTest;
using Bytes = std::vector<uint8_t>;

// The engine's packed bytes of plain data, as a picture stores them.
Bytes packedwith(const Bytes& plain, int method)
{
    // Built from a range rather than a C string, so zero bytes in the data do not cut it short.
    const std::string packed = kq_chunckpack(std::string(plain.begin(), plain.end()), method);
    return Bytes(packed.begin(), packed.end());
}

}  // namespace

TEST_F(KqBitmapCrunch, ByteMethodsStoreTheEnginesPackedBytesAndRestoreEveryDepth)
{
    for (int bits : {8, 16, 24, 32}) {
        // 120 pixels take 120, 240, 360 or 480 bytes, so each depth packs a different length.
        const Bytes plain = mixedbytes(static_cast<size_t>(12 * 10 * bits / 8));
        for (int method = 1; method <= 5; ++method) {
            kq_tbitmap* picture = picturewith(12, 10, bits, plain);
            kq_bitmap_crunch(picture, method);
            EXPECT_EQ(kq_bitmap_getcrunch(picture), method);
            EXPECT_EQ(bytesof(picture), packedwith(plain, method)) << bits << " " << method;
            kq_bitmap_decrunch(picture);
            EXPECT_EQ(kq_bitmap_getcrunch(picture), 0);
            EXPECT_EQ(picture->bitpixel, bits);
            EXPECT_EQ(bytesof(picture), plain) << bits << " " << method;
            kq_bitmap_free(picture);
        }
    }
}

TEST_F(KqBitmapCrunch, ItsOwnMethodChangesNothingAnotherGoesThroughPlainData)
{
    const Bytes plain = mixedbytes(300);
    kq_tbitmap* picture = picturewith(10, 10, 24, plain);
    kq_bitmap_crunch(picture, 3);
    // Keeping the address shows that a second crunch with method 3 leaves the buffer alone instead
    // of unpacking and packing again.
    const uint8_t* packed = picture->picture;
    kq_bitmap_crunch(picture, 3);
    EXPECT_EQ(picture->picture, packed);
    // The result must equal method 5 applied to the plain bytes. Packing the method 3 bytes once
    // more would fail here.
    kq_bitmap_crunch(picture, 5);
    EXPECT_EQ(bytesof(picture), packedwith(plain, 5));
    kq_bitmap_crunch(picture, 0);
    EXPECT_EQ(bytesof(picture), plain);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapCrunch, MethodsOutsideTheRangeAreIgnored)
{
    kq_tbitmap* picture = picturewith(10, 10, 8, mixedbytes(100));
    for (int method : {-1, 11, 1000}) kq_bitmap_crunch(picture, method);
    EXPECT_EQ(picture->crunch, 0);
    kq_bitmap_crunch(picture, 4);
    // The bytes stay packed by method 4 and only the field is forged. Decrunch must leave an
    // unknown method as it is, and the true value goes back before the picture is freed.
    picture->crunch = 11;
    kq_bitmap_decrunch(picture);
    EXPECT_EQ(picture->crunch, 11);
    picture->crunch = 4;
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapCrunch, DamagedPackedDataUnpacksToBlack)
{
    kq_tbitmap* picture = picturewith(8, 8, 32, mixedbytes(256));
    kq_bitmap_crunch(picture, 3);
    // While the picture is packed, size counts the packed bytes, so this overwrites that buffer
    // and no more.
    std::memset(picture->picture, 0xFF, static_cast<size_t>(picture->size));
    // Reading a pixel unpacks the picture first, which is why crunch is 0 below without a call to
    // decrunch.
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(picture->crunch, 0);
    EXPECT_EQ(bytesof(picture), Bytes(256, 0));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapCrunch, LossyMethodsKeepThirtyTwoBitsOnlyForAlpha)
{
    for (int method = 6; method <= 8; ++method) {
        for (KqPictureKind kind : {KqPictureKind::gradient, KqPictureKind::alphaedge}) {
            kq_tbitmap* source = kq_testpicture(kind, 20, 12);
            // The gradient starts at 16 bits, so finding 24 afterwards shows that the codec sets
            // the depth and does not keep the source's.
            kq_bitmap_convert(source, kind == KqPictureKind::alphaedge ? 32 : 16);
            kq_tbitmap* picture = kq_bitmap_copy(source);
            kq_bitmap_crunch(picture, method);
            const int depth = kind == KqPictureKind::alphaedge ? 32 : 24;
            EXPECT_EQ(picture->crunch, method);
            EXPECT_EQ(picture->bitpixel, depth) << method;
            kq_bitmap_decrunch(picture);
            EXPECT_EQ(picture->bitpixel, depth);
            // 240 pixels give 720 bytes at 24 bits and 960 at 32.
            EXPECT_EQ(picture->size, 20 * 12 * depth / 8);
            EXPECT_GT(kq_psnr(source, picture, depth == 32), 20.0) << method << " " << kq_picturekindname(kind);
            kq_bitmap_free(picture);
            kq_bitmap_free(source);
        }
    }
}

TEST_F(KqBitmapCrunch, FrameMethodsCodeSixteenBitsAgainstABlackFrame)
{
    std::vector<Bytes> decoded;
    for (int method : {9, 10}) {
        kq_tbitmap* picture = kq_testpicture(KqPictureKind::flat, 24, 16);
        kq_bitmap_convert8(picture);
        // Copied after the conversion to 8 bits, so the PSNR measures the codec's loss and not
        // that of the palette.
        kq_tbitmap* source = kq_bitmap_copy(picture);
        kq_bitmap_crunch(picture, method);
        EXPECT_EQ(picture->crunch, method);
        EXPECT_EQ(picture->bitpixel, 16);
        kq_bitmap_decrunch(picture);
        EXPECT_EQ(picture->bitpixel, 16);
        // The encoder's row sums let a block straddling two areas pass as their mean.
        EXPECT_GT(kq_psnr(source, picture), 18.5) << method;
        decoded.push_back(bytesof(picture));
        kq_bitmap_free(source);
        kq_bitmap_free(picture);
    }
    // Methods 9 and 10 must decode to identical bytes, however each of them stores the frame.
    EXPECT_EQ(decoded[0], decoded[1]);
}

TEST_F(KqBitmapCrunch, VectorQuantisedPicturesUnpackWhateverTheLevelIsNow)
{
    for (int level : {0, 9}) {
        kq_tbitmap* source = kq_testpicture(KqPictureKind::gradient, 40, 24);
        kq_tbitmap* picture = kq_bitmap_copy(source);
        kq_bitmap_setquantization(level);
        kq_bitmap_crunch(picture, 8);
        // The level is shared state, not part of the picture. Switching from 0 to 9, or back,
        // between packing and unpacking proves that decoding does not depend on the current
        // setting.
        kq_bitmap_setquantization(9 - level);
        kq_bitmap_decrunch(picture);
        EXPECT_GT(kq_psnr(source, picture), 30.0) << level;
        kq_bitmap_free(picture);
        kq_bitmap_free(source);
    }
}

TEST_F(KqBitmapCrunch, DamagedCodecDataUnpacksWithinItsBuffers)
{
    for (int method = 6; method <= 10; ++method) {
        for (uint8_t fill : {0x00, 0x5A, 0xFF}) {
            // Neither 19 nor 17 is a multiple of 4 or 8, so blocks at the right and bottom edges
            // reach past the picture.
            kq_tbitmap* picture = kq_testpicture(KqPictureKind::noise, 19, 17);
            kq_bitmap_crunch(picture, method);
            // Two bytes in three survive, starting with the first being overwritten, so the
            // decoder meets a mixture of valid and wrong values.
            for (int i = 0; i < picture->size; i += 3) picture->picture[i] = fill;
            kq_bitmap_decrunch(picture);
            EXPECT_EQ(picture->crunch, 0);
            EXPECT_EQ(picture->size, 19 * 17 * picture->bitpixel / 8);
            kq_bitmap_free(picture);
        }
    }
}
