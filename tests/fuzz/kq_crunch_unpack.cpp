// Feeds arbitrary blocks to every decoder of the compressor. The first three bytes choose the
// method and the unpacked size; the rest is the packed block, given with its exact length, so
// that the sanitizers see any read past it. Given an empty corpus folder, the target first fills it
// with a block of each method, packed by the compressor.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/kq_crunch.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

// The sample packed with each method, after its method and unpacked size.
void fuzz_writeseeds(const char* folder)
{
    const std::vector<uint8_t> sample = kq_fuzz_sample();
    const int n = static_cast<int>(sample.size());
    for (int method = 0; method <= 5; method++) {
        std::vector<uint8_t> input{static_cast<uint8_t>(method), static_cast<uint8_t>(n - 1), static_cast<uint8_t>((n - 1) >> 8)};
        std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(n)));
        int packedsize = n;
        kq_crunch_pack(sample.data(), nullptr, packed.data(), 0, &packedsize, method);
        input.insert(input.end(), packed.begin(), packed.begin() + packedsize);
        kq_fuzz_writeseed(folder, "method" + std::to_string(method), input);
    }
}

} // namespace

// The compressor's working memory comes from the engine heap.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) fuzz_writeseeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    int method = data[0] % 6;
    int n = (data[1] | data[2] << 8) + 1;
    std::vector<uint8_t> block(data + 3, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(n));
    void* source = block.data();
    void* destination = out.data();
    int result = kq_crunch_unpack(&source, static_cast<int>(block.size()), &destination, n, method);
    long consumed = static_cast<uint8_t*>(source) - block.data();
    if (result == 0 ? consumed > static_cast<long>(block.size()) : consumed != 0) __builtin_trap();
    return 0;
}
