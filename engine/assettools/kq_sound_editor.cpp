// The built-in sound editor: one modal window showing a sound's waveform and information line,
// playing it once or looped with a play mark and a two-channel oscilloscope, editing it through
// menu commands whose ranges come from small dialogs, playing a list of sound files, and loading
// and saving through the editor's file commands.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/assettools/kq_sound_editor_internal.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_sound_internal.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "platform/hostsse.h"

namespace {

constexpr char editor_title[] = "Sound editor";
constexpr char editor_quitquestion[] = "Do you want to quit sound editor?";
constexpr char editor_appendtitle[] = "Select sound to append";
constexpr char editor_soundfiles[] = "snd,wav";
constexpr int editor_escape = 27;
constexpr int editor_maxfrequency = 48000;
constexpr int editor_graphwidth = 512;
constexpr int editor_scopesegments = 255;
constexpr int editor_voiceplaying = 1;

// The waveform rows inside the "Graph" box and their shifts: one mono row, or left above right.
constexpr int editor_monorow = 66;
constexpr int editor_leftrow = 34;
constexpr int editor_rightrow = 98;
constexpr int editor_monoshift = 9;
constexpr int editor_stereoshift = 10;

constexpr const char* editor_menu[][18] = {
    {"File", "New", "Load", "Save", "Save as", "Set name", "Option", KQ_WINBOX_MENUSEPARATOR, "Quit"},
    {"Edit", "Clear", "Play", "Loop", "Output", "Frequency", "Convert", "Volume", "Normalize", "Insert samp",
     "Delete samp", "Gen sinus", "Gen square", "Append sound", "Mix sound", "Smooth", "Smooth more",
     "Remove silence"},
    {"Playlst", "Edit", "Run"},
    {"Plugin", "Load", "Close", "Launch"},
};

// The editor running, and what its sound was when last loaded or saved.
kq_tsoundeditor* editor_running = nullptr;
kq_tsavedwork editor_saved;
const kq_tworkdocument editor_work{"Sound", []() -> const char* { return ptr_tglobalsound.editorpath; },
                                   kq_sound_editorisunsaved};

// A print of what a save stores: the sound's rate, channels, packing, name and data.
int32_t editor_print(const kq_tsound* sound)
{
    const int32_t header[] = {sound->frequency, sound->stereo, sound->codectype, sound->size};
    return kq_savedwork_print(
        {{header, sizeof header}, {sound->name, kq_str_getsize(sound->name)}, {sound->buffer, sound->packedsize}});
}

int editor_frames(const kq_tsound* sound) { return kq_sound_getnbsample(sound); }
int editor_framebytes(const kq_tsound* sound) { return 2 << sound->stereo; }

// The waveform's bars. A column's bar is drawn at its first frame, with the lowest and highest
// value since the bar before (that frame included): the least i whose 511 i / frames reaches the
// column. With fewer frames than columns, a column no frame reaches has no bar.
constexpr int editor_barcolumns = editor_graphwidth - 1;

struct kq_tsoundextremes {
    int16_t low[2], high[2]; // by channel
};

struct kq_tsoundbar {
    int column;
    kq_tsoundextremes extremes;
};
using editor_bars = kq_tsoundbar[editor_barcolumns];

// The extremes of each channel over samples first to end (excluded), first at a frame's start.
// Sixteen samples a step in two registers of eight lanes: as a block starts at a frame, with two
// channels the even lanes hold the left channel's samples.
kq_tsoundextremes editor_extremes(const uint8_t* samples, int first, int end, int channels)
{
    constexpr int lanes = 8;
    __m128i low = _mm_set1_epi16(INT16_MAX), high = _mm_set1_epi16(INT16_MIN);
    __m128i low2 = low, high2 = high;
    const uint8_t* at = samples + 2 * static_cast<int64_t>(first);
    int left = end - first;
    for (; left >= 2 * lanes; left -= 2 * lanes, at += 4 * lanes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * lanes));
        low = _mm_min_epi16(low, a);
        high = _mm_max_epi16(high, a);
        low2 = _mm_min_epi16(low2, b);
        high2 = _mm_max_epi16(high2, b);
    }
    int16_t lows[lanes], highs[lanes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), _mm_min_epi16(low, low2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), _mm_max_epi16(high, high2));
    for (int lane = 0; lane < left; ++lane) {
        const int16_t value = sample_get(at, lane);
        lows[lane % lanes] = std::min(lows[lane % lanes], value);
        highs[lane % lanes] = std::max(highs[lane % lanes], value);
    }
    kq_tsoundextremes e{{INT16_MAX, INT16_MAX}, {INT16_MIN, INT16_MIN}};
    for (int lane = 0; lane < lanes; ++lane) {
        const int channel = lane % channels;
        e.low[channel] = std::min(e.low[channel], lows[lane]);
        e.high[channel] = std::max(e.high[channel], highs[lane]);
    }
    return e;
}

