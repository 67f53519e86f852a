// The text editor's keys and its editing: typing, Enter, joins, the block and the clipboard.
#include <algorithm>
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"

namespace {

// The page keys move by this fixed number of lines, whatever the window's height.
constexpr int EDITOR_PAGE = 48;
constexpr int EDITOR_TABWIDTH = 2;
constexpr int EDITOR_FIRSTPRINTABLE = 32, EDITOR_LASTPRINTABLE = 127;

// A line's text and attributes, copied out so that an edit never reads what it writes.
struct tline {
    char text[KQ_TEXTEDITOR_LINESIZE];
    int32_t color, picture;
};

tline editor_read(const kq_twbeditor& e, int line)
{
    tline copy{};
    char* text = nullptr;
    kq_winbox_texteditorgetline(e.doc, &text, &copy.color, &copy.picture, line);
    kq_str_copy(copy.text, text ? text : "");
    return copy;
}

// Text, colour and picture are stored together, so a caller changing the text passes on the
// attributes it got from editor_read.
void editor_write(kq_twbeditor& e, int line, const tline& l)
{
    kq_winbox_texteditorsetline(e.doc, l.text, l.color, l.picture, line);
}

// The text from a column on (none past its end).
const char* editor_from(const tline& l, int column) { return l.text + std::min(column, kq_str_getsize(l.text)); }

// The column is limited to the buffer. Cutting beyond the end of the text changes nothing, as the
// earlier terminator still ends it.
void editor_cut(tline& l, int column) { l.text[std::clamp(column, 0, KQ_WINBOX_EDITORLINEMAX)] = 0; }

bool editor_writable(const kq_twbeditor& e) { return !kq_winbox_editorreadonly(e); }

// A negative anchor line is what the other functions take as "no block".
void editor_dropanchor(kq_twbeditor& e) { e.anchorx = e.anchory = -1; }

// Line first + 1 joins line first: the text appended (cut at the line's limit), the second line's
// colour and picture kept.
void editor_join(kq_twbeditor& e, int first)
{
    // Both lines are read before either changes. Line first + 1 must exist, and the lines below it
    // move up by one.
    tline joined = editor_read(e, first);
    const tline second = editor_read(e, first + 1);
    kq_str_append(joined.text, second.text);
    joined.color = second.color;
    joined.picture = second.picture;
    editor_write(e, first, joined);
    kq_winbox_texteditordeleteline(e.doc, first + 1);
}

// Removes a non-empty block; the cursor goes to its start. The anchor is dropped.
void editor_deleteblock(kq_twbeditor& e)
{
    // An anchor on the cursor itself covers no text, so nothing is removed and just the anchor
    // goes.
    if (kq_winbox_editorhasblock(e)) {
        int sx = 0, sy = 0, ex = 0, ey = 0;
        kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
        tline first = editor_read(e, sy);
        if (sy == ey) {
            // The tail is saved before the cut destroys it: for columns 2 to 4 of "abcdef" the
            // tail is "ef", the cut leaves "ab" and the line becomes "abef".
            char tail[KQ_TEXTEDITOR_LINESIZE];
            kq_str_copy(tail, editor_from(first, ex));
            editor_cut(first, sx);
            kq_str_append(first.text, tail);
            editor_write(e, sy, first);
        } else {
            tline last = editor_read(e, ey);
            editor_cut(first, sx);
            editor_write(e, sy, first);
            std::memmove(last.text, editor_from(last, ex), kq_str_getsize(editor_from(last, ex)) + 1);
            editor_write(e, ey, last);
            kq_winbox_texteditordeleteblock(e.doc, sy + 1, ey - sy - 1);
            editor_join(e, sy);
        }
        kq_winbox_editorsetcursor(e, sx, sy);
    }
    editor_dropanchor(e);
}

// Stores the character at the cursor, moving the cursor right.
void editor_type(kq_twbeditor& e, int c)
{
    tline l = editor_read(e, e.cursory);
    const int length = kq_str_getsize(l.text);
    const int x = e.cursorx;
    // At or past the end there is no character to overwrite, so overwrite mode adds one too.
    if (e.insert || x >= length) {
        if (x >= KQ_WINBOX_EDITORLINEMAX) return;
        // A full line loses its last character to make room for the new one.
        editor_cut(l, KQ_WINBOX_EDITORLINEMAX - 1);
        const int kept = kq_str_getsize(l.text);
        const int at = std::min(x, kept);
        // Moves the tail with its terminator: typing at column 1 of "abc" shifts three bytes, "bc"
        // and the zero.
        std::memmove(l.text + at + 1, l.text + at, kept - at + 1);
        l.text[at] = static_cast<char>(c);
    } else {
        l.text[x] = static_cast<char>(c);
    }
    editor_write(e, e.cursory, l);
    kq_winbox_editorsetcursor(e, x + 1, e.cursory);
}

void editor_enter(kq_twbeditor& e)
{
    editor_deleteblock(e);
    // Read after the block is gone, because its removal moves the cursor.
    const int x = e.cursorx, y = e.cursory;
    tline previous = editor_read(e, y);
    kq_winbox_texteditorinsertline(e.doc, "", previous.color, -1, y + 1);
    tline next{};
    int indent = 0;
    // The new line takes over the leading blanks of the old one. At column 0 it does not, as the
    // whole line moves down with the blanks it has.
    if (x != 0)
        while (previous.text[indent] == ' ') ++indent;
    std::memset(next.text, ' ', indent);
    // Splits the line: "  foo bar" at column 5 leaves "  foo" above and gives "  bar" below, the
    // blank at the split being skipped. With the cursor at the end, the upper line stays as it is
    // and the new one holds just the indentation.
    if (x < kq_str_getsize(previous.text)) {
        int from = x;
        if (x != 0)
            while (previous.text[from] == ' ') ++from;
        kq_str_append(next.text, previous.text + from);
        editor_cut(previous, x);
        editor_write(e, y, previous);
    }
    next.color = previous.color;
    // The picture stays with the upper line, while the colour goes to both.
    next.picture = -1;
    editor_write(e, y + 1, next);
    kq_winbox_editorsetcursor(e, indent, y + 1);
    ptr_twinbox.firstcolumn = 0;
}

// With an anchor, the block goes; else the character before the cursor, or the line joins the one
// above at column 0.
void editor_backspace(kq_twbeditor& e)
{
    // The test is for an anchor, not for a block: with the anchor on the cursor, the key drops the
    // anchor and removes no character.
    if (e.anchory >= 0) {
        editor_deleteblock(e);
    } else if (e.cursorx > 0) {
        tline l = editor_read(e, e.cursory);
        const int x = std::min(e.cursorx, kq_str_getsize(l.text));
        std::memmove(l.text + x - 1, l.text + x, kq_str_getsize(l.text) - x + 1);
        editor_write(e, e.cursory, l);
        kq_winbox_editorsetcursor(e, x - 1, e.cursory);
    } else if (e.cursory > 0) {
        // The upper line's length is taken before the join, as that is where the two texts meet:
        // "ab" and "cd" become "abcd" with the cursor at column 2.
        const int end = kq_winbox_editorgetlinesize(e, e.cursory - 1);
        editor_join(e, e.cursory - 1);
        kq_winbox_editorsetcursor(e, end, e.cursory - 1);
    }
}

// With an anchor, the block goes; else the character at the cursor, or the next line joins at the
// line's end.
void editor_delete(kq_twbeditor& e)
{
    tline l = editor_read(e, e.cursory);
    const int length = kq_str_getsize(l.text);
    if (e.anchory >= 0) {
        editor_deleteblock(e);
    } else if (e.cursorx < length) {
        // The count takes in the terminator: at column 1 of "abc" two bytes move, "c" and the
        // zero. The cursor stays where it is.
        std::memmove(l.text + e.cursorx, l.text + e.cursorx + 1, length - e.cursorx);
        editor_write(e, e.cursory, l);
    } else if (e.cursory < kq_winbox_texteditorgetnbline(e.doc) - 1) {
        editor_join(e, e.cursory);
    }
}

// A block is indented (insert mode) or unindented; without one, two blanks are typed in insert mode.
void editor_tab(kq_twbeditor& e)
{
    if (kq_winbox_editorhasblock(e)) {
        // Insert mode picks the direction, so a block is unindented by switching to overwrite mode
        // first.
        kq_winbox_editorcommand(e, e.insert ? KQ_WINBOX_EDITINDENT : KQ_WINBOX_EDITUNINDENT);
    } else if (e.insert) {
        for (int i = 0; i < EDITOR_TABWIDTH; ++i) editor_type(e, ' ');
    }
}

void editor_moveline(kq_twbeditor& e, int delta) { kq_winbox_editorsetcursor(e, e.cursorx, e.cursory + delta); }

void editor_movecolumn(kq_twbeditor& e, int column) { kq_winbox_editorsetcursor(e, column, e.cursory); }

bool editor_printable(int key) { return key >= EDITOR_FIRSTPRINTABLE && key <= EDITOR_LASTPRINTABLE; }

// Has to name each key editor_writingkey has a case for; a key accepted here without a case there
// would be typed as a character.
bool editor_writingcode(int key)
{
    return key == KQ_WINBOX_KEYDELETE || key == KQ_WINBOX_KEYBACKSPACE || key == KQ_WINBOX_KEYTAB ||
           key == KQ_WINBOX_KEYENTER || editor_printable(key);
}

// The keys that change the text.
void editor_writingkey(kq_twbeditor& e, int key)
{
    switch (key) {
    case KQ_WINBOX_KEYDELETE: editor_delete(e); break;
    case KQ_WINBOX_KEYBACKSPACE: editor_backspace(e); break;
    case KQ_WINBOX_KEYTAB: editor_tab(e); break;
    case KQ_WINBOX_KEYENTER: editor_enter(e); break;
    default:
        // Typing replaces the block. The removal comes first, as it sets the cursor to the place
        // where the character goes.
        editor_deleteblock(e);
        editor_type(e, key);
    }
}

const char* editor_clipline(int n) { return static_cast<kq_ttexteditorline*>(ptr_twinbox.clipboard)[n].text; }

// The block's text into the clipboard, one line per block line.
void editor_copyblock(const kq_twbeditor& e)
{
    int sx = 0, sy = 0, ex = 0, ey = 0;
    kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
    for (int y = sy; y <= ey; ++y) {
        tline l = editor_read(e, y);
        // The end is cut before the start is skipped, so both work within one line: columns 2 to 4
        // of "abcdef" give "abcd", then "cd". A block ending at column 0 adds an empty last line,
        // which pastes as a line break.
        if (y == ey) editor_cut(l, ex);
        kq_winbox_editorclip(editor_from(l, y == sy ? sx : 0));
    }
}

} // namespace

