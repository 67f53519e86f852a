// Movie playback: a movie of 100 frames at 640 x 480 and 25 frames a second, written by the
// engine's own writer with each pack method a movie may use, played headless by the stream player
// onto a 640 x 480 2D screen (frames read, unpacked and copied), beside a plain loop copying the
// same 100 decoded frames to the screen with memcpy. Counters: "engine_fps" and "peer_fps" (frames
// per second), "realtime" = engine_fps / 25 and "ratio" = engine time / peer time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_videostream.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSizex = 640;
constexpr int kSizey = 480;
constexpr int kFrames = 100;
constexpr int kRate = 25;

int bench_setmode(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The engine with a host-backed heap, and a screen whose pixels belong to the benchmark.
std::vector<uint16_t>& bench_screen()
{
    static std::vector<uint16_t> pixels = [] {
        kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr,
                        [](int size) { return std::malloc(static_cast<size_t>(size)); }, [](void* block) { std::free(block); },
                        [](void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }, nullptr);
        kq_file_setcachesize(8192);
        kq_bitmap_install();
        kq_plugin_callbackinsert("kq_driver_screensetmodecb", bench_setmode);
        kq_screen_insertmode(kSizex, kSizey, 16, 0, nullptr, nullptr, "bench");
        kq_screen_setmode(kSizex, kSizey, 16, -1, "bench");
        // Every step of the player is time for a frame.
        kq_sys_forcetimer(1000);
        return std::vector<uint16_t>(static_cast<size_t>(kSizex) * kSizey);
    }();
    kq_screen_setbuffer(pixels.data());
    return pixels;
}

// A frame of a moving scene: a diagonal gradient drifting right and a bright box crossing it, so
// that frames differ a little from one to the next as in a film.
void bench_paint(kq_tbitmap* picture, int frame)
{
    auto* pixels = reinterpret_cast<uint16_t*>(picture->picture);
    for (int y = 0; y < kSizey; ++y)
        for (int x = 0; x < kSizex; ++x) {
            const int shade = (x + y + 4 * frame) & 0xFF;
            const bool box = x >= 6 * frame && x < 6 * frame + 96 && y >= 160 && y < 320;
            pixels[y * kSizex + x] =
                box ? 0xFFE0 : static_cast<uint16_t>(((shade >> 3) << 11) | ((shade >> 2) << 5) | (31 - (shade >> 3)));
        }
}

// The movie in a memory file named after its method; the decoded frames a reader sees.
std::vector<std::vector<uint16_t>> bench_movie(const char* name, int method)
{
    std::vector<std::vector<uint16_t>> frames;
    kq_filememory_directcreate(name);
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_setsizex(stream, kSizex);
    kq_videostream_setsizey(stream, kSizey);
    kq_videostream_setvideocrunch(stream, method);
    kq_videostream_setquantization(stream, 4);
    kq_videostream_setframepersecond(stream, kRate);
    kq_videostream_open(stream, name, KQ_VIDEOSTREAM_WRITE);
    for (int frame = 0; frame < kFrames; ++frame) {
        bench_paint(stream->bitmap, frame);
        kq_videostream_write(stream);
        const auto* pixels = reinterpret_cast<const uint16_t*>(stream->bitmap->picture);
        frames.emplace_back(pixels, pixels + static_cast<size_t>(kSizex) * kSizey);
    }
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    return frames;
}

void BM_play(benchmark::State& state)
{
    const int method = static_cast<int>(state.range(0));
    std::vector<uint16_t>& screen = bench_screen();
    const std::string name = "movie" + std::to_string(method) + ".vid";
    const std::vector<std::vector<uint16_t>> frames = bench_movie(name.c_str(), method);
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_open(stream, name.c_str(), KQ_VIDEOSTREAM_READ);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, KQ_VIDEOPLAYER_SHOW);
    double enginetime = 0, peertime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) kq_videostream_streamplayer(player);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (const std::vector<uint16_t>& frame : frames) {
            std::memcpy(screen.data(), frame.data(), frame.size() * sizeof(uint16_t));
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        peertime += std::chrono::duration<double>(t2 - t1).count();
    }
    kq_videostream_freeplayer(player);
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    kq_filememory_uninstall(name.c_str());
    const double played = double{kFrames} * static_cast<double>(state.iterations());
    state.counters["engine_fps"] = enginetime > 0 ? played / enginetime : 0;
    state.counters["peer_fps"] = peertime > 0 ? played / peertime : 0;
    state.counters["realtime"] = enginetime > 0 ? played / enginetime / kRate : 0;
    state.counters["ratio"] = peertime > 0 ? enginetime / peertime : 0;
}

} // namespace

BENCHMARK(BM_play)->ArgName("method")->Arg(0)->Arg(5)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);
