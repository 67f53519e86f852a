// The 3D back end's records shared by its parts: frame start, shader and immediate polygons
// (kq_lowdriver_render3d.cpp), display-list geometry (kq_lowdriver_render3dgeom.cpp) and textures
// (kq_lowdriver_render3dtexture.cpp). The host's graphics unit reads memory as the processor
// wrote it, so the buffers it reads need no data-cache flush.
#pragma once

#include <cstdint>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/eng3d/kq_eng3d.h"
#include "platform/gx.h"
#include "platform/mtx.h"

struct kq_txarray;

// Engine camera space has y down and z forward; the graphics unit's eye space y up and z back.
inline constexpr Mtx KQ_LOWDRIVER_CAMERAMTX = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
// Texture coordinates arrive in texels of a 256-texel texture.
constexpr float KQ_LOWDRIVER_TEXELSCALE = 1.0f / 256.0f;

// Texture classes of kq_tlowdrivermaterial::format: the texture cache's type each uploads.
enum : int {
    KQ_LOWDRIVER_TEXTUREALPHA = 9,       // with alpha, neither compressed nor dynamic: RGBA8
    KQ_LOWDRIVER_TEXTURE16 = 10,         // opaque, 16-bit: RGB565
    KQ_LOWDRIVER_TEXTURECOMPRESSED = 1,  // opaque, compressed: CMPR
    KQ_LOWDRIVER_TEXTURE16ALPHA = 11,    // with alpha, compressed or dynamic: RGB5A3
};

// One uploaded material: its texture object over a 32-byte aligned buffer of whole tiles.
struct kq_tlowdrivermaterial {
    int format;
    int size; // side of the square texture, after the limit
    GXTexObj gxtexobj;
    void* buffer;
};

struct kq_tlowdriververtex {
    float x, y, z;
};

struct kq_tlowdrivercolor {
    uint8_t r, g, b, a;
};

struct kq_tlowdrivertexmap {
    float u, v;
};

// One face list's display list (32-byte aligned). A dynamic face list also owns the arrays its
// list indexes and the addresses it refreshes them from each frame; one of more vertices than
// 16-bit indices reach is split into parts, each with its own list and arrays, chained by `next`.
struct kq_tlowdrivergeom {
    int size;
    void* pointer;
    kq_txarray* vertexarray;   // kq_tlowdriververtex
    kq_txarray* colorarray;    // kq_tlowdrivercolor
    kq_txarray* texmaparray;   // kq_tlowdrivertexmap
    kq_txarray* vertexpointer; // per vertex, its camera-space point
    kq_txarray* colorpointer;  // per vertex, its face colour then its lit colour (bytes 1 to 3 r, g, b)
    kq_txarray* texmappointer; // per vertex, its channel's u (v lies four floats further)
    kq_tlowdrivergeom* next;
    // Dynamic geometry: the token of the draw sync sent after the last draw of these arrays.
    uint16_t drawsync;
};

// The 3D engine draws every face as an outline.
inline bool kq_lowdriver_render3dwireframe() { return (kq_eng3d_getflag() & KQ_ENG3D_FLAG_WIREFRAME) != 0; }

// Texture map 0 takes the material's uploaded texture, or none for a material without one (its faces
// are drawn in their colours alone); null also empties the map, as any texture freed must leave it.
void kq_lowdriver_render3dbindtexture(const kq_tmaterial3d* material);

// One vertex of an immediate polygon or a static display list: position, colour channels
// truncated to their low 8 bits with that alpha, texture coordinate in texels of 256.
void kq_lowdriver_render3dsendvertex(float x, float y, float z, float r, float g, float b, uint8_t alpha, float u,
                                     float v);
// While it lives, that engine heap is the primary heap.
class kq_lowdriverheapscope {
public:
    explicit kq_lowdriverheapscope(void* heap) : previous_(kq_lowmem::getprimaryheap()) { kq_lowmem::setprimaryheap(heap); }
    ~kq_lowdriverheapscope() { kq_lowmem::setprimaryheap(previous_); }
    kq_lowdriverheapscope(const kq_lowdriverheapscope&) = delete;
    kq_lowdriverheapscope& operator=(const kq_lowdriverheapscope&) = delete;

private:
    kq_tlowmemheap* previous_;
};
