// What the paint program's files share: the table of menu entries and buttons, and small helpers.
#pragma once

#include <algorithm>
#include <functional>

#include "engine/assettools/kq_quill.h"

// One menu entry, one button, or both doing the same action. A separator has no action.
struct kq_tquillaction {
    const char* title;
    const char* entry;  // null for a button without an entry
    const char* button; // null for an entry without a button
    int icon;           // in the toolkit's icon sheet
    int x, y;           // the button's position in units
    void (*action)();
};

extern const kq_tquillaction kq_quill_actions[];
extern const int kq_quill_nbaction;

// The two steps of kq_quill_load: the picture file the user picks under "Load picture" (path of
// KQ_STR_BUFFERSIZE bytes, empty when cancelled), and the picture read from it, which names the
// program's file from then on; null, shown on the console and the file name left, when the file
// holds no picture.
void kq_quill_pickpicture(char* path);
kq_tbitmap* kq_quill_readpicture(const char* path);

// "Color" and the cell's index.
void kq_quill_palettecellname(char* name, int n);

// What kq_quill_isunsaved compares with: the program's picture just loaded from or saved to the
// file (its print kept), or no file at all.
void kq_quill_marksaved(const char* file);
void kq_quill_forgetsaved();

// The zoom as a shift, whatever the field holds.
inline int kq_quill_zoomshift() { return std::clamp(ptr_tquill.zoom, 0, KQ_QUILL_MAXZOOM); }

// Shift picture's step: the picture's content moved by dx columns, then dy rows, wrapping around,
// through the working copy (a copy of the picture).
void kq_quill_shiftpicturestep(kq_tbitmap* work, int dx, int dy);
// A movement kept within one picture size less one either way.
int kq_quill_clampshift(int delta, int size);

// The loop's reactions to its controls: the depth typed into the depth field (the field shows the
// picture's again when it is none of 8, 16, 24, 32), the draw-mode selector, a palette cell clicked.
void kq_quill_changedepth();
void kq_quill_selectmode();
void kq_quill_pickpalette(int n);

// The depth change and the colour reduction: the change alone, or, when the engine's dithering key
// is set, the change dithered against a copy of the picture as it was.
void kq_quill_ditheredchange(void (*change)(kq_tbitmap*, int), int value);

// A tool's run, from its start to the right click that ends it: one undo step, and the picture
// writers' channel mask taken from the options, the mask before it given back at the end.
class kq_tquillrun {
public:
    kq_tquillrun();
    ~kq_tquillrun();
    kq_tquillrun(const kq_tquillrun&) = delete;
    kq_tquillrun& operator=(const kq_tquillrun&) = delete;

private:
    int savedmask;
};

// The channel mask of the options: Alpha 1, Red 2, Green 4, Blue 8.
int kq_quill_channelmask();
// A line, box or stamp into the picture that keeps the channels the mask clears. Those writers
// ignore the mask, so with a channel cleared the shape is drawn on a copy and the pixels it changed
// are written back through the pixel writer, which honours the mask.
void kq_quill_maskeddraw(const std::function<void(kq_tbitmap*)>& draw);

// Where a click was: on the screen (for the previews) and in the picture (for the result).
struct kq_tquillpoint {
    int screenx, screeny;
    int x, y;
};
kq_tquillpoint kq_quill_pointer();

// What a tool shows over the canvas in each frame of its waits.
using kq_tquillpreview = std::function<void()>;

// One frame of a tool: the canvas, the preview, then the pointer with the screen flush and the input read.
void kq_quill_toolframe(const kq_tquillpreview& preview);
// Frames until the left button is up: the pointer alone over the screen as it is, or full tool frames.
void kq_quill_waitreleasepointer();
void kq_quill_waitrelease(const kq_tquillpreview& preview = {});
// Frames until the left button is down (true, the pointer's place then in `point`) or the tool
// ends (false: kq_quill_toolended).
bool kq_quill_waitclick(kq_tquillpoint* point, const kq_tquillpreview& preview = {});
constexpr int KQ_QUILL_ESCAPE = 27; // the Escape key's code

// What ends a tool and gives the window back: a fresh right press with the left button up, or
// Escape, the key a user of the full-screen canvas reaches for first.
bool kq_quill_toolended();

// The rectangle between two corners, its corners ordered, as its four edges: left, bottom, right, top.
void kq_quill_rectangle(float ax, float ay, float bx, float by, const std::function<void(float, float, float, float)>& edge);
// A preview line on the screen: opaque in the brush colour.
void kq_quill_previewline(float x1, float y1, float x2, float y2);
// The rectangle's edges previewed between two screen positions.
void kq_quill_previewrectangle(float ax, float ay, float bx, float by);

// The tools' single steps, which the benchmarks time apart from the tools' frames: brush stamps
// along a segment (a plain line without a brush), one frame's fill from the pointer's pixel, and
// one area of a filter.
void kq_quill_drawsegment(float x1, float y1, float x2, float y2);
void kq_quill_fillarea(int x0, int y0);
enum class kq_tquillfilter { smooth, monochrome, addcolor, replacecolor, rgbtoalpha, alphatorgb };
void kq_quill_filterarea(kq_tquillfilter filter, int left, int top, int right, int bottom);

// The "Create video" dialog's values, each edited by the control of that name.
struct kq_tquillvideo {
    int32_t crunch;         // pack method of the output's pictures, 0 to 10
    int32_t quantization;   // "Lost factor"
    int32_t framepersecond; // given to the input before it opens and to the output
    int32_t sizelimit;      // kilobytes a packed frame aims at; 0 unlimited
    int32_t sizex, sizey;   // the output's frame size when both are set, else the input's
    int32_t frequency;      // the output's sound rate; 0 the input's
    int32_t startframe, endframe;
    char input[KQ_STR_BUFFERSIZE];
    char output[KQ_STR_BUFFERSIZE];
};
// The dialog's window over the values, its controls in their order.
kq_twbwindow* kq_quill_videowindow(kq_tquillvideo* video);
// A CD-Rom button: the drive's rate shared among the frames of one second; the limit unchanged
// at 0 frames a second.
int kq_quill_videosizelimit(int limit, int rate, int framepersecond);
// A typed sound rate snapped down to 0, 8000, 11025, 16000, 22050 or 44100.
int kq_quill_videofrequency(int frequency);
// "Generate": the input converted into the output. False when the output cannot be opened,
// which ends the dialog.
bool kq_quill_videoconvert(const kq_tquillvideo* video);
// One pass over the dialog's changed controls in their order; false when the dialog ends.
bool kq_quill_videocontrols(kq_tquillvideo* video, kq_twbwindow* window);
