// Video streams: one 16-bit picture and, optionally, one slice of sound per frame, read from or
// written to a file whose kind follows its extension: the engine's own "KQVD" container ("vid"), a
// numbered sequence of picture files with an optional companion WAV track, a WAV file alone, or a
// script plug-in. The stream player shows a stream on the 2D screen at its frame rate, paced by an
// accompanying sound voice, the driver's streaming double buffer or the frame timer.
//
// The "KQVD" file: one top-level chunk "KQVD" holding, in this order, "VERS" (int32 engine version,
// 6242 at least), "NAME" (packed string), "SIZX", "SIZY", "PACK", "NBFR", "FSEC", "SFRE", "SAMP",
// "STER", "SCRU" (int32 each: frame width and height, picture pack method 0-10, frame count, frames
// per second, sound frequency, samples per frame, stereo flag, sound codec), then per frame a "VIDE"
// chunk of the frame packed with the pack method (when frames per second is not 0) and a "SOUN"
// chunk of the slice in codec 4's intermediate bytes (when the stream has sound).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/sound/kq_sound.h"

struct kq_tbitmap;
struct kq_tgel;
struct kq_tplugincallback;

constexpr int KQ_VIDEOSTREAM_NAMESIZE = 512;
// The oldest "KQVD" version readers accept.
constexpr int KQ_VIDEOSTREAM_FIRSTVERSION = 6242;
// The largest frame side and the most samples per frame a "KQVD" stream may have: a damaged header
// must not make a reader allocate without bound.
constexpr int KQ_VIDEOSTREAM_MAXSIZE = 2048;
constexpr int KQ_VIDEOSTREAM_MAXSAMPLEPERFRAME = 1 << 18;

// File modes: reading, closed; any other value is writing.
enum {
    KQ_VIDEOSTREAM_CLOSED = -1,
    KQ_VIDEOSTREAM_WRITE = 0,
    KQ_VIDEOSTREAM_READ = 1,
};

// Picture types.
enum {
    KQ_VIDEOSTREAM_SOUNDONLY = 0,
    KQ_VIDEOSTREAM_PCX = 1,
    KQ_VIDEOSTREAM_IFF = 2,
    KQ_VIDEOSTREAM_BMP = 3,
    KQ_VIDEOSTREAM_GIF = 4,
    KQ_VIDEOSTREAM_TGA = 5,
    KQ_VIDEOSTREAM_DDS = 6,
    KQ_VIDEOSTREAM_QLY = 7,
    KQ_VIDEOSTREAM_QLX = 8,
    KQ_VIDEOSTREAM_AVI = 9,
    KQ_VIDEOSTREAM_VID = 10,
    KQ_VIDEOSTREAM_PLUGIN = 11,
};

// Sound types.
enum {
    KQ_VIDEOSTREAM_NOSOUND = 0,
    KQ_VIDEOSTREAM_WAV = 1,
    KQ_VIDEOSTREAM_SND = 2,
};

// Operations of a plug-in stream's callback, handed over in parameter cell 4 (cells 0 to 3: the
// stream, the path, the mode and a 512-byte text buffer).
enum {
    KQ_VIDEOSTREAM_PLUGINEXTENSION = 0, // writes the extension it handles into the text buffer
    KQ_VIDEOSTREAM_PLUGINOPEN = 1,
    KQ_VIDEOSTREAM_PLUGINCLOSE = 2,
    KQ_VIDEOSTREAM_PLUGINREAD = 3,
    KQ_VIDEOSTREAM_PLUGINWRITE = 4,
};

