// Feeds arbitrary bytes, as a memory file, to the sound chunk reader ("SOUN" of every version),
// then uses the sound it gives.
#include <cstddef>
#include <cstdint>

#include "engine/files/kq_file.h"
#include "engine/sound/kq_sound.h"
#include "tests/support/kq_fuzzsound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzsound_start();
    kq_fuzzsound_writeseeds("snd", kq_sound_saveall);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall("fuzz.snd", data, static_cast<int>(size));
    kq_fuzzsound_use(kq_sound_load("fuzz.snd"));
    kq_filememory_uninstall("fuzz.snd");
    return 0;
}
