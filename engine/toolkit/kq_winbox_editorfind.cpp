// The text editor's Find menu: find and replace with their dialogs, and the Gotos.
#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"

namespace {

constexpr int FIND_INPUTLENGTH = 64;

// A zero byte is no word character, so the start and the end of a text count as word limits.
bool find_wordchar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The first occurrence in text, -1 for none; with word only, an occurrence touching a word
// character ends the search of that text.
int find_inline(const kq_twbeditor& e, const char* text)
{
    // The result counts from the pointer passed in; find_next passes the cursor line from the
    // cursor on and adds that offset back.
    const int at = e.matchcase ? kq_str_find(text, e.find) : kq_str_findcase(text, e.find);
    if (at < 0 || !e.wordonly) return at;
    const char before = at > 0 ? text[at - 1] : 0;
    const char after = text[at + kq_str_getsize(e.find)];
    return find_wordchar(before) || find_wordchar(after) ? -1 : at;
}

// From the cursor to the end, no wrap. A match is queued as a selection with the cursor after it.
bool find_next(kq_twbeditor& e)
{
    const int count = kq_winbox_texteditorgetnbline(e.doc);
    for (int line = e.cursory; line < count; ++line) {
        const char* text = kq_winbox_editorgetline(e, line);
        // The cursor column is limited to the line's length, so text + from stays inside the
        // string; later lines are searched from column 0.
        const int from = line == e.cursory ? std::min(e.cursorx, kq_str_getsize(text)) : 0;
        const int at = find_inline(e, text + from);
        if (at < 0) continue;
        // An old block has to go first, so that the queued keys can begin a new one at the match.
        e.anchorx = e.anchory = -1;
        kq_winbox_editorsetcursor(e, from + at, line);
        kq_winbox_editorpushkey(e, KQ_WINBOX_EDITORCURSORMARK);
        kq_winbox_editorpushkey(e, from + at);
        kq_winbox_editorpushkey(e, line);
        kq_winbox_editorpushkey(e, KQ_WINBOX_KEYF1);
        for (int i = kq_str_getsize(e.find); i > 0; --i) kq_winbox_editorpushkey(e, KQ_WINBOX_KEYRIGHT);
        return true;
    }
    return false;
}

// The selection of the next occurrence, then the replace text typed over it, in insert mode.
void find_replacenext(kq_twbeditor& e)
{
    // The queued characters are typed after this function has returned, so insert mode must still
    // be on then. A mode that was off is restored by an Insert key queued behind them, which also
    // happens when nothing was found.
    const int mode = e.insert;
    e.insert = 1;
    // The first character typed removes the selected match, and the rest follow it. An empty
    // replace text queues nothing, so the match just stays selected.
    if (find_next(e))
        for (const char* c = e.replace; *c; ++c) kq_winbox_editorpushkey(e, static_cast<unsigned char>(*c));
    if (mode == 0) kq_winbox_editorpushkey(e, KQ_WINBOX_KEYINSERT);
}

// The name serves as label and as key: find_dialog looks up its action button by the dialog's
// title.
void find_button(kq_twbwindow* w, const char* name, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(w, name, name, nullptr, x, y, 0, 0, 0);
}

// The Find or Replace dialog: true when its action button was pressed.
bool find_dialog(kq_twbeditor& e, bool replace)
{
    const char* title = replace ? "Replace" : "Find";
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, 264, replace ? 71 : 53, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
    if (!w) return false;
    const int bottom = replace ? 59 : 41;
    if (replace) {
        // The inputs and checkboxes are given the editor's own buffers and flags, the same ones
        // find_inline and find_replacenext read, so Find next and Replace next can work without
        // the dialog.
        kq_winbox_windowcreatecharinputressource(w, "Findtext", "", 2, 8, FIND_INPUTLENGTH, e.find, 0);
        find_button(w, "Replace", 2, bottom);
        find_button(w, "Cancel", 234, bottom);
        kq_winbox_windowcreatecheckboxressource(w, "Word only", "Word only", 2, 39, 1, 0, &e.wordonly, 0);
        kq_winbox_windowcreatecharinputressource(w, "Replacestring", "", 2, 27, FIND_INPUTLENGTH, e.replace, 0);
        kq_winbox_windowcreatetextressource(w, "Replace by", "Replace by", 2, 20, 0);
        kq_winbox_windowcreatetextressource(w, "Find by", "Find", 2, 2, 0);
        kq_winbox_windowcreatecheckboxressource(w, "Match case", "Match case", 2, 49, 1, 0, &e.matchcase, 0);
    } else {
        kq_winbox_windowcreatecharinputressource(w, "Findstring", "", 2, 9, FIND_INPUTLENGTH, e.find, 0);
        find_button(w, "Find", 2, bottom);
        find_button(w, "Cancel", 234, bottom);
        kq_winbox_windowcreatecheckboxressource(w, "Word only", "Word only", 2, 21, 1, 0, &e.wordonly, 0);
        kq_winbox_windowcreatetextressource(w, "Find by", "Find", 2, 2, 0);
        kq_winbox_windowcreatecheckboxressource(w, "Match case", "Match case", 2, 31, 1, 0, &e.matchcase, 0);
    }
    bool chosen = false;
    // Returning true ends the dialog. Cancel does so with chosen still false, so the caller does
    // not search.
    kq_winbox_dialogrun(w, replace ? "Findtext" : "Findstring", [&](kq_twbwindow* window) {
        if (kq_winbox_windowtestressource(window, "Cancel")) return true;
        chosen = kq_winbox_windowtestressource(window, title) != 0;
        return chosen;
    });
    kq_winbox_windowkill(w);
    return chosen;
}

void find_gotoline(kq_twbeditor& e)
{
    int32_t value = e.cursory + 1;
    kq_winbox_modify("Goto line", &value, 1, kq_winbox_texteditorgetnbline(e.doc) + 1, -1, -1);
    if (value - 1 != e.cursory) kq_winbox_editorsetcursor(e, 0, value - 1);
}

} // namespace

void kq_winbox_editorfind(kq_twbeditor& e, int command)
{
    switch (command) {
    case KQ_WINBOX_EDITFIND:
        if (find_dialog(e, false)) find_next(e);
        break;
    case KQ_WINBOX_EDITFINDNEXT:
        // The dialog opens just when there is no text to look for yet; cancelling it skips the
        // search.
        if (e.find[0] == 0 ? find_dialog(e, false) : true) find_next(e);
        break;
    case KQ_WINBOX_EDITREPLACE:
        if (find_dialog(e, true)) find_replacenext(e);
        break;
    case KQ_WINBOX_EDITREPLACENEXT: find_replacenext(e); break;
    case KQ_WINBOX_EDITGOTOBEGIN: kq_winbox_editorsetcursor(e, 0, 0); break;
    case KQ_WINBOX_EDITGOTOEND: kq_winbox_editorsetcursor(e, 0, kq_winbox_texteditorgetnbline(e.doc) - 1); break;
    case KQ_WINBOX_EDITGOTOLINE: find_gotoline(e); break;
    // An unknown command returns here, before the flag below is set.
    default: return;
    }
    // The cursor stays where these commands put it, even in pick mode.
    if (command != KQ_WINBOX_EDITREPLACE && command != KQ_WINBOX_EDITREPLACENEXT) e.placed = true;
}
