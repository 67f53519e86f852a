// Tree nodes: a root record owning every node of its tree in one dynamic free list (so node
// addresses never move); each node keeps a plain object array of its children.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_xarray.h"

struct kq_ttreenode {
    void* owner;
    kq_tparenthook parenthook;   // called with the owner when a root is freed
    int32_t type;                // free for the script's use
    void* pointer;               // free for the script's use
    kq_ttreenode* root;          // null in the root itself
    kq_ttreenode* parent;        // null in the root
    kq_txarray* nodes;           // root only: the tree's node records
    kq_txarray* childs;          // node pointers, null when empty
};

kq_ttreenode* kq_treenode_newdebug(const char* file, int32_t line);
void kq_treenode_free(kq_ttreenode* node);
void kq_treenode_setparentclass(kq_ttreenode* node, void* owner, kq_tparenthook hook);
void kq_treenode_link(kq_ttreenode* parent, kq_ttreenode* node);
void kq_treenode_unlink(kq_ttreenode* node);

kq_ttreenode* kq_treenode_insertnodedebug(kq_ttreenode* root, const char* file, int32_t line);
void kq_treenode_deletenode(kq_ttreenode* root, int32_t position);
int32_t kq_treenode_getnbnode(const kq_ttreenode* root);
kq_ttreenode* kq_treenode_getindexednode(const kq_ttreenode* root, int32_t position);
int32_t kq_treenode_getnodeindex(const kq_ttreenode* node);
int32_t kq_treenode_getnbchild(const kq_ttreenode* node);
kq_ttreenode* kq_treenode_getchild(const kq_ttreenode* node, int32_t position);
int32_t kq_treenode_isparent(const kq_ttreenode* ancestor, const kq_ttreenode* node);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_treenode_ginstall(kq_tgel* gel);
