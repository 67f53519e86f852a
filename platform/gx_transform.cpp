// Vertices: their attributes, sent directly or read from arrays by index, the position matrix
// and projection into clip space, the primitives they make, clipping to the view volume and the
// viewport onto the screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/gx.h"
#include "platform/gx_internal.h"

namespace {

// Half the side of the clip volume's guard band in x and y, in units of w: primitives are cut
// only where they reach this far outside the viewport, which keeps screen coordinates small
// enough for the rasteriser's fixed point while the scissor does the exact work.
constexpr float GX_GUARDBAND = 16.0f;
// Vertices a triangle can have after the six planes have cut it.
constexpr int GX_MAXCLIPVERTEX = 9;

// The vertex being sent and the primitive it belongs to. On cache lines of its own: the unit's
// thread writes it at every attribute, and the processor reads its own flags at every call.
struct alignas(64) gxtassembly {
    GXPrimitive type;
    GXVtxFmt format;
    uint16_t count;    // vertices the primitive declared
    uint16_t received; // vertices completed so far
    bool open;
    GXAttr lastattr;   // the attribute that completes a vertex
    float position[3];
    float color[4];
    float texcoord[2];
    // Earlier vertices the primitive still needs: the first of a fan, the last two of a strip.
    gxtclipvertex kept[2];
};

gxtassembly gx_assembly;

// ---- Clipping -------------------------------------------------------------------------------

// Signed distance of a vertex to each plane of the view volume (inside when not negative): near
// (z / w >= -1), far (z / w <= 0) and the guard band's four sides.
constexpr int GX_NBPLANE = 6;

float gx_planedistance(const gxtclipvertex& v, int plane)
{
    switch (plane) {
    case 0: return v.z + v.w;
    case 1: return -v.z;
    case 2: return GX_GUARDBAND * v.w + v.x;
    case 3: return GX_GUARDBAND * v.w - v.x;
    case 4: return GX_GUARDBAND * v.w + v.y;
    default: return GX_GUARDBAND * v.w - v.y;
    }
}

uint32_t gx_outcode(const gxtclipvertex& v)
{
    uint32_t code = 0;
    for (int plane = 0; plane < GX_NBPLANE; ++plane)
        if (!(gx_planedistance(v, plane) >= 0.0f)) code |= 1u << plane;
    return code;
}

bool gx_isfinite(const gxtclipvertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

gxtclipvertex gx_lerp(const gxtclipvertex& a, const gxtclipvertex& b, float t)
{
    auto mix = [t](float from, float to) { return from + (to - from) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.r, b.r),
            mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a), mix(a.s, b.s), mix(a.t, b.t)};
}

// Cuts the polygon by one plane; returns the new vertex count.
int gx_clipplane(const gxtclipvertex* in, int count, gxtclipvertex* out, int plane)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const gxtclipvertex& a = in[i];
        const gxtclipvertex& b = in[(i + 1) % count];
        const float da = gx_planedistance(a, plane);
        const float db = gx_planedistance(b, plane);
        if (da >= 0.0f) out[n++] = a;
        // The cut is measured from the inside end, so an edge shared by two polygons is cut at
        // the same point in both.
        if (da >= 0.0f && db < 0.0f) out[n++] = gx_lerp(a, b, da / (da - db));
        if (da < 0.0f && db >= 0.0f) out[n++] = gx_lerp(b, a, db / (db - da));
    }
    return n;
}

// ---- Viewport -------------------------------------------------------------------------------

// Screen positions stay within this many pixels of the origin whatever the viewport, so the
// rasteriser's arithmetic cannot overflow.
constexpr float GX_SCREENLIMIT = 65536.0f;

// Inside [low, high]; NaN gives low. (std::fmin and std::fmax give the same here but are calls.)
template <class T> T gx_clamp(T value, T low, T high)
{
    const T raised = value > low ? value : low;
    return raised < high ? raised : high;
}