// Both channels' bars in one pass over the samples; their count.
int editor_measurebars(editor_bars& bars, const uint8_t* samples, int frames, int channels)
{
    int count = 0;
    int64_t drawn = -1;
    for (int64_t column = 0; column < editor_barcolumns; ++column) {
        const int64_t first = (column * frames + editor_barcolumns - 1) / editor_barcolumns;
        if (first >= frames) break;
        if (editor_barcolumns * first / frames != column) continue;
        const int start = static_cast<int>(drawn + 1) * channels;
        const int end = static_cast<int>(first + 1) * channels;
        bars[count++] = {static_cast<int>(column), editor_extremes(samples, start, end, channels)};
        drawn = first;
    }
    return count;
}

int editor_ask(const char* title, int value, int minimum, int maximum)
{
    int32_t answer = value;
    kq_winbox_modify(title, &answer, minimum, maximum, -1, -1);
    return answer;
}

float editor_askfloat(const char* title, float value, float minimum, float maximum)
{
    kq_winbox_floatmodify(title, &value, minimum, maximum, -1, -1);
    return value;
}

// The sound in a file chosen from the sound files, or null.
kq_tsound* editor_choosesound(const char* title)
{
    char path[KQ_STR_BUFFERSIZE] = "";
    kq_winbox_fileselect(title, editor_soundfiles, path, -1, -1);
    return path[0] ? kq_sound_editorread(path) : nullptr;
}

void editor_replace(kq_tsoundeditor* e, kq_tsound* sound)
{
    kq_sound_free(e->sound);
    e->sound = sound;
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
}

// Drawing of one pass: the information line, the boxes' interiors and the waveform into the
// content picture, the window, then the oscilloscopes' centre lines on the screen.
void editor_draw(kq_tsoundeditor* e)
{
    kq_sound_editorinfo(e->info, e->sound);
    kq_twbwindow* w = e->window;
    const int gx = kq_winbox_windowgetposxressource(w, "Graph");
    const int gy = kq_winbox_windowgetposyressource(w, "Graph");
    if (e->picture) {
        kq_bitmap_drawbox(e->picture, gx + 2, gy + 2, editor_graphwidth, 128, 255, 255, 255, 255, 0, 255, 255, 255,
                          255);
        for (const char* scope : {"Left", "Right"})
            kq_bitmap_drawbox(e->picture, kq_winbox_windowgetposxressource(w, scope) + 2,
                              kq_winbox_windowgetposyressource(w, scope) + 2, 256, 128, 255, 0, 0, 64, 0, 255, 255,
                              255, 255);
        kq_sound_editorwaveform(e->picture, gx, gy, e->sound);
    }
    kq_winbox_windowdisplay(w);
    for (const char* scope : {"Left", "Right"})
        kq_winbox_windowdrawbox(w, kq_winbox_windowgetposxressource(w, scope) + 2,
                                kq_winbox_windowgetposyressource(w, scope) + 66, 256, 1, 255, 255, 255, 255, 0, 255,
                                255, 255, 255);
}

