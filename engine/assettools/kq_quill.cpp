// The paint program's state, control window and editing loop, the undo slot and the pointer in
// picture coordinates.
#include "engine/assettools/kq_quill.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

// Runs an interactive paint session on one global record that the window controls, the tools and
// the script accessors share. The main function zeroes the record, opens the control window and
// loops: read changed controls, run at most one table action, redraw, then wait for the window
// test, whose code is the menu choice for the next pass. One action table supplies the menu, the
// buttons and the dispatch, so a row's strings must match wherever they are looked up. Actions
// that alter or replace the picture here first copy it to the undo slot. Brush and undo are freed
// on leaving, while the picture goes back to the caller.
kq_tquill ptr_tquill;

namespace {

constexpr char quill_title[] = "Quillora";
// Serves as both the label and the lookup key of the depth field, so quill_createcontrols and
// quill_readcontrols must use this same string.
constexpr char quill_depthfield[] = "Bit per pixel [8;16;24;32]";
// Width and height of a tool button. The action table places neighbouring buttons 13 apart, for
// example x 2 and 15 or y 75 and 88, which leaves a gap of 1.
constexpr int quill_buttonsize = 12;
// 256 cells in 64 columns make 4 rows.
constexpr int quill_palettecolumns = 64;

// Set by "Quit quill" once the user confirmed.
bool quill_leave = false;

// The lambda reads the file name when it is called, not when this object is built, so it follows
// later loads and saves.
const kq_tworkdocument quill_work{"Picture", []() -> const char* { return ptr_tquill.filename; },
                                  kq_quill_isunsaved};

void quill_asknew()
{
    // An answer of 0 is the confirming one; any other leaves the picture as it is.
    if (kq_winbox_request("Delete current picture?", -1, -1) == 0) kq_quill_newpicture();
}

// Beyond 8 bits a picture's palette is only the store of the colours the user picks, and one read
// from a native file comes without any (all zero): it gets the colour cube a new picture starts with.
void quill_givepalette(kq_tbitmap* picture)
{
    const uint8_t* table = kq_bitmap_getptrpalette(picture);
    // At 8 bits or less the palette is left alone even when it is all zero. Above that, a single
    // non-zero byte found by the scan is enough to keep the table.
    if (kq_bitmap_getbitpixel(picture) <= 8 ||
        std::any_of(table, table + KQ_BITMAP_PALETTEENTRIES, [](uint8_t value) { return value != 0; }))
        return;
    // A throwaway 1 by 1 bitmap, made only for the palette that a 24-bit bitmap is created with.
    kq_tbitmap* fresh = kq_bitmap_create("", 1, 1, 24);
    kq_bitmap_setallpalette(picture, kq_bitmap_getptrpalette(fresh));
    kq_bitmap_free(fresh);
}

// The picture of a file the user picks, for one of the program's slots: null when the choice was
// cancelled; false when the file does not load, which leaves the slot as it is.
bool quill_pickload(kq_tbitmap** loaded)
{
    char path[KQ_STR_BUFFERSIZE];
    kq_quill_pickpicture(path);
    *loaded = path[0] != '\0' ? kq_quill_readpicture(path) : nullptr;
    // Cancelling gives true with null, a loaded file true with a bitmap, and a failed one false
    // with null. Callers test the result first, since null alone does not tell cancelled from
    // failed.
    return path[0] == '\0' || *loaded != nullptr;
}

// A cancelled choice starts a new picture.
void quill_load()
{
    // Asked before the file selector opens, so declining leaves picture, undo slot and file name
    // untouched.
    if (!quill_work.discard()) return;
    kq_tbitmap* loaded = nullptr;
    if (!quill_pickload(&loaded)) return;
    // The snapshot has to come before the next line frees the old picture. It also comes after the
    // load succeeded, so a file that fails to load does not use up the single undo slot.
    kq_quill_recordundo();
    kq_bitmap_free(ptr_tquill.picture);
    ptr_tquill.picture = loaded != nullptr ? loaded : kq_quill_newscreenpicture();
    kq_bitmap_crunch(ptr_tquill.picture, 0);
    quill_givepalette(ptr_tquill.picture);
    // Marked last, once the crunch and the palette fill have made their changes. The new picture
    // that follows a cancelled choice is not marked as saved.
    if (loaded != nullptr) kq_quill_marksaved(ptr_tquill.filename);
}

void quill_save()
{
    kq_quill_save(ptr_tquill.picture);
    kq_bitmap_crunch(ptr_tquill.picture, 0);
}

void quill_saveas()
{
    kq_quill_saveas(ptr_tquill.picture);
    kq_bitmap_crunch(ptr_tquill.picture, 0);
}

// A cancelled choice leaves no brush.
void quill_loadbrush()
{
    kq_tbitmap* loaded = nullptr;
    if (!quill_pickload(&loaded)) return;
    // The old brush is freed only after the choice went through, so a file that fails to load
    // keeps the current brush.
    kq_bitmap_free(ptr_tquill.brush);
    ptr_tquill.brush = loaded;
    if (ptr_tquill.brush) kq_bitmap_crunch(ptr_tquill.brush, 0);
}

void quill_savebrush()
{
    if (!ptr_tquill.brush) return;
    kq_quill_saveas(ptr_tquill.brush);
    kq_bitmap_crunch(ptr_tquill.brush, 0);
}

void quill_heighttonorm()
{
    // The conversion works in place on the picture, so the undo copy must be taken first.
    kq_quill_recordundo();
    kq_bitmap_heighttonormalmap(ptr_tquill.picture);
}

void quill_normtoheight()
{
    kq_quill_recordundo();
    kq_bitmap_normaltoheightmap(ptr_tquill.picture);
}

void quill_option() { kq_kestrune_option(); }

void quill_pluginclose() { kq_kestrune_pluginclose(); }

void quill_pluginlaunch() { kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); }

