// What the editor's object windows share: choosing an object in a list, where a new object goes,
// the property window's loop, the live edit view that drags one value triple of an object along an
// axis while the camera flies, and the steps behind "Goto camera", "Locate", "Find floor" and
// "Cursor cast". Objects are always addressed by index: the level's arrays move when they grow.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/toolkit/kq_winbox_consol.h"

struct kq_tbase;
struct kq_tfield;
struct kq_twbwindow;

// Bits of a window's axis mask, bound to its "Move x", "Move y" and "Move z" boxes.
enum : int32_t {
    KQ_BASEED_AXISX = 1,
    KQ_BASEED_AXISY = 2,
    KQ_BASEED_AXISZ = 4,
    KQ_BASEED_AXISALL = 7,
};

// The names of the position and angle fields of the object windows.
constexpr const char* KQ_BASEED_POSNAMES[3] = {"Posx", "Posy", "Posz"};
constexpr const char* KQ_BASEED_ANGNAMES[3] = {"Angx", "Angy", "Angz"};

// Range of the integer position fields.
constexpr int KQ_BASEED_POSMIN = -2147483647;
constexpr int KQ_BASEED_POSMAX = 2147483646;

// The name of object i of n, for a list.
using kq_tbaseedname = std::function<const char*(int i)>;

// The index given, or for -1 the entry the user picks in the list of the n names under that title
// (sorted by name unless `sorted` is false); -1 when cancelled or out of 0 .. n - 1.
int kq_baseed_choose(int n, int count, const kq_tbaseedname& name, const char* title, bool sorted = true);

// Where an inserted or copied object goes: the 3D cursor in cursor mode 1; else where the editor
// camera looks, else the floor straight under the camera, else the camera itself.
void kq_baseed_placementpoint(kq_tbase* base, float* x, float* y, float* z);
// The floor under (x, y, z): true with its y when the drop down from there touches the world.
bool kq_baseed_findfloor(kq_tbase* base, float x, float y, float z, float* floory);
// Where "Cursor cast" puts an object: the 3D cursor in cursor mode 1, else the point where the
// editor camera looks; false (the object stays) when that look touches nothing.
bool kq_baseed_cursorcast(kq_tbase* base, float* x, float* y, float* z);

// The camera ties of the actor and light windows: the level's camera into the editor camera (when
// a window opens, and before "Goto camera"), and back with every actor displayed (when it closes).
void kq_baseed_takecamera(kq_tbase* base);
// The level's camera position alone into the editor camera, its angles left ("Goto camera" of the
// windows that do not take the level's camera when they open).
void kq_baseed_takecamerapos(kq_tbase* base);
void kq_baseed_givecamera(kq_tbase* base);
// "Locate": the editor camera moves to the point and the level's camera takes it.
void kq_baseed_locate(kq_tbase* base, float x, float y, float z);

// The field editor under that title on an object's field (a new one for none, with the selection
// tree of the project's and the level's names): the field to keep, or null when it came back with
// no key, no node graph and no text document (it is then freed).
kq_tfield* kq_baseed_editobjectfield(kq_tfield* field, const char* title);

// The file name given, else the one picked in the file selector under that title and extension
// (512 bytes written); false when still empty.
bool kq_baseed_filename(const char* given, const char* title, const char* extension, char* path);

// What a loader read from the file at path, passed on: nothing read from a file the user picked
// (no name was given: a script's own names are not shown) is shown on the console window as not
// loaded, naming what it should have been.
template <typename Loaded>
Loaded* kq_baseed_loaded(Loaded* loaded, const char* what, const char* given, const char* path)
{
    if (loaded == nullptr && (given == nullptr || given[0] == 0)) kq_winbox_showunloaded(what, path);
    return loaded;
}

// A field's copy of a float, cut toward zero; a value that is not a number shows as the lowest int.
int32_t kq_baseed_fieldint(float value);

// A property window of that title and content size (units), centred, with nothing on it yet.
kq_twbwindow* kq_baseed_propertywindow(const char* title, int sizex, int sizey);
// The window's controls: a named button, and the three "Move x/y/z" boxes bound to the mask.
void kq_baseed_propertybutton(kq_twbwindow* window, const char* name, const char* text, int x, int y);
// A row of buttons at height y, each captioned with its name.
struct kq_tbaseedbutton {
    const char* name;
    int x;
};
void kq_baseed_propertybuttons(kq_twbwindow* window, int y, std::initializer_list<kq_tbaseedbutton> buttons);
// Three integer inputs of that width and range at (x, y) one under the other, bound to values[0..2].
void kq_baseed_propertyints(kq_twbwindow* window, const char* const (&names)[3], int x, int y, int width,
                            int minimum, int maximum, int32_t* values);
void kq_baseed_propertyaxes(kq_twbwindow* window, int x, int y, int32_t* mask);
// The same boxes where each one goes.
void kq_baseed_propertyaxesat(kq_twbwindow* window, const int (&x)[3], const int (&y)[3], int32_t* mask);

// The controls of one pass of a property window: which fired, and whether any did.
struct kq_tbaseedpass {
    kq_twbwindow* window;
    bool changed;
    bool fired(const char* control);
    // Whether any of the three fired (each one tested).
    bool firedany(const char* const (&controls)[3]);
};
// Runs the window until it is closed, then kills it. After each press `apply` writes what the
// controls changed into the object and answers true when anything fired (the desktop is then drawn
// again under the window); `reload` then loads the listed fields again from the object.
void kq_baseed_propertyrun(kq_twbwindow* window, const std::function<bool()>& apply,
                           const std::function<void()>& reload);

// Adds delta to component axis (0 x, 1 y, 2 z) of the edited triple and writes it into the object.
using kq_tbaseednudge = std::function<void(int axis, int delta)>;
// The full-screen live edit view of the level until Escape: "x", "y", "z" pick an enabled axis, a
// drag with the middle button moves the triple along it by the mouse's horizontal movement, and
// the camera flies (left and right buttons, wheel) and turns as in the editor's move loop. The
// window that opened it draws the desktop again afterwards, as after any of its buttons.
void kq_baseed_liveedit(kq_tbase* base, int32_t axismask, const kq_tbaseednudge& nudge);
