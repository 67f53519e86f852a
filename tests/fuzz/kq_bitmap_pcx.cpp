// Feeds arbitrary bytes, as a memory file, to the PCX reader (run-length rows, the trailing colour
// map), then uses the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzcodec_writeseed("packed.pcx", kq_pcxbytes(5, 1, 5, 3, 6, {1, 0xC3, 7, 2, 0xC5, 9, 0xC1, 0xC1, 4, 0xC6, 0}));
    kq_fuzzcodec_writeseed("plain.pcx", kq_pcxbytes(5, 0, 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadpcx, "fuzz.pcx", data, size);
    return 0;
}
