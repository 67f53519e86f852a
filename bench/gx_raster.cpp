// 1,000 random triangles over a 640 x 480 frame through the graphics stand-in (perspective,
// clipping, depth test), beside a plain fill of the same triangles' spans (a memset per span) in
// the same run. "Mpixels/s" is each fill's rate over the plain fill's pixel count; "ratio" is the
// stand-in's time over the plain fill's. Each kind of triangle is measured on its own: one colour,
// colours per corner, and colours per corner blended over what is there.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gx.h"
#include "platform/mtx.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTriangles = 1000;
constexpr float kAspect = float(kWidth) / kHeight;

enum Kind { kFlat, kGouraud, kBlended };

struct Corner {
    float sx, sy, z; // screen position and camera depth
    uint8_t rgba[4];
};

std::vector<Corner> randomtriangles(Kind kind)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<Corner> corners(3 * kTriangles);
    for (size_t i = 0; i < corners.size(); ++i) {
        Corner& c = corners[i];
        c.sx = float(next() % (kWidth * 16)) / 16.0f;
        c.sy = float(next() % (kHeight * 16)) / 16.0f;
        c.z = 20.0f + float(next() % 1800) / 10.0f;
        const Corner& first = corners[i - i % 3];
        for (int k = 0; k < 4; ++k)
            c.rgba[k] = kind == kFlat && i % 3 ? first.rgba[k] : static_cast<uint8_t>(next());
        if (kind != kBlended) c.rgba[3] = 255;
    }
    return corners;
}

void setupgx(Kind kind)
{
    GXInit(nullptr, 0);
    GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    GXSetScissor(0, 0, kWidth, kHeight);
    Mtx44 projection;
    C_MTXPerspective(projection, 90, kAspect, 16, 1000);
    GXSetProjection(projection, GX_PERSPECTIVE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(true, GX_LEQUAL, kind != kBlended);
    if (kind == kBlended) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, kWidth, kHeight);
    GXSetDispCopyDst(kWidth, kHeight);
}

void drawgx(const std::vector<Corner>& corners)
{
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, static_cast<uint16_t>(corners.size()));
    for (const Corner& c : corners) {
        // Eye space of the point that projects to (sx, sy) at depth z.
        const float x = (c.sx / kWidth * 2.0f - 1.0f) * kAspect * c.z;
        const float y = (1.0f - c.sy / kHeight * 2.0f) * c.z;
        GXPosition3f32(x, y, -c.z);
        GXColor4u8(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
    }
    GXEnd();
}

// The plain fill: each triangle's rows between its edges at pixel centres, one memset per span.
int64_t plainfill(const std::vector<Corner>& corners, std::vector<uint32_t>& frame)
{
    int64_t pixels = 0;
    for (size_t t = 0; t < corners.size(); t += 3) {
        const Corner* v[3] = {&corners[t], &corners[t + 1], &corners[t + 2]};
        std::sort(v, v + 3, [](const Corner* a, const Corner* b) { return a->sy < b->sy; });
        const int first = std::max(0, int(std::ceil(v[0]->sy - 0.5f)));
        const int end = std::min(kHeight, int(std::ceil(v[2]->sy - 0.5f)));
        auto edgex = [](const Corner* a, const Corner* b, float y) {
            return a->sx + (b->sx - a->sx) * (y - a->sy) / (b->sy - a->sy);
        };
        for (int y = first; y < end; ++y) {
            const float yc = float(y) + 0.5f;
            const float xa = edgex(v[0], v[2], yc);
            const float xb = yc < v[1]->sy ? edgex(v[0], v[1], yc) : edgex(v[1], v[2], yc);
            const int x0 = std::max(0, int(std::ceil(std::min(xa, xb) - 0.5f)));
            const int x1 = std::min(kWidth, int(std::ceil(std::max(xa, xb) - 0.5f)));
            if (x0 >= x1) continue;
            std::memset(&frame[size_t(y) * kWidth + x0], v[0]->rgba[0], size_t(x1 - x0) * sizeof(uint32_t));
            pixels += x1 - x0;
        }
    }
    return pixels;
}

void filltriangles(benchmark::State& state, Kind kind)
{
    const std::vector<Corner> corners = randomtriangles(kind);
    setupgx(kind);
    std::vector<uint8_t> xfb(size_t(kWidth) * kHeight * 2);
    std::vector<uint32_t> plain(size_t(kWidth) * kHeight);
    double gxtime = 0, plaintime = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        GXCopyDisp(xfb.data(), true);
        auto t0 = Clock::now();
        drawgx(corners);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        pixels += plainfill(corners, plain);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        gxtime += std::chrono::duration<double>(t1 - t0).count();
        plaintime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["Mpixels/s"] = gxtime > 0 ? double(pixels) / gxtime / 1e6 : 0;
    state.counters["plain Mpixels/s"] = plaintime > 0 ? double(pixels) / plaintime / 1e6 : 0;
    state.counters["ratio"] = plaintime > 0 ? gxtime / plaintime : 0;
}

void BM_gx_flat_vs_memset(benchmark::State& state) { filltriangles(state, kFlat); }
void BM_gx_gouraud_vs_memset(benchmark::State& state) { filltriangles(state, kGouraud); }
void BM_gx_blended_vs_memset(benchmark::State& state) { filltriangles(state, kBlended); }

} // namespace

BENCHMARK(BM_gx_flat_vs_memset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gx_gouraud_vs_memset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gx_blended_vs_memset)->Unit(benchmark::kMillisecond);
