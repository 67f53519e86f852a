// The paint program's tools on a 1024 x 1024 32-bit picture, each step as the tool runs it through
// the picture writers, beside a peer doing the same work: smooth beside pixman's 3 x 3 convolution,
// add colour beside pixman's ADD of a solid, monochrome and rgb-to-alpha beside plain loops, a
// flood fill of the whole picture at precision 255 beside a plain scanline loop with the same test,
// and a soft 64-pixel brush stamped along a 1,000-pixel line beside pixman OVER of the same brush at
// the same places. Counter: "speed_vs_peer".
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_benchpicture.h"

namespace {

constexpr int kSize = 1024;
constexpr int kLine = 1000;
constexpr int kRadius = 32;

const bool kq_bench_heapready = kq_bench_startpictures(96 * 1024 * 1024);

// The engine's picture and the peer's pixels, both from the same noise.
struct BenchPair {
    kq_tbitmap* picture = kq_bench_noisepicture(kSize, kSize, 32);
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kSize) * kSize);

    BenchPair()
    {
        std::memcpy(pixels.data(), kq_bitmap_getpicture(picture), pixels.size() * 4);
        ptr_tquill = {};
        ptr_tquill.picture = picture;
        ptr_tquill.drawmode = 0;
        ptr_tquill.precision = 255;
        ptr_tquill.options = KQ_QUILL_CHANNELS;
        kq_quill_setbrushcolor(255, 40, 80, 120);
    }
    ~BenchPair()
    {
        kq_bitmap_free(ptr_tquill.brush);
        kq_bitmap_free(picture);
        ptr_tquill = {};
    }
    // The peer's pixels as pixman sees them: a picture's 32-bit pixel holds A, R, G, B in its bytes.
    pixman_image_t* image() { return pixman_image_create_bits(PIXMAN_b8g8r8a8, kSize, kSize, pixels.data(), kSize * 4); }
};

void BM_QuillSmooth(benchmark::State& state)
{
    BenchPair pair;
    std::vector<uint32_t> target(pair.pixels.size());
    pixman_image_t* source = pair.image();
    pixman_image_t* destination =
        pixman_image_create_bits(PIXMAN_b8g8r8a8, kSize, kSize, target.data(), kSize * 4);
    pixman_fixed_t kernel[11] = {pixman_int_to_fixed(3), pixman_int_to_fixed(3)};
    for (int i = 0; i < 9; ++i) kernel[2 + i] = pixman_double_to_fixed((i == 4 ? 8 : 1) / 16.0);
    pixman_image_set_filter(source, PIXMAN_FILTER_CONVOLUTION, kernel, 11);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    auto engine = [] { kq_quill_filterarea(kq_tquillfilter::smooth, 0, 0, kSize - 1, kSize - 1); };
    auto peer = [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::DoNotOptimize(target.data());
    };
    kq_bench_pair(state, engine, peer);
    pixman_image_unref(destination);
    pixman_image_unref(source);
}