struct kq_tvideostream {
    char name[KQ_VIDEOSTREAM_NAMESIZE]; // the file name without directory and extension
    void* parentclass;
    kq_tparenthook deleter;
    int32_t filemode;
    int32_t picturetype;
    int32_t soundtype;
    int32_t videocrunch;     // picture pack method 0-10 of the frames
    int32_t soundcrunch;     // stored in and read from "KQVD" files
    int32_t quantization;    // the lowest quantisation of pack methods 9 and 10 when writing
    int32_t maxsizeperframe; // bytes a written frame should not exceed (0: no target); the slice
                             // size in bytes of a WAV file opened alone
    int32_t sizex;
    int32_t sizey;
    int32_t framepersecond; // 0: no pictures
    int32_t soundfrequency; // Hz, 0: no sound
    int32_t soundstereo;
    int32_t sampleperframe;
    kq_tbitmap* bitmap; // the frame picture: 16 bits, sizex x sizey, owned
    kq_tsound* sound;   // the slice: one frame's samples, owned
    int32_t audiovoice; // the voice of a separate audio file the player plays, -1 none
    int32_t nbframe;
    int32_t currentframe; // -1 before the first frame
    void* videopointer;   // per type: a picture sequence's base name (512 bytes) or a kq_tvideovidstate
    void* soundpointer;   // the kq_twavtrack of a WAV track
    kq_tplugincallback* plugin;
};
// Scripts take the record for its name.
static_assert(offsetof(kq_tvideostream, name) == 0);

// The state of a "KQVD" stream.
struct kq_tvideovidstate {
    int32_t file;
    int32_t filesize;           // reading: the bound of every chunk search
    int32_t framecountposition; // writing: where the "NBFR" content lies
    int32_t quantization;       // writing: the current quantisation
    kq_tbitmap* previous;       // the frame before, 16 bits, the frame size
    uint8_t* packed;            // reading: one packed frame
    uint8_t* work;              // reading: the work buffer of pack method 10
    uint8_t* soundbuffer;       // reading: one slice's intermediate bytes
    int32_t firstframe;         // reading: chunk positions relative to the "KQVD" content
    int32_t nextframe;
    int32_t packedcapacity; // bytes of packed and of work
    int32_t soundcapacity;  // bytes of soundbuffer
    char path[KQ_VIDEOSTREAM_NAMESIZE]; // writing: the file the new bytes replace at close
};

// A WAV track: the file's description, its open file and the position within its data in bytes.
struct kq_twavtrack {
    kq_twavinfo info;
    int32_t file;
    int32_t position;
};

// Records.
kq_tvideostream* kq_videostream_new();
// Tells the owner through the deleter, then frees the record (not its picture or slice: close does).
void kq_videostream_free(kq_tvideostream* stream);
void* kq_videostream_getparentclass(kq_tvideostream* stream);
void kq_videostream_setparentclass(kq_tvideostream* stream, void* parentclass, kq_tparenthook deleter);

// Opens by extension, mode KQ_VIDEOSTREAM_READ or any other for writing: 1, or 0 with the record
// left closed. Afterwards a stream with frames per second has its frame picture and one with a
// sound frequency and samples per frame its slice.
int kq_videostream_open(kq_tvideostream* stream, const char* path, int mode);
// Closes by type (writers finish their files), frees the frame picture and the slice.
void kq_videostream_close(kq_tvideostream* stream);
// The next frame into the frame picture and slice; reading past the last frame starts again at
// frame 0. The current frame, 0 unless the stream is open for reading.
int kq_videostream_read(kq_tvideostream* stream);
// Writes the frame picture and slice as the next frame: the current frame, 0 unless open for
// writing.
int kq_videostream_write(kq_tvideostream* stream);

