// Feeds arbitrary blocks to every decoder of the compressor. The first three bytes choose the
// method and the unpacked size; the rest is the packed block, given with its exact length, so
// that the sanitizers see any read past it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_crunch.h"
#include "engine/kernel/kq_plugin.h"

// The compressor's working memory comes from the engine heap.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_lowdriver_install();
    kq_plugin_install();
    kq_lowmem_init(64 * 1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    int method = data[0] % 6;
    int n = (data[1] | data[2] << 8) + 1;
    std::vector<uint8_t> block(data + 3, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(n));
    void* source = block.data();
    void* destination = out.data();
    int result = kq_crunch_unpack(&source, static_cast<int>(block.size()), &destination, n, method);
    long consumed = static_cast<uint8_t*>(source) - block.data();
    if (result == 0 ? consumed > static_cast<long>(block.size()) : consumed != 0) __builtin_trap();
    return 0;
}
