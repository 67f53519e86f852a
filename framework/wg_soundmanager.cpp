/*
 * Keeps a list of named sound entries and drives one voice for each. The public calls find an
 * entry by name and change its state; Update, meant to run every frame, does what takes time: it
 * counts delays down, starts pending sounds, notices voices that ended and moves the fades. Three
 * fields carry the state between them: m_iVoice is -1 while there is no voice, m_bPending marks a
 * start still to come, and m_bStopRequested a stop that waits for that start. Where a sound has a
 * position and the mini game a level, it is heard in 3D from the level camera, else in 2D.
 */
#include "framework/wg_soundmanager.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace {

constexpr int SOUND_MODEONCE = 2;
constexpr int SOUND_MODELOOP = 6;
constexpr float SOUND_RADIUS = 10000.0f;
constexpr float SOUND_PAUSEDISTANCE = 300.0f;
constexpr float SOUND_FULLVOLUME = 255.0f;
constexpr const char SOUND_DIRECTORY[] = "sounds_wii/";

// Only the value 1 loops; another nonzero value plays once.
int sound_mode(const WGSoundData* entry) { return entry->m_bLoop == 1 ? SOUND_MODELOOP : SOUND_MODEONCE; }

// The volume scale serves for the pitch too: a time factor of 1 gives 255, 0.5 gives 127 and 0
// gives 0.
int sound_gamepitch() { return static_cast<int>(SOUND_FULLVOLUME * g_pApp->m_fTimeFactor); }

// The level heard from, or null when no mini game has one.
kq_tbase* sound_level() { return g_pMiniGame != nullptr ? g_pMiniGame->m_pBase : nullptr; }

// Needs a level; the callers here test sound_level() before they ask for the camera.
kq_vector3d sound_camera(kq_tbase* level)
{
    kq_vector3d camera;
    kq_base_getcamerapos(level, &camera.x, &camera.y, &camera.z);
    return camera;
}

// A 3D update from the level camera, or a centred 2D one.
void sound_send(const WGSoundData* entry, int volume, int pitch, float radius)
{
    kq_tbase* level = sound_level();
    // The level is asked for again at each update, so an entry with a position falls back to 2D
    // when its level has gone.
    if (entry->m_pPosition == nullptr || level == nullptr) {
        kq_sound_update2d(entry->m_iVoice, volume, pitch, 0);
        return;
    }
    const kq_vector3d camera = sound_camera(level);
    const kq_vector3d& at = *entry->m_pPosition;
    kq_sound_update3d(entry->m_iVoice, camera.x, camera.y, camera.z, g_pMiniGame->m_iCamOrientX,
                      g_pMiniGame->m_iCamOrientY, g_pMiniGame->m_iCamOrientZ, at.x, at.y, at.z, volume, pitch, radius);
}

// Starts the current file: 3D with a position and a level, else centred at the current volume
// (silent while a fade-in has to raise it).
void sound_start(WGSoundData* entry, kq_vector3d* position)
{
    kq_tbase* level = sound_level();
    const char* file = entry->m_sCurrentFile.buffer;
    if (position != nullptr && level != nullptr) {
        // The pointer is kept, not the coordinates, so later updates follow a moving object. The
        // caller's vector must therefore live until the sound ends or is stopped.
        entry->m_pPosition = position;
        const kq_vector3d camera = sound_camera(level);
        entry->m_iVoice = kq_sound_play3d(file, camera.x, camera.y, camera.z, g_pMiniGame->m_iCamOrientX,
                                          g_pMiniGame->m_iCamOrientY, g_pMiniGame->m_iCamOrientZ, position->x,
                                          position->y, position->z, entry->m_iCurrentVolume, entry->m_iPitch,
                                          SOUND_RADIUS, sound_mode(entry));
        return;
    }
    const int volume = entry->m_pFadeInTimer != nullptr ? 0 : entry->m_iCurrentVolume;
    entry->m_iVoice = kq_sound_play2d(file, volume, entry->m_iPitch, 0, sound_mode(entry));
}

// Ends the voice and tells the listener. m_iVoice is left as it was: the callers set it to -1
// right after.
void sound_finish(WGSoundData* entry)
{
    kq_sound_stop(entry->m_iVoice);
    if (entry->m_pEndCallback != nullptr) entry->m_pEndCallback(entry->m_pEndCallbackUserData);
}

// A voice or a start to come, unless a stop was asked and nothing plays any more.
bool sound_isactive(const WGSoundData* entry)
{
    // A delayed sound thus counts as active before it is heard. A voice that ran out by itself
    // also counts until Update clears it, because no stop was requested.
    if (entry->m_iVoice == -1 && entry->m_bPending == 0) return false;
    const bool ended = entry->m_iVoice == -1 || kq_sound_getstate(entry->m_iVoice) == 0;
    return !(entry->m_bStopRequested == 1 && ended);
}

