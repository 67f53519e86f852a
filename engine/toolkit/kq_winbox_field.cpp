// The toolkit's field editor: a modal two-column table of a property tree's keys, each value edited
// by the kind its control names, with buttons to insert, delete, move, load, save and open child
// trees, the tree's text document and its node graph.
#include "engine/toolkit/kq_winbox_field.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char FIELD_TITLE[] = "Field editor";
constexpr char FIELD_QUESTION[] = "Do you want to quit field editor?";
constexpr char FIELD_FILES[] = "fld";
constexpr int FIELD_FONT = 1;
// 26 rows keep the dialog, with its title bar, within a 640 by 480 screen.
constexpr int FIELD_ROWS = 26;
// Rows are measured in screen pixels, while the window's resources are placed and sized at half
// that scale: the box in field_open gets 26 * 12 / 2 = 156 for 312 drawn pixels, and its row
// buttons step by 6 for a row of 12. A change here must reach those literals too.
constexpr int FIELD_ROWHEIGHT = 12;
// The table in the "Field" box, in pixels from its corner: text inset, row width, value column.
constexpr int FIELD_INSETX = 3, FIELD_INSETY = 2;
// The row end is exclusive and equals the inset plus the row width, 3 + 558 = 561.
constexpr int FIELD_ROWWIDTH = 558, FIELD_ROWEND = 561;
constexpr int FIELD_VALUECOLUMN = 280, FIELD_VALUEEDIT = 283;
// A row is printed as one string. The name has columns 0 to 34, of which the last is at least one
// space, and the value has 69 - 35 = 34 characters from column 35 on.
constexpr int FIELD_NAMECOLUMN = 35, FIELD_ROWCHARS = 69;
constexpr int FIELD_INPUTLENGTH = 32;
constexpr int FIELD_WHEELSTEP = 4;
constexpr int FIELD_HELD = 2;

// State of one open editor, living on the stack of kq_winbox_field. The window's resources keep
// pointers to its members and two callbacks capture it by reference, so it must not move or be
// copied elsewhere while the window is open.
struct tfieldeditor {
    // field_load frees this tree and puts another in its place, so code must reach the tree
    // through this member and not hold on to the pointer first passed in.
    kq_tfield* field;
    const char* title;
    // Declared as a text document but used by field_treeselection as a kq_twinboxtree. It may be
    // null, which turns the tree selection button into a no-op, and it is handed on unchanged to
    // nested editors.
    kq_twbtexteditor* source;
    int x, y;
    kq_twbwindow* window;
    // Index of the selected key in the tree, not of a row on screen; -1 when nothing is selected.
    int32_t selected;
    int32_t first, inertia, minimum, maximum; // the scroller over the keys
    // Working copies of the selected key's texts. Edits change these first and reach the tree
    // through kq_field_renamekey; field_refresh then reads them back from the tree in each pass.
    char name[KQ_WINBOX_TEXTSIZE], value[KQ_WINBOX_TEXTSIZE], control[KQ_WINBOX_TEXTSIZE];
    int32_t alpha, red, green, blue;
    char filename[KQ_WINBOX_TEXTSIZE];
    bool done;
    kq_twrittenwork work; // what the tree was when last loaded or saved
};

kq_tworkdocument field_document(const tfieldeditor& f)
{
    // The callback reads the filename when it is called, so a later load or "Save as" is seen
    // without making a new document. It refers to f, which must outlive its use.
    return kq_savedwork_document("Field", [&f]() -> const char* { return f.filename; }, f.work);
}

// The name identifies the resource when field_fired asks about it, and the label is what is shown.
// Labels may be padded with spaces, names must match field_controlnames exactly.
struct tfieldbutton {
    const char* name;
    const char* label;
    int x, y;
};

