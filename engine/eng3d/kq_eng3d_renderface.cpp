// Faces staged a corner at a time (by scripts, shadows and sprites) and drawn through the staged-
// face clipper, in the 2D space laid over the clipping window or in world space seen by a camera.
#include <algorithm>
#include <iterator>

#include "engine/eng3d/kq_eng3d.h"

namespace {

// Corner colour for sprites. Under a gouraud mode kq_eng3d_draw3d multiplies a corner's colour by
// the channel colour / 256, so a white corner leaves the tint to the channel: 255 * (128 / 256) =
// 127.5.
constexpr float RENDERFACE_WHITE = 255.0f;
constexpr float RENDERFACE_TEXTUREEND = 255.0f; // a sprite's far texture edge

// The channels' shaders from the per-channel arrays; 0 (nothing to draw) when there are no
// channels or an array is missing. Channels beyond the face's four are ignored.
int renderface_shaders(int nbchannel, const int* material, const int* alpha, const int* red, const int* green,
                       const int* blue, const int* render, kq_teng3dshader* shader)
{
    // Every array is tested before any is read, so a refused call leaves the shader array
    // untouched and the callers stop on the 0.
    if (nbchannel < 1 || !material || !alpha || !red || !green || !blue || !render) return 0;
    // The clamp also bounds the writes: callers pass an array of KQ_ENG3D_NBCHANNEL shaders, so a
    // script asking for more channels cannot run past it.
    const int count = std::min(nbchannel, KQ_ENG3D_NBCHANNEL);
    for (int c = 0; c < count; ++c) shader[c] = {material[c], alpha[c], red[c], green[c], blue[c], render[c]};
    return count;
}

// Appends one corner to clipbufferb, with nbstagedvertex as the fill count. The 2D and 3D insert
// calls and the sprites all share this one list, so corners of two faces must not be staged
// interleaved.
void renderface_stage(float x, float y, float z, float r, float g, float b, const float* u, const float* v)
{
    kq_teng3d& e = *ptr_teng3d;
    // A corner beyond the capacity is dropped silently; the ones staged before it stay.
    if (e.nbstagedvertex >= KQ_ENG3D_MAXSTAGEDVERTEX) return;
    kq_teng3dvertex& staged = e.clipbufferb[e.nbstagedvertex++];
    // Both coordinate arrays start at zero, so a null u or v below leaves zeros rather than values
    // of an earlier face in the same slot.
    staged = {x, y, z, r, g, b, {}, {}, nullptr};
    // A non-null array must hold KQ_ENG3D_NBCHANNEL floats, even when the face is drawn with one
    // channel.
    if (u) std::copy(u, u + KQ_ENG3D_NBCHANNEL, staged.u);
    if (v) std::copy(v, v + KQ_ENG3D_NBCHANNEL, staged.v);
}

void renderface_stagesimple(float x, float y, float z, float r, float g, float b, float u, float v)
{
    // Only channel 0 is given; the remaining elements are zero-initialised, which gives
    // renderface_stage the full arrays it copies.
    const float us[KQ_ENG3D_NBCHANNEL] = {u}, vs[KQ_ENG3D_NBCHANNEL] = {v};
    renderface_stage(x, y, z, r, g, b, us, vs);
}

} // namespace

void kq_eng3d_insertrenderface2d(float x, float y, float z, float r, float g, float b, const float* u, const float* v)
{
    renderface_stage(x, y, z, r, g, b, u, v);
}

// Stores exactly what the 2D form stores: the space of the corners is settled by the render call
// that follows, not by the insert.
void kq_eng3d_insertrenderface3d(float x, float y, float z, float r, float g, float b, const float* u, const float* v)
{
    renderface_stage(x, y, z, r, g, b, u, v);
}

void kq_eng3d_insertrendersimpleface2d(float x, float y, float z, float r, float g, float b, float u, float v)
{
    renderface_stagesimple(x, y, z, r, g, b, u, v);
}

void kq_eng3d_insertrendersimpleface3d(float x, float y, float z, float r, float g, float b, float u, float v)
{
    renderface_stagesimple(x, y, z, r, g, b, u, v);
}

// Call it before the first corner of a new face, or the corners are added after those already
// counted. Only the count changes; the old corners are overwritten as new ones arrive.
void kq_eng3d_resetrenderface() { ptr_teng3d->nbstagedvertex = 0; }

void kq_eng3d_renderface2d(int nbchannel, const int* material, const int* alpha, const int* red, const int* green,
                           const int* blue, const int* render)
{
    kq_teng3dshader shader[KQ_ENG3D_NBCHANNEL];
    const int count = renderface_shaders(nbchannel, material, alpha, red, green, blue, render, shader);
    // The corners are already in the 2D space, so a zeroed camera just fills the argument.
    if (count > 0) kq_eng3d_renderstaged(KQ_ENG3D_STAGEDSCREEN, kq_teng3dcamera{}, count, shader);
}

void kq_eng3d_renderface3d(int nbchannel, float camx, float camy, float camz, const kq_teng3dmatrix* matrix,
                           const int* material, const int* alpha, const int* red, const int* green, const int* blue,
                           const int* render, int options)
{
    kq_teng3dshader shader[KQ_ENG3D_NBCHANNEL];
    const int count = renderface_shaders(nbchannel, material, alpha, red, green, blue, render, shader);
    // The matrix is copied into the camera on the next line, so null has to be turned away first.
    if (count == 0 || !matrix) return;
    const kq_teng3dcamera camera{camx, camy, camz, *matrix};
    // Only the double-sided and turned bits pass from the caller; any other bit in a script's
    // options is dropped.
    kq_eng3d_renderstaged(options & (KQ_ENG3D_STAGEDDOUBLESIDED | KQ_ENG3D_STAGEDTURNED), camera, count, shader);
}

void kq_eng3d_rendersimpleface2d(int material, int alpha, int red, int green, int blue, int render)
{
    // The parameters' own addresses serve as one-element arrays, which holds because a channel
    // count of 1 limits the reads to index 0.
    kq_eng3d_renderface2d(1, &material, &alpha, &red, &green, &blue, &render);
}

void kq_eng3d_rendersimpleface3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, int material,
                                 int alpha, int red, int green, int blue, int render, int options)
{
    kq_eng3d_renderface3d(1, camx, camy, camz, matrix, &material, &alpha, &red, &green, &blue, &render, options);
}

// Draws an upright rectangle centred on x, y: x = 100 with width 10 spans 95 to 105. It uses the
// shared staging list, so corners a caller had staged before are discarded.
void kq_eng3d_rendersprite(int material, float x, float y, float z, float width, float height, int alpha, int red,
                           int green, int blue, int render)
{
    kq_eng3d_resetrenderface();
    const float left = x - width / 2, right = x + width / 2, top = y - height / 2, bottom = y + height / 2;
    const float w = RENDERFACE_WHITE, end = RENDERFACE_TEXTUREEND;
    // The corners go round the outline, from bottom left to top left, which keeps the quad from
    // crossing itself. Top is the smaller y and takes v = 0.
    renderface_stagesimple(left, bottom, z, w, w, w, 0, end);
    renderface_stagesimple(right, bottom, z, w, w, w, end, end);
    renderface_stagesimple(right, top, z, w, w, w, end, 0);
    renderface_stagesimple(left, top, z, w, w, w, 0, 0);
    kq_eng3d_rendersimpleface2d(material, alpha, red, green, blue, render);
}
