#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_render3d.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "platform/gx.h"
#include "tests/driver/kq_render3d_fixture.h"
#include "tests/support/kq_gxtiles.h"

namespace {

using TextureTest = Render3dTest;

const kq_tlowdrivermaterial* uploaded(const kq_tmaterial3d& material)
{
    return static_cast<const kq_tlowdrivermaterial*>(material.handle3d);
}

// A 16-bit picture of RGB565 (or ARGB4444) words, low byte first.
kq_tbitmap* picture16(int sizex, int sizey, uint16_t (*word)(int, int))
{
    kq_tbitmap* picture = kq_bitmap_create(nullptr, sizex, sizey, 16);
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) kq_le_set16(kq_bitmap_getpicture(picture) + 2 * (y * sizex + x), word(x, y));
    return picture;
}

// Each texture class round-trips a 64 x 64 picture, drawn one texel to a pixel across the window
// in render mode 12, within its format's precision: RGB565 and compressed blocks (two colours a
// block, so none falls between) 5 and 6 bits, RGB5A3 4 bits and 3 of alpha, RGBA8 whole.
TEST_F(TextureTest, EachFormatRoundTripsAPicture)
{
    struct Case {
        const char* name;
        int bits;
        uint32_t flags;
        int textureclass;
        GXTexFmt format;
        int colourtolerance, alphatolerance;
    };
    const Case cases[] = {
        {"RGB565", 24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, KQ_LOWDRIVER_TEXTURE16, GX_TF_RGB565, 7, 0},
        {"CMPR", 24, 0, KQ_LOWDRIVER_TEXTURECOMPRESSED, GX_TF_CMPR, 7, 0},
        {"RGB5A3", 32, 0, KQ_LOWDRIVER_TEXTURE16ALPHA, GX_TF_RGB5A3, 15, 36},
        {"RGBA8", 32, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, KQ_LOWDRIVER_TEXTUREALPHA, GX_TF_RGBA8, 1, 1},
    };
    // Per 4 x 4 block a colour on its left half and another on its right half; alpha by column.
    auto argb = [](int x, int y) {
        const uint32_t bx = x / 4, by = y / 4, right = (x % 4) / 2;
        const uint32_t r = (bx * 16 + right * 128) & 0xF8, g = (by * 16) & 0xFC, b = (right ? 40 : 200) + bx;
        return uint32_t(4 * x) << 24 | r << 16 | g << 8 | (b & 0xF8);
    };
    for (const Case& c : cases) {
        kq_tmaterial3d material = newmaterial(kWindow, c.bits, c.flags, argb);
        kq_lowdriver_render3dloadmaterial(1, &material);
        const kq_tlowdrivermaterial* record = uploaded(material);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->format, c.textureclass) << c.name;
        EXPECT_EQ(record->size, kWindow) << c.name;
        EXPECT_EQ(record->gxtexobj.format, c.format) << c.name;
        EXPECT_EQ(record->gxtexobj.wraps, GX_REPEAT) << c.name;
        kq_lowdriver_screenflush3d();
        kq_lowdriver_render3dstart();
        rectangle(12, 255, 0, 0, kWindow, kWindow, 100, 255, 255, 255, &material);
        int wrong = 0;
        for (int y = 0; y < kWindow; ++y) {
            for (int x = 0; x < kWindow; ++x) {
                const uint32_t want = c.bits == 32 ? argb(x, y) : argb(x, y) | 0xFF000000u;
                const uint32_t got = pixel(x, y);
                for (int shift : {0, 8, 16, 24}) {
                    const int tolerance = shift == 24 ? c.alphatolerance : c.colourtolerance;
                    wrong += std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
        kq_lowdriver_render3dunloadmaterial(1, &material);
        EXPECT_EQ(material.handle3d, nullptr) << c.name;
    }
}

// Textures are limited to 1024 texels a side, or to "render_texturelimit" when lower; without the
// key nothing is uploaded. With the 3D engine's flag 16 each uploaded material's own picture is
// then shrunk to 8 x 8.
TEST_F(TextureTest, TextureLimitShrinksLargerTextures)
{
    struct Case {
        const char* limit; // null: no key
        int side, uploaded;
    };
    const Case cases[] = {{"256", 512, 256}, {nullptr, 64, 0}, {"1", 64, 0}, {"2048", 2048, 1024}};
    for (const Case& c : cases) {
        kq_tfield* system = kq_sys_getfield();
        kq_field_deletekey(system, kq_field_getkeyindex(system, "render_texturelimit"));
        if (c.limit) kq_field_insertkey(system, "render_texturelimit", c.limit, "");
        kq_tmaterial3d material = newmaterial(c.side, 24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, [](int, int) { return 0u; });
        kq_lowdriver_render3dloadmaterial(1, &material);
        EXPECT_EQ(uploaded(material) ? uploaded(material)->gxtexobj.width : 0, c.uploaded) << c.side;
        kq_lowdriver_render3dunloadmaterial(1, &material);
    }
    ptr_teng3d->flags = 0x10;
    kq_tmaterial3d material = newmaterial(64, 24, 0, [](int, int) { return 0u; });
    kq_lowdriver_render3dloadmaterial(1, &material);
    ASSERT_NE(uploaded(material), nullptr);
    EXPECT_EQ(uploaded(material)->size, 64);
    EXPECT_EQ(kq_bitmap_getsizex(material.bitmap), 8);
    EXPECT_EQ(kq_bitmap_getsizey(material.bitmap), 8);
}

// A list with holes and requests that cannot be served are refused without harm: a material
// without a picture keeps no handle; no list, a negative count and an unload of more materials
// than were uploaded change nothing else; every block goes back to the heap.
TEST_F(TextureTest, RequestsThatCannotBeServedAreRefusedCleanly)
{
    kq_tmaterial3d materials[3] = {newmaterial(16, 24, 0, [](int, int) { return 0xFF102030u; }), {},
                                   newmaterial(16, 24, 0, [](int, int) { return 0xFF102030u; })};
    const int before = kq_lowmem_getnbusedblock();
    kq_lowdriver_render3dloadmaterial(1, nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->material, nullptr);
    kq_lowdriver_render3dloadmaterial(-3, materials);
    EXPECT_EQ(ptr_tlowdriverglobal->material, nullptr);
    kq_lowdriver_render3dloadmaterial(3, materials);
    EXPECT_NE(materials[0].handle3d, nullptr);
    EXPECT_EQ(materials[1].handle3d, nullptr);
    EXPECT_NE(materials[2].handle3d, nullptr);
    EXPECT_EQ(ptr_tlowdriverglobal->nbbackupmaterial3d, 3);
    EXPECT_EQ(ptr_tlowdriverglobal->ptrbackupmaterial3d, materials);
    kq_lowdriver_render3dunloadmaterial(100, materials);
    EXPECT_EQ(materials[2].handle3d, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
    kq_lowdriver_render3dunloadmaterial(3, materials);

    uint8_t capture[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kq_lowdriver_render3dscreencapture(nullptr, 2, 2);
    kq_lowdriver_render3dscreencapture(capture, 0, 2);
    kq_lowdriver_render3dscreencapture(capture, 2, -1);
    EXPECT_EQ(capture[7], 8);
}

// A material without a texture binds none: its faces take their colours alone, whether a textured
// face came before it in the frame or the textures of the list before were freed by a level change
// (the graphics unit then never reads the freed buffer again, which AddressSanitizer would see).
TEST_F(TextureTest, AMaterialWithoutTextureDrawsUntextured)
{
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 8) return false;
        return true;
    };
    kq_tmaterial3d level[2] = {newmaterial(16, 24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, [](int, int) { return 0xFF2040A0u; }), {}};
    kq_lowdriver_render3dloadmaterial(2, level);
    render([&] {
        rectangle(12, 255, 0, 0, 32, kWindow, 100, 255, 255, 255, &level[0]);
        rectangle(12, 255, 32, 0, kWindow, kWindow, 100, 200, 100, 50, &level[1]);
    });
    EXPECT_TRUE(near(pixel(16, 32), 0x2040A0)) << std::hex << pixel(16, 32);
    EXPECT_TRUE(near(pixel(48, 32), 0xC86432)) << std::hex << pixel(48, 32);
    kq_lowdriver_render3dunloadmaterial(2, level);
    kq_tmaterial3d next[1] = {};
    kq_lowdriver_render3dloadmaterial(1, next);
    render([&] { rectangle(12, 255, 0, 0, kWindow, kWindow, 100, 200, 100, 50, &next[0]); });
    EXPECT_TRUE(near(pixel(16, 32), 0xC86432)) << std::hex << pixel(16, 32);
    kq_lowdriver_render3dunloadmaterial(1, next);
    // Unloaded while bound, within a frame: the material drawn again has no texture left.
    kq_lowdriver_render3dloadmaterial(2, level);
    render([&] {
        rectangle(12, 255, 0, 0, 32, kWindow, 100, 255, 255, 255, &level[0]);
        kq_lowdriver_render3dunloadmaterial(2, level);
        rectangle(12, 255, 32, 0, kWindow, kWindow, 100, 200, 100, 50, &level[0]);
    });
    EXPECT_TRUE(near(pixel(16, 32), 0x2040A0)) << std::hex << pixel(16, 32);
    EXPECT_TRUE(near(pixel(48, 32), 0xC86432)) << std::hex << pixel(48, 32);
}

// A dynamic material's texture is refilled from the top-left width x height texels of a 16-bit
// picture, sampled to the texture's side; a region larger than the picture is cut to it. With
// alpha the ARGB4444 words become RGB5A3. Other pictures and materials change nothing.
TEST_F(TextureTest, DynamicUpdateSamplesThePictureAndStaysInside)
{
    kq_tmaterial3d materials[3] = {newmaterial(8, 24, KQ_MATERIAL3D_FLAG_DYNAMIC, [](int, int) { return 0u; }),
                                   newmaterial(8, 32, KQ_MATERIAL3D_FLAG_DYNAMIC, [](int, int) { return 0u; }),
                                   newmaterial(8, 24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, [](int, int) { return 0u; })};
    kq_lowdriver_render3dloadmaterial(3, materials);
    EXPECT_EQ(kq_lowdriver_render3dgettexturesize(&materials[0]), 8);
    EXPECT_EQ(kq_lowdriver_render3dgettexturesize(&materials[2]), 0);
    kq_tbitmap* source = picture16(4, 4, [](int x, int y) { return uint16_t(0xF000 | (y << 4) | x); });
    const kq_tlowdrivermaterial* opaque = uploaded(materials[0]);
    const kq_tlowdrivermaterial* alpha = uploaded(materials[1]);
    ASSERT_EQ(opaque->format, KQ_LOWDRIVER_TEXTURE16);
    ASSERT_EQ(alpha->format, KQ_LOWDRIVER_TEXTURE16ALPHA);
    ptr_tlowdriverglobal->lastmap = &materials[0];
    kq_lowdriver_render3dupdatematerial(&materials[0], source, 100, 100);
    kq_lowdriver_render3dupdatematerial(&materials[1], source, 2, 4);
    EXPECT_EQ(ptr_tlowdriverglobal->lastmap, nullptr);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(kq_gxtexel16(opaque->buffer, x, y, 8), 0xF000 | (y / 2) << 4 | x / 2) << x << "," << y;
            EXPECT_EQ(kq_gxtexel16(alpha->buffer, x, y, 8), 0x7000 | (y / 2) << 4 | x / 4) << x << "," << y;
        }
    }
    kq_tbitmap* wide = kq_bitmap_create(nullptr, 4, 4, 24);
    const std::vector<uint8_t> texels(static_cast<const uint8_t*>(opaque->buffer),
                                      static_cast<const uint8_t*>(opaque->buffer) + 128);
    kq_lowdriver_render3dupdatematerial(&materials[0], wide, 4, 4);
    kq_lowdriver_render3dupdatematerial(&materials[0], nullptr, 4, 4);
    kq_lowdriver_render3dupdatematerial(&materials[2], source, 4, 4);
    EXPECT_TRUE(std::equal(texels.begin(), texels.end(), static_cast<const uint8_t*>(opaque->buffer)));
    EXPECT_EQ(kq_gxtexel16(uploaded(materials[2])->buffer, 0, 0, 8), 0);
    kq_bitmap_free(wide);
    kq_bitmap_free(source);
}

