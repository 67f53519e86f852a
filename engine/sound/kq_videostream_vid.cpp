// The engine's video container "KQVD": a header of int32 chunks, then per frame the picture packed
// with one of the picture pack methods against the frame before, and the sound slice in codec 4's
// intermediate bytes.
#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_crunch.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_crunch_frame.h"
#include "engine/sound/kq_videostream.h"
#include "engine/sound/kq_videostream_internal.h"

namespace {

// The header's int32 chunks after "VERS" and "NAME", in their stored order.
struct kq_tvidfield {
    // The four-character tag of the field's chunk, used by the reader to find it and by the writer
    // to open it.
    const char* tag;
    // A pointer to member, so one table serves both directions: the reader stores through it and
    // the writer loads through it.
    int32_t kq_tvideostream::*field;
};

// The order is part of the file format, because vid_readheader and vid_writeheader both walk this
// table. A new or moved entry changes which files can be read.
constexpr kq_tvidfield vid_fields[] = {
    {"SIZX", &kq_tvideostream::sizex},          {"SIZY", &kq_tvideostream::sizey},
    {"PACK", &kq_tvideostream::videocrunch},    {"NBFR", &kq_tvideostream::nbframe},
    {"FSEC", &kq_tvideostream::framepersecond}, {"SFRE", &kq_tvideostream::soundfrequency},
    {"SAMP", &kq_tvideostream::sampleperframe}, {"STER", &kq_tvideostream::soundstereo},
    {"SCRU", &kq_tvideostream::soundcrunch},
};
constexpr char VID_FRAMECOUNT[] = "NBFR";
// The quantisation of pack methods 9 and 10 goes no higher.
constexpr int VID_MAXQUANTIZATION = 256;

// Null until an open succeeds and again after the close, which the public functions test before
// they touch the file.
kq_tvideovidstate* vid_state(kq_tvideostream* stream) { return static_cast<kq_tvideovidstate*>(stream->videopointer); }

// Sizes and counts that buffers are made from stay within the module's bounds.
bool vid_validheader(const kq_tvideostream* stream)
{
    return stream->sizex >= 1 && stream->sizex <= KQ_VIDEOSTREAM_MAXSIZE && stream->sizey >= 1 &&
           stream->sizey <= KQ_VIDEOSTREAM_MAXSIZE && stream->sampleperframe >= 0 &&
           stream->sampleperframe <= KQ_VIDEOSTREAM_MAXSAMPLEPERFRAME && stream->soundfrequency >= 0;
}

// Two bytes per sample, twice that for stereo: 735 stereo samples make 735 * 2 * 2 = 2940 bytes.
// It relies on soundstereo being 0 or 1.
int vid_slicebytes(const kq_tvideostream* stream) { return stream->sampleperframe * 2 * (1 + stream->soundstereo); }

// Frees memory only, so the file has to be closed before this or never have been opened. After an
// open that failed early, the fields not yet set are still null from the cleared allocation.
void vid_release(kq_tvideovidstate* state)
{
    kq_bitmap_free(state->previous);
    kq_mem_deallocdebug(state->packed, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    kq_mem_deallocdebug(state->work, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    kq_mem_deallocdebug(state->soundbuffer, KQ_VIDEOSTREAM_SOURCE, __LINE__);
    // The state goes last because the lines above read its fields.
    kq_mem_deallocdebug(state, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

// The frame picture when it can be coded against the previous one.
kq_tbitmap* vid_frame(kq_tvideostream* stream, const kq_tvideovidstate* state)
{
    kq_tbitmap* frame = kq_videostream_frame(stream);
    const kq_tbitmap* previous = state->previous;
    // There is no previous picture in a stream without a frame rate, so such a stream gets null
    // here. Equal sizes matter because the packers take one width and height for both pictures and
    // the writer copies one over the other.
    if (!frame || !previous || frame->sizex != previous->sizex || frame->sizey != previous->sizey) return nullptr;
    return frame;
}

uint16_t* vid_pixels(kq_tbitmap* picture) { return reinterpret_cast<uint16_t*>(picture->picture); }

// Packs the frame into block (kq_crunch_getsize of its bytes) with the stream's method; the packed
// length. An unknown method packs nothing.
int vid_pack(const kq_tvideostream* stream, kq_tbitmap* previous, kq_tbitmap* frame, uint8_t* block, int quantization)
{
    const int sizex = frame->sizex;
    const int sizey = frame->sizey;
    // Goes into the packer as the picture's raw byte count and comes back as the packed length.
    int length = frame->size;
    switch (stream->videocrunch) {
    // These methods see the picture as plain bytes, without its width or the previous frame.
    case 0: case 1: case 2: case 3: case 4: case 5:
        kq_crunch_pack(frame->picture, nullptr, block, 0, &length, stream->videocrunch);
        break;
    case 6: kq_crunch_pack6(vid_pixels(frame), block, sizex, sizey, &length); break;
    case 7: kq_crunch_pack7(vid_pixels(frame), block, sizex, sizey, &length); break;
    case 8: kq_crunch_pack8(vid_pixels(frame), block, sizex, sizey, &length); break;
    // Only methods 9 and 10 look at the previous picture and the quantization; for the others both
    // arguments have no effect.
    case 9: kq_crunch_pack9(vid_pixels(frame), vid_pixels(previous), block, sizex, sizey, &length, quantization); break;
    case 10: kq_crunch_pack10(vid_pixels(frame), vid_pixels(previous), block, sizex, sizey, &length, quantization); break;
    // A zero length still leads to a VIDE chunk, an empty one, so the file keeps one for each
    // picture written.
    default: length = 0; break;
    }
    return length;
}

// Unpacks length packed bytes into the frame picture, against the previous picture for methods 9
// and 10, with the work buffer when one is given.
void vid_unpack(const kq_tvideostream* stream, kq_tbitmap* previous, kq_tbitmap* frame, uint8_t* packed, int length,
                uint8_t* work)
{
    const int sizex = frame->sizex;
    const int sizey = frame->sizey;
    // The unpackers take the addresses of their pointers, so they get local copies and
    // frame->picture keeps pointing at the start of its buffer.
    uint8_t* in = packed;
    uint8_t* out = frame->picture;
    uint16_t* pixels = vid_pixels(frame);
    switch (stream->videocrunch) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
        void* from = in;
        void* to = out;
        kq_crunch_unpack(&from, length, &to, frame->size, stream->videocrunch);
        break;
    }
    case 6: kq_crunch_unpack6(&in, &out, sizex, sizey, length); break;
    case 7: kq_crunch_unpack7(&in, &out, sizex, sizey, length); break;
    case 8: kq_crunch_unpack8(&in, &out, sizex, sizey, length); break;
    case 9: kq_crunch_unpack9(&in, vid_pixels(previous), &pixels, sizex, sizey, length); break;
    case 10:
        // The reader passes its work buffer and the writer passes null. Both routines have to give
        // the same pixels, since the writer codes the next frame against the result of one and the
        // reader applies it to the result of the other.
        if (work)
            kq_crunch_fastunpack10(work, &in, vid_pixels(previous), &pixels, sizex, sizey, length);
        else
            kq_crunch_unpack10(&in, vid_pixels(previous), &pixels, sizex, sizey, length);
        break;
    default: break;
    }
}

// Reading.

bool vid_readheader(kq_tvideostream* stream, int file, int end, int* position)
{
    int version = 0;
    // The version is compared only after its chunk was read, as || works from left to right.
    if (!kq_chunckform_readchild(file, end, "VERS", position, [&] { kq_filechunck_readint(file, &version); }) ||
        version < KQ_VIDEOSTREAM_FIRSTVERSION)
        return false;
    const auto readname = [&] { kq_filechunck_readpackedstring(file, stream->name, sizeof stream->name); };
    if (!kq_chunckform_readchild(file, end, "NAME", position, readname))
        return false;
    for (const kq_tvidfield& field : vid_fields) {
        // The value lands directly in the stream, so a header that fails halfway leaves the fields
        // read so far changed.
        int32_t& value = stream->*field.field;
        if (!kq_chunckform_readchild(file, end, field.tag, position, [&] { kq_filechunck_readint(file, &value); }))
            return false;
    }
    // Done before any buffer is sized: a stored 7 becomes 1, which keeps the factor in
    // vid_slicebytes at 1 or 2.
    stream->soundstereo = std::clamp(stream->soundstereo, 0, 1);
    return vid_validheader(stream);
}

// The caller owns the block. All buffers made through here carry this one source line in their
// debug information.
uint8_t* vid_newbuffer(int size) { return static_cast<uint8_t*>(kq_mem_allocdebug(size, KQ_VIDEOSTREAM_SOURCE, __LINE__)); }

// On success the file and its root chunk stay open until kq_videostream_closevid. On failure
// whatever was opened is closed here, and the caller frees the state.
bool vid_openread(kq_tvideostream* stream, kq_tvideovidstate* state, const char* path)
{
    state->filesize = kq_file_getsize(path);
    kq_file_open(path, &state->file, 1);
    if (state->file < 0) return false;
    int position = 0;
    const bool opened = kq_filechunck_openread(state->file, state->filesize, "KQVD", 0) >= 0;
    if (!opened || !vid_readheader(stream, state->file, state->filesize, &position)) {
        // The root chunk is closed only if it was opened, and before the file it belongs to.
        if (opened) kq_filechunck_close(state->file);
        kq_file_close(state->file);
        return false;
    }
    // The position just behind the last header field, kept so that playback can return to frame 0.
    state->firstframe = position;
    state->nextframe = position;
    // A frame rate of 0 means a stream without pictures: previous stays null and vid_frame then
    // refuses every frame.
    if (stream->framepersecond != 0) {
        state->previous = kq_bitmap_create(stream->name, stream->sizex, stream->sizey, 16);
        // The capacity comes from the bitmap's real byte size, so the bitmap has to be created
        // first. The writer sizes its block by the same function.
        state->packedcapacity = kq_crunch_getsize(state->previous->size);
        state->packed = vid_newbuffer(state->packedcapacity);
        state->work = vid_newbuffer(state->packedcapacity);
    }
    // Without a sound frequency soundbuffer stays null, which kq_videostream_readvid takes as
    // having no sound to read.
    if (stream->soundfrequency != 0) {
        state->soundcapacity = kq_crunch_getsize(vid_slicebytes(stream));
        state->soundbuffer = vid_newbuffer(state->soundcapacity);
    }
    return true;
}

// The next chunk of the tag from the next frame position into the buffer, the position moved past
// it: the bytes read, or -1 when there is none or it is larger than the buffer.
int vid_readchunk(kq_tvideovidstate* state, const char* tag, uint8_t* buffer, int capacity)
{
    // A chunk that isn't found leaves nextframe where it was.
    if (kq_filechunck_openread(state->file, state->filesize, tag, state->nextframe) < 0) return -1;
    const int length = kq_filechunck_getremaining(state->file);
    const bool fits = length <= capacity;
    if (fits) kq_filechunck_read(state->file, buffer, length);
    // The close also happens for a chunk that is too large and was left unread, so the next read
    // starts behind it.
    state->nextframe = kq_filechunck_close(state->file);
    return fits ? length : -1;
}

void vid_readpicture(kq_tvideostream* stream, kq_tvideovidstate* state, kq_tbitmap* frame)
{
    kq_tbitmap* previous = state->previous;
    // The current frame number is already advanced here. The picture decoded last time becomes the
    // previous one by exchanging the two buffers, without a copy, so the frame's pixels must stay
    // untouched between reads. Frame 0 has no predecessor and is decoded against zeros, also after
    // a wrap.
    if (stream->currentframe != 0)
        std::swap(frame->picture, previous->picture);
    else
        std::memset(previous->picture, 0, static_cast<size_t>(previous->size));
    const int length = vid_readchunk(state, "VIDE", state->packed, state->packedcapacity);
    if (length >= 0) vid_unpack(stream, previous, frame, state->packed, length, state->work);
}

void vid_readslice(kq_tvideovidstate* state, kq_tsound* slice)
{
    const int length = vid_readchunk(state, "SOUN", state->soundbuffer, state->soundcapacity);
    // With no usable chunk the slice keeps the samples it already held.
    if (length < 0) return;
    const void* source = state->soundbuffer;
    void* samples = slice->buffer;
    kq_sound_decrunch4(&source, length, &samples, slice->stereo, slice->size);
}

// Writing.

void vid_writechunk(int file, const char* tag, const void* bytes, int length)
{
    kq_filechunck_openwrite(file, tag);
    kq_filechunck_write(file, bytes, length);
    kq_filechunck_close(file);
}

void vid_writeheader(const kq_tvideostream* stream, kq_tvideovidstate* state)
{
    const int file = state->file;
    // The version written is the engine's current one; the reader accepts it from
    // KQ_VIDEOSTREAM_FIRSTVERSION upward.
    kq_chunckform_writeint(file, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
    kq_chunckform_writetext(file, "NAME", stream->name);
    for (const kq_tvidfield& field : vid_fields) {
        kq_filechunck_openwrite(file, field.tag);
        // Taken after the chunk is opened and before its value is written, so it points at the
        // number itself, which the close overwrites with the final count.
        if (kq_str_cmp(field.tag, VID_FRAMECOUNT) == 0) state->framecountposition = kq_file_getpos(file);
        kq_filechunck_writeint(file, stream->*field.field);
        kq_filechunck_close(file);
    }
}

bool vid_openwrite(kq_tvideostream* stream, kq_tvideovidstate* state, const char* path)
{
    if (stream->soundfrequency != 0) {
        // A sound-only stream gets its slice length from the byte limit: 4096 bytes hold 2048 mono
        // or 1024 stereo samples.
        const int perframe = stream->soundstereo ? stream->maxsizeperframe / 4 : stream->maxsizeperframe / 2;
        // With pictures, a slice lasts one frame: 22050 Hz at 30 frames per second gives 735
        // samples. The division drops any remainder.
        stream->sampleperframe =
            stream->framepersecond != 0 ? stream->soundfrequency / stream->framepersecond : perframe;
    }
    // Checked once the sample count is known and before the file is opened, so refused settings
    // leave the disk alone.
    if (!vid_validheader(stream)) return false;
    // Kept because the close needs the path again to finish the save.
    kq_str_copy(state->path, path);
    kq_file_saveopen(path, &state->file);
    if (state->file < 0) return false;
    if (stream->framepersecond != 0) {
        state->previous = kq_bitmap_create(stream->name, stream->sizex, stream->sizey, 16);
        // The starting value, which also stays the lower limit when the quantization is adapted
        // later.
        state->quantization = stream->quantization;
    }
    // This root chunk stays open around the header and all frames until the close.
    kq_filechunck_openwrite(state->file, "KQVD");
    vid_writeheader(stream, state);
    return true;
}

// The writer's console line of a frame: what, the frame, the separator and the byte count.
void vid_reportline(char* line, const char* what, int frame, const char* separator, int bytes)
{
    kq_str_copy(line, what);
    kq_str_appenddec(line, frame);
    kq_str_append(line, separator);
    kq_str_appenddec(line, bytes);
}

// The frame goes out packed and comes back as a reader will see it, which the next frame is coded
// against.
void vid_writepicture(kq_tvideostream* stream, kq_tvideovidstate* state, kq_tbitmap* frame)
{
    // A current frame of -1, which the first write replaces with that frame's number, packs
    // without quantization.
    const int quantization = stream->currentframe == -1 ? 0 : state->quantization;
    uint8_t* block = vid_newbuffer(kq_crunch_getsize(frame->size));
    const int length = vid_pack(stream, state->previous, frame, block, quantization);
    char line[KQ_STR_BUFFERSIZE];
    vid_reportline(line, "Video frame ", stream->nbframe, ": ", length);
    kq_str_append(line, ", quantization: ");
    kq_str_appenddec(line, quantization);
    kq_winbox_printconsol(line);
    // The new value counts from the next frame on, as this one is already packed. A limit of 0
    // leaves the quantization at its starting value.
    if (stream->maxsizeperframe != 0)
        state->quantization = kq_videostream_adaptquantization(state->quantization, stream->quantization, length,
                                                               stream->maxsizeperframe);
    vid_writechunk(state->file, "VIDE", block, length);
    // This overwrites the caller's picture with the decoded one. Coding against the original
    // pixels instead would let the losses of methods 9 and 10 add up in the reader from frame to
    // frame.
    vid_unpack(stream, state->previous, frame, block, length, nullptr);
    std::memcpy(state->previous->picture, frame->picture, static_cast<size_t>(frame->size));
    kq_mem_deallocdebug(block, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

void vid_writeslice(const kq_tvideostream* stream, const kq_tvideovidstate* state, const kq_tsound* slice)
{
    uint8_t* block = vid_newbuffer(kq_crunch_getsize(slice->size));
    // As with pictures, the raw size goes in and the packed length comes out.
    int length = slice->size;
    kq_sound_crunch4(slice->buffer, block, slice->stereo, &length);
    vid_writechunk(state->file, "SOUN", block, length);
    char line[KQ_STR_BUFFERSIZE];
    vid_reportline(line, "Sound frame ", stream->nbframe, ":", length);
    kq_winbox_printconsol(line);
    kq_mem_deallocdebug(block, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

} // namespace

// Keeps the packed size near the target by moving the quantization for the next frame. With a
// target of 8000, a length of 12500 is above 12000 but not 14000, so it rises by 3; from 7001 to
// 9000 it stays; at 7000 or less it falls by 1.
int kq_videostream_adaptquantization(int quantization, int lowest, int length, int max)
{
    // Raises for lengths above 16, 14, 12, 10 and 9 eighths of the target.
    static constexpr struct {
        int eighths;
        int raise;
    } raises[] = {{16, 5}, {14, 4}, {12, 3}, {10, 2}, {9, 1}};
    // In 64 bits, because a target of 134217728 times 16 would already overflow an int.
    const int64_t target = max;
    // The steps run from the largest down and the first match wins; in rising order every
    // overshoot would raise by 1.
    for (const auto& step : raises)
        if (length > target * step.eighths / 8) return std::min(quantization + step.raise, VID_MAXQUANTIZATION);
    if (length > target * 7 / 8) return quantization;
    return std::max(quantization - 1, lowest);
}

int kq_videostream_openvid(kq_tvideostream* stream, const char* path, int mode)
{
    auto* state = static_cast<kq_tvideovidstate*>(
        kq_mem_clearallocdebug(sizeof(kq_tvideovidstate), KQ_VIDEOSTREAM_SOURCE, __LINE__));
    // The cleared value 0 would pass for an open file in the tests for a negative handle.
    state->file = -1;
    // Any mode other than KQ_VIDEOSTREAM_READ writes.
    const bool opened =
        mode == KQ_VIDEOSTREAM_READ ? vid_openread(stream, state, path) : vid_openwrite(stream, state, path);
    if (!opened) {
        // The open functions have closed their file by now, so only memory is left to free.
        vid_release(state);
        return 0;
    }
    stream->videopointer = state;
    return 1;
}

void kq_videostream_closevid(kq_tvideostream* stream)
{
    kq_tvideovidstate* state = vid_state(stream);
    if (!state) return;
    if (stream->filemode == KQ_VIDEOSTREAM_READ) {
        kq_filechunck_close(state->file);
        kq_file_close(state->file);
    } else {
        // The header went out before the frames were counted, so the count is put in now, while
        // the file is still open.
        kq_file_seek(state->file, state->framecountposition, 0);
        kq_file_writeint(state->file, stream->nbframe);
        kq_filechunck_close(state->file);
        if (kq_file_saveclose(state->file, state->path, true) != 0)
            kq_chunckform_reportunsaved("kq_videostream_close", state->path);
    }
    vid_release(state);
    // Makes a second close, or a read or write after it, return at its null test.
    stream->videopointer = nullptr;
}

int kq_videostream_readvid(kq_tvideostream* stream)
{
    kq_tvideovidstate* state = vid_state(stream);
    if (!state) return 0;
    // With 100 frames, frame 99 is followed by 0 and the file position goes back with it. A start
    // value of -1 makes the first read frame 0.
    if (++stream->currentframe >= stream->nbframe) {
        stream->currentframe = 0;
        state->nextframe = state->firstframe;
    }
    // The picture comes before the sound, as in the file, since both reads move the same position.
    if (kq_tbitmap* frame = vid_frame(stream, state)) vid_readpicture(stream, state, frame);
    if (stream->audiovoice == -1 && state->soundbuffer) {
        if (kq_tsound* slice = kq_videostream_slice(stream)) vid_readslice(state, slice);
    }
    return stream->currentframe;
}

int kq_videostream_writevid(kq_tvideostream* stream)
{
    kq_tvideovidstate* state = vid_state(stream);
    if (!state) return 0;
    if (kq_tbitmap* frame = vid_frame(stream, state)) vid_writepicture(stream, state, frame);
    if (kq_tsound* slice = kq_videostream_slice(stream)) vid_writeslice(stream, state, slice);
    // Counted only after both chunks are written, so the console lines number frames from the old
    // count: the first frame of an empty stream is 0, then nbframe is 1 and currentframe 0.
    ++stream->nbframe;
    stream->currentframe = stream->nbframe - 1;
    return stream->currentframe;
}
