// The stream player: a video stream shown on the 2D screen at its frame rate, paced by the play
// position of an accompanying sound voice, by the driver's streaming double buffer or by the frame
// timer, until its last frame or until the user lets go of an abort key or button.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/kq_dsp_pixel16.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/sound/kq_videostream.h"
#include "engine/sound/kq_videostream_internal.h"

namespace {

constexpr int PLAYER_VOLUME = 255;
constexpr int PLAYER_PITCH = 256; // the sound's own rate
// Escape, space and enter, typed or held, abort a playback, as do buttons 0 and 1 of pad 0 and the
// mouse's left and right buttons.
constexpr int player_abortkeys[] = {27, 32, 13};
constexpr int PLAYER_ABORTPAD = 0;
constexpr int player_abortbuttons[] = {0, 1};

// Frames keep their pixels low byte first, the screen in the processor's order: a big-endian
// processor exchanges the two bytes of every pixel on the way, a little-endian one copies them.
constexpr bool PLAYER_SWAPPIXELS = std::endian::native == std::endian::big;

bool player_abortdown()
{
    const int typed = kq_keyboard_inkey();
    for (int key : player_abortkeys)
        if (typed == key || kq_keyboard_getkey(key)) return true;
    for (int button : player_abortbuttons)
        if (kq_joystick_getbutton(PLAYER_ABORTPAD, button)) return true;
    return kq_mouse_getleftbutton() || kq_mouse_getrightbutton();
}

void player_copyrow(const uint8_t* from, uint16_t* to, int pixels)
{
    if constexpr (PLAYER_SWAPPIXELS)
        kq_dsp_invert16(from, to, pixels * 2);
    else
        std::memcpy(to, from, static_cast<size_t>(pixels) * 2);
}

void player_zoom(const kq_tbitmap* frame, uint16_t* screen, int sizex, int sizey)
{
    const auto* pixels = reinterpret_cast<const uint16_t*>(frame->picture);
    if constexpr (PLAYER_SWAPPIXELS)
        kq_dsp_boxzoominvert16(pixels, frame->sizex, frame->sizey, screen, sizex, sizey);
    else
        kq_dsp_boxzoom16(pixels, frame->sizex, frame->sizey, screen, sizex, sizey);
}

// The frame scaled to the whole screen, or centred: the overlap of frame and screen, each cut
// evenly on the sides where it is the larger. The rest of the screen keeps its pixels.
void player_show(const kq_tvideoplayer* player)
{
    uint16_t* screen = kq_screen_getbuffer();
    const kq_tbitmap* frame = kq_videostream_frame(player->stream);
    if (!(player->flags & KQ_VIDEOPLAYER_SHOW) || !screen || !frame) return;
    const int screenx = kq_screen_getsizex();
    const int screeny = kq_screen_getsizey();
    if (player->flags & KQ_VIDEOPLAYER_SCALE) {
        player_zoom(frame, screen, screenx, screeny);
        return;
    }
    const int rows = std::min(frame->sizey, screeny);
    const int columns = std::min(frame->sizex, screenx);
    const int screenrow = std::max(screeny - frame->sizey, 0) / 2;
    const int framerow = std::max(frame->sizey - screeny, 0) / 2;
    const int screencolumn = std::max(screenx - frame->sizex, 0) / 2;
    const int framecolumn = std::max(frame->sizex - screenx, 0) / 2;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = frame->picture + (size_t(framerow + y) * frame->sizex + framecolumn) * 2;
        player_copyrow(from, screen + size_t(screenrow + y) * screenx + screencolumn, columns);
    }
}

// Audio pacing: a frame is due while the video is behind the voice's play position. Both times in
// milliseconds, in 64 bits so that long playbacks do not wrap. Without a frame rate (or a sound
// rate) there is nothing to pace by: every step takes a frame.
bool player_audiodue(const kq_tvideostream* stream, int position)
{
    const kq_tsound* audio = stream->sound;
    if (stream->framepersecond <= 0 || audio->frequency <= 0) return true;
    const int64_t videotime = int64_t{stream->currentframe} * 1000 / stream->framepersecond;
    const int64_t audiotime = (int64_t{position >> (audio->stereo + 1)} * 1000) / audio->frequency;
    return videotime < audiotime;
}

// Timer pacing: the milliseconds of the engine's frames add up to one frame period; without a frame
// rate every step takes a frame.
bool player_timerdue(kq_tvideoplayer* player)
{
    if (player->stream->framepersecond <= 0) return true;
    const int period = std::max(1000 / player->stream->framepersecond, 1);
    player->elapsed += kq_driver_gettimer();
    if (player->elapsed < period) return false;
    player->elapsed %= period;
    return true;
}

bool player_due(kq_tvideoplayer* player)
{
    const kq_tvideostream* stream = player->stream;
    if (stream->audiovoice != -1 && stream->sound) {
        const int position = kq_sound_getpos(stream->audiovoice);
        if (position >= 1) return player_audiodue(stream, position);
    }
    if (stream->sound && stream->audiovoice == -1 && kq_driver_issoundenabled())
        return kq_driver_soundwritedoublebuffer(stream->sound->buffer, PLAYER_VOLUME, 0) != 0;
    return player_timerdue(player);
}

