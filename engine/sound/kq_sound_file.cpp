// Sounds in files: the engine's "SOUN" chunk, RIFF WAVE files, and loading and saving by extension
// with the script plug-ins that handle other extensions.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"

namespace {

// Below this version the codec streams were stored as they are, unpacked, and decoded on load.
constexpr int VERSION_PACKEDSTREAM = 4436;
// Below this version the name is a 512-byte field; up to the next a length and its bytes.
constexpr int VERSION_COUNTEDNAME = 6225;
constexpr int VERSION_PACKEDNAME = 6227;
// The stored stream of an old version is copied, not unpacked.
constexpr int CRUNCH_COPY = 0;

constexpr char WAV_FORMWAVE[] = "WAVE";
constexpr int WAV_HEADERSIZE = 44;
constexpr int WAV_FORMATSIZE = 16;
constexpr int WAV_PCM = 1;
constexpr int WAV_BITS = 16;
// Offsets inside RIFF chunks: the form type after the RIFF header, the first chunk of the form,
// the fields after a chunk's header.
constexpr int RIFF_FORMTYPE = 8;
constexpr int RIFF_FIRSTCHUNK = 12;
constexpr int RIFF_CHUNKHEADER = 8;

constexpr char SOUND_EXTENSIONLOAD[] = "kq_sound_extensionload";
constexpr char SOUND_EXTENSIONSAVE[] = "kq_sound_extensionsave";

int sound_framebytes(const kq_tsound* sound) { return 2 * (1 + sound->stereo); }

bool sound_hasextension(const char* path, const char* extension)
{
    char found[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(found, path);
    return kq_str_cmpcase(found, extension) == 0;
}

// "SOUN" reading.

template <size_t N>
void sound_readname(int handle, int end, int version, char (&name)[N])
{
    if (kq_filechunck_openread(handle, end, "NAME", 0) < 0) return;
    if (version < VERSION_COUNTEDNAME) {
        kq_filechunck_readstring(handle, name, N);
    } else if (version < VERSION_PACKEDNAME) {
        kq_chunckform_readcountedtext(handle, name, N);
    } else {
        kq_filechunck_readpackedstring(handle, name, N);
    }
    kq_filechunck_close(handle);
}

// A stored byte count: not negative, and no more than the bytes there.
bool sound_validcount(int handle, const char* tag, int count, int payload)
{
    return kq_chunckform_inrange(handle, tag, count, 0, INT32_MAX) && kq_chunckform_present(handle, tag, count, payload);
}

bool sound_readplain(int handle, int payload, kq_tsound* sound)
{
    if (!sound_validcount(handle, "SIZE", sound->size, payload)) return false;
    const int size = sound->size;
    kq_array_createdebug(&sound->size, &sound->buffer, 1, size, KQ_SOUND_SOURCE, __LINE__);
    kq_filechunck_read(handle, sound->buffer, sound->size);
    kq_sound_swapsamples(sound->buffer, sound->size);
    sound->packedsize = sound->size;
    return true;
}

bool sound_readpacked(int handle, int payload, int version, kq_tsound* sound)
{
    if (!sound_validcount(handle, "CSZE", sound->packedsize, payload)) return false;
    if (!kq_sound_packedfits(sound, version)) {
        kq_file_setdamaged(handle, "[SIZE] more than [SAMP] unpacks to");
        return false;
    }
    if (sound->packedsize > 0) {
        sound->buffer = kq_mem_allocdebug(sound->packedsize, KQ_SOUND_SOURCE, __LINE__);
        kq_filechunck_read(handle, sound->buffer, sound->packedsize);
    }
    return true;
}

// The whole payload is the codec's stream, which must hold every code of the samples.
bool sound_readstream(int handle, int payload, kq_tsound* sound)
{
    if (!kq_chunckform_inrange(handle, "SIZE", sound->size, 0, INT32_MAX)) return false;
    const int count = kq_sound_getcrunchcount(sound->codectype, sound->stereo, sound->size);
    if (!kq_chunckform_present(handle, "SAMP", count, payload)) return false;
    if (payload > 0) {
        sound->buffer = kq_mem_allocdebug(payload, KQ_SOUND_SOURCE, __LINE__);
        kq_filechunck_read(handle, sound->buffer, payload);
    }
    sound->packedsize = payload;
    kq_sound_decodepacked(sound, CRUNCH_COPY, payload);
    return true;
}

// The samples as stored; a sound without "SAMP" has none. False when the chunk cannot describe the
// sound's samples.
bool sound_readsamples(int handle, int end, int version, kq_tsound* sound)
{
    if (kq_filechunck_openread(handle, end, "SAMP", 0) < 0) {
        sound->codectype = KQ_SOUND_PLAIN;
        sound->size = 0;
        sound->packedsize = 0;
        return true;
    }
    const int payload = kq_filechunck_getremaining(handle);
    bool described;
    if (sound->codectype == KQ_SOUND_PLAIN)
        described = sound_readplain(handle, payload, sound);
    else if (version < VERSION_PACKEDSTREAM)
        described = sound_readstream(handle, payload, sound);
    else
        described = sound_readpacked(handle, payload, version, sound);
    kq_filechunck_close(handle);
    return described;
}

// "SOUN" writing.

void sound_writefields(const kq_tsound* sound, int handle)
{
    kq_tsound* copy = kq_sound_copy(sound);
    kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writeint(handle, "PACK", copy->codectype);
    kq_chunckform_writetext(handle, "NAME", copy->name);
    kq_chunckform_writeint(handle, "FREQ", copy->frequency);
    kq_chunckform_writeint(handle, "STER", copy->stereo);
    kq_chunckform_writeint(handle, "SIZE", copy->size);
    kq_chunckform_writeint(handle, "CSZE", copy->packedsize);
    kq_filechunck_openwrite(handle, "SAMP");
    if (copy->codectype == KQ_SOUND_PLAIN) {
        kq_sound_swapsamples(copy->buffer, copy->size);
        kq_filechunck_write(handle, copy->buffer, copy->size);
    } else {
        kq_filechunck_write(handle, copy->buffer, copy->packedsize);
    }
    kq_filechunck_close(handle);
    kq_sound_free(copy);
}

// RIFF WAVE.

bool wav_tagequals(const char* found, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        if (kq_str_lowerchar(found[i]) != kq_str_lowerchar(tag[i])) return false;
    return true;
}

int wav_findchunk(const char* path, const char* tag, int start)
{
    int end = kq_file_getsize(path);
    return kq_sound_findchunkriffwav(path, tag, &start, &end) == 0 ? start : -1;
}

int wav_readat(int handle, int position, int (*read)(int, int*))
{
    int value = 0;
    kq_file_seek(handle, position, 0);
    read(handle, &value);
    return value;
}

// The stored size of the RIFF chunk at that position, checked against the bytes after its header.
bool wav_chunkpresent(int handle, const char* tag, int at)
{
    uint32_t size = 0;
    kq_file_seek(handle, at + 4, 0);
    kq_file_readuint32(handle, &size);
    return kq_chunckform_present(handle, tag, size, ptr_tfileglobal.handle[handle].size - at - RIFF_CHUNKHEADER);
}

// The description of the WAVE form of the open file. A form whose chunks claim bytes that are not
// there, without a channel, or whose rate no sound can have, is damaged (the file marked so).
bool wav_readform(int handle, const char* path, int riff, kq_twavinfo* info)
{
    info->formtype = wav_readat(handle, riff + RIFF_FORMTYPE, kq_file_readint32);
    if (info->formtype != static_cast<int32_t>(kq_le_get32(WAV_FORMWAVE))) return false;
    if (!wav_chunkpresent(handle, "RIFF", riff)) return false;
    const int format = wav_findchunk(path, "fmt ", riff + RIFF_FIRSTCHUNK);
    const int data = wav_findchunk(path, "data", riff + RIFF_FIRSTCHUNK);
    if (format < 0 || data < 0 || !wav_chunkpresent(handle, "data", data)) return false;
    kq_file_seek(handle, format + RIFF_CHUNKHEADER, 0);
    kq_file_readuint16(handle, &info->formattag);
    kq_file_readuint16(handle, &info->channels);
    kq_file_readint32(handle, &info->samplerate);
    kq_file_readint32(handle, &info->byterate);
    kq_file_readuint16(handle, &info->blockalign);
    kq_file_readuint16(handle, &info->bitspersample);
    info->datasize = wav_readat(handle, data + 4, kq_file_readint32);
    info->dataoffset = data + RIFF_CHUNKHEADER;
    return kq_chunckform_inrange(handle, "fmt ", info->channels, 1, UINT16_MAX) &&
           kq_chunckform_inrange(handle, "fmt ", info->samplerate, 1, KQ_SOUND_MAXFREQUENCY);
}

bool wav_readinfo(const char* path, kq_twavinfo* info)
{
    const int riff = wav_findchunk(path, "RIFF", 0);
    if (riff < 0) return false;
    int handle = -1;
    kq_file_open(path, &handle, 1);
    if (handle < 0) return false;
    const bool read = wav_readform(handle, path, riff, info);
    kq_file_close(handle);
    return read;
}

// 8-bit samples are unsigned: each byte b becomes (b - 128) x 256.
void wav_readbytes(int handle, int count, void* samples)
{
    if (count <= 0) return;
    auto* bytes = static_cast<uint8_t*>(kq_mem_allocdebug(count, KQ_SOUND_SOURCE, __LINE__));
    kq_file_read(handle, bytes, count);
    auto* out = static_cast<uint8_t*>(samples);
    for (int i = 0; i < count; ++i) {
        const auto sample = static_cast<int16_t>((bytes[i] - 128) * 256);
        std::memcpy(out + 2 * i, &sample, 2);
    }
    kq_mem_deallocdebug(bytes, KQ_SOUND_SOURCE, __LINE__);
}

// The header's sizes and rates are worked out in 64 bits; the rate being one a reader takes (1 to
// KQ_SOUND_MAXFREQUENCY), every value fits its field.
bool wav_writeheader(int handle, const kq_tsound* sound, int databytes)
{
    const int64_t channels = 1 + sound->stereo;
    uint8_t header[WAV_HEADERSIZE];
    std::memcpy(header, "RIFF", 4);
    kq_le_set32(header + 4, static_cast<uint32_t>(int64_t{databytes} + WAV_HEADERSIZE - RIFF_CHUNKHEADER));
    std::memcpy(header + 8, WAV_FORMWAVE, 4);
    std::memcpy(header + 12, "fmt ", 4);
    kq_le_set32(header + 16, WAV_FORMATSIZE);
    kq_le_set16(header + 20, WAV_PCM);
    kq_le_set16(header + 22, static_cast<uint16_t>(channels));
    kq_le_set32(header + 24, static_cast<uint32_t>(sound->frequency));
    kq_le_set32(header + 28, static_cast<uint32_t>(int64_t{sound->frequency} * 2 * channels));
    kq_le_set16(header + 32, static_cast<uint16_t>(2 * channels));
    kq_le_set16(header + 34, WAV_BITS);
    std::memcpy(header + 36, "data", 4);
    kq_le_set32(header + 40, static_cast<uint32_t>(databytes));
    return kq_file_write(handle, header, WAV_HEADERSIZE) == WAV_HEADERSIZE;
}

// The samples little-endian, as the file stores them.
bool wav_writesamples(int handle, const kq_tsound* sound, int databytes)
{
    if (databytes <= 0) return true;
    void* samples = kq_mem_copyallocdebug(sound->buffer, databytes, KQ_SOUND_SOURCE, __LINE__);
    kq_sound_swapsamples(samples, databytes);
    const bool written = kq_file_write(handle, samples, databytes) == databytes;
    kq_mem_deallocdebug(samples, KQ_SOUND_SOURCE, __LINE__);
    return written;
}

// Plug-ins: every callback of the name is asked in registry order for the extension it handles,
// which it writes into a text buffer in parameter cell `textcell` (the cells before it null); run()
// gets those whose extension is the path's and tells whether the search ends. True when it ended.
template <typename Run> bool sound_askplugins(const char* name, const char* path, int textcell, Run run)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, nullptr, nullptr);
        if (!callback || !callback->name || !kq_plugin_equalcase(callback->name, name)) continue;
        char handled[KQ_STR_BUFFERSIZE] = {};
        for (int cell = 0; cell < textcell; ++cell) kq_plugin_callbacksetvoidparameter(cell, nullptr);
        kq_plugin_callbacksetvoidparameter(textcell, handled);
        kq_plugin_callbackrunintfunction(callback);
        handled[KQ_STR_MAXLENGTH] = 0;
        if (kq_str_cmpcase(handled, extension) == 0 && run(callback)) return true;
    }
    return false;
}

