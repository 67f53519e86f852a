// Mixing 16 voices of one second through the sound stand-in, beside a plain loop that sums the
// same samples into the same stereo output, both in each run so that their ratio (mix time / plain
// time) holds whatever the machine's speed. "realtime" is how many seconds of sound one second mixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/ax.h"
#include "platform/ax_voice.h"
#include "platform/os.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int NBVOICE = 16;

std::vector<int16_t> noise(uint32_t frames, uint32_t seed)
{
    std::vector<int16_t> samples(frames);
    for (int16_t& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(seed >> 18) - 8192;
    }
    return samples;
}

// One second of each voice at the given rate through the stand-in; the plain loop sums one second
// of 16 voices at the output rate.
void mix16voices(benchmark::State& state)
{
    const auto rate = static_cast<uint32_t>(state.range(0));
    std::vector<std::vector<int16_t>> samples, peer;
    for (int v = 0; v < NBVOICE; ++v) {
        samples.push_back(noise(rate, static_cast<uint32_t>(v + 1)));
        peer.push_back(noise(AX_OUTPUT_RATE, static_cast<uint32_t>(v + 1)));
    }

    AIInit(nullptr);
    AXInitSpecifyMem(NBVOICE, nullptr);
    std::vector<AXVPB*> voices;
    const AXVoiceMix mix = {AX_GAIN_UNITY, AX_GAIN_UNITY / 2};
    for (int v = 0; v < NBVOICE; ++v) {
        voices.push_back(AXAcquireVoice(AX_PRIORITY_MAX));
        AXSetVoiceMix(voices[v], &mix);
        AXSetVoiceVe(voices[v], AX_GAIN_UNITY / 2);
        AXSetVoiceSrcType(voices[v], AX_SRC_LINEAR);
        AXSetVoiceSrc(voices[v], static_cast<uint32_t>(uint64_t{rate} * AX_RATIO_UNITY / AX_OUTPUT_RATE));
    }
    std::vector<int16_t> plain(2 * AX_OUTPUT_RATE);

    double mixtime = 0, plaintime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        AXHostStartCapture();
        for (int v = 0; v < NBVOICE; ++v) {
            const AXVoiceAddr addr = {0, AX_FORMAT_PCM16, samples[v].data(), 0, rate - 1, 0};
            AXSetVoiceAddr(voices[v], &addr);
            AXSetVoiceState(voices[v], AX_VOICE_RUN);
        }
        OSHostAdvanceTime(OS_TIMER_CLOCK);
        uint32_t frames = 0;
        benchmark::DoNotOptimize(AXHostGetCapture(&frames));
        auto t1 = Clock::now();
        for (uint32_t i = 0; i < AX_OUTPUT_RATE; ++i) {
            int32_t sum = 0;
            for (int v = 0; v < NBVOICE; ++v) sum += peer[v][i];
            const auto clamped = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
            plain[2 * i] = clamped;
            plain[2 * i + 1] = clamped;
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        mixtime += std::chrono::duration<double>(t1 - t0).count();
        plaintime += std::chrono::duration<double>(t2 - t1).count();
        if (frames != AX_OUTPUT_RATE) state.SkipWithError("the mix did not cover one second");
    }
    AXHostStopCapture();
    AXQuit();
    state.counters["ratio"] = plaintime > 0 ? mixtime / plaintime : 0;
    state.counters["realtime"] = mixtime > 0 ? static_cast<double>(state.iterations()) / mixtime : 0;
}

} // namespace

// At the output rate (no conversion) and at 22050 Hz (interpolated).
BENCHMARK(mix16voices)->Arg(AX_OUTPUT_RATE)->Arg(22050)->Unit(benchmark::kMillisecond);
