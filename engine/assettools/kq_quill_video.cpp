// Video creation: the "Create video" dialog converts one video stream into another frame by frame
// (a numbered picture sequence with its sound into the engine's container, or back) with the
// output's pack method, quality, frame rate, size, sound rate and per-frame size limit; and the
// properties of a chosen video printed to the console.
#include <iterator>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_videostream.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Runs the video conversion dialog and two smaller tools that show a video or print its
// properties. The dialog's fields write straight into one settings struct, a loop tests the
// controls once a turn, and Generate converts with the values held at that moment. Conversion
// opens the input first, because the output's size and sound can be taken from it, and sets the
// output up before opening it. A stream is closed only if it was opened, but it is freed on every
// path.
constexpr char video_title[] = "Create video";
constexpr char video_crunching[] = "Crunching video...";
// Fixed for the output's sound; the dialog's "Crunch" field reaches only the video setting.
constexpr int video_soundcrunch = 4;
constexpr int video_escape = 27;

// The drives' rates in kilobytes a second, shared among the frames of one second.
struct kq_tquillcdrom {
    // Serves as the control's name, its label and the key its press is tested by, so each row
    // needs a different text.
    const char* button;
    int rate;
};
// Row i is drawn at y = 60 + 13 * i, so the sixth sits at 125; a seventh would start at 138, below
// the window's height of 137.
constexpr kq_tquillcdrom video_cdroms[] = {
    {"CD-Rom  1x", 100}, {"CD-Rom  2x", 200}, {"CD-Rom  4x", 400},
    {"CD-Rom  6x", 600}, {"CD-Rom  8x", 800}, {"CD-Rom 12x", 1200},
};

// The sound rates the dialog offers, highest first.
constexpr int video_frequencies[] = {44100, 22050, 16000, 11025, 8000};

void video_intinput(kq_twbwindow* w, const char* name, int x, int y, int width, int maximum, int32_t* value)
{
    kq_winbox_windowcreateintinputressource(w, name, name, x, y, width, 0, maximum, value, 0);
}

// Name and label are separate so that a label can be padded, as in " Abort  ", while presses are
// still tested by the plain name.
void video_button(kq_twbwindow* w, const char* name, const char* text, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(w, name, text, nullptr, x, y, 0, 0, 0);
}

} // namespace

// The fields keep pointers into v, so v must outlive the window. The caller receives the window
// and ends it with kq_winbox_windowkill.
kq_twbwindow* kq_quill_videowindow(kq_tquillvideo* v)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(video_title, 204, 137, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate(video_title, picture, nullptr, 0, -1, -1);
    video_intinput(w, "Lost factor", 1, 14, 4, 256, &v->quantization);
    video_intinput(w, "Frame per second", 1, 26, 4, 999, &v->framepersecond);
    video_intinput(w, "Ko max per frame", 1, 38, 4, 9999, &v->sizelimit);
    video_intinput(w, "Size x", 1, 50, 4, 4096, &v->sizex);
    video_intinput(w, "Size y", 1, 62, 4, 4096, &v->sizey);
    for (int i = 0; i < static_cast<int>(std::size(video_cdroms)); ++i)
        video_button(w, video_cdroms[i].button, video_cdroms[i].button, 158, 60 + 13 * i);
    video_intinput(w, "Crunch", 1, 2, 4, 10, &v->crunch);
    video_button(w, "Unlimited ", "Unlimited ", 158, 47);
    video_intinput(w, "Start frame", 1, 87, 6, INT32_MAX, &v->startframe);
    video_intinput(w, "End frame", 1, 99, 6, INT32_MAX, &v->endframe);
    kq_winbox_windowcreatecharinputressource(w, "Inputentry", "", 0, 111, 24, v->input, 0);
    kq_winbox_windowcreatecharinputressource(w, "Outputentry", "", 0, 125, 24, v->output, 0);
    video_button(w, "Input", "Input ", 104, 111);
    video_button(w, "Output", "Output", 104, 125);
    video_button(w, "Generate", "Generate", 166, 2);
    video_button(w, "Abort", " Abort  ", 166, 15);
    video_intinput(w, "Sound frequency", 1, 75, 4, 44100, &v->frequency);
    return w;
}

