// The desktop's menu bar and the command of every entry. An index of -1 makes an operation ask
// which object to act on, an empty file name makes it ask for a file: the desktop itself never asks.
#include "engine/editor/kq_kestrune_menu.h"

#include "engine/assettools/kq_grapheditor_editor.h"
#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_kestrune_benchmark.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_kestrune_tools.h"
#include "engine/editor/kq_kestrune_work.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_memory.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Used as a label with neither a command nor a child, so choosing it runs nothing. It occurs
// several times under one title; a lookup stops at the first, which does no harm because each of
// them is equally empty.
constexpr const char KESTRUNE_SEPARATOR[] = "--------------";
// The key in the system field that menu_changerender reads and writes.
constexpr const char KESTRUNE_RENDERKEY[] = "render_mode";
// Stored with the key when it is first inserted. Its list has to name the same two values that
// menu_changerender switches between.
constexpr const char KESTRUNE_RENDERCONTROL[] = "list(zbuffer,wireframe)";

// The three getters are called when a command runs, not when the tables are built. Commands such
// as menu_loadbase replace the current object, and a pointer kept in a table would go on naming
// the old one.
kq_tbase* menu_level() { return kq_baseed_getptrbase(); }
kq_tscn3d* menu_scene() { return kq_baseed_getptrscn3d(); }
kq_tworld3d* menu_world() { return kq_baseed_getptrworld3d(); }

// Takes the length from the array, so the tables can change size freely. The result only points at
// the array, which therefore has to be static. As the bar is constexpr and refers to the child
// tables through this function, those tables must be defined above it.
template <size_t N> constexpr kq_tkestrunemenutable menu_tableof(const kq_tkestrunemenuentry (&entries)[N])
{
    return {entries, N};
}

// Used after a command and a comma, so it runs once the operation is finished.
void menu_console() { kq_winbox_consol(-1, -1); }
// For the operations on all items: the prompt is written first and so is the last line printed
// when the console opens.
void menu_closeconsole()
{
    kq_winbox_printconsol("Press close to continue.");
    menu_console();
}

// "wireframe" and back to "zbuffer"; a missing key or any other text becomes "wireframe".
void menu_changerender()
{
    kq_tfield* options = kq_sys_getfield();
    // Without a system field there is nowhere to keep the mode, and the entry does nothing.
    if (options == nullptr) return;
    const char* mode = kq_field_getnamedkeyvalue(options, KESTRUNE_RENDERKEY);
    // A missing key is inserted rather than set, because only the insertion can give it its
    // control text. The first use of the entry therefore switches to "wireframe".
    if (mode == nullptr) {
        kq_field_insertkey(options, KESTRUNE_RENDERKEY, "wireframe", KESTRUNE_RENDERCONTROL);
        return;
    }
    // A comparison result of 0 means equal. With "zbuffer" stored, the test is false and
    // "wireframe" is written; with "wireframe" stored it is true and "zbuffer" is written. The
    // answer is kept in a bool before the key changes, so the old text is not read after the
    // write.
    const bool wireframe = kq_str_cmpcase(mode, "wireframe") == 0;
    kq_field_setnamedkeyvalue(options, KESTRUNE_RENDERKEY, wireframe ? "zbuffer" : "wireframe");
}

// The whole system field goes, foreign keys too, before every option is written with its default.
void menu_resetoptions()
{
    // Has to come before kq_kestrune_updateoption; the other way round, the defaults just written
    // would be deleted again.
    kq_field_deleteall(kq_sys_getfield());
    kq_kestrune_updateoption();
}

// Runs the text editor on a document of its own, which belongs to no project and is freed when the
// editor returns.
void menu_basiceditor()
{
    // Set before the editor is opened, since it concerns where the cursor stands at the start.
    kq_winbox_texteditorsetstartupcursor(0, 0);
    kq_twbtexteditor* document = kq_winbox_texteditornew();
    // The document is passed by address, so the editor can put another one in its place. The free
    // below goes through the same variable and thus gets whichever document it names at the end.
    kq_winbox_texteditor("Basic editor", &document, -1, -1, -1, -1, 0);
    kq_winbox_texteditorfree(document);
}

// The paint program on a new picture, freed when it ends: the program's state would go on naming it.
void menu_quill()
{
    kq_bitmap_free(kq_quill_main(nullptr));
    ptr_tquill.picture = nullptr;
}

