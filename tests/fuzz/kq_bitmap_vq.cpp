// Feeds arbitrary data to the vector-quantisation decoder (sizes and depth from the first bytes,
// then the data, whose first byte names the block size, at the exact size that block size needs),
// then the rest as the packed data of method 8, both as a picture's stored data and as a packed
// frame.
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
    for (int s : {2, 4}) {
        kq_tbitmap* picture = kq_fuzzcodec_scene(23, 17, s == 2 ? 24 : 32);
        std::vector<uint8_t> code(static_cast<size_t>(kq_bitmap_getvqsize(picture, s)));
        kq_bitmap_converttovq(picture, s, code.data());
        kq_bitmap_setquantization(s == 2 ? 0 : 1);
        kq_fuzzcodec_writeseed("seed" + std::to_string(s), std::vector<uint8_t>{22, 16, uint8_t(s == 2 ? 2 : 3), uint8_t(s)} + code + kq_fuzzcodec_packed(picture, 8));
        kq_bitmap_setquantization(0);
        kq_bitmap_free(picture);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KqFuzzInput input = {data, size};
    const int sizex = input.dimension(64), sizey = input.dimension(64);
    static const int depths[] = {8, 16, 24, 32};
    const int bitpixel = depths[input.byte() & 3];
    const int s = input.byte();
    kq_tbitmap* picture = kq_bitmap_create("fuzz", sizex, sizey, bitpixel);
    std::vector<uint8_t> code = input.bytes(s == 2 || s == 4 ? static_cast<size_t>(kq_bitmap_getvqsize(picture, s)) : 1);
    code[0] = static_cast<uint8_t>(s);
    kq_bitmap_convertfromvq(picture, code.data());
    kq_bitmap_free(picture);

    std::vector<uint8_t> packed = input.rest();
    kq_fuzzcodec_decrunch(sizex, sizey, bitpixel == 32 ? 32 : 24, 8, packed);
    std::vector<uint8_t> frame(static_cast<size_t>(sizex) * sizey * 2);
    uint8_t* in = packed.data();
    uint8_t* out = frame.data();
    kq_crunch_unpack8(&in, &out, sizex, sizey, static_cast<int>(packed.size()));
    return 0;
}
