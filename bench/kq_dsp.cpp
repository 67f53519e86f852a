// Throughput of the engine's fill and move against the C library's memset and memcpy, measured
// together in each run: the counter "x_library" is the engine's time over the library's (1.0 is
// parity; the target is at most 1.11, that is at least 0.9 of the library's speed from 16 bytes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/kq_dsp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times a batch of calls; the batches of the engine and the library alternate, each going first
// every other iteration, so that neither gains from warm caches or predictors left by the other.
template <class Function> double timebatch(Function function, const char* source, char* destination, int n, int repeats)
{
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        function(source, destination, n);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Engine, class Library> void compare(benchmark::State& state, Engine engine, Library library)
{
    const int n = static_cast<int>(state.range(0));
    const int repeats = n < 4096 ? 256 : 1;
    std::vector<char> source(static_cast<size_t>(n), 1), destination(static_cast<size_t>(n), 0);
    double enginetime = 0, librarytime = 0;
    bool enginefirst = true;
    for (auto _ : state) {
        if (enginefirst) enginetime += timebatch(engine, source.data(), destination.data(), n, repeats);
        librarytime += timebatch(library, source.data(), destination.data(), n, repeats);
        if (!enginefirst) enginetime += timebatch(engine, source.data(), destination.data(), n, repeats);
        enginefirst = !enginefirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * repeats * n * 2);
    state.counters["x_library"] = librarytime > 0 ? enginetime / librarytime : 0;
}

// The size is read back through the optimiser's blind spot, as a caller's run-time size would be.
int runtime(int n)
{
    benchmark::DoNotOptimize(n);
    return n;
}

void BM_move_vs_memcpy(benchmark::State& state)
{
    compare(
        state, [](const char* s, char* d, int n) { kq_dsp_move(s, d, runtime(n)); },
        [](const char* s, char* d, int n) { std::memcpy(d, s, static_cast<size_t>(runtime(n))); });
}

void BM_fill_vs_memset(benchmark::State& state)
{
    compare(
        state, [](const char*, char* d, int n) { kq_dsp_fill(d, 0x5A, runtime(n)); },
        [](const char*, char* d, int n) { std::memset(d, 0x5A, static_cast<size_t>(runtime(n))); });
}

}  // namespace

// Small records (16 to 100 bytes), then powers of 16 up to 16 MiB.
BENCHMARK(BM_move_vs_memcpy)->Arg(16)->Arg(32)->Arg(64)->Arg(100)->RangeMultiplier(16)->Range(256, 16 << 20);
BENCHMARK(BM_fill_vs_memset)->Arg(16)->Arg(32)->Arg(64)->Arg(100)->RangeMultiplier(16)->Range(256, 16 << 20);
