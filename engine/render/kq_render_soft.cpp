// The software back end: polygons as fans of triangles walked edge by edge into the span buffer
// and handed to the filler of their render mode, wire lines, the screen clear and flush, the screen
// capture, and the constant dithering and texel-offset tables every filler shares.
#include <algorithm>
#include <utility>

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"
#include "engine/render/kq_render_spanmap.h"
#include "engine/scene/kq_material3d.h"

namespace {

// Keeps the state of one polygon at a time for the engine's back-end calls. The shader call must
// come first, then begin, the vertices and end, because each vertex already draws with the stored
// material, alpha and mode. A filled triangle is drawn in two steps: its edges write the span
// rows, then a filler without arguments reads those rows and this state through
// ptr_trenderpolygon. Screen clearing and capture work apart from that state.
kq_trenderpolygon render_polygon{};

constexpr int RENDER_WIRECOLOUR = 65535;

using kq_trenderfiller = void (*)();

// The untextured fillers by render mode; the textured modes pick theirs by texture type.
constexpr kq_trenderfiller render_untexturedfiller[KQ_RENDER_MAP] = {
    nullptr,
    nullptr, // wire: lines only
    kq_render_flat16,
    kq_render_flattrans16,
    kq_render_flatadd16,
    kq_render_flatsub16,
    kq_render_flatmul16,
    kq_render_gour16,
    kq_render_gourtrans16,
    kq_render_gouradd16,
    kq_render_goursub16,
    kq_render_gourmul16,
};

// The textured fillers by render mode, then by texture: palette, ARGB4444, RGB565.
constexpr kq_trenderfiller render_texturedfillers[KQ_RENDER_NBMODE - KQ_RENDER_MAP][3] = {
    {kq_render_map8, kq_render_map12, kq_render_map16},
    {kq_render_maptrans8, kq_render_maptrans12, kq_render_maptrans16},
    {kq_render_mapadd8, kq_render_mapadd12, kq_render_mapadd16},
    {kq_render_mapsub8, kq_render_mapsub12, kq_render_mapsub16},
    {kq_render_mapmul8, kq_render_mapmul12, kq_render_mapmul16},
    {kq_render_mapbinary8, kq_render_mapbinary12, kq_render_mapbinary16},
    {kq_render_mapalpha8, kq_render_mapalpha12, kq_render_mapalpha16},
    {kq_render_gourmap8, kq_render_gourmap12, kq_render_gourmap16},
    {kq_render_gourmaptrans8, kq_render_gourmaptrans12, kq_render_gourmaptrans16},
    {kq_render_gourmapadd8, kq_render_gourmapadd12, kq_render_gourmapadd16},
    {kq_render_gourmapsub8, kq_render_gourmapsub12, kq_render_gourmapsub16},
    {kq_render_gourmapmul8, kq_render_gourmapmul12, kq_render_gourmapmul16},
    {kq_render_gourmapbinary8, kq_render_gourmapbinary12, kq_render_gourmapbinary16},
    {kq_render_gourmapalpha8, kq_render_gourmapalpha12, kq_render_gourmapalpha16},
};

// Any other texture type draws nothing.
kq_trenderfiller render_texturedfiller(int render, const kq_trendertexture* texture)
{
    // Only for textured modes: a lower `render` would index before the table, which render_filler
    // rules out.
    const kq_trenderfiller* member = render_texturedfillers[render - KQ_RENDER_MAP];
    switch (texture->type) {
    case KQ_RENDER_TEXTURE8: return member[0];
    case KQ_RENDER_TEXTURE4444: return member[1];
    case KQ_RENDER_TEXTURE565: return member[2];
    default: return nullptr;
    }
}

// A null result means nothing is drawn: modes outside the table, the first two modes, and textured
// modes whose material has no texture handle.
kq_trenderfiller render_filler(int render, const kq_tmaterial3d* material)
{
    if (render < 0 || render >= KQ_RENDER_NBMODE) return nullptr;
    if (render < KQ_RENDER_MAP) return render_untexturedfiller[render];
    const auto* texture = static_cast<const kq_trendertexture*>(kq_material3d_gethandle3d(material));
    return texture ? render_texturedfiller(render, texture) : nullptr;
}

// Either flag word is enough, so the global one forces wireframe whatever the engine's own flags
// say.
bool render_wireframe() { return ((ptr_teng3d->flags | kq_render_eng3dflag) & KQ_ENG3D_FLAG_WIREFRAME) != 0; }

// A wire line: in wireframe straight into the screen, else depth-tested in the colour of `colour`.
void render_line(const kq_trendercorner& from, const kq_trendercorner& to, const kq_trendercorner& colour)
{
    const kq_teng3d& e = *ptr_teng3d;
    if (render_wireframe()) {
        // This call takes positions relative to the clip window's corner, while kq_render_wire16
        // below indexes the screen with absolute ones.
        kq_render_fastline2d(from.x - e.fclipxmin, from.y - e.fclipymin, to.x - e.fclipxmin, to.y - e.fclipymin,
                             RENDER_WIRECOLOUR);
        return;
    }
    kq_render_wire16(kq_float_toint(colour.r), kq_float_toint(colour.g), kq_float_toint(colour.b), from.x, from.y,
                     from.z, to.x, to.y, to.z);
}

// Edges run first, previous, third and back, so each row the triangle crosses gets one downward
// edge (slot 0) and one upward edge (slot 1), whatever the winding. With corners on rows 10, 30
// and 20, slot 0 gets rows 10..29 from the first edge, and slot 1 gets 20..29 and then 10..19 from
// the others.
void render_triangle(kq_trenderpolygon& p, const kq_trendercorner& third)
{
    const kq_trendercorner* corner[3] = {&p.first, &p.previous, &third};
    p.firstrow = INT32_MAX;
    p.endrow = INT32_MIN;
    for (int i = 0; i < 3; ++i) {
        const kq_trendercorner& start = *corner[i];
        const kq_trendercorner& end = *corner[(i + 1) % 3];
        const int startrow = kq_float_toint(start.y), endrow = kq_float_toint(end.y);
        kq_render_polygonline(startrow, endrow, startrow > endrow ? 1 : 0, start, end);
        // Start rows suffice for both bounds, since each corner starts exactly one edge.
        p.firstrow = std::min(p.firstrow, startrow);
        p.endrow = std::max(p.endrow, startrow);
    }
    if (const kq_trenderfiller filler = render_filler(p.render, p.material)) filler();
}

// Fills a row's pixels xmin..xmax with one colour; 0 and 0xFFFF are byte fills.
void render_fillrow(uint8_t* row, int count, int colour)
{
    // Both bytes of these two colours are equal, which a byte fill needs; 0x1234 would come out as
    // 0x3434.
    if (colour == 0 || colour == 0xFFFF) {
        kq_dsp_fill(row, colour & 0xFF, count * 2);
        return;
    }
    for (int i = 0; i < count; ++i) kq_render_writepixel(row + 2 * i, colour);
}

} // namespace

