// Rasterisation: which pixels a triangle or a line covers inside the scissor, and the values of
// depth, 1 / w and colour there, handed to the per-pixel stages a run of pixels at a time.
//
// A primitive is set up whole (its edges, planes, texels reached and the state record it is drawn
// with), then drawn row by row: at once, or, with the unit on threads of its own, queued as an item
// whose rows the threads draw by bands (gx_bands.cpp).
//
// Triangles follow the top-left rule on pixel centres, with vertices snapped to 1/16 pixel: a
// pixel whose centre lies on an edge belongs to the triangle on the edge's right or below it, so
// triangles that share an edge cover each pixel along it exactly once. Each row's span comes from
// exact integer edge positions; the values along it are stepped per pixel from plane equations.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/hostsse.h"

namespace {

constexpr int GX_SUBPIXEL = 16;
constexpr int GX_HALFPIXEL = GX_SUBPIXEL / 2;

// Pixels that may be drawn: the scissor inside the EFB, right and bottom exclusive.
struct gxtbounds {
    int x0, y0, x1, y1;
};

gxtbounds gx_scissorbounds()
{
    const uint32_t* s = gx_state.scissor; // left, top, width, height
    auto clamp = [](uint64_t v, uint32_t limit) { return static_cast<int>(std::min<uint64_t>(v, limit)); };
    return {clamp(s[0], gx_efb.width), clamp(s[1], gx_efb.height), clamp(uint64_t{s[0]} + s[2], gx_efb.width),
            clamp(uint64_t{s[1]} + s[3], gx_efb.height)};
}

int64_t gx_ceildiv(int64_t n, int64_t d) // d > 0
{
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// The first pixel whose centre is at or past a coordinate given in subpixels.
int64_t gx_firstcentre(int64_t subpixel) { return gx_ceildiv(subpixel - GX_HALFPIXEL, GX_SUBPIXEL); }

// An edge from (xa, ya) down to (xa + dx, ya + dy) in subpixels, dy > 0, and the first pixel of
// each row whose centre is at or right of it: ceil(n / d) for n = (xa - 1/2 pixel) dy + (yc - ya) dx,
// yc the row's centre, and d = 1 pixel dy. The quotient is estimated from a reciprocal kept with
// the edge rather than divided out on every row: screen positions within 2^16 pixels keep |n|
// under 2^43, so n is exact as a double and the estimate's error, under |n| 2^-51 / d, is less
// than the 1 / d between neighbouring quotients. The estimate is then within one of the
// quotient, and the remainder's sign corrects it.
//
// From one row to the next n grows by 1 pixel dx, d stays: the quotient then moves by floor(dx / dy)
// pixels, or one more, as the remainder carried in integers says (gxtedgewalk), exactly as the
// division of each row would give it.
struct gxtedge {
    int64_t xa, ya, dx, dy;
    double reciprocal; // 1 / (GX_SUBPIXEL dy); 0 for a level edge, which has no rows
    int64_t rowpixels; // floor(dx / dy): pixels the quotient moves a row, at least
    int64_t rowexcess; // GX_SUBPIXEL (dx - rowpixels dy): what n grows by beyond that, in [0, d)

    gxtedge(int64_t xa_, int64_t ya_, int64_t dx_, int64_t dy_)
        : xa(xa_), ya(ya_), dx(dx_), dy(dy_), reciprocal(dy_ > 0 ? 1.0 / double(GX_SUBPIXEL * dy_) : 0.0),
          rowpixels(dy_ > 0 ? dx_ / dy_ - int64_t{dx_ % dy_ < 0} : 0), rowexcess(GX_SUBPIXEL * (dx_ - rowpixels * dy_))
    {
    }

    int64_t numerator(int py) const
    {
        const int64_t yc = int64_t{py} * GX_SUBPIXEL + GX_HALFPIXEL;
        return (xa - GX_HALFPIXEL) * dy + (yc - ya) * dx;
    }

    int64_t pixel(int py) const
    {
        const int64_t n = numerator(py);
        const int64_t d = GX_SUBPIXEL * dy;
        const auto estimate = static_cast<int64_t>(double(n) * reciprocal); // truncated
        const int64_t remainder = n - estimate * d;                         // in [-d, d]
        return estimate + int64_t{remainder > 0} - int64_t{remainder <= -d};
    }
};

// An edge's first pixels down its rows from row py on, one row a call of next().
struct gxtedgewalk {
    const gxtedge* edge;
    int64_t pixel;
    int64_t excess; // pixel d - n, in [0, d)

    gxtedgewalk(const gxtedge& e, int py)
        : edge(&e), pixel(e.pixel(py)), excess(pixel * GX_SUBPIXEL * e.dy - e.numerator(py))
    {
    }

    void next()
    {
        // n grows by rowpixels d + rowexcess: one pixel more than rowpixels unless that leaves a
        // whole d of excess.
        const int64_t d = GX_SUBPIXEL * edge->dy;
        excess += d - edge->rowexcess;
        const bool over = excess >= d;
        pixel += edge->rowpixels + 1 - int64_t{over};
        excess -= over ? d : 0;
    }
};

// The values a triangle's spans take from planes over the screen, one lane each:
// value(x, y) = c + dx x + dy y, x and y in pixels. The lanes are set up and evaluated side by side,
// two to an SSE2 register, where one at a time each waited on its own chain of double operations:
// every lane still goes through the same operations in the same order, so the same values. The
// colours' lanes come last: a triangle of one colour (most are) sets up and evaluates the others
// alone.
enum gxtlane { GX_LANEQ, GX_LANES, GX_LANET, GX_LANEZ, GX_LANER, GX_LANEG, GX_LANEB, GX_LANEA, GX_NBLANE };
static_assert(GX_NBLANE % 2 == 0 && GX_LANER % 2 == 0, "lanes go two to a register, the colours' apart");

// The lanes a triangle's spans use: all, or all but the colours'.
int gx_lanes(gxshading shading) { return shading == gxshading::constant ? int{GX_LANER} : int{GX_NBLANE}; }

struct gxtplanes {
    alignas(16) double c[GX_NBLANE];
    alignas(16) double dx[GX_NBLANE];
    alignas(16) double dy[GX_NBLANE];

    double at(int lane, double x, double y) const { return c[lane] + dx[lane] * x + dy[lane] * y; }

    // The values of the first `lanes` lanes at (x, y).
    void at(double x, double y, int lanes, double (&value)[GX_NBLANE]) const
    {
        const __m128d px = _mm_set1_pd(x), py = _mm_set1_pd(y);
        for (int i = 0; i < lanes; i += 2) {
            const __m128d along = _mm_add_pd(_mm_load_pd(&c[i]), _mm_mul_pd(_mm_load_pd(&dx[i]), px));
            _mm_storeu_pd(&value[i], _mm_add_pd(along, _mm_mul_pd(_mm_load_pd(&dy[i]), py)));
        }
    }
};

// The snapped corners of a triangle in pixels, and the planes through values at each corner.
struct gxtcorners {
    double x[3], y[3];
    double area; // twice the signed area

    // The planes of the first `lanes` lanes through f[j][lane] at corner j.
    gxtplanes planes(const double (&f)[3][GX_NBLANE], int lanes) const
    {
        const __m128d x0 = _mm_set1_pd(x[0]), y0 = _mm_set1_pd(y[0]), twice = _mm_set1_pd(area);
        const __m128d x10 = _mm_set1_pd(x[1] - x[0]), x20 = _mm_set1_pd(x[2] - x[0]);
        const __m128d y10 = _mm_set1_pd(y[1] - y[0]), y20 = _mm_set1_pd(y[2] - y[0]);
        gxtplanes p;
        for (int i = 0; i < lanes; i += 2) {
            const __m128d f0 = _mm_loadu_pd(&f[0][i]);
            const __m128d f10 = _mm_sub_pd(_mm_loadu_pd(&f[1][i]), f0), f20 = _mm_sub_pd(_mm_loadu_pd(&f[2][i]), f0);
            const __m128d dx = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(f10, y20), _mm_mul_pd(f20, y10)), twice);
            const __m128d dy = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(f20, x10), _mm_mul_pd(f10, x20)), twice);
            _mm_store_pd(&p.dx[i], dx);
            _mm_store_pd(&p.dy[i], dy);
            _mm_store_pd(&p.c[i], _mm_sub_pd(_mm_sub_pd(f0, _mm_mul_pd(dx, x0)), _mm_mul_pd(dy, y0)));
        }
        return p;
    }
};

