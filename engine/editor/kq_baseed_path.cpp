// The level's key paths in the editor: new paths in front of the camera or from a scene's camera
// keys, path files, copies, the path window (name, speed, the whole path moved), single keys and
// their window, and subdivision. Paths and keys are fetched again by index after every change.
#include <cstdint>
#include <cstdio>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_place.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_path.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char BASEED_PATHEXTENSION[] = "pth";
constexpr char BASEED_NEWPATHNAME[] = "New path";
constexpr int BASEED_NEWPATHSPEED = 256;
constexpr int BASEED_PATHSPEEDMAX = 65535;
constexpr int BASEED_KEYANGLEMAX = 8191;
constexpr int BASEED_TESSELLATEDEFAULT = 50;
constexpr int BASEED_TESSELLATEMAX = 65536;

kq_tpath* baseed_path(kq_tbase* base, int n) { return kq_base_getindexedpath(base, n); }

// Resolves n to a path index through the shared chooser, listing the path names. Callers treat a
// negative result as no path and leave.
int baseed_choosepath(kq_tbase* base, int n, const char* title)
{
    return kq_baseed_choose(n, kq_base_getnbpath(base), [base](int i) { return baseed_path(base, i)->name; }, title);
}

// Chooses a key of the path, listed as "Key <index>" in key order; with `last` the list ends with
// "Key last", chosen as the index past the last key.
int baseed_choosekey(kq_tpath* path, int key, const char* title, bool last)
{
    // With three keys and last set, the list reads "Key 0", "Key 1", "Key 2", "Key last", and the
    // final entry yields 3, the position for appending. Without last, the result is always an
    // existing key or negative.
    const int nbkey = kq_path_getnbkey(path);
    // One buffer serves all the entries and is overwritten at each call of the callback, so a
    // returned text holds only until the next one is requested.
    char label[32];
    return kq_baseed_choose(key, nbkey + (last ? 1 : 0),
                            [nbkey, &label](int i) {
                                if (i == nbkey) return "Key last";
                                std::snprintf(label, sizeof label, "Key %d", i);
                                // The cast makes both returns const char*. The bare array would
                                // give char*, and the lambda's return type could not be deduced.
                                return static_cast<const char*>(label);
                            },
                            title, false);
}

// Appends the new path, named "New path" with the speed of new paths; its index. It goes in under a
// name no path of the level bears, since the level replaces a path of the same name, an empty one
// included; only then is it named.
int baseed_appendpath(kq_tbase* base, kq_tpath* path)
{
    char unique[KQ_PATH_NAMESIZE];
    // Counts up until a name is free: if "New path 0" and "New path 1" exist, "New path 2" is
    // used.
    for (unsigned i = 0;; ++i) {
        std::snprintf(unique, sizeof unique, "New path %u", i);
        if (kq_base_getnamedpath(base, unique) == nullptr) break;
    }
    kq_path_setname(path, unique);
    kq_base_insertpath(base, path);
    kq_path_setname(path, BASEED_NEWPATHNAME);
    kq_path_setanimationspeed(path, BASEED_NEWPATHSPEED);
    // Found by pointer, because by now several paths may be called "New path". The level holds
    // this same object, so callers may go on using their pointer.
    return kq_base_getpathindex(base, path);
}

// Key k set at the placement point, turned as the editor camera's pitch and heading.
void baseed_placekey(kq_tbase* base, kq_tpath* path, int k)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_baseed_placementpoint(base, &x, &y, &z);
    // The key must already exist; both callers insert it just before. The third angle is set to 0.
    kq_path_setkey(path, k, x, y, z, ptr_tbaseed.cameraangx, ptr_tbaseed.cameraangy, 0);
}

// The whole path moved so that key 0 lands on the point; nothing for a path without keys.
void baseed_movepathto(kq_tpath* path, float x, float y, float z)
{
    if (kq_path_getnbkey(path) == 0) return;
    float kx = 0.0f, ky = 0.0f, kz = 0.0f;
    int a1 = 0, a2 = 0, a3 = 0;
    kq_path_getkey(path, 0, &kx, &ky, &kz, &a1, &a2, &a3);
    // The move is an offset, so the keys keep their distances from each other. With key 0 at (10,
    // 0, 5) and a target of (100, 20, 5), the path shifts by (90, 20, 0).
    kq_path_move(path, x - kx, y - ky, z - kz);
}

// ---- The path window ----------------------------------------------------------------------------

struct baseed_pathwindow {
    kq_tbase* base;
    int n;
    // Holds the window and the changed flag for one pass; baseed_applypath clears the flag first
    // and returns it at the end.
    kq_tbaseedpass pass;
    char name[KQ_PATH_NAMESIZE];
    int32_t speed;
    int32_t mask;

