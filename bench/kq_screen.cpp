// Full-screen drawing on a 640 x 480 2D screen, each beside a plain loop doing the same work in the
// same run: the clear beside memset, a box fill beside a loop storing one 16-bit value, and picture
// blits of a screen-sized picture beside memcpy of its bytes. Counters: "engine_fps" and
// "peer_fps" (full screens per second) and "ratio" = engine time / peer time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_benchpicture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSizex = 640;
constexpr int kSizey = 480;
constexpr int kPixels = kSizex * kSizey;
// Screens per timed batch, so that one batch is well above the clock's resolution.
constexpr int kRounds = 16;

const bool kq_bench_heapready = kq_bench_startpictures(16 * 1024 * 1024);

int bench_setmode(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The screen's pixels belong to the benchmark; the driver's set-mode is a hook that does nothing.
std::vector<uint16_t>& bench_screen()
{
    static std::vector<uint16_t> pixels = [] {
        kq_plugin_callbackinsert("kq_driver_screensetmodecb", bench_setmode);
        kq_screen_insertmode(kSizex, kSizey, 16, 0, nullptr, nullptr, "bench");
        kq_screen_setmode(kSizex, kSizey, 16, -1, "bench");
        return std::vector<uint16_t>(kPixels);
    }();
    kq_screen_setbuffer(pixels.data());
    return pixels;
}

// Times kRounds screens of the engine's drawing and of the peer's, alternately.
void bench_run(benchmark::State& state, const std::function<void()>& engine, const std::function<void()>& peer)
{
    double enginetime = 0, peertime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            engine();
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            peer();
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        peertime += std::chrono::duration<double>(t2 - t1).count();
    }
    const double screens = double{kRounds} * static_cast<double>(state.iterations());
    state.counters["engine_fps"] = enginetime > 0 ? screens / enginetime : 0;
    state.counters["peer_fps"] = peertime > 0 ? screens / peertime : 0;
    state.counters["ratio"] = peertime > 0 ? enginetime / peertime : 0;
}

void BM_clear(benchmark::State& state)
{
    std::vector<uint16_t>& screen = bench_screen();
    bench_run(
        state, [] { kq_screen_clear(); },
        [&] { std::memset(screen.data(), 0, screen.size() * sizeof(uint16_t)); });
}

void BM_box(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    std::vector<uint16_t>& screen = bench_screen();
    bench_run(
        state, [mode] { kq_screen_drawbox(0, 0, kSizex, kSizey, 128, 200, 150, 100, mode, 255, 200, 180, 160); },
        [&] {
            uint16_t* p = screen.data();
            for (int i = 0; i < kPixels; ++i) p[i] = 0xCA4C;
        });
}

void BM_blit(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    std::vector<uint16_t>& screen = bench_screen();
    kq_tbitmap* picture = kq_bench_noisepicture(kSizex, kSizey, bits);
    std::vector<uint8_t> copy(static_cast<size_t>(picture->size));
    bench_run(
        state, [&] { kq_screen_drawbitmap(0, 0, picture, mode, 200, 180, 160, 140); },
        [&] {
            std::memcpy(copy.data(), picture->picture, copy.size());
            benchmark::DoNotOptimize(screen.data());
        });
    kq_bitmap_free(picture);
}

} // namespace

BENCHMARK(BM_clear);
BENCHMARK(BM_box)->ArgName("mode")->Arg(KQ_DRAW_FLAT)->Arg(KQ_DRAW_GOUR)->Arg(KQ_DRAW_FLATALPHA);
BENCHMARK(BM_blit)
    ->ArgNames({"mode", "bits"})
    ->Args({KQ_DRAW_FLAT, 16})
    ->Args({KQ_DRAW_FLAT, 32})
    ->Args({KQ_DRAW_FLATALPHA, 32})
    ->Args({KQ_DRAW_FLATALPHA, 24})
    ->Args({KQ_DRAW_GOURALPHA, 8});
