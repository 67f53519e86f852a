// Allocation trace of 10^6 operations (sizes 8 B to 4 KiB, frees in LIFO or random order) through
// the engine allocation interface in debug modes 0 and 1, against glibc malloc in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"

namespace {

constexpr int kOperations = 1000000;
constexpr size_t kMaxLive = 2000;
constexpr uint32_t kHeapSize = 16u << 20;

// One step of a trace: an allocation of size bytes (size > 0) or the free of live slot victim.
struct tstep {
    uint32_t size;
    uint32_t victim;
};

// Allocations and frees mixed at random; LIFO frees the newest block, random frees any live one.
std::vector<tstep> maketrace(bool lifo)
{
    std::mt19937 random(42);
    std::vector<tstep> trace;
    trace.reserve(kOperations);
    size_t live = 0;
    while (trace.size() < kOperations) {
        const bool allocate = live == 0 || (live < kMaxLive && random() % 2 == 0);
        if (allocate) {
            trace.push_back({8 + static_cast<uint32_t>(random() % (4096 - 8 + 1)), 0});
            ++live;
        } else {
            trace.push_back({0, static_cast<uint32_t>(lifo ? live - 1 : random() % live)});
            --live;
        }
    }
    return trace;
}

const std::vector<tstep>& trace(bool lifo)
{
    static const std::vector<tstep> lifotrace = maketrace(true);
    static const std::vector<tstep> randomtrace = maketrace(false);
    return lifo ? lifotrace : randomtrace;
}

// Runs a trace; frees the victim by moving the last live pointer into its slot.
template <typename Alloc, typename Free>
void runtrace(const std::vector<tstep>& steps, Alloc allocate, Free release)
{
    std::vector<void*> live;
    live.reserve(kMaxLive);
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
}

void BM_Malloc(benchmark::State& state)
{
    const auto& steps = trace(state.range(0) != 0);
    for (auto _ : state) runtrace(steps, [](uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_KqMem(benchmark::State& state)
{
    const auto& steps = trace(state.range(0) != 0);
    kq_lowdriver_install();
    kq_plugin_install();
    kq_sys_setdebugmode(static_cast<int>(state.range(1)));
    kq_lowmem_init(kHeapSize);
    for (auto _ : state)
        runtrace(steps, [](uint32_t size) { return kq_mem_allocdebug(size, "bench", __LINE__); },
                 [](void* p) { kq_mem_deallocdebug(p, "bench", __LINE__); });
    kq_lowmem_reset();
    kq_sys_setdebugmode(0);
    kq_plugin_uninstall();
    kq_lowdriver_uninstall();
    state.SetItemsProcessed(state.iterations() * kOperations);
}

}  // namespace

// Argument 0: 1 for LIFO order, 0 for random order. Argument 1: the debug mode.
BENCHMARK(BM_Malloc)->ArgNames({"lifo"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KqMem)->ArgNames({"lifo", "mode"})->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1})
    ->Unit(benchmark::kMillisecond);
