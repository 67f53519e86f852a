// Feeds arbitrary coefficients to the DCT decoder (sizes and alpha from the first bytes, the data
// at its exact size), then the rest as the packed data of method 7, both as a picture's stored data
// and as a packed frame.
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
    for (int alpha = 0; alpha <= 1; ++alpha) {
        kq_tbitmap* picture = kq_fuzzcodec_scene(23, 17, alpha != 0 ? 32 : 24);
        std::vector<uint8_t> coefficients(static_cast<size_t>(kq_bitmap_getdctsize(picture)));
        kq_bitmap_converttodct(picture, reinterpret_cast<int8_t*>(coefficients.data()));
        kq_fuzzcodec_writeseed("seed" + std::to_string(alpha), std::vector<uint8_t>{22, 16, uint8_t(alpha)} + coefficients + kq_fuzzcodec_packed(picture, 7));
        kq_bitmap_free(picture);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KqFuzzInput input = {data, size};
    const int sizex = input.dimension(64), sizey = input.dimension(64), alpha = input.byte() & 1;
    kq_tbitmap* picture = kq_bitmap_create("fuzz", sizex, sizey, alpha != 0 ? 32 : 24);
    // A clear pixel makes the picture's alpha test answer 1, so the size counts the alpha planes.
    if (alpha != 0) picture->picture[0] = 128;
    const std::vector<uint8_t> coefficients = input.bytes(static_cast<size_t>(kq_bitmap_getdctsize(picture)));
    kq_bitmap_convertfromdct(picture, reinterpret_cast<const int8_t*>(coefficients.data()), alpha);
    kq_bitmap_free(picture);

    std::vector<uint8_t> packed = input.rest();
    kq_fuzzcodec_decrunch(sizex, sizey, alpha != 0 ? 32 : 24, 7, packed);
    std::vector<uint8_t> frame(static_cast<size_t>(sizex) * sizey * 2);
    uint8_t* in = packed.data();
    uint8_t* out = frame.data();
    kq_crunch_unpack7(&in, &out, sizex, sizey, static_cast<int>(packed.size()));
    return 0;
}
