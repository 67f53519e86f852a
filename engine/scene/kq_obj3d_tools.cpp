// Mesh tools: bounds, the per-frame arrays and the owner's links, welding, snapping, scaling and
// moving the pivot.
#include <algorithm>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"

namespace {

float obj3d_squaredistance(kq_tobj3dpoint a, kq_tobj3dpoint b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float obj3d_weldlimit()
{
    const float w = kq_eng3d_getweldingsize();
    return w * w;
}

kq_tobj3dpoint* obj3d_allocwork(int32_t count)
{
    if (count <= 0) return nullptr;
    return static_cast<kq_tobj3dpoint*>(kq_mem_clearallocdebug(static_cast<uint32_t>(count) * sizeof(kq_tobj3dpoint),
                                                               kq_obj3dsource, __LINE__));
}

void obj3d_movepoints(kq_tobj3dpoint* points, int32_t count, kq_tobj3dpoint by)
{
    for (int32_t i = 0; i < count; ++i) points[i] = {points[i].x + by.x, points[i].y + by.y, points[i].z + by.z};
}

void obj3d_scalepoints(kq_tobj3dpoint* points, int32_t count, float factor)
{
    for (int32_t i = 0; i < count; ++i) points[i] = {points[i].x * factor, points[i].y * factor, points[i].z * factor};
}

// Deletes, highest first, every point no corner refers to.
void obj3d_deleteunused(kq_tobj3d* object)
{
    std::vector<bool> used(static_cast<size_t>(object->nbpoint), false);
    for (int32_t c = 0; c < object->nbpointface; ++c)
        if (object->pointface[c].point < used.size()) used[object->pointface[c].point] = true;
    for (int32_t i = object->nbpoint - 1; i >= 0; --i)
        if (!used[static_cast<size_t>(i)]) kq_obj3d_deletepoint(object, i);
}

// Point j joins point i (i < j), which keeps its place: corners follow, j's cells go.
void obj3d_mergepoint(kq_tobj3d* object, int32_t i, int32_t j)
{
    const auto from = static_cast<uint32_t>(j);
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        uint32_t& point = object->pointface[c].point;
        if (point == from)
            point = static_cast<uint32_t>(i);
        else if (point > from)
            --point;
    }
    const int32_t count = object->nbpoint;
    for (int32_t frame = object->nbmorph - 1; frame >= 0; --frame) {
        obj3d_delete(&object->nbmorphpoint, &object->morphpoint, frame * count + j);
        obj3d_delete(&object->nbmorphnormal, &object->morphnormal, frame * count + j);
    }
    obj3d_delete(&object->nbnormal, &object->normalsrc, j);
    obj3d_delete(&object->nbpoint, &object->pointsrc, j);
}

void obj3d_mergeclose(kq_tobj3d* object, float limit)
{
    for (int32_t i = 0; i < object->nbpoint; ++i)
        for (int32_t j = i + 1; j < object->nbpoint;) {
            if (obj3d_squaredistance(object->pointsrc[i], object->pointsrc[j]) < limit)
                obj3d_mergepoint(object, i, j);
            else
                ++j;
        }
}

int32_t obj3d_cornerpoint(const kq_tobj3d* object, const kq_tobj3dface& face, int k)
{
    return static_cast<int32_t>(object->pointface[face.firstpointface + k].point);
}

// Per face, the first pair of equal neighbours loses its second corner, then a last corner equal to
// the first goes. True when a corner went.
bool obj3d_dropequalcorners(kq_tobj3d* object)
{
    bool changed = false;
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        for (int k = 0; k + 1 < face.nbpointface; ++k)
            if (obj3d_cornerpoint(object, face, k) == obj3d_cornerpoint(object, face, k + 1)) {
                kq_obj3d_deletefacepoint(object, f, k + 1);
                changed = true;
                break;
            }
        const int last = face.nbpointface - 1;
        if (last > 0 && obj3d_cornerpoint(object, face, 0) == obj3d_cornerpoint(object, face, last)) {
            kq_obj3d_deletefacepoint(object, f, last);
            changed = true;
        }
    }
    return changed;
}

bool obj3d_dropflatfaces(kq_tobj3d* object)
{
    bool changed = false;
    for (int32_t f = 0; f < object->nbface;) {
        if (object->face[f].nbpointface < 3) {
            kq_obj3d_deleteface(object, f);
            changed = true;
        } else {
            ++f;
        }
    }
    return changed;
}

void obj3d_movepivot(kq_tobj3d* object, float x, float y, float z)
{
    const kq_tobj3dpoint d = {object->posx - x, object->posy - y, object->posz - z};
    obj3d_movepoints(object->pointsrc, object->nbpoint, d);
    obj3d_movepoints(object->morphpoint, object->nbmorphpoint, d);
    object->spherex += d.x, object->spherey += d.y, object->spherez += d.z;
    object->posx = x, object->posy = y, object->posz = z;
}

}  // namespace

void obj3d_freework(kq_tobj3dpoint** array)
{
    if (*array != nullptr) kq_mem_deallocdebug(*array, kq_obj3dsource, __LINE__);
    *array = nullptr;
}

