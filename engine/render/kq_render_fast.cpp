// Fast debug drawing: points, lines, circles, box outlines and text written pixel by pixel into
// the 2D screen inside the 3D engine's clip window, with no face queue, depth test or blending.
// The 3D forms project through the camera given and the engine's projection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/image/kq_winbox_font.h"

namespace {

constexpr float FAST_NEAR = 1.0f;
// The deepest point drawn: the depth of the engine's last bucket, whatever its far limit.
constexpr float FAST_POINTFAR = static_cast<float>(KQ_ENG3D_MAXFAR);
constexpr int FAST_CIRCLESTEPS = 32;
constexpr int FAST_CIRCLEANGLE = KQ_ENG3D_FULLTURN / FAST_CIRCLESTEPS;
constexpr int FAST_TEXTFONT = 2;      // the window toolkit's proportional 8 x 12 font
constexpr int FAST_TEXTHALFX = 4;     // a text is centred as if every character were 8 wide...
constexpr int FAST_TEXTHALFY = 6;     // ...and 12 high
constexpr int FAST_TEXTLINE = 12;     // rows between two fastprint lines
constexpr int FAST_TEXTMARGIN = 2;    // their gap to the window's left edge and to their row
constexpr int FAST_GLYPHOPAQUE = 192; // a glyph pixel is drawn above this alpha

// Where a primitive draws: the screen and the clip window within it, read once per primitive, and
// its colour in the screen's byte order.
struct tfasttarget {
    uint16_t* buffer;
    int width;
    int xmin, xmax, ymin, ymax; // inclusive
    float fxmin, fxmax, fymin, fymax;
    uint16_t pixel;