// 0, or -1 with the saver's console line when the file was not written (the old one kept whole).
int sound_saved(bool written, const char* saver, const char* path)
{
    if (written) return 0;
    kq_chunckform_reportunsaved(saver, path);
    return -1;
}

int sound_savefile(kq_tsound* sound, const char* path)
{
    return sound_saved(kq_chunckform_savefile(sound, path, kq_sound_savechunck) == 0, "kq_sound_saveall", path);
}

} // namespace

void kq_sound_swapsamples(void* samples, int size)
{
    auto* bytes = static_cast<uint8_t*>(samples);
    for (int i = 0; i + 1 < size; i += 2) kq_sys_invertdata(bytes + i, 2);
}

kq_tsound* kq_sound_loadchunck(int handle, int end, int start)
{
    if (kq_filechunck_openread(handle, end, "SOUN", start) < 0) return nullptr;
    auto* sound = static_cast<kq_tsound*>(kq_mem_clearallocdebug(sizeof(kq_tsound), KQ_SOUND_SOURCE, __LINE__));
    // Files without a version are read by the rules of the present one.
    int version = KQ_FILECHUNCK_ENGINEVERSION;
    kq_chunckform_readint(handle, end, "VERS", 0, &version);
    kq_chunckform_readint(handle, end, "PACK", 0, &sound->codectype);
    sound_readname(handle, end, version, sound->name);
    kq_chunckform_readint(handle, end, "FREQ", 0, &sound->frequency);
    kq_chunckform_readint(handle, end, "STER", 0, &sound->stereo);
    kq_chunckform_readint(handle, end, "SIZE", 0, &sound->size);
    sound->packedsize = sound->size;
    kq_chunckform_readint(handle, end, "CSZE", 0, &sound->packedsize);
    // The frame size is a shift by the stereo flag: only 0 and 1 mean anything.
    const bool valid = kq_chunckform_inrange(handle, "PACK", sound->codectype, KQ_SOUND_PLAIN, KQ_SOUND_NBCODEC - 1) &&
                       kq_chunckform_inrange(handle, "FREQ", sound->frequency, 0, KQ_SOUND_MAXFREQUENCY) &&
                       kq_chunckform_inrange(handle, "STER", sound->stereo, 0, 1);
    const bool described = valid && sound_readsamples(handle, end, version, sound) && !kq_file_isdamaged(handle);
    kq_filechunck_close(handle);
    if (!described) {
        kq_sound_free(sound);
        return nullptr;
    }
    if (version < KQ_SOUND_VERSIONMETHOD5) kq_sound_decrunch1400(sound);
    return sound;
}