void obj3d_localbox(const kq_tobj3d* object, kq_tobj3dpoint* low, kq_tobj3dpoint* high)
{
    *low = *high = object->pointsrc[0];
    auto widen = [&](const kq_tobj3dpoint* points, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const kq_tobj3dpoint& p = points[i];
            *low = {std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z)};
            *high = {std::max(high->x, p.x), std::max(high->y, p.y), std::max(high->z, p.z)};
        }
    };
    widen(object->pointsrc, object->nbpoint);
    widen(object->morphpoint, object->nbmorphpoint);
}

void kq_obj3d_makesphere(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    obj3d_localbox(object, &low, &high);
    const kq_tobj3dpoint h = {(high.x - low.x) / 2.0f, (high.y - low.y) / 2.0f, (high.z - low.z) / 2.0f};
    object->spherex = (low.x + high.x) / 2.0f;
    object->spherey = (low.y + high.y) / 2.0f;
    object->spherez = (low.z + high.z) / 2.0f;
    object->sphere = kq_eng3d_sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    object->sizex = h.x + 0.5f, object->sizey = h.y + 0.5f, object->sizez = h.z + 0.5f;
}

void kq_obj3d_makepointer(kq_tobj3d* object, kq_tscn3d* scene)
{
    if (object == nullptr) return;
    object->scene = scene;
    // Cleared, not left as they come: the blend passes read them as the previous frame's points
    // before any transform has filled them.
    obj3d_freework(&object->pointdst2d);
    obj3d_freework(&object->pointdst3d);
    object->pointdst2d = obj3d_allocwork(object->nbpoint);
    object->pointdst3d = obj3d_allocwork(object->nbpoint);
    object->nbpointdst = object->pointdst3d != nullptr ? object->nbpoint : 0;
    obj3d_freework(&object->normaldst);
    object->normaldst = obj3d_allocwork(object->nbnormal);
    object->nbnormaldst = object->normaldst != nullptr ? object->nbnormal : 0;
    kq_octree_updatepointer(&object->octree, kq_scn3d_updateoctreecallback, object);
}

void kq_obj3d_weld(kq_tobj3d* object)
{
    if (object == nullptr) return;
    kq_obj3d_dropoctree(object);
    const float limit = obj3d_weldlimit();
    bool changed;
    do {
        obj3d_deleteunused(object);
        obj3d_mergeclose(object, limit);
        changed = obj3d_dropequalcorners(object);
        changed = obj3d_dropflatfaces(object) || changed;
    } while (changed);
    if (object->nbnormal > 0) kq_obj3d_makenormpts(object);
    kq_obj3d_makepointer(object, object->scene);
    kq_obj3d_makesphere(object);
}

void kq_obj3d_snapobj3d(kq_tobj3d* a, kq_tobj3d* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    kq_obj3d_dropoctree(a);
    kq_obj3d_dropoctree(b);
    const float limit = obj3d_weldlimit();
    const kq_tobj3dpoint pivota = {a->posx, a->posy, a->posz}, pivotb = {b->posx, b->posy, b->posz};
    for (int32_t i = 0; i < a->nbpoint; ++i) {
        const kq_tobj3dpoint pa = {a->pointsrc[i].x + pivota.x, a->pointsrc[i].y + pivota.y, a->pointsrc[i].z + pivota.z};
        for (int32_t j = 0; j < b->nbpoint; ++j) {
            kq_tobj3dpoint& q = b->pointsrc[j];
            const kq_tobj3dpoint pb = {q.x + pivotb.x, q.y + pivotb.y, q.z + pivotb.z};
            if (obj3d_squaredistance(pa, pb) < limit) q = {pa.x - pivotb.x, pa.y - pivotb.y, pa.z - pivotb.z};
        }
    }
}

void kq_obj3d_scale(kq_tobj3d* object, float factor)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_obj3d_dropoctree(object);
    object->posx *= factor, object->posy *= factor, object->posz *= factor;
    object->spherex *= factor, object->spherey *= factor, object->spherez *= factor;
    object->sphere *= factor;
    object->sizex *= factor, object->sizey *= factor, object->sizez *= factor;
    obj3d_scalepoints(object->pointsrc, object->nbpoint, factor);
    for (int32_t k = 0; k < object->nbquatern; ++k) {
        kq_teng3dquatern& key = object->quatern[k];
        key.px *= factor, key.py *= factor, key.pz *= factor;
    }
    obj3d_scalepoints(object->morphpoint, object->nbmorphpoint, factor);
}

void kq_obj3d_changepivot(kq_tobj3d* object, float x, float y, float z)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_obj3d_dropoctree(object);
    obj3d_movepivot(object, x, y, z);
}

void kq_obj3d_centerpivot(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    obj3d_localbox(object, &low, &high);
    kq_obj3d_changepivot(object, object->posx + (low.x + high.x) / 2.0f, object->posy + (low.y + high.y) / 2.0f,
                         object->posz + (low.z + high.z) / 2.0f);
}

void kq_obj3d_centerpivoty(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    obj3d_localbox(object, &low, &high);
    kq_obj3d_changepivot(object, object->posx + (low.x + high.x) / 2.0f, high.y, object->posz + (low.z + high.z) / 2.0f);
}
