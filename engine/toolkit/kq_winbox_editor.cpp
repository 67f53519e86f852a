// The text and script editor's call: opening, the frame loop, the menu and closing.
#include <algorithm>
#include <optional>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"

namespace {

constexpr char EDITOR_QUESTION[] = "Do you want to quit Basic editor?";
constexpr int EDITOR_MINCOLUMNS = 48, EDITOR_MAXCOLUMNS = 510;
constexpr int EDITOR_MINROWS = 12, EDITOR_MAXROWS = 65535;
// Screens at least this wide get 8 by 12 pixels per character when the text area is sized from the
// screen, narrower ones 4 by 6.
constexpr int EDITOR_WIDESCREEN = 640;
constexpr int EDITOR_VSTEP = 48, EDITOR_HSTEP = 5;
constexpr int EDITOR_STATUSLENGTH = 30;
// The text area's first cell, from the white box's corner.
constexpr int EDITOR_INSET = 3;

// One menu line. The title and entry pair both builds the menu and finds its code again in
// editor_dispatch, so the two uses cannot drift apart.
struct teditorentry {
    const char* title;
    const char* entry; // null: a separator
    int key;           // the function key doing the same, 0 for none
    // Separators carry -1, which is never run because editor_dispatch skips entries without a
    // text.
    int command;
};

// Relies on the function keys having consecutive codes: F(1) is 128, F(12) is 139.
constexpr int F(int n) { return KQ_WINBOX_KEYF1 + n - 1; }

// The order here is the order in which the menu is built, and the first match wins in
// editor_dispatch. The "F8" in a label is only text; the key column is what makes the key work, so
// change both together.
constexpr teditorentry editor_menu[] = {
    {"File", "New", 0, KQ_WINBOX_EDITNEW},
    {"File", "Set name", 0, KQ_WINBOX_EDITSETNAME},
    {"File", "Load F8", F(8), KQ_WINBOX_EDITLOAD},
    {"File", "Save F9", F(9), KQ_WINBOX_EDITSAVE},
    {"File", "Save as", 0, KQ_WINBOX_EDITSAVEAS},
    {"File", "Load buffer", 0, KQ_WINBOX_EDITLOADBUFFER},
    {"File", "Save buffer", 0, KQ_WINBOX_EDITSAVEBUFFER},
    {"File", nullptr, 0, -1},
    {"File", "Options", 0, KQ_WINBOX_EDITOPTIONS},
    {"File", nullptr, 0, -1},
    {"File", "Exit", 0, KQ_WINBOX_EDITEXIT},
    {"Edit", "Block F1", F(1), KQ_WINBOX_EDITBLOCK},
    {"Edit", "Cut F2", F(2), KQ_WINBOX_EDITCUT},
    {"Edit", "Copy F3", F(3), KQ_WINBOX_EDITCOPY},
    {"Edit", "Paste F4", F(4), KQ_WINBOX_EDITPASTE},
    {"Edit", "Delete line F12", F(12), KQ_WINBOX_EDITDELETELINE},
    {"Edit", "Select all", 0, KQ_WINBOX_EDITSELECTALL},
    {"Find", "Find", 0, KQ_WINBOX_EDITFIND},
    {"Find", "Find next F6", F(6), KQ_WINBOX_EDITFINDNEXT},
    {"Find", "Replace", 0, KQ_WINBOX_EDITREPLACE},
    {"Find", "Replace nxt F7", F(7), KQ_WINBOX_EDITREPLACENEXT},
    {"Find", "Goto begin", 0, KQ_WINBOX_EDITGOTOBEGIN},
    {"Find", "Goto end", 0, KQ_WINBOX_EDITGOTOEND},
    {"Find", "Goto line", 0, KQ_WINBOX_EDITGOTOLINE},
    {"Format", "Indent", 0, KQ_WINBOX_EDITINDENT},
    {"Format", "Unindent", 0, KQ_WINBOX_EDITUNINDENT},
    {"Format", "Uppercase", 0, KQ_WINBOX_EDITUPPERCASE},
    {"Format", "Lowercase", 0, KQ_WINBOX_EDITLOWERCASE},
    {"Format", nullptr, 0, -1},
    {"Format", "Color", 0, KQ_WINBOX_EDITCOLOR},
    {"Format", "Reset color", 0, KQ_WINBOX_EDITRESETCOLOR},
    {"Format", nullptr, 0, -1},
    {"Format", "Set bitmap", 0, KQ_WINBOX_EDITSETBITMAP},
    {"Format", "Reset bitmap", 0, KQ_WINBOX_EDITRESETBITMAP},
    {"Format", nullptr, 0, -1},
    {"Format", "Set password", 0, KQ_WINBOX_EDITSETPASSWORD},
    {"Format", "Encrypt", 0, KQ_WINBOX_EDITENCRYPT},
    {"Format", "Decrypt", 0, KQ_WINBOX_EDITDECRYPT},
    {"Bitmap", "Insert", 0, KQ_WINBOX_EDITBITMAPINSERT},
    {"Bitmap", "Delete", 0, KQ_WINBOX_EDITBITMAPDELETE},
    {"Bitmap", "Edit", 0, KQ_WINBOX_EDITBITMAPEDIT},
    {"Zad", "Goto function", 0, KQ_WINBOX_EDITGOTOFUNCTION},
    {"Zad", "Get tree", 0, KQ_WINBOX_EDITGETTREE},
    {"Zad", "Compile F10", F(10), KQ_WINBOX_EDITCOMPILE},
    {"Zad", "Link", 0, KQ_WINBOX_EDITLINK},
    {"Zad", "Run F5", F(5), KQ_WINBOX_EDITRUN},
    {"Plugin", "Load", 0, KQ_WINBOX_EDITPLUGINLOAD},
    {"Plugin", "Close", 0, KQ_WINBOX_EDITPLUGINCLOSE},
    {"Plugin", "Launch", 0, KQ_WINBOX_EDITPLUGINLAUNCH},
};

// Hands the whole call to the plug-in: the title and the document go in cells 0 and 1, the five
// integers in cells 2 to 6, and the hook's result is returned as it is. A null doc is passed on as
// a null cell.
int editor_runhook(kq_tplugincallback* hook, const char* title, kq_twbtexteditor** doc, int x, int y, int columns,
                   int rows, int flags)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
    kq_plugin_callbacksetvoidparameter(1, doc ? *doc : nullptr);
    const int values[] = {x, y, columns, rows, flags};
    for (unsigned i = 0; i < 5; ++i) kq_plugin_callbacksetintparameter(2 + i, values[i]);
    const int result = kq_plugin_callbackrunintfunction(hook);
    // Read after the hook has run, so the plug-in can put another document in the caller's
    // pointer.
    if (doc) *doc = static_cast<kq_twbtexteditor*>(kq_plugin_callbackgetvoidparameter(1));
    return result;
}