// The order here only sets the order of creation; which button wins when several fire is decided
// by field_controlnames.
constexpr tfieldbutton field_buttons[] = {
    {"Text edition", "Text edition", 2, 199},  {"Insert new", "Insert new", 2, 212},
    {"Delete current", "Delete current", 49, 212}, {"Clear all", "Clear all", 112, 212},
    {"Child field", "Child field", 191, 164},  {"Id", "Id", 191, 177},
    {"Edit text", " Edit text ", 191, 190},     {"Edit graph", " Edit graph", 191, 203},
    {"Move up", " Move up ", 242, 164},         {"Move down", "Move down", 242, 177},
    {"Tree selection", "Tree selection", 245, 203}, {"Save as", "Save as", 273, 190},
    {"Load", "Load", 285, 164},                 {"Save", "Save", 285, 177},
};

// Builds the resource names of row k, for example "Child3" and "Childtext3". field_open creates
// the buttons and field_rowbuttons polls them through this one function, so the names cannot drift
// apart.
void field_rownames(char* button, char* text, int k)
{
    kq_str_copy(button, "Child");
    kq_str_appenddec(button, k);
    kq_str_copy(text, "Childtext");
    kq_str_appenddec(text, k);
}

int field_nbkey(const tfieldeditor& f) { return kq_field_getnbkey(f.field); }

// The rules of the table in the content picture: one line a row, a column line between name and value.
void field_drawrules(kq_twbwindow* w)
{
    // Positions inside the window's own picture, since the rules are drawn into that picture once.
    // The rows use the "real" positions instead, because they are drawn on the screen in each
    // pass.
    const int left = kq_winbox_windowgetposxressource(w, "Field"), top = kq_winbox_windowgetposyressource(w, "Field");
    const int c = kq_winbox_getcolor3();
    const int r = kq_winbox_red(c), g = kq_winbox_green(c), b = kq_winbox_blue(c);
    // Starting at 1 draws the 25 lines between 26 rows, at 12, 24 and so on up to 300 pixels below
    // the top of the box.
    for (int k = 1; k < FIELD_ROWS; ++k) {
        const float row = static_cast<float>(top + FIELD_ROWHEIGHT * k);
        kq_bitmap_drawline(w->picture, static_cast<float>(left), row, static_cast<float>(left + 2 * FIELD_VALUECOLUMN),
                                 row, 255, r, g, b, KQ_DRAW_FLAT, 255, 255, 255, 255);
    }
    const float column = static_cast<float>(left + FIELD_VALUECOLUMN);
    kq_bitmap_drawline(w->picture, column, static_cast<float>(top), column,
                             static_cast<float>(top + FIELD_ROWHEIGHT * FIELD_ROWS), 255, r, g, b, KQ_DRAW_FLAT, 255,
                             255, 255, 255);
}

// Creates the window and binds its resources to f's members. On failure it returns false with
// f.window null, and the caller then skips field_run.
bool field_open(tfieldeditor& f)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(FIELD_TITLE, 307, 224, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = f.window = kq_winbox_windowcreate(FIELD_TITLE, picture, nullptr, 0, f.x, f.y);
    if (!w) return false;
    kq_winbox_windowcreatewhiteboxressource(w, "Field", "", 2, 2, 280, FIELD_ROWS * FIELD_ROWHEIGHT / 2, 0);
    // The scroller works through these pointers: field_run updates the maximum and the inertia,
    // and the rows are drawn from f.first.
    kq_winbox_windowcreatevscrollerressource(w, "Scroller", "", 296, 2, &f.minimum, &f.maximum, 8, &f.first,
                                             &f.inertia, 0);
    kq_winbox_windowcreatecharinputressource(w, "Key", "Key", 2, 163, FIELD_INPUTLENGTH, f.name, 0);
    kq_winbox_windowcreatecharinputressource(w, "Value", "Value", 2, 175, FIELD_INPUTLENGTH, f.value, 0);
    kq_winbox_windowcreatecharinputressource(w, "Control", "Control", 2, 187, FIELD_INPUTLENGTH, f.control, 0);
    for (const tfieldbutton& b : field_buttons)
        kq_winbox_windowcreatebuttonressource(w, b.name, b.label, nullptr, b.x, b.y, 0, 0, 0);
    kq_winbox_windowcreatecolorressource(w, "Color", "Col", 206, 177, &f.alpha, &f.red, &f.green, &f.blue, 0);
    // These buttons belong to rows, not to keys. Which key one opens is worked out when it fires,
    // as f.first + k, so scrolling needs no change to the buttons.
    for (int k = 0; k < FIELD_ROWS; ++k) {
        char button[KQ_WINBOX_TEXTSIZE], text[KQ_WINBOX_TEXTSIZE];
        field_rownames(button, text, k);
        kq_winbox_windowcreatesimplebuttonressource(w, button, "", 287, 4 + 6 * k, 4, 4, 0);
        kq_winbox_windowcreatetextressource(w, text, ">", 289, 4 + 6 * k, 0);
    }
    // Must come after the "Field" box is created, because the rules look up that resource's
    // position.
    field_drawrules(w);
    // A non-zero button state keeps field_drawrows from highlighting a hovered row until the mouse
    // reports the button as up.
    kq_mouse_setleftbutton(FIELD_HELD);
    return true;
}

