// The built-in paint program "Quillora": one picture edited full screen, the canvas drawn from it at
// a power-of-two zoom and through a channel view, a floating control window of menus, buttons and a
// 256-cell palette, and a single undo slot.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"

struct kq_tbitmap;
struct kq_tgel;
struct kq_twbwindow;
struct kq_twinboxmenu;

// Bits of the options word, each toggled by one check box.
constexpr int32_t KQ_QUILL_DRAWBAR = 1;
constexpr int32_t KQ_QUILL_COORDINATE = 2;
constexpr int32_t KQ_QUILL_CHANGEPALETTE = 4;
constexpr int32_t KQ_QUILL_ALPHA = 8;
constexpr int32_t KQ_QUILL_RED = 16;
constexpr int32_t KQ_QUILL_GREEN = 32;
constexpr int32_t KQ_QUILL_BLUE = 64;
constexpr int32_t KQ_QUILL_CHANNELS = KQ_QUILL_ALPHA | KQ_QUILL_RED | KQ_QUILL_GREEN | KQ_QUILL_BLUE;
constexpr int32_t KQ_QUILL_STARTOPTIONS = KQ_QUILL_CHANNELS;
constexpr int32_t KQ_QUILL_STARTDRAWMODE = 8;
constexpr int32_t KQ_QUILL_MAXZOOM = 3;
constexpr int KQ_QUILL_NBPALETTE = 256;
// The name of a new picture.
constexpr char KQ_QUILL_NEWNAME[] = "Quill";

// The one state record, zeroed by every start of kq_quill_main.
struct kq_tquill {
    kq_tbitmap* windowpicture; // the control window's content (the window's)
    kq_twbwindow* window;
    kq_twinboxmenu* menu;
    kq_tbitmap* picture; // never null while the program runs
    kq_tbitmap* brush;   // null: the tools draw plain pixels
    kq_tbitmap* undo;
    char filename[KQ_STR_BUFFERSIZE];     // target of Save; empty after New picture
    char undofilename[KQ_STR_BUFFERSIZE]; // the file name belonging to the undo picture
    char name[KQ_STR_BUFFERSIZE];
    int32_t sizex, sizey, bitpixel;
    int32_t zoom; // the canvas shows the picture scaled by 2^zoom
    int32_t options;
    int32_t oldpalette, lastpalette, currentpalette;
    int32_t alpha, red, green, blue; // the brush colour
    int32_t drawmode;
    char render[KQ_STR_BUFFERSIZE]; // the draw mode's name
    int32_t precision;
    int32_t viewx, viewy; // scroll in screen pixels of the zoomed picture
};

extern kq_tquill ptr_tquill;

// Runs the program on the picture (a new 24-bit screen-sized "Quill" for null) until the user quits
// and returns the picture it then holds, never null. The picture given may have been freed and
// replaced meanwhile: callers take the result in its place.
kq_tbitmap* kq_quill_main(kq_tbitmap* picture);
// The canvas, the control window over it, the previews and the palette.
void kq_quill_displaywindow();
// The canvas alone.
void kq_quill_display();
// The undo slot: a copy of the picture and its file name; undo swaps slot and picture.
void kq_quill_recordundo();
void kq_quill_undo();
// The pointer in picture coordinates.
int kq_quill_getmousex();
int kq_quill_getmousey();
// Field access of the scripts.
kq_tbitmap* kq_quill_getbitmap();
kq_tbitmap* kq_quill_getbrush();
// Take the picture (brush) in place of the held one, which is freed unless it is the one given.
void kq_quill_setbitmap(kq_tbitmap* picture);
void kq_quill_setbrush(kq_tbitmap* brush);
void kq_quill_getbrushcolor(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue);
void kq_quill_setbrushcolor(int alpha, int red, int green, int blue);
int kq_quill_getprecision();
int kq_quill_getoldpalette();
int kq_quill_getlastpalette();
int kq_quill_getcurrentpalette();
// The draw mode's name ("flat" .. "gouralpha"), null outside 0..9.
const char* kq_quill_getdrawmodename(int mode);

// Whole-picture operations and files.
void kq_quill_newpicture();
void kq_quill_setsize();
void kq_quill_changesize();
// The picture chosen in the "Load picture" selector, null when cancelled or unreadable (which the
// console window shows). A picture bearing a new picture's name (or none) takes its file's name,
// here and when saved as a file; a picture loaded names the program's file.
kq_tbitmap* kq_quill_load();
void kq_quill_save(kq_tbitmap* picture);
void kq_quill_saveas(kq_tbitmap* picture);
void kq_quill_shiftview();
void kq_quill_shiftpicture();
// The "Media viewer" dialog.
void kq_quill_viewpict();
// A new 24-bit picture "Quill" of the screen's size.
kq_tbitmap* kq_quill_newscreenpicture();
// While the program runs, whether its picture holds work its file does not: it has no file, or it
// changed since it was last loaded from or saved to that file. False when the program does not run.
bool kq_quill_isunsaved();
// The comma-separated extension list: the base list, then each picture plug-in's callback of that
// name adds its extension; cut at the buffer's 511 characters.
void kq_quill_extensionlist(char* list, const char* base, const char* callback);

// The drawing tools: each a modal loop over the canvas, ended by a right click, one undo step.
void kq_quill_drawpoint();
void kq_quill_drawline();
void kq_quill_drawsquare();
void kq_quill_drawbox();
void kq_quill_drawcurve();
void kq_quill_drawcircle();
void kq_quill_drawelipse();
void kq_quill_drawfill();
void kq_quill_drawfillh();
void kq_quill_drawfillv();

// The brush: picked colours, discs, cut-outs, mirrors, turns, sizes and text.
void kq_quill_brushgetpoint();
void kq_quill_brushgetcolor();
void kq_quill_brushcreate();
void kq_quill_brushcreatesmooth();
void kq_quill_brushmove();
void kq_quill_brushcopy();
void kq_quill_brushmirrorh();
void kq_quill_brushmirrorv();
void kq_quill_brushrotate();
void kq_quill_brushsetsize();
void kq_quill_brushchangesize();
void kq_quill_brushsetsmalltext();
void kq_quill_brushsettext();

// The palette tools. With "Change palette" set, single entries and whole palettes are written so
// that an 8-bit picture keeps its look; every one but the scan leaves an undo snapshot.
void kq_quill_colorsimport();
void kq_quill_colorsdefault();
void kq_quill_colorscopy();
void kq_quill_colorsgradient();
void kq_quill_colorsscan();
void kq_quill_colorsmonochrome();
void kq_quill_colorsadjust();
void kq_quill_colorscopyblock();
void kq_quill_colorsreduce();
void kq_quill_colorsorganize();

// The area filters: rectangles chosen by two clicks (one pixel: the whole picture) until a right click.
void kq_quill_filtersmooth();
void kq_quill_filtermonochrome();
void kq_quill_filteraddcolor();
void kq_quill_filterreplacecolor();
void kq_quill_filterrgbtoalpha();
void kq_quill_filteralphatorgb();

// Video creation: the "Create video" dialog until closed or aborted, and a chosen video's
// properties printed to the console.
void kq_quill_createvideo();
void kq_quill_printvideoinfo();
// A video file played whole (the player's flags), or, when it does not open as a video, shown on
// the console as not loaded.
void kq_quill_showvideo(const char* path, int flags);

int kq_quill_ginstall(kq_tgel* program);