// Only -1 asks for a size from the screen: a width of 800 gives (800 - 60) >> 3 = 92 columns, a
// width of 320 gives (320 - 30) >> 2 = 72. Explicit values are clamped as well, so 10 becomes 48.
int editor_columns(int columns)
{
    const int width = kq_screen_getsizex();
    if (columns == -1) columns = width >= EDITOR_WIDESCREEN ? (width - 60) >> 3 : (width - 30) >> 2;
    return std::clamp(columns, EDITOR_MINCOLUMNS, EDITOR_MAXCOLUMNS);
}

// The screen's width, not its height, picks the formula: 800 x 600 gives (600 - 90) / 12 = 42
// rows, 320 x 200 gives (200 - 60) / 6 = 23.
int editor_rows(int rows)
{
    const int height = kq_screen_getsizey();
    if (rows == -1) rows = kq_screen_getsizex() >= EDITOR_WIDESCREEN ? (height - 90) / 12 : (height - 60) / 6;
    return std::clamp(rows, EDITOR_MINROWS, EDITOR_MAXROWS);
}

kq_twinboxmenu* editor_createmenu()
{
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const teditorentry& item : editor_menu)
        kq_winbox_addmenu(menu, item.title, item.entry ? item.entry : KQ_WINBOX_MENUSEPARATOR);
    return menu;
}