    kq_tpath* path() const { return baseed_path(base, n); }
};

// "Move", "Goto camera", "Find floor", "Cursor cast" and "Locate", each for the whole path.
void baseed_pathbuttons(baseed_pathwindow& w)
{
    kq_tbase* base = w.base;
    const int n = w.n;
    // Only the stepped axis of d is non-zero, so each step shifts the whole path along one axis.
    // The path is fetched again at every step.
    if (w.pass.fired("Move"))
        kq_baseed_liveedit(base, w.mask, [base, n](int axis, int delta) {
            float d[3] = {};
            d[axis] = static_cast<float>(delta);
            kq_path_move(baseed_path(base, n), d[0], d[1], d[2]);
        });
    const kq_tbaseed& s = ptr_tbaseed;
    if (w.pass.fired("Goto camera")) baseed_movepathto(w.path(), s.cameraposx, s.cameraposy, s.cameraposz);
    if (w.pass.fired("Find floor")) kq_path_recaletofloor(w.path(), kq_base_getworld3d(base), 1.0f, 0);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The cast is made only when the button fired, and the path moves only when the cast succeeds,
    // so a miss leaves it where it was.
    if (w.pass.fired("Cursor cast") && kq_baseed_cursorcast(base, &x, &y, &z)) baseed_movepathto(w.path(), x, y, z);
    // Key 0 stands for the path's position, hence the test for an empty path. The angles are read
    // only because kq_path_getkey returns them too; the camera gets the position alone.
    if (w.pass.fired("Locate") && kq_path_getnbkey(w.path()) > 0) {
        int a1 = 0, a2 = 0, a3 = 0;
        kq_path_getkey(w.path(), 0, &x, &y, &z, &a1, &a2, &a3);
        kq_base_setcamerapos(base, x, y, z);
    }
}

bool baseed_applypath(baseed_pathwindow& w)
{
    w.pass.changed = false;
    if (w.pass.fired("Name")) kq_path_setname(w.path(), w.name);
    if (w.pass.fired("Animation speed")) kq_path_setanimationspeed(w.path(), w.speed);
    baseed_pathbuttons(w);
    return w.pass.changed;
}

// The controls work directly on the name, speed and mask in w, which must therefore stay in place
// until the window has finished.
void baseed_buildpathwindow(baseed_pathwindow& w)
{
    kq_twbwindow* window = w.pass.window;
    kq_winbox_windowcreatecharinputressource(window, "Name", "Name", 2, 2, 40, w.name, 0);
    kq_winbox_windowcreateintinputressource(window, "Animation speed", "Animation speed", 2, 14, 5, 0,
                                            BASEED_PATHSPEEDMAX, &w.speed, 0);
    kq_baseed_propertyaxesat(window, {2, 61, 114}, {27, 27, 27}, &w.mask);
    kq_baseed_propertybuttons(window, 37,
                              {{"Move", 2}, {"Goto camera", 24}, {"Find floor", 75}, {"Cursor cast", 122},
                               {"Locate", 173}});
}

// ---- The key window -----------------------------------------------------------------------------

// The key's copies: every write sets the whole key from the six fields.
struct baseed_keywindow {
    // The window fields and the path's key are kept in step from both sides: edits go out through
    // set or setfields, and baseed_loadkey brings the key back after a pass.
    kq_tbase* base;
    int n;
    int key;
    kq_tbaseedpass pass;
    // Display only: baseed_applykey never tests "Index", and the text is written again at each
    // load.
    char index[KQ_STR_BUFFERSIZE];
    // Whole units, as the input fields need. A write through setfields therefore stores whole
    // coordinates.
    int32_t pos[3];
    int32_t ang[3];
    int32_t mask;

    // Takes the position as floats, so that a floor height or a cast point is stored without
    // rounding, while the angles come from the copies.
    void set(float x, float y, float z) const
    {
        kq_path_setkey(baseed_path(base, n), key, x, y, z, ang[0], ang[1], ang[2]);
    }
    void setfields() const
    {
        set(static_cast<float>(pos[0]), static_cast<float>(pos[1]), static_cast<float>(pos[2]));
    }
};

// Serves as both the first load and the reload after a pass. The reload is needed because the
// placing buttons write the key directly and leave w.pos and w.ang untouched.
void baseed_loadkey(baseed_keywindow& w)
{
    std::snprintf(w.index, sizeof w.index, "%d", w.key);
    float p[3] = {};
    kq_path_getkey(baseed_path(w.base, w.n), w.key, &p[0], &p[1], &p[2], &w.ang[0], &w.ang[1], &w.ang[2]);
    for (int i = 0; i < 3; ++i) w.pos[i] = kq_baseed_fieldint(p[i]);
}

