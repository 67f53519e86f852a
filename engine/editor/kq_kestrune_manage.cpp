// The desktop's clicks: the level view's cursor, the window's controls, and the project tree's
// rows, numbered by the same walk that draws them. A left click folds a node or runs an item's
// default action; a right click opens the popup of commands that apply to the line.
#include <cstddef>
#include <cstdint>

#include "engine/core/kq_console.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/editor/kq_kestrune_tree.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

// The name dialogs edit the records' own name fields in place.
static_assert(sizeof(kq_tworld3d::name) == KQ_WINBOX_TEXTSIZE);
// kq_winbox_stringmodify is handed a bare pointer with no length, so a name field whose size
// drifts from KQ_WINBOX_TEXTSIZE has to stop the build here rather than go wrong in a dialog.
static_assert(sizeof(kq_tscn3d::name) == KQ_WINBOX_TEXTSIZE);
static_assert(KQ_PATHFIND_NAMESIZE == KQ_WINBOX_TEXTSIZE);

namespace {

// The title is half of the key under which a popup entry is added and later looked up, so both
// calls in kestrune_rollpopup have to use this same text.
constexpr const char KESTRUNE_POPUPTITLE[] = "Submenu";
// Must stay equal to the value that kq_kestrune_viewmode documents for showing the level alone.
constexpr int KESTRUNE_VIEWONLYMODE = 2;

// A command of a tree line: the current level and the item's index (0 for node lines).
using kestrunecommand = void (*)(kq_tbase* level, int index);

// One popup row. The label is more than display text: the chosen code is matched by title and
// label, so two equal labels in one table would both lead to the first of them.
struct kestruneentry {
    const char* entry;
    // A plain function pointer, which lambdas without captures convert to. That keeps the tables
    // constexpr, and it is why level and index arrive as arguments.
    kestrunecommand run;
};

// A view of one of the static tables below, owning nothing. The default, with count 0, means that
// the line has no popup.
struct kestrunepopup {
    const kestruneentry* entries = nullptr;
    size_t count = 0;
};

// The length is deduced from the array, so a table can gain or lose rows without a count to keep
// in step.
template <size_t N> constexpr kestrunepopup kestrune_popupof(const kestruneentry (&entries)[N]) { return {entries, N}; }

// Joined to a command by the comma operator, which finishes the left side first, so the console
// opens only after the operation has returned.
void kestrune_console() { kq_winbox_consol(-1, -1); }
// The prompt is printed before the console is opened, so it is already among the text when the
// window comes up.
void kestrune_closeconsole()
{
    kq_winbox_printconsol("Press close to continue.");
    kestrune_console();
}

// Both parameters are ignored because the world is held by the editor and not by the level; they
// exist only to fit kestrunecommand. Without a world the command does nothing.
void kestrune_renameworld(kq_tbase*, int)
{
    kq_tworld3d* world = kq_baseed_getptrworld3d();
    if (world != nullptr) kq_winbox_stringmodify("World3d name", kq_world3d_getname(world), -1, -1);
}

// Works like kestrune_renameworld, on the editor's scene. It is both the left action and the popup
// entry of its line.
void kestrune_renamescene(kq_tbase*, int)
{
    kq_tscn3d* scene = kq_baseed_getptrscn3d();
    if (scene != nullptr) kq_winbox_stringmodify("Scn3d name", kq_scn3d_getname(scene), -1, -1);
}

// ---- Popups of the node lines ----

constexpr kestruneentry KESTRUNE_BASICNODE[] = {
    {"New", [](kq_tbase*, int) { kq_baseed_newbasic(); }},
    {"Compile", [](kq_tbase* l, int) { kq_baseed_compilebasic(l), kestrune_console(); }},
    {"Recompile all", [](kq_tbase* l, int) { kq_baseed_recompileallbasic(l), kestrune_console(); }},
    {"Import all", [](kq_tbase*, int) { kq_baseed_basicimportall(), kestrune_closeconsole(); }},
    {"Export all", [](kq_tbase*, int) { kq_baseed_basicexportall(), kestrune_closeconsole(); }},
    {"Set password", [](kq_tbase*, int) { kq_baseed_basicsetpassword(nullptr); }},
    {"Encrypt all", [](kq_tbase*, int) { kq_baseed_basicencryptall(); }},
    {"Decrypt all", [](kq_tbase*, int) { kq_baseed_basicdecryptall(); }},
};
// The order in a node table is free, since a left click on a node folds it and no code picks a
// node entry by position. The item tables further down are different.
constexpr kestruneentry KESTRUNE_FIELDNODE[] = {
    {"Insert", [](kq_tbase*, int) { kq_baseed_insertfield(); }},
    {"Import", [](kq_tbase* l, int) { kq_baseed_importfield(l); }},
    {"Field to actor", [](kq_tbase* l, int) { kq_baseed_copyfieldtoactor(l); }},
};
constexpr kestruneentry KESTRUNE_GRAPHNODE[] = {{"Insert", [](kq_tbase*, int) { kq_baseed_insertgrapheditor(); }}};
constexpr kestruneentry KESTRUNE_MATERIALNODE[] = {{"Texture editor", [](kq_tbase* l, int) { kq_baseed_textureeditor(l); }}};
constexpr kestruneentry KESTRUNE_MODELNODE[] = {
    {"Insert", [](kq_tbase* l, int) { kq_baseed_newmodel(l); }},
    {"Load", [](kq_tbase* l, int) { kq_baseed_loadmodel(l, ""); }},
};
constexpr kestruneentry KESTRUNE_ACTORNODE[] = {{"Insert", [](kq_tbase* l, int) { kq_baseed_insertactor(l); }}};
// "Optimize" and "Scale" take the level and no light index, so they belong to the node line and
// not to a single light.
constexpr kestruneentry KESTRUNE_LIGHTNODE[] = {
    {"Insert", [](kq_tbase* l, int) { kq_baseed_insertlight(l); }},
    {"Load", [](kq_tbase* l, int) { kq_baseed_loadlight(l, ""); }},
    {"Optimize", [](kq_tbase* l, int) { kq_baseed_optimizelight(l); }},
    {"Scale", [](kq_tbase* l, int) { kq_baseed_scalelight(l); }},
};
constexpr kestruneentry KESTRUNE_SHADOWNODE[] = {{"Insert", [](kq_tbase* l, int) { kq_baseed_insertshadow(l); }}};
constexpr kestruneentry KESTRUNE_BITMAPNODE[] = {{"Insert", [](kq_tbase* l, int) { kq_baseed_insertbitmap(l); }}};
constexpr kestruneentry KESTRUNE_EVENTBOXNODE[] = {
    {"Insert", [](kq_tbase* l, int) { kq_baseed_eventboxinsert(l); }},
    {"Load", [](kq_tbase* l, int) { kq_baseed_eventboxload(l, ""); }},
};
constexpr kestruneentry KESTRUNE_PATHNODE[] = {
    {"Insert", [](kq_tbase* l, int) { kq_baseed_pathinsert(l); }},
    {"Import", [](kq_tbase* l, int) { kq_baseed_pathimport(l); }},
    {"Load", [](kq_tbase* l, int) { kq_baseed_pathload(l, ""); }},
};
constexpr kestruneentry KESTRUNE_PATHFINDNODE[] = {
    {"Insert", [](kq_tbase* l, int) { kq_baseed_pathfindinsert(l); }},
    {"Load", [](kq_tbase* l, int) { kq_baseed_pathfindload(l, ""); }},
};

// Picks the popup for a node number. A node without a case gets an empty popup, on which a right
// click does nothing, so a new node needs both a table and a case here. kestrune_clickline calls
// this for left clicks too, before it looks at the buttons.
kestrunepopup kestrune_nodepopup(int node)
{
    switch (node) {
    case KQ_KESTRUNE_BASIC: return kestrune_popupof(KESTRUNE_BASICNODE);
    case KQ_KESTRUNE_FIELD: return kestrune_popupof(KESTRUNE_FIELDNODE);
    case KQ_KESTRUNE_GRAPHEDITOR: return kestrune_popupof(KESTRUNE_GRAPHNODE);
    case KQ_KESTRUNE_BASEMATERIAL: return kestrune_popupof(KESTRUNE_MATERIALNODE);
    case KQ_KESTRUNE_MODEL: return kestrune_popupof(KESTRUNE_MODELNODE);
    case KQ_KESTRUNE_ACTOR: return kestrune_popupof(KESTRUNE_ACTORNODE);
    case KQ_KESTRUNE_LIGHT: return kestrune_popupof(KESTRUNE_LIGHTNODE);
    case KQ_KESTRUNE_SHADOW: return kestrune_popupof(KESTRUNE_SHADOWNODE);
    case KQ_KESTRUNE_BITMAP: return kestrune_popupof(KESTRUNE_BITMAPNODE);
    case KQ_KESTRUNE_EVENTBOX: return kestrune_popupof(KESTRUNE_EVENTBOXNODE);
    case KQ_KESTRUNE_PATH: return kestrune_popupof(KESTRUNE_PATHNODE);
    case KQ_KESTRUNE_PATHFIND: return kestrune_popupof(KESTRUNE_PATHFINDNODE);
    default: return {};
    }
}

// ---- Item lines: the default action and the popup ----

constexpr kestruneentry KESTRUNE_BASICITEM[] = {
    {"Edit", [](kq_tbase*, int i) { kq_baseed_editbasic(i); }},
    {"Delete", [](kq_tbase*, int i) { kq_baseed_deletebasic(i); }},
    {"Replace", [](kq_tbase*, int i) { kq_baseed_replacebasic(i); }},
    {"Import", [](kq_tbase*, int i) { kq_baseed_basicimport(i), kestrune_console(); }},
    {"Export", [](kq_tbase*, int i) { kq_baseed_basicexport(i), kestrune_console(); }},
    {"Property", [](kq_tbase*, int i) { kq_baseed_basicproperty(i); }},
};
// "Edit" has to stay first, because kestrune_itemactions takes entry 0 as the left click's action.
constexpr kestruneentry KESTRUNE_FIELDITEM[] = {
    {"Edit", [](kq_tbase* l, int i) { kq_baseed_editfield(l, i); }},
    {"Delete", [](kq_tbase*, int i) { kq_baseed_deleteindexedfield(i); }},
    {"Copy", [](kq_tbase*, int i) { kq_baseed_copyfield(i); }},
};
// The default action is "Edit" at position 2, not the first row; kestrune_itemactions names that
// position.
constexpr kestruneentry KESTRUNE_GRAPHITEM[] = {
    {"Delete", [](kq_tbase*, int i) { kq_baseed_deleteindexedgrapheditor(i); }},
    {"Copy", [](kq_tbase*, int i) { kq_baseed_copygrapheditor(i); }},
    {"Edit", [](kq_tbase*, int i) { kq_baseed_editgrapheditor(i); }},
};
// The index is dropped, as the line stands for the level's own name and not for one of several
// objects.
constexpr kestruneentry KESTRUNE_BASENAMEITEM[] = {{"Rename", [](kq_tbase* l, int) { kq_baseed_setbasename(l); }}};
constexpr kestruneentry KESTRUNE_MATERIALITEM[] = {{"Edit", [](kq_tbase* l, int i) { kq_baseed_edittexture(l, i); }}};
// Position 1, "Property", is what a left click runs. A new row placed above "Delete" would move
// every entry down by one, and position 1 would then be "Delete", so a plain left click would
// delete the model. Add rows after "Property", or change the number in kestrune_itemactions with
// them.
constexpr kestruneentry KESTRUNE_MODELITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_baseed_deletemodel(l, i); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_modelproperty(l, i); }},
    {"Save", [](kq_tbase* l, int i) { kq_baseed_savemodel(l, i, ""); }},
    {"Export", [](kq_tbase* l, int i) { kq_baseed_exportmodel(l, i, -1, ""); }},
    {"Insert skin", [](kq_tbase* l, int i) { kq_baseed_insertskin(l, i); }},
    {"Insert lod", [](kq_tbase* l, int i) { kq_baseed_insertskinlod(l, i); }},
    {"Delete skin", [](kq_tbase* l, int i) { kq_baseed_deleteskin(l, i); }},
    {"Delete lod", [](kq_tbase* l, int i) { kq_baseed_deleteskinlod(l, i); }},
    {"Insert anim", [](kq_tbase* l, int i) { kq_baseed_insertmodelanim(l, i); }},
    {"Replace anim", [](kq_tbase* l, int i) { kq_baseed_replacemodelanim(l, i); }},
    {"Delete anim", [](kq_tbase* l, int i) { kq_baseed_deletemodelanim(l, i); }},
    {"Rename anim", [](kq_tbase* l, int i) { kq_baseed_renamemodelanim(l, i); }},
    {"Anim property", [](kq_tbase* l, int i) { kq_baseed_modelanimproperty(l, i, -1); }},
    {"Weld object", [](kq_tbase* l, int i) { kq_baseed_weldmodelobject(l, i); }},
    {"Unweld object", [](kq_tbase* l, int i) { kq_baseed_unweldmodelobject(l, i); }},
    {"Insert grpanim", [](kq_tbase* l, int i) { kq_baseed_insertgroupanim(l, i); }},
    {"Delete grpanim", [](kq_tbase* l, int i) { kq_baseed_deletegroupanim(l, i); }},
};
// A left click runs position 3, "Property". "Delete" passes the row's index straight to
// kq_base_deleteactor, while the menu bar's entry goes through kq_baseed_deleteactor, which takes
// no index.
constexpr kestruneentry KESTRUNE_ACTORITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_base_deleteactor(l, i); }},
    {"Copy", [](kq_tbase* l, int i) { kq_baseed_copyactor(l, i); }},
    {"Multiple copy", [](kq_tbase* l, int i) { kq_baseed_copymultipleactor(l, i); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_actorproperty(l, i); }},
    {"Edit field", [](kq_tbase* l, int i) { kq_baseed_actoreditfield(l, i); }},
};
// "Property" at position 2 is the left click's action.
constexpr kestruneentry KESTRUNE_LIGHTITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_base_deletelight(l, i); }},
    {"Save", [](kq_tbase* l, int i) { kq_baseed_savelight(l, i, ""); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_lightproperty(l, i); }},
};
constexpr kestruneentry KESTRUNE_SHADOWITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_base_deleteshadow(l, i); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_shadowproperty(l, i); }},
};
// "Edit" at position 1 is the left click's action, so the two rows cannot simply be swapped.
constexpr kestruneentry KESTRUNE_BITMAPITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_base_deletebitmap(l, i); }},
    {"Edit", [](kq_tbase* l, int i) { kq_baseed_editbitmap(l, i); }},
};
constexpr kestruneentry KESTRUNE_EVENTBOXITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_baseed_eventboxdelete(l, i); }},
    {"Save", [](kq_tbase* l, int i) { kq_baseed_eventboxsave(l, i, ""); }},
    {"Copy", [](kq_tbase* l, int i) { kq_baseed_eventboxcopy(l, i); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_eventboxproperty(l, i); }},
};
// The left click uses position 3, "Property". The key commands come after it and can grow without
// moving it; "Key property" knows the path from the row but passes -1 for the key.
constexpr kestruneentry KESTRUNE_PATHITEM[] = {
    {"Delete", [](kq_tbase* l, int i) { kq_baseed_pathdelete(l, i); }},
    {"Save", [](kq_tbase* l, int i) { kq_baseed_pathsave(l, i, ""); }},
    {"Copy", [](kq_tbase* l, int i) { kq_baseed_pathcopy(l, i); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_pathproperty(l, i); }},
    {"Insert key", [](kq_tbase* l, int i) { kq_baseed_pathinsertkey(l, i); }},
    {"Delete key", [](kq_tbase* l, int i) { kq_baseed_pathdeletekey(l, i); }},
    {"Key property", [](kq_tbase* l, int i) { kq_baseed_pathkeyproperty(l, i, -1); }},
    {"Tessellate", [](kq_tbase* l, int i) { kq_baseed_pathtessellate(l, i); }},
};
// The left click uses position 3, "Property". The index names the pathfind of the row; a node
// within it is not known from the row, hence the extra -1 in "Node property".
constexpr kestruneentry KESTRUNE_PATHFINDITEM[] = {
    {"Rename", [](kq_tbase* l, int i) { kq_baseed_pathfindrename(l, i); }},
    {"Delete", [](kq_tbase* l, int i) { kq_baseed_pathfinddelete(l, i); }},
    {"Save", [](kq_tbase* l, int i) { kq_baseed_pathfindsave(l, i, ""); }},
    {"Property", [](kq_tbase* l, int i) { kq_baseed_pathfindproperty(l, i); }},
    {"Insert node", [](kq_tbase* l, int i) { kq_baseed_pathfindinsertnode(l, i); }},
    {"Delete node", [](kq_tbase* l, int i) { kq_baseed_pathfinddeletenode(l, i); }},
    {"Node property", [](kq_tbase* l, int i) { kq_baseed_pathfindnodeproperty(l, i, -1); }},
    {"Link node", [](kq_tbase* l, int i) { kq_baseed_pathfindlinknode(l, i); }},
    {"Unlink single", [](kq_tbase* l, int i) { kq_baseed_pathfindunlinksinglenode(l, i); }},
    {"Unlink node", [](kq_tbase* l, int i) { kq_baseed_pathfindunlinknode(l, i); }},
    {"Unlink all", [](kq_tbase* l, int i) { kq_baseed_pathfindunlinkall(l, i); }},
    {"Tessellate", [](kq_tbase* l, int i) { kq_baseed_pathfindtessellate(l, i); }},
    {"Auto link", [](kq_tbase* l, int i) { kq_baseed_pathfindautolink(l, i); }},
    {"Cleanup", [](kq_tbase* l, int i) { kq_baseed_pathfindcleanup(l, i); }},
    {"Build way", [](kq_tbase* l, int i) { kq_baseed_pathfindbuildway(l, i); }},
    {"Test", [](kq_tbase* l, int i) { kq_baseed_pathfindtest(l, i); }},
};
constexpr kestruneentry KESTRUNE_WORLDNAMEITEM[] = {{"Rename", kestrune_renameworld}};
constexpr kestruneentry KESTRUNE_SCENENAMEITEM[] = {{"Rename", kestrune_renamescene}};

