// Allocation traces of 10^6 operations through the engine allocation interface in debug modes 0
// and 1, each iteration also running the same trace through glibc malloc: the counter
// "x_malloc" is the engine's time over malloc's (1.0 is parity), "engine_ns" and "malloc_ns" each
// side's time per operation. Traces: sizes uniform in 8 B to 4 KiB freed newest first (LIFO) or
// in random order, and sizes log-uniform in 8 B to 16 KiB (many small blocks, some large ones)
// freed in random order. Wider mixes: 256 to 20,000 blocks live, sizes uniform or log-uniform up
// to 4 KiB or 64 KiB, freed in random order. And the start of a large heap beside malloc's.
// The goals, in mode 0: "x_malloc" at most 1.5 / 2 / 2 on the LIFO / random-order / log-uniform
// traces and at most 1.5 on every wider mix; mode 1 and the heap's start have none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOperations = 1000000;
constexpr size_t kMaxLive = 2000;
constexpr uint32_t kHeapSize = 16u << 20;

// One step of a trace: an allocation of size bytes (size > 0) or the free of live slot victim.
struct tstep {
    uint32_t size;
    uint32_t victim;
};

enum ttrace { KQ_TRACE_LIFO, KQ_TRACE_RANDOM, KQ_TRACE_LOGUNIFORM };

// What a trace draws: sizes uniform or log-uniform in 8 B to maxsize, at most maxlive blocks live,
// frees of the newest block (LIFO) or of any live one.
struct tmix {
    bool loguniform;
    uint32_t maxsize;
    size_t maxlive;
    bool lifo;
};

tmix mixof(ttrace kind) { return {kind == KQ_TRACE_LOGUNIFORM, kind == KQ_TRACE_LOGUNIFORM ? 16384u : 4096u, kMaxLive, kind == KQ_TRACE_LIFO}; }

uint32_t drawsize(const tmix& mix, std::mt19937& random)
{
    if (!mix.loguniform) return 8 + static_cast<uint32_t>(random() % (mix.maxsize - 8 + 1));
    std::uniform_real_distribution<double> exponent(std::log(8.0), std::log(double(mix.maxsize)));
    return static_cast<uint32_t>(std::exp(exponent(random)));
}

// Allocations and frees mixed at random.
std::vector<tstep> maketrace(const tmix& mix)
{
    std::mt19937 random(42);
    std::vector<tstep> trace;
    trace.reserve(kOperations);
    size_t live = 0;
    while (trace.size() < kOperations) {
        const bool allocate = live == 0 || (live < mix.maxlive && random() % 2 == 0);
        if (allocate) {
            trace.push_back({drawsize(mix, random), 0});
            ++live;
        } else {
            trace.push_back({0, static_cast<uint32_t>(mix.lifo ? live - 1 : random() % live)});
            --live;
        }
    }
    return trace;
}

const std::vector<tstep>& trace(ttrace kind)
{
    static const std::vector<tstep> traces[] = {maketrace(mixof(KQ_TRACE_LIFO)), maketrace(mixof(KQ_TRACE_RANDOM)),
                                                maketrace(mixof(KQ_TRACE_LOGUNIFORM))};
    return traces[kind];
}

// The most bytes the trace holds live at once.
uint64_t peakbytes(const std::vector<tstep>& steps)
{
    std::vector<uint32_t> live;
    uint64_t bytes = 0, peak = 0;
    for (const tstep& step : steps) {
        if (step.size) {
            live.push_back(step.size);
            bytes += step.size;
            peak = std::max(peak, bytes);
        } else {
            bytes -= live[step.victim];
            live[step.victim] = live.back();
            live.pop_back();
        }
    }
    return peak;
}

