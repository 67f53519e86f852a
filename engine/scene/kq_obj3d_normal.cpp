// Point normals: each point's normal is the mean of the fan-triangle normals of the faces using it,
// for the source points and for every morph frame.
//
// The fan normals are computed once per face and each point walks a list of the corners that use
// it, in face order and corner order: the sums of the per-point scan of every face, in the same
// order, at a cost linear in the corner count.
#include <vector>

#include "engine/core/kq_math.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

// What a degenerate point (unused, or whose face normals cancel) gets.
constexpr kq_tobj3dpoint OBJ3D_SOURCEDEFAULT = {0.0f, -0.999999f, 0.0f};
constexpr kq_tobj3dpoint OBJ3D_MORPHDEFAULT = {0.0f, 0.9999f, 0.0f};

struct tcornerref {
    int32_t face;
    int32_t corner;
};

// The corners of every usable face, grouped by point: point i's corners are
// corners[first[i] .. first[i + 1] - 1]. Faces with fewer than three corners, or with a corner
// outside the arrays, have no normal and add nothing.
struct tpointcorners {
    std::vector<int32_t> first;
    std::vector<tcornerref> corners;
    std::vector<int32_t> fanstart;  // per face: its first fan triangle in the normal list, -1 unusable
    int32_t nbfan = 0;
};

tpointcorners obj3d_pointcorners(const kq_tobj3d* object)
{
    tpointcorners list;
    list.first.assign(static_cast<size_t>(object->nbpoint) + 1, 0);
    list.fanstart.assign(static_cast<size_t>(object->nbface), -1);
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (!obj3d_usableface(object, face)) continue;
        list.fanstart[f] = list.nbfan;
        list.nbfan += face.nbpointface - 2;
        for (int32_t k = 0; k < face.nbpointface; ++k) ++list.first[object->pointface[face.firstpointface + k].point + 1];
    }
    for (int32_t i = 0; i < object->nbpoint; ++i) list.first[i + 1] += list.first[i];
    list.corners.resize(static_cast<size_t>(list.first[object->nbpoint]));
    std::vector<int32_t> next(list.first.begin(), list.first.end() - 1);
    for (int32_t f = 0; f < object->nbface; ++f) {
        if (list.fanstart[f] < 0) continue;
        const kq_tobj3dface& face = object->face[f];
        for (int32_t k = 0; k < face.nbpointface; ++k)
            list.corners[next[object->pointface[face.firstpointface + k].point]++] = {f, k};
    }
    return list;
}

// N(0, m - 1, m) for every fan triangle of every usable face, unit length (or zero), on the points
// given (source points or one morph frame), pivot added as the corner positions have it.
void obj3d_fannormals(const kq_tobj3d* object, const tpointcorners& list, const kq_tobj3dpoint* points,
                      std::vector<kq_tobj3dpoint>* fans)
{
    fans->resize(static_cast<size_t>(list.nbfan));
    for (int32_t f = 0; f < object->nbface; ++f) {
        if (list.fanstart[f] < 0) continue;
        const kq_tobj3dface& face = object->face[f];
        const kq_tobj3dpoint a = obj3d_cornerpoint(object, points, face, 0);
        for (int m = 2; m < face.nbpointface; ++m)
            (*fans)[list.fanstart[f] + m - 2] = obj3d_unitnormal(a, obj3d_cornerpoint(object, points, face, m - 1),
                                                                 obj3d_cornerpoint(object, points, face, m));
    }
}

void obj3d_add(kq_tobj3dpoint* sum, const kq_tobj3dpoint& n)
{
    sum->x += n.x, sum->y += n.y, sum->z += n.z;
}

// The mean of the fan normals next to each corner of the point, made unit, or the default.
kq_tobj3dpoint obj3d_pointnormal(const kq_tobj3d* object, const tpointcorners& list,
                                 const std::vector<kq_tobj3dpoint>& fans, int32_t point, kq_tobj3dpoint fallback)
{
    kq_tobj3dpoint sum = {0.0f, 0.0f, 0.0f};
    int count = 0;
    for (int32_t c = list.first[point]; c < list.first[point + 1]; ++c) {
        const tcornerref ref = list.corners[c];
        count += obj3d_cornerfans(object->face[ref.face].nbpointface, ref.corner,
                                  [&](int m) { obj3d_add(&sum, fans[list.fanstart[ref.face] + m - 2]); });
    }
    return obj3d_meannormal(sum, count, fallback);
}

void obj3d_pointnormals(const kq_tobj3d* object, const tpointcorners& list, const kq_tobj3dpoint* points,
                        kq_tobj3dpoint fallback, kq_tobj3dpoint* normals, std::vector<kq_tobj3dpoint>* fans)
{
    obj3d_fannormals(object, list, points, fans);
    for (int32_t i = 0; i < object->nbpoint; ++i) normals[i] = obj3d_pointnormal(object, list, *fans, i, fallback);
}

}  // namespace

kq_tobj3dpoint obj3d_unitnormal(kq_tobj3dpoint a, kq_tobj3dpoint b, kq_tobj3dpoint c)
{
    kq_tobj3dpoint n;
    kq_eng3d_getcrossproduct(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, &n.x, &n.y, &n.z);
    float length = kq_eng3d_sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0.0f) length = 1.0f;
    return {n.x / length, n.y / length, n.z / length};
}

kq_tobj3dpoint obj3d_meannormal(kq_tobj3dpoint sum, int count, kq_tobj3dpoint fallback)
{
    const float divisor = static_cast<float>(count == 0 ? 1 : count);
    kq_tobj3dpoint mean = {sum.x / divisor, sum.y / divisor, sum.z / divisor};
    float length = kq_eng3d_sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
    if (length != 0.0f) mean = {mean.x / length, mean.y / length, mean.z / length};
    length = kq_eng3d_sqrt(mean.x * mean.x + mean.y * mean.y + mean.z * mean.z);
    return length < 0.5f ? fallback : mean;
}

void kq_obj3d_makenormpts(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    const int32_t count = object->nbpoint;
    obj3d_free(&object->nbnormal, &object->normalsrc);
    obj3d_insert(&object->nbnormal, &object->normalsrc, 0, count);
    obj3d_free(&object->nbmorphnormal, &object->morphnormal);
    if (object->nbmorph > 0) obj3d_insert(&object->nbmorphnormal, &object->morphnormal, 0, object->nbmorph * count);
    const tpointcorners list = obj3d_pointcorners(object);
    std::vector<kq_tobj3dpoint> fans;
    obj3d_pointnormals(object, list, object->pointsrc, OBJ3D_SOURCEDEFAULT, object->normalsrc, &fans);
    for (int32_t frame = 0; frame < object->nbmorph; ++frame) {
        const int32_t cell = frame * count;
        if (cell + count > object->nbmorphpoint || cell + count > object->nbmorphnormal) break;
        obj3d_pointnormals(object, list, object->morphpoint + cell, OBJ3D_MORPHDEFAULT, object->morphnormal + cell,
                           &fans);
    }
}

void kq_obj3d_deletenormpts(kq_tobj3d* object)
{
    if (object == nullptr || object->nbnormal == 0) return;
    obj3d_freework(&object->normaldst);
    object->nbnormaldst = 0;
    obj3d_free(&object->nbmorphnormal, &object->morphnormal);
    obj3d_free(&object->nbnormal, &object->normalsrc);
}