void quill_askquit()
{
    // Only raises the flag. kq_quill_main tests it right after the dispatch and leaves the loop
    // before the window is drawn again.
    if (kq_winbox_request("Do you want to quit Quillora?", -1, -1) == 0) quill_leave = true;
}

// Rows with this entry carry neither button nor action: quill_createmenu adds them to the menu,
// while quill_createbuttons and quill_dispatch skip them.
constexpr const char* quill_separator = KQ_WINBOX_MENUSEPARATOR;

} // namespace

// The menu bar and the tool buttons: one row per menu entry or button, in the order the loop
// dispatches them. The plug-in loader joins at its place as it lands.
const kq_tquillaction kq_quill_actions[] = {
    {"File", "New picture", "New", 18, 15, 10, quill_asknew},
    {"File", "Set size", "Set size", 20, 15, 23, kq_quill_setsize},
    {"File", "Change size", "Change size", 19, 2, 23, kq_quill_changesize},
    {"File", quill_separator, nullptr, 0, 0, 0, nullptr},
    {"File", "Load", "Load", 16, 2, 36, quill_load},
    {"File", "Save", "Save", 17, 15, 36, quill_save},
    {"File", "Save as", nullptr, 0, 0, 0, quill_saveas},
    {"File", quill_separator, nullptr, 0, 0, 0, nullptr},
    {"File", "Load brush", "Load brush", 16, 2, 153, quill_loadbrush},
    {"File", "Save brush", "Save brush", 17, 15, 153, quill_savebrush},
    {"File", quill_separator, nullptr, 0, 0, 0, nullptr},
    {"File", "Option", "Option", 27, 15, 49, quill_option},
    {"File", "View file", "View", 28, 2, 62, kq_quill_viewpict},
    {"File", "Shift view", "Shift view", 48, 161, 159, kq_quill_shiftview},
    {"File", "Shift picture", "Shift picture", 48, 15, 62, kq_quill_shiftpicture},
    {"File", "Undo", "Undo", 39, 2, 49, kq_quill_undo},
    {"File", quill_separator, nullptr, 0, 0, 0, nullptr},
    {"File", "Quit quill", "Quit", 56, 2, 10, quill_askquit},
    {"Draw", "Point", "Draw point", 1, 15, 75, kq_quill_drawpoint},
    {"Draw", "Line", "Draw line", 2, 2, 88, kq_quill_drawline},
    {"Draw", "Square", "Draw square", 3, 15, 88, kq_quill_drawsquare},
    {"Draw", "Box", "Draw box", 4, 2, 101, kq_quill_drawbox},
    {"Draw", "Curve", "Draw curve", 5, 15, 101, kq_quill_drawcurve},
    {"Draw", "Circle", "Draw circle", 6, 2, 114, kq_quill_drawcircle},
    {"Draw", "Elipse", "Draw elipse", 7, 15, 114, kq_quill_drawelipse},
    {"Draw", "Fill", "Fill", 8, 2, 127, kq_quill_drawfill},
    {"Draw", "Fill h line", "Fillh", 9, 15, 127, kq_quill_drawfillh},
    {"Draw", "Fill v line", "Fillv", 9, 2, 140, kq_quill_drawfillv},
    {"Brush", "Get point", "Get point", 0, 2, 75, kq_quill_brushgetpoint},
    {"Brush", "Get color", nullptr, 0, 0, 0, kq_quill_brushgetcolor},
    {"Brush", "Create", nullptr, 0, 0, 0, kq_quill_brushcreate},
    {"Brush", "Create smooth", nullptr, 0, 0, 0, kq_quill_brushcreatesmooth},
    {"Brush", "Move", "Move", 23, 2, 166, kq_quill_brushmove},
    {"Brush", "Copy", "Copy", 22, 15, 166, kq_quill_brushcopy},
    {"Brush", "Mirror h", "Mirrorh", 24, 2, 179, kq_quill_brushmirrorh},
    {"Brush", "Mirror v", "Mirrorv", 25, 15, 179, kq_quill_brushmirrorv},
    {"Brush", "Rotate", "Rotate", 26, 2, 192, kq_quill_brushrotate},
    {"Brush", "Set size", "Brush set size", 20, 2, 205, kq_quill_brushsetsize},
    {"Brush", "Change size", "Brush change size", 19, 15, 205, kq_quill_brushchangesize},
    {"Brush", "Set small text", nullptr, 0, 0, 0, kq_quill_brushsetsmalltext},
    {"Brush", "Set text", "Draw text", 11, 15, 140, kq_quill_brushsettext},
    {"Colors", "Import", "Color import", 16, 183, 179, kq_quill_colorsimport},
    {"Colors", "Default", "Color default", 21, 196, 179, kq_quill_colorsdefault},
    {"Colors", "Copy", "Color copy", 29, 209, 179, kq_quill_colorscopy},
    {"Colors", "Gradient", "Color gradient", 30, 222, 179, kq_quill_colorsgradient},
    {"Colors", "Scan", "Color scan", 31, 235, 179, kq_quill_colorsscan},
    {"Colors", "Monochrome", "Color monochrome", 32, 248, 179, kq_quill_colorsmonochrome},
    {"Colors", "Adjust", "Color adjust", 33, 261, 179, kq_quill_colorsadjust},
    {"Colors", "Copy block", "Color copy block", 34, 274, 179, kq_quill_colorscopyblock},
    {"Colors", "Reduce", "Color reduce", 35, 287, 179, kq_quill_colorsreduce},
    {"Colors", "Organize", "Color organize", 36, 300, 179, kq_quill_colorsorganize},
    {"Filter", "Smooth", "Filter smooth", 37, 261, 154, kq_quill_filtersmooth},
    {"Filter", "Monochrome", "Filter monochrome", 32, 274, 154, kq_quill_filtermonochrome},
    {"Filter", "Add color", "Filter add color", 33, 287, 154, kq_quill_filteraddcolor},
    {"Filter", "Replace color", "Filter replace color", 29, 300, 154, kq_quill_filterreplacecolor},
    {"Filter", "Rgb to alpha", nullptr, 0, 0, 0, kq_quill_filterrgbtoalpha},
    {"Filter", "Alpha to rgb", nullptr, 0, 0, 0, kq_quill_filteralphatorgb},
    {"Filter", "Height to norm", nullptr, 0, 0, 0, quill_heighttonorm},
    {"Filter", "Norm to height", nullptr, 0, 0, 0, quill_normtoheight},
    {"Video", "Make video", "Make video", 12, 229, 154, kq_quill_createvideo},
    {"Video", "Video info", "Video info", 15, 242, 154, kq_quill_printvideoinfo},
    {"Plugin", "Close", nullptr, 0, 0, 0, quill_pluginclose},
    {"Plugin", "Launch", nullptr, 0, 0, 0, quill_pluginlaunch},
};
const int kq_quill_nbaction = static_cast<int>(std::size(kq_quill_actions));

