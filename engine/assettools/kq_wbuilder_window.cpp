// The world builder's window: the grid view clicked and painted over, the selected cell's controls,
// the texture strip, the mode boxes and the menu of file, bank, instance, light and plug-in
// commands.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_types.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Runs the world builder's window as a loop of passes over one form and the global builder state.
// Each pass runs the menu command chosen in the pass before, moves the selection on a grid press,
// writes changed controls into the selected cell, reads that cell back into the form, and then
// draws the window with the grid and texture strip over it. The window holds pointers into both
// the form and the global state, so the form has to outlive it. Pressing the grid in copy mode
// also copies attributes from cell to cell, as the mode bits select. The view functions at the end
// install the built level, draw a frame of it and take it down again.
constexpr int WBUILDER_STRIP = 8;        // texture buttons
constexpr int WBUILDER_STRIPPICTURE = 64; // pixels a side of a strip picture
constexpr int WBUILDER_STRIPINSET = 4;
constexpr int WBUILDER_WHITE = 255;
constexpr int WBUILDER_GREY = 128;
constexpr int WBUILDER_LEVELSHADE = 16; // view colour steps a floor level or a sector

// The window's bound values, alive for one call.
struct wbuilder_form {
    kq_tbase* level;
    kq_twbwindow* window;
    kq_twinboxmenu* menu;
    // Working copies for the selected cell: wbuilder_refresh fills them each pass and
    // wbuilder_cellcontrols writes a changed one back. The slot is the exception: it belongs to
    // the window and picks which model slot the offsets and angles refer to.
    int32_t cellflags, floorlevel, ceilinglevel, sector, portal, portalsize, primitive, slot;
    int32_t offset[3], angle[3];
    // The builder keeps its cell size as a float, but the input field binds an integer, so the
    // value passes through this copy both ways.
    int32_t size;
    int32_t zero;                    // the scrollers' minimum
    int32_t rowsmax, columnsmax;     // the view scrollers' maxima: the grid's size
    int32_t lasttexture;             // the strip scroller's maximum
    int32_t rowstarget, columnstarget, striptarget;
    int32_t firsttexture;
    // Set by the Exit command and read by wbuilder_pass right after the menu has run, so that
    // nothing more is drawn in that pass.
    bool leave;
    kq_twrittenwork work; // what the builder held when last loaded or saved
};

// ---- Menu ----

struct wbuilder_command {
    const char* title;
    const char* entry;
    void (*run)(wbuilder_form&); // null for a separator
};

// The lambda captures nothing and reads the global name when it is called, so a name changed by
// Load or Save as is picked up without making a new document.
kq_tworkdocument wbuilder_document(const wbuilder_form& f)
{
    return kq_savedwork_document("World builder", []() -> const char* { return ptr_twbuilder.filename; }, f.work);
}

// The commands that free or replace the builder's content ask first when its work would be lost.
template <void (*Command)(wbuilder_form&)> void wbuilder_discarding(wbuilder_form& f)
{
    // The document is made afresh for each question, and the command is dropped unless discard()
    // gives true.
    if (wbuilder_document(f).discard()) Command(f);
}

void wbuilder_menunew(wbuilder_form& f)
{
    // The scroller maxima are copies bound to the window, so they are taken again from the grid
    // that now stands. Emptying the file name keeps the new world from being tied to the file
    // edited before.
    kq_wbuilder_new();
    f.rowsmax = ptr_twbuilder.sizey;
    f.columnsmax = ptr_twbuilder.sizex;
    ptr_twbuilder.filename[0] = '\0';
}

// A load says on the console what failed: the builder's content counts as its file's when the
// file holds what a save would store.
void wbuilder_menuload(wbuilder_form& f)
{
    kq_wbuilder_editorload();
    f.work.heldby(ptr_twbuilder.filename);
}

// The grid cleared and made again from a picture's pixels.
void wbuilder_menuimportbitmap(wbuilder_form&) { kq_wbuilder_importbitmap(nullptr); }
// Frees the builder's content but leaves the window open, which is why wbuilder_selectedcell and
// wbuilder_drawgrid test for a missing grid.
void wbuilder_menuclose(wbuilder_form&) { kq_wbuilder_free(); }

// The save function is a template argument so that each instance is a plain function that fits the
// command table. Save returns nothing, so whether the work now counts as stored is settled from
// the file afterwards, as it is after a load.
template <void (*Save)()> void wbuilder_filed(wbuilder_form& f)
{
    Save();
    f.work.heldby(ptr_twbuilder.filename);
}

// Generating and ungenerating mirror each other on the enabled bit. The bit is changed after the
// call, so the builder function still sees the state the user left, and the Enabled box shows the
// change because it is bound to the same flags word.
void wbuilder_menugenerate(wbuilder_form& f)
{
    kq_wbuilder_generate(f.level);
    ptr_twbuilder.flags &= ~KQ_WBUILDER_ENABLED;
}

void wbuilder_menuungenerate(wbuilder_form& f)
{
    kq_wbuilder_ungenerate(f.level);
    ptr_twbuilder.flags |= KQ_WBUILDER_ENABLED;
}

