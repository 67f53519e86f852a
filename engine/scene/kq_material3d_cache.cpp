// Texture generation and the texture cache's requests: a material's picture turned into the
// square texture of a type and side that a renderer asks for.
#include <algorithm>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/scene/kq_material3d.h"

namespace {

// The depth a type's texture is resized at.
int material3d_workingdepth(int type)
{
    switch (type) {
    case KQ_MATERIAL3D_TEXTUREKQTC:
    case KQ_MATERIAL3D_TEXTURE24: return 24;
    case KQ_MATERIAL3D_TEXTURERGB565:
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565: return 16;
    default: return 32;
    }
}

// Every 32-bit pixel's bytes one place toward the start, the first last: A, R, G, B becomes
// R, G, B, A.
void material3d_rotate(kq_tbitmap* texture)
{
    uint8_t* pixel = kq_bitmap_getpicture(texture);
    for (int i = 0; i < texture->sizex * texture->sizey; ++i, pixel += 4) {
        const uint8_t first = pixel[0];
        pixel[0] = pixel[1];
        pixel[1] = pixel[2];
        pixel[2] = pixel[3];
        pixel[3] = first;
    }
}

// The two bytes of every 16-bit pixel exchanged, whatever the host's byte order.
void material3d_swap(kq_tbitmap* texture)
{
    uint8_t* pixel = kq_bitmap_getpicture(texture);
    for (int i = 0; i < texture->sizex * texture->sizey; ++i, pixel += 2) kq_sys_forceinvertdata(pixel, 2);
}

// The blocks of a texture in a picture of the source's name, 8 bits a pixel, one pixel high and as
// wide as the blocks are long; the texture is released.
kq_tbitmap* material3d_blocks(kq_tbitmap* texture, int mode, const char* name)
{
    const int size = kq_bitmap_getkqtcsize(texture, mode);
    kq_tbitmap* blocks = kq_bitmap_create(nullptr, size, 1, 8);
    if (blocks) {
        kq_bitmap_setname(blocks, name);
        kq_bitmap_converttokqtc(texture, kq_bitmap_getpicture(blocks), mode);
    }
    kq_bitmap_free(texture);
    return blocks;
}

} // namespace

kq_tbitmap* kq_material3d_generatetexture(kq_tmaterial3d* material, kq_tbitmap* picture, int type, int side)
{
    kq_tbitmap* source = picture ? picture : kq_material3d_getbitmap(material);
    if (!source || side < 1 || type < 0 || type >= KQ_MATERIAL3D_NBTEXTURE) return nullptr;
    kq_tbitmap* texture = kq_bitmap_copy(source);
    if (!texture) return nullptr;
    kq_bitmap_crunch(texture, 0);
    kq_bitmap_convert(texture, material3d_workingdepth(type));
    kq_bitmap_changesize(texture, side, side);
    switch (type) {
    case KQ_MATERIAL3D_TEXTURE8: kq_bitmap_convert(texture, 8); break;
    case KQ_MATERIAL3D_TEXTUREKQTC: texture = material3d_blocks(texture, 0, kq_bitmap_getname(source)); break;
    case KQ_MATERIAL3D_TEXTUREKQTCALPHA: texture = material3d_blocks(texture, 2, kq_bitmap_getname(source)); break;
    case KQ_MATERIAL3D_TEXTUREARGB4444: kq_bitmap_converttoargb16(texture); break;
    case KQ_MATERIAL3D_TEXTUREARGB1555: kq_bitmap_converttoargb15(texture); break;
    case KQ_MATERIAL3D_TEXTUREROTATEDARGB4444:
        material3d_rotate(texture);
        kq_bitmap_converttoargb16(texture);
        break;
    case KQ_MATERIAL3D_TEXTUREROTATED32: material3d_rotate(texture); break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDRGB565: material3d_swap(texture); break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444:
        kq_bitmap_converttoargb16(texture);
        material3d_swap(texture);
        break;
    case KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444:
        material3d_rotate(texture);
        kq_bitmap_converttoargb16(texture);
        material3d_swap(texture);
        break;
    default: break;
    }
    kq_bitmap_crunch(texture, 0);
    return texture;
}

// Without a cache directory or a memory cache every request is generated afresh.
kq_tbitmap* kq_material3d_getcachedtexture(kq_tmaterial3d* material, int type, int side)
{
    if (!kq_material3d_getbitmap(material)) return nullptr;
    return kq_material3d_generatetexture(material, nullptr, type, side);
}

void kq_material3d_getcachedtextureinfo(kq_tmaterial3d* material, int* alpha, int* side)
{
    kq_tbitmap* picture = kq_material3d_getbitmap(material);
    if (!picture) return;
    *alpha = kq_bitmap_isalphapresentfast(picture);
    *side = std::max(kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture));
}