// The oscilloscope's trace follows the played frames: it reads 256 frames spread over those
// played since the last displayed frame, from a rising zero crossing on.
struct kq_tsoundscope {
    const kq_tsoundeditor* editor;
    int previous; // frame position at the last displayed frame
    double position, step;
    int32_t left, right;

    void read()
    {
        kq_sound_getsample(editor->sound, kq_float_toint(position), &left, &right);
        left >>= 9;
        right >>= 9;
        position += step;
    }

    void draw(int frame)
    {
        if (previous > frame) previous = 0; // the loop restarted
        step = (frame - previous) / 256.0;
        position = previous;
        previous = frame;
        read();
        if (step == 0) step = 1;
        while (left > 0) read();
        read();
        while (left < 0) read();
        kq_twbwindow* w = editor->window;
        const int lx = kq_winbox_windowgetrealposxressource(w, "Left") + 4;
        const int ly = kq_winbox_windowgetrealposyressource(w, "Left") + 68;
        const int rx = kq_winbox_windowgetrealposxressource(w, "Right") + 4;
        const int ry = kq_winbox_windowgetrealposyressource(w, "Right") + 68;
        for (int i = 0; i < editor_scopesegments; ++i) {
            const int32_t oldleft = left, oldright = right;
            read();
            const auto line = [i](int x, int y, int from, int to) {
                kq_screen_drawline(static_cast<float>(x + i), static_cast<float>(y + from),
                                   static_cast<float>(x + i + 1), static_cast<float>(y + to), 255, 255, 255, 255, 0,
                                   255, 255, 255, 255);
            };
            line(lx, ly, oldleft, left);
            line(rx, ry, oldright, right);
        }
    }
};

// The red play mark under each waveform row: its length is the played share of 512 pixels.
void editor_drawmark(const kq_tsoundeditor* e, int position)
{
    const kq_tsound* sound = e->sound;
    const int width = static_cast<int>(static_cast<double>(editor_graphwidth) * position / sound->size);
    const int gx = kq_winbox_windowgetposxressource(e->window, "Graph") + 2;
    const int gy = kq_winbox_windowgetposyressource(e->window, "Graph");
    const auto mark = [&](int row) {
        kq_winbox_windowdrawbox(e->window, gx, gy + row, width, 1, 255, 255, 0, 0, 0, 255, 255, 255, 255);
    };
    if (sound->stereo) {
        mark(editor_leftrow);
        mark(editor_rightrow);
    } else {
        mark(editor_monorow);
    }
}

// Shows the voice's progress once a frame while it plays; true when Escape ended it. A sound
// without samples has no share to mark and no trace. Headless, the toolkit's patience ends a
// loop nobody stops.
bool editor_follow(kq_tsoundeditor* e, int voice)
{
    kq_tsoundscope scope{e, 0, 0.0, 0.0, 0, 0};
    while (kq_driver_soundgetstate(voice) == editor_voiceplaying) {
        kq_winbox_windowdisplay(e->window);
        const int position = kq_driver_soundgetpos(voice);
        if (e->sound->size > 0) {
            editor_drawmark(e, position);
            scope.draw(position >> (e->sound->stereo + 1));
        }
        kq_sound_mixer();
        kq_screen_flush();
        const int key = kq_keyboard_inkey();
        if (key == editor_escape) return true;
        if (!kq_winbox_waitframe(editor_title, key != 0)) return true;
    }
    return false;
}

int editor_voice(kq_tsoundeditor* e, int flags)
{
    return kq_driver_soundplay(e->sound, e->volume, e->pitch, e->panning, flags);
}

void editor_play(kq_tsoundeditor* e, int flags)
{
    kq_sound_init();
    kq_driver_settimer();
    const int voice = editor_voice(e, flags);
    editor_follow(e, voice);
    kq_driver_soundstop(voice);
    kq_driver_resettimer();
    kq_sound_reset();
}