// The rows are added to the menu in this order, and the title and entry texts are also the key by
// which wbuilder_menucommand finds a choice again. If two rows had the same pair, the first would
// run.
const wbuilder_command wbuilder_commands[] = {
    {"File", "New", wbuilder_discarding<wbuilder_menunew>},
    {"File", "Load", wbuilder_discarding<wbuilder_menuload>},
    {"File", "Save", wbuilder_filed<kq_wbuilder_editorsave>},
    {"File", "Save as", wbuilder_filed<kq_wbuilder_editorsaveas>},
    {"File", "Import bitmap", wbuilder_discarding<wbuilder_menuimportbitmap>},
    {"File", "Generate", wbuilder_menugenerate},
    {"File", "Ungenerate", wbuilder_menuungenerate},
    {"File", "Close", wbuilder_discarding<wbuilder_menuclose>},
    {"File", KQ_WINBOX_MENUSEPARATOR, nullptr},
    {"File", "Import model", [](wbuilder_form&) { kq_wbuilder_importmodeldialog(); }},
    {"File", "Import texture", [](wbuilder_form&) { kq_wbuilder_importtexturedialog(); }},
    {"File", KQ_WINBOX_MENUSEPARATOR, nullptr},
    {"File", "Options", [](wbuilder_form&) { kq_kestrune_option(); }},
    {"File", "View", [](wbuilder_form& f) { kq_baseed_move(f.level); }},
    {"File", KQ_WINBOX_MENUSEPARATOR, nullptr},
    {"File", "Exit", [](wbuilder_form& f) { f.leave = true; }},
    {"Bitmap", "Insert", [](wbuilder_form&) { kq_wbuilder_bitmapinsert(); }},
    {"Bitmap", "Delete", [](wbuilder_form&) { kq_wbuilder_bitmapdelete(); }},
    {"Bitmap", "Edit", [](wbuilder_form&) { kq_wbuilder_bitmapedit(); }},
    {"Model", "Insert", [](wbuilder_form&) { kq_wbuilder_modelinsert(); }},
    {"Model", "Delete", [](wbuilder_form&) { kq_wbuilder_modeldelete(); }},
    {"Model", "Replace", [](wbuilder_form&) { kq_wbuilder_modelreplace(); }},
    {"Instanc", "Insert", [](wbuilder_form& f) { kq_wbuilder_instanceinsert(f.level); }},
    {"Instanc", "Delete", [](wbuilder_form&) { kq_wbuilder_instancedelete(); }},
    {"Instanc", "Property", [](wbuilder_form& f) { kq_wbuilder_instanceproperty(f.level); }},
    {"Light", "Insert", [](wbuilder_form& f) { kq_wbuilder_lightinsert(f.level); }},
    {"Light", "Delete", [](wbuilder_form&) { kq_wbuilder_lightdelete(); }},
    {"Light", "Property", [](wbuilder_form& f) { kq_wbuilder_lightproperty(f.level); }},
    {"Light", "Export", [](wbuilder_form& f) { kq_wbuilder_lightexport(f.level); }},
    {"Plugin", "Load", [](wbuilder_form&) { kq_kestrune_pluginload(); }},
    {"Plugin", "Close", [](wbuilder_form&) { kq_kestrune_pluginclose(); }},
    {"Plugin", "Launch", [](wbuilder_form&) { kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); }},
};

void wbuilder_menucommand(wbuilder_form& f, int code)
{
    // The code is compared with the one the menu gives for each row. Separators have no function
    // and are skipped first, and the search ends at the first match, so one choice runs one
    // command.
    for (const wbuilder_command& c : wbuilder_commands)
        if (c.run != nullptr && code == kq_winbox_getmenu(f.menu, c.title, c.entry)) {
            c.run(f);
            return;
        }
}

// ---- Window ----