void baseed_keylive(baseed_keywindow& w)
{
    // Steps add up in the window's copies and the whole key is written each time. From x 100,
    // steps of 3 and -1 store 103 and then 102. "Rotate" does the same with the angles.
    if (w.pass.fired("Move"))
        kq_baseed_liveedit(w.base, w.mask, [&w](int axis, int delta) {
            w.pos[axis] += delta;
            w.setfields();
        });
    if (w.pass.fired("Rotate"))
        kq_baseed_liveedit(w.base, w.mask, [&w](int axis, int delta) {
            w.ang[axis] += delta;
            w.setfields();
        });
}

// "Goto camera", "Find floor", "Cursor cast" and "Locate".
void baseed_keyplace(baseed_keywindow& w)
{
    const kq_tbaseed& s = ptr_tbaseed;
    if (w.pass.fired("Goto camera")) {
        // Must precede the write below, which reads the camera's position and its three angles
        // from ptr_tbaseed.
        kq_baseed_takecamera(w.base);
        kq_path_setkey(baseed_path(w.base, w.n), w.key, s.cameraposx, s.cameraposy, s.cameraposz, s.cameraangx,
                       s.cameraangy, s.cameraangz);
    }
    // Read after baseed_keylive has run, so "Find floor" and "Locate" start from the position that
    // a "Move" in the same pass has reached.
    const float fx = static_cast<float>(w.pos[0]), fy = static_cast<float>(w.pos[1]),
                fz = static_cast<float>(w.pos[2]);
    float floory = 0.0f;
    // Only the height changes: a key at (10, 50, -4) above a floor at 12.5 goes to (10, 12.5, -4).
    // When no floor is found the key is left alone.
    if (w.pass.fired("Find floor") && kq_baseed_findfloor(w.base, fx, fy, fz, &floory)) w.set(fx, floory, fz);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (w.pass.fired("Cursor cast") && kq_baseed_cursorcast(w.base, &x, &y, &z)) w.set(x, y, z);
    if (w.pass.fired("Locate")) kq_baseed_locate(w.base, fx, fy, fz);
}

bool baseed_applykey(baseed_keywindow& w)
{
    w.pass.changed = false;
    // Both groups are tested before the results are combined. Put directly into one || expression,
    // the angle fields would go untested whenever a position field fired.
    const bool pos = w.pass.firedany(KQ_BASEED_POSNAMES), ang = w.pass.firedany(KQ_BASEED_ANGNAMES);
    if (pos || ang) w.setfields();
    baseed_keylive(w);
    baseed_keyplace(w);
    return w.pass.changed;
}

void baseed_buildkeywindow(baseed_keywindow& w)
{
    kq_twbwindow* window = w.pass.window;
    kq_winbox_windowcreatecharinputressource(window, "Index", "Index", 2, 2, 48, w.index, 0);
    kq_winbox_windowcreatelineressource(window, "Line", "Line", 2, 14, 233, 0);
    kq_baseed_propertyints(window, KQ_BASEED_POSNAMES, 2, 19, 10, KQ_BASEED_POSMIN, KQ_BASEED_POSMAX, w.pos);
    // The three angle fields are bound to w.ang and accept 0 to BASEED_KEYANGLEMAX.
    kq_baseed_propertyints(window, KQ_BASEED_ANGNAMES, 108, 19, 5, 0, BASEED_KEYANGLEMAX, w.ang);
    kq_baseed_propertyaxes(window, 195, 19, &w.mask);
    kq_baseed_propertybuttons(window, 55,
                              {{"Move", 2}, {"Rotate", 25}, {"Goto camera", 56}, {"Find floor", 107},
                               {"Cursor cast", 154}, {"Locate", 205}});
}

} // namespace

void kq_baseed_pathinsert(kq_tbase* base)
{
    if (base == nullptr) return;
    kq_tpath* path = kq_path_new();
    // The path enters the level before it has a key. The pointer stays usable after that, so key 0
    // is inserted and placed through it, and the index opens the window.
    const int n = baseed_appendpath(base, path);
    kq_path_insertkey(path, 0);
    baseed_placekey(base, path, 0);
    kq_baseed_pathproperty(base, n);
}

void kq_baseed_pathimport(kq_tbase* base)
{
    char filename[KQ_STR_BUFFERSIZE];
    if (base == nullptr || !kq_baseed_filename("", "Select scene", "scn", filename)) return;
    kq_tscn3d* scene = kq_baseed_loaded(kq_scn3d_load(filename), "Scene", nullptr, filename);
    if (scene == nullptr) return;
    // A scene without camera animation creates no path at all. The scene is freed below in either
    // case.
    if (kq_scn3d_getnbcameraanim(scene) > 0) {
        kq_tpath* path = kq_path_new();
        kq_path_importscn3d(path, scene);
        kq_baseed_pathproperty(base, baseed_appendpath(base, path));
    }
    kq_scn3d_free(scene);
}

