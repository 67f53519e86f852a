// Fog layers, box slices and sphere shells.
#include "engine/render/kq_fog.h"

#include "engine/render/kq_render.h"

namespace {

// Draws fog as stacks of flat-coloured translucent surfaces: screen-wide quads, slices across a
// box or concentric sphere shells. The three box functions differ only in the axis they pass to
// fog_slices. Box and sphere set the camera and one shader before drawing, whereas the screen
// layers set a shader each, since their alpha changes. No state is kept here between calls.
constexpr float FOG_SCREENSPAN = 256.0f; // virtual-screen units across the clip window
constexpr int FOG_MAXALPHA = 255;
constexpr float FOG_SMALLESTSHELL = 1.0f; // shells of this radius or less are not drawn

// The signs of the half sizes at the corners of a slice across each axis; 0 marks the axis, where
// the corner lies at the slice's position.
constexpr int8_t FOG_SLICE[3][4][3] = {
    {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}},
    {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
    {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}},
};

void fog_shader(int alpha, int r, int g, int b) { kq_render_shader(0, 0, alpha, r, g, b, KQ_RENDER_FLATTRANS); }

void fog_slices(int axis, const kq_teng3dmatrix* matrix, float camx, float camy, float camz, const float half[3],
                int count, int alpha, int r, int g, int b)
{
    // Leaves before the camera and shader are touched, and keeps a zero count out of the division
    // below.
    if (count <= 0 || alpha <= 0) return;
    kq_render_camera(camx, camy, camz, matrix);
    fog_shader(alpha, r, g, b);
    // Slices start at the negative face and stop one step short of the positive one: a half size
    // of 10 with 4 slices gives a step of 5 and positions -10, -5, 0 and 5.
    const float step = (2.0f * half[axis]) / static_cast<float>(count);
    float t = -half[axis];
    for (int k = 0; k < count; ++k) {
        kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
        for (const auto& sign : FOG_SLICE[axis]) {
            float corner[3];
            // For axis 0 and half sizes 10, 20, 30, the signs 0, -1, -1 put the first slice's
            // first corner at -10, -20, -30.
            for (int c = 0; c < 3; ++c) corner[c] = sign[c] == 0 ? t : sign[c] * half[c];
            kq_render_whitecorner(corner[0], corner[1], corner[2]);
        }
        kq_render_end();
        t = t + step;
    }
}

} // namespace

void kq_fog_display(int count, int alpha0, int alphastep, int depth0, int depthstep, int r, int g, int b)
{
    if (count <= 0 || alpha0 <= 0) return;
    int alpha = alpha0;
    for (int k = 0; k < count; ++k) {
        // The step is added before drawing, so the first layer already has alpha0 + alphastep: 50
        // with a step of 100 gives 150, 250, then 350 cut to 255.
        alpha += alphastep;
        const float depth = static_cast<float>(depth0 + k * depthstep);
        // The layer that passes the maximum is still drawn, at 255, and the rest are skipped.
        // Reaching exactly 255 does not end the loop.
        const bool last = alpha > FOG_MAXALPHA;
        if (last) alpha = FOG_MAXALPHA;
        fog_shader(alpha, r, g, b);
        kq_render_begin(KQ_RENDER_BEGINSCREEN);
        kq_render_whitecorner(0.0f, 0.0f, depth);
        kq_render_whitecorner(0.0f, FOG_SCREENSPAN, depth);
        kq_render_whitecorner(FOG_SCREENSPAN, FOG_SCREENSPAN, depth);
        kq_render_whitecorner(FOG_SCREENSPAN, 0.0f, depth);
        kq_render_end();
        if (last) return;
    }
}

void kq_fog_displayboxx(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b)
{
    const float half[3] = {halfx, halfy, halfz};
    fog_slices(0, matrix, camx, camy, camz, half, count, alpha, r, g, b);
}

void kq_fog_displayboxy(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b)
{
    const float half[3] = {halfx, halfy, halfz};
    fog_slices(1, matrix, camx, camy, camz, half, count, alpha, r, g, b);
}

void kq_fog_displayboxz(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float halfx, float halfy,
                        float halfz, int count, int alpha, int r, int g, int b)
{
    const float half[3] = {halfx, halfy, halfz};
    fog_slices(2, matrix, camx, camy, camz, half, count, alpha, r, g, b);
}

void kq_fog_displaysphere(const kq_teng3dmatrix* matrix, float camx, float camy, float camz, float radius, int layers,
                          int alpha, int segments, int r, int g, int b)
{
    if (layers <= 0 || alpha <= 0) return;
    const float step = radius / static_cast<float>(layers);
    kq_render_camera(camx, camy, camz, matrix);
    fog_shader(alpha, r, g, b);
    float shell = radius;
    // Radius 3 with 6 layers steps by 0.5 and draws 3, 2.5, 2 and 1.5; the shell at 1 ends the
    // loop, so fewer than the requested layers may appear.
    for (int k = 0; k < layers && shell > FOG_SMALLESTSHELL; ++k) {
        kq_render_spheregrid(0.0f, 0.0f, 0.0f, shell, segments, KQ_RENDER_BEGINBOTHSIDES, false);
        shell = shell - step;
    }
}
