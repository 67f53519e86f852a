// The frame display of a 50k-face scene (50 objects of 1,000 triangles over a little relief,
// spread wider than the view, every other one turned away) through a back end that only counts
// its calls, without and with object octrees, each paired in the same iterations with a plain
// loop over every object that transforms and projects its points, tests each triangle's winding
// and copies the corners of the ones facing the viewer to the same back end.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBCOLUMN = 10, NBROW = 5;          // objects
constexpr int CELLX = 25, CELLY = 20;            // grid cells of an object, two triangles each
constexpr int NBFACE = NBCOLUMN * NBROW * CELLX * CELLY * 2;
constexpr float CELL = 4.0f, SPACING = 200.0f, DEPTH = 300.0f;

// A little relief, so that no octree node of an object is flat: the octree build keeps the items
// of a flat box in each of its equal octants, and the display would offer them as often.
float bench_relief(int i, int j)
{
    return static_cast<float>((7 * i + 3 * j) % 5);
}

// An object of CELLX x CELLY cells at (x, y, -DEPTH), its triangles facing the camera or not.
void bench_addgrid(kq_tscn3d* scene, float x, float y, bool facing)
{
    kq_scn3d_insertobj3d(scene, "grid", x, y, -DEPTH);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, scene->nbobj3d - 1);
    for (int j = 0; j <= CELLY; ++j)
        for (int i = 0; i <= CELLX; ++i)
            kq_obj3d_insertpoint(object, -CELL * static_cast<float>(i), CELL * static_cast<float>(j), bench_relief(i, j));
    auto point = [](int i, int j) { return j * (CELLX + 1) + i; };
    auto triangle = [object, facing](int a, int b, int c) {
        if (facing)
            kq_obj3d_insertface(object, a, b, c);
        else
            kq_obj3d_insertface(object, a, c, b);
    };
    for (int j = 0; j < CELLY; ++j)
        for (int i = 0; i < CELLX; ++i) {
            triangle(point(i, j), point(i, j + 1), point(i + 1, j));
            triangle(point(i + 1, j), point(i, j + 1), point(i + 1, j + 1));
        }
    for (int f = 0; f < object->nbface; ++f) object->face[f].render[0] = KQ_RENDER_FLAT;
    kq_obj3d_makesphere(object);
}

// The objects on a grid centred on the view axis, about twice as wide and high as the view.
kq_tscn3d* bench_makescene(bool octrees)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
    for (int row = 0; row < NBROW; ++row)
        for (int column = 0; column < NBCOLUMN; ++column)
            bench_addgrid(scene, SPACING * (static_cast<float>(column) - NBCOLUMN / 2.0f),
                          SPACING * (static_cast<float>(row) - NBROW / 2.0f), (row + column) % 2 == 0);
    if (octrees) kq_scn3d_insertoctree(scene);
    return scene;
}

struct Scenes {
    kq_tscn3d* plain;
    kq_tscn3d* octree;
    Scenes()
    {
        kq_bench_installengine();
        plain = bench_makescene(false);
        octree = bench_makescene(true);
    }
};

Scenes& scenes()
{
    static Scenes shared;
    return shared;
}

// The plain peer over every object, with the camera matrices the display left: the points
// turned, moved and projected, then each facing triangle's camera-space corners handed over.
struct ReferenceLoop {
    std::vector<kq_tobj3dpoint> camera, screen;

    void run(const kq_tscn3d* scene)
    {
        const kq_teng3d& e = *ptr_teng3d;
        for (int o = 0; o < scene->nbobj3d; ++o) {
            const kq_tobj3d& object = scene->obj3d[o];
            transform(object, e);
            for (int f = 0; f < object.nbface; ++f) {
                const kq_tobj3dface& face = object.face[f];
                const kq_tobj3dpointface* corner = &object.pointface[face.firstpointface];
                const kq_tobj3dpoint &a = screen[corner[0].point], &b = screen[corner[1].point], &c = screen[corner[2].point];
                if ((c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y) <= 0.0f) continue;
                e.backend.shader(nullptr, 255, face.render[0], 1);
                e.backend.begin(3);
                for (int k = 0; k < 3; ++k) {
                    const kq_tobj3dpoint& p = camera[corner[k].point];
                    e.backend.vertex(p.x, p.y, p.z, 255, 255, 255, corner[k].u[0], corner[k].v[0]);
                }
                e.backend.end(nullptr);
            }
        }
    }

    void transform(const kq_tobj3d& object, const kq_teng3d& e)
    {
        camera.resize(static_cast<size_t>(object.nbpoint));
        screen.resize(camera.size());
        const float* m = object.matrixdst.m;
        for (int i = 0; i < object.nbpoint; ++i) {
            const kq_tobj3dpoint& s = object.pointsrc[i];
            const kq_tobj3dpoint p = {((m[0] * s.x + m[1] * s.y) + m[2] * s.z) + object.posdstx,
                                      ((m[3] * s.x + m[4] * s.y) + m[5] * s.z) + object.posdsty,
                                      ((m[6] * s.x + m[7] * s.y) + m[8] * s.z) + object.posdstz};
            const float k = 1.0f / ((p.z >= 1.0f ? p.z : 1.0f) * e.projection);
            camera[i] = p;
            screen[i] = {p.x * k + e.centerx, p.y * k + e.centery, p.z};
        }
    }
};

void bench_display(benchmark::State& state, kq_tscn3d* scene)
{
    ReferenceLoop peer;
    auto frame = [scene] {
        kq_eng3d_begin3d();
        kq_scn3d_display(scene);
        kq_eng3d_end3d();
    };
    frame();  // the object matrices the peer reads
    long enginecalls = 0, peercalls = 0;
    kq_bench_pair(
        state,
        [&] {
            const long before = kq_bench_nbcall;
            frame();
            enginecalls += kq_bench_nbcall - before;
        },
        [&] {
            const long before = kq_bench_nbcall;
            peer.run(scene);
            peercalls += kq_bench_nbcall - before;
        });
    const auto frames = static_cast<double>(state.iterations());
    state.counters["calls/frame"] = static_cast<double>(enginecalls) / frames;
    state.counters["peer calls/frame"] = static_cast<double>(peercalls) / frames;
    state.SetItemsProcessed(state.iterations() * NBFACE);
}

void BM_DisplayScene(benchmark::State& state) { bench_display(state, scenes().plain); }
BENCHMARK(BM_DisplayScene)->Unit(benchmark::kMillisecond);

void BM_DisplaySceneOctrees(benchmark::State& state) { bench_display(state, scenes().octree); }
BENCHMARK(BM_DisplaySceneOctrees)->Unit(benchmark::kMillisecond);

} // namespace