kq_twbwindow* wbuilder_createwindow(wbuilder_form& f)
{
    // Fields bound through this reference, such as the position, the view offsets and the mode
    // boxes, are written by the window straight into the global builder. Those bound through the
    // form reach a cell by way of wbuilder_cellcontrols.
    kq_twbuilder& s = ptr_twbuilder;
    f.menu = kq_winbox_createmenu();
    for (const wbuilder_command& c : wbuilder_commands) kq_winbox_addmenu(f.menu, c.title, c.entry);
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap("World builder", 317, 207, f.menu, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate("World builder", picture, f.menu, 0, -1, -1);
    // The name serves both as the label shown and as the key given to wbuilder_changed, so
    // renaming a field here means renaming it there too.
    const auto intinput = [w](const char* name, int x, int y, int width, int minimum, int maximum, int32_t* value) {
        kq_winbox_windowcreateintinputressource(w, name, name, x, y, width, minimum, maximum, value, 0);
    };
    const auto check = [w](const char* name, int x, int y, int32_t mask, int32_t* value) {
        kq_winbox_windowcreatecheckboxressource(w, name, name, x, y, static_cast<uint32_t>(mask), 0, value, 0);
    };
    const auto button = [w](const char* name, const char* text, int x, int y) {
        kq_winbox_windowcreatebuttonressource(w, name, text, nullptr, x, y, 0, 0, 0);
    };
    // The boxes are 32 wide and start every 37 units, so box 1 starts at 39 and box 7 at 261. The
    // names Texture0 to Texture7 are built again in wbuilder_cellcontrols and wbuilder_drawstrip
    // and have to match.
    const auto texture = [w](int k) {
        char name[16];
        std::snprintf(name, sizeof name, "Texture%d", k);
        kq_winbox_windowcreateblackboxressource(w, name, "", 2 + 37 * k, 167, 32, 32, 0);
    };
    kq_winbox_windowcreateboxressource(w, "Blockeditor", "", 2, 10, 128, 128, 0);
    for (int k = 0; k <= 4; ++k) texture(k);
    kq_winbox_windowcreatehscrollerressource(w, "Pointertext", "", 2, 204, &f.zero, &f.lasttexture, 4, &f.firsttexture,
                                             &f.striptarget, 0);
    for (int k = 7; k >= 5; --k) texture(k);
    intinput("Floor", 150, 19, 5, 0, 255, &f.floorlevel);
    intinput("Ceiling", 150, 31, 5, 0, 255, &f.ceilinglevel);
    button("Update view", "Update view", 148, 149);
    intinput("Posx", 130, 204, 5, -65535, 65535, &s.posx);
    intinput("Posy", 177, 204, 5, -65535, 65535, &s.posy);
    intinput("Posz", 225, 204, 5, -65535, 65535, &s.posz);
    intinput("Size", 272, 204, 5, -65535, 65535, &f.size);
    kq_winbox_windowcreategroupboxressource(w, "Grid", "Grid", 147, 97, 166, 48, 0);
    kq_winbox_windowcreategroupboxressource(w, "Block", "Block", 147, 10, 166, 83, 0);
    check("Disp floor", 150, 43, KQ_WBUILDER_CELLFLOOR, &f.cellflags);
    check("Disp ceil", 150, 53, KQ_WBUILDER_CELLCEILING, &f.cellflags);
    kq_winbox_windowcreatehscrollerressource(w, "Hscroller", "", 2, 142, &f.zero, &f.columnsmax, 4, &s.viewx,
                                             &f.columnstarget, 0);
    kq_winbox_windowcreatevscrollerressource(w, "Vscroller", "", 134, 10, &f.zero, &f.rowsmax, 4, &s.viewy,
                                             &f.rowstarget, 0);
    check("Copy mode", 150, 106, KQ_WBUILDER_COPYMODE, &s.flags);
    check("Floor mode", 262, 107, KQ_WBUILDER_FLOORMODE, &s.flags);
    check("Ceiling mod", 203, 107, KQ_WBUILDER_CEILINGMODE, &s.flags);
    intinput("Sector", 210, 52, 5, 0, 255, &f.sector);
    button("Collision", "Collision", 150, 80);
    button("Select model", "Select model", 210, 13);
    intinput("Mpx", 210, 26, 3, INT32_MIN, INT32_MAX, &f.offset[0]);
    intinput("Max", 210, 38, 3, 0, 8191, &f.angle[0]);
    check("Disp sect", 150, 116, KQ_WBUILDER_SHOWSECTORS, &s.flags);
    check("Enabled", 87, 204, KQ_WBUILDER_ENABLED, &s.flags);
    intinput("Portal", 210, 64, 5, 0, 4, &f.portal);
    check("Cwall mode", 203, 117, KQ_WBUILDER_CEILINGWALLMODE, &s.flags);
    check("Fwall mode", 262, 117, KQ_WBUILDER_FLOORWALLMODE, &s.flags);
    kq_winbox_windowcreatelineressource(w, "Line", "", 2, 163, 315, 0);
    // The bound bit is the floor's, so that is the state this box shows. A press is carried out by
    // wbuilder_toggleside on the cell itself, and the next refresh brings the bound word back in
    // line.
    check("Hide", 210, 80, KQ_WBUILDER_CELLFLOORHIDDEN, &f.cellflags);
    check("Two sided", 269, 80, KQ_WBUILDER_CELLFLOORTWOSIDED, &f.cellflags);
    intinput("Psiz", 269, 64, 5, 0, 255, &f.portalsize);
    check("Level mod", 150, 127, KQ_WBUILDER_LEVELMODE, &s.flags);
    check("Shad mode", 203, 127, KQ_WBUILDER_SHADEMODE, &s.flags);
    check("Collis mod", 262, 127, KQ_WBUILDER_COLLISIONMODE, &s.flags);
    check("Sect mod", 150, 137, KQ_WBUILDER_SECTORMODE, &s.flags);
    check("Prim mod", 203, 137, KQ_WBUILDER_PRIMITIVEMODE, &s.flags);
    check("Model mod", 262, 137, KQ_WBUILDER_MODELMODE, &s.flags);
    intinput("Prim", 269, 52, 5, 0, 4, &f.primitive);
    // The slot indexes the cell's model, offset and angle arrays with no further test, so this
    // range has to stay within KQ_WBUILDER_NBSLOT.
    intinput("Index", 265, 14, 5, 0, KQ_WBUILDER_NBSLOT - 1, &f.slot);
    intinput("Mpy", 245, 26, 3, INT32_MIN, INT32_MAX, &f.offset[1]);
    intinput("Mpz", 280, 26, 3, INT32_MIN, INT32_MAX, &f.offset[2]);
    intinput("May", 245, 38, 3, 0, 8191, &f.angle[1]);
    intinput("Maz", 280, 38, 3, 0, 8191, &f.angle[2]);
    check("Disp wall", 150, 63, KQ_WBUILDER_CELLWALLS, &f.cellflags);
    kq_winbox_windowcreatelineressource(w, "Line2", "", 148, 75, 166, 0);
    button("Move view", " Move view ", 203, 149);
    return w;
}

// ---- Cell controls ----

bool wbuilder_changed(const wbuilder_form& f, const char* name) { return kq_winbox_windowtestressource(f.window, name) != 0; }

// "Hide" and "Two sided" toggle the ceiling's bit under the ceiling modes, the floor's under the
// floor modes.
void wbuilder_toggleside(kq_twbuildercell& cell, int32_t ceilingbit, int32_t floorbit)
{
    // Each bit flips on its own, so with both kinds of mode on the two sides can end up swapped
    // rather than equal. Hide on flags 4 (ceiling hidden) gives 4 ^ 4 = 0 and then 0 ^ 8 = 8: the
    // ceiling shows and the floor is hidden. With none of the four modes on, nothing changes.
    const int32_t modes = ptr_twbuilder.flags;
    if ((modes & (KQ_WBUILDER_CEILINGMODE | KQ_WBUILDER_CEILINGWALLMODE)) != 0) cell.flags ^= ceilingbit;
    if ((modes & (KQ_WBUILDER_FLOORMODE | KQ_WBUILDER_FLOORWALLMODE)) != 0) cell.flags ^= floorbit;
}

void wbuilder_cellcontrols(wbuilder_form& f, kq_twbuildercell& cell)
{
    const int32_t modes = ptr_twbuilder.flags;
    if (wbuilder_changed(f, "Floor")) cell.floorlevel = f.floorlevel;
    if (wbuilder_changed(f, "Ceiling")) cell.ceilinglevel = f.ceilinglevel;
    // The whole word is stored, not just the bit of the box pressed. That keeps the cell's other
    // bits because the previous refresh loaded the bound word from the cell.
    for (const char* name : {"Disp floor", "Disp ceil", "Disp wall"})
        if (wbuilder_changed(f, name)) cell.flags = f.cellflags;
    if (wbuilder_changed(f, "Sector")) cell.sector = f.sector;
    if (wbuilder_changed(f, "Portal")) cell.portal = f.portal;
    if (wbuilder_changed(f, "Psiz")) cell.portalsize = f.portalsize;
    // The dialog gets the address of the cell's own field, so there is no form value to copy back.
    if (wbuilder_changed(f, "Collision")) kq_winbox_idmodify("Collision id", &cell.collisionid, -1, -1);
    // With both modes on, the one value goes to ceiling and floor alike; with neither on, the
    // entry is not stored and the next refresh of the cell leaves the field as it stands.
    if (wbuilder_changed(f, "Prim")) {
        if ((modes & KQ_WBUILDER_CEILINGMODE) != 0) cell.ceilingprimitive = f.primitive;
        if ((modes & KQ_WBUILDER_FLOORMODE) != 0) cell.floorprimitive = f.primitive;
    }
    if (wbuilder_changed(f, "Select model")) wbuilder_selectmodel(f.slot);
    // Gathering the per-axis arrays lets the index a stand for x, y and z in the cell and the form
    // alike. Only the entry of the current slot is written.
    int32_t* offsets[] = {cell.offsetx, cell.offsety, cell.offsetz};
    int32_t* angles[] = {cell.anglex, cell.angley, cell.anglez};
    const char* offsetnames[] = {"Mpx", "Mpy", "Mpz"};
    const char* anglenames[] = {"Max", "May", "Maz"};
    for (int a = 0; a < 3; ++a) {
        if (wbuilder_changed(f, offsetnames[a])) offsets[a][f.slot] = f.offset[a];
        if (wbuilder_changed(f, anglenames[a])) angles[a][f.slot] = f.angle[a];
    }
    if (wbuilder_changed(f, "Hide")) wbuilder_toggleside(cell, KQ_WBUILDER_CELLCEILINGHIDDEN, KQ_WBUILDER_CELLFLOORHIDDEN);
    if (wbuilder_changed(f, "Two sided"))
        wbuilder_toggleside(cell, KQ_WBUILDER_CELLCEILINGTWOSIDED, KQ_WBUILDER_CELLFLOORTWOSIDED);
    // This is the one size that all cells share, not a property of the selected cell.
    if (wbuilder_changed(f, "Size")) ptr_twbuilder.cellsize = static_cast<float>(f.size);
    for (int k = 0; k < WBUILDER_STRIP; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Texture%d", k);
        if (wbuilder_changed(f, name)) wbuilder_texturebutton(f.firsttexture, k);
    }
}

void wbuilder_controls(wbuilder_form& f)
{
    // Without a selected cell the cell controls are passed over, while the two view buttons still
    // work. The cell comes first so that a view drawn in the same pass follows the edits.
    if (kq_twbuildercell* cell = wbuilder_selectedcell()) wbuilder_cellcontrols(f, *cell);
    if (wbuilder_changed(f, "Update view")) wbuilder_updateview(f.level);
    if (wbuilder_changed(f, "Move view")) kq_baseed_move(f.level);
}

// The bound values follow the selected cell; the floor's primitive wins when both modes are on.
void wbuilder_refresh(wbuilder_form& f)
{
    f.size = kq_float_toint(ptr_twbuilder.cellsize);
    // An empty bank gives -1 here; wbuilder_drawstrip then holds the first texture at 0.
    f.lasttexture = ptr_twbuilder.nbbitmap - 1;
    const kq_twbuildercell* cell = wbuilder_selectedcell();
    // With the selection outside the grid, or no grid at all, the fields keep the values of the
    // cell shown last.
    if (cell == nullptr) return;
    f.cellflags = cell->flags;
    f.floorlevel = cell->floorlevel;
    f.ceilinglevel = cell->ceilinglevel;
    f.sector = cell->sector;
    f.portal = cell->portal;
    f.portalsize = cell->portalsize;
    if ((ptr_twbuilder.flags & KQ_WBUILDER_CEILINGMODE) != 0) f.primitive = cell->ceilingprimitive;
    if ((ptr_twbuilder.flags & KQ_WBUILDER_FLOORMODE) != 0) f.primitive = cell->floorprimitive;
    const int32_t* const offsets[] = {cell->offsetx, cell->offsety, cell->offsetz};
    const int32_t* const angles[] = {cell->anglex, cell->angley, cell->anglez};
    for (int a = 0; a < 3; ++a) {
        // Reading through the current slot each pass is what makes the fields follow a change of
        // Index.
        f.offset[a] = offsets[a][f.slot];
        f.angle[a] = angles[a][f.slot];
    }
}

// The first texture kept inside the bank; then each bank picture shown in its box.
void wbuilder_drawstrip(wbuilder_form& f)
{
    const int count = ptr_twbuilder.nbbitmap;
    // With 20 pictures a scroll to 15 is pulled back to 12, so the eight boxes stay filled. With 5
    // pictures the upper bound is -3, which the outer max turns into 0, and the last three boxes
    // get no picture. The target is set to the same value so that the scroller agrees with the
    // clamped position.
    f.firsttexture = std::max(std::min(f.firsttexture, count - WBUILDER_STRIP), 0);
    f.striptarget = f.firsttexture;
    const int end = std::min(f.firsttexture + WBUILDER_STRIP + 1, count);
    for (int k = 0; k < WBUILDER_STRIP && f.firsttexture + k < end; ++k) {
        kq_tbitmap* bank = ptr_twbuilder.bitmap[f.firsttexture + k];
        if (bank == nullptr) continue;
        // The picture is shrunk through a copy so that the bank keeps its full size; the copy is
        // freed once drawn, since this runs for every box in every pass.
        kq_tbitmap* copy = kq_bitmap_changesize(kq_bitmap_copy(bank), WBUILDER_STRIPPICTURE, WBUILDER_STRIPPICTURE);
        char name[16];
        std::snprintf(name, sizeof name, "Texture%d", k);
        kq_screen_drawbitmap(kq_winbox_windowgetrealposxressource(f.window, name) + WBUILDER_STRIPINSET,
                             kq_winbox_windowgetrealposyressource(f.window, name) + WBUILDER_STRIPINSET, copy, 0, 255,
                             255, 255, 255);
        kq_bitmap_free(copy);
    }
}

// A left press on the grid view's box, edges included.
bool wbuilder_overgrid(const wbuilder_form& f, int* boxx, int* boxy)
{
    *boxx = kq_winbox_windowgetrealposxressource(f.window, "Blockeditor");
    *boxy = kq_winbox_windowgetrealposyressource(f.window, "Blockeditor");
    const int x = kq_mouse_getposx(), y = kq_mouse_getposy();
    // Presses on the border are accepted although they lie outside the cells; wbuilder_gridclick
    // brings them back to the nearest row or column.
    return kq_mouse_getleftbutton() != 0 && x >= *boxx && y >= *boxy &&
           x <= *boxx + kq_winbox_windowgetsizexressource(f.window, "Blockeditor") &&
           y <= *boxy + kq_winbox_windowgetsizeyressource(f.window, "Blockeditor");
}

// One pass; false once the window is to close.
bool wbuilder_pass(wbuilder_form& f, int previous, int* result)
{
    // The order matters. The menu may free or replace the grid, so it runs before a cell is looked
    // up; the click moves the selection before the controls use it; and the controls store edits
    // before wbuilder_refresh overwrites the form with the cell's values.
    wbuilder_menucommand(f, previous);
    if (f.leave) return false;
    int boxx = 0, boxy = 0;
    if (wbuilder_overgrid(f, &boxx, &boxy)) wbuilder_gridclick(boxx, boxy, kq_mouse_getposx(), kq_mouse_getposy());
    wbuilder_controls(f);
    wbuilder_refresh(f);
    kq_winbox_windowdisplay(f.window);
    // The grid and the strip are painted straight on the screen, so they come after the window,
    // which would otherwise cover them.
    wbuilder_drawgrid(kq_winbox_windowgetrealposxressource(f.window, "Blockeditor"),
                      kq_winbox_windowgetrealposyressource(f.window, "Blockeditor"), f.slot);
    wbuilder_drawstrip(f);
    int32_t x = 0, y = 0;
    // While the button stays down over the grid, each pass calls wbuilder_gridclick again, which
    // is what lets a drag carry attributes from cell to cell.
    if (wbuilder_overgrid(f, &boxx, &boxy)) {
        kq_mouse_displaydynamic();
        *result = kq_winbox_windowtestdynamic(f.window, &x, &y);
    } else {
        *result = kq_winbox_windowtest(f.window, &x, &y);
    }
    // A result of -1 closes the window; other results go to the next pass as its menu code.
    return *result != -1;
}

} // namespace

