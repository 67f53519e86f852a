// Steps shared by the lossy picture and frame codecs: RGB565 words, the endpoint rule of the block
// encoders, reading blocks of pixels and writing decoded pixels under the channel write mask.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "engine/image/kq_bitmap_internal.h"

// The 8-bit channels of an RGB565 word, widened by shifting alone (0x1F gives 248), alpha 255.
inline kq_tbitmapargb kq_bitmap_widen565(int w)
{
    return {255, kq_bitmap_byte((w >> 8) & 0xF8), kq_bitmap_byte((w >> 3) & 0xFC), kq_bitmap_byte((w & 0x1F) << 3)};
}

// Bytes of a codec's data: a header, then bytesperblock for each block of the grid of
// blocksize x blocksize blocks covering the picture; 0 when that does not fit a 32-bit size.
inline int kq_bitmap_blockdatasize(int sizex, int sizey, int blocksize, int bytesperblock, int header)
{
    const int64_t blocks = int64_t{(sizex + blocksize - 1) / blocksize} * ((sizey + blocksize - 1) / blocksize);
    const int64_t size = header + blocks * bytesperblock;
    return size > INT32_MAX ? 0 : static_cast<int>(size);
}

// One colour in ints, for the encoders' sums and distances.
struct kq_tbitmaprgb {
    int r, g, b;
};

inline kq_tbitmaprgb kq_bitmap_rgbof(kq_tbitmapargb c) { return {c.r, c.g, c.b}; }
inline kq_tbitmapargb kq_bitmap_argbof(kq_tbitmaprgb c)
{
    return {255, kq_bitmap_byte(c.r), kq_bitmap_byte(c.g), kq_bitmap_byte(c.b)};
}
inline int kq_bitmap_narrow565(kq_tbitmaprgb c) { return kq_bitmap_pixelconvert24to16(c.r, c.g, c.b); }

inline int kq_bitmap_distance2(kq_tbitmaprgb x, kq_tbitmaprgb y)
{
    return (x.r - y.r) * (x.r - y.r) + (x.g - y.g) * (x.g - y.g) + (x.b - y.b) * (x.b - y.b);
}

// (2x + y + 1) / 3 per channel: the colour a third of the way from x to y.
inline kq_tbitmaprgb kq_bitmap_third(kq_tbitmaprgb x, kq_tbitmaprgb y)
{
    return {(2 * x.r + y.r + 1) / 3, (2 * x.g + y.g + 1) / 3, (2 * x.b + y.b + 1) / 3};
}

// The endpoint rule of the two-colour block encoders: a sample farther from both endpoints than they
// are from each other replaces the nearer endpoint's partner.
inline void kq_bitmap_stretchendpoints(kq_tbitmaprgb* e0, kq_tbitmaprgb* e1, kq_tbitmaprgb m)
{
    const int d01 = kq_bitmap_distance2(*e1, *e0);
    const int dm0 = kq_bitmap_distance2(m, *e0);
    const int dm1 = kq_bitmap_distance2(m, *e1);
    if (d01 < dm0 && dm1 <= dm0)
        *e1 = m;
    else if (d01 < dm1 && dm0 < dm1)
        *e0 = m;
}

// The entry of a colour table nearest to a colour by squared distance, the lowest index on ties.
inline int kq_bitmap_nearestcolour(const kq_tbitmaprgb* table, int count, kq_tbitmaprgb c)
{
    int best = 0;
    int bestdistance = kq_bitmap_distance2(c, table[0]);
    for (int i = 1; i < count; ++i) {
        const int distance = kq_bitmap_distance2(c, table[i]);
        if (distance < bestdistance) {
            best = i;
            bestdistance = distance;
        }
    }
    return best;
}

// Reads blocks of a picture's pixels as kq_bitmap_getpixel does: coordinates are clamped into the
// picture. open makes the picture plain and answers false when it has no pixels of a known depth.
struct kq_tbitmapblockreader {
    kq_tbitmap* picture;
    bool open(kq_tbitmap* source);
    // size x size pixels from (x0, y0), rows from the top.
    void read(int x0, int y0, int size, kq_tbitmapargb* out) const;
};

// Writes decoded pixels into plain 24- or 32-bit data as kq_bitmap_drawpixel in mode 0 with full
// factors does: a channel whose bit of the write mask is clear keeps its value.
struct kq_tbitmapsink {
    uint8_t* data;
    int sizex;
    int sizey;
    int bitpixel;
    uint32_t mask;

    void put(int x, int y, kq_tbitmapargb c) const
    {
        uint8_t* p = data + (static_cast<size_t>(y) * sizex + x) * (bitpixel / 8);
        if (bitpixel == 32) {
            if (mask & 1) p[0] = c.a;
            ++p;
        }
        if (mask & 2) p[0] = c.r;
        if (mask & 4) p[1] = c.g;
        if (mask & 8) p[2] = c.b;
    }