    void plot(long long x, long long y, uint16_t value) const
    {
        if (x >= xmin && x <= xmax && y >= ymin && y <= ymax) buffer[y * width + x] = value;
    }
};

uint16_t fast_pixel(int colour)
{
    uint16_t pixel = static_cast<uint16_t>(colour);
    kq_sys_invertdata(&pixel, sizeof pixel);
    return pixel;
}

// The clip window kept within the screen as it is now, which may have changed size since the
// window was set; false when there is nothing to draw on.
bool fast_target(int colour, tfasttarget* target)
{
    const kq_teng3d& e = *ptr_teng3d;
    tfasttarget& t = *target;
    t.buffer = kq_screen_getbuffer();
    t.width = kq_screen_getsizex();
    t.xmin = std::max(e.clipxmin, 0);
    t.ymin = std::max(e.clipymin, 0);
    t.xmax = std::min(e.clipxmax, t.width - 1);
    t.ymax = std::min(e.clipymax, kq_screen_getsizey() - 1);
    if (!t.buffer || t.xmin > t.xmax || t.ymin > t.ymax) return false;
    t.fxmin = static_cast<float>(t.xmin);
    t.fxmax = static_cast<float>(t.xmax);
    t.fymin = static_cast<float>(t.ymin);
    t.fymax = static_cast<float>(t.ymax);
    t.pixel = fast_pixel(colour);
    return true;
}

bool fast_finite(float a, float b, float c, float d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Moves the end (a, b) along the line to the other end (oa, ob) until a reaches `edge`.
void fast_moveend(float& a, float& b, float oa, float ob, float edge)
{
    b = b + (edge - a) * (ob - b) / (oa - a);
    a = edge;
}

// A line between two screen points, clipped to the window so that every pixel lies inside it.
// An end that is not finite, given or moved by the clipping, draws nothing: no comparison would
// hold it back from the pixel loop.
void fast_line(const tfasttarget& t, float x1, float y1, float x2, float y2)
{
    if (!fast_finite(x1, y1, x2, y2)) return;
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y2 < t.fymin || y1 > t.fymax) return;
    if (y1 < t.fymin) fast_moveend(y1, x1, y2, x2, t.fymin);
    if (y2 > t.fymax) fast_moveend(y2, x2, y1, x1, t.fymax);
    if ((x1 < t.fxmin && x2 < t.fxmin) || (x1 > t.fxmax && x2 > t.fxmax)) return;
    if (x1 < t.fxmin) fast_moveend(x1, y1, x2, y2, t.fxmin);
    else if (x1 > t.fxmax) fast_moveend(x1, y1, x2, y2, t.fxmax);
    if (x2 < t.fxmin) fast_moveend(x2, y2, x1, y1, t.fxmin);
    else if (x2 > t.fxmax) fast_moveend(x2, y2, x1, y1, t.fxmax);
    if (!fast_finite(x1, y1, x2, y2)) return;
    const float dx = x2 - x1, dy = y2 - y1;
    const int n = kq_float_toint(std::max(std::fabs(dx), std::fabs(dy))) + 1;
    const float stepx = dx / static_cast<float>(n), stepy = dy / static_cast<float>(n);
    // The steps stay within the clipped ends, inside the window: plain conversions are defined.
    float x = x1, y = y1;
    for (int k = 0; k < n; ++k) {
        t.buffer[static_cast<int>(y) * t.width + static_cast<int>(x)] = t.pixel;
        x += stepx;
        y += stepy;
    }
}

// 32 lines around a screen point, from angle 0 on.
void fast_circle(const tfasttarget& t, float x, float y, float radius)
{
    float lastx = x + radius * kq_eng3d_getfcos(0), lasty = y + radius * kq_eng3d_getfsin(0);
    for (int k = 1; k <= FAST_CIRCLESTEPS; ++k) {
        const int angle = (k % FAST_CIRCLESTEPS) * FAST_CIRCLEANGLE;
        const float nextx = x + radius * kq_eng3d_getfcos(angle), nexty = y + radius * kq_eng3d_getfsin(angle);
        fast_line(t, lastx, lasty, nextx, nexty);
        lastx = nextx;
        lasty = nexty;
    }
}

// The glyph sheet of the text font, or null without one that holds a cell in a row.
const kq_twinboxfont* fast_textfont(int* columns)
{
    if (!kq_winbox_isfont(FAST_TEXTFONT)) return nullptr;
    const kq_twinboxfont* font = &ptr_twinboxfont.font[FAST_TEXTFONT];
    if (!font->picture || font->sizex < 1 || font->sizey < 1) return nullptr;
    *columns = kq_bitmap_getsizex(font->picture) / font->sizex;
    return *columns > 0 ? font : nullptr;
}

// One glyph's opaque pixels at (left, top) of the window, each glyph component scaled by the
// colour's, which has been widened to 8 bits.
void fast_glyph(const tfasttarget& t, const kq_twinboxfont& font, int columns, int cell, long long left,
                long long top, const int32_t colour[3])
{
    const int cellx = cell % columns * font.sizex, celly = cell / columns * font.sizey;
    for (int row = 0; row < font.sizey; ++row) {
        for (int column = 0; column < font.sizex; ++column) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            kq_bitmap_getpixel(font.picture, cellx + column, celly + row, &a, &r, &g, &b);
            if (a <= FAST_GLYPHOPAQUE) continue;
            r = r * colour[0] >> 8;
            g = g * colour[1] >> 8;
            b = b * colour[2] >> 8;
            t.plot(t.xmin + left + column, t.ymin + top + row,
                   fast_pixel((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3));
        }
    }
}

// Text centred on (x, y) of the window, each character advancing by its width in the font.
void fast_text(const tfasttarget& t, float x, float y, const char* text, int colour)
{
    int columns = 0;
    const kq_twinboxfont* font = fast_textfont(&columns);
    if (!font || !text) return;
    const int32_t wide[3] = {colour >> 8 & 0xF8, colour >> 3 & 0xFC, colour << 3 & 0xF8};
    const long long length = static_cast<long long>(std::strlen(text));
    long long left = kq_float_toint(x) - FAST_TEXTHALFX * length;
    const long long top = kq_float_toint(y) - FAST_TEXTHALFY;
    for (const char* c = text; *c; ++c) {
        const int code = kq_winbox_fontchar(static_cast<unsigned char>(*c));
        fast_glyph(t, *font, columns, code - KQ_WINBOX_FIRSTCHAR, left, top, wide);
        left += font->width[code];
    }
}

// A world point through a camera: its screen position, camera-space depth and the pixels a world
// unit spans there. Points nearer than depth 1 are projected as if at depth 1.
struct tfastview {
    float x, y, z;
    const float* m;

    void project(float px, float py, float pz, float* sx, float* sy, float* depth, float* scale = nullptr) const
    {
        const kq_teng3d& e = *ptr_teng3d;
        const float dx = px - x, dy = py - y, dz = pz - z;
        *depth = m[6] * dx + m[7] * dy + m[8] * dz;
        const float s = 1.0f / (std::max(*depth, FAST_NEAR) * e.projection);
        *sx = (m[0] * dx + m[1] * dy + m[2] * dz) * s + e.centerx;
        *sy = (m[3] * dx + m[4] * dy + m[5] * dz) * s + e.centery;
        if (scale) *scale = s;
    }
};

void fast_line3d(const tfasttarget& t, const tfastview& view, float x1, float y1, float z1, float x2, float y2,
                 float z2)
{
    float sx1, sy1, depth1, sx2, sy2, depth2;
    view.project(x1, y1, z1, &sx1, &sy1, &depth1);
    view.project(x2, y2, z2, &sx2, &sy2, &depth2);
    if (depth1 >= FAST_NEAR || depth2 >= FAST_NEAR) fast_line(t, sx1, sy1, sx2, sy2);
}

} // namespace

