// Feeds arbitrary bytes, as a memory file, to the GIF reader (LZW data, sub-blocks, interlacing,
// extensions), then uses the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzpicture_writeseeds("gif", kq_bitmap_savegif);
    KqBytes rows;
    for (int i = 0; i < 40; ++i) rows.push_back(static_cast<uint8_t>(i % 7));
    const KqBytes extensions = {0x21, 0xF9, 4, 1, 0, 0, 0x2C, 0, 0x21, 0xFE, 1, ',', 0};
    kq_fuzzcodec_writeseed("interlaced.gif", kq_gifbytes(4, 10, kq_gifdata(3, kq_gifrootcodes(rows, 3), 4), true, extensions));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A few kilobytes of LZW data can already describe tens of millions of pixels.
    if (size > 1 << 12) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadgif, "fuzz.gif", data, size);
    return 0;
}
