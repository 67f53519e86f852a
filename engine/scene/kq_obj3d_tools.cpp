// Mesh tools: bounds, the per-frame arrays and the owner's links, scaling and moving the pivot.
#include <algorithm>
#include <cstring>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// Answers null for a count of zero or less, so an object without points or normals carries a null
// array instead of an empty block.
kq_tobj3dpoint* obj3d_allocwork(int32_t count)
{
    if (count <= 0) return nullptr;
    return static_cast<kq_tobj3dpoint*>(kq_mem_clearallocdebug(static_cast<uint32_t>(count) * sizeof(kq_tobj3dpoint),
                                                               kq_obj3dsource, __LINE__));
}

// A work array of count cleared cells in *array, which holds had cells: kept and cleared when it
// has the size already, so that renewing an object's arrays costs no trip through the heap.
void obj3d_renewwork(kq_tobj3dpoint** array, int32_t had, int32_t count)
{
    if (*array != nullptr && had == count) {
        std::memset(static_cast<void*>(*array), 0, static_cast<size_t>(count) * sizeof(kq_tobj3dpoint));
        return;
    }
    // The old block goes back before the new one is taken, so none of its contents carry over.
    obj3d_freework(array);
    *array = obj3d_allocwork(count);
}

void obj3d_movepoints(kq_tobj3dpoint* points, int32_t count, kq_tobj3dpoint by)
{
    for (int32_t i = 0; i < count; ++i) points[i] = {points[i].x + by.x, points[i].y + by.y, points[i].z + by.z};
}

void obj3d_scalepoints(kq_tobj3dpoint* points, int32_t count, float factor)
{
    for (int32_t i = 0; i < count; ++i) points[i] = {points[i].x * factor, points[i].y * factor, points[i].z * factor};
}

// Moves the pivot but keeps position plus local point unchanged. With posx 10 and x 4, d.x is 6: a
// local point at 1 becomes 7, and both 10 + 1 and 4 + 7 give 11. The offset must be taken before
// the position is overwritten.
void obj3d_movepivot(kq_tobj3d* object, float x, float y, float z)
{
    const kq_tobj3dpoint d = {object->posx - x, object->posy - y, object->posz - z};
    obj3d_movepoints(object->pointsrc, object->nbpoint, d);
    // kq_obj3d_morph rebuilds pointsrc from these frames, so leaving them behind would undo the
    // shift at the next morph.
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

// Needs at least one point, because pointsrc[0] seeds both corners; callers check nbpoint first.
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
    // All morph frames count, so the box also holds the poses blended between two of them.
    widen(object->morphpoint, object->nbmorphpoint);
}

void kq_obj3d_makesphere(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    obj3d_localbox(object, &low, &high);
    // Half extents of the box. A box from (0, 0, 0) to (6, 8, 0) gives (3, 4, 0), hence a radius
    // of 5 and sizes of 3.5, 4.5 and 0.5.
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
    // obj3d_fitwork passes this scene back when it has to renew the arrays later.
    object->scene = scene;
    // Cleared, not left as they come: the blend passes read them as the previous frame's points
    // before any transform has filled them.
    obj3d_renewwork(&object->pointdst2d, object->nbpointdst, object->nbpoint);
    // Both point arrays are measured against the same old count, so nbpointdst may change only
    // after this second call.
    obj3d_renewwork(&object->pointdst3d, object->nbpointdst, object->nbpoint);
    object->nbpointdst = object->pointdst3d != nullptr ? object->nbpoint : 0;
    obj3d_renewwork(&object->normaldst, object->nbnormaldst, object->nbnormal);
    object->nbnormaldst = object->normaldst != nullptr ? object->nbnormal : 0;
    kq_octree_updatepointer(&object->octree, kq_scn3d_updateoctreecallback, object);
}

// Scales about the scene's origin, not the pivot: with factor 2, a point at position 10 plus local
// 3 moves from 13 to 26. Normals stay as they are, since a uniform positive factor keeps
// directions.
void kq_obj3d_scale(kq_tobj3d* object, float factor)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_obj3d_dropoctree(object);
    object->posx *= factor, object->posy *= factor, object->posz *= factor;
    object->spherex *= factor, object->spherey *= factor, object->spherez *= factor;
    object->sphere *= factor;
    object->sizex *= factor, object->sizey *= factor, object->sizez *= factor;
    obj3d_scalepoints(object->pointsrc, object->nbpoint, factor);
    // Only the position part of a key scales; its other fields stay untouched.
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
    // Checked here as well as in kq_obj3d_changepivot, because obj3d_localbox reads the first
    // point before that call.
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    obj3d_localbox(object, &low, &high);
    // The local middle plus the position is the new pivot. With posx 10 and local x from 2 to 6,
    // the pivot goes to 14 and the points then span -2 to 2.
    kq_obj3d_changepivot(object, object->posx + (low.x + high.x) / 2.0f, object->posy + (low.y + high.y) / 2.0f,
                         object->posz + (low.z + high.z) / 2.0f);
}

void kq_obj3d_centerpivoty(kq_tobj3d* object)
{
    if (object == nullptr || object->nbpoint <= 0) return;
    kq_tobj3dpoint low, high;
    // The middle in x and z is that of the points and all morph frames together, not of the
    // current pose alone.
    obj3d_localbox(object, &low, &high);
    kq_obj3d_changepivot(object, object->posx + (low.x + high.x) / 2.0f, high.y, object->posz + (low.z + high.z) / 2.0f);
}