// View rows run downwards while z runs upwards, so the top row shows the highest z. With sizey 64
// and viewy 10, view row 3 is row 13 and gives z = 64 - 1 - 13 = 50. When the answer is false, x
// and z are left untouched.
bool wbuilder_viewcell(int c, int r, int* x, int* z)
{
    const kq_twbuilder& s = ptr_twbuilder;
    const int column = c + s.viewx, row = r + s.viewy;
    if (column < 0 || column >= s.sizex || row < 0 || row >= s.sizey) return false;
    *x = column;
    *z = s.sizey - 1 - row;
    return true;
}

// The result is null when there is no grid or the selection lies beyond its edge, so callers have
// to test it. It points into the grid itself and must not be kept across a command that frees or
// remakes the cells.
kq_twbuildercell* wbuilder_selectedcell()
{
    int x = 0, z = 0;
    if (ptr_twbuilder.cells == nullptr || !wbuilder_viewcell(ptr_twbuilder.selectx, ptr_twbuilder.selecty, &x, &z))
        return nullptr;
    return wbuilder_cell(x, z);
}

void wbuilder_copycell(const kq_twbuildercell& source, kq_twbuildercell& target, int32_t modes)
{
    // Replaces just the named bits and leaves the target's others alone. With bits 20, a target of
    // 12 and a source of 16, the result is (12 & ~20) | (16 & 20) = 8 | 16 = 24.
    const auto takeflags = [&](int32_t bits) { target.flags = (target.flags & ~bits) | (source.flags & bits); };
    // These three say what to copy and the ceiling, floor and wall modes say where, so one of each
    // is needed before anything moves. The model, collision and sector modes work by themselves.
    const bool level = (modes & KQ_WBUILDER_LEVELMODE) != 0, shade = (modes & KQ_WBUILDER_SHADEMODE) != 0;
    const bool primitive = (modes & KQ_WBUILDER_PRIMITIVEMODE) != 0;
    if ((modes & KQ_WBUILDER_MODELMODE) != 0)
        for (int j = 0; j < KQ_WBUILDER_NBSLOT; ++j) {
            target.modelindex[j] = source.modelindex[j];
            target.offsetx[j] = source.offsetx[j], target.offsety[j] = source.offsety[j];
            target.offsetz[j] = source.offsetz[j];
            target.anglex[j] = source.anglex[j], target.angley[j] = source.angley[j];
            target.anglez[j] = source.anglez[j];
        }
    if ((modes & KQ_WBUILDER_COLLISIONMODE) != 0) target.collisionid = source.collisionid;
    if ((modes & KQ_WBUILDER_SECTORMODE) != 0) {
        target.sector = source.sector;
        target.portal = source.portal;
        target.portalsize = source.portalsize;
    }
    const int32_t ceilingshade = KQ_WBUILDER_CELLCEILINGHIDDEN | KQ_WBUILDER_CELLCEILINGTWOSIDED;
    const int32_t floorshade = KQ_WBUILDER_CELLFLOORHIDDEN | KQ_WBUILDER_CELLFLOORTWOSIDED;
    if ((modes & KQ_WBUILDER_CEILINGMODE) != 0) {
        if (level) takeflags(KQ_WBUILDER_CELLCEILING), target.ceilinglevel = source.ceilinglevel;
        if (shade) {
            takeflags(ceilingshade);
            target.ceilingtexture = source.ceilingtexture, target.ceilingmaterial = source.ceilingmaterial;
        }
        if (primitive) target.ceilingprimitive = source.ceilingprimitive;
    }
    // Walls have no height of their own: the level mode takes only the shared wall bit here and
    // leaves the cell's floor and ceiling levels alone. The shade bits are the same ones the
    // ceiling mode takes.
    if ((modes & KQ_WBUILDER_CEILINGWALLMODE) != 0) {
        if (level) takeflags(KQ_WBUILDER_CELLWALLS);
        if (shade) {
            takeflags(ceilingshade);
            target.ceilingwalltexture = source.ceilingwalltexture;
            target.ceilingwallmaterial = source.ceilingwallmaterial;
        }
    }
    if ((modes & KQ_WBUILDER_FLOORMODE) != 0) {
        if (level) takeflags(KQ_WBUILDER_CELLFLOOR), target.floorlevel = source.floorlevel;
        if (shade) {
            takeflags(floorshade);
            target.floortexture = source.floortexture, target.floormaterial = source.floormaterial;
        }
        if (primitive) target.floorprimitive = source.floorprimitive;
    }
    if ((modes & KQ_WBUILDER_FLOORWALLMODE) != 0 && shade) {
        takeflags(floorshade);
        target.floorwalltexture = source.floorwalltexture, target.floorwallmaterial = source.floorwallmaterial;
    }
}

