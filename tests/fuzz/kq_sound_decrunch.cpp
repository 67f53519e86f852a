// Feeds arbitrary streams to every sound codec's decoder. The first three bytes choose the codec,
// the channels and the frame count; the rest is the stream, given with its exact length, so that
// the sanitizers see any read past it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/kq_sound.h"

namespace {

using tdecoder = int (*)(const void**, int, void**, int, int);
constexpr tdecoder decoders[] = {kq_sound_decrunch1, kq_sound_decrunch2, kq_sound_decrunch3, kq_sound_decrunch4,
                                 kq_sound_decrunch5};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int codec = data[0] % 5;
    const int stereo = data[0] / 5 % 2;
    const int frames = data[1] | data[2] << 8;
    const int bytes = frames * 2 * (1 + stereo);
    std::vector<uint8_t> stream(data + 3, data + size);
    std::vector<int16_t> samples(static_cast<size_t>(bytes / 2));
    const void* source = stream.data();
    void* destination = samples.data();
    const int result = decoders[codec](&source, static_cast<int>(stream.size()), &destination, stereo, bytes);
    const long consumed = static_cast<const uint8_t*>(source) - stream.data();
    const long produced = static_cast<int16_t*>(destination) - samples.data();
    const int count = kq_sound_getcrunchcount(codec + 1, stereo, bytes);
    if (result == 0 ? consumed != count || produced != bytes / 2 : consumed != 0 || produced != 0) __builtin_trap();
    return 0;
}