namespace {

// One icon picture per button row, made at start and freed at the end.
kq_tbitmap* quill_icons[std::size(kq_quill_actions)];

// The name is passed twice, as lookup key and as caption. The window keeps the address of the
// record's field and writes typed numbers there, so the record must outlive the window.
void quill_intinput(const char* name, int x, int y, int maximum, int32_t* value)
{
    kq_winbox_windowcreateintinputressource(ptr_tquill.window, name, name, x, y, 5, 0, maximum, value, 0);
}

// All check boxes share the one options word and differ only in the bit they toggle.
void quill_checkbox(const char* name, int x, int y, int32_t bit)
{
    kq_winbox_windowcreatecheckboxressource(ptr_tquill.window, name, name, x, y, static_cast<uint32_t>(bit), 0,
                                            &ptr_tquill.options, 0);
}

void quill_createmenu()
{
    ptr_tquill.menu = kq_winbox_createmenu();
    for (const kq_tquillaction& row : kq_quill_actions)
        if (row.entry) kq_winbox_addmenu(ptr_tquill.menu, row.title, row.entry);
}

void quill_createbuttons()
{
    for (int i = 0; i < kq_quill_nbaction; ++i) {
        const kq_tquillaction& row = kq_quill_actions[i];
        // Menu-only rows and separators have no button. Their icon slot stays null, which keeps
        // quill_icons and the action table on the same index.
        if (!row.button) continue;
        quill_icons[i] = kq_winbox_createicon(row.icon);
        kq_winbox_windowcreateinvisiblebuttonressource(ptr_tquill.window, row.button, "", quill_icons[i],
                                                       row.x, row.y, quill_buttonsize, quill_buttonsize, 0);
    }
}

void quill_createpalette()
{
    // Asks the window for the position of the "Palette" group box, so that box must exist before
    // this runs; quill_createcontrols creates it earlier for that reason.
    const int px = kq_winbox_windowgetposxressource(ptr_tquill.window, "Palette") / 2;
    const int py = kq_winbox_windowgetposyressource(ptr_tquill.window, "Palette") / 2;
    for (int n = 0; n < KQ_QUILL_NBPALETTE; ++n) {
        char name[KQ_STR_BUFFERSIZE];
        kq_quill_palettecellname(name, n);
        // Cells are 2 by 2 on a pitch of 4. Cell 130 is column 130 % 64 = 2 and row 130 / 64 = 2,
        // so it lies at px + 10, py + 10. The last one, 255, lies at px + 254, py + 14 and still
        // ends inside the 258 by 18 group box.
        kq_winbox_windowcreateboxressource(ptr_tquill.window, name, "", px + 4 * (n % quill_palettecolumns) + 2,
                                           py + 4 * (n / quill_palettecolumns) + 2, 2, 2, 0);
    }
}

void quill_createcontrols()
{
    kq_twbwindow* w = ptr_tquill.window;
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 28, 10, 64, ptr_tquill.name, 0);
    // Bound to the four brush colour fields, so a palette pick or a script that writes those
    // fields changes what this control works on.
    kq_winbox_windowcreatecolorressource(w, "Brush color", "Brush color", 247, 108, &ptr_tquill.alpha,
                                         &ptr_tquill.red, &ptr_tquill.green, &ptr_tquill.blue, 0);
    quill_intinput("Size x", 28, 22, 4096, &ptr_tquill.sizex);
    quill_intinput("Size y", 103, 22, 4096, &ptr_tquill.sizey);
    quill_intinput(quill_depthfield, 176, 22, 32, &ptr_tquill.bitpixel);
    kq_winbox_windowcreatelineressource(w, "Line0", "", 28, 34, 287, 0);
    kq_winbox_windowcreateboxressource(w, "Picture", "Picture", 28, 39, 128, 128, 0);
    kq_winbox_windowcreateboxressource(w, "Brush", "Brush", 247, 39, 64, 64, 0);
    quill_checkbox("Draw bar", 161, 39, KQ_QUILL_DRAWBAR);
    quill_checkbox("Coordinate", 161, 49, KQ_QUILL_COORDINATE);
    // The number typed is an exponent: 0 shows the picture at its own size and the maximum of 3
    // shows it 8 times larger.
    quill_intinput("Zoom", 161, 69, KQ_QUILL_MAXZOOM, &ptr_tquill.zoom);
    quill_intinput("Precision", 161, 81, 255, &ptr_tquill.precision);
    quill_checkbox("Change palette", 161, 59, KQ_QUILL_CHANGEPALETTE);
    kq_winbox_windowcreategroupboxressource(w, "Palette", "", 53, 195, 258, 18, 0);
    quill_createbuttons();
    kq_winbox_windowcreategroupboxressource(w, "Filter", "Filter", 258, 145, 53, 20, 0);
    kq_winbox_windowcreategroupboxressource(w, "Video", "Video", 226, 145, 27, 20, 0);
    kq_winbox_windowcreategroupboxressource(w, "Color", "Color", 180, 170, 131, 20, 0);
    kq_winbox_windowcreatecharinputressource(w, "Render", "", 161, 93, 14, ptr_tquill.render, 0);
    kq_winbox_windowcreatebuttonressource(w, "Mode", "Mode", nullptr, 224, 93, 0, 0, 0);
    quill_checkbox("Alpha", 161, 105, KQ_QUILL_ALPHA);
    quill_checkbox("Red", 161, 115, KQ_QUILL_RED);
    quill_checkbox("Green", 161, 125, KQ_QUILL_GREEN);
    quill_checkbox("Blue", 161, 135, KQ_QUILL_BLUE);
    quill_createpalette();
}

