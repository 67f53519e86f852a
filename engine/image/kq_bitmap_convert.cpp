// Depth conversion between 8, 16, 24 and 32 bits, the 16-bit alpha forms, and pixel values.
#include <algorithm>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_internal.h"

namespace {

// Replaces the plain pixels by their conversion, pixel by pixel, into new data of the target depth.
// Nothing happens when the converted data would exceed the module's limit.
template <class Read, class Write> void convertpixels(kq_tbitmap* picture, int bitpixel, Read read, Write write)
{
    if (!kq_bitmap_fits(picture->sizex, picture->sizey, bitpixel)) return;
    const int count = kq_bitmap_pixelcount(picture);
    const uint8_t* in = picture->picture;
    uint8_t* data = kq_bitmap_newdata(count * Write::bytes);
    uint8_t* out = data;
    for (int i = 0; i < count; ++i, in += Read::bytes, out += Write::bytes) write(out, read(in));
    kq_bitmap_setplaindata(picture, data, bitpixel);
}

// Every depth converted through its own reader; the picture is unpacked first.
template <class Write> void convertfromanydepth(kq_tbitmap* picture, int bitpixel, Write write)
{
    if (!kq_bitmap_makeplain(picture)) return;
    kq_bitmap_withreader(picture, [&](auto read) { convertpixels(picture, bitpixel, read, write); });
}

// An 8-bit picture's 16-bit form is its entries' stored RGB565 copies, as they stand.
struct kq_tbitmapreadcopy {
    static constexpr int bytes = 1;
    const uint8_t* copies;
    const uint8_t* operator()(const uint8_t* p) const { return copies + *p * 2; }
};

struct kq_tbitmapwritecopy {
    static constexpr int bytes = 2;
    void operator()(uint8_t* out, const uint8_t* copy) const
    {
        out[0] = copy[0];
        out[1] = copy[1];
    }
};

// A 16-bit picture read in one of its forms, to 32 bits.
template <class Read> void convertfrom16(kq_tbitmap* picture, Read read)
{
    if (picture == nullptr || picture->bitpixel != 16 || !kq_bitmap_makeplain(picture)) return;
    convertpixels(picture, 32, read, kq_tbitmapwrite32{});
}

} // namespace

void kq_bitmap_convert(kq_tbitmap* picture, int bits)
{
    switch (bits) {
    case 8: kq_bitmap_convert8(picture); break;
    case 16: kq_bitmap_convert16(picture); break;
    case 24: kq_bitmap_convert24(picture); break;
    case 32: kq_bitmap_convert32(picture); break;
    default: break;
    }
}

void kq_bitmap_convert16(kq_tbitmap* picture)
{
    if (picture == nullptr || picture->bitpixel == 16) return;
    if (picture->bitpixel == 8) {
        if (!kq_bitmap_makeplain(picture)) return;
        convertpixels(picture, 16, kq_tbitmapreadcopy{picture->palette + KQ_BITMAP_PALETTEENTRIES}, kq_tbitmapwritecopy{});
        return;
    }
    convertfromanydepth(picture, 16, kq_tbitmapwrite565{});
}

void kq_bitmap_convert24(kq_tbitmap* picture)
{
    if (picture != nullptr && picture->bitpixel != 24) convertfromanydepth(picture, 24, kq_tbitmapwrite24{});
}

void kq_bitmap_convert32(kq_tbitmap* picture)
{
    if (picture != nullptr && picture->bitpixel != 32) convertfromanydepth(picture, 32, kq_tbitmapwrite32{});
}

void kq_bitmap_converttoargb16(kq_tbitmap* picture)
{
    if (picture != nullptr) convertfromanydepth(picture, 16, kq_tbitmapwrite4444{});
}

void kq_bitmap_convertfromargb16(kq_tbitmap* picture) { convertfrom16(picture, kq_tbitmapread4444{}); }

void kq_bitmap_converttoargb15(kq_tbitmap* picture)
{
    if (picture != nullptr) convertfromanydepth(picture, 16, kq_tbitmapwrite1555{});
}

void kq_bitmap_convertfromargb15(kq_tbitmap* picture) { convertfrom16(picture, kq_tbitmapread1555{}); }

void kq_bitmap_pixelconvertyuvtorgb(int y, int u, int v, int32_t* r, int32_t* g, int32_t* b)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    *r = std::clamp((c + 409 * e + 128) >> 8, 0, 255);
    *g = std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255);
    *b = std::clamp((c + 516 * d + 128) >> 8, 0, 255);
}