gxtscreenvertex gx_toscreen(const gxtclipvertex& v)
{
    const float* viewport = gx_state.viewport; // left, top, width, height, near, far
    const float q = 1.0f / v.w;
    gxtscreenvertex s;
    s.x = gx_clamp(viewport[0] + 0.5f * viewport[2] * (1.0f + v.x * q), -GX_SCREENLIMIT, GX_SCREENLIMIT);
    s.y = gx_clamp(viewport[1] + 0.5f * viewport[3] * (1.0f - v.y * q), -GX_SCREENLIMIT, GX_SCREENLIMIT);
    const double depth = double(v.z) * q * (viewport[5] - viewport[4]) + viewport[5];
    s.z = gx_clamp((depth * gx_draw.zscale + gx_draw.zoffset) * GX_FARTHESTZ, 0.0, double(GX_FARTHESTZ));
    s.q = q;
    s.r = v.r;
    s.g = v.g;
    s.b = v.b;
    s.a = v.a;
    s.s = v.s;
    s.t = v.t;
    return s;
}

// After clipping every w is positive; a polygon that still has one that is not (a degenerate
// projection) is not drawn.
bool gx_screenpolygon(const gxtclipvertex* const* in, int count, gxtscreenvertex* out)
{
    for (int i = 0; i < count; ++i) {
        if (!(in[i]->w > 0.0f)) return false;
        out[i] = gx_toscreen(*in[i]);
    }
    return true;
}

// ---- Primitives -----------------------------------------------------------------------------

// A convex polygon drawn as a fan from its first corner.
void gx_drawpolygon(const gxtclipvertex* const* corners, int count)
{
    gxtscreenvertex screen[GX_MAXCLIPVERTEX];
    if (!gx_screenpolygon(corners, count, screen)) return;
    for (int i = 1; i + 1 < count; ++i) gx_rastertriangle(screen[0], screen[i], screen[i + 1]);
}

void gx_drawtriangle(const gxtclipvertex& a, const gxtclipvertex& b, const gxtclipvertex& c)
{
    if (!gx_isfinite(a) || !gx_isfinite(b) || !gx_isfinite(c)) return;
    const uint32_t ca = gx_outcode(a), cb = gx_outcode(b), cc = gx_outcode(c);
    if (ca & cb & cc) return;
    const uint32_t crossed = ca | cb | cc;
    const gxtclipvertex* corners[GX_MAXCLIPVERTEX] = {&a, &b, &c};
    // Most triangles lie inside every plane: they are drawn from the caller's vertices, uncopied.
    if (!crossed) {
        gx_drawpolygon(corners, 3);
        return;
    }
    gxtclipvertex polygon[2][GX_MAXCLIPVERTEX];
    int count = 3;
    int current = 0;
    for (int i = 0; i < count; ++i) polygon[0][i] = *corners[i];
    for (int plane = 0; plane < GX_NBPLANE && count >= 3; ++plane) {
        if (!(crossed & (1u << plane))) continue;
        count = gx_clipplane(polygon[current], count, polygon[current ^ 1], plane);
        current ^= 1;
    }
    if (count < 3) return;
    for (int i = 0; i < count; ++i) corners[i] = &polygon[current][i];
    gx_drawpolygon(corners, count);
}

void gx_drawline(const gxtclipvertex& a, const gxtclipvertex& b)
{
    if (!gx_isfinite(a) || !gx_isfinite(b)) return;
    float t0 = 0.0f, t1 = 1.0f;
    for (int plane = 0; plane < GX_NBPLANE; ++plane) {
        const float da = gx_planedistance(a, plane);
        const float db = gx_planedistance(b, plane);
        if (da < 0.0f && db < 0.0f) return;
        if (da < 0.0f) t0 = std::max(t0, da / (da - db));
        else if (db < 0.0f) t1 = std::min(t1, da / (da - db));
    }
    if (t0 > t1) return;
    const gxtclipvertex ends[2] = {gx_lerp(a, b, t0), gx_lerp(a, b, t1)};
    const gxtclipvertex* corners[2] = {&ends[0], &ends[1]};
    gxtscreenvertex screen[2];
    if (gx_screenpolygon(corners, 2, screen)) gx_rasterline(screen[0], screen[1]);
}