// Everything a triangle's spans are stepped from: the planes of the values that vary, and what
// every span of it shares (kinds of shading, steps along x, and the colour when constant).
struct gxttriangle {
    gxtplanes planes;
    gxtspan shared;
};

bool gx_culled(int64_t area)
{
    switch (gx_draw.cullmode) {
    case GX_CULL_NONE: return false;
    case GX_CULL_FRONT: return area > 0;
    case GX_CULL_BACK: return area < 0;
    case GX_CULL_ALL: return true;
    }
    return false;
}

// Depth of the span's first pixel (its plane's value `first` there) and its step, from the plane
// at both ends of the span, each kept inside the depth range so that every pixel between is too.
// The step is the quotient truncated, as integer division gives it: the difference is under 2^41
// and the pixels under 2^11, so the double quotient, rounded once, cannot reach or cross a whole
// number it does not equal, and a double division costs far less than a 64-bit integer one.
void gx_spandepth(gxtspan& span, const gxtplanes& planes, double first, double y)
{
    const int last = span.x1 - 1;
    span.z = gx_spandepthfixed(first);
    if (last <= span.x0) {
        span.dz = 0;
        return;
    }
    const int64_t difference = gx_spandepthfixed(planes.at(GX_LANEZ, last + 0.5, y)) - span.z;
    span.dz = static_cast<int64_t>(double(difference) / double(last - span.x0));
}