void kq_winbox_editorclearclipboard()
{
    kq_array_freedebug(&ptr_twinbox.nbclipboard, &ptr_twinbox.clipboard, __FILE__, __LINE__);
}

// Appends a line behind the ones already there, so a caller that wants a new content clears the
// clipboard first. Pointers to older lines must not be kept across this call.
void kq_winbox_editorclip(const char* text)
{
    auto* line = static_cast<kq_ttexteditorline*>(kq_array_insertcelldebug(
        &ptr_twinbox.nbclipboard, &ptr_twinbox.clipboard, sizeof(kq_ttexteditorline), ptr_twinbox.nbclipboard,
        __FILE__, __LINE__));
    kq_str_copy(line->text, text);
}

// True for a block with at least some extent; an anchor on the cursor itself does not count,
// unlike in the plain tests of anchory.
bool kq_winbox_editorhasblock(const kq_twbeditor& e)
{
    return e.anchory >= 0 && (e.anchorx != e.cursorx || e.anchory != e.cursory);
}

// Orders anchor and cursor by line, then by column: anchor column 7 and cursor column 2 of the
// same line give 2 to 7. The end column is not part of the block. An anchor must be set, otherwise
// its -1 values come out as the start.
void kq_winbox_editorgetblock(const kq_twbeditor& e, int* startx, int* starty, int* endx, int* endy)
{
    const bool anchorfirst = e.anchory < e.cursory || (e.anchory == e.cursory && e.anchorx < e.cursorx);
    *startx = anchorfirst ? e.anchorx : e.cursorx;
    *starty = anchorfirst ? e.anchory : e.cursory;
    *endx = anchorfirst ? e.cursorx : e.anchorx;
    *endy = anchorfirst ? e.cursory : e.anchory;
}