kq_tsound* kq_sound_load(const char* path)
{
    kq_tsound* sound = kq_chunckform_loadfile<kq_tsound>(path, kq_sound_loadchunck, nullptr);
    if (sound && !sound->name[0]) kq_str_getfilename(sound->name, path);
    return sound;
}

int kq_sound_savechunck(kq_tsound* sound, int handle)
{
    kq_filechunck_openwrite(handle, "SOUN");
    if (sound) sound_writefields(sound, handle);
    kq_filechunck_close(handle);
    return 0;
}

int kq_sound_findchunkriffwav(const char* path, const char* tag, int* start, int* end)
{
    const int filesize = kq_file_getsize(path);
    if (*start < 0 || *start >= filesize || *end > filesize) return -1;
    int handle = -1;
    kq_file_open(path, &handle, 1);
    if (handle < 0) return -1;
    kq_file_seek(handle, *start, 0);
    int result = -1;
    for (;;) {
        const int at = kq_file_getpos(handle);
        char found[4];
        uint32_t size = 0;
        if (kq_file_read(handle, found, 4) < 4 || kq_file_readuint32(handle, &size) < 4) break;
        const int64_t next = int64_t{at} + RIFF_CHUNKHEADER + size;
        if (wav_tagequals(found, tag)) {
            *start = at;
            *end = static_cast<int>(std::min<int64_t>(next, INT32_MAX));
            result = 0;
            break;
        }
        // Odd sizes are not padded; a size of 0 ends the search.
        if (size == 0 || next >= *end) break;
        kq_file_seek(handle, static_cast<int>(next), 0);
    }
    kq_file_close(handle);
    return result;
}