// Fields, 0 or null for a null stream.
char* kq_videostream_getname(kq_tvideostream* stream);
int kq_videostream_getnbframe(kq_tvideostream* stream);
int kq_videostream_getframepersecond(kq_tvideostream* stream);
kq_tbitmap* kq_videostream_getbitmap(kq_tvideostream* stream);
kq_tsound* kq_videostream_getsound(kq_tvideostream* stream);
void kq_videostream_setname(kq_tvideostream* stream, const char* name);
void kq_videostream_setsizex(kq_tvideostream* stream, int sizex);
void kq_videostream_setsizey(kq_tvideostream* stream, int sizey);
void kq_videostream_setvideocrunch(kq_tvideostream* stream, int method);
void kq_videostream_setquantization(kq_tvideostream* stream, int quantization);
void kq_videostream_setmaxsizeperframe(kq_tvideostream* stream, int size);
void kq_videostream_setframepersecond(kq_tvideostream* stream, int framepersecond);
void kq_videostream_setsoundcrunch(kq_tvideostream* stream, int type);
// Stored unless 0.
void kq_videostream_setsoundfrequency(kq_tvideostream* stream, int frequency);
// Stores flag & 1.
void kq_videostream_setsoundstereo(kq_tvideostream* stream, int flag);
// When the stream has a frame picture: a 16-bit copy of the picture resized to the frame size
// becomes the frame.
void kq_videostream_setbitmap(kq_tvideostream* stream, kq_tbitmap* picture);
// When the stream has a slice: a copy of the sound at the stream's frequency and stereo flag is
// copied into the slice from its frame 0.
void kq_videostream_setsound(kq_tvideostream* stream, kq_tsound* sound);

// Per type: openers (1 or 0), closers, readers (the current frame) and writers of "KQVD" files, and
// the WAV tracks that are only read.
int kq_videostream_openvid(kq_tvideostream* stream, const char* path, int mode);
void kq_videostream_closevid(kq_tvideostream* stream);
int kq_videostream_readvid(kq_tvideostream* stream);
int kq_videostream_writevid(kq_tvideostream* stream);
// Reading modes only. Samples per frame: the frequency over the frames per second inside a picture
// sequence, the max size per frame over the frame's bytes for a WAV file alone.
int kq_videostream_openwav(kq_tvideostream* stream, const char* path, int mode);
void kq_videostream_closewav(kq_tvideostream* stream);
// The next slice from the track, going on from the data start at the data's end; 0.
int kq_videostream_readwav(kq_tvideostream* stream);

// Registers the module's script names in a program.
int kq_videostream_ginstall(kq_tgel* gel);

// The stream player.

// Player flags.
enum {
    KQ_VIDEOPLAYER_SHOW = 2,    // show frames on the screen
    KQ_VIDEOPLAYER_SCALE = 4,   // scale the frame to the whole screen
    KQ_VIDEOPLAYER_NOABORT = 8, // ignore the abort inputs
};

struct kq_tvideoplayer {
    kq_tvideostream* stream;                 // not owned
    char audiofile[KQ_VIDEOSTREAM_NAMESIZE]; // a separate sound file; empty: the stream name + ".snd"
    int32_t flags;
    int32_t offsetx; // centring offsets computed at creation (0 when scaling)
    int32_t offsety;
    int32_t elapsed; // milliseconds accumulated toward the next frame in timer pacing
};

// Null for a null stream or one with neither frame picture nor slice. A frame of the screen's size
// is never scaled, a larger one always. A slice that the driver's double buffer refuses is freed and
// the stream's frequency set to 0, so that the stream plays without its own sound.
kq_tvideoplayer* kq_videostream_newplayer(kq_tvideostream* stream, int flags);
void kq_videostream_setplayeraudiostream(kq_tvideoplayer* player, const char* name);
// One pacing step: 1 when a new frame was read (and shown), 0 when it is not yet time or for null.
int kq_videostream_streamplayer(kq_tvideoplayer* player);
// Plays to the last frame or to an abort input's release (unless KQ_VIDEOPLAYER_NOABORT), a stream
// without sound of its own with its audio file as a voice.
void kq_videostream_runplayer(kq_tvideoplayer* player);
// Frees the player (not the stream), resetting the double buffer when the stream still has sound.
void kq_videostream_freeplayer(kq_tvideoplayer* player);

// A whole playback of a video file, with its own sound module start and end; the two integers are
// not used. The result of kq_sound_reset.
int kq_quill_viewvideo(const char* videopath, const char* audiopath, int, int, int flags);

class kq_quill {
public:
    static int viewvideo(const char* videopath, const char* audiopath, int x, int y, int flags)
    {
        return kq_quill_viewvideo(videopath, audiopath, x, y, flags);
    }
};
