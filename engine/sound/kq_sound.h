// Sounds: one record per sound, a name, a sampling frequency, a stereo flag and signed 16-bit
// samples, held plain or packed by one of the sound codecs; the engine's "SOUN" chunk (".snd"),
// RIFF WAVE files (".wav") and loading and saving by extension with script plug-ins.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

constexpr int KQ_SOUND_NAMESIZE = 512;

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
// By extension: "snd", "wav", then the "kq_sound_extensionsave" plug-ins, then as "snd".
void kq_sound_saveall(kq_tsound* sound, const char* path);
// A 16-bit PCM RIFF WAVE file; the sound is left plain.
void kq_sound_savewav(kq_tsound* sound, const char* path);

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