void sound_deletetimer(WGTimer*& timer)
{
    delete timer;
    timer = nullptr;
}

// The caller owns the new timer and stores it in the entry; it goes through sound_deletetimer or
// with the entry.
WGTimer* sound_newfade(float seconds, const char* name)
{
    auto* timer = new WGTimer();
    timer->Init(seconds, 0, 1, name, 0, nullptr, nullptr, nullptr, nullptr);
    timer->Restart();
    return timer;
}

void sound_sendvolume(const WGSoundData* entry)
{
    // Without a voice there is nothing to send; the new volume stays in the entry.
    if (entry->m_iVoice == -1) return;
    kq_sound_update2d(entry->m_iVoice, entry->m_iCurrentVolume,
                      entry->m_bFollowTimeFactor == 1 ? sound_gamepitch() : entry->m_iPitch, 0);
}

// The entry's files: the keys "Filename<i>_<j>" present, j from 0 below the file count.
void sound_readfiles(kq_tfield* field, int i, WGSoundData* entry)
{
    kq_string count("FileCount");
    count.appenddec(i);
    kq_string stem("Filename");
    stem.appenddec(i);
    stem.append("_");
    // For entry 3 the count is under "FileCount3" and the files under "Filename3_0", "Filename3_1"
    // and so on.
    for (const int j : WGUtils::GetListIndexes(field, count.buffer, stem.buffer, 0)) {
        kq_string key(stem);
        key.appenddec(j);
        const char* value = WGUtils::GetStringFromField(field, key.buffer);
        // The entry owns these strings and deletes them in its destructor.
        auto* file = new kq_string(SOUND_DIRECTORY);
        file->append(value != nullptr ? value : "");
        entry->m_pFiles->append(file);
    }
}

} // namespace

WGSoundData::WGSoundData()
{
    m_pFiles = kq_xarraytemplate<kq_string*>::create();
    m_fVolume = 1.0f;
    // -1 means no voice, the test made throughout the manager; 0 would be taken for a voice.
    m_iVoice = -1;
    m_iPitch = 256;
}

// Frees the strings before the array that points to them. It does not touch the voice, which is
// why FreeSounds stops the sounds first.
WGSoundData::~WGSoundData()
{
    for (int j = 0; j < m_pFiles->getnbcell(); ++j) delete *m_pFiles->getcell(j);
    m_pFiles->free();
    delete m_pFadeOutTimer;
    delete m_pFadeInTimer;
}

WGSoundManager::WGSoundManager() { m_pSoundArray = kq_xarraytemplate<WGSoundData*>::create(); }

WGSoundManager::~WGSoundManager()
{
    FreeSounds();
    m_pSoundArray->free();
}

void WGSoundManager::LoadSoundsFromFile(const char* file)
{
    kq_tfield* field = WGUtils::CreateFieldFromFile(file);
    for (const int i : WGUtils::GetListIndexes(field, "NumSounds", "Name", 0)) {
        kq_string key("Name");
        key.appenddec(i);
        const char* name = WGUtils::GetStringFromField(field, key.buffer);
        // Entries without a name are passed over, and so are names already in the bank, from this
        // file or an earlier one: the first keeps the name, since a lookup returns the first
        // match.
        if (name == nullptr || name[0] == '\0' || GetSoundData(name) != nullptr) continue;
        auto* entry = new WGSoundData();
        sound_readfiles(field, i, entry);
        entry->m_sName.copy(name);
        key.copy("Volume");
        key.appenddec(i);
        entry->m_fVolume = WGUtils::GetFloatFromField(field, key.buffer, -1);
        m_pSoundArray->append(entry);
    }
    kq_field_free(field);
}

// Every voice stops before any entry goes: a stop finds its entry by name among all of them.
void WGSoundManager::FreeSounds()
{
    // Every sound stops before any entry goes: stopping looks the name up through all of them.
    for (int i = 0; i < m_pSoundArray->getnbcell(); ++i) {
        WGSoundData* entry = *m_pSoundArray->getcell(i);
        if (entry->m_iVoice != -1) StopSound(entry->m_sName.buffer);
    }
    for (int i = 0; i < m_pSoundArray->getnbcell(); ++i) delete *m_pSoundArray->getcell(i);
    m_pSoundArray->deleteall();
}

// Linear search that returns the first match, or null for an unknown name; the public calls then
// do nothing, or answer 0.
WGSoundData* WGSoundManager::GetSoundData(const char* name)
{
    for (int i = 0; i < m_pSoundArray->getnbcell(); ++i) {
        WGSoundData* entry = *m_pSoundArray->getcell(i);
        if (kq_str_cmpcase(entry->m_sName.buffer, name) == 0) return entry;
    }
    return nullptr;
}

