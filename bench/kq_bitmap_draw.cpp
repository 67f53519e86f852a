// Block blits of a 256 x 256 32-bit picture with varied alpha into a picture of 32 or 16 bits, in
// the game's common draw modes, each beside a plain loop copying the same source pixels into a
// buffer of their size in the same run, and beside pixman's nearest compositing operation on the
// same pixels into a8r8g8b8 or r5g6b5: flat as SRC, gour as SRC through a solid component-alpha
// mask of the factors, flatadd as ADD, flatalpha as OVER, gouralpha as OVER through that mask.
// pixman reads its pixels premultiplied and its channel order differs; the work per pixel is alike.
// Counters: "engine_Mpps", "copy_Mpps" and "pixman_Mpps" (pixels per second), "ratio" = engine
// time / copy time and "speed_vs_pixman" = pixman time / engine time. The goals, into both depths:
// "ratio" at most 2 and "speed_vs_pixman" at least 1, in every mode.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "tests/support/kq_benchpicture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 256;
constexpr int kPixels = kSide * kSide;
// Rounds per timed batch, so that one batch is well above the clock's resolution.
constexpr int kRounds = 16;

const bool kq_bench_heapready = kq_bench_startpictures(16 * 1024 * 1024);

// The peer: every source pixel copied on its own into a flat buffer.
void copypixels(const uint8_t* source, uint8_t* target)
{
    for (int i = 0; i < kPixels; ++i) std::memcpy(target + 4 * i, source + 4 * i, 4);
}

// pixman's images of the same source and destination pixels, and the operation of a mode.
struct PixmanPeer {
    std::vector<uint32_t> source, destination;
    pixman_image_t *src, *dst, *mask = nullptr;
    pixman_op_t op;

    PixmanPeer(const kq_tbitmap& s, const kq_tbitmap& d, uint32_t mode)
        : source(kPixels), destination(kPixels),
          op(mode == KQ_DRAW_FLATADD ? PIXMAN_OP_ADD : (mode <= KQ_DRAW_GOUR ? PIXMAN_OP_SRC : PIXMAN_OP_OVER))
    {
        std::memcpy(source.data(), s.picture, source.size() * 4);
        std::memcpy(destination.data(), d.picture, static_cast<size_t>(d.size));
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, source.data(), kSide * 4);
        dst = pixman_image_create_bits(d.bitpixel == 16 ? PIXMAN_r5g6b5 : PIXMAN_a8r8g8b8, kSide, kSide, destination.data(),
                                       kSide * d.bitpixel / 8);
        if (mode == KQ_DRAW_GOUR || mode == KQ_DRAW_GOURALPHA) {
            const pixman_color_t factors{180 * 257, 160 * 257, 140 * 257, 200 * 257};
            mask = pixman_image_create_solid_fill(&factors);
            pixman_image_set_component_alpha(mask, 1);
        }
    }
    ~PixmanPeer()
    {
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(dst);
        pixman_image_unref(src);
    }
    void draw() { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kSide, kSide); }
};

void BM_blit(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    kq_tbitmap* source = kq_bench_noisepicture(kSide, kSide, 32);
    kq_tbitmap* destination = kq_bench_noisepicture(kSide, kSide, bits);
    std::vector<uint8_t> copy(static_cast<size_t>(kPixels) * 4);
    PixmanPeer peer(*source, *destination, static_cast<uint32_t>(mode));
    double enginetime = 0, copytime = 0, pixmantime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            kq_bitmap_drawbitmap(destination, 0, 0, source, mode, 200, 180, 160, 140);
        benchmark::DoNotOptimize(destination->picture);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            copypixels(source->picture, copy.data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        for (int i = 0; i < kRounds; ++i) peer.draw();
        benchmark::DoNotOptimize(peer.destination.data());
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        enginetime += std::chrono::duration<double>(t1 - t0).count();
        copytime += std::chrono::duration<double>(t2 - t1).count();
        pixmantime += std::chrono::duration<double>(t3 - t2).count();
    }
    const double pixels = double{kPixels} * kRounds * static_cast<double>(state.iterations());
    state.counters["engine_Mpps"] = enginetime > 0 ? pixels / enginetime / 1e6 : 0;
    state.counters["copy_Mpps"] = copytime > 0 ? pixels / copytime / 1e6 : 0;
    state.counters["pixman_Mpps"] = pixmantime > 0 ? pixels / pixmantime / 1e6 : 0;
    state.counters["ratio"] = copytime > 0 ? enginetime / copytime : 0;
    state.counters["speed_vs_pixman"] = enginetime > 0 ? pixmantime / enginetime : 0;
    kq_bitmap_free(destination);
    kq_bitmap_free(source);
}

} // namespace

BENCHMARK(BM_blit)
    ->ArgNames({"mode", "bits"})
    ->Args({KQ_DRAW_FLAT, 32})
    ->Args({KQ_DRAW_GOUR, 32})
    ->Args({KQ_DRAW_FLATADD, 32})
    ->Args({KQ_DRAW_FLATALPHA, 32})
    ->Args({KQ_DRAW_GOURALPHA, 32})
    ->Args({KQ_DRAW_FLAT, 16})
    ->Args({KQ_DRAW_GOUR, 16})
    ->Args({KQ_DRAW_FLATADD, 16})
    ->Args({KQ_DRAW_FLATALPHA, 16})
    ->Args({KQ_DRAW_GOURALPHA, 16});
