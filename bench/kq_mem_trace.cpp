// Allocation traces of 10^6 operations through the engine allocation interface in debug modes 0
// and 1, each iteration also running the same trace through glibc malloc: the counter
// "x_malloc" is the engine's time over malloc's (1.0 is parity), "engine_ns" and "malloc_ns" each
// side's time per operation. Traces: sizes uniform in 8 B to 4 KiB freed newest first (LIFO) or
// in random order, and sizes log-uniform in 8 B to 16 KiB (many small blocks, some large ones)
// freed in random order.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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

uint32_t drawsize(ttrace kind, std::mt19937& random)
{
    if (kind != KQ_TRACE_LOGUNIFORM) return 8 + static_cast<uint32_t>(random() % (4096 - 8 + 1));
    std::uniform_real_distribution<double> exponent(std::log(8.0), std::log(16384.0));
    return static_cast<uint32_t>(std::exp(exponent(random)));
}

// Allocations and frees mixed at random; LIFO frees the newest block, the others any live one.
std::vector<tstep> maketrace(ttrace kind)
{
    std::mt19937 random(42);
    std::vector<tstep> trace;
    trace.reserve(kOperations);
    size_t live = 0;
    while (trace.size() < kOperations) {
        const bool allocate = live == 0 || (live < kMaxLive && random() % 2 == 0);
        if (allocate) {
            trace.push_back({drawsize(kind, random), 0});
            ++live;
        } else {
            trace.push_back({0, static_cast<uint32_t>(kind == KQ_TRACE_LIFO ? live - 1 : random() % live)});
            --live;
        }
    }
    return trace;
}

const std::vector<tstep>& trace(ttrace kind)
{
    static const std::vector<tstep> traces[] = {maketrace(KQ_TRACE_LIFO), maketrace(KQ_TRACE_RANDOM),
                                                maketrace(KQ_TRACE_LOGUNIFORM)};
    return traces[kind];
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

void BM_trace_vs_malloc(benchmark::State& state)
{
    const auto& steps = trace(static_cast<ttrace>(state.range(0)));
    kq_lowdriver_install();
    kq_plugin_install();
    kq_sys_setdebugmode(static_cast<int>(state.range(1)));
    kq_lowmem_init(kHeapSize);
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
    state.SetItemsProcessed(state.iterations() * kOperations);
    state.counters["x_malloc"] = malloctime > 0 ? enginetime / malloctime : 0;
    // Each side's own time per operation, to tell a change of the engine from one of the peer.
    const double operations = static_cast<double>(state.iterations()) * kOperations;
    state.counters["engine_ns"] = enginetime * 1e9 / operations;
    state.counters["malloc_ns"] = malloctime * 1e9 / operations;
}

}  // namespace

// Argument 0: the trace (0 LIFO, 1 random, 2 log-uniform). Argument 1: the debug mode.
BENCHMARK(BM_trace_vs_malloc)
    ->ArgNames({"trace", "mode"})
    ->ArgsProduct({{KQ_TRACE_LIFO, KQ_TRACE_RANDOM, KQ_TRACE_LOGUNIFORM}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
