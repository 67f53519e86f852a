// Feeds arbitrary bytes, as a memory file, to the BMP reader (padded rows either way up, palettes,
// 16-bit pixels), then uses the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    KqBytes rows;
    for (int i = 0; i < 3 * 12; ++i) rows.push_back(static_cast<uint8_t>(i * 13));
    kq_fuzzcodec_writeseed("deep.bmp", kq_bmpbytes(24, 3, 3, rows));
    kq_fuzzcodec_writeseed("topdown.bmp", kq_bmpbytes(16, 5, -3, KqBytes(rows.begin(), rows.begin() + 36)));
    kq_fuzzcodec_writeseed("indexed.bmp", kq_bmpbytes(8, 6, 2, KqBytes(16, 7)));
    kq_fuzzcodec_writeseed("v5header.bmp", kq_bmpbytes(8, 6, 2, KqBytes(16, 7), 0, 124, 4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadbmp, "fuzz.bmp", data, size);
    return 0;
}
