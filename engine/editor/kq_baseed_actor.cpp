// Placing and editing the level's actors: insert, delete, copy, scatter copies, the field and the
// property window. Actors are fetched again by index after every change, since the level's actor
// array moves when it grows or shrinks.
#include <cstdio>

#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_texteditor.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Candidates run from 0 to 65535, each looked up by name in the level until one is free.
constexpr int BASEED_NBACTORNAME = 65536;  // numbers tried after a model's name
// One less than a power of two (8192), so that an AND with it brings a random number into 0..8191:
// 8195 becomes 3.
constexpr int BASEED_ANGLEMASK = 8191;
// Upper limit of the window's angle inputs; the same value as the mask, so a scattered copy's
// random angle fits its input.
constexpr int BASEED_ANGLEMAX = 8191;

kq_tactor* baseed_actor(kq_tbase* base, int n) { return kq_base_getindexedactor(base, n); }

// Inserting and copying append, so right after either this is the new actor's index; -1 when the
// level has no actor.
int baseed_lastactor(kq_tbase* base) { return kq_base_getnbactor(base) - 1; }

// The name of the actor's model; empty when its index names no model.
const char* baseed_modelname(kq_tbase* base, kq_tactor* actor)
{
    const char* name = kq_actor_getmodelname(base, actor);
    return name != nullptr ? name : "";
}

// The radius of the actor's model's collision cylinder; 0 when its index names no model.
float baseed_radius(kq_tbase* base, kq_tactor* actor)
{
    float height = 0.0f, radius = 0.0f;
    kq_model_getcolcylinder(kq_base_getindexedmodel(base, kq_actor_getmodelindex(actor)), &height, &radius);
    return radius;
}

// Callers take a negative result as nothing chosen and leave the level as it is.
int baseed_chooseactor(kq_tbase* base, int n, const char* title)
{
    return kq_baseed_choose(n, kq_base_getnbactor(base), [base](int i) { return baseed_actor(base, i)->name; },
                            title);
}

int baseed_choosemodel(kq_tbase* base)
{
    return kq_baseed_choose(-1, kq_base_getnbmodel(base),
                            [base](int i) { return kq_model_getname(kq_base_getindexedmodel(base, i)); },
                            "Select model");
}

void baseed_setfirstpos(kq_tbase* base, int n, float x, float y, float z)
{
    kq_actor_setfirstpos(baseed_actor(base, n), x, y, z);
}

// The name a new actor of that model gets: the model's name and the lowest free number (case
// ignored); when every number is taken, the last one tried.
void baseed_newactorname(kq_tbase* base, const char* model, char (&name)[KQ_BASEED_NAMESIZE])
{
    // With "crate0" and "crate1" in the level, model "crate" gives "crate2". The buffer already
    // holds the free name at the return.
    for (int n = 0; n < BASEED_NBACTORNAME; ++n) {
        std::snprintf(name, sizeof name, "%s%d", model, n);
        if (kq_base_getnamedactor(base, name) == nullptr) return;
    }
}

// Appends a copy of actor n named after its model, with its first and current position at (x, y, z).
void baseed_copyto(kq_tbase* base, int n, float x, float y, float z)
{
    char name[KQ_BASEED_NAMESIZE];
    // The name is finished in a local buffer before the copy is appended, so no actor pointer is
    // held while the array changes.
    baseed_newactorname(base, baseed_modelname(base, baseed_actor(base, n)), name);
    kq_base_copyactor(base, n);
    const int copy = baseed_lastactor(base);
    kq_actor_setname(baseed_actor(base, copy), name);
    baseed_setfirstpos(base, copy, x, y, z);
}

// The answers kq_baseed_copymultipleactor collects before scattering. The radius bounds the random
// offset on each axis on its own, so the copies fill a box around the centre, not a ball.
struct baseed_scatter {
    int count;
    int radius;
    bool collisions;
    float x, y, z;  // the centre
};

