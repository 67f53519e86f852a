// The engine and its peer timed in the same iterations of a benchmark, so that their ratio holds
// whatever the machine's speed and load: each iteration runs both, each going first every other
// time, so that neither gains from the caches or predictors the other leaves warm.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Never inlined, so that the engine's loop and its peer's are compiled alike, each in a function of
// its own, rather than one of them folded into the caller with its captures at hand.
template <class Work> __attribute__((noinline)) double kq_bench_timed(Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the loop of state; the result is the peer's time over the engine's (above 1.0 the engine is
// faster), also set as the counter "speed_vs_peer".
template <class Engine, class Peer> double kq_bench_pair(benchmark::State& state, Engine engine, Peer peer)
{
    double enginetime = 0, peertime = 0;
    bool enginefirst = true;
    for (auto _ : state) {
        if (enginefirst) enginetime += kq_bench_timed(engine);
        peertime += kq_bench_timed(peer);
        if (!enginefirst) enginetime += kq_bench_timed(engine);
        enginefirst = !enginefirst;
    }
    const double speed = enginetime > 0 ? peertime / enginetime : 0;
    state.counters["speed_vs_peer"] = speed;
    return speed;
}
