// Video stream records: opening by extension (or through the plug-ins that handle other
// extensions), and reading, writing and closing by the stream's type.
#include "engine/sound/kq_videostream.h"

#include <iterator>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_videostream_internal.h"

namespace {

// Compared with each callback's registered name in videostream_openplugin; a plug-in has to
// register under this name to be asked for its extension.
constexpr char VIDEOSTREAM_EXTENSIONNAME[] = "kq_videostream_extension";
// The frame size of a stream opened without one.
constexpr int VIDEOSTREAM_DEFAULTSIZEX = 320;
constexpr int VIDEOSTREAM_DEFAULTSIZEY = 240;

// The operations of one stream type. A type without an opener cannot be opened; without a reader a
// read gives 0, without a writer a write -1.
struct kq_tvideotype {
    // Gives nonzero on success. It runs with the record's types, name, mode and frame size already
    // set.
    int (*open)(kq_tvideostream* stream, const char* path, int mode);
    void (*close)(kq_tvideostream* stream);
    int (*read)(kq_tvideostream* stream);
    int (*write)(kq_tvideostream* stream);
};

constexpr kq_tvideotype VIDEOTYPE_SEQUENCE = {kq_videostream_opensequence, kq_videostream_closesequence,
                                              kq_videostream_readsequence, kq_videostream_writesequence};
// Also what videostream_typeof falls back to, so callers get a record of null operations to test
// and no null pointer.
constexpr kq_tvideotype VIDEOTYPE_NONE = {nullptr, nullptr, nullptr, nullptr};

// By picture type; a stream of sound alone (type 0) goes by its sound type. Plug-in streams open
// through the extension callbacks and run their callback.
const kq_tvideotype videostream_picturetypes[] = {
    VIDEOTYPE_NONE,
    VIDEOTYPE_SEQUENCE, // pcx
    VIDEOTYPE_SEQUENCE, // iff
    VIDEOTYPE_SEQUENCE, // bmp
    VIDEOTYPE_SEQUENCE, // gif
    VIDEOTYPE_SEQUENCE, // tga
    VIDEOTYPE_SEQUENCE, // dds
    VIDEOTYPE_SEQUENCE, // qly
    VIDEOTYPE_SEQUENCE, // qlx
    VIDEOTYPE_NONE,     // avi: never opens
    {kq_videostream_openvid, kq_videostream_closevid, kq_videostream_readvid, kq_videostream_writevid},
};

// Indexed by the stream's sound type, so the order of the entries must follow those numbers. Wav
// has no writer, so kq_videostream_write gives -1 for it.
const kq_tvideotype videostream_soundtypes[] = {
    VIDEOTYPE_NONE,
    {kq_videostream_openwav, kq_videostream_closewav, kq_videostream_readwav, nullptr},
    VIDEOTYPE_NONE, // snd: never opens
};

// The extensions the module knows (case of A-Z ignored) and the types they give.
struct kq_tvideoextension {
    const char* extension;
    int picturetype;
    int soundtype;
};

// An extension listed here is not offered to the plug-ins, even when its type has no opener: avi
// and snd fail in videostream_openknown and the search ends there.
constexpr kq_tvideoextension videostream_extensions[] = {
    {"pcx", KQ_VIDEOSTREAM_PCX, KQ_VIDEOSTREAM_NOSOUND}, {"iff", KQ_VIDEOSTREAM_IFF, KQ_VIDEOSTREAM_NOSOUND},
    {"bmp", KQ_VIDEOSTREAM_BMP, KQ_VIDEOSTREAM_NOSOUND}, {"gif", KQ_VIDEOSTREAM_GIF, KQ_VIDEOSTREAM_NOSOUND},
    {"tga", KQ_VIDEOSTREAM_TGA, KQ_VIDEOSTREAM_NOSOUND}, {"dds", KQ_VIDEOSTREAM_DDS, KQ_VIDEOSTREAM_NOSOUND},
    {"qly", KQ_VIDEOSTREAM_QLY, KQ_VIDEOSTREAM_NOSOUND}, {"qlx", KQ_VIDEOSTREAM_QLX, KQ_VIDEOSTREAM_NOSOUND},
    {"wav", KQ_VIDEOSTREAM_SOUNDONLY, KQ_VIDEOSTREAM_WAV}, {"snd", KQ_VIDEOSTREAM_SOUNDONLY, KQ_VIDEOSTREAM_SND},
    {"avi", KQ_VIDEOSTREAM_AVI, KQ_VIDEOSTREAM_NOSOUND}, {"vid", KQ_VIDEOSTREAM_VID, KQ_VIDEOSTREAM_NOSOUND},
};

// The result points into the constant table, so it stays valid; null sends kq_videostream_open to
// the plug-ins.
const kq_tvideoextension* videostream_extensionof(const char* path)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    for (const kq_tvideoextension& known : videostream_extensions)
        if (kq_str_cmpcase(known.extension, extension) == 0) return &known;
    return nullptr;
}

