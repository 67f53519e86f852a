// Loading a scene of one 100,000-face object (method 0, stored, and method 2) beside unpacking the
// same three arrays alone: what the reader adds to the unpacking is its conversion and checks.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_benchheap.h"

namespace {

constexpr int GRID = 224;  // 223 x 223 quads, two faces each: 99,458 faces

struct Fixture {
    std::string file[3];                     // saved with methods 0 and 2 (index = method)
    std::vector<std::string> packed[3];      // the vertex, face and corner arrays of each file
    std::vector<int> unpackedsize;

    Fixture()
    {
        kq_bench_startheap(1u << 30);
        kq_file_setcachesize(8192);
        kq_bitmap_install();
        kq_tfield* options = kq_field_new(); // the pack option the writer reads, set per file below
        kq_field_insertkey(options, "kestrune_pack", "0", "");
        kq_sys_setfield(options);
        kq_tscn3d* scene = kq_scn3d_new();
        auto* object = static_cast<kq_tobj3d*>(kq_array_insertblockdebug(
            &scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d), sizeof(kq_tobj3d), 0, 1, __FILE__, __LINE__));
        object->parent = -1;
        for (int y = 0; y < GRID; ++y)
            for (int x = 0; x < GRID; ++x) kq_obj3d_insertpoint(object, float(x), float((x * y) % 7), float(y));
        for (int y = 0; y + 1 < GRID; ++y)
            for (int x = 0; x + 1 < GRID; ++x) {
                const int p = y * GRID + x;
                kq_obj3d_insertface(object, p, p + 1, p + GRID);
                kq_obj3d_insertface(object, p + 1, p + GRID + 1, p + GRID);
            }
        kq_scn3d_unlinkobj3d(scene, 0);
        for (int method : {0, 2}) {
            kq_sys_setpack(method);
            kq_filememory_directcreate("bench.scn");
            kq_scn3d_save(scene, "bench.scn");
            void* data = nullptr;
            int size = 0;
            kq_filememory_getbuffer("bench.scn", &data, &size);
            file[method].assign(static_cast<char*>(data), static_cast<size_t>(size));
            kq_filememory_uninstall("bench.scn");
        }
        const kq_tobj3d& saved = scene->obj3d[0];
        unpackedsize = {saved.nbpoint * 12, saved.nbface * 52, saved.nbpointface * 44};
        // The packed bytes of each array as the file holds them: after the tag, size and count.
        for (int method : {0, 2})
            for (const char* tag : {"VERT", "FACE", "PFCS"}) {
                const size_t at = file[method].find(tag);
                const uint32_t size = kq_le_get32(file[method].data() + at + 4);
                packed[method].push_back(file[method].substr(at + 12, size - 12));
            }
        kq_scn3d_free(scene);
    }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_SceneLoad(benchmark::State& state)
{
    const std::string& bytes = fixture().file[state.range(0)];
    for (auto _ : state) {
        kq_filememory_directinstall("in.scn", bytes.data(), static_cast<int>(bytes.size()));
        kq_tscn3d* scene = kq_scn3d_load("in.scn");
        kq_filememory_uninstall("in.scn");
        benchmark::DoNotOptimize(scene);
        kq_scn3d_free(scene);
    }
}
BENCHMARK(BM_SceneLoad)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_UnpackArraysAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    const int method = static_cast<int>(state.range(0));
    std::vector<char> out(static_cast<size_t>(*std::max_element(f.unpackedsize.begin(), f.unpackedsize.end())));
    for (auto _ : state)
        for (size_t a = 0; a < f.packed[method].size(); ++a) {
            void* source = f.packed[method][a].data();
            void* destination = out.data();
            benchmark::DoNotOptimize(kq_crunch_unpack(&source, static_cast<int>(f.packed[method][a].size()),
                                                      &destination, f.unpackedsize[a], method));
        }
}
BENCHMARK(BM_UnpackArraysAlone)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
