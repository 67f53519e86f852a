// Depth conversion of a 1024 x 768 picture, each pair of depths beside a plain reference loop doing
// the same per-pixel arithmetic from and to flat arrays in the same run. Counters: "engine_MBps" and
// "reference_MBps" (source bytes converted per second) and "ratio" = engine time / reference time.
// The engine's time includes taking the new pixel block from the engine heap and giving the old
// one back; the reference writes into a block allocated once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_benchpicture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPixels = kWidth * kHeight;

const bool kq_bench_heapready = kq_bench_startpictures(64 * 1024 * 1024);

kq_tbitmap* noisepicture(int bits) { return kq_bench_noisepicture(kWidth, kHeight, bits); }

void rgb565(uint8_t* d, int r, int g, int b)
{
    const int v = (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
    d[0] = static_cast<uint8_t>(v);
    d[1] = static_cast<uint8_t>(v >> 8);
}

// The reference conversions: one straightforward loop each.
void reference(int from, int to, const uint8_t* s, const uint8_t* palette, uint8_t* d)
{
    if (from == 32 && to == 16) {
        for (int i = 0; i < kPixels; ++i) rgb565(d + 2 * i, s[4 * i + 1], s[4 * i + 2], s[4 * i + 3]);
    } else if (from == 24 && to == 16) {
        for (int i = 0; i < kPixels; ++i) rgb565(d + 2 * i, s[3 * i], s[3 * i + 1], s[3 * i + 2]);
    } else if (from == 16 && to == 32) {
        for (int i = 0; i < kPixels; ++i) {
            const uint8_t lo = s[2 * i], hi = s[2 * i + 1];
            d[4 * i] = 255;
            d[4 * i + 1] = hi & 0xF8;
            d[4 * i + 2] = static_cast<uint8_t>((hi & 7) << 5 | (lo & 0xE0) >> 3);
            d[4 * i + 3] = static_cast<uint8_t>((lo & 0x1F) << 3);
        }
    } else if (from == 24 && to == 32) {
        for (int i = 0; i < kPixels; ++i) {
            d[4 * i] = 255;
            d[4 * i + 1] = s[3 * i];
            d[4 * i + 2] = s[3 * i + 1];
            d[4 * i + 3] = s[3 * i + 2];
        }
    } else if (from == 32 && to == 24) {
        for (int i = 0; i < kPixels; ++i) {
            d[3 * i] = s[4 * i + 1];
            d[3 * i + 1] = s[4 * i + 2];
            d[3 * i + 2] = s[4 * i + 3];
        }
    } else if (from == 8 && to == 32) {
        for (int i = 0; i < kPixels; ++i) {
            const uint8_t* entry = palette + s[i] * 4;
            for (int c = 0; c < 4; ++c) d[4 * i + c] = entry[c];
        }
    }
}

void BM_convert(benchmark::State& state)
{
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    kq_tbitmap* source = noisepicture(from);
    std::vector<uint8_t> out(static_cast<size_t>(kPixels) * 4);
    double enginetime = 0, referencetime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kq_tbitmap* picture = kq_bitmap_copy(source);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        kq_bitmap_convert(picture, to);
        benchmark::DoNotOptimize(picture->picture);
        const auto t1 = Clock::now();
        reference(from, to, source->picture, source->palette, out.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        referencetime += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        kq_bitmap_free(picture);
        state.ResumeTiming();
    }
    const double bytes = static_cast<double>(source->size) * static_cast<double>(state.iterations());
    state.counters["engine_MBps"] = enginetime > 0 ? bytes / enginetime / 1e6 : 0;
    state.counters["reference_MBps"] = referencetime > 0 ? bytes / referencetime / 1e6 : 0;
    state.counters["ratio"] = referencetime > 0 ? enginetime / referencetime : 0;
    kq_bitmap_free(source);
}

} // namespace

BENCHMARK(BM_convert)
    ->ArgNames({"from", "to"})
    ->Args({32, 16})
    ->Args({24, 16})
    ->Args({16, 32})
    ->Args({24, 32})
    ->Args({32, 24})
    ->Args({8, 32});
