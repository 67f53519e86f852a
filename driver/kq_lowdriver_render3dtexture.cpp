// Textures: a material list uploaded as texture objects in the graphics unit's tiled formats,
// dynamic materials refilled from a 16-bit picture or from the frame, and the frame captured into
// a 16-bit picture.
#include <algorithm>
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_render3d.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/scene/kq_material3d.h"
#include "platform/os.h"

namespace {

constexpr char LOWDRIVER_SOURCE[] = "kq_lowdriver_render3dtexture";
constexpr int LOWDRIVER_TEXTUREALIGN = 32;
constexpr int LOWDRIVER_MAXTEXTURE = 1024;
constexpr int LOWDRIVER_PROGRESSSTEPS = 10;
// The 3D engine's flag that has each uploaded material's own picture shrunk to 8 x 8.
constexpr int LOWDRIVER_ENG3DSHRINKPICTURE = 0x10;
constexpr int LOWDRIVER_SHRUNKPICTURE = 8;

// The texture side limit: 1024, or the engine option when it is lower (0 without the option).
int lowdriver_texturelimit()
{
    return std::min(LOWDRIVER_MAXTEXTURE, kq_field_getnamedkeyint(kq_sys_getfield(), "render_texturelimit", -1));
}

// ---- Texture classes ------------------------------------------------------------------------

int lowdriver_textureclass(const kq_tmaterial3d* material, bool alpha)
{
    const bool compressed = kq_material3d_getcompression(material) != 0;
    if (alpha) return compressed || kq_material3d_isdynamic(material) ? KQ_LOWDRIVER_TEXTURE16ALPHA : KQ_LOWDRIVER_TEXTUREALPHA;
    return compressed ? KQ_LOWDRIVER_TEXTURECOMPRESSED : KQ_LOWDRIVER_TEXTURE16;
}

// The texture cache's type a class asks for, the graphics unit's format it makes, and the
// picture's depth.
struct lowdrivertextureform {
    int cachetype;
    GXTexFmt format;
    int bitpixel;
};

lowdrivertextureform lowdriver_textureform(int textureclass)
{
    switch (textureclass) {
    case KQ_LOWDRIVER_TEXTURECOMPRESSED: return {KQ_MATERIAL3D_TEXTUREKQTC, GX_TF_CMPR, 8};
    case KQ_LOWDRIVER_TEXTURE16ALPHA: return {KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444, GX_TF_RGB5A3, 16};
    case KQ_LOWDRIVER_TEXTUREALPHA: return {KQ_MATERIAL3D_TEXTURE32, GX_TF_RGBA8, 32};
    default: return {KQ_MATERIAL3D_TEXTURESWAPPEDRGB565, GX_TF_RGB565, 16};
    }
}

// ---- Conversions into tiles -----------------------------------------------------------------

// Byte offset of texel (x, y) in a texture of 4 x 4 tiles, `s` texels a side, `texel` bytes a
// texel in the tile's first half (RGBA8 keeps its second half 32 bytes further).
size_t lowdriver_tileoffset(int x, int y, int s, int tilebytes, int texel)
{
    const int tilesx = (s + 3) / 4;
    return (size_t(y / 4) * tilesx + x / 4) * tilebytes + size_t((y % 4) * 4 + x % 4) * texel;
}

size_t lowdriver_texel16(int x, int y, int s) { return lowdriver_tileoffset(x, y, s, 32, 2); }

// An ARGB4444 value as RGB5A3 with the 3-bit alpha.
uint16_t lowdriver_rgb5a3(uint16_t argb4444) { return static_cast<uint16_t>(((argb4444 & 0xE000) >> 1) | (argb4444 & 0x0FFF)); }

// Type 10 holds RGB565 texels high byte first, as the unit reads them.
void lowdriver_fromrgb565(const uint8_t* picture, int s, uint8_t* texture)
{
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) std::memcpy(texture + lowdriver_texel16(x, y, s), picture + 2 * (size_t(y) * s + x), 2);
}

// Type 11 holds ARGB4444 texels high byte first.
void lowdriver_fromargb4444(const uint8_t* picture, int s, uint8_t* texture)
{
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            kq_be_set16(texture + lowdriver_texel16(x, y, s), lowdriver_rgb5a3(kq_be_get16(picture + 2 * (size_t(y) * s + x))));
}

