// Feeds arbitrary bytes, as a memory file, to the IFF reader (chunk search, ByteRun1), then uses the
// picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    KqBytes plain;
    for (int i = 0; i < 35; ++i) plain.push_back(static_cast<uint8_t>(i * 11));
    kq_fuzzcodec_writeseed("plain.iff", kq_iffbytes(7, 5, 8, 0, plain));
    kq_fuzzcodec_writeseed("packed.iff", kq_iffbytes(7, 5, 8, 1, {0xF0, 3, 0x04, 1, 2, 3, 4, 5, 0x81, 9}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loadiff, "fuzz.iff", data, size);
    return 0;
}