// Both indexes are checked against their tables, so a type outside them gives VIDEOTYPE_NONE. A
// cleared record has neither a picture nor a sound type and gives the same, which means there is
// no closer to run for it.
const kq_tvideotype& videostream_typeof(const kq_tvideostream* stream)
{
    const int type = stream->picturetype;
    if (type == KQ_VIDEOSTREAM_SOUNDONLY && stream->soundtype > 0 && stream->soundtype < std::ssize(videostream_soundtypes))
        return videostream_soundtypes[stream->soundtype];
    if (type > 0 && type < std::ssize(videostream_picturetypes)) return videostream_picturetypes[type];
    return VIDEOTYPE_NONE;
}

// The plug-in callback's parameter cells: stream, path, mode, text buffer, operation.
int videostream_runplugin(kq_tplugincallback* callback, kq_tvideostream* stream, const char* path, int mode,
                          char* text, int operation)
{
    kq_plugin_callbacksetvoidparameter(0, stream);
    // The cell takes a pointer to non-const data, hence the cast; path is null for everything but
    // the open operation.
    kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(path));
    kq_plugin_callbacksetintparameter(2, mode);
    kq_plugin_callbacksetvoidparameter(3, text);
    kq_plugin_callbacksetintparameter(4, operation);
    return kq_plugin_callbackrunintfunction(callback);
}

// Used to read, write and close: the callback gets no path, mode or text and has to work from the
// stream and the operation alone.
int videostream_plugin(kq_tvideostream* stream, int operation)
{
    return videostream_runplugin(stream->plugin, stream, nullptr, 0, nullptr, operation);
}

// Every "kq_videostream_extension" callback is asked for its extension; the first whose extension
// is the path's opens the stream, which becomes its plug-in stream when that succeeds.
bool videostream_openplugin(kq_tvideostream* stream, const char* path, int mode)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    for (int i = 0; i < kq_plugin_callbackgetnbfunction(); ++i) {
        char name[KQ_PLUGIN_NAMESIZE];
        kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, name, nullptr);
        if (!callback || !kq_plugin_equalcase(name, VIDEOSTREAM_EXTENSIONNAME)) continue;
        // Zeroed so that a callback that writes nothing still leaves a terminated string to
        // compare.
        char handled[KQ_STR_BUFFERSIZE] = {};
        videostream_runplugin(callback, nullptr, nullptr, 0, handled, KQ_VIDEOSTREAM_PLUGINEXTENSION);
        // Ends the text whatever the callback wrote, before the comparison reads it.
        handled[KQ_STR_MAXLENGTH] = 0;
        if (kq_str_cmpcase(handled, extension) != 0) continue;
        // A refusal ends the search: later callbacks for the same extension are not tried.
        if (videostream_runplugin(callback, stream, path, mode, nullptr, KQ_VIDEOSTREAM_PLUGINOPEN) == 0) return false;
        // Set after the open has succeeded, so during the open operation the record does not yet
        // count as a plug-in stream.
        stream->picturetype = KQ_VIDEOSTREAM_PLUGIN;
        stream->plugin = callback;
        return true;
    }
    return false;
}