void editor_new(kq_tsoundeditor* e)
{
    if (!editor_work.discard()) return;
    editor_replace(e, kq_sound_editordefault());
    ptr_tglobalsound.editorpath[0] = '\0';
}

void editor_load(kq_tsoundeditor* e)
{
    if (!editor_work.discard()) return;
    kq_tsound* sound = kq_sound_editorload();
    if (!sound) return;
    editor_replace(e, sound);
    kq_sound_editorsaved(sound);
}

// A native file's packing level packs the sound itself: the editor draws and edits it plain again,
// what the file keeps of it, which stays saved.
void editor_save(kq_tsoundeditor* e, void (*save)(kq_tsound*))
{
    save(e->sound);
    const bool saved = !kq_sound_editorisunsaved();
    kq_sound_crunch(e->sound, KQ_SOUND_PLAIN);
    if (saved) kq_sound_editorsaved(e->sound);
}

void editor_setname(kq_tsoundeditor* e)
{
    char name[KQ_STR_BUFFERSIZE];
    kq_str_copy(name, e->sound->name);
    kq_winbox_stringmodify("Sound name", name, -1, -1);
    kq_str_copy(e->sound->name, name);
}

void editor_quit(kq_tsoundeditor* e)
{
    if (kq_winbox_request(editor_quitquestion, -1, -1) == 0) e->leave = true;
}

void editor_output(kq_tsoundeditor* e)
{
    e->volume = editor_ask("Volume", e->volume, 0, 255);
    e->pitch = editor_ask("Pitch", e->pitch, 0, 8192);
    e->panning = editor_ask("Panning", e->panning, -255, 255);
}

void editor_frequency(kq_tsoundeditor* e)
{
    e->sound->frequency = std::max(editor_ask("Set frequency", e->sound->frequency, 1, editor_maxfrequency), 1);
}

void editor_convert(kq_tsoundeditor* e)
{
    const int frequency = editor_ask("Frequency", e->sound->frequency, 1, editor_maxfrequency);
    const int stereo = editor_ask("Stereo", e->sound->stereo, 0, 1);
    kq_sound_convert(e->sound, frequency, stereo);
}

void editor_volume(kq_tsoundeditor* e)
{
    kq_sound_changevolume(e->sound, editor_askfloat("Volume factor", 1.0f, 0.01f, 100.0f));
}

void editor_normalize(kq_tsoundeditor* e)
{
    const float factor = editor_askfloat("Normalize factor", 125.0f, 1.0f, 200.0f);
    kq_sound_normalize(e->sound, kq_float_toint(factor * 32767.0f));
}

// Offsets are frames 0 to the frame count; answers outside do nothing.
bool editor_inside(const kq_tsound* sound, int offset) { return offset >= 0 && offset <= editor_frames(sound); }

void editor_insert(kq_tsoundeditor* e)
{
    const int offset = editor_ask("Offset", 0, 0, editor_frames(e->sound));
    const int size = editor_ask("Size", 1, 0, INT32_MAX);
    // The sound refuses a size whose bytes its 32-bit byte count cannot hold.
    if (size > 0 && editor_inside(e->sound, offset)) kq_sound_insertsample(e->sound, size, offset);
}

void editor_delete(kq_tsoundeditor* e)
{
    const int frames = editor_frames(e->sound);
    const int offset = editor_ask("Offset", 0, 0, frames);
    const int64_t largest = std::min<int64_t>(int64_t{frames} - offset + 1, INT32_MAX);
    const int size = editor_ask("Size", 1, 0, static_cast<int>(largest));
    if (size > 0 && editor_inside(e->sound, offset)) kq_sound_deletesample(e->sound, size, offset);
}

template <void (*Tone)(kq_tsound*, int, int)> void editor_tone(kq_tsoundeditor* e)
{
    const int frequency = editor_ask("Frequency", 0, 1, editor_maxfrequency);
    const int volume = editor_ask("Volume", 0, 0, 32767);
    Tone(e->sound, frequency, volume);
}

