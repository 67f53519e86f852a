// Vertex lighting of 100,200 corners (100 objects of 334 triangles, each corner on a point of its
// own, scattered in a cube of 200 units), beside a plain loop of the same arithmetic over flat
// arrays of the same points and colours: the per-frame point light on objects without and with
// vertex normals, the static point light (source points plus pivot, every object seen by the
// camera) and the relight from the baked colours. The light reaches about half the corners.
#include "engine/scene/kq_scn3d.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBOBJECT = 100, NBTRIANGLE = 334;
constexpr float DEPTH = 400.0f;  // the cube's centre in front of the camera
constexpr float RADIUS = 160.0f;
constexpr int LIGHT[3] = {40, 30, 20};

// The peer's copy: every corner's point (camera space, equal to the pivot plus the source point),
// normal and two colours, in flat arrays.
struct Flat {
    std::vector<kq_tobj3dpoint> points, normals;
    std::vector<uint8_t> baked, lit;  // three bytes a corner

    explicit Flat(const kq_tscn3d* scene)
    {
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            for (int p = 0; p < o.nbpointface; ++p) {
                const kq_tobj3dpointface& corner = o.pointface[p];
                points.push_back(o.pointdst3d[corner.point]);
                normals.push_back(o.normaldst[corner.point]);
                for (int c = 1; c < 4; ++c) baked.push_back(corner.color[c]), lit.push_back(corner.colordst[c]);
            }
        }
    }

    static uint8_t add(uint8_t colour, float amount)
    {
        return static_cast<uint8_t>(std::clamp(colour + static_cast<int>(amount), 0, 255));
    }

    // The point light on every corner: exact root and division on the plain path, as the static
    // light takes them, or the reciprocal; the normals when asked.
    template <bool Normals, bool Exact>
    void omni(float x, float y, float z)
    {
        const float limit = RADIUS * RADIUS, inv = 1.0f / RADIUS;
        for (size_t k = 0; k < points.size(); ++k) {
            const float vx = points[k].x - x, vy = points[k].y - y, vz = points[k].z - z;
            const float squared = vx * vx + vy * vy + vz * vz;
            if (squared >= limit) continue;
            const float d = std::sqrt(squared);
            float f;
            if (Normals) {
                float lx = vx, ly = vy, lz = vz;
                if (d != 0.0f) lx = -vx / d, ly = -vy / d, lz = -vz / d;
                const float dot = lx * normals[k].x + ly * normals[k].y + lz * normals[k].z;
                if (dot <= 0.0f) continue;
                f = dot * (1.0f - d * inv);
            } else {
                f = Exact ? 1.0f - d / RADIUS : 1.0f - d * inv;
            }
            if (f <= 0.0f) continue;
            for (int c = 0; c < 3; ++c) lit[3 * k + c] = add(lit[3 * k + c], static_cast<float>(LIGHT[c]) * f);
        }
        benchmark::DoNotOptimize(lit.data());
    }

    void relight(const int32_t factor[3])
    {
        for (size_t k = 0; k < baked.size(); k += 3)
            for (int c = 0; c < 3; ++c) lit[k + c] = static_cast<uint8_t>((baked[k + c] * factor[c]) >> 8);
        benchmark::DoNotOptimize(lit.data());
    }
};

