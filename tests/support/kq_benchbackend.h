// A 3D back end for benchmarks that only counts the engine's drawing calls.
#pragma once

#include <random>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_benchheap.h"

inline long kq_bench_nbcall = 0;

// Replaces the drawing slots of the installed engine by counters.
inline void kq_bench_countingbackend()
{
    kq_teng3dbackend& b = ptr_teng3d->backend;
    b.start = b.stop = b.end = b.clearscreen = [](kq_teng3d*) { return static_cast<int>(++kq_bench_nbcall); };
    b.shader = [](kq_tmaterial3d*, int, int, int) { return static_cast<int>(++kq_bench_nbcall); };
    b.begin = [](int) { return static_cast<int>(++kq_bench_nbcall); };
    b.vertex = [](float, float, float, float, float, float, float, float) { return static_cast<int>(++kq_bench_nbcall); };
}

// The 3D engine on a fresh heap over a 640 x 480 screen (the driver's set-mode a hook that does
// nothing; the software rasterizer draws into a buffer of its own), clipping the whole screen to the far limit 32767, its drawing slots counting; with
// `flags` lacking 0x20, on the software rasterizer instead.
inline void kq_bench_installengine(uint32_t flags = KQ_ENG3D_FLAG_HARDWARE)
{
    kq_bench_startheap(64u << 20);
    kq_plugin_callbackinsert("kq_driver_screensetmodecb", +[](kq_tgelcontainer*, kq_tplugin*) { return 0; });
    static std::vector<uint16_t> screen(640 * 480);
    const bool software = !(flags & KQ_ENG3D_FLAG_HARDWARE);
    kq_screen_insertmode(640, 480, 16, 0, nullptr, nullptr, "bench");
    kq_screen_setmode(640, 480, 16, -1, "bench");
    if (software) kq_screen_setbuffer(screen.data());
    kq_eng3d_install(flags, 4096);
    kq_eng3d_setclipping(0, 639, 0, 479, 32767);
    if (flags & KQ_ENG3D_FLAG_HARDWARE) kq_bench_countingbackend();
}

struct kq_tbenchpoint {
    float x, y, z;
};

// Camera-space quads 40 pixels wide at depths 20 to 420 of the installed engine, four corners
// each, front-facing: one in `acrossedge` centred on the window's right edge, the others well
// inside it; one in `acrossnear` with its first corner at depth 0.5, before the near plane.
inline std::vector<kq_tbenchpoint> kq_bench_quads(int count, int acrossedge, int acrossnear)
{
    const kq_teng3d& e = *ptr_teng3d;
    std::mt19937 random(2614);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<kq_tbenchpoint> corner;
    for (int i = 0; i < count; ++i) {
        const float depth = 20 + 400 * unit(random);
        const float sx = i % acrossedge == 0 ? 640 : 60 + 520 * unit(random), sy = 40 + 400 * unit(random);
        const float x = (sx - 320) * depth * e.projection, y = (sy - 240) * depth * e.projection;
        const float half = 20 * depth * e.projection;
        const float nearest = i % acrossnear == 0 ? 0.5f : depth;
        corner.insert(corner.end(), {{x - half, y - half, nearest},
                                     {x - half, y + half, depth},
                                     {x + half, y + half, depth},
                                     {x + half, y - half, depth}});
    }
    return corner;
}
