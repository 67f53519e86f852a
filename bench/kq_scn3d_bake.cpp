// Baked light on rooms of 2,000 and 20,000 triangles (a floor of 4 x 4 or 12 x 12 tiles of 128
// triangles, each with its face octree, and pillars standing on it) lit by one white raytraced
// point light above the centre, beside a loop of the same falloff and angle arithmetic over flat
// arrays of the corners whose shadow rays are Embree's rtcOccluded1; corners in reach per second and
// the shadowed-corner counts of both. Then one radiosity pass of the small room beside the same loop
// run for every emitting triangle. Console lines go to /dev/null while the engine runs.
#include "engine/assettools/kq_scn3d_bake.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int SQUARES = 8;  // a tile: 8 x 8 squares, 128 triangles
constexpr float SIDE = 2.0f, TILESIZE = SQUARES * SIDE;

struct Room {
    kq_tscn3d* scene = nullptr;
    int tiles = 0;
    float lx = 0, ly = 0, lz = 0, radius = 0;
};

void addtile(kq_tscn3d* scene, float left, float back)
{
    kq_scn3d_insertobj3d(scene, "tile", left + TILESIZE / 2, 0.0f, back + TILESIZE / 2);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, kq_scn3d_getnbobj3d(scene) - 1);
    constexpr int row = SQUARES + 1;
    for (int r = 0; r < row; ++r)
        for (int c = 0; c < row; ++c)
            kq_obj3d_insertpoint(object, SIDE * static_cast<float>(c) - TILESIZE / 2, 0.0f,
                                 SIDE * static_cast<float>(r) - TILESIZE / 2);
    for (int r = 0; r < SQUARES; ++r)
        for (int c = 0; c < SQUARES; ++c) {
            const int a = r * row + c, b = a + row, d = a + 1;
            kq_obj3d_insertface(object, a, b + 1, b);  // facing -y, up
            kq_obj3d_insertface(object, a, d, b + 1);
        }
}

// A pillar 2 wide and 6 high standing on the floor (up is -y).
void addpillar(kq_tscn3d* scene, float x, float z)
{
    kq_scn3d_insertobj3d(scene, "pillar", x, 0.0f, z);
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, kq_scn3d_getnbobj3d(scene) - 1);
    for (int k = 0; k < 8; ++k) kq_obj3d_insertpoint(object, k & 1 ? 1.0f : -1.0f, k & 2 ? -6.0f : 0.0f, k & 4 ? 1.0f : -1.0f);
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        kq_obj3d_insertface(object, q[0], q[1], q[2]);
        kq_obj3d_insertface(object, q[0], q[2], q[3]);
    }
}

Room makeroom(int tiles)
{
    Room room;
    room.tiles = tiles;
    room.scene = kq_scn3d_new();
    for (int j = 0; j < tiles; ++j)
        for (int i = 0; i < tiles; ++i) addtile(room.scene, TILESIZE * i, TILESIZE * j);
    const float size = TILESIZE * tiles;
    for (int j = 1; j < tiles; ++j)
        for (int i = 1; i < tiles; ++i) addpillar(room.scene, TILESIZE * i, TILESIZE * j);
    for (int i = 0; i < room.scene->nbobj3d; ++i) kq_obj3d_makesphere(&room.scene->obj3d[i]);
    kq_scn3d_check(room.scene);
    kq_scn3d_insertoctree(room.scene);
    kq_scn3d_transformbakeframe(room.scene);
    room.lx = size / 2 + 1, room.ly = -12.0f, room.lz = size / 2 + 1;
    room.radius = size * 0.75f;
    return room;
}

const Room& room(int tiles)
{
    static bool heap = kq_bench_startheap(256u << 20);
    static std::vector<Room> rooms;
    (void)heap;
    for (const Room& r : rooms)
        if (r.tiles == tiles) return r;
    kq_eng3d_setweldingsize(0.125f);
    rooms.push_back(makeroom(tiles));
    return rooms.back();
}

int triangles(const kq_tscn3d* scene)
{
    int n = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) n += scene->obj3d[i].nbface;
    return n;
}

