// Scene shadows: one projectsrc of a 500-triangle caster onto a 20k-triangle ground, to a back end
// that only counts its calls, without and with the ground's octree, each paired in the same
// iterations with a brute-force loop that runs every ground triangle against every caster
// triangle through the same facing, projection and clipping steps. Counters: the pieces drawn
// per second by the engine, and (speed_vs_peer) its speed over the brute force; the octree's gain
// is the ratio of the two engine forms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/render/kq_rendermode.h"
#include "engine/render/kq_shadow3d_internal.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBCASTERCELL = 250;  // 10 x 25 cells of two triangles
constexpr int NBGROUNDSIDE = 100;  // 100 x 100 cells of two triangles
constexpr float GROUNDCELL = 20;
constexpr float RANGE = 1000;
const kq_tshadow3dvector LIGHT = {0, 100, 0};
// Looking down from (0, 600, 0): camera space (x, z, 600 - y).
const kq_teng3dmatrix DOWN = {{1, 0, 0, 0, 0, 1, 0, -1, 0}};
constexpr float CAMERAY = 600;

// A grid object of cells x cells (two triangles each, turned up) of that side, centred at height y,
// its points raised by up to `bumps`.
int bench_grid(kq_tscn3d* scene, const char* name, int columns, int rows, float side, float y, float bumps)
{
    const int index = scene->nbobj3d;
    auto* o = static_cast<kq_tobj3d*>(kq_array_insertblockdebug(&scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d),
                                                                sizeof(kq_tobj3d), index, 1, "bench", __LINE__));
    o->parent = -1;
    kq_obj3d_setname(o, name);
    const float x0 = -side * static_cast<float>(columns) / 2, z0 = -side * static_cast<float>(rows) / 2;
    std::mt19937 random(3571);
    std::uniform_real_distribution<float> bump(0.0f, bumps);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            kq_obj3d_insertpoint(o, x0 + side * static_cast<float>(i), y + bump(random), z0 + side * static_cast<float>(j));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int a = j * (columns + 1) + i, b = a + columns + 1;
            kq_obj3d_insertface(o, a, b, b + 1);
            kq_obj3d_insertface(o, a, b + 1, a + 1);
        }
    kq_obj3d_makesphere(o);
    kq_obj3d_makepointer(o, scene);
    return index;
}

// The ground's face octree, built as the scene tools build it but with a find that knows the grid:
// the scene's item callback scans the faces from the asked index on, which takes minutes for 20k
// faces. A face lies in its cell across x and z; rows and columns outside the query box are
// skipped whole.
struct GroundOctree {
    const kq_tobj3d* ground;
    float x0, z0, side;
    int columns, rows;

    static float reach(float low, float high, float centre)
    {
        return std::max(std::fabs(low - centre), std::fabs(high - centre));
    }

    static void* item(float* sizex, float* sizey, float* sizez, float* radius, int32_t* index, void* user, int mode,
                      float px, float py, float pz)
    {
        auto& g = *static_cast<GroundOctree*>(user);
        if (mode != KQ_OCTREE_FIND || sizex == nullptr)
            return kq_scn3d_insertoctreecallback(sizex, sizey, sizez, radius, index, const_cast<kq_tobj3d*>(g.ground),
                                                 mode, px, py, pz);
        for (int f = std::max(*index, 0); f < g.ground->nbface; ++f) {
            const int cell = f / 2, i = cell % g.columns, j = cell / g.columns;
            const float xl = g.x0 + g.side * static_cast<float>(i), zl = g.z0 + g.side * static_cast<float>(j);
            const float z = reach(zl, zl + g.side, pz);
            if (z > *sizez) {
                f = 2 * (j + 1) * g.columns - 1;
                continue;
            }
            const float x = reach(xl, xl + g.side, px);
            if (x > *sizex) continue;
            const kq_tobj3dface& face = g.ground->face[f];
            float low = 1e30f, high = -1e30f;
            for (int k = 0; k < 3; ++k) {
                const float h = g.ground->pointsrc[g.ground->pointface[face.firstpointface + k].point].y;
                low = std::min(low, h), high = std::max(high, h);
            }
            const float y = reach(low, high, py);
            if (y > *sizey) continue;
            *index = f;
            *sizex = x, *sizey = y, *sizez = z;
            *radius = std::sqrt(x * x + y * y + z * z);
            return const_cast<kq_tobj3dface*>(&face);
        }
        return nullptr;
    }

