// The staged-face clipper: a polygon staged in the engine's staging area becomes one engine face.
// Its corners are projected, clipped to the depth slab between the near plane and the far limit,
// tested for facing and against the window, clipped to the window's edges where they cross it,
// and queued. The clipper's steps are shared with the object faces.
#include <algorithm>
#include <cmath>

#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d_clip.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr float STAGED_SCREENSPAN = 256.0f; // virtual-screen units across the window
constexpr float STAGED_SCREENCENTRE = 128.0f;
// Cells beyond the staged corners that the vertex pool must hold before a polygon is clipped.
constexpr int STAGED_POOLMARGIN = 6;

enum tside : int { SIDE_BELOW = -1, SIDE_INSIDE = 0, SIDE_BEYOND = 1 };

tside staged_side(float a, float low, float high)
{
    return a < low ? SIDE_BELOW : (a > high ? SIDE_BEYOND : SIDE_INSIDE);
}

// Walks the edges (p, p + 1) of a closed polygon: an inside corner is emitted; an outside one
// gives the point where the edge enters the slab, unless the next corner lies outside on the same
// side; after either, an outside next corner gives the point where the edge leaves.
// cut(outside, other, side) emits the point on the plane of the outside corner's side.
template <typename Side, typename Emit, typename Cut>
void staged_clipedges(int count, Side side, Emit emit, Cut cut)
{
    for (int p = 0; p < count; ++p) {
        const int c = p + 1 == count ? 0 : p + 1;
        const tside sp = side(p), sc = side(c);
        if (sp == SIDE_INSIDE)
            emit(p);
        else if (sp == sc)
            continue;
        else
            cut(p, c, sp);
        if (sc != SIDE_INSIDE) cut(c, p, sc);
    }
}

// f over the colour and the texture coordinates of the channels in use.
template <typename F>
void staged_attributes(kq_teng3dvertex& out, const kq_teng3dvertex& a, const kq_teng3dvertex& b, int nbchannel, F f)
{
    out.r = f(a.r, b.r);
    out.g = f(a.g, b.g);
    out.b = f(a.b, b.b);
    for (int k = 0; k < nbchannel; ++k) {
        out.u[k] = f(a.u[k], b.u[k]);
        out.v[k] = f(a.v[k], b.v[k]);
    }
}

bool staged_validmodes(const kq_teng3dshader* shader, int nbchannel)
{
    for (int k = 0; k < nbchannel; ++k)
        if (!kq_render_isvalidmode(shader[k].render)) return false;
    return true;
}

// Screen position and depth of one staged corner.
void staged_transformcorner(const kq_teng3d& e, int options, const kq_teng3dcamera& camera, float x, float y, float z,
                            kq_teng3dclipcorner& p)
{
    if (options & KQ_ENG3D_STAGEDSCREEN) {
        const float width = e.fclipxmax - e.fclipxmin, height = e.fclipymax - e.fclipymin;
        p.sx = e.fclipxmin + x * width / STAGED_SCREENSPAN;
        p.sy = e.fclipymin + y * height / STAGED_SCREENSPAN;
        p.depth = z;
        return;
    }
    const float* m = camera.matrix.m;
    if (options & KQ_ENG3D_STAGEDTURNED) {
        p.cx = x - (m[0] * camera.x + m[1] * camera.y + m[2] * camera.z);
        p.cy = y - (m[3] * camera.x + m[4] * camera.y + m[5] * camera.z);
        p.depth = z - (m[6] * camera.x + m[7] * camera.y + m[8] * camera.z);
    } else {
        const float dx = x - camera.x, dy = y - camera.y, dz = z - camera.z;
        p.cx = m[0] * dx + m[1] * dy + m[2] * dz;
        p.cy = m[3] * dx + m[4] * dy + m[5] * dz;
        p.depth = m[6] * dx + m[7] * dy + m[8] * dz;
    }
    const float w = std::max(p.depth, KQ_ENG3D_NEAR);
    p.sx = p.cx / (w * e.projection) + e.centerx;
    p.sy = p.cy / (w * e.projection) + e.centery;
}