// The row of the table under a screen pixel, -1 for none.
int field_rowat(const tfieldeditor& f, int px, int py)
{
    const int left = kq_winbox_windowgetrealposxressource(f.window, "Field");
    const int top = kq_winbox_windowgetrealposyressource(f.window, "Field") + FIELD_INSETY;
    // The test against the top has to precede the division: integer division rounds towards zero,
    // so a pixel 5 above the table would otherwise count as row 0. A pixel 30 below the top gives
    // 30 / 12 = row 2.
    if (px < left + FIELD_INSETX || px >= left + FIELD_ROWEND || py < top) return -1;
    const int row = (py - top) / FIELD_ROWHEIGHT;
    return row < FIELD_ROWS ? row : -1;
}

void field_drawrows(const tfieldeditor& f)
{
    const int left = kq_winbox_windowgetrealposxressource(f.window, "Field") + FIELD_INSETX;
    const int top = kq_winbox_windowgetrealposyressource(f.window, "Field") + FIELD_INSETY;
    // No row is highlighted while the left button is down.
    const int hovered = kq_mouse_getleftbutton() == 0 ? field_rowat(f, kq_mouse_getposx(), kq_mouse_getposy()) : -1;
    for (int row = 0; row < FIELD_ROWS && f.first + row < field_nbkey(f); ++row) {
        const int key = f.first + row;
        const int y = top + FIELD_ROWHEIGHT * row;
        char text[KQ_WINBOX_TEXTSIZE] = {};
        kq_str_copy(text, kq_field_getindexedkeyname(f.field, key));
        // Cuts the name to 34 characters; the loop below then fills with spaces up to column 35,
        // so values line up. A name of 5 characters gets 30 spaces.
        text[FIELD_NAMECOLUMN - 1] = 0;
        for (int n = kq_str_getsize(text); n < FIELD_NAMECOLUMN; ++n) text[n] = ' ';
        std::strncpy(text + FIELD_NAMECOLUMN, kq_field_getindexedkeyvalue(f.field, key),
                     FIELD_ROWCHARS - FIELD_NAMECOLUMN);
        int color = kq_winbox_getcolor0();
        // Selection takes priority over hovering, and either background is drawn before the text
        // so that the text stays visible.
        if (key == f.selected) {
            const int bar = kq_winbox_getcolor2();
            kq_screen_drawbox(left, y, FIELD_ROWWIDTH, FIELD_ROWHEIGHT - 1, 255, kq_winbox_red(bar),
                              kq_winbox_green(bar), kq_winbox_blue(bar), KQ_DRAW_FLAT, 255, 255, 255, 255);
            color = kq_winbox_getcolor4();
        } else if (row == hovered) {
            // The menu-selection band, its first column repeated as the menus draw it.
            kq_tbitmap* band = ptr_twinbox.skin[KQ_WINBOX_SUBMENUSELECT];
            for (int x = 0; x < FIELD_ROWWIDTH; ++x)
                kq_screen_drawbitmapblock(left + x, y, 0, 0, 1, kq_bitmap_getsizey(band), band, KQ_DRAW_FLATALPHA, 255,
                                          255, 255, 255);
        }
        kq_winbox_printfont(text, left, y, FIELD_FONT, color);
    }
}

