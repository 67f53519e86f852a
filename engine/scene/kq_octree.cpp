// Octree memory: emptying, copying, removing empty nodes, pointer fix-up, item lists and the walks.
#include "engine/scene/kq_octree.h"

#include "engine/core/kq_mem.h"
#include "engine/scene/kq_octree_internal.h"

namespace {

bool octree_isempty(const kq_toctreenode& node)
{
    return node.nbchild == 0 && node.nbinclude == 0;
}

void octree_freenodelists(kq_toctreenode* node)
{
    kq_octree_freelinks(&node->nbchild, &node->child);
    kq_octree_freelinks(&node->nbinclude, &node->include);
}

void octree_copylinks(int32_t* count, kq_toctreelink** links, int32_t n, const kq_toctreelink* source)
{
    kq_array_copydebug(count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), n, source, __FILE__,
                       __LINE__);
}

// Renumbers a node's child links through remap (-1 for a removed node), dropping the removed ones.
void octree_remapchildren(kq_toctreenode* node, const int32_t* remap)
{
    int32_t kept = 0;
    for (int32_t k = 0; k < node->nbchild; ++k) {
        const int32_t to = remap[node->child[k].index];
        if (to >= 0) node->child[kept++] = kq_toctreelink{to, node->child[k].pointer};
    }
    kq_octree_truncatelinks(&node->nbchild, &node->child, kept);
}

// Removes the empty nodes of the array as it stands; false when there was none.
bool octree_removeemptypass(kq_toctree* octree)
{
    const int32_t count = octree->nbnode;
    auto* remap = static_cast<int32_t*>(kq_mem_allocdebug(static_cast<uint32_t>(count) * sizeof(int32_t),
                                                          __FILE__, __LINE__));
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) remap[i] = octree_isempty(octree->node[i]) ? -1 : kept++;
    if (kept != count) {
        for (int32_t i = 0; i < count; ++i) {
            kq_toctreenode* node = &octree->node[i];
            if (remap[i] < 0) {
                octree_freenodelists(node);
                continue;
            }
            octree_remapchildren(node, remap);
            octree->node[remap[i]] = *node;
        }
        kq_array_deleteblockdebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), sizeof(kq_toctreenode),
                                  kept, count - kept, __FILE__, __LINE__);
    }
    kq_mem_deallocdebug(remap, __FILE__, __LINE__);
    return kept != count;
}

kq_toctreenode* octree_getnode(kq_toctree* octree, int node)
{
    return octree != nullptr && node >= 0 && node < octree->nbnode ? &octree->node[node] : nullptr;
}

// Items whose pointer is null are not the owner's any more: the walks pass them over.
int octree_offeritems(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    for (int32_t k = 0; k < node->nbinclude; ++k) {
        void* item = node->include[k].pointer;
        if (item == nullptr) continue;
        if (walk->visit(item, walk->user, node->posx, node->posy, node->posz, node->sizex, node->sizey,
                        node->sizez, node->radius) != 0)
            return -1;
    }
    return 0;
}

// A walk's time goes in cache misses: the children's nodes and the items lie anywhere in memory.
// Asking for all of a node's children and items at once lets their loads overlap instead of
// following one another. Always inlined: as a function of its own the compiler takes it for one
// without effect and drops its calls.
[[gnu::always_inline]] inline void octree_prefetch(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    for (int32_t k = 0; k < node->nbchild; ++k) __builtin_prefetch(&walk->octree->node[node->child[k].index]);
    for (int32_t k = 0; k < node->nbinclude; ++k) __builtin_prefetch(node->include[k].pointer);
}

// The lists of the node's children, asked for once their records have come in (the node's own
// items were offered meanwhile): a child the walk goes into finds its lists on the way.
[[gnu::always_inline]] inline void octree_prefetchlists(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    for (int32_t k = 0; k < node->nbchild; ++k) {
        const kq_toctreenode& child = walk->octree->node[node->child[k].index];
        __builtin_prefetch(child.child);
        __builtin_prefetch(child.include);
    }
}

// A child is reached through its index, which every tree keeps valid, so that a walk of a loaded or
// copied tree never follows a pointer that has not been fixed up.
const kq_toctreenode* octree_childnode(const kq_toctreewalk* walk, const kq_toctreelink& link)
{
    return &walk->octree->node[link.index];
}

}  // namespace

kq_toctree* kq_octree_alloc()
{
    return static_cast<kq_toctree*>(kq_mem_clearallocdebug(sizeof(kq_toctree), __FILE__, __LINE__));
}

void kq_octree_linkchildren(kq_toctree* octree)
{
    for (int32_t i = 0; i < octree->nbnode; ++i) {
        kq_toctreenode* node = &octree->node[i];
        for (int32_t k = 0; k < node->nbchild; ++k) node->child[k].pointer = &octree->node[node->child[k].index];
    }
}


void kq_octree_deleteall(kq_toctree* octree)
{
    if (octree == nullptr) return;
    for (int32_t i = 0; i < octree->nbnode; ++i) octree_freenodelists(&octree->node[i]);
    kq_array_freedebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), __FILE__, __LINE__);
    kq_octree_freelinks(&octree->nbexclude, &octree->exclude);
    octree->nblevel = 0;
}

