// Materials: one texture of a scene or world, a picture with the settings the renderer needs and
// its texture animation, held by value in the material arrays of scenes and worlds. The texture
// cache answers a renderer's request for the picture in the form it draws.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tbitmap;

// Bits of kq_tmaterial3d::flags.
enum : uint32_t {
    KQ_MATERIAL3D_FLAG_NOMIPMAP = 1,
    KQ_MATERIAL3D_FLAG_DYNAMIC = 2, // the texture is updated at run time
    KQ_MATERIAL3D_FLAG_NOCOMPRESSION = 4,
    KQ_MATERIAL3D_FLAG_NOFILTERING = 8,
};

// Texture types of the texture cache: square pictures in the forms renderers draw.
enum : int {
    KQ_MATERIAL3D_TEXTURE8 = 0,          // 8 bits with palette
    KQ_MATERIAL3D_TEXTUREKQTC = 1,       // opaque kqtc blocks (8-bit picture one pixel high)
    KQ_MATERIAL3D_TEXTUREKQTCALPHA = 2,  // kqtc blocks with interpolated alpha
    KQ_MATERIAL3D_TEXTURERGB565 = 3,
    KQ_MATERIAL3D_TEXTUREARGB4444 = 4,
    KQ_MATERIAL3D_TEXTUREARGB1555 = 5,
    KQ_MATERIAL3D_TEXTURE24 = 6,
    KQ_MATERIAL3D_TEXTURE32 = 7,         // A, R, G, B
    KQ_MATERIAL3D_TEXTUREROTATEDARGB4444 = 8,
    KQ_MATERIAL3D_TEXTUREROTATED32 = 9,  // R, G, B, A
    KQ_MATERIAL3D_TEXTURESWAPPEDRGB565 = 10,
    KQ_MATERIAL3D_TEXTURESWAPPEDARGB4444 = 11,
    KQ_MATERIAL3D_TEXTURESWAPPEDROTATEDARGB4444 = 12,
    KQ_MATERIAL3D_NBTEXTURE = 13,
};

struct kq_tmaterial3d {
    void* parentclass;           // the wrapper object, or null
    kq_tparenthook deleteclass;  // called with the wrapper when the material is released
    int32_t animationtype;       // 0 none, 1 block, 2 scroll, 3 wave, 4 texture ring
    uint32_t flags;
    int32_t handle3dindex;       // position in the list last given to the renderer
    void* handle3d;              // the renderer's texture object, null when none
    kq_tbitmap* bitmap;          // the texture picture, owned by the material
    int32_t animationspeed;      // 0 to 65535
    int32_t blocksizex;          // animation grid, 0 to 7
    int32_t blocksizey;
    int32_t successor;           // next material of the texture ring, -1 none
};

kq_tbitmap* kq_material3d_getbitmap(const kq_tmaterial3d* material);
// The renderer's handle, null for no material; sethandle3d stores a non-null handle into a material.
void* kq_material3d_gethandle3d(const kq_tmaterial3d* material);
void kq_material3d_sethandle3d(kq_tmaterial3d* material, void* handle);
// Derived settings, 1 or 0: compressed (flags 4 and 2 clear) and dynamic (flag 2).
int kq_material3d_getcompression(const kq_tmaterial3d* material);
int kq_material3d_isdynamic(const kq_tmaterial3d* material);

// The index-th material of an array of count, null outside 0 .. count - 1 or for no array.
kq_tmaterial3d* kq_material3d_arraygetmaterial(int count, kq_tmaterial3d* array, int index);

// A new square picture (the caller's to free) of the given texture type and side, made from the
// picture, or from the material's picture when no picture is given; null without a source, for a
// side below 1 or an unknown type.
kq_tbitmap* kq_material3d_generatetexture(kq_tmaterial3d* material, kq_tbitmap* picture, int type, int side);
// The material's texture of that type and side (a new picture, the caller's to free), null for no
// material or picture.
kq_tbitmap* kq_material3d_getcachedtexture(kq_tmaterial3d* material, int type, int side);
// Whether the material's texture has alpha and its largest side; the outputs are left alone for
// no material or picture.
void kq_material3d_getcachedtextureinfo(kq_tmaterial3d* material, int* alpha, int* side);
