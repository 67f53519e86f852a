// The project tree's lines: the project, the current level ("Base"), world and scene, each node
// showing its items only while unfolded. Every line is built in its own bounded buffer.
#include "engine/editor/kq_kestrune_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Walks what the editor holds and turns it into numbered text lines, handing each to a visitor
// callback. One kestrunewalk makes one pass: run() goes through project, level, world and scene in
// that order, and each section asks node() whether its items should follow. Items and plain lines
// reach the visitor through emit(), which bounds the text, numbers the row and remembers a request
// to stop. Fold state is read live from ptr_tkestrune->desktop during the pass, so row numbers
// hold only while no fold or listed record changes. The last two functions take the tree's place
// and width from that same desktop.
constexpr const char KESTRUNE_NONAME[] = "No name";
constexpr const char KESTRUNE_ITEMINDENT[] = "    ";
constexpr const char KESTRUNE_GROUPINDENT[] = "    - ";
constexpr const char KESTRUNE_MEMBERINDENT[] = "      ";

// emit() runs strlen on every piece, so a name that may be null has to pass through here or
// kestrune_ornoname first.
const char* kestrune_orempty(const char* text) { return text != nullptr ? text : ""; }
const char* kestrune_ornoname(const char* text) { return text != nullptr ? text : KESTRUNE_NONAME; }
const char* kestrune_scenename(kq_tscn3d* scene) { return scene != nullptr ? kq_scn3d_getname(scene) : KESTRUNE_NONAME; }
const char* kestrune_objectname(kq_tscn3d* scene, int i) { return kestrune_orempty(kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, i))); }
// A null material is turned into a null bitmap, and a null name coming back from that lookup shows
// as "No name".
const char* kestrune_materialname(kq_tmaterial3d* material)
{
    return kestrune_ornoname(kq_bitmap_getname(material != nullptr ? kq_material3d_getbitmap(material) : nullptr));
}

// Good for a single pass: row_ and stopped_ are never reset, so a second run() on the same object
// would carry on from the old row number or stay stopped.
class kestrunewalk {
public:
    kestrunewalk(kq_tkestrunevisit visit, void* user) : visit_(visit), user_(user) {}

    // The result counts the lines handed to the visitor, including the one it stopped on: a
    // visitor that stops at row 4 gives 5.
    int run()
    {
        project();
        base(kq_baseed_getptrbase());
        world(kq_baseed_getptrworld3d());
        scene(kq_baseed_getptrscn3d());
        return row_;
    }

private:
    kq_tkestrunevisit visit_;
    void* user_;
    // Number of the next line, and so also the count of lines delivered so far.
    int row_ = 0;
    // Once set it stays set: emit() then does nothing and node() answers false, so loops already
    // running finish without output.
    bool stopped_ = false;

    // The line of those pieces, cut to its buffer.
    void emit(int node, kq_tkestruneitem item, int index, std::initializer_list<const char*> pieces)
    {
        if (stopped_) return;
        char text[KQ_KESTRUNE_LINESIZE];
        size_t used = 0;
        for (const char* piece : pieces) {
            // used never exceeds the buffer size less one, so the subtraction cannot wrap and one
            // byte always remains for the terminator. With 10 characters of room left, a piece of
            // 14 gives its first 10, and every later piece copies 0.
            const size_t length = std::min(std::strlen(piece), sizeof text - 1 - used);
            std::memcpy(text + used, piece, length);
            used += length;
        }
        text[used] = 0;
        // The row number advances before the visitor runs, so a line that ends the walk is still
        // counted. The buffer ends with this call; a visitor that needs the text later has to keep
        // its own copy.
        const kq_tkestruneline line{row_++, text, node, item, index};
        stopped_ = visit_(line, user_);
    }

