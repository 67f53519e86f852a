// Numbered picture sequences (clip0000.qlx, clip0001.qlx, ...) with an optional companion WAV
// track, and WAV tracks read a slice a frame, alone or beside a sequence.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/sound/kq_sound_internal.h"
#include "engine/sound/kq_videostream.h"
#include "engine/sound/kq_videostream_internal.h"

namespace {

// The most leading zeros a frame number is looked up with.
constexpr int SEQUENCE_MAXZEROS = 5;
// Frames per second of a sequence opened without a rate.
constexpr int SEQUENCE_DEFAULTRATE = 15;
// A packed qlx frame uses the engine's best lossless method.
constexpr int SEQUENCE_QLXMETHOD = 5;

int sequence_saveqlx(kq_tbitmap* picture, const char* path)
{
    kq_bitmap_crunch(picture, SEQUENCE_QLXMETHOD);
    return kq_bitmap_save(picture, path);
}

// A sequence's files by picture type: the extension, the frame reader and the writer (none: the
// format is not written).
struct kq_tvideoformat {
    const char* extension;
    kq_tbitmap* (*load)(const char* path);
    int (*save)(kq_tbitmap* picture, const char* path);
};

constexpr kq_tvideoformat sequence_formats[] = {
    {".pcx", kq_bitmap_loadpcx, nullptr},
    {".iff", kq_bitmap_loadiff, nullptr},
    {".bmp", kq_bitmap_loadbmp, nullptr},
    {".gif", kq_bitmap_loadgif, kq_bitmap_savegif},
    {".tga", kq_bitmap_loadtga, kq_bitmap_savetga},
    {".dds", kq_bitmap_loaddds, nullptr},
    {".qly", kq_bitmap_loadqly, kq_bitmap_saveqly},
    {".qlx", kq_bitmap_load, sequence_saveqlx},
};

const kq_tvideoformat& sequence_format(const kq_tvideostream* stream)
{
    return sequence_formats[stream->picturetype - KQ_VIDEOSTREAM_PCX];
}

const char* sequence_base(const kq_tvideostream* stream) { return static_cast<const char*>(stream->videopointer); }

// The path's directory and file name without extension: the frames and the companion track lie
// beside the file that was opened.
void sequence_pathname(char* base, const char* path)
{
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(base, path);
    kq_str_getfilename(name, path);
    kq_str_append(base, name);
}

// The name of frame index with that many leading zeros.
void sequence_framename(char* name, const char* base, int zeros, int index, const char* extension)
{
    kq_str_copy(name, base);
    for (int i = 0; i < zeros; ++i) kq_str_appendchar(name, '0');
    kq_str_appenddec(name, index);
    kq_str_append(name, extension);
}

// The file of frame index: the first of base + index with 0 to 5 leading zeros that exists.
bool sequence_findframe(const char* base, int index, const char* extension, char* found)
{
    for (int zeros = 0; zeros <= SEQUENCE_MAXZEROS; ++zeros) {
        sequence_framename(found, base, zeros, index, extension);
        if (kq_file_getsize(found) != 0) return true;
    }
    return false;
}

kq_tbitmap* sequence_loadframe(const kq_tvideostream* stream, int index)
{
    const kq_tvideoformat& format = sequence_format(stream);
    char file[KQ_STR_BUFFERSIZE];
    return sequence_findframe(sequence_base(stream), index, format.extension, file) ? format.load(file) : nullptr;
}

void sequence_keepbase(kq_tvideostream* stream, const char* base)
{
    stream->videopointer = kq_mem_copyallocdebug(base, KQ_STR_BUFFERSIZE, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

// The companion track: the opened file's name with ".wav", then that name shortened by its last
// character, down to one character; the first that opens.
void sequence_findtrack(kq_tvideostream* stream, const char* path)
{
    char directory[KQ_STR_BUFFERSIZE];
    char name[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(directory, path);
    kq_str_getfilename(name, path);
    for (int length = static_cast<int>(std::strlen(name)); length >= 1; --length) {
        char track[KQ_STR_BUFFERSIZE];
        name[length] = 0;
        kq_str_copy(track, directory);
        kq_str_append(track, name);
        kq_str_append(track, ".wav");
        if (kq_videostream_opentrack(stream, track)) return;
    }
}

// The frames are counted from 0 up to the first number without a file; the opened file gives the
// frame size.
bool sequence_openread(kq_tvideostream* stream, const char* path)
{
    const kq_tvideoformat& format = sequence_format(stream);
    if (!format.load) return false;
    char base[KQ_STR_BUFFERSIZE];
    sequence_pathname(base, path);
    int digits = static_cast<int>(std::strlen(base));
    while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9') --digits;
    base[digits] = 0;
    char file[KQ_STR_BUFFERSIZE];
    int count = 0;
    while (sequence_findframe(base, count, format.extension, file)) ++count;
    if (count == 0) return false;
    kq_tbitmap* first = format.load(path);
    if (!first) return false;
    stream->sizex = first->sizex;
    stream->sizey = first->sizey;
    kq_bitmap_free(first);
    if (stream->framepersecond == 0) stream->framepersecond = SEQUENCE_DEFAULTRATE;
    stream->nbframe = count;
    sequence_keepbase(stream, base);
    sequence_findtrack(stream, path);
    return true;
}

bool sequence_openwrite(kq_tvideostream* stream, const char* path)
{
    if (!sequence_format(stream).save) return false;
    char base[KQ_STR_BUFFERSIZE];
    sequence_pathname(base, path);
    sequence_keepbase(stream, base);
    return true;
}

kq_twavtrack* wav_track(const kq_tvideostream* stream) { return static_cast<kq_twavtrack*>(stream->soundpointer); }

// A WAV file as the stream's sound. Samples per frame: the frequency over the frames per second
// beside pictures, the slice size (max size per frame) over the frame's bytes alone.
int wav_open(kq_tvideostream* stream, const char* path, bool alone)
{
    kq_twavinfo* info = kq_sound_loadwavinfo(path);
    if (!info) return 0;
    const int stereo = info->channels == 1 ? 0 : 1;
    const int perframe = alone ? stream->maxsizeperframe / (2 * (1 + stereo))
                               : stream->framepersecond != 0 ? info->samplerate / stream->framepersecond : 0;
    int file = -1;
    if (info->samplerate > 0 && perframe >= 0 && perframe <= KQ_VIDEOSTREAM_MAXSAMPLEPERFRAME)
        kq_file_open(path, &file, 1);
    if (file < 0) {
        kq_mem_deallocdebug(info, KQ_VIDEOSTREAM_SOURCE, __LINE__);
        return 0;
    }
    kq_file_seek(file, info->dataoffset, 0);
    auto* track = static_cast<kq_twavtrack*>(
        kq_mem_clearallocdebug(sizeof(kq_twavtrack), KQ_VIDEOSTREAM_SOURCE, __LINE__));
    track->info = *info;
    track->file = file;
    kq_mem_deallocdebug(info, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    stream->soundfrequency = track->info.samplerate;
    stream->soundstereo = stereo;
    stream->sampleperframe = perframe;
    stream->soundtype = KQ_VIDEOSTREAM_WAV;
    stream->soundpointer = track;
    return 1;
}

// Reads count bytes of the track's data from its position on, going on from the data start at the
// data's end; what the file cannot give is silence.
void wav_readdata(kq_twavtrack* track, uint8_t* out, int count)
{
    const int datasize = track->info.datasize;
    while (count > 0) {
        const int piece = std::min(count, datasize - track->position);
        const int got = std::max(kq_file_read(track->file, out, piece), 0);
        std::memset(out + got, 0, static_cast<size_t>(piece - got));
        out += piece;
        count -= piece;
        track->position += piece;
        if (track->position >= datasize) {
            track->position = 0;
            kq_file_seek(track->file, track->info.dataoffset, 0);
        }
    }
}

} // namespace

int kq_videostream_opensequence(kq_tvideostream* stream, const char* path, int mode)
{
    return mode == KQ_VIDEOSTREAM_READ ? sequence_openread(stream, path) : sequence_openwrite(stream, path);
}

void kq_videostream_closesequence(kq_tvideostream* stream)
{
    kq_mem_deallocdebug(stream->videopointer, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    stream->videopointer = nullptr;
    kq_videostream_closewav(stream);
}

int kq_videostream_readsequence(kq_tvideostream* stream)
{
    if (!sequence_base(stream)) return 0;
    if (++stream->currentframe >= stream->nbframe) stream->currentframe = 0;
    kq_tbitmap* picture = sequence_loadframe(stream, stream->currentframe);
    if (!picture) picture = sequence_loadframe(stream, 0);
    if (kq_tbitmap* frame = kq_videostream_frame(stream)) {
        if (picture)
            kq_videostream_drawframe(stream, picture);
        else
            std::memset(frame->picture, 0, static_cast<size_t>(frame->size));
    }
    if (!picture) stream->currentframe = -1;
    kq_bitmap_free(picture);
    kq_videostream_readwav(stream);
    return stream->currentframe;
}

int kq_videostream_writesequence(kq_tvideostream* stream)
{
    const char* base = sequence_base(stream);
    if (!base) return 0;
    ++stream->currentframe;
    if (stream->bitmap) {
        char file[KQ_STR_BUFFERSIZE];
        sequence_framename(file, base, 0, stream->currentframe, sequence_format(stream).extension);
        kq_tbitmap* copy = kq_bitmap_copy(stream->bitmap);
        sequence_format(stream).save(copy, file);
        kq_bitmap_free(copy);
    }
    return stream->currentframe;
}

int kq_videostream_opentrack(kq_tvideostream* stream, const char* path) { return wav_open(stream, path, false); }

int kq_videostream_openwav(kq_tvideostream* stream, const char* path, int mode)
{
    return mode == KQ_VIDEOSTREAM_WRITE ? 0 : wav_open(stream, path, true);
}

void kq_videostream_closewav(kq_tvideostream* stream)
{
    kq_twavtrack* track = wav_track(stream);
    if (!track) return;
    kq_file_close(track->file);
    kq_mem_deallocdebug(track, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    stream->soundpointer = nullptr;
}

int kq_videostream_readwav(kq_tvideostream* stream)
{
    kq_twavtrack* track = wav_track(stream);
    kq_tsound* slice = track ? kq_videostream_slice(stream) : nullptr;
    if (!slice || slice->size <= 0) return 0;
    auto* samples = static_cast<uint8_t*>(slice->buffer);
    if (track->info.datasize > 0)
        wav_readdata(track, samples, slice->size);
    else
        std::memset(samples, 0, static_cast<size_t>(slice->size));
    kq_sound_swapsamples(samples, slice->size);
    return 0;
}