// The order matters: the menu is passed to both the content bitmap and the window, the window
// takes that bitmap, and the controls need the window to be added to.
void quill_open()
{
    quill_createmenu();
    ptr_tquill.windowpicture = kq_winbox_windowcreatebitmap(quill_title, 315, 208, ptr_tquill.menu,
                                                            kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                            kq_winbox_getcolor3());
    ptr_tquill.window = kq_winbox_windowcreate(quill_title, ptr_tquill.windowpicture, ptr_tquill.menu, 0, -1, -1);
    quill_createcontrols();
}

void quill_close()
{
    // The picture is deliberately not freed here, because kq_quill_main still returns it after
    // this call.
    kq_bitmap_free(ptr_tquill.brush);
    kq_bitmap_free(ptr_tquill.undo);
    ptr_tquill.brush = nullptr;
    ptr_tquill.undo = nullptr;
    kq_winbox_windowkill(ptr_tquill.window);
    ptr_tquill.window = nullptr;
    // The content bitmap belongs to the window killed above, so only the pointer is cleared.
    ptr_tquill.windowpicture = nullptr;
    ptr_tquill.menu = nullptr;
    // Icons go after the window, whose buttons were created with pointers to them. The slots are
    // reset here because kq_quill_main zeroes the record at each start but not this array.
    for (kq_tbitmap*& icon : quill_icons) {
        kq_bitmap_free(icon);
        icon = nullptr;
    }
}