void gx_makespan(const gxttriangle& t, int py, int x0, int x1, gxtspan& span)
{
    span = t.shared;
    span.y = static_cast<uint16_t>(py);
    span.x0 = static_cast<uint16_t>(x0);
    span.x1 = static_cast<uint16_t>(x1);
    const double x = x0 + 0.5, y = py + 0.5;
    double value[GX_NBLANE];
    t.planes.at(x, y, gx_lanes(span.shading), value);
    gx_spandepth(span, t.planes, value[GX_LANEZ], y);
    span.q = static_cast<float>(value[GX_LANEQ]);
    if (span.shading != gxshading::constant)
        for (int i = 0; i < 4; ++i) span.c[i] = static_cast<float>(value[GX_LANER + i]);
    for (int i = 0; i < 2; ++i) span.st[i] = static_cast<float>(value[GX_LANES + i]);
}

// The planes of the triangle's values: depth, 1 / w and texture coordinates always, colours too
// unless the corners agree on one colour. Texture coordinates and colours are on the screen when
// every corner has the same w, else through value / w.
gxttriangle gx_setup(const gxtcorners& k, const gxtscreenvertex* v[3])
{
    gxttriangle t;
    gxtspan& shared = t.shared;
    shared = gxtspan{};
    const bool flat = v[0]->q == v[1]->q && v[0]->q == v[2]->q;
    shared.texshading = flat ? gxshading::affine : gxshading::perspective;
    const float gxtscreenvertex::*colour[] = {&gxtscreenvertex::r, &gxtscreenvertex::g, &gxtscreenvertex::b,
                                              &gxtscreenvertex::a};
    bool same = true;
    for (int i = 0; i < 4; ++i) {
        const float c0 = v[0]->*colour[i];
        same = same && c0 == v[1]->*colour[i] && c0 == v[2]->*colour[i];
        shared.c[i] = c0;
        shared.dc[i] = 0.0f;
    }
    shared.shading = same ? gxshading::constant : shared.texshading;
    const int lanes = gx_lanes(shared.shading);
    // Texture coordinates and colours on the screen, or over w.
    auto spaced = [&](const gxtscreenvertex& corner, float value) { return double(value) * (flat ? 1.0 : double(corner.q)); };
    double f[3][GX_NBLANE];
    for (int j = 0; j < 3; ++j) {
        f[j][GX_LANEQ] = v[j]->q;
        f[j][GX_LANES] = spaced(*v[j], v[j]->s);
        f[j][GX_LANET] = spaced(*v[j], v[j]->t);
        f[j][GX_LANEZ] = v[j]->z;
        for (int i = GX_LANER; i < lanes; ++i) f[j][i] = spaced(*v[j], v[j]->*colour[i - GX_LANER]);
    }
    t.planes = k.planes(f, lanes);
    shared.dq = static_cast<float>(t.planes.dx[GX_LANEQ]);
    for (int i = 0; i < 2; ++i) shared.dst[i] = static_cast<float>(t.planes.dx[GX_LANES + i]);
    if (!same)
        for (int i = 0; i < 4; ++i) shared.dc[i] = static_cast<float>(t.planes.dx[GX_LANER + i]);
    return t;
}

