// Playing sounds by name through a small cache of loaded sounds. Each cell ages by one at every
// play or cache request and returns to full age when used; a cell of age 0 may be replaced. A
// missing sound is loaded at once, or, with a stream block size set, read in the background in
// pieces and completed by the per-frame mixer. Positional sounds take their volume from the
// distance and their panning from the direction seen by the listener.
#include <algorithm>

#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"

kq_tglobalsound ptr_tglobalsound;

namespace {

constexpr int PLAY_HELD = KQ_SOUND_KEEP | KQ_SOUND_LOOP;
constexpr int PLAY_VOLUMEMAX = 255;
constexpr float PLAY_LEVELMAX = 255.0f;
// The panning is the sine of the listener's angle to the sound a quarter turn on.
constexpr int PLAY_QUARTERTURN = 2048;

kq_tglobalsound& play_global() { return ptr_tglobalsound; }

bool play_enabled() { return kq_driver_issoundenabled() != 0; }

// Cache cells, by index: loading a sound may run plug-ins, so no cell pointer is kept across one.
int play_nbcell() { return kq_xarray_getnbcell(play_global().cache); }

kq_tsoundcachecell* play_cell(int index)
{
    return static_cast<kq_tsoundcachecell*>(kq_xarray_getcell(play_global().cache, index, 0));
}

void play_emptycell(kq_tsoundcachecell* cell)
{
    kq_sound_free(cell->sound);
    *cell = {};
}

void play_ageall()
{
    for (int i = 0; i < play_nbcell(); ++i) {
        kq_tsoundcachecell* cell = play_cell(i);
        cell->age = std::max(cell->age - 1, 0);
    }
}

// The cell holding a sound of that name (case of A-Z ignored), or -1.
int play_findcell(const char* name)
{
    for (int i = 0; i < play_nbcell(); ++i) {
        const kq_tsoundcachecell* cell = play_cell(i);
        if (cell->sound && kq_str_cmpcase(cell->name, name) == 0) return i;
    }
    return -1;
}

// The cell a newly loaded sound goes to: the first free one, else the first of age 0; -1 when
// every cell holds a sound used recently.
int play_choosecell()
{
    for (int i = 0; i < play_nbcell(); ++i)
        if (!play_cell(i)->sound) return i;
    for (int i = 0; i < play_nbcell(); ++i)
        if (play_cell(i)->age == 0) return i;
    return -1;
}

// Loads the sound into the cell, whose old sound gives way only when the load succeeded.
kq_tsound* play_loadinto(int index, const char* name)
{
    kq_tsound* sound = kq_sound_loadall(name);
    if (!sound) return nullptr;
    kq_tsoundcachecell* cell = play_cell(index);
    kq_sound_free(cell->sound);
    kq_str_copy(cell->name, name);
    cell->sound = sound;
    cell->age = KQ_SOUND_AGEMAX;
    return sound;
}

// Background loads.

bool play_ispending(const char* name)
{
    const kq_tglobalsound& g = play_global();
    for (int i = 0; i < g.nbprefetch; ++i)
        if (g.prefetch[i].buffer && kq_str_cmpcase(g.prefetch[i].name, name) == 0) return true;
    return false;
}

void play_startload(const char* name, int volume, int pitch, int panning, int flags)
{
    kq_tglobalsound& g = play_global();
    kq_tsoundprefetch& entry = g.prefetch[g.nbprefetch++];
    entry = {};
    kq_str_copy(entry.name, name);
    entry.filesize = kq_file_getsize(name);
    entry.buffer = kq_mem_allocdebug(static_cast<uint32_t>(entry.filesize), KQ_SOUND_SOURCE, __LINE__);
    entry.file = -1;
    kq_file_open(name, &entry.file, 1);
    entry.request = kq_file_asyncstart(entry.file, entry.filesize, entry.buffer, g.streamblocksize);
    entry.volume = volume;
    entry.pitch = pitch;
    entry.panning = panning;
    entry.flags = flags;
}

void play_stopload(kq_tsoundprefetch& entry)
{
    kq_file_asyncstop(entry.request);
    kq_file_close(entry.file);
    kq_mem_deallocdebug(entry.buffer, KQ_SOUND_SOURCE, __LINE__);
    entry = {};
}

// Removes an entry; the later ones move down, keeping their order.
void play_removeload(int index)
{
    kq_tglobalsound& g = play_global();
    std::copy(g.prefetch + index + 1, g.prefetch + g.nbprefetch, g.prefetch + index);
    g.prefetch[--g.nbprefetch] = {};
}

void play_stopallloads()
{
    kq_tglobalsound& g = play_global();
    for (int i = 0; i < g.nbprefetch; ++i) play_stopload(g.prefetch[i]);
    g.nbprefetch = 0;
}

// The oldest load, when its file has been read: the file becomes a memory file just long enough
// for the cache to load the sound from it, which is then played unless a kept voice was asked
// for (the caller finds it in the cache next time).
void play_completeload()
{
    kq_tsoundprefetch& entry = play_global().prefetch[0];
    if (kq_file_asyncread(entry.request) != 0) return;
    kq_file_asyncstop(entry.request);
    entry.request = nullptr;
    kq_file_close(entry.file);
    kq_filememory_directinstall(entry.name, entry.buffer, entry.filesize);
    kq_mem_deallocdebug(entry.buffer, KQ_SOUND_SOURCE, __LINE__);
    entry.buffer = nullptr;
    kq_sound_cache(entry.name);
    kq_filememory_uninstall(entry.name);
    // A cell could take the sound yet it is not cached: the file does not load. Playing it by
    // name would only fetch it again, frame after frame.
    const bool unloadable = play_findcell(entry.name) < 0 && play_choosecell() >= 0;
    if (!(entry.flags & PLAY_HELD) && !unloadable)
        kq_sound_play2d(entry.name, entry.volume, entry.pitch, entry.panning, entry.flags);
    play_removeload(0);
}

// Frees the cache with its sounds and stops every pending load.
void play_release()
{
    kq_tglobalsound& g = play_global();
    play_stopallloads();
    for (int i = 0; i < play_nbcell(); ++i) play_emptycell(play_cell(i));
    kq_xarray_freedebug(g.cache, KQ_SOUND_SOURCE, __LINE__);
    g.cache = nullptr;
}

// Positional sounds.

struct tplayposition {
    int volume; // scaled once by the global volume
    int panning;
};

tplayposition play_position(float listenerx, float listenery, float listenerz, int angley, float soundx, float soundy,
                            float soundz, int volume, float radius)
{
    const float dx = soundx - listenerx;
    const float dy = soundy - listenery;
    const float dz = soundz - listenerz;
    const float distance = kq_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
    // Within 0..255 even when the ratio is not a number (a radius of 0 at distance 0).
    int attenuation = 0;
    if (!(distance > radius))
        attenuation = std::clamp(kq_float_toint(PLAY_LEVELMAX - PLAY_LEVELMAX * distance / radius), 0, PLAY_VOLUMEMAX);
    const int level = (attenuation * std::clamp(volume, 0, PLAY_VOLUMEMAX)) >> 8;
    const int heading = kq_eng3d_getargument(dx, dz);
    const int panning = kq_float_toint(PLAY_LEVELMAX * kq_eng3d_getfsin(angley - heading - PLAY_QUARTERTURN));
    return {kq_sound_scalevolume(level), panning};
}

} // namespace