// A stream without sound of its own plays its audio file (the player's, or the stream's name with
// ".snd") as a voice held for the playback.
void player_startaudio(kq_tvideoplayer* player)
{
    kq_tvideostream* stream = player->stream;
    char name[KQ_STR_BUFFERSIZE];
    kq_str_copy(name, player->audiofile);
    if (!name[0]) {
        kq_str_copy(name, stream->name);
        kq_str_append(name, ".snd");
    }
    kq_sound_free(stream->sound);
    stream->sound = kq_sound_load(name);
    if (!stream->sound) return;
    stream->audiovoice = kq_sound_playvoice2d(stream->sound, PLAYER_VOLUME, PLAYER_PITCH, 0, KQ_SOUND_KEEP);
    if (stream->audiovoice >= 0) return;
    stream->audiovoice = -1;
    kq_sound_free(stream->sound);
    stream->sound = nullptr;
}

void player_stopaudio(kq_tvideostream* stream)
{
    if (stream->audiovoice == -1) return;
    kq_sound_free(stream->sound);
    stream->sound = nullptr;
    kq_sound_stop(stream->audiovoice);
    stream->audiovoice = -1;
}

} // namespace

kq_tvideoplayer* kq_videostream_newplayer(kq_tvideostream* stream, int flags)
{
    if (!stream || (!stream->bitmap && !stream->sound)) return nullptr;
    auto* player = static_cast<kq_tvideoplayer*>(
        kq_mem_clearallocdebug(sizeof(kq_tvideoplayer), KQ_VIDEOSTREAM_SOURCE, __LINE__));
    player->stream = stream;
    const int screenx = kq_screen_getsizex();
    const int screeny = kq_screen_getsizey();
    if (const kq_tbitmap* frame = stream->bitmap) {
        if (frame->sizex == screenx && frame->sizey == screeny)
            flags &= ~KQ_VIDEOPLAYER_SCALE;
        else if (frame->sizex > screenx || frame->sizey > screeny)
            flags |= KQ_VIDEOPLAYER_SCALE;
        if (!(flags & KQ_VIDEOPLAYER_SCALE)) {
            player->offsetx = (screenx - frame->sizex) >> 1;
            player->offsety = (screeny - frame->sizey) >> 1;
        }
    }
    player->flags = flags;
    if (kq_tsound* slice = stream->sound) {
        const int accepted = kq_driver_soundinitdoublebuffer(slice->buffer, stream->soundfrequency, stream->soundstereo,
                                                            slice->size, PLAYER_VOLUME, 0);
        if (accepted == -1) {
            stream->soundfrequency = 0;
            kq_sound_free(slice);
            stream->sound = nullptr;
        }
    }
    return player;
}

void kq_videostream_setplayeraudiostream(kq_tvideoplayer* player, const char* name)
{
    if (player) kq_str_copy(player->audiofile, name ? name : "");
}

int kq_videostream_streamplayer(kq_tvideoplayer* player)
{
    if (!player || !player->stream || !player_due(player)) return 0;
    kq_videostream_read(player->stream);
    player_show(player);
    return 1;
}

void kq_videostream_runplayer(kq_tvideoplayer* player)
{
    if (!player || !player->stream) return;
    kq_tvideostream* stream = player->stream;
    const bool abortable = !(player->flags & KQ_VIDEOPLAYER_NOABORT);
    bool wasdown = abortable && player_abortdown();
    stream->audiovoice = -1;
    if (stream->soundfrequency == 0) player_startaudio(player);
    for (;;) {
        if (kq_videostream_streamplayer(player))
            kq_screen_flush();
        else
            kq_driver_readinput();
        kq_sound_mixer();
        // The last frame was just shown; a stream without frames ends at once.
        if (stream->currentframe >= stream->nbframe - 1) break;
        if (!abortable) continue;
        const bool down = player_abortdown();
        if (wasdown && !down) break;
        wasdown = down;
    }
    player_stopaudio(stream);
}

void kq_videostream_freeplayer(kq_tvideoplayer* player)
{
    if (!player) return;
    if (player->stream && player->stream->sound) kq_driver_soundresetdoublebuffer();
    kq_mem_deallocdebug(player, KQ_VIDEOSTREAM_SOURCE, __LINE__);
}

int kq_quill_viewvideo(const char* videopath, const char* audiopath, int, int, int flags)
{
    kq_sound_init();
    kq_driver_settimer();
    kq_tvideostream* stream = kq_videostream_new();
    kq_videostream_open(stream, videopath, KQ_VIDEOSTREAM_READ);
    // The audio file is looked up beside the video.
    char name[KQ_STR_BUFFERSIZE];
    char file[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(name, videopath ? videopath : "");
    kq_str_getfilename(file, videopath ? videopath : "");
    kq_str_append(name, file);
    kq_videostream_setname(stream, name);
    kq_tvideoplayer* player = kq_videostream_newplayer(stream, flags | KQ_VIDEOPLAYER_SHOW);
    kq_videostream_setplayeraudiostream(player, audiopath);
    kq_videostream_runplayer(player);
    kq_videostream_freeplayer(player);
    kq_videostream_close(stream);
    kq_videostream_free(stream);
    kq_driver_resettimer();
    return kq_sound_reset();
}
