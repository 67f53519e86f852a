// The steps of the engine's one polygon clipper, shared by the staged faces and the object faces:
// the depth slab, the facing test, the window test and passes, and the vertices taken from the
// pool. Clip records carry z = 1 / depth and attributes scaled by 65536 / depth, so that the
// window passes interpolate every field linearly in screen space.
#pragma once

#include "engine/core/kq_memarray.h"
#include "engine/eng3d/kq_eng3d.h"

constexpr float KQ_ENG3D_ATTRIBUTESCALE = 65536.0f;
constexpr float KQ_ENG3D_NEAR = 1.0f;

// One corner handed to the clipper: its screen position and depth, and its camera-space x and y,
// which the cuts of the depth slab project again.
struct kq_teng3dclipcorner {
    float sx, sy, depth;
    float cx, cy;
};

// The points of one pass; a pass that would emit more than a buffer holds marks the list.
struct kq_teng3dcliplist {
    kq_teng3dvertex* point;
    int count = 0;
    bool overflow = false;

    kq_teng3dvertex* add()
    {
        if (count == KQ_ENG3D_NBCLIPVERTEX) {
            overflow = true;
            return nullptr;
        }
        return &point[count++];
    }
};

// How the depth pass reads its corners.
enum : int {
    KQ_ENG3D_CLIPSCREEN = 0x1,  // cuts interpolate the screen positions, not camera space
    KQ_ENG3D_CLIPNODEPTH = 0x2, // every corner is taken as lying within the slab
    KQ_ENG3D_CLIPPOSITIONS = 0x4, // only the screen x and y are made: for the tests alone
};

// The corners (positions in corner, plain colour and coordinates in attribute) as clip records in
// `out`, cut to the slab between the near plane and the far limit.
void kq_eng3d_clipdepth(const kq_teng3d& e, int mode, const kq_teng3dclipcorner* corner,
                        const kq_teng3dvertex* attribute, int count, int nbchannel, kq_teng3dcliplist& out);
// Whether a fan triangle of the points turns the front way (screen y grows downward).
bool kq_eng3d_clipfacesfront(const kq_teng3dcliplist& clipped);
// False when the points lie wholly beside the window; else whether they cross its vertical
// (*passx) and horizontal (*passy) edges.
bool kq_eng3d_clipinwindow(const kq_teng3d& e, const kq_teng3dcliplist& clipped, bool* passx, bool* passy);
// The window passes as needed (the staging area is left as it is), then the clipped points as
// pool vertices, turned back into camera space with flag 0x40. Null when fewer than 3 points
// remain, a pass overflows or the pool is short (its request word then set); *count the points.
kq_teng3dvertex* kq_eng3d_clipwindow(kq_teng3d& e, kq_teng3dcliplist clipped, bool passx, bool passy, int nbchannel,
                                     int* count);

// count vertices from the pool, linked in order and filled by fill(index, vertex); null (and the
// pool's request word set) when the pool holds fewer.
template <typename Fill>
kq_teng3dvertex* kq_eng3d_takevertices(kq_teng3d& e, int count, Fill fill)
{
    if (kq_memarray_getnbfreecell(e.vertexpool) < count) {
        e.vertexpoolranout = 1;
        return nullptr;
    }
    kq_teng3dvertex* first = nullptr;
    kq_teng3dvertex** link = &first;
    for (int i = 0; i < count; ++i) {
        auto* v = static_cast<kq_teng3dvertex*>(kq_memarray_alloc(e.vertexpool));
        fill(i, *v);
        *link = v;
        link = &v->next;
    }
    *link = nullptr;
    return first;
}

// A caller drawing many polygons over shared points transforms each point once and hands
// kq_eng3d_renderstaged's steps the corners: the screen position and depth of (x, y, z) through
// the camera, as kq_eng3d_renderstaged computes them for a staged corner under those options...
void kq_eng3d_stagedcorner(int options, const kq_teng3dcamera& camera, float x, float y, float z,
                           kq_teng3dclipcorner* corner);
// ...and kq_eng3d_renderstaged over the staged polygon whose corners are already transformed
// (corner[i] for staged corner i).
void kq_eng3d_renderstagedcorners(int options, const kq_teng3dclipcorner* corner, int nbchannel,
                                  const kq_teng3dshader* shader);

// Whether the pools hold a face and that many vertices; a short pool's request word is set
// (the face pool's first).
bool kq_eng3d_poolshold(kq_teng3d& e, int nbface, int nbvertex);
