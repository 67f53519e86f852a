// Node graphs in memory: lifetime, records, node deletion, reachability and the reference update.
#include "engine/files/kq_grapheditor.h"

#include <algorithm>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_bitmaplist.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor_internal.h"
#include "engine/image/kq_bitmap.h"

namespace {

// The graph keeps its records behind untyped pointers, so each array call must be given the size
// that matches the array it works on.
constexpr int32_t REFSIZE = sizeof(kq_tgrapheditorref);
constexpr int32_t NODESIZE = sizeof(kq_tgrapheditornode);
constexpr int32_t LINKSIZE = sizeof(kq_tgrapheditorlink);
constexpr int32_t EVENTSIZE = sizeof(kq_tgrapheditorevent);
// Alpha, red, green, blue: an opaque green, given to new links and new events alike.
constexpr int32_t LINKCOLOR[4] = {255, 0, 128, 0};

// Inserting or deleting a cell may move the array, so a record pointer taken through these helpers
// must be fetched again after such a change.
kq_tgrapheditorref* refs(kq_tgrapheditor* graph) { return static_cast<kq_tgrapheditorref*>(graph->ref); }
kq_tgrapheditornode* nodes(kq_tgrapheditor* graph) { return static_cast<kq_tgrapheditornode*>(graph->node); }
kq_tgrapheditorlink* links(kq_tgrapheditornode* node) { return static_cast<kq_tgrapheditorlink*>(node->link); }

// The index of a record inside a contiguous array, or -1 when it is not one of its cells.
int32_t cellindex(const void* data, int32_t count, int32_t cellsize, const void* cell)
{
    if (data == nullptr || cell == nullptr) return -1;
    const auto begin = reinterpret_cast<uintptr_t>(data), at = reinterpret_cast<uintptr_t>(cell);
    // The remainder test refuses a pointer into the middle of a record. With 100-byte cells, an
    // address 200 bytes in is cell 2, while one 250 bytes in leaves 50 and gives -1.
    if (at < begin || (at - begin) % static_cast<uint32_t>(cellsize) != 0) return -1;
    const uintptr_t index = (at - begin) / static_cast<uint32_t>(cellsize);
    // An address exactly one past the last cell passes the remainder test, and is refused here
    // because its index equals count.
    return index < static_cast<uint32_t>(count) ? static_cast<int32_t>(index) : -1;
}

bool validnode(kq_tgrapheditor* graph, int32_t index) { return index >= 0 && index < graph->nbnode; }

// -1 stands for no bitmap, so a graph with 3 bitmaps accepts -1 to 2.
bool acceptbitmap(kq_tgrapheditor* graph, int index) { return index >= -1 && index < graph->nbbitmap; }

// Taking arrays by reference keeps their length in the type, so sizeof covers all four values and
// not just a pointer; it also lets callers pass a braced list.
void setcolor(int32_t (&color)[4], const int32_t (&from)[4]) { std::memcpy(color, from, sizeof color); }

// Each link owns its field tree, which the array code knows nothing about, so the trees go first;
// freeing the array alone would leak them.
void freelinks(kq_tgrapheditornode* node)
{
    for (int32_t i = 0; i < node->nblink; ++i) kq_field_free(links(node)[i].field);
    kq_array_freedebug(&node->nblink, &node->link, __FILE__, __LINE__);
}

// Releases what the node owns but not its cell: the caller then removes that cell or frees the
// whole node array.
void freenoderecord(kq_tgrapheditornode* node)
{
    freelinks(node);
    kq_field_free(node->field);
    node->field = nullptr;
}

// Empties the event array but keeps the array itself, so events can still be inserted afterwards;
// only freeing the graph releases it.
void freeevents(kq_tgrapheditor* graph)
{
    for (int32_t i = 0; i < kq_xarray_getnbcell(graph->event); ++i)
        kq_field_free(kq_grapheditor_getindexedevent(graph, i)->field);
    kq_xarray_deletealldebug(graph->event, __FILE__, __LINE__);
}

// Index of a key named like R's key i at or after T's index from, or -1.
int laterkeyindex(kq_tfield* target, const char* name, int from)
{
    for (int j = from; j < kq_field_getnbkey(target); ++j)
        if (kq_str_cmpcase(kq_field_getindexedkeyname(target, j), name) == 0) return j;
    return -1;
}

// T ends with exactly R's keys in R's order; keys already in place keep their values and take R's
// control, keys found later move up (by deleting those before them), missing keys come from R.
void followtree(kq_tfield* target, kq_tfield* reference)
{
    if (target == nullptr) return;
    const int count = kq_field_getnbkey(reference);
    // After step i, the first i + 1 keys of the target carry the reference's names in the
    // reference's order, so later steps only touch what lies behind them.
    for (int i = 0; i < count; ++i) {
        const char* name = kq_field_getindexedkeyname(reference, i);
        // The name is null once the target has run out of keys; the search below then finds
        // nothing and the key is inserted from the reference.
        const char* here = kq_field_getindexedkeyname(target, i);
        if (here != nullptr && kq_str_cmpcase(here, name) == 0) {
            kq_field_setindexedkeycontrol(target, i, kq_field_getindexedkeycontrol(reference, i));
            continue;
        }
        // Deleting the keys in between loses their values, even for names the reference lists
        // later. With target X, B, A and reference A, B, C, step 0 finds A at 2 and deletes X and
        // B; steps 1 and 2 then insert B and C with the reference's values, so only A keeps its
        // own.
        const int later = laterkeyindex(target, name, i + 1);
        if (later == -1) {
            kq_field_insertindexedkey(target, i, name, kq_field_getindexedkeyvalue(reference, i),
                                      kq_field_getindexedkeycontrol(reference, i));
            continue;
        }
        // Each deletion shifts the rest down by one, so the position stays i. With i = 1 and later
        // = 4, three deletions at 1 bring the wanted key to 1.
        for (int n = later - i; n > 0; --n) kq_field_deletekey(target, i);
    }
    while (kq_field_getnbkey(target) > count) kq_field_deletekey(target, kq_field_getnbkey(target) - 1);
}

}  // namespace

