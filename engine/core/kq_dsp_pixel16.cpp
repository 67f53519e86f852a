// 16-bit pixel-buffer conversions. The pixel loops are unrolled by eight; the compiler turns them
// into vector code where the target has it.
#include "engine/core/kq_dsp_pixel16.h"

#include <cstring>

#include "engine/core/kq_dsp.h"
#include "engine/kernel/kq_driver.h"

namespace {

void storelow24(uint8_t* destination, uint32_t v)
{
    destination[0] = static_cast<uint8_t>(v & 0xFF);
    destination[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    destination[2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}

// The last output row repeats the one above: the platform may take the move over.
void copylastrow(uint16_t* destination, int width, int height)
{
    const int rowbytes = 4 * width;
    const uint16_t* above = destination + static_cast<size_t>(2 * height - 2) * (2 * width);
    uint16_t* last = destination + static_cast<size_t>(2 * height - 1) * (2 * width);
    if (!kq_driver_dspmove(above, last, rowbytes)) kq_dsp_move32(above, last, rowbytes);
}

template <bool Swap> uint16_t pick(uint16_t v)
{
    if constexpr (Swap)
        return kq_dsp_swap16(v);
    else
        return v;
}

// Fixed-point 16.16 steps, one division per axis; positions are truncated. A destination row that
// samples the same source row as the one above is a copy of it.
template <bool Swap>
void boxzoom(const uint16_t* source, int sourcewidth, int sourceheight, uint16_t* destination,
             int destinationwidth, int destinationheight)
{
    if (sourcewidth <= 0 || sourceheight <= 0 || destinationwidth <= 0 || destinationheight <= 0) return;
    const int stepx = (sourcewidth << 16) / destinationwidth;
    const int stepy = (sourceheight << 16) / destinationheight;
    const size_t rowbytes = static_cast<size_t>(destinationwidth) * sizeof(uint16_t);
    int fy = 0;
    int previousrow = -1;
    for (int y = 0; y < destinationheight; ++y, fy += stepy, destination += destinationwidth) {
        const int sourcerow = fy >> 16;
        if (sourcerow == previousrow) {
            std::memcpy(destination, destination - destinationwidth, rowbytes);
            continue;
        }
        previousrow = sourcerow;
        const uint16_t* row = source + static_cast<size_t>(sourcerow) * sourcewidth;
        int fx = 0;
#pragma GCC unroll 8
        for (int x = 0; x < destinationwidth; ++x, fx += stepx) destination[x] = pick<Swap>(row[fx >> 16]);
    }
}

}  // namespace

void kq_dsp_flush16to24(const uint16_t* source, uint8_t* destination, const uint32_t* table, int pixels)
{
#pragma GCC unroll 8
    for (int i = 0; i < pixels; ++i) storelow24(destination + 4 * i, table[source[i]]);
}

void kq_dsp_flushdouble16to24(const uint16_t* source, uint8_t* destination, const uint32_t* table, int pixels)
{
#pragma GCC unroll 8
    for (int i = 0; i < pixels; ++i) {
        const uint32_t v = table[source[i]];
        storelow24(destination + 6 * i, v);
        storelow24(destination + 6 * i + 3, v);
    }
}

void kq_dsp_boxdouble16(const uint16_t* source, uint16_t* destination, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const int outwidth = 2 * width;
    for (int y = 0; y < height; ++y) {
        const uint16_t* s = source + static_cast<size_t>(y) * width;
        uint16_t* d = destination + static_cast<size_t>(2 * y) * outwidth;
#pragma GCC unroll 8
        for (int x = 0; x < width - 1; ++x) {
            d[2 * x] = s[x];
            d[2 * x + 1] = kq_dsp_average16(s[x + 1], s[x]);
        }
        d[outwidth - 2] = d[outwidth - 1] = s[width - 1];
    }
    // Each odd row blends the pixel above with the pixel below and one to the right.
    for (int y = 0; y < height - 1; ++y) {
        const uint16_t* above = destination + static_cast<size_t>(2 * y) * outwidth;
        const uint16_t* below = above + 2 * outwidth;
        uint16_t* d = destination + static_cast<size_t>(2 * y + 1) * outwidth;
#pragma GCC unroll 8
        for (int i = 0; i < outwidth - 1; ++i) d[i] = kq_dsp_average16(above[i], below[i + 1]);
        d[outwidth - 1] = kq_dsp_average16(above[outwidth - 1], below[outwidth - 1]);
    }
    copylastrow(destination, width, height);
}

void kq_dsp_boxzoom16(const uint16_t* source, int sourcewidth, int sourceheight, uint16_t* destination,
                      int destinationwidth, int destinationheight)
{
    boxzoom<false>(source, sourcewidth, sourceheight, destination, destinationwidth, destinationheight);
}

void kq_dsp_invert16(const void* source, void* destination, int n)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    const int count = n / 2;
#pragma GCC unroll 8
    for (int i = 0; i < count; ++i) {
        const uint8_t first = s[2 * i];
        d[2 * i] = s[2 * i + 1];
        d[2 * i + 1] = first;
    }
}

void kq_dsp_boxdoubleinvert16(const uint16_t* source, uint16_t* destination, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    const int outwidth = 2 * width;
    for (int y = 0; y < height; ++y) {
        const uint16_t* s = source + static_cast<size_t>(y) * width;
        uint16_t* d = destination + static_cast<size_t>(2 * y) * outwidth;
#pragma GCC unroll 8
        for (int x = 0; x < width; ++x) d[2 * x] = d[2 * x + 1] = kq_dsp_swap16(s[x]);
        if (y < height - 1) std::memcpy(d + outwidth, d, static_cast<size_t>(outwidth) * sizeof(uint16_t));
    }
    copylastrow(destination, width, height);
}

void kq_dsp_boxzoominvert16(const uint16_t* source, int sourcewidth, int sourceheight, uint16_t* destination,
                            int destinationwidth, int destinationheight)
{
    boxzoom<true>(source, sourcewidth, sourceheight, destination, destinationwidth, destinationheight);
}
