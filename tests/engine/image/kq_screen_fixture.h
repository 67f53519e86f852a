// Fixture of the screen drawing tests: a screen of the test's size whose buffer the driver
// allocates on the engine heap (so that a write past it is caught there), pictures made as the
// picture tests make them, and screen pixels read and written as stored.
#pragma once

#include <array>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_screen.h"
#include "tests/engine/image/kq_bitmap_draw_fixture.h"

using KqRgb = std::array<int32_t, 3>;

class KqScreenTest : public KqBitmapDrawTest {
protected:
    // A mode of that size, set; its buffer is given back before the heap's blocks are counted.
    void usescreen(int sizex, int sizey)
    {
        use(
            [=] {
                kq_screen_insertmode(sizex, sizey, 16, 0, nullptr, nullptr, "test");
                kq_screen_setmode(sizex, sizey, 16, -1, "test");
            },
            [] {
                kq_mem_deallocdebug(kq_screen_getbuffer(), __FILE__, __LINE__);
                kq_screen_setbuffer(nullptr);
            });
        ASSERT_NE(kq_screen_getbuffer(), nullptr);
        ASSERT_EQ(kq_screen_getsizex(), sizex);
    }

    static uint8_t* bytesat(int x, int y)
    {
        return reinterpret_cast<uint8_t*>(kq_screen_getbuffer()) + 2 * (y * kq_screen_getsizex() + x);
    }
    // The stored RGB565 value of a pixel.
    static uint16_t pixel(int x, int y) { return kq_le_get16(bytesat(x, y)); }
    static void setpixel(int x, int y, uint16_t value) { kq_le_set16(bytesat(x, y), value); }
    static void fill(uint16_t value)
    {
        for (int y = 0; y < kq_screen_getsizey(); ++y)
            for (int x = 0; x < kq_screen_getsizex(); ++x) setpixel(x, y, value);
    }
    static std::vector<uint16_t> pixels()
    {
        std::vector<uint16_t> all;
        for (int y = 0; y < kq_screen_getsizey(); ++y)
            for (int x = 0; x < kq_screen_getsizex(); ++x) all.push_back(pixel(x, y));
        return all;
    }

    static KqRgb colourat(int x, int y)
    {
        KqRgb c{-1, -1, -1};
        kq_screen_getpixel(x, y, &c[0], &c[1], &c[2]);
        return c;
    }

    static uint16_t rgb565(int r, int g, int b) { return static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(r, g, b)); }
};
