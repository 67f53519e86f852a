// Streamed music: the data of one WAV file handed to the driver's streaming double buffer in
// blocks of 16384 bytes, as stored in the file, going back to the data start at its end.
#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"

namespace {

kq_tglobalsound& music_global() { return ptr_tglobalsound; }

bool music_running() { return music_global().musicbuffer != nullptr; }

// Reads the next block into the buffer, going back to the data start whenever the data ends: data
// shorter than a block repeats within it. True when the read went back.
bool music_fill()
{
    kq_tglobalsound& g = music_global();
    auto* block = static_cast<uint8_t*>(g.musicbuffer);
    const int datasize = g.musicinfo->datasize;
    bool wrapped = false;
    for (int filled = 0; filled < g.musicblocksize;) {
        if (g.musicposition >= datasize) {
            kq_file_seek(g.musicfile, g.musicinfo->dataoffset, 0);
            g.musicposition = 0;
            wrapped = true;
        }
        const int n = std::min(g.musicblocksize - filled, datasize - g.musicposition);
        kq_file_read(g.musicfile, block + filled, n);
        filled += n;
        g.musicposition += n;
    }
    return wrapped;
}

} // namespace

void kq_sound_releasemusic()
{
    kq_tglobalsound& g = music_global();
    if (!music_running()) return;
    kq_file_close(g.musicfile);
    kq_mem_deallocdebug(g.musicbuffer, KQ_SOUND_SOURCE, __LINE__);
    kq_mem_deallocdebug(g.musicinfo, KQ_SOUND_SOURCE, __LINE__);
    g.musicbuffer = nullptr;
    g.musicinfo = nullptr;
    g.musicfile = -1;
    g.musicposition = 0;
}

void kq_sound_initmusic(const char* path, int volume, int value)
{
    if (!kq_driver_issoundenabled()) return;
    kq_sound_resetmusic();
    kq_tglobalsound& g = music_global();
    g.musicblocksize = KQ_SOUND_MUSICBLOCKSIZE;
    kq_twavinfo* info = kq_sound_loadwavinfo(path);
    if (!info) return;
    int file = -1;
    // Without data there is nothing to stream.
    if (info->datasize > 0) kq_file_open(path, &file, 1);
    if (file < 0) {
        kq_mem_deallocdebug(info, KQ_SOUND_SOURCE, __LINE__);
        return;
    }
    g.musicinfo = info;
    g.musicfile = file;
    g.musicbuffer = kq_mem_clearallocdebug(static_cast<uint32_t>(g.musicblocksize), KQ_SOUND_SOURCE, __LINE__);
    kq_file_seek(file, info->dataoffset, 0);
    g.musicposition = 0;
    music_fill();
    kq_driver_soundinitdoublebuffer(g.musicbuffer, info->samplerate, info->channels - 1, 2 * g.musicblocksize,
                                    kq_sound_scalevolume(volume), value);
    music_fill();
}

int kq_sound_updatemusic(int volume, int value)
{
    if (!kq_driver_issoundenabled() || !music_running()) return 1;
    if (kq_driver_soundwritedoublebuffer(music_global().musicbuffer, kq_sound_scalevolume(volume), value) == 0)
        return 0;
    return music_fill() ? 1 : 0;
}

void kq_sound_resetmusic()
{
    if (!kq_driver_issoundenabled() || !music_running()) return;
    kq_driver_soundresetdoublebuffer();
    kq_sound_releasemusic();
}