// Builds the menu, the window picture and the window, then binds the controls to fields of e, so e
// must stay at the same address while the window exists. Sizes count 4 units per column and 6 per
// row: 92 x 42 cells need a picture of 391 x 270. False means that there is no window and no frame
// may run.
bool editor_open(kq_twbeditor& e, const char* title, int x, int y)
{
    e.menu = editor_createmenu();
    kq_tbitmap* picture =
        kq_winbox_windowcreatebitmap(title, 4 * e.columns + 23, 6 * e.rows + 18, e.menu, kq_winbox_getcolor1(),
                                     kq_winbox_getcolor2(), kq_winbox_getcolor3());
    e.window = kq_winbox_windowcreate(title, picture, e.menu, 0, x, y);
    if (!e.window) return false;
    kq_twbwindow* w = e.window;
    kq_winbox_windowcreatewhiteboxressource(w, "Editor", "", 2, 10, 4 * e.columns + 6, 6 * e.rows + 1, 0);
    kq_winbox_windowcreatevscrollerressource(w, "Editorvscroller", "", 4 * e.columns + 12, 10, &e.vminimum,
                                             &e.vmaximum, EDITOR_VSTEP, &e.cursory, &e.targety, 0);
    kq_winbox_windowcreatehscrollerressource(w, "Editorhscroller", "", 2, 6 * e.rows + 16, &e.hminimum, &e.hmaximum,
                                             EDITOR_HSTEP, &e.cursorx, &e.targetx, 0);
    kq_winbox_windowcreatecharinputressource(w, "Info", "", 87, 6 * e.rows + 16, EDITOR_STATUSLENGTH, e.status, 0);
    return true;
}

// Keeps the cursor inside the text and the view around the cursor.
void editor_clamp(kq_twbeditor& e)
{
    // References into the shared view, so the assignments below scroll the text directly.
    int32_t& firstx = ptr_twinbox.firstcolumn;
    int32_t& firsty = ptr_twinbox.firstline;
    const int count = kq_winbox_texteditorgetnbline(e.doc);
    // Needs at least one line, which editor_frame ensures beforehand; with none the upper bound
    // would be -1, below the lower one. The targets change only when the cursor was out of range,
    // so a glide in progress is left alone.
    if (e.cursory < 0 || e.cursory >= count) e.cursory = e.targety = std::clamp(e.cursory, 0, count - 1);
    const int length = kq_winbox_editorgetlinesize(e, e.cursory);
    // A column equal to the length is valid: the cursor then stands behind the last character.
    if (e.cursorx < 0 || e.cursorx > length) e.cursorx = e.targetx = std::clamp(e.cursorx, 0, length);
    // Leaves the last two characters of a shorter line in view. For lines under two characters
    // this goes negative, which the last step raises to 0.
    if (firstx > length) firstx = length - 2;
    firsty = std::max(std::min(std::max(firsty, e.cursory - e.rows + 1), e.cursory), 0);
    if (e.cursorx < firstx) firstx = e.cursorx;
    if (e.cursorx > firstx + e.columns) firstx = e.cursorx - e.columns;
    if (firstx > length) firstx = length - 2;
    firstx = std::max(firstx, 0);
}

// Rewrites the text bound to the "Info" field. Positions are kept from 0 and shown from 1, so the
// start of the text reads "Line: 1 Col: 1".
void editor_status(kq_twbeditor& e)
{
    kq_str_copy(e.status, "Line: ");
    kq_str_appenddec(e.status, e.cursory + 1);
    kq_str_append(e.status, " Col: ");
    kq_str_appenddec(e.status, e.cursorx + 1);
    kq_str_append(e.status, e.insert ? " INS" : " OVR");
}

// The text cell under the pointer, in font 1's cells as drawing uses them.
void editor_pointercell(kq_twbeditor& e)
{
    const int cw = kq_winbox_getfontsizex(KQ_WINBOX_EDITORFONT), ch = kq_winbox_getfontsizey(KQ_WINBOX_EDITORFONT);
    // The pixel offset from the first cell, divided by the cell size, is added to the view's
    // origin: 37 pixels in with 8-pixel cells and first column 10 gives column 14. Nothing is
    // clamped here; editor_clamp does that when another frame follows.
    kq_winbox_editorsetcursor(e, ptr_twinbox.firstcolumn + (kq_mouse_getposx() - e.left) / cw,
                              ptr_twinbox.firstline + (kq_mouse_getposy() - e.top) / ch);
}

