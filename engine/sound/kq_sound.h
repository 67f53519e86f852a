// Sounds: one record per sound, a name, a sampling frequency, a stereo flag and signed 16-bit
// samples, held plain or packed by one of the sound codecs; the engine's "SOUN" chunk (".snd"),
// RIFF WAVE files (".wav") and loading and saving by extension with script plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tfileasync;
struct kq_tgel;
struct kq_txarray;

constexpr int KQ_SOUND_NAMESIZE = 512;
// The highest sampling frequency a stored sound may have (Hz): the highest of the usual audio rates,
// six times the console's output. Every byte rate made from it fits 32 bits.
constexpr int KQ_SOUND_MAXFREQUENCY = 192000;

// Codec types: plain samples, or the intermediate stream of one of five lossy codecs packed by
// compression method 5.
enum {
    KQ_SOUND_PLAIN = 0,
    KQ_SOUND_CURVEINDEX = 1, // 8 bits a sample
    KQ_SOUND_STEP4 = 2,      // adaptive step, 4 bits
    KQ_SOUND_STEP2 = 3,      // adaptive step, 2 bits
    KQ_SOUND_CURVEWALK = 4,  // 4 bits
    KQ_SOUND_SHORTWALK = 5,  // 2 bits
    KQ_SOUND_NBCODEC = 6,
};

struct kq_tsound {
    char name[KQ_SOUND_NAMESIZE];
    void* parentclass;
    kq_tparenthook deleter;
    int32_t frequency; // Hz
    int32_t stereo;    // 0 mono, 1 stereo
    int32_t size;      // bytes of the plain samples: frames x 2 x (1 + stereo)
    // Plain: the samples in the processor's byte order, left then right for stereo, a counted
    // array of `size` byte cells. Packed: the codec's packed stream of `packedsize` bytes.
    void* buffer;
    int32_t codectype;  // KQ_SOUND_PLAIN or a codec 1 to 5
    int32_t packedsize; // equal to size while plain
};
// Scripts take the record for its name.
static_assert(offsetof(kq_tsound, name) == 0);

// The description of a WAV file; a heap block the caller frees.
struct kq_twavinfo {
    int32_t formtype; // the four bytes at RIFF offset 8 as a little-endian integer
    int32_t formattag;
    int32_t channels;
    int32_t samplerate;
    int32_t byterate;
    int32_t blockalign;
    int32_t bitspersample;
    int32_t datasize;   // bytes of sample data the file really holds
    int32_t dataoffset; // file offset of the first data byte
};

// A cleared record: frequency at least 1, stereo 0 or 1, and for a count above 0 a zeroed plain
// buffer of that many frames.
kq_tsound* kq_sound_create(const char* name, int frequency, int stereo, int count);
// A copy without owner, with its own buffer; null for null.
kq_tsound* kq_sound_copy(const kq_tsound* sound);
// Frees the buffer, tells the owner through its deleter, frees the record; null is ignored.
void kq_sound_free(kq_tsound* sound);

// Fields of a sound, 0 or null for a null sound.
int kq_sound_getsize(const kq_tsound* sound);
void* kq_sound_getbuffer(const kq_tsound* sound);
int kq_sound_getfreq(const kq_tsound* sound);
int kq_sound_getstereo(const kq_tsound* sound);
// Frames of the sound: size >> (stereo + 1).
int kq_sound_getnbsample(const kq_tsound* sound);

// The first top-level "SOUN" chunk of a file; an empty stored name becomes the file's name.
kq_tsound* kq_sound_load(const char* path);
// One "SOUN" chunk between start and end of an open file, or null.
kq_tsound* kq_sound_loadchunck(int handle, int end, int start);
// By extension: "snd", "wav", then the "kq_sound_extensionload" plug-ins, then as "snd".
kq_tsound* kq_sound_loadall(const char* path);
// A RIFF WAVE file of 8 or 16 bits and one or two channels, or null.
kq_tsound* kq_sound_loadwav(const char* path);
kq_twavinfo* kq_sound_loadwavinfo(const char* path);
// Searches a RIFF chunk by tag (case of A-Z ignored) from *start up to *end; when found, *start is
// its offset and *end the offset after it, and the result 0; else -1.
int kq_sound_findchunkriffwav(const char* path, const char* tag, int* start, int* end);
// Writes one "SOUN" chunk (an empty one for a null sound); the sound keeps its form.
int kq_sound_savechunck(kq_tsound* sound, int handle);
// By extension: "snd", "wav", then the "kq_sound_extensionsave" plug-ins, then as "snd". The file is
// replaced whole: 0, or -1 with a console line when it was not written (the old one kept whole).
int kq_sound_saveall(kq_tsound* sound, const char* path);
// A 16-bit PCM RIFF WAVE file, replaced whole as saveall does; the sound is left plain.
int kq_sound_savewav(kq_tsound* sound, const char* path);

