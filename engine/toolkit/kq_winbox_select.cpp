// The toolkit's selection list and its two dialogs, the "Selector" and the "List selector".
#include "engine/toolkit/kq_winbox_select.h"

#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_drawmode.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Keeps one global list that callers fill entry by entry, then shows it in a window until a row is
// clicked, the input line is confirmed or the window closes. Both dialogs run through select_run;
// a tselectlayout gives their sizes and says whether there is an input line. A turn of its loop
// draws the window, prints the rows and reads clicks in select_rows, then lets the window handle
// its controls. Text and id are copied out before select_end kills the window and empties the
// list, so the next dialog needs a newly filled one.
kq_txarray* select_list; // null while empty
// The first row each dialog showed last.
int32_t select_firstrow, listselect_firstrow;

constexpr int SELECT_FONT = 1;
constexpr int SELECT_ROWHEIGHT = 12;
constexpr int SELECT_INSET = 3;
constexpr int SELECT_SCROLLSTEP = 8;
constexpr int SELECT_WHEELROWS = 4;
constexpr int SELECT_ENTER = 13; // the key that ends the input line and then confirms it as "Select" does

// What tells the two dialogs apart.
struct tselectlayout {
    const char* title;
    int sizex, sizey;             // units
    int boxx, boxy, boxw, boxh;   // units
    int vscrollx, vscrolly, hscrollx, hscrolly;
    // columns must stay below KQ_WINBOX_SELECTTEXTSIZE, because select_rows writes the terminator
    // at shown[columns].
    int rows, columns, rowwidth;  // rows shown, characters per row, highlight and hit width in pixels
    bool input;                   // the input line, the "Select" button, the title and the middle click
    // Points at a variable that outlives the dialog, so the next call starts from the same row.
    int32_t* firstrow;
};

constexpr tselectlayout selector_layout{"Selector", 319, 205, 2, 8, 280, 168, 287, 8, 2, 181, 28, 70, 558, true,
                                        &select_firstrow};
constexpr tselectlayout listselector_layout{
    "List selector", 177, 96, 2, 2, 160, 78, 166, 2, 2, 85, 13, 40, 318, false, &listselect_firstrow};

// A dialog and the variables its controls are bound to: they must live as long as the window.
struct tselector {
    const tselectlayout* layout;
    kq_twbwindow* window;
    int32_t minimum, count, target;
    int32_t hminimum, hmaximum, offset, htarget;
    char input[KQ_WINBOX_SELECTTEXTSIZE];
};

// The dialog hooks take the text buffer, x, y and the flags in consecutive cells from textcell, and
// give the chosen id back in idcell.
int select_runhook(kq_tplugincallback* hook, unsigned textcell, char* text, int x, int y, int flags, int32_t* id,
                   unsigned idcell)
{
    // The selector passes textcell 2 and idcell 1, so its arguments fill cells 2 to 5; the list
    // selector passes 1 and 0 and fills cells 1 to 4.
    kq_plugin_callbacksetvoidparameter(textcell, text);
    kq_plugin_callbacksetintparameter(textcell + 1, x);
    kq_plugin_callbacksetintparameter(textcell + 2, y);
    kq_plugin_callbacksetintparameter(textcell + 3, flags);
    int result = kq_plugin_callbackrunintfunction(hook);
    if (id) *id = kq_plugin_callbackgetintparameter(idcell);
    return result;
}

kq_twinboxselect* select_entry(int index)
{
    // There is no range check here: callers keep index between 0 and the count less one.
    return static_cast<kq_twinboxselect*>(kq_xarray_getcell(select_list, index, 0));
}