void wbuilder_gridclick(int boxx, int boxy, int px, int py)
{
    kq_twbuilder& s = ptr_twbuilder;
    // The old selection is kept before it is overwritten, because it is the source of the copy. In
    // a drag each cell reached becomes the next source, so the attributes spread along the path.
    const int previousx = s.selectx, previousy = s.selecty;
    // Division rounds toward zero, so the 4 pixels before the first column (-4 / 8 = 0) count as
    // column 0. At the far side, 260 pixels from the box gives 256 / 8 = 32, which is held at 31.
    s.selectx = std::min((px - boxx - KQ_WBUILDER_VIEWINSET) / KQ_WBUILDER_VIEWCELL, KQ_WBUILDER_VIEWCELLS - 1);
    s.selecty = std::min((py - boxy - KQ_WBUILDER_VIEWINSET) / KQ_WBUILDER_VIEWCELL, KQ_WBUILDER_VIEWCELLS - 1);
    // Holding the button on one cell repeats this call with the same selection, which must not
    // copy a cell onto itself.
    if ((s.flags & KQ_WBUILDER_COPYMODE) == 0 || (s.selectx == previousx && s.selecty == previousy)) return;
    int sx = 0, sz = 0, tx = 0, tz = 0;
    // Both cells have to lie inside the grid. If either does not, the selection has still moved
    // but nothing is copied.
    if (s.cells == nullptr || !wbuilder_viewcell(previousx, previousy, &sx, &sz) ||
        !wbuilder_viewcell(s.selectx, s.selecty, &tx, &tz))
        return;
    wbuilder_copycell(*wbuilder_cell(sx, sz), *wbuilder_cell(tx, tz), s.flags);
}

