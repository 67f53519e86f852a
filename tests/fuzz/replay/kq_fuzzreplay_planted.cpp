// A target of the replay's own test, replayed with the others: the input "overrun" reads one byte
// past its end, as a faulty reader would, and the sanitizers must stop its replay there.
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char overrun[] = "overrun";
    if (size == sizeof overrun - 1 && std::memcmp(data, overrun, size) == 0) return data[size];
    return 0;
}
