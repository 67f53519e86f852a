// Block blits of a 256 x 256 32-bit picture with varied alpha into a picture of 32 or 16 bits, in
// the game's common draw modes, each beside a plain loop copying the same source pixels into a
// buffer of their size in the same run. Counters: "engine_Mpps" and "copy_Mpps" (pixels per
// second) and "ratio" = engine time / copy time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "tests/support/kq_benchpicture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 256;
constexpr int kPixels = kSide * kSide;
// Rounds per timed batch, so that one batch is well above the clock's resolution.
constexpr int kRounds = 16;

const bool kq_bench_heapready = kq_bench_startpictures(16 * 1024 * 1024);

// The peer: every source pixel copied on its own into a flat buffer.
void copypixels(const uint8_t* source, uint8_t* target)
{
    for (int i = 0; i < kPixels; ++i) std::memcpy(target + 4 * i, source + 4 * i, 4);
}

void BM_blit(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    kq_tbitmap* source = kq_bench_noisepicture(kSide, kSide, 32);
    kq_tbitmap* destination = kq_bench_noisepicture(kSide, kSide, bits);
    std::vector<uint8_t> copy(static_cast<size_t>(kPixels) * 4);
    double enginetime = 0, copytime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            kq_bitmap_drawbitmap(destination, 0, 0, source, mode, 200, 180, 160, 140);
        benchmark::DoNotOptimize(destination->picture);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            copypixels(source->picture, copy.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        copytime += std::chrono::duration<double>(t2 - t1).count();
    }
    const double pixels = double{kPixels} * kRounds * static_cast<double>(state.iterations());
    state.counters["engine_Mpps"] = enginetime > 0 ? pixels / enginetime / 1e6 : 0;
    state.counters["copy_Mpps"] = copytime > 0 ? pixels / copytime / 1e6 : 0;
    state.counters["ratio"] = copytime > 0 ? enginetime / copytime : 0;
    kq_bitmap_free(destination);
    kq_bitmap_free(source);
}

} // namespace

BENCHMARK(BM_blit)
    ->ArgNames({"mode", "bits"})
    ->Args({KQ_DRAW_FLAT, 32})
    ->Args({KQ_DRAW_GOUR, 32})
    ->Args({KQ_DRAW_FLATADD, 32})
    ->Args({KQ_DRAW_FLATALPHA, 32})
    ->Args({KQ_DRAW_GOURALPHA, 32})
    ->Args({KQ_DRAW_FLAT, 16})
    ->Args({KQ_DRAW_GOUR, 16})
    ->Args({KQ_DRAW_FLATADD, 16})
    ->Args({KQ_DRAW_FLATALPHA, 16})
    ->Args({KQ_DRAW_GOURALPHA, 16});
