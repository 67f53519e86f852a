// The window toolkit's font table: glyph sheets of the characters 32 to 127, laid out row by row in
// a grid of equal cells from the top-left, each with the advance of every character. Fonts are
// referred to by their index in the table, in insertion order; the toolkit's skin makes them 0 small
// 4 x 6, 1 fixed 8 x 12, 2 proportional 8 x 12 and 3 bold 8 x 12. The table lives with the pictures
// so that the runtime's text drawing (into pictures, onto the rasterizer's screen) finds it without
// the toolkit, which fills it at its install.
#pragma once

#include <cstdint>

#include "engine/image/kq_bitmap.h"

// The buffer the toolkit's input lines edit, and the most characters a text is measured over: 511
// characters and the terminator.
constexpr int KQ_WINBOX_TEXTSIZE = 512;
constexpr int KQ_WINBOX_FIRSTCHAR = 32;
constexpr int KQ_WINBOX_LASTCHAR = 127;
// The character printed and measured in place of those outside 32..127.
constexpr int KQ_WINBOX_NOCHAR = '.';

// Font kinds.
constexpr int32_t KQ_WINBOX_FONTFIXED = 0;
constexpr int32_t KQ_WINBOX_FONTPROPORTIONAL = 1;

struct kq_twinboxfont {
    kq_tbitmap* picture; // the glyph sheet, owned by the table, 8 bits per pixel and unpacked
    int32_t sizex;       // one cell in pixels
    int32_t sizey;
    int32_t type;        // KQ_WINBOX_FONT; another kind keeps its advances at 0
    uint8_t width[128];  // advance by character code; only 32..127 are filled
};

struct kq_twinboxfonttable {
    int32_t nbfont;
    kq_twinboxfont* font;
};

extern kq_twinboxfonttable ptr_twinboxfont;

// Converts the sheet to 8 bits, unpacks it and appends it with its advances: the cell width for a
// fixed font; for a proportional one the glyph's last column holding a pixel of non-zero alpha
// plus 3, at most the cell width, and the cell width for an empty cell. Returns the new index;
// -1, the picture left to the caller, for a null picture, a cell size below 1 or a sheet narrower
// than one cell.
int kq_winbox_insertfont(kq_tbitmap* picture, int sizex, int sizey, int type);
// Frees every glyph sheet and the table.
void kq_winbox_freefont();
// Whether n names a font of the table.
inline bool kq_winbox_isfont(int n) { return n >= 0 && n < ptr_twinboxfont.nbfont; }
// A character code as the fonts hold it: codes outside 32..127 become '.'.
inline int kq_winbox_fontchar(int character)
{
    return character < KQ_WINBOX_FIRSTCHAR || character > KQ_WINBOX_LASTCHAR ? KQ_WINBOX_NOCHAR : character;
}
// Replacing keeps the old font unless the index is valid and the kind the same; the offered picture
// is consumed either way.
void kq_winbox_replacefont(kq_tbitmap* picture, int sizex, int sizey, int n, int type);
int kq_winbox_getfontsizex(int n);
int kq_winbox_getfontsizey(int n);
// The sum of the advances of at most 512 characters; 0 for an invalid font or a null text.
int kq_winbox_getfonttextsize(int n, const char* text);
int kq_winbox_getnamedfont(const char* name);
const char* kq_winbox_getfontname(int n);
int kq_winbox_getfonttype(int n);
int kq_winbox_getfontcellsize(int n, int character);
