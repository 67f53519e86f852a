// Packs arbitrary inputs with every method and checks that each unpacks to the same bytes and
// that no packer writes past kq_crunch_getsize. Given an empty corpus folder, the target first fills
// it with bytes worth packing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/files/kq_crunch.h"
#include "tests/support/kq_fuzzseeds.h"

// The compressor's working memory comes from the engine heap.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) kq_fuzz_writeseed(corpus, "sample", kq_fuzz_sample());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16) return 0;
    int n = static_cast<int>(size);
    for (int method = 0; method <= 5; method++) {
        std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(n)));
        int packedsize = n;
        kq_crunch_pack(data, nullptr, packed.data(), 0, &packedsize, method);
        packed.resize(static_cast<size_t>(packedsize));
        std::vector<uint8_t> out(size);
        void* source = packed.data();
        void* destination = out.data();
        if (kq_crunch_unpack(&source, packedsize, &destination, n, method) != 0) __builtin_trap();
        if (std::memcmp(out.data(), data, size) != 0) __builtin_trap();
    }
    return 0;
}
