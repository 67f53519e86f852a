// Collision queries on a sector of 100,352 triangles (a wavy height field in 784 objects of 128
// triangles, each with its face octree), 10,000 queries a batch: the src cylinder (radius 0.5) and
// sphere (radius 1.5) tests through the face octrees, and the portal tests through an octree of the
// objects as well, beside the same tests without octrees (objects by bounding sphere, then every
// face); and radius-0 cylinders, without and with the octree of the objects, beside Embree's
// rtcIntersect1 on the same triangles. The goal: the radius-0 cylinders at most 10 times Embree's
// time, both ways (0.1 of its speed); the other queries have none.
#include "engine/scene/kq_scn3d.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_scn3d_sectoroctree.h"

namespace {

constexpr int TILES = 28, SQUARES = 8;  // 28 x 28 tiles of 8 x 8 squares: 100,352 triangles
constexpr float SIDE = 2.0f, TILESIZE = SQUARES * SIDE, FIELD = TILES * TILESIZE;
constexpr int NBQUERY = 10000;

float height(float x, float z) { return 20.0f * std::sin(x / 7.0f) * std::cos(z / 5.0f); }

struct Query {
    float x, y, z;     // start or centre
    float ex, ey, ez;  // wanted end of a movement
};

struct Sector {
    kq_tscn3d* scene = nullptr;
    kq_toctree* objects = nullptr;  // the octree of the objects
    std::vector<Query> queries;
};

void addtile(kq_tscn3d* scene, int tile)
{
    const float left = TILESIZE * static_cast<float>(tile % TILES), back = TILESIZE * static_cast<float>(tile / TILES);
    const float px = left + TILESIZE / 2, pz = back + TILESIZE / 2;
    kq_scn3d_insertobj3d(scene, ("tile" + std::to_string(tile)).c_str(), px, 0.0f, pz);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, tile);
    constexpr int row = SQUARES + 1;
    for (int r = 0; r < row; ++r)
        for (int c = 0; c < row; ++c) {
            const float x = left + SIDE * static_cast<float>(c), z = back + SIDE * static_cast<float>(r);
            kq_obj3d_insertpoint(object, x - px, height(x, z), z - pz);
        }
    for (int r = 0; r < SQUARES; ++r)
        for (int c = 0; c < SQUARES; ++c) {
            const int a = r * row + c, b = a + row, d = a + 1;  // (x0, z0), (x0, z1), (x1, z0)
            kq_obj3d_insertface(object, a, b, b + 1);
            kq_obj3d_insertface(object, a, b + 1, d);
        }
    object->collisionid = 1;
    kq_obj3d_makesphere(object);
}

// Camera-space points equal to the stored ones, for the tests without octrees.
void placeframe(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d& o = scene->obj3d[i];
        for (int p = 0; p < o.nbpoint; ++p)
            o.pointdst3d[p] = {o.pointsrc[p].x + o.posx, o.pointsrc[p].y + o.posy, o.pointsrc[p].z + o.posz};
        o.posdstx = o.posx, o.posdsty = o.posy, o.posdstz = o.posz;
        o.spheredstx = o.spherex, o.spheredsty = o.spherey, o.spheredstz = o.spherez;
    }
}

const Sector& sector()
{
    static const Sector built = [] {
        kq_bench_startheap(256u << 20);
        Sector s;
        s.scene = kq_scn3d_new();
        for (int t = 0; t < TILES * TILES; ++t) addtile(s.scene, t);
        kq_scn3d_insertoctree(s.scene);
        placeframe(s.scene);
        s.objects = kq_sectoroctree(s.scene, TILESIZE);
        // Steps of a body over the field: from a little above the ground, a few units across and
        // down, most of them reaching it.
        std::mt19937 random(214);
        std::uniform_real_distribution<float> across(4.0f, FIELD - 4.0f), step(-4.0f, 4.0f), lift(-1.0f, 2.0f);
        for (int q = 0; q < NBQUERY; ++q) {
            const float x = across(random), z = across(random), y = height(x, z) + 1.0f + lift(random);
            s.queries.push_back({x, y, z, x + step(random), y - 4.0f + step(random) / 2, z + step(random)});
        }
        return s;
    }();
    return built;
}

using Test = int (*)(kq_tscn3d*, uint32_t, float, float, float, float, float*, float*, float*, int32_t*, int32_t*,
                     float*, float*, float*);
using PortalTest = int (*)(kq_tscn3d*, kq_toctree*, uint32_t, float, float, float, float, float*, float*, float*,
                           int32_t*, int32_t*, float*, float*, float*);

// Every query once; the hits counted.
template <class Run>
int runall(const Sector& s, Run run)
{
    int hits = 0;
    for (const Query& q : s.queries) {
        float e[3] = {q.ex, q.ey, q.ez}, n[3];
        int32_t object = -1, face = -1;
        hits += run(q, e, &object, &face, n);
    }
    benchmark::DoNotOptimize(hits);
    return hits;
}