// llround inline, as six calls a triangle cost more than their rounding: below 2^52 the fraction
// v - trunc(v) is exact, so halves go away from zero as llround's do; larger values and NaN go to
// llround itself.
int64_t gx_snap(float coordinate)
{
    const double v = double(coordinate) * GX_SUBPIXEL;
    if (!(std::fabs(v) < 0x1p52)) return std::llround(v);
    const auto whole = static_cast<int64_t>(v);
    const double fraction = v - double(whole);
    return whole + int64_t{fraction >= 0.5} - int64_t{fraction <= -0.5};
}

// The corners' indexes by y, ties in their order (as std::sort leaves three): compared and swapped
// in place rather than through the library's sort loops, a call and a move each triangle.
void gx_sortbyy(int (&order)[3], const int64_t (&Y)[3])
{
    auto arrange = [&](int a, int b) {
        if (Y[order[b]] < Y[order[a]]) std::swap(order[a], order[b]);
    };
    arrange(0, 1);
    arrange(1, 2);
    arrange(0, 1);
}

// Every pixel's texture coordinates lie between its primitive's corners' (pixels are weighted sums
// of the corners, weighted by 1 / w when that differs): the texels there are read before the spans
// sample them. A corner with a NaN, or not in front of the eye, may send pixels anywhere.
void gx_reachtexture(const gxtscreenvertex* const* v, int corners)
{
    if (!gx_texturing()) return;
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (int i = 0; i < corners; ++i) {
        const float st[2] = {v[i]->s, v[i]->t};
        const bool anywhere = !(v[i]->q > 0.0f);
        for (int k = 0; k < 2; ++k) {
            const bool wild = anywhere || std::isnan(st[k]);
            low[k] = wild ? -INFINITY : std::min(low[k], st[k]);
            high[k] = wild ? INFINITY : std::max(high[k], st[k]);
        }
    }
    gx_texturereach(low, high);
}

// A triangle set up: what its rows are drawn from. Built member by member: braces around so large
// a record made the compiler clear all of it before filling it in.
struct gxttriangleitem {
    const gxtfragment* fragment;
    gxttriangle t;
    gxtedge longedge, upper, lower;
    int64_t ymid; // the middle corner's y in subpixels
    bool midright;
    int x0, x1; // the scissor's columns

    gxttriangleitem(const gxtcorners& k, const gxtscreenvertex* v[3], const gxtedge& longedge_, const gxtedge& upper_,
                    const gxtedge& lower_, int64_t ymid_, bool midright_, const gxtbounds& bounds)
        : fragment(nullptr), t(gx_setup(k, v)), longedge(longedge_), upper(upper_), lower(lower_), ymid(ymid_),
          midright(midright_), x0(bounds.x0), x1(bounds.x1)
    {
    }
};

// The triangle's rows in order from a first one: the columns each covers, its two edges walked
// down the rows, the short one changing at the middle corner.
struct gxtrowwalk {
    const gxttriangleitem& d;
    gxtedgewalk longedge, shortedge;
    bool upper; // the short edge walked is the upper one

    static bool above(const gxttriangleitem& d, int py) { return int64_t{py} * GX_SUBPIXEL + GX_HALFPIXEL < d.ymid; }

    gxtrowwalk(const gxttriangleitem& d_, int py)
        : d(d_), longedge(d.longedge, py), shortedge(above(d, py) ? d.upper : d.lower, py), upper(above(d, py))
    {
    }