// False when a corner is not finite, which no depth or window test could catch.
bool staged_finite(int count, const kq_teng3dclipcorner* point)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(point[i].sx) || !std::isfinite(point[i].sy) || !std::isfinite(point[i].depth)) return false;
    return true;
}

// The depth key from the corners' depths before clipping: the largest, truncated, or the far limit
// - 1 for a polygon reaching across it; 0 when the polygon is not to be drawn.
template <typename Depth>
int staged_depthkey(int count, Depth depth, int far, int lowest)
{
    float nearest = depth(0), farthest = depth(0);
    for (int i = 1; i < count; ++i) {
        nearest = std::min(nearest, depth(i));
        farthest = std::max(farthest, depth(i));
    }
    const int key = std::max(kq_float_toint(farthest), lowest);
    if (key >= far) return kq_float_toint(nearest) < far ? far - 1 : 0;
    return std::max(key, 0);
}

// One window edge pair along one axis: the cut points lie exactly on the edge.
template <float kq_teng3dvertex::*Axis, float kq_teng3dvertex::*Other>
void staged_clipwindow(const kq_teng3dcliplist& in, float low, float high, int nbchannel, kq_teng3dcliplist& out)
{
    auto emit = [&](int i) {
        if (kq_teng3dvertex* v = out.add()) *v = in.point[i];
    };
    auto cut = [&](int a, int b, tside side) {
        kq_teng3dvertex* v = out.add();
        if (!v) return;
        const kq_teng3dvertex &pa = in.point[a], &pb = in.point[b];
        const float edge = side == SIDE_BELOW ? low : high;
        const float t = (edge - pa.*Axis) / (pb.*Axis - pa.*Axis);
        auto along = [t](float x, float y) { return x + t * (y - x); };
        v->*Axis = edge;
        v->*Other = along(pa.*Other, pb.*Other);
        v->z = along(pa.z, pb.z);
        staged_attributes(*v, pa, pb, nbchannel, along);
    };
    staged_clipedges(in.count, [&](int i) { return staged_side(in.point[i].*Axis, low, high); }, emit, cut);
}

// Whether the points' extent along one axis crosses [low, high] (*pass) or misses it (false).
template <float kq_teng3dvertex::*Axis>
bool staged_inwindow(const kq_teng3dcliplist& clipped, float low, float high, bool* pass)
{
    float least = clipped.point[0].*Axis, most = least;
    for (int i = 1; i < clipped.count; ++i) {
        least = std::min(least, clipped.point[i].*Axis);
        most = std::max(most, clipped.point[i].*Axis);
    }
    if ((least < low && most < low) || (most > high && least > high)) return false;
    *pass = least < low || most > high;
    return true;
}

// The face of the shaders over the vertices, queued at the depth key.
void staged_queue(kq_teng3d& e, kq_teng3dvertex* vertex, int nbvertex, int nbchannel, const kq_teng3dshader* shader,
                  int key)
{
    auto* face = static_cast<kq_teng3dface*>(kq_memarray_alloc(e.facepool));
    face->flags = kq_render_flag[shader[0].render];
    face->nbvertex = static_cast<uint16_t>(nbvertex);
    face->nbchannel = static_cast<uint16_t>(nbchannel);
    for (int k = 0; k < nbchannel; ++k) {
        const kq_teng3dshader& s = shader[k];
        face->render[k] = static_cast<uint8_t>(s.render);
        face->color[k][KQ_ENG3D_ALPHA] = static_cast<uint8_t>(s.alpha);
        face->color[k][KQ_ENG3D_RED] = static_cast<uint8_t>(s.red);
        face->color[k][KQ_ENG3D_GREEN] = static_cast<uint8_t>(s.green);
        face->color[k][KQ_ENG3D_BLUE] = static_cast<uint8_t>(s.blue);
        face->material[k] = kq_eng3d_getloadedmaterial(s.material);
    }
    face->vertex = vertex;
    kq_eng3d_addfacetowzlist(face, key);
}

