/*
 * Checks the picture module on tiny pictures whose stored bytes are written out by hand, so
 * expected results can be worked out on paper. The fixture installs the module for each test. A
 * test then creates a picture or fills one from literal bytes, calls one operation, compares the
 * stored bytes or decoded channels, and frees the picture before returning. Raw access shows the
 * stored layout, decoded access the A, R, G, B meaning. Ownership tests share one list of deleted
 * owners, which they must clear before use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

namespace {

using KqBitmap = KqBitmapTest;

// Deletes of wrappers seen by the counting deleter.
std::vector<void*> deleted;
// Only records the pointer and releases nothing, because the owners handed to it are the addresses
// of local ints. The order of the list is the order of the deletes.
void countdelete(void* owner) { deleted.push_back(owner); }

}  // namespace

// The colour cube packs an index as three bits red, two bits green and three bits blue, from the
// top bit down, and spreads each field's levels over 0 to 255.
TEST_F(KqBitmap, CreateClampsSizesNamesByFileAndFillsTheColourCube)
{
    // Both sizes are below one and become 1, and 12 bits round up to 16, so the picture holds one
    // pixel of 2 bytes.
    kq_tbitmap* picture = kq_bitmap_create("dir/stone.qlx", 0, -5, 12);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(picture), "stone");
    EXPECT_EQ(kq_bitmap_getsizex(picture), 1);
    EXPECT_EQ(kq_bitmap_getsizey(picture), 1);
    EXPECT_EQ(kq_bitmap_getbitpixel(picture), 16);
    EXPECT_EQ(kq_bitmap_getcrunch(picture), 0);
    EXPECT_EQ(kq_bitmap_getsize(picture), 2);
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), 0u);
    EXPECT_EQ(entryof(picture, 255), (std::vector<int32_t>{0, 255, 255, 255}));
    // 0x49 is 010 01 001 in binary: red level 2 gives 72, green level 1 gives 85 and blue level 1
    // gives 36. Alpha is 0 throughout the checked entries.
    EXPECT_EQ(entryof(picture, 0x49), (std::vector<int32_t>{0, 72, 85, 36}));
    const int levels3[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    const int levels2[4] = {0, 85, 170, 255};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(entryof(picture, c << 5)[1], levels3[c]);
        EXPECT_EQ(entryof(picture, c)[3], levels3[c]);
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(entryof(picture, c << 3)[2], levels2[c]);
    // Each entry's RGB565 copy follows its colour, low byte first.
    for (int n = 0; n < 256; ++n) {
        const uint8_t* entry = picture->palette + n * 4;
        // The copies start behind the block of four-byte A, R, G, B entries and take two bytes
        // each.
        const uint8_t* copy = picture->palette + KQ_BITMAP_PALETTEENTRIES + n * 2;
        // Green is split over both bytes. For entry 0x49 the low byte is (85 & 0x1C) << 3 | 36 >>
        // 3 = 0xA4 and the high byte is 72 | 85 >> 5 = 0x4A.
        EXPECT_EQ(copy[0], ((entry[2] & 0x1C) << 3 | entry[3] >> 3)) << n;
        EXPECT_EQ(copy[1], ((entry[1] & 0xF8) | entry[2] >> 5)) << n;
    }
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, DepthRequestsRoundUpToTheFourDepths)
{
    // Pairs of requested and resulting depth, with values on both sides of each step. Requests
    // below 8 give 8 and those above 32 give 32.
    const int cases[][2] = {{-3, 8}, {1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}, {24, 24}, {25, 32}, {40, 32}};
    for (const auto& c : cases) {
        kq_tbitmap* picture = kq_bitmap_create("", 3, 2, c[0]);
        EXPECT_EQ(kq_bitmap_getbitpixel(picture), c[1]) << c[0];
        EXPECT_EQ(kq_bitmap_getsize(picture), 6 * c[1] / 8) << c[0];
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmap, SizesBeyondTheLimitAreRefusedWithoutWrapping)
{
    // 2^30 bytes still fit, as 16384 x 16384 pixels of 4 bytes or 32768 x 32768 of 1 byte. One
    // more column in the first case is already too much.
    EXPECT_TRUE(kq_bitmap_fits(16384, 16384, 32));
    EXPECT_FALSE(kq_bitmap_fits(16385, 16384, 32));
    EXPECT_TRUE(kq_bitmap_fits(32768, 32768, 8));
    // 65536 x 65536 x 4 wraps to 0 in 32 bits, 0x7FFFFFFF x 2 to a negative number.
    EXPECT_EQ(kq_bitmap_create("", 65536, 65536, 32), nullptr);
    EXPECT_EQ(kq_bitmap_create("", 0x7FFFFFFF, 2, 8), nullptr);
    // Their bytes wrap even in 64 bits, to negative numbers.
    EXPECT_FALSE(kq_bitmap_fits(0x7FFFFFFF, 0x7FFFFFFF, 32));
    // The product of the two sizes still fits in signed 64 bits; the factor of 3 bytes per pixel
    // is what pushes it over.
    EXPECT_EQ(kq_bitmap_create("", 0x6B6B6B6B, 0x6B6B6B6B, 24), nullptr);

    kq_tbitmap* picture = picturewith(2, 1, 8, {1, 2});
    // A refused size still returns the picture, so the return value does not tell a caller whether
    // the resize took place. The sizes and bytes below do.
    EXPECT_EQ(kq_bitmap_setsize(picture, 65536, 65536), picture);
    kq_bitmap_changesize(picture, 0x7FFFFFFF, 0x7FFFFFFF);
    EXPECT_EQ(picture->sizex, 2);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, ModuleStateKeepsTheMaskAndClampsTheQuantisation)
{
    EXPECT_EQ(kq_bitmap_getglobalflag(), 15);
    kq_bitmap_setglobalflag(0x1234);
    EXPECT_EQ(kq_bitmap_getglobalflag(), 0x1234);
    // Levels are held to 0 to 64, ends included. The loop leaves 64 behind, which the fixture sets
    // back to 0.
    const int cases[][2] = {{-3, 0}, {0, 0}, {30, 30}, {64, 64}, {100, 64}};
    for (const auto& c : cases) {
        kq_bitmap_setquantization(c[0]);
        EXPECT_EQ(ptr_tglobalbitmap.quantization, c[1]) << c[0];
    }
}

TEST_F(KqBitmap, RawPixelsAreTheStoredBytesReadLittleEndian)
{
    struct Case {
        int bits;
        std::vector<uint8_t> bytes;
        uint32_t value;
    };
    // At 24 bits the missing fourth byte reads as 0xFF. At 32 bits the bytes lie as A, R, G, B, so
    // alpha lands in the lowest byte of the value, not the highest.
    const Case cases[] = {{8, {0x9A}, 0x9A},
                          {16, {0x34, 0x12}, 0x1234},
                          {24, {1, 2, 3}, 0xFF030201},
                          {32, {4, 1, 2, 3}, 0x03020104}};
    for (const Case& c : cases) {
        kq_tbitmap* picture = picturewith(1, 1, c.bits, c.bytes);
        EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), c.value) << c.bits;
        // Zeroed first, since the picture already holds the expected bytes and a write that did
        // nothing would otherwise pass.
        kq_bitmap_setrawpixel(picture, 0, 0, 0);
        kq_bitmap_setrawpixel(picture, 0, 0, c.value);
        EXPECT_EQ(bytesof(picture), c.bytes) << c.bits;
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmap, RawPixelsOutsideThePictureReadZeroAndWriteNothing)
{
    kq_tbitmap* picture = picturewith(2, 2, 8, {1, 2, 3, 4});
    // One step past each edge. Each axis needs its own check: (2, 0) would give offset 2, which
    // lies inside the block and is pixel (0, 1) with value 3.
    for (const auto& at : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(kq_bitmap_getrawpixel(picture, at.first, at.second), 0u);
        kq_bitmap_setrawpixel(picture, at.first, at.second, 9);
    }
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 1, 1), 4u);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3, 4}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, DecodedPixelsOfEachDepth)
{
    kq_tbitmap* indexed = picturewith(1, 1, 8, {7});
    // An 8-bit pixel takes its alpha from the palette entry too, whereas 16 and 24 bits have none
    // stored and read as 255.
    kq_bitmap_setpalette(indexed, 7, 10, 20, 30, 40);
    EXPECT_EQ(argbat(indexed, 0, 0), (std::vector<int32_t>{10, 20, 30, 40}));
    // 16-bit channels keep their low bits at zero: white reads 248, 252, 248.
    kq_tbitmap* rgb565 = picturewith(2, 1, 16, {0xFF, 0xFF, 0xAA, 0x11});
    EXPECT_EQ(argbat(rgb565, 0, 0), (std::vector<int32_t>{255, 248, 252, 248}));
    // The bytes AA 11 form 0x11AA, with fields 2, 13 and 10. Shifted up by 3, 2 and 3 bits they
    // give 0x10, 0x34 and 0x50.
    EXPECT_EQ(argbat(rgb565, 1, 0), (std::vector<int32_t>{255, 0x10, 0x34, 0x50}));
    kq_tbitmap* rgb = picturewith(1, 1, 24, {1, 2, 3});
    EXPECT_EQ(argbat(rgb, 0, 0), (std::vector<int32_t>{255, 1, 2, 3}));
    kq_tbitmap* argb = picturewith(1, 1, 32, {4, 1, 2, 3});
    EXPECT_EQ(argbat(argb, 0, 0), (std::vector<int32_t>{4, 1, 2, 3}));
    for (kq_tbitmap* picture : {indexed, rgb565, rgb, argb}) kq_bitmap_free(picture);
}

// Unlike raw access, which reads 0 outside the picture, decoded access takes the nearest edge
// pixel.
TEST_F(KqBitmap, DecodedPixelCoordinatesAreClampedIntoThePicture)
{
    kq_tbitmap* picture = kq_bitmap_create("", 10, 10, 8);
    for (int i = 0; i < 100; ++i) picture->picture[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(argbat(picture, -7, 1000), argbat(picture, 0, 9));
    EXPECT_EQ(argbat(picture, 1000, -7), argbat(picture, 9, 0));
    // The corners hold indexes 90 and 9, which have different colours. Without this, the
    // comparisons above would also pass if both reads gave the same pixel.
    EXPECT_NE(argbat(picture, 0, 9), argbat(picture, 9, 0));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, ChangeSizeResamplesByNearestNeighbourKeepingIndexes)
{
    kq_tbitmap* picture = picturewith(4, 1, 8, {10, 11, 12, 13});
    EXPECT_EQ(kq_bitmap_changesize(picture, 2, 1), picture);
    // Target column x takes source column x * 4 / 2, rounded down, so columns 0 and 2 survive.
    // Nothing is blended, as a mean of two palette indexes would be an unrelated colour.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{10, 12}));
    kq_bitmap_free(picture);

    picture = picturewith(4, 1, 8, {10, 11, 12, 13});
    kq_bitmap_changesize(picture, 8, 1);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{10, 10, 11, 11, 12, 12, 13, 13}));
    kq_bitmap_free(picture);

    // Rows follow the same rule; every byte of a pixel moves with it.
    picture = picturewith(2, 3, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Target rows 0 and 1 take source rows 0 * 3 / 2 = 0 and 1 * 3 / 2 = 1. A source row is 4
    // bytes long, so the second pixel comes from bytes 5 and 6.
    kq_bitmap_changesize(picture, 1, 2);
    EXPECT_EQ(kq_bitmap_getsize(picture), 4);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 5, 6}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, SetSizeCropsAndExtendsFromTheTopLeft)
{
    kq_tbitmap* picture = picturewith(3, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(kq_bitmap_setsize(picture, 2, 4), picture);
    EXPECT_EQ(kq_bitmap_getsize(picture), 8);
    // The third column is dropped, the rows close up to the new width of 2, and the added fourth
    // row is zero.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 4, 5, 7, 8, 0, 0}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, SizesBelowOneOrUnchangedLeaveThePicture)
{
    kq_tbitmap* picture = picturewith(2, 1, 24, {1, 2, 3, 4, 5, 6});
    // Kept to show that the pixel block itself stays in place, not just that its contents are
    // equal.
    const uint8_t* data = picture->picture;
    for (const auto& size : {std::pair{0, 1}, {2, -1}, {2, 1}}) {
        kq_bitmap_setsize(picture, size.first, size.second);
        kq_bitmap_changesize(picture, size.first, size.second);
    }
    EXPECT_EQ(picture->picture, data);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, CopyDuplicatesEverythingButTheWrapper)
{
    deleted.clear();
    kq_tbitmap* source = picturewith(2, 1, 8, {5, 6});
    int owner = 0;
    kq_bitmap_setparentclass(source, &owner, countdelete);
    // Packed before copying, so the checks below also show that the copy takes over the packed
    // bytes and their crunch mode as they are.
    kq_bitmap_crunch(source, 1);
    kq_tbitmap* copy = kq_bitmap_copy(source);
    EXPECT_EQ(kq_bitmap_getparentclass(copy), nullptr);
    EXPECT_EQ(copy->crunch, 1);
    EXPECT_NE(copy->picture, source->picture);
    EXPECT_NE(copy->palette, source->palette);
    EXPECT_EQ(bytesof(copy), bytesof(source));
    EXPECT_EQ(std::memcmp(copy->palette, source->palette, KQ_BITMAP_PALETTESIZE), 0);
    kq_bitmap_free(copy);
    // The copy has no wrapper, so freeing it must not reach the source's owner. That owner is
    // deleted once, when the source goes.
    EXPECT_TRUE(deleted.empty());
    kq_bitmap_free(source);
    EXPECT_EQ(deleted, (std::vector<void*>{&owner}));
}

TEST_F(KqBitmap, MergeMovesTheSecondPictureIntoTheFirst)
{
    deleted.clear();
    kq_tbitmap* first = picturewith(1, 1, 8, {1});
    kq_tbitmap* second = picturewith(2, 1, 24, {1, 2, 3, 4, 5, 6});
    kq_bitmap_setname(second, "loaded");
    int a = 0, b = 0;
    kq_bitmap_setparentclass(first, &a, countdelete);
    kq_bitmap_setparentclass(second, &b, countdelete);
    uint8_t* data = second->picture;
    kq_bitmap_merge(first, second);
    // Neither wrapper survives the merge: the first picture's is deleted, then the second's.
    EXPECT_EQ(deleted, (std::vector<void*>{&a, &b}));
    EXPECT_STREQ(first->name, "loaded");
    EXPECT_EQ(first->sizex, 2);
    // The pixel block changes hands without being copied, so pointers into the second picture's
    // pixels now point into the first's.
    EXPECT_EQ(first->picture, data);
    EXPECT_EQ(kq_bitmap_getparentclass(first), nullptr);
    // The caller still has to give back the second record, but only its own block, because the
    // pixels now belong to the first picture.
    kq_mem_deallocdebug(second, "test", __LINE__);
    kq_bitmap_free(first);
    EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(KqBitmap, PixelAccessUnpacksAPackedPictureForGood)
{
    const std::vector<uint8_t> bytes = mixedbytes(48);
    kq_tbitmap* picture = picturewith(4, 4, 24, bytes);
    kq_bitmap_crunch(picture, 5);
    // Stops the test here if packing did not take hold, since the read below would then prove
    // nothing about unpacking.
    ASSERT_EQ(kq_bitmap_getcrunch(picture), 5);
    // Pixel (1, 0) starts at byte 3 of the unpacked data. Reading it changes the record: the
    // crunch mode drops to 0 and the size returns to 4 * 4 * 3 = 48.
    EXPECT_EQ(argbat(picture, 1, 0), (std::vector<int32_t>{255, bytes[3], bytes[4], bytes[5]}));
    EXPECT_EQ(kq_bitmap_getcrunch(picture), 0);
    EXPECT_EQ(kq_bitmap_getsize(picture), 48);
    EXPECT_EQ(bytesof(picture), bytes);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, NamesAreCutAt511Characters)
{
    kq_tbitmap* picture = kq_bitmap_create(nullptr, 1, 1, 8);
    EXPECT_STREQ(kq_bitmap_getname(picture), "");
    // The name is longer than the record keeps; the tail is dropped and the call still takes
    // effect.
    kq_bitmap_setname(picture, std::string(600, 'n').c_str());
    EXPECT_EQ(std::string(kq_bitmap_getname(picture)), std::string(511, 'n'));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmap, NullPicturesAreAcceptedEverywhere)
{
    int32_t a = 7;
    kq_bitmap_getpixel(nullptr, 0, 0, &a, &a, &a, &a);
    // With no picture the outputs are left as they were, so callers must set them beforehand if
    // they read them afterwards.
    EXPECT_EQ(a, 7);
    EXPECT_EQ(kq_bitmap_copy(nullptr), nullptr);
    EXPECT_EQ(kq_bitmap_getname(nullptr), nullptr);
    EXPECT_EQ(kq_bitmap_getsize(nullptr) + kq_bitmap_getsizex(nullptr) + kq_bitmap_getcrunch(nullptr), 0);
    EXPECT_EQ(kq_bitmap_getrawpixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(kq_bitmap_setsize(nullptr, 2, 2), nullptr);
    kq_bitmap_free(nullptr);
    kq_bitmap_merge(nullptr, nullptr);
}

TEST_F(KqBitmap, WrapperBelongsToItsPicture)
{
    // Counted before the first wrapper exists, so that the equal count at the end covers wrappers,
    // records and pixels together.
    const int blocks = kq_lowmem_getnbusedblock();
    kq_bitmap* wrapper = kq_bitmap::create("dir/leaf.qlx", 3, 2, 32);
    ASSERT_NE(wrapper, nullptr);
    kq_tbitmap* record = wrapper->getbaseclass();
    EXPECT_EQ(kq_bitmap_getparentclass(record), wrapper);
    EXPECT_EQ(wrapper->getsize(), 24);
    wrapper->changesize(6, 4);
    EXPECT_EQ(wrapper->getsizex() * wrapper->getsizey(), 24);
    kq_bitmap* copy = wrapper->copy();
    EXPECT_NE(copy->getbaseclass(), record);
    // Copying through the wrapper gives the new record a wrapper of its own, whereas
    // kq_bitmap_copy leaves the copy without one. The two are then freed separately.
    EXPECT_EQ(kq_bitmap_getparentclass(copy->getbaseclass()), copy);
    copy->free();
    wrapper->free();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}