// What the two buttons do on an item line. In every case of kestrune_itemactions the left command
// is also one of the popup's entries.
struct kestruneitemactions {
    kestrunecommand left; // null: a left click does nothing
    kestrunepopup popup;
};

// Maps an item kind to its default action and popup. The numbers are positions in the tables above
// and must move with them. There is no default label, so a compiler that checks switches over
// enums can report a kind that was added without a case.
kestruneitemactions kestrune_itemactions(kq_tkestruneitem item)
{
    switch (item) {
    case KQ_KESTRUNE_ITEMBASIC: return {KESTRUNE_BASICITEM[0].run, kestrune_popupof(KESTRUNE_BASICITEM)};
    case KQ_KESTRUNE_ITEMFIELD: return {KESTRUNE_FIELDITEM[0].run, kestrune_popupof(KESTRUNE_FIELDITEM)};
    // Position 2 of {Delete, Copy, Edit} is "Edit"; position 0 would make a left click delete the
    // graph.
    case KQ_KESTRUNE_ITEMGRAPHEDITOR: return {KESTRUNE_GRAPHITEM[2].run, kestrune_popupof(KESTRUNE_GRAPHITEM)};
    case KQ_KESTRUNE_ITEMBASENAME: return {KESTRUNE_BASENAMEITEM[0].run, kestrune_popupof(KESTRUNE_BASENAMEITEM)};
    case KQ_KESTRUNE_ITEMMATERIAL: return {KESTRUNE_MATERIALITEM[0].run, kestrune_popupof(KESTRUNE_MATERIALITEM)};
    case KQ_KESTRUNE_ITEMMODEL: return {KESTRUNE_MODELITEM[1].run, kestrune_popupof(KESTRUNE_MODELITEM)};
    case KQ_KESTRUNE_ITEMACTOR: return {KESTRUNE_ACTORITEM[3].run, kestrune_popupof(KESTRUNE_ACTORITEM)};
    case KQ_KESTRUNE_ITEMLIGHT: return {KESTRUNE_LIGHTITEM[2].run, kestrune_popupof(KESTRUNE_LIGHTITEM)};
    case KQ_KESTRUNE_ITEMSHADOW: return {KESTRUNE_SHADOWITEM[1].run, kestrune_popupof(KESTRUNE_SHADOWITEM)};
    case KQ_KESTRUNE_ITEMBITMAP: return {KESTRUNE_BITMAPITEM[1].run, kestrune_popupof(KESTRUNE_BITMAPITEM)};
    case KQ_KESTRUNE_ITEMEVENTBOX: return {KESTRUNE_EVENTBOXITEM[3].run, kestrune_popupof(KESTRUNE_EVENTBOXITEM)};
    case KQ_KESTRUNE_ITEMPATH: return {KESTRUNE_PATHITEM[3].run, kestrune_popupof(KESTRUNE_PATHITEM)};
    case KQ_KESTRUNE_ITEMPATHFIND: return {KESTRUNE_PATHFINDITEM[3].run, kestrune_popupof(KESTRUNE_PATHFINDITEM)};
    case KQ_KESTRUNE_ITEMWORLDNAME: return {kestrune_renameworld, kestrune_popupof(KESTRUNE_WORLDNAMEITEM)};
    case KQ_KESTRUNE_ITEMSCENENAME: return {kestrune_renamescene, kestrune_popupof(KESTRUNE_SCENENAMEITEM)};
    case KQ_KESTRUNE_ITEMNONE: break;
    }
    // Value-initialised: a null left command and a popup with count 0, so neither button has an
    // effect.
    return {};
}