// The depth-buffer form of a screen polygon: every staged corner taken back into camera space at
// its depth, unclipped and unculled.
void staged_screenunclipped(kq_teng3d& e, int nbchannel, const kq_teng3dshader* shader)
{
    const kq_teng3dvertex* staged = e.clipbufferb;
    for (int i = 0; i < e.nbstagedvertex; ++i)
        if (!std::isfinite(staged[i].x) || !std::isfinite(staged[i].y) || !std::isfinite(staged[i].z)) return;
    const int key = staged_depthkey(e.nbstagedvertex, [staged](int i) { return staged[i].z; }, e.farlimit, 1);
    if (key == 0) return;
    const float width = e.fclipxmax - e.fclipxmin, height = e.fclipymax - e.fclipymin;
    kq_teng3dvertex* vertex = kq_eng3d_takevertices(e, e.nbstagedvertex, [&](int i, kq_teng3dvertex& v) {
        const kq_teng3dvertex& s = staged[i];
        v = s;
        v.x = (s.x - STAGED_SCREENCENTRE) * e.projection * s.z * width / STAGED_SCREENSPAN;
        v.y = (s.y - STAGED_SCREENCENTRE) * e.projection * s.z * height / STAGED_SCREENSPAN;
    });
    if (vertex) staged_queue(e, vertex, e.nbstagedvertex, nbchannel, shader, key);
}

} // namespace

// Near and far planes: from the corners into `out`, as clip records.
void kq_eng3d_clipdepth(const kq_teng3d& e, int mode, const kq_teng3dclipcorner* corner,
                        const kq_teng3dvertex* attribute, int count, int nbchannel, kq_teng3dcliplist& out)
{
    const bool positions = mode & KQ_ENG3D_CLIPPOSITIONS;
    auto emit = [&](int i) {
        kq_teng3dvertex* v = out.add();
        if (!v) return;
        v->x = corner[i].sx;
        v->y = corner[i].sy;
        if (positions) return;
        const float inverse = 1.0f / corner[i].depth;
        v->z = inverse;
        staged_attributes(*v, attribute[i], attribute[i], nbchannel,
                          [inverse](float a, float) { return a * KQ_ENG3D_ATTRIBUTESCALE * inverse; });
    };
    auto cut = [&](int a, int b, tside side) {
        kq_teng3dvertex* v = out.add();
        if (!v) return;
        const kq_teng3dclipcorner &pa = corner[a], &pb = corner[b];
        const float plane = side == SIDE_BELOW ? KQ_ENG3D_NEAR : e.ffarlimit;
        const float t = (plane - pa.depth) / (pb.depth - pa.depth);
        if (mode & KQ_ENG3D_CLIPSCREEN) {
            v->x = pa.sx + t * (pb.sx - pa.sx);
            v->y = pa.sy + t * (pb.sy - pa.sy);
        } else {
            v->x = (pa.cx + t * (pb.cx - pa.cx)) / (plane * e.projection) + e.centerx;
            v->y = (pa.cy + t * (pb.cy - pa.cy)) / (plane * e.projection) + e.centery;
        }
        if (positions) return;
        const float inverse = 1.0f / plane;
        v->z = inverse;
        staged_attributes(*v, attribute[a], attribute[b], nbchannel, [t, inverse](float x, float y) {
            const float sa = x * KQ_ENG3D_ATTRIBUTESCALE, sb = y * KQ_ENG3D_ATTRIBUTESCALE;
            return (sa + t * (sb - sa)) * inverse;
        });
    };
    if (mode & KQ_ENG3D_CLIPNODEPTH) {
        for (int i = 0; i < count; ++i) emit(i);
        return;
    }
    staged_clipedges(
        count, [&](int i) { return staged_side(corner[i].depth, KQ_ENG3D_NEAR, e.ffarlimit); }, emit, cut);
}