kq_tgrapheditor* kq_grapheditor_new()
{
    // The cleared block starts the graph with zero counts and null arrays, so only the values that
    // must not be zero are set below.
    auto* graph = static_cast<kq_tgrapheditor*>(kq_mem_clearallocdebug(sizeof(kq_tgrapheditor), __FILE__, __LINE__));
    setcolor(graph->backcolor, {255, 255, 255, 255});
    // Zero would select the first bitmap, so having none must be written as -1.
    graph->backbitmap = -1;
    graph->event = kq_xarray_newarraydebug(EVENTSIZE, __FILE__, __LINE__);
    return graph;
}

void kq_grapheditor_free(kq_tgrapheditor* graph)
{
    if (graph == nullptr) return;
    kq_grapheditor_freeref(graph);
    kq_grapheditor_freenode(graph);
    // The list is freed directly, without resetting bitmap indexes as freebitmap does, because the
    // refs and nodes are already gone and the graph itself is about to go.
    kq_bitmaplist_free(&graph->nbbitmap, &graph->bitmap);
    freeevents(graph);
    kq_xarray_freedebug(graph->event, __FILE__, __LINE__);
    // Runs while the graph still exists, since both the parent pointer and its deleter are read
    // from it.
    if (graph->parentclass != nullptr && graph->parentdeleter != nullptr) graph->parentdeleter(graph->parentclass);
    kq_mem_deallocdebug(graph, __FILE__, __LINE__);
}

