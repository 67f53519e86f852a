// The route table of a waypoint graph, built from randomised walks, and the nearest-node searches
// over the node octree.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"

namespace {

constexpr int PATHFIND_NBATTEMPT = 16;
// A walk gives up after this many steps per node of the graph.
constexpr int PATHFIND_STEPSPERNODE = 8;
constexpr char PATHFIND_BUILDTITLE[] = "Building way...";

// One step of a walk: the node reached, the radius of the link taken and the step's length.
struct pathfindstep {
    int32_t node;
    float radius;
    float length;
};

// What the walks of one build share.
struct pathfindbuild {
    kq_tpathfind* pathfind;
    std::vector<int32_t> visits;   // per node, how often the walks of the pair went there
    std::vector<uint32_t> inpath;  // per node, the number of the walk whose path holds it
    uint32_t walk = 0;
    std::vector<pathfindstep> path;
    std::vector<pathfindstep> best;
};

kq_tpathfindway& pathfind_way(kq_tpathfind* pathfind, int from, int to) { return pathfind->node[from].way[to]; }

// The neighbour of the current node the walk takes: the least visited, then the nearest to the
// destination, then the first linked; -1 when every neighbour is the start or on the path.
int pathfind_choose(const pathfindbuild& build, int start, int current, int destination)
{
    const kq_tpathfind* pathfind = build.pathfind;
    const kq_tpathfindnode& node = pathfind->node[current];
    const kq_tpathfindnode& goal = pathfind->node[destination];
    int chosen = -1;
    float chosendistance = 0.0f;
    for (int l = 0; l < node.nblink; ++l) {
        const int t = node.link[l].node;
        if (t == start || build.inpath[static_cast<size_t>(t)] == build.walk) continue;
        const float distance = kq_pathfind_squaredistance(pathfind->node[t], goal);
        const int32_t visits = build.visits[static_cast<size_t>(t)];
        if (chosen >= 0) {
            const int32_t chosenvisits = build.visits[static_cast<size_t>(node.link[chosen].node)];
            if (visits > chosenvisits || (visits == chosenvisits && distance >= chosendistance)) continue;
        }
        chosen = l;
        chosendistance = distance;
    }
    return chosen;
}

void pathfind_restart(pathfindbuild& build)
{
    build.path.clear();
    ++build.walk;
}

// One walk from a towards b into build.path: empty when it did not arrive within its steps. It
// arrives at b or at a node whose route towards b is known.
void pathfind_walk(pathfindbuild& build, int a, int b)
{
    kq_tpathfind* pathfind = build.pathfind;
    pathfind_restart(build);
    int current = a;
    for (int64_t step = 0; step < int64_t{PATHFIND_STEPSPERNODE} * pathfind->nbnode; ++step) {
        const int l = pathfind_choose(build, a, current, b);
        if (l < 0) {
            pathfind_restart(build);
            current = a;
            continue;
        }
        const kq_tpathfindnode& node = pathfind->node[current];
        const int t = node.link[l].node;
        build.path.push_back({t, node.link[l].radius,
                              kq_eng3d_sqrt(kq_pathfind_squaredistance(node, pathfind->node[t]))});
        build.inpath[static_cast<size_t>(t)] = build.walk;
        ++build.visits[static_cast<size_t>(t)];
        if (t == b || pathfind_way(pathfind, t, b).next >= 0) return;
        current = t;
    }
    build.path.clear();
}

// The path's length and that of the known route from its end to b.
float pathfind_cost(kq_tpathfind* pathfind, const std::vector<pathfindstep>& path, int b)
{
    float cost = 0.0f;
    for (const pathfindstep& step : path) cost += step.length;
    // A route visits each node once at most.
    int at = path.back().node;
    for (int guard = 0; at != b && guard < pathfind->nbnode; ++guard) {
        const kq_tpathfindway& way = pathfind_way(pathfind, at, b);
        if (way.next < 0) break;
        cost += way.length;
        at = way.next;
    }
    return cost;
}

// The routes towards b of a and of the nodes along the best walk that have none yet.
void pathfind_keep(kq_tpathfind* pathfind, const std::vector<pathfindstep>& best, int a, int b)
{
    pathfind_way(pathfind, a, b) = {best[0].node, best[0].radius, best[0].length};
    for (size_t i = 0; i + 1 < best.size(); ++i) {
        kq_tpathfindway& way = pathfind_way(pathfind, best[i].node, b);
        if (way.next < 0) way = {best[i + 1].node, best[i + 1].radius, best[i + 1].length};
    }
}

void pathfind_route(pathfindbuild& build, int a, int b)
{
    kq_tpathfind* pathfind = build.pathfind;
    build.best.clear();
    float bestcost = 0.0f;
    for (int attempt = 0; attempt < PATHFIND_NBATTEMPT; ++attempt) {
        pathfind_walk(build, a, b);
        if (build.path.empty()) continue;
        const float cost = pathfind_cost(pathfind, build.path, b);
        if (build.best.empty() || cost < bestcost) {
            build.best.swap(build.path);
            bestcost = cost;
        }
        for (int32_t& visits : build.visits) visits = kq_sys_getrandom() & 1;
    }
    if (!build.best.empty()) pathfind_keep(pathfind, build.best, a, b);
}

void pathfind_createways(kq_tpathfind* pathfind)
{
    const int n = pathfind->nbnode;
    for (int i = 0; i < n; ++i) {
        kq_tpathfindnode* node = &pathfind->node[i];
        kq_array_createdebug(&node->nbway, reinterpret_cast<void**>(&node->way), sizeof(kq_tpathfindway), n,
                             kq_pathfindsource, __LINE__);
        for (int b = 0; b < n; ++b) node->way[b].next = -1;
    }
}

void pathfind_buildroutes(kq_tpathfind* pathfind, kq_pathfindprogress& progress)
{
    const int n = pathfind->nbnode;
    pathfindbuild build{pathfind, std::vector<int32_t>(static_cast<size_t>(n)),
                        std::vector<uint32_t>(static_cast<size_t>(n)), 0, {}, {}};
    for (int a = 0; a < n; ++a) {
        progress.show(PATHFIND_BUILDTITLE, a, n);
        for (int b = 0; b < n; ++b) {
            std::fill(build.visits.begin(), build.visits.end(), 0);
            if (a != b && pathfind_way(pathfind, a, b).next < 0) pathfind_route(build, a, b);
        }
    }
}

// ---- Nearest-node searches ------------------------------------------------------------------------

// The state of the one search running: graph, world (or null), collision mask, point, best distance,
// best weighted value (2D only) and best node (-1 while none).
struct kq_tpathfindfindnodecb {
    kq_tpathfind* pathfind;
    kq_tworld3d* world;
    int32_t mask;
    float x, y, z;
    float distance;
    float weight;
    int32_t index;
};

kq_tpathfindfindnodecb pathfind_search;
kq_tpathfindfindnodecb* const ptr_tpathfindfindnodecb = &pathfind_search;

struct pathfindoffset {
    float dx, dy, dz;
    float squared() const { return dx * dx + dy * dy + dz * dz; }
    float weighted() const { return dx * dx + 4.0f * dy * dy + dz * dz; }
};

pathfindoffset pathfind_offset(const kq_tpathfindfindnodecb& search, float x, float y, float z)
{
    return {x - search.x, y - search.y, z - search.z};
}

// Whether nothing of the world stands between the point and the node, both raised by a quarter of
// the node's radius.
bool pathfind_visible(const kq_tpathfindfindnodecb& search, const kq_tpathfindnode& node)
{
    if (search.world == nullptr) return true;
    const float h = node.radius * 0.25f;
    return !kq_pathfind_blocked(search.world, search.mask, search.x, search.y - h, search.z, node.x, node.y - h, node.z,
                                0.0f);
}

// An octree node is looked into while it may hold a node nearer than the best found.
int pathfind_prune(const kq_tpathfindfindnodecb& search, float posx, float posy, float posz, float radius)
{
    if (search.index < 0) return 0;
    return kq_eng3d_sqrt(pathfind_offset(search, posx, posy, posz).squared()) - radius <= search.distance ? 0 : -1;
}

// Every node in index order; the first nearest visible one (by the value) is taken, and the scan
// ends once the point lies within the taken node (by the stop measure).
template <typename Value, typename Inside>
void pathfind_scan(kq_tpathfindfindnodecb& search, Value value, Inside inside)
{
    const kq_tpathfind* pathfind = search.pathfind;
    float best = 0.0f;
    for (int i = 0; i < pathfind->nbnode; ++i) {
        const kq_tpathfindnode& node = pathfind->node[i];
        const pathfindoffset offset = pathfind_offset(search, node.x, node.y, node.z);
        const float v = value(offset);
        if ((search.index >= 0 && v >= best) || !pathfind_visible(search, node)) continue;
        search.index = i;
        best = v;
        if (inside(offset, node)) return;
    }
}

// The 3D scan holds the squared distance against the radius itself to stop.
void pathfind_scan3d(kq_tpathfindfindnodecb& search)
{
    pathfind_scan(
        search, [](const pathfindoffset& o) { return o.squared(); },
        [](const pathfindoffset& o, const kq_tpathfindnode& n) { return o.squared() < n.radius; });
}

void pathfind_scan2d(kq_tpathfindfindnodecb& search)
{
    pathfind_scan(
        search, [](const pathfindoffset& o) { return o.weighted(); },
        [](const pathfindoffset& o, const kq_tpathfindnode& n) { return kq_eng3d_sqrt(o.squared()) < n.radius; });
}

using pathfindscan = void (*)(kq_tpathfindfindnodecb& search);

int pathfind_find(kq_tpathfind* pathfind, kq_tworld3d* world, float x, float y, float z, int mask, float* radius,
                  float* distance, kq_toctreevisitfunction visit, pathfindscan scan)
{
    *radius = *distance = 0.0f;
    if (pathfind == nullptr || pathfind->nbnode == 0) return -1;
    kq_tpathfindfindnodecb& search = *ptr_tpathfindfindnodecb;
    search = {pathfind, world, mask, x, y, z, 0.0f, 0.0f, -1};
    if (pathfind->octree.nbnode > 0) kq_octree_test(&pathfind->octree, visit, &search);
    if (search.index < 0) scan(search);
    if (search.index < 0) return -1;
    const kq_tpathfindnode& node = pathfind->node[search.index];
    *radius = node.radius;
    *distance = kq_eng3d_sqrt(pathfind_offset(search, node.x, node.y, node.z).squared());
    return search.index;
}

} // namespace