// Moves the sound to codec type 0 to 5 (clamped): decodes its present form, then encodes the new
// one. Nothing for a null sound or the type it has.
int kq_sound_crunch(kq_tsound* sound, int type);
// Bytes of a codec's intermediate stream for `size` bytes of plain samples; 0 for type 0.
int kq_sound_getcrunchcount(int type, int stereo, int size);

// Encoders: *length bytes of plain samples in, the intermediate byte count out. The intermediate
// buffer holds kq_sound_getcrunchcount bytes, all of which are written.
void kq_sound_crunch1(const void* samples, void* intermediate, int stereo, int* length);
void kq_sound_crunch2(const void* samples, void* intermediate, int stereo, int* length);
void kq_sound_crunch3(const void* samples, void* intermediate, int stereo, int* length);
void kq_sound_crunch4(const void* samples, void* intermediate, int stereo, int* length);
void kq_sound_crunch5(const void* samples, void* intermediate, int stereo, int* length);

// Decoders: `size` bytes of plain samples (size >> (stereo + 1) frames) from an intermediate stream
// of sourcesize bytes. Both positions advance past what was consumed and produced, and the result is
// 0; a stream shorter than the codec needs for that size gives -1 and nothing moves.
int kq_sound_decrunch1(const void** source, int sourcesize, void** destination, int stereo, int size);
int kq_sound_decrunch2(const void** source, int sourcesize, void** destination, int stereo, int size);
int kq_sound_decrunch3(const void** source, int sourcesize, void** destination, int stereo, int size);
int kq_sound_decrunch4(const void** source, int sourcesize, void** destination, int stereo, int size);
int kq_sound_decrunch5(const void** source, int sourcesize, void** destination, int stereo, int size);

// Turns the packed forms of sounds saved before engine version 5201 into current ones.
void kq_sound_decrunch1400(kq_tsound* sound);

// The owner of a record, set with the hook it is told through when the record is freed.
void* kq_sound_getparentclass(const kq_tsound* sound);
void kq_sound_setparentclass(kq_tsound* sound, void* parentclass, kq_tparenthook deleter);

// Editing. Every operation first makes the sound plain and leaves it plain; null sounds are
// ignored. A frame is one sample (mono) or a left and a right sample (stereo), numbered 0 to
// kq_sound_getnbsample - 1.

// A frame outside the sound gives 0 and 0; mono gives its sample twice.
void kq_sound_getsample(kq_tsound* sound, int frame, int32_t* left, int32_t* right);
// Both values clamped to 16 bits; mono stores their mean (>> 1). Frames outside do nothing.
void kq_sound_setsample(kq_tsound* sound, int frame, int left, int right);
// Resamples (nearest lower frame, smoothed first when lowering) and changes the channels in
// place: the record keeps its address, name and owner.
void kq_sound_convert(kq_tsound* sound, int frequency, int stereo);
// Adds a tone of that frequency to every frame, phase 0 at the last frame.
void kq_sound_generatesinus(kq_tsound* sound, int frequency, int amplitude);
void kq_sound_generatesquare(kq_tsound* sound, int frequency, int amplitude);
// Writes every source frame i to destination frame (frame + i); frames outside are dropped.
void kq_sound_copysound(kq_tsound* destination, int frame, kq_tsound* source);
// Adds the source's frame of the same number to every destination frame, clamped.
void kq_sound_mixsound(kq_tsound* destination, kq_tsound* source);
// Scales every sample so that the peak becomes the level (0..65535); a silent sound stays silent.
void kq_sound_normalize(kq_tsound* sound, int level);
// Low-pass filters over 5 and 9 frames, per channel, in place in frame order.
void kq_sound_smooth(kq_tsound* sound);
void kq_sound_smoothmore(kq_tsound* sound);
// Removes the leading and trailing frames whose channels all lie within -2048..2048.
void kq_sound_removesilence(kq_tsound* sound);
// Inserts count zeroed frames before the frame (0 to the frame count), for count > 0.
void kq_sound_insertsample(kq_tsound* sound, int count, int frame);
// Removes count frames from the frame on, unless they would reach past the last frame.
void kq_sound_deletesample(kq_tsound* sound, int count, int frame);
// Sets every sample to 0.
void kq_sound_clear(kq_tsound* sound);
// Inserts the other sound's sample bytes, unchanged, at a byte offset (0 to size) of the sound.
void kq_sound_appendsound(kq_tsound* sound, kq_tsound* other, int position);
// Multiplies every sample by the factor, truncated and clamped.
void kq_sound_changevolume(kq_tsound* sound, float factor);

