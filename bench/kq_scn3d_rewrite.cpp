// The scene rewrites beside a peer in the same run: triangulation of 25,000 and 100,000 quads and
// octagons beside a plain fan-split loop over the same arrays; polygon merging of triangle grids,
// face reduction of triangle grids to half and the split of an object of scattered triangles beside
// their literal forms (face by face scans, pair by pair welds) at sizes where those finish, and
// alone up to 128 x 128, 64 x 64 and 10,000 faces. Each size is reported, so the growth from n to
// 4n faces reads from two rows. The goals: merging, reduction and the split grow at most 5 times
// for 4 times the faces, and merging a 128 x 128 grid takes under 5 s; the rest have none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_scn3d_rewriteref.h"

namespace {

constexpr int NBPOLYGONOBJECT = 20;

void startheap()
{
    static const bool started = kq_bench_startheap(1u << 30);
    (void)started;
}

// Regular polygons of n corners, each on points of its own, 100 to a row, spread over 20 objects
// side by side.
kq_tscn3d* makepolygons(int n, int count)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("bench", 8, 8, 32), 1);
    for (int o = 0; o < NBPOLYGONOBJECT; ++o) {
        kq_scn3d_insertobj3d(scene, "polygons", static_cast<float>(o * 4000), 0, 0);
        for (int p = 0; p < count / NBPOLYGONOBJECT; ++p) {
            kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
            for (int k = 0; k < n; ++k) {
                const float angle = 6.2831853f * k / n;
                kq_render_vertex(static_cast<float>(p % 100) * 30 + 10 * std::cos(angle),
                                 static_cast<float>(p / 100) * 30 + 10 * std::sin(angle), 0, 255, 255, 255);
                kq_render_mapchannel(static_cast<float>(k), 0);
            }
            kq_render_abort();
            kq_scn3d_insertobj3dsimpleface(scene, o, 0, 0, 0, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
        }
    }
    return scene;
}

// The peer: the same fans read from the same arrays into plain triangle arrays.
struct FanSplit {
    std::vector<kq_tobj3dpoint> points;
    std::vector<kq_tobj3dpointface> corners;

    void run(const kq_tscn3d* scene)
    {
        points.clear();
        corners.clear();
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            for (int f = o.nbface - 1; f >= 0; --f) {
                const kq_tobj3dface& face = o.face[f];
                const kq_tobj3dpointface* c = o.pointface + face.firstpointface;
                for (int k = 0; k + 2 < face.nbpointface; ++k)
                    for (const int corner : {0, k + 1, k + 2}) {
                        points.push_back(o.pointsrc[c[corner].point]);
                        corners.push_back(c[corner]);
                    }
            }
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(corners.data());
    }
};

void BM_Trianglify(benchmark::State& state)
{
    startheap();
    const int count = static_cast<int>(state.range(1));
    kq_tscn3d* scene = makepolygons(static_cast<int>(state.range(0)), count);
    FanSplit peer;
    kq_bench_pair(
        state,
        [&] {
            kq_tscn3d* copy = kq_scn3d_copy(scene);
            kq_scn3d_trianglify(copy);
            kq_scn3d_free(copy);
        },
        [&] {
            kq_tscn3d* copy = kq_scn3d_copy(scene);
            peer.run(copy);
            kq_scn3d_free(copy);
        });
    state.SetItemsProcessed(state.iterations() * count);
    kq_scn3d_free(scene);
}
BENCHMARK(BM_Trianglify)->ArgsProduct({{4, 8}, {25000, 100000}})->Unit(benchmark::kMillisecond);

// One object of a side x side grid of triangle pairs sharing their points, lightly bent.
kq_tscn3d* makegrid(int side)
{
    std::mt19937 random(static_cast<unsigned>(side));
    std::uniform_real_distribution<float> bend(-1.0f, 1.0f);
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("bench", 8, 8, 32), 1);
    kq_scn3d_insertobj3d(scene, "grid", 0, 0, 0);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, 0);
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) kq_obj3d_insertpoint(object, x * 10.0f, y * 10.0f, bend(random));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x;
            kq_obj3d_insertface(object, a, a + 1, a + side + 2);
            kq_obj3d_insertface(object, a, a + side + 2, a + side + 1);
        }
    return scene;
}