// The types are stored first because videostream_typeof chooses the opener from them. After a
// failure they stay set, and kq_videostream_open clears them.
bool videostream_openknown(kq_tvideostream* stream, const char* path, int mode, const kq_tvideoextension& known)
{
    stream->picturetype = known.picturetype;
    stream->soundtype = known.soundtype;
    const kq_tvideotype& type = videostream_typeof(stream);
    return type.open && type.open(stream, path, mode) != 0;
}

// A closed record of no type: the settings stay, the frame count starts again.
void videostream_clear(kq_tvideostream* stream)
{
    stream->filemode = KQ_VIDEOSTREAM_CLOSED;
    stream->currentframe = -1;
    stream->picturetype = KQ_VIDEOSTREAM_SOUNDONLY;
    stream->soundtype = KQ_VIDEOSTREAM_NOSOUND;
    stream->nbframe = 0;
    stream->audiovoice = -1;
    stream->videopointer = nullptr;
    // The pointers are dropped here, not released, so whatever they refer to must have been let go
    // by the type's closer before.
    stream->soundpointer = nullptr;
    stream->plugin = nullptr;
}

// What an open stream needs that its opener left to the record: the frame picture, the slice.
void videostream_makeframe(kq_tvideostream* stream)
{
    // A frame rate of 0 means no picture. A bitmap the opener has already made is kept, since
    // creating another would lose it.
    if (stream->framepersecond != 0 && !stream->bitmap)
        stream->bitmap = kq_bitmap_create(stream->name, stream->sizex, stream->sizey, 16);
    // The slice holds one frame's worth of samples, so both the frequency and the samples per
    // frame must be known.
    if (stream->soundfrequency != 0 && stream->sampleperframe != 0 && !stream->sound)
        stream->sound = kq_sound_create(stream->name, stream->soundfrequency, stream->soundstereo,
                                        stream->sampleperframe);
}

} // namespace

kq_tvideostream* kq_videostream_new()
{
    // videostream_clear leaves the bitmap, the sound and the settings alone, so their starting
    // zeros come from the cleared allocation.
    auto* stream = static_cast<kq_tvideostream*>(
        kq_mem_clearallocdebug(sizeof(kq_tvideostream), KQ_VIDEOSTREAM_SOURCE, __LINE__));
    videostream_clear(stream);
    return stream;
}