kq_twavinfo* kq_sound_loadwavinfo(const char* path)
{
    auto* info = static_cast<kq_twavinfo*>(kq_mem_clearallocdebug(sizeof(kq_twavinfo), KQ_SOUND_SOURCE, __LINE__));
    if (wav_readinfo(path, info)) return info;
    kq_mem_deallocdebug(info, KQ_SOUND_SOURCE, __LINE__);
    return nullptr;
}

// Only one or two channels are read: more would be taken for stereo over the same bytes.
kq_tsound* kq_sound_loadwav(const char* path)
{
    kq_twavinfo info = {};
    if (!wav_readinfo(path, &info)) return nullptr;
    const bool eightbits = info.bitspersample == 8;
    if ((!eightbits && info.bitspersample != 16) || info.channels < 1 || info.channels > 2) return nullptr;
    const int64_t size = eightbits ? int64_t{info.datasize} * 2 : info.datasize;
    if (size > INT32_MAX) return nullptr;
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(name, path);
    kq_tsound* sound = kq_sound_create(name, 1, info.channels - 1, 0);
    sound->frequency = info.samplerate;
    int handle = -1;
    kq_file_open(path, &handle, 1);
    if (handle >= 0) {
        kq_array_createdebug(&sound->size, &sound->buffer, 1, static_cast<int>(size), KQ_SOUND_SOURCE, __LINE__);
        kq_file_seek(handle, info.dataoffset, 0);
        if (eightbits) {
            wav_readbytes(handle, info.datasize, sound->buffer);
        } else {
            kq_file_read(handle, sound->buffer, sound->size);
            kq_sound_swapsamples(sound->buffer, sound->size);
        }
        kq_file_close(handle);
    }
    sound->packedsize = sound->size;
    return sound;
}