void pair(benchmark::State& state, Test withoctrees, PortalTest portal, Test without, float radius)
{
    const Sector& s = sector();
    const auto engine = [&](const Query& q, float* e, int32_t* o, int32_t* f, float* n) {
        if (portal != nullptr)
            return portal(s.scene, s.objects, 1, q.x, q.y, q.z, radius, e, e + 1, e + 2, o, f, n, n + 1, n + 2);
        return withoctrees(s.scene, 1, q.x, q.y, q.z, radius, e, e + 1, e + 2, o, f, n, n + 1, n + 2);
    };
    const auto peer = [&](const Query& q, float* e, int32_t* o, int32_t* f, float* n) {
        return without(s.scene, 1, q.x, q.y, q.z, radius, e, e + 1, e + 2, o, f, n, n + 1, n + 2);
    };
    int hits = 0;
    kq_bench_pair(state, [&] { hits = runall(s, engine); }, [&] { runall(s, peer); });
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * NBQUERY);
}

BENCHMARK_CAPTURE(pair, CylinderSrc, kq_scn3d_testcol3dcylindersrc, nullptr, kq_scn3d_testcol3dcylinderdst, 0.5f)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pair, SphereSrc, kq_scn3d_testcol3dspheresrc, nullptr, kq_scn3d_testcol3dspheredst, 1.5f)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pair, PortalCylinderSrc, nullptr, kq_scn3d_portaltestcol3dcylindersrc,
                  kq_scn3d_testcol3dcylinderdst, 0.5f)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pair, PortalSphereSrc, nullptr, kq_scn3d_portaltestcol3dspheresrc, kq_scn3d_testcol3dspheredst,
                  1.5f)
    ->Unit(benchmark::kMillisecond);

// The same triangles in an Embree scene (built on one thread), in world space.
struct EmbreeScene {
    RTCDevice device;
    RTCScene scene;

    explicit EmbreeScene(kq_tscn3d* source)
    {
        device = rtcNewDevice("threads=1");
        scene = rtcNewScene(device);
        for (int i = 0; i < source->nbobj3d; ++i) {
            const kq_tobj3d& o = source->obj3d[i];
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                         RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                                         static_cast<size_t>(o.nbpoint)));
            for (int p = 0; p < o.nbpoint; ++p) {
                vertices[3 * p] = o.pointsrc[p].x + o.posx;
                vertices[3 * p + 1] = o.pointsrc[p].y + o.posy;
                vertices[3 * p + 2] = o.pointsrc[p].z + o.posz;
            }
            auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                           RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                           static_cast<size_t>(o.nbface)));
            for (int f = 0; f < o.nbface; ++f)
                for (int k = 0; k < 3; ++k)
                    indices[3 * f + k] = o.pointface[o.face[f].firstpointface + k].point;
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(scene, geometry);
            rtcReleaseGeometry(geometry);
        }
        rtcCommitScene(scene);
    }

    ~EmbreeScene()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }

    // The segment as a ray from the start with the end at t = 1.
    int intersect(const Query& q) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit hit{};
        hit.ray.org_x = q.x, hit.ray.org_y = q.y, hit.ray.org_z = q.z;
        hit.ray.dir_x = q.ex - q.x, hit.ray.dir_y = q.ey - q.y, hit.ray.dir_z = q.ez - q.z;
        hit.ray.tnear = 0.0f;
        hit.ray.tfar = 1.0f;
        hit.ray.mask = ~0u;
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &hit);
        return hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
};

// Argument 0: the objects one by one (their bounding spheres); 1: through the sector's octree of
// the objects.
void BM_SegmentSrcVsEmbree(benchmark::State& state)
{
    const Sector& s = sector();
    static const EmbreeScene embree(s.scene);
    kq_toctree* objects = state.range(0) != 0 ? s.objects : nullptr;
    int hits = 0, peerhits = 0;
    kq_bench_pair(
        state,
        [&] {
            hits = runall(s, [&](const Query& q, float* e, int32_t* o, int32_t* f, float* n) {
                // Mask 0 takes both sides of every face, as the ray does.
                return kq_scn3d_portaltestcol3dcylindersrc(s.scene, objects, 0, q.x, q.y, q.z, 0.0f, e, e + 1,
                                                           e + 2, o, f, n, n + 1, n + 2);
            });
        },
        [&] {
            peerhits = 0;
            for (const Query& q : s.queries) peerhits += embree.intersect(q);
            benchmark::DoNotOptimize(peerhits);
        });
    state.counters["hits"] = hits;
    state.counters["peer_hits"] = peerhits;
    state.SetItemsProcessed(state.iterations() * NBQUERY);
}
BENCHMARK(BM_SegmentSrcVsEmbree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