// A dynamic material refilled between two frames shows its new texels in the next frame's
// drawing, whichever texels the graphics unit read before.
TEST_F(TextureTest, DynamicUpdateShowsInTheNextFrame)
{
    kq_tmaterial3d material = newmaterial(8, 24, KQ_MATERIAL3D_FLAG_DYNAMIC, [](int, int) { return 0u; });
    kq_lowdriver_render3dloadmaterial(1, &material);
    struct Case {
        uint16_t (*word)(int, int);
        uint32_t rgb;
    };
    const Case cases[] = {{[](int, int) { return uint16_t{0xF800}; }, 0xFF0000},
                          {[](int, int) { return uint16_t{0x07E0}; }, 0x00FF00},
                          {[](int, int) { return uint16_t{0x001F}; }, 0x0000FF}};
    for (const Case& c : cases) {
        kq_tbitmap* source = picture16(8, 8, c.word);
        kq_lowdriver_render3dupdatematerial(&material, source, 8, 8);
        kq_bitmap_free(source);
        kq_lowdriver_screenflush3d();
        kq_lowdriver_render3dstart();
        rectangle(12, 255, 0, 0, kWindow, kWindow, 100, 255, 255, 255, &material);
        EXPECT_EQ(pixel(kWindow / 2, kWindow / 2) & 0xFFFFFF, c.rgb) << std::hex << c.rgb;
    }
}

