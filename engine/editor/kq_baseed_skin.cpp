// A model's body in the level editor: its skin and levels of detail from scene files, the welds of
// its objects, its animations (insert, replace, delete, rename, the property window) and its
// animation groups. The runtime does every change; these operations ask what to change.
#include <cstdint>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_model.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

using baseed_text = char[KQ_STR_BUFFERSIZE];

// Asks the user which skin, animation or group of a model to change and passes the answer to the
// model and skin functions. The operations share a pattern: choose the model, choose a scene file
// or an animation, then make one call, with a cancelled choice ending the operation or its loop.
// The property window differs, for it keeps name and blend in a baseed_animwindow until it closes,
// while its group and blend-animation buttons act at once. The two texts here fill its link fields
// when there is nothing to link.
constexpr char BASEED_NOGROUP[] = "No groupanim assigned";
constexpr char BASEED_NOBLEND[] = "No forced blend animation assigned";

// The scene of a file picked under that title, its path in path; null when none is picked or it
// does not read.
kq_tscn3d* baseed_scenefile(const char* title, const char* filter, baseed_text& path)
{
    // Emptied first, so that a cancelled selection can be told from a picked file by the first
    // character alone.
    path[0] = 0;
    kq_winbox_fileselect(title, filter, path, -1, -1);
    return path[0] != 0 ? kq_baseed_loaded(kq_scn3d_load(path), "Scene", nullptr, path) : nullptr;
}

// The model given or chosen under "Select model"; null when none.
kq_tmodel* baseed_choosemodel(kq_tbase* base, int n)
{
    return kq_baseed_model(base, kq_baseed_choosemodel(base, n, "Select model"));
}

int baseed_chooseanim(kq_tmodel* model, int n, const char* title)
{
    kq_tskin* skin = kq_model_getskin(model);
    return kq_baseed_choose(n, kq_skin_getnbanim(skin), [skin](int i) { return kq_skin_getanimname(skin, i); },
                            title);
}

// The index of the group picked in the list of the model's groups; -1 otherwise, the typed text (empty
// after a close) then left in text.
int baseed_listgroups(kq_tmodel* model, baseed_text& text)
{
    for (int i = 0; i < kq_model_getnbgroupanim(model); ++i) kq_winbox_addselect(i, kq_model_getgroupanimname(model, i), 0);
    int32_t id = 0;
    const int group = kq_winbox_select("Select groupanim", &id, text, -1, -1, 1);
    kq_winbox_freeselect();
    // Any result outside the model's groups counts as no pick, so a caller can use a returned
    // index without a check of its own.
    return group >= 0 && group < kq_model_getnbgroupanim(model) ? group : -1;
}

// A group name, starting from the text in name: picked or typed among the model's groups, asked
// for when it has none. Empty means no group.
void baseed_choosegroupname(kq_tmodel* model, baseed_text& name)
{
    // Without groups the list would have nothing to offer, so the name is asked for directly,
    // starting from the text already there.
    if (kq_model_getnbgroupanim(model) == 0) {
        kq_winbox_stringmodify("Groupanim name", name, -1, -1);
        return;
    }
    const int group = baseed_listgroups(model, name);
    // When nothing in the list was picked, name already holds the typed text, and that is how a
    // new group gets its name.
    if (group >= 0) kq_str_copy(name, kq_model_getgroupanimname(model, group));
}

// The last group, in group order, that holds the animation; -1 for none.
int baseed_groupofanim(kq_tmodel* model, int anim)
{
    int found = -1;
    for (int g = 0; g < kq_model_getnbgroupanim(model); ++g)
        for (int k = 0; k < kq_model_getgroupanimnbanim(model, g); ++k)
            if (kq_model_getgroupanimindexanim(model, g, k) == anim) found = g;
    return found;
}

// Asks one animation file of the insert loop and adds it; false when the loop ends.
bool baseed_insertoneanim(kq_tbase* base, int n)
{
    baseed_text path;
    kq_tscn3d* scene = baseed_scenefile("Select scene", "scn,anm", path);
    if (scene == nullptr) return false;
    kq_tmodel* model = kq_baseed_model(base, n);
    // Counted before the insert because success is judged by growth: from 5 to 6 the new animation
    // has index 5, and a count that stays at 5 ends the loop.
    const int before = kq_model_getnbanim(model);
    baseed_text name;
    kq_str_copy(name, path);
    kq_winbox_stringmodify("Animation name", name, -1, -1);
    kq_model_insertanim(model, scene, name);
    const int count = kq_model_getnbanim(model);
    if (count <= before) return false;
    baseed_text group;
    // The animation's name is the first suggestion for its group; clearing it leaves the animation
    // without one.
    kq_str_copy(group, name);
    baseed_choosegroupname(model, group);
    if (group[0] != 0) kq_model_insertgroupanim(model, group, count - 1);
    return true;
}

// The animation window's copies and the group name it chose last.
struct baseed_animwindow {
    kq_tmodel* model;
    int anim;
    kq_twbwindow* window;
    // chosen is kept apart from groupname because the latter is rewritten on every pass. It holds
    // the last answer, which the next press of "Groupanim" starts from.
    baseed_text name, groupname, blendname, chosen;
    int32_t blend;
};