namespace {

// A cell whose floor is switched off still appears when either level is not 0; other cells are
// left as background.
bool wbuilder_drawn(const kq_twbuildercell& cell)
{
    return (cell.flags & KQ_WBUILDER_CELLFLOOR) != 0 || cell.floorlevel != 0 || cell.ceilinglevel != 0;
}

// An edge is drawn toward a neighbour of other levels or without a shown floor.
bool wbuilder_edge(const kq_twbuildercell& cell, const kq_twbuildercell& neighbour)
{
    return neighbour.floorlevel != cell.floorlevel || neighbour.ceilinglevel != cell.ceilinglevel ||
           (neighbour.flags & KQ_WBUILDER_CELLFLOOR) == 0;
}

void wbuilder_white(int x, int y, int sizex, int sizey)
{
    kq_screen_drawbox(x, y, sizex, sizey, 255, WBUILDER_WHITE, WBUILDER_WHITE, WBUILDER_WHITE, 0, 255, 255, 255, 255);
}

// Which of the 9 x 9 pixels from the cell's corner a floor primitive covers.
bool wbuilder_primitivecovers(int primitive, int dx, int dy)
{
    // Shapes 2 and 3 are the two halves along the diagonal dx + dy = 8: pixel (6, 5) falls in
    // shape 2, pixel (2, 3) in shape 3, and pixels on the diagonal in both. Shape 4 takes the half
    // below the other diagonal.
    switch (primitive) {
    case 1: return true;
    case 2: return dx >= KQ_WBUILDER_VIEWCELL - dy;
    case 3: return dy <= KQ_WBUILDER_VIEWCELL - dx;
    case 4: return dy >= dx;
    default: return false;
    }
}

void wbuilder_drawcell(int x, int z, int r, int c, int slot, int X, int Y)
{
    const kq_twbuilder& s = ptr_twbuilder;
    const kq_twbuildercell& cell = *wbuilder_cell(x, z);
    if (!wbuilder_drawn(cell)) return;
    // Each level or sector adds 16 and the shade wraps at 256, so 3 gives 48 while 16 gives 0 and
    // looks like level 0. Sectors and levels use different colour channels, which tells the two
    // displays apart.
    const int shade = ((s.flags & KQ_WBUILDER_SHOWSECTORS) != 0 ? cell.sector : cell.floorlevel) * WBUILDER_LEVELSHADE % 256;
    const bool sectors = (s.flags & KQ_WBUILDER_SHOWSECTORS) != 0;
    kq_screen_drawbox(X, Y, KQ_WBUILDER_VIEWCELL, KQ_WBUILDER_VIEWCELL, 255, 0, sectors ? shade : 0, sectors ? 0 : shade,
                      0, 255, 255, 255, 255);
    // The loops run to 8 inclusive, one pixel into the next column and row. The cells to the right
    // and below are drawn later and cover that strip where they are drawn themselves.
    for (int dy = 0; dy <= KQ_WBUILDER_VIEWCELL; ++dy)
        for (int dx = 0; dx <= KQ_WBUILDER_VIEWCELL; ++dx)
            if (wbuilder_primitivecovers(cell.floorprimitive, dx, dy))
                kq_screen_drawpixel(X + dx, Y + dy, 255, WBUILDER_GREY, WBUILDER_GREY, WBUILDER_GREY, 0, 255, 255, 255,
                                    255);
    if (cell.modelindex[slot] >= 0)
        kq_screen_drawpixel(X + KQ_WBUILDER_VIEWCELL / 2, Y + KQ_WBUILDER_VIEWCELL / 2, 255, WBUILDER_WHITE,
                            WBUILDER_WHITE, WBUILDER_WHITE, 0, 255, 255, 255, 255);
    // The row and column tests stand in for bounds tests: with view offsets of 0 or more, r >= 1
    // means z + 1 is still inside the grid and c >= 1 means x - 1 is. The lower and right
    // neighbours are tested against the grid itself, so they may lie outside the view.
    if (r >= 1 && wbuilder_edge(cell, *wbuilder_cell(x, z + 1))) wbuilder_white(X, Y, KQ_WBUILDER_VIEWCELL, 1);
    if (c >= 1 && wbuilder_edge(cell, *wbuilder_cell(x - 1, z))) wbuilder_white(X, Y, 1, KQ_WBUILDER_VIEWCELL);
    if (z >= 1 && wbuilder_edge(cell, *wbuilder_cell(x, z - 1)))
        wbuilder_white(X, Y + KQ_WBUILDER_VIEWCELL, KQ_WBUILDER_VIEWCELL, 1);
    if (x + 1 < s.sizex && wbuilder_edge(cell, *wbuilder_cell(x + 1, z)))
        wbuilder_white(X + KQ_WBUILDER_VIEWCELL, Y, 1, KQ_WBUILDER_VIEWCELL);
}

} // namespace

