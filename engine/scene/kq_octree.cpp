// Octree memory: emptying, copying, removing empty nodes, pointer fix-up, item lists and the walks.
#include "engine/scene/kq_octree.h"

#include "engine/core/kq_mem.h"
#include "engine/scene/kq_octree_internal.h"
#include "engine/scene/kq_octree_walk.h"

namespace {

bool octree_isempty(const kq_toctreenode& node)
{
    return node.nbchild == 0 && node.nbinclude == 0;
}

// Only the two link arrays go, not the nodes or items they point to; the node stays in its array,
// and the caller clears or drops it.
void octree_freenodelists(kq_toctreenode* node)
{
    kq_octree_freelinks(&node->nbchild, &node->child);
    kq_octree_freelinks(&node->nbinclude, &node->include);
}

// Callers pass a list whose address came over with a plain copy of its node, so `links` and
// `source` start out naming the same array; the copy gives the destination one of its own.
void octree_copylinks(int32_t* count, kq_toctreelink** links, int32_t n, const kq_toctreelink* source)
{
    kq_array_copydebug(count, reinterpret_cast<void**>(links), sizeof(kq_toctreelink), n, source, __FILE__,
                       __LINE__);
}

// Renumbers a node's child links through remap (-1 for a removed node), dropping the removed ones.
void octree_remapchildren(kq_toctreenode* node, const int32_t* remap)
{
    // Compacts in place: `kept` never passes `k`, so no unread link is overwritten. With child
    // indices 1, 2, 3 and remap {0, -1, 1, 2}, the links become 1, 2. Their pointers are carried
    // over stale until kq_octree_linkchildren runs.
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
    // Emptiness is settled for the whole array before anything moves, so links to later nodes can
    // be renumbered too. Four nodes with only node 1 empty give remap {0, -1, 1, 2} and kept 3.
    for (int32_t i = 0; i < count; ++i) remap[i] = octree_isempty(octree->node[i]) ? -1 : kept++;
    if (kept != count) {
        for (int32_t i = 0; i < count; ++i) {
            kq_toctreenode* node = &octree->node[i];
            if (remap[i] < 0) {
                octree_freenodelists(node);
                continue;
            }
            octree_remapchildren(node, remap);
            // A node's new index is at most its old one, so going upwards never overwrites a node
            // still to be read. The struct copy hands the lists to the new cell.
            octree->node[remap[i]] = *node;
        }
        // The cells cut here are removed nodes or leftovers of moved ones, whose lists are already
        // freed or now belong to a lower cell; freeing lists again here would break the kept
        // nodes.
        kq_array_deleteblockdebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), sizeof(kq_toctreenode),
                                  kept, count - kept, __FILE__, __LINE__);
    }
    kq_mem_deallocdebug(remap, __FILE__, __LINE__);
    return kept != count;
}

// Null for a missing tree or an index outside the node array, which turns the include edits into
// no-ops.
kq_toctreenode* octree_getnode(kq_toctree* octree, int node)
{
    return octree != nullptr && node >= 0 && node < octree->nbnode ? &octree->node[node] : nullptr;
}

// The walk over a visit callback: node tests and items with their node's geometry.
struct octree_callbackvisitor {
    // Borrowed: the context must outlive the visitor.
    const kq_toctreewalk* walk;

    int node(const kq_toctreenode& child) const { return visit(nullptr, child); }
    int item(void* item, const kq_toctreenode& holder) const { return visit(item, holder); }
    static void prefetch(void* item) { __builtin_prefetch(item); }

    int visit(void* item, const kq_toctreenode& n) const
    {
        return walk->visit(item, walk->user, n.posx, n.posy, n.posz, n.sizex, n.sizey, n.sizez, n.radius);
    }
};

}  // namespace

kq_toctree* kq_octree_alloc()
{
    return static_cast<kq_toctree*>(kq_mem_clearallocdebug(sizeof(kq_toctree), __FILE__, __LINE__));
}

