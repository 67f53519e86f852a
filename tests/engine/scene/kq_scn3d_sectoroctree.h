// An octree whose items are a scene's objects, as a world sector holds: built over the objects'
// boxes (pivot plus sphere centre, half sizes), then pointed at the object records.
#pragma once

#include <algorithm>

#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/scene/kq_octree_fixture.h"

// Null when the objects' box is too small for the depth; the caller frees it with kq_octree_free.
inline kq_toctree* kq_sectoroctree(kq_tscn3d* scene, float depth)
{
    KqBoxOwner owner;
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        const KqBox box{o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez, o.sizex, o.sizey, o.sizez};
        owner.boxes.push_back(box);
        const float centre[3] = {box.x, box.y, box.z}, extent[3] = {box.ex, box.ey, box.ez};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], centre[a] - extent[a]);
            high[a] = std::max(high[a], centre[a] + extent[a]);
        }
    }
    kq_toctree* tree =
        kq_octree_new(KqBoxOwner::item, &owner, (low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
                      (low[2] + high[2]) / 2, (high[0] - low[0]) / 2, (high[1] - low[1]) / 2, (high[2] - low[2]) / 2,
                      depth);
    if (tree != nullptr)
        kq_octree_updatepointer(
            tree,
            [](int32_t index, void* user) -> void* {
                auto* s = static_cast<kq_tscn3d*>(user);
                return index >= 0 && index < s->nbobj3d ? &s->obj3d[index] : nullptr;
            },
            scene);
    return tree;
}
