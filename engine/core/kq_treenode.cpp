/*
 * Builds and edits trees in which the root owns the record of each node, while parent fields and
 * child lists only refer to those records. Inserting takes a cell from the root's array and points
 * its parent field at the root; linking then places it in a child list. Moving a node always
 * detaches it before appending it elsewhere, so it stands in one list at most. Freeing a node
 * hands its children to its parent, and freeing a root empties the tree before calling the owner's
 * hook. Both kinds of array are created on first use and released when emptied.
 */
#include "engine/core/kq_treenode.h"

#include "engine/core/kq_mem.h"

namespace {

constexpr const char* kq_treenode_file = "kq_treenode.cpp";

bool kq_treenode_isroot(const kq_ttreenode* node)
{
    return node->root == nullptr;
}

// A root holds null in its own root field, so it has to stand for itself here; this is what lets
// link accept a root as the parent.
kq_ttreenode* kq_treenode_rootof(kq_ttreenode* node)
{
    return kq_treenode_isroot(node) ? node : node->root;
}

// Does not take the node out of an earlier list: callers detach first, or the node would be listed
// twice.
void kq_treenode_appendchild(kq_ttreenode* parent, kq_ttreenode* node)
{
    if (!parent->childs) parent->childs = kq_xarray_newarraydebug(sizeof(kq_ttreenode*), kq_treenode_file, __LINE__);
    *static_cast<kq_ttreenode**>(kq_xarray_insertcellenddebug(parent->childs, kq_treenode_file, __LINE__)) = node;
    node->parent = parent;
}

// Removes the node from the child list of its parent field (the root's included), if listed there.
void kq_treenode_detach(kq_ttreenode* node)
{
    kq_ttreenode* parent = node->parent;
    // A newly inserted node names the root as its parent without being in the root's list, so
    // finding no list, or no entry below, is a normal case.
    if (!parent || !parent->childs) return;
    const int32_t count = kq_xarray_getnbcell(parent->childs);
    for (int32_t i = 0; i < count; i++) {
        if (*static_cast<kq_ttreenode**>(kq_xarray_getcell(parent->childs, i, 0)) != node) continue;
        kq_xarray_deletecelldebug(parent->childs, i, kq_treenode_file, __LINE__);
        // An emptied list is released and set to null, which appendchild tests before it creates a
        // new one.
        if (kq_xarray_getnbcell(parent->childs) == 0) {
            kq_xarray_freedebug(parent->childs, kq_treenode_file, __LINE__);
            parent->childs = nullptr;
        }
        // The deletion has made count and i stale, so the loop must not go on.
        return;
    }
}

// A non-root node: its children go to its parent, then its cell goes back to the root's array.
void kq_treenode_freenode(kq_ttreenode* node)
{
    const int32_t count = kq_xarray_getnbcell(node->childs);
    // Position 0 is read each time because link takes the child out of this list. With root
    // children A, B and A's children C, D, freeing A gives A, B, C, D here and B, C, D after the
    // detach.
    for (int32_t i = 0; i < count; i++) kq_treenode_link(node->parent, kq_treenode_getchild(node, 0));
    kq_treenode_detach(node);
    // Read before the cell is deleted, since the node's own record goes with it.
    kq_ttreenode* root = node->root;
    kq_xarray_deletecurrentcelldebug(root->nodes, node, kq_treenode_file, __LINE__);
    if (kq_xarray_getnbcell(root->nodes) == 0) {
        kq_xarray_freedebug(root->nodes, kq_treenode_file, __LINE__);
        root->nodes = nullptr;
    }
}

}  // namespace

kq_ttreenode* kq_treenode_newdebug(const char* file, int32_t line)
{
    return static_cast<kq_ttreenode*>(kq_mem_clearallocdebug(sizeof(kq_ttreenode), file, line));
}