// Closing from the frame or "Exit": at once when read only, else when the user agrees.
void editor_quit(kq_twbeditor& e)
{
    // Read only is tested first, so no question appears then. "Cancel" leaves done unset and the
    // loop goes on.
    if (kq_winbox_editorreadonly(e) || kq_winbox_request(EDITOR_QUESTION, -1, -1) == 0) e.done = true;
}

void editor_run(kq_twbeditor& e, int command)
{
    // Cut, paste and delete line are held back here in a read-only call. Copy shares its function
    // with cut but removes nothing, so it stays available.
    const bool writable = !kq_winbox_editorreadonly(e);
    switch (command) {
    case KQ_WINBOX_EDITEXIT: editor_quit(e); break;
    case KQ_WINBOX_EDITBLOCK: kq_winbox_editorblock(e); break;
    case KQ_WINBOX_EDITCUT:
        if (writable) kq_winbox_editorcut(e, true);
        break;
    case KQ_WINBOX_EDITCOPY: kq_winbox_editorcut(e, false); break;
    case KQ_WINBOX_EDITPASTE:
        if (writable) kq_winbox_editorpaste(e);
        break;
    case KQ_WINBOX_EDITDELETELINE:
        if (writable) kq_winbox_editordeleteline(e);
        break;
    case KQ_WINBOX_EDITSELECTALL: kq_winbox_editorselectall(e); break;
    default: kq_winbox_editorcommand(e, command);
    }
}

// The frame's key, else the first menu entry matching the menu code or the key, else a press in
// the text area.
void editor_dispatch(kq_twbeditor& e, int key, int menucode)
{
    // A key the editor takes as text or movement ends the dispatch, so neither the menu nor the
    // mouse is looked at in that frame.
    if (kq_winbox_editorkey(e, key)) return;
    for (const teditorentry& item : editor_menu) {
        if (!item.entry) continue;
        // The test for 0 matters: entries without a function key hold 0 and so does a frame
        // without a key, so "New" would otherwise match on every idle frame.
        if ((key != 0 && key == item.key) || menucode == kq_winbox_getmenu(e.menu, item.title, item.entry)) {
            editor_run(e, item.command);
            return;
        }
    }
    if (!kq_winbox_windowtestressource(e.window, "Editor")) return;
    editor_pointercell(e);
    e.blink = 0;
    // In pick mode the press is the answer: the cursor has just been put on the pressed cell, and
    // the call ends with 1.
    if (kq_winbox_editorpick(e)) {
        e.result = 1;
        e.done = true;
    }
}

// One frame; answers the menu code of its window test.
int editor_frame(kq_twbeditor& e, int menucode)
{
    // Noted before a key is taken, as the queue can change during the frame. Queued codes are
    // replayed without redisplaying the window.
    const bool replaying = e.nbqueue > 0;
    if (!replaying) kq_winbox_windowdisplay(e.window);
    e.left = kq_winbox_windowgetrealposxressource(e.window, "Editor") + EDITOR_INSET;
    e.top = kq_winbox_windowgetrealposyressource(e.window, "Editor") + EDITOR_INSET;
    // An emptied document gets one blank line back, since the clamping and the cursor need a line
    // to stand on.
    if (kq_winbox_texteditorgetnbline(e.doc) == 0) kq_winbox_texteditorinsertline(e.doc, "", -1, -1, -1);
    editor_clamp(e);
    e.vmaximum = kq_winbox_texteditorgetnbline(e.doc);
    // One more than the length, for the position behind the last character: "abc" gives 4.
    e.hmaximum = kq_winbox_editorgetlinesize(e, e.cursory) + 1;
    editor_status(e);
    kq_winbox_editordrawlines(e);
    // Cleared before the key and the menu are handled, so that afterwards it tells whether this
    // frame's command placed the cursor.
    e.placed = false;
    const int key = kq_winbox_editortakekey(e);
    editor_dispatch(e, key, menucode);
    if (e.done) return 0;
    // In pick mode the cursor follows the pointer, unless a command has just put it somewhere.
    if (kq_winbox_editorpick(e) && !e.placed) editor_pointercell(e);
    // With codes still queued the frame ends before the window test and the wait. The menu code
    // has been handled by now, so 0 keeps it from running twice.
    if (e.nbqueue > 0) return 0;
    const bool active = kq_winbox_pointerframe() || key != 0;
    int32_t px = 0, py = 0;
    const int code = e.placed ? 0 : kq_winbox_windowtestdynamic(e.window, &px, &py);
    // A close from the frame skips the wait. Either way the user may decline, so -1 is turned into
    // 0 below and the next frame starts without a menu code.
    if (code == -1 || !kq_winbox_waitframe(e.window->title, active)) editor_quit(e);
    return code == -1 ? 0 : code;
}