void kq_render_fastpoint2d(float x, float y, int colour)
{
    tfasttarget t;
    if (!fast_target(colour, &t)) return;
    t.plot(kq_float_toint(x + t.fxmin), kq_float_toint(y + t.fymin), t.pixel);
}

void kq_render_fastpoint3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                           float z, int colour)
{
    tfasttarget t;
    if (!matrix || !fast_target(colour, &t)) return;
    float sx, sy, depth;
    tfastview{camx, camy, camz, matrix->m}.project(x, y, z, &sx, &sy, &depth);
    if (depth >= FAST_NEAR && depth <= FAST_POINTFAR) t.plot(kq_float_toint(sx), kq_float_toint(sy), t.pixel);
}

void kq_render_fastline2d(float x1, float y1, float x2, float y2, int colour)
{
    tfasttarget t;
    if (!fast_target(colour, &t)) return;
    fast_line(t, x1 + t.fxmin, y1 + t.fymin, x2 + t.fxmin, y2 + t.fymin);
}

void kq_render_fastline3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x1, float y1,
                          float z1, float x2, float y2, float z2, int colour)
{
    tfasttarget t;
    if (!matrix || !fast_target(colour, &t)) return;
    fast_line3d(t, tfastview{camx, camy, camz, matrix->m}, x1, y1, z1, x2, y2, z2);
}

void kq_render_fastsphere2d(float x, float y, float radius, int colour)
{
    tfasttarget t;
    if (!fast_target(colour, &t)) return;
    fast_circle(t, x + t.fxmin, y + t.fymin, radius);
}

void kq_render_fastsphere3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                            float z, float radius, int colour)
{
    tfasttarget t;
    if (!matrix || !fast_target(colour, &t)) return;
    float sx, sy, depth, scale;
    tfastview{camx, camy, camz, matrix->m}.project(x, y, z, &sx, &sy, &depth, &scale);
    if (depth >= FAST_NEAR && depth <= ptr_teng3d->ffarlimit) fast_circle(t, sx, sy, radius * scale);
}

void kq_render_fastbox3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                         float z, float halfx, float halfy, float halfz, int colour)
{
    // The outlines of the faces +z, +x, -x and -z, each closed: the signs of the half sizes at
    // their corners.
    static constexpr int8_t outline[4][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
    };
    tfasttarget t;
    if (!matrix || !fast_target(colour, &t)) return;
    const tfastview view{camx, camy, camz, matrix->m};
    for (const auto& face : outline) {
        for (int k = 0; k < 4; ++k) {
            const int8_t* a = face[k];
            const int8_t* b = face[(k + 1) % 4];
            fast_line3d(t, view, x + a[0] * halfx, y + a[1] * halfy, z + a[2] * halfz, x + b[0] * halfx,
                        y + b[1] * halfy, z + b[2] * halfz);
        }
    }
}

void kq_render_fastprint(const char* text, int colour)
{
    int& row = ptr_teng3d->fastprintline;
    const float halfwidth = static_cast<float>(FAST_TEXTHALFX * static_cast<int>(text ? std::strlen(text) : 0));
    kq_render_fastprint2d(FAST_TEXTMARGIN + halfwidth, static_cast<float>(FAST_TEXTMARGIN + FAST_TEXTHALFY + row),
                          text, colour);
    row += FAST_TEXTLINE;
}

void kq_render_fastprint2d(float x, float y, const char* text, int colour)
{
    tfasttarget t;
    if (!fast_target(colour, &t)) return;
    fast_text(t, x, y, text, colour);
}

void kq_render_fastprint3d(float camx, float camy, float camz, const kq_teng3dmatrix* matrix, float x, float y,
                           float z, const char* text, int colour)
{
    tfasttarget t;
    if (!matrix || !fast_target(colour, &t)) return;
    float sx, sy, depth;
    tfastview{camx, camy, camz, matrix->m}.project(x, y, z, &sx, &sy, &depth);
    if (depth >= FAST_NEAR) fast_text(t, sx - t.fxmin, sy - t.fymin, text, colour);
}
