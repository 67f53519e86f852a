// Decoding one minute of 44.1 kHz stereo with each sound codec, beside a plain copy of the decoded
// bytes measured in the same run, so that their ratio (decode time / copy time) holds whatever the
// machine's speed. "realtime" is how many minutes of sound one minute of decoding gives. The codec
// stream alone ("stream") and a packed sound made plain, method-5 unpacking included ("packed"),
// are reported separately.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/sound/kq_sound.h"
#include "tests/support/kq_benchheap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RATE = 44100;
constexpr int SECONDS = 60;
constexpr int FRAMES = RATE * SECONDS;
constexpr int SIZE = FRAMES * 4;

const bool kq_bench_heapready = kq_bench_startheap(256 * 1024 * 1024);

using tdecoder = int (*)(const void**, int, void**, int, int);
using tencoder = void (*)(const void*, void*, int, int*);
constexpr tdecoder decoders[] = {nullptr, kq_sound_decrunch1, kq_sound_decrunch2, kq_sound_decrunch3,
                                 kq_sound_decrunch4, kq_sound_decrunch5};
constexpr tencoder encoders[] = {nullptr, kq_sound_crunch1, kq_sound_crunch2, kq_sound_crunch3, kq_sound_crunch4,
                                 kq_sound_crunch5};

// Music-like stereo: three tones and a little noise.
const std::vector<int16_t>& music()
{
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> s(static_cast<size_t>(FRAMES) * 2);
        uint32_t seed = 1;
        for (int i = 0; i < FRAMES; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / RATE;
            const double base = 6000 * std::sin(2 * 3.14159265 * 220 * t) + 3000 * std::sin(2 * 3.14159265 * 330 * t);
            s[2 * i] = static_cast<int16_t>(base + 1500 * std::sin(2 * 3.14159265 * 880 * t) + (seed >> 22));
            s[2 * i + 1] = static_cast<int16_t>(base - (seed >> 23));
        }
        return s;
    }();
    return samples;
}

void report(benchmark::State& state, double decodetime, double copytime)
{
    state.counters["ratio"] = copytime > 0 ? decodetime / copytime : 0;
    state.counters["realtime"] = decodetime > 0 ? SECONDS * static_cast<double>(state.iterations()) / decodetime : 0;
}

// The copy every row is measured beside.
double copyonce(std::vector<int16_t>& out)
{
    const auto t0 = Clock::now();
    std::memcpy(out.data(), music().data(), SIZE);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void decodestream(benchmark::State& state)
{
    const int codec = static_cast<int>(state.range(0));
    std::vector<uint8_t> stream(static_cast<size_t>(kq_sound_getcrunchcount(codec, 1, SIZE)));
    int length = SIZE;
    encoders[codec](music().data(), stream.data(), 1, &length);
    std::vector<int16_t> out(static_cast<size_t>(FRAMES) * 2);
    double decodetime = 0, copytime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const void* source = stream.data();
        void* destination = out.data();
        decoders[codec](&source, length, &destination, 1, SIZE);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        decodetime += std::chrono::duration<double>(Clock::now() - t0).count();
        copytime += copyonce(out);
    }
    report(state, decodetime, copytime);
}

void decodepacked(benchmark::State& state)
{
    const int codec = static_cast<int>(state.range(0));
    kq_tsound* packed = kq_sound_create("music", RATE, 1, FRAMES);
    std::memcpy(packed->buffer, music().data(), SIZE);
    kq_sound_crunch(packed, codec);
    std::vector<int16_t> out(static_cast<size_t>(FRAMES) * 2);
    double decodetime = 0, copytime = 0;
    for (auto _ : state) {
        kq_tsound* sound = kq_sound_copy(packed);
        const auto t0 = Clock::now();
        kq_sound_crunch(sound, 0);
        benchmark::DoNotOptimize(sound->buffer);
        decodetime += std::chrono::duration<double>(Clock::now() - t0).count();
        kq_sound_free(sound);
        copytime += copyonce(out);
    }
    kq_sound_free(packed);
    report(state, decodetime, copytime);
}

} // namespace

BENCHMARK(decodestream)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(decodepacked)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
