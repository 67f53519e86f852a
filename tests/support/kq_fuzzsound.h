// Shared steps of the sound readers' fuzz targets: the engine they need, seed files made by the
// engine's own writers, and the use of a loaded sound that must stay inside its buffers.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/sound/kq_sound.h"

// The driver and a host-backed engine heap large enough for the longest sound a 64 KiB input can
// describe.
inline void kq_fuzzsound_start()
{
    kq_driver_start(-1, nullptr, 256 * 1024 * 1024, nullptr,
                    [](int size) { return std::malloc(static_cast<size_t>(size)); }, [](void* block) { std::free(block); },
                    [](void* block, int size) { return std::realloc(block, static_cast<size_t>(size)); }, nullptr);
    kq_file_setcachesize(8192);
}

// With KQ_FUZZ_SEEDS naming a folder, writes there what save(sound, memory file) writes for a short
// tone, mono and stereo, plain and in every codec, to seed the fuzzer's corpus.
inline void kq_fuzzsound_writeseeds(const char* extension, int (*save)(kq_tsound*, const char*))
{
    const char* folder = std::getenv("KQ_FUZZ_SEEDS");
    if (folder == nullptr) return;
    int seed = 0;
    for (int stereo : {0, 1}) {
        for (int codec = 0; codec <= 5; ++codec) {
            kq_tsound* sound = kq_sound_create("seed", 22050, stereo, 37);
            auto* samples = static_cast<int16_t*>(sound->buffer);
            for (int i = 0; i < sound->size / 2; ++i) samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.3));
            kq_sound_crunch(sound, codec);
            const std::string name = std::string("seed.") + extension;
            kq_filememory_directcreate(name.c_str());
            save(sound, name.c_str());
            void* data = nullptr;
            int size = 0;
            kq_filememory_getbuffer(name.c_str(), &data, &size);
            std::ofstream(std::string(folder) + "/seed" + std::to_string(seed++) + "." + extension, std::ios::binary)
                .write(static_cast<const char*>(data), size);
            kq_filememory_uninstall(name.c_str());
            kq_sound_free(sound);
        }
    }
}

// The sound written again in a memory file of that name.
inline void kq_fuzzsound_save(kq_tsound* sound, const char* name, int (*save)(kq_tsound*, const char*))
{
    kq_filememory_directcreate(name);
    save(sound, name);
    kq_filememory_uninstall(name);
}

// Decodes the sound, reads every sample, and for sounds of moderate size writes it again as a WAV
// file and packed: a loaded sound's fields must describe its buffer, and be ones its files hold.
inline void kq_fuzzsound_use(kq_tsound* sound)
{
    if (sound == nullptr) return;
    kq_sound_crunch(sound, 0);
    const auto* samples = static_cast<const int16_t*>(sound->buffer);
    volatile int sum = 0;
    for (int i = 0; i < kq_sound_getnbsample(sound) * (1 + sound->stereo); ++i) sum = sum + samples[i];
    if (sound->size <= 1 << 18) {
        kq_fuzzsound_save(sound, "again.wav", kq_sound_savewav);
        kq_sound_crunch(sound, 4);
        kq_fuzzsound_save(sound, "again.snd", kq_sound_saveall);
    }
    kq_sound_free(sound);
}
