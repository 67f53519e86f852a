// Fixture of the play, music and script tests of sounds: a disc folder, the driver started, the
// sound module installed with its output on, and WAV files written on the disc by the engine.
#pragma once

#include <string>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/sound/kq_sound.h"
#include "platform/os.h"
#include "tests/engine/sound/kq_sound_testutil.h"
#include "tests/support/kq_file_fixture.h"

class KqSoundPlayTest : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        use(kq_sound_install, kq_sound_uninstall);
        use(kq_sound_init, [] { kq_sound_reset(); });
    }

    // The bytes of a WAV file of these interleaved samples.
    static std::string wavbytes(const std::vector<int16_t>& samples, int stereo = 0, int frequency = 32000)
    {
        kq_tsound* sound = kq_soundof(samples, stereo, frequency);
        kq_filememory_directcreate("made.wav");
        kq_sound_savewav(sound, "made.wav");
        std::string bytes = kq_memoryfilebytes("made.wav");
        kq_filememory_uninstall("made.wav");
        kq_sound_free(sound);
        return bytes;
    }

    // A mono WAV file on the disc: frames of one value at 32000 Hz, which the voices play unchanged.
    void wavfile(const std::string& name, int frames = 320, int16_t value = 1000) const
    {
        disc.write(name, wavbytes(std::vector<int16_t>(static_cast<size_t>(frames), value)));
    }

    static void wait(int milliseconds) { OSSleepTicks(OSMillisecondsToTicks(milliseconds)); }

    // The names of the cache's cells holding a sound, "" for a free cell.
    static std::vector<std::string> cachednames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < kq_sound_getcachesize(); ++i) {
            const auto* cell = static_cast<const kq_tsoundcachecell*>(kq_xarray_getcell(ptr_tglobalsound.cache, i, 0));
            names.emplace_back(cell->sound ? cell->name : "");
        }
        return names;
    }

    static std::vector<std::string> pendingnames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < ptr_tglobalsound.nbprefetch; ++i) names.emplace_back(ptr_tglobalsound.prefetch[i].name);
        return names;
    }

    // Voices the driver is playing.
    static int busyvoices()
    {
        int busy = 0;
        for (int voice = 0; voice < KQ_SOUND_NBVOICE; ++voice) busy += kq_sound_getstate(voice) == 1;
        return busy;
    }
};
