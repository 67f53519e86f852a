// Waypoint graphs ("pathfinds"): named spheres (nodes) an actor can stand in, joined by one-way
// links an actor can walk along. Automats pick the node nearest to them and the one nearest to
// their goal, then follow the route table from node to node.
//
// The route table (for every ordered pair of nodes, the next node, the link's radius and the step's
// length) and an octree over the nodes are built together by kq_pathfind_buildway and dropped
// together by every change of the nodes or links; moving, resizing, renaming a single node and the
// id and sector setters keep them, so a caller that moves single nodes builds the table again.
//
// Nodes are numbered by their position in the node array; deleting a node renumbers every later
// node and every link past it. Operations given a null graph change nothing and answer 0 (null,
// 0.0); node and link numbers out of range are ignored by setters and answered with 0 by getters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/scene/kq_octree.h"

struct kq_tgel;
struct kq_tworld3d;

constexpr int KQ_PATHFIND_NAMESIZE = 512;
// The radius of a graph's first node, and of a node stored with a negative one.
constexpr float KQ_PATHFIND_DEFAULTRADIUS = 200.0f;

// Bits of kq_tpathfind::flag; the others are kept as read.
enum : uint32_t {
    KQ_PATHFIND_WAYPRESENT = 0x1,  // the route table and the node octree are built
};

// One directed link (8 bytes in files).
struct kq_tpathfindlink {
    int32_t node;   // target node
    float radius;   // half-width of the corridor the link stands for
};

// A node's route towards one destination (12 bytes in files).
struct kq_tpathfindway {
    int32_t next;   // the node to walk to next, -1 when no route is known (and towards itself)
    float radius;   // of the link to next
    float length;   // from this node's centre to next's
};

struct kq_tpathfindnode {
    char name[KQ_PATHFIND_NAMESIZE];
    int32_t id;                  // the scripts' own; copied to the nodes editing makes beside it
    int32_t index;               // the node's position, rewritten after every change of the array
    float x, y, z;               // centre; y points down
    float radius;
    int32_t sector;              // the scripts' own
    int32_t nblink;
    kq_tpathfindlink* link;      // counted array, in the order the links were made
    int32_t nbway;               // 0, or the node count while the route table is built
    kq_tpathfindway* way;        // counted array, one entry per destination node
};
static_assert(offsetof(kq_tpathfindnode, name) == 0, "a node's address is its name");

struct kq_tpathfind {
    char name[KQ_PATHFIND_NAMESIZE];
    uint32_t flag;               // KQ_PATHFIND_
    void* parentclass;           // the wrapper, or null
    kq_tparenthook deleteclass;  // run with the wrapper when the graph is freed
    int32_t nbnode;
    kq_tpathfindnode* node;      // counted array, by value: cells move
    kq_toctree octree;           // items are the nodes; only while the route table is built
};
static_assert(offsetof(kq_tpathfind, name) == 0, "the graph's address is its name");

// ---- Record ---------------------------------------------------------------------------------------

// Empty, named "Pathfind".
kq_tpathfind* kq_pathfind_new();
void kq_pathfind_free(kq_tpathfind* pathfind);
// Nodes, links, routes and octree copied; no wrapper.
kq_tpathfind* kq_pathfind_copy(kq_tpathfind* pathfind);
char* kq_pathfind_getname(kq_tpathfind* pathfind);
void kq_pathfind_setname(kq_tpathfind* pathfind, const char* name);
// Every node's index field set to its position.
void kq_pathfind_update(kq_tpathfind* pathfind);

// ---- Files ----------------------------------------------------------------------------------------
// One graph is one "PATH" chunk. The reader refuses (a red console line, null) a graph whose links,
// routes or octree name nodes it does not have.

// Null when the file is missing, empty or holds no graph.
kq_tpathfind* kq_pathfind_load(const char* filename);
// Replaces the file; a null graph is written as an empty chunk. 0, or -1 when it could not be
// written (the old file is then kept, and a red console line says so).
int kq_pathfind_save(kq_tpathfind* pathfind, const char* filename);
kq_tpathfind* kq_pathfind_loadchunck(int handle, int end, int start);
// What closing the chunk answers.
int kq_pathfind_savechunck(kq_tpathfind* pathfind, int handle);

// ---- Nodes and links ------------------------------------------------------------------------------