// The loaded bytes go in unchanged, completed with zero samples to whole frames of the current
// sound, so that a mono sound inserted into a stereo one keeps the later frames' channels.
void editor_append(kq_tsoundeditor* e)
{
    kq_tsound* other = editor_choosesound(editor_appendtitle);
    if (!other) return;
    kq_tsound* sound = e->sound;
    const int offset = editor_ask("Offset", 0, 0, editor_frames(sound));
    kq_sound_crunch(sound, KQ_SOUND_PLAIN);
    kq_sound_crunch(other, KQ_SOUND_PLAIN);
    if (editor_inside(sound, offset)) {
        const int position = offset * editor_framebytes(sound);
        const int before = sound->size;
        kq_sound_appendsound(sound, other, position);
        const int partial = other->size % editor_framebytes(sound);
        if (sound->size != before && partial != 0) {
            kq_array_insertblockdebug(&sound->size, &sound->buffer, 1, position + other->size,
                                      editor_framebytes(sound) - partial, KQ_SOUND_SOURCE, __LINE__);
            sound->packedsize = sound->size;
        }
    }
    kq_sound_free(other);
}

void editor_mix(kq_tsoundeditor* e)
{
    kq_tsound* other = editor_choosesound(editor_appendtitle);
    if (!other) return;
    kq_sound_mixsound(e->sound, other);
    kq_sound_free(other);
}

void editor_editplaylist(kq_tsoundeditor* e)
{
    if (!e->playlist) e->playlist = kq_winbox_texteditornew();
    kq_winbox_texteditor("Playslist editor", &e->playlist, -1, -1, -1, -1, 0);
}

// Each listed file in turn replaces the current sound and plays; a file that does not load ends
// the list with the default sound, Escape ends it after the sound playing.
void editor_runplaylist(kq_tsoundeditor* e)
{
    if (!e->playlist) return;
    if (kq_winbox_request("Warning, this will delete the current sound, do you want to run playlist?", -1, -1) != 0)
        return;
    kq_sound_init();
    for (int line = 0; line < kq_winbox_texteditorgetnbline(e->playlist); ++line) {
        char* path = nullptr;
        kq_winbox_texteditorgetline(e->playlist, &path, nullptr, nullptr, line);
        // A blank line ends the list quietly, a file that does not load says so.
        kq_tsound* sound = path && path[0] ? kq_sound_editorread(path) : nullptr;
        if (!sound) {
            editor_replace(e, kq_sound_editordefault());
            break;
        }
        editor_replace(e, sound);
        editor_draw(e);
        const int voice = editor_voice(e, KQ_SOUND_KEEP);
        const bool escaped = editor_follow(e, voice);
        kq_driver_soundstop(voice);
        if (escaped) break;
    }
    kq_sound_reset();
}

// One command: its menu entry, the button that does the same, and whether the loop starts its
// next pass at once afterwards (the commands that replace or change the sound, or play it), so
// that the window shows the sound it holds.
struct kq_tsoundeditorcommand {
    const char* title;
    const char* entry;
    const char* button;
    void (*action)(kq_tsoundeditor*);
    bool restart;
};

