// One 3D frame of 100k blended faces: queued into the engine's depth buckets and drawn far to near
// through a back end that only counts its calls, beside the same faces sorted with
// std::stable_sort by depth and drawn by the same loop, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/kq_memarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_rendermode.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchheap.h"

namespace {

constexpr int NBFACE = 100000;

// The engine installed once, its drawing slots replaced by counters; random depths below the far
// limit.
struct Frame {
    std::vector<int> depth;
    Frame()
    {
        kq_bench_startheap(96u << 20);
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, NBFACE);
        kq_bench_countingbackend();
        std::mt19937 random(6400);
        std::uniform_int_distribution<int> depths(1, ptr_teng3d->farlimit - 1);
        for (int i = 0; i < NBFACE; ++i) depth.push_back(depths(random));
    }
};

const Frame& frame()
{
    static const Frame shared;
    return shared;
}

// A blended triangle from the engine's pools, as a clipper fills it.
kq_teng3dface* bench_face(int i)
{
    kq_teng3d& e = *ptr_teng3d;
    auto* face = static_cast<kq_teng3dface*>(kq_memarray_alloc(e.facepool));
    *face = kq_teng3dface{};
    face->nbvertex = 3;
    face->nbchannel = 1;
    face->render[0] = KQ_RENDER_GOURTRANS;
    face->color[0][KQ_ENG3D_ALPHA] = 128;
    kq_teng3dvertex** link = &face->vertex;
    for (int k = 0; k < 3; ++k) {
        auto* v = static_cast<kq_teng3dvertex*>(kq_memarray_alloc(e.vertexpool));
        const float f = static_cast<float>(i + k);
        *v = kq_teng3dvertex{f, f, f, 200, 100, 50, {f}, {f}, nullptr};
        *link = v;
        link = &v->next;
    }
    return face;
}

void bench_free(kq_teng3dface* face)
{
    kq_teng3d& e = *ptr_teng3d;
    kq_teng3dvertex* v = face->vertex;
    for (int k = 0; k < face->nbvertex; ++k) {
        kq_teng3dvertex* next = v->next;
        kq_memarray_dealloc(e.vertexpool, v);
        v = next;
    }
    kq_memarray_dealloc(e.facepool, face);
}

void BM_Eng3dDepthBuckets(benchmark::State& state)
{
    const Frame& f = frame();
    for (auto _ : state) {
        kq_eng3d_begin3d();
        for (int i = 0; i < NBFACE; ++i) kq_eng3d_addfacetowzlist(bench_face(i), f.depth[i]);
        kq_eng3d_end3d();
    }
    benchmark::DoNotOptimize(kq_bench_nbcall);
    state.SetItemsProcessed(state.iterations() * NBFACE);
}
BENCHMARK(BM_Eng3dDepthBuckets)->Unit(benchmark::kMillisecond);

// Far to near, and among equal depths the face queued last first, as the buckets draw them.
void BM_StableSortByDepth(benchmark::State& state)
{
    const Frame& f = frame();
    struct Queued {
        int depth;
        kq_teng3dface* face;
    };
    std::vector<Queued> queued;
    queued.reserve(NBFACE);
    for (auto _ : state) {
        queued.clear();
        for (int i = 0; i < NBFACE; ++i) queued.push_back({f.depth[i], bench_face(i)});
        std::reverse(queued.begin(), queued.end());
        std::stable_sort(queued.begin(), queued.end(), [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
        for (const Queued& q : queued) {
            kq_eng3d_draw3d(q.face, 0);
            bench_free(q.face);
        }
    }
    benchmark::DoNotOptimize(kq_bench_nbcall);
    state.SetItemsProcessed(state.iterations() * NBFACE);
}
BENCHMARK(BM_StableSortByDepth)->Unit(benchmark::kMillisecond);

} // namespace