// Type 7 holds A, R, G, B bytes: each tile's (A, R) pairs, then its (G, B) pairs.
void lowdriver_fromargb32(const uint8_t* picture, int s, uint8_t* texture)
{
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const uint8_t* argb = picture + 4 * (size_t(y) * s + x);
            uint8_t* at = texture + lowdriver_tileoffset(x, y, s, 64, 2);
            std::memcpy(at, argb, 2);
            std::memcpy(at + 32, argb + 2, 2);
        }
    }
}

// Type 1 holds 8-byte blocks in rows, colours low byte first and the leftmost texel in the low
// bits: the unit wants the colours high byte first, the leftmost texel in the high bits, and four
// blocks to an 8 x 8 tile.
void lowdriver_fromkqtc(const uint8_t* picture, int s, uint8_t* texture)
{
    const int blocks = (s + 3) / 4, tilesx = (blocks + 1) / 2;
    for (int by = 0; by < blocks; ++by) {
        for (int bx = 0; bx < blocks; ++bx) {
            const uint8_t* in = picture + 8 * (size_t(by) * blocks + bx);
            uint8_t* out = texture + 32 * (size_t(by / 2) * tilesx + bx / 2) + 8 * ((by % 2) * 2 + bx % 2);
            kq_be_set16(out, kq_le_get16(in));
            kq_be_set16(out + 2, kq_le_get16(in + 2));
            for (int row = 0; row < 4; ++row) {
                const uint8_t b = in[4 + row];
                out[4 + row] = static_cast<uint8_t>((b >> 6) | ((b >> 2) & 0x0C) | ((b << 2) & 0x30) | ((b << 6) & 0xC0));
            }
        }
    }
}

// Whether the cache's picture is the texture of that form and side (kqtc blocks: one row long
// enough for every block).
bool lowdriver_pictureholds(kq_tbitmap* picture, const lowdrivertextureform& form, int s)
{
    if (!picture || kq_bitmap_getbitpixel(picture) != form.bitpixel) return false;
    if (form.format != GX_TF_CMPR) return kq_bitmap_getsizex(picture) == s && kq_bitmap_getsizey(picture) == s;
    const int64_t blocks = (s + 3) / 4;
    return kq_bitmap_getsizey(picture) == 1 && kq_bitmap_getsizex(picture) >= blocks * blocks * 8;
}

void lowdriver_convert(const uint8_t* picture, GXTexFmt format, int s, uint8_t* texture)
{
    switch (format) {
    case GX_TF_CMPR: lowdriver_fromkqtc(picture, s, texture); break;
    case GX_TF_RGB5A3: lowdriver_fromargb4444(picture, s, texture); break;
    case GX_TF_RGBA8: lowdriver_fromargb32(picture, s, texture); break;
    default: lowdriver_fromrgb565(picture, s, texture); break;
    }
}

// ---- Upload ---------------------------------------------------------------------------------

// The material's texture from the texture cache into its record; false when the cache has no
// picture of that form and side.
bool lowdriver_uploadtexture(kq_tmaterial3d* material, kq_tlowdrivermaterial& record)
{
    const lowdrivertextureform form = lowdriver_textureform(record.format);
    const int s = record.size;
    kq_tbitmap* picture = kq_material3d_getcachedtexture(material, form.cachetype, s);
    kq_bitmap_crunch(picture, 0);
    const bool holds = lowdriver_pictureholds(picture, form, s);
    if (holds) {
        const uint32_t bytes = GXGetTexBufferSize(uint16_t(s), uint16_t(s), form.format, false, 0);
        record.buffer = kq_lowmem::allocalign(bytes, LOWDRIVER_TEXTUREALIGN);
        std::memset(record.buffer, 0, bytes);
        lowdriver_convert(kq_bitmap_getpicture(picture), form.format, s, static_cast<uint8_t*>(record.buffer));
        DCFlushRange(record.buffer, bytes);
        record.gxtexobj = GXTexObj{};
        GXInitTexObj(&record.gxtexobj, record.buffer, uint16_t(s), uint16_t(s), form.format, GX_REPEAT, GX_REPEAT, false);
    }
    kq_bitmap_free(picture);
    return holds;
}

