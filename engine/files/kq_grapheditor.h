// Node graphs: named nodes at 2D positions, directed links between them, references that act as
// templates by type name, pictures and rectangular events. Every reference, node, link and event
// carries a property tree of its own. Colours are four ints: alpha, red, green, blue.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_xarray.h"

struct kq_tgel;
struct kq_tbitmap;
struct kq_tfield;

constexpr int KQ_GRAPHEDITOR_TEXTSIZE = 512;
constexpr int32_t KQ_GRAPHEDITOR_TINYNODE = 1;

struct kq_tgrapheditorlink {
    char name[KQ_GRAPHEDITOR_TEXTSIZE];
    char type[KQ_GRAPHEDITOR_TEXTSIZE];
    int32_t color[4];
    kq_tfield* field;
    int32_t target;  // index of the target node in the graph
};

struct kq_tgrapheditornode {
    char name[KQ_GRAPHEDITOR_TEXTSIZE];
    char type[KQ_GRAPHEDITOR_TEXTSIZE];
    int32_t x, y;
    int32_t color[4];
    int32_t bitmap;
    kq_tfield* field;
    int32_t nblink;
    void* link;  // kq_tgrapheditorlink cells, a counted array
};

struct kq_tgrapheditorref {
    char type[KQ_GRAPHEDITOR_TEXTSIZE];
    int32_t color[4];
    int32_t bitmap;
    kq_tfield* field;
};

struct kq_tgrapheditorevent {
    char name[KQ_GRAPHEDITOR_TEXTSIZE];
    int32_t x, y, width, height;
    int32_t color[4];
    int32_t bitmap;
    kq_tfield* field;
};

struct kq_tgrapheditor {
    char name[KQ_GRAPHEDITOR_TEXTSIZE];
    void* parentclass;
    kq_tparenthook parentdeleter;
    int32_t flags;
    int32_t backcolor[4];
    int32_t backbitmap;
    int32_t nbref;
    void* ref;  // kq_tgrapheditorref cells
    int32_t nbnode;
    void* node;  // kq_tgrapheditornode cells
    int32_t nbbitmap;
    void* bitmap;  // kq_tbitmap* cells
    kq_txarray* event;  // kq_tgrapheditorevent cells, plain kind
};

kq_tgrapheditor* kq_grapheditor_new();
// Chunk form "GRPH". A missing chunk is reported on the console; an empty one (a null graph) gives
// null. Link targets and picture indexes that name nothing are dropped or set to -1 on load.
kq_tgrapheditor* kq_grapheditor_loadchunck(int handle, int end, int start);
int kq_grapheditor_savechunck(kq_tgrapheditor* graph, int handle);
kq_tgrapheditor* kq_grapheditor_load(const char* filename);
void kq_grapheditor_save(kq_tgrapheditor* graph, const char* filename);
void kq_grapheditor_free(kq_tgrapheditor* graph);
kq_tgrapheditor* kq_grapheditor_copy(kq_tgrapheditor* graph);
void* kq_grapheditor_getparentclass(kq_tgrapheditor* graph);
void kq_grapheditor_setparentclass(kq_tgrapheditor* graph, void* parent, kq_tparenthook deleter);
char* kq_grapheditor_getname(kq_tgrapheditor* graph);
void kq_grapheditor_setname(kq_tgrapheditor* graph, const char* name);
int kq_grapheditor_istinynode(kq_tgrapheditor* graph);
void kq_grapheditor_settinynode(kq_tgrapheditor* graph, int on);
int kq_grapheditor_getglobalnodesizex(kq_tgrapheditor* graph);
int kq_grapheditor_getglobalnodesizey(kq_tgrapheditor* graph);
void kq_grapheditor_getbackgroundcolor(kq_tgrapheditor* graph, int32_t* alpha, int32_t* red, int32_t* green,
                                       int32_t* blue);
void kq_grapheditor_setbackgroundcolor(kq_tgrapheditor* graph, int alpha, int red, int green, int blue);
int kq_grapheditor_getbackgroundbitmap(kq_tgrapheditor* graph);
// Accepts -1 to picture count - 1 and ignores other values.
void kq_grapheditor_setbackgroundbitmap(kq_tgrapheditor* graph, int index);
// Gives every node and link of a reference's type the reference's colour (nodes also its picture)
// and makes their property trees follow the reference's keys.
void kq_grapheditor_updatereference(kq_tgrapheditor* graph);

