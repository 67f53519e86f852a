// Fixture of the textured span filler tests: the software rasterizer's fixture with one material
// whose prepared texture is made in the test, and helpers that set span rows in plain texture
// coordinates and draw a filler over them.
#pragma once

#include <functional>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render_spanmap.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/render/kq_render_soft_fixture.h"

// One end of a span row: column, 1 / depth, texture coordinates in texels of a 256-texel texture
// and a 0..255 colour (for the gouraud members); the row stores them multiplied by z.
struct MapEnd {
    float x, z, u = 0, v = 0;
    float r = 0, g = 0, b = 0;
};

struct MapTexel {
    int a, r, g, b;
};

class MapRenderTest : public SoftRenderTest {
protected:
    kq_trendertexture prepared{};
    kq_tmaterial3d material{};

    void SetUp() override
    {
        SoftRenderTest::SetUp();
        use([] {},
            [this] {
                if (prepared.picture) kq_bitmap_free(prepared.picture);
            });
        material.handle3d = &prepared;
    }

    // A 256 x 256 palette texture: texel (column, row) is index(column, row), entry i is palette(i).
    void texture8(const std::function<int(int, int)>& index, const std::function<MapTexel(int)>& palette)
    {
        replace(KQ_RENDER_TEXTURE8, KQ_RENDER_TEXTURESIDE8, 8);
        for (int i = 0; i < 256; ++i) {
            const MapTexel t = palette(i);
            uint8_t* entry = prepared.picture->palette + 4 * i;
            entry[0] = static_cast<uint8_t>(t.a);
            entry[1] = static_cast<uint8_t>(t.r);
            entry[2] = static_cast<uint8_t>(t.g);
            entry[3] = static_cast<uint8_t>(t.b);
        }
        uint8_t* texel = prepared.picture->picture;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) *texel++ = static_cast<uint8_t>(index(x, y));
    }

    // A 512 x 512 texture of type 3 (RGB565) or 4 (ARGB4444): texel (column, row) is value(column, row).
    void texture16(int type, const std::function<int(int, int)>& value)
    {
        replace(type, KQ_RENDER_TEXTURESIDE16, 16);
        uint8_t* texel = prepared.picture->picture;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x, texel += 2) kq_render_writepixel(texel, value(x, y));
    }

    // One colour (and alpha) on every texel of a texture of that type.
    void uniform(int type, MapTexel t)
    {
        if (type == KQ_RENDER_TEXTURE8) return texture8([](int, int) { return 0; }, [t](int) { return t; });
        const int value = type == KQ_RENDER_TEXTURE565
                              ? kq_render_pack(t.r, t.g, t.b)
                              : ((t.a >> 4) << 12) | ((t.r >> 4) << 8) | ((t.g >> 4) << 4) | (t.b >> 4);
        texture16(type, [value](int, int) { return value; });
    }

    // A patterned texture of that type under slanted rows with depth, texture and colour slopes.
    void pattern(int type)
    {
        if (type == KQ_RENDER_TEXTURE8)
            texture8([](int x, int y) { return (x * 7 + y * 3) & 255; },
                     [](int i) { return MapTexel{i, i, 255 - i, (i * 5) & 255}; });
        else
            texture16(type, [](int x, int y) { return (x * 97 + y * 41) & 0xFFFF; });
        for (int y = 0; y < kWindow; ++y)
            maprow(y, {static_cast<float>(y / 3), 1.0f, 3.0f * y, 2.0f * y, 250, 120, 30},
                   {static_cast<float>(kWindow - y / 4), 0.3f, 40.0f + y, 90.0f - y, 20, 200, 240});
    }

    // Span row y from `left` (slot A) to `right` (slot B).
    static void maprow(int y, const MapEnd& left, const MapEnd& right)
    {
        kq_trenderspan& s = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer)[y];
        const MapEnd* end[2] = {&left, &right};
        for (int side = 0; side < 2; ++side) {
            const MapEnd& e = *end[side];
            s.x[side] = e.x;
            s.z[side] = e.z;
            s.u[side] = e.u * 65536.0f * e.z;
            s.v[side] = e.v * 65536.0f * e.z;
            s.r[side] = e.r * 65536.0f * e.z;
            s.g[side] = e.g * 65536.0f * e.z;
            s.b[side] = e.b * 65536.0f * e.z;
        }
    }

    // Draws rows first .. end - 1 with a filler, the flat light (r, g, b) and the polygon alpha.
    void draw(void (*filler)(), int first, int end, int alpha = 255, float r = 256, float g = 256, float b = 256)
    {
        kq_trenderpolygon& p = *ptr_trenderpolygon;
        p.material = &material;
        p.first.r = r;
        p.first.g = g;
        p.first.b = b;
        setrows(first, end, alpha);
        filler();
    }

    // The window and the depths of its pixels, after `paint` on the known background.
    struct Frame {
        std::vector<uint8_t> rgb;
        std::vector<uint32_t> depth;
        bool operator==(const Frame&) const = default;
    };
    static Frame frame(const std::function<void()>& paint)
    {
        fillscreen(kBackground);
        kq_render_zbufferreset();
        paint();
        Frame f{window().rgb, {}};
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x) f.depth.push_back(depth(x, y));
        return f;
    }

private:
    void replace(int type, int side, int bits)
    {
        if (prepared.picture) kq_bitmap_free(prepared.picture);
        prepared = {type, kq_bitmap_create(nullptr, side, side, bits)};
    }
};
