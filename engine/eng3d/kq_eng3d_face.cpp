// The object face pipeline: one face of a transformed object becomes engine faces. Back ends
// without a depth buffer get screen-space polygons, cut into fan triangles clipped to the depth
// slab and the window when the object crosses them; the depth-buffer back end gets each face
// whole in camera space, culled only. Fast-geometry objects skip the queue and draw at once.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/eng3d/kq_eng3d_clip.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr int FACE_VERTICESPERTRIANGLE = 9; // a triangle cut by six planes
constexpr int FACE_POOLMARGIN = 6;
constexpr float FACE_COLOURUNIT = 256.0f;

// One corner of a face: its record, and its point in camera space and on the screen (x, y and
// the camera depth).
struct tfacecorner {
    const kq_tobj3dpointface& pointface;
    const kq_tobj3dpoint& camera;
    const kq_tobj3dpoint& screen;
};

tfacecorner face_corner(const kq_tobj3d& o, const kq_tobj3dface& f, int k)
{
    const kq_tobj3dpointface& pointface = o.pointface[f.firstpointface + k];
    return {pointface, o.pointdst3d[pointface.point], o.pointdst2d[pointface.point]};
}

// At least 3 corners, 1 to 4 channels with modes the back ends know, and every corner and its
// point within the object's arrays of this frame.
bool face_isdrawable(const kq_tobj3d& o, const kq_tobj3dface& f)
{
    if (f.nbpointface < 3 || f.nbchannel < 1 || f.nbchannel > KQ_ENG3D_NBCHANNEL) return false;
    for (int c = 0; c < f.nbchannel; ++c)
        if (!kq_render_isvalidmode(f.render[c])) return false;
    if (!o.pointface || !o.pointdst3d || !o.pointdst2d) return false;
    if (f.firstpointface < 0 || f.firstpointface > o.nbpointface - f.nbpointface) return false;
    for (int k = 0; k < f.nbpointface; ++k)
        if (o.pointface[f.firstpointface + k].point >= static_cast<uint32_t>(o.nbpointdst)) return false;
    return true;
}

bool face_indepthrange(const kq_teng3d& e, const kq_tobj3dface& f)
{
    return f.sortdepth >= 1 && f.sortdepth < e.farlimit;
}

// The corner's lit colour and the coordinates of every channel, plain.
void face_attributes(const kq_tobj3dpointface& pointface, kq_teng3dvertex& v)
{
    v.r = pointface.colordst[KQ_ENG3D_RED];
    v.g = pointface.colordst[KQ_ENG3D_GREEN];
    v.b = pointface.colordst[KQ_ENG3D_BLUE];
    std::copy(std::begin(pointface.u), std::end(pointface.u), v.u);
    std::copy(std::begin(pointface.v), std::end(pointface.v), v.v);
}

void face_cameravertex(const tfacecorner& corner, kq_teng3dvertex& v)
{
    face_attributes(corner.pointface, v);
    v.x = corner.camera.x;
    v.y = corner.camera.y;
    v.z = corner.camera.z;
}

// The screen convention: z = 1 / depth and every attribute times 65536 / depth.
void face_screenvertex(const tfacecorner& corner, kq_teng3dvertex& v)
{
    face_attributes(corner.pointface, v);
    const float inverse = 1.0f / corner.screen.z, scale = KQ_ENG3D_ATTRIBUTESCALE * inverse;
    v.x = corner.screen.x;
    v.y = corner.screen.y;
    v.z = inverse;
    v.r *= scale;
    v.g *= scale;
    v.b *= scale;
    for (int c = 0; c < KQ_ENG3D_NBCHANNEL; ++c) {
        v.u[c] *= scale;
        v.v[c] *= scale;
    }
}

kq_tmaterial3d* face_material(const kq_tobj3d& o, const kq_tobj3dface& f, int c)
{
    return kq_scn3d_getindexedmaterial3d(o.scene, f.material[c]);
}

