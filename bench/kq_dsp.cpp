// Throughput of the engine's fill and move against the C library's memset and memcpy in the same
// iterations: the counter "speed_vs_peer" is the library's time over the engine's. The goal: at
// least 1.0 at every size.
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
    // Small ranges are placed in turn at 16 places spread over a page, each on a cache line, the
    // source half a page apart from the destination. From a single place chosen by the allocator and
    // the stack's random start, one binary gave either side up to four times its time from one run
    // to the next: a load waits on earlier stores whose address agrees with its own in the low
    // twelve bits, whether it reads the stack, the hook table or the other buffer.
    const size_t places = n < 4096 ? 16 : 1, stride = 4096 + 256;
    const size_t span = places * stride + static_cast<size_t>(n) + 4096;
    std::vector<char> sourcestore(span, 1), destinationstore(span, 0);
    const auto pageof = [](std::vector<char>& store) {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(store.data()) + 4095) & ~uintptr_t{4095});
    };
    char* const source = pageof(sourcestore) + 2048;
    char* const destination = pageof(destinationstore);
    // A batch of calls, so that small sizes are timed over more than the clock's grain. Its
    // arguments are copied into locals, which stay in registers: the closure's own copies would be
    // read back from memory after every clobber, and those reads, waiting on the call's stores,
    // made the timing loop itself part of what was measured.
    auto batch = [&](auto function) {
        return [function, source, destination, n, repeats, places] {
            const char* const s = source;
            char* const d = destination;
            const int size = n, count = repeats;
            const size_t mask = places - 1;
            for (int i = 0; i < count; ++i) {
                const size_t at = (static_cast<size_t>(i) & mask) * stride;
                function(s + at, d + at, size);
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
