// Fixture of the software rasterizer tests: the 3D engine installed without hardware rendering on a
// 640 x 480 screen, a 16 x 16 clip window at (0, 0), the z-buffer reset and the screen filled with
// one background pixel; helpers that draw a polygon through the back end, set span rows directly
// and read the window back.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_png.h"

constexpr int kWindow = 16;
// Background (96, 64, 160): every channel survives the RGB565 round trip.
constexpr uint16_t kBackground = (12 << 11) | (16 << 5) | 20;

// A corner as the back end receives it; colour and texture coordinates default to 0.
struct SoftCorner {
    float x, y, z;
    float r = 0, g = 0, b = 0, u = 0, v = 0;
};

class SoftRenderTest : public Eng3dTest {
protected:
    void SetUp() override
    {
        Eng3dTest::SetUp();
        install(0, 100);
        kq_eng3d_setclipping(0, kWindow - 1, 0, kWindow - 1, 1000);
        use([] {}, [] { *ptr_trenderpolygon = kq_trenderpolygon{}; kq_render_eng3dflag = 0; });
        fillscreen(kBackground);
        kq_render_zbufferreset();
    }

    static void fillscreen(uint16_t pixel)
    {
        uint16_t* screen = kq_screen_getbuffer();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) screen[i] = pixel;
    }

    static uint16_t pixel(int x, int y) { return kq_screen_getbuffer()[y * kScreenWidth + x]; }
    static uint32_t depth(int x, int y) { return kq_render_zbuffer[y * kScreenWidth + x]; }

    // A polygon through the back end's slots, as the 3D core sends it.
    static void polygon(int mode, int alpha, std::initializer_list<SoftCorner> corners,
                        kq_tmaterial3d* material = nullptr)
    {
        kq_teng3dbackend& b = ptr_teng3d->backend;
        b.shader(material, alpha, mode, 1);
        b.begin(static_cast<int>(corners.size()));
        for (const SoftCorner& c : corners) b.vertex(c.x, c.y, c.z, c.r, c.g, c.b, c.u, c.v);
        b.end(ptr_teng3d);
    }

    // Span row y from column xl (slot A) to xr (slot B) at z, in colour (r, g, b) at both ends:
    // flat through the first corner, gouraud through the slots (16.16 times z).
    static void setrow(int y, float xl, float xr, float z, int r, int g, int b)
    {
        kq_trenderspan& s = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer)[y];
        s.x[0] = xl;
        s.x[1] = xr;
        const float colour[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
        float* slot[3] = {s.r, s.g, s.b};
        for (int side = 0; side < 2; ++side) {
            s.z[side] = z;
            for (int c = 0; c < 3; ++c) slot[c][side] = colour[c] * 65536.0f * z;
        }
        kq_trenderpolygon& p = *ptr_trenderpolygon;
        p.first.r = colour[0];
        p.first.g = colour[1];
        p.first.b = colour[2];
    }

    static void setrows(int first, int end, int alpha)
    {
        ptr_trenderpolygon->firstrow = first;
        ptr_trenderpolygon->endrow = end;
        ptr_trenderpolygon->alpha = alpha;
    }

    // The window's pixels expanded to 8-bit channels.
    static KqPicture window() { return kq_screenpicture(kWindow, kWindow); }
};
