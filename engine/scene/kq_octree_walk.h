// The octree walk over a visitor known at compile time, so that a hot caller (the collision tests)
// has its node tests and item steps inlined; kq_octree_test is this walk over a visit callback.
//
// A visitor has:
//   int node(const kq_toctreenode& child)   0 look inside, 1 take the whole subtree, else skip it
//   int item(void* item, const kq_toctreenode& holder)   0 goes on, anything else stops the walk
//   void prefetch(void* item)               asks for what its item step reads first
#pragma once

#include "engine/scene/kq_octree.h"

// A walk's time goes in cache misses: the children's nodes and the items lie anywhere in memory.
// Asking for all of a node's children and items at once lets their loads overlap instead of
// following one another.
template <class Visitor>
[[gnu::always_inline]] inline void kq_octree_prefetchnode(const kq_toctree& octree, Visitor& visitor,
                                                          const kq_toctreenode& node)
{
    for (int32_t k = 0; k < node.nbchild; ++k) __builtin_prefetch(&octree.node[node.child[k].index]);
    for (int32_t k = 0; k < node.nbinclude; ++k) visitor.prefetch(node.include[k].pointer);
}

// The lists of the node's children, asked for once their records have come in (the node's own
// items were offered meanwhile): a child the walk goes into finds its lists on the way.
[[gnu::always_inline]] inline void kq_octree_prefetchlists(const kq_toctree& octree, const kq_toctreenode& node)
{
    for (int32_t k = 0; k < node.nbchild; ++k) {
        const kq_toctreenode& child = octree.node[node.child[k].index];
        __builtin_prefetch(child.child);
        __builtin_prefetch(child.include);
    }
}

// The node's items, then its children: each through the visitor's node test, or all of them when
// the whole subtree was taken. Items whose pointer is null are not the owner's any more and are
// passed over. A child is reached through its index, which every tree keeps valid, so that a walk
// of a loaded or copied tree never follows a pointer that has not been fixed up. -1 when an item
// stopped the walk.
template <class Visitor>
int kq_octree_walknode(const kq_toctree& octree, Visitor& visitor, const kq_toctreenode& node, bool whole)
{
    kq_octree_prefetchnode(octree, visitor, node);
    for (int32_t k = 0; k < node.nbinclude; ++k) {
        void* item = node.include[k].pointer;
        if (item != nullptr && visitor.item(item, node) != 0) return -1;
    }
    kq_octree_prefetchlists(octree, node);
    for (int32_t k = 0; k < node.nbchild; ++k) {
        const kq_toctreenode& child = octree.node[node.child[k].index];
        if ((child.flags & KQ_OCTREE_NODESKIP) != 0) continue;
        const int answer = whole ? 1 : visitor.node(child);
        if ((answer == 0 || answer == 1) && kq_octree_walknode(octree, visitor, child, answer == 1) != 0) return -1;
    }
    return 0;
}

// The whole walk of a tree with nodes, after its excluded items (their geometry as a node with
// negative sizes): 0 when it ran to the end, -1 when an item stopped it inside the tree, the
// answer itself when an excluded item stopped it.
template <class Visitor> int kq_octree_walk(const kq_toctree& octree, Visitor& visitor)
{
    static constexpr kq_toctreenode excluded{0, 0, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f, 0, nullptr, 0, nullptr};
    for (int32_t k = 0; k < octree.nbexclude; ++k) {
        void* item = octree.exclude[k].pointer;
        if (item == nullptr) continue;
        const int answer = visitor.item(item, excluded);
        if (answer != 0) return answer;
    }
    return kq_octree_walknode(octree, visitor, octree.node[0], false);
}