// Feeds vertex number `index` of the open primitive to its primitive.
void gx_assemble(const gxtclipvertex& v, uint16_t index)
{
    gxtclipvertex* kept = gx_assembly.kept;
    switch (gx_assembly.type) {
    case GX_TRIANGLES:
        if (index % 3 == 2) gx_drawtriangle(kept[0], kept[1], v);
        else kept[index % 3] = v;
        break;
    case GX_TRIANGLESTRIP:
        // Every other triangle of a strip turns the other way round: swap its first two.
        if (index < 2) {
            kept[index] = v;
            break;
        }
        if (index % 2 == 0) gx_drawtriangle(kept[0], kept[1], v);
        else gx_drawtriangle(kept[1], kept[0], v);
        kept[0] = kept[1];
        kept[1] = v;
        break;
    case GX_TRIANGLEFAN:
        if (index >= 2) gx_drawtriangle(kept[0], kept[1], v);
        kept[index >= 1 ? 1 : 0] = v;
        break;
    case GX_LINES:
        if (index % 2 == 1) gx_drawline(kept[0], v);
        else kept[0] = v;
        break;
    case GX_LINESTRIP:
        if (index >= 1) gx_drawline(kept[0], v);
        kept[0] = v;
        break;
    }
}

// The next vertex starts white with texture coordinate (0, 0), for descriptors without them.
void gx_clearvertex()
{
    const float white[4] = {255, 255, 255, 255};
    std::memcpy(gx_assembly.color, white, sizeof white);
    gx_assembly.texcoord[0] = gx_assembly.texcoord[1] = 0.0f;
}

// The completed vertex through the current matrix and the projection, into its primitive.
void gx_emitvertex()
{
    gxtassembly& a = gx_assembly;
    const GXHostDrawState& d = gx_draw;
    const float(*m)[4] = d.posmtx[d.currentmtx / 3];
    const float* p = a.position;
    float eye[3];
    for (int i = 0; i < 3; ++i) eye[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    const float* k = d.projection;
    gxtclipvertex v;
    if (d.projectiontype == GX_PERSPECTIVE) {
        v.x = k[0] * eye[0] + k[1] * eye[2];
        v.y = k[2] * eye[1] + k[3] * eye[2];
        v.w = -eye[2];
    } else {
        v.x = k[0] * eye[0] + k[1];
        v.y = k[2] * eye[1] + k[3];
        v.w = 1.0f;
    }
    v.z = k[4] * eye[2] + k[5];
    v.r = a.color[0];
    v.g = a.color[1];
    v.b = a.color[2];
    v.a = a.color[3];
    v.s = a.texcoord[0];
    v.t = a.texcoord[1];
    gx_assemble(v, a.received);
    ++a.received;
    gx_clearvertex();
}

// An attribute of the vertex has arrived; the last one of the descriptor completes the vertex.
void gx_attributedone(GXAttr attr)
{
    if (attr == gx_assembly.lastattr) gx_emitvertex();
}

bool gx_accepting() { return gx_assembly.open && gx_assembly.received < gx_assembly.count; }

// Element `index` of an indexed attribute's array, null without an array.
const uint8_t* gx_arrayelement(GXAttr attr, uint16_t index)
{
    const GXHostArray& array = gx_draw.arrays[attr];
    if (!array.base) return nullptr;
    return static_cast<const uint8_t*>(array.base) + size_t{index} * array.stride;
}

const GXHostVtxAttrFmt& gx_format(GXAttr attr) { return gx_draw.vtxattrfmt[gx_assembly.format][attr]; }

// The processor's: the open primitive was begun on a frame nobody looks at, so its vertices are
// dropped as they come, never sent.
bool gx_dropping;

} // namespace

void gx_begin(GXPrimitive type, GXVtxFmt format, uint16_t count)
{
    gxtassembly& a = gx_assembly;
    a.type = type;
    a.format = format < GX_MAX_VTXFMT ? format : GX_VTXFMT0;
    a.count = count;
    a.received = 0;
    a.open = false;
    for (uint32_t attr = 0; attr < GX_VA_MAXATTR; ++attr) {
        if (gx_draw.vtxdesc[attr] == GX_NONE) continue;
        a.lastattr = static_cast<GXAttr>(attr);
        a.open = true; // a descriptor without attributes sends no vertex
    }
    gx_clearvertex();
}

void gx_end() { gx_assembly.open = false; }

void gx_position(float x, float y, float z)
{
    if (!gx_accepting()) return;
    gx_assembly.position[0] = x;
    gx_assembly.position[1] = y;
    gx_assembly.position[2] = z;
    gx_attributedone(GX_VA_POS);
}

