// Fixture of the 3D back end: a started driver on the 640 x 480 screen, the 3D engine's window
// 64 x 64 pixels at the screen's corner, far limit 32767, field of view 90 degrees, and faces sent
// as immediate polygons in camera space.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_material3d.h"
#include "platform/gx.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"

constexpr int kWindow = 64;

// A camera-space corner: x right, y down, z forward, colour 0..255, texture coordinate in texels
// of 256.
struct Corner {
    float x, y, z;
    float r, g, b;
    float u = 0, v = 0;
};

class Render3dTest : public KqModuleTest {
protected:
    // The system field holds the engine's default texture limit.
    void SetUp() override
    {
        usedriver();
        use([] {
                kq_sys_setfield(kq_field_new());
                kq_field_insertkey(kq_sys_getfield(), "render_texturelimit", "2048", "");
            },
            [] {
                kq_field_free(kq_sys_getfield());
                kq_sys_setfield(nullptr);
            });
        kq_bitmap_install();
        kq_screen::setmode(1024, 768, 16, -1, "");
        window(0, kWindow - 1, 0, kWindow - 1);
        ptr_teng3d->farlimit = 32767;
        ptr_teng3d->fov = 2048;
    }

    void TearDown() override
    {
        kq_lowdriver_render3dunloadmaterial(0, nullptr);
        for (kq_tbitmap* picture : pictures_) kq_bitmap_free(picture);
        *ptr_teng3d = kq_teng3d{};
        KqModuleTest::TearDown();
    }

    // A material over a new side x side picture of 24 or 32 bits whose pixels come from
    // argb(x, y) (A, R, G, B from the high byte down); the fixture frees the picture.
    kq_tmaterial3d newmaterial(int side, int bits, uint32_t flags, const std::function<uint32_t(int, int)>& argb)
    {
        kq_tmaterial3d material{};
        material.flags = flags;
        material.successor = -1;
        material.bitmap = kq_bitmap_create(nullptr, side, side, bits);
        pictures_.push_back(material.bitmap);
        uint8_t* pixel = kq_bitmap_getpicture(material.bitmap);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint32_t c = argb(x, y);
                if (bits == 32) *pixel++ = static_cast<uint8_t>(c >> 24);
                for (int shift : {16, 8, 0}) *pixel++ = static_cast<uint8_t>(c >> shift);
            }
        }
        return material;
    }

    // The geometry tests' setting: the profiler counting, and materials 0 (none) and 1 (a 16 x 16
    // checker of white and translucent orange squares of 4 texels) loaded.
    void usegeometrysetting(kq_tmaterial3d (&materials)[2])
    {
        use([] {
                kq_profile_install();
                kq_profile_enable();
            },
            [] { kq_profile_uninstall(); });
        materials[1] = newmaterial(16, 32, KQ_MATERIAL3D_FLAG_NOCOMPRESSION,
                                   [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0x60FF8000u : 0xFFFFFFFFu; });
        kq_lowdriver_render3dloadmaterial(2, materials);
    }

    // The frame drawn by `draw` after a fresh start.
    template <class F> static KqPicture render(F draw)
    {
        kq_lowdriver_screenflush3d();
        kq_lowdriver_render3dstart();
        draw();
        kq_lowdriver_render3dstop();
        return frame();
    }

    static void window(int xmin, int xmax, int ymin, int ymax)
    {
        ptr_teng3d->clipxmin = xmin;
        ptr_teng3d->clipxmax = xmax;
        ptr_teng3d->clipymin = ymin;
        ptr_teng3d->clipymax = ymax;
    }

    static void face(int render, int alpha, std::initializer_list<Corner> corners, kq_tmaterial3d* material = nullptr)
    {
        face(render, alpha, std::vector<Corner>(corners), material);
    }

    static void face(int render, int alpha, const std::vector<Corner>& corners, kq_tmaterial3d* material)
    {
        kq_lowdriver_render3dshader(material, alpha, render, 1);
        kq_lowdriver_render3dbegin(static_cast<int>(corners.size()));
        for (const Corner& c : corners) kq_lowdriver_render3dvertex(c.x, c.y, c.z, c.r, c.g, c.b, c.u, c.v);
        kq_lowdriver_render3dend();
    }

    // Camera-space x and y of window pixel (sx, sy) at depth z (fov 90 degrees, the square
    // window's pixels square).
    static float cx(float sx, float z) { return (sx - 32.0f) / 32.0f * z; }
    static float cy(float sy, float z) { return (sy - 32.0f) / 32.0f * z; }

    // A window rectangle at depth z in one colour, the material's texture mapped once across it.
    static void rectangle(int render, int alpha, float x0, float y0, float x1, float y1, float z, float r, float g,
                          float b, kq_tmaterial3d* material = nullptr)
    {
        face(render, alpha,
             {{cx(x0, z), cy(y0, z), z, r, g, b, 0, 0}, {cx(x1, z), cy(y0, z), z, r, g, b, 256, 0},
              {cx(x1, z), cy(y1, z), z, r, g, b, 256, 256}, {cx(x0, z), cy(y1, z), z, r, g, b, 0, 256}},
             material);
    }

    // Work that keeps a graphics unit beside the processor at it long after it is sent, and leaves
    // the frame as it was: the whole 640 x 480 screen added black to, a hundred times over. The
    // fixture's window, and the back end's frame start, are back afterwards.
    static void keepunitbusy()
    {
        window(0, 639, 0, 479);
        kq_lowdriver_render3dstart();
        for (int i = 0; i < 100; ++i) rectangle(4, 255, -400, -400, 400, 400, 50, 0, 0, 0);
        window(0, kWindow - 1, 0, kWindow - 1);
        kq_lowdriver_render3dstart();
    }

    static uint32_t pixel(int x, int y)
    {
        uint32_t argb = 0;
        GXPeekARGB(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &argb);
        return argb;
    }

    static KqPicture frame() { return kq_efbpicture(0, 0, kWindow, kWindow); }

private:
    std::vector<kq_tbitmap*> pictures_;
};
