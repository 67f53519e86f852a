// Fast debug drawing into a 640 x 480 screen: 100k random lines (half crossing the window's edges)
// through kq_render_fastline2d beside a plain DDA loop writing the same clipped lines, in the same
// run; and 1,000 kq_render_fastprint lines of 40 characters, reported on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/render/kq_render.h"
#include "engine/image/kq_winbox_font.h"
#include "tests/support/kq_benchheap.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int NBLINE = 100000;
constexpr int NBTEXTLINE = 1000, TEXTLENGTH = 40;
constexpr int LINESPERSCREEN = HEIGHT / 12;

int bench_setmode(kq_tgelcontainer*, kq_tplugin*) { return 0; }

struct Line {
    float x1, y1, x2, y2;
};

// Cuts a line to [0, WIDTH - 1] x [0, HEIGHT - 1], in double precision; false when it misses.
bool bench_clip(Line& l)
{
    double t0 = 0, t1 = 1;
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {l.x1 - 0.0, WIDTH - 1.0 - l.x1, l.y1 - 0.0, HEIGHT - 1.0 - l.y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    l = {static_cast<float>(l.x1 + t0 * dx), static_cast<float>(l.y1 + t0 * dy), static_cast<float>(l.x1 + t1 * dx),
         static_cast<float>(l.y1 + t1 * dy)};
    return true;
}

// The engine over a 640 x 480 screen of its own (the driver's set-mode a hook that does nothing),
// the clip window the whole screen; the lines, and the same lines cut to the window for the peer;
// a glyph sheet of 8 x 12 cells, every glyph a filled 6 x 9 block, as the toolkit's three fonts.
struct Scene {
    std::vector<uint16_t> screen = std::vector<uint16_t>(WIDTH * HEIGHT);
    std::vector<Line> line, clipped;
    std::vector<std::string> text;

    Scene()
    {
        kq_bench_startheap(64u << 20);
        kq_plugin_callbackinsert("kq_driver_screensetmodecb", bench_setmode);
        kq_screen_insertmode(WIDTH, HEIGHT, 16, 0, nullptr, nullptr, "bench");
        kq_screen_setmode(WIDTH, HEIGHT, 16, -1, "bench");
        kq_screen_setbuffer(screen.data());
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
        kq_eng3d_setclipping(0, WIDTH - 1, 0, HEIGHT - 1, 32767);
        std::mt19937 random(2614);
        std::uniform_real_distribution<float> x(0, WIDTH), y(0, HEIGHT), outside(-300, 300);
        for (int i = 0; i < NBLINE; ++i) {
            Line l = {x(random), y(random), x(random), y(random)};
            if (i % 2 == 1) { // the second end pushed out across an edge
                const float push = outside(random);
                (i % 4 == 1 ? l.x2 : l.y2) += push + (push < 0 ? -WIDTH : WIDTH);
            }
            line.push_back(l);
            if (bench_clip(l)) clipped.push_back(l);
        }
        for (int k = 0; k < 3; ++k) kq_winbox_insertfont(glyphsheet(), 8, 12, KQ_WINBOX_FONTPROPORTIONAL);
        for (int i = 0; i < NBTEXTLINE; ++i) {
            std::string characters;
            for (int c = 0; c < TEXTLENGTH; ++c) characters += static_cast<char>(' ' + (i * 7 + c * 13) % 95);
            text.push_back(characters);
        }
    }

    static kq_tbitmap* glyphsheet()
    {
        kq_tbitmap* sheet = kq_bitmap_create("glyphs", 128, 72, 32);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 128; ++x)
                if (x % 8 < 6 && y % 12 < 9) std::fill_n(sheet->picture + 4 * (y * 128 + x), 4, uint8_t{255});
        return sheet;
    }
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

// The plain loop: n = longest side + 1 pixels stepped from the first end, no clipping needed.
void bench_dda(uint16_t* screen, const Line& l, uint16_t colour)
{
    const float dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    const int n = static_cast<int>(std::max(std::fabs(dx), std::fabs(dy))) + 1;
    const float stepx = dx / static_cast<float>(n), stepy = dy / static_cast<float>(n);
    float x = l.x1, y = l.y1;
    for (int k = 0; k < n; ++k) {
        screen[static_cast<int>(y) * WIDTH + static_cast<int>(x)] = colour;
        x += stepx;
        y += stepy;
    }
}

void BM_FastLine2dVsPlainDda(benchmark::State& state)
{
    Scene& s = scene();
    kq_bench_pair(
        state,
        [&s] {
            for (const Line& l : s.line) kq_render_fastline2d(l.x1, l.y1, l.x2, l.y2, 0xFFFF);
        },
        [&s] {
            for (const Line& l : s.clipped) bench_dda(s.screen.data(), l, 0xFFFF);
            benchmark::ClobberMemory();
        });
    state.counters["lines_drawn"] = static_cast<double>(s.clipped.size());
    state.SetItemsProcessed(state.iterations() * NBLINE);
}
BENCHMARK(BM_FastLine2dVsPlainDda)->Unit(benchmark::kMillisecond);

// A frame holds 40 text lines: the row goes back to the top as a frame's flush would.
void BM_FastPrint(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        for (int i = 0; i < NBTEXTLINE; ++i) {
            if (i % LINESPERSCREEN == 0) ptr_teng3d->fastprintline = 0;
            kq_render_fastprint(s.text[i].c_str(), 0xFFFF);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBTEXTLINE * TEXTLENGTH);
    state.SetLabel("items are characters");
}
BENCHMARK(BM_FastPrint)->Unit(benchmark::kMillisecond);

} // namespace
