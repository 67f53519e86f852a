// A world of 8 x 8 sectors, each a room with a 200-triangle screen in its middle and a portal quad
// on each side that has a neighbour, drawn through a back end that only counts its calls: the
// portal walk from the camera's sector paired in the same iterations with the same frame from a
// camera in no sector, which draws every sector whole. Then the sphere-and-box visibility test
// against a sector seen through a portal, without and with occluders.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int SIDE = 8;           // sectors along x and along z
constexpr float ROOM = 200.0f;    // a sector's width
constexpr int CELLS = 10;         // the screen's cells along each side, two triangles each

struct tcorner {
    float x, y, z;
};

// A new object of the given corners (relative to its pivot) and triangles, flat-shaded.
int bench_addobject(kq_tscn3d* scene, const char* name, tcorner pivot, const std::vector<tcorner>& corners,
                    const std::vector<int>& triangles)
{
    kq_scn3d_insertobj3d(scene, name, pivot.x, pivot.y, pivot.z);
    const int index = scene->nbobj3d - 1;
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, index);
    for (const tcorner& c : corners) kq_obj3d_insertpoint(object, c.x, c.y, c.z);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) kq_obj3d_insertface(object, triangles[t], triangles[t + 1], triangles[t + 2]);
    for (int f = 0; f < object->nbface; ++f) object->face[f].render[0] = KQ_RENDER_FLAT;
    kq_obj3d_makesphere(object);
    return index;
}

// A grid of CELLS x CELLS cells in the x-y plane facing +z, `width` wide, centred on the pivot.
void bench_addscreen(kq_tscn3d* scene, tcorner pivot, float width)
{
    std::vector<tcorner> corners;
    std::vector<int> triangles;
    const float cell = width / CELLS;
    for (int j = 0; j <= CELLS; ++j)
        for (int i = 0; i <= CELLS; ++i)
            corners.push_back({cell * static_cast<float>(i) - width / 2, cell * static_cast<float>(j) - width / 2,
                               static_cast<float>((i + j) % 3)});
    auto point = [](int i, int j) { return j * (CELLS + 1) + i; };
    for (int j = 0; j < CELLS; ++j)
        for (int i = 0; i < CELLS; ++i)
            triangles.insert(triangles.end(), {point(i, j), point(i, j + 1), point(i + 1, j), point(i + 1, j),
                                               point(i, j + 1), point(i + 1, j + 1)});
    bench_addobject(scene, "screen", pivot, corners, triangles);
}

// A portal quad across the sector side at (dx, dz) from the centre (one of them 0), half a room high.
int bench_addportal(kq_tscn3d* scene, tcorner centre, float dx, float dz)
{
    const float h = ROOM / 4, w = ROOM / 4;
    const std::vector<tcorner> corners = dz != 0 ? std::vector<tcorner>{{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}}
                                                 : std::vector<tcorner>{{0, -h, -w}, {0, -h, w}, {0, h, w}, {0, h, -w}};
    return bench_addobject(scene, "portal", {centre.x + dx, centre.y, centre.z + dz}, corners, {0, 1, 2, 0, 2, 3});
}

void bench_link(kq_tworld3d* world, int sector, int target, int object)
{
    kq_tworld3dsector* s = &world->sector[sector];
    *static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(&s->nbportal, reinterpret_cast<void**>(&s->portal),
                                                              sizeof(kq_tworld3dportal), s->nbportal, "bench",
                                                              __LINE__)) = {0, target, object};
}

int bench_sector(int i, int j) { return j * SIDE + i; }

tcorner bench_centre(int i, int j)
{
    return {(static_cast<float>(i) - SIDE / 2.0f + 0.5f) * ROOM, 0.0f, -(static_cast<float>(j) + 0.5f) * ROOM};
}

kq_tworld3d* bench_makeworld()
{
    kq_tworld3d* world = kq_world3d_new("grid");
    struct tside {
        int di, dj;
        float dx, dz;
    };
    const tside sides[] = {{0, 1, 0, -ROOM / 2}, {0, -1, 0, ROOM / 2}, {1, 0, ROOM / 2, 0}, {-1, 0, -ROOM / 2, 0}};
    std::vector<std::vector<std::pair<int, int>>> links(SIDE * SIDE);
    for (int j = 0; j < SIDE; ++j)
        for (int i = 0; i < SIDE; ++i) {
            kq_tscn3d* scene = kq_scn3d_new();
            const tcorner c = bench_centre(i, j);
            world3d_insertsectorobj3d(scene, c.x, c.y, c.z, ROOM / 2);
            bench_addscreen(scene, {c.x + ROOM / 5, c.y, c.z}, ROOM / 4);
            for (const tside& s : sides) {
                const int ni = i + s.di, nj = j + s.dj;
                if (ni < 0 || nj < 0 || ni >= SIDE || nj >= SIDE) continue;
                links[bench_sector(i, j)].emplace_back(bench_sector(ni, nj), bench_addportal(scene, c, s.dx, s.dz));
            }
            kq_scn3d_check(scene);
            kq_world3d_insertsector(world, scene);
        }
    for (int k = 0; k < SIDE * SIDE; ++k)
        for (const auto& [target, object] : links[k]) bench_link(world, k, target, object);
    return world;
}