void BM_QuillAddColor(benchmark::State& state)
{
    BenchPair pair;
    pixman_image_t* destination = pair.image();
    const pixman_color_t colour = {40 * 257, 80 * 257, 120 * 257, 0};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    auto engine = [] { kq_quill_filterarea(kq_tquillfilter::addcolor, 0, 0, kSize - 1, kSize - 1); };
    auto peer = [&] {
        pixman_image_composite32(PIXMAN_OP_ADD, solid, nullptr, destination, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::DoNotOptimize(pair.pixels.data());
    };
    kq_bench_pair(state, engine, peer);
    pixman_image_unref(solid);
    pixman_image_unref(destination);
}

// The plain loops read and write the A, R, G, B bytes in place with the tool's arithmetic.
void BM_QuillMonochrome(benchmark::State& state)
{
    BenchPair pair;
    auto engine = [] { kq_quill_filterarea(kq_tquillfilter::monochrome, 0, 0, kSize - 1, kSize - 1); };
    auto peer = [&] {
        auto* p = reinterpret_cast<uint8_t*>(pair.pixels.data());
        const float full = std::sqrt(195075.0f);
        for (size_t i = 0; i < pair.pixels.size(); ++i, p += 4) {
            const float length = std::sqrt(static_cast<float>(p[1] * p[1] + p[2] * p[2] + p[3] * p[3]));
            p[1] = p[2] = p[3] = static_cast<uint8_t>(kq_float_toint(255.0f * length / full));
        }
        benchmark::DoNotOptimize(pair.pixels.data());
    };
    kq_bench_pair(state, engine, peer);
}

void BM_QuillRgbToAlpha(benchmark::State& state)
{
    BenchPair pair;
    auto engine = [] { kq_quill_filterarea(kq_tquillfilter::rgbtoalpha, 0, 0, kSize - 1, kSize - 1); };
    auto peer = [&] {
        auto* p = reinterpret_cast<uint8_t*>(pair.pixels.data());
        for (size_t i = 0; i < pair.pixels.size(); ++i, p += 4) p[0] = static_cast<uint8_t>((p[1] + p[2] + p[3]) / 3);
        benchmark::DoNotOptimize(pair.pixels.data());
    };
    kq_bench_pair(state, engine, peer);
}

// A uniform picture: every pixel matches, so the fill covers it whole on every run.
void BM_QuillFill(benchmark::State& state)
{
    BenchPair pair;
    kq_bitmap_drawbox(pair.picture, 0, 0, kSize, kSize, 255, 40, 80, 120, 0, 255, 255, 255, 255);
    std::memcpy(pair.pixels.data(), kq_bitmap_getpicture(pair.picture), pair.pixels.size() * 4);
    const uint32_t colour = pair.pixels[0];
    auto engine = [] { kq_quill_fillarea(kSize / 2, kSize / 2); };
    auto peer = [&] {
        const auto* reference = reinterpret_cast<const uint8_t*>(&colour);
        const auto similar = [&](uint32_t pixel) {
            const auto* p = reinterpret_cast<const uint8_t*>(&pixel);
            int sum = 0;
            for (int c = 0; c < 4; ++c) sum += (p[c] - reference[c]) * (p[c] - reference[c]);
            const int v = kq_float_toint(std::sqrt(static_cast<float>(sum)) * 100.0f / 510.0f);
            return 255 - v >= 255;
        };
        for (int y = 0; y < kSize; ++y) {
            uint32_t* row = pair.pixels.data() + static_cast<size_t>(y) * kSize;
            if (!similar(row[kSize / 2])) break;
            for (int x = kSize / 2; x < kSize && similar(row[x]); ++x) row[x] = colour;
            for (int x = kSize / 2 - 1; x >= 0 && similar(row[x]); --x) row[x] = colour;
        }
        benchmark::DoNotOptimize(pair.pixels.data());
    };
    kq_bench_pair(state, engine, peer);
}

int bench_radius(kq_tgelcontainer*, kq_tplugin*)
{
    kq_plugin_callbacksetintparameter(1, kRadius);
    return 0;
}

// The soft brush stamped along a row in the alpha mode; the peer composites the same brush OVER the
// pixels at the places the stamps take, a quarter of the brush apart.
void BM_QuillBrushStroke(benchmark::State& state)
{
    BenchPair pair;
    kq_plugin_callbackinsert("kq_winbox_modifycb", bench_radius);
    kq_quill_brushcreatesmooth();
    ptr_tquill.drawmode = 8;
    kq_tbitmap* brush = ptr_tquill.brush;
    pixman_image_t* stamp = pixman_image_create_bits(PIXMAN_b8g8r8a8, 2 * kRadius, 2 * kRadius,
                                                     reinterpret_cast<uint32_t*>(kq_bitmap_getpicture(brush)),
                                                     2 * kRadius * 4);
    pixman_image_t* destination = pair.image();
    auto engine = [] { kq_quill_drawsegment(0, kSize / 2, kLine - 1, kSize / 2); };
    auto peer = [&] {
        for (int x = 0; x < kLine; x += kRadius / 2)
            pixman_image_composite32(PIXMAN_OP_OVER, stamp, nullptr, destination, 0, 0, 0, 0, x - kRadius,
                                     kSize / 2 - kRadius, 2 * kRadius, 2 * kRadius);
        benchmark::DoNotOptimize(pair.pixels.data());
    };
    kq_bench_pair(state, engine, peer);
    pixman_image_unref(destination);
    pixman_image_unref(stamp);
    kq_plugin_callbackfree();
}

} // namespace

BENCHMARK(BM_QuillSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillAddColor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillMonochrome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillRgbToAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuillBrushStroke)->Unit(benchmark::kMillisecond);