int kq_sound_scalevolume(int volume)
{
    return static_cast<int>((int64_t{volume} * play_global().globalvolume) >> 8);
}

void kq_sound_install()
{
    ptr_tglobalsound = {};
    ptr_tglobalsound.globalvolume = KQ_SOUND_GLOBALVOLUMEMAX;
    ptr_tglobalsound.musicfile = -1;
}

void kq_sound_uninstall()
{
    play_release();
    kq_sound_releasemusic();
    kq_sound_install();
}

void kq_sound_init()
{
    kq_driver_soundinit();
    play_release();
    kq_tglobalsound& g = play_global();
    g.cache = kq_xarray_newarraydebug(sizeof(kq_tsoundcachecell), KQ_SOUND_SOURCE, __LINE__);
    kq_xarray_insertblockdebug(g.cache, 0, KQ_SOUND_NBCELL, KQ_SOUND_SOURCE, __LINE__);
    g.globalvolume = KQ_SOUND_GLOBALVOLUMEMAX;
    g.streamblocksize = 0;
}

int kq_sound_reset()
{
    play_release();
    return kq_driver_soundreset();
}

void kq_sound_setstreamblocksize(int size) { play_global().streamblocksize = std::max(size, 0); }
int kq_sound_getstreamblocksize() { return play_global().streamblocksize; }
int kq_sound_getglobalvolume() { return play_global().globalvolume; }

void kq_sound_setglobalvolume(int volume)
{
    play_global().globalvolume = std::clamp(volume, 0, KQ_SOUND_GLOBALVOLUMEMAX);
}

int kq_sound_play2d(const char* name, int volume, int pitch, int panning, int flags)
{
    if (!name || !name[0] || !play_enabled()) return -1;
    const kq_tglobalsound& g = play_global();
    const int scaled = kq_sound_scalevolume(volume);
    play_ageall();
    const int hit = play_findcell(name);
    if (hit >= 0) {
        kq_tsoundcachecell* cell = play_cell(hit);
        cell->age = KQ_SOUND_AGEMAX;
        return kq_sound_playvoice2d(cell->sound, scaled, pitch, panning, flags);
    }
    if (g.streamblocksize != 0) {
        if (play_ispending(name)) return -1;
        if (g.nbprefetch < KQ_SOUND_NBPREFETCH) {
            play_startload(name, volume, pitch, panning, flags);
            return -1;
        }
    }
    const int cell = play_choosecell();
    if (cell >= 0) {
        kq_tsound* sound = play_loadinto(cell, name);
        return sound ? kq_sound_playvoice2d(sound, scaled, pitch, panning, flags) : -1;
    }
    // Every cell holds a sound used recently: this one plays without entering the cache.
    kq_tsound* sound = kq_sound_loadall(name);
    const int voice = sound ? kq_sound_playvoice2d(sound, scaled, pitch, panning, flags) : -1;
    kq_sound_free(sound);
    return voice;
}