int kq_sound_savewav(kq_tsound* sound, const char* path)
{
    if (!sound) return -1;
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
    int handle = -1;
    // A rate that no reader takes is not written.
    if (sound->frequency >= 1 && sound->frequency <= KQ_SOUND_MAXFREQUENCY) kq_file_saveopen(path, &handle);
    if (handle < 0) return sound_saved(false, "kq_sound_savewav", path);
    const int databytes = kq_sound_getnbsample(sound) * sound_framebytes(sound);
    const bool written = wav_writeheader(handle, sound, databytes) && wav_writesamples(handle, sound, databytes);
    return sound_saved(kq_file_saveclose(handle, path, written) == 0, "kq_sound_savewav", path);
}

kq_tsound* kq_sound_loadall(const char* path)
{
    kq_tsound* sound = nullptr;
    if (sound_hasextension(path, "snd"))
        sound = kq_sound_load(path);
    else if (sound_hasextension(path, "wav"))
        sound = kq_sound_loadwav(path);
    if (!sound) {
        sound_askplugins(SOUND_EXTENSIONLOAD, path, 1, [&](kq_tplugincallback* callback) {
            kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(path));
            kq_plugin_callbacksetvoidparameter(1, nullptr);
            sound = static_cast<kq_tsound*>(kq_plugin_callbackrunvoidfunction(callback));
            return sound != nullptr;
        });
    }
    // A "snd" file was read as a "SOUN" chunk file already.
    if (sound != nullptr || sound_hasextension(path, "snd")) return sound;
    return kq_sound_load(path);
}

int kq_sound_saveall(kq_tsound* sound, const char* path)
{
    if (!sound) return -1;
    if (sound_hasextension(path, "snd")) return sound_savefile(sound, path);
    if (sound_hasextension(path, "wav")) return kq_sound_savewav(sound, path);
    const bool saved = sound_askplugins(SOUND_EXTENSIONSAVE, path, 2, [&](kq_tplugincallback* callback) {
        kq_plugin_callbacksetvoidparameter(0, sound);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(path));
        kq_plugin_callbacksetvoidparameter(2, nullptr);
        kq_plugin_callbackrunintfunction(callback);
        return true;
    });
    return saved ? 0 : sound_savefile(sound, path);
}