// Field n of a control or value text, empty when there is none; whether there was one.
bool field_part(char* part, const char* text, int n)
{
    part[0] = 0;
    return kq_zad_getfield(part, text, n) >= 0;
}

// Field 0 of the control is its kind, so options count from field 1 up to the first missing one: a
// kind followed by two options gives 2.
int field_nboption(const char* control)
{
    char part[KQ_WINBOX_TEXTSIZE];
    int n = 0;
    while (field_part(part, control, n + 1)) ++n;
    return n;
}

// With exactly two options the value switches to the other one without a menu. Any other count
// opens a selection list, where a negative result leaves the value as it was.
void field_editlist(tfieldeditor& f)
{
    char option[KQ_WINBOX_TEXTSIZE];
    const int count = field_nboption(f.control);
    if (count == 2) {
        field_part(option, f.control, 1);
        // A value that matches neither option is not the first, so it becomes the first.
        const bool first = kq_str_cmpcase(f.value, option) == 0;
        field_part(f.value, f.control, first ? 2 : 1);
        return;
    }
    for (int n = 1; n <= count; ++n) {
        field_part(option, f.control, n);
        kq_winbox_addselect(0, option, 0);
    }
    const int chosen = kq_winbox_select("Select", nullptr, nullptr, -1, -1, 0);
    // Options were added in field order from 1, so list entry 0 is field 1 of the control.
    if (chosen >= 0) field_part(f.value, f.control, chosen + 1);
}

void field_editcolor(tfieldeditor& f)
{
    int32_t channel[4];
    for (int n = 0; n < 4; ++n) {
        char part[KQ_WINBOX_TEXTSIZE];
        field_part(part, f.value, n);
        channel[n] = kq_str_dectoint(part);
    }
    kq_winbox_selectcolor(&channel[0], &channel[1], &channel[2], &channel[3]);
    // The text is rebuilt from the four channels whatever the dialog did, for example as
    // "255,10,20,30".
    f.value[0] = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0) kq_str_append(f.value, ",");
        kq_str_appenddec(f.value, channel[n]);
    }
}

void field_editid(tfieldeditor& f)
{
    int32_t id = kq_str_dectoint(f.value);
    kq_winbox_idmodify(f.name, &id, -1, -1);
    kq_str_inttohex(f.value, id);
}

// A click on the selected row: the name left of the column line, the value right of it.
void field_editrow(tfieldeditor& f, int px, int row)
{
    const int left = kq_winbox_windowgetrealposxressource(f.window, "Field");
    const int y = kq_winbox_windowgetrealposyressource(f.window, "Field") + FIELD_INSETY + FIELD_ROWHEIGHT * row;
    const int background = kq_winbox_getcolor2(), ink = kq_winbox_getcolor4();
    char kind[KQ_WINBOX_TEXTSIZE];
    // The first field of the control chooses the editor for the value column; an empty or unknown
    // kind falls through to plain text input. For "bool", a value of "0" becomes "1" and any other
    // text, even an empty one, becomes "0".
    field_part(kind, f.control, 0);
    if (px < left + FIELD_VALUECOLUMN)
        kq_winbox_inputfont(f.name, FIELD_INPUTLENGTH, left + FIELD_INSETX, y, background, FIELD_FONT, ink);
    else if (kq_str_cmpcase(kind, "bool") == 0)
        kq_str_copy(f.value, std::strcmp(f.value, "0") == 0 ? "1" : "0");
    else if (kq_str_cmpcase(kind, "list") == 0)
        field_editlist(f);
    else if (kq_str_cmpcase(kind, "color") == 0)
        field_editcolor(f);
    else if (kq_str_cmpcase(kind, "id") == 0)
        field_editid(f);
    else
        kq_winbox_inputfont(f.value, FIELD_INPUTLENGTH, left + FIELD_VALUEEDIT, y, background, FIELD_FONT, ink);
    // Name, value and control are written together. The two not edited here still hold the key's
    // own texts, because field_refresh filled them in the pass before.
    kq_field_renamekey(f.field, f.selected, f.name, f.value, f.control);
}