void wbuilder_drawgrid(int boxx, int boxy, int slot)
{
    const kq_twbuilder& s = ptr_twbuilder;
    if (s.cells != nullptr)
        for (int r = 0; r < KQ_WBUILDER_VIEWCELLS; ++r)
            for (int c = 0; c < KQ_WBUILDER_VIEWCELLS; ++c) {
                int x = 0, z = 0;
                if (wbuilder_viewcell(c, r, &x, &z))
                    wbuilder_drawcell(x, z, r, c, slot, boxx + KQ_WBUILDER_VIEWINSET + KQ_WBUILDER_VIEWCELL * c,
                                      boxy + KQ_WBUILDER_VIEWINSET + KQ_WBUILDER_VIEWCELL * r);
            }
    // Drawn last so that the selection stays visible over its cell, and drawn even when there is
    // no grid or the selection is outside it.
    wbuilder_white(boxx + KQ_WBUILDER_VIEWINSET + KQ_WBUILDER_VIEWCELL * s.selectx,
                   boxy + KQ_WBUILDER_VIEWINSET + KQ_WBUILDER_VIEWCELL * s.selecty, KQ_WBUILDER_VIEWCELL,
                   KQ_WBUILDER_VIEWCELL);
}

void wbuilder_texturebutton(int first, int k)
{
    // A button past the end of the bank sets its last picture: with 3 pictures, button 5 gives
    // index 2. An empty bank gives -1, which the test below turns away.
    const int index = std::min(first + k, ptr_twbuilder.nbbitmap - 1);
    kq_twbuildercell* cell = wbuilder_selectedcell();
    if (index < 0 || cell == nullptr) return;
    const int32_t modes = ptr_twbuilder.flags;
    // The four modes are independent, so one press can set several sides, and with none on it
    // changes nothing.
    if ((modes & KQ_WBUILDER_CEILINGMODE) != 0) cell->ceilingtexture = index;
    if ((modes & KQ_WBUILDER_CEILINGWALLMODE) != 0) cell->ceilingwalltexture = index;
    if ((modes & KQ_WBUILDER_FLOORMODE) != 0) cell->floortexture = index;
    if ((modes & KQ_WBUILDER_FLOORWALLMODE) != 0) cell->floorwalltexture = index;
}