void lowdriver_uploadmaterial(kq_tmaterial3d* material, kq_tlowdrivermaterial& record, int limit)
{
    int alpha = 0, side = 0;
    kq_material3d_getcachedtextureinfo(material, &alpha, &side);
    record.format = lowdriver_textureclass(material, alpha != 0);
    record.size = std::min(side, limit);
    if (record.size <= 0 || !lowdriver_uploadtexture(material, record)) return;
    kq_material3d_sethandle3d(material, &record);
    if (kq_eng3d_getflag() & LOWDRIVER_ENG3DSHRINKPICTURE)
        kq_bitmap_setsize(kq_material3d_getbitmap(material), LOWDRIVER_SHRUNKPICTURE, LOWDRIVER_SHRUNKPICTURE);
}

// The progress bar for material i of count: at most ten times an upload.
void lowdriver_progress(int i, int count, int& calls)
{
    if (calls < LOWDRIVER_PROGRESSSTEPS && int64_t{LOWDRIVER_PROGRESSSTEPS} * i / count >= calls) {
        kq_sys_launchprogressbar("Uploading textures...");
        ++calls;
    }
}

// The uploaded record of a dynamic material, null for any other.
kq_tlowdrivermaterial* lowdriver_dynamicrecord(const kq_tmaterial3d* material)
{
    if (!kq_material3d_isdynamic(material)) return nullptr;
    return static_cast<kq_tlowdrivermaterial*>(kq_material3d_gethandle3d(material));
}

} // namespace

int kq_lowdriver_render3dloadmaterial(int count, kq_tmaterial3d* materials)
{
    return kq_lowdriver::render3dloadmaterial(count, materials);
}

int kq_lowdriver::render3dloadmaterial(int count, kq_tmaterial3d* materials)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    kq_lowdriverheapscope mem2(g.heapmem2);
    g.lastrender = -1;
    g.lastmap = KQ_LOWDRIVER_NOMATERIAL;
    g.lastbump = KQ_LOWDRIVER_NOMATERIAL;
    if (kq_lowdriver_render3dwireframe()) return 0;
    const bool keyboard = !kq_keyboard::isinstalled();
    if (keyboard) kq_keyboard::install();
    const int limit = lowdriver_texturelimit();
    // Nothing for no list, or for one whose records could not be counted in 32 bits.
    const bool countable = materials && count > 0 && uint64_t(count) * sizeof(kq_tlowdrivermaterial) <= UINT32_MAX;
    count = countable ? count : 0;
    for (int i = 0; i < count; ++i) materials[i].handle3d = nullptr;
    g.material = count ? static_cast<kq_tlowdrivermaterial*>(kq_mem_clearallocdebug(
                             static_cast<uint32_t>(count * sizeof(kq_tlowdrivermaterial)), LOWDRIVER_SOURCE, __LINE__))
                       : nullptr;
    int calls = 0;
    for (int i = 0; limit >= 2 && i < count; ++i) {
        lowdriver_progress(i, count, calls);
        lowdriver_uploadmaterial(kq_material3d_arraygetmaterial(count, materials, i), g.material[i], limit);
    }
    g.nbbackupmaterial3d = count;
    g.ptrbackupmaterial3d = materials;
    if (keyboard) kq_keyboard::uninstall();
    return 0;
}

// Every record of the uploaded list goes; those of the given materials (as many as were
// uploaded at most) that still hold one are left without a handle. Texture map 0 may hold one of
// the textures freed: it is emptied, and the next material drawn is bound again.
int kq_lowdriver_render3dunloadmaterial(int count, kq_tmaterial3d* materials)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!g.material) return 0;
    kq_lowdriver_render3dbindtexture(nullptr);
    g.lastmap = KQ_LOWDRIVER_NOMATERIAL;
    // The buffers go once the graphics unit is done with every primitive that reads them.
    GXDrawDone();
    const auto first = reinterpret_cast<uintptr_t>(g.material);
    const uintptr_t end = first + g.nbbackupmaterial3d * sizeof(kq_tlowdrivermaterial);
    for (int i = 0; materials && i < std::min(count, g.nbbackupmaterial3d); ++i) {
        const auto handle = reinterpret_cast<uintptr_t>(materials[i].handle3d);
        if (handle >= first && handle < end) materials[i].handle3d = nullptr;
    }
    for (int i = 0; i < g.nbbackupmaterial3d; ++i)
        if (g.material[i].buffer) kq_lowmem::deallocalign(g.material[i].buffer);
    kq_mem_deallocdebug(g.material, LOWDRIVER_SOURCE, __LINE__);
    g.material = nullptr;
    g.nbbackupmaterial3d = 0;
    g.ptrbackupmaterial3d = nullptr;
    return 0;
}