bool kq_eng3d_clipfacesfront(const kq_teng3dcliplist& clipped)
{
    const kq_teng3dvertex* o = clipped.point;
    const float front = ptr_teng3d->mirrored ? -1.0f : 1.0f;
    for (int i = 1; i + 1 < clipped.count; ++i) {
        const float area = (o[i].x - o[0].x) * (o[i + 1].y - o[0].y) - (o[i + 1].x - o[0].x) * (o[i].y - o[0].y);
        if (front * area < 0.0f) return true;
    }
    return false;
}

bool kq_eng3d_clipinwindow(const kq_teng3d& e, const kq_teng3dcliplist& clipped, bool* passx, bool* passy)
{
    return staged_inwindow<&kq_teng3dvertex::x>(clipped, e.fclipxmin, e.fclipxmax, passx) &&
           staged_inwindow<&kq_teng3dvertex::y>(clipped, e.fclipymin, e.fclipymax, passy);
}

// The horizontal pass goes into a buffer of its own and the vertical one back into the points'
// buffer, so that the staging area keeps its polygon for the next face drawn from it.
kq_teng3dvertex* kq_eng3d_clipwindow(kq_teng3d& e, kq_teng3dcliplist clipped, bool passx, bool passy, int nbchannel,
                                     int* count)
{
    kq_teng3dvertex scratch[KQ_ENG3D_NBCLIPVERTEX];
    kq_teng3dvertex* other = scratch;
    if (passx) {
        kq_teng3dcliplist out{other};
        staged_clipwindow<&kq_teng3dvertex::x, &kq_teng3dvertex::y>(clipped, e.fclipxmin, e.fclipxmax, nbchannel, out);
        other = clipped.point;
        clipped = out;
    }
    if (passy && !clipped.overflow) {
        kq_teng3dcliplist out{other};
        staged_clipwindow<&kq_teng3dvertex::y, &kq_teng3dvertex::x>(clipped, e.fclipymin, e.fclipymax, nbchannel, out);
        clipped = out;
    }
    if (clipped.overflow || clipped.count < 3) return nullptr;
    *count = clipped.count;
    const bool cameraspace = e.flags & KQ_ENG3D_FLAG_CAMERASPACE;
    return kq_eng3d_takevertices(e, clipped.count, [&](int i, kq_teng3dvertex& v) {
        const kq_teng3dvertex& p = clipped.point[i];
        v = p;
        if (!cameraspace) return;
        const float w = 1.0f / p.z;
        v.x = (p.x - e.centerx) * w * e.projection;
        v.y = (p.y - e.centery) * w * e.projection;
        v.z = w;
        staged_attributes(v, p, p, nbchannel, [w](float a, float) { return a * w / KQ_ENG3D_ATTRIBUTESCALE; });
    });
}

bool kq_eng3d_poolshold(kq_teng3d& e, int nbface, int nbvertex)
{
    if (kq_memarray_getnbfreecell(e.facepool) < nbface) {
        e.facepoolranout = 1;
        return false;
    }
    if (kq_memarray_getnbfreecell(e.vertexpool) < nbvertex) {
        e.vertexpoolranout = 1;
        return false;
    }
    return true;
}

kq_tmaterial3d* kq_eng3d_getloadedmaterial(int index)
{
    const kq_teng3d& e = *ptr_teng3d;
    if (!e.loadedmaterial || index < 0 || index >= e.nbloadedmaterial) return nullptr;
    return e.loadedmaterial + index;
}