// Copies the graph with its own field trees and link arrays. The parent class is left out, so the
// copy starts without one and freeing it does not run the deleter on the original's parent.
kq_tgrapheditor* kq_grapheditor_copy(kq_tgrapheditor* graph)
{
    if (graph == nullptr) return nullptr;
    auto* copy = static_cast<kq_tgrapheditor*>(kq_mem_clearallocdebug(sizeof(kq_tgrapheditor), __FILE__, __LINE__));
    std::memcpy(copy->name, graph->name, sizeof copy->name);
    copy->flags = graph->flags;
    setcolor(copy->backcolor, graph->backcolor);
    copy->backbitmap = graph->backbitmap;
    kq_array_copydebug(&copy->nbref, &copy->ref, REFSIZE, graph->nbref, graph->ref, __FILE__, __LINE__);
    // The array copy brought over the source's field pointers. Each must be replaced by a copy of
    // its tree, or freeing both graphs would free the same tree twice.
    for (int32_t i = 0; i < copy->nbref; ++i) refs(copy)[i].field = kq_field_copy(refs(graph)[i].field);
    kq_array_copydebug(&copy->nbnode, &copy->node, NODESIZE, graph->nbnode, graph->node, __FILE__, __LINE__);
    for (int32_t i = 0; i < copy->nbnode; ++i) {
        kq_tgrapheditornode* node = &nodes(copy)[i];
        kq_tgrapheditornode* source = &nodes(graph)[i];
        node->field = kq_field_copy(source->field);
        // The copied node still points at the source's links, so it gets an array of its own. Link
        // targets are node indexes, not pointers, and stay right because the nodes keep their
        // order.
        kq_array_copydebug(&node->nblink, &node->link, LINKSIZE, source->nblink, source->link, __FILE__, __LINE__);
        for (int32_t k = 0; k < node->nblink; ++k) links(node)[k].field = kq_field_copy(links(source)[k].field);
    }
    kq_bitmaplist_copy(&copy->nbbitmap, &copy->bitmap, graph->nbbitmap, graph->bitmap);
    copy->event = kq_xarray_copydebug(graph->event, __FILE__, __LINE__);
    for (int32_t i = 0; i < kq_xarray_getnbcell(copy->event); ++i) {
        kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(copy, i);
        // Before this assignment the field on the right is still the source's tree.
        event->field = kq_field_copy(event->field);
    }
    return copy;
}

void* kq_grapheditor_getparentclass(kq_tgrapheditor* graph) { return graph->parentclass; }

// A parent set earlier is simply replaced; its deleter is not called.
void kq_grapheditor_setparentclass(kq_tgrapheditor* graph, void* parent, kq_tparenthook deleter)
{
    graph->parentclass = parent;
    graph->parentdeleter = deleter;
}

char* kq_grapheditor_getname(kq_tgrapheditor* graph) { return graph != nullptr ? graph->name : nullptr; }

void kq_grapheditor_setname(kq_tgrapheditor* graph, const char* name)
{
    if (graph != nullptr) kq_str_copy(graph->name, name);
}

int kq_grapheditor_istinynode(kq_tgrapheditor* graph) { return (graph->flags & KQ_GRAPHEDITOR_TINYNODE) != 0; }

void kq_grapheditor_settinynode(kq_tgrapheditor* graph, int on)
{
    graph->flags = on != 0 ? graph->flags | KQ_GRAPHEDITOR_TINYNODE : graph->flags & ~KQ_GRAPHEDITOR_TINYNODE;
}

// A null graph answers the full node size.
int kq_grapheditor_getglobalnodesizex(kq_tgrapheditor* graph)
{
    return graph != nullptr && kq_grapheditor_istinynode(graph) ? 4 : 128;
}

// Tiny nodes are 4 by 4 and full ones 128 by 32. The null test has to come first because
// istinynode reads the flags without checking the graph.
int kq_grapheditor_getglobalnodesizey(kq_tgrapheditor* graph)
{
    return graph != nullptr && kq_grapheditor_istinynode(graph) ? 4 : 32;
}

void kq_grapheditor_getbackgroundcolor(kq_tgrapheditor* graph, int32_t* alpha, int32_t* red, int32_t* green,
                                       int32_t* blue)
{
    *alpha = graph->backcolor[0];
    *red = graph->backcolor[1];
    *green = graph->backcolor[2];
    *blue = graph->backcolor[3];
}

// The four values are stored as given, without the clamping to 0..255 that event colors get.
void kq_grapheditor_setbackgroundcolor(kq_tgrapheditor* graph, int alpha, int red, int green, int blue)
{
    setcolor(graph->backcolor, {alpha, red, green, blue});
}

int kq_grapheditor_getbackgroundbitmap(kq_tgrapheditor* graph) { return graph->backbitmap; }

void kq_grapheditor_setbackgroundbitmap(kq_tgrapheditor* graph, int index)
{
    // An index out of range leaves the former background in place.
    if (acceptbitmap(graph, index)) graph->backbitmap = index;
}