// The peer's copy: each corner's point and the normal of the first face holding it, and the
// triangles for Embree, all in the baking space.
struct Flat {
    std::vector<kq_tobj3dpoint> points, normals;
    std::vector<uint8_t> colours;  // three bytes a corner
    RTCDevice device;
    RTCScene rtscene;

    explicit Flat(const kq_tscn3d* scene)
    {
        device = rtcNewDevice("threads=1");
        rtscene = rtcNewScene(device);
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), static_cast<size_t>(o.nbpoint)));
            for (int p = 0; p < o.nbpoint; ++p)
                vertices[3 * p] = o.pointdst3d[p].x, vertices[3 * p + 1] = o.pointdst3d[p].y,
                              vertices[3 * p + 2] = o.pointdst3d[p].z;
            auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), static_cast<size_t>(o.nbface)));
            for (int f = 0; f < o.nbface; ++f) {
                const kq_tobj3dface& face = o.face[f];
                kq_tobj3dpoint q[3];
                for (int k = 0; k < 3; ++k) {
                    indices[3 * f + k] = o.pointface[face.firstpointface + k].point;
                    q[k] = o.pointdst3d[indices[3 * f + k]];
                }
                float nx, ny, nz;
                kq_eng3d_getcrossproduct(q[0].x, q[0].y, q[0].z, q[1].x, q[1].y, q[1].z, q[2].x, q[2].y, q[2].z, &nx,
                                         &ny, &nz);
                const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                if (length != 0) nx /= length, ny /= length, nz /= length;
                for (int k = 0; k < 3; ++k) {
                    points.push_back(q[k]);
                    normals.push_back({nx, ny, nz});
                }
            }
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(rtscene, geometry);
            rtcReleaseGeometry(geometry);
        }
        rtcCommitScene(rtscene);
        colours.assign(points.size() * 3, 0);
    }
    ~Flat()
    {
        rtcReleaseScene(rtscene);
        rtcReleaseDevice(device);
    }

    // The light on every corner; the corners in reach and the shadowed ones counted.
    void omni(int colour, float x, float y, float z, float radius, int* reached, int* shadowed)
    {
        const float weld = kq_eng3d_getweldingsize();
        for (size_t k = 0; k < points.size(); ++k) {
            const float vx = points[k].x - x, vy = points[k].y - y, vz = points[k].z - z;
            const float d = std::sqrt(vx * vx + vy * vy + vz * vz);
            if (!(d < radius)) continue;
            ++*reached;
            const kq_tobj3dpoint& n = normals[k];
            const float dot = d != 0 ? -(n.x * vx + n.y * vy + n.z * vz) / d : 0;
            if (dot <= 0) continue;
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRay ray{};
            ray.org_x = x, ray.org_y = y, ray.org_z = z;
            ray.dir_x = vx / d, ray.dir_y = vy / d, ray.dir_z = vz / d;
            ray.tnear = 0, ray.tfar = d - weld, ray.mask = ~0u;
            rtcOccluded1(rtscene, &context, &ray);
            if (ray.tfar < 0) {
                ++*shadowed;
                continue;
            }
            const float share = colour * (1 - d / radius) * dot;
            uint8_t* c = &colours[3 * k];
            for (int i = 0; i < 3; ++i) c[i] = static_cast<uint8_t>(std::min(255, c[i] + static_cast<int>(share)));
        }
    }
};

