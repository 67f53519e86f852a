// Waypoint graphs: the record, its copy, the nodes and their links, moving and dropping the graph
// onto the floor.
#include "engine/level/kq_pathfind.h"

#include <cstdio>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/level/kq_pathfind_internal.h"
#include "engine/scene/kq_world3d.h"

namespace {

// New nodes are named "node" and the lowest number no other node uses, up to this one.
constexpr int PATHFIND_LASTNODENUMBER = 65535;
// The drop to the floor sweeps this far down.
constexpr float PATHFIND_DROPDEPTH = 32768.0f;

// Releases the two arrays a node owns, not the node itself. It has to run before the node's cell
// is deleted or the node array freed, since the only pointers to them go with the cell.
void pathfind_freenode(kq_tpathfindnode* node)
{
    kq_array_freedebug(&node->nblink, reinterpret_cast<void**>(&node->link), kq_pathfindsource, __LINE__);
    kq_array_freedebug(&node->nbway, reinterpret_cast<void**>(&node->way), kq_pathfindsource, __LINE__);
}

// Turns a pointer shared after a plain struct copy into an array of its own. On entry count and
// cells still describe the source's array; clearing the pointer first keeps the source's memory
// from being taken for the copy's.
template <typename Cell> void pathfind_copycells(int32_t* count, Cell** cells)
{
    const Cell* source = *cells;
    *cells = nullptr;
    kq_array_copydebug(count, reinterpret_cast<void**>(cells), sizeof(Cell), *count, source, kq_pathfindsource,
                       __LINE__);
}

// The number k when the name is exactly "node" (any case) followed by k in decimal, else -1.
int pathfind_nodenumber(const char* name)
{
    // Also keeps the reads of name[0] to name[3] below within the string.
    if (kq_str_getsize(name) < 5) return -1;
    char prefix[5] = {name[0], name[1], name[2], name[3], '\0'};
    if (kq_str_cmpcase(prefix, "node") != 0) return -1;
    const char* digits = name + 4;
    // "node01" is not the name of number 1.
    if (digits[0] == '0' && digits[1] != '\0') return -1;
    int k = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        k = k * 10 + (*c - '0');
        // Stopping as soon as the limit is passed keeps k from overflowing, however many digits
        // follow: it is at most 655359 at this test.
        if (k > PATHFIND_LASTNODENUMBER) return -1;
    }
    return k;
}

// The first "node<k>" no other node is named (without case); after the last number, that one. The
// numbers in use are gathered once, so that naming stays linear in the nodes.
void pathfind_namenode(kq_tpathfind* pathfind, int n)
{
    // One flag for each number from 0 to the limit, so any result of pathfind_nodenumber that is
    // not -1 is a valid index.
    std::vector<bool> used(PATHFIND_LASTNODENUMBER + 1, false);
    for (int i = 0; i < pathfind->nbnode; ++i) {
        // Node n is left out, so its present name does not block a number.
        const int k = i != n ? pathfind_nodenumber(pathfind->node[i].name) : -1;
        if (k >= 0) used[static_cast<size_t>(k)] = true;
    }
    // With nodes "node0", "Node1" and "node3" the search stops at 2.
    int k = 0;
    while (k < PATHFIND_LASTNODENUMBER && used[static_cast<size_t>(k)]) ++k;
    std::snprintf(pathfind->node[n].name, KQ_PATHFIND_NAMESIZE, "node%d", k);
}

} // namespace

// ---- Shared helpers -------------------------------------------------------------------------------

int kq_pathfind_findlink(const kq_tpathfindnode* node, int m)
{
    // Gives the position in this node's link array, not a node index; -1 means that no link leads
    // to m.
    for (int l = 0; l < node->nblink; ++l)
        if (node->link[l].node == m) return l;
    return -1;
}

// l must be a valid position. The links behind it move down by one, so a loop over them must not
// advance after the call.
void kq_pathfind_removelink(kq_tpathfindnode* node, int l)
{
    kq_array_deletecelldebug(&node->nblink, reinterpret_cast<void**>(&node->link), sizeof(kq_tpathfindlink), l,
                             kq_pathfindsource, __LINE__);
}

void kq_pathfind_emptyoctree(kq_tpathfind* pathfind)
{
    kq_toctree* octree = &pathfind->octree;
    kq_octree_deleteall(octree);
    // The octree may carry an object of its own, which is deleted after the tree's content.
    // Clearing both fields afterwards keeps a second call from deleting it again and leaves the
    // tree ready for reuse.
    if (octree->parentclass != nullptr && octree->deleter != nullptr) octree->deleter(octree->parentclass);
    octree->parentclass = nullptr;
    octree->deleter = nullptr;
}

