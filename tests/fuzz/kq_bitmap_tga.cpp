// Feeds arbitrary bytes, as a memory file, to the TGA reader (colour maps, run-length packets, row
// order), then uses the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzpicture_writeseeds("tga", kq_bitmap_savetga);
    KqBytes map;
    for (int i = 0; i < 300 * 3; ++i) map.push_back(static_cast<uint8_t>(i));
    kq_fuzzcodec_writeseed("mapped.tga", kq_tgabytes(1, 8, 3, 2, 0, {1, 2, 3, 4, 5, 6}, map, "id"));
    kq_fuzzcodec_writeseed("packed.tga", kq_tgabytes(10, 24, 5, 2, 0x20, {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x84, 0, 0, 9}));
    kq_fuzzcodec_writeseed("packed16.tga", kq_tgabytes(10, 16, 4, 1, 0, {0x02, 1, 2, 3, 4, 5, 6, 0x80, 0xFF, 0x7F}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadtga, "fuzz.tga", data, size);
    return 0;
}