namespace {

// The checks every staged polygon passes before its corners are read.
bool staged_accepts(kq_teng3d& e, int nbchannel, const kq_teng3dshader* shader)
{
    if (!(e.flags & KQ_ENG3D_FLAG_ENABLED)) return false;
    if (nbchannel < 1 || nbchannel > KQ_ENG3D_NBCHANNEL || !staged_validmodes(shader, nbchannel)) return false;
    const int nbstaged = e.nbstagedvertex;
    if (!kq_eng3d_poolshold(e, 1, nbstaged + STAGED_POOLMARGIN)) return false;
    return nbstaged >= 3 && nbstaged <= KQ_ENG3D_MAXSTAGEDVERTEX;
}

// The staged polygon, its corners transformed into `point`, clipped, culled and queued.
void staged_render(kq_teng3d& e, int options, const kq_teng3dclipcorner* point, int nbchannel,
                   const kq_teng3dshader* shader)
{
    const int nbstaged = e.nbstagedvertex;
    if (!staged_finite(nbstaged, point)) return;
    kq_teng3dcliplist clipped{e.clipbuffera};
    // A depth-buffer back end takes the staged corners: the clipped points serve the tests only.
    const bool depthbuffer = e.flags & KQ_ENG3D_FLAG_DEPTHBUFFER;
    const int mode = ((options & KQ_ENG3D_STAGEDSCREEN) ? KQ_ENG3D_CLIPSCREEN : 0) |
                     (depthbuffer ? KQ_ENG3D_CLIPPOSITIONS : 0);
    kq_eng3d_clipdepth(e, mode, point, e.clipbufferb, nbstaged, nbchannel, clipped);
    if (clipped.overflow || clipped.count == 0) return;
    const int key = staged_depthkey(nbstaged, [point](int i) { return point[i].depth; }, e.farlimit, 0);
    if (key == 0) return;
    if (!(options & (KQ_ENG3D_STAGEDDOUBLESIDED | KQ_ENG3D_STAGEDSCREEN)) && !kq_eng3d_clipfacesfront(clipped)) return;
    bool passx = false, passy = false;
    if (!kq_eng3d_clipinwindow(e, clipped, &passx, &passy)) return;
    if (!depthbuffer) {
        int count = 0;
        kq_teng3dvertex* vertex = kq_eng3d_clipwindow(e, clipped, passx, passy, nbchannel, &count);
        if (vertex) staged_queue(e, vertex, count, nbchannel, shader, key);
        return;
    }
    // The face is every staged corner in camera space.
    const kq_teng3dvertex* staged = e.clipbufferb;
    kq_teng3dvertex* vertex = kq_eng3d_takevertices(e, nbstaged, [&](int i, kq_teng3dvertex& v) {
        v = staged[i];
        v.x = point[i].cx;
        v.y = point[i].cy;
        v.z = point[i].depth;
    });
    if (vertex) staged_queue(e, vertex, nbstaged, nbchannel, shader, key);
}

// The screen form on a depth-buffer back end keeps its corners unclipped: drawn here, true.
bool staged_drawnunclipped(kq_teng3d& e, int options, int nbchannel, const kq_teng3dshader* shader)
{
    if (!(options & KQ_ENG3D_STAGEDSCREEN) || !(e.flags & KQ_ENG3D_FLAG_DEPTHBUFFER)) return false;
    staged_screenunclipped(e, nbchannel, shader);
    return true;
}

} // namespace

void kq_eng3d_renderstaged(int options, const kq_teng3dcamera& camera, int nbchannel, const kq_teng3dshader* shader)
{
    kq_teng3d& e = *ptr_teng3d;
    if (!staged_accepts(e, nbchannel, shader) || staged_drawnunclipped(e, options, nbchannel, shader)) return;
    kq_teng3dclipcorner point[KQ_ENG3D_MAXSTAGEDVERTEX];
    for (int i = 0; i < e.nbstagedvertex; ++i) {
        const kq_teng3dvertex& s = e.clipbufferb[i];
        staged_transformcorner(e, options, camera, s.x, s.y, s.z, point[i]);
    }
    staged_render(e, options, point, nbchannel, shader);
}

void kq_eng3d_stagedcorner(int options, const kq_teng3dcamera& camera, float x, float y, float z,
                           kq_teng3dclipcorner* corner)
{
    staged_transformcorner(*ptr_teng3d, options, camera, x, y, z, *corner);
}

void kq_eng3d_renderstagedcorners(int options, const kq_teng3dclipcorner* corner, int nbchannel,
                                  const kq_teng3dshader* shader)
{
    kq_teng3d& e = *ptr_teng3d;
    if (!staged_accepts(e, nbchannel, shader) || staged_drawnunclipped(e, options, nbchannel, shader)) return;
    staged_render(e, options, corner, nbchannel, shader);
}