// Moves a heap octree into the one embedded in the graph. The struct assignment takes over its
// arrays, so only the outer block is freed. The embedded tree is overwritten, not released, and
// therefore has to be empty before.
void kq_pathfind_takeoctree(kq_tpathfind* pathfind, kq_toctree* octree)
{
    if (octree == nullptr) return;
    pathfind->octree = *octree;
    kq_mem_deallocdebug(octree, kq_pathfindsource, __LINE__);
}

void kq_pathfind_dropy(kq_tworld3d* world, int mask, float x, float fromy, float z, float* y)
{
    // The sweep ends 32768 below the current *y, whatever fromy is: for y = 100 that is 32868. The
    // test writes the contact point into these locals, and only its height is used; without a hit
    // *y stays.
    float endx = x, endy = *y + PATHFIND_DROPDEPTH, endz = z, nx, ny, nz;
    if (kq_world3d_testcol3dcylinder(world, mask, x, fromy, z, 1.0f, &endx, &endy, &endz, &nx, &ny, &nz) != 0)
        *y = endy;
}

bool kq_pathfind_blocked(kq_tworld3d* world, int mask, float ax, float ay, float az, float bx, float by, float bz,
                         float radius)
{
    float nx, ny, nz;
    // The end point was passed by value, so the contact point written into it does not reach the
    // caller; only hit or no hit counts.
    return kq_world3d_testcol3dcylinder(world, mask, ax, ay, az, radius, &bx, &by, &bz, &nx, &ny, &nz) != 0;
}

// ---- Record ---------------------------------------------------------------------------------------

kq_tpathfind* kq_pathfind_new()
{
    // Cleared memory gives a graph with no nodes, ways, octree or wrapper; only the name needs a
    // value.
    auto* pathfind =
        static_cast<kq_tpathfind*>(kq_mem_clearallocdebug(sizeof(kq_tpathfind), kq_pathfindsource, __LINE__));
    kq_str_copy(pathfind->name, "Pathfind");
    return pathfind;
}

void kq_pathfind_free(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return;
    kq_pathfind_emptyoctree(pathfind);
    // Each node's own arrays go first, because the node array that holds their pointers is freed
    // next.
    for (int i = 0; i < pathfind->nbnode; ++i) pathfind_freenode(&pathfind->node[i]);
    kq_array_freedebug(&pathfind->nbnode, reinterpret_cast<void**>(&pathfind->node), kq_pathfindsource, __LINE__);
    // The wrapper goes while the record still exists, so its deleter must not free the graph
    // again.
    if (pathfind->parentclass != nullptr && pathfind->deleteclass != nullptr)
        pathfind->deleteclass(pathfind->parentclass);
    kq_mem_deallocdebug(pathfind, kq_pathfindsource, __LINE__);
}

kq_tpathfind* kq_pathfind_copy(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return nullptr;
    // The block need not be cleared, as the assignment below fills it whole. After that the copy
    // shares every pointer with the source until each is replaced or reset.
    auto* copy = static_cast<kq_tpathfind*>(kq_mem_allocdebug(sizeof(kq_tpathfind), kq_pathfindsource, __LINE__));
    *copy = *pathfind;
    // The wrapper belongs to the source; if the copy kept it, it would be deleted twice.
    copy->parentclass = nullptr;
    copy->deleteclass = nullptr;
    // Reset without freeing, since these fields still point into the source's tree.
    copy->octree = kq_toctree{};
    pathfind_copycells(&copy->nbnode, &copy->node);
    // The new nodes came over as plain memory, so their link and way pointers still lead to the
    // source's arrays. The nodes had to be copied first, or the source's own fields would be
    // changed here.
    for (int i = 0; i < copy->nbnode; ++i) {
        pathfind_copycells(&copy->node[i].nblink, &copy->node[i].link);
        pathfind_copycells(&copy->node[i].nbway, &copy->node[i].way);
    }
    if (pathfind->octree.nbnode > 0) {
        kq_pathfind_takeoctree(copy, kq_octree_copy(&pathfind->octree));
        // The copied tree still refers to the source's nodes; the callback gives the address of
        // the node with the same index in the copy.
        kq_octree_updatepointer(&copy->octree, kq_pathfind_updateoctreecallback, copy);
    }
    return copy;
}

char* kq_pathfind_getname(kq_tpathfind* pathfind) { return pathfind != nullptr ? pathfind->name : nullptr; }

void kq_pathfind_setname(kq_tpathfind* pathfind, const char* name)
{
    if (pathfind != nullptr) kq_str_copy(pathfind->name, name);
}