    static void build(kq_tobj3d* object, kq_tscn3d* scene)
    {
        const float side = GROUNDCELL, half = side * NBGROUNDSIDE / 2;
        GroundOctree g{object, -half, -half, side, NBGROUNDSIDE, NBGROUNDSIDE};
        kq_toctree* tree = kq_octree_new(item, &g, object->posx + object->spherex, object->posy + object->spherey,
                                         object->posz + object->spherez, object->sizex, object->sizey, object->sizez,
                                         kq_field_getnamedkeyfloat(kq_sys_getfield(), "kestrune_octreedepth", 0));
        object->octree = *tree;
        kq_mem_deallocdebug(tree, "bench", __LINE__);
        kq_obj3d_makepointer(object, scene);
    }
};

struct Shadows {
    kq_tscn3d* scene;
    kq_tfield* options;
    int caster;
    Shadows()
    {
        kq_bench_installengine();
        options = kq_field_new();
        kq_field_setnamedkeyvalue(options, "kestrune_octreedepth", "4");
        kq_sys_setfield(options);
        scene = kq_scn3d_new();
        auto* m = static_cast<kq_tmaterial3d*>(kq_array_insertblockdebug(
            &scene->nbmaterial, reinterpret_cast<void**>(&scene->material), sizeof(kq_tmaterial3d), 0, 1, "bench", __LINE__));
        m->successor = -1;
        bench_grid(scene, "ground", NBGROUNDSIDE, NBGROUNDSIDE, GROUNDCELL, 0, 4);
        bench_grid(scene, "caster", 10, NBCASTERCELL / 10, 2, 50, 0);
        caster = 1;
        kq_shadow3d_setcolor(128, 64, 64, 64);
        kq_shadow3d_setrender(KQ_RENDER_GOURMAPTRANS);
    }
    kq_tobj3d& ground() { return *kq_scn3d_getnamedobj3d(scene, "ground"); }
    int casterindex() { return kq_scn3d_getobj3dindex(scene, kq_scn3d_getnamedobj3d(scene, "caster")); }
};

Shadows& shadows()
{
    static Shadows shared;
    return shared;
}

void bench_engine(Shadows& s)
{
    kq_eng3d_begin3d();
    kq_shadow3d_projectsrc(0, CAMERAY, 0, &DOWN, s.casterindex(), s.scene, LIGHT.x, LIGHT.y, LIGHT.z, RANGE);
    kq_eng3d_end3d();
}

kq_tshadow3dvector bench_corner(const kq_tobj3d& o, const kq_tobj3dface& face, int k)
{
    return obj3d_cornerpoint(&o, o.pointsrc, face, k);
}

