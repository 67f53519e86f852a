// Fixture of the picture tests: the driver with an engine heap and the file layer (every block
// given back at the end), the picture module installed, and pictures made from literal bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_file_fixture.h"

class KqBitmapTest : public KqFileTest {
protected:
    // The quantization level a test sets goes back to none, the module's first.
    void SetUp() override
    {
        KqFileTest::SetUp();
        use(kq_bitmap_install, [] { kq_bitmap_setquantization(0); });
    }

    // A plain picture whose stored pixels are the given bytes, rows from the top.
    static kq_tbitmap* picturewith(int sizex, int sizey, int bits, const std::vector<uint8_t>& bytes)
    {
        kq_tbitmap* picture = kq_bitmap_create("test", sizex, sizey, bits);
        EXPECT_EQ(static_cast<size_t>(picture->size), bytes.size());
        std::memcpy(picture->picture, bytes.data(), std::min(bytes.size(), static_cast<size_t>(picture->size)));
        return picture;
    }

    static std::vector<uint8_t> bytesof(const kq_tbitmap* picture)
    {
        return std::vector<uint8_t>(picture->picture, picture->picture + picture->size);
    }

    // Pixel bytes of a noisy and a flat half, so that packers have work and gain.
    static std::vector<uint8_t> mixedbytes(size_t n)
    {
        std::vector<uint8_t> bytes(n);
        uint32_t seed = 12345;
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = i < n / 2 ? static_cast<uint8_t>(seed >> 16) : 7;
        }
        return bytes;
    }

    static std::vector<int32_t> argbat(kq_tbitmap* picture, int x, int y)
    {
        int32_t a = -1, r = -1, g = -1, b = -1;
        kq_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
        return {a, r, g, b};
    }

    static std::vector<int32_t> entryof(kq_tbitmap* picture, int n)
    {
        int32_t a = -1, r = -1, g = -1, b = -1;
        kq_bitmap_getpalette(picture, n, &a, &r, &g, &b);
        return {a, r, g, b};
    }
};