// Also runs when no window could be opened. It frees the key queue, stores the cursor as the start
// cursor for a later call and gives the document pointer back to the caller.
void editor_close(kq_twbeditor& e, kq_twbtexteditor** doc)
{
    kq_array_freedebug(&e.nbqueue, &e.queue, __FILE__, __LINE__);
    kq_winbox_windowkill(e.window);
    kq_winbox_texteditorcrunch(e.doc, 2);
    kq_winbox_texteditorsetstartupcursor(e.cursorx, e.cursory);
    *doc = e.doc;
}

} // namespace

const char* kq_winbox_editorgetline(const kq_twbeditor& e, int line)
{
    // Stays null when the document supplies no text, and "" is returned instead, so callers can
    // measure or copy the result without a test.
    char* text = nullptr;
    kq_winbox_texteditorgetline(e.doc, &text, nullptr, nullptr, line);
    return text ? text : "";
}

int kq_winbox_editorgetlinesize(const kq_twbeditor& e, int line)
{
    return kq_str_getsize(kq_winbox_editorgetline(e, line));
}

void kq_winbox_editorsetcursor(kq_twbeditor& e, int column, int line)
{
    // Cursor and target move together; with an old target left in place the scrollers would glide
    // the cursor away again.
    e.cursorx = e.targetx = column;
    e.cursory = e.targety = line;
}

// Inserting at index nbqueue appends, so codes keep the order in which they were pushed.
void kq_winbox_editorpushkey(kq_twbeditor& e, int32_t code)
{
    *static_cast<int32_t*>(
        kq_array_insertcelldebug(&e.nbqueue, &e.queue, sizeof(int32_t), e.nbqueue, __FILE__, __LINE__)) = code;
}

int kq_winbox_texteditor(const char* title, kq_twbtexteditor** doc, int x, int y, int columns, int rows, int flags)
{
    // The hook comes before the null test, so a plug-in also sees calls without a document.
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_texteditorcb))
        return editor_runhook(hook, title, doc, x, y, columns, rows, flags);
    if (!doc || !*doc) {
        ptr_twinbox.firstcolumn = ptr_twinbox.firstline = 0;
        return 0;
    }
    kq_twbeditor e{};
    e.doc = *doc;
    // Pick mode adds the read-only flag, so flags 2 become 3 and the read-only tests need not know
    // about picking.
    e.flags = flags & KQ_WINBOX_EDITORPICK ? flags | KQ_WINBOX_EDITORREADONLY : flags;
    e.insert = 1;
    e.anchorx = e.anchory = -1;
    e.alpha = 255;
    kq_winbox_texteditorcrunch(e.doc, 0);
    // Only the targets are loaded; the cursor itself starts at 0, 0 from the initialisation above
    // and is brought there by the scrollers.
    kq_winbox_texteditorgetstartupcursor(&e.targetx, &e.targety);
    ptr_twinbox.firstcolumn = ptr_twinbox.firstline = 0;
    e.columns = editor_columns(columns);
    e.rows = editor_rows(rows);
    // Without a window (the toolkit off) nobody could answer: the call ends at once. A read-only
    // call holds no work.
    e.work.write = [&e](const char* name) { kq_winbox_editorwrite(e, name); };
    const kq_tworkdocument document = kq_winbox_editordocument(e);
    // Filled only for a writable call. Being declared after e and document, it is destroyed before
    // them, and only once editor_close has run.
    std::optional<kq_trunningwork> running;
    if (!kq_winbox_editorreadonly(e)) running.emplace(document);
    if (editor_open(e, title ? title : "", x, y))
        for (int menucode = 0; !e.done;) menucode = editor_frame(e, menucode);
    editor_close(e, doc);
    return e.result;
}