    // The columns x0 .. x1 - 1 of row py, the row after the last one asked for (or the first),
    // inside the triangle and the scissor: none when x0 >= x1.
    std::pair<int, int> columns(int py)
    {
        if (upper && !above(d, py)) {
            shortedge = gxtedgewalk(d.lower, py);
            upper = false;
        }
        const int64_t left = d.midright ? longedge.pixel : shortedge.pixel;
        const int64_t right = d.midright ? shortedge.pixel : longedge.pixel;
        longedge.next();
        shortedge.next();
        return {static_cast<int>(std::max<int64_t>(left, d.x0)), static_cast<int>(std::min<int64_t>(right, d.x1))};
    }
};

// Each row's span is made a row ahead, and the memory it will read asked for then, so that the
// wait for it overlaps the row drawn meanwhile.
void gx_trianglerows(const void* item, int top, int bottom)
{
    const auto& d = *static_cast<const gxttriangleitem*>(item);
    gxtrowwalk rows(d, top);
    auto make = [&](int py, gxtspan& span) {
        if (py >= bottom) return false;
        const auto [x0, x1] = rows.columns(py);
        if (x0 >= x1) return false;
        gx_makespan(d.t, py, x0, x1, span);
        gx_spanprefetch(span, *d.fragment);
        return true;
    };
    // The row's span and the next one's, by turns: made in place rather than copied along.
    gxtspan spans[2];
    bool drawn = make(top, spans[0]);
    for (int py = top, now = 0; py < bottom; ++py, now ^= 1) {
        const bool nextdrawn = make(py + 1, spans[now ^ 1]);
        if (drawn) gx_fragmentspan(spans[now], *d.fragment);
        drawn = nextdrawn;
    }
}

// A line set up: its ends, which way it runs and the pixel centres along its longer axis.
struct gxtlineitem {
    const gxtfragment* fragment;
    gxtscreenvertex a, b;
    bool xmajor, constant;
    float major0, delta, minor0, minordelta;
    int first, last;       // pixels along the longer axis
    int minorlow, minorhigh; // the scissor across it
};

void gx_linerows(const void* item, int top, int bottom)
{
    const auto& d = *static_cast<const gxtlineitem*>(item);
    const gxtscreenvertex &a = d.a, &b = d.b;
    const float colora[4] = {a.r, a.g, a.b, a.a}, colorb[4] = {b.r, b.g, b.b, b.a};
    for (int p = d.first; p <= d.last; ++p) {
        const float t = (p + 0.5f - d.major0) / d.delta;
        const int m = static_cast<int>(std::floor(d.minor0 + t * d.minordelta));
        if (m < d.minorlow || m >= d.minorhigh) continue;
        gxtspan span{};
        span.y = static_cast<uint16_t>(d.xmajor ? m : p);
        if (span.y < top || span.y >= bottom) continue;
        span.x0 = static_cast<uint16_t>(d.xmajor ? p : m);
        span.x1 = static_cast<uint16_t>(span.x0 + 1);
        span.shading = d.constant ? gxshading::constant : gxshading::perspective;
        span.texshading = gxshading::perspective;
        const double z = a.z + (b.z - a.z) * double(t);
        span.z = gx_spandepthfixed(z);
        span.q = a.q + (b.q - a.q) * t;
        for (int i = 0; i < 4; ++i)
            span.c[i] = d.constant ? colora[i] : colora[i] * a.q + (colorb[i] * b.q - colora[i] * a.q) * t;
        span.st[0] = a.s * a.q + (b.s * b.q - a.s * a.q) * t;
        span.st[1] = a.t * a.q + (b.t * b.q - a.t * a.q) * t;
        gx_fragmentspan(span, *d.fragment);
    }
}

// Draws the rows `top` to `bottom` of an item set up, at once or queued for the bands, with the
// record of the state it is drawn with; its pixels may no longer be the EFB's last clear.
template <class Item> void gx_rasterise(Item& item, gxtitemdraw draw, int top, int bottom)
{
    if (!gx_fifoinline) gx_bandsreserve(sizeof item + sizeof(gxtfragment));
    item.fragment = gx_fragment();
    gx_framebuffer.coloruniform = false;
    if (item.fragment->zwrite) gx_framebuffer.depthuniform = false;
    if (gx_fifoinline) draw(&item, top, bottom);
    else new (gx_bandsitem(draw, top, bottom, sizeof item)) Item(item);
}

} // namespace