// One scattered copy of actor n; false when it found no floor and was deleted again.
bool baseed_scatterone(kq_tbase* base, int n, const baseed_scatter& s)
{
    // The copy starts at the centre and is moved below; it stays the last actor throughout, which
    // is what makes its index valid for the later calls.
    baseed_copyto(base, n, s.x, s.y, s.z);
    const int copy = baseed_lastactor(base);
    const float x = s.x + static_cast<float>(kq_sys_getsegmentrandom(-s.radius, s.radius));
    // With collisions the height is not random: the floor search starts one radius below the
    // centre's y value. Centre y 500 and radius 1024 start it at -524.
    const float y = s.collisions ? s.y - static_cast<float>(s.radius)
                                 : s.y + static_cast<float>(kq_sys_getsegmentrandom(-s.radius, s.radius));
    const float z = s.z + static_cast<float>(kq_sys_getsegmentrandom(-s.radius, s.radius));
    baseed_setfirstpos(base, copy, x, y, z);
    // Only the middle angle is random, so copies turn about the y axis and are not tilted.
    kq_actor_setfirstang(baseed_actor(base, copy), 0, kq_sys_getrandom() & BASEED_ANGLEMASK, 0);
    if (!s.collisions) return true;
    float floory = 0.0f;
    if (kq_baseed_findfloor(base, x, y, z, &floory)) {
        // The floor replaces just the height; the random x and z stay.
        baseed_setfirstpos(base, copy, x, floory, z);
        return true;
    }
    // The copy is the last actor, so deleting it shifts no other index: n and the copies kept
    // earlier keep theirs.
    kq_base_deleteactor(base, copy);
    return false;
}

// Copy a overlaps another actor of the level: their models' cylinders meet.
bool baseed_overlaps(kq_tbase* base, int a)
{
    // This pointer may be held through the loop because nothing here inserts or deletes an actor.
    kq_tactor* copy = baseed_actor(base, a);
    for (int b = 0; b < kq_base_getnbactor(base); ++b) {
        // An actor is at distance 0 from itself and would otherwise count as its own overlap.
        if (b == a) continue;
        kq_tactor* other = baseed_actor(base, b);
        // The distance is taken in three dimensions against the sum of the two radii; the
        // cylinders' heights play no part. Radii 32 and 16 overlap at distance 47 but not at 48.
        // An actor without a model counts as radius 0.
        if (kq_actor_getactordistance3d(copy, other) < baseed_radius(base, copy) + baseed_radius(base, other))
            return true;
    }
    return false;
}

// The kept copies are the last `made` actors: from the last backwards, each one that overlaps
// another actor goes, so that of two overlapping copies the later one goes.
void baseed_removeoverlaps(kq_tbase* base, int made)
{
    // Fixed before the first deletion, since the actor count shrinks in the loop. With 20 actors
    // and 5 made, indexes 19 down to 15 are tested and the older actors are never deleted; with 0
    // made the loop does not run.
    const int first = kq_base_getnbactor(base) - made;
    // Going backwards, a deletion shifts only copies that were already tested. If 18 and 19
    // overlap only each other, 19 goes and 18 is then tested without it and stays.
    for (int a = kq_base_getnbactor(base) - 1; a >= first; --a)
        if (baseed_overlaps(base, a)) kq_base_deleteactor(base, a);
}

// ---- Property window ------------------------------------------------------------------------------

constexpr int BASEED_TEXTWIDTH = 64;

// The window's copies of the actor's values.
struct baseed_actorwindow {
    kq_tbase* base;
    // An index and not a pointer, so that actor() finds the actor again after the array has moved.
    int n;
    kq_twbwindow* window;
    char name[KQ_BASEED_NAMESIZE];
    char classname[KQ_BASEED_NAMESIZE];
    char modelname[KQ_BASEED_NAMESIZE];
    // Whole numbers for the inputs, while the actor holds floats; an actor's fraction is lost only
    // on an axis whose input fires.
    int32_t pos[3];
    int32_t ang[3];
    // The axes chosen in the window, read by "Move" and "Rotate". baseed_loadactor leaves it
    // alone, so the choice outlasts a reload.
    int32_t mask;
    bool changed;  // a control fired in this pass

