// Script functions of the video stream module and its player.
#include <utility>

#include "engine/image/kq_bitmap.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/sound/kq_videostream.h"

namespace {

constexpr char kq_bindingsource[] = "kq_videostream";

// Fields that scripts read and write as they stand.
template <auto Field> auto script_get(kq_tvideostream* stream) { return stream->*Field; }

// The value's type comes from the field itself: decltype of the member access gives a reference,
// such as int32_t&, and remove_reference_t strips it to int32_t, or to void* for the two pointer
// fields. Each instance is thus a plain function with a fixed signature that the binding table can
// hold.
template <auto Field>
void script_set(kq_tvideostream* stream, std::remove_reference_t<decltype(std::declval<kq_tvideostream&>().*Field)> value)
{
    // Stored without a range check or any other effect. With a picture sequence of 20 frames,
    // setting currentframe to 9 makes the next read load frame 10, because the reader increments
    // first, and setting 19 makes it wrap to 0. A companion WAV track keeps its own position and
    // does not follow.
    stream->*Field = value;
}

// The frame picture's size when the stream has one, the slice's rate and channels when it has one.
int kq_gvideostream_getsizex(kq_tvideostream* stream) { return stream->bitmap ? stream->bitmap->sizex : stream->sizex; }
// The picture's own height wins over the field, which answers only while no frame picture exists.
// The stream must not be null here.
int kq_gvideostream_getsizey(kq_tvideostream* stream) { return stream->bitmap ? stream->bitmap->sizey : stream->sizey; }

// This can differ from the soundfrequency field: while the player runs a separate audio file,
// stream->sound is that loaded file and the field is still 0, so scripts get the file's rate.
int kq_gvideostream_getsoundfrequency(kq_tvideostream* stream)
{
    return stream->sound ? stream->sound->frequency : stream->soundfrequency;
}

// Follows the same precedence as the frequency, so both values describe the same sound.
int kq_gvideostream_getsoundstereo(kq_tvideostream* stream)
{
    return stream->sound ? stream->sound->stereo : stream->soundstereo;
}

// The stream is only borrowed from the player: freeing the player leaves it alive, and it still
// has to be closed and freed by its owner.
kq_tvideostream* kq_gvideostream_getplayervideostream(kq_tvideoplayer* player) { return player->stream; }

using kq_tv = kq_tvideostream;

// Entries with a quoted name are those whose C++ function is a template instance or goes by a
// different name from the script's. Fields that need a rule on storing go through the module's
// setters, such as the stereo flag masked to one bit, while script_set entries write the field
// directly.
const kq_tzadbinding kq_videostream_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_videostream_ginstall),
    KQ_ZAD_BINDOBJECT(kq_videostream_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_videostream_setparentclass),
    KQ_ZAD_BIND(kq_videostream_new),
    KQ_ZAD_BINDOBJECT(kq_videostream_free),
    KQ_ZAD_BINDOBJECT(kq_videostream_open),
    KQ_ZAD_BINDOBJECT(kq_videostream_close),
    KQ_ZAD_BINDOBJECT(kq_videostream_read),
    KQ_ZAD_BINDOBJECT(kq_videostream_write),
    // Getters.
    KQ_ZAD_BINDOBJECT(kq_videostream_getname),
    KQ_ZAD_BINDOBJECT(kq_videostream_getnbframe),
    KQ_ZAD_BINDOBJECT(kq_videostream_getframepersecond),
    KQ_ZAD_BINDOBJECT(kq_videostream_getbitmap),
    KQ_ZAD_BINDOBJECT(kq_videostream_getsound),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsizex", kq_gvideostream_getsizex),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsizey", kq_gvideostream_getsizey),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getvideocrunch", script_get<&kq_tv::videocrunch>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getquantization", script_get<&kq_tv::quantization>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsoundfrequency", kq_gvideostream_getsoundfrequency),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsoundstereo", kq_gvideostream_getsoundstereo),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getcurrentframe", script_get<&kq_tv::currentframe>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getvideopointer", script_get<&kq_tv::videopointer>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsoundpointer", script_get<&kq_tv::soundpointer>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsoundcrunch", script_get<&kq_tv::soundcrunch>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getsampleperframe", script_get<&kq_tv::sampleperframe>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getfilemode", script_get<&kq_tv::filemode>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getmaxsizeperframe", script_get<&kq_tv::maxsizeperframe>),
    // Setters.
    KQ_ZAD_BINDOBJECT(kq_videostream_setname),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsizex),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsizey),
    KQ_ZAD_BINDOBJECT(kq_videostream_setvideocrunch),
    KQ_ZAD_BINDOBJECT(kq_videostream_setquantization),
    KQ_ZAD_BINDOBJECT(kq_videostream_setmaxsizeperframe),
    KQ_ZAD_BINDOBJECT(kq_videostream_setframepersecond),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsoundfrequency),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsoundstereo),
    KQ_ZAD_BINDOBJECT(kq_videostream_setbitmap),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsound),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_setcurrentframe", script_set<&kq_tv::currentframe>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_setvideopointer", script_set<&kq_tv::videopointer>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_setsoundpointer", script_set<&kq_tv::soundpointer>),
    KQ_ZAD_BINDOBJECT(kq_videostream_setsoundcrunch),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_setsampleperframe", script_set<&kq_tv::sampleperframe>),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_setnbframe", script_set<&kq_tv::nbframe>),
    // The player.
    KQ_ZAD_BINDOBJECT(kq_videostream_newplayer),
    KQ_ZAD_BINDOBJECTAS("kq_videostream_getplayervideostream", kq_gvideostream_getplayervideostream),
    KQ_ZAD_BINDOBJECT(kq_videostream_setplayeraudiostream),
    KQ_ZAD_BINDOBJECT(kq_videostream_streamplayer),
    KQ_ZAD_BINDOBJECT(kq_videostream_runplayer),
    KQ_ZAD_BINDOBJECT(kq_videostream_freeplayer),
};

} // namespace

// The table above lists this function too, so a script can call it by name; the result is always
// 0.
int kq_videostream_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_videostream_bindings);
    return 0;
}