// Every ground triangle against every caster triangle: facing, projection, the three clip passes
// and the emission, with none of the engine's culling by spheres, octree nodes or shadow discs.
void bench_bruteforce(Shadows& s)
{
    kq_teng3d& e = *ptr_teng3d;
    const kq_tobj3d& ground = s.ground();
    const kq_tobj3d& caster = s.scene->obj3d[s.casterindex()];
    const kq_tshadow3dcaster cast = shadow3d_srccaster(caster);
    const kq_tshadow3d& settings = *ptr_tshadow3d;
    const int material = 0, render = static_cast<int>(settings.render);
    kq_eng3d_begin3d();
    for (int g = 0; g < ground.nbface; ++g) {
        const kq_tobj3dface& face = ground.face[g];
        const kq_tshadow3dvector a = bench_corner(ground, face, 0), b = bench_corner(ground, face, 1),
                                 c = bench_corner(ground, face, 2);
        kq_tshadow3dvector n = shadow3d_cross(shadow3d_minus(b, a), shadow3d_minus(c, b));
        if (shadow3d_dot(n, shadow3d_minus(LIGHT, a)) <= 0.0f) continue;
        n = shadow3d_normalise(n, kq_driver_sqrt);
        const kq_tshadow3dplane plane = shadow3d_plane(LIGHT, n, a, settings.precision);
        for (int f = 0; f < caster.nbface; ++f) {
            const kq_tobj3dface& castface = caster.face[f];
            if (!shadow3d_faceslight(cast, castface, LIGHT)) continue;
            kq_tshadow3dvector p[3];
            bool projected = true;
            for (int k = 0; k < 3; ++k) projected = projected && shadow3d_project(plane, shadow3d_corner(cast, castface, k), &p[k]);
            if (!projected) continue;
            const kq_tshadow3dvector corner[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                const kq_tobj3dpointface& pf = ground.pointface[face.firstpointface + k];
                e.clipbuffera[k] = {corner[k].x, corner[k].y, corner[k].z, static_cast<float>(pf.colordst[1]),
                                    static_cast<float>(pf.colordst[2]), static_cast<float>(pf.colordst[3]),
                                    {pf.u[0]}, {pf.v[0]}, nullptr};
            }
            kq_teng3dvertex* buffer[2] = {e.clipbuffera, e.clipbufferb};
            int count = 3;
            for (int i = 0; i < 3; ++i) {
                const kq_tshadow3dvector edge = shadow3d_normalise(
                    shadow3d_cross(shadow3d_minus(p[i], LIGHT), shadow3d_minus(p[(i + 1) % 3], p[i])), kq_driver_sqrt);
                count = shadow3d_clippass(buffer[i % 2], count, edge, LIGHT, buffer[(i + 1) % 2]);
            }
            if (count <= 2) continue;
            e.nbstagedvertex = count;
            kq_eng3d_renderface3d(1, 0, CAMERAY, 0, &DOWN, &material, &settings.alpha, &settings.red, &settings.green,
                                  &settings.blue, &render, 0);
        }
    }
    kq_eng3d_end3d();
}

// The pieces one call draws: back-end begins.
long bench_pieces(void (*draw)(Shadows&), Shadows& s)
{
    long begins = 0;
    kq_teng3dbackend& b = ptr_teng3d->backend;
    auto saved = b.begin;
    static long* counter;
    counter = &begins;
    b.begin = [](int) { return static_cast<int>(++*counter); };
    draw(s);
    b.begin = saved;
    return begins;
}

void bench_projectsrc(benchmark::State& state, bool octree)
{
    Shadows& s = shadows();
    if (octree && s.ground().octree.nbnode == 0) GroundOctree::build(&s.ground(), s.scene);
    if (!octree) kq_obj3d_dropoctree(&s.ground());
    const long pieces = bench_pieces(bench_engine, s);
    double enginetime = 0;
    kq_bench_pair(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            bench_engine(s);
            enginetime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [&] { bench_bruteforce(s); });
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["brute_pieces"] = static_cast<double>(bench_pieces(bench_bruteforce, s));
    state.counters["pieces_per_second"] =
        enginetime > 0 ? static_cast<double>(pieces) * static_cast<double>(state.iterations()) / enginetime : 0;
}

void BM_projectsrc_plain(benchmark::State& state) { bench_projectsrc(state, false); }
void BM_projectsrc_octree(benchmark::State& state) { bench_projectsrc(state, true); }

BENCHMARK(BM_projectsrc_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_projectsrc_octree)->Unit(benchmark::kMillisecond);

} // namespace
