// Packs arbitrary inputs with method 3 and checks that the indexed match search picks the matches
// of the plain walk over each key's candidates. The first byte repeats the rest up to 16 times, a
// byte changed in each copy, so that short inputs also reach keys with more candidates than one
// search examines and matches of full length; the second sets the share of history. Given an empty
// corpus folder, the target first fills it with bytes worth packing, repeated and with history.
#include <cstdint>
#include <vector>

#include "engine/files/kq_crunch.h"
#include "tests/support/kq_crunchref.h"
#include "tests/support/kq_fuzzseeds.h"

// The compressor's working memory comes from the engine heap.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    // Four copies, a quarter of them history.
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) {
        std::vector<uint8_t> rest{1};
        const std::vector<uint8_t> sample = kq_fuzz_sample();
        rest.insert(rest.end(), sample.begin(), sample.end());
        kq_fuzz_writeseeds(corpus, {{3, rest}});
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 1 << 14) return 0;
    const int copies = 1 + data[0] % 16;
    std::vector<uint8_t> input;
    for (int copy = 0; copy < copies; copy++) {
        input.insert(input.end(), data + 2, data + size);
        input[input.size() - 1 - static_cast<size_t>(copy * 7) % (size - 2)] ^= static_cast<uint8_t>(copy);
    }
    const int total = static_cast<int>(input.size());
    const int history = total * (data[1] % 4) / 4;
    const int n = total - history;
    std::vector<uint8_t> packed(static_cast<size_t>(kq_crunch_getsize(n)));
    std::vector<uint8_t> expected(packed.size());
    int packedsize = n;
    int expectedsize = n;
    kq_crunch_pack(input.data(), nullptr, packed.data(), history, &packedsize, 3);
    kq_crunchref_pack3(input.data(), expected.data(), history, &expectedsize);
    if (packedsize != expectedsize) __builtin_trap();
    packed.resize(static_cast<size_t>(packedsize));
    expected.resize(static_cast<size_t>(packedsize));
    if (packed != expected) __builtin_trap();
    return 0;
}
