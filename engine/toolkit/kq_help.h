// The help document writer: a script writes a manual or a help page as plain text, as HTML 4.01,
// or both at once, one element per call (titles, paragraphs, comments, code, warnings, lines,
// pictures, whole files as code, raw HTML); each open document gets every element in its form and
// a table of contents with page numbers when it is closed.
//
// Colours are alpha, red, green, blue (0 to 255); HTML uses red, green and blue. Opaque black
// (255, 0, 0, 0) given to a writer stands for the element's own colour. Each document is written as
// a whole-file save from its open to its close, so the old file stays whole until the new one is.
#pragma once

#include <cstdint>

#include "engine/core/kq_str.h"

struct kq_tbitmap;
struct kq_tgel;

struct kq_thelpcolor {
    int32_t alpha, red, green, blue;
};

// An element's colour and the HTML tags that replace its built-in markup (empty: the markup).
struct kq_thelpelement {
    kq_thelpcolor color;
    char opentag[KQ_STR_BUFFERSIZE];
    char closetag[KQ_STR_BUFFERSIZE];
};

enum : int32_t {
    KQ_HELP_PRINT,
    KQ_HELP_TITL0,
    KQ_HELP_TITL1,
    KQ_HELP_TITL2,
    KQ_HELP_TITL3,
    KQ_HELP_INDEX,
    KQ_HELP_COMNT,
    KQ_HELP_CODES,
    KQ_HELP_WARNG,
    KQ_HELP_NBELEMENT
};

using kq_thelpentry = char[KQ_STR_BUFFERSIZE];

// One open document: its file (a whole-file save), its line and page counters and its index.
struct kq_thelpdocument {
    int32_t handle;
    int32_t line;
    int32_t page;
    int32_t nbindex;
    kq_thelpentry* index;
    char name[KQ_STR_BUFFERSIZE];
};

// Flags.
constexpr uint32_t KQ_HELP_TEXTOPEN = 2;
constexpr uint32_t KQ_HELP_HTMLOPEN = 4;
constexpr uint32_t KQ_HELP_CREATEINDEX = 8;

// The module's state: all zero when the engine starts; settings persist across documents.
struct kq_thelp {
    uint32_t flags;
    kq_thelpcolor background;
    kq_thelpelement element[KQ_HELP_NBELEMENT];
    char hlinepicture[KQ_STR_BUFFERSIZE];
    kq_tbitmap* hlinebitmap; // the line picture, kept packed; never drawn
    kq_thelpcolor hlinecolor;
    kq_thelpdocument text;
    kq_thelpdocument html;
    char content[KQ_STR_BUFFERSIZE]; // file collecting one script line per HTML index entry
    char title[KQ_STR_BUFFERSIZE];   // title of the last opened HTML document
};

extern kq_thelp* const ptr_thelp;

void kq_help_setflagcreateindex();
void kq_help_resetflagcreateindex();
void kq_help_setbackgroundcolor(int a, int r, int g, int b);
// An element's colour and tags (KQ_HELP_...).
void kq_help_setcolor(int element, int a, int r, int g, int b);
void kq_help_sethtmltag(int element, const char* opentag, const char* closetag);
// The picture of HTML horizontal lines (empty: a line of "=") and the line colour.
void kq_help_sethlinecolor(const char* picture, int a, int r, int g, int b);

// A document of a kind already open is first closed as its close does; closing a kind that is not
// open does nothing.
void kq_help_textopen(const char* name);
void kq_help_textclose();
void kq_help_htmlsetcontent(const char* name);
void kq_help_htmlopen(const char* name, const char* title);
void kq_help_htmlclose();

// Writers: each writes to every open document.
void kq_help_titl(int level, const char* text, int a, int r, int g, int b);
// A line of an element: KQ_HELP_PRINT, _COMNT, _CODES or _WARNG.
void kq_help_line(int element, const char* text, int a, int r, int g, int b);
void kq_help_pictr(const char* name);
void kq_help_hline(int a, int r, int g, int b);
void kq_help_ifile(const char* name, int a, int r, int g, int b);
void kq_help_phtml(const char* text);

// The writers under their script names.
inline void kq_help_titl0(const char* t, int a, int r, int g, int b) { kq_help_titl(0, t, a, r, g, b); }
inline void kq_help_titl1(const char* t, int a, int r, int g, int b) { kq_help_titl(1, t, a, r, g, b); }
inline void kq_help_titl2(const char* t, int a, int r, int g, int b) { kq_help_titl(2, t, a, r, g, b); }
inline void kq_help_titl3(const char* t, int a, int r, int g, int b) { kq_help_titl(3, t, a, r, g, b); }
inline void kq_help_print(const char* t, int a, int r, int g, int b) { kq_help_line(KQ_HELP_PRINT, t, a, r, g, b); }
inline void kq_help_comnt(const char* t, int a, int r, int g, int b) { kq_help_line(KQ_HELP_COMNT, t, a, r, g, b); }
inline void kq_help_codes(const char* t, int a, int r, int g, int b) { kq_help_line(KQ_HELP_CODES, t, a, r, g, b); }
inline void kq_help_warng(const char* t, int a, int r, int g, int b) { kq_help_line(KQ_HELP_WARNG, t, a, r, g, b); }

// Registers the module's 39 script names.
int kq_help_ginstall(kq_tgel* gel);
