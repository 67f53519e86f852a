// The text editor's Format menu (indentation, case, line colours and pictures, scrambling) and its
// Bitmap menu (the document's embedded pictures).
#include <algorithm>
#include <cstring>

#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

// As wide as the most format_unindent takes away, so one undoes the other.
constexpr char FORMAT_INDENT[] = "  ";

// Both ends belong to the range; format_lines does nothing when first is greater than last.
struct tlinerange {
    int first, last;
};

// The block's lines, leaving out a last line the block ends at column 0 of; the cursor line
// without a block.
tlinerange format_range(const kq_twbeditor& e)
{
    if (e.anchory < 0) return {e.cursory, e.cursory};
    int sx = 0, sy = 0, ex = 0, ey = 0;
    kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
    return {sy, ey != sy && ex == 0 ? ey - 1 : ey};
}

// Rewrites each line of the range through edit(text, line, colour, picture).
template <typename Edit>
void format_lines(kq_twbeditor& e, tlinerange range, Edit edit)
{
    for (int line = range.first; line <= range.last; ++line) {
        char* stored = nullptr;
        int32_t color = -1, picture = -1;
        kq_winbox_texteditorgetline(e.doc, &stored, &color, &picture, line);
        // The edit works on a copy of the text, not on the document's own string. Colour and
        // picture are passed by reference, and all three are written back, so what an edit leaves
        // alone keeps its value.
        char text[KQ_WINBOX_TEXTSIZE];
        kq_str_copy(text, stored ? stored : "");
        edit(text, line, color, picture);
        kq_winbox_texteditorsetline(e.doc, text, color, picture, line);
    }
}

void format_setcolor(kq_twbeditor& e, int32_t value)
{
    format_lines(e, format_range(e), [value](char*, int, int32_t& color, int32_t&) { color = value; });
}

void format_setpicture(kq_twbeditor& e, int32_t value)
{
    format_lines(e, format_range(e), [value](char*, int, int32_t&, int32_t& picture) { picture = value; });
}

void format_indent(char* text, int, int32_t&, int32_t&)
{
    // The result is built in a second buffer, as the blanks have to come before text that already
    // starts at column 0.
    char indented[KQ_WINBOX_TEXTSIZE];
    kq_str_copy(indented, FORMAT_INDENT);
    kq_str_append(indented, text);
    kq_str_copy(text, indented);
}

void format_unindent(char* text, int, int32_t&, int32_t&)
{
    if (text[0] != ' ') return;
    // Takes up to two blanks: three leave one, and a single one goes. The move includes the
    // terminator, and memmove allows the overlap.
    const int cut = text[1] == ' ' ? 2 : 1;
    std::memmove(text, text + cut, std::strlen(text + cut) + 1);
}

// The block's characters in upper or lower case.
void format_case(kq_twbeditor& e, bool upper)
{
    if (!kq_winbox_editorhasblock(e)) return;
    int sx = 0, sy = 0, ex = 0, ey = 0;
    kq_winbox_editorgetblock(e, &sx, &sy, &ex, &ey);
    // The full range of lines is used here, since the columns limit the change: a last line the
    // block ends at column 0 of has nothing to convert.
    format_lines(e, {sy, ey}, [&](char* text, int line, int32_t&, int32_t&) {
        const int length = kq_str_getsize(text);
        // Both columns are limited to the line's length, as a block's end may lie beyond the text.
        const int from = std::min(line == sy ? sx : 0, length), to = std::min(line == ey ? ex : length, length);
        if (to <= from) return;
        // Filled with zeros so that the copied characters form a terminated string. For columns 6
        // to 11 of "hello world", "world" is converted and its five characters are put back in
        // place.
        char part[KQ_WINBOX_TEXTSIZE] = {};
        std::memcpy(part, text + from, static_cast<size_t>(to - from));
        upper ? kq_str_ucase(part) : kq_str_lcase(part);
        std::memcpy(text + from, part, static_cast<size_t>(to - from));
    });
}

