// Pictures of the benchmarks: the engine heap with the picture module, and pictures of noise.
#pragma once

#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_benchheap.h"

inline bool kq_bench_startpictures(uint32_t heapsize)
{
    kq_bench_startheap(heapsize);
    kq_bitmap_install();
    return true;
}

// A picture whose stored bytes are xorshift noise, the same at every run.
inline kq_tbitmap* kq_bench_noisepicture(int sizex, int sizey, int bits)
{
    kq_tbitmap* picture = kq_bitmap_create("bench", sizex, sizey, bits);
    uint32_t seed = 2463534242u;
    for (int i = 0; i < picture->size; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        picture->picture[i] = static_cast<uint8_t>(seed);
    }
    return picture;
}
