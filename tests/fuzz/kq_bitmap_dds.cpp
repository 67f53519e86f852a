// Feeds arbitrary bytes, as a memory file, to the DDS reader (header, block sizes against the file),
// then uses the picture it gives.
#include <cstdint>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    static const char* const codes[] = {"DXT1", "DXT3", "DXT5"};
    for (int mode = 0; mode <= 2; ++mode) {
        kq_tbitmap* picture = kq_fuzzcodec_scene(13, 9, 32);
        std::vector<uint8_t> blocks(static_cast<size_t>(kq_bitmap_getkqtcsize(picture, mode)));
        kq_bitmap_converttokqtc(picture, blocks.data(), mode);
        kq_fuzzcodec_writeseed(std::string("seed") + codes[mode] + ".dds", kq_ddsbytes(codes[mode], 13, 9, blocks));
        kq_bitmap_free(picture);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzzpicture_load(kq_bitmap_loaddds, "fuzz.dds", data, size);
    return 0;
}