// A material's texels are drawn, and its buffer goes, only once the graphics unit has drawn every
// primitive sent before with it (beside the processor it may still be at earlier ones).
TEST_F(TextureTest, UnloadingWaitsForTheUnitToBeDoneWithTheTexels)
{
    kq_tmaterial3d material = newmaterial(8, 24, KQ_MATERIAL3D_FLAG_NOCOMPRESSION, [](int, int) { return 0xFF0000u; });
    kq_lowdriver_render3dloadmaterial(1, &material);
    kq_lowdriver_screenflush3d();
    keepunitbusy();
    rectangle(12, 255, 0, 0, kWindow, kWindow, 100, 255, 255, 255, &material);
    kq_lowdriver_render3dunloadmaterial(1, &material);
    EXPECT_EQ(pixel(kWindow / 2, kWindow / 2) & 0xFFFFFF, 0xFF0000u);
}

// A dynamic material refilled in the middle of a frame leaves the primitives sent before with the
// texels they had, however far behind the processor the graphics unit draws them.
TEST_F(TextureTest, DynamicUpdateLeavesWhatWasSentBefore)
{
    kq_tmaterial3d material = newmaterial(8, 24, KQ_MATERIAL3D_FLAG_DYNAMIC, [](int, int) { return 0u; });
    kq_lowdriver_render3dloadmaterial(1, &material);
    kq_tbitmap* red = picture16(8, 8, [](int, int) { return uint16_t{0xF800}; });
    kq_tbitmap* green = picture16(8, 8, [](int, int) { return uint16_t{0x07E0}; });
    kq_lowdriver_render3dupdatematerial(&material, red, 8, 8);
    kq_lowdriver_screenflush3d();
    keepunitbusy();
    rectangle(12, 255, 0, 0, kWindow, kWindow, 100, 255, 255, 255, &material);
    kq_lowdriver_render3dupdatematerial(&material, green, 8, 8);
    EXPECT_EQ(pixel(kWindow / 2, kWindow / 2) & 0xFFFFFF, 0xFF0000u);
    kq_bitmap_free(green);
    kq_bitmap_free(red);
}