    // size x size pixels, rows from the top, at (x0, y0); those outside the picture are dropped.
    void putblock(int x0, int y0, int size, const kq_tbitmapargb* pixels) const;
};

// The sink over plain data of a picture's sizes and that depth, under the current write mask.
kq_tbitmapsink kq_bitmap_sinkover(uint8_t* data, int sizex, int sizey, int bitpixel);
// Converts the picture to bitpixel (24 or 32) and makes it plain; false when that is not possible.
bool kq_bitmap_opensink(kq_tbitmap* picture, int bitpixel, kq_tbitmapsink* sink);

// Decoders over a sink, for the public decoders and the pack methods alike. The data holds what the
// sink's sizes need.
void kq_bitmap_decodekqtc(const kq_tbitmapsink& sink, const uint8_t* blocks, int mode);
void kq_bitmap_decodedct(const kq_tbitmapsink& sink, const int8_t* in, bool alpha);
// s is 2 or 4; the codebook holds alpha when the sink is 32 bits.
void kq_bitmap_decodevq(const kq_tbitmapsink& sink, const uint8_t* in, int s);

// Data sizes of the codecs for a picture's sizes (0 when they do not fit a 32-bit size).
int kq_bitmap_kqtcdatasize(int sizex, int sizey, int mode);
int kq_bitmap_dctdatasize(int sizex, int sizey, bool alpha);
int kq_bitmap_vqdatasize(int sizex, int sizey, int s);

// The 8x8 block frame codec over frames held as bytes (16-bit pixels low byte first).
// The largest frame, that of the largest 32-bit picture: its work buffers keep to 32-bit sizes.
constexpr int64_t KQ_CRUNCH_MAXFRAMEPIXELS = int64_t{16384} * 16384;
// Bytes of a frame of those sizes; 0 unless the sizes are at least 1 and the frame is not larger
// than KQ_CRUNCH_MAXFRAMEPIXELS.
int kq_crunch_framebytes(int sizex, int sizey);
inline int kq_crunch_frameworksize(int sizex, int sizey) { return 2 * kq_crunch_framebytes(sizex, sizey) + 65536; }
// Whether size stored bytes of method 9 or 10 can code every whole block of a frame of those sizes:
// a method-9 stream holds its first class byte and at least a byte per block, a method-10 frame its
// length word and the method-3 packing of such a stream.
bool kq_crunch_frameholds(int sizex, int sizey, int method, int size);
// Codes a frame whose sizes kq_crunch_framebytes accepts; returns the stream length.
int kq_crunch_encode9(const uint8_t* frame, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                      int quantization);
int kq_crunch_encode10(const uint8_t* frame, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                       int quantization);
// Decodes a stream of size bytes; *used is the count of bytes read. False when the stream ends before
// its last block (the blocks before stay decoded) or, for method 10, when its length word or its
// method-3 data is damaged or states a length beyond kq_crunch_frameworksize or beyond what its
// packed bytes can unpack to (nothing is decoded and *used is 0). A null work buffer makes method 10
// take one of its own of the stated length.
bool kq_crunch_decode9(const uint8_t* in, int size, const uint8_t* previous, uint8_t* out, int sizex, int sizey,
                       int* used);
bool kq_crunch_decode10(uint8_t* work, uint8_t* in, int size, const uint8_t* previous, uint8_t* out, int sizex,
                        int sizey, int* used);

// Kinds of blocks of the frame stream, in the order of their class codes: cp8, cl8 and cl4 are
// classes 0 to 2, the others class 3 with subclasses 0 to 3.
enum kq_tframekind { KQ_FRAME_CP8, KQ_FRAME_CL8, KQ_FRAME_CL4, KQ_FRAME_CL2, KQ_FRAME_GRD, KQ_FRAME_CL1, KQ_FRAME_CL0 };
constexpr int KQ_FRAME_NBKIND = 7;
constexpr int KQ_FRAME_BLOCK = 8;
constexpr int KQ_FRAME_PIXELS = KQ_FRAME_BLOCK * KQ_FRAME_BLOCK;
// The offset byte of a copy from the same place.
constexpr int KQ_FRAME_SAMEPLACE = 0x88;

// The 8x8 gradient between four corner colours (top-left, top-right, bottom-left, bottom-right): the
// outer columns first, then every row between its outer pixels, each step ((7 - k) a + k b) / 7 per
// channel. With narrowed set each interpolated colour goes through its RGB565 word, as the decoder
// stores it.
void kq_crunch_gradient(const kq_tbitmaprgb* corners, bool narrowed, kq_tbitmaprgb* block);