// Applies what the user changed since the last window test. The bound fields already hold the new
// values; testing a control by name tells whether the matching change has to be carried out on the
// picture.
void quill_readcontrols()
{
    kq_twbwindow* w = ptr_tquill.window;
    if (kq_winbox_windowtestressource(w, "Name")) kq_bitmap_setname(ptr_tquill.picture, ptr_tquill.name);
    if (kq_winbox_windowtestressource(w, quill_depthfield)) kq_quill_changedepth();
    // An edited brush colour is also stored in the palette entry picked last, so brush and entry
    // stay the same colour.
    if (kq_winbox_windowtestressource(w, "Brush color"))
        kq_bitmap_setpalette(ptr_tquill.picture, ptr_tquill.currentpalette, ptr_tquill.alpha, ptr_tquill.red,
                             ptr_tquill.green, ptr_tquill.blue);
    if (kq_winbox_windowtestressource(w, "Mode")) kq_quill_selectmode();
    // Palette cells are tested after the colour control, so an edited colour lands in the entry
    // that was current while it was edited, before a click makes another entry current.
    for (int n = 0; n < KQ_QUILL_NBPALETTE; ++n) {
        char name[KQ_STR_BUFFERSIZE];
        kq_quill_palettecellname(name, n);
        if (kq_winbox_windowtestressource(w, name)) kq_quill_pickpalette(n);
    }
}