// Brings nodes and links in line with the refs of the same type: color and field keys for both,
// the bitmap for nodes only. Names and link targets are untouched, and a node or link whose type
// matches no ref stays as it is.
void kq_grapheditor_updatereference(kq_tgrapheditor* graph)
{
    if (graph == nullptr) return;
    for (int32_t n = 0; n < graph->nbnode; ++n) {
        kq_tgrapheditornode* node = &nodes(graph)[n];
        // The loop doesn't stop at the first match. If two refs share a type, both are applied in
        // order and the later one decides the color, the bitmap and the final set of keys.
        for (int32_t r = 0; r < graph->nbref; ++r) {
            kq_tgrapheditorref* ref = &refs(graph)[r];
            if (kq_str_cmpcase(ref->type, node->type) != 0) continue;
            setcolor(node->color, ref->color);
            node->bitmap = ref->bitmap;
            followtree(node->field, ref->field);
        }
        // Links are matched by their own type, so they are updated even when no ref matches the
        // node that holds them.
        for (int32_t l = 0; l < node->nblink; ++l) {
            kq_tgrapheditorlink* link = &links(node)[l];
            for (int32_t r = 0; r < graph->nbref; ++r) {
                kq_tgrapheditorref* ref = &refs(graph)[r];
                if (kq_str_cmpcase(ref->type, link->type) != 0) continue;
                setcolor(link->color, ref->color);
                followtree(link->field, ref->field);
            }
        }
    }
}

void kq_grapheditor_insertref(kq_tgrapheditor* graph)
{
    // Passing the current count as the position appends the new ref, so the indexes of existing
    // refs don't change.
    auto* ref = static_cast<kq_tgrapheditorref*>(
        kq_array_insertcelldebug(&graph->nbref, &graph->ref, REFSIZE, graph->nbref, __FILE__, __LINE__));
    ref->bitmap = -1;
    ref->field = kq_field_new();
}

// Nodes and links find their ref by type name and not by index, so removing one needs no
// renumbering in them.
void kq_grapheditor_deleteref(kq_tgrapheditor* graph, int index)
{
    kq_tgrapheditorref* ref = kq_grapheditor_getindexedref(graph, index);
    if (ref == nullptr) return;
    kq_field_free(ref->field);
    kq_array_deletecelldebug(&graph->nbref, &graph->ref, REFSIZE, index, __FILE__, __LINE__);
}

void kq_grapheditor_freeref(kq_tgrapheditor* graph)
{
    for (int32_t i = 0; i < graph->nbref; ++i) kq_field_free(refs(graph)[i].field);
    kq_array_freedebug(&graph->nbref, &graph->ref, __FILE__, __LINE__);
}

int kq_grapheditor_getnbref(kq_tgrapheditor* graph) { return graph != nullptr ? graph->nbref : 0; }

kq_tgrapheditorref* kq_grapheditor_getindexedref(kq_tgrapheditor* graph, int index)
{
    return index >= 0 && index < graph->nbref ? &refs(graph)[index] : nullptr;
}

kq_tgrapheditorref* kq_grapheditor_getnamedref(kq_tgrapheditor* graph, const char* type)
{
    for (int32_t i = 0; i < graph->nbref; ++i)
        if (kq_str_cmpcase(refs(graph)[i].type, type) == 0) return &refs(graph)[i];
    return nullptr;
}

// Answers 0 both for the first ref and for a pointer that is not one of the graph's refs, so 0
// alone does not prove a match.
int kq_grapheditor_getrefindex(kq_tgrapheditor* graph, kq_tgrapheditorref* ref)
{
    const int32_t index = cellindex(graph->ref, graph->nbref, REFSIZE, ref);
    return index < 0 ? 0 : index;
}

void kq_grapheditor_refsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorref* ref, int index)
{
    if (acceptbitmap(graph, index)) ref->bitmap = index;
}

void kq_grapheditor_insertnode(kq_tgrapheditor* graph)
{
    auto* node = static_cast<kq_tgrapheditornode*>(
        kq_array_insertcelldebug(&graph->nbnode, &graph->node, NODESIZE, graph->nbnode, __FILE__, __LINE__));
    node->bitmap = -1;
    node->field = kq_field_new();
}