// Makes each node's index equal to its place in the array again; needed after an insertion or a
// deletion.
void kq_pathfind_update(kq_tpathfind* pathfind)
{
    for (int i = 0; pathfind != nullptr && i < pathfind->nbnode; ++i) pathfind->node[i].index = i;
}

// Drops what is built on top of the nodes and links: the way arrays, the octree and the flag that
// announces them. The editing functions below call it before they change nodes or links, so that
// no way refers to an old index.
void kq_pathfind_deleteway(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return;
    for (int i = 0; i < pathfind->nbnode; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        kq_array_freedebug(&node->nbway, reinterpret_cast<void**>(&node->way), kq_pathfindsource, __LINE__);
    }
    kq_pathfind_emptyoctree(pathfind);
    pathfind->flag &= ~KQ_PATHFIND_WAYPRESENT;
}

// Has the signature the octree code expects, hence the untyped pointers; the second argument must
// be the graph whose nodes the tree is to point to.
void* kq_pathfind_updateoctreecallback(int32_t index, void* pathfind)
{
    return kq_pathfind_node(static_cast<kq_tpathfind*>(pathfind), index);
}

// ---- Nodes ----------------------------------------------------------------------------------------

int kq_pathfind_getnbnode(kq_tpathfind* pathfind) { return pathfind != nullptr ? pathfind->nbnode : 0; }

void kq_pathfind_insertnode(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return;
    kq_pathfind_deleteway(pathfind);
    const int n = pathfind->nbnode;
    // The append may move the node array, so pointers to older nodes are fetched only after it.
    kq_tpathfindnode* node = kq_pathfind_appendcell(&pathfind->nbnode, &pathfind->node);
    kq_pathfind_update(pathfind);
    pathfind_namenode(pathfind, n);
    const kq_tpathfindnode* before = kq_pathfind_node(pathfind, n - 1);
    // A new node takes radius and id from the one before it; the first node gets the default
    // radius and id 1.
    node->radius = before != nullptr ? before->radius : KQ_PATHFIND_DEFAULTRADIUS;
    node->id = before != nullptr ? before->id : 1;
}

void kq_pathfind_deletenode(kq_tpathfind* pathfind, int n)
{
    // Tested before the ways are dropped, so an index outside the graph changes nothing at all.
    if (kq_pathfind_node(pathfind, n) == nullptr) return;
    kq_pathfind_deleteway(pathfind);
    for (int i = 0; i < pathfind->nbnode; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        // The links of the node itself disappear with it and need no repair.
        if (i == n) continue;
        for (int l = 0; l < node->nblink;) {
            if (node->link[l].node == n) {
                // The next link has moved into place l, so l is not advanced.
                kq_pathfind_removelink(node, l);
                continue;
            }
            // Links hold node indices, and the nodes behind n move down by one: after deleting
            // node 2 a link to 5 becomes 4, while one to 1 stays.
            if (node->link[l].node > n) --node->link[l].node;
            ++l;
        }
    }
    // Must come before the cell is deleted, which would lose the pointers to the node's arrays.
    pathfind_freenode(&pathfind->node[n]);
    kq_array_deletecelldebug(&pathfind->nbnode, reinterpret_cast<void**>(&pathfind->node), sizeof(kq_tpathfindnode),
                             n, kq_pathfindsource, __LINE__);
    kq_pathfind_update(pathfind);
}

// Ignores case and gives the first match, as names set by kq_pathfind_setnodename may occur twice;
// -1 for no match, a null graph or a null name.
int kq_pathfind_getnamednode(kq_tpathfind* pathfind, const char* name)
{
    for (int i = 0; pathfind != nullptr && name != nullptr && i < pathfind->nbnode; ++i)
        if (kq_str_cmpcase(pathfind->node[i].name, name) == 0) return i;
    return -1;
}

char* kq_pathfind_getnodename(kq_tpathfind* pathfind, int n)
{
    kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    // Points into the graph, not at a copy, so it should not be kept across changes to the node
    // array.
    return node != nullptr ? node->name : nullptr;
}

void kq_pathfind_setnodename(kq_tpathfind* pathfind, int n, const char* name)
{
    if (kq_tpathfindnode* node = kq_pathfind_node(pathfind, n)) kq_str_copy(node->name, name);
}

int kq_pathfind_getnodeid(kq_tpathfind* pathfind, int n)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    return node != nullptr ? node->id : 0;
}

void kq_pathfind_setnodeid(kq_tpathfind* pathfind, int n, int id)
{
    if (kq_tpathfindnode* node = kq_pathfind_node(pathfind, n)) node->id = id;
}