// Queued codes come before the keyboard, which is asked only once the queue is empty. This lets a
// command such as find_next play keys that then take the same way as typed ones.
int kq_winbox_editortakekey(kq_twbeditor& e)
{
    int key = 0;
    for (;;) {
        if (e.nbqueue == 0) {
            key = kq_keyboard_inkey();
            break;
        }
        const int32_t code = *static_cast<int32_t*>(e.queue);
        kq_array_deletecelldebug(&e.nbqueue, &e.queue, sizeof(int32_t), 0, __FILE__, __LINE__);
        if (code != KQ_WINBOX_EDITORCURSORMARK) {
            key = code;
            break;
        }
        // A mark is followed by a column and a line; the three are used up here, and the loop goes
        // on to the next code, so the caller does not see them. If the queue ends early, the
        // missing values are 0.
        int32_t place[2] = {};
        for (int32_t& value : place) {
            if (e.nbqueue == 0) break;
            value = *static_cast<int32_t*>(e.queue);
            kq_array_deletecelldebug(&e.nbqueue, &e.queue, sizeof(int32_t), 0, __FILE__, __LINE__);
        }
        kq_winbox_editorsetcursor(e, place[0], place[1]);
    }
    // Queued and typed keys alike restart the blinking, so the cursor is visible after each.
    if (key != 0) e.blink = 0;
    return key;
}