void gx_rastertriangle(const gxtscreenvertex& v0, const gxtscreenvertex& v1, const gxtscreenvertex& v2)
{
    const gxtscreenvertex* v[3] = {&v0, &v1, &v2};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = gx_snap(v[i]->x);
        Y[i] = gx_snap(v[i]->y);
    }
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0 || gx_culled(area)) return;

    // Rows from the top corner to the bottom one, the middle corner splitting the short side.
    int order[3] = {0, 1, 2};
    gx_sortbyy(order, Y);
    const int top = order[0], mid = order[1], bottom = order[2];
    const gxtbounds bounds = gx_scissorbounds();
    const int64_t firstrow = std::max<int64_t>(gx_firstcentre(Y[top]), bounds.y0);
    const int64_t endrow = std::min<int64_t>(gx_firstcentre(Y[bottom]), bounds.y1);
    if (firstrow >= endrow) return;

    const gxtedge longedge{X[top], Y[top], X[bottom] - X[top], Y[bottom] - Y[top]};
    const gxtedge upper{X[top], Y[top], X[mid] - X[top], Y[mid] - Y[top]};
    const gxtedge lower{X[mid], Y[mid], X[bottom] - X[mid], Y[bottom] - Y[mid]};
    // The middle corner lies right of the long edge when the sorted corners turn anticlockwise.
    const bool midright = longedge.dx * upper.dy - upper.dx * longedge.dy < 0;

    gxtcorners k;
    for (int i = 0; i < 3; ++i) {
        k.x[i] = double(X[i]) / GX_SUBPIXEL;
        k.y[i] = double(Y[i]) / GX_SUBPIXEL;
    }
    k.area = double(area) / (GX_SUBPIXEL * GX_SUBPIXEL);
    gxttriangleitem item(k, v, longedge, upper, lower, Y[mid], midright, bounds);
    gx_reachtexture(v, 3);
    gx_rasterise(item, gx_trianglerows, static_cast<int>(firstrow), static_cast<int>(endrow));
}

// A line one pixel wide: one pixel per pixel centre along its longer axis, from its first end up
// to but not including its second, so that the segments of a strip meet without overlapping.
void gx_rasterline(const gxtscreenvertex& a, const gxtscreenvertex& b)
{
    const bool xmajor = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    const float major0 = xmajor ? a.x : a.y;
    const float delta = xmajor ? b.x - a.x : b.y - a.y;
    const float minor0 = xmajor ? a.y : a.x;
    const float minordelta = xmajor ? b.y - a.y : b.x - a.x;
    if (delta == 0.0f) return;
    const gxtbounds bounds = gx_scissorbounds();
    const int majorlow = xmajor ? bounds.x0 : bounds.y0, majorhigh = xmajor ? bounds.x1 : bounds.y1;
    const int minorlow = xmajor ? bounds.y0 : bounds.x0, minorhigh = xmajor ? bounds.y1 : bounds.x1;

    // Pixel centres p + 0.5 in [major0, major0 + delta), or in (major0 + delta, major0] going back.
    const float end = major0 + delta;
    int first, last;
    if (delta > 0.0f) {
        first = static_cast<int>(std::ceil(major0 - 0.5f));
        last = static_cast<int>(std::ceil(end - 0.5f)) - 1;
    } else {
        first = static_cast<int>(std::floor(end - 0.5f)) + 1;
        last = static_cast<int>(std::floor(major0 - 0.5f));
    }
    first = std::max(first, majorlow);
    last = std::min(last, majorhigh - 1);

    const gxtscreenvertex* ends[2] = {&a, &b};
    gx_reachtexture(ends, 2);
    if (first > last || bounds.y0 >= bounds.y1) return;
    const bool constant = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    gxtlineitem item{nullptr, a, b, xmajor, constant, major0, delta, minor0, minordelta, first, last, minorlow, minorhigh};
    gx_rasterise(item, gx_linerows, bounds.y0, bounds.y1);
}