int kq_sound_play3d(const char* name, float listenerx, float listenery, float listenerz, int, int angley, int,
                    float soundx, float soundy, float soundz, int volume, int pitch, float radius, int flags)
{
    const tplayposition at =
        play_position(listenerx, listenery, listenerz, angley, soundx, soundy, soundz, volume, radius);
    return kq_sound_play2d(name, at.volume, pitch, at.panning, flags);
}

int kq_sound_playvoice2d(kq_tsound* sound, int volume, int pitch, int panning, int flags)
{
    if (!sound || !play_enabled()) return -1;
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
    return kq_driver_soundplay(sound, kq_sound_scalevolume(volume), pitch, panning, flags);
}

int kq_sound_playvoice3d(kq_tsound* sound, float listenerx, float listenery, float listenerz, int, int angley, int,
                         float soundx, float soundy, float soundz, int volume, int pitch, float radius, int flags)
{
    if (!sound || !play_enabled()) return -1;
    const tplayposition at =
        play_position(listenerx, listenery, listenerz, angley, soundx, soundy, soundz, volume, radius);
    return kq_sound_playvoice2d(sound, at.volume, pitch, at.panning, flags);
}

void kq_sound_update2d(int voice, int volume, int pitch, int panning)
{
    if (play_enabled()) kq_driver_soundupdate(voice, kq_sound_scalevolume(volume), pitch, panning);
}

void kq_sound_update3d(int voice, float listenerx, float listenery, float listenerz, int, int angley, int,
                       float soundx, float soundy, float soundz, int volume, int pitch, float radius)
{
    if (!play_enabled()) return;
    const tplayposition at =
        play_position(listenerx, listenery, listenerz, angley, soundx, soundy, soundz, volume, radius);
    kq_driver_soundupdate(voice, at.volume, pitch, at.panning);
}

void kq_sound_stop(int voice)
{
    if (play_enabled()) kq_driver_soundstop(voice);
}

void kq_sound_pause(int voice)
{
    if (play_enabled()) kq_driver_soundpause(voice);
}

void kq_sound_resume(int voice)
{
    if (play_enabled()) kq_driver_soundresume(voice);
}

void kq_sound_stopall()
{
    for (int voice = 0; voice < KQ_SOUND_NBVOICE; ++voice) kq_sound_stop(voice);
}

void kq_sound_pauseall()
{
    for (int voice = 0; voice < KQ_SOUND_NBVOICE; ++voice) kq_sound_pause(voice);
}

void kq_sound_resumeall()
{
    for (int voice = 0; voice < KQ_SOUND_NBVOICE; ++voice) kq_sound_resume(voice);
}

int kq_sound_getstate(int voice) { return play_enabled() ? kq_driver_soundgetstate(voice) : 0; }
int kq_sound_getpos(int voice) { return play_enabled() ? kq_driver_soundgetpos(voice) : 0; }
int kq_sound_getvolume(int voice) { return play_enabled() ? kq_driver_soundgetvolume(voice) : 0; }
int kq_sound_getpitch(int voice) { return play_enabled() ? kq_driver_soundgetpitch(voice) : 0; }
int kq_sound_getpanning(int voice) { return play_enabled() ? kq_driver_soundgetpanning(voice) : 0; }

void kq_sound_setcachesize(int size)
{
    kq_txarray* cache = play_global().cache;
    if (!cache || size < 0) return;
    while (play_nbcell() < size) kq_xarray_insertcellenddebug(cache, KQ_SOUND_SOURCE, __LINE__);
    while (play_nbcell() > size) {
        play_emptycell(play_cell(play_nbcell() - 1));
        kq_xarray_deletecellenddebug(cache, KQ_SOUND_SOURCE, __LINE__);
    }
}

int kq_sound_getcachesize() { return play_nbcell(); }

void kq_sound_cache(const char* name)
{
    if (!name || !name[0] || !play_enabled()) return;
    play_ageall();
    const int hit = play_findcell(name);
    if (hit >= 0) {
        play_cell(hit)->age = KQ_SOUND_AGEMAX;
        return;
    }
    const int cell = play_choosecell();
    if (cell >= 0) play_loadinto(cell, name);
}

void kq_sound_uncache(const char* name)
{
    if (!name || !name[0] || !play_enabled()) return;
    kq_tglobalsound& g = play_global();
    for (int i = 0; i < g.nbprefetch; ++i) {
        if (kq_str_cmpcase(g.prefetch[i].name, name) != 0) continue;
        play_stopload(g.prefetch[i]);
        play_removeload(i);
        break;
    }
    const int cell = play_findcell(name);
    if (cell >= 0) play_emptycell(play_cell(cell));
}

void kq_sound_uncacheall()
{
    if (!play_enabled()) return;
    play_stopallloads();
    for (int i = 0; i < play_nbcell(); ++i) play_emptycell(play_cell(i));
}

void kq_sound_mixer()
{
    if (!play_enabled()) return;
    if (play_global().nbprefetch > 0) play_completeload();
    kq_driver_soundmixer();
}