// Playing, through the driver's 16 voices. Voice settings: volume 0..255, pitch 0..8192 (256 the
// sound's own rate), panning -255..255; flags KQ_SOUND_KEEP asks for a kept voice whose number is
// returned, KQ_SOUND_LOOP for a looping (also kept) one. Every volume handed on is scaled by the
// global volume (256 unity).
enum {
    KQ_SOUND_KEEP = 2,
    KQ_SOUND_LOOP = 4,
};

constexpr int KQ_SOUND_NBVOICE = 16;
constexpr int KQ_SOUND_NBCELL = 16;     // cache cells after kq_sound_init
constexpr int KQ_SOUND_NBPREFETCH = 16; // background loads pending at most
constexpr int KQ_SOUND_AGEMAX = 16;     // a cell's age when used; at 0 it may be replaced
constexpr int KQ_SOUND_GLOBALVOLUMEMAX = 256;
constexpr int KQ_SOUND_MUSICBLOCKSIZE = 16384;

// A sound of the play cache, under the name it was asked for; the cell owns it.
struct kq_tsoundcachecell {
    char name[KQ_SOUND_NAMESIZE];
    kq_tsound* sound; // null: the cell is free
    int32_t age;
};

// A background load: the whole file is read in pieces into the buffer, then cached (and played
// with the settings of the call that asked for it).
struct kq_tsoundprefetch {
    char name[KQ_SOUND_NAMESIZE];
    int32_t file;
    kq_tfileasync* request;
    void* buffer;
    int32_t filesize;
    int32_t volume;
    int32_t pitch;
    int32_t panning;
    int32_t flags;
};

struct kq_tglobalsound {
    kq_txarray* cache; // kq_tsoundcachecell cells; null before kq_sound_init and after reset
    // Streamed music: one block of the WAV file's data waits in the buffer (null: no music).
    void* musicbuffer;
    kq_twavinfo* musicinfo;
    int32_t musicblocksize;
    int32_t musicfile;
    int32_t musicposition; // bytes of the data already read, 0 to the data size
    // The sound editor's file: emptied by the editor and its "New", set by its file commands.
    char editorpath[KQ_SOUND_NAMESIZE];
    int32_t globalvolume;  // 0..256
    int32_t streamblocksize; // 0: a missing sound loads at once; else the piece of background loads
    kq_tsoundprefetch prefetch[KQ_SOUND_NBPREFETCH]; // oldest first
    int32_t nbprefetch;
};

extern kq_tglobalsound ptr_tglobalsound;

// The module's state as at program start, and its release (cache, pending loads, music).
void kq_sound_install();
void kq_sound_uninstall();

// Switches the driver's sound on and makes an empty cache of 16 cells, global volume 256,
// stream block size 0 and no pending load. A cache made before is released first.
void kq_sound_init();
// Releases the cache and every pending load and switches the driver's sound off (its answer is
// the result); music goes on.
int kq_sound_reset();
void kq_sound_setstreamblocksize(int size);
// By name, through the cache; -1 while the sound is fetched in the background.
int kq_sound_play2d(const char* name, int volume, int pitch, int panning, int flags);
// Volume from the distance within the radius, panning from the direction seen by the listener
// (angle y; x and z unused), then as kq_sound_play2d.
int kq_sound_play3d(const char* name, float listenerx, float listenery, float listenerz, int anglex, int angley,
                    int anglez, float soundx, float soundy, float soundz, int volume, int pitch, float radius,
                    int flags);