    kq_tactor* actor() const { return baseed_actor(base, n); }
    // Tests a control and remembers that it fired, even when its action then does nothing, such as
    // "Find floor" without a floor. In a condition it has to stand first, or the control would go
    // untested whenever the other part is false.
    bool fired(const char* control)
    {
        const bool on = kq_winbox_windowtestressource(window, control) != 0;
        changed = changed || on;
        return on;
    }
};

// Actor to window, the opposite way of baseed_applyactor. It writes into the buffers the controls
// were built on, so they must not be replaced by others.
void baseed_loadactor(baseed_actorwindow& w)
{
    kq_tactor* actor = w.actor();
    kq_str_copy(w.name, actor->name);
    kq_str_copy(w.classname, actor->classname);
    std::snprintf(w.modelname, sizeof w.modelname, "%s", baseed_modelname(w.base, actor));
    const float first[3] = {actor->firstposx, actor->firstposy, actor->firstposz};
    for (int i = 0; i < 3; ++i) w.pos[i] = kq_baseed_fieldint(first[i]);
    kq_actor_getfirstang(actor, &w.ang[0], &w.ang[1], &w.ang[2]);
}

// Component axis of the first and of the current position set to value.
void baseed_setposaxis(kq_tactor* actor, int axis, float value)
{
    // Both positions are read before either is written, so the other two components keep their own
    // values. Setting axis 1 to 50 turns first (10, 20, 30) and current (12, 25, 33) into (10, 50,
    // 30) and (12, 50, 33).
    float first[3], now[3];
    kq_actor_getfirstpos(actor, &first[0], &first[1], &first[2]);
    kq_actor_getpos(actor, &now[0], &now[1], &now[2]);
    first[axis] = now[axis] = value;
    kq_actor_setfirstpos(actor, first[0], first[1], first[2]);
    kq_actor_setpos(actor, now[0], now[1], now[2]);
}

void baseed_setangaxis(kq_tactor* actor, int axis, int value)
{
    // Same order as for the position: read both angle sets, change one component in each, then
    // write both.
    int first[3], now[3];
    kq_actor_getfirstang(actor, &first[0], &first[1], &first[2]);
    kq_actor_getang(actor, &now[0], &now[1], &now[2]);
    first[axis] = now[axis] = value;
    kq_actor_setfirstang(actor, first[0], first[1], first[2]);
    kq_actor_setang(actor, now[0], now[1], now[2]);
}

void baseed_selectclass(baseed_actorwindow& w)
{
    for (int i = 0; i < kq_baseed_getnbbasic(); ++i) {
        char name[KQ_BASEED_NAMESIZE];
        kq_str_getfilename(name, kq_winbox_texteditorgetname(kq_baseed_getindexedbasic(i)));
        // The entry's id is the script's index, which lets the result of the selection be used as
        // an index again below.
        kq_winbox_addselect(i, name, 0);
    }
    int32_t id = 0;
    char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int chosen = kq_winbox_select("Select class", &id, typed, -1, -1, 1);
    // The list can be freed here because the chosen name is read again from the script's own
    // editor, not from the list.
    kq_winbox_freeselect();
    char name[KQ_BASEED_NAMESIZE];
    if (chosen >= 0) kq_str_getfilename(name, kq_winbox_texteditorgetname(kq_baseed_getindexedbasic(chosen)));
    else kq_str_copy(name, typed);
    kq_actor_setclassname(w.actor(), name);
}