// ---- Commands that free a document: each asks first when its work would be lost ----

constexpr int LEVEL = KQ_KESTRUNE_WORKLEVEL, WORLD = KQ_KESTRUNE_WORKWORLD, SCENE = KQ_KESTRUNE_WORKSCENE;
// True means that the command may go on. The kinds are bits, so one call can cover several
// documents, as menu_discardproject does. Every command below tests this before it touches the
// document, so a refusal leaves everything as it was.
bool menu_discard(int kind) { return kq_kestrune_discard(kind); }
// Closing the project frees the level and the world builder's world too; an open project asks
// itself whether to save them.
bool menu_discardproject()
{
    // The || stops at an open project, so the user is not asked here and then a second time by the
    // project itself. With no project open, the level and the world builder's world are asked
    // about in one call.
    return ptr_tbaseed.projectfield != nullptr || menu_discard(LEVEL | KQ_KESTRUNE_WORKWBUILDER);
}

// The pattern for commands that replace a document: the held one is handed to the operation, and
// what comes back becomes the current one. The old level is not freed here, because that is the
// operation's part; a free added at this place would be a second one.
void menu_newbase()
{
    if (menu_discard(LEVEL)) kq_baseed_setptrbase(kq_baseed_newbase(menu_level()));
}
// Same exchange as menu_newbase. The returned pointer has to be installed, otherwise the editor
// would keep naming the level that was handed in.
void menu_loadbase()
{
    if (menu_discard(LEVEL)) kq_baseed_setptrbase(kq_baseed_loadbase(menu_level(), ""));
}
// Differs from menu_loadbase only in the loader it calls; the question and the exchange are the
// same.
void menu_safeload()
{
    if (menu_discard(LEVEL)) kq_baseed_setptrbase(kq_baseed_safeloadbase(menu_level(), ""));
}
// The pattern for closing: the comma makes sure that the object is closed first and the editor's
// pointer cleared after it. Without the second step, menu_level() would hand the closed level to
// the next command. Both steps hang on the one condition, so a refusal skips both.
void menu_closebase()
{
    if (menu_discard(LEVEL)) kq_baseed_closebase(menu_level()), kq_baseed_setptrbase(nullptr);
}
// Asks through menu_discardproject and not menu_discard, because more than the level is at stake.
// The level that becomes current is the one the project loader returns.
void menu_loadproject()
{
    if (menu_discardproject()) kq_baseed_setptrbase(kq_baseed_loadprojectfile(menu_level()));
}
void menu_closeproject()
{
    if (menu_discardproject()) kq_baseed_closeproject();
}
// A new project takes the place of the one held, and of its level.
void menu_createproject()
{
    if (menu_discardproject()) kq_baseed_projectcreate();
}
// The exchange of menu_newbase, for the scene: only SCENE is asked about, as the level and the
// world stay in place.
void menu_loadscene()
{
    if (menu_discard(SCENE)) kq_baseed_setptrscn3d(kq_baseed_loadscn3d(menu_scene()));
}
// Importing replaces the scene just as loading does, so it has to ask too. "Merge" in the bar
// calls its operation without asking.
void menu_importscene()
{
    if (menu_discard(SCENE)) kq_baseed_setptrscn3d(kq_baseed_importscn3d(menu_scene()));
}
// Closes and then clears, in the order explained at menu_closebase.
void menu_closescene()
{
    if (menu_discard(SCENE)) kq_baseed_closescn3d(menu_scene()), kq_baseed_setptrscn3d(nullptr);
}
// Only the world is replaced, so only WORLD is asked about. The held world goes in and the built
// one is installed in its place.
void menu_buildworld()
{
    if (menu_discard(WORLD)) kq_baseed_setptrworld3d(kq_baseed_buildworld3d(menu_world()));
}
// Same exchange as menu_buildworld, with the world coming from a file.
void menu_loadworld()
{
    if (menu_discard(WORLD)) kq_baseed_setptrworld3d(kq_baseed_loadworld3d(menu_world()));
}
// The world becomes the scene, in place of the one held.
void menu_worldtoscene()
{
    // The world is tested first, so without one the user is not asked to give up a scene for
    // nothing. SCENE is the kind asked about, since the scene is what gets replaced. Unlike the
    // loaders above, the result is not installed here.
    if (menu_world() != nullptr && menu_discard(SCENE)) kq_baseed_convertworld3dtoscn3d(menu_world());
}
// The world's version of menu_closebase: closed first, then cleared from the editor.
void menu_closeworld()
{
    if (menu_discard(WORLD)) kq_baseed_closeworld3d(menu_world()), kq_baseed_setptrworld3d(nullptr);
}