kq_trenderpolygon* const ptr_trenderpolygon = &render_polygon;
uint32_t kq_render_eng3dflag = 0;

// Indexed by (row phase << 2) | column phase, with green 16 entries further on. Row phase 1 and
// column phase 2 give cell 6: 4 for red and blue, 2 for green. The values stay below one RGB565
// step, 8 for red and blue and 4 for green.
constinit const int32_t kq_render_ditheringmatrix[32] = {
    0, 4, 2, 6, 6, 2, 4, 0, 3, 7, 1, 5, 5, 1, 7, 3, // red and blue
    0, 2, 1, 2, 2, 1, 2, 0, 1, 2, 0, 2, 2, 0, 2, 1, // green
};

constinit const int32_t kq_render_bilinearmatrix8[16] = {
    0, 128, 32, 160, 192, 64, 224, 96, 48, 176, 16, 144, 240, 112, 208, 80,
};

// Each entry is 128 times its counterpart in kq_render_bilinearmatrix8, so the two must change
// together.
constinit const int32_t kq_render_bilinearmatrix32[16] = {
    0,    16384, 4096,  20480, 24576, 8192,  28672, 12288,
    6144, 22528, 2048,  18432, 30720, 14336, 26624, 10240,
};

void kq_render_fillsoftwareslots(kq_teng3dbackend* backend)
{
    backend->start = kq_render_start;
    backend->stop = kq_render_stop;
    backend->shader = kq_render_polygonshader;
    backend->begin = kq_render_polygonbegin;
    backend->vertex = kq_render_polygonvertex;
    backend->end = kq_render_polygonend;
    backend->drawstaticgeom = nullptr;
    backend->drawdynamicgeom = nullptr;
    backend->flush = kq_render_flush;
    backend->clearscreen = kq_render_clearscreen;
}

int kq_render_start(kq_teng3d*) { return 0; }
int kq_render_stop(kq_teng3d*) { return 0; }

int kq_render_polygonshader(kq_tmaterial3d* material, int alpha, int render, int)
{
    render_polygon.material = material;
    render_polygon.alpha = alpha;
    // Wireframe replaces the requested mode here, so a flag change reaches the stored mode only at
    // the next shader call.
    render_polygon.render = render_wireframe() ? KQ_RENDER_WIRE : render;
    return 0;
}

int kq_render_polygonbegin(int)
{
    render_polygon.nbcorner = 0;
    return 0;
}

// Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4, each drawn as soon as its last corner
// arrives. `previous` must be replaced only after drawing, as it is still the triangle's second
// corner.
int kq_render_polygonvertex(float x, float y, float z, float r, float g, float b, float u, float v)
{
    kq_trenderpolygon& p = render_polygon;
    const kq_trendercorner corner = {x, y, z, r, g, b, u, v};
    if (p.nbcorner == 0) {
        p.first = corner;
    } else {
        if (p.render == KQ_RENDER_WIRE)
            render_line(p.nbcorner == 1 ? p.first : p.previous, corner, corner);
        else if (p.nbcorner >= 2)
            render_triangle(p, corner);
        p.previous = corner;
    }
    ++p.nbcorner;
    return 0;
}

