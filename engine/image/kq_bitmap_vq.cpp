// Vector-quantised pictures: a codebook of 256 blocks of 2x2 or 4x4 pixels generated per picture by
// a farthest-point start and one averaging pass, and one codebook index per block of the picture.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_bitmap_codec_internal.h"

namespace {

// Turns a picture into a stream of one size byte, 256 two-byte codebook colours per block pixel
// and one index byte per block, and turns such a stream back into pixels. Encoding cuts the
// picture into a source table, lets the generator fill a codebook table and leave an entry number
// in each source block, then writes both out. Decoding needs no tables: it widens the codebook
// into a local array and copies one entry per index. The stream does not say whether its colours
// carry alpha, so the caller has to keep what the encoder returned.
constexpr int ENTRIES = 256;
constexpr int MAXPIXELS = 16;

bool validsize(int s) { return s == 2 || s == 4; }

// The size byte plus two bytes per codebook pixel: 2049 bytes for 2x2 blocks, 8193 for 4x4.
int headersize(int s) { return 1 + ENTRIES * s * s * 2; }

int blockcount(const kq_tvqtable* table) { return kq_xarray_getnbcell(table->blocks); }

kq_tvqblock* blockat(const kq_tvqtable* table, int n)
{
    return table != nullptr ? static_cast<kq_tvqblock*>(kq_xarray_getcell(table->blocks, n, 0)) : nullptr;
}

// The contiguous cells of a table (blocks of one table never move while the generator runs).
kq_tvqblock* blocksof(const kq_tvqtable* table) { return blockat(table, 0); }

// Pixels are packed with a stride of s, so a 2x2 block uses only the first 4 of its 16 places. A
// null table gives side 0, and a coordinate outside the block gives null.
uint8_t* pixelat(const kq_tvqtable* table, int n, int x, int y)
{
    kq_tvqblock* block = blockat(table, n);
    const int s = table != nullptr ? table->blocksize : 0;
    if (block == nullptr || x < 0 || x >= s || y < 0 || y >= s) return nullptr;
    return block->pixel[x + y * s];
}

// The entry of the codebook with the least error, the lowest on equal error.
int nearestentry(const kq_tvqblock& block, const kq_tvqblock* codebook, int s)
{
    int best = 0;
    int besterror = kq_bitmap_generatevqgeterror(&block, &codebook[0], s);
    // Stops at error 0, since no later entry could be better.
    for (int j = 1; j < ENTRIES && besterror > 0; ++j) {
        const int error = kq_bitmap_generatevqgeterror(&block, &codebook[j], s);
        if (error < besterror) {
            best = j;
            besterror = error;
        }
    }
    return best;
}

// Overwrites whatever the index fields held, including the distances left by farthestpoints.
void assign(kq_tvqblock* source, int n, const kq_tvqblock* codebook, int s)
{
    for (int i = 0; i < n; ++i) source[i].index = nearestentry(source[i], codebook, s);
}

void copypixels(kq_tvqblock* to, const kq_tvqblock& from) { std::memcpy(to->pixel, from.pixel, sizeof to->pixel); }

// Entries 1 to 255: each the source block farthest from the entries chosen so far, until none is
// farther than 0. The distances ride in the source blocks' index fields.
void farthestpoints(kq_tvqblock* source, int n, kq_tvqblock* codebook, int s)
{
    for (int i = 0; i < n; ++i) source[i].index = kq_bitmap_generatevqgeterror(&source[i], &codebook[0], s);
    for (int k = 1; k < ENTRIES; ++k) {
        int winner = -1;
        for (int i = 0; i < n; ++i) {
            // The field already holds the smallest distance to the earlier entries, so only the
            // newest one is compared. A block at 40 that lies 25 from entry k - 1 drops to 25.
            source[i].index = std::min(source[i].index, kq_bitmap_generatevqgeterror(&source[i], &codebook[k - 1], s));
            if (source[i].index > 0 && (winner < 0 || source[i].index > source[winner].index)) winner = i;
        }
        // Each block now has error 0 with a chosen entry. The entries left unfilled come after
        // those, so the assignment that follows stops before reaching them.
        if (winner < 0) return;
        copypixels(&codebook[k], source[winner]);
    }
}

// Every entry with blocks becomes their mean, channel by channel.
void average(const kq_tvqblock* source, int n, kq_tvqblock* codebook)
{
    // Covers all 16 pixels even for 2x2 blocks; the places they don't use are averaged too but not
    // written to the stream.
    constexpr int CHANNELS = MAXPIXELS * 4;
    // Sums of up to 2^31 / 255 blocks per entry: the 32-bit block count of a table keeps below that
    // for any picture whose codec data fits a 32-bit size.
    auto* sums = static_cast<int64_t*>(kq_mem_clearallocdebug(ENTRIES * CHANNELS * sizeof(int64_t), kq_bitmapsource, __LINE__));
    int counts[ENTRIES] = {};
    for (int i = 0; i < n; ++i) {
        // The index must be an entry number here, not a distance, or the sum would fall outside
        // the array.
        int64_t* sum = sums + source[i].index * CHANNELS;
        for (int c = 0; c < CHANNELS; ++c) sum[c] += source[i].pixel[c / 4][c % 4];
        ++counts[source[i].index];
    }
    for (int j = 0; j < ENTRIES; ++j) {
        // An entry without blocks keeps the pixels it had, which also avoids dividing by zero.
        if (counts[j] == 0) continue;
        const int64_t* sum = sums + j * CHANNELS;
        // The division drops the fraction: channel values 10 and 13 average to 11.
        for (int c = 0; c < CHANNELS; ++c) codebook[j].pixel[c / 4][c % 4] = kq_bitmap_byte(static_cast<int>(sum[c] / counts[j]));
    }
    kq_mem_deallocdebug(sums, kq_bitmapsource, __LINE__);
}

// Codebook words: RGB565, or ARGB4444 with alpha, widened by shifting alone.
int packword(const uint8_t* argb, bool alpha)
{
    // Keeps the high four bits of each channel: A 255, R 128, G 64, B 47 becomes 0xF842.
    if (alpha) return (argb[0] & 0xF0) << 8 | (argb[1] & 0xF0) << 4 | (argb[2] & 0xF0) | argb[3] >> 4;
    return kq_bitmap_pixelconvert24to16(argb[1], argb[2], argb[3]);
}

kq_tbitmapargb unpackword(int w, bool alpha)
{
    if (!alpha) return kq_bitmap_widen565(w);
    // The low four bits come back as zero, so 0xF842 gives 240, 128, 64, 32 and full alpha returns
    // as 240.
    return {kq_bitmap_byte((w >> 8) & 0xF0), kq_bitmap_byte((w >> 4) & 0xF0), kq_bitmap_byte(w & 0xF0),
            kq_bitmap_byte((w << 4) & 0xF0)};
}

// Blocks are filled in row order, the order in which the indices are later written and decoded.
// The table must already hold the rounded-up block count: 9 for a 5x5 picture in 2x2 blocks.
void fillsource(kq_tvqtable* source, const kq_tbitmapblockreader& reader, int s)
{
    kq_tbitmapargb pixels[MAXPIXELS];
    kq_tvqblock* block = blocksof(source);
    for (int y = 0; y < reader.picture->sizey; y += s) {
        for (int x = 0; x < reader.picture->sizex; x += s, ++block) {
            reader.read(x, y, s, pixels);
            for (int i = 0; i < s * s; ++i) {
                block->pixel[i][0] = pixels[i].a;
                block->pixel[i][1] = pixels[i].r;
                block->pixel[i][2] = pixels[i].g;
                block->pixel[i][3] = pixels[i].b;
            }
        }
    }
}

} // namespace