void format_color(kq_twbeditor& e)
{
    kq_winbox_selectcolor(&e.alpha, &e.red, &e.green, &e.blue);
    // Packs the colour into 16 bits, five for red, six for green and five for blue: 255, 128, 0
    // becomes 0xF800 | 0x0400 = 0xFC00. Alpha takes no part.
    const int32_t packed = ((e.red & 0xF8) << 8) | ((e.green & 0xFC) << 3) | ((e.blue & 0xFF) >> 3);
    format_setcolor(e, packed);
}

// The index of the picture the user chose from the document's, -1 for none.
int format_choosebitmap(kq_twbeditor& e)
{
    // The names are added in the order of the pictures, so that the chosen entry can serve as the
    // picture's index.
    for (int i = 0; i < kq_winbox_texteditorgetnbbitmap(e.doc); ++i)
        kq_winbox_addselect(0, kq_bitmap_getname(kq_winbox_texteditorgetptrbitmap(e.doc, i)), 0);
    return kq_winbox_select("Select bitmap", nullptr, nullptr, -1, -1, 1);
}

// The password, edited in a copy, scrambles or unscrambles the text in memory.
void format_scramble(kq_twbeditor& e, bool encrypt)
{
    char password[KQ_WINBOX_TEXTSIZE];
    // The editor's password, which loading and saving use, is not touched by what is typed here.
    kq_str_copy(password, e.password);
    kq_winbox_stringmodify("Password", password, -1, -1);
    encrypt ? kq_winbox_texteditorencrypt(e.doc, password) : kq_winbox_texteditordecrypt(e.doc, password);
}

void format_editbitmap(kq_twbeditor& e)
{
    const int index = format_choosebitmap(e);
    if (index < 0) return;
    // The painter gets a copy, and its result is inserted as a picture of its own; the chosen one
    // stays in the document.
    kq_tbitmap* painted = kq_toolshooks.bitmap_paint(kq_bitmap_copy(kq_winbox_texteditorgetptrbitmap(e.doc, index)));
    kq_winbox_texteditorinsertbitmap(e.doc, painted);
}

} // namespace

void kq_winbox_editorformat(kq_twbeditor& e, int command)
{
    switch (command) {
    case KQ_WINBOX_EDITINDENT:
        // format_range would give the cursor line without an anchor, so this test is what limits
        // indenting to a block. Colours and pictures have no such test and do apply to the cursor
        // line.
        if (e.anchory >= 0) format_lines(e, format_range(e), format_indent);
        break;
    case KQ_WINBOX_EDITUNINDENT:
        if (e.anchory >= 0) format_lines(e, format_range(e), format_unindent);
        break;
    case KQ_WINBOX_EDITUPPERCASE: format_case(e, true); break;
    case KQ_WINBOX_EDITLOWERCASE: format_case(e, false); break;
    case KQ_WINBOX_EDITCOLOR: format_color(e); break;
    case KQ_WINBOX_EDITRESETCOLOR: format_setcolor(e, -1); break;
    case KQ_WINBOX_EDITSETBITMAP: {
        const int index = format_choosebitmap(e);
        if (index >= 0) format_setpicture(e, index);
        break;
    }
    case KQ_WINBOX_EDITRESETBITMAP: format_setpicture(e, -1); break;
    // Changes the editor's own password, which the next load or save uses; the text in memory is
    // not scrambled by this.
    case KQ_WINBOX_EDITSETPASSWORD: kq_winbox_stringmodify("Password", e.password, -1, -1); break;
    case KQ_WINBOX_EDITENCRYPT: format_scramble(e, true); break;
    case KQ_WINBOX_EDITDECRYPT: format_scramble(e, false); break;
    case KQ_WINBOX_EDITBITMAPINSERT:
        // A null picture means there is nothing to insert.
        if (kq_tbitmap* picture = kq_toolshooks.bitmap_paintload()) kq_winbox_texteditorinsertbitmap(e.doc, picture);
        break;
    case KQ_WINBOX_EDITBITMAPDELETE: {
        const int index = format_choosebitmap(e);
        if (index >= 0) kq_winbox_texteditordeletebitmap(e.doc, index);
        break;
    }
    case KQ_WINBOX_EDITBITMAPEDIT: format_editbitmap(e); break;
    default: break;
    }
}
