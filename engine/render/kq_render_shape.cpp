// Ready-made shapes on the immediate-mode interface: a point, a sprite, a sphere and a box. They
// set no shader and no camera; every corner is white so that the channel-0 shader alone colours
// them.
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/render/kq_render.h"

namespace {

constexpr float SHAPE_SCREENSPAN = 256.0f; // virtual-screen units across the clip window
constexpr float SHAPE_POINTSIZE = 1.25f;   // a point's side in pixels
constexpr float SHAPE_TEXTUREEDGE = 255.0f;

// The texture corners of a sprite and of every box face, in corner order.
constexpr float SHAPE_QUADU[4] = {0.0f, SHAPE_TEXTUREEDGE, SHAPE_TEXTUREEDGE, 0.0f};
constexpr float SHAPE_QUADV[4] = {SHAPE_TEXTUREEDGE, SHAPE_TEXTUREEDGE, 0.0f, 0.0f};

// The box's faces +z, -z, +y, -y, +x, -x: the sign of each half extent at each corner, so that
// (corner 2 - corner 1) x (corner 3 - corner 1) points out of the box.
constexpr int8_t SHAPE_BOXFACE[6][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},     {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
};

// An angle of the grid: the fraction step / n of `span` engine units, truncated, masked into one
// turn so that column -1 wraps to its end.
int shape_gridangle(int step, int n, float span)
{
    return kq_float_toint(span * (static_cast<float>(step) / static_cast<float>(n))) & KQ_ENG3D_ANGLEMASK;
}

struct tspheregrid {
    float x, y, z, radius;
    int n;
    bool textured;

    // Grid point of row i (0 the pole at +y, n the pole at -y) and column j (0 on the +x side,
    // advancing toward +z), staged as a corner.
    void corner(int i, int j) const
    {
        const int a = shape_gridangle(j, n, static_cast<float>(KQ_ENG3D_FULLTURN));
        const int b = shape_gridangle(i, n, static_cast<float>(KQ_ENG3D_FULLTURN / 2));
        const float sinb = kq_eng3d_getfsin(b);
        const float u = textured ? static_cast<float>(255 * j) / static_cast<float>(n) : 0.0f;
        const float v = textured ? static_cast<float>(255 * i) / static_cast<float>(n) : 0.0f;
        kq_render_whitecorner(x + radius * kq_eng3d_getfcos(a) * sinb, y + radius * kq_eng3d_getfcos(b),
                              z + radius * kq_eng3d_getfsin(a) * sinb, u, v);
    }
};

} // namespace

void kq_render_point(float x, float y, float z)
{
    const kq_teng3d& e = *ptr_teng3d;
    const float scalex = SHAPE_SCREENSPAN / (e.fclipxmax - e.fclipxmin);
    const float scaley = SHAPE_SCREENSPAN / (e.fclipymax - e.fclipymin);
    kq_render_sprite(scalex * (x - e.fclipxmin), scaley * (y - e.fclipymin), z, SHAPE_POINTSIZE * scalex,
                     SHAPE_POINTSIZE * scaley);
}

void kq_render_sprite(float x, float y, float z, float sizex, float sizey)
{
    const float hx = 0.5f * sizex, hy = 0.5f * sizey;
    // Bottom left, bottom right, top right, top left: virtual y grows downward.
    const float cornerx[4] = {x - hx, x + hx, x + hx, x - hx};
    const float cornery[4] = {y + hy, y + hy, y - hy, y - hy};
    kq_render_begin(KQ_RENDER_BEGINSCREEN);
    for (int k = 0; k < 4; ++k) kq_render_whitecorner(cornerx[k], cornery[k], z, SHAPE_QUADU[k], SHAPE_QUADV[k]);
    kq_render_end();
}

// Row 1 fans around the top pole, the rows below it are quads between columns j - 1 and j, and the
// bottom cap fans around the lower pole between columns j and j + 1 (its texture one column on).
void kq_render_spheregrid(float x, float y, float z, float radius, int n, int beginmode, bool textured)
{
    const tspheregrid grid{x, y, z, radius, n, textured};
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            kq_render_begin(beginmode);
            grid.corner(i, j);
            grid.corner(i, j - 1);
            grid.corner(i - 1, j - 1);
            if (i - 1 != 0) grid.corner(i - 1, j);
            kq_render_end();
        }
    }
    for (int j = 0; j < n; ++j) {
        kq_render_begin(beginmode);
        grid.corner(n - 1, j);
        grid.corner(n - 1, j + 1);
        grid.corner(n, j + 1);
        kq_render_end();
    }
}

void kq_render_sphere(float x, float y, float z, float radius, int segments)
{
    kq_render_spheregrid(x, y, z, radius, segments < 3 ? 3 : segments, KQ_RENDER_BEGINFRONTSIDE, true);
}

void kq_render_box(float x, float y, float z, float halfx, float halfy, float halfz)
{
    for (const auto& face : SHAPE_BOXFACE) {
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (int k = 0; k < 4; ++k)
            kq_render_whitecorner(x + face[k][0] * halfx, y + face[k][1] * halfy, z + face[k][2] * halfz,
                                  SHAPE_QUADU[k], SHAPE_QUADV[k]);
        kq_render_end();
    }
}
