// Throughput of the engine's fill and move against the C library's memset and memcpy, measured
// together in each run so that the ratio (engine time / library time, 1.0 is parity) holds
// whatever the machine's speed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/kq_dsp.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Engine, class Library> void compare(benchmark::State& state, Engine engine, Library library)
{
    const int n = static_cast<int>(state.range(0));
    const int repeats = n < 4096 ? 256 : 1;
    std::vector<char> source(static_cast<size_t>(n), 1), destination(static_cast<size_t>(n), 0);
    double enginetime = 0, librarytime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < repeats; ++i) {
            engine(source.data(), destination.data(), n);
            benchmark::ClobberMemory();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < repeats; ++i) {
            library(source.data(), destination.data(), n);
            benchmark::ClobberMemory();
        }
        auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        librarytime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * repeats * n * 2);
    state.counters["ratio"] = librarytime > 0 ? enginetime / librarytime : 0;
}

void BM_move_vs_memcpy(benchmark::State& state)
{
    compare(
        state, [](const char* s, char* d, int n) { kq_dsp_move(s, d, n); },
        [](const char* s, char* d, int n) { std::memcpy(d, s, static_cast<size_t>(n)); });
}

void BM_fill_vs_memset(benchmark::State& state)
{
    compare(
        state, [](const char*, char* d, int n) { kq_dsp_fill(d, 0x5A, n); },
        [](const char*, char* d, int n) { std::memset(d, 0x5A, static_cast<size_t>(n)); });
}

}  // namespace

BENCHMARK(BM_move_vs_memcpy)->RangeMultiplier(16)->Range(16, 16 << 20);
BENCHMARK(BM_fill_vs_memset)->RangeMultiplier(16)->Range(16, 16 << 20);
