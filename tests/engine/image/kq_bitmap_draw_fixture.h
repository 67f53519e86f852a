// Helpers of the drawing tests: pictures whose pixels lie between guard bytes, hit maps of lines,
// and the stored bytes a colour takes at each depth.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_bitmap_fixture.h"

using KqArgb = std::array<int, 4>;
using KqInk = std::array<int, 2>; // x, y
using KqInks = std::vector<KqInk>;

// A plain picture record over test-owned pixels framed by guard bytes, so that a write past any
// edge shows. Never handed to kq_bitmap_free.
class KqGuardedPicture {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    KqGuardedPicture(int sizex, int sizey, int bits, uint8_t fill = 0)
        : bytes_(static_cast<size_t>(sizex) * sizey * bits / 8 + 2 * kGuard, kGuardByte),
          palette_(KQ_BITMAP_PALETTESIZE, 0)
    {
        record_.sizex = sizex;
        record_.sizey = sizey;
        record_.bitpixel = bits;
        record_.size = static_cast<int32_t>(bytes_.size() - 2 * kGuard);
        record_.palette = palette_.data();
        record_.picture = bytes_.data() + kGuard;
        std::memset(record_.picture, fill, static_cast<size_t>(record_.size));
    }

    kq_tbitmap* get() { return &record_; }
    std::vector<uint8_t> pixels() const { return {record_.picture, record_.picture + record_.size}; }
    bool guardsintact() const
    {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> palette_;
    kq_tbitmap record_{};
};

class KqBitmapDrawTest : public KqBitmapTest {
public:
    // The bytes a picture of that depth stores for a colour: 8 bits the index `index`, 16 bits
    // RGB565 low byte first.
    static std::vector<uint8_t> storedas(int bits, const KqArgb& c, int index = 0)
    {
        const int rgb565 = (c[1] & 0xF8) << 8 | (c[2] & 0xFC) << 3 | c[3] >> 3;
        switch (bits) {
        case 8: return {static_cast<uint8_t>(index)};
        case 16: return {static_cast<uint8_t>(rgb565), static_cast<uint8_t>(rgb565 >> 8)};
        case 24: return {static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3])};
        default:
            return {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                    static_cast<uint8_t>(c[3])};
        }
    }

    // A 32-bit picture whose pixels are the given A, R, G, B colours, rows from the top.
    static kq_tbitmap* picture32(int sizex, int sizey, const std::vector<KqArgb>& colours)
    {
        std::vector<uint8_t> bytes;
        for (const KqArgb& c : colours)
            for (int v : c) bytes.push_back(static_cast<uint8_t>(v));
        return picturewith(sizex, sizey, 32, bytes);
    }

    // Red channel of every pixel of a 32-bit picture, rows from the top: after drawing with
    // `flatadd` red 1 onto a cleared picture, how often each pixel was hit.
    static std::vector<int> hits(kq_tbitmap* picture)
    {
        std::vector<int> counts;
        for (int i = 0; i < picture->sizex * picture->sizey; ++i) counts.push_back(picture->picture[4 * i + 1]);
        return counts;
    }

    // A hit map of a sizex by sizey picture with the listed pixels hit, {x, y, count} each.
    static std::vector<int> hitmap(int sizex, int sizey, const std::vector<std::array<int, 3>>& hit)
    {
        std::vector<int> counts(static_cast<size_t>(sizex) * sizey, 0);
        for (const auto& h : hit) counts[static_cast<size_t>(h[1]) * sizex + h[0]] = h[2];
        return counts;
    }

    // Paints one pixel of a 32-bit picture white and opaque.
    static void inkpixel(kq_tbitmap* picture, int x, int y)
    {
        for (int i = 0; i < 4; ++i) picture->picture[4 * (y * picture->sizex + x) + i] = 255;
    }

    // The pixels of a 32-bit picture whose red channel is not 0, row by row.
    static KqInks inks(const kq_tbitmap* picture)
    {
        KqInks found;
        for (int y = 0; y < picture->sizey; ++y)
            for (int x = 0; x < picture->sizex; ++x)
                if (picture->picture[4 * (y * picture->sizex + x) + 1] != 0) found.push_back({x, y});
        return found;
    }
};