// Child pointers are addresses inside the node array, so they go stale whenever nodes move or the
// array is copied; the indices are the source they are rebuilt from. Each index must lie in 0 ..
// nbnode - 1.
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
    // The lists go before the node array, which holds their only addresses.
    for (int32_t i = 0; i < octree->nbnode; ++i) octree_freenodelists(&octree->node[i]);
    kq_array_freedebug(&octree->nbnode, reinterpret_cast<void**>(&octree->node), __FILE__, __LINE__);
    kq_octree_freelinks(&octree->nbexclude, &octree->exclude);
    octree->nblevel = 0;
}

// For trees from kq_octree_alloc only, since the header itself is released; one held by value
// inside its owner is emptied with kq_octree_deleteall instead.
void kq_octree_free(kq_toctree* octree)
{
    if (octree == nullptr) return;
    kq_octree_deleteall(octree);
    // The deleter runs after the emptying and before the header goes, so it meets a tree with no
    // nodes.
    if (octree->parentclass != nullptr && octree->deleter != nullptr) octree->deleter(octree->parentclass);
    kq_mem_deallocdebug(octree, __FILE__, __LINE__);
}

// Removing a node can leave its parent empty: passes repeat until one removes nothing. The outcome
// is that of removing the first empty node one at a time, renumbering the links each time.
void kq_octree_optimize(kq_toctree* octree)
{
    if (octree == nullptr) return;
    // A chain root, A, B without items takes three passes: B goes, which empties A, then A, then
    // the root. The count test ends the loop there.
    while (octree->nbnode > 0 && octree_removeemptypass(octree)) {
    }
    // One relink at the end is enough, because the passes follow indices and never pointers.
    kq_octree_linkchildren(octree);
}

kq_toctree* kq_octree_copy(const kq_toctree* octree)
{
    if (octree == nullptr) return nullptr;
    kq_toctree* copy = kq_octree_alloc();
    copy->nblevel = octree->nblevel;
    // This copies the node structs with their list addresses, still the source's. The loop below
    // replaces them; otherwise freeing both trees would free the same lists twice.
    kq_array_copydebug(&copy->nbnode, reinterpret_cast<void**>(&copy->node), sizeof(kq_toctreenode), octree->nbnode,
                       octree->node, __FILE__, __LINE__);
    for (int32_t i = 0; i < copy->nbnode; ++i) {
        kq_toctreenode* node = &copy->node[i];
        octree_copylinks(&node->nbchild, &node->child, node->nbchild, node->child);
        octree_copylinks(&node->nbinclude, &node->include, node->nbinclude, node->include);
    }
    octree_copylinks(&copy->nbexclude, &copy->exclude, octree->nbexclude, octree->exclude);
    // The wrapper and deleter stay null from the zeroed allocation, so freeing the copy cannot run
    // the source's deleter.
    return copy;
}

// Needed after a copy or a load, when only the indices can be relied on. Without a callback
// nothing is touched, child links included.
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

// Only the node index is checked here; the position is passed on as given.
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

// Replaces the pair without running the previous deleter, so whoever swaps wrappers must deal with
// the old one.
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
    // The context lives on this stack frame, so it is valid only until the walk returns.
    const kq_toctreewalk walk{octree, visit, user};
    octree_callbackvisitor visitor{&walk};
    return kq_octree_walk(*octree, visitor);
}

// Starts from a given node with the caller's context. Neither argument may be null, as both are
// dereferenced unchecked; kq_octree_fasttestnode differs only in the last flag.
int kq_octree_testnode(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    octree_callbackvisitor visitor{walk};
    return kq_octree_walknode(*walk->octree, visitor, *node, false);
}

int kq_octree_fasttestnode(const kq_toctreewalk* walk, const kq_toctreenode* node)
{
    octree_callbackvisitor visitor{walk};
    return kq_octree_walknode(*walk->octree, visitor, *node, true);
}