// In the order the loop tests them.
const kq_tsoundeditorcommand editor_commands[] = {
    {"File", "New", "New", editor_new, true},
    {"File", "Load", "Load", editor_load, true},
    {"File", "Save", "Save", [](kq_tsoundeditor* e) { editor_save(e, kq_sound_editorsave); }, false},
    {"File", "Save as", nullptr, [](kq_tsoundeditor* e) { editor_save(e, kq_sound_editorsaveas); }, false},
    {"File", "Set name", nullptr, editor_setname, false},
    {"File", "Option", nullptr, [](kq_tsoundeditor*) { kq_kestrune_option(); }, false},
    {"File", "Quit", nullptr, editor_quit, false},
    {"Edit", "Clear", "Clear", [](kq_tsoundeditor* e) { kq_sound_clear(e->sound); }, true},
    {"Edit", "Play", "Play", [](kq_tsoundeditor* e) { editor_play(e, KQ_SOUND_KEEP); }, true},
    {"Edit", "Loop", "Loop", [](kq_tsoundeditor* e) { editor_play(e, KQ_SOUND_LOOP); }, true},
    {"Edit", "Output", nullptr, editor_output, false},
    {"Edit", "Smooth", nullptr, [](kq_tsoundeditor* e) { kq_sound_smooth(e->sound); }, true},
    {"Edit", "Smooth more", nullptr, [](kq_tsoundeditor* e) { kq_sound_smoothmore(e->sound); }, true},
    {"Edit", "Remove silence", nullptr, [](kq_tsoundeditor* e) { kq_sound_removesilence(e->sound); }, true},
    {"Playlst", "Edit", nullptr, editor_editplaylist, true},
    {"Playlst", "Run", nullptr, editor_runplaylist, true},
    {"Edit", "Frequency", nullptr, editor_frequency, true},
    {"Edit", "Convert", nullptr, editor_convert, true},
    {"Edit", "Volume", nullptr, editor_volume, true},
    {"Edit", "Normalize", nullptr, editor_normalize, true},
    {"Edit", "Insert samp", nullptr, editor_insert, true},
    {"Edit", "Delete samp", nullptr, editor_delete, true},
    {"Edit", "Gen sinus", nullptr, editor_tone<kq_sound_generatesinus>, true},
    {"Edit", "Gen square", nullptr, editor_tone<kq_sound_generatesquare>, true},
    {"Edit", "Append sound", nullptr, editor_append, true},
    {"Edit", "Mix sound", nullptr, editor_mix, true},
    {"Plugin", "Load", nullptr, [](kq_tsoundeditor*) { kq_kestrune_pluginload(); }, false},
    {"Plugin", "Close", nullptr, [](kq_tsoundeditor*) { kq_kestrune_pluginclose(); }, false},
    {"Plugin", "Launch", nullptr, [](kq_tsoundeditor*) { kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); },
     false},
};

void editor_open(kq_tsoundeditor* e)
{
    e->menu = kq_winbox_createmenu();
    for (const auto& title : editor_menu)
        for (int i = 1; i < static_cast<int>(std::size(title)) && title[i]; ++i)
            kq_winbox_addmenu(e->menu, title[0], title[i]);
    e->picture = kq_winbox_windowcreatebitmap(editor_title, 267, 163, e->menu, kq_winbox_getcolor1(),
                                              kq_winbox_getcolor2(), kq_winbox_getcolor3());
    e->window = kq_winbox_windowcreate(editor_title, e->picture, e->menu, 0, -1, -1);
    kq_twbwindow* w = e->window;
    kq_winbox_windowcreatewhiteboxressource(w, "Graph", "", 4, 10, 256, 64, 0);
    const auto button = [w](const char* name, int x) {
        kq_winbox_windowcreatebuttonressource(w, name, name, nullptr, x, 160, 0, 0, 0);
    };
    button("Load", 48);
    button("Save", 71);
    button("Play", 94);
    button("New", 2);
    button("Clear", 21);
    kq_winbox_windowcreatecharinputressource(w, "Info", "Info", 2, 148, 60, e->info, 0);
    kq_winbox_windowcreateblackboxressource(w, "Left", "", 2, 79, 128, 64, 0);
    kq_winbox_windowcreateblackboxressource(w, "Right", "", 135, 79, 128, 64, 0);
    button("Loop", 117);
}

// The command chosen from the menu with the last window test's code, or by its button.
const kq_tsoundeditorcommand* editor_chosen(kq_tsoundeditor* e, int code)
{
    for (const kq_tsoundeditorcommand& c : editor_commands) {
        const bool chosen = code > 0 && kq_winbox_getmenu(e->menu, c.title, c.entry) == code;
        if (chosen || (c.button && kq_winbox_windowtestressource(e->window, c.button))) return &c;
    }
    return nullptr;
}

} // namespace