bool select_open(tselector& s, int x, int y, const char* title)
{
    const tselectlayout& l = *s.layout;
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(l.title, l.sizex, l.sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    s.window = kq_winbox_windowcreate(l.title, picture, nullptr, 0, x, y);
    if (!s.window) return false;
    kq_twbwindow* w = s.window;
    // The box is named "Selector" in both dialogs, whatever their title, because select_rows looks
    // up the row origin by that name.
    kq_winbox_windowcreatewhiteboxressource(w, "Selector", "", l.boxx, l.boxy, l.boxw, l.boxh, 0);
    if (l.input) kq_winbox_windowcreatebuttonressource(w, "Select", "Select", nullptr, 289, 193, 0, 0, 0);
    // The scrollers receive addresses of members of s, so s must not move before the window is
    // killed. s.count is also the row limit in select_rows.
    kq_winbox_windowcreatevscrollerressource(w, "Vscroller", "", l.vscrollx, l.vscrolly, &s.minimum, &s.count,
                                             SELECT_SCROLLSTEP, l.firstrow, &s.target, 0);
    if (l.input) kq_winbox_windowcreatecharinputressource(w, "Input", "", 2, 193, 70, s.input, 0);
    kq_winbox_windowcreatehscrollerressource(w, "Hscroller", "", l.hscrollx, l.hscrolly, &s.hminimum, &s.hmaximum,
                                             SELECT_SCROLLSTEP, &s.offset, &s.htarget, 0);
    if (l.input) kq_winbox_windowcreatetextressource(w, "Text", title ? title : "", 4, 2, 0);
    return true;
}

// The highlight behind a row: the skin's menu-selection picture, one column at a time.
void select_highlight(kq_twbwindow* w, int x, int y, int width)
{
    kq_tbitmap* band = ptr_twinbox.skin[KQ_WINBOX_SUBMENUSELECT];
    for (int column = 0; column < width; ++column)
        kq_winbox_windowdrawbitmapblock(w, x + column, y, 0, 0, 1, kq_bitmap_getsizey(band), band, KQ_DRAW_FLATALPHA);
}

// Prints the visible rows; answers the entry a left click chose, or -1. A middle click copies the
// row's text into the input line.
int select_rows(tselector& s)
{
    const tselectlayout& l = *s.layout;
    kq_twbwindow* w = s.window;
    const int x = kq_winbox_windowgetposxressource(w, "Selector") + SELECT_INSET;
    const int y = kq_winbox_windowgetposyressource(w, "Selector") + SELECT_INSET;
    // Rows are drawn at x and y, but the mouse is compared with realx and realy. Both pairs need
    // the same inset, or the highlight and the hit area drift apart.
    const int realx = kq_winbox_windowgetrealposxressource(w, "Selector") + SELECT_INSET;
    const int realy = kq_winbox_windowgetrealposyressource(w, "Selector") + SELECT_INSET;
    const int mx = kq_mouse_getposx(), my = kq_mouse_getposy();
    int chosen = -1;
    // Stops at the box's height or the list's end, whichever comes first: with 30 entries and
    // first row 25, the selector prints only entries 25 to 29.
    for (int r = 0; r < l.rows && *l.firstrow + r < s.count; ++r) {
        const kq_twinboxselect& entry = *select_entry(*l.firstrow + r);
        char shown[KQ_WINBOX_SELECTTEXTSIZE] = {};
        const int length = kq_str_getsize(entry.text);
        // A row scrolled past its own end stays blank: at offset 10 a text of 4 characters leaves
        // shown empty.
        if (s.offset < length) kq_str_copy(shown, entry.text + std::max(s.offset, 0));
        shown[l.columns] = 0;
        const int rowy = y + SELECT_ROWHEIGHT * r;
        // The lower bound counts and the upper does not, so neighbouring rows never both match:
        // row 2 covers realy + 24 to realy + 35.
        const bool hovered = mx >= realx && mx < realx + l.rowwidth && my >= realy + SELECT_ROWHEIGHT * r &&
                             my < realy + SELECT_ROWHEIGHT * (r + 1);
        if (hovered) {
            // Drawn before the print below, so that the text lies over the highlight.
            select_highlight(w, x, rowy, l.rowwidth);
            // Takes the whole text, not the part cut by the horizontal offset and the columns.
            if (l.input && kq_mouse_getmiddlebutton() == 1) kq_str_copy(s.input, entry.text);
            // This is a position in the list as it now stands; after sorting it can differ from
            // the entry's index field.
            if (kq_mouse_getleftbutton() == 1) chosen = *l.firstrow + r;
        }
        kq_winbox_windowprint(w, shown, x, rowy, SELECT_FONT, static_cast<int>(entry.color));
    }
    return chosen;
}

// Enter ended the typing in the input line: the line is taken as "Select" takes it.
bool select_entered(tselector& s)
{
    return s.layout->input && kq_winbox_windowtestressource(s.window, "Input") &&
           kq_keyboard_getlastkey() == SELECT_ENTER;
}

// The common way out once a window was asked for. It frees the entries, so callers must have
// copied what they need; result is passed by value and survives.
int select_end(tselector& s, int result)
{
    kq_winbox_windowkill(s.window);
    kq_winbox_freeselect();
    return result;
}

int select_run(const tselectlayout& layout, const char* title, int32_t* id, char* text, int x, int y, int flags)
{
    // The list is emptied here too, so entries added while the toolkit is off do not turn up in a
    // later dialog. id and text are left untouched.
    if (!kq_winbox_ison() || kq_winbox_getnbselect() == 0) {
        kq_winbox_freeselect();
        return -1;
    }
    // Sorting moves whole entries, index field included, so the answer is still the insertion
    // position.
    if (flags & 1) {
        kq_twinboxselect temp;
        kq_array_sort(kq_winbox_getnbselect(), kq_xarray_getptrcell(select_list), sizeof(kq_twinboxselect),
                      kq_winbox_sortselect, &temp, nullptr);
    }
    tselector s{};
    s.layout = &layout;
    // At least 1 after the check above, which the clamp needs for a valid range. If row 60 is
    // remembered and the list now has 20 entries, the dialog starts at row 19.
    s.count = kq_winbox_getnbselect();
    s.hmaximum = KQ_WINBOX_SELECTTEXTSIZE;
    *layout.firstrow = std::clamp(*layout.firstrow, 0, s.count - 1);
    s.target = *layout.firstrow;
    if (!select_open(s, x, y, title)) return select_end(s, -1);
    // text carries the initial input in and the answer out. Clearing it now means that a later
    // close hands back an empty string.
    if (text) {
        kq_str_copy(s.input, text);
        text[0] = 0;
    }
    // Marks the button as held: rows react only to the value 1, so the click that led here does
    // not choose an entry.
    kq_mouse_setleftbutton(2);
    bool entered = false;
    for (;;) {
        kq_winbox_windowdisplay(s.window);
        // What is typed while the list waits lands in the input line, from the selector's opening.
        if (layout.input && kq_winbox_windowtyperessource(s.window, "Input")) entered = true;
        // Comes after the window's display, so the rows are printed over the freshly drawn box.
        const int chosen = select_rows(s);
        if (chosen >= 0) {
            const kq_twinboxselect& entry = *select_entry(chosen);
            kq_str_copy(s.input, entry.text);
            if (text) kq_str_copy(text, entry.text);
            if (id) *id = entry.id;
            // entry points into the list, so its index is read as an argument, before select_end
            // frees it.
            return select_end(s, entry.index);
        }
        // Tested after the rows, so a row clicked in the same turn wins over "Select" and Enter.
        if (layout.input && (kq_winbox_windowtestressource(s.window, "Select") || entered)) {
            if (id) *id = 0;
            if (text) kq_str_copy(text, s.input);
            return select_end(s, -1);
        }
        const int wheel = kq_mouse_getdeltaz();
        // The wheel moves the target, not the first row itself. One step up from 10 gives 6, and
        // from 2 gives 0, since the clamp stops it at the ends.
        s.target = std::clamp(s.target - SELECT_WHEELROWS * wheel, 0, s.count - 1);
        const bool active = kq_winbox_pointerframe() || wheel != 0;
        int32_t px = 0, py = 0;
        // Passes a press on to the window's controls; -1 covers the close button and "Close" in
        // the system menu. The coordinates are not used.
        if (kq_winbox_windowtestdynamic(s.window, &px, &py) == -1) return select_end(s, -1);
        // Checked once the window has handled its press, and acted on in the next turn. No earlier
        // true is lost, as that would already have returned above.
        entered = select_entered(s);
        if (!kq_winbox_waitframe(layout.title, active)) return select_end(s, -1);
    }
}

} // namespace

