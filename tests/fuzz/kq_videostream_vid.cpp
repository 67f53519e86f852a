// Feeds arbitrary bytes, as a memory file, to the "KQVD" movie reader, then reads frames past the
// last one so that every frame chunk and the wrap to the first are decoded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files/kq_file.h"
#include "engine/sound/kq_videostream.h"
#include "tests/support/kq_fuzzpicture.h"

namespace {

// Frames read from one input: enough to wrap a short movie, few enough to keep runs fast.
constexpr int FUZZ_READS = 6;

std::string fuzz_movie(int method, int frequency)
{
    kq_filememory_directcreate("seed.vid");
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_setsizex(stream, 16);
    kq_videostream_setsizey(stream, 8);
    kq_videostream_setvideocrunch(stream, method);
    kq_videostream_setframepersecond(stream, 10);
    kq_videostream_setsoundfrequency(stream, frequency);
    kq_videostream_open(stream, "seed.vid", KQ_VIDEOSTREAM_WRITE);
    for (int frame = 0; frame < 3; ++frame) {
        if (kq_tbitmap* picture = stream->bitmap)
            for (int i = 0; i < picture->size; ++i) picture->picture[i] = static_cast<uint8_t>(i * (frame + 3) / 5);
        if (kq_tsound* slice = stream->sound) {
            auto* samples = static_cast<int16_t*>(slice->buffer);
            for (int i = 0; i < slice->size / 2; ++i) samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.3 + frame));
        }
        kq_videostream_write(stream);
    }
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("seed.vid", &data, &size);
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
    kq_filememory_uninstall("seed.vid");
    return bytes;
}

// With KQ_FUZZ_SEEDS naming a folder, writes there short movies of every pack method, with and
// without sound.
void fuzz_writeseeds()
{
    const char* folder = std::getenv("KQ_FUZZ_SEEDS");
    if (folder == nullptr) return;
    int seed = 0;
    for (int method = 0; method <= 10; ++method)
        for (int frequency : {0, 8000}) {
            const std::string bytes = fuzz_movie(method, frequency);
            std::ofstream(std::string(folder) + "/seed" + std::to_string(seed++) + ".vid", std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzpicture_start();
    fuzz_writeseeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall("fuzz.vid", data, static_cast<int>(size));
    kq_tvideostream* stream = kq_videostream_new();
    if (kq_videostream_open(stream, "fuzz.vid", KQ_VIDEOSTREAM_READ))
        for (int i = 0; i < FUZZ_READS; ++i) kq_videostream_read(stream);
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    kq_filememory_uninstall("fuzz.vid");
    return 0;
}
