// Feeds arbitrary bytes, as a memory file, to the native picture reader ("QLXF" chunks of every
// version), then uses the picture it gives.
#include <cstdint>

#include "engine/image/kq_bitmap.h"
#include "tests/support/kq_fuzzpicture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzpicture_writeseeds("qlx", kq_bitmap_save);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_load, "fuzz.qlx", data, size);
    return 0;
}