// ---- The click ----

// The line at a row, found by the tree's walk.
struct kestrunefind {
    // The only input. It counts from the top of the whole tree, scrolled-off lines included, since
    // the caller adds desktop.firstrow.
    int row;
    // The fields below carry a real line only once this is true.
    bool found;
    // Zero or more marks a node line, a negative value an item line; kestrune_clickline branches
    // on that.
    int node;
    kq_tkestruneitem item;
    int index;
};

// The callback for kq_kestrune_walktree. The user pointer has to be the address of a kestrunefind,
// because the cast cannot check it; the result is written straight into the caller's local.
bool kestrune_findline(const kq_tkestruneline& line, void* user)
{
    kestrunefind& find = *static_cast<kestrunefind*>(user);
    // Other rows leave the record untouched, so a row that the walk never reaches keeps found at
    // false.
    if (line.row != find.row) return false;
    find.found = true;
    find.node = line.node;
    find.item = line.item;
    find.index = line.index;
    return true;
}

// Opens the popup at the pointer and runs the entry chosen; true when one was.
bool kestrune_rollpopup(const kestrunepopup& popup, kq_tbase* level, int index)
{
    // Leaves before a menu exists, so there is nothing to free and the caller sees that no command
    // ran.
    if (popup.count == 0) return false;
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (size_t e = 0; e < popup.count; ++e) kq_winbox_addmenu(menu, KESTRUNE_POPUPTITLE, popup.entries[e].entry);
    const int code = kq_winbox_rollmenu(menu, 0, kq_mouse_getposx(), kq_mouse_getposy());
    bool chosen = false;
    for (size_t e = 0; e < popup.count && !chosen; ++e) {
        // The code is compared with what the menu reports for each label, not with the loop index,
        // so nothing here depends on how the toolkit numbers its entries. A code that matches no
        // entry runs nothing.
        if (code != kq_winbox_getmenu(menu, KESTRUNE_POPUPTITLE, popup.entries[e].entry)) continue;
        popup.entries[e].run(level, index);
        chosen = true;
    }
    // Reached with or without a choice, and only after the command has returned, so the menu still
    // exists while the command runs.
    kq_winbox_freemenu(menu);
    return chosen;
}