// Links name nodes by index, so links to the deleted node are removed and higher targets move down
// by one. Deleting node 2 when a node links to 1, 2 and 5 leaves links to 1 and 4.
void kq_grapheditor_deletenode(kq_tgrapheditor* graph, int index)
{
    if (graph == nullptr || !validnode(graph, index)) return;
    for (int32_t n = 0; n < graph->nbnode; ++n) {
        kq_tgrapheditornode* node = &nodes(graph)[n];
        for (int32_t l = 0; l < node->nblink;) {
            kq_tgrapheditorlink* link = &links(node)[l];
            if (link->target == index) {
                kq_grapheditor_nodedeletelink(node, l);
                // The next link has slid into position l, so l must not advance or that link would
                // be skipped.
                continue;
            }
            if (link->target > index) --link->target;
            ++l;
        }
    }
    // The links were adjusted first, but the node array has not changed yet, so index still finds
    // the node to free here.
    freenoderecord(&nodes(graph)[index]);
    kq_array_deletecelldebug(&graph->nbnode, &graph->node, NODESIZE, index, __FILE__, __LINE__);
}

void kq_grapheditor_freenode(kq_tgrapheditor* graph)
{
    for (int32_t i = 0; i < graph->nbnode; ++i) freenoderecord(&nodes(graph)[i]);
    kq_array_freedebug(&graph->nbnode, &graph->node, __FILE__, __LINE__);
}

int kq_grapheditor_getnbnode(kq_tgrapheditor* graph) { return graph != nullptr ? graph->nbnode : 0; }

kq_tgrapheditornode* kq_grapheditor_getindexednode(kq_tgrapheditor* graph, int index)
{
    return validnode(graph, index) ? &nodes(graph)[index] : nullptr;
}

kq_tgrapheditornode* kq_grapheditor_getnamednode(kq_tgrapheditor* graph, const char* name)
{
    for (int32_t i = 0; i < graph->nbnode; ++i)
        if (kq_str_cmpcase(nodes(graph)[i].name, name) == 0) return &nodes(graph)[i];
    return nullptr;
}

int kq_grapheditor_getnodeindex(kq_tgrapheditor* graph, kq_tgrapheditornode* node)
{
    if (graph == nullptr) return 0;
    const int32_t index = cellindex(graph->node, graph->nbnode, NODESIZE, node);
    return index < 0 ? 0 : index;
}

void kq_grapheditor_nodesetbitmap(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int index)
{
    if (acceptbitmap(graph, index)) node->bitmap = index;
}

// Uses cellindex rather than getnodeindex because the latter's 0 for a foreign node would pass for
// the first node. A foreign node, a missing target or a link to itself is ignored; a second link
// to the same target is accepted.
void kq_grapheditor_nodeinsertlink(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int target)
{
    const int32_t own = cellindex(graph->node, graph->nbnode, NODESIZE, node);
    if (own < 0 || !validnode(graph, target) || target == own) return;
    auto* link = static_cast<kq_tgrapheditorlink*>(
        kq_array_insertcelldebug(&node->nblink, &node->link, LINKSIZE, node->nblink, __FILE__, __LINE__));
    setcolor(link->color, LINKCOLOR);
    link->field = kq_field_new();
    link->target = target;
}

void kq_grapheditor_nodedeletelink(kq_tgrapheditornode* node, int index)
{
    kq_tgrapheditorlink* link = kq_grapheditor_nodegetindexedlink(node, index);
    if (link == nullptr) return;
    kq_field_free(link->field);
    kq_array_deletecelldebug(&node->nblink, &node->link, LINKSIZE, index, __FILE__, __LINE__);
}

// Drops only the links leaving this node; links from other nodes to it remain.
void kq_grapheditor_nodefreelink(kq_tgrapheditornode* node) { freelinks(node); }

int kq_grapheditor_nodegetnblink(kq_tgrapheditornode* node) { return node->nblink; }

kq_tgrapheditorlink* kq_grapheditor_nodegetindexedlink(kq_tgrapheditornode* node, int index)
{
    return index >= 0 && index < node->nblink ? &links(node)[index] : nullptr;
}

