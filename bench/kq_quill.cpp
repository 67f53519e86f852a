// One frame of the paint program's canvas: a 1024 x 768 24-bit picture on a 640 x 480 RGB565
// screen scrolled to (100, 80), at zoom 0 through the channel view (blue hidden) beside a plain loop
// doing the same, and at zooms 1 and 2 beside pixman compositing the same picture scaled by nearest
// into an r5g6b5 image. Both sides clear the screen first. Counter: "speed_vs_peer".
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "engine/assettools/kq_quill.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_benchpair.h"
#include "tests/support/kq_benchpicture.h"

namespace {

constexpr int kSizex = 640, kSizey = 480;
constexpr int kPicturex = 1024, kPicturey = 768;
constexpr int kViewx = 100, kViewy = 80;

const bool kq_bench_heapready = kq_bench_startpictures(32 * 1024 * 1024);

int bench_setmode(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The screen's pixels belong to the benchmark; the driver's set-mode is a hook that does nothing.
std::vector<uint16_t>& bench_screen()
{
    static std::vector<uint16_t> pixels = [] {
        kq_plugin_callbackinsert("kq_driver_screensetmodecb", bench_setmode);
        kq_screen_insertmode(kSizex, kSizey, 16, 0, nullptr, nullptr, "bench");
        kq_screen_setmode(kSizex, kSizey, 16, -1, "bench");
        return std::vector<uint16_t>(kSizex * kSizey);
    }();
    kq_screen_setbuffer(pixels.data());
    return pixels;
}

kq_tbitmap* bench_picture()
{
    static kq_tbitmap* picture = kq_bench_noisepicture(kPicturex, kPicturey, 24);
    return picture;
}

void bench_quill(int zoom, int options)
{
    ptr_tquill = {};
    ptr_tquill.picture = bench_picture();
    ptr_tquill.zoom = zoom;
    ptr_tquill.options = options;
    ptr_tquill.viewx = kViewx;
    ptr_tquill.viewy = kViewy;
}

// The channel view as a plain loop: each visible pixel's red and green packed to RGB565, blue 0.
void BM_QuillChannelView(benchmark::State& state)
{
    std::vector<uint16_t>& screen = bench_screen();
    bench_quill(0, KQ_QUILL_ALPHA | KQ_QUILL_RED | KQ_QUILL_GREEN);
    const uint8_t* source = kq_bitmap_getpicture(bench_picture());
    auto engine = [] { kq_quill_display(); };
    auto peer = [&] {
        std::memset(screen.data(), 0, screen.size() * sizeof(uint16_t));
        for (int y = 0; y < kSizey; ++y) {
            const uint8_t* p = source + 3 * ((y + kViewy) * kPicturex + kViewx);
            uint16_t* out = screen.data() + y * kSizex;
            for (int x = 0; x < kSizex; ++x, p += 3)
                out[x] = static_cast<uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3);
        }
        benchmark::DoNotOptimize(screen.data());
    };
    kq_bench_pair(state, engine, peer);
}

void BM_QuillZoom(benchmark::State& state)
{
    const int zoom = static_cast<int>(state.range(0));
    std::vector<uint16_t>& screen = bench_screen();
    bench_quill(zoom, KQ_QUILL_CHANNELS);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_b8g8r8, kPicturex, kPicturey,
                                                      reinterpret_cast<uint32_t*>(kq_bitmap_getpicture(bench_picture())),
                                                      kPicturex * 3);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_r5g6b5, kSizex, kSizey,
                                                      reinterpret_cast<uint32_t*>(screen.data()), kSizex * 2);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(1) >> zoom, pixman_int_to_fixed(1) >> zoom);
    pixman_image_set_transform(source, &scale);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
    auto engine = [] { kq_quill_display(); };
    auto peer = [&] {
        std::memset(screen.data(), 0, screen.size() * sizeof(uint16_t));
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, kViewx, kViewy, 0, 0, 0, 0, kSizex, kSizey);
        benchmark::DoNotOptimize(screen.data());
    };
    kq_bench_pair(state, engine, peer);
    pixman_image_unref(target);
    pixman_image_unref(source);
}

} // namespace

BENCHMARK(BM_QuillChannelView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuillZoom)->Arg(1)->Arg(2)->ArgName("zoom")->Unit(benchmark::kMicrosecond);