// The actor's field replaced by another (freed after, so that a field may replace itself by a copy).
void baseed_replacefield(kq_tactor* actor, kq_tfield* field)
{
    // The new field is in place before the old one is freed, so the actor never points to a freed
    // field.
    kq_tfield* old = actor->field;
    actor->field = field;
    kq_field_free(old);
}

void baseed_copyfield(baseed_actorwindow& w)
{
    const int source = baseed_chooseactor(w.base, -1, "Select actor");
    // The actor gets a copy of its own, so later edits to one actor's field do not reach the
    // other.
    if (source >= 0) baseed_replacefield(w.actor(), kq_field_copy(baseed_actor(w.base, source)->field));
}

void baseed_importfield(baseed_actorwindow& w)
{
    const int chosen = kq_baseed_choose(
        -1, kq_baseed_getnbfield(),
        [](int i) { return kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(i), "baseed_field"); }, "Select field");
    // Leaving before the new field is made keeps the actor's present field.
    if (chosen < 0) return;
    kq_tfield* source = kq_baseed_getindexedfield(chosen);
    // The keys are copied one by one, in order, into a field the actor will own; the source stays
    // with the editor. The "baseed_field" key that labels it in the list is copied too.
    kq_tfield* field = kq_field_new();
    for (int k = 0; k < kq_field_getnbkey(source); ++k)
        kq_field_insertkey(field, kq_field_getindexedkeyname(source, k), kq_field_getindexedkeyvalue(source, k),
                           kq_field_getindexedkeycontrol(source, k));
    baseed_replacefield(w.actor(), field);
}