void wbuilder_selectmodel(int slot)
{
    kq_twbuildercell* cell = wbuilder_selectedcell();
    if (cell == nullptr) return;
    // A reference into the cell, so the assignment at the end changes the cell directly.
    int32_t& model = cell->modelindex[slot];
    char question[KQ_WBUILDER_NAMESIZE + 96];
    // An index outside the bank is treated like an empty slot, so wbuilder_modelname is asked for
    // a name only within the bank's count.
    if (model < 0 || model >= ptr_twbuilder.nbmodel)
        std::snprintf(question, sizeof question,
                      "Currently no model are present in current bank, do you want to select one?");
    else
        std::snprintf(question, sizeof question,
                      "Currently the model '%s' in present in current bank, do you want to change it?",
                      wbuilder_modelname(model));
    if (kq_winbox_request(question, -1, -1) != 0) return;
    // A cancelled list answers -1, the same value that marks a slot without a model, so cancelling
    // here empties the slot.
    model = wbuilder_choose("Select model", ptr_twbuilder.nbmodel, wbuilder_modelname);
}

void wbuilder_cameratoview(kq_tbase* base)
{
    kq_base_setcamerapos(base, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    kq_base_setcameraang(base, ptr_tbaseed.cameraangx, ptr_tbaseed.cameraangy, ptr_tbaseed.cameraangz);
}

// wbuilder_installview sets the camera from these same fields, so a view stored here is the one
// the next install starts from.
void wbuilder_viewtocamera(kq_tbase* base)
{
    kq_base_getcamerapos(base, &ptr_tbaseed.cameraposx, &ptr_tbaseed.cameraposy, &ptr_tbaseed.cameraposz);
    kq_base_getcameraang(base, &ptr_tbaseed.cameraangx, &ptr_tbaseed.cameraangy, &ptr_tbaseed.cameraangz);
}

void wbuilder_installview(kq_tbase* base)
{
    // The 3D engine and the sound are up before the builder's models and the level are installed
    // on them. The camera and the actors are set last, on the installed level.
    // wbuilder_uninstallview undoes the four installs in exactly the reverse order, so a step
    // added here needs its counterpart there.
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_wbuilder_installdisplay(base);
    kq_base_install(base);
    wbuilder_cameratoview(base);
    for (int a = 0; a < kq_base_getnbactor(base); ++a) kq_actor_setdisplayon(kq_base_getindexedactor(base, a));
}

void wbuilder_uninstallview(kq_tbase* base)
{
    kq_base_uninstall(base);
    kq_wbuilder_uninstalldisplay(base);
    kq_sound_reset();
    kq_eng3d_uninstall();
}

void wbuilder_updateview(kq_tbase* base)
{
    // The whole install and removal surrounds a single frame, so a press of Update view leaves
    // nothing installed when the window's loop goes on.
    wbuilder_installview(base);
    kq_eng3d_clearscreen();
    kq_baseed_display(base);
    wbuilder_uninstallview(base);
}

void kq_wbuilder_launch(kq_tbase* base)
{
    if (base == nullptr || kq_base_getworld3d(base) == nullptr) return;
    kq_twbuilder& s = ptr_twbuilder;
    // Copy mode starts off so that the first press only selects and does not copy from whatever
    // cell was selected before.
    s.flags &= ~KQ_WBUILDER_COPYMODE;
    s.filename[0] = '\0';
    // Zero-filling matters: the slot, the first texture, the scroller minimum and the leave flag
    // all start from it.
    wbuilder_form f{};
    // Set before the document is made from this work, so that the document has the function that
    // writes the builder's content.
    f.work.write = kq_wbuilder_save;
    const kq_tworkdocument document = wbuilder_document(f);
    // A named object, so it lasts until the function returns, after the window is gone; an unnamed
    // temporary would end on this line.
    const kq_trunningwork running(document);
    f.level = base;
    f.rowsmax = s.sizey;
    f.columnsmax = s.sizex;
    // Comes after the level and the maxima are set, since the window is given pointers to the
    // form's fields.
    f.window = wbuilder_createwindow(f);
    int previous = 0, result = 0;
    while (wbuilder_pass(f, previous, &result)) previous = result;
    // The window goes while the form it points into is still alive.
    kq_winbox_windowkill(f.window);
}