// ---- Child menus of "Edit" ----

constexpr kq_tkestrunemenuentry KESTRUNE_MODELMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_newmodel(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletemodel(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_modelproperty(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Load model", [] { kq_baseed_loadmodel(menu_level(), ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Save model", [] { kq_baseed_savemodel(menu_level(), -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Export model", [] { kq_baseed_exportmodel(menu_level(), -1, -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert skin", [] { kq_baseed_insertskin(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert lod", [] { kq_baseed_insertskinlod(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete skin", [] { kq_baseed_deleteskin(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete lod", [] { kq_baseed_deleteskinlod(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert anim", [] { kq_baseed_insertmodelanim(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Replace anim", [] { kq_baseed_replacemodelanim(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete anim", [] { kq_baseed_deletemodelanim(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Rename anim", [] { kq_baseed_renamemodelanim(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Anim property", [] { kq_baseed_modelanimproperty(menu_level(), -1, -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Weld object", [] { kq_baseed_weldmodelobject(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Unweld object", [] { kq_baseed_unweldmodelobject(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert grpanim", [] { kq_baseed_insertgroupanim(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete grpanim", [] { kq_baseed_deletegroupanim(menu_level(), -1); }, {}},
};
// "Insert" and "Delete" take no index at all, while the other rows pass -1. The tree's popup runs
// the same operations with the index of the row that was clicked, so a change to one of them shows
// up in both places.
constexpr kq_tkestrunemenuentry KESTRUNE_ACTORMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertactor(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deleteactor(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Copy", [] { kq_baseed_copyactor(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Multiple copy", [] { kq_baseed_copymultipleactor(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_actorproperty(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Edit field", [] { kq_baseed_actoreditfield(menu_level(), -1); }, {}},
};
// Labels such as "Insert" and "Delete" occur in nearly every child table under the same title.
// They do not collide, because each child menu is built from one table alone and searched with
// that same table.
constexpr kq_tkestrunemenuentry KESTRUNE_LIGHTMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertlight(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletelight(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Load", [] { kq_baseed_loadlight(menu_level(), ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Save", [] { kq_baseed_savelight(menu_level(), -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_lightproperty(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Optimize", [] { kq_baseed_optimizelight(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Scale", [] { kq_baseed_scalelight(menu_level()); }, {}},
};
// Unlike the item tables of the tree's popups, these child tables are never indexed by position,
// so rows can be reordered freely. Only labels must stay distinct within a table.
constexpr kq_tkestrunemenuentry KESTRUNE_SHADOWMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertshadow(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deleteshadow(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_shadowproperty(menu_level(), -1); }, {}},
};
constexpr kq_tkestrunemenuentry KESTRUNE_BITMAPMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertbitmap(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletebitmap(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Edit", [] { kq_baseed_editbitmap(menu_level(), -1); }, {}},
};
// "Delete" shares kq_baseed_eventboxdelete with the tree's popup and passes -1. The light, shadow,
// bitmap and actor menus instead call a separate delete function that takes no index.
constexpr kq_tkestrunemenuentry KESTRUNE_EVENTBOXMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_eventboxinsert(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_eventboxdelete(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Load", [] { kq_baseed_eventboxload(menu_level(), ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Save", [] { kq_baseed_eventboxsave(menu_level(), -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Copy", [] { kq_baseed_eventboxcopy(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_eventboxproperty(menu_level(), -1); }, {}},
};
// Rows that act on a whole pathfind pass a single -1. "Node property" passes two, one for the
// pathfind and one for the node in it, as neither is known when the command comes from the bar.
constexpr kq_tkestrunemenuentry KESTRUNE_PATHFINDMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_pathfindinsert(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_pathfinddelete(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Load", [] { kq_baseed_pathfindload(menu_level(), ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Save", [] { kq_baseed_pathfindsave(menu_level(), -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Rename", [] { kq_baseed_pathfindrename(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_pathfindproperty(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert node", [] { kq_baseed_pathfindinsertnode(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete node", [] { kq_baseed_pathfinddeletenode(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Node property", [] { kq_baseed_pathfindnodeproperty(menu_level(), -1, -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Link node", [] { kq_baseed_pathfindlinknode(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Unlink single", [] { kq_baseed_pathfindunlinksinglenode(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Unlink node", [] { kq_baseed_pathfindunlinknode(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Unlink all", [] { kq_baseed_pathfindunlinkall(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Tessellate", [] { kq_baseed_pathfindtessellate(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Auto link", [] { kq_baseed_pathfindautolink(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Cleanup", [] { kq_baseed_pathfindcleanup(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Build way", [] { kq_baseed_pathfindbuildway(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Test", [] { kq_baseed_pathfindtest(menu_level(), -1); }, {}},
};
// "Key property" passes -1 twice, for the path and for its key. The tree's popup runs the same
// call with the path already known and leaves only the key open.
constexpr kq_tkestrunemenuentry KESTRUNE_PATHMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_pathinsert(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Import", [] { kq_baseed_pathimport(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Copy", [] { kq_baseed_pathcopy(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_pathdelete(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Load", [] { kq_baseed_pathload(menu_level(), ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Save", [] { kq_baseed_pathsave(menu_level(), -1, ""); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_pathproperty(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Insert key", [] { kq_baseed_pathinsertkey(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete key", [] { kq_baseed_pathdeletekey(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Key property", [] { kq_baseed_pathkeyproperty(menu_level(), -1, -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Tessellate", [] { kq_baseed_pathtessellate(menu_level(), -1); }, {}},
};

// ---- Child menus of "Project" ----

constexpr kq_tkestrunemenuentry KESTRUNE_BASICMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "New", [] { kq_baseed_newbasic(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Replace", [] { kq_baseed_replacebasic(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletebasic(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Property", [] { kq_baseed_basicproperty(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Edit", [] { kq_baseed_editbasic(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Compile", [] { kq_baseed_compilebasic(menu_level()), menu_console(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Recompile all", [] { kq_baseed_recompileallbasic(menu_level()), menu_console(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Import", [] { kq_baseed_basicimport(-1), menu_console(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Export", [] { kq_baseed_basicexport(-1), menu_console(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Import all", [] { kq_baseed_basicimportall(), menu_closeconsole(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Export all", [] { kq_baseed_basicexportall(), menu_closeconsole(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, KESTRUNE_SEPARATOR, nullptr, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Set password", [] { kq_baseed_basicsetpassword(nullptr); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Encrypt all", [] { kq_baseed_basicencryptall(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Decrypt all", [] { kq_baseed_basicdecryptall(); }, {}},
};
// "Delete" has a function without an index here, where the tree's popup calls
// kq_baseed_deleteindexedfield with the row's index. Only "Edit", "Import" and "Field to actor"
// are given the level; the other rows work without it.
constexpr kq_tkestrunemenuentry KESTRUNE_FIELDMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertfield(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletefield(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Edit", [] { kq_baseed_editfield(menu_level(), -1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Copy", [] { kq_baseed_copyfield(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Import", [] { kq_baseed_importfield(menu_level()); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Field to actor", [] { kq_baseed_copyfieldtoactor(menu_level()); }, {}},
};
// None of these commands takes the level. "Delete" follows the field menu: a function without an
// index here, kq_baseed_deleteindexedgrapheditor in the tree.
constexpr kq_tkestrunemenuentry KESTRUNE_GRAPHMENU[] = {
    {KQ_KESTRUNE_CHILDTITLE, "Insert", [] { kq_baseed_insertgrapheditor(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Delete", [] { kq_baseed_deletegrapheditor(); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Copy", [] { kq_baseed_copygrapheditor(-1); }, {}},
    {KQ_KESTRUNE_CHILDTITLE, "Edit", [] { kq_baseed_editgrapheditor(-1); }, {}},
};

// ---- The bar ----

constexpr kq_tkestrunemenuentry KESTRUNE_MENUBAR[] = {
    {"File", "New base", menu_newbase, {}},
    {"File", "Set name", [] { kq_baseed_setbasename(menu_level()); }, {}},
    {"File", "Load base", menu_loadbase, {}},
    {"File", "Safe load", menu_safeload, {}},
    {"File", "Save base", [] { kq_baseed_savebase(menu_level()); }, {}},
    {"File", "Save as base", [] { kq_baseed_saveasbase(menu_level(), ""); }, {}},
    {"File", "Merge base", [] { kq_baseed_mergebase(menu_level(), ""); }, {}},
    {"File", "Import base", [] { kq_baseed_importassetfromscn3d(menu_level(), nullptr); }, {}},
    {"File", "Insert world3d", [] { kq_baseed_insertworld3d(menu_level()); }, {}},
    {"File", "Close base", menu_closebase, {}},
    {"File", KESTRUNE_SEPARATOR, nullptr, {}},
    {"File", "Optimize anim", [] { kq_baseed_optimizeanim(menu_level()); }, {}},
    {"File", "Optimize text", [] { kq_baseed_optimizetexture(menu_level()); }, {}},
    {"File", "Generate geom", [] { kq_baseed_generategeom(menu_level()); }, {}},
    {"File", KESTRUNE_SEPARATOR, nullptr, {}},
    {"File", "Edit field", [] { kq_baseed_editbasefield(menu_level()); }, {}},
    {"File", "Import field", [] { kq_baseed_importbasefield(menu_level()); }, {}},
    {"File", "Export field", [] { kq_baseed_exportbasefield(menu_level()); }, {}},
    {"File", "Insert gez", [] { kq_baseed_insertgez(menu_level()); }, {}},
    {"File", "Edit texture", [] { kq_baseed_textureeditor(menu_level()); }, {}},
    {"File", "Test base", [] { kq_baseed_test(menu_level()); }, {}},
    {"File", "Print status", [] { kq_baseed_printstatus(menu_level()); }, {}},
    {"File", KESTRUNE_SEPARATOR, nullptr, {}},
    {"File", "Exit", kq_kestrune_exitrequest, {}},

    {"Edit", "Model        >", nullptr, menu_tableof(KESTRUNE_MODELMENU)},
    {"Edit", "Actor        >", nullptr, menu_tableof(KESTRUNE_ACTORMENU)},
    {"Edit", "Light        >", nullptr, menu_tableof(KESTRUNE_LIGHTMENU)},
    {"Edit", "Shadow       >", nullptr, menu_tableof(KESTRUNE_SHADOWMENU)},
    {"Edit", "Bitmap       >", nullptr, menu_tableof(KESTRUNE_BITMAPMENU)},
    {"Edit", "Eventbox     >", nullptr, menu_tableof(KESTRUNE_EVENTBOXMENU)},
    {"Edit", "Pathfind     >", nullptr, menu_tableof(KESTRUNE_PATHFINDMENU)},
    {"Edit", "Path         >", nullptr, menu_tableof(KESTRUNE_PATHMENU)},

    {"Project", "Load", menu_loadproject, {}},
    {"Project", "Save", [] { kq_baseed_saveprojectfile(); }, {}},
    {"Project", "Save as", [] { kq_baseed_saveasprojectfile(); }, {}},
    {"Project", "Close", menu_closeproject, {}},
    {"Project", "Create", menu_createproject, {}},
    {"Project", "Update", [] { kq_baseed_projectupdate(); }, {}},
    {"Project", "Project field", [] { kq_baseed_projecteditfield(); }, {}},
    {"Project", "Import asset", [] { kq_baseed_projectimportasset(""); }, {}},
    {"Project", "Field help", [] { kq_baseed_projectfieldassethelp(); }, {}},
    {"Project", "Import", [] { kq_baseed_importprojectfield(), kq_baseed_importlevel(); }, {}},
    {"Project", "Export", [] { kq_baseed_exportprojectfield(), kq_baseed_exportlevel(); }, {}},
    {"Project", "Set work dir", [] { kq_baseed_projectselectworkingdirectory(); }, {}},
    {"Project", "Goto work dir", [] { kq_baseed_projectgotoworkingdirectory(); }, {}},
    {"Project", KESTRUNE_SEPARATOR, nullptr, {}},
    {"Project", "Helper model", [] { kq_baseed_loadhelpermodel(); }, {}},
    {"Project", "World builder", [] { kq_wbuilder_launch(menu_level()); }, {}},
    {"Project", "Ground generat", [] { kq_groundgenerator_launch(); }, {}},
    {"Project", KESTRUNE_SEPARATOR, nullptr, {}},
    {"Project", "Basic        >", nullptr, menu_tableof(KESTRUNE_BASICMENU)},
    {"Project", "Field        >", nullptr, menu_tableof(KESTRUNE_FIELDMENU)},
    {"Project", "Grapheditor  >", nullptr, menu_tableof(KESTRUNE_GRAPHMENU)},

    {"View", "Move view", [] { kq_baseed_move(menu_level()); }, {}},
    {"View", "Fast view", [] { kq_baseed_testbase(menu_level()); }, {}},
    {"View", "Pan view", [] { kq_baseed_pan(menu_level()); }, {}},
    {"View", "Rotate view", [] { kq_baseed_rotate(menu_level()); }, {}},
    {"View", "Reset view", [] { kq_baseed_resetview(); }, {}},
    {"View", "Front view", [] { kq_baseed_setfrontview(); }, {}},
    {"View", "Left view", [] { kq_baseed_setleftview(); }, {}},
    {"View", "Top view", [] { kq_baseed_settopview(); }, {}},
    {"View", KESTRUNE_SEPARATOR, nullptr, {}},
    {"View", "Change view", [] { kq_baseed_changeview(); }, {}},
    {"View", "Change render", menu_changerender, {}},
    {"View", "Change cursor", [] { kq_baseed_setcursormode(kq_baseed_getcursormode() ^ 1); }, {}},

    {"Scene", "Load", menu_loadscene, {}},
    {"Scene", "Save", [] { kq_baseed_savescn3d(menu_scene()); }, {}},
    {"Scene", "Save as", [] { kq_baseed_saveasscn3d(menu_scene()); }, {}},
    {"Scene", "Merge", [] { kq_baseed_mergescn3d(menu_scene()); }, {}},
    {"Scene", "Import", menu_importscene, {}},
    {"Scene", "Export", [] { kq_baseed_exportscn3d(menu_scene()); }, {}},
    {"Scene", "Launch tool", [] { kq_baseed_launchscn3dtools(menu_scene()); }, {}},
    {"Scene", "Close", menu_closescene, {}},
    {"Scene", KESTRUNE_SEPARATOR, nullptr, {}},
    {"Scene", "Build world3d", menu_buildworld, {}},
    {"Scene", "Load world3d", menu_loadworld, {}},
    {"Scene", "Save world3d", [] { kq_baseed_saveworld3d(menu_world()); }, {}},
    {"Scene", "Save as wld3d", [] { kq_baseed_saveasworld3d(menu_world()); }, {}},
    {"Scene", "World3d to scn", menu_worldtoscene, {}},
    {"Scene", "Merge wld user", [] { kq_baseed_mergeworld3duserdata(menu_world()); }, {}},
    {"Scene", "Build wld geom", [] { kq_baseed_generateworld3dgeom(menu_world()); }, {}},
    {"Scene", "World3d status", [] { kq_world3d_printstatus(menu_world()); }, {}},
    {"Scene", "Close world3d", menu_closeworld, {}},

    {"Tools", "System", [] { kq_winbox_system(); }, {}},
    {"Tools", "Console", menu_console, {}},
    {"Tools", "Options", [] { kq_kestrune_option(); }, {}},
    {"Tools", "Reset options", menu_resetoptions, {}},
    {"Tools", "Zad execute", [] { kq_kestrune_rungel("main", nullptr, nullptr, nullptr); }, {}},
    {"Tools", "Basic editor", menu_basiceditor, {}},
    {"Tools", "Quill", menu_quill, {}},
    {"Tools", "Field editor", [] { kq_field_free(kq_winbox_field(nullptr, "Field editor", nullptr, -1, -1)); }, {}},
    {"Tools", "Attach res", [] { kq_kestrune_attachfilevirtual(); }, {}},
    {"Tools", "Extract res", kq_kestrune_extractfilevirtual, {}},
    {"Tools", "Pack file", kq_kestrune_packfile, {}},
    {"Tools", "Unpack file", kq_kestrune_unpackfile, {}},
    {"Tools", "Sound editor", [] { kq_sound_free(kq_sound_editor(nullptr)); }, {}},
    {"Tools", "Graph editor", [] { kq_grapheditor_free(kq_grapheditor_launch(nullptr)); }, {}},
    {"Tools", "Memory editor", [] { kq_winbox_memoryedit(nullptr); }, {}},
    {"Tools", "Window editor", kq_winbox_windoweditor, {}},
    {"Tools", "Benchmark", kq_kestrune_benchmark, {}},

    {"Plugin", "Load", [] { kq_kestrune_pluginload(); }, {}},
    {"Plugin", "Close", [] { kq_kestrune_pluginclose(); }, {}},
    {"Plugin", "Launch", [] { kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); }, {}},
};

// The child menu beside the bar, under the parent's title; freed whether or not an entry was chosen.
bool menu_rollchild(kq_twinboxmenu* bar, const kq_tkestrunemenuentry& parent)
{
    // The child menu is built only when its parent entry has been chosen, from the table that the
    // entry carries. It is a separate menu with codes of its own, so it must be searched with
    // parent.child and not with the bar's table.
    kq_twinboxmenu* child = kq_kestrune_buildmenu(parent.child);
    const int code = kq_winbox_rollchildmenu(bar, kq_winbox_getmenu(bar, parent.title, ""), child, 0);
    // Goes back into kq_kestrune_runmenu with the child's table. No child table holds an entry
    // with a child of its own, so this goes one level deep and ends there.
    const bool ran = kq_kestrune_runmenu(child, parent.child, code);
    // Comes after the run because the search asks this menu for its codes. The result is kept in
    // ran so that one free serves both outcomes. The bar belongs to the caller and is left alone.
    kq_winbox_freemenu(child);
    return ran;
}

} // namespace

// The table points at static data, so the caller may keep it and has nothing to free. Whoever
// builds a menu from it should pass this same table to kq_kestrune_runmenu, as the codes are
// matched against its titles and labels.
kq_tkestrunemenutable kq_kestrune_menubar() { return menu_tableof(KESTRUNE_MENUBAR); }

// Adds the rows in table order and hands the menu to the caller, who has to free it with
// kq_winbox_freemenu, as menu_rollchild does. An entry with a child is added like any other row;
// its child menu is not built here. An empty table gives a menu without entries.
kq_twinboxmenu* kq_kestrune_buildmenu(const kq_tkestrunemenutable& table)
{
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (size_t e = 0; e < table.count; ++e) kq_winbox_addmenu(menu, table.entries[e].title, table.entries[e].entry);
    return menu;
}

// Turns the code from a rolled menu back into its table entry by asking the menu for the code of
// each title and label. The menu must have been built from the same table. The pointer returned
// leads into the table and not into the menu, so it stays valid after the menu is freed.
const kq_tkestrunemenuentry* kq_kestrune_findmenu(kq_twinboxmenu* menu, const kq_tkestrunemenutable& table, int code)
{
    // -1 is a click off the menu: no entry has it.
    for (size_t e = 0; code >= 0 && e < table.count; ++e) {
        const kq_tkestrunemenuentry& entry = table.entries[e];
        // The title is part of the key, so "Load" under "Project", "Scene" and "Plugin" gives
        // three different entries. Within one title a repeated label always yields its first
        // entry, which is why labels that run something must not be repeated there.
        if (kq_winbox_getmenu(menu, entry.title, entry.entry) == code) return &entry;
    }
    return nullptr;
}

// Returns true only when a command was run. A click off the menu, a separator, or a child menu
// closed without a choice all give false, so a caller can tell whether anything may have changed.
bool kq_kestrune_runmenu(kq_twinboxmenu* menu, const kq_tkestrunemenutable& table, int code)
{
    const kq_tkestrunemenuentry* entry = kq_kestrune_findmenu(menu, table, code);
    if (entry == nullptr) return false;
    // Tested before run, because the entries that open a child have a null command and would
    // otherwise be taken for separators by the next line.
    if (entry->child.count != 0) return menu_rollchild(menu, *entry);
    // Separators end here; calling through the null pointer would crash.
    if (entry->run == nullptr) return false;
    // The commands return nothing, so true below means that the command was started and came back,
    // not that it succeeded or that the user went through with it.
    entry->run();
    return true;
}