// Deletes a single path per call, given or picked, and does not ask for another.
void kq_baseed_pathdelete(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path to delete");
    if (n >= 0) kq_base_deletepath(base, n);
}

void kq_baseed_pathload(kq_tbase* base, const char* filename)
{
    char path[KQ_STR_BUFFERSIZE];
    if (base == nullptr || !kq_baseed_filename(filename, "Load path", BASEED_PATHEXTENSION, path)) return;
    kq_tpath* loaded = kq_baseed_loaded(kq_path_load(path), "Path", filename, path);
    // The loaded path itself goes into the level under its own name, so it is not freed here. A
    // path of the level with the same name is replaced.
    if (loaded != nullptr) kq_base_insertpath(base, loaded);
}

void kq_baseed_pathsave(kq_tbase* base, int n, const char* filename)
{
    n = baseed_choosepath(base, n, "Select path");
    char path[KQ_STR_BUFFERSIZE];
    if (n < 0 || !kq_baseed_filename(filename, "Save path", BASEED_PATHEXTENSION, path)) return;
    kq_path_save(baseed_path(base, n), path);
}

void kq_baseed_pathcopy(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path to copy");
    if (n >= 0) kq_base_copypath(base, n);
}

void kq_baseed_pathproperty(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path");
    if (n < 0) return;
    baseed_pathwindow w{base, n, {kq_baseed_propertywindow("Path property", 202, 49), false}, {}, 0, 0};
    // The name and speed are copied before the controls are built on them.
    kq_str_copy(w.name, kq_path_getname(w.path()));
    w.speed = kq_path_getanimationspeed(w.path());
    baseed_buildpathwindow(w);
    // The name and the speed are loaded once: nothing is loaded again after a pass.
    kq_baseed_propertyrun(w.pass.window, [&w] { return baseed_applypath(w); }, [] {});
}

void kq_baseed_pathinsertkey(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path");
    if (n < 0) return;
    kq_tpath* path = baseed_path(base, n);
    // Passing -1 leaves the choice to the user. "Key last" returns the key count, which makes the
    // insertion below an append.
    const int key = baseed_choosekey(path, -1, "Select path key to insert", true);
    if (key < 0) return;
    kq_path_insertkey(path, key);
    // The new key sits at the index it was inserted at, so the same number places it and then
    // opens its window.
    baseed_placekey(base, path, key);
    kq_baseed_pathkeyproperty(base, n, key);
}

void kq_baseed_pathdeletekey(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path");
    if (n < 0 || kq_path_getnbkey(baseed_path(base, n)) <= 1) return;
    for (;;) {
        // The list is built again on each turn because the numbers close up: after "Key 1" is
        // deleted, the former "Key 2" is listed as "Key 1".
        const int key = baseed_choosekey(baseed_path(base, n), -1, "Select path key to delete", false);
        if (key < 0) return;
        kq_path_deletekey(baseed_path(base, n), key);
    }
}

void kq_baseed_pathkeyproperty(kq_tbase* base, int n, int key)
{
    n = baseed_choosepath(base, n, "Select path");
    if (n < 0) return;
    // The path has to be settled first, since the key list is made from it. A key passed by the
    // caller, as kq_baseed_pathinsertkey does, goes through the same chooser.
    key = baseed_choosekey(baseed_path(base, n), key, "Select path key to edit", false);
    if (key < 0) return;
    baseed_keywindow w{base, n, key, {kq_baseed_propertywindow("Path key property", 235, 67), false}, {}, {}, {}, 0};
    // The window can be built on empty copies because its controls refer to w's fields, which the
    // next call fills before the run starts.
    baseed_buildkeywindow(w);
    baseed_loadkey(w);
    kq_baseed_propertyrun(w.pass.window, [&w] { return baseed_applykey(w); }, [&w] { baseed_loadkey(w); });
}

void kq_baseed_pathtessellate(kq_tbase* base, int n)
{
    n = baseed_choosepath(base, n, "Select path");
    if (n < 0) return;
    // The starting value for the dialog, which edits it in place. The lower bound of 1 keeps a
    // zero distance from being entered.
    int32_t distance = BASEED_TESSELLATEDEFAULT;
    kq_winbox_modify("Distance max", &distance, 1, BASEED_TESSELLATEMAX, -1, -1);
    kq_path_tessellate(baseed_path(base, n), static_cast<float>(distance));
}