// The first row chosen from the menu (the code of the last window test) or clicked as a button.
void quill_dispatch(int code)
{
    // Table order decides when several rows would match, and the return limits each pass to one
    // action. Titles keep equal entries apart, such as "Copy" under "Brush" and under "Colors";
    // button names have no title and must be unique in the window.
    for (const kq_tquillaction& row : kq_quill_actions) {
        if (!row.action) continue;
        // Codes of 0 or less are no menu choice. The -1 of the first pass and of a declined quit
        // therefore cannot select a row, though buttons are still tested.
        const bool chosen = code > 0 && kq_winbox_getmenu(ptr_tquill.menu, row.title, row.entry) == code;
        if (chosen || (row.button && kq_winbox_windowtestressource(ptr_tquill.window, row.button))) {
            row.action();
            return;
        }
    }
}

} // namespace

// Builds the key that both creates a cell and tests it, for example "Color17" for n = 17. The
// number also keeps it distinct from the group box named plain "Color".
void kq_quill_palettecellname(char* name, int n)
{
    kq_str_copy(name, "Color");
    kq_str_appenddec(name, n);
}

// Runs a change on the picture and, if the dithering setting is not 0, dithers the result against
// the state before. The change must work in place, since the same bitmap pointer is used
// afterwards.
void kq_quill_ditheredchange(void (*change)(kq_tbitmap*, int), int value)
{
    kq_tbitmap* picture = ptr_tquill.picture;
    if (kq_field_getnamedkeyint(kq_sys_getfield(), "kestrune_dithering", 0) == 0) {
        change(picture, value);
        return;
    }
    // Copied before the change, because the dithering needs the unreduced colours as its
    // reference.
    kq_tbitmap* original = kq_bitmap_copy(picture);
    change(picture, value);
    kq_bitmap_dither(picture, original);
    kq_bitmap_free(original);
}

// The depth typed into the field: 8 and 16 dithered against the original when the engine asks so.
void kq_quill_changedepth()
{
    kq_quill_recordundo();
    kq_tbitmap* picture = ptr_tquill.picture;
    const int bits = ptr_tquill.bitpixel;
    // Any depth other than these four is refused by writing the picture's real depth back into the
    // field: typing 12 for a 24-bit picture shows 24 again.
    if (bits == 8 || bits == 16)
        kq_quill_ditheredchange(kq_bitmap_convert, bits);
    else if (bits == 24 || bits == 32)
        kq_bitmap_convert(picture, bits);
    else
        ptr_tquill.bitpixel = kq_bitmap_getbitpixel(picture);
}

