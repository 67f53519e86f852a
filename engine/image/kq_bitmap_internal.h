// Steps shared by the picture module's sources: sizes, data blocks, palette entries and the pixel
// readers and writers of each depth and 16-bit form.
#pragma once

#include <cstdint>

#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"

// The source name the module's allocations and script reports carry.
inline constexpr char kq_bitmapsource[] = "kq_bitmap";
// The callback names under which plug-ins load and save pictures of other extensions.
inline constexpr char kq_bitmapextensionload[] = "kq_bitmap_extensionload";
inline constexpr char kq_bitmapextensionsave[] = "kq_bitmap_extensionsave";

// Bytes of plain data of that size and depth, computed in 64 bits.
inline int64_t kq_bitmap_plainsize64(int sizex, int sizey, int bitpixel)
{
    return int64_t{bitpixel / 8} * sizex * sizey;
}

// Whether a picture of that size and depth may exist: sizes of at least 1 and data within
// KQ_BITMAP_MAXDATASIZE. The pixel count of any two sizes fits in 64 bits, their bytes may not.
inline bool kq_bitmap_fits(int sizex, int sizey, int bitpixel)
{
    const int bytes = bitpixel >= 8 ? bitpixel / 8 : 1;
    return sizex >= 1 && sizey >= 1 && int64_t{sizex} * sizey <= KQ_BITMAP_MAXDATASIZE / bytes;
}

// Plain data size of an existing picture (which fits by construction).
inline int kq_bitmap_plainsize(const kq_tbitmap* picture)
{
    return static_cast<int>(kq_bitmap_plainsize64(picture->sizex, picture->sizey, picture->bitpixel));
}

inline int kq_bitmap_pixelcount(const kq_tbitmap* picture) { return picture->sizex * picture->sizey; }

// A cleared record with a cleared palette and no pixel data.
kq_tbitmap* kq_bitmap_newrecord();
// Heap blocks of pixel data and palettes; cleared ones start at 0.
uint8_t* kq_bitmap_newdata(int size);
uint8_t* kq_bitmap_newcleareddata(int size);
void kq_bitmap_freedata(void* data);
// Gives the picture new plain data of that depth, releasing the old.
void kq_bitmap_setplaindata(kq_tbitmap* picture, uint8_t* data, int bitpixel);

// Unpacks the picture if it is packed; false when it could not be made plain (a pack method this
// build cannot undo), and then no pixel may be touched.
bool kq_bitmap_makeplain(kq_tbitmap* picture);

// Whether stored data read from a file can be the picture's data: a valid pack method this build
// can undo, and a stored size that holds the plain pixels (plain data may carry bytes beyond them)
// or that the method can unpack to them. The sizes and depth must be valid already.
bool kq_bitmap_validstored(const kq_tbitmap* picture);

// Writes entry n's A, R, G, B and its RGB565 copy.
void kq_bitmap_writeentry(uint8_t* palette, int n, int a, int r, int g, int b);
void kq_bitmap_rebuildcopies(uint8_t* palette);

// One pixel's channels.
struct kq_tbitmapargb {
    uint8_t a, r, g, b;
};

inline uint8_t kq_bitmap_byte(int value) { return static_cast<uint8_t>(value); }

// Integer RGB to YCbCr; inputs outside 0..255 are taken as they are.
inline void kq_bitmap_rgbtoyuv(int r, int g, int b, int32_t* y, int32_t* u, int32_t* v)
{
    *y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    *u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    *v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

// Pixel readers and writers. Each knows its bytes per pixel; readers give A, R, G, B with the low
// bits a narrow form does not keep at 0, writers keep the top bits of each channel.
struct kq_tbitmapread8 {
    static constexpr int bytes = 1;
    const uint8_t* palette;
    kq_tbitmapargb operator()(const uint8_t* p) const
    {
        const uint8_t* entry = palette + *p * 4;
        return {entry[0], entry[1], entry[2], entry[3]};
    }
};

struct kq_tbitmapread565 {
    static constexpr int bytes = 2;
    kq_tbitmapargb operator()(const uint8_t* p) const
    {
        return {255, kq_bitmap_byte(p[1] & 0xF8), kq_bitmap_byte((p[1] & 7) << 5 | (p[0] & 0xE0) >> 3),
                kq_bitmap_byte((p[0] & 0x1F) << 3)};
    }
};

struct kq_tbitmapread24 {
    static constexpr int bytes = 3;
    kq_tbitmapargb operator()(const uint8_t* p) const { return {255, p[0], p[1], p[2]}; }
};

struct kq_tbitmapread32 {
    static constexpr int bytes = 4;
    kq_tbitmapargb operator()(const uint8_t* p) const { return {p[0], p[1], p[2], p[3]}; }
};

struct kq_tbitmapread4444 {
    static constexpr int bytes = 2;
    kq_tbitmapargb operator()(const uint8_t* p) const
    {
        return {kq_bitmap_byte(p[1] & 0xF0), kq_bitmap_byte(p[1] << 4), kq_bitmap_byte(p[0] & 0xF0),
                kq_bitmap_byte(p[0] << 4)};
    }
};

struct kq_tbitmapread1555 {
    static constexpr int bytes = 2;
    kq_tbitmapargb operator()(const uint8_t* p) const
    {
        const int w = p[0] | p[1] << 8;
        return {kq_bitmap_byte((w >> 8) & 0x80), kq_bitmap_byte((w >> 7) & 0xF8), kq_bitmap_byte((w >> 2) & 0xF8),
                kq_bitmap_byte(w << 3)};
    }
};

struct kq_tbitmapwrite565 {
    static constexpr int bytes = 2;
    void operator()(uint8_t* p, kq_tbitmapargb c) const
    {
        kq_le_set16(p, static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(c.r, c.g, c.b)));
    }
};

struct kq_tbitmapwrite24 {
    static constexpr int bytes = 3;
    void operator()(uint8_t* p, kq_tbitmapargb c) const
    {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

struct kq_tbitmapwrite32 {
    static constexpr int bytes = 4;
    void operator()(uint8_t* p, kq_tbitmapargb c) const
    {
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
    }
};

struct kq_tbitmapwrite4444 {
    static constexpr int bytes = 2;
    void operator()(uint8_t* p, kq_tbitmapargb c) const
    {
        p[0] = kq_bitmap_byte((c.g & 0xF0) | c.b >> 4);
        p[1] = kq_bitmap_byte((c.a & 0xF0) | c.r >> 4);
    }
};

struct kq_tbitmapwrite1555 {
    static constexpr int bytes = 2;
    void operator()(uint8_t* p, kq_tbitmapargb c) const
    {
        kq_le_set16(p, static_cast<uint16_t>((c.a & 0x80) << 8 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3));
    }
};

// Calls visit with the reader of the picture's depth (16 bits read as RGB565); false for a depth
// that has none.
template <class Visit> bool kq_bitmap_withreader(const kq_tbitmap* picture, Visit visit)
{
    switch (picture->bitpixel) {
    case 8: visit(kq_tbitmapread8{picture->palette}); return true;
    case 16: visit(kq_tbitmapread565{}); return true;
    case 24: visit(kq_tbitmapread24{}); return true;
    case 32: visit(kq_tbitmapread32{}); return true;
    default: return false;
    }
}

// The row exchange (top becomes bottom) and the column exchange (left becomes right) behind the
// script functions "kq_bitmap_hflip" and "kq_bitmap_vflip"; effects like kq_bitmap_shift.
void kq_bitmap_exchangerows(kq_tbitmap* picture);
void kq_bitmap_exchangecolumns(kq_tbitmap* picture);
