// Octrees: a spatial index of an owner's items (an object's faces, a sector's objects, a waypoint
// graph's nodes). The module never looks at an item: it asks the owner's item callback whether items
// lie inside a box, keeps each item as its index in the owner's collection with a pointer to it, and
// walks the tree for the display, collision, lighting and waypoint searches.
//
// A node may have up to 24 children (the eight octants, a centred cube, six face-centred cubes and
// nine half-thickness slabs), each shrunk to the bounding box of the items it took, so that an item
// straddling an octant boundary still finds a small node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tgel;

// Node flag: the walks skip the node with its whole subtree. Owned by the owner, never stored.
constexpr uint32_t KQ_OCTREE_NODESKIP = 1u;
// The most split passes a tree may have; the loader refuses more, so that a walk's recursion stays
// bounded whatever a file holds.
constexpr int32_t KQ_OCTREE_MAXLEVEL = 256;

// A child (index into the node array, pointer to that node) or an item (index in the owner's
// collection, pointer to the item). Files keep the index only; the pointer is derived.
struct kq_toctreelink {
    int32_t index;
    void* pointer;
};

struct kq_toctreenode {
    uint32_t flags;              // KQ_OCTREE_NODESKIP
    int32_t level;               // 0 for the root, the parent's plus 1 for a child
    float posx, posy, posz;      // centre of the box
    float sizex, sizey, sizez;   // half-size of the box
    float radius;                // bounding radius, handed to the visit callback
    int32_t nbchild;
    kq_toctreelink* child;       // counted array
    int32_t nbinclude;
    kq_toctreelink* include;     // counted array of items
};

// The header every object, world sector and waypoint graph holds by value; all zero is a valid
// empty octree. Every counted array belongs to the tree.
struct kq_toctree {
    int32_t nblevel;             // split passes of the build; the deepest node has this level
    int32_t nbnode;
    kq_toctreenode* node;        // counted array; node 0 is the root
    int32_t nbexclude;
    kq_toctreelink* exclude;     // counted array of the items that belong to no node
    void* parentclass;           // the wrapper, if any
    kq_tparenthook deleter;      // run with the wrapper when a script frees the octree
};

// Modes of the item callback.
enum {
    KQ_OCTREE_FIND = 0,    // first item from *index wholly inside the box (boundary inside)
    KQ_OCTREE_CENTRE = 1,  // centre of item *index's bounding box into the three sizes
    KQ_OCTREE_EXTENT = 2,  // half-extents of item *index's bounding box, their length into the radius
};

// The owner's answer to the build. The sizes and the radius come in as the query box's half-size
// and its length. KQ_OCTREE_FIND writes into them the item's largest distance from the centre on
// each axis and its length, sets *index to the item's index and returns the item; null when no
// item is left. With the four float pointers null and the centre 0 it is the exclusion query: the
// next item from *index that belongs to no node, with *index left just past it (the item's index
// + 1), or null.
using kq_toctreeitemfunction = void* (*)(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index,
                                         void* user, int mode, float posx, float posy, float posz);
// The owner's item for an index; null for an index it does not hold.
using kq_toctreepointerfunction = void* (*)(int32_t index, void* user);
// A walk's visit: item null for a node test (0 look inside, 1 take the whole subtree, anything else
// skip it); for an item, 0 goes on and anything else stops the walk. The geometry is the node's
// own, or that of the node holding the item.
using kq_toctreevisitfunction = int (*)(void* item, void* user, float posx, float posy, float posz, float sizex,
                                        float sizey, float sizez, float radius);

// One walk's context, handed from node to node.
struct kq_toctreewalk {
    kq_toctree* octree;
    kq_toctreevisitfunction visit;
    void* user;
};

// Builds the tree of the owner's items inside the box; null when the box allows fewer than two
// split passes, when the tree would have fewer than two nodes, or when a value is not finite.
// A depth of 0 or below counts as 1.
kq_toctree* kq_octree_new(kq_toctreeitemfunction item, void* user, float posx, float posy, float posz, float sizex,
                          float sizey, float sizez, float depth);
// Empties the tree; the wrapper link stays for the owner to run.
void kq_octree_deleteall(kq_toctree* octree);
// Empties the tree, runs the deleter with the wrapper and releases the header.
void kq_octree_free(kq_toctree* octree);
// Removes every node with neither children nor items (the root too), renumbering the links.
void kq_octree_optimize(kq_toctree* octree);
// A copy without wrapper; its pointers still refer to the source until kq_octree_updatepointer.
kq_toctree* kq_octree_copy(const kq_toctree* octree);
// Item pointers from the owner's callback, child pointers from their indices.
void kq_octree_updatepointer(kq_toctree* octree, kq_toctreepointerfunction pointer, void* user);
// Inserts an empty item link at the position of the node's list, or deletes the one there.
void kq_octree_nodeinsertinclude(kq_toctree* octree, int node, int position);
void kq_octree_nodedeleteinclude(kq_toctree* octree, int node, int position);
void* kq_octree_getparentclass(const kq_toctree* octree);
void kq_octree_setparentclass(kq_toctree* octree, void* parentclass, kq_tparenthook deleter);

// The walk: excluded items first, then the root's items and its subtree. 0 when it ran to the end,
// -1 when an item answer stopped it inside the tree, the answer itself when an excluded item
// stopped it. A tree without nodes offers nothing. Items whose pointer is null are not offered.
int kq_octree_test(kq_toctree* octree, kq_toctreevisitfunction visit, void* user);

// A tree read from a file or edited by a script may keep an item in several nodes; a walk that
// draws must take it once. It marks the items it has taken, one bit per item of the owner's
// collection: kq_octree_markwords(count) 64-bit words, zeroed before the walk.
inline size_t kq_octree_markwords(int32_t count)
{
    return (static_cast<size_t>(count > 0 ? count : 0) + 63) / 64;
}

// Whether the walk meets the item of that index for the first time, marking it. With no marks, or
// an index outside 0 .. count - 1, every meeting is the first.
inline bool kq_octree_mark(uint64_t* marks, ptrdiff_t index, int32_t count)
{
    if (marks == nullptr || index < 0 || index >= count) return true;
    const uint64_t bit = uint64_t{1} << (index % 64);
    uint64_t& word = marks[index / 64];
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
}
int kq_octree_testnode(const kq_toctreewalk* walk, const kq_toctreenode* node);
int kq_octree_fasttestnode(const kq_toctreewalk* walk, const kq_toctreenode* node);

// The "OTRE" chunk. A null octree is written as an empty chunk; the reader gives null for a chunk
// that is missing, incomplete or damaged, and a tree without pointers otherwise.
kq_toctree* kq_octree_loadchunck(int handle, int end, int start);
void kq_octree_savechunck(kq_toctree* octree, int handle);
kq_toctree* kq_octree_load(const char* filename);
void kq_octree_save(kq_toctree* octree, const char* filename);

int kq_octree_ginstall(kq_tgel* gel);