// ---- Route table ----------------------------------------------------------------------------------

void kq_pathfind_buildoctree(kq_tpathfind* pathfind)
{
    float low[3] = {}, high[3] = {};
    for (int i = 0; i < pathfind->nbnode; ++i) {
        const kq_tpathfindnode& node = pathfind->node[i];
        const float centre[3] = {node.x, node.y, node.z};
        for (int k = 0; k < 3; ++k) {
            const float lo = centre[k] - node.radius, hi = centre[k] + node.radius;
            low[k] = i == 0 ? lo : std::fmin(low[k], lo);
            high[k] = i == 0 ? hi : std::fmax(high[k], hi);
        }
    }
    const float depth = kq_field_getnamedkeyfloat(kq_sys_getfield(), "kestrune_octreedepth", 0);
    kq_pathfind_takeoctree(pathfind, kq_octree_new(kq_pathfind_insertoctreecallback, pathfind, (low[0] + high[0]) / 2,
                                                   (low[1] + high[1]) / 2, (low[2] + high[2]) / 2,
                                                   (high[0] - low[0]) / 2, (high[1] - low[1]) / 2,
                                                   (high[2] - low[2]) / 2, depth));
}

void kq_pathfind_buildway(kq_tpathfind* pathfind)
{
    if (pathfind == nullptr || pathfind->nbnode == 0) return;
    kq_pathfindprogress progress;
    kq_winbox_printconsol(PATHFIND_BUILDTITLE);
    kq_pathfind_deleteway(pathfind);
    kq_pathfind_update(pathfind);
    pathfind_createways(pathfind);
    pathfind_buildroutes(pathfind, progress);
    kq_pathfind_buildoctree(pathfind);
    pathfind->flag |= KQ_PATHFIND_WAYPRESENT;
    progress.end(PATHFIND_BUILDTITLE);
}

