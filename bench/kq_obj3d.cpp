// Point normals of a 256 x 256 grid of quads (and with 4 morph frames) beside a plain loop that
// accumulates each face's normal into its points, in the same run; welding of a 20k-point grid
// whose points all come in pairs to merge.
#include "engine/scene/kq_obj3d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr int GRIDSIDE = 256;

void startengine()
{
    static const bool started = [] {
        kq_driver_start(-1, nullptr, 512 * 1024 * 1024, nullptr, nullptr, nullptr, nullptr, nullptr);
        return true;
    }();
    (void)started;
}

float height(int x, int z)
{
    return std::sin(static_cast<float>(x) * 0.1f) * std::cos(static_cast<float>(z) * 0.13f) * 4.0f;
}

// A side x side grid of points, each cell two triangles; with twins, every point has a copy 0.01 away.
kq_tobj3d* makegrid(int side, int frames, bool twins = false)
{
    auto* o = new kq_tobj3d{};
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) kq_obj3d_insertpoint(o, static_cast<float>(x), height(x, z), static_cast<float>(z));
    const int base = side * side;
    for (int i = 0; twins && i < base; ++i) kq_obj3d_insertpoint(o, o->pointsrc[i].x + 0.01f, o->pointsrc[i].y, o->pointsrc[i].z);
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            const int shift = twins && (x + z) % 2 ? base : 0;  // half the cells use the twins
            kq_obj3d_insertface(o, a + shift, c + shift, b + shift);
            kq_obj3d_insertface(o, b + shift, c + shift, d + shift);
        }
    for (int f = 0; f < frames; ++f) {
        kq_obj3d_insertmorphanim(o, f);
        for (int i = 0; i < o->nbpoint; ++i) {
            const kq_tobj3dpoint& p = o->pointsrc[i];
            o->morphpoint[f * o->nbpoint + i] = {p.x, p.y * static_cast<float>(f + 2), p.z};
        }
    }
    return o;
}

void releasegrid(kq_tobj3d* o)
{
    kq_obj3d_freeanim(o);
    kq_obj3d_deletenormpts(o);
    kq_array_freedebug(&o->nbpoint, reinterpret_cast<void**>(&o->pointsrc), "bench", __LINE__);
    kq_array_freedebug(&o->nbface, reinterpret_cast<void**>(&o->face), "bench", __LINE__);
    kq_array_freedebug(&o->nbpointface, reinterpret_cast<void**>(&o->pointface), "bench", __LINE__);
    delete o;
}

void BM_MakeNormPts(benchmark::State& state)
{
    startengine();
    kq_tobj3d* grid = makegrid(GRIDSIDE, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kq_obj3d_makenormpts(grid);
        benchmark::DoNotOptimize(grid->normalsrc);
    }
    state.SetItemsProcessed(state.iterations() * grid->nbpoint * (1 + state.range(0)));
    releasegrid(grid);
}
BENCHMARK(BM_MakeNormPts)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The peer: every triangle's unit normal added into its three points, then each point normalised.
void plainnormals(const kq_tobj3d* o, const kq_tobj3dpoint* points, std::vector<kq_tobj3dpoint>* out)
{
    out->assign(static_cast<size_t>(o->nbpoint), {0, 0, 0});
    for (int f = 0; f < o->nbface; ++f) {
        const kq_tobj3dpointface* c = &o->pointface[o->face[f].firstpointface];
        const kq_tobj3dpoint &a = points[c[0].point], &b = points[c[1].point], &d = points[c[2].point];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = d.x - b.x, vy = d.y - b.y, vz = d.z - b.z;
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length != 0.0f) nx /= length, ny /= length, nz /= length;
        for (int k = 0; k < 3; ++k) {
            kq_tobj3dpoint& n = (*out)[c[k].point];
            n.x += nx, n.y += ny, n.z += nz;
        }
    }
    for (kq_tobj3dpoint& n : *out) {
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length != 0.0f) n = {n.x / length, n.y / length, n.z / length};
    }
}

void BM_PlainNormalLoop(benchmark::State& state)
{
    startengine();
    kq_tobj3d* grid = makegrid(GRIDSIDE, static_cast<int>(state.range(0)));
    std::vector<kq_tobj3dpoint> normals;
    for (auto _ : state) {
        plainnormals(grid, grid->pointsrc, &normals);
        for (int f = 0; f < grid->nbmorph; ++f) plainnormals(grid, grid->morphpoint + f * grid->nbpoint, &normals);
        benchmark::DoNotOptimize(normals.data());
    }
    state.SetItemsProcessed(state.iterations() * grid->nbpoint * (1 + state.range(0)));
    releasegrid(grid);
}
BENCHMARK(BM_PlainNormalLoop)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// 100 x 100 grid points and their 10,000 twins: the weld merges every twin into its original.
void BM_Weld20k(benchmark::State& state)
{
    startengine();
    kq_eng3d_setweldingsize(0.05f);
    for (auto _ : state) {
        state.PauseTiming();
        kq_tobj3d* grid = makegrid(100, 0, true);
        state.ResumeTiming();
        kq_obj3d_weld(grid);
        state.PauseTiming();
        state.counters["points_after"] = grid->nbpoint;
        releasegrid(grid);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Weld20k)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
