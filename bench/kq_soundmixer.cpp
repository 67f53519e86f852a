// Ten seconds of output from the software mixer with all 16 of its voices playing (stereo voices:
// 32 channels of samples), beside a plain loop that sums the same samples into the same
// accumulators, both in each run so that their ratio (mix time / plain time) holds whatever the
// machine's speed. "realtime" is how many seconds of sound one second of mixing gives. Each kind of
// voice is reported on its own row: at the output rate at full volume (the adding loops), at the
// output rate with volume and panning, and converted from another rate with volume and panning.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/sound/kq_soundmixer.h"
#include "tests/support/kq_benchheap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RATE = 22050;
constexpr int SECONDS = 10;
constexpr int BUFFERSIZE = 4096;
constexpr int FRAMES = BUFFERSIZE / 8;
constexpr int UPDATES = SECONDS * RATE / FRAMES;
constexpr int VOICEFRAMES = RATE; // one second, looped
constexpr int VOICEBYTES = VOICEFRAMES * 4;

const bool kq_bench_heapready = kq_bench_startheap(64 * 1024 * 1024);

enum { KIND_PLAIN, KIND_SCALED, KIND_CONVERTED };

std::vector<int16_t> noise(uint32_t seed)
{
    std::vector<int16_t> samples(static_cast<size_t>(VOICEFRAMES) * 2);
    for (int16_t& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int>(seed >> 18) - 8192);
    }
    return samples;
}

// The peer: the voices' frames summed into the accumulators and shifted as the mixer does.
void plainsum(const std::vector<std::vector<int16_t>>& voices, std::vector<int32_t>& out, int& position)
{
    std::memset(out.data(), 0, out.size() * 4);
    for (const std::vector<int16_t>& voice : voices) {
        int index = position;
        for (int frame = 0; frame < FRAMES; ++frame) {
            out[2 * frame] += voice[2 * index];
            out[2 * frame + 1] += voice[2 * index + 1];
            if (++index == VOICEFRAMES) index = 0;
        }
    }
    position = (position + FRAMES) % VOICEFRAMES;
    for (int32_t& value : out) value >>= 4;
}

void mix16voices(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::vector<std::vector<int16_t>> voices;
    kq_soundmixer_init(2, BUFFERSIZE, RATE, KQ_SOUNDMIXER_NBVOICE * VOICEBYTES);
    for (int v = 0; v < KQ_SOUNDMIXER_NBVOICE; ++v) {
        voices.push_back(noise(static_cast<uint32_t>(v + 1)));
        std::memcpy(kq_soundmixer_allocvoice(v, 1, VOICEBYTES), voices.back().data(), VOICEBYTES);
    }
    const int rate = kind == KIND_CONVERTED ? 16000 : RATE;
    const int volume = kind == KIND_PLAIN ? 255 : 180;
    const int panning = kind == KIND_PLAIN ? 0 : 60;
    std::vector<int32_t> plain(static_cast<size_t>(FRAMES) * 2);
    double mixtime = 0, plaintime = 0;
    for (auto _ : state) {
        for (int v = 0; v < KQ_SOUNDMIXER_NBVOICE; ++v) {
            kq_soundmixer_stopvoice(v);
            kq_soundmixer_playvoice(v, 0, rate, volume, panning, KQ_SOUNDMIXER_LOOP);
        }
        const auto t0 = Clock::now();
        for (int update = 0; update < UPDATES; ++update) {
            kq_soundmixer_update();
            benchmark::DoNotOptimize(ptr_tsoundmixer.buffer);
        }
        const auto t1 = Clock::now();
        int position = 0;
        for (int update = 0; update < UPDATES; ++update) {
            plainsum(voices, plain, position);
            benchmark::DoNotOptimize(plain.data());
        }
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        mixtime += std::chrono::duration<double>(t1 - t0).count();
        plaintime += std::chrono::duration<double>(t2 - t1).count();
    }
    kq_soundmixer_reset();
    state.counters["ratio"] = plaintime > 0 ? mixtime / plaintime : 0;
    state.counters["realtime"] = mixtime > 0 ? SECONDS * static_cast<double>(state.iterations()) / mixtime : 0;
}

} // namespace

BENCHMARK(mix16voices)->Arg(KIND_PLAIN)->Arg(KIND_SCALED)->Arg(KIND_CONVERTED)->Unit(benchmark::kMillisecond);
