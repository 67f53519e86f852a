// Feeds arbitrary bytes, as a memory file, to the old flat picture reader ("qly" files), then uses
// the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_fuzzpicture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzpicture_writeseeds("qly", kq_bitmap_saveqly);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadqly, "fuzz.qly", data, size);
    return 0;
}