bool kq_winbox_editorkey(kq_twbeditor& e, int key)
{
    if (editor_writingcode(key)) {
        // A read-only editor still answers true: the key counts as handled, though the text does
        // not change.
        if (editor_writable(e)) editor_writingkey(e, key);
        return true;
    }
    switch (key) {
    case KQ_WINBOX_KEYINSERT: e.insert = !e.insert; return true;
    case KQ_WINBOX_KEYHOME: editor_movecolumn(e, 0); return true;
    case KQ_WINBOX_KEYEND: editor_movecolumn(e, kq_winbox_editorgetlinesize(e, e.cursory)); return true;
    case KQ_WINBOX_KEYUP: editor_moveline(e, -1); return true;
    case KQ_WINBOX_KEYDOWN: editor_moveline(e, 1); return true;
    case KQ_WINBOX_KEYLEFT:
        // Left stops at column 0 and Right at the line's end; neither goes on to another line.
        if (e.cursorx > 0) editor_movecolumn(e, e.cursorx - 1);
        return true;
    case KQ_WINBOX_KEYRIGHT:
        if (e.cursorx < kq_winbox_editorgetlinesize(e, e.cursory)) editor_movecolumn(e, e.cursorx + 1);
        return true;
    case KQ_WINBOX_KEYPAGEUP: editor_moveline(e, -EDITOR_PAGE); return true;
    case KQ_WINBOX_KEYPAGEDOWN: editor_moveline(e, EDITOR_PAGE); return true;
    case KQ_WINBOX_KEYESCAPE: editor_dropanchor(e); return true;
    // False tells the caller that the key is not an editing key and is free for other use.
    default: return false;
    }
}

void kq_winbox_editorblock(kq_twbeditor& e)
{
    if (e.anchory >= 0) {
        editor_dropanchor(e);
    } else {
        e.anchorx = e.cursorx;
        e.anchory = e.cursory;
    }
}

void kq_winbox_editorcut(kq_twbeditor& e, bool remove)
{
    if (e.anchory >= 0) {
        kq_winbox_editorclearclipboard();
        // Setting an anchor without moving and then copying empties the clipboard, as there is no
        // text to put in. Without an anchor the former content stays.
        if (kq_winbox_editorhasblock(e)) {
            // The copy comes before the removal, which takes the text and the anchor.
            editor_copyblock(e);
            if (remove) editor_deleteblock(e);
        }
    }
    // A single empty line counts as nothing, so that a later paste stops at its line count.
    if (ptr_twinbox.nbclipboard == 1 && editor_clipline(0)[0] == 0) kq_winbox_editorclearclipboard();
    editor_dropanchor(e);
}

void kq_winbox_editorpaste(kq_twbeditor& e)
{
    // The block goes even when the clipboard turns out to be empty.
    editor_deleteblock(e);
    const int n = ptr_twinbox.nbclipboard;
    if (n < 1) return;
    const int y = e.cursory;
    tline l = editor_read(e, y);
    // The text after the cursor waits on a line of its own while the clipboard goes in before it.
    // Pasting "X" and "Y" at column 2 of "abcd" gives "abX", "Y" and "cd", and the join makes the
    // last two "Ycd".
    kq_winbox_texteditorinsertline(e.doc, editor_from(l, e.cursorx), -1, -1, y + 1);
    editor_cut(l, e.cursorx);
    kq_str_append(l.text, editor_clipline(0));
    editor_write(e, y, l);
    for (int i = 1; i < n; ++i) kq_winbox_texteditorinsertline(e.doc, editor_clipline(i), -1, -1, y + i);
    const int last = y + n - 1;
    // Set before the join, while the line's length is still the end of the pasted text; afterwards
    // it would include the old tail.
    kq_winbox_editorsetcursor(e, kq_winbox_editorgetlinesize(e, last), last);
    editor_join(e, last);
}

void kq_winbox_editordeleteline(kq_twbeditor& e)
{
    // The document keeps at least one line: the last one is emptied instead of deleted, and its
    // colour and picture stay.
    if (kq_winbox_texteditorgetnbline(e.doc) == 1) {
        tline l = editor_read(e, 0);
        l.text[0] = 0;
        editor_write(e, 0, l);
    } else {
        kq_winbox_texteditordeleteline(e.doc, e.cursory);
    }
    editor_dropanchor(e);
}

void kq_winbox_editorselectall(kq_twbeditor& e)
{
    const int last = kq_winbox_texteditorgetnbline(e.doc) - 1;
    kq_winbox_editorsetcursor(e, 0, 0);
    // The order makes the selection: F1 begins it at the start of the text, then the mark and its
    // two values carry the cursor to the end of the last line. Nothing is selected until these
    // codes are taken from the queue.
    kq_winbox_editorpushkey(e, KQ_WINBOX_KEYF1);
    kq_winbox_editorpushkey(e, KQ_WINBOX_EDITORCURSORMARK);
    kq_winbox_editorpushkey(e, kq_winbox_editorgetlinesize(e, last));
    kq_winbox_editorpushkey(e, last);
}
