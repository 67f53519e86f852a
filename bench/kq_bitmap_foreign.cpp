// Decoding a 1024 x 768 picture file held in memory: the engine's GIF reader beside giflib
// (DGifSlurp) on the same file, and the engine's TGA reader beside a plain loop that turns the
// file's B, G, R, A rows into A, R, G, B pixels. Both files are written by the engine's own writers;
// giflib must decode the GIF to the engine's pixels, or the benchmark stops. Counters: "engine_MBps"
// and "peer_MBps" (decoded picture bytes per second) and "ratio" = engine time / peer time. The
// engine's time includes reading the memory file and taking the picture from the engine heap.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_benchpicture.h"
#include "tests/support/kq_foreignpictures.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;

const bool kq_bench_heapready = kq_bench_startpictures(96 * 1024 * 1024);

// A picture with smooth bands, flat areas and a textured corner, as a game's artwork has.
kq_tbitmap* artwork(int bits)
{
    kq_tbitmap* picture = kq_bitmap_create("art", kWidth, kHeight, 32);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            uint8_t* p = picture->picture + (static_cast<size_t>(y) * kWidth + x) * 4;
            const bool textured = x > kWidth * 2 / 3 && y > kHeight / 2;
            const bool flat = x < kWidth / 3 && y < kHeight / 3;
            p[0] = static_cast<uint8_t>(255 - (x >> 3));
            p[1] = flat ? 40 : static_cast<uint8_t>(x / 4);
            p[2] = flat ? 90 : static_cast<uint8_t>(y / 3);
            p[3] = static_cast<uint8_t>(textured ? seed : (x + y) / 8);
        }
    }
    kq_bitmap_convert(picture, bits);
    return picture;
}

struct kq_tbenchgifsource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int readgif(GifFileType* file, GifByteType* out, int n)
{
    auto* source = static_cast<kq_tbenchgifsource*>(file->UserData);
    const size_t taken = std::min(static_cast<size_t>(n), source->bytes->size() - source->at);
    std::memcpy(out, source->bytes->data() + source->at, taken);
    source->at += taken;
    return static_cast<int>(taken);
}

// giflib's first image, decoded from the bytes; the pixels go to raster when it is given.
void giflibdecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* raster)
{
    kq_tbenchgifsource source{&bytes, 0};
    int error = 0;
    GifFileType* file = DGifOpen(&source, readgif, &error);
    if (file == nullptr || DGifSlurp(file) != GIF_OK) {
        std::fprintf(stderr, "giflib refused the engine's GIF (%d)\n", error);
        std::exit(1);
    }
    benchmark::DoNotOptimize(file->SavedImages[0].RasterBits);
    if (raster != nullptr) raster->assign(file->SavedImages[0].RasterBits, file->SavedImages[0].RasterBits + kWidth * kHeight);
    DGifCloseFile(file, &error);
}

// The plain loop: B, G, R, A rows from the top into A, R, G, B pixels.
void tgaloop(const std::vector<uint8_t>& bytes, uint8_t* out)
{
    const uint8_t* in = bytes.data() + 18;
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i, in += 4, out += 4) {
        out[0] = in[3];
        out[1] = in[2];
        out[2] = in[1];
        out[3] = in[0];
    }
}

template <class Peer>
void timepair(benchmark::State& state, const std::vector<uint8_t>& bytes, const char* name,
              kq_tbitmap* (*load)(const char*), Peer peer, double picturebytes)
{
    double enginetime = 0, peertime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kq_tbitmap* picture = kq_loadforeign(load, name, bytes);
        benchmark::DoNotOptimize(picture->picture);
        kq_bitmap_free(picture);
        const auto t1 = Clock::now();
        peer();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        peertime += std::chrono::duration<double>(t2 - t1).count();
    }
    const double total = picturebytes * static_cast<double>(state.iterations());
    state.counters["engine_MBps"] = enginetime > 0 ? total / enginetime / 1e6 : 0;
    state.counters["peer_MBps"] = peertime > 0 ? total / peertime / 1e6 : 0;
    state.counters["ratio"] = peertime > 0 ? enginetime / peertime : 0;
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024;
}

void BM_decodegif(benchmark::State& state)
{
    kq_tbitmap* source = artwork(8);
    const std::vector<uint8_t> bytes = kq_savedforeign(kq_bitmap_savegif, "bench.gif", source);
    kq_tbitmap* loaded = kq_loadforeign(kq_bitmap_loadgif, "bench.gif", bytes);
    std::vector<uint8_t> raster;
    giflibdecode(bytes, &raster);
    if (loaded == nullptr || std::memcmp(loaded->picture, raster.data(), raster.size()) != 0) {
        std::fprintf(stderr, "giflib and the engine decode the GIF differently\n");
        std::exit(1);
    }
    kq_bitmap_free(loaded);
    timepair(state, bytes, "bench.gif", kq_bitmap_loadgif, [&] { giflibdecode(bytes, nullptr); }, kWidth * kHeight);
    kq_bitmap_free(source);
}

void BM_decodetga(benchmark::State& state)
{
    kq_tbitmap* source = artwork(32);
    const std::vector<uint8_t> bytes = kq_savedforeign(kq_bitmap_savetga, "bench.tga", source);
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    timepair(state, bytes, "bench.tga", kq_bitmap_loadtga, [&] { tgaloop(bytes, out.data()); }, out.size());
    kq_bitmap_free(source);
}

} // namespace

BENCHMARK(BM_decodegif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decodetga)->Unit(benchmark::kMillisecond);
