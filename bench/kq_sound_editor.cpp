// The sound editor's waveform pass over a 10-minute 44100 Hz stereo sound of noise, beside a plain
// loop that takes each of the 511 columns' frames, finds their lowest and highest value and draws
// the same bars. Counter: "speed_vs_peer". The goal: at least 0.8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/assettools/kq_sound_editor_internal.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_sound.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_benchpicture.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kFrames = 10 * 60 * kFrequency;
constexpr int kColumns = 511;

const bool kq_bench_heapready = kq_bench_startpictures(192 * 1024 * 1024);

kq_tsound* bench_sound()
{
    static kq_tsound* sound = [] {
        kq_tsound* s = kq_sound_create("bench", kFrequency, 1, kFrames);
        auto* samples = static_cast<int16_t*>(s->buffer);
        uint32_t seed = 2463534242u;
        for (int i = 0; i < 2 * kFrames; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            samples[i] = static_cast<int16_t>(seed);
        }
        return s;
    }();
    return sound;
}

// Each column's frames at once: those i with 511 i / frames equal to the column.
void bench_columns(kq_tbitmap* picture, const int16_t* samples, int channel, int centre)
{
    int first = 0;
    for (int column = 0; column < kColumns; ++column) {
        // The first frame of the next column: the least i with 511 i >= (column + 1) frames.
        const int end = static_cast<int>(std::min<int64_t>((int64_t{column + 1} * kFrames + kColumns - 1) / kColumns, kFrames));
        int low = 0, high = 0;
        for (int i = first; i < end; ++i) {
            const int value = samples[2 * i + channel] >> 10;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        kq_bitmap_drawbox(picture, 2 + column, centre + low, 1, high - low, 255, 0, 128, 0, 0, 255, 255, 255, 255);
        first = end;
    }
    kq_bitmap_drawbox(picture, 2, centre, 512, 1, 255, 0, 0, 0, 0, 255, 255, 255, 255);
}

void BM_SoundEditorWaveform(benchmark::State& state)
{
    kq_tsound* sound = bench_sound();
    kq_tbitmap* picture = kq_bitmap_create("graph", 520, 140, 32);
    const auto* samples = static_cast<const int16_t*>(sound->buffer);
    auto engine = [&] {
        kq_sound_editorwaveform(picture, 0, 0, sound);
        benchmark::DoNotOptimize(kq_bitmap_getpicture(picture));
    };
    auto peer = [&] {
        bench_columns(picture, samples, 0, 34);
        bench_columns(picture, samples, 1, 98);
        benchmark::DoNotOptimize(kq_bitmap_getpicture(picture));
    };
    kq_bench_pair(state, engine, peer);
    kq_bitmap_free(picture);
}

} // namespace

BENCHMARK(BM_SoundEditorWaveform)->Unit(benchmark::kMillisecond);