    // A node line; true when its items are to follow.
    bool node(int flag, const char* label, bool inner)
    {
        // The flag is both the index into the desktop's fold table and the node number placed in
        // the line, which lets a visitor trace a line back to the fold it belongs to.
        const bool open = ptr_tkestrune->desktop.open[flag] != 0;
        // An unfolded inner node "Field" reads "  - Field", a folded one "  + Field"; outer nodes
        // have no leading spaces.
        emit(flag, KQ_KESTRUNE_ITEMNONE, -1, {inner ? "  " : "", open ? "- " : "+ ", label});
        // A folded node still shows its own line. The stop flag is tested after emit() because the
        // visitor may have stopped on this very line.
        return open && !stopped_;
    }

    // These lines carry a kind and an index into that kind's list, enough for a visitor to find
    // the record again. Unused pieces default to empty text, never null.
    void item(kq_tkestruneitem kind, int index, const char* a, const char* b = "", const char* c = "",
              const char* d = "")
    {
        emit(-1, kind, index, {KESTRUNE_ITEMINDENT, a, b, c, d});
    }

    // For lines that stand for no selectable record: node and index are -1 and the kind is
    // KQ_KESTRUNE_ITEMNONE.
    void show(const char* indent, const char* a, const char* b = "", const char* c = "")
    {
        emit(-1, KQ_KESTRUNE_ITEMNONE, -1, {indent, a, b, c});
    }