void WGSoundManager::PlaySound(const char* name, int loop, int followTimeFactor, float volume, kq_vector3d* position,
                               float delay)
{
    WGSoundData* entry = nullptr;
    for (int i = 0; i < m_pSoundArray->getnbcell() && entry == nullptr; ++i) {
        WGSoundData* candidate = *m_pSoundArray->getcell(i);
        // Unlike GetSoundData this passes over entries without files, because the random pick
        // below needs at least one.
        if (candidate->m_pFiles->getnbcell() > 0 && kq_str_cmpcase(candidate->m_sName.buffer, name) == 0) entry = candidate;
    }
    if (entry == nullptr) return;
    // A running fade-out is dropped, or its end would stop the sound that starts now. The volume
    // is put back here for the case where the method returns early on an unusable file.
    if (entry->m_pFadeOutTimer != nullptr) {
        entry->m_iCurrentVolume = entry->m_iPlayVolume;
        sound_deletetimer(entry->m_pFadeOutTimer);
    }
    const kq_string* file = *entry->m_pFiles->getcell(kq_sys_getsegmentrandom(0, entry->m_pFiles->getnbcell() - 1));
    // Checked before the old voice is stopped: when the chosen file is missing or empty, what is
    // already playing goes on.
    if (kq_file_getsize(file->buffer) <= 0) return;
    // An entry has one voice, so playing it again cuts the former play off.
    if (entry->m_iVoice != -1) kq_sound_stop(entry->m_iVoice);
    // The file's volume and the caller's multiply, and the fraction is dropped: 0.5 and 0.5 give
    // 63, from 63.75. The play volume is the level that fades are measured against.
    entry->m_iPlayVolume = entry->m_iCurrentVolume = static_cast<int>(SOUND_FULLVOLUME * entry->m_fVolume * volume);
    if (followTimeFactor == 1) {
        entry->m_iPitch = sound_gamepitch();
        entry->m_bFollowTimeFactor = 1;
    }
    entry->m_sCurrentFile.copy(file);
    entry->m_bLoop = loop;
    entry->m_fDelay = delay;
    // Only a delay of exactly 0 starts the sound in this call; Update counts a positive one down.
    if (delay == 0.0f) sound_start(entry, position);
    // A start that yielded no voice leaves the entry pending too, and Update then tries again each
    // frame.
    entry->m_bPending = entry->m_iVoice == -1 ? 1 : 0;
    entry->m_bPaused = 0;
    entry->m_bStopRequested = 0;
}

// Stops at once where the start is over, and otherwise leaves a request for Update. The end
// callback is not called from here.
void WGSoundManager::StopSound(const char* name)
{
    WGSoundData* entry = GetSoundData(name);
    if (entry == nullptr) return;
    if (entry->m_bPending == 0) {
        kq_sound_stop(entry->m_iVoice);
        entry->m_bStopRequested = 0;
    } else {
        // There is no voice to stop yet. Update lets the start happen, then finishes the voice in
        // the same pass.
        entry->m_bStopRequested = 1;
    }
    entry->m_iVoice = -1;
    // Without this, Update would start the entry again, since a looping entry with no voice is
    // restarted.
    entry->m_bLoop = 0;
    entry->m_pPosition = nullptr;
}

// Pausing mutes the voice instead of halting it. The flag also makes Update hold back starts and
// fades, and the fade timers are paused so that no fade time is lost.
void WGSoundManager::SetSoundPaused(const char* name, int paused)
{
    WGSoundData* entry = GetSoundData(name);
    if (entry == nullptr) return;
    entry->m_bPaused = paused;
    if (entry->m_pFadeOutTimer != nullptr) entry->m_pFadeOutTimer->SetPaused(paused);
    if (entry->m_pFadeInTimer != nullptr) entry->m_pFadeInTimer->SetPaused(paused);
    // With no voice the flag alone is enough: a pending start waits until it is cleared.
    if (entry->m_iVoice == -1) return;
    const int pitch = entry->m_bFollowTimeFactor == 1 ? sound_gamepitch() : static_cast<int>(SOUND_FULLVOLUME);
    const int volume = paused != 0 ? 0 : static_cast<int>(SOUND_FULLVOLUME * entry->m_fVolume);
    float radius = 0.0f;
    if (entry->m_pPosition != nullptr && sound_level() != nullptr)
        radius = SOUND_PAUSEDISTANCE / (SOUND_PAUSEDISTANCE + (*entry->m_pPosition - sound_camera(sound_level())).Length());
    sound_send(entry, volume, pitch, radius);
}

