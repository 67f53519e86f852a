// Immediate-mode drawing: a camera and a shader per texture channel, then polygons staged corner
// by corner in one of four coordinate modes and closed into one face of the 3D frame (or
// discarded, their staged corners kept for the caller to read back).
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_rendermode.h"

struct kq_tgel;
struct kq_teng3dclipcorner;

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
// For many polygons over shared points: a point transformed once as kq_render_end would transform
// it under the begin mode, and kq_render_end over staged corners whose transforms are given in
// order (those of the corners staged, at most KQ_ENG3D_MAXSTAGEDVERTEX).
void kq_render_corner(int mode, float x, float y, float z, kq_teng3dclipcorner* corner);
void kq_render_endcorners(const kq_teng3dclipcorner* corner);
// Leaves the staged corners readable in the 3D engine's staging area.
void kq_render_abort();

// A corner of the shapes, the script lines and the fog: white, the polygon's colour coming from
// the channel-0 shader, with one texture coordinate pair (0, 0 where the shape has no texture).
inline void kq_render_whitecorner(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    kq_render_vertex(x, y, z, 255.0f, 255.0f, 255.0f);
    kq_render_mapchannel(u, v);
}

// ---- Shapes -------------------------------------------------------------------------------------
// Polygons of the channel-0 shader and, in world space, of the immediate-mode camera; each leaves
// the begin mode of its last polygon. Texture coordinates run 0..255 across the picture.

// A square 1.25 pixels wide centred on pixel (x, y) of the 2D screen, at depth z.
void kq_render_point(float x, float y, float z);
// A quad of sizex by sizey virtual-screen units centred on (x, y), at depth z.
void kq_render_sprite(float x, float y, float z, float sizex, float sizey);
// n x n polygons, n = segments and at least 3, around the world point; front sides only.
void kq_render_sphere(float x, float y, float z, float radius, int segments);
// Six faces around the world point; front sides only.
void kq_render_box(float x, float y, float z, float halfx, float halfy, float halfz);
// The sphere's grid of n rows and n columns, every polygon opened in that begin mode: n x n
// polygons for any n of 1 or more, none below; textured with the sphere's coordinates, else with
// 0, 0. Every polygon winds outward. The fog's shells share it.
void kq_render_spheregrid(float x, float y, float z, float radius, int n, int beginmode, bool textured);

// ---- Fast debug drawing --------------------------------------------------------------------------
// Pixels written straight into the 2D screen inside the clip window, in the screen's 16-bit colour,
// at once and with no depth test. 2D coordinates are relative to the clip window's top-left
// corner; the 3D forms project world points through the camera position and matrix given (a null
// matrix draws nothing). A line with an end that is not finite draws nothing. Text uses the window
// toolkit's font 2 and is not drawn without it.

void kq_render_fastpoint2d(float x, float y, int colour);
// Drawn at depths 1 to 8388352.
void kq_render_fastpoint3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                           float z, int colour);
void kq_render_fastline2d(float x1, float y1, float x2, float y2, int colour);
// Drawn when one end lies at depth 1 or beyond; a nearer end is projected as if at depth 1.
void kq_render_fastline3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x1, float y1,
                          float z1, float x2, float y2, float z2, int colour);
// A circle of 32 lines.
void kq_render_fastsphere2d(float x, float y, float radius, int colour);
// Drawn when the centre lies between depth 1 and the far limit.
void kq_render_fastsphere3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                            float z, float radius, int colour);
// The outline of a box: 16 lines, four edges drawn twice.
void kq_render_fastbox3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                         float z, float halfx, float halfy, float halfz, int colour);
// One line of text at the window's left edge, 12 pixels below the previous one of this frame.
void kq_render_fastprint(const char* text, int colour);
// Text centred on (x, y).
void kq_render_fastprint2d(float x, float y, const char* text, int colour);
// Text centred on the projected point, drawn at depth 1 or beyond.
void kq_render_fastprint3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                           float z, const char* text, int colour);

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
