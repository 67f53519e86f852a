// Helpers shared by the waypoint graph's files.
#pragma once

#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/level/kq_pathfind.h"
#include "engine/kernel/kq_progress.h"

constexpr char kq_pathfindsource[] = "kq_pathfind";

// Node n, null for a null graph or n out of range.
inline kq_tpathfindnode* kq_pathfind_node(kq_tpathfind* pathfind, int n)
{
    return pathfind != nullptr && n >= 0 && n < pathfind->nbnode ? &pathfind->node[n] : nullptr;
}

// A node's position in the array: its number, whatever its index field holds.
inline int kq_pathfind_nodenumber(const kq_tpathfind* pathfind, const kq_tpathfindnode* node)
{
    return static_cast<int>(node - pathfind->node);
}

// Squared distance between two node centres.
inline float kq_pathfind_squaredistance(const kq_tpathfindnode& a, const kq_tpathfindnode& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The counted array of links or routes of a node.
template <typename Cell> Cell* kq_pathfind_appendcell(int32_t* count, Cell** cells)
{
    return static_cast<Cell*>(kq_array_insertcelldebug(count, reinterpret_cast<void**>(cells), sizeof(Cell), *count,
                                                       kq_pathfindsource, __LINE__));
}

// The index of n's first link to m, -1 when none.
int kq_pathfind_findlink(const kq_tpathfindnode* node, int m);
// Removes link l of the node.
void kq_pathfind_removelink(kq_tpathfindnode* node, int l);
// The graph's octree emptied and its wrapper's deleter run.
void kq_pathfind_emptyoctree(kq_tpathfind* pathfind);
// The octree moved into the graph (its header released), or the graph's left empty when null.
void kq_pathfind_takeoctree(kq_tpathfind* pathfind, kq_toctree* octree);

// The node octree over the box of every node's sphere, into the graph (left empty when the box is
// too small for one); the route table is not touched.
void kq_pathfind_buildoctree(kq_tpathfind* pathfind);

// A world's vertical sweep of a radius-1 cylinder from (x, fromy, z) down to 32768 units below y; on
// a hit y becomes the height where it stopped.
void kq_pathfind_dropy(kq_tworld3d* world, int mask, float x, float fromy, float z, float* y);
// Whether a cylinder of the radius swept from one point to the other hits the world's faces of the
// mask.
bool kq_pathfind_blocked(kq_tworld3d* world, int mask, float ax, float ay, float az, float bx, float by, float bz,
                         float radius);

// The progress window of a long operation, open while it lives, showing a value only when it
// changed.
class kq_pathfindprogress {
public:
    kq_pathfindprogress() : window_(kq_winbox_installprogress(-1, -1)) {}
    ~kq_pathfindprogress() { kq_winbox_uninstallprogress(window_); }
    kq_pathfindprogress(const kq_pathfindprogress&) = delete;
    kq_pathfindprogress& operator=(const kq_pathfindprogress&) = delete;

    // Step i of count; a single step shows the whole bar rather than dividing by 0.
    void show(const char* text, int64_t i, int64_t count)
    {
        const int value = count > 0 ? static_cast<int>(i * 256 / count) : 256;
        if (value == shown_ && text == text_) return;
        text_ = text;
        shown_ = value;
        kq_winbox_progress(window_, text, 2, value);
    }
    void end(const char* text) { show(text, 1, 1); }

private:
    kq_twinboxprogress* window_;
    const char* text_ = "";
    int shown_ = -1;
};
