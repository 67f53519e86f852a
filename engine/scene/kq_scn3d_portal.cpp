// Portal display of a world's sectors: the frame display with two more questions at every level of
// culling, whether the volume is seen through the sector's portal window and whether an occluder
// hides it; the sector's octree over objects replaces the loop over the object array.
#include <cstdint>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/scene/kq_world3d.h"

namespace {

// What the walk over a sector's octree carries.
struct scn3d_sectorwalk {
    kq_tscn3d* scene;
    kq_tworld3d* world;
    int sector;
    uint64_t* offered;  // marks of the objects the walk has taken (kq_octree_mark)
};

} // namespace

// Handles two kinds of call: a non-null item goes straight to the frame display's callback, while
// a null item asks about a node's volume, which must pass the node test, the portal window and the
// occluders in turn. The first refusal answers -1 and skips the remaining tests.
int kq_scn3d_portaldisplaycbk(void* item, void* user, float x, float y, float z, float halfx, float halfy,
                              float halfz, float radius)
{
    auto* walk = static_cast<scn3d_displaywalk*>(user);
    if (item != nullptr) return kq_scn3d_displaycbk(item, user, x, y, z, halfx, halfy, halfz, radius);
    if (scn3d_testnode(walk, x, y, z, halfx, halfy, halfz, radius) == -1) return -1;
    const int window = kq_world3d_issphereboxsectorvisible(walk->world, walk->sector, x, y, z, radius, halfx, halfy,
                                                           halfz);
    if (window == 0) return -1;
    const int occluders = kq_world3d_issphereboxoccludervisible(walk->world, walk->sector, x, y, z, radius, halfx,
                                                                halfy, halfz);
    if (occluders == 0) return -1;
    // 1 needs full answers from both portal tests and no crossing left in the walk; window 2 with
    // occluders 1, for example, gives 0, so the node counts as only partly visible.
    return window == 2 && occluders == 2 && walk->crossing == 0 ? 1 : 0;
}

// Refreshes the matrix first, then lets the bounding sphere, the portal window and the occluders
// each reject the whole object before its contents are walked with kq_scn3d_portaldisplaycbk.
void kq_scn3d_portaldisplayobj3d(kq_tscn3d* scene, kq_tobj3d* object, kq_tworld3d* world, int sector)
{
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    kq_scn3d_updateobj3dmatrix(scene, object);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
    if (kq_obj3d_checksphere(scene, object) == -1) return;
    // The sphere's centre is stored relative to the object's position: posx 10 with spherex 2
    // tests at x 12. Both portal tests share this centre.
    const float x = object->posx + object->spherex, y = object->posy + object->spherey;
    const float z = object->posz + object->spherez;
    if (kq_world3d_issphereboxsectorvisible(world, sector, x, y, z, object->sphere, object->sizex, object->sizey,
                                            object->sizez) == 0)
        return;
    if (kq_world3d_issphereboxoccludervisible(world, sector, x, y, z, object->sphere, object->sizex, object->sizey,
                                              object->sizez) == 0)
        return;
    scn3d_displayvisible(scene, object, world, sector, kq_scn3d_portaldisplaycbk);
}

int kq_scn3d_portaldisplayobj3dcbk(void* item, void* user, float x, float y, float z, float halfx, float halfy,
                                   float halfz, float radius)
{
    auto* walk = static_cast<scn3d_sectorwalk*>(user);
    if (item != nullptr) {
        auto* object = static_cast<kq_tobj3d*>(item);
        // The mark's index is the item's distance from the start of obj3d, so items must point
        // into this scene's array, and the array must not move during the walk. An object met
        // again in another node is not displayed twice.
        if (kq_octree_mark(walk->offered, object - walk->scene->obj3d, walk->scene->nbobj3d))
            kq_scn3d_portaldisplayobj3d(walk->scene, object, walk->world, walk->sector);
        return 0;
    }
    // Maps the world's answer to the walk's: 0 becomes -1, 2 becomes 1 and anything else 0.
    const int r = kq_world3d_issphereboxvisible(walk->world, walk->sector, x, y, z, radius, halfx, halfy, halfz);
    return r == 0 ? -1 : r == 2 ? 1 : 0;
}

// The window's point and radius are the world display's; nothing here depends on them.
void kq_scn3d_portaldisplay(kq_tscn3d* scene, kq_tworld3d* world, int sector, float, float, float, float)
{
    if (scene == nullptr || (ptr_teng3d->flags & KQ_ENG3D_FLAG_ENABLED) == 0) return;
    kq_profile_beginelementtime(KQ_PROFILE_TRANSFORM);
    kq_scn3d_updatecamera(scene);
    // Cleared for every object beforehand, because the octree walk may never reach some of them
    // and they would keep the previous frame's flags.
    for (int32_t i = 0; i < scene->nbobj3d; ++i) scene->obj3d[i].flags &= ~(KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN);
    kq_profile_endelementtime(KQ_PROFILE_TRANSFORM);
    kq_tworld3dsector* s = kq_world3d_getindexedsector(world, sector);
    if (s != nullptr && s->octree.nbnode > 0) {
        // Starts zeroed on each call, so no object counts as taken yet; the walk only borrows the
        // storage, which must outlive kq_octree_test.
        std::vector<uint64_t> offered(kq_octree_markwords(scene->nbobj3d));
        scn3d_sectorwalk walk{scene, world, sector, offered.data()};
        kq_octree_test(&s->octree, kq_scn3d_portaldisplayobj3dcbk, &walk);
    } else {
        // Without a sector or octree nodes, each object is visited exactly once, from last to
        // first, so no marks are needed.
        for (int32_t i = scene->nbobj3d - 1; i >= 0; --i)
            kq_scn3d_portaldisplayobj3d(scene, &scene->obj3d[i], world, sector);
    }
    scn3d_finishdisplay(scene);
}
