// Nearest-node searches of a waypoint graph of 10,000 nodes over its octree, 3D and 2D (heights
// weighing double), beside nanoflann's k-d tree answering the same 1,000 points on the same nodes
// (for 2D, every y doubled), in the same run; and the route table of a 10 x 10 grid built on its own.
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_pathfind_internal.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBNODE = 10000;
constexpr int NBQUERY = 1000;
constexpr float WORLD = 20000.0f;

uint32_t benchseed = 12345;
float benchrandom()
{
    benchseed = benchseed * 1664525u + 1013904223u;
    return static_cast<float>(benchseed >> 8) / static_cast<float>(1 << 24);
}

void startheap()
{
    static const bool started = kq_bench_startheap(256u << 20);
    (void)started;
}

// The points of the peer's tree: the nodes' centres, y scaled.
struct Cloud {
    std::vector<float> xyz;
    size_t kdtree_get_point_count() const { return xyz.size() / 3; }
    float kdtree_get_pt(size_t i, size_t axis) const { return xyz[3 * i + axis]; }
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

// A level's floor plan: nodes scattered over a wide area, a few storeys high, each of a room's
// size; the graph's octree built as the route build makes it.
struct Scene {
    kq_tpathfind* graph;
    std::vector<std::array<float, 3>> queries;
    Cloud cloud3d, cloud2d;
    std::unique_ptr<Tree> tree3d, tree2d;

    Scene()
    {
        startheap();
        graph = kq_pathfind_new();
        for (int i = 0; i < NBNODE; ++i) {
            kq_pathfind_insertnode(graph);
            const float x = (benchrandom() - 0.5f) * WORLD, z = (benchrandom() - 0.5f) * WORLD;
            const float y = -300.0f * static_cast<float>(static_cast<int>(benchrandom() * 4));
            kq_pathfind_setnodepos(graph, i, x, y, z);
            kq_pathfind_setnoderadius(graph, i, 20.0f + benchrandom() * 60.0f);
            cloud3d.xyz.insert(cloud3d.xyz.end(), {x, y, z});
            cloud2d.xyz.insert(cloud2d.xyz.end(), {x, 2 * y, z});
        }
        kq_pathfind_buildoctree(graph);
        for (int i = 0; i < NBQUERY; ++i)
            queries.push_back(
                {(benchrandom() - 0.5f) * WORLD, -benchrandom() * 1000.0f, (benchrandom() - 0.5f) * WORLD});
        tree3d = std::make_unique<Tree>(3, cloud3d, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree2d = std::make_unique<Tree>(3, cloud2d, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree3d->buildIndex();
        tree2d->buildIndex();
    }
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

using Find = int (*)(kq_tpathfind*, kq_tworld3d*, float, float, float, int, float*, float*);

// The engine's and the peer's nearest node for every query; the answers are checked to agree.
void nearest(benchmark::State& state, Find find, const Tree& tree, float yscale)
{
    Scene& s = scene();
    std::vector<int> engine(NBQUERY), peer(NBQUERY);
    const double speed = kq_bench_pair(
        state,
        [&] {
            for (int i = 0; i < NBQUERY; ++i) {
                const auto& q = s.queries[static_cast<size_t>(i)];
                float radius, distance;
                engine[static_cast<size_t>(i)] = find(s.graph, nullptr, q[0], q[1], q[2], 0, &radius, &distance);
            }
            benchmark::DoNotOptimize(engine.data());
        },
        [&] {
            for (int i = 0; i < NBQUERY; ++i) {
                const auto& q = s.queries[static_cast<size_t>(i)];
                const float point[3] = {q[0], q[1] * yscale, q[2]};
                unsigned int index = 0;  // the tree's index type
                float squared = 0;
                tree.knnSearch(point, 1, &index, &squared);
                peer[static_cast<size_t>(i)] = static_cast<int>(index);
            }
            benchmark::DoNotOptimize(peer.data());
        });
    int agree = 0;
    for (int i = 0; i < NBQUERY; ++i) agree += engine[static_cast<size_t>(i)] == peer[static_cast<size_t>(i)];
    state.counters["agree"] = agree;
    state.counters["speed_vs_peer"] = speed;
    state.SetItemsProcessed(state.iterations() * NBQUERY);
}

void BM_PathfindFindNode3d(benchmark::State& state) { nearest(state, kq_pathfind_findnode3d, *scene().tree3d, 1.0f); }
BENCHMARK(BM_PathfindFindNode3d)->Unit(benchmark::kMicrosecond);

void BM_PathfindFindNode2d(benchmark::State& state) { nearest(state, kq_pathfind_findnode2d, *scene().tree2d, 2.0f); }
BENCHMARK(BM_PathfindFindNode2d)->Unit(benchmark::kMicrosecond);

// A 10 x 10 grid of nodes 100 apart, each linked both ways to its neighbours.
kq_tpathfind* makegrid()
{
    constexpr int side = 10;
    kq_tpathfind* grid = kq_pathfind_new();
    for (int i = 0; i < side * side; ++i) {
        kq_pathfind_insertnode(grid);
        kq_pathfind_setnodepos(grid, i, 100.0f * (i % side), 0, 100.0f * (i / side));
        kq_pathfind_setnoderadius(grid, i, 30);
    }
    for (int i = 0; i < side * side; ++i)
        for (int j : {i % side + 1 < side ? i + 1 : -1, i + side < side * side ? i + side : -1})
            if (j >= 0) kq_pathfind_linknode(grid, i, j, 10), kq_pathfind_linknode(grid, j, i, 10);
    return grid;
}

void BM_PathfindBuildWayGrid(benchmark::State& state)
{
    startheap();
    kq_tpathfind* grid = makegrid();
    for (auto _ : state) kq_pathfind_buildway(grid);
    state.counters["nodes"] = grid->nbnode;
    kq_pathfind_free(grid);
}
BENCHMARK(BM_PathfindBuildWayGrid)->Unit(benchmark::kMillisecond);

} // namespace
