// State shared by the parts of the graphics stand-in: set-up and copy (gx.cpp), draw state
// (gx_state.cpp), vertices, transform and clipping (gx_transform.cpp), display lists
// (gx_displaylist.cpp), rasterisation (gx_raster.cpp), textures (gx_texture.cpp), and the per-pixel
// stages from colour to blending (gx_blend.cpp).
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/gx.h"

extern GXHostState gx_state;
extern GXHostDrawState gx_draw;
// The frame being made will not be looked at (GXHostSkipDrawing): primitives and the 2D flip's
// poke leave the EFB as it is.
extern bool gx_drawingskipped;

// Largest depth value, the far end of the 24-bit range.
constexpr uint32_t GX_FARTHESTZ = 0xFFFFFF;

// A rectangle of the EFB in pixels.
struct gxtrect {
    uint16_t left;
    uint16_t top;
    uint16_t right; // exclusive
    uint16_t bottom;
};

// The embedded frame buffer. Colours are kept in three planes so that the display copy and the
// 2D flip's poke are plain copies of rows: the top bits of each colour as RGB565 stored low byte
// first (the external frame buffer's own format), the low bits (red 3, green 2, blue 3, from the
// high bit down) and the alpha. The rectangle last cleared is marked uniform until a depth is
// written, so that clearing it or a part of it to the same value again costs nothing: frames without
// 3D pay no depth clear. The colours last cleared are marked the same way until a colour is written
// (a span or a poke), so that the clears of frames nobody looks at, which draw nothing, cost nothing.
// The planes hold the host's largest EFB; only the part of gx_efb's size is in use.
struct gxtframebuffer {
    uint8_t rgb565[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH][2];
    uint8_t lowbits[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    uint8_t alpha[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    uint32_t depth[GX_HOST_EFB_MAXHEIGHT][GX_HOST_EFB_MAXWIDTH];
    bool depthuniform;
    uint32_t depthvalue;
    gxtrect depthuniformrect;
    bool coloruniform;
    uint32_t colorvalue; // A, R, G, B from the high byte down
    gxtrect coloruniformrect;
    // No depth of a row is nearer than its bound (0 holds for any row): a span nearer than the
    // bound passes a less-or-equal test without reading the row, as 2D drawn over 3D does.
    uint32_t depthnearest[sizeof depth / sizeof depth[0]];
};

extern gxtframebuffer gx_framebuffer;

// The EFB's size in use (GXHostSetEfbSize).
struct gxtefbsize {
    uint16_t width;
    uint16_t height;
};

extern gxtefbsize gx_efb;

// A colour's bytes in the planes: the RGB565 pixel's high and low byte and the low bits; and the
// channels back from them.
inline uint8_t gx_planehigh(uint32_t r, uint32_t g) { return static_cast<uint8_t>((r & 0xF8) | (g >> 5)); }
inline uint8_t gx_planelow(uint32_t g, uint32_t b) { return static_cast<uint8_t>(((g << 3) & 0xE0) | (b >> 3)); }
inline uint8_t gx_planebits(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint8_t>(((r << 5) & 0xE0) | ((g << 3) & 0x18) | (b & 0x07));
}
inline uint8_t gx_planered(uint32_t high, uint32_t bits) { return static_cast<uint8_t>((high & 0xF8) | (bits >> 5)); }
inline uint8_t gx_planegreen(uint32_t high, uint32_t low, uint32_t bits)
{
    return static_cast<uint8_t>(((high << 5) & 0xE0) | ((low >> 3) & 0x1C) | ((bits >> 3) & 0x03));
}
inline uint8_t gx_planeblue(uint32_t low, uint32_t bits) { return static_cast<uint8_t>(((low << 3) & 0xF8) | (bits & 0x07)); }

// The pixel at (x, y), inside the EFB, as A, R, G, B from the high byte down.
inline void gx_framebufferwrite(uint16_t x, uint16_t y, uint32_t argb)
{
    gx_framebuffer.coloruniform = false;
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    gx_framebuffer.rgb565[y][x][0] = gx_planelow(g, b);
    gx_framebuffer.rgb565[y][x][1] = gx_planehigh(r, g);
    gx_framebuffer.lowbits[y][x] = gx_planebits(r, g, b);
    gx_framebuffer.alpha[y][x] = static_cast<uint8_t>(argb >> 24);
}

inline uint32_t gx_framebufferread(uint16_t x, uint16_t y)
{
    const uint32_t low = gx_framebuffer.rgb565[y][x][0], high = gx_framebuffer.rgb565[y][x][1];
    const uint32_t bits = gx_framebuffer.lowbits[y][x];
    return (uint32_t{gx_framebuffer.alpha[y][x]} << 24) | (uint32_t{gx_planered(high, bits)} << 16) |
           (uint32_t{gx_planegreen(high, low, bits)} << 8) | gx_planeblue(low, bits);
}

// Every pixel black with alpha 0, every depth the farthest.
void gx_framebufferreset();

// Draw state resolved for the per-pixel stages whenever the state behind it changes.
struct gxtpixelstate {
    bool alphapass[256]; // the alpha compare's answer for each alpha
    bool alphatest;      // some alpha fails
};

extern gxtpixelstate gx_pixel;

// Back to the state after GXInit.
void gx_drawreset();

// Big-endian words, as the unit reads them from memory.
inline uint16_t gx_get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
inline void gx_set16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}
inline float gx_getfloat(const uint8_t* at)
{
    const uint32_t bits = uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The EFB pixel's colour as an RGB565 value.
inline uint16_t gx_framebufferrgb565(uint16_t x, uint16_t y)
{
    return static_cast<uint16_t>(gx_framebuffer.rgb565[y][x][1] << 8 | gx_framebuffer.rgb565[y][x][0]);
}

// Keeps the rows' depth bounds (gxtframebuffer::depthnearest) when a rectangle's depths are all set
// to z.
void gx_depthfilled(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, uint32_t z);

// Gives a rectangle of the EFB (right and bottom exclusive, inside the EFB) the copy-clear colour
// and depth, as a clearing copy does.
void gx_framebufferclear(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);

// ---- Display lists --------------------------------------------------------------------------

// True while a display list is being recorded; the vertex commands then write their bytes with
// gx_listwrite instead of drawing.
bool gx_listrecording();
void gx_listwrite(const void* bytes, uint32_t count);
void gx_listwrite16(uint32_t value);
void gx_listwritefloat(float value);
// The opening bytes of a primitive.
void gx_listbegin(GXPrimitive type, GXVtxFmt format, uint16_t count);

// A vertex in clip space with its colour (0..255) and texture coordinate.
struct gxtclipvertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
};

// A vertex on screen: position in pixels, depth in units of the 24-bit range, 1 / w, colour and
// texture coordinate.
struct gxtscreenvertex {
    float x, y;
    double z;
    float q;
    float r, g, b, a;
    float s, t;
};

void gx_rastertriangle(const gxtscreenvertex& v0, const gxtscreenvertex& v1, const gxtscreenvertex& v2);
void gx_rasterline(const gxtscreenvertex& v0, const gxtscreenvertex& v1);

// How the colour of a run of pixels varies: one colour, linear on screen, or linear in space
// (divided by the interpolated 1 / w at each pixel).
enum class gxshading : uint8_t { constant, affine, perspective };

// A run of pixels x0 .. x1 - 1 of one row with the values at its first pixel and their steps
// per pixel. Depth is 24-bit with 16 fraction bits. Under perspective shading the colour values
// are colour x q and q is 1 / w; texture coordinates are likewise s x q and t x q when the
// texture's shading is perspective (it is never constant).
struct gxtspan {
    uint16_t y;
    uint16_t x0;
    uint16_t x1;
    gxshading shading;
    gxshading texshading;
    int64_t z;
    int64_t dz;
    float q;
    float dq;
    float c[4]; // r, g, b, a
    float dc[4];
    float st[2]; // s, t
    float dst[2];
};

// A depth as a span holds it: kept inside the depth range (NaN as the nearest), with 16 fraction
// bits, rounded to nearest with halves away from zero. Inline rather than llround, a library call
// made twice a span: the fraction v - trunc(v) of a value under 2^40 is exact, so the rounding is too.
inline int64_t gx_spandepthfixed(double depth)
{
    const double v = std::min(std::max(0.0, depth), double(GX_FARTHESTZ)) * 65536.0;
    const auto whole = static_cast<int64_t>(v);
    return whole + int64_t{v - double(whole) >= 0.5};
}

// The colours of a span's pixels, one row of bytes per channel r, g, b, a.
struct gxtspancolors {
    uint8_t c[4][GX_HOST_EFB_MAXWIDTH];
};

// Runs the pixels of the span through colour, texture, alpha compare, depth and blending into
// the EFB.
void gx_fragmentspan(const gxtspan& span);

// ---- Textures -------------------------------------------------------------------------------

// True when the TEV stage modulates by texture map 0 and a texture is loaded there.
bool gx_texturing();
// A write over the bytes from `start` on, by the processor (flushed) or by the unit: kept textures
// whose buffer it touches read their bytes again at their next use.
void gx_texturewritten(const void* start, size_t bytes);
// Reads the texels of map 0 that a primitive whose corners' texture coordinates lie from `low` to
// `high` (s, then t) samples, where not read since the load (call only while gx_texturing(), before
// its spans).
void gx_texturereach(const float low[2], const float high[2]);
// Multiplies the span's colours by the texels of map 0 (call only while gx_texturing()). With
// `pass` (a byte per pixel and three zeros past the end), groups of four pixels that all failed
// may be skipped: their colours are never written.
void gx_spantexture(const gxtspan& span, int count, const uint8_t* pass, gxtspancolors& colors);
// Back to no texture loaded, at GXInit.
void gx_texturereset();
