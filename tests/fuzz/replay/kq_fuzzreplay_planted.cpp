// A target of the replay's own test, replayed with the others: the input "overrun" reads one byte
// past its end, as a faulty reader would, and the sanitizers must stop its replay there. It writes
// one harmless seed, none where KQ_FUZZREPLAY_NOSEED stands for a target that forgot its seeds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seeds = std::getenv("KQ_FUZZ_SEEDS");
    if (seeds != nullptr && std::getenv("KQ_FUZZREPLAY_NOSEED") == nullptr) std::ofstream(std::string(seeds) + "/seed") << "seed";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char overrun[] = "overrun";
    if (size == sizeof overrun - 1 && std::memcmp(data, overrun, size) == 0) return data[size];
    return 0;
}
