// 16-bit (RGB565) pixel buffers: conversions through caller tables, 2x upscales, nearest-neighbour
// scaling and byte swapping. Counts, widths and heights of 0 or less write nothing; buffers are
// row-major without gaps between rows and must hold the sizes each function states.
#pragma once

#include <cstdint>

struct kq_tgel;

// The average of two RGB565 pixels: each channel drops its lowest bit, so no carry crosses into
// the next channel.
inline uint16_t kq_dsp_average16(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(((a & 0xF7DF) + (b & 0xF7DF)) >> 1);
}

inline uint16_t kq_dsp_swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) + ((v << 8) & 0xFF00)); }

// Destination pixels of 4 bytes: the first three take bits 0-7, 8-15 and 16-23 of table[source
// pixel]; the fourth byte is left as it was.
void kq_dsp_flush16to24(const uint16_t* source, uint8_t* destination, const uint32_t* table, int pixels);
// Packed 24-bit output at double width: each source pixel writes its converted value twice, as
// two 3-byte groups, 6 bytes per source pixel.
void kq_dsp_flushdouble16to24(const uint16_t* source, uint8_t* destination, const uint32_t* table, int pixels);
// 2x upscale with averaging into 2·width x 2·height pixels.
void kq_dsp_boxdouble16(const uint16_t* source, uint16_t* destination, int width, int height);
// Nearest-neighbour scale; the sample position is truncated. Source sizes stay below 32768.
void kq_dsp_boxzoom16(const uint16_t* source, int sourcewidth, int sourceheight, uint16_t* destination,
                      int destinationwidth, int destinationheight);
// Byte swaps n / 2 16-bit values (n counts bytes; a last odd byte is ignored).
void kq_dsp_invert16(const void* source, void* destination, int n);
// 2x upscale by pixel repetition, each pixel byte swapped.
void kq_dsp_boxdoubleinvert16(const uint16_t* source, uint16_t* destination, int width, int height);
// kq_dsp_boxzoom16 with every pixel byte swapped.
void kq_dsp_boxzoominvert16(const uint16_t* source, int sourcewidth, int sourceheight, uint16_t* destination,
                            int destinationwidth, int destinationheight);

// Registers the pixel-buffer script functions (called by kq_dsp_ginstall).
void kq_dsp_pixel16ginstall(kq_tgel* gel);