// Applies the buttons to one line, left before right. Normally a left action uses up the click:
// with both buttons down on the "Light" node, the node folds and no popup opens. On the "Actor"
// node the same click folds it and then opens the popup as well.
void kestrune_clickline(const kestrunefind& line, bool left, bool right)
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    kq_tbase* level = kq_baseed_getptrbase();
    // kq_kestrune_managedesktop starts the record with node -1, so only a line reported as a node
    // gets past this test.
    const bool isnode = line.node >= 0;
    // A node has no left command in the table because its left click, the folding, is done right
    // here.
    const kestruneitemactions actions = isnode ? kestruneitemactions{nullptr, kestrune_nodepopup(line.node)}
                                               : kestrune_itemactions(line.item);
    bool acted = false;
    if (left && isnode) {
        // Any non-zero value counts as open and becomes 0. Folding leaves redraw alone; it is the
        // commands that set it.
        desktop.open[line.node] = desktop.open[line.node] != 0 ? 0 : 1;
        acted = true;
    } else if (left && actions.left != nullptr) {
        // The redraw flag is raised after the command returns, whatever the command did, since it
        // has no result to go by.
        actions.left(level, line.index);
        desktop.redraw = 1;
        acted = true;
    }
    // The "Actor" node and the scene's name answer both buttons of one click.
    const bool both = line.node == KQ_KESTRUNE_ACTOR || line.item == KQ_KESTRUNE_ITEMSCENENAME;
    // The && order matters: the popup is opened inside the condition, so it must come after the
    // button tests. With left and right down on a light node, acted is true and both is false, and
    // the popup is never reached. The redraw is asked for only when an entry ran; closing the
    // popup without a choice costs nothing.
    if (right && (!acted || both) && kestrune_rollpopup(actions.popup, level, isnode ? 0 : line.index))
        desktop.redraw = 1;
}

} // namespace