int kq_pathfind_getnodeway(kq_tpathfind* pathfind, int a, int b, int32_t* next, float* radius, float* length)
{
    *next = -1;
    *radius = *length = 0.0f;
    const kq_tpathfindnode* node = kq_pathfind_node(pathfind, a);
    if (node == nullptr || kq_pathfind_node(pathfind, b) == nullptr ||
        (pathfind->flag & KQ_PATHFIND_WAYPRESENT) == 0 || b >= node->nbway || node->way[b].next < 0)
        return -1;
    const kq_tpathfindway& way = node->way[b];
    *next = way.next;
    *radius = way.radius;
    *length = way.length;
    return 0;
}

void* kq_pathfind_insertoctreecallback(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index,
                                       void* user, int mode, float posx, float posy, float posz)
{
    auto* pathfind = static_cast<kq_tpathfind*>(user);
    if (radius == nullptr || pathfind == nullptr) return nullptr;
    if (mode == KQ_OCTREE_FIND) {
        for (int i = *index > 0 ? *index : 0; i < pathfind->nbnode; ++i) {
            kq_tpathfindnode* node = &pathfind->node[i];
            const float dx = std::fabs(node->x - posx) + node->radius;
            const float dy = std::fabs(node->y - posy) + node->radius;
            const float dz = std::fabs(node->z - posz) + node->radius;
            if (dx > *sizex || dy > *sizey || dz > *sizez) continue;
            *sizex = dx, *sizey = dy, *sizez = dz;
            *index = i;
            *radius = kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
            return node;
        }
        return nullptr;
    }
    kq_tpathfindnode* node = kq_pathfind_node(pathfind, *index);
    if (node == nullptr) return nullptr;
    if (mode == KQ_OCTREE_CENTRE) {
        *sizex = node->x, *sizey = node->y, *sizez = node->z;
        return node;
    }
    if (mode == KQ_OCTREE_EXTENT) {
        *sizex = *sizey = *sizez = *radius = node->radius;
        return node;
    }
    return nullptr;
}

