// Triangle strips of a grid of n x n cells (two triangles each) built as hardware geometry in the
// strip mode, beside meshoptimizer's stripifier on the same triangles, in the same run: time per
// build and the strips and strip vertices each makes, for n = 25, 50 and 100, so that the growth
// with the grid's size shows. The goal: at most 10 times meshoptimizer's time at every size.
#include "engine/scene/kq_geom.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

void startengine()
{
    static const bool started = [] {
        kq_driver_start(-1, nullptr, 512 * 1024 * 1024, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_geom_install(); // as the 3D engine's install does: builds reuse their scratch
        return true;
    }();
    (void)started;
}

// A grid of (n + 1)^2 points over a gentle wave, each cell the triangles (a, c, b) and (b, c, d).
struct Grid {
    kq_tobj3d object{};
    kq_tscn3d scene{};
    std::vector<unsigned int> indices;

    explicit Grid(int n)
    {
        const int side = n + 1;
        object.parent = -1;
        object.flags = KQ_OBJ3D_STATICGEOM;
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                kq_obj3d_insertpoint(&object, float(x), std::sin(float(x) * 0.1f) * std::cos(float(z) * 0.13f) * 4.0f,
                                     float(z));
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const int a = z * side + x, b = a + 1, c = a + side, d = c + 1;
                for (int corner : {a, c, b, b, c, d}) indices.push_back(unsigned(corner));
                kq_obj3d_insertface(&object, a, c, b);
                kq_obj3d_insertface(&object, b, c, d);
            }
        }
        scene.nbobj3d = 1;
        scene.obj3d = &object;
    }

    ~Grid()
    {
        kq_array_freedebug(&object.nbpoint, reinterpret_cast<void**>(&object.pointsrc), __FILE__, __LINE__);
        kq_array_freedebug(&object.nbface, reinterpret_cast<void**>(&object.face), __FILE__, __LINE__);
        kq_array_freedebug(&object.nbpointface, reinterpret_cast<void**>(&object.pointface), __FILE__, __LINE__);
    }
};

int countstarts(const kq_txarray* list)
{
    int starts = 0;
    for (int i = 0; i < kq_xarray_getnbcell(list); ++i)
        starts += static_cast<const kq_tgeomvertex*>(kq_xarray_getcell(list, i, 0))->flag == 0;
    return starts;
}

void BM_geom_strips(benchmark::State& state)
{
    startengine();
    Grid grid(int(state.range(0)));
    int strips = 0, vertices = 0;
    for (auto _ : state) {
        kq_tgeom* geometry = kq_geom_new(&grid.scene, 3);
        const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(kq_geom_getindexedmesh(geometry, 0), 0);
        strips = countstarts(list->strip) + countstarts(list->triangle);
        vertices = kq_geom_facelistgetnbstrip(list) + kq_geom_facelistgetnbtriangle(list);
        kq_geom_free(geometry);
    }
    state.counters["strips"] = strips;
    state.counters["vertices"] = vertices;
    state.SetItemsProcessed(state.iterations() * int64_t(grid.indices.size() / 3));
}

void BM_meshopt_stripify(benchmark::State& state)
{
    startengine();
    Grid grid(int(state.range(0)));
    const unsigned int restart = ~0u;
    std::vector<unsigned int> strip(meshopt_stripifyBound(grid.indices.size()));
    size_t size = 0;
    for (auto _ : state) {
        size = meshopt_stripify(strip.data(), grid.indices.data(), grid.indices.size(), size_t(grid.object.nbpoint),
                                restart);
        benchmark::DoNotOptimize(strip.data());
    }
    int restarts = 0;
    for (size_t i = 0; i < size; ++i) restarts += strip[i] == restart;
    state.counters["strips"] = size > 0 ? restarts + 1 : 0;
    state.counters["vertices"] = double(size) - restarts;
    state.SetItemsProcessed(state.iterations() * int64_t(grid.indices.size() / 3));
}

BENCHMARK(BM_geom_strips)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_meshopt_stripify)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