// The engine face of the object face over the vertices, animated and queued at the face's depth.
// The last channel of a face with several is never animated.
void face_queue(kq_teng3d& e, kq_tobj3d& o, const kq_tobj3dface& f, kq_teng3dvertex* vertex, int nbvertex)
{
    auto* face = static_cast<kq_teng3dface*>(kq_memarray_alloc(e.facepool));
    face->flags = f.flags;
    face->nbvertex = static_cast<uint16_t>(nbvertex);
    face->nbchannel = f.nbchannel;
    std::memcpy(face->render, f.render, sizeof(face->render));
    std::memcpy(face->color, f.color, sizeof(face->color));
    for (int c = 0; c < f.nbchannel; ++c) face->material[c] = face_material(o, f, c);
    face->vertex = vertex;
    const int animated = f.nbchannel > 1 ? f.nbchannel - 1 : 1;
    for (int c = 0; c < animated; ++c) {
        const kq_tmaterial3d* material = face->material[c];
        if (material && material->animationtype != KQ_MATERIAL3D_ANIMATIONNONE)
            kq_eng3d_updatematerialanim(face, material, static_cast<int>(o.count), c);
    }
    kq_eng3d_addfacetowzlist(face, f.sortdepth);
    o.flags |= KQ_OBJ3D_DRAWN;
}

// Fast geometry: channel 0 straight to the back end, lit in the gouraud modes.
void face_drawfast(kq_teng3d& e, const kq_tobj3d& o, const kq_tobj3dface& f, bool cameraspace)
{
    const int n = f.nbpointface;
    kq_profile_addelementcount(KQ_PROFILE_NBTRIANGLE, n - 2);
    kq_profile_addelementcount(KQ_PROFILE_NBFACEFAN, 1);
    const uint8_t* colour = f.color[0];
    const int render = f.render[0];
    e.backend.shader(face_material(o, f, 0), colour[KQ_ENG3D_ALPHA], render, f.flags & KQ_OBJ3DFACE_DOUBLESIDED);
    e.backend.begin(n);
    const bool gouraud = kq_render_isgouraud(render);
    const float red = colour[KQ_ENG3D_RED], green = colour[KQ_ENG3D_GREEN], blue = colour[KQ_ENG3D_BLUE];
    for (int k = 0; k < n; ++k) {
        const tfacecorner corner = face_corner(o, f, k);
        const uint8_t* lit = corner.pointface.colordst;
        float r = red, g = green, b = blue;
        if (gouraud) {
            r = lit[KQ_ENG3D_RED] * (red / FACE_COLOURUNIT);
            g = lit[KQ_ENG3D_GREEN] * (green / FACE_COLOURUNIT);
            b = lit[KQ_ENG3D_BLUE] * (blue / FACE_COLOURUNIT);
        }
        const float u = corner.pointface.u[0], v = corner.pointface.v[0];
        if (cameraspace) {
            e.backend.vertex(corner.camera.x, corner.camera.y, corner.camera.z, r, g, b, u, v);
        } else {
            const float inverse = 1.0f / corner.screen.z, scale = KQ_ENG3D_ATTRIBUTESCALE * inverse;
            e.backend.vertex(corner.screen.x, corner.screen.y, inverse, r * scale, g * scale, b * scale, u * scale,
                             v * scale);
        }
    }
    e.backend.end(&e);
}

// The face whole, one vertex a corner, in camera space or on the screen.
void face_sendwhole(kq_teng3d& e, kq_tobj3d& o, const kq_tobj3dface& f, bool cameraspace)
{
    if (!face_isdrawable(o, f)) return;
    if (o.flags & KQ_OBJ3D_FASTGEOM) {
        face_drawfast(e, o, f, cameraspace);
        return;
    }
    const int n = f.nbpointface;
    if (!kq_eng3d_poolshold(e, 1, n + FACE_POOLMARGIN)) return;
    kq_teng3dvertex* vertex = kq_eng3d_takevertices(e, n, [&](int k, kq_teng3dvertex& v) {
        if (cameraspace)
            face_cameravertex(face_corner(o, f, k), v);
        else
            face_screenvertex(face_corner(o, f, k), v);
    });
    face_queue(e, o, f, vertex, n);
}

// Fan triangle k (corners 0, k + 1, k + 2) cut to the depth slab, unless `mode` takes it whole;
// false when a corner is not finite.
bool face_cliptriangle(const kq_teng3d& e, const kq_tobj3d& o, const kq_tobj3dface& f, int k, int mode,
                       int nbchannel, kq_teng3dcliplist& clipped)
{
    kq_teng3dclipcorner corner[3];
    kq_teng3dvertex attribute[3];
    const int index[3] = {0, k + 1, k + 2};
    for (int i = 0; i < 3; ++i) {
        const tfacecorner c = face_corner(o, f, index[i]);
        corner[i] = {c.screen.x, c.screen.y, c.screen.z, c.camera.x, c.camera.y};
        if (!std::isfinite(corner[i].sx) || !std::isfinite(corner[i].sy) || !std::isfinite(corner[i].depth))
            return false;
        face_attributes(c.pointface, attribute[i]);
    }
    kq_eng3d_clipdepth(e, mode, corner, attribute, 3, nbchannel, clipped);
    return true;
}

