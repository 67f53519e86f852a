// The software rasterizer's textures: each material's cached texture at the size the fillers
// address by mask (256 x 256 palette indices, or 512 x 512 16-bit texels), held by its renderer
// handle while the material list is loaded.
#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render_soft.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr char TEXTURE_FILE[] = "kq_render_texture.cpp";

// The first material decides the depth of the whole list.
bool texture_wants16bit(kq_tmaterial3d* first)
{
    return (kq_eng3d_getflag() & KQ_ENG3D_FLAG_HIGHQUALITY) || kq_material3d_isdynamic(first) ||
           kq_material3d_getcompression(first) == 0;
}

// The cached texture of that type (whose largest side is `size`) at exactly side x side texels;
// null when the material has none.
kq_tbitmap* texture_picture(kq_tmaterial3d* material, int type, int size, int side)
{
    kq_tbitmap* picture = kq_material3d_getcachedtexture(material, type, size < side ? size : side);
    if (picture && (picture->sizex != side || picture->sizey != side)) kq_bitmap_changesize(picture, side, side);
    return picture;
}

kq_trendertexture* texture_prepare(kq_tmaterial3d* material, bool wide)
{
    if (material->bitmap == nullptr) return nullptr;
    int32_t alpha = 0, size = 0;
    kq_material3d_getcachedtextureinfo(material, &alpha, &size);
    const int32_t type = !wide ? KQ_RENDER_TEXTURE8 : (alpha ? KQ_RENDER_TEXTURE4444 : KQ_RENDER_TEXTURE565);
    kq_tbitmap* picture = texture_picture(material, type, size, wide ? KQ_RENDER_TEXTURESIDE16 : KQ_RENDER_TEXTURESIDE8);
    if (picture == nullptr) return nullptr;
    auto* texture = static_cast<kq_trendertexture*>(kq_mem_allocdebug(sizeof(kq_trendertexture), TEXTURE_FILE, __LINE__));
    *texture = {type, picture};
    return texture;
}

} // namespace

int kq_render_loadmaterial(int count, kq_tmaterial3d* materials)
{
    kq_render_eng3dflag = static_cast<uint32_t>(kq_eng3d_getflag());
    if (count < 1) return 0;
    if (kq_render_eng3dflag & KQ_ENG3D_FLAG_WIREFRAME) {
        for (int i = 0; i < count; ++i) materials[i].handle3d = nullptr;
        return 0;
    }
    const bool wide = texture_wants16bit(&materials[0]);
    for (int i = 0; i < count; ++i) {
        kq_tmaterial3d* material = &materials[i];
        material->handle3d = texture_prepare(material, wide);
        if (material->handle3d && (kq_render_eng3dflag & KQ_ENG3D_FLAG_SHRINKSOURCE))
            kq_bitmap_setsize(material->bitmap, 1, 1);
    }
    return 0;
}

int kq_render_unloadmaterial(int count, kq_tmaterial3d* materials)
{
    if (kq_render_eng3dflag & KQ_ENG3D_FLAG_WIREFRAME) return 0;
    for (int i = 0; i < count; ++i) {
        auto* texture = static_cast<kq_trendertexture*>(materials[i].handle3d);
        if (texture == nullptr) continue;
        kq_bitmap_free(texture->picture);
        kq_mem_deallocdebug(texture, TEXTURE_FILE, __LINE__);
        materials[i].handle3d = nullptr;
    }
    return 0;
}

int kq_render_updatematerial(kq_tmaterial3d* material)
{
    return kq_material3d_isdynamic(material) ? kq_eng3d_getflag() : 0;
}
