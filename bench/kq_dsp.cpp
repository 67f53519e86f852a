// Throughput of the engine's fill and move against the C library's memset and memcpy in the same
// iterations: the counter "speed_vs_peer" is the library's time over the engine's (the target is
// at least 0.9 from 16 bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/kq_dsp.h"
#include "tests/support/kq_benchpair.h"

namespace {

template <class Engine, class Library> void compare(benchmark::State& state, Engine engine, Library library)
{
    const int n = static_cast<int>(state.range(0));
    const int repeats = n < 4096 ? 256 : 1;
    // Both buffers start on a cache line, the same in every process: where the allocator happened to
    // place them changed the library's time by a factor of up to four between runs of one binary.
    std::vector<char> sourcestore(static_cast<size_t>(n) + 64, 1), destinationstore(static_cast<size_t>(n) + 64, 0);
    const auto lineof = [](std::vector<char>& store) {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(store.data()) + 63) & ~uintptr_t{63});
    };
    char* const source = lineof(sourcestore);
    char* const destination = lineof(destinationstore);
    // A batch of calls, so that small sizes are timed over more than the clock's grain.
    auto batch = [&](auto function) {
        return [&, function] {
            for (int i = 0; i < repeats; ++i) {
                function(source, destination, n);
                benchmark::ClobberMemory();
            }
        };
    };
    kq_bench_pair(state, batch(engine), batch(library));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * repeats * n * 2);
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