struct World {
    kq_tworld3d* world;
    World()
    {
        kq_bench_installengine();
        world = bench_makeworld();
    }
};

kq_tworld3d* world()
{
    static World shared;
    return shared.world;
}

// One frame from the camera at the near edge of the grid, looking down the rows.
void bench_frame(kq_tworld3d* w, float camerax, float cameraz)
{
    kq_world3d_setcamera(w, camerax, 0.0f, cameraz, 0, 0, 0);
    kq_world3d_startdisplay(w, 0);
    kq_world3d_enddisplay(w, 1);
}

void BM_WorldPortalWalk(benchmark::State& state)
{
    kq_tworld3d* w = world();
    const tcorner start = bench_centre(SIDE / 2, 0);
    long walkcalls = 0, allcalls = 0;
    int drawn = 0;
    kq_bench_pair(
        state,
        [&] {
            const long before = kq_bench_nbcall;
            bench_frame(w, start.x, start.z + ROOM / 4);
            walkcalls += kq_bench_nbcall - before;
        },
        [&] {
            const long before = kq_bench_nbcall;
            bench_frame(w, start.x, ROOM);  // behind the grid: in no sector
            allcalls += kq_bench_nbcall - before;
        });
    bench_frame(w, start.x, start.z + ROOM / 4);
    for (int k = 0; k < SIDE * SIDE; ++k) drawn += kq_world3d_issectorrendered(w, k) / 2;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["walk calls/frame"] = static_cast<double>(walkcalls) / frames;
    state.counters["no-sector calls/frame"] = static_cast<double>(allcalls) / frames;
    state.counters["sectors drawn by the walk"] = drawn;
}
BENCHMARK(BM_WorldPortalWalk)->Unit(benchmark::kMillisecond);

// Bodies scattered over the sector two rows ahead of the camera, seen through the portals.
void bench_visibility(benchmark::State& state, bool occluders)
{
    kq_tworld3d* w = world();
    const int sector = bench_sector(SIDE / 2, 2);
    kq_tworld3dsector& s = w->sector[sector];
    const tcorner c = bench_centre(SIDE / 2, 2);
    if (occluders && s.occluder == nullptr) {
        s.occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), "bench", __LINE__);
        for (int o = 0; o < 4; ++o) {
            auto* q = static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(s.occluder, "bench", __LINE__));
            *q = kq_tworld3doccluder{};
            q->type = o % 2, q->radius = 15.0f, q->sizex = q->sizey = q->sizez = 15.0f;
            q->posx = c.x - ROOM / 4 + static_cast<float>(o) * ROOM / 6, q->posz = c.z + ROOM / 3;
        }
    }
    const tcorner start = bench_centre(SIDE / 2, 0);
    bench_frame(w, start.x, start.z + ROOM / 4);
    std::mt19937 random(1964);
    std::uniform_real_distribution<float> spread(-ROOM / 2, ROOM / 2);
    std::vector<tcorner> bodies(1024);
    for (tcorner& b : bodies) b = {c.x + spread(random), spread(random) / 4, c.z + spread(random)};
    long seen = 0;
    size_t next = 0;
    for (auto _ : state) {
        const tcorner& b = bodies[next++ & 1023];
        seen += kq_world3d_issphereboxvisible(w, sector, b.x, b.y, b.z, 5.0f, 5.0f, 5.0f, 5.0f);
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations());
    if (occluders) {
        kq_xarray_freedebug(s.occluder, "bench", __LINE__);
        s.occluder = nullptr;
    }
}

void BM_WorldVisibility(benchmark::State& state) { bench_visibility(state, false); }
BENCHMARK(BM_WorldVisibility);

void BM_WorldVisibilityOccluders(benchmark::State& state) { bench_visibility(state, true); }
BENCHMARK(BM_WorldVisibilityOccluders);

} // namespace
