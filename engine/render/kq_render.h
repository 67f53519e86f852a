// Immediate-mode drawing: a camera and a shader per texture channel, then polygons staged corner
// by corner in one of four coordinate modes and closed into one face of the 3D frame (or
// discarded, their staged corners kept for the caller to read back).
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_rendermode.h"

struct kq_tgel;

// Coordinate modes of kq_render_begin; any other value draws as KQ_RENDER_BEGINBOTHSIDES.
enum : int32_t {
    KQ_RENDER_BEGINSCREEN = 0,    // 0..256 across the clip window, z the depth; both sides
    KQ_RENDER_BEGINFRONTSIDE = 1, // world space through the camera; front side only
    KQ_RENDER_BEGINBOTHSIDES = 2, // world space through the camera
    KQ_RENDER_BEGINTURNED = 3,    // camera axes, from the camera-space world origin; both sides
};

struct kq_trenderdirect {
    int32_t beginmode;
    kq_teng3dcamera camera;
    kq_teng3dshader shader[KQ_ENG3D_NBCHANNEL];
    int32_t mapchannel; // channel the next kq_render_mapchannel fills for the last corner
    int32_t nbchannel;  // the highest mapchannel + 1 reached since kq_render_begin
};

// Lives for the whole run: zero at start and never reset as a whole.
extern kq_trenderdirect* const ptr_trenderdirect;

// The software rasterizer's z-buffer and its visible-run list, null until it installs them.
extern uint32_t* kq_render_zbuffer;
extern int32_t* ptr_trenderzbufscan;

void kq_render_install();
void kq_render_uninstall();
int kq_render_ginstall(kq_tgel* program);

// A null matrix keeps the camera as it was.
void kq_render_camera(float x, float y, float z, const kq_teng3dmatrix* matrix);
// A channel outside 0..3 is ignored; the values are stored as given.
void kq_render_shader(int channel, int material, int alpha, int r, int g, int b, int render);
void kq_render_begin(int mode);
// A 257th and later corner of one polygon is ignored, and so are its map channels.
void kq_render_vertex(float x, float y, float z, float r, float g, float b);
// Ignored before the first corner and after a fourth channel of one corner.
void kq_render_mapchannel(float u, float v);
void kq_render_end();
// Leaves the staged corners readable in the 3D engine's staging area.
void kq_render_abort();

class kq_render {
public:
    static void camera(float x, float y, float z, kq_teng3dmatrix* matrix) { kq_render_camera(x, y, z, matrix); }
    static void shader(int channel, int material, int alpha, int r, int g, int b, int render)
    {
        kq_render_shader(channel, material, alpha, r, g, b, render);
    }
    static void begin(int mode) { kq_render_begin(mode); }
    static void vertex(float x, float y, float z, float r, float g, float b) { kq_render_vertex(x, y, z, r, g, b); }
    static void mapchannel(float u, float v) { kq_render_mapchannel(u, v); }
    static void end() { kq_render_end(); }
};
