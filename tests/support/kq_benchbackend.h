// A 3D back end for benchmarks that only counts the engine's drawing calls.
#pragma once

#include "engine/eng3d/kq_eng3d.h"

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
