// Decoding one 640 x 480 video frame with each frame pack method (6 to 10), beside a plain memcpy of
// the frame's 614,400 bytes measured in the same run. Counters: "fps" (frames decoded per second
// on one core; the video player needs 25), "memcpy_fps" and "ratio" = decode time / copy time.
// Methods 9 and 10 decode a frame coded against the previous one (the picture moved two pixels),
// method 10 through the player's kept work buffer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_crunch_frame.h"
#include "tests/support/kq_benchheap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int FRAMEBYTES = WIDTH * HEIGHT * 2;
// The video writer's quality level varies between a minimum and 256; a middling one.
constexpr int QUALITY = 16;

const bool kq_bench_heapready = [] {
    kq_bench_startheap(256 * 1024 * 1024);
    kq_bitmap_install();
    return true;
}();

// A frame like a game's: a sky gradient, flat panels, a noisy ground, a moving ring; shift moves it.
std::vector<uint16_t> scene(int shift)
{
    std::vector<uint16_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const int u = x + shift;
            int r, g, b;
            if (y < HEIGHT / 3) {
                r = 60 + y / 2, g = 120 + y / 2, b = 230;
            } else if (y < 2 * HEIGHT / 3) {
                const int panel = (u / 80) % 4;
                r = 40 + 50 * panel, g = 200 - 40 * panel, b = 90;
            } else {
                r = 90 + static_cast<int>(seed % 40), g = 70 + static_cast<int>((seed >> 8) % 30), b = 40;
            }
            const double d = std::hypot(u - 320.0, y - 240.0);
            if (d > 60 && d < 80) r = 250, g = 230, b = 20;
            frame[static_cast<size_t>(y) * WIDTH + x] = static_cast<uint16_t>(kq_bitmap_pixelconvert24to16(r, g, b));
        }
    }
    return frame;
}

struct Coded {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> previous;
};

Coded coded(int method)
{
    const std::vector<uint16_t> previous = scene(0), frame = scene(2);
    std::vector<uint8_t> out(static_cast<size_t>(kq_crunch_getsize(FRAMEBYTES)));
    int size = FRAMEBYTES;
    switch (method) {
    case 6: kq_crunch_pack6(frame.data(), out.data(), WIDTH, HEIGHT, &size); break;
    case 7: kq_crunch_pack7(frame.data(), out.data(), WIDTH, HEIGHT, &size); break;
    case 8: kq_crunch_pack8(frame.data(), out.data(), WIDTH, HEIGHT, &size); break;
    case 9: kq_crunch_pack9(frame.data(), previous.data(), out.data(), WIDTH, HEIGHT, &size, QUALITY); break;
    default: kq_crunch_pack10(frame.data(), previous.data(), out.data(), WIDTH, HEIGHT, &size, QUALITY); break;
    }
    out.resize(static_cast<size_t>(size));
    return {out, previous};
}

double copyonce(const std::vector<uint16_t>& source, std::vector<uint16_t>& target)
{
    const auto t0 = Clock::now();
    std::memcpy(target.data(), source.data(), FRAMEBYTES);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void decodeframe(benchmark::State& state)
{
    const int method = static_cast<int>(state.range(0));
    Coded frame = coded(method);
    std::vector<uint16_t> out(static_cast<size_t>(WIDTH) * HEIGHT), copy(out.size());
    std::vector<uint8_t> work(static_cast<size_t>(WIDTH) * HEIGHT * 4 + 65536);
    const int size = static_cast<int>(frame.bytes.size());
    double decodetime = 0, copytime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        uint8_t* in = frame.bytes.data();
        uint16_t* to = out.data();
        auto* bytesto = reinterpret_cast<uint8_t*>(out.data());
        switch (method) {
        case 6: kq_crunch_unpack6(&in, &bytesto, WIDTH, HEIGHT, size); break;
        case 7: kq_crunch_unpack7(&in, &bytesto, WIDTH, HEIGHT, size); break;
        case 8: kq_crunch_unpack8(&in, &bytesto, WIDTH, HEIGHT, size); break;
        case 9: kq_crunch_unpack9(&in, frame.previous.data(), &to, WIDTH, HEIGHT, size); break;
        default: kq_crunch_fastunpack10(work.data(), &in, frame.previous.data(), &to, WIDTH, HEIGHT, size); break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        decodetime += std::chrono::duration<double>(Clock::now() - t0).count();
        copytime += copyonce(out, copy);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = decodetime > 0 ? frames / decodetime : 0;
    state.counters["memcpy_fps"] = copytime > 0 ? frames / copytime : 0;
    state.counters["ratio"] = copytime > 0 ? decodetime / copytime : 0;
    state.counters["packed_bytes"] = size;
}

} // namespace

BENCHMARK(decodeframe)->DenseRange(6, 10)->Unit(benchmark::kMillisecond);
