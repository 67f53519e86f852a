// The engine's memory move beside the C library's memcpy from 16 bytes to 64 KiB, with the source
// and destination at several offsets from a cache line: both aligned, each off by one, and both
// off by odd amounts that differ. "speed_vs_peer" is memcpy's time over the move's (the goal: at
// least 1.0 at every size and offset). Ranges are cycled over 16 places a page and a quarter
// apart, and the sizes read back through the optimiser's blind spot, as in bench/kq_dsp.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/kq_dsp.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int kOffsets[][2] = {{0, 0}, {1, 0}, {0, 1}, {7, 13}};

int runtime(int n)
{
    benchmark::DoNotOptimize(n);
    return n;
}

void BM_move_aligned(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int* offset = kOffsets[state.range(1)];
    const int repeats = n < 4096 ? 256 : 16;
    const size_t places = 16, stride = 4096 + 1024 + static_cast<size_t>(n);
    const size_t span = places * stride + 8192;
    std::vector<char> sourcestore(span, 1), destinationstore(span, 0);
    const auto pageof = [](std::vector<char>& store) {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(store.data()) + 4095) & ~uintptr_t{4095});
    };
    char* const source = pageof(sourcestore) + 2048 + offset[0];
    char* const destination = pageof(destinationstore) + offset[1];
    auto batch = [&](auto function) {
        return [function, source, destination, n, repeats, stride] {
            const char* const s = source;
            char* const d = destination;
            const int size = n, count = repeats;
            for (int i = 0; i < count; ++i) {
                const size_t at = (static_cast<size_t>(i) & (places - 1)) * stride;
                function(s + at, d + at, size);
                benchmark::ClobberMemory();
            }
        };
    };
    kq_bench_pair(
        state, batch([](const char* s, char* d, int size) { kq_dsp_move(s, d, runtime(size)); }),
        batch([](const char* s, char* d, int size) { std::memcpy(d, s, static_cast<size_t>(runtime(size))); }));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * repeats * n * 2);
}

} // namespace

BENCHMARK(BM_move_aligned)
    ->ArgNames({"bytes", "offsets"})
    ->ArgsProduct({{16, 24, 40, 64, 100, 256, 1000, 4096, 16384, 65536}, {0, 1, 2, 3}});