// The frame's top-left corner becomes a dynamic material's texture, RGB565 from then on.
TEST_F(TextureTest, ScreenToMaterialCopiesTheFrame)
{
    kq_tmaterial3d material = newmaterial(8, 32, KQ_MATERIAL3D_FLAG_DYNAMIC, [](int, int) { return 0u; });
    kq_lowdriver_render3dloadmaterial(1, &material);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) GXPokeARGB(uint16_t(x), uint16_t(y), 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16));
    kq_lowdriver_render3dscreentomaterial(&material);
    const kq_tlowdrivermaterial* record = uploaded(material);
    EXPECT_EQ(record->gxtexobj.format, GX_TF_RGB565);
    EXPECT_EQ(record->gxtexobj.width, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(kq_gxtexel16(record->buffer, x, y, 8), (x * 16) << 8 | (y * 16) >> 3) << x << "," << y;
}

// A capture samples the frame at the screen's size over the output's: 640 x 480 into 320 x 240
// takes every second pixel of every second line, as RGB565 low byte first.
TEST_F(TextureTest, ScreenCaptureReturnsTheFramesPixels)
{
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            GXPokeARGB(uint16_t(x), uint16_t(y), x % 2 || y % 2 ? 0xFFFFFFFFu : 0xFF000000u | uint32_t(x % 256) << 16 | uint32_t(y % 256));
    std::vector<uint8_t> capture(320 * 240 * 2);
    kq_lowdriver_render3dscreencapture(capture.data(), 320, 240);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            wrong += kq_le_get16(&capture[2 * (y * 320 + x)]) != (((2 * x % 256) & 0xF8) << 8 | (2 * y % 256) >> 3);
    EXPECT_EQ(wrong, 0);
}

} // namespace