// References.
void kq_grapheditor_insertref(kq_tgrapheditor* graph);
void kq_grapheditor_deleteref(kq_tgrapheditor* graph, int index);
void kq_grapheditor_freeref(kq_tgrapheditor* graph);
int kq_grapheditor_getnbref(kq_tgrapheditor* graph);
kq_tgrapheditorref* kq_grapheditor_getindexedref(kq_tgrapheditor* graph, int index);
kq_tgrapheditorref* kq_grapheditor_getnamedref(kq_tgrapheditor* graph, const char* type);
int kq_grapheditor_getrefindex(kq_tgrapheditor* graph, kq_tgrapheditorref* ref);
// Accepts -1 to picture count - 1 and ignores other values.
void kq_grapheditor_refsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorref* ref, int index);

// Nodes and links.
void kq_grapheditor_insertnode(kq_tgrapheditor* graph);
// Removes the node and every link to it; later link targets move down by one.
void kq_grapheditor_deletenode(kq_tgrapheditor* graph, int index);
void kq_grapheditor_freenode(kq_tgrapheditor* graph);
int kq_grapheditor_getnbnode(kq_tgrapheditor* graph);
kq_tgrapheditornode* kq_grapheditor_getindexednode(kq_tgrapheditor* graph, int index);
kq_tgrapheditornode* kq_grapheditor_getnamednode(kq_tgrapheditor* graph, const char* name);
// 0 when the node is not in the graph.
int kq_grapheditor_getnodeindex(kq_tgrapheditor* graph, kq_tgrapheditornode* node);
void kq_grapheditor_nodesetbitmap(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int index);
// Appends a link when the target names another node of the graph.
void kq_grapheditor_nodeinsertlink(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int target);
void kq_grapheditor_nodedeletelink(kq_tgrapheditornode* node, int index);
void kq_grapheditor_nodefreelink(kq_tgrapheditornode* node);
int kq_grapheditor_nodegetnblink(kq_tgrapheditornode* node);
kq_tgrapheditorlink* kq_grapheditor_nodegetindexedlink(kq_tgrapheditornode* node, int index);
kq_tgrapheditorlink* kq_grapheditor_nodegetnamedlink(kq_tgrapheditornode* node, const char* name);
int kq_grapheditor_nodegetlinkindex(kq_tgrapheditornode* node, kq_tgrapheditorlink* link);
// 1 when b can be reached from a by following links. a is marked before the walk, so a node
// never reaches itself.
int kq_grapheditor_nodeisparent(kq_tgrapheditor* graph, kq_tgrapheditornode* a, kq_tgrapheditornode* b);
// The walk of kq_grapheditor_nodeisparent over caller-cleared marks, one int per node.
int kq_grapheditor_nodeisparent_search(kq_tgrapheditor* graph, kq_tgrapheditornode* from,
                                       kq_tgrapheditornode* target, int32_t* marks);

// Pictures. The graph owns them. Adding a picture named like one already there (ignoring case)
// frees that one and puts the new one at its index; deleting one frees it, makes the indexes that
// named it -1 and moves the later ones down; freeing them all makes every index -1.
void kq_grapheditor_insertbitmap(kq_tgrapheditor* graph, kq_tbitmap* picture);
void kq_grapheditor_deletebitmap(kq_tgrapheditor* graph, int index);
void kq_grapheditor_freebitmap(kq_tgrapheditor* graph);
int kq_grapheditor_getnbbitmap(kq_tgrapheditor* graph);
kq_tbitmap* kq_grapheditor_getindexedbitmap(kq_tgrapheditor* graph, int index);
kq_tbitmap* kq_grapheditor_getnamedbitmap(kq_tgrapheditor* graph, const char* name);
// 0 when the picture is not in the graph.
int kq_grapheditor_getbitmapindex(kq_tgrapheditor* graph, kq_tbitmap* picture);

// Events.
void kq_grapheditor_insertevent(kq_tgrapheditor* graph);
void kq_grapheditor_deleteevent(kq_tgrapheditor* graph, int index);
void kq_grapheditor_freeevent(kq_tgrapheditor* graph);
int kq_grapheditor_getnbevent(kq_tgrapheditor* graph);
kq_tgrapheditorevent* kq_grapheditor_getindexedevent(kq_tgrapheditor* graph, int index);
kq_tgrapheditorevent* kq_grapheditor_getnamedevent(kq_tgrapheditor* graph, const char* name);
int kq_grapheditor_geteventindex(kq_tgrapheditor* graph, kq_tgrapheditorevent* event);
// Each component clamped to 0..255.
void kq_grapheditor_eventsetcolor(kq_tgrapheditorevent* event, int alpha, int red, int green, int blue);
// Clamped into -1 to picture count - 1.
void kq_grapheditor_eventsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorevent* event, int index);

int kq_grapheditor_ginstall(kq_tgel* gel);