// Corners the engine's light leaves in shadow: facing it within reach, yet a face between.
int engineshadowed(const Room& r)
{
    kq_scn3d_clearlight(r.scene);
    kq_scn3d_addomniraytrace(r.scene, 255, 255, 255, r.lx, r.ly, r.lz, r.radius);
    Flat flat(r.scene);  // only for the facing test, in the engine's corner order
    int shadowed = 0;
    size_t k = 0;
    for (int i = 0; i < r.scene->nbobj3d; ++i) {
        const kq_tobj3d& o = r.scene->obj3d[i];
        for (int f = 0; f < o.nbface; ++f)
            for (int c = 0; c < 3; ++c, ++k) {
                const kq_tobj3dpoint& p = flat.points[k];
                const float vx = p.x - r.lx, vy = p.y - r.ly, vz = p.z - r.lz, d = std::sqrt(vx * vx + vy * vy + vz * vz);
                const kq_tobj3dpoint& n = flat.normals[k];
                const float dot = -(n.x * vx + n.y * vy + n.z * vz) / d;
                const float share = 255 * (1 - d / r.radius) * dot;
                if (d < r.radius && share >= 1 && o.pointface[o.face[f].firstpointface + c].color[1] == 0) ++shadowed;
            }
    }
    return shadowed;
}

// stdout to /dev/null while the engine prints its console lines.
struct Quiet {
    int saved;
    Quiet() : saved(dup(1))
    {
        fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet()
    {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void BM_OmniRaytraceVsEmbree(benchmark::State& state)
{
    const Room& r = room(static_cast<int>(state.range(0)));
    Flat flat(r.scene);
    int reached = 0, peershadowed = 0;
    {
        Quiet quiet;
        kq_bench_pair(
            state,
            [&] {
                kq_scn3d_clearlight(r.scene);
                kq_scn3d_addomniraytrace(r.scene, 255, 255, 255, r.lx, r.ly, r.lz, r.radius);
            },
            [&] {
                reached = peershadowed = 0;
                std::fill(flat.colours.begin(), flat.colours.end(), 0);
                flat.omni(255, r.lx, r.ly, r.lz, r.radius, &reached, &peershadowed);
            });
        state.counters["shadowed"] = engineshadowed(r);
    }
    state.counters["triangles"] = triangles(r.scene);
    state.counters["peer_shadowed"] = peershadowed;
    state.SetItemsProcessed(state.iterations() * reached);
}
BENCHMARK(BM_OmniRaytraceVsEmbree)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

// One raytraced radiosity pass from a room lit by one light, beside the peer's light run for every
// triangle with the same emission and reach.
void BM_RadiosityPassVsEmbree(benchmark::State& state)
{
    const Room& r = room(4);
    Flat flat(r.scene);
    constexpr float RADIUS = 2.0f, ATTENUATION = 0.125f;
    Quiet quiet;
    kq_bench_pair(
        state,
        [&] {
            kq_scn3d_clearlight(r.scene);
            kq_scn3d_addomniraytrace(r.scene, 255, 255, 255, r.lx, r.ly, r.lz, r.radius);
            kq_scn3d_addradiosity(r.scene, 1, RADIUS, ATTENUATION, 1);
        },
        [&] {
            int reached = 0, shadowed = 0;
            std::fill(flat.colours.begin(), flat.colours.end(), 0);
            flat.omni(255, r.lx, r.ly, r.lz, r.radius, &reached, &shadowed);
            for (size_t t = 0; t + 2 < flat.points.size(); t += 3) {
                int sum = 0;
                for (size_t k = t; k < t + 3; ++k) sum += flat.colours[3 * k];
                const int colour = static_cast<int>(sum * ATTENUATION / 3);
                if (colour == 0) continue;
                const kq_tobj3dpoint* q = &flat.points[t];
                float mx, my, mz;
                kq_eng3d_getcrossproduct(q[0].x, q[0].y, q[0].z, q[1].x, q[1].y, q[1].z, q[2].x, q[2].y, q[2].z, &mx,
                                         &my, &mz);
                flat.omni(colour, (q[0].x + q[1].x + q[2].x) / 3, (q[0].y + q[1].y + q[2].y) / 3,
                          (q[0].z + q[1].z + q[2].z) / 3, RADIUS * std::sqrt(std::sqrt(mx * mx + my * my + mz * mz)),
                          &reached, &shadowed);
            }
            benchmark::DoNotOptimize(reached);
        });
    state.counters["triangles"] = triangles(r.scene);
}
BENCHMARK(BM_RadiosityPassVsEmbree)->Unit(benchmark::kMillisecond);

}  // namespace