// Objects around (0, 0, DEPTH), seen by a camera at the origin looking along +z.
kq_tscn3d* makescene()
{
    static const bool started = kq_bench_startheap(256u << 20);
    (void)started;
    kq_teng3d& view = *ptr_teng3d;
    view.centerx = 320.0f, view.centery = 240.0f, view.projection = 1.0f / 256.0f;
    view.fclipxmax = 640.0f, view.fclipymax = 480.0f, view.clipxmax = 640, view.clipymax = 480;
    view.farlimit = 30000, view.ffarlimit = 30000.0f;

    std::mt19937 random(213);
    std::uniform_real_distribution<float> spread(-20.0f, 20.0f), place(-80.0f, 80.0f);
    std::uniform_int_distribution<int> colour(0, 200);
    kq_tscn3d* scene = kq_scn3d_new();
    for (int i = 0; i < NBOBJECT; ++i) {
        kq_scn3d_insertobj3d(scene, "lit", place(random), place(random), DEPTH + place(random));
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        for (int t = 0; t < NBTRIANGLE; ++t) {
            for (int k = 0; k < 3; ++k) kq_obj3d_insertpoint(object, spread(random), spread(random), spread(random));
            kq_obj3d_insertface(object, 3 * t, 3 * t + 1, 3 * t + 2);
        }
        kq_obj3d_makesphere(object);
        kq_obj3d_makenormpts(object);
        kq_obj3d_makepointer(object, scene);
        for (int p = 0; p < object->nbpoint; ++p) {
            const kq_tobj3dpoint& s = object->pointsrc[p];
            object->pointdst3d[p] = {s.x + object->posx, s.y + object->posy, s.z + object->posz};
            object->normaldst[p] = object->normalsrc[p];
        }
        object->posdstx = object->posx, object->posdsty = object->posy, object->posdstz = object->posz;
        object->spheredstx = object->spherex, object->spheredsty = object->spherey,
        object->spheredstz = object->spherez;
        for (int p = 0; p < object->nbpointface; ++p)
            for (int c = 1; c < 4; ++c)
                object->pointface[p].color[c] = object->pointface[p].colordst[c] = static_cast<uint8_t>(colour(random));
    }
    return scene;
}

void setnormals(kq_tscn3d* scene, bool on)
{
    for (int i = 0; i < scene->nbobj3d; ++i) {
        if (on) scene->obj3d[i].flags |= KQ_OBJ3D_FORCENORMAL;
        else scene->obj3d[i].flags &= ~KQ_OBJ3D_FORCENORMAL;
    }
}

int corners(const kq_tscn3d* scene)
{
    int count = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) count += scene->obj3d[i].nbpointface;
    return count;
}

template <bool Normals>
void omnidst(benchmark::State& state)
{
    kq_tscn3d* scene = makescene();
    setnormals(scene, Normals);
    Flat peer(scene);
    kq_bench_pair(
        state, [&] { kq_scn3d_addomnidst(scene, LIGHT[0], LIGHT[1], LIGHT[2], 0.0f, 0.0f, DEPTH, RADIUS); },
        [&] { peer.omni<Normals, false>(0.0f, 0.0f, DEPTH); });
    state.SetItemsProcessed(state.iterations() * corners(scene));
    kq_scn3d_free(scene);
}

void BM_AddOmniDst(benchmark::State& state) { omnidst<false>(state); }
BENCHMARK(BM_AddOmniDst)->Unit(benchmark::kMillisecond);

void BM_AddOmniDstNormals(benchmark::State& state) { omnidst<true>(state); }
BENCHMARK(BM_AddOmniDstNormals)->Unit(benchmark::kMillisecond);

void BM_AddOmniStatic(benchmark::State& state)
{
    kq_tscn3d* scene = makescene();
    Flat peer(scene);
    kq_teng3dmatrix camera;
    kq_eng3d_matrixsetidentity(&camera);
    kq_bench_pair(
        state,
        [&] {
            kq_scn3d_addomnistatic(scene, nullptr, 0, 0, 0, &camera, LIGHT[0], LIGHT[1], LIGHT[2], 0.0f, 0.0f, DEPTH,
                                   RADIUS);
        },
        [&] { peer.omni<false, true>(0.0f, 0.0f, DEPTH); });
    state.SetItemsProcessed(state.iterations() * corners(scene));
    kq_scn3d_free(scene);
}
BENCHMARK(BM_AddOmniStatic)->Unit(benchmark::kMillisecond);

// Every object marked anew each time, by alternating environment colours.
void BM_ResetLightUV(benchmark::State& state)
{
    kq_tscn3d* scene = makescene();
    Flat peer(scene);
    float level = 200.0f;
    kq_bench_pair(
        state,
        [&] {
            level = level == 200.0f ? 100.0f : 200.0f;
            kq_scn3d_setenvlightcolor(scene, level, level, level);
            kq_scn3d_resetlightuv(scene);
        },
        [&] {
            const int32_t factor[3] = {200, 200, 200};
            peer.relight(factor);
        });
    state.SetItemsProcessed(state.iterations() * corners(scene));
    kq_scn3d_free(scene);
}
BENCHMARK(BM_ResetLightUV)->Unit(benchmark::kMillisecond);

}  // namespace