// Narrower or lower than a pixel.
bool face_issmall(const kq_teng3dcliplist& clipped)
{
    auto extent = [&clipped](float kq_teng3dvertex::*axis) {
        float least = clipped.point[0].*axis, most = least;
        for (int i = 1; i < clipped.count; ++i) {
            least = std::min(least, clipped.point[i].*axis);
            most = std::max(most, clipped.point[i].*axis);
        }
        return most - least;
    };
    return extent(&kq_teng3dvertex::x) < 1.0f || extent(&kq_teng3dvertex::y) < 1.0f;
}

// One fan triangle of the clipping form: culled, clipped to the window and queued.
void face_drawtriangle(kq_teng3d& e, kq_tobj3d& o, const kq_tobj3dface& f, int k, int mode)
{
    kq_teng3dcliplist clipped{e.clipbuffera};
    if (!face_cliptriangle(e, o, f, k, mode, f.nbchannel, clipped) || clipped.count == 0) return;
    if ((o.flags & KQ_OBJ3D_LOD) && face_issmall(clipped)) return; // objects that drop sub-pixel triangles
    if (!(f.flags & KQ_OBJ3DFACE_DOUBLESIDED) && !kq_eng3d_clipfacesfront(clipped)) return;
    bool passx = false, passy = false;
    if (!kq_eng3d_clipinwindow(e, clipped, &passx, &passy)) return;
    int count = 0;
    kq_teng3dvertex* vertex = kq_eng3d_clipwindow(e, clipped, passx, passy, f.nbchannel, &count);
    if (vertex) face_queue(e, o, f, vertex, count);
}

} // namespace

void kq_eng3d_render3d(kq_tobj3d* object, const kq_tobj3dface* face)
{
    kq_teng3d& e = *ptr_teng3d;
    if (!face_isdrawable(*object, *face)) return;
    const int nbtriangle = face->nbpointface - 2;
    if (!kq_eng3d_poolshold(e, nbtriangle, FACE_VERTICESPERTRIANGLE * nbtriangle)) return;
    if (!face_indepthrange(e, *face)) return;
    const int mode = (object->flags & KQ_OBJ3D_CROSSZ) ? 0 : KQ_ENG3D_CLIPNODEPTH;
    for (int k = nbtriangle - 1; k >= 0; --k) face_drawtriangle(e, *object, *face, k, mode);
}

void kq_eng3d_render3dnoclip(kq_tobj3d* object, const kq_tobj3dface* face)
{
    kq_teng3d& e = *ptr_teng3d;
    face_sendwhole(e, *object, *face, e.flags & KQ_ENG3D_FLAG_CAMERASPACE);
}

void kq_eng3d_render4dnoclip(kq_tobj3d* object, const kq_tobj3dface* face)
{
    face_sendwhole(*ptr_teng3d, *object, *face, true);
}

// Culling for the depth-buffer back end: the face goes whole when some fan triangle, cut to the
// depth slab, keeps a front-facing part.
void kq_eng3d_render4d(kq_tobj3d* object, const kq_tobj3dface* face)
{
    kq_teng3d& e = *ptr_teng3d;
    if (!face_isdrawable(*object, *face) || !face_indepthrange(e, *face)) return;
    if (face->flags & KQ_OBJ3DFACE_DOUBLESIDED) {
        face_sendwhole(e, *object, *face, true);
        return;
    }
    for (int k = 0; k + 2 < face->nbpointface; ++k) {
        kq_teng3dcliplist clipped{e.clipbuffera};
        if (!face_cliptriangle(e, *object, *face, k, KQ_ENG3D_CLIPPOSITIONS, 0, clipped)) return;
        if (clipped.count > 0 && kq_eng3d_clipfacesfront(clipped)) {
            face_sendwhole(e, *object, *face, true);
            return;
        }
    }
}
