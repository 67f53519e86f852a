// Sound voices on the platform's AX voices. A voice plays its own copy of the sound's samples,
// taken from MEM1 where the sound processor reads; its play position is counted on the clock.
#include "driver/kq_lowdriver_sound.h"

#include <algorithm>
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/sound/kq_sound.h"
#include "platform/ax_voice.h"
#include "platform/os.h"
#include "platform/sc.h"

namespace {

constexpr int SOUND_VOLUMEMAX = 255;
constexpr int SOUND_PITCHMAX = 8192;
constexpr int SOUND_PANNINGMAX = 255;
// Pitch 256 plays a sound at its own frequency.
constexpr int SOUND_PITCHSHIFT = 8;
// Volume 255 sets the voice's envelope just under unity (0x8000).
constexpr int SOUND_VOLUMESCALE = 128;
constexpr int SOUND_PLAYFLAGS = KQ_SOUNDVOICE_KEEP | KQ_SOUNDVOICE_LOOP | KQ_SOUNDVOICE_NOTAKEOVER;
constexpr int SOUND_HELD = KQ_SOUNDVOICE_KEEP | KQ_SOUNDVOICE_LOOP;
constexpr int SOUND_COPYALIGN = 32;
constexpr int SOUND_COPYPAD = 32;
constexpr int SOUND_SAMPLEBYTES = 2;

// Every voice sends to the left and right mains at unity, and nowhere else.
constexpr AXVoiceMix sound_mix = {AX_GAIN_UNITY, AX_GAIN_UNITY};

struct tsoundsettings {
    int volume;
    int pitch;
    int panning;
};

// The settings within their ranges; a mono console plays every voice centred.
tsoundsettings sound_settings(int volume, int pitch, int panning)
{
    tsoundsettings settings = {std::clamp(volume, 0, SOUND_VOLUMEMAX), std::clamp(pitch, 0, SOUND_PITCHMAX),
                               std::clamp(panning, -SOUND_PANNINGMAX, SOUND_PANNINGMAX)};
    if (SCGetSoundMode() == SC_SOUND_MODE_MONO) settings.panning = 0;
    return settings;
}

int sound_framebytes(int stereo) { return SOUND_SAMPLEBYTES * (1 + stereo); }

// The voice's record when the layer is on, the number is a voice's and the voice is in use.
kq_tsoundvoice* sound_usedvoice(int voice)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!g.soundenabled || voice < 0 || voice >= KQ_LOWDRIVER_NBSOUNDVOICE) return nullptr;
    kq_tsoundvoice* record = &g.soundvoice[voice];
    return record->tsoundvoice_status ? record : nullptr;
}

bool sound_isheld(const kq_tsoundvoice& voice) { return voice.tsoundvoice_status & SOUND_HELD; }
bool sound_ispaused(const kq_tsoundvoice& voice) { return voice.tsoundvoice_status & KQ_SOUNDVOICE_PAUSED; }

bool sound_isrunning(const kq_tsoundvoice& voice)
{
    return AXGetVoiceState(voice.tsoundvoice_userpointer) == AX_VOICE_RUN;
}

// The voice's step through its frames at the output rate, 16.16: rate = frequency x pitch / 256.
uint32_t sound_ratio(int pitch, int frequency)
{
    const int64_t rate = (static_cast<int64_t>(pitch) * frequency) >> SOUND_PITCHSHIFT;
    const float ratio = static_cast<float>(AX_RATIO_UNITY) * (static_cast<float>(rate) / static_cast<float>(AX_OUTPUT_RATE));
    return static_cast<uint32_t>(std::max(kq_float_toint(ratio), 0));
}

uint16_t sound_envelope(int volume) { return static_cast<uint16_t>(volume * SOUND_VOLUMESCALE); }

void sound_release(kq_tsoundvoice& voice)
{
    AXSetVoiceState(voice.tsoundvoice_userpointer, AX_VOICE_STOP);
    AXFreeVoice(voice.tsoundvoice_userpointer);
    if (voice.tsoundvoice_buffer) kq_lowmem::deallocalign(voice.tsoundvoice_buffer);
    voice = kq_tsoundvoice{};
}

// The first free voice; else the first one neither held nor protected, freed for the new sound.
int sound_choosevoice()
{
    kq_tsoundvoice* voices = ptr_tlowdriverglobal->soundvoice;
    for (int v = 0; v < KQ_LOWDRIVER_NBSOUNDVOICE; ++v)
        if (!voices[v].tsoundvoice_status) return v;
    for (int v = 0; v < KQ_LOWDRIVER_NBSOUNDVOICE; ++v) {
        if (voices[v].tsoundvoice_status & SOUND_PLAYFLAGS) continue;
        sound_release(voices[v]);
        return v;
    }
    return -1;
}