kq_tsound* kq_sound_editordefault() { return kq_sound_create("Sound", 11050, 0, 500); }

void kq_sound_editorsaved(const kq_tsound* sound)
{
    if (editor_running && editor_running->sound == sound)
        editor_saved.mark(ptr_tglobalsound.editorpath, editor_print(sound));
}

bool kq_sound_editorisunsaved()
{
    return editor_running && editor_saved.differs(ptr_tglobalsound.editorpath, editor_print(editor_running->sound));
}

void kq_sound_editorinfo(char* text, const kq_tsound* sound)
{
    kq_str_copy(text, sound->name);
    kq_str_append(text, ": ");
    kq_str_appenddec(text, sound->frequency);
    kq_str_append(text, sound->stereo ? " Hz stereo " : " Hz mono ");
    kq_str_appenddec(text, editor_frames(sound));
    kq_str_append(text, " samples ");
    kq_str_appenddec(text, sound->size);
    kq_str_append(text, " bytes ");
}

void kq_sound_editorwaveform(kq_tbitmap* picture, int x, int y, const kq_tsound* sound)
{
    const auto* samples = static_cast<const uint8_t*>(sound->buffer);
    if (!samples) return;
    editor_bars bars;
    const int count = editor_measurebars(bars, samples, editor_frames(sound), 1 + sound->stereo);
    const auto row = [&](int channel, int centre, int shift) {
        // A shift keeps the samples' order: the shifted extremes are those of the shifted samples.
        for (int b = 0; b < count; ++b) {
            const int low = std::min(0, bars[b].extremes.low[channel] >> shift);
            const int high = std::max(0, bars[b].extremes.high[channel] >> shift);
            kq_bitmap_drawbox(picture, x + 2 + bars[b].column, y + centre + low, 1, high - low, 255, 0, 128, 0, 0, 255,
                              255, 255, 255);
        }
        kq_bitmap_drawbox(picture, x + 2, y + centre, editor_graphwidth, 1, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    };
    if (sound->stereo) {
        row(0, editor_leftrow, editor_stereoshift);
        row(1, editor_rightrow, editor_stereoshift);
    } else {
        row(0, editor_monorow, editor_monoshift);
    }
}

bool kq_sound_editorrun(kq_tsoundeditor* editor, const char* title, const char* entry)
{
    for (const kq_tsoundeditorcommand& c : editor_commands) {
        if (kq_str_cmp(c.title, title) != 0 || kq_str_cmp(c.entry, entry) != 0) continue;
        c.action(editor);
        return true;
    }
    return false;
}

kq_tsound* kq_sound_editor(kq_tsound* sound)
{
    kq_tsoundeditor e{};
    e.sound = sound ? sound : kq_sound_editordefault();
    e.volume = KQ_SOUNDEDITOR_STARTVOLUME;
    e.pitch = KQ_SOUNDEDITOR_STARTPITCH;
    ptr_tglobalsound.editorpath[0] = '\0';
    kq_sound_crunch(e.sound, KQ_SOUND_PLAIN);
    editor_running = &e;
    editor_saved = {};
    editor_open(&e);
    const kq_trunningwork running(editor_work);
    int code = -1;
    while (!e.leave) {
        editor_draw(&e);
        const kq_tsoundeditorcommand* command = editor_chosen(&e, code);
        if (command) command->action(&e);
        if (e.leave) break;
        if (command && command->restart) {
            code = 0;
            kq_keyboard_setlastkey(0);
            continue;
        }
        int32_t x = -1, y = -1;
        code = kq_winbox_windowtest(e.window, &x, &y);
        if (code == -1) editor_quit(&e);
    }
    editor_running = nullptr;
    kq_winbox_texteditorfree(e.playlist);
    kq_sound_free(e.sound);
    kq_winbox_windowkill(e.window);
    return nullptr;
}