// "Goto camera", "Find floor", "Cursor cast" and "Locate".
void baseed_actorplace(baseed_actorwindow& w)
{
    if (w.fired("Goto camera")) {
        // Brings the editor's camera values up to date before they are read on the next line.
        kq_baseed_takecamera(w.base);
        baseed_setfirstpos(w.base, w.n, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    }
    // Fetched once for the rest of the function, which adds and removes no actor. The first
    // position is read anew at each use, so "Locate" sees what an earlier control in the same pass
    // set.
    kq_tactor* actor = w.actor();
    float floory = 0.0f;
    if (w.fired("Find floor") &&
        kq_baseed_findfloor(w.base, actor->firstposx, actor->firstposy, actor->firstposz, &floory))
        baseed_setposaxis(actor, 1, floory);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (w.fired("Cursor cast") && kq_baseed_cursorcast(w.base, &x, &y, &z)) baseed_setfirstpos(w.base, w.n, x, y, z);
    if (w.fired("Locate")) kq_baseed_locate(w.base, actor->firstposx, actor->firstposy, actor->firstposz);
}

// The callbacks capture the level and the index by value and fetch the actor on each step, so no
// pointer is kept while the live edit runs.
void baseed_actorlive(baseed_actorwindow& w)
{
    kq_tbase* base = w.base;
    const int n = w.n;
    if (w.fired("Move"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            kq_tactor* actor = baseed_actor(base, n);
            float p[3] = {actor->firstposx, actor->firstposy, actor->firstposz};
            // Added to the float position and not to the window's whole numbers, so fractions
            // survive a move.
            p[axis] += static_cast<float>(delta);
            kq_actor_setfirstpos(actor, p[0], p[1], p[2]);
        });
    if (w.fired("Rotate"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            kq_tactor* actor = baseed_actor(base, n);
            int a[3];
            kq_actor_getfirstang(actor, &a[0], &a[1], &a[2]);
            a[axis] += delta;
            kq_actor_setfirstang(actor, a[0], a[1], a[2]);
            // The current angles take all three first angles, not just the turned one: first (0,
            // 100, 0) with 16 on axis 1 gives (0, 116, 0) for both.
            kq_actor_setang(actor, a[0], a[1], a[2]);
        });
}

// What the controls of one pass changed, written into the actor; true when any control fired.
bool baseed_applyactor(baseed_actorwindow& w)
{
    // Cleared on each pass, so the result speaks of this pass alone.
    w.changed = false;
    if (w.fired("Name")) kq_actor_setname(w.actor(), w.name);
    if (w.fired("Class")) kq_actor_setclassname(w.actor(), w.classname);
    // These names must match the ones baseed_buildactorwindow gives its inputs, and their order is
    // the axis order: i picks the name, the value and the component.
    const char* const posnames[] = {"Posx", "Posy", "Posz"};
    const char* const angnames[] = {"Angx", "Angy", "Angz"};
    for (int i = 0; i < 3; ++i) {
        if (w.fired(posnames[i])) baseed_setposaxis(w.actor(), i, static_cast<float>(w.pos[i]));
        if (w.fired(angnames[i])) baseed_setangaxis(w.actor(), i, w.ang[i]);
    }
    if (w.fired("Classselect")) baseed_selectclass(w);
    // -1 stands both for a button that did not fire and for a selection without a choice; either
    // way the model is kept.
    const int model = w.fired("Modelselect") ? baseed_choosemodel(w.base) : -1;
    if (model >= 0) kq_actor_setmodelindex(w.base, w.actor(), model);
    if (w.fired("Edit field")) kq_baseed_actoreditfield(w.base, w.n);
    if (w.fired("Copy field")) baseed_copyfield(w);
    if (w.fired("Import field")) baseed_importfield(w);
    baseed_actorlive(w);
    baseed_actorplace(w);
    return w.changed;
}

// The first string of each control is the name baseed_applyactor tests, so both have to change
// together. The inputs are given the addresses of w's members, so w has to stay where it is while
// the window runs.
void baseed_buildactorwindow(baseed_actorwindow& w)
{
    kq_twbwindow* window = w.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, BASEED_TEXTWIDTH, w.name, 0);
    kq_winbox_windowcreatecharinputressource(window, "Class", "Class", 2, 14, BASEED_TEXTWIDTH, w.classname, 0);
    // Shows the model's name; the model itself is changed through "Modelselect", as this text is
    // not read back.
    kq_winbox_windowcreatecharinputressource(window, "Model", "Model", 2, 26, BASEED_TEXTWIDTH, w.modelname, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "Line", 2, 38, 298, 0);
    const char* const posnames[] = {"Posx", "Posy", "Posz"};
    const char* const angnames[] = {"Angx", "Angy", "Angz"};
    for (int i = 0; i < 3; ++i) {
        // One row per axis, 12 apart: y is 43, 55 and 67, with the position on the left and the
        // angle beside it.
        kq_winbox_windowcreateintinputressource(window, posnames[i], posnames[i], 2, 43 + 12 * i, 10,
                                                KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, &w.pos[i], 0);
        kq_winbox_windowcreateintinputressource(window, angnames[i], angnames[i], 74, 43 + 12 * i, 5, 0,
                                                BASEED_ANGLEMAX, &w.ang[i], 0);
    }
    kq_baseed_propertyaxes(window, 145, 43, &w.mask);
    kq_baseed_propertybutton(window, "Classselect", "Class", 247, 43);
    kq_baseed_propertybutton(window, "Modelselect", "Model", 274, 43);
    kq_baseed_propertybutton(window, "Edit field", "Edit field", 254, 56);
    kq_baseed_propertybutton(window, "Copy field", "Copy field", 254, 69);
    kq_baseed_propertybutton(window, "Import field", "Import field", 246, 82);
    kq_baseed_propertybutton(window, "Move", "Move", 2, 83);
    kq_baseed_propertybutton(window, "Rotate", "Rotate", 25, 83);
    kq_baseed_propertybutton(window, "Goto camera", "Goto camera", 56, 83);
    kq_baseed_propertybutton(window, "Find floor", "Find floor", 107, 83);
    kq_baseed_propertybutton(window, "Cursor cast", "Cursor cast", 154, 83);
    kq_baseed_propertybutton(window, "Locate", "Locate", 205, 83);
}

} // namespace