void kq_treenode_free(kq_ttreenode* node)
{
    if (!node) return;
    if (!kq_treenode_isroot(node)) {
        kq_treenode_freenode(node);
        return;
    }
    const int32_t count = kq_xarray_getnbcell(node->nodes);
    // Each pass removes the first record, so the next one moves to position 0; children passed up
    // to the root meanwhile are still in the array and get their turn.
    for (int32_t i = 0; i < count; i++) kq_treenode_freenode(kq_treenode_getindexednode(node, 0));
    // The hook runs once the nodes are gone but while the root record still exists. Freeing a
    // non-root node calls no hook.
    if (node->owner && node->parenthook) node->parenthook(node->owner);
    kq_mem_deallocdebug(node, kq_treenode_file, __LINE__);
}

void kq_treenode_setparentclass(kq_ttreenode* node, void* owner, kq_tparenthook hook)
{
    if (!node) return;
    node->owner = owner;
    node->parenthook = hook;
}

// The parent field follows the child lists, and a node is never linked below itself, so that
// walks up the parents always end.
void kq_treenode_link(kq_ttreenode* parent, kq_ttreenode* node)
{
    if (!parent || !node || kq_treenode_isroot(node)) return;
    if (kq_treenode_rootof(parent) != node->root) return;
    // With A above B above C, linking A below C is refused, as C's walk upwards would come back to
    // C.
    if (parent == node || kq_treenode_isparent(node, parent)) return;
    // Linking to the present parent passes the tests too, and moves the node to the end of that
    // list.
    kq_treenode_detach(node);
    kq_treenode_appendchild(parent, node);
}

void kq_treenode_unlink(kq_ttreenode* node)
{
    // A node directly under the root is left as it is, including one that was inserted and never
    // linked.
    if (!node || !node->parent || node->parent == node->root) return;
    kq_treenode_detach(node);
    kq_treenode_appendchild(node->root, node);
}

// Only a root is accepted, and the new node is not added to the root's child list: getnbnode
// counts it at once, getnbchild of the root only after a link or unlink puts it there.
kq_ttreenode* kq_treenode_insertnodedebug(kq_ttreenode* root, const char* file, int32_t line)
{
    if (!root || !kq_treenode_isroot(root)) return nullptr;
    if (!root->nodes) root->nodes = kq_xarray_newdynamicfreelistdebug(sizeof(kq_ttreenode), file, line);
    auto* node = static_cast<kq_ttreenode*>(kq_xarray_insertcellenddebug(root->nodes, file, line));
    node->root = root;
    node->parent = root;
    return node;
}

void kq_treenode_deletenode(kq_ttreenode* root, int32_t position)
{
    kq_ttreenode* node = kq_treenode_getindexednode(root, position);
    if (node) kq_treenode_freenode(node);
}

int32_t kq_treenode_getnbnode(const kq_ttreenode* root)
{
    return root ? kq_xarray_getnbcell(root->nodes) : 0;
}

kq_ttreenode* kq_treenode_getindexednode(const kq_ttreenode* root, int32_t position)
{
    return root ? static_cast<kq_ttreenode*>(kq_xarray_getcell(root->nodes, position, 0)) : nullptr;
}

int32_t kq_treenode_getnodeindex(const kq_ttreenode* node)
{
    if (!node || kq_treenode_isroot(node)) return 0;
    return kq_xarray_getcellindex(node->root->nodes, node);
}

int32_t kq_treenode_getnbchild(const kq_ttreenode* node)
{
    return node ? kq_xarray_getnbcell(node->childs) : 0;
}

// The cells hold node pointers, not nodes, hence the extra dereference; a position without a cell
// gives null.
kq_ttreenode* kq_treenode_getchild(const kq_ttreenode* node, int32_t position)
{
    if (!node) return nullptr;
    auto* entry = static_cast<kq_ttreenode**>(kq_xarray_getcell(node->childs, position, 0));
    return entry ? *entry : nullptr;
}

// The walk starts at the parent, so a node is not its own ancestor, while the root is an ancestor
// of each node inserted in its tree.
int32_t kq_treenode_isparent(const kq_ttreenode* ancestor, const kq_ttreenode* node)
{
    if (!node) return 0;
    for (const kq_ttreenode* up = node->parent; up; up = up->parent) {
        if (up == ancestor) return 1;
    }
    return 0;
}
