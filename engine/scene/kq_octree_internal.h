// Steps of the octree shared by its build, file and memory code; not part of its interface.
#pragma once

#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/scene/kq_octree.h"

// A new header, all zero: no node, no exclude, no wrapper.
kq_toctree* kq_octree_alloc();

inline kq_toctreelink* kq_octree_appendlink(int32_t* count, kq_toctreelink** links, int32_t index, void* pointer)
{
    auto* link = static_cast<kq_toctreelink*>(kq_array_insertcelldebug(
        count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), *count, __FILE__, __LINE__));
    *link = kq_toctreelink{index, pointer};
    return link;
}

inline kq_toctreenode* kq_octree_appendnode(kq_toctree* octree)
{
    return static_cast<kq_toctreenode*>(kq_array_insertcelldebug(&octree->nbnode,
                                                                 reinterpret_cast<void**>(&octree->node),
                                                                 sizeof(kq_toctreenode), octree->nbnode,
                                                                 __FILE__, __LINE__));
}

// An empty link (index 0, null pointer) at the position, or none outside 0 .. count.
inline void kq_octree_insertlink(int32_t* count, kq_toctreelink** links, int position)
{
    kq_array_insertcelldebug(count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), position, __FILE__,
                             __LINE__);
}

inline void kq_octree_deletelink(int32_t* count, kq_toctreelink** links, int position)
{
    kq_array_deletecelldebug(count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), position, __FILE__,
                             __LINE__);
}

inline void kq_octree_freelinks(int32_t* count, kq_toctreelink** links)
{
    kq_array_freedebug(count, reinterpret_cast<void**>(links), __FILE__, __LINE__);
}

// Keeps the first n links, shrinking the buffer in its steps.
inline void kq_octree_truncatelinks(int32_t* count, kq_toctreelink** links, int32_t n)
{
    kq_array_deleteblockdebug(count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), n, *count - n,
                              __FILE__, __LINE__);
}

// Every child link's pointer from its index.
void kq_octree_linkchildren(kq_toctree* octree);
