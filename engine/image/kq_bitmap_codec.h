// Lossy picture codecs: block-compressed textures (kqtc), the DCT codec and vector-quantised
// pictures. Their data is what pack methods 6, 7 and 8 keep (before method 5) and what the DDS
// reader hands over. Encoders read pixels like kq_bitmap_getpixel (any depth, packed pictures become
// plain, positions past the right or bottom edge read the nearest edge pixel); decoders write like
// kq_bitmap_drawpixel in mode 0 with full factors, so the channel write mask applies, and leave the
// pixels outside the picture alone. Buffers handed to these functions are sized by their callers
// with the matching size function.
#pragma once

#include <cstdint>

#include "engine/image/kq_bitmap.h"

struct kq_txarray;

// Block-compressed textures: 4x4 blocks, rows of blocks from the top, no header. Mode 0 holds 8
// bytes per block (colour only), mode 1 16 (explicit 4-bit alpha, then colour), mode 2 16
// (interpolated alpha, then colour); colour words are RGB565 low byte first.
// Size in bytes; mode -1 stands for 2 when the picture has alpha, else 0; other modes give 0.
int kq_bitmap_getkqtcsize(kq_tbitmap* picture, int mode);
// Encodes the whole picture; returns the mode used, 0 with nothing written for an unknown mode.
int kq_bitmap_converttokqtc(kq_tbitmap* picture, uint8_t* out, int mode);
// Decodes blocks into the picture at its sizes: mode 0 converts it to 24 bits first, modes 1 and 2
// to 32 bits; other modes do nothing.
void kq_bitmap_convertfromkqtc(kq_tbitmap* picture, const uint8_t* blocks, int mode);

// DCT codec: 8x8 blocks of luma, Cb, Cr and, with alpha, alpha planes; 24 luma coefficients and 8
// of each other plane in zigzag order, one signed byte each (40 or 48 bytes per block).
extern const int32_t kq_bitmap_dctsort[64];
extern const float kq_bitmap_dctluminancequantizer[64];
extern const float kq_bitmap_dctchrominancequantizer[64];
// The work block ptr_tglobalbitmap.dctblock in place: natural order in, quantised zigzag order out
// (and back). chroma 0 uses the luminance quantiser, any other value the chrominance one.
void kq_bitmap_blockconverttodct(int chroma);
void kq_bitmap_blockconvertfromdct(int chroma);
int kq_bitmap_getdctsize(kq_tbitmap* picture);
// Returns 1 when the alpha planes were written, else 0.
int kq_bitmap_converttodct(kq_tbitmap* picture, int8_t* out);
// alpha non-zero: the data holds alpha planes and the picture becomes 32 bits, else 24 bits.
void kq_bitmap_convertfromdct(kq_tbitmap* picture, const int8_t* in, int alpha);

// Vector quantisation: the block size s (2 or 4), a codebook of 256 blocks of 16-bit words high byte
// first (RGB565, or ARGB4444 when the picture has alpha), then one codebook index per block.
// One block of a table: pixel (x, y) at x + y * s as A, R, G, B; index is the generator's distance,
// then the block's codebook entry.
struct kq_tvqblock {
    uint8_t pixel[16][4];
    int32_t index;
};

struct kq_tvqtable {
    int32_t blocksize; // 2 or 4
    kq_txarray* blocks; // contiguous kq_tvqblock cells
};

// 1 + 512 s^2 + one byte per block; 0 for s other than 2 and 4.
int kq_bitmap_getvqsize(kq_tbitmap* picture, int s);
// Returns 1 when the codebook holds alpha, else 0 (also for s other than 2 and 4, writing nothing).
int kq_bitmap_converttovq(kq_tbitmap* picture, int s, uint8_t* out);
// Decodes at the picture's sizes. A 32-bit picture takes an alpha codebook; any other depth is
// converted to 24 bits and takes an RGB565 codebook. A first byte other than 2 or 4 decodes nothing.
void kq_bitmap_convertfromvq(kq_tbitmap* picture, const uint8_t* in);
// Tables of blocks: a block size other than 2 or 4 becomes 2. Accessors ignore a null table, a block
// that does not exist and pixel positions outside the block (reads give 0).
kq_tvqtable* kq_bitmap_newvqtable(int s);
void kq_bitmap_freevqtable(kq_tvqtable* table);
// Appends n cleared blocks.
void kq_bitmap_addvqblock(kq_tvqtable* table, int n);
int kq_bitmap_getvqnbblock(kq_tvqtable* table);
void kq_bitmap_getvqcolor(kq_tvqtable* table, int block, int x, int y, int32_t* a, int32_t* r, int32_t* g, int32_t* b);
void kq_bitmap_setvqcolor(kq_tvqtable* table, int block, int x, int y, int a, int r, int g, int b);
int kq_bitmap_getvqindex(kq_tvqtable* table, int block);
// Sum over the block's rows and channels of |sum of the row's differences b - a|.
int kq_bitmap_generatevqgeterror(const kq_tvqblock* a, const kq_tvqblock* b, int s);
// Makes codebook a 256-entry codebook for the source blocks (farthest-point start, one averaging
// pass) and sets each source block's index to its entry; nothing when either is null or both are
// the same table.
void kq_bitmap_generatevq(kq_tvqtable* source, kq_tvqtable* codebook);
