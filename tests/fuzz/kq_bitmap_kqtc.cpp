// Feeds arbitrary blocks to the block-compressed texture decoder (sizes and mode from the first
// bytes, the blocks at their exact size), then the rest as the packed data of method 6, both as a
// picture's stored data and as a packed frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "engine/image/kq_crunch_frame.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    for (int mode = 0; mode <= 2; ++mode) {
        kq_tbitmap* picture = kq_fuzzcodec_scene(23, 17, mode == 0 ? 24 : 32);
        std::vector<uint8_t> blocks(static_cast<size_t>(kq_bitmap_getkqtcsize(picture, mode)));
        kq_bitmap_converttokqtc(picture, blocks.data(), mode);
        kq_fuzzcodec_writeseed("seed" + std::to_string(mode), std::vector<uint8_t>{22, 16, uint8_t(mode)} + blocks + kq_fuzzcodec_packed(picture, 6));
        kq_bitmap_free(picture);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KqFuzzInput input = {data, size};
    const int sizex = input.dimension(64), sizey = input.dimension(64), mode = input.byte() % 3;
    kq_tbitmap* picture = kq_bitmap_create("fuzz", sizex, sizey, 8);
    const std::vector<uint8_t> blocks = input.bytes(static_cast<size_t>(kq_bitmap_getkqtcsize(picture, mode)));
    kq_bitmap_convertfromkqtc(picture, blocks.data(), mode);
    kq_bitmap_free(picture);

    std::vector<uint8_t> packed = input.rest();
    kq_fuzzcodec_decrunch(sizex, sizey, mode == 0 ? 24 : 32, 6, packed);
    std::vector<uint8_t> frame(static_cast<size_t>(sizex) * sizey * 2);
    uint8_t* in = packed.data();
    uint8_t* out = frame.data();
    kq_crunch_unpack6(&in, &out, sizex, sizey, static_cast<int>(packed.size()));
    return 0;
}
