// The immediate-mode polygon end on 100k world-space quads (a third crossing a window edge, a tenth
// the near plane) through a back end that only counts its calls, beside a plain loop that turns,
// projects and copies the same corners into vertices, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/kq_render.h"
#include "tests/support/kq_benchbackend.h"

namespace {

constexpr int NBQUAD = 100000;

// The engine in its screen-vertex form with counting drawing slots, the camera a slight turn; the
// quads' corners in world space.
struct Scene {
    std::vector<kq_tbenchpoint> corner;
    kq_teng3dmatrix turn = {{0.96f, -0.28f, 0, 0.28f, 0.96f, 0, 0, 0, 1}};
    Scene()
    {
        kq_bench_installengine();
        ptr_teng3d->flags &= ~(KQ_ENG3D_FLAG_CAMERASPACE | KQ_ENG3D_FLAG_DEPTHBUFFER);
        kq_render_camera(0, 0, 0, &turn);
        kq_render_shader(0, 0, 255, 255, 255, 255, KQ_RENDER_GOUR);
        // A third across the window's edge, a tenth the near plane; back into world space through
        // the transposed turn.
        const float* m = turn.m;
        for (const kq_tbenchpoint& p : kq_bench_quads(NBQUAD, 3, 10))
            corner.push_back({m[0] * p.x + m[3] * p.y, m[1] * p.x + m[4] * p.y, p.z});
    }
};

const Scene& scene()
{
    static const Scene shared;
    return shared;
}

// Back-end calls per quad, to show what was drawn.
void bench_report(benchmark::State& state, long before)
{
    state.counters["calls/quad"] =
        static_cast<double>(kq_bench_nbcall - before) / static_cast<double>(state.iterations() * NBQUAD);
    state.SetItemsProcessed(state.iterations() * NBQUAD);
}

void BM_RenderEndQuads(benchmark::State& state)
{
    const Scene& s = scene();
    const long before = kq_bench_nbcall;
    for (auto _ : state) {
        kq_eng3d_begin3d();
        for (int q = 0; q < NBQUAD; ++q) {
            kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
            for (int k = 0; k < 4; ++k) {
                const kq_tbenchpoint& p = s.corner[4 * q + k];
                kq_render_vertex(p.x, p.y, p.z, 255, 128, 64);
                kq_render_mapchannel(static_cast<float>(k & 1) * 255, static_cast<float>(k >> 1) * 255);
            }
            kq_render_end();
        }
        kq_eng3d_end3d();
    }
    bench_report(state, before);
}
BENCHMARK(BM_RenderEndQuads)->Unit(benchmark::kMillisecond);

// The same corners turned, projected and copied into vertices handed to the counting back end,
// without clipping or pools.
void BM_TransformProjectCopy(benchmark::State& state)
{
    const Scene& s = scene();
    const kq_teng3d& e = *ptr_teng3d;
    const float* m = s.turn.m;
    std::vector<kq_teng3dvertex> out(4);
    const long before = kq_bench_nbcall;
    for (auto _ : state) {
        for (int q = 0; q < NBQUAD; ++q) {
            for (int k = 0; k < 4; ++k) {
                const kq_tbenchpoint& p = s.corner[4 * q + k];
                kq_teng3dvertex& v = out[k];
                const float cx = m[0] * p.x + m[1] * p.y + m[2] * p.z, cy = m[3] * p.x + m[4] * p.y + m[5] * p.z;
                const float cz = m[6] * p.x + m[7] * p.y + m[8] * p.z;
                const float inverse = 1.0f / cz;
                v.x = cx * inverse / e.projection + e.centerx;
                v.y = cy * inverse / e.projection + e.centery;
                v.z = inverse;
                v.r = 255 * 65536.0f * inverse;
                v.g = 128 * 65536.0f * inverse;
                v.b = 64 * 65536.0f * inverse;
                v.u[0] = static_cast<float>(k & 1) * 255 * 65536.0f * inverse;
                v.v[0] = static_cast<float>(k >> 1) * 255 * 65536.0f * inverse;
            }
            e.backend.shader(nullptr, 255, KQ_RENDER_GOUR, 1);
            e.backend.begin(4);
            for (const kq_teng3dvertex& v : out) e.backend.vertex(v.x, v.y, v.z, v.r, v.g, v.b, v.u[0], v.v[0]);
            e.backend.end(nullptr);
        }
    }
    bench_report(state, before);
}
BENCHMARK(BM_TransformProjectCopy)->Unit(benchmark::kMillisecond);

} // namespace
