// The octree tests' owner (a list of boxes answering the item callback's three modes and the
// exclusion query) and their fixture: driver, heap and file layer, every block freed at the end.
#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_octree_internal.h"
#include "tests/support/kq_file_fixture.h"

struct KqBox {
    float x, y, z;     // centre
    float ex, ey, ez;  // half-extents
};

// Items are the boxes, in list order; the excluded ones belong to no node and are answered only by
// the exclusion query.
struct KqBoxOwner {
    std::vector<KqBox> boxes;
    std::set<int32_t> excluded;
    int64_t finds = 0;         // questions in find mode
    float extentscale = 1.0f;  // below 1, the extents it states are smaller than those it measures

    static KqBoxOwner* of(void* user) { return static_cast<KqBoxOwner*>(user); }

    static void* item(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index, void* user, int mode,
                      float posx, float posy, float posz)
    {
        KqBoxOwner* owner = of(user);
        if (mode == KQ_OCTREE_FIND && sizex == nullptr) return owner->nextexcluded(index);
        if (mode == KQ_OCTREE_FIND) return owner->find(sizex, sizey, sizez, radius, index, posx, posy, posz);
        if (*index < 0 || *index >= static_cast<int32_t>(owner->boxes.size())) return nullptr;
        KqBox& box = owner->boxes[static_cast<size_t>(*index)];
        if (mode == KQ_OCTREE_CENTRE) {
            *sizex = box.x, *sizey = box.y, *sizez = box.z;
        } else {
            *sizex = box.ex * owner->extentscale, *sizey = box.ey * owner->extentscale,
            *sizez = box.ez * owner->extentscale;
            *radius = std::sqrt(*sizex * *sizex + *sizey * *sizey + *sizez * *sizez);
        }
        return &box;
    }

    static void* pointer(int32_t index, void* user)
    {
        KqBoxOwner* owner = of(user);
        return index >= 0 && index < static_cast<int32_t>(owner->boxes.size()) ? &owner->boxes[static_cast<size_t>(index)]
                                                                                 : nullptr;
    }

    int32_t indexof(const void* item) const { return static_cast<int32_t>(static_cast<const KqBox*>(item) - boxes.data()); }

    void* find(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index, float posx, float posy,
               float posz)
    {
        ++finds;
        for (int32_t i = std::max(*index, 0); i < static_cast<int32_t>(boxes.size()); ++i) {
            const KqBox& box = boxes[static_cast<size_t>(i)];
            const float dx = std::fabs(box.x - posx) + box.ex, dy = std::fabs(box.y - posy) + box.ey,
                        dz = std::fabs(box.z - posz) + box.ez;
            if (excluded.count(i) != 0 || dx > *sizex || dy > *sizey || dz > *sizez) continue;
            *sizex = dx, *sizey = dy, *sizez = dz;
            *radius = std::sqrt(dx * dx + dy * dy + dz * dz);
            *index = i;
            return &boxes[static_cast<size_t>(i)];
        }
        return nullptr;
    }

    void* nextexcluded(int32_t* index)
    {
        auto next = excluded.lower_bound(*index);
        if (next == excluded.end()) return nullptr;
        *index = *next + 1;
        return &boxes[static_cast<size_t>(*next)];
    }
};

class KqOctreeTest : public KqFileTest {
protected:
    KqBoxOwner owner;

    // The owner's tree over the box centre +- size, or null.
    kq_toctree* build(float x, float y, float z, float size, float depth = 1.0f)
    {
        return kq_octree_new(KqBoxOwner::item, &owner, x, y, z, size, size, size, depth);
    }

    // Appends a node at x on the x axis (half-size x + 1, 2, 3 and radius x + 4, so that every
    // value tells the node) with its children and items by index; pointers stay null.
    static int32_t addnode(kq_toctree* octree, int32_t level, float x, const std::vector<int32_t>& children,
                           const std::vector<int32_t>& itemindices)
    {
        kq_toctreenode* node = kq_octree_appendnode(octree);
        node->level = level;
        node->posx = x;
        node->sizex = x + 1, node->sizey = 2, node->sizez = 3;
        node->radius = x + 4;
        for (int32_t child : children) kq_octree_appendlink(&node->nbchild, &node->child, child, nullptr);
        for (int32_t item : itemindices) kq_octree_appendlink(&node->nbinclude, &node->include, item, nullptr);
        return octree->nbnode - 1;
    }

    // Root 0 (item 0) with children 1 (item 1) and 2 (item 2); node 1 has child 3 (item 3). Item
    // pointers are the owner's boxes.
    kq_toctree* smalltree()
    {
        owner.boxes.assign(5, KqBox{});
        kq_toctree* octree = kq_octree_alloc();
        octree->nblevel = 2;
        addnode(octree, 0, 0, {1, 2}, {0});
        addnode(octree, 1, 1, {3}, {1});
        addnode(octree, 1, 2, {}, {2});
        addnode(octree, 2, 3, {}, {3});
        kq_octree_updatepointer(octree, KqBoxOwner::pointer, &owner);
        return octree;
    }

    // Every item index held by the node, in list order.
    static std::vector<int32_t> items(const kq_toctreenode& node)
    {
        std::vector<int32_t> indices;
        for (int32_t k = 0; k < node.nbinclude; ++k) indices.push_back(node.include[k].index);
        return indices;
    }

    // The node holding the item, -1 when none does; also checked to be the only one.
    static int32_t holder(const kq_toctree* octree, int32_t index)
    {
        int32_t found = -1;
        for (int32_t i = 0; i < octree->nbnode; ++i) {
            for (int32_t item : items(octree->node[i])) {
                if (item != index) continue;
                EXPECT_EQ(found, -1) << "item " << index << " held twice";
                found = i;
            }
        }
        return found;
    }
};