int kq_render_polygonend(kq_teng3d*)
{
    // Closes the outline, which needs at least two corners because `previous` is set from the
    // second on. Filled polygons have nothing left to draw here.
    if (render_polygon.render == KQ_RENDER_WIRE) render_line(render_polygon.previous, render_polygon.first, render_polygon.first);
    return 0;
}

int kq_render_flush() { return kq_driver_screenflush2d(); }

int kq_render_clearscreen(kq_teng3d* engine)
{
    kq_profile_beginelementtime(KQ_PROFILE_FLUSH);
    if (engine->flags & KQ_ENG3D_FLAG_ENABLED) {
        int r = 0, g = 0, b = 0;
        kq_eng3d_getbackgroundcolor(&r, &g, &b);
        const int colour = kq_render_pack(r, g, b);
        auto* screen = reinterpret_cast<uint8_t*>(kq_screen_getbuffer());
        // The clip bounds are inclusive: 0..639 makes 640 pixels.
        const int count = engine->clipxmax - engine->clipxmin + 1;
        for (int y = engine->clipymin; y <= engine->clipymax; ++y)
            render_fillrow(screen + static_cast<ptrdiff_t>(y) * engine->screenpitch + 2 * engine->clipxmin, count,
                           colour);
    }
    kq_profile_endelementtime(KQ_PROFILE_FLUSH);
    return 0;
}

void kq_render_polygonline(int startrow, int endrow, int side, const kq_trendercorner& start,
                           const kq_trendercorner& end)
{
    const kq_trendercorner* from = &start;
    const kq_trendercorner* to = &end;
    // Walking always goes down, so an edge shared by two triangles gets the same values in both,
    // whichever way each runs it. `side` keeps the original direction.
    if (endrow < startrow) {
        std::swap(startrow, endrow);
        std::swap(from, to);
    }
    const int n = endrow - startrow;
    // A horizontal edge writes nothing; the other two edges supply the rows.
    if (n <= 0) return;
    // From row 10 to 14 with x from 100 to 150, n is 4 and the step 50 / 5 = 10, so rows 10..13
    // get 100, 110, 120 and 130.
    const float count = static_cast<float>(n + 1);
    float x = from->x, z = from->z, r = from->r, g = from->g, b = from->b, u = from->u, v = from->v;
    const float dx = (to->x - x) / count, dz = (to->z - z) / count, dr = (to->r - r) / count,
                dg = (to->g - g) / count, db = (to->b - b) / count, du = (to->u - u) / count, dv = (to->v - v) / count;
    // Rows index the span buffer unchecked, so corners must already be clipped to it.
    auto* row = static_cast<kq_trenderspan*>(ptr_teng3d->spanbuffer) + startrow;
    for (int k = 0; k < n; ++k, ++row) {
        row->x[side] = x;
        row->z[side] = z;
        row->r[side] = r;
        row->g[side] = g;
        row->b[side] = b;
        row->u[side] = u;
        row->v[side] = v;
        x += dx, z += dz, r += dr, g += dg, b += db, u += du, v += dv;
    }
}

int kq_render_screencapture(uint16_t* buffer, int sizex, int sizey)
{
    const int width = kq_screen_getsizex(), height = kq_screen_getsizey();
    const uint16_t* screen = kq_screen_getbuffer();
    // A zero size would divide by zero below, and flipping the screen onto itself would overwrite
    // rows still to be read.
    if (sizex < 1 || sizey < 1 || (buffer == screen && sizex == width && sizey == height)) return 0;
    // Steps are 16.16 fixed point: 640 columns into 256 step by 2.5 and read columns 0, 2, 5, 7.
    // Rounding down keeps the last index inside the source.
    const int columnstep = (width << 16) / sizex, rowstep = (height << 16) / sizey;
    int rowacc = 0;
    for (int j = 0; j < sizey; ++j, rowacc += rowstep) {
        // Output row 0 comes from the bottom screen row; rows are taken as exactly `width` pixels
        // apart.
        const uint16_t* source = screen + static_cast<ptrdiff_t>(height - 1 - (rowacc >> 16)) * width;
        uint16_t* out = buffer + static_cast<ptrdiff_t>(j) * sizex;
        int columnacc = 0;
        for (int i = 0; i < sizex; ++i, columnacc += columnstep) out[i] = source[columnacc >> 16];
    }
    return 0;
}

int kq_render_screentomaterial(kq_tmaterial3d* material)
{
    if (!kq_material3d_isdynamic(material) || !(kq_eng3d_getflag() & KQ_ENG3D_FLAG_HIGHQUALITY)) return 0;
    const auto* texture = static_cast<const kq_trendertexture*>(kq_material3d_gethandle3d(material));
    // The capture copies raw RGB565 pixels, which the other texture types would read as something
    // else.
    if (!texture || texture->type != KQ_RENDER_TEXTURE565) return 0;
    kq_tbitmap* picture = texture->picture;
    return kq_render_screencapture(reinterpret_cast<uint16_t*>(picture->picture), picture->sizex, picture->sizey);
}
