// Feeds arbitrary bytes, as a memory file, to the WAV readers (the description and the sound),
// then uses the sound they give.
#include <cstddef>
#include <cstdint>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/sound/kq_sound.h"
#include "tests/support/kq_fuzzsound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kq_fuzzsound_start();
    kq_fuzzsound_writeseeds("wav", kq_sound_savewav);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall("fuzz.wav", data, static_cast<int>(size));
    kq_twavinfo* info = kq_sound_loadwavinfo("fuzz.wav");
    // The description never claims data the file does not hold.
    if (info != nullptr && (info->datasize < 0 || int64_t{info->dataoffset} + info->datasize > int64_t(size)))
        __builtin_trap();
    kq_mem_deallocdebug(info, "fuzz", __LINE__);
    kq_fuzzsound_use(kq_sound_loadwav("fuzz.wav"));
    kq_filememory_uninstall("fuzz.wav");
    return 0;
}