kq_tgrapheditorlink* kq_grapheditor_nodegetnamedlink(kq_tgrapheditornode* node, const char* name)
{
    for (int32_t i = 0; i < node->nblink; ++i)
        if (kq_str_cmpcase(links(node)[i].name, name) == 0) return &links(node)[i];
    return nullptr;
}

int kq_grapheditor_nodegetlinkindex(kq_tgrapheditornode* node, kq_tgrapheditorlink* link)
{
    const int32_t index = cellindex(node->link, node->nblink, LINKSIZE, link);
    return index < 0 ? 0 : index;
}

// Tells whether b can be reached from a by following links in their direction, through one or more
// steps. The start is marked before the search and never compared, so a node is not its own
// parent, even inside a cycle.
int kq_grapheditor_nodeisparent(kq_tgrapheditor* graph, kq_tgrapheditornode* a, kq_tgrapheditornode* b)
{
    if (graph == nullptr || a == nullptr || b == nullptr || graph->nbnode == 0) return 0;
    // Cleared memory is needed here, since a zero mark means the node has not been queued yet.
    auto* marks = static_cast<int32_t*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(graph->nbnode) * sizeof(int32_t), __FILE__, __LINE__));
    const int found = kq_grapheditor_nodeisparent_search(graph, a, b, marks);
    kq_mem_deallocdebug(marks, __FILE__, __LINE__);
    return found;
}

// Iterative: a node is marked when it is queued, so each is queued once and the queue holds at
// most one entry per node; a long chain of links needs no stack depth. Links whose target names
// no node are skipped.
int kq_grapheditor_nodeisparent_search(kq_tgrapheditor* graph, kq_tgrapheditornode* from,
                                       kq_tgrapheditornode* target, int32_t* marks)
{
    if (graph == nullptr || from == nullptr || target == nullptr || marks == nullptr || graph->nbnode == 0) return 0;
    auto* pending = static_cast<int32_t*>(
        kq_mem_allocdebug(static_cast<uint32_t>(graph->nbnode) * sizeof(int32_t), __FILE__, __LINE__));
    int32_t count = 0;
    // The start must belong to the graph: for a foreign pointer getnodeindex answers 0 and the
    // search would begin at the first node.
    const int32_t start = kq_grapheditor_getnodeindex(graph, from);
    marks[start] = 1;
    pending[count++] = start;
    int found = 0;
    while (count > 0 && !found) {
        // Entries are taken from the end, so the latest node found is followed first; this affects
        // the order of the search but not its answer. With links 0 to 1 and 1 to 2 and target 2,
        // node 0 queues 1, then node 1 reaches 2 and the search stops.
        kq_tgrapheditornode* node = &nodes(graph)[pending[--count]];
        for (int32_t l = 0; l < node->nblink && !found; ++l) {
            const int32_t next = links(node)[l].target;
            if (!validnode(graph, next) || marks[next] != 0) continue;
            found = &nodes(graph)[next] == target;
            marks[next] = 1;
            pending[count++] = next;
        }
    }
    kq_mem_deallocdebug(pending, __FILE__, __LINE__);
    return found;
}

void kq_grapheditor_insertbitmap(kq_tgrapheditor* graph, kq_tbitmap* picture)
{
    if (graph != nullptr && picture != nullptr) kq_bitmaplist_insert(&graph->nbbitmap, &graph->bitmap, picture);
}

void kq_grapheditor_deletebitmap(kq_tgrapheditor* graph, int index)
{
    if (graph == nullptr || index < 0 || index >= graph->nbbitmap) return;
    // Stored indexes must follow the list as it closes up. Deleting bitmap 1 turns stored values
    // 0, 1 and 3 into 0, -1 and 2.
    kq_grapheditor_visitbitmaps(graph, [index](int32_t& bitmap) {
        if (bitmap == index)
            bitmap = -1;
        else if (bitmap > index)
            --bitmap;
    });
    // The picture is freed while its index still finds it; after the removal the same index would
    // name the next picture or none.
    kq_bitmap_free(kq_grapheditor_getindexedbitmap(graph, index));
    kq_bitmaplist_remove(&graph->nbbitmap, &graph->bitmap, index);
}

