// The face order of a 50k-face object beside std::stable_sort with the same key, in the same run:
// each iteration restores the unsorted faces and sorts them, the engine in its object, the peer in
// a vector. Inputs: 64 materials with random modes, 4 materials, and faces already in order.
#include "engine/scene/kq_obj3d.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/core/kq_array.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBFACE = 50000;

enum { RANDOM64, RANDOM4, SORTED };

// The fixed seed gives the same faces on every call with the same kind. firstpointface differs for
// each face, so two faces with equal material and render still differ in their bytes, and the
// final comparison in BM_SortFace notices when such a pair changes places.
std::vector<kq_tobj3dface> makefaces(int kind)
{
    std::mt19937 random(6400);
    std::vector<kq_tobj3dface> faces(NBFACE);
    for (int f = 0; f < NBFACE; ++f) {
        faces[f].nbpointface = 3;
        faces[f].nbchannel = 1;
        faces[f].firstpointface = 3 * f;
        faces[f].material[0] = static_cast<int32_t>(random() % (kind == RANDOM4 ? 4 : 64));
        faces[f].render[0] = static_cast<uint8_t>(random() % 26);
    }
    // The callback gets its arguments swapped: a non-zero answer for (b, a) counts as a before b.
    // std::stable_sort needs a strict order, so the callback must answer zero for equal keys.
    if (kind == SORTED)
        std::stable_sort(faces.begin(), faces.end(),
                         [](const kq_tobj3dface& a, const kq_tobj3dface& b) { return kq_obj3d_sortfacecb(&b, &a) != 0; });
    return faces;
}

void BM_SortFace(benchmark::State& state)
{
    // The benchmark library enters this function several times, and the static starts the heap
    // only on the first entry.
    static const bool started = kq_bench_startheap(256u << 20);
    (void)started;
    const std::vector<kq_tobj3dface> unsorted = makefaces(static_cast<int>(state.range(0)));
    kq_tobj3d object{};
    kq_array_insertarraydebug(&object.nbface, reinterpret_cast<void**>(&object.face), sizeof(kq_tobj3dface), 0, NBFACE,
                              unsorted.data(), "bench", __LINE__);
    std::vector<kq_tobj3dface> peer(unsorted);
    const size_t bytes = unsorted.size() * sizeof(kq_tobj3dface);
    kq_bench_pair(
        state,
        [&] {
            // Without this copy every iteration after the first would sort faces already in order.
            // The peer makes the same copy, so it weighs on both times.
            std::memcpy(object.face, unsorted.data(), bytes);
            kq_obj3d_sortface(&object);
            benchmark::DoNotOptimize(object.face);
        },
        [&] {
            std::memcpy(peer.data(), unsorted.data(), bytes);
            // Material decides first and render breaks ties: material 2 with render 9 goes before
            // material 3 with render 1.
            std::stable_sort(peer.begin(), peer.end(), [](const kq_tobj3dface& a, const kq_tobj3dface& b) {
                return a.material[0] != b.material[0] ? a.material[0] < b.material[0] : a.render[0] < b.render[0];
            });
            benchmark::DoNotOptimize(peer.data());
        });
    if (std::memcmp(object.face, peer.data(), bytes) != 0) state.SkipWithError("the two orders differ");
    state.SetItemsProcessed(state.iterations() * NBFACE);
    kq_array_freedebug(&object.nbface, reinterpret_cast<void**>(&object.face), "bench", __LINE__);
}
BENCHMARK(BM_SortFace)->Arg(RANDOM64)->Arg(RANDOM4)->Arg(SORTED)->Unit(benchmark::kMillisecond);

}  // namespace