namespace {

// For opened streams only; one whose opening failed is freed without the close.
void video_closestream(kq_tvideostream* stream)
{
    kq_videostream_close(stream);
    kq_videostream_free(stream);
}

// The output's settings: from the dialog, the frame size and sound from the input's.
void video_setoutput(const kq_tquillvideo* v, kq_tvideostream* input, kq_tvideostream* output)
{
    // Needs an opened input, whose picture and sound are asked for below, and an output not yet
    // opened.
    kq_videostream_setvideocrunch(output, v->crunch);
    kq_videostream_setsoundcrunch(output, video_soundcrunch);
    kq_videostream_setquantization(output, v->quantization);
    // The dialog counts in units of 1024 bytes: the default 26 becomes 26624. The 0 set by
    // "Unlimited " stays 0.
    kq_videostream_setmaxsizeperframe(output, v->sizelimit * 1024);
    if (kq_tbitmap* frame = kq_videostream_getbitmap(input)) {
        kq_videostream_setframepersecond(output, v->framepersecond);
        // Both sizes must be given: 320 by 0 counts as unsized and takes width and height from the
        // input.
        const bool sized = v->sizex != 0 && v->sizey != 0;
        kq_videostream_setsizex(output, sized ? v->sizex : kq_bitmap_getsizex(frame));
        kq_videostream_setsizey(output, sized ? v->sizey : kq_bitmap_getsizey(frame));
    }
    if (kq_tsound* sound = kq_videostream_getsound(input)) {
        // A frequency of 0 means the input's own rate; stereo has no field in the dialog and
        // follows the input.
        kq_videostream_setsoundfrequency(output, v->frequency != 0 ? v->frequency : kq_sound_getfreq(sound));
        kq_videostream_setsoundstereo(output, kq_sound_getstereo(sound));
    }
}

// Every input frame, converted and written, shown at the screen's corner; Escape stops after the
// frame written.
void video_copyframes(kq_tvideostream* input, kq_tvideostream* output)
{
    kq_twinboxprogress* progress = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(progress, video_crunching, 0, 0);
    for (int k = 0; k < kq_videostream_getnbframe(input); ++k) {
        // The product is made in 64 bits, as 256 * k leaves the int range from k = 8388608. Frame
        // 30 of 120 gives 64. The divisor cannot be 0 here, since the loop condition has just
        // found k below it.
        kq_winbox_progress(progress, video_crunching, 0,
                           static_cast<int>(256LL * k / kq_videostream_getnbframe(input)));
        const int frame = kq_videostream_read(input);
        // A negative result ends the copy. Frame 0 is accepted on the first turn only; later it
        // ends the copy too, so the opening frame is not written again.
        if (frame < 0 || (k > 0 && frame == 0)) break;
        if (kq_tbitmap* picture = kq_videostream_getbitmap(input)) kq_videostream_setbitmap(output, picture);
        if (kq_tsound* sound = kq_videostream_getsound(input)) kq_videostream_setsound(output, sound);
        kq_videostream_write(output);
        kq_screen_drawbitmap(0, 0, kq_videostream_getbitmap(output), 0, 255, 255, 255, 255);
        if (kq_keyboard_inkey() == video_escape) break;
    }
    // The loop's last value stays below full, 253 for frame 119 of 120, so the bar is filled here,
    // also after an early stop.
    kq_winbox_progress(progress, video_crunching, 0, 256);
    kq_winbox_uninstallprogress(progress);
}

} // namespace

// Whole kilobytes for one frame, rounded down: 400 a second at 15 frames gives 26, the dialog's
// starting limit.
int kq_quill_videosizelimit(int limit, int rate, int framepersecond)
{
    // At 0 frames a second there is nothing to share the rate among.
    return framepersecond > 0 ? rate / framepersecond : limit;
}

int kq_quill_videofrequency(int frequency)
{
    // The first match is the nearest rate at or below the request only because the list runs
    // downwards: 30000 gives 22050. Below 8000 the result is 0, which the conversion reads as the
    // input's rate.
    for (int offered : video_frequencies)
        if (frequency >= offered) return offered;
    return 0;
}

// False only when the output cannot be opened, which makes the dialog end. An input that cannot be
// opened is reported and returns true, so the dialog stays up for another choice.
bool kq_quill_videoconvert(const kq_tquillvideo* v)
{
    kq_tvideostream* input = kq_videostream_new();
    kq_videostream_setframepersecond(input, v->framepersecond);
    if (!kq_videostream_open(input, v->input, KQ_VIDEOSTREAM_READ)) {
        kq_videostream_free(input);
        kq_winbox_showunloaded("Video", v->input);
        return true;
    }
    kq_tvideostream* output = kq_videostream_new();
    video_setoutput(v, input, output);
    if (!kq_videostream_open(output, v->output, KQ_VIDEOSTREAM_WRITE)) {
        video_closestream(input);
        kq_videostream_free(output);
        return false;
    }
    video_copyframes(input, output);
    video_closestream(input);
    video_closestream(output);
    kq_winbox_printconsol("Press Ok to finish.");
    kq_winbox_consol(-1, -1);
    return true;
}

