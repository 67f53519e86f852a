// The object face pipeline on 20k quads of one object (half crossing the window's right edge, a
// tenth the near plane) through a back end that only counts its calls, each paired in the same
// iterations with a plain loop that projects and copies the same corners into vertices for the
// same back end: the clipping form on a screen-vertex engine, and the whole-face form of the
// depth-buffer engine.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/kq_rendermode.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_eng3dobject.h"

namespace {

constexpr int NBQUAD = 20000;

// The engine with counting drawing slots, and the object's quads, 40 pixels wide, in camera space.
struct Scene {
    KqEng3dObject object{1};
    Scene()
    {
        kq_bench_installengine();
        std::vector<kq_tobj3dpoint> points;
        for (const kq_tbenchpoint& p : kq_bench_quads(NBQUAD, 2, 10)) points.push_back({p.x, p.y, p.z});
        object.setpoints(points);
        for (int i = 0; i < NBQUAD; ++i) object.addface({4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3}, KQ_RENDER_GOURMAP);
        for (kq_tobj3dface& face : object.faces) face.sortdepth = static_cast<int>(object.camera[face.firstpointface + 1].z);
        object.object.flags |= KQ_OBJ3D_CROSSZ;
    }
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

void bench_setform(uint32_t form)
{
    ptr_teng3d->flags = (ptr_teng3d->flags & ~(KQ_ENG3D_FLAG_CAMERASPACE | KQ_ENG3D_FLAG_DEPTHBUFFER)) | form;
}

// Every face through one operation of the pipeline, in one frame.
void bench_pipeline(Scene& s, void (*operation)(kq_tobj3d*, const kq_tobj3dface*))
{
    kq_eng3d_begin3d();
    for (const kq_tobj3dface& face : s.object.faces) operation(&s.object.object, &face);
    kq_eng3d_end3d();
}

// The plain peer: each quad's corners copied into vertices, projected (1 / depth, attributes
// scaled) unless they stay in camera space, and handed to the back end.
template <bool CameraSpace>
void bench_copy(const Scene& s)
{
    const kq_teng3d& e = *ptr_teng3d;
    kq_teng3dvertex out[4];
    for (const kq_tobj3dface& face : s.object.faces) {
        for (int k = 0; k < 4; ++k) {
            const kq_tobj3dpointface& corner = s.object.corners[face.firstpointface + k];
            const kq_tobj3dpoint& p = CameraSpace ? s.object.camera[corner.point] : s.object.screen[corner.point];
            const float scale = CameraSpace ? 1.0f : 65536.0f / p.z;
            out[k] = {p.x, p.y, CameraSpace ? p.z : 1.0f / p.z,
                      corner.colordst[1] * scale, corner.colordst[2] * scale, corner.colordst[3] * scale,
                      {corner.u[0] * scale}, {corner.v[0] * scale}, nullptr};
        }
        e.backend.shader(nullptr, 255, KQ_RENDER_GOURMAP, 1);
        e.backend.begin(4);
        for (const kq_teng3dvertex& v : out) e.backend.vertex(v.x, v.y, v.z, v.r, v.g, v.b, v.u[0], v.v[0]);
        e.backend.end(nullptr);
    }
}

template <uint32_t Form, bool CameraSpace>
void bench_facepath(benchmark::State& state, void (*operation)(kq_tobj3d*, const kq_tobj3dface*))
{
    Scene& s = scene();
    bench_setform(Form);
    long enginecalls = 0;
    kq_bench_pair(
        state,
        [&] {
            const long before = kq_bench_nbcall;
            bench_pipeline(s, operation);
            enginecalls += kq_bench_nbcall - before;
        },
        [&] { bench_copy<CameraSpace>(s); });
    state.counters["calls/quad"] = static_cast<double>(enginecalls) / static_cast<double>(state.iterations() * NBQUAD);
    state.SetItemsProcessed(state.iterations() * NBQUAD);
}

void BM_Render3dQuads(benchmark::State& state) { bench_facepath<0, false>(state, kq_eng3d_render3d); }
BENCHMARK(BM_Render3dQuads)->Unit(benchmark::kMillisecond);

void BM_Render4dNoclipQuads(benchmark::State& state)
{
    bench_facepath<KQ_ENG3D_FLAG_DEPTHBUFFER, true>(state, kq_eng3d_render4dnoclip);
}
BENCHMARK(BM_Render4dNoclipQuads)->Unit(benchmark::kMillisecond);

} // namespace