// Runs a trace; frees the victim by moving the last live pointer into its slot.
template <typename Alloc, typename Free>
double runtrace(const std::vector<tstep>& steps, Alloc allocate, Free release)
{
    std::vector<void*> live;
    live.reserve(kMaxLive);
    const auto start = Clock::now();
    for (const tstep& step : steps) {
        if (step.size) {
            void* p = allocate(step.size);
            static_cast<char*>(p)[0] = 1;
            live.push_back(p);
        } else {
            release(live[step.victim]);
            live[step.victim] = live.back();
            live.pop_back();
        }
    }
    for (void* p : live) release(p);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides' times over the trace into the state's counters.
void reporttimes(benchmark::State& state, double enginetime, double malloctime)
{
    state.SetItemsProcessed(state.iterations() * kOperations);
    state.counters["x_malloc"] = malloctime > 0 ? enginetime / malloctime : 0;
    // Each side's own time per operation, to tell a change of the engine from one of the peer.
    const double operations = static_cast<double>(state.iterations()) * kOperations;
    state.counters["engine_ns"] = enginetime * 1e9 / operations;
    state.counters["malloc_ns"] = malloctime * 1e9 / operations;
}

// Runs the trace through the engine in the debug mode and through malloc, each iteration. A heap
// larger than the console's memory comes from the host's allocator.
void runboth(benchmark::State& state, const std::vector<tstep>& steps, int mode, uint32_t heapsize, bool hostheap)
{
    kq_lowdriver_install();
    kq_plugin_install();
    if (hostheap) {
        ptr_tplugin->rawalloc = [](int bytes) { return std::malloc(static_cast<size_t>(bytes)); };
        ptr_tplugin->rawdealloc = [](void* block) { std::free(block); };
        ptr_tplugin->rawrealloc = [](void* block, int bytes) { return std::realloc(block, static_cast<size_t>(bytes)); };
    }
    kq_sys_setdebugmode(mode);
    kq_lowmem_init(heapsize);
    double enginetime = 0, malloctime = 0;
    for (auto _ : state) {
        enginetime += runtrace(steps, [](uint32_t size) { return kq_mem_allocdebug(size, "bench", __LINE__); },
                               [](void* p) { kq_mem_deallocdebug(p, "bench", __LINE__); });
        malloctime += runtrace(steps, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
    }
    kq_lowmem_reset();
    kq_sys_setdebugmode(0);
    kq_plugin_uninstall();
    kq_lowdriver_uninstall();
    reporttimes(state, enginetime, malloctime);
}

void BM_trace_vs_malloc(benchmark::State& state)
{
    runboth(state, trace(static_cast<ttrace>(state.range(0))), static_cast<int>(state.range(1)), kHeapSize, false);
}

// Wider mixes in debug mode 0, freed in random order: sizes log-uniform (1) or uniform (0) in 8 B
// to the largest size, up to the live count. The heap holds the trace's peak with room to spare.
void BM_mix_vs_malloc(benchmark::State& state)
{
    const tmix mix{state.range(0) != 0, static_cast<uint32_t>(state.range(1)), static_cast<size_t>(state.range(2)),
                   false};
    const std::vector<tstep> steps = maketrace(mix);
    const uint64_t heap = peakbytes(steps) * 3 / 2 + (16u << 20);
    runboth(state, steps, 0, static_cast<uint32_t>(std::min<uint64_t>(heap, 1u << 30)), true);
}

// A heap's start: a 256 MiB heap from the host's allocator taken, one 4 KiB block allocated and
// written, the heap given back, beside malloc, a write and free of the same sizes. The heap's fill
// pattern is written as blocks reach it, so the start no longer grows with the heap's size.
void BM_start_vs_malloc(benchmark::State& state)
{
    constexpr uint32_t kStartHeap = 256u << 20;
    constexpr uint32_t kBlock = 4096;
    kq_lowdriver_install();
    kq_plugin_install();
    ptr_tplugin->rawalloc = [](int bytes) { return std::malloc(static_cast<size_t>(bytes)); };
    ptr_tplugin->rawdealloc = [](void* block) { std::free(block); };
    double enginetime = 0, malloctime = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        kq_lowmem_init(kStartHeap);
        void* block = kq_mem_allocdebug(kBlock, "bench", __LINE__);
        std::memset(block, 1, kBlock);
        kq_mem_deallocdebug(block, "bench", __LINE__);
        kq_lowmem_reset();
        enginetime += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        void* heap = std::malloc(kStartHeap);
        void* peer = std::malloc(kBlock);
        std::memset(peer, 1, kBlock);
        benchmark::DoNotOptimize(peer);
        std::free(peer);
        std::free(heap);
        malloctime += std::chrono::duration<double>(Clock::now() - start).count();
    }
    kq_plugin_uninstall();
    kq_lowdriver_uninstall();
    state.counters["x_malloc"] = malloctime > 0 ? enginetime / malloctime : 0;
    state.counters["engine_us"] = enginetime * 1e6 / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_start_vs_malloc)->Unit(benchmark::kMicrosecond);
// Argument 0: the trace (0 LIFO, 1 random, 2 log-uniform). Argument 1: the debug mode.
BENCHMARK(BM_trace_vs_malloc)
    ->ArgNames({"trace", "mode"})
    ->ArgsProduct({{KQ_TRACE_LIFO, KQ_TRACE_RANDOM, KQ_TRACE_LOGUNIFORM}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
// Uniform sizes up to 64 KiB with 20,000 live would hold 650 MB at once on each side: that mix
// stops at 2,000 live.
BENCHMARK(BM_mix_vs_malloc)
    ->ArgNames({"log", "maxsize", "live"})
    ->Apply([](benchmark::internal::Benchmark* mixes) {
        for (int64_t log : {1, 0})
            for (int64_t maxsize : {4096, 65536})
                for (int64_t live : {256, 2000, 20000})
                    if (log || maxsize < 65536 || live < 20000) mixes->Args({log, maxsize, live});
    })
    ->Unit(benchmark::kMillisecond);