// The engine's form against the literal one on copies of the same scene.
template <class Engine, class Literal>
void runpair(benchmark::State& state, kq_tscn3d* scene, Engine engine, Literal literal, int items)
{
    kq_bench_pair(
        state,
        [&] {
            kq_tscn3d* copy = kq_scn3d_copy(scene);
            engine(copy);
            kq_scn3d_free(copy);
        },
        [&] {
            kq_tscn3d* copy = kq_scn3d_copy(scene);
            literal(copy);
            kq_scn3d_free(copy);
        });
    state.SetItemsProcessed(state.iterations() * items);
    kq_scn3d_free(scene);
}

template <class Engine>
void runalone(benchmark::State& state, kq_tscn3d* scene, Engine engine, int items)
{
    for (auto _ : state) {
        kq_tscn3d* copy = kq_scn3d_copy(scene);
        engine(copy);
        kq_scn3d_free(copy);
    }
    state.SetItemsProcessed(state.iterations() * items);
    kq_scn3d_free(scene);
}

void BM_Ngonify(benchmark::State& state)
{
    startheap();
    const int side = static_cast<int>(state.range(0));
    runpair(state, makegrid(side), [](kq_tscn3d* s) { kq_scn3d_ngonify(s, 1); },
            [](kq_tscn3d* s) { kq_reference_ngonify(s, 1); }, 2 * side * side);
}
BENCHMARK(BM_Ngonify)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_NgonifyAlone(benchmark::State& state)
{
    startheap();
    const int side = static_cast<int>(state.range(0));
    runalone(state, makegrid(side), [](kq_tscn3d* s) { kq_scn3d_ngonify(s, 1); }, 2 * side * side);
}
BENCHMARK(BM_NgonifyAlone)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_OptimizeFace(benchmark::State& state)
{
    startheap();
    const int side = static_cast<int>(state.range(0)), faces = 2 * side * side;
    runpair(state, makegrid(side), [faces](kq_tscn3d* s) { kq_scn3d_optimizeface(s, faces / 2); },
            [faces](kq_tscn3d* s) { kq_reference_optimizeface(s, faces / 2); }, faces);
}
BENCHMARK(BM_OptimizeFace)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_OptimizeFaceAlone(benchmark::State& state)
{
    startheap();
    const int side = static_cast<int>(state.range(0)), faces = 2 * side * side;
    runalone(state, makegrid(side), [faces](kq_tscn3d* s) { kq_scn3d_optimizeface(s, faces / 2); }, faces);
}
BENCHMARK(BM_OptimizeFaceAlone)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// One object of n triangles scattered in clusters, split at optimisation level 2.
kq_tscn3d* makescatter(int n)
{
    static const bool levelset = [] {
        kq_sys_setfield(kq_field_new());
        kq_field_insertkey(kq_sys_getfield(), "importer_optimizationlevel", "2", "");
        return true;
    }();
    (void)levelset;
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> spread(0.0f, 20.0f);
    std::uniform_int_distribution<int> cluster(0, n / 20);
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertobj3d(scene, "scatter", 0, 0, 0);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, 0);
    for (int f = 0; f < n; ++f) {
        const int c = cluster(random);
        const float x = (c % 100) * 100.0f + spread(random), y = (c / 100) * 100.0f + spread(random);
        kq_obj3d_insertpoint(object, x, y, 0);
        kq_obj3d_insertpoint(object, x + 3, y, 0);
        kq_obj3d_insertpoint(object, x, y + 3, 0);
        kq_obj3d_insertface(object, 3 * f, 3 * f + 1, 3 * f + 2);
    }
    return scene;
}

void BM_Explode(benchmark::State& state)
{
    startheap();
    const int n = static_cast<int>(state.range(0));
    runpair(state, makescatter(n), [](kq_tscn3d* s) { kq_scn3d_explodeobj3d(s, 0, 30.0f); },
            [](kq_tscn3d* s) { kq_reference_explodeobj3d(s, 0, 30.0f); }, n);
}
BENCHMARK(BM_Explode)->Arg(625)->Arg(2500)->Unit(benchmark::kMillisecond);

void BM_ExplodeAlone(benchmark::State& state)
{
    startheap();
    const int n = static_cast<int>(state.range(0));
    runalone(state, makescatter(n), [](kq_tscn3d* s) { kq_scn3d_explodeobj3d(s, 0, 30.0f); }, n);
}
BENCHMARK(BM_ExplodeAlone)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
