// The engine heap of the benchmarks: the low driver and a heap taken from the host's allocator,
// larger than the console's memory so that whole test inputs fit at once.
#pragma once

#include <cstdlib>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_plugin.h"

inline bool kq_bench_startheap(uint32_t size)
{
    kq_lowdriver_install();
    kq_plugin_install();
    ptr_tplugin->rawalloc = [](int bytes) { return std::malloc(static_cast<size_t>(bytes)); };
    ptr_tplugin->rawdealloc = [](void* block) { std::free(block); };
    ptr_tplugin->rawrealloc = [](void* block, int bytes) { return std::realloc(block, static_cast<size_t>(bytes)); };
    kq_lowmem_init(size);
    return true;
}