int kq_bitmap_vqdatasize(int sizex, int sizey, int s)
{
    return kq_bitmap_blockdatasize(sizex, sizey, s, 1, headersize(s));
}

// Differences are summed with their sign along each row of a channel before the absolute value is
// taken, so +10 and -10 in one row cancel. Error 0 therefore means equal row sums, not equal
// pixels. The largest result, for 4x4 blocks, is 16 x 4 x 255 = 16320.
int kq_bitmap_generatevqgeterror(const kq_tvqblock* a, const kq_tvqblock* b, int s)
{
    int error = 0;
    for (int y = 0; y < s; ++y) {
        for (int c = 0; c < 4; ++c) {
            int sum = 0;
            for (int x = 0; x < s; ++x) sum += b->pixel[x + y * s][c] - a->pixel[x + y * s][c];
            error += std::abs(sum);
        }
    }
    return error;
}

void kq_bitmap_generatevq(kq_tvqtable* source, kq_tvqtable* codebook)
{
    // One table can't serve as both, because the codebook is emptied first.
    if (source == nullptr || codebook == nullptr || source == codebook) return;
    kq_xarray_deletealldebug(codebook->blocks, kq_bitmapsource, __LINE__);
    kq_bitmap_addvqblock(codebook, ENTRIES);
    const int n = blockcount(source);
    if (n == 0) return;
    const int s = source->blocksize;
    // Cell pointers are taken only after the codebook has grown to its full size.
    kq_tvqblock* blocks = blocksof(source);
    kq_tvqblock* entries = blocksof(codebook);
    copypixels(&entries[0], blocks[0]);
    farthestpoints(blocks, n, entries, s);
    // Turns distances into entry numbers, which average needs; the second call matches the blocks
    // to the averaged entries.
    assign(blocks, n, entries, s);
    average(blocks, n, entries);
    assign(blocks, n, entries, s);
}

