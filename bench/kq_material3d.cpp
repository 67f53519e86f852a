// Texture generation from a 1280 x 1280 32-bit picture: types 3 (RGB565), 4 (ARGB4444) and 10
// (RGB565 byte-swapped) at sides 512 and 1024, beside pixman scaling the same pixels by nearest
// neighbour and converting them to r5g6b5 or a4r4g4b4 in the same run. Counters: "engine_ms" and
// "pixman_ms" per texture and "ratio" = engine time / pixman time. The engine's time includes its
// copy of the source and the heap blocks it takes and gives back.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <vector>

#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_benchpicture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSource = 1280;

const bool kq_bench_heapready = kq_bench_startpictures(256 * 1024 * 1024);

// The destination format of the peer: the engine's 16-bit types are RGB565 or ARGB4444 pixels.
pixman_format_code_t peerformat(int type)
{
    return type == KQ_MATERIAL3D_TEXTUREARGB4444 ? PIXMAN_a4r4g4b4 : PIXMAN_r5g6b5;
}

void BM_generatetexture(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    kq_tbitmap* source = kq_bench_noisepicture(kSource, kSource, 32);
    // The engine's 32-bit pixels are the bytes A, R, G, B: pixman's b8g8r8a8 on a little-endian host.
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_b8g8r8a8, kSource, kSource,
                                                    reinterpret_cast<uint32_t*>(source->picture), kSource * 4);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(kSource) / side, pixman_int_to_fixed(kSource) / side);
    pixman_image_set_transform(from, &scale);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    std::vector<uint32_t> out(static_cast<size_t>(side) * side / 2);
    pixman_image_t* to = pixman_image_create_bits(peerformat(type), side, side, out.data(), side * 2);

    double enginetime = 0, peertime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, source, type, side);
        benchmark::DoNotOptimize(texture->picture);
        const auto t1 = Clock::now();
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        peertime += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        kq_bitmap_free(texture);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = enginetime / n * 1e3;
    state.counters["pixman_ms"] = peertime / n * 1e3;
    state.counters["ratio"] = peertime > 0 ? enginetime / peertime : 0;
    pixman_image_unref(to);
    pixman_image_unref(from);
    kq_bitmap_free(source);
}

} // namespace

BENCHMARK(BM_generatetexture)
    ->ArgNames({"type", "side"})
    ->Args({3, 512})
    ->Args({3, 1024})
    ->Args({4, 512})
    ->Args({4, 1024})
    ->Args({10, 512})
    ->Args({10, 1024})
    ->Unit(benchmark::kMillisecond);
