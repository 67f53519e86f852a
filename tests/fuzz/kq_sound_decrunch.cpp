// Feeds arbitrary streams to every sound codec's decoder. The first three bytes choose the codec,
// the channels and the frame count; the rest is the stream, given with its exact length, so that
// the sanitizers see any read past it. Given an empty corpus folder, the target first fills it with
// a stream of each codec, mono and stereo, made by its encoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/kq_sound.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

using tencoder = void (*)(const void*, void*, int, int*);
using tdecoder = int (*)(const void**, int, void**, int, int);
constexpr tencoder encoders[] = {kq_sound_crunch1, kq_sound_crunch2, kq_sound_crunch3, kq_sound_crunch4, kq_sound_crunch5};
constexpr tdecoder decoders[] = {kq_sound_decrunch1, kq_sound_decrunch2, kq_sound_decrunch3, kq_sound_decrunch4,
                                 kq_sound_decrunch5};

// A tone that rises and falls, with a louder burst: every codec's steps, small and large.
std::vector<int16_t> fuzz_samples(int frames, int stereo)
{
    std::vector<int16_t> samples;
    for (int frame = 0; frame < frames; ++frame) {
        const int ramp = frame % 64 < 32 ? frame % 32 : 32 - frame % 32;
        const int value = (frame / 64 % 2 ? 900 : 60) * (ramp - 16);
        for (int channel = 0; channel <= stereo; ++channel) samples.push_back(static_cast<int16_t>(channel ? -value : value));
    }
    return samples;
}

void fuzz_writeseeds(const char* folder)
{
    constexpr int frames = 256;
    for (int codec = 0; codec < 5; ++codec) {
        for (int stereo = 0; stereo <= 1; ++stereo) {
            const std::vector<int16_t> samples = fuzz_samples(frames, stereo);
            int length = static_cast<int>(samples.size() * 2);
            std::vector<uint8_t> input{static_cast<uint8_t>(codec + 5 * stereo), frames & 0xFF, frames >> 8};
            std::vector<uint8_t> stream(static_cast<size_t>(kq_sound_getcrunchcount(codec + 1, stereo, length)));
            encoders[codec](samples.data(), stream.data(), stereo, &length);
            input.insert(input.end(), stream.begin(), stream.end());
            kq_fuzz_writeseed(folder, "codec" + std::to_string(codec + 1) + (stereo ? "stereo" : "mono"), input);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (const char* corpus = kq_fuzz_emptycorpus(*argc, *argv)) fuzz_writeseeds(corpus);
    return 0;
}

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