int kq_bitmap_getvqsize(kq_tbitmap* picture, int s)
{
    if (picture == nullptr || !validsize(s)) return 0;
    return kq_bitmap_vqdatasize(picture->sizex, picture->sizey, s);
}

// Returns 1 when the colours were written with alpha, 0 when without and also when nothing was
// written. The output must have room for the whole stream: a 64x64 picture in 4x4 blocks takes 1 +
// 8192 + 256 = 8449 bytes.
int kq_bitmap_converttovq(kq_tbitmap* picture, int s, uint8_t* out)
{
    if (picture == nullptr || out == nullptr || !validsize(s)) return 0;
    const bool alpha = kq_bitmap_isalphapresent(picture) != 0;
    kq_tbitmapblockreader reader;
    // Both refusals come before the tables are allocated, so there is nothing to free.
    if (kq_bitmap_vqdatasize(picture->sizex, picture->sizey, s) == 0 || !reader.open(picture)) return 0;
    kq_tvqtable* source = kq_bitmap_newvqtable(s);
    kq_tvqtable* codebook = kq_bitmap_newvqtable(s);
    const int bw = (picture->sizex + s - 1) / s;
    const int bh = (picture->sizey + s - 1) / s;
    kq_bitmap_addvqblock(source, bw * bh);
    fillsource(source, reader, s);
    kq_bitmap_generatevq(source, codebook);
    *out++ = kq_bitmap_byte(s);
    const kq_tvqblock* entries = blocksof(codebook);
    for (int j = 0; j < ENTRIES; ++j) {
        for (int i = 0; i < s * s; ++i, out += 2) kq_be_set16(out, static_cast<uint16_t>(packword(entries[j].pixel[i], alpha)));
    }
    const kq_tvqblock* blocks = blocksof(source);
    // Indices run from 0 to 255, so one byte holds each.
    for (int i = 0; i < bw * bh; ++i) *out++ = kq_bitmap_byte(blocks[i].index);
    kq_bitmap_freevqtable(codebook);
    kq_bitmap_freevqtable(source);
    return alpha ? 1 : 0;
}