// A press on the table selects a row, or edits the row already selected.
void field_press(tfieldeditor& f, int px, int py)
{
    const int row = field_rowat(f, px, py);
    if (row < 0 || f.first + row >= field_nbkey(f)) return;
    // Selecting and editing take two presses: the working texts still belong to the previous key
    // until field_refresh runs later in this pass, and editing now would write them to the new
    // key.
    if (f.first + row != f.selected) f.selected = f.first + row;
    else field_editrow(f, px, row);
}

bool field_graphempty(kq_tgrapheditor* graph)
{
    return kq_grapheditor_getnbnode(graph) == 0 && kq_grapheditor_getnbbitmap(graph) == 0 &&
           kq_grapheditor_getnbref(graph) == 0;
}

// The key's child tree in a nested editor; one left empty is dropped.
void field_editchild(tfieldeditor& f, int key)
{
    // The nested editor may hand back a different tree, since it creates one for a null child and
    // replaces it on load. The result must therefore be stored in the key again.
    kq_tfield* child = kq_winbox_field(kq_field_getindexedkeyfield(f.field, key), f.title, f.source, f.x, f.y);
    // A child with no keys still counts as used if it has a graph or a text document. Otherwise it
    // is freed and null is stored, so merely opening and closing a child adds nothing.
    if (kq_field_getnbkey(child) == 0 && !kq_field_getgrapheditor(child) && !kq_field_gettexteditor(child)) {
        kq_field_free(child);
        child = nullptr;
    }
    kq_field_setindexedkeyfield(f.field, key, child);
}

void field_edittext(tfieldeditor& f)
{
    kq_twbtexteditor* doc = kq_field_gettexteditor(f.field);
    if (!doc) doc = kq_winbox_texteditornew();
    // The document is passed by address, so the pointer is taken as the editor leaves it. If it
    // has neither lines nor bitmaps it is freed, and the tree is given null.
    kq_winbox_texteditor("Text", &doc, -1, -1, -1, -1, 0);
    if (kq_winbox_texteditorgetnbline(doc) == 0 && kq_winbox_texteditorgetnbbitmap(doc) == 0) {
        kq_winbox_texteditorfree(doc);
        doc = nullptr;
    }
    kq_field_settexteditor(f.field, doc);
}

void field_editgraph(tfieldeditor& f)
{
    kq_tgrapheditor* graph = kq_field_getgrapheditor(f.field);
    // The graph editor is reached through a tool hook, and the graph it returns is the one tested
    // and stored. A new graph left without nodes, bitmaps and references is freed again.
    graph = kq_toolshooks.grapheditor_launch(graph ? graph : kq_grapheditor_new());
    if (field_graphempty(graph)) {
        kq_grapheditor_free(graph);
        graph = nullptr;
    }
    kq_field_setgrapheditor(f.field, graph);
}

// Edits the whole tree as text: export, edit, import. The document is temporary and freed here,
// unlike the one in field_edittext, which stays attached to the tree.
void field_textedition(tfieldeditor& f)
{
    kq_twbtexteditor* doc = kq_field_exporttotexteditor(f.field);
    kq_winbox_texteditor("Field text edition", &doc, -1, -1, -1, -1, 0);
    kq_field_importfromtexteditor(f.field, doc);
    kq_winbox_texteditorfree(doc);
}