    void project()
    {
        if (!node(KQ_KESTRUNE_PROJECT, "Project", false)) return;
        if (node(KQ_KESTRUNE_BASIC, "Basic", true))
            for (int i = 0; i < kq_baseed_getnbbasic(); ++i)
                item(KQ_KESTRUNE_ITEMBASIC, i, kestrune_orempty(kq_winbox_texteditorgetname(kq_baseed_getindexedbasic(i))));
        if (node(KQ_KESTRUNE_FIELD, "Field", true))
            for (int i = 0; i < kq_baseed_getnbfield(); ++i) {
                const char* name = kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(i), "baseed_field");
                // The fallback brings four spaces of its own on top of the item indent, so an
                // unnamed field sits deeper than a named one.
                item(KQ_KESTRUNE_ITEMFIELD, i, name != nullptr ? name : "    No name");
            }
        if (node(KQ_KESTRUNE_GRAPHEDITOR, "Grapheditor", true))
            for (int i = 0; i < kq_baseed_getnbgrapheditor(); ++i)
                item(KQ_KESTRUNE_ITEMGRAPHEDITOR, i,
                     kestrune_orempty(kq_grapheditor_getname(kq_baseed_getindexedgrapheditor(i))));
    }

    // ---- Geometry groups, shared by the level's world and the current world ----

    void materials(kq_tworld3d* world)
    {
        for (int i = 0; i < kq_world3d_getnbmaterial3d(world); ++i)
            item(KQ_KESTRUNE_ITEMMATERIAL, i, kestrune_materialname(kq_world3d_getindexedmaterial3d(world, i)));
    }

    static kq_tscn3d* sectorscene(kq_tworld3d* world, int s)
    {
        return kq_world3d_getsectorscn3d(kq_world3d_getindexedsector(world, s));
    }

    void sectors(kq_tworld3d* world)
    {
        // A sector without a scene still takes a line, shown as "No name", so the number of lines
        // matches the number of sectors.
        for (int s = 0; s < kq_world3d_getnbsector(world); ++s)
            show(KESTRUNE_ITEMINDENT, kestrune_scenename(sectorscene(world, s)));
    }

    // A "- name" line followed by the scene's objects.
    void sceneobjects(const char* name, kq_tscn3d* scene)
    {
        show(KESTRUNE_GROUPINDENT, name);
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) show(KESTRUNE_MEMBERINDENT, kestrune_objectname(scene, i));
    }

    void sectorobjects(kq_tworld3d* world)
    {
        for (int s = 0; s < kq_world3d_getnbsector(world); ++s) {
            kq_tscn3d* scene = sectorscene(world, s);
            sceneobjects(kestrune_scenename(scene), scene);
        }
    }

    void portals(kq_tworld3d* world)
    {
        for (int s = 0; s < kq_world3d_getnbsector(world); ++s) {
            kq_tscn3d* scene = sectorscene(world, s);
            show(KESTRUNE_GROUPINDENT, kestrune_scenename(scene));
            // The sector's heading has already been shown; without a scene it simply gets no
            // members.
            if (scene == nullptr) continue;
            // Despite its name, kq_world3d_getportalname gives an object here, and the text comes
            // from that object's own name.
            for (int p = 0; p < kq_world3d_getnbportal(world, s); ++p)
                show(KESTRUNE_MEMBERINDENT, kestrune_orempty(kq_obj3d_getname(kq_world3d_getportalname(world, s, p))));
        }
    }

    static const char* occludertype(int type)
    {
        // Types other than 0 and 1 give empty text, so such an occluder reads "Occluder 3 ()".
        if (type == 0) return "sphere";
        return type == 1 ? "antiportal" : "";
    }

    // The level's lines give each occluder's type; the world's only its index.
    void occluders(kq_tworld3d* world, bool typed)
    {
        for (int s = 0; s < kq_world3d_getnbsector(world); ++s) {
            kq_tscn3d* scene = sectorscene(world, s);
            show(KESTRUNE_GROUPINDENT, kestrune_scenename(scene));
            if (scene == nullptr) continue;
            for (int o = 0; o < kq_world3d_getnboccluder(world, s); ++o) {
                char index[16];
                // Sixteen bytes hold any 32-bit int: at most 11 characters and the terminator.
                std::snprintf(index, sizeof index, "%d", o);
                // The typed line has six pieces, more than show() takes, so it calls emit()
                // directly. Occluder 2 of type 0 gives "Occluder 2 (sphere)" after the indent.
                if (!typed) show(KESTRUNE_MEMBERINDENT, "Occluder ", index);
                else
                    emit(-1, KQ_KESTRUNE_ITEMNONE, -1,
                         {KESTRUNE_MEMBERINDENT, "Occluder ", index, " (",
                          occludertype(kq_world3d_getoccludertype(world, s, o)), ")"});
            }
        }
    }

    // ---- The level ----

    void modelobjects(kq_tbase* level)
    {
        for (int m = 0; m < kq_base_getnbmodel(level); ++m) {
            kq_tmodel* model = kq_base_getindexedmodel(level, m);
            // Only the skin's scene 0 is listed; objects of scenes 1 and 2 do not appear.
            kq_tscn3d* scene = kq_skin_getscn3d(kq_model_getskin(model), 0);
            show(KESTRUNE_GROUPINDENT, kestrune_orempty(kq_model_getname(model)));
            for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) show(KESTRUNE_MEMBERINDENT, kestrune_objectname(scene, i));
        }
    }

    static const char* lodlabel(kq_tskin* skin)
    {
        // Slots are tested from the highest down, so a scene in slot 2 gives lod=3 even when slot
        // 1 is empty.
        if (kq_skin_getscn3d(skin, 2) != nullptr) return " (lod=3, anim=";
        if (kq_skin_getscn3d(skin, 1) != nullptr) return " (lod=2, anim=";
        if (kq_skin_getscn3d(skin, 0) != nullptr) return " (lod=1, anim=";
        return ", lod=0, anim=";
    }

    void models(kq_tbase* level)
    {
        for (int m = 0; m < kq_base_getnbmodel(level); ++m) {
            kq_tmodel* model = kq_base_getindexedmodel(level, m);
            kq_tskin* skin = kq_model_getskin(model);
            char anims[16];
            // The closing parenthesis travels with the number and completes lodlabel()'s text: two
            // detail scenes and 5 animations give " (lod=2, anim=5)".
            std::snprintf(anims, sizeof anims, "%d)", kq_skin_getnbanim(skin));
            item(KQ_KESTRUNE_ITEMMODEL, m, kestrune_orempty(kq_model_getname(model)), lodlabel(skin), anims);
        }
    }

    void actors(kq_tbase* level)
    {
        for (int a = 0; a < kq_base_getnbactor(level); ++a) {
            kq_tactor* actor = kq_base_getindexedactor(level, a);
            // The actor stores an index into this same level's models, so it is looked up in that
            // list; a null actor has no index to read and gets no model.
            kq_tmodel* model = actor != nullptr ? kq_base_getindexedmodel(level, kq_actor_getmodelindex(actor)) : nullptr;
            item(KQ_KESTRUNE_ITEMACTOR, a, kestrune_orempty(kq_actor_getname(actor)), "(",
                 kestrune_orempty(kq_model_getname(model)), ")");
        }
    }

    void shadows(kq_tbase* level)
    {
        for (int i = 0; i < kq_base_getnbshadow(level); ++i) {
            // Both buffers start as empty strings, so a name the getter leaves unwritten still
            // makes a valid piece; the line reads "sector:object".
            char sector[KQ_KESTRUNE_LINESIZE] = {}, object[KQ_KESTRUNE_LINESIZE] = {};
            kq_base_getshadowname(level, i, sector, object);
            item(KQ_KESTRUNE_ITEMSHADOW, i, sector, ":", object);
        }
    }

    // One item per record of a level's list, named by the record's getter.
    template <typename Record>
    void named(kq_tkestruneitem kind, kq_tbase* level, int (*count)(kq_tbase*), Record* (*at)(kq_tbase*, int),
               char* (*name)(Record*))
    {
        // The count is asked again on each turn, and i serves both as the lookup index and as the
        // index the line carries.
        for (int i = 0; i < count(level); ++i) item(kind, i, kestrune_orempty(name(at(level, i))));
    }

    // An inner node of the level; its items need the level, and some its world geometry too.
    bool levelnode(int flag, const char* label, kq_tbase* level, bool needsworld = false)
    {
        // node() is called before the level is tested, so the node's line appears and can be
        // unfolded even when no level is loaded.
        const bool open = node(flag, label, true);
        return open && level != nullptr && (!needsworld || kq_base_getworld3d(level) != nullptr);
    }

    void base(kq_tbase* level)
    {
        if (!node(KQ_KESTRUNE_BASE, "Base", false)) return;
        kq_tworld3d* world = kq_base_getworld3d(level);
        if (levelnode(KQ_KESTRUNE_BASENAME, "Name", level)) item(KQ_KESTRUNE_ITEMBASENAME, 0, kq_base_getname(level));
        // Passing true makes levelnode() check the level's geometry, so the group helpers receive
        // world only when it is not null.
        if (levelnode(KQ_KESTRUNE_BASEMATERIAL, "Material", level, true)) materials(world);
        if (levelnode(KQ_KESTRUNE_BASESECTOR, "Sector", level, true)) sectors(world);
        // This node also lists the models' objects, so a level with models but no world geometry
        // shows neither group.
        if (levelnode(KQ_KESTRUNE_BASEOBJECT, "Object", level, true)) {
            sectorobjects(world);
            modelobjects(level);
        }
        if (levelnode(KQ_KESTRUNE_BASEPORTAL, "Portal", level, true)) portals(world);
        if (levelnode(KQ_KESTRUNE_BASEOCCLUDER, "Occluder", level, true)) occluders(world, true);
        if (levelnode(KQ_KESTRUNE_MODEL, "Model", level)) models(level);
        if (levelnode(KQ_KESTRUNE_ACTOR, "Actor", level)) actors(level);
        if (levelnode(KQ_KESTRUNE_LIGHT, "Light", level))
            named(KQ_KESTRUNE_ITEMLIGHT, level, kq_base_getnblight, kq_base_getindexedlight, kq_light_getname);
        if (levelnode(KQ_KESTRUNE_SHADOW, "Shadow", level)) shadows(level);
        if (levelnode(KQ_KESTRUNE_BITMAP, "Bitmap", level))
            named(KQ_KESTRUNE_ITEMBITMAP, level, kq_base_getnbbitmap, kq_base_getindexedbitmap, kq_bitmap_getname);
        if (levelnode(KQ_KESTRUNE_EVENTBOX, "Eventbox", level))
            named(KQ_KESTRUNE_ITEMEVENTBOX, level, kq_base_getnbeventbox, kq_base_getindexedeventbox, kq_eventbox_getname);
        if (levelnode(KQ_KESTRUNE_PATH, "Path", level))
            named(KQ_KESTRUNE_ITEMPATH, level, kq_base_getnbpath, kq_base_getindexedpath, kq_path_getname);
        if (levelnode(KQ_KESTRUNE_PATHFIND, "Pathfind", level))
            named(KQ_KESTRUNE_ITEMPATHFIND, level, kq_base_getnbpathfind, kq_base_getindexedpathfind, kq_pathfind_getname);
    }

    // ---- The current world and scene ----

    // An inner node of the current world or scene; its items need that record.
    bool currentnode(int flag, const char* label, const void* record) { return node(flag, label, true) && record != nullptr; }

    // The material lines here use the same item kind and world index as those under the level's
    // Material node; the kind alone does not tell which world a line belongs to.
    void world(kq_tworld3d* current)
    {
        if (!node(KQ_KESTRUNE_WORLD, "World", false)) return;
        if (currentnode(KQ_KESTRUNE_WORLDNAME, "Name", current)) item(KQ_KESTRUNE_ITEMWORLDNAME, 0, kq_world3d_getname(current));
        if (currentnode(KQ_KESTRUNE_WORLDMATERIAL, "Material", current)) materials(current);
        if (currentnode(KQ_KESTRUNE_WORLDSECTOR, "Sector", current)) sectors(current);
        if (currentnode(KQ_KESTRUNE_WORLDOBJECT, "Object", current)) sectorobjects(current);
        if (currentnode(KQ_KESTRUNE_WORLDPORTAL, "Portal", current)) portals(current);
        if (currentnode(KQ_KESTRUNE_WORLDOCCLUDER, "Occluder", current)) occluders(current, false);
    }

    void scene(kq_tscn3d* current)
    {
        if (!node(KQ_KESTRUNE_SCENE, "Scene", false)) return;
        if (currentnode(KQ_KESTRUNE_SCENENAME, "Name", current)) item(KQ_KESTRUNE_ITEMSCENENAME, 0, kq_scn3d_getname(current));
        // Unlike a world's materials, these go through show(), so they carry no kind or index that
        // a visitor could select by.
        if (currentnode(KQ_KESTRUNE_SCENEMATERIAL, "Material", current))
            for (int i = 0; i < kq_scn3d_getnbmaterial3d(current); ++i)
                show(KESTRUNE_ITEMINDENT, kestrune_materialname(kq_scn3d_getindexedmaterial3d(current, i)));
        // The indent is given twice, placing objects eight spaces in.
        if (currentnode(KQ_KESTRUNE_SCENEOBJECT, "Object", current))
            for (int i = 0; i < kq_scn3d_getnbobj3d(current); ++i)
                show(KESTRUNE_ITEMINDENT, KESTRUNE_ITEMINDENT, kestrune_objectname(current, i));
    }
};

} // namespace

// A fresh walker for each call starts the rows at 0; the answer is the number of lines visited.
int kq_kestrune_walktree(kq_tkestrunevisit visit, void* user) { return kestrunewalk(visit, user).run(); }

// Gives the x and y of the first row, 8 inside the window's "Tree" ressource, then how many rows
// fit once 12 is taken off its height. With a height of 212 and rows of 10, that is (212 - 12) /
// 10 = 20 rows.
kq_tkestrunetreearea kq_kestrune_treearea()
{
    kq_twbwindow* window = ptr_tkestrune->desktop.window;
    return {kq_winbox_windowgetrealposxressource(window, "Tree") + 8,
            kq_winbox_windowgetrealposyressource(window, "Tree") + 8,
            (kq_winbox_windowgetsizeyressource(window, "Tree") - 12) / KQ_KESTRUNE_ROWHEIGHT};
}

// Any nonzero wide setting doubles the width from 16 to 32 columns.
int kq_kestrune_treecolumns() { return ptr_tkestrune->desktop.wide != 0 ? 32 : 16; }