// The sink's depth decides how colours are read: 32 bits as ARGB4444, else RGB565. The input
// carries no length, so it must hold the full codebook and one index per block.
void kq_bitmap_decodevq(const kq_tbitmapsink& sink, const uint8_t* in, int s)
{
    const bool alpha = sink.bitpixel == 32;
    kq_tbitmapargb entries[ENTRIES * MAXPIXELS];
    // Skips the size byte, whose value arrives as s.
    ++in;
    for (int i = 0; i < ENTRIES * s * s; ++i, in += 2) entries[i] = unpackword(kq_be_get16(in), alpha);
    for (int y = 0; y < sink.sizey; y += s)
        for (int x = 0; x < sink.sizex; x += s) sink.putblock(x, y, s, &entries[static_cast<size_t>(*in++) * s * s]);
}

void kq_bitmap_convertfromvq(kq_tbitmap* picture, const uint8_t* in)
{
    kq_tbitmapsink sink;
    if (picture == nullptr || in == nullptr || !validsize(in[0])) return;
    if (!kq_bitmap_opensink(picture, picture->bitpixel == 32 ? 32 : 24, &sink)) return;
    kq_bitmap_decodevq(sink, in, in[0]);
}

kq_tvqtable* kq_bitmap_newvqtable(int s)
{
    auto* table = static_cast<kq_tvqtable*>(kq_mem_clearallocdebug(sizeof(kq_tvqtable), kq_bitmapsource, __LINE__));
    // Any other side becomes 2, which keeps pixel offsets within a block's 16 places.
    table->blocksize = validsize(s) ? s : 2;
    table->blocks = kq_xarray_newarraydebug(sizeof(kq_tvqblock), kq_bitmapsource, __LINE__);
    return table;
}

void kq_bitmap_freevqtable(kq_tvqtable* table)
{
    if (table == nullptr) return;
    // The array goes first, while the table that points to it still exists.
    kq_xarray_freedebug(table->blocks, kq_bitmapsource, __LINE__);
    kq_mem_deallocdebug(table, kq_bitmapsource, __LINE__);
}

void kq_bitmap_addvqblock(kq_tvqtable* table, int n)
{
    if (table != nullptr && n > 0) kq_xarray_insertblockdebug(table->blocks, blockcount(table), n, kq_bitmapsource, __LINE__);
}

int kq_bitmap_getvqnbblock(kq_tvqtable* table) { return table != nullptr ? blockcount(table) : 0; }

// A missing table, block or pixel gives 0 in all four channels; the four output pointers must be
// valid.
void kq_bitmap_getvqcolor(kq_tvqtable* table, int block, int x, int y, int32_t* a, int32_t* r, int32_t* g, int32_t* b)
{
    const uint8_t* pixel = pixelat(table, block, x, y);
    *a = pixel != nullptr ? pixel[0] : 0;
    *r = pixel != nullptr ? pixel[1] : 0;
    *g = pixel != nullptr ? pixel[2] : 0;
    *b = pixel != nullptr ? pixel[3] : 0;
}

void kq_bitmap_setvqcolor(kq_tvqtable* table, int block, int x, int y, int a, int r, int g, int b)
{
    uint8_t* pixel = pixelat(table, block, x, y);
    if (pixel == nullptr) return;
    pixel[0] = kq_bitmap_byte(a);
    pixel[1] = kq_bitmap_byte(r);
    pixel[2] = kq_bitmap_byte(g);
    pixel[3] = kq_bitmap_byte(b);
}

// After generation this is the block's codebook entry; 0 is also the answer for a missing block.
int kq_bitmap_getvqindex(kq_tvqtable* table, int block)
{
    const kq_tvqblock* cell = blockat(table, block);
    return cell != nullptr ? cell->index : 0;
}