int kq_pathfind_getnbnode(kq_tpathfind* pathfind);
// Appends a node named "node" and the lowest free number, with the radius and id of the node before
// it (200.0 and 1 for the first).
void kq_pathfind_insertnode(kq_tpathfind* pathfind);
// The links into it go, later nodes and the links to them move down by one.
void kq_pathfind_deletenode(kq_tpathfind* pathfind, int n);
// The first node of that name (without case), -1 when none.
int kq_pathfind_getnamednode(kq_tpathfind* pathfind, const char* name);
char* kq_pathfind_getnodename(kq_tpathfind* pathfind, int n);
void kq_pathfind_setnodename(kq_tpathfind* pathfind, int n, const char* name);
int kq_pathfind_getnodeid(kq_tpathfind* pathfind, int n);
void kq_pathfind_setnodeid(kq_tpathfind* pathfind, int n, int id);
void kq_pathfind_getnodepos(kq_tpathfind* pathfind, int n, float* x, float* y, float* z);
void kq_pathfind_setnodepos(kq_tpathfind* pathfind, int n, float x, float y, float z);
float kq_pathfind_getnoderadius(kq_tpathfind* pathfind, int n);
void kq_pathfind_setnoderadius(kq_tpathfind* pathfind, int n, float radius);
// n to m, unless n already has a link to m (whose radius then stays).
void kq_pathfind_linknode(kq_tpathfind* pathfind, int n, int m, float radius);
// n's first link to m.
void kq_pathfind_unlinknode(kq_tpathfind* pathfind, int n, int m);
void kq_pathfind_unlinkall(kq_tpathfind* pathfind);
int kq_pathfind_getnodenblink(kq_tpathfind* pathfind, int n);
// The target of n's link m.
int kq_pathfind_getnodelink(kq_tpathfind* pathfind, int n, int m);
float kq_pathfind_getnodelinkradius(kq_tpathfind* pathfind, int n, int m);
void kq_pathfind_move(kq_tpathfind* pathfind, float dx, float dy, float dz);
// Every node dropped straight down onto the world's floor (faces of the mask); the value is not
// used.
void kq_pathfind_recaletofloor(kq_tpathfind* pathfind, kq_tworld3d* world, float value, int mask);

// ---- Route table and nearest nodes ----------------------------------------------------------------

// Builds the route table from randomised walks (not always the shortest routes) and the node octree.
void kq_pathfind_buildway(kq_tpathfind* pathfind);
// Frees the routes, empties the octree (running its wrapper's deleter) and clears the built bit.
void kq_pathfind_deleteway(kq_tpathfind* pathfind);
// 0 and the route from node a towards node b; -1, next -1 and 0.0s when there is none.
int kq_pathfind_getnodeway(kq_tpathfind* pathfind, int a, int b, int32_t* next, float* radius, float* length);
// The nearest node by distance, among those seen from the point through the world's faces of the
// mask when a world is given; its radius and distance. -1 and 0.0s when none.
int kq_pathfind_findnode3d(kq_tpathfind* pathfind, kq_tworld3d* world, float x, float y, float z, int mask,
                           float* radius, float* distance);
// The same, height differences weighing double (dx² + 4 dy² + dz²); the distance is the true one.
int kq_pathfind_findnode2d(kq_tpathfind* pathfind, kq_tworld3d* world, float x, float y, float z, int mask,
                           float* radius, float* distance);

// The octree's callbacks over the nodes.
void* kq_pathfind_insertoctreecallback(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index,
                                       void* pathfind, int mode, float posx, float posy, float posz);
void* kq_pathfind_updateoctreecallback(int32_t index, void* pathfind);
int kq_pathfind_findnode3dcbk(void* item, void* user, float posx, float posy, float posz, float sizex, float sizey,
                              float sizez, float radius);
int kq_pathfind_findnode2dcbk(void* item, void* user, float posx, float posy, float posz, float sizex, float sizey,
                              float sizez, float radius);

// ---- Building tools -------------------------------------------------------------------------------
// Each drops the route table and shows its progress.

// Two-way links of the radius between the pairs of nodes that see each other through the world's
// faces of the mask, with no other node in the way. Existing links stay.
void kq_pathfind_autolink(kq_tpathfind* pathfind, kq_tworld3d* world, int mask, float radius);
// Long links split by a node at their middle, dropped onto the floor.
void kq_pathfind_tessellate(kq_tpathfind* pathfind, kq_tworld3d* world, int mask);
// The longer of two crossing links goes; a link through a node becomes links to and from it.
void kq_pathfind_cleanup(kq_tpathfind* pathfind);

int kq_pathfind_ginstall(kq_tgel* gel);