void field_load(tfieldeditor& f)
{
    // A refusal here ends the load before a file is even asked for.
    if (!field_document(f).discard()) return;
    char working[KQ_WINBOX_TEXTSIZE] = "";
    kq_winbox_fileselect("Load field", FIELD_FILES, working, -1, -1);
    if (working[0] == 0) return;
    kq_tfield* loaded = kq_field_load(working);
    // A file that holds no field leaves the field held, with its file.
    if (!loaded) {
        kq_winbox_showunloaded("Field", working);
        return;
    }
    kq_str_copy(f.filename, working);
    // The old tree is freed only once the new one has loaded. The selected index is not touched;
    // field_refresh drops it if the new tree has fewer keys.
    kq_field_free(f.field);
    f.field = loaded;
    f.work.loaded(working);
}

// To the remembered file while it is there, else (or always for "Save as") to a name asked for.
void field_save(tfieldeditor& f, bool ask)
{
    char working[KQ_WINBOX_TEXTSIZE] = "";
    // A remembered file that is missing or empty does not count, so plain "Save" then asks for a
    // name just as "Save as" does. An empty answer saves nothing and keeps the remembered name.
    if (!ask && f.filename[0] != 0 && kq_file_getsize(f.filename) > 0)
        kq_str_copy(working, f.filename);
    else
        kq_winbox_fileselect("Save field", FIELD_FILES, working, -1, -1);
    if (working[0] == 0) return;
    kq_str_copy(f.filename, working);
    kq_field_save(f.field, working);
    f.work.heldby(working);
}

void field_treeselection(tfieldeditor& f)
{
    // The source is the selection tree the caller made for the field's values.
    auto* tree = reinterpret_cast<kq_twinboxtree*>(f.source);
    // Picks into a local buffer, so a cancelled selection leaves the value untouched.
    char text[KQ_WINBOX_TEXTSIZE] = "";
    if (kq_winbox_treeselect(tree, "Tree selection", nullptr, text, -1, -1) == -1) return;
    kq_str_copy(f.value, text);
    kq_field_renamekey(f.field, f.selected, f.name, f.value, f.control);
}

// The controls in the order they are handled.
enum : int {
    // The values double as priorities, lower first, and as indexes into field_controlnames, so
    // both lists must keep the same order. FIELD_NBCONTROL is the count and also stands for
    // "nothing fired".
    FIELD_KEY, FIELD_VALUE, FIELD_CONTROL, FIELD_INSERT, FIELD_DELETE, FIELD_CLEAR, FIELD_LOAD, FIELD_SAVE,
    FIELD_TEXTEDITION, FIELD_SAVEAS, FIELD_MOVEUP, FIELD_MOVEDOWN, FIELD_CHILD, FIELD_ID, FIELD_COLOR,
    FIELD_EDITTEXT, FIELD_EDITGRAPH, FIELD_TREESELECTION, FIELD_NBCONTROL
};
constexpr const char* field_controlnames[FIELD_NBCONTROL] = {
    "Key", "Value", "Control", "Insert new", "Delete current", "Clear all", "Load", "Save", "Text edition",
    "Save as", "Move up", "Move down", "Child field", "Id", "Color", "Edit text", "Edit graph", "Tree selection",
};

bool field_fired(const tfieldeditor& f, const char* name) { return kq_winbox_windowtestressource(f.window, name) != 0; }

// The first control that fired this pass. Every control is read, so that one press reaching two
// overlapping controls does not leave the second to fire in the next pass.
int field_firstfired(const tfieldeditor& f)
{
    int first = FIELD_NBCONTROL;
    // Counting down makes the lowest index the last one assigned. If "Load" (6) and "Save" (7)
    // both fired, the result is 6.
    for (int c = FIELD_NBCONTROL - 1; c >= 0; --c)
        if (field_fired(f, field_controlnames[c])) first = c;
    return first;
}

void field_editid(tfieldeditor& f, int key)
{
    int32_t id = kq_field_getindexedkeyid(f.field, key);
    kq_winbox_idmodify("Select id", &id, -1, -1);
    kq_field_setindexedkeyid(f.field, key, id);
}