void kq_baseed_insertactor(kq_tbase* base)
{
    const int model = baseed_choosemodel(base);
    if (model < 0) return;
    char name[KQ_BASEED_NAMESIZE];
    baseed_newactorname(base, kq_model_getname(kq_base_getindexedmodel(base, model)), name);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    // The new actor takes the camera's y angle, with the other two angles 0.
    kq_base_insertactor(base, name, model, x, y, z, 0, ptr_tbaseed.cameraangy, 0);
    kq_baseed_actorproperty(base, baseed_lastactor(base));
}

void kq_baseed_deleteactor(kq_tbase* base)
{
    // Asks again after each deletion, with a list built from the indexes as they now are, until
    // nothing is chosen.
    for (;;) {
        const int n = baseed_chooseactor(base, -1, "Select actor to delete");
        if (n < 0) return;
        kq_base_deleteactor(base, n);
        for (int i = 0; i < kq_base_getnbactor(base); ++i) kq_actor_setdisplayon(baseed_actor(base, i));
    }
}

void kq_baseed_copyactor(kq_tbase* base, int n)
{
    n = baseed_chooseactor(base, n, "Select actor to copy");
    if (n < 0) return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    baseed_copyto(base, n, x, y, z);
    kq_baseed_actorproperty(base, baseed_lastactor(base));
}

void kq_baseed_copymultipleactor(kq_tbase* base, int n)
{
    n = baseed_chooseactor(base, n, "Select actor to copy");
    if (n < 0) return;
    // Ten copies within 1024 unless the dialogs change it.
    baseed_scatter s{10, 1024, false, 0.0f, 0.0f, 0.0f};
    kq_winbox_modify("Number of instances", &s.count, 0, 1024, -1, -1);
    kq_winbox_modify("Duplication radius", &s.radius, 1, 16384, -1, -1);
    // Answer 0 turns collisions on: copies are then put on the floor, and those without one are
    // dropped.
    s.collisions = kq_winbox_request("Do you want to use collisions?", -1, -1) == 0;
    kq_baseed_placementpoint(base, &s.x, &s.y, &s.z);
    int made = 0;
    // Counts only the copies that were kept. Dropped ones delete themselves at once, so the kept
    // ones lie together at the end of the array: 10 asked and 3 dropped leave the last 7.
    for (int i = 0; i < s.count; ++i) made += baseed_scatterone(base, n, s) ? 1 : 0;
    // Runs whatever the answer about collisions was.
    baseed_removeoverlaps(base, made);
}

void kq_baseed_actoreditfield(kq_tbase* base, int n)
{
    n = baseed_chooseactor(base, n, "Select actor");
    if (n < 0) return;
    kq_tfield* field = kq_baseed_editobjectfield(baseed_actor(base, n)->field, "Actor field");
    // The actor is fetched again, since the editor ran in between, and takes the field the editor
    // returned, which may not be the one passed in.
    baseed_actor(base, n)->field = field;
}

void kq_baseed_actorproperty(kq_tbase* base, int n)
{
    n = baseed_chooseactor(base, n, "Select actor");
    if (n < 0) return;
    // Paired with kq_baseed_givecamera at the end; a return added between the two would skip that
    // call.
    kq_baseed_takecamera(base);
    // Values follow the order of the struct's members, so a new member needs its place here too.
    baseed_actorwindow w{base, n, kq_baseed_propertywindow("Actor property", 300, 94), {}, {}, {}, {}, {}, 0, false};
    // The controls are built on w's buffers first and the buffers filled afterwards; both
    // callbacks refer to this same w, which outlives the run.
    baseed_buildactorwindow(w);
    baseed_loadactor(w);
    kq_baseed_propertyrun(w.window, [&w] { return baseed_applyactor(w); }, [&w] { baseed_loadactor(w); });
    kq_baseed_givecamera(base);
}