void baseed_buildanimwindow(baseed_animwindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 48, w.name, 0);
    kq_winbox_windowcreatecharinputressource(window, "Groupanimname", "Groupanimname", 2, 14, 48, w.groupname, 0);
    kq_winbox_windowcreatecharinputressource(window, "Blendanimname", "Blendanimname", 2, 26, 48, w.blendname, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "", 2, 39, 258, 0);
    const char* const blends[] = {"Full blend", "Half blend", "Quarter blend", "No blend"};
    // The four boxes share one variable, with values from 0 for "Full blend" to 3 for "No blend",
    // so ticking one replaces the others. They stand at heights 45, 55, 65 and 75.
    for (int i = 0; i < 4; ++i)
        kq_winbox_windowcreatecheckboxressource(window, blends[i], blends[i], 2, 45 + 10 * i, 0, i, &w.blend, 0);
    kq_baseed_propertybutton(window, "Groupanim", "Groupanim", 218, 45);
    kq_baseed_propertybutton(window, "Blendanim", "Blendanim", 218, 58);
    kq_baseed_propertybutton(window, "Close", "Close", 234, 71);
}

// "Groupanim": a chosen name takes the animation in; an empty one takes it out of the group shown.
void baseed_groupanimbutton(baseed_animwindow& w)
{
    baseed_choosegroupname(w.model, w.chosen);
    // The test for a group keeps the "No groupanim assigned" text from being passed on as a
    // group's name. When there is one, groupname still shows it from the last refresh.
    if (w.chosen[0] != 0) kq_model_insertgroupanim(w.model, w.chosen, w.anim);
    else if (baseed_groupofanim(w.model, w.anim) >= 0) kq_model_deletegroupanim(w.model, w.groupname, w.anim);
}

void baseed_blendanimbutton(baseed_animwindow& w)
{
    kq_tskin* skin = kq_model_getskin(w.model);
    // A cancelled choice gives -1, which is stored too and takes the forced blend animation away.
    kq_skin_setanimblendanim(skin, w.anim, baseed_chooseanim(w.model, -1, "Select blend anim"));
}

// Rebuilds both link texts from the model, so a button's effect shows in the same pass. Text typed
// into these two fields is overwritten; the links change through the buttons.
void baseed_showanimlinks(baseed_animwindow& w)
{
    const int group = baseed_groupofanim(w.model, w.anim);
    kq_str_copy(w.groupname, group >= 0 ? kq_model_getgroupanimname(w.model, group) : BASEED_NOGROUP);
    kq_tskin* skin = kq_model_getskin(w.model);
    const int blend = kq_skin_getanimblendanim(skin, w.anim);
    kq_str_copy(w.blendname, blend >= 0 ? kq_skin_getanimname(skin, blend) : BASEED_NOBLEND);
}

void baseed_runanimwindow(baseed_animwindow& w)
{
    for (;;) {
        kq_keyboard_inkey();
        if (kq_winbox_windowtestressource(w.window, "Groupanim") != 0) baseed_groupanimbutton(w);
        if (kq_winbox_windowtestressource(w.window, "Blendanim") != 0) baseed_blendanimbutton(w);
        if (kq_winbox_windowtestressource(w.window, "Close") != 0) break;
        baseed_showanimlinks(w);
        kq_winbox_windowdisplay(w.window);
        int32_t x = 0, y = 0;
        // Closing the window itself leads to the same place as "Close": both leave the loop and go
        // on to the writes below.
        if (kq_winbox_windowtest(w.window, &x, &y) == -1) break;
    }
    kq_tskin* skin = kq_model_getskin(w.model);
    // Name and blend are written once, on either way out, so closing the window does not discard
    // them.
    kq_skin_setanimname(skin, w.anim, w.name);
    kq_skin_setanimblend(skin, w.anim, w.blend);
    kq_winbox_windowkill(w.window);
}

// The animations of group g, each listed with its index as id; the index picked, -1 when cancelled.
int baseed_choosegroupentry(kq_tmodel* model, int g)
{
    kq_tskin* skin = kq_model_getskin(model);
    for (int k = 0; k < kq_model_getgroupanimnbanim(model, g); ++k) {
        const int anim = kq_model_getgroupanimindexanim(model, g, k);
        // The id is the animation's index in the skin, not its place in the list. For a group
        // holding 7 and 2, the second entry yields 2.
        kq_winbox_addselect(anim, kq_skin_getanimname(skin, anim), 0);
    }
    int32_t anim = -1;
    baseed_text typed = {};
    const int entry = kq_winbox_select("Select anim to delete", &anim, typed, -1, -1, 1);
    kq_winbox_freeselect();
    return entry >= 0 ? anim : -1;
}

} // namespace

// The model is settled before the file is asked for, so a cancelled model choice never leaves a
// loaded scene behind.
void kq_baseed_insertskin(kq_tbase* base, int n)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    if (n < 0) return;
    baseed_text path;
    kq_tscn3d* scene = baseed_scenefile("Select scene", "scn", path);
    if (scene != nullptr) kq_model_insertskin(base, kq_baseed_model(base, n), scene);
}