// ---- Nearest nodes --------------------------------------------------------------------------------

int kq_pathfind_findnode3dcbk(void* item, void* user, float posx, float posy, float posz, float, float, float,
                              float radius)
{
    auto& search = *static_cast<kq_tpathfindfindnodecb*>(user);
    if (item == nullptr) return pathfind_prune(search, posx, posy, posz, radius);
    const auto& node = *static_cast<const kq_tpathfindnode*>(item);
    const float distance = kq_eng3d_sqrt(pathfind_offset(search, node.x, node.y, node.z).squared());
    if ((search.index < 0 || distance < search.distance) && pathfind_visible(search, node)) {
        search.index = kq_pathfind_nodenumber(search.pathfind, &node);
        search.distance = distance;
    }
    return 0;
}

int kq_pathfind_findnode2dcbk(void* item, void* user, float posx, float posy, float posz, float, float, float,
                              float radius)
{
    auto& search = *static_cast<kq_tpathfindfindnodecb*>(user);
    if (item == nullptr) return pathfind_prune(search, posx, posy, posz, radius);
    const auto& node = *static_cast<const kq_tpathfindnode*>(item);
    const pathfindoffset offset = pathfind_offset(search, node.x, node.y, node.z);
    const float weight = offset.weighted();
    if ((search.index < 0 || weight < search.weight) && pathfind_visible(search, node)) {
        search.index = kq_pathfind_nodenumber(search.pathfind, &node);
        search.weight = weight;
        search.distance = kq_eng3d_sqrt(offset.squared());
    }
    return 0;
}

int kq_pathfind_findnode3d(kq_tpathfind* pathfind, kq_tworld3d* world, float x, float y, float z, int mask,
                           float* radius, float* distance)
{
    return pathfind_find(pathfind, world, x, y, z, mask, radius, distance, kq_pathfind_findnode3dcbk, pathfind_scan3d);
}

int kq_pathfind_findnode2d(kq_tpathfind* pathfind, kq_tworld3d* world, float x, float y, float z, int mask,
                           float* radius, float* distance)
{
    return pathfind_find(pathfind, world, x, y, z, mask, radius, distance, kq_pathfind_findnode2dcbk, pathfind_scan2d);
}