void kq_winbox_addselect(int id, const char* text, int color)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_addselectcb)) {
        kq_plugin_callbacksetintparameter(0, id);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(text));
        kq_plugin_callbackrunintfunction(hook);
        return;
    }
    if (!select_list) select_list = kq_xarray_newarraydebug(sizeof(kq_twinboxselect), __FILE__, __LINE__);
    // The count already includes the new cell, so the index stored below is the count less one:
    // the third entry gets 2.
    auto* entry = static_cast<kq_twinboxselect*>(kq_xarray_insertcellenddebug(select_list, __FILE__, __LINE__));
    *entry = kq_twinboxselect{kq_winbox_getnbselect() - 1, id, 0, 0, static_cast<uint32_t>(color), {}};
    kq_str_copy(entry->text, text ? text : "");
}

int kq_winbox_select(const char* title, int32_t* id, char* text, int x, int y, int flags)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_selectcb)) {
        kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
        return select_runhook(hook, 2, text, x, y, flags, id, 1);
    }
    return select_run(selector_layout, title, id, text, x, y, flags);
}

int kq_winbox_listselect(int32_t* id, char* text, int x, int y, int flags)
{
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_listselectcb))
        return select_runhook(hook, 1, text, x, y, flags, id, 0);
    // No title is passed, as this layout has no text control to show it.
    return select_run(listselector_layout, nullptr, id, text, x, y, flags);
}

int kq_winbox_sortselect(void* a, void* b, void*)
{
    return kq_str_cmpcase(static_cast<kq_twinboxselect*>(a)->text, static_cast<kq_twinboxselect*>(b)->text) >= 0;
}

// select_run also calls this while select_list is null and relies on 0 then.
int kq_winbox_getnbselect() { return kq_xarray_getnbcell(select_list); }

const kq_twinboxselect* kq_winbox_getselectentry(int index)
{
    // The pointer leads into the list itself, so it must not be kept past kq_winbox_freeselect.
    return index >= 0 && index < kq_winbox_getnbselect() ? select_entry(index) : nullptr;
}

void kq_winbox_freeselect()
{
    if (select_list) kq_xarray_freedebug(select_list, __FILE__, __LINE__);
    // Makes a second call harmless and lets the next kq_winbox_addselect start a new list.
    select_list = nullptr;
}

void kq_winbox_uninstallselect()
{
    kq_winbox_freeselect();
    select_firstrow = 0;
    listselect_firstrow = 0;
}

int kq_winbox_getselectfirstrow() { return select_firstrow; }
int kq_winbox_getlistselectfirstrow() { return listselect_firstrow; }
