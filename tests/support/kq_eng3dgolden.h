// Fixture of the golden 3D frames: the 3D engine on the console driver's back end over the
// graphics stand-in, drawing a 64 x 64 window at the corner of the game's 1024 x 768 screen, with
// debug mode off and the profiler installed.
#pragma once

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render_soft.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"

class KqEng3dGoldenTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        startscreen();
        useengine([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 100); });
    }

    void startscreen()
    {
        usedriver(16u << 20);
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        kq_screen_setmode(1024, 768, 16, -1, "");
    }

    // The engine as `install` leaves it, for the rest of the test, drawing the 64 x 64 window.
    void useengine(void (*install)())
    {
        use(install, [] {
            if (ptr_teng3d->installed) kq_eng3d_uninstall();
            *ptr_teng3d = kq_teng3d{};
        });
        kq_eng3d_setclipping(0, 63, 0, 63, 32767);
    }

    // The engine's default texture limit, without which the driver uploads no texture.
    void usetexturelimit() { usesystemfield({{"render_texturelimit", "2048"}}); }
};

// A material of an 8 x 8 24-bit picture, kept as it is (uncompressed, unfiltered), whose texel
// (x, y) gets the colour texel(x, y, rgb) writes; the caller frees the picture.
template <typename Texel>
kq_tmaterial3d kq_eng3d_goldentexture(Texel texel)
{
    kq_tmaterial3d material{};
    material.flags = KQ_MATERIAL3D_FLAG_NOCOMPRESSION | KQ_MATERIAL3D_FLAG_NOFILTERING;
    material.successor = -1;
    material.bitmap = kq_bitmap_create(nullptr, 8, 8, 24);
    uint8_t* rgb = kq_bitmap_getpicture(material.bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x, rgb += 3) texel(x, y, rgb);
    return material;
}

// An 8 x 8 texture: a dark blue border round a white field whose top-left texel is red, so that a
// flip or a turn of the mapping shows.
inline kq_tmaterial3d kq_eng3d_framedtexture()
{
    return kq_eng3d_goldentexture([](int x, int y, uint8_t* rgb) {
        const bool border = x == 0 || y == 0 || x == 7 || y == 7, mark = x == 1 && y == 1;
        rgb[0] = border ? 20 : 255;
        rgb[1] = border ? 40 : (mark ? 0 : 255);
        rgb[2] = border ? 120 : (mark ? 0 : 255);
    });
}

// The top-left width x height pixels of the 2D screen (what the software rasterizer draws into),
// expanded to 8-bit channels.
inline KqPicture kq_screenpicture(uint32_t width, uint32_t height)
{
    KqPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    const uint16_t* screen = kq_screen_getbuffer();
    const int pitch = kq_screen_getsizex();
    uint8_t* out = picture.rgb.data();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            const kq_trenderrgb c = kq_render_expand565(screen[y * static_cast<uint32_t>(pitch) + x]);
            out[0] = static_cast<uint8_t>(c.r);
            out[1] = static_cast<uint8_t>(c.g);
            out[2] = static_cast<uint8_t>(c.b);
        }
    return picture;
}
