// The text editor's text area: pictures behind their lines, the cursor line, the text in its
// colours and the block.
#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"

namespace {

// Tall pictures of lines this far above the view may still reach into it.
constexpr int EDITOR_PICTUREREACH = 342;
// The blink count runs from 0 to 31; the cursor shows at counts 0 to 16 and is hidden from 17 to
// 31.
constexpr int EDITOR_BLINK = 32, EDITOR_BLINKSHOWN = 16;
constexpr int EDITOR_SELECTED = 0xFFE0;
constexpr int EDITOR_CURSORLINEDIM = 16;

struct tarea {
    int left, top, width, height; // the clip rectangle of the text area
    int cw, ch;
};

void editor_box(int x, int y, int sizex, int sizey, int r, int g, int b)
{
    kq_screen_drawbox(x, y, sizex, sizey, 255, r, g, b, KQ_DRAW_FLAT, 255, 255, 255, 255);
}

void editor_colorbox(int x, int y, int sizex, int sizey, int color, int dim = 0)
{
    editor_box(x, y, sizex, sizey, kq_winbox_red(color) - dim, kq_winbox_green(color) - dim,
               kq_winbox_blue(color) - dim);
}

// The line's picture with its top at the line's row, clipped to the text area.
void editor_drawpicture(const kq_twbeditor& e, const tarea& a, int line)
{
    int32_t index = -1;
    kq_winbox_texteditorgetline(e.doc, nullptr, nullptr, &index, line);
    kq_tbitmap* shown = kq_winbox_texteditorgetptrbitmap(e.doc, index);
    if (index < 0 || !shown) return;
    // The crunch works on a copy, so the document keeps its picture as stored; the copy is freed
    // below.
    kq_tbitmap* copy = kq_bitmap_copy(shown);
    if (!copy) return;
    kq_bitmap_crunch(copy, 0);
    const int pw = kq_bitmap_getsizex(copy), ph = kq_bitmap_getsizey(copy);
    int x = a.left - ptr_twinbox.firstcolumn * a.cw;
    // A picture that fits is centred: 200 wide in an area of 600 moves it 200 to the right. A
    // wider one starts at the text's left edge and scrolls with it.
    if (pw <= a.width) x += (a.width - pw) >> 1;
    const int y = a.top + (line - ptr_twinbox.firstline) * a.ch;
    // The overlap of picture and text area. A picture 100 high whose line is 40 pixels above the
    // top starts at its own row 40, so its lower 60 rows show; at a height of 40 or less nothing
    // is left to draw.
    const int x0 = std::max(x, a.left), y0 = std::max(y, a.top);
    const int x1 = std::min(x + pw, a.left + a.width), y1 = std::min(y + ph, a.top + a.height);
    if (x1 > x0 && y1 > y0)
        kq_screen_drawbitmapblock(x0, y0, x0 - x, y0 - y, x1 - x0, y1 - y0, copy, KQ_DRAW_FLAT, 255, 255, 255, 255);
    kq_bitmap_free(copy);
}

// The columns of the line the block covers: [from, to); empty when it touches no part of it.
void editor_selection(const kq_twbeditor& e, int line, int length, int* from, int* to)
{
    *from = *to = 0;
    if (!kq_winbox_editorhasblock(e)) return;
    int sx = 0, sy = 0, ex = 0, ey = 0;
    kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
    if (line < sy || line > ey) return;
    *from = line == sy ? sx : 0;
    *to = line == ey ? ex : length;
}

// Tests lines, not columns: a line the block ends at column 0 of counts as touched, though
// editor_selection finds no columns in it.
bool editor_touched(const kq_twbeditor& e, int line)
{
    if (!kq_winbox_editorhasblock(e)) return false;
    int sx = 0, sy = 0, ex = 0, ey = 0;
    kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
    return line >= sy && line <= ey;
}

void editor_drawcursorline(kq_twbeditor& e, const tarea& a, int y)
{
    const int width = (e.columns + 1) * a.cw;
    const bool pick = kq_winbox_editorpick(e);
    if (pick) editor_colorbox(a.left, y, width, a.ch, kq_winbox_getcolor0());
    else editor_colorbox(a.left, y, width, a.ch, kq_winbox_getcolor4(), EDITOR_CURSORLINEDIM);
    // kq_winbox_editortakekey sets the count to 0 on a key, so the next drawing steps it to 1 and
    // the cursor is visible right after typing.
    e.blink = (e.blink + 1) % EDITOR_BLINK;
    if (e.blink > EDITOR_BLINKSHOWN) return;
    const int x = a.left + (e.cursorx - ptr_twinbox.firstcolumn) * a.cw;
    // In pick mode the cursor fills its whole cell; otherwise it is a bar over the two lowest
    // pixel rows.
    if (pick) editor_colorbox(x, y, a.cw, a.ch, kq_winbox_getcolor2());
    else editor_colorbox(x, y + a.ch - 2, a.cw, 2, kq_winbox_getcolor0());
}

// Prints the visible part of the line in runs of selected and unselected characters.
void editor_drawtext(const kq_twbeditor& e, const tarea& a, int line, int y)
{
    char* text = nullptr;
    int32_t color = -1;
    kq_winbox_texteditorgetline(e.doc, &text, &color, nullptr, line);
    const int length = kq_str_getsize(text);
    const int first = ptr_twinbox.firstcolumn;
    if (!text || first >= length) return;
    const int end = std::min(length, first + e.columns + 1);
    int from = 0, to = 0;
    editor_selection(e, line, length, &from, &to);
    // In pick mode the whole cursor line counts as selected, unless a block touches it; then the
    // block's columns decide.
    if (kq_winbox_editorpick(e) && line == e.cursory && !editor_touched(e, line)) {
        from = 0;
        to = length;
    }
    for (int column = first; column < end;) {
        const bool selected = column >= from && column < to;
        // A run grows while its characters share one state: with [3, 6) selected in ten
        // characters, the runs are [0, 3), [3, 6) and [6, 10).
        int stop = column + 1;
        while (stop < end && (stop >= from && stop < to) == selected) ++stop;
        char run[KQ_WINBOX_TEXTSIZE] = {};
        kq_str_middle(run, text, column, stop - column);
        const int x = a.left + (column - first) * a.cw;
        // A picked line gets no box of its own, as the cursor line's bar already lies behind it in
        // the same colour. Unselected text takes the line's colour, or the syntax colour when that
        // is -1.
        int tint = EDITOR_SELECTED;
        if (selected && !(kq_winbox_editorpick(e) && !editor_touched(e, line)))
            editor_colorbox(x, y, (stop - column) * a.cw, a.ch, kq_winbox_getcolor0());
        else if (!selected)
            tint = color == -1 ? kq_winbox_getsyntaxcolorfont(text, column) : color;
        kq_winbox_printfont(run, x, y, KQ_WINBOX_EDITORFONT, tint);
        column = stop;
    }
}

} // namespace

// The order of drawing sets what covers what: a picture hangs down from its line, so drawing from
// top to bottom, and picture before bar before text, keeps the text of the lines it reaches
// readable above it.
void kq_winbox_editordrawlines(kq_twbeditor& e)
{
    tarea a{};
    a.left = e.left;
    a.top = e.top;
    a.width = kq_winbox_windowgetsizexressource(e.window, "Editor") - 6;
    a.height = kq_winbox_windowgetsizeyressource(e.window, "Editor") - 6;
    a.cw = kq_winbox_getfontsizex(KQ_WINBOX_EDITORFONT);
    a.ch = kq_winbox_getfontsizey(KQ_WINBOX_EDITORFONT);
    const int firstline = ptr_twinbox.firstline;
    const int last = std::min(firstline + e.rows, kq_winbox_texteditorgetnbline(e.doc));
    for (int line = std::max(firstline - EDITOR_PICTUREREACH, 0); line < firstline; ++line)
        editor_drawpicture(e, a, line);
    for (int line = firstline; line < last; ++line) {
        const int y = a.top + (line - firstline) * a.ch;
        editor_drawpicture(e, a, line);
        if (line == e.cursory) editor_drawcursorline(e, a, y);
        editor_drawtext(e, a, line, y);
    }
}