void kq_quill_selectmode()
{
    // Parallel to the modes array below: the selector returns an index, which is translated there.
    // Index 6, "drawflatalpha", gives mode 8, the mode a session starts with. Modes 6 and 7 are
    // not offered.
    static constexpr const char* entries[] = {"drawflat",    "drawgour",    "drawflatadd",   "drawgouradd",
                                              "drawflatsub", "drawgoursub", "drawflatalpha", "drawgouralpha"};
    // The last two entries set the alpha modes their names give.
    static constexpr int modes[] = {0, 1, 2, 3, 4, 5, 8, 9};
    for (int i = 0; i < static_cast<int>(std::size(entries)); ++i) kq_winbox_addselect(i, entries[i], 0);
    const int chosen = kq_winbox_select("Render", nullptr, nullptr, -1, -1, 0);
    // A result outside the list, such as a negative one, keeps the current mode.
    if (chosen >= 0 && chosen < static_cast<int>(std::size(modes))) ptr_tquill.drawmode = modes[chosen];
}

void kq_quill_pickpalette(int n)
{
    // Shifts the history of picks, oldest first, so that no value is overwritten before it is
    // passed on. Starting at 0, picking 3, 7 and 9 leaves current 9, last 7 and old 3.
    ptr_tquill.oldpalette = ptr_tquill.lastpalette;
    ptr_tquill.lastpalette = ptr_tquill.currentpalette;
    ptr_tquill.currentpalette = n;
    kq_tbitmap* picture = ptr_tquill.picture;
    kq_bitmap_getpalette(picture, n, &ptr_tquill.alpha, &ptr_tquill.red, &ptr_tquill.green, &ptr_tquill.blue);
    // The bar shows each cell opaque, and that is the colour picked: an entry's alpha of 0 is one
    // nobody gave it (a new picture's colour cube, a palette read without alphas) and would draw
    // nothing. Only an 8-bit picture whose palette carries transparency means it.
    if (ptr_tquill.alpha == 0 && !(kq_bitmap_getbitpixel(picture) == 8 && kq_bitmap_isalphapresent(picture) != 0))
        ptr_tquill.alpha = 255;
    // Dropping the brush makes the tools draw plain pixels in the colour just picked.
    kq_bitmap_free(ptr_tquill.brush);
    ptr_tquill.brush = nullptr;
}

kq_tbitmap* kq_quill_newscreenpicture()
{
    return kq_bitmap_create(KQ_QUILL_NEWNAME, kq_screen_getsizex(), kq_screen_getsizey(), 24);
}

kq_tbitmap* kq_quill_main(kq_tbitmap* picture)
{
    kq_screen_clear();
    // Clears the pointers without freeing anything. That relies on quill_close having released
    // brush and undo of an earlier session, and on its picture having gone to that session's
    // caller.
    ptr_tquill = {};
    kq_quill_forgetsaved();
    // The flag outlives a session. Left set from the previous quit, it would end the loop before
    // its first pass.
    quill_leave = false;
    ptr_tquill.picture = picture ? picture : kq_quill_newscreenpicture();
    quill_givepalette(ptr_tquill.picture);
    ptr_tquill.drawmode = KQ_QUILL_STARTDRAWMODE;
    // Start options are 8 + 16 + 32 + 64 = 120: the four channel boxes are ticked, while "Draw
    // bar", "Coordinate" and "Change palette" are clear.
    ptr_tquill.options = KQ_QUILL_STARTOPTIONS;
    // The brush starts opaque white: a zeroed colour would draw black at alpha 0, and the first
    // stroke on a new (black) picture would show nothing.
    ptr_tquill.alpha = ptr_tquill.red = ptr_tquill.green = ptr_tquill.blue = 255;
    quill_open();
    // Stays in scope until the function returns, so the work is registered for the whole editing
    // loop. It is created after the picture is set, which the work's unsaved check concerns.
    const kq_trunningwork running(quill_work);
    ptr_tquill.precision = 255;
    kq_quill_displaywindow();
    // No window test has run yet, so the first pass starts with a code that selects no menu entry.
    int code = -1;
    while (!quill_leave) {
        quill_readcontrols();
        quill_dispatch(code);
        // Skips the redraw and the wait for input once quitting was confirmed in the dispatch.
        if (quill_leave) break;
        kq_quill_displaywindow();
        int32_t x = 0, y = 0;
        code = kq_winbox_windowtest(ptr_tquill.window, &x, &y);
        // Here -1 means the user asked to close the window. If quitting is declined, the loop goes
        // on with -1, which the dispatch ignores as a menu code.
        if (code == -1 && kq_winbox_request("Do you want to quit Quillora?", -1, -1) == 0) break;
    }
    quill_close();
    // Read from the record rather than the parameter, because loading, undo or a script may have
    // replaced the bitmap passed in.
    return ptr_tquill.picture;
}

