// The face steps of the scene displays: per face, in the loops over every face drawn each frame,
// so they are inline there rather than calls.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d_internal.h"

// False for a face left with fewer than three corners by mesh editing: it has no area to draw,
// and with none its first corner may lie past the corner array.
inline bool scn3d_faceisarea(const kq_tobj3dface* face)
{
    return face->nbpointface >= 3;
}

// The screen box and depth range of a face's projected corners (at least three), and whether one
// fan triangle of them turns toward the viewer: both from one read of the corners.
struct scn3d_facebounds_t {
    float xmin, xmax, ymin, ymax, zmin, zmax;
    bool facing;
};
inline scn3d_facebounds_t scn3d_facebounds(const kq_tobj3d* object, const kq_tobj3dface* face)
{
    const kq_tobj3dpointface* corner = &object->pointface[face->firstpointface];
    const kq_tobj3dpoint* points = object->pointdst2d;
    const kq_tobj3dpoint& p0 = points[corner[0].point];
    const float front = ptr_teng3d->mirrored ? -1.0f : 1.0f;
    scn3d_facebounds_t b{p0.x, p0.x, p0.y, p0.y, p0.z, p0.z, false};
    const kq_tobj3dpoint* before = &p0;
    // std::min and std::max keep the first value unless the second is strictly beyond it, as the
    // comparisons they stand for; they compile to branch-free minimum and maximum instructions.
    for (int k = 1; k < face->nbpointface; ++k) {
        const kq_tobj3dpoint& p = points[corner[k].point];
        b.xmin = std::min(b.xmin, p.x);
        b.xmax = std::max(b.xmax, p.x);
        b.ymin = std::min(b.ymin, p.y);
        b.ymax = std::max(b.ymax, p.y);
        b.zmin = std::min(b.zmin, p.z);
        b.zmax = std::max(b.zmax, p.z);
        // The fan triangle of corners 0, k - 1 and k.
        const float turn = (p.x - p0.x) * (before->y - p0.y) - (before->x - p0.x) * (p.y - p0.y);
        b.facing = b.facing || (k >= 2 && front * turn > 0.0f);
        before = &p;
    }
    return b;
}

// True when the box is less than a pixel wide or high.
inline bool scn3d_facebelowpixel(const scn3d_facebounds_t& b)
{
    return b.xmax - b.xmin < 1.0f || b.ymax - b.ymin < 1.0f;
}

// True when the box lies wholly beyond one side of the engine's float window.
inline bool scn3d_faceoutsidewindow(const scn3d_facebounds_t& b)
{
    const kq_teng3d& e = *ptr_teng3d;
    return (b.xmin < e.fclipxmin && b.xmax < e.fclipxmin) || (b.xmin > e.fclipxmax + 1.0f && b.xmax > e.fclipxmax + 1.0f) ||
           (b.ymin < e.fclipymin && b.ymax < e.fclipymin) || (b.ymin > e.fclipymax + 1.0f && b.ymax > e.fclipymax + 1.0f);
}

// The near and far tests of a face whose object crosses them, with the level-of-detail drop: -1
// skips the face, 1 means it crosses (the object's near/far bit set), 0 that it lies between
// (the bit clear). The sort depth is written unless the face is skipped.
inline int scn3d_depthtest(kq_tobj3d* object, kq_tobj3dface* face, const scn3d_facebounds_t& b)
{
    object->flags &= ~KQ_OBJ3D_CROSSZ;
    if ((object->flags & KQ_OBJ3D_LOD) && scn3d_facebelowpixel(b)) return -1;
    const float far = ptr_teng3d->ffarlimit;
    if (b.zmin < 1.0f) {
        if (b.zmax < 1.0f) return -1;
        object->flags |= KQ_OBJ3D_CROSSZ;
    }
    if (b.zmax > far) {
        if (b.zmin > far) return -1;
        object->flags |= KQ_OBJ3D_CROSSZ;
    }
    const int limit = ptr_teng3d->farlimit;
    const int depth = kq_float_toint(b.zmax);
    face->sortdepth = depth >= limit && kq_float_toint(b.zmin) < limit ? limit - 1 : depth;
    return (object->flags & KQ_OBJ3D_CROSSZ) ? 1 : 0;
}

// The face operation of a face within the depth range: the 4d pair on a depth-buffer back end,
// else clipped only when the crossing bits say it may cross a window edge.
inline void scn3d_drawface(kq_tobj3d* object, const kq_tobj3dface* face, uint32_t crossing)
{
    if (ptr_teng3d->flags & KQ_ENG3D_FLAG_DEPTHBUFFER)
        kq_eng3d_render4dnoclip(object, face);
    else if (crossing & scn3d_crossxy)
        kq_eng3d_render3d(object, face);
    else
        kq_eng3d_render3dnoclip(object, face);
}

// The face operation of a face crossing the near plane or the far limit.
inline void scn3d_drawcrossingface(kq_tobj3d* object, const kq_tobj3dface* face)
{
    if (ptr_teng3d->flags & KQ_ENG3D_FLAG_DEPTHBUFFER)
        kq_eng3d_render4d(object, face);
    else
        kq_eng3d_render3d(object, face);
}
