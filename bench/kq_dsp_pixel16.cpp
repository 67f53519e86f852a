// Doubling and zooming a 512x384 RGB565 frame to 1024x768, each beside a memcpy of the same
// output size measured in the same run: "ratio" is engine time / memcpy time (1.0 would mean the
// scaler runs at memory-copy bandwidth).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/kq_dsp_pixel16.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 512, kHeight = 384;
constexpr int kOutWidth = 1024, kOutHeight = 768;
// 1024 x 768 pixels of two bytes each make 1,572,864 bytes, the amount that one scaling writes and
// one memcpy copies.
constexpr size_t kOutBytes = size_t{kOutWidth} * kOutHeight * sizeof(uint16_t);

// Both sides run back to back in every iteration and write the same destination, so a change in
// clock speed or machine load falls on both. The three clock readings split the iteration, and the
// two sums are kept apart from the library's own timing, which covers both halves.
template <class Scale> void comparetomemcpy(benchmark::State& state, Scale scale)
{
    std::vector<uint16_t> source(size_t{kWidth} * kHeight);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    std::vector<uint16_t> destination(size_t{kOutWidth} * kOutHeight);
    std::vector<uint16_t> copysource(destination.size(), 0x1234);
    double enginetime = 0, librarytime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        scale(source.data(), destination.data());
        // Makes the compiler treat the pixels as read here, so the stores cannot be dropped as
        // unused or moved past the clock reading that follows.
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(destination.data(), copysource.data(), kOutBytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        librarytime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutBytes));
    // A ratio of sums over the whole run, not a mean of ratios: 3 ms of scaling against 2 ms of
    // copying gives 1.5. Lower is better, and a zero copy time reports 0 instead of dividing by
    // it.
    state.counters["ratio"] = librarytime > 0 ? enginetime / librarytime : 0;
}

void BM_boxdouble16_vs_memcpy(benchmark::State& state)
{
    comparetomemcpy(state, [](const uint16_t* s, uint16_t* d) { kq_dsp_boxdouble16(s, d, kWidth, kHeight); });
}

void BM_boxdoubleinvert16_vs_memcpy(benchmark::State& state)
{
    comparetomemcpy(state, [](const uint16_t* s, uint16_t* d) { kq_dsp_boxdoubleinvert16(s, d, kWidth, kHeight); });
}

void BM_boxzoom16_vs_memcpy(benchmark::State& state)
{
    // The zoom takes both sizes as arguments; here they are exactly 2:1, so its ratio can be read
    // against the fixed doubling above.
    comparetomemcpy(state, [](const uint16_t* s, uint16_t* d) {
        kq_dsp_boxzoom16(s, kWidth, kHeight, d, kOutWidth, kOutHeight);
    });
}

}  // namespace

BENCHMARK(BM_boxdouble16_vs_memcpy);
BENCHMARK(BM_boxdoubleinvert16_vs_memcpy);
BENCHMARK(BM_boxzoom16_vs_memcpy);
