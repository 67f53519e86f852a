/*
 * Checks the vector quantizer that turns a picture into a codebook of 256 small blocks plus one
 * index byte per picture block. Some tests go through the whole encoder and decoder and look at
 * the bytes or the remaining error. Others fill a source table by hand, generate a codebook from
 * it and read the index each source block was given. Tables are created by the caller and freed by
 * the caller, and a source table needs its blocks added before their colours can be set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap_codec.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"

namespace {

using KqBitmapVq = KqBitmapTest;
using Bytes = std::vector<uint8_t>;
using Argb = std::vector<int32_t>;

// The buffer is sized by kq_bitmap_getvqsize for the same s, so picture and s must match between
// the two calls. The encoder's return value, which tells whether alpha was found, goes to the
// optional pointer.
Bytes encoded(kq_tbitmap* picture, int s, int* alpha = nullptr)
{
    Bytes out(static_cast<size_t>(kq_bitmap_getvqsize(picture, s)));
    const int result = kq_bitmap_converttovq(picture, s, out.data());
    if (alpha != nullptr) *alpha = result;
    return out;
}

// A table holding the given 2x2 blocks, each as four A, R, G, B pixels.
kq_tvqtable* tablewith(const std::vector<std::vector<Argb>>& blocks)
{
    kq_tvqtable* table = kq_bitmap_newvqtable(2);
    kq_bitmap_addvqblock(table, static_cast<int>(blocks.size()));
    for (size_t n = 0; n < blocks.size(); ++n)
        for (int p = 0; p < 4; ++p) {
            const Argb& c = blocks[n][p];
            // Pixels run left to right, then down: p = 0, 1 are the top row and p = 2, 3 the
            // bottom row.
            kq_bitmap_setvqcolor(table, static_cast<int>(n), p % 2, p / 2, c[0], c[1], c[2], c[3]);
        }
    return table;
}

}  // namespace

TEST_F(KqBitmapVq, SizesAreTheCodebookAndOneBytePerBlock)
{
    kq_tbitmap* picture = kq_bitmap_create("p", 10, 10, 24);
    // One size byte, 256 entries of 4 pixels at 2 bytes, and 5 x 5 indices: 1 + 2048 + 25 = 2074.
    // With 4x4 blocks it is 1 + 8192 + 3 x 3 = 8202, as the partial blocks at the edges count too.
    EXPECT_EQ(kq_bitmap_getvqsize(picture, 2), 2074);
    EXPECT_EQ(kq_bitmap_getvqsize(picture, 4), 8202);
    EXPECT_EQ(kq_bitmap_getvqsize(picture, 3), 0);
    // The 0xAB filling shows that a refused block size writes nothing at all, not even the size
    // byte.
    Bytes out(8, 0xAB);
    EXPECT_EQ(kq_bitmap_converttovq(picture, 3, out.data()), 0);
    EXPECT_EQ(out, Bytes(8, 0xAB));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapVq, OneColourMakesOneEntry)
{
    kq_tbitmap* picture = picturewith(4, 4, 24, Bytes(48, 0xFF));
    const Bytes out = encoded(picture, 2);
    ASSERT_EQ(out.size(), 2049u + 4);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(Bytes(out.begin() + 1, out.begin() + 9), Bytes(8, 0xFF));
    // The other 255 entries, 8 bytes each, must be zeros rather than leftover memory, so equal
    // pictures give equal output.
    EXPECT_EQ(Bytes(out.begin() + 9, out.begin() + 2049), Bytes(2040, 0));
    EXPECT_EQ(Bytes(out.begin() + 2049, out.end()), Bytes(4, 0));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapVq, RowsThatOnlyReorderTheirPixelsShareAnEntry)
{
    const Argb a = {255, 10, 0, 0}, b = {255, 0, 200, 0}, c = {255, 0, 0, 30}, d = {255, 90, 90, 90};
    // Within each row the second block swaps the two pixels of the first, so both rows keep the
    // same sum while every pixel differs.
    kq_tvqtable* source = tablewith({{a, b, c, d}, {b, a, d, c}});
    kq_tvqtable* codebook = kq_bitmap_newvqtable(2);
    kq_bitmap_generatevq(source, codebook);
    EXPECT_EQ(kq_bitmap_getvqnbblock(codebook), 256);
    EXPECT_EQ(kq_bitmap_getvqindex(source, 0), kq_bitmap_getvqindex(source, 1));
    int32_t ca, cr, cg, cb;
    // Both blocks went to entry 0, so entry 1 has no members and stays cleared.
    kq_bitmap_getvqcolor(codebook, 1, 0, 0, &ca, &cr, &cg, &cb);
    EXPECT_EQ((Argb{ca, cr, cg, cb}), (Argb{0, 0, 0, 0}));
    kq_bitmap_getvqcolor(codebook, 0, 1, 1, &ca, &cr, &cg, &cb);
    EXPECT_EQ((Argb{ca, cr, cg, cb}), (Argb{255, 45, 45, 60}));  // the mean of d and c
    kq_bitmap_freevqtable(codebook);
    kq_bitmap_freevqtable(source);
}

TEST_F(KqBitmapVq, TableAccessOutsideIsIgnored)
{
    kq_tvqtable* table = kq_bitmap_newvqtable(3);
    // A block size other than 2 or 4 falls back to 2.
    EXPECT_EQ(table->blocksize, 2);
    kq_bitmap_addvqblock(table, 1);
    // Column 2 is outside a 2x2 block and block 1 does not exist, so neither call may write.
    kq_bitmap_setvqcolor(table, 0, 2, 0, 1, 2, 3, 4);
    kq_bitmap_setvqcolor(table, 1, 0, 0, 1, 2, 3, 4);
    int32_t a = 9, r = 9, g = 9, b = 9;
    // The outputs start at 9 to show that a read outside the block sets them to zero instead of
    // leaving them alone.
    kq_bitmap_getvqcolor(table, 0, 0, 2, &a, &r, &g, &b);
    EXPECT_EQ((Argb{a, r, g, b}), (Argb{0, 0, 0, 0}));
    kq_bitmap_getvqcolor(nullptr, 0, 0, 0, &a, &r, &g, &b);
    EXPECT_EQ(kq_bitmap_getvqindex(table, 5), 0);
    EXPECT_EQ(kq_bitmap_getvqnbblock(nullptr), 0);
    // No source blocks: a codebook of 256 cleared entries.
    kq_tvqtable* empty = kq_bitmap_newvqtable(2);
    // The codebook already holds one block here. It ends with 256 and not 257, so generating
    // replaces what was there.
    kq_bitmap_generatevq(empty, table);
    EXPECT_EQ(kq_bitmap_getvqnbblock(table), 256);
    // One table as both source and codebook is left alone.
    kq_bitmap_generatevq(empty, empty);
    EXPECT_EQ(kq_bitmap_getvqnbblock(empty), 0);
    kq_bitmap_freevqtable(empty);
    kq_bitmap_freevqtable(table);
    kq_bitmap_freevqtable(nullptr);
}

TEST_F(KqBitmapVq, AlphaIsStoredInTheTopNibble)
{
    kq_tbitmap* picture = kq_testpicture(KqPictureKind::alphaedge, 8, 4);
    int alpha = 0;
    const Bytes out = encoded(picture, 2, &alpha);
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(out[1] & 0xF0, 0xF0);  // the top-left block is opaque
    kq_tbitmap* decoded = kq_bitmap_create("d", 8, 4, 32);
    kq_bitmap_convertfromvq(decoded, out.data());
    // Alpha 255 is kept as the nibble 15 and comes back as 15 x 16 = 240, so an opaque pixel does
    // not return to 255.
    EXPECT_EQ(argbat(decoded, 0, 0)[0], 240);
    EXPECT_EQ(argbat(decoded, 7, 0)[0], 0);
    kq_bitmap_free(decoded);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapVq, ManyBlocksGetTheEntryOfLeastErrorAfterTheUpdate)
{
    kq_tbitmap* picture = kq_testpicture(KqPictureKind::noise, 48, 48);
    kq_tvqtable* source = kq_bitmap_newvqtable(2);
    kq_tvqtable* codebook = kq_bitmap_newvqtable(2);
    kq_bitmap_addvqblock(source, 24 * 24);
    for (int n = 0; n < 24 * 24; ++n)
        for (int p = 0; p < 4; ++p) {
            int32_t a, r, g, b;
            // Blocks are numbered row by row, 24 to a row: n = 25, p = 3 reads pixel (3, 3).
            kq_bitmap_getpixel(picture, (n % 24) * 2 + p % 2, (n / 24) * 2 + p / 2, &a, &r, &g, &b);
            kq_bitmap_setvqcolor(source, n, p % 2, p / 2, a, r, g, b);
        }
    kq_bitmap_generatevq(source, codebook);
    ASSERT_EQ(kq_bitmap_getvqnbblock(codebook), 256);
    // The address of cell 0 is used as an array of all blocks, which relies on the cells lying
    // next to each other in memory.
    const auto* blocks = static_cast<const kq_tvqblock*>(kq_xarray_getcell(source->blocks, 0, 0));
    const auto* entries = static_cast<const kq_tvqblock*>(kq_xarray_getcell(codebook->blocks, 0, 0));
    std::vector<int> used(256, 0);
    for (int n = 0; n < 24 * 24; ++n) {
        const int index = kq_bitmap_getvqindex(source, n);
        ++used[index];
        // Indices have to fit the final entries, not those from before the last update.
        // Less-or-equal lets any of several equally good entries pass.
        for (int j = 0; j < 256; ++j)
            ASSERT_LE(kq_bitmap_generatevqgeterror(&blocks[n], &entries[index], 2), kq_bitmap_generatevqgeterror(&blocks[n], &entries[j], 2));
    }
    // Guards against a codebook that collapses: picking the best of a few entries would still pass
    // the check above.
    EXPECT_GT(std::count_if(used.begin(), used.end(), [](int u) { return u > 0; }), 200);
    kq_bitmap_freevqtable(codebook);
    kq_bitmap_freevqtable(source);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapVq, EdgeBlocksAndOtherBlockSizes)
{
    kq_tbitmap* picture = kq_testpicture(KqPictureKind::gradient, 5, 3);
    const Bytes out = encoded(picture, 4);
    // A 5 x 3 picture needs 2 x 1 blocks of 4x4. The second covers one real column and both lack a
    // fourth row, so encoder and decoder must stay inside the picture.
    ASSERT_EQ(out.size(), 8193u + 2);
    kq_tbitmap* decoded = kq_bitmap_create("d", 5, 3, 24);
    kq_bitmap_convertfromvq(decoded, out.data());
    EXPECT_GT(kq_psnr(picture, decoded), 25.0);
    // A block size byte other than 2 or 4 decodes nothing.
    Bytes damaged = out;
    damaged[0] = 3;
    kq_tbitmap* untouched = picturewith(5, 3, 24, Bytes(45, 9));
    kq_bitmap_convertfromvq(untouched, damaged.data());
    EXPECT_EQ(bytesof(untouched), Bytes(45, 9));
    kq_bitmap_free(untouched);
    kq_bitmap_free(decoded);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapVq, TestPicturesRoundTripWithinTheirPsnr)
{
    struct Case {
        KqPictureKind kind;
        int s;
        double psnr;
    };
    const Case cases[] = {{KqPictureKind::gradient, 2, 32.5}, {KqPictureKind::noise, 2, 14.0},
                          {KqPictureKind::flat, 2, 40.5},     {KqPictureKind::alphaedge, 2, 28.5},
                          {KqPictureKind::gradient, 4, 37.0}, {KqPictureKind::flat, 4, 40.5}};
    for (const Case& c : cases) {
        kq_tbitmap* source = kq_testpicture(c.kind, 64, 48);
        const Bytes out = encoded(source, c.s);
        const bool alpha = c.kind == KqPictureKind::alphaedge;
        // The alpha picture is decoded at 32 bits because a 24-bit target could not hold the alpha
        // that is compared.
        kq_tbitmap* decoded = kq_bitmap_create("d", 64, 48, alpha ? 32 : 24);
        kq_bitmap_convertfromvq(decoded, out.data());
        const double psnr = kq_psnr(source, decoded, alpha);
        // Each figure is a floor for its picture and block size, so a change that loses quality
        // fails here while a better codebook still passes.
        EXPECT_GE(psnr, c.psnr) << kq_picturekindname(c.kind) << " " << c.s;
        kq_bitmap_free(decoded);
        kq_bitmap_free(source);
    }
}