void field_controls(tfieldeditor& f)
{
    // Taken before any action runs, so the actions below that need a key can rely on a valid
    // index.
    const int nbkey = field_nbkey(f);
    const bool selected = f.selected >= 0 && f.selected < nbkey;
    switch (field_firstfired(f)) {
    case FIELD_KEY:
    case FIELD_VALUE:
    case FIELD_CONTROL:
        if (selected) kq_field_renamekey(f.field, f.selected, f.name, f.value, f.control);
        break;
    case FIELD_INSERT: f.selected = kq_field_insertkey(f.field, "null", "", ""); break;
    case FIELD_DELETE:
        // The key at the old index is deleted and the selection steps back to the one before:
        // deleting key 3 selects key 2, deleting key 0 leaves -1, no selection.
        if (selected) kq_field_deletekey(f.field, f.selected--);
        break;
    case FIELD_CLEAR:
        if (!field_document(f).discard()) break;
        kq_field_deleteall(f.field);
        f.selected = -1;
        break;
    case FIELD_LOAD: field_load(f); break;
    case FIELD_SAVE: field_save(f, false); break;
    case FIELD_TEXTEDITION: field_textedition(f); break;
    case FIELD_SAVEAS: field_save(f, true); break;
    case FIELD_MOVEUP:
        // The old index goes to the move and the selection then follows the key to its new place.
        // Moving down does the same in the other direction.
        if (selected && f.selected > 0) kq_field_moveindexedkeyup(f.field, f.selected--);
        break;
    case FIELD_MOVEDOWN:
        if (selected && f.selected < nbkey - 1) kq_field_moveindexedkeydown(f.field, f.selected++);
        break;
    case FIELD_CHILD:
        if (selected) field_editchild(f, f.selected);
        break;
    case FIELD_ID:
        if (selected) field_editid(f, f.selected);
        break;
    case FIELD_COLOR:
        if (selected) kq_field_setindexedkeycolor(f.field, f.selected, f.alpha, f.red, f.green, f.blue);
        break;
    case FIELD_EDITTEXT: field_edittext(f); break;
    case FIELD_EDITGRAPH: field_editgraph(f); break;
    case FIELD_TREESELECTION:
        // The source may be null, and field_treeselection uses it without a test.
        if (selected && f.source) field_treeselection(f);
        break;
    default: break;
    }
}

void field_rowbuttons(tfieldeditor& f)
{
    for (int k = 0; k < FIELD_ROWS; ++k) {
        char button[KQ_WINBOX_TEXTSIZE], text[KQ_WINBOX_TEXTSIZE];
        field_rownames(button, text, k);
        if (!field_fired(f, button)) continue;
        if (f.first + k < field_nbkey(f)) field_editchild(f, f.first + k);
        // At most one child editor opens in a pass. A button beside an empty row ends the search
        // without opening anything.
        return;
    }
}

// The edit texts and colour follow the selected key.
void field_refresh(tfieldeditor& f)
{
    // Deleting, loading, or importing text can leave fewer keys than the selected index; this is
    // where such an index is dropped.
    if (f.selected >= field_nbkey(f)) f.selected = -1;
    if (f.selected < 0) {
        f.name[0] = f.value[0] = f.control[0] = 0;
        f.alpha = 255;
        f.red = f.green = f.blue = 0;
        return;
    }
    // Runs after the presses and controls of the pass, so whatever they have not written to the
    // key by now is overwritten.
    kq_str_copy(f.name, kq_field_getindexedkeyname(f.field, f.selected));
    kq_str_copy(f.value, kq_field_getindexedkeyvalue(f.field, f.selected));
    kq_str_copy(f.control, kq_field_getindexedkeycontrol(f.field, f.selected));
    kq_field_getindexedkeycolor(f.field, f.selected, &f.alpha, &f.red, &f.green, &f.blue);
}

// A close ends a nested editor at once; the outermost asks first.
void field_close(tfieldeditor& f)
{
    // The depth is 1 for the outermost editor. There the request must return 0 to quit; any other
    // answer keeps the loop running.
    if (ptr_twinbox.fieldeditdepth > 1 || kq_winbox_request(FIELD_QUESTION, -1, -1) == 0) f.done = true;
}