void kq_grapheditor_freebitmap(kq_tgrapheditor* graph)
{
    if (graph == nullptr) return;
    // Done before the list is emptied, so that no stored index is left naming a bitmap that is
    // gone.
    kq_grapheditor_visitbitmaps(graph, [](int32_t& bitmap) { bitmap = -1; });
    kq_bitmaplist_free(&graph->nbbitmap, &graph->bitmap);
}

int kq_grapheditor_getnbbitmap(kq_tgrapheditor* graph) { return graph != nullptr ? graph->nbbitmap : 0; }

kq_tbitmap* kq_grapheditor_getindexedbitmap(kq_tgrapheditor* graph, int index)
{
    return graph != nullptr ? kq_bitmaplist_get(graph->nbbitmap, graph->bitmap, index) : nullptr;
}

kq_tbitmap* kq_grapheditor_getnamedbitmap(kq_tgrapheditor* graph, const char* name)
{
    if (graph == nullptr) return nullptr;
    return kq_grapheditor_getindexedbitmap(graph, kq_bitmaplist_find(graph->nbbitmap, graph->bitmap, name));
}

// A picture that isn't in the list answers 0, the same as the first one.
int kq_grapheditor_getbitmapindex(kq_tgrapheditor* graph, kq_tbitmap* picture)
{
    if (graph == nullptr) return 0;
    return std::max(kq_bitmaplist_indexof(graph->nbbitmap, graph->bitmap, picture), 0);
}

// A new event starts 8 by 8 with the default link color, no bitmap and an empty field tree of its
// own.
void kq_grapheditor_insertevent(kq_tgrapheditor* graph)
{
    auto* event = static_cast<kq_tgrapheditorevent*>(kq_xarray_insertcellenddebug(graph->event, __FILE__, __LINE__));
    event->width = event->height = 8;
    setcolor(event->color, LINKCOLOR);
    event->bitmap = -1;
    event->field = kq_field_new();
}

// The event's tree is freed before its cell goes, as the cell holds the only pointer used to reach
// it. An index out of range does nothing.
void kq_grapheditor_deleteevent(kq_tgrapheditor* graph, int index)
{
    kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, index);
    if (event == nullptr) return;
    kq_field_free(event->field);
    kq_xarray_deletecelldebug(graph->event, index, __FILE__, __LINE__);
}

void kq_grapheditor_freeevent(kq_tgrapheditor* graph) { freeevents(graph); }

int kq_grapheditor_getnbevent(kq_tgrapheditor* graph) { return kq_xarray_getnbcell(graph->event); }

kq_tgrapheditorevent* kq_grapheditor_getindexedevent(kq_tgrapheditor* graph, int index)
{
    if (index < 0 || index >= kq_xarray_getnbcell(graph->event)) return nullptr;
    return static_cast<kq_tgrapheditorevent*>(kq_xarray_getcell(graph->event, index, 0));
}

kq_tgrapheditorevent* kq_grapheditor_getnamedevent(kq_tgrapheditor* graph, const char* name)
{
    for (int32_t i = 0; i < kq_xarray_getnbcell(graph->event); ++i) {
        kq_tgrapheditorevent* event = kq_grapheditor_getindexedevent(graph, i);
        if (kq_str_cmpcase(event->name, name) == 0) return event;
    }
    return nullptr;
}

// Passes on the array's own answer, without the mapping of misses to 0 done for refs, nodes and
// links.
int kq_grapheditor_geteventindex(kq_tgrapheditor* graph, kq_tgrapheditorevent* event)
{
    return kq_xarray_getcellindex(graph->event, event);
}

void kq_grapheditor_eventsetcolor(kq_tgrapheditorevent* event, int alpha, int red, int green, int blue)
{
    // Each channel is clamped by itself: 300, -5, 128, 0 is stored as 255, 0, 128, 0.
    setcolor(event->color, {std::clamp(alpha, 0, 255), std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                            std::clamp(blue, 0, 255)});
}

void kq_grapheditor_eventsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorevent* event, int index)
{
    // Unlike the ref and node setters, which ignore a bad index, this one pulls it into range.
    // With 3 bitmaps, 7 becomes 2 and -4 becomes -1; with none, 0 becomes -1, which is again no
    // bitmap.
    event->bitmap = index < -1 ? -1 : (index >= graph->nbbitmap ? graph->nbbitmap - 1 : index);
}