// One pass over the dialog's controls: false when the dialog ends.
bool kq_quill_videocontrols(kq_tquillvideo* v, kq_twbwindow* w)
{
    // The field just used gives way to the other: with an end of 20, a start of 50 becomes 20,
    // while an end of 20 entered against a start of 50 becomes 50.
    if (kq_winbox_windowtestressource(w, "Start frame") && v->startframe > v->endframe) v->startframe = v->endframe;
    if (kq_winbox_windowtestressource(w, "End frame") && v->startframe > v->endframe) v->endframe = v->startframe;
    if (kq_winbox_windowtestressource(w, "Unlimited ")) {
        v->sizelimit = 0;
        kq_winbox_windowdisplay(w);
    }
    for (const kq_tquillcdrom& cdrom : video_cdroms) {
        if (!kq_winbox_windowtestressource(w, cdrom.button)) continue;
        // Uses the frame rate as it stands at the press; changing the rate afterwards leaves the
        // limit alone until a drive button is pressed again.
        v->sizelimit = kq_quill_videosizelimit(v->sizelimit, cdrom.rate, v->framepersecond);
        kq_winbox_windowdisplay(w);
    }
    if (kq_winbox_windowtestressource(w, "Input"))
        kq_winbox_fileselect("Select input", "vid,avi,qlx,qly,txc,tga,bmp,dds,gif,iff,lbm,pcx,*", v->input, -1, -1);
    if (kq_winbox_windowtestressource(w, "Output"))
        kq_winbox_fileselect("Select output", "vid,avi,qlx,qly,txc,tga,gif,*", v->output, -1, -1);
    // The conversion runs inside the condition, only after a press, and blocks the dialog until it
    // returns.
    if (kq_winbox_windowtestressource(w, "Generate") && !kq_quill_videoconvert(v)) return false;
    if (kq_winbox_windowtestressource(w, "Abort")) return false;
    if (kq_winbox_windowtestressource(w, "Sound frequency")) v->frequency = kq_quill_videofrequency(v->frequency);
    return true;
}

void kq_quill_createvideo()
{
    // Zeroed first, so size and sound frequency start at 0 and follow the input unless the user
    // fills them in.
    kq_tquillvideo v{};
    v.crunch = 10;
    v.quantization = 1;
    v.framepersecond = 15;
    v.sizelimit = 26;
    kq_twbwindow* w = kq_quill_videowindow(&v);
    while (kq_quill_videocontrols(&v, w)) {
        kq_winbox_windowdisplay(w);
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtest(w, &x, &y) != 0) break;
    }
    // Both ways out of the loop arrive here, with v still alive behind the window's fields.
    kq_winbox_windowkill(w);
}

void kq_quill_showvideo(const char* path, int flags)
{
    kq_tvideostream* stream = kq_videostream_new();
    const bool opened = kq_videostream_open(stream, path, KQ_VIDEOSTREAM_READ);
    // The opening was only a test; the stream is closed and freed before the viewer is given the
    // path.
    if (opened) kq_videostream_close(stream);
    kq_videostream_free(stream);
    if (opened)
        kq_quill_viewvideo(path, "", 0, 0, flags);
    else
        kq_winbox_showunloaded("Video", path);
}

void kq_quill_printvideoinfo()
{
    char path[KQ_STR_BUFFERSIZE] = "";
    kq_winbox_fileselect("Select video", "vid,avi,qlx,qly,tga,bmp,dds,gif,iff,lbm,pcx", path, -1, -1);
    // The path starts empty, so an empty one here means no file was chosen, and no stream has been
    // made yet.
    if (path[0] == '\0') return;
    kq_tvideostream* stream = kq_videostream_new();
    if (!kq_videostream_open(stream, path, KQ_VIDEOSTREAM_READ)) {
        kq_videostream_free(stream);
        kq_winbox_showunloaded("Video", path);
        return;
    }
    kq_tbitmap* frame = kq_videostream_getbitmap(stream);
    kq_tsound* sound = kq_videostream_getsound(stream);
    const auto print = [](const char* label, const char* text) {
        char line[KQ_STR_BUFFERSIZE];
        kq_str_copy(line, label);
        kq_str_append(line, text);
        kq_winbox_printconsol(line);
    };
    const auto printnumber = [&print](const char* label, int value) {
        // Must start as an empty string, because the digits are appended to what it holds.
        char number[KQ_STR_BUFFERSIZE] = "";
        kq_str_appenddec(number, value);
        print(label, number);
    };
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Video informations:");
    print("Name: ", kq_videostream_getname(stream));
    printnumber("Nbframe: ", kq_videostream_getnbframe(stream));
    printnumber("Framepersecond: ", kq_videostream_getframepersecond(stream));
    printnumber("Sizex: ", frame ? kq_bitmap_getsizex(frame) : 0);
    printnumber("Sizey: ", frame ? kq_bitmap_getsizey(frame) : 0);
    printnumber("Frequency: ", kq_sound_getfreq(sound));
    printnumber("Stereo: ", kq_sound_getstereo(sound));
    // Comes after the last print, since the name, frame and sound were all obtained from this
    // stream.
    video_closestream(stream);
    kq_winbox_consol(-1, -1);
}
