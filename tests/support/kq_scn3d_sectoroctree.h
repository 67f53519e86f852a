// An octree whose items are a scene's objects, as a world sector holds, built over the objects'
// boxes (pivot plus sphere centre, half sizes) for the tests and benchmarks of the walks that
// reach objects through such a tree.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_scn3d.h"

// The item callback: the user pointer is the scene; every object belongs to some node.
inline void* kq_sectoroctreeitem(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index, void* user,
                                 int mode, float posx, float posy, float posz)
{
    auto* scene = static_cast<kq_tscn3d*>(user);
    if (sizex == nullptr || index == nullptr) return nullptr;
    const auto box = [scene](int32_t i, float centre[3], float half[3]) {
        const kq_tobj3d& o = scene->obj3d[i];
        centre[0] = o.posx + o.spherex, centre[1] = o.posy + o.spherey, centre[2] = o.posz + o.spherez;
        half[0] = o.sizex, half[1] = o.sizey, half[2] = o.sizez;
    };
    float centre[3], half[3];
    if (mode == KQ_OCTREE_FIND) {
        for (int32_t i = std::max(*index, 0); i < scene->nbobj3d; ++i) {
            box(i, centre, half);
            const float dx = std::fabs(centre[0] - posx) + half[0], dy = std::fabs(centre[1] - posy) + half[1],
                        dz = std::fabs(centre[2] - posz) + half[2];
            if (dx > *sizex || dy > *sizey || dz > *sizez) continue;
            *sizex = dx, *sizey = dy, *sizez = dz;
            *radius = std::sqrt(dx * dx + dy * dy + dz * dz);
            *index = i;
            return &scene->obj3d[i];
        }
        return nullptr;
    }
    if (*index < 0 || *index >= scene->nbobj3d) return nullptr;
    box(*index, centre, half);
    const float* answer = mode == KQ_OCTREE_CENTRE ? centre : half;
    *sizex = answer[0], *sizey = answer[1], *sizez = answer[2];
    if (mode == KQ_OCTREE_EXTENT) *radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    return &scene->obj3d[*index];
}

// Null when the objects' box is too small for the depth (the smallest node size) or holds a single
// object; the caller frees it with kq_octree_free.
inline kq_toctree* kq_sectoroctree(kq_tscn3d* scene, float depth)
{
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        const float centre[3] = {o.posx + o.spherex, o.posy + o.spherey, o.posz + o.spherez},
                    half[3] = {o.sizex, o.sizey, o.sizez};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], centre[a] - half[a]);
            high[a] = std::max(high[a], centre[a] + half[a]);
        }
    }
    return kq_octree_new(kq_sectoroctreeitem, scene, (low[0] + high[0]) / 2, (low[1] + high[1]) / 2,
                         (low[2] + high[2]) / 2, (high[0] - low[0]) / 2, (high[1] - low[1]) / 2,
                         (high[2] - low[2]) / 2, depth);
}