// A record directly; the driver copies its samples, so it may be freed at once.
int kq_sound_playvoice2d(kq_tsound* sound, int volume, int pitch, int panning, int flags);
int kq_sound_playvoice3d(kq_tsound* sound, float listenerx, float listenery, float listenerz, int anglex,
                         int angley, int anglez, float soundx, float soundy, float soundz, int volume, int pitch,
                         float radius, int flags);
void kq_sound_update2d(int voice, int volume, int pitch, int panning);
void kq_sound_update3d(int voice, float listenerx, float listenery, float listenerz, int anglex, int angley,
                       int anglez, float soundx, float soundy, float soundz, int volume, int pitch, float radius);
void kq_sound_stop(int voice);
void kq_sound_pause(int voice);
void kq_sound_resume(int voice);
void kq_sound_stopall();
void kq_sound_pauseall();
void kq_sound_resumeall();
// The driver's answers: state 0 free or finished, 1 playing, 2 paused; position in bytes.
int kq_sound_getstate(int voice);
int kq_sound_getpos(int voice);
int kq_sound_getvolume(int voice);
int kq_sound_getpitch(int voice);
int kq_sound_getpanning(int voice);
// Grows the cache with free cells or shrinks it from the end, freeing those sounds.
void kq_sound_setcachesize(int size);
int kq_sound_getcachesize();
// Loads a sound into the cache without playing it, when a cell can take it.
void kq_sound_cache(const char* name);
// Cancels a pending load of the name and frees its cached sound.
void kq_sound_uncache(const char* name);
void kq_sound_uncacheall();
// Once a frame: completes at most one background load, then lets the driver free ended voices.
void kq_sound_mixer();
int kq_sound_getglobalvolume();
void kq_sound_setglobalvolume(int volume);
int kq_sound_getstreamblocksize();

// Streamed music: one WAV file looped through the driver's streaming double buffer.
void kq_sound_initmusic(const char* path, int volume, int value);
// Hands the waiting block on when the driver wants one and reads the next: 1 when that read
// wrapped to the data start (or no music runs), else 0.
int kq_sound_updatemusic(int volume, int value);
void kq_sound_resetmusic();

// Registers the module's script names in a program.
int kq_sound_ginstall(kq_tgel* gel);


// Static access to the play operations for the framework and the driver.
class kq_sound {
public:
    static void init() { kq_sound_init(); }
    static int reset() { return kq_sound_reset(); }
    static void setstreamblocksize(int size) { kq_sound_setstreamblocksize(size); }
    static void setcachesize(int size) { kq_sound_setcachesize(size); }
    static void uncacheall() { kq_sound_uncacheall(); }
    static int play2d(char* name, int volume, int pitch, int panning, int flags)
    {
        return kq_sound_play2d(name, volume, pitch, panning, flags);
    }
    static int play3d(char* name, float listenerx, float listenery, float listenerz, int anglex, int angley,
                      int anglez, float soundx, float soundy, float soundz, int volume, int pitch, float radius,
                      int flags)
    {
        return kq_sound_play3d(name, listenerx, listenery, listenerz, anglex, angley, anglez, soundx, soundy, soundz,
                               volume, pitch, radius, flags);
    }
    static void update2d(int voice, int volume, int pitch, int panning)
    {
        kq_sound_update2d(voice, volume, pitch, panning);
    }
    static void update3d(int voice, float listenerx, float listenery, float listenerz, int anglex, int angley,
                         int anglez, float soundx, float soundy, float soundz, int volume, int pitch, float radius)
    {
        kq_sound_update3d(voice, listenerx, listenery, listenerz, anglex, angley, anglez, soundx, soundy, soundz,
                          volume, pitch, radius);
    }
    static void stop(int voice) { kq_sound_stop(voice); }
    static void stopall() { kq_sound_stopall(); }
    static void resume(int voice) { kq_sound_resume(voice); }
    static void pauseall() { kq_sound_pauseall(); }
    static int getstate(int voice) { return kq_sound_getstate(voice); }
    static int getvolume(int voice) { return kq_sound_getvolume(voice); }
    static int getpitch(int voice) { return kq_sound_getpitch(voice); }
    static int getpanning(int voice) { return kq_sound_getpanning(voice); }
};