// One pass over the desktop's mouse input: the level cursor first, then the window's controls,
// then the tree row under the pointer. ptr_tkestrune must be set, as it is used without a test.
// The result is 0 on every path; what happened is passed on through desktop.redraw.
int kq_kestrune_managedesktop()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    const bool left = kq_mouse_getleftbutton() == 1, right = kq_mouse_getrightbutton() == 1;
    // Comes before the view mode test so that the cursor in the level can also be moved when the
    // level is shown alone.
    if (left && kq_baseed_updatecursorpos(kq_baseed_getptrbase()) != 0) desktop.redraw = 1;
    // In this mode no tree is drawn, so the window and row tests below have nothing to act on.
    if (kq_kestrune_viewmode() == KESTRUNE_VIEWONLYMODE) return 0;

    int32_t x = 0, y = 0;
    // x and y only receive the call's output; nothing below reads them.
    kq_winbox_windowtestdynamic(desktop.window, &x, &y);
    if (kq_winbox_windowtestressource(desktop.window, "Zoom") != 0) {
        // Flips between 0 and 1, any other non-zero value becoming 0. The window is killed and its
        // pointer cleared together, so that desktop.window never names a dead window.
        desktop.wide = desktop.wide != 0 ? 0 : 1;
        kq_winbox_windowkill(desktop.window);
        desktop.window = nullptr;
        desktop.redraw = 1; // the level view moves with the window's edge
    }

    const kq_tkestrunetreearea area = kq_kestrune_treearea();
    const int px = kq_mouse_getposx(), py = kq_mouse_getposy();
    const int width = kq_kestrune_treecolumns() * KQ_KESTRUNE_CHARWIDTH;
    // The left and top edges belong to the tree, the right and bottom edges do not. This also
    // guards the division below: integer division rounds towards zero, so a pointer just above
    // area.y would otherwise count as the first row.
    if (!(left || right) || px < area.x || px >= area.x + width || py < area.y ||
        py >= area.y + area.rows * KQ_KESTRUNE_ROWHEIGHT)
        return 0;
    // With firstrow 5 and the pointer 2 * KQ_KESTRUNE_ROWHEIGHT pixels below area.y, the row
    // sought is 5 + 2 = 7. The other fields start as "no line".
    kestrunefind line{desktop.firstrow + (py - area.y) / KQ_KESTRUNE_ROWHEIGHT, false, -1, KQ_KESTRUNE_ITEMNONE, -1};
    kq_kestrune_walktree(kestrune_findline, &line);
    // A click in the empty space under the last line finds nothing and is dropped.
    if (line.found) kestrune_clickline(line, left, right);
    return 0;
}
