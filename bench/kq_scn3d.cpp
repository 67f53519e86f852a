// Whole-scene tools beside a peer in the same run: the deep copy and the clean-up check of a
// 100k-face scene of 200 objects beside memcpy of the same point, face and corner arrays, and the
// object sort of 2,000 objects beside std::stable_sort of their keys, alone and followed by the
// records' moves. The goal: the object sort at most 2 times the peer's time, both ways (0.5 of
// its speed); the copy and the check have none.
#include "engine/scene/kq_scn3d.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBOBJECT = 200;
constexpr int NBFACE = 500;  // per object: 100k faces in all
constexpr int NBSORTED = 2000;

void startheap()
{
    static const bool started = kq_bench_startheap(512u << 20);
    (void)started;
}

// Objects of NBFACE triangles each, every triangle on its own three points, and one material.
kq_tscn3d* makescene(int nbobject, int nbface)
{
    std::mt19937 random(2000);
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("bench", 8, 8, 32), 1);
    for (int i = 0; i < nbobject; ++i) {
        kq_scn3d_insertobj3d(scene, "object", static_cast<float>(i), 0, 0);
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        for (int f = 0; f < nbface; ++f) {
            for (int k = 0; k < 3; ++k)
                kq_obj3d_insertpoint(object, static_cast<float>(random() % 1000), static_cast<float>(random() % 1000),
                                     static_cast<float>(k));
            kq_obj3d_insertface(object, 3 * f, 3 * f + 1, 3 * f + 2);
        }
    }
    kq_scn3d_check(scene);
    return scene;
}

// The bytes of every object's points, faces and corners, copied into buffers the peer owns.
struct ArrayCopy {
    std::vector<char> buffer;

    explicit ArrayCopy(kq_tscn3d* scene)
    {
        size_t bytes = 0;
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            bytes += o.nbpoint * sizeof(kq_tobj3dpoint) + o.nbface * sizeof(kq_tobj3dface) +
                     o.nbpointface * sizeof(kq_tobj3dpointface);
        }
        buffer.resize(bytes);
    }

    void copy(const kq_tscn3d* scene)
    {
        char* at = buffer.data();
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            at = put(at, o.pointsrc, o.nbpoint * sizeof(kq_tobj3dpoint));
            at = put(at, o.face, o.nbface * sizeof(kq_tobj3dface));
            at = put(at, o.pointface, o.nbpointface * sizeof(kq_tobj3dpointface));
        }
        benchmark::DoNotOptimize(buffer.data());
    }

    static char* put(char* at, const void* source, size_t bytes)
    {
        std::memcpy(at, source, bytes);
        return at + bytes;
    }
};

void BM_Copy(benchmark::State& state)
{
    startheap();
    kq_tscn3d* scene = makescene(NBOBJECT, NBFACE);
    ArrayCopy peer(scene);
    kq_bench_pair(
        state,
        [&] {
            kq_tscn3d* copy = kq_scn3d_copy(scene);
            benchmark::DoNotOptimize(copy);
            kq_scn3d_free(copy);
        },
        [&] { peer.copy(scene); });
    state.SetItemsProcessed(state.iterations() * NBOBJECT * NBFACE);
    kq_scn3d_free(scene);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state)
{
    startheap();
    kq_tscn3d* scene = makescene(NBOBJECT, NBFACE);
    ArrayCopy peer(scene);
    kq_bench_pair(
        state, [&] { kq_scn3d_check(scene); }, [&] { peer.copy(scene); });
    state.SetItemsProcessed(state.iterations() * NBOBJECT * NBFACE);
    kq_scn3d_free(scene);
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

// The sort benchmarks' keys: 64 materials over the objects, the same every run; the peer sorts
// key and index pairs.
struct SortEntry {
    int32_t key, index;
};

std::vector<int32_t> sortkeys()
{
    std::mt19937 random(7);
    std::vector<int32_t> keys(NBSORTED);
    for (int32_t& key : keys) key = static_cast<int32_t>(random() % 64);
    return keys;
}

void BM_SortObj3d(benchmark::State& state)
{
    startheap();
    kq_tscn3d* scene = makescene(NBSORTED, 1);
    const std::vector<int32_t> keys = sortkeys();
    std::vector<SortEntry> peer(NBSORTED);
    kq_bench_pair(
        state,
        [&] {
            for (int i = 0; i < NBSORTED; ++i) scene->obj3d[i].face[0].material[0] = keys[i];
            kq_scn3d_sortobj3d(scene);
            benchmark::DoNotOptimize(scene->obj3d);
        },
        [&] {
            for (int i = 0; i < NBSORTED; ++i) peer[i] = {keys[i], i};
            std::stable_sort(peer.begin(), peer.end(), [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
            benchmark::DoNotOptimize(peer.data());
        });
    state.SetItemsProcessed(state.iterations() * NBSORTED);
    kq_scn3d_free(scene);
}
BENCHMARK(BM_SortObj3d)->Unit(benchmark::kMillisecond);

// The same sort beside a peer that moves the records too: std::stable_sort of the keys, then every
// object record copied once into its place, as any sort of an array of these records must.
void BM_SortObj3dRecords(benchmark::State& state)
{
    startheap();
    kq_tscn3d* scene = makescene(NBSORTED, 1);
    const std::vector<int32_t> keys = sortkeys();
    std::vector<SortEntry> peer(NBSORTED);
    std::vector<kq_tobj3d> records(NBSORTED), sorted(NBSORTED);
    std::memcpy(static_cast<void*>(records.data()), scene->obj3d, NBSORTED * sizeof(kq_tobj3d));
    kq_bench_pair(
        state,
        [&] {
            for (int i = 0; i < NBSORTED; ++i) scene->obj3d[i].face[0].material[0] = keys[i];
            kq_scn3d_sortobj3d(scene);
            benchmark::DoNotOptimize(scene->obj3d);
        },
        [&] {
            for (int i = 0; i < NBSORTED; ++i) peer[i] = {keys[i], i};
            std::stable_sort(peer.begin(), peer.end(), [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
            for (int i = 0; i < NBSORTED; ++i)
                std::memcpy(static_cast<void*>(&sorted[i]), &records[peer[i].index], sizeof(kq_tobj3d));
            records.swap(sorted);
            benchmark::DoNotOptimize(records.data());
        });
    state.SetItemsProcessed(state.iterations() * NBSORTED);
    kq_scn3d_free(scene);
}
BENCHMARK(BM_SortObj3dRecords)->Unit(benchmark::kMillisecond);

}  // namespace