void kq_baseed_insertskinlod(kq_tbase* base, int n)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    if (n < 0) return;
    baseed_text path;
    kq_tscn3d* scene = baseed_scenefile("Select scene", "scn", path);
    if (scene != nullptr) kq_model_insertskinlod(kq_baseed_model(base, n), base, scene);
}

void kq_baseed_deleteskin(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model != nullptr) kq_model_deleteskin(base, model);
}

void kq_baseed_deleteskinlod(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model == nullptr) return;
    const int level = kq_baseed_chooselod(model->skin, "Skin lod ", "Select skin lod to delete");
    // The level's world goes along with the skin, unlike in the other calls on a skin here.
    if (level >= 0) kq_skin_freelod(kq_base_getworld3d(base), model->skin, level);
}

// Goes through every object of every level of detail, so the user picks only the model. A level
// with no objects is passed over by its zero count.
void kq_baseed_weldmodelobject(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    kq_tskin* skin = kq_model_getskin(model);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        for (int i = 0; i < kq_scn3d_getnbobj3d(kq_skin_getscn3d(skin, level)); ++i) kq_skin_makeweld(skin, level, i, 0);
}

// The same walk as the weld, so it also clears welds that were made one object at a time
// elsewhere.
void kq_baseed_unweldmodelobject(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    kq_tskin* skin = kq_model_getskin(model);
    for (int level = 0; level < KQ_SKIN_NBLEVEL; ++level)
        for (int i = 0; i < kq_scn3d_getnbobj3d(kq_skin_getscn3d(skin, level)); ++i) kq_skin_deleteweld(skin, level, i);
}

void kq_baseed_insertmodelanim(kq_tbase* base, int n)
{
    n = kq_baseed_choosemodel(base, n, "Select model");
    if (n < 0) return;
    // The work is in the condition: each round adds one animation, and a cancelled file or a
    // refused insert ends the loop.
    while (baseed_insertoneanim(base, n)) {
    }
}

void kq_baseed_replacemodelanim(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model == nullptr) return;
    baseed_text path;
    kq_tscn3d* scene = baseed_scenefile("Select scene", "scn", path);
    if (scene == nullptr) return;
    const int anim = baseed_chooseanim(model, -1, "Select anim to replace");
    if (anim < 0) {
        // The scene is already loaded here but has not been handed to the model, so this path has
        // to free it.
        kq_scn3d_free(scene);
        return;
    }
    // The path doubles as the suggested name; its text has served its purpose once the scene is
    // loaded.
    kq_winbox_stringmodify("Animation name", path, -1, -1);
    kq_model_replaceanim(model, scene, anim, path);
}

void kq_baseed_deletemodelanim(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model == nullptr) return;
    // The list is built again each round, so an index always refers to the animations that are
    // left.
    for (int anim; (anim = baseed_chooseanim(model, -1, "Select anim to delete")) >= 0;) kq_model_deleteanim(model, anim);
}

void kq_baseed_renamemodelanim(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    const int anim = baseed_chooseanim(model, -1, "Select anim to rename");
    if (anim < 0) return;
    baseed_text name;
    // Edited in a copy, and written back in one step after the dialog.
    kq_str_copy(name, kq_skin_getanimname(model->skin, anim));
    kq_winbox_stringmodify("Animation name", name, -1, -1);
    kq_skin_setanimname(model->skin, anim, name);
}

void kq_baseed_modelanimproperty(kq_tbase* base, int n, int anim)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    anim = baseed_chooseanim(model, anim, "Select anim");
    if (anim < 0) return;
    baseed_animwindow w{model, anim, kq_baseed_propertywindow("Animation property", 260, 83), {}, {}, {}, {}, 0};
    kq_str_copy(w.name, kq_skin_getanimname(model->skin, anim));
    w.blend = kq_skin_getanimblend(model->skin, anim);
    // The copies are filled before the controls are made, so the window opens with its real
    // values.
    baseed_showanimlinks(w);
    baseed_buildanimwindow(w);
    baseed_runanimwindow(w);
}

void kq_baseed_insertgroupanim(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model == nullptr) return;
    baseed_text group = {};
    baseed_choosegroupname(model, group);
    // An empty name means no group, whether the dialog was closed or the text cleared, and no
    // animation is asked for.
    if (group[0] == 0) return;
    const int anim = baseed_chooseanim(model, -1, "Select anim");
    if (anim >= 0) kq_model_insertgroupanim(model, group, anim);
}

void kq_baseed_deletegroupanim(kq_tbase* base, int n)
{
    kq_tmodel* model = baseed_choosemodel(base, n);
    if (model == nullptr) return;
    for (;;) {
        baseed_text group = {};
        const int g = baseed_listgroups(model, group);
        if (g < 0) return;
        kq_str_copy(group, kq_model_getgroupanimname(model, g));
        const int anim = baseed_choosegroupentry(model, g);
        // Cancelling the animation list only returns to the list of groups; cancelling that one
        // ends the operation.
        if (anim >= 0) kq_model_deletegroupanim(model, group, anim);
    }
}