void field_run(tfieldeditor& f)
{
    // The window test at the end of one pass supplies the press handled in the next. The negative
    // start values keep the first pass from acting on a press that never happened.
    int code = 0;
    int32_t px = -1, py = -1;
    while (!f.done) {
        // Set before the window is displayed, because the scroller reads it through its pointer
        // and the number of keys may have changed in the last pass.
        f.maximum = field_nbkey(f);
        kq_winbox_windowdisplay(f.window);
        field_drawrows(f);
        // The press is relative to the window, while field_press wants screen pixels. Real
        // position minus position in the window gives the window's origin: a box at 110 on screen
        // and 10 in the window gives 100, so a press at 50 becomes 150.
        if (code == 0 && px >= 0 && py >= 0) {
            field_press(f, kq_winbox_windowgetrealposxressource(f.window, "Field") -
                               kq_winbox_windowgetposxressource(f.window, "Field") + px,
                        kq_winbox_windowgetrealposyressource(f.window, "Field") -
                            kq_winbox_windowgetposyressource(f.window, "Field") + py);
        }
        field_controls(f);
        field_rowbuttons(f);
        field_refresh(f);
        // The wheel moves the scroller's inertia, kept between 0 and the last key. With 12 keys,
        // an inertia of 10 and a wheel delta of -1 gives 14, limited to 11. The limit to 0 is
        // applied last, so an empty tree gives 0 and not -1.
        f.inertia = std::max(std::min(f.inertia - FIELD_WHEELSTEP * kq_mouse_getdeltaz(), field_nbkey(f) - 1), 0);
        const bool active = kq_winbox_pointerframe();
        code = kq_winbox_windowtestdynamic(f.window, &px, &py);
        if (code == -1 || !kq_winbox_waitframe(FIELD_TITLE, active)) field_close(f);
    }
}

} // namespace

// Edits the tree modally and returns the tree the caller must use from then on. It may differ from
// the argument, which can be null or can have been freed by a load.
kq_tfield* kq_winbox_field(kq_tfield* field, const char* title, kq_twbtexteditor* source, int x, int y)
{
    // Done before the hook is looked up, so a plugin that replaces the editor also gets a tree to
    // work on.
    if (!field) field = kq_field_new();
    if (kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_winbox_fieldcb)) {
        kq_plugin_callbacksetvoidparameter(0, field);
        kq_plugin_callbacksetvoidparameter(1, const_cast<char*>(title));
        kq_plugin_callbacksetvoidparameter(2, source);
        kq_plugin_callbacksetintparameter(3, x);
        kq_plugin_callbacksetintparameter(4, y);
        return static_cast<kq_tfield*>(kq_plugin_callbackrunvoidfunction(hook));
    }
    // Without the window system the tree comes back unedited, though never null.
    if (!kq_winbox_ison()) return field;
    tfieldeditor f{};
    // Saves whatever tree f.field holds when it is called, so it stays right after a load has
    // replaced the tree.
    f.work.write = [&f](const char* name) { kq_field_save(f.field, name); };
    f.field = field;
    f.title = title;
    f.source = source;
    f.x = x;
    f.y = y;
    f.selected = -1;
    f.alpha = 255;
    // Raised before the loop because field_close reads it, and lowered again after the window is
    // gone. An early return between the two would leave later editors treated as nested.
    ++ptr_twinbox.fieldeditdepth;
    // A nested editor's tree is a child of the outer one's, whose work it is.
    const kq_tworkdocument document = field_document(f);
    std::optional<kq_trunningwork> running;
    // Registers just the outermost editor's document as running work. The registration is declared
    // after f and the document, so it is destroyed before either of them.
    if (ptr_twinbox.fieldeditdepth == 1) running.emplace(document);
    if (field_open(f)) field_run(f);
    kq_winbox_windowkill(f.window);
    --ptr_twinbox.fieldeditdepth;
    return f.field;
}