// Answers 1 for a sound still waiting for its delay, and for a paused one.
int WGSoundManager::IsPlaying(const char* name)
{
    const WGSoundData* entry = GetSoundData(name);
    return entry != nullptr && sound_isactive(entry) ? 1 : 0;
}

void WGSoundManager::StopSoundFade(const char* name, float seconds)
{
    WGSoundData* entry = GetSoundData(name);
    // A second call during a fade-out is ignored, so the first keeps its length.
    if (entry == nullptr || entry->m_pFadeOutTimer != nullptr) return;
    entry->m_pFadeOutTimer = sound_newfade(seconds, "SoundFadeOut");
}

// A new call replaces a running fade-in. Called before PlaySound, it makes a 2D voice start at
// volume 0; called after, the voice keeps its volume until the next Update.
void WGSoundManager::StartSoundFade(const char* name, float seconds)
{
    WGSoundData* entry = GetSoundData(name);
    if (entry == nullptr) return;
    if (entry->m_pFadeInTimer != nullptr) {
        entry->m_iCurrentVolume = entry->m_iPlayVolume;
        sound_deletetimer(entry->m_pFadeInTimer);
    }
    entry->m_pFadeInTimer = sound_newfade(seconds, "SoundFadeIn");
}

// Per entry one of three things happens in a frame: a voice is looked after, a delay is counted
// down, or a start is tried. The fades come after it.
void WGSoundManager::Update()
{
    for (int i = 0; i < m_pSoundArray->getnbcell(); ++i) {
        WGSoundData* entry = *m_pSoundArray->getcell(i);
        if (entry->m_iVoice != -1) {
            // A paused entry is left out, because this update would give the muted voice its
            // volume back.
            if (entry->m_bFollowTimeFactor == 1 && entry->m_bPaused == 0)
                sound_send(entry, entry->m_iCurrentVolume, sound_gamepitch(), SOUND_RADIUS);
            // State 0 is taken as a voice that ended. Clearing the loop flag below keeps the next
            // frame from starting it again.
            if (kq_sound_getstate(entry->m_iVoice) == 0) {
                sound_finish(entry);
                entry->m_iVoice = -1;
                entry->m_pPosition = nullptr;
                entry->m_bLoop = 0;
            }
        } else if (entry->m_fDelay > 0.0f) {
            // The delay runs in game time: at a time factor of 0.5, 1000 milliseconds take 2000,
            // and at 0 it stands still.
            entry->m_fDelay -= kq_driver_getftimer() * g_pApp->m_fTimeFactor;
        } else if ((entry->m_bLoop == 1 || entry->m_bPending == 1) && entry->m_bPaused == 0) {
            sound_start(entry, entry->m_pPosition);
            if (entry->m_iVoice != -1) {
                entry->m_bPending = 0;
                // A stop asked while the start was pending is carried out now.
                if (entry->m_bStopRequested == 1) {
                    sound_finish(entry);
                    entry->m_bStopRequested = 0;
                    entry->m_iVoice = -1;
                }
            }
        }
        // After the start above, so a voice that began in this frame gets its fade volume in the
        // same frame.
        UpdateFades(entry);
    }
}

// Fades run on their timers while the entry is not paused; each ends at the play volume.
void WGSoundManager::UpdateFades(WGSoundData* entry)
{
    // A fade step sends a volume, which would make a paused sound audible.
    if (entry->m_bPaused != 0) return;
    if (WGTimer* fade = entry->m_pFadeOutTimer) {
        if (fade->m_fTimeLeft > 0.0f) {
            // With a play volume of 200, 2 seconds of length and 0.5 left, the volume is 50.
            entry->m_iCurrentVolume = static_cast<int>(static_cast<float>(entry->m_iPlayVolume) * fade->m_fTimeLeft / fade->m_fLength);
            sound_sendvolume(entry);
        } else if (sound_isactive(entry)) {
            // The voice is stopped before the volume is restored, so the full level is not heard
            // at the end of the fade.
            StopSound(entry->m_sName.buffer);
            entry->m_iCurrentVolume = entry->m_iPlayVolume;
            sound_deletetimer(entry->m_pFadeOutTimer);
        }
    }
    // While both fades run, this one comes second and its volume is the one that stays.
    if (WGTimer* fade = entry->m_pFadeInTimer) {
        if (fade->m_fTimeLeft > 0.0f) {
            entry->m_iCurrentVolume = static_cast<int>(static_cast<float>(entry->m_iPlayVolume) * fade->m_fTime / fade->m_fLength);
            sound_sendvolume(entry);
        } else if (sound_isactive(entry)) {
            // The voice gets the full volume too: the last running frame left it short of it.
            entry->m_iCurrentVolume = entry->m_iPlayVolume;
            sound_sendvolume(entry);
            sound_deletetimer(entry->m_pFadeInTimer);
        }
    }
}