void kq_octree_free(kq_toctree* octree)
{
    if (octree == nullptr) return;
    kq_octree_deleteall(octree);
    if (octree->parentclass != nullptr && octree->deleter != nullptr) octree->deleter(octree->parentclass);
    kq_mem_deallocdebug(octree, __FILE__, __LINE__);
}

// Removing a node can leave its parent empty: passes repeat until one removes nothing. The outcome
// is that of removing the first empty node one at a time, renumbering the links each time.
void kq_octree_optimize(kq_toctree* octree)
{
    if (octree == nullptr) return;
    while (octree->nbnode > 0 && octree_removeemptypass(octree)) {
    }
    kq_octree_linkchildren(octree);
}

kq_toctree* kq_octree_copy(const kq_toctree* octree)
{
    if (octree == nullptr) return nullptr;
    kq_toctree* copy = kq_octree_alloc();
    copy->nblevel = octree->nblevel;
    kq_array_copydebug(&copy->nbnode, reinterpret_cast<void**>(&copy->node), sizeof(kq_toctreenode), octree->nbnode,
                       octree->node, __FILE__, __LINE__);
    for (int32_t i = 0; i < copy->nbnode; ++i) {
        kq_toctreenode* node = &copy->node[i];
        octree_copylinks(&node->nbchild, &node->child, node->nbchild, node->child);
        octree_copylinks(&node->nbinclude, &node->include, node->nbinclude, node->include);
    }
    octree_copylinks(&copy->nbexclude, &copy->exclude, octree->nbexclude, octree->exclude);
    return copy;
}

void kq_octree_updatepointer(kq_toctree* octree, kq_toctreepointerfunction pointer, void* user)
{
    if (octree == nullptr || pointer == nullptr) return;
    for (int32_t i = 0; i < octree->nbnode; ++i) {
        kq_toctreenode* node = &octree->node[i];
        for (int32_t k = 0; k < node->nbinclude; ++k) node->include[k].pointer = pointer(node->include[k].index, user);
    }
    kq_octree_linkchildren(octree);
    for (int32_t k = 0; k < octree->nbexclude; ++k) octree->exclude[k].pointer = pointer(octree->exclude[k].index, user);
}

void kq_octree_nodeinsertinclude(kq_toctree* octree, int node, int position)
{
    kq_toctreenode* at = octree_getnode(octree, node);
    if (at == nullptr) return;
    kq_octree_insertlink(&at->nbinclude, &at->include, position);
    kq_octree_linkchildren(octree);
}

void kq_octree_nodedeleteinclude(kq_toctree* octree, int node, int position)
{
    kq_toctreenode* at = octree_getnode(octree, node);
    if (at == nullptr) return;
    kq_octree_deletelink(&at->nbinclude, &at->include, position);
    kq_octree_linkchildren(octree);
}

void* kq_octree_getparentclass(const kq_toctree* octree)
{
    return octree != nullptr ? octree->parentclass : nullptr;
}

void kq_octree_setparentclass(kq_toctree* octree, void* parentclass, kq_tparenthook deleter)
{
    if (octree == nullptr) return;
    octree->parentclass = parentclass;
    octree->deleter = deleter;
}

// ---- Walks --------------------------------------------------------------------------------------

int kq_octree_test(kq_toctree* octree, kq_toctreevisitfunction visit, void* user)
{
    if (octree == nullptr || visit == nullptr || octree->nbnode == 0) return 0;
    const kq_toctreewalk walk{octree, visit, user};
    for (int32_t k = 0; k < octree->nbexclude; ++k) {
        void* item = octree->exclude[k].pointer;
        if (item == nullptr) continue;
        const int answer = visit(item, user, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f);
        if (answer != 0) return answer;
    }
    return kq_octree_testnode(&walk, &octree->node[0]);
}

int kq_octree_testnode(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    octree_prefetch(walk, node);
    if (octree_offeritems(walk, node) != 0) return -1;
    octree_prefetchlists(walk, node);
    for (int32_t k = 0; k < node->nbchild; ++k) {
        const kq_toctreenode* child = octree_childnode(walk, node->child[k]);
        if (child->flags & KQ_OCTREE_NODESKIP) continue;
        const int answer = walk->visit(nullptr, walk->user, child->posx, child->posy, child->posz, child->sizex,
                                       child->sizey, child->sizez, child->radius);
        if (answer == 0 && kq_octree_testnode(walk, child) != 0) return -1;
        if (answer == 1 && kq_octree_fasttestnode(walk, child) != 0) return -1;
    }
    return 0;
}

int kq_octree_fasttestnode(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    octree_prefetch(walk, node);
    if (octree_offeritems(walk, node) != 0) return -1;
    octree_prefetchlists(walk, node);
    for (int32_t k = 0; k < node->nbchild; ++k) {
        const kq_toctreenode* child = octree_childnode(walk, node->child[k]);
        if ((child->flags & KQ_OCTREE_NODESKIP) == 0 && kq_octree_fasttestnode(walk, child) != 0) return -1;
    }
    return 0;
}