int kq_lowdriver_render3dgettexturesize(kq_tmaterial3d* material)
{
    const kq_tlowdrivermaterial* record = lowdriver_dynamicrecord(material);
    return record ? record->size : 0;
}

int kq_lowdriver_render3dupdatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height)
{
    return kq_lowdriver::render3dupdatematerial(material, picture, width, height);
}

// The texture resampled (nearest) from the picture's top-left width x height texels, kept inside
// the picture.
int kq_lowdriver::render3dupdatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height)
{
    kq_tlowdrivermaterial* record = lowdriver_dynamicrecord(material);
    if (!record || (record->format != KQ_LOWDRIVER_TEXTURE16 && record->format != KQ_LOWDRIVER_TEXTURE16ALPHA))
        return 0;
    kq_bitmap_crunch(picture, 0);
    if (kq_bitmap_getbitpixel(picture) != 16) return 0;
    const int sizex = kq_bitmap_getsizex(picture);
    width = std::min(width, sizex);
    height = std::min(height, kq_bitmap_getsizey(picture));
    if (width <= 0 || height <= 0) return 0;
    const int s = record->size;
    const int64_t stepx = (int64_t{width} << 16) / s, stepy = (int64_t{height} << 16) / s;
    // The graphics unit may still read the texels for primitives sent before: it is done first.
    GXDrawDone();
    const uint8_t* texels = kq_bitmap_getpicture(picture);
    auto* texture = static_cast<uint8_t*>(record->buffer);
    const bool alpha = record->format == KQ_LOWDRIVER_TEXTURE16ALPHA;
    for (int ty = 0; ty < s; ++ty) {
        const uint8_t* row = texels + 2 * size_t((ty * stepy) >> 16) * sizex;
        for (int tx = 0; tx < s; ++tx) {
            const uint16_t v = kq_le_get16(row + 2 * ((tx * stepx) >> 16));
            kq_be_set16(texture + lowdriver_texel16(tx, ty, s), alpha ? lowdriver_rgb5a3(v) : v);
        }
    }
    DCFlushRange(texture, GXGetTexBufferSize(uint16_t(s), uint16_t(s), GX_TF_RGB565, false, 0));
    ptr_tlowdriverglobal->lastmap = nullptr;
    return 0;
}

// The frame's top-left s x s pixels into the texture, which is RGB565 from now on.
int kq_lowdriver_render3dscreentomaterial(kq_tmaterial3d* material)
{
    kq_tlowdrivermaterial* record = lowdriver_dynamicrecord(material);
    if (!record) return 0;
    const auto s = static_cast<uint16_t>(record->size);
    GXDrawDone();
    GXSetTexCopySrc(0, 0, static_cast<uint16_t>(kq_screen::getsizex()), static_cast<uint16_t>(kq_screen::getsizey()));
    GXSetTexCopyDst(s, s, GX_TF_RGB565, false);
    GXCopyTex(record->buffer, false);
    GXInitTexObj(&record->gxtexobj, record->buffer, s, s, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, false);
    GXPixModeSync();
    return 0;
}

int kq_lowdriver_render3dscreencapture(void* buffer, int width, int height)
{
    return kq_lowdriver::render3dscreencapture(buffer, width, height);
}

// The frame scaled (nearest) to width x height RGB565 pixels, low byte first.
int kq_lowdriver::render3dscreencapture(void* buffer, int width, int height)
{
    if (!buffer || width <= 0 || height <= 0) return 0;
    GXDrawDone();
    const int64_t stepx = (int64_t{kq_screen::getsizex()} << 16) / width;
    const int64_t stepy = (int64_t{kq_screen::getsizey()} << 16) / height;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += 2) {
            uint32_t argb = 0;
            GXPeekARGB(static_cast<uint16_t>((x * stepx) >> 16), static_cast<uint16_t>((y * stepy) >> 16), &argb);
            kq_le_set16(out, static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(int(argb >> 16) & 0xFF,
                                                                                 int(argb >> 8) & 0xFF, int(argb) & 0xFF)));
        }
    }
    return 0;
}