void kq_quill_recordundo()
{
    // There is only one slot, so each snapshot discards the one before. Callers take it before
    // they change or free the picture.
    kq_bitmap_free(ptr_tquill.undo);
    ptr_tquill.undo = ptr_tquill.picture ? kq_bitmap_copy(ptr_tquill.picture) : nullptr;
    kq_str_copy(ptr_tquill.undofilename, ptr_tquill.filename);
}

void kq_quill_undo()
{
    // Nothing recorded yet, so nothing happens. Otherwise the swap keeps the current picture in
    // the slot, and a second undo brings it back. The file names swap along, so the target of Save
    // follows the picture.
    if (!ptr_tquill.undo) return;
    std::swap(ptr_tquill.undo, ptr_tquill.picture);
    std::swap(ptr_tquill.undofilename, ptr_tquill.filename);
}

// The scroll is in screen pixels, so it is added before the shift scales down to picture pixels.
// With a shift of 3, scroll 40 and pointer 25 give 65 >> 3 = 8. The result is not limited to the
// picture's size.
int kq_quill_getmousex() { return (ptr_tquill.viewx + kq_mouse_getposx()) >> kq_quill_zoomshift(); }

int kq_quill_getmousey() { return (ptr_tquill.viewy + kq_mouse_getposy()) >> kq_quill_zoomshift(); }

kq_tbitmap* kq_quill_getbitmap() { return ptr_tquill.picture; }

kq_tbitmap* kq_quill_getbrush() { return ptr_tquill.brush; }

void kq_quill_setbitmap(kq_tbitmap* picture)
{
    // Passing the held picture back must do nothing, otherwise it would be freed and then kept.
    // Any other picture is owned by the record from here on; undo slot and file name are not
    // touched.
    if (picture == ptr_tquill.picture) return;
    kq_bitmap_free(ptr_tquill.picture);
    ptr_tquill.picture = picture;
}

void kq_quill_setbrush(kq_tbitmap* brush)
{
    // The same guard as for the picture. Passing null removes the brush, and the tools go back to
    // plain pixels.
    if (brush == ptr_tquill.brush) return;
    kq_bitmap_free(ptr_tquill.brush);
    ptr_tquill.brush = brush;
}

void kq_quill_getbrushcolor(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue)
{
    *alpha = ptr_tquill.alpha;
    *red = ptr_tquill.red;
    *green = ptr_tquill.green;
    *blue = ptr_tquill.blue;
}

// Changes the brush colour alone, storing the values as given. Unlike an edit in the "Brush color"
// control, it does not write the current palette entry.
void kq_quill_setbrushcolor(int alpha, int red, int green, int blue)
{
    ptr_tquill.alpha = alpha;
    ptr_tquill.red = red;
    ptr_tquill.green = green;
    ptr_tquill.blue = blue;
}

int kq_quill_getprecision() { return ptr_tquill.precision; }

// The entry picked two picks before the current one; kq_quill_getlastpalette gives the one
// directly before it.
int kq_quill_getoldpalette() { return ptr_tquill.oldpalette; }

int kq_quill_getlastpalette() { return ptr_tquill.lastpalette; }

int kq_quill_getcurrentpalette() { return ptr_tquill.currentpalette; }