// Releases the record and, through its deleter, the parent object. The bitmap and the sound are
// released by kq_videostream_close, not here.
void kq_videostream_free(kq_tvideostream* stream)
{
    if (!stream) return;
    // Runs while the record still exists, so the deleter can still reach it.
    if (stream->parentclass && stream->deleter) stream->deleter(stream->parentclass);
    kq_mem_deallocdebug(stream, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

void* kq_videostream_getparentclass(kq_tvideostream* stream) { return stream ? stream->parentclass : nullptr; }

// Replacing a parent does not run the deleter of the one before; the caller keeps charge of that
// object.
void kq_videostream_setparentclass(kq_tvideostream* stream, void* parentclass, kq_tparenthook deleter)
{
    if (!stream) return;
    stream->parentclass = parentclass;
    stream->deleter = deleter;
}

// Gives 1 when the stream is open and 0 otherwise. Sizes, rates and compression settings made
// beforehand survive the clearing, so they are to be set before this call.
int kq_videostream_open(kq_tvideostream* stream, const char* path, int mode)
{
    if (!stream || !path) return 0;
    // An open stream is closed first, so that its file and buffers are not lost.
    if (stream->filemode != KQ_VIDEOSTREAM_CLOSED) kq_videostream_close(stream);
    // Needed after a close too, because closing leaves the types, the plug-in and the frame count
    // in the record.
    videostream_clear(stream);
    // Leaves before any opener or plug-in runs, with the record still closed.
    if (mode == KQ_VIDEOSTREAM_READ && kq_file_getsize(path) == 0) return 0;
    kq_str_getfilename(stream->name, path);
    // Stored ahead of the opener so that the opener can see it; a failed open puts it back to
    // closed.
    stream->filemode = mode;
    // Each side is tested by itself: a stream set to 0 by 200 opens as 320 by 200.
    if (stream->sizex < 1) stream->sizex = VIDEOSTREAM_DEFAULTSIZEX;
    if (stream->sizey < 1) stream->sizey = VIDEOSTREAM_DEFAULTSIZEY;
    const kq_tvideoextension* known = videostream_extensionof(path);
    const bool opened =
        known ? videostream_openknown(stream, path, mode, *known) : videostream_openplugin(stream, path, mode);
    if (!opened) {
        videostream_clear(stream);
        return 0;
    }
    // Comes after the opener, which may have changed the size or the rates or made its own picture
    // and sound.
    videostream_makeframe(stream);
    return 1;
}

// The name, the settings and the frame count remain readable afterwards, until the next open
// clears the count.
void kq_videostream_close(kq_tvideostream* stream)
{
    if (!stream) return;
    if (stream->picturetype == KQ_VIDEOSTREAM_PLUGIN && stream->plugin) {
        videostream_plugin(stream, KQ_VIDEOSTREAM_PLUGINCLOSE);
    } else {
        const kq_tvideotype& type = videostream_typeof(stream);
        // The closer runs before the picture and the sound are freed, so it can still use them.
        if (type.close) type.close(stream);
    }
    kq_bitmap_free(stream->bitmap);
    // Null again, so that the next open makes a picture of its own size instead of keeping a freed
    // one.
    stream->bitmap = nullptr;
    kq_sound_free(stream->sound);
    stream->sound = nullptr;
    stream->filemode = KQ_VIDEOSTREAM_CLOSED;
    stream->currentframe = -1;
}

// Gives 0 unless the stream was opened for reading; otherwise the result is that of the type's
// reader or of the plug-in.
int kq_videostream_read(kq_tvideostream* stream)
{
    if (!stream || stream->filemode != KQ_VIDEOSTREAM_READ) return 0;
    if (stream->picturetype == KQ_VIDEOSTREAM_PLUGIN) return videostream_plugin(stream, KQ_VIDEOSTREAM_PLUGINREAD);
    const kq_tvideotype& type = videostream_typeof(stream);
    return type.read ? type.read(stream) : 0;
}

int kq_videostream_write(kq_tvideostream* stream)
{
    // Every mode other than reading and closed counts as writing. A wrong mode gives 0, which
    // differs from the -1 of a type without a writer.
    if (!stream || stream->filemode == KQ_VIDEOSTREAM_READ || stream->filemode == KQ_VIDEOSTREAM_CLOSED) return 0;
    if (stream->picturetype == KQ_VIDEOSTREAM_PLUGIN) return videostream_plugin(stream, KQ_VIDEOSTREAM_PLUGINWRITE);
    const kq_tvideotype& type = videostream_typeof(stream);
    return type.write ? type.write(stream) : -1;
}

char* kq_videostream_getname(kq_tvideostream* stream) { return stream ? stream->name : nullptr; }
int kq_videostream_getnbframe(kq_tvideostream* stream) { return stream ? stream->nbframe : 0; }
int kq_videostream_getframepersecond(kq_tvideostream* stream) { return stream ? stream->framepersecond : 0; }
// The stream keeps ownership: the picture is freed by kq_videostream_close, so a caller must not
// hold it past that.
kq_tbitmap* kq_videostream_getbitmap(kq_tvideostream* stream) { return stream ? stream->bitmap : nullptr; }
kq_tsound* kq_videostream_getsound(kq_tvideostream* stream) { return stream ? stream->sound : nullptr; }

// The next open replaces this with the file's name.
void kq_videostream_setname(kq_tvideostream* stream, const char* name)
{
    if (stream && name) kq_str_copy(stream->name, name);
}

// Takes effect at the next open: a picture that already exists is not resized, and a value below 1
// becomes the default there.
void kq_videostream_setsizex(kq_tvideostream* stream, int sizex)
{
    if (stream) stream->sizex = sizex;
}

void kq_videostream_setsizey(kq_tvideostream* stream, int sizey)
{
    if (stream) stream->sizey = sizey;
}

void kq_videostream_setvideocrunch(kq_tvideostream* stream, int method)
{
    if (stream) stream->videocrunch = method;
}

void kq_videostream_setquantization(kq_tvideostream* stream, int quantization)
{
    if (stream) stream->quantization = quantization;
}

void kq_videostream_setmaxsizeperframe(kq_tvideostream* stream, int size)
{
    if (stream) stream->maxsizeperframe = size;
}

// With 0, videostream_makeframe creates no picture for the stream.
void kq_videostream_setframepersecond(kq_tvideostream* stream, int framepersecond)
{
    if (stream) stream->framepersecond = framepersecond;
}

void kq_videostream_setsoundcrunch(kq_tvideostream* stream, int type)
{
    if (stream) stream->soundcrunch = type;
}

// A frequency of 0 is ignored and the earlier one stays, unlike the other setters, which store 0
// as given.
void kq_videostream_setsoundfrequency(kq_tvideostream* stream, int frequency)
{
    if (stream && frequency != 0) stream->soundfrequency = frequency;
}

void kq_videostream_setsoundstereo(kq_tvideostream* stream, int flag)
{
    // Only the lowest bit counts: 1 and 3 give stereo, 0 and 2 give mono.
    if (stream) stream->soundstereo = flag & 1;
}

void kq_videostream_setbitmap(kq_tvideostream* stream, kq_tbitmap* picture)
{
    if (!stream || !stream->bitmap || !picture) return;
    // kq_videostream_drawframe converts and resizes the picture it is given, so it works on a copy
    // and the caller's picture keeps its format.
    kq_tbitmap* copy = kq_bitmap_copy(picture);
    kq_videostream_drawframe(stream, copy);
    kq_bitmap_free(copy);
}

void kq_videostream_setsound(kq_tvideostream* stream, kq_tsound* sound)
{
    if (!stream || !sound) return;
    kq_tsound* slice = kq_videostream_slice(stream);
    if (!slice) return;
    kq_tsound* copy = kq_sound_copy(sound);
    // Brought to the stream's frequency and channels first, so that its samples match those of the
    // slice; the copy keeps the caller's sound as it was.
    kq_sound_convert(copy, stream->soundfrequency, stream->soundstereo);
    kq_sound_copysound(slice, 0, copy);
    kq_sound_free(copy);
}

// Changes the picture passed in: it becomes 16-bit and takes the frame's size before it is drawn
// at the frame's corner. The stream must have a bitmap, as nothing is checked here.
void kq_videostream_drawframe(kq_tvideostream* stream, kq_tbitmap* picture)
{
    kq_tbitmap* frame = stream->bitmap;
    kq_bitmap_convert(picture, 16);
    kq_bitmap_changesize(picture, frame->sizex, frame->sizey);
    kq_bitmap_drawbitmap(frame, 0, 0, picture, 0, 255, 255, 255, 255);
}

// Gives the frame when its pixels can be used as plain 16-bit data, else null. A 320 by 240 frame
// must hold exactly 320 * 240 * 2 = 153600 bytes.
kq_tbitmap* kq_videostream_frame(kq_tvideostream* stream)
{
    kq_tbitmap* frame = stream->bitmap;
    if (!frame) return nullptr;
    // Done before the test, so that a compressed frame can pass once it has been unpacked in
    // place.
    kq_bitmap_decrunch(frame);
    // The product is taken in 64 bits so that large sides cannot overflow an int and match by
    // accident.
    const bool plain16 = frame->crunch == 0 && frame->bitpixel == 16 &&
                         int64_t{frame->size} == int64_t{frame->sizex} * frame->sizey * 2;
    return plain16 ? frame : nullptr;
}

// Turns the stream's own sound into plain samples in place, ready for direct copying. The result
// still belongs to the stream and is not to be freed by the caller.
kq_tsound* kq_videostream_slice(kq_tvideostream* stream)
{
    kq_sound_crunch(stream->sound, KQ_SOUND_PLAIN);
    return stream->sound;
}
