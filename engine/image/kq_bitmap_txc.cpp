// Texture cache files ".txc" as pictures: the material module's cache holds a picture in up to
// eight texture forms; loading takes the first form present in an order that favours the file's
// alpha, and gives it back as a plain picture.

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr int txc_withalpha[] = {
    KQ_MATERIAL3D_TEXTURE32,       KQ_MATERIAL3D_TEXTUREARGB1555, KQ_MATERIAL3D_TEXTUREARGB4444,
    KQ_MATERIAL3D_TEXTUREKQTCALPHA, KQ_MATERIAL3D_TEXTURE24,      KQ_MATERIAL3D_TEXTURERGB565,
    KQ_MATERIAL3D_TEXTURE8,        KQ_MATERIAL3D_TEXTUREKQTC,
};
constexpr int txc_withoutalpha[] = {
    KQ_MATERIAL3D_TEXTURE24,       KQ_MATERIAL3D_TEXTURERGB565, KQ_MATERIAL3D_TEXTURE8,
    KQ_MATERIAL3D_TEXTUREKQTC,     KQ_MATERIAL3D_TEXTUREARGB1555, KQ_MATERIAL3D_TEXTURE32,
    KQ_MATERIAL3D_TEXTUREARGB4444, KQ_MATERIAL3D_TEXTUREKQTCALPHA,
};

// A square picture of that side decoded from the blocks a cached texture holds, or null when they
// are too few for the side (a damaged file is not read past its texture).
kq_tbitmap* txc_decodeblocks(const kq_tbitmap* blocks, int side, int bits, int mode)
{
    kq_tbitmap* picture = kq_bitmap_create(blocks->name, side, side, bits);
    if (picture == nullptr) return nullptr;
    if (blocks->picture == nullptr || blocks->size < kq_bitmap_getkqtcsize(picture, mode)) {
        kq_bitmap_free(picture);
        return nullptr;
    }
    kq_bitmap_convertfromkqtc(picture, blocks->picture, mode);
    return picture;
}

// The cached texture of one type as a plain picture (the loaded one is kept or freed).
kq_tbitmap* txc_plain(kq_tbitmap* texture, int type, int side)
{
    switch (type) {
    case KQ_MATERIAL3D_TEXTUREARGB1555: kq_bitmap_converttoargb15(texture); return texture;
    case KQ_MATERIAL3D_TEXTUREARGB4444: kq_bitmap_convertfromargb16(texture); return texture;
    case KQ_MATERIAL3D_TEXTUREKQTC:
    case KQ_MATERIAL3D_TEXTUREKQTCALPHA: {
        const bool alpha = type == KQ_MATERIAL3D_TEXTUREKQTCALPHA;
        kq_tbitmap* picture = txc_decodeblocks(texture, side, alpha ? 32 : 24, alpha ? 2 : 0);
        kq_bitmap_free(texture);
        return picture;
    }
    default: return texture;
    }
}

} // namespace

kq_tbitmap* kq_bitmap_loadtxc(const char* path)
{
    int32_t alpha = 0, side = 0;
    kq_material3d_getinfotxc(path, &alpha, &side);
    if (side < 1) return nullptr;
    for (const int type : alpha ? txc_withalpha : txc_withoutalpha)
        if (kq_tbitmap* texture = kq_material3d_loadtxc(path, type, side)) return txc_plain(texture, type, side);
    return nullptr;
}

// With no cached type chosen, every stored type is written, at every halving side.
int kq_bitmap_savetxc(kq_tbitmap* picture, const char* path)
{
    if (picture == nullptr) return -1;
    bool anymask = false;
    for (int type = 0; type < KQ_MATERIAL3D_NBSTOREDTEXTURE; ++type)
        anymask = anymask || kq_material3d_getcachedtexturedirectorymask(type) != 0;
    if (!anymask) {
        for (int type = 0; type < KQ_MATERIAL3D_NBSTOREDTEXTURE; ++type) kq_material3d_setcachedtexturedirectorymask(type, 1);
        kq_material3d_setcachedtexturedirectorymipmap(1);
    }
    return kq_material3d_generatetxc(picture, path);
}
