// Welds of a skin level: for a welded object, the vertices of its neighbours that lie within welding
// distance of its own in the rest pose, so that the seam stays closed while each object follows its
// own keys.
#include "engine/core/kq_array.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

bool skin_hasweld(const kq_tskin* skin, int level, int source, int target)
{
    for (int w = 0; w < skin->nbweld[level]; ++w) {
        const kq_tskinweld& weld = skin->weld[level][w];
        if (weld.dstobj3d == target && (source < 0 || weld.srcobj3d == source)) return true;
    }
    return false;
}

// The scene's points in the pose of frame 0, in scene space.
void skin_restpose(kq_tscn3d* scene)
{
    scene->count = 0;
    scene->cameraposx = scene->cameraposy = scene->cameraposz = 0.0f;
    kq_eng3d_matrixsetidentity(&scene->cameramatrix);
    kq_eng3d_matrixsetidentity(&scene->scenematrix);
    kq_scn3d_transform3d(scene);
}

bool skin_close(const kq_tobj3dpoint& a, const kq_tobj3dpoint& b, float limit)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz <= limit;
}

// The weld of the source object onto the target, placed first in the level's list at its first
// link; nothing when no vertex is close.
void skin_weldobject(kq_tskin* skin, int level, int source, int target, float limit)
{
    const kq_tobj3d& from = skin->scn3d[level]->obj3d[source];
    const kq_tobj3d& onto = skin->scn3d[level]->obj3d[target];
    kq_tskinweld* weld = nullptr;
    for (int a = 0; a < from.nbpoint; ++a)
        for (int b = 0; b < onto.nbpoint; ++b) {
            if (!skin_close(from.pointdst3d[a], onto.pointdst3d[b], limit)) continue;
            if (weld == nullptr) {
                weld = static_cast<kq_tskinweld*>(kq_array_insertcelldebug(&skin->nbweld[level],
                                                                           reinterpret_cast<void**>(&skin->weld[level]),
                                                                           sizeof(kq_tskinweld), 0, kq_skinsource, __LINE__));
                *weld = {source, target, kq_xarray_newarraydebug(sizeof(kq_tskinvertexlink), kq_skinsource, __LINE__)};
            }
            auto* link = static_cast<kq_tskinvertexlink*>(kq_xarray_insertcellenddebug(weld->vertexlink, kq_skinsource, __LINE__));
            *link = {a, b};
        }
}

} // namespace

void kq_skin_makeweld(kq_tskin* skin, int level, int n, int)
{
    kq_tscn3d* scene = kq_skin_getscn3d(skin, level);
    if (scene == nullptr || n < 0 || n >= scene->nbobj3d || skin_hasweld(skin, level, -1, n)) return;
    skin_restpose(scene);
    const float size = kq_eng3d_getweldingsize();
    const float limit = 3.0f * size * size;
    for (int j = 0; j < scene->nbobj3d; ++j) {
        // An object already welded onto this one keeps that weld alone.
        if (j == n || skin_hasweld(skin, level, n, j)) continue;
        skin_weldobject(skin, level, j, n, limit);
    }
}

void kq_skin_deleteweld(kq_tskin* skin, int level, int n)
{
    if (skin == nullptr || !kq_skin_validlevel(level)) return;
    for (int w = skin->nbweld[level] - 1; w >= 0; --w) {
        if (skin->weld[level][w].dstobj3d != n) continue;
        kq_xarray_freedebug(skin->weld[level][w].vertexlink, kq_skinsource, __LINE__);
        kq_array_deletecelldebug(&skin->nbweld[level], reinterpret_cast<void**>(&skin->weld[level]),
                                 sizeof(kq_tskinweld), w, kq_skinsource, __LINE__);
    }
}
