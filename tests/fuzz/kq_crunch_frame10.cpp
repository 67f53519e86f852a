// Feeds an arbitrary stream to the method-10 frame decoder (sizes first, the stream at its exact
// length), directly and as the stored data of a picture packed with method 10.
#include <cstdint>

#include "engine/image/kq_crunch_frame.h"
#include "tests/support/kq_fuzzcodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    kq_fuzzcodec_frameseeds(kq_crunch_pack10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq_fuzzcodec_frame(data, size, kq_crunch_unpack10, 10);
    return 0;
}
