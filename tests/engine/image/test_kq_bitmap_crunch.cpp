#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

using KqBitmapCrunch = KqBitmapTest;
using Bytes = std::vector<uint8_t>;

// The engine's packed bytes of plain data, as a picture stores them.
Bytes packedwith(const Bytes& plain, int method)
{
    const std::string packed = kq_chunckpack(std::string(plain.begin(), plain.end()), method);
    return Bytes(packed.begin(), packed.end());
}

}  // namespace

TEST_F(KqBitmapCrunch, ByteMethodsStoreTheEnginesPackedBytesAndRestoreEveryDepth)
{
    for (int bits : {8, 16, 24, 32}) {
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
    const uint8_t* packed = picture->picture;
    kq_bitmap_crunch(picture, 3);
    EXPECT_EQ(picture->picture, packed);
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
    std::memset(picture->picture, 0xFF, static_cast<size_t>(picture->size));
    EXPECT_EQ(argbat(picture, 0, 0), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(picture->crunch, 0);
    EXPECT_EQ(bytesof(picture), Bytes(256, 0));
    kq_bitmap_free(picture);
}