void gx_positionindex(uint16_t index)
{
    if (!gx_accepting()) return;
    float xyz[3] = {0, 0, 0};
    if (const uint8_t* element = gx_arrayelement(GX_VA_POS, index))
        std::memcpy(xyz, element, gx_format(GX_VA_POS).count == GX_POS_XY ? 2 * sizeof(float) : sizeof xyz);
    gx_position(xyz[0], xyz[1], xyz[2]);
}

void gx_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!gx_accepting()) return;
    const float color[4] = {float(r), float(g), float(b), float(a)};
    std::memcpy(gx_assembly.color, color, sizeof color);
    gx_attributedone(GX_VA_CLR0);
}

void gx_colorindex(uint16_t index)
{
    if (!gx_accepting()) return;
    uint8_t rgba[4] = {255, 255, 255, 255};
    if (const uint8_t* element = gx_arrayelement(GX_VA_CLR0, index))
        std::memcpy(rgba, element, gx_format(GX_VA_CLR0).type == GX_RGB8 ? 3 : 4);
    gx_color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void gx_texcoord(float s, float t)
{
    if (!gx_accepting()) return;
    gx_assembly.texcoord[0] = s;
    gx_assembly.texcoord[1] = t;
    gx_attributedone(GX_VA_TEX0);
}

void gx_texcoordindex(uint16_t index)
{
    if (!gx_accepting()) return;
    float st[2] = {0, 0};
    if (const uint8_t* element = gx_arrayelement(GX_VA_TEX0, index)) std::memcpy(st, element, sizeof st);
    gx_texcoord(st[0], st[1]);
}

// The processor's side: each call goes into the display list being recorded, or to the unit.

void GXBegin(GXPrimitive type, GXVtxFmt format, uint16_t count)
{
    if (gx_listrecording()) return gx_listbegin(type, format, count);
    // On a frame nobody looks at the primitive's vertices are dropped as they come, unsent; a
    // display list being recorded still takes them above.
    gx_dropping = gx_drawingskipped;
    if (!gx_dropping) gx_sendrecord<gx_begin>(type, format, count);
}

void GXEnd() { gx_sendrecord<gx_end>(); }

void GXPosition3f32(float x, float y, float z)
{
    if (gx_listrecording()) {
        for (float value : {x, y, z}) gx_listwritefloat(value);
        return;
    }
    if (!gx_dropping) gx_sendrecord<gx_position>(x, y, z);
}

void GXPosition2f32(float x, float y)
{
    if (gx_listrecording()) {
        for (float value : {x, y}) gx_listwritefloat(value);
        return;
    }
    if (!gx_dropping) gx_sendrecord<gx_position>(x, y, 0.0f);
}

void GXPosition1x16(uint16_t index)
{
    if (gx_listrecording()) return gx_listwrite16(index);
    if (!gx_dropping) gx_sendrecord<gx_positionindex>(index);
}

void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (gx_listrecording()) {
        const uint8_t rgba[4] = {r, g, b, a};
        return gx_listwrite(rgba, sizeof rgba);
    }
    if (!gx_dropping) gx_sendrecord<gx_color>(r, g, b, a);
}

void GXColor3u8(uint8_t r, uint8_t g, uint8_t b)
{
    if (gx_listrecording()) {
        const uint8_t rgb[3] = {r, g, b};
        return gx_listwrite(rgb, sizeof rgb);
    }
    if (!gx_dropping) gx_sendrecord<gx_color>(r, g, b, uint8_t{255});
}

void GXColor1x16(uint16_t index)
{
    if (gx_listrecording()) return gx_listwrite16(index);
    if (!gx_dropping) gx_sendrecord<gx_colorindex>(index);
}

void GXTexCoord2f32(float s, float t)
{
    if (gx_listrecording()) {
        for (float value : {s, t}) gx_listwritefloat(value);
        return;
    }
    if (!gx_dropping) gx_sendrecord<gx_texcoord>(s, t);
}

void GXTexCoord1x16(uint16_t index)
{
    if (gx_listrecording()) return gx_listwrite16(index);
    if (!gx_dropping) gx_sendrecord<gx_texcoordindex>(index);
}
