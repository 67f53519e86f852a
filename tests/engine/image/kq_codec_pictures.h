// Test pictures of the lossy codecs (a gradient, noise, flat areas, an alpha edge) and the peak
// signal-to-noise ratio of a decoded picture against its source.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"

enum class KqPictureKind { gradient, noise, flat, alphaedge };

inline const char* kq_picturekindname(KqPictureKind kind)
{
    static const char* const names[] = {"gradient", "noise", "flat", "alpha edge"};
    return names[static_cast<int>(kind)];
}

// A, R, G, B of pixel (x, y) of a test picture of that kind.
inline void kq_testpixel(KqPictureKind kind, int x, int y, int sizex, int sizey, uint8_t* argb)
{
    switch (kind) {
    case KqPictureKind::gradient:
        argb[0] = 255;
        argb[1] = static_cast<uint8_t>(x * 255 / std::max(sizex - 1, 1));
        argb[2] = static_cast<uint8_t>(y * 255 / std::max(sizey - 1, 1));
        argb[3] = static_cast<uint8_t>(255 - (x + y) * 255 / std::max(sizex + sizey - 2, 1));
        break;
    case KqPictureKind::noise: {
        uint32_t seed = static_cast<uint32_t>(y * sizex + x) * 2654435761u + 12345u;
        seed ^= seed >> 13;
        seed *= 1274126177u;
        argb[0] = 255;
        argb[1] = static_cast<uint8_t>(seed >> 8);
        argb[2] = static_cast<uint8_t>(seed >> 16);
        argb[3] = static_cast<uint8_t>(seed >> 24);
        break;
    }
    case KqPictureKind::flat: {
        // Four areas of one colour each, their borders off the block grids.
        static const uint8_t colours[4][3] = {{200, 30, 40}, {20, 180, 60}, {250, 250, 250}, {10, 20, 160}};
        const uint8_t* c = colours[(x * 5 / 2 >= sizex) + 2 * (y * 5 / 3 >= sizey)];
        argb[0] = 255;
        std::memcpy(argb + 1, c, 3);
        break;
    }
    case KqPictureKind::alphaedge:
        // Opaque on the left, clear on the right of a slanted edge, over a gradient.
        argb[0] = x < sizex / 2 + y / 3 ? 255 : 0;
        argb[1] = static_cast<uint8_t>(x * 255 / std::max(sizex - 1, 1));
        argb[2] = 128;
        argb[3] = static_cast<uint8_t>(y * 255 / std::max(sizey - 1, 1));
        break;
    }
}

// A 24-bit picture, or a 32-bit one for the alpha edge.
inline kq_tbitmap* kq_testpicture(KqPictureKind kind, int sizex, int sizey)
{
    kq_tbitmap* picture = kq_bitmap_create("test", sizex, sizey, kind == KqPictureKind::alphaedge ? 32 : 24);
    const int bytes = picture->bitpixel / 8;
    for (int y = 0; y < sizey; ++y) {
        for (int x = 0; x < sizex; ++x) {
            uint8_t argb[4];
            kq_testpixel(kind, x, y, sizex, sizey, argb);
            std::memcpy(picture->picture + (y * sizex + x) * bytes, argb + 4 - bytes, static_cast<size_t>(bytes));
        }
    }
    return picture;
}

// The same pixels as a 16-bit frame (RGB565 low byte first).
inline std::vector<uint16_t> kq_testframe(KqPictureKind kind, int sizex, int sizey)
{
    std::vector<uint16_t> frame(static_cast<size_t>(sizex) * sizey);
    for (int y = 0; y < sizey; ++y) {
        for (int x = 0; x < sizex; ++x) {
            uint8_t argb[4] = {};
            kq_testpixel(kind, x, y, sizex, sizey, argb);
            frame[static_cast<size_t>(y) * sizex + x] = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(argb[1], argb[2], argb[3]));
        }
    }
    return frame;
}

inline double kq_psnrof(double squares, double count)
{
    return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / squares);
}

// Over R, G and B (and A when asked) of every pixel, both read with kq_bitmap_getpixel.
inline double kq_psnr(kq_tbitmap* source, kq_tbitmap* decoded, bool alpha = false)
{
    double squares = 0;
    for (int y = 0; y < source->sizey; ++y) {
        for (int x = 0; x < source->sizex; ++x) {
            int32_t s[4], d[4];
            kq_bitmap_getpixel(source, x, y, &s[0], &s[1], &s[2], &s[3]);
            kq_bitmap_getpixel(decoded, x, y, &d[0], &d[1], &d[2], &d[3]);
            for (int c = alpha ? 0 : 1; c < 4; ++c) squares += (s[c] - d[c]) * (s[c] - d[c]);
        }
    }
    return kq_psnrof(squares, double(source->sizex) * source->sizey * (alpha ? 4 : 3));
}

// Over the 8-bit channels of two 16-bit frames, widened by shifting.
inline double kq_framepsnr(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int sizex, int sizey)
{
    double squares = 0;
    int count = 0;
    for (int y = 0; y < sizey; ++y) {
        for (int x = 0; x < sizex; ++x, count += 3) {
            const int p = a[static_cast<size_t>(y) * sizex + x], q = b[static_cast<size_t>(y) * sizex + x];
            for (int shift : {8, 3, -3}) {
                const int mask = shift == 3 ? 0xFC : 0xF8;
                const int u = (shift >= 0 ? p >> shift : p << -shift) & mask;
                const int v = (shift >= 0 ? q >> shift : q << -shift) & mask;
                squares += (u - v) * (u - v);
            }
        }
    }
    return kq_psnrof(squares, count);
}