// Bytes of whole frames a voice can play of the sound: none for a packed sound, whose buffer holds
// fewer bytes than its size counts, nor for one without samples.
int sound_playablesize(const kq_tsound* sound)
{
    if (sound->codectype != KQ_SOUND_PLAIN || !kq_sound_getbuffer(sound)) return 0;
    return kq_sound_getnbsample(sound) * sound_framebytes(kq_sound_getstereo(sound));
}

// The voice's copy of the samples, in MEM1, with a silent pad after them; null when out of memory.
void* sound_copysamples(const void* samples, int size)
{
    kq_tlowmemheap* previous = kq_lowmem::getprimaryheap();
    kq_lowmem::setprimaryheap(ptr_tlowdriverglobal->heapmem1);
    auto* copy = static_cast<uint8_t*>(kq_lowmem::allocalign(static_cast<unsigned>(size + SOUND_COPYPAD), SOUND_COPYALIGN));
    kq_lowmem::setprimaryheap(previous);
    if (!copy) return nullptr;
    std::memcpy(copy, samples, static_cast<size_t>(size));
    std::memset(copy + size, 0, SOUND_COPYPAD);
    return copy;
}

void sound_startvoice(const kq_tsoundvoice& voice)
{
    AXVPB* platform = voice.tsoundvoice_userpointer;
    AXVoiceAddr addr = {};
    addr.loop = (voice.tsoundvoice_status & KQ_SOUNDVOICE_LOOP) != 0;
    addr.format = voice.tsoundvoice_stereo ? AX_FORMAT_PCM16_STEREO : AX_FORMAT_PCM16;
    addr.samples = static_cast<const int16_t*>(voice.tsoundvoice_buffer);
    addr.loopstart = 0;
    addr.end = static_cast<uint32_t>(voice.tsoundvoice_size / sound_framebytes(voice.tsoundvoice_stereo) - 1);
    addr.current = 0;
    AXSetVoiceAddr(platform, &addr);
    AXSetVoiceMix(platform, &sound_mix);
    AXSetVoiceVe(platform, sound_envelope(voice.tsoundvoice_volume));
    AXSetVoiceSrcType(platform, AX_SRC_LINEAR);
    AXSetVoiceSrc(platform, sound_ratio(voice.tsoundvoice_pitch, voice.tsoundvoice_frequency));
    AXSetVoiceState(platform, AX_VOICE_RUN);
}

} // namespace

int kq_lowdriver_soundinit()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (g.soundenabled) return -1;
    g.soundvoice = static_cast<kq_tsoundvoice*>(
        kq_lowmem_clearallocdebug(sizeof(kq_tsoundvoice) * KQ_LOWDRIVER_NBSOUNDVOICE, __FILE__, __LINE__));
    g.soundenabled = 1;
    return 0;
}

int kq_lowdriver_soundreset()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!g.soundenabled) return 0;
    for (int v = 0; v < KQ_LOWDRIVER_NBSOUNDVOICE; ++v)
        if (g.soundvoice[v].tsoundvoice_status) sound_release(g.soundvoice[v]);
    kq_lowmem_deallocdebug(g.soundvoice, __FILE__, __LINE__);
    g.soundvoice = nullptr;
    g.soundenabled = 0;
    return 0;
}

int kq_lowdriver_issoundenabled() { return ptr_tlowdriverglobal->soundenabled; }

int kq_lowdriver_soundplay(kq_tsound* sound, int volume, int pitch, int panning, int flags)
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    if (!g.soundenabled || !sound) return -1;
    const int size = sound_playablesize(sound);
    if (size <= 0) return -1;
    const tsoundsettings settings = sound_settings(volume, pitch, panning);
    const int number = sound_choosevoice();
    if (number < 0) return -1;

    kq_tsoundvoice& voice = g.soundvoice[number];
    voice.tsoundvoice_status = (flags & SOUND_PLAYFLAGS) | KQ_SOUNDVOICE_USED;
    voice.tsoundvoice_frequency = kq_sound_getfreq(sound);
    voice.tsoundvoice_stereo = kq_sound_getstereo(sound);
    voice.tsoundvoice_volume = settings.volume;
    voice.tsoundvoice_pitch = settings.pitch;
    voice.tsoundvoice_panning = settings.panning;
    voice.tsoundvoice_size = size;
    voice.tsoundvoice_buffer = sound_copysamples(kq_sound_getbuffer(sound), size);
    if (voice.tsoundvoice_buffer) voice.tsoundvoice_userpointer = AXAcquireVoice(AX_PRIORITY_MAX);
    if (!voice.tsoundvoice_userpointer) {
        if (voice.tsoundvoice_buffer) kq_lowmem::deallocalign(voice.tsoundvoice_buffer);
        voice = kq_tsoundvoice{};
        return -1;
    }
    sound_startvoice(voice);
    g.soundvoicetimer[number] = OSGetTime();
    return sound_isheld(voice) ? number : -1;
}