void kq_pathfind_getnodepos(kq_tpathfind* pathfind, int n, float* x, float* y, float* z)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    *x = node != nullptr ? node->x : 0.0f;
    *y = node != nullptr ? node->y : 0.0f;
    *z = node != nullptr ? node->z : 0.0f;
}

void kq_pathfind_setnodepos(kq_tpathfind* pathfind, int n, float x, float y, float z)
{
    if (kq_tpathfindnode* node = kq_pathfind_node(pathfind, n)) node->x = x, node->y = y, node->z = z;
}

float kq_pathfind_getnoderadius(kq_tpathfind* pathfind, int n)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    return node != nullptr ? node->radius : 0.0f;
}

void kq_pathfind_setnoderadius(kq_tpathfind* pathfind, int n, float radius)
{
    if (kq_tpathfindnode* node = kq_pathfind_node(pathfind, n)) node->radius = radius;
}

// ---- Links ----------------------------------------------------------------------------------------

void kq_pathfind_linknode(kq_tpathfind* pathfind, int n, int m, float radius)
{
    kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    // Both ends must exist, so that link[].node can be used as an index without another test.
    if (node == nullptr || kq_pathfind_node(pathfind, m) == nullptr) return;
    kq_pathfind_deleteway(pathfind);
    // A link runs one way, from n to m; the way back needs a call of its own. If the link exists
    // already, it keeps its old radius.
    if (kq_pathfind_findlink(node, m) < 0) *kq_pathfind_appendcell(&node->nblink, &node->link) = {m, radius};
    kq_pathfind_update(pathfind);
}

void kq_pathfind_unlinknode(kq_tpathfind* pathfind, int n, int m)
{
    kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    if (node == nullptr) return;
    kq_pathfind_deleteway(pathfind);
    // m needs no range test: an index outside the graph matches no link. The link from m back to
    // n, if there is one, stays.
    const int l = kq_pathfind_findlink(node, m);
    if (l >= 0) kq_pathfind_removelink(node, l);
    kq_pathfind_update(pathfind);
}

void kq_pathfind_unlinkall(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr) return;
    // The ways depend on the links, so they go too; the nodes stay.
    kq_pathfind_deleteway(pathfind);
    for (int i = 0; i < pathfind->nbnode; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        kq_array_freedebug(&node->nblink, reinterpret_cast<void**>(&node->link), kq_pathfindsource, __LINE__);
    }
}

int kq_pathfind_getnodenblink(kq_tpathfind* pathfind, int n)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    return node != nullptr ? node->nblink : 0;
}

namespace {

// The shared range test of the two link getters: m is a position in the node's link array, from 0
// to nblink - 1.
const kq_tpathfindlink* pathfind_link(kq_tpathfind* pathfind, int n, int m)
{
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, n);
    return node != nullptr && m >= 0 && m < node->nblink ? &node->link[m] : nullptr;
}

} // namespace

int kq_pathfind_getnodelink(kq_tpathfind* pathfind, int n, int m)
{
    const kq_tpathfindlink* link = pathfind_link(pathfind, n, m);
    // 0 is also the index of the first node, so a caller has to keep m below
    // kq_pathfind_getnodenblink to tell the two apart.
    return link != nullptr ? link->node : 0;
}

float kq_pathfind_getnodelinkradius(kq_tpathfind* pathfind, int n, int m)
{
    const kq_tpathfindlink* link = pathfind_link(pathfind, n, m);
    return link != nullptr ? link->radius : 0.0f;
}

// ---- Moving ---------------------------------------------------------------------------------------

void kq_pathfind_move(kq_tpathfind* pathfind, float dx, float dy, float dz)
{
    if (pathfind == nullptr) return;
    // The octree is emptied along with the ways, before the positions change.
    kq_pathfind_deleteway(pathfind);
    for (int i = 0; i < pathfind->nbnode; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        node->x += dx, node->y += dy, node->z += dz;
    }
}

void kq_pathfind_recaletofloor(kq_tpathfind* pathfind, kq_tworld3d* world, float value, int mask)
{
    (void)value;
    if (pathfind == nullptr) return;
    kq_pathfind_deleteway(pathfind);
    for (int i = 0; i < pathfind->nbnode; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        // Starts one radius above the node, so a node sunk into the floor by less than that can
        // still be lifted onto it. With y = 100 and radius 20 the sweep runs from 80 to 32868; a
        // node with no floor below keeps its height.
        kq_pathfind_dropy(world, mask, node->x, node->y - node->radius, node->z, &node->y);
    }
}