int kq_lowdriver_soundstop(int voice)
{
    if (kq_tsoundvoice* record = sound_usedvoice(voice)) sound_release(*record);
    return 0;
}

int kq_lowdriver_soundupdate(int voice, int volume, int pitch, int panning)
{
    kq_tsoundvoice* record = sound_usedvoice(voice);
    if (!record) return 0;
    const tsoundsettings settings = sound_settings(volume, pitch, panning);
    if (sound_ispaused(*record) || sound_isrunning(*record)) {
        if (settings.volume == record->tsoundvoice_volume && settings.pitch == record->tsoundvoice_pitch &&
            settings.panning == record->tsoundvoice_panning)
            return 0;
        AXSetVoiceSrc(record->tsoundvoice_userpointer, sound_ratio(settings.pitch, record->tsoundvoice_frequency));
        AXSetVoiceVe(record->tsoundvoice_userpointer, sound_envelope(settings.volume));
        record->tsoundvoice_volume = settings.volume;
        record->tsoundvoice_pitch = settings.pitch;
        record->tsoundvoice_panning = settings.panning;
    } else if (!sound_isheld(*record)) {
        sound_release(*record);
    }
    return 0;
}

// A fire-and-forget voice ends instead: nothing would ever resume it.
int kq_lowdriver_soundpause(int voice)
{
    kq_tsoundvoice* record = sound_usedvoice(voice);
    if (!record || sound_ispaused(*record)) return 0;
    if (!sound_isheld(*record)) {
        sound_release(*record);
        return 0;
    }
    AXSetVoiceState(record->tsoundvoice_userpointer, AX_VOICE_STOP);
    ptr_tlowdriverglobal->soundvoicepausetimer[voice] = OSGetTime();
    record->tsoundvoice_status |= KQ_SOUNDVOICE_PAUSED;
    return 0;
}

int kq_lowdriver_soundresume(int voice)
{
    kq_tsoundvoice* record = sound_usedvoice(voice);
    if (!record || !sound_ispaused(*record)) return 0;
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    AXSetVoiceState(record->tsoundvoice_userpointer, AX_VOICE_RUN);
    g.soundvoicetimer[voice] += OSGetTime() - g.soundvoicepausetimer[voice];
    record->tsoundvoice_status &= ~KQ_SOUNDVOICE_PAUSED;
    return 0;
}

int kq_lowdriver_soundmixer()
{
    for (int v = 0; v < KQ_LOWDRIVER_NBSOUNDVOICE; ++v) {
        kq_tsoundvoice* record = sound_usedvoice(v);
        if (record && !sound_isheld(*record) && !sound_isrunning(*record)) sound_release(*record);
    }
    return 0;
}

// Whole milliseconds played times the sound's bytes per millisecond (truncated), as the console
// counts them; the clock stands still while the voice is paused.
int kq_lowdriver_soundgetpos(int voice)
{
    const kq_tsoundvoice* record = sound_usedvoice(voice);
    if (!record) return 0;
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    const OSTime until = sound_ispaused(*record) ? g.soundvoicepausetimer[voice] : OSGetTime();
    const int64_t milliseconds = OSTicksToMilliseconds(until - g.soundvoicetimer[voice]);
    const int64_t bytespermillisecond =
        static_cast<int64_t>(record->tsoundvoice_frequency) * sound_framebytes(record->tsoundvoice_stereo) / 1000;
    return static_cast<int>(std::clamp<int64_t>(milliseconds * bytespermillisecond, INT32_MIN, INT32_MAX));
}

int kq_lowdriver_soundgetstate(int voice)
{
    const kq_tsoundvoice* record = sound_usedvoice(voice);
    if (!record) return 0;
    if (sound_ispaused(*record)) return 2;
    return sound_isrunning(*record) ? 1 : 0;
}

int kq_lowdriver_soundgetvolume(int voice)
{
    const kq_tsoundvoice* record = sound_usedvoice(voice);
    return record ? record->tsoundvoice_volume : 0;
}

int kq_lowdriver_soundgetpitch(int voice)
{
    const kq_tsoundvoice* record = sound_usedvoice(voice);
    return record ? record->tsoundvoice_pitch : 0;
}

int kq_lowdriver_soundgetpanning(int voice)
{
    const kq_tsoundvoice* record = sound_usedvoice(voice);
    return record ? record->tsoundvoice_panning : 0;
}

int kq_lowdriver_soundinitdoublebuffer(void*, int, int, int, int, int) { return -1; }
int kq_lowdriver_soundwritedoublebuffer(void*, int, int) { return -1; }
int kq_lowdriver_soundresetdoublebuffer() { return 0; }
