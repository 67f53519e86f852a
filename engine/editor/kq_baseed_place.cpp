// The mechanisms every object window of the level editor shares: the object list, the placement
// point, the property window's loop, the live edit view and the camera, floor and cursor steps.
#include "engine/editor/kq_baseed_place.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_field.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr float BASEED_RAYLENGTH = 32767.0f;  // the look ahead of the camera
constexpr float BASEED_DROP = 32768.0f;       // the drop to the floor: not the same number
constexpr float BASEED_PROBERADIUS = 1.0f;
constexpr int BASEED_LIVEESCAPE = 27;
constexpr float BASEED_FLIGHT = 0.0625f;
constexpr char BASEED_LIVENAME[] = "Live edit view";

// Axis states of the live view: even idle, odd dragging; x 0-1, y 2-3, z 4-5, no axis 6-7.
constexpr int BASEED_AXISSTATEX = 0, BASEED_AXISSTATEY = 2, BASEED_AXISSTATEZ = 4, BASEED_AXISSTATENONE = 6;

// A radius-1 cylinder moved from (x, y, z) toward the end through the level's world: true on
// contact, the end then the stopping point.
bool baseed_probe(kq_tbase* base, float x, float y, float z, float* endx, float* endy, float* endz)
{
    // The end point goes in as the target and comes back as the stopping point, so callers pass
    // the same variables for both; the contact normal is received here and dropped.
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    return kq_world3d_testcol3dcylinder(kq_base_getworld3d(base), 0, x, y, z, BASEED_PROBERADIUS, endx, endy, endz,
                                        &nx, &ny, &nz) != 0;
}

// Where the editor camera looks, BASEED_RAYLENGTH ahead; true when the look touches the world.
bool baseed_look(kq_tbase* base, float* x, float* y, float* z)
{
    const kq_tbaseed& s = ptr_tbaseed;
    // The cosine of cameraangx shortens the horizontal part so that the look keeps its length.
    // With both sines 0 and both cosines 1 the target is the camera's own x and y, and z - 32767.
    // y grows downward, hence the minus on the vertical part: a positive sine of cameraangx looks
    // up.
    const float cosx = kq_eng3d_getfcos(s.cameraangx);
    *x = s.cameraposx + BASEED_RAYLENGTH * kq_eng3d_getfsin(s.cameraangy) * cosx;
    *y = s.cameraposy - BASEED_RAYLENGTH * kq_eng3d_getfsin(s.cameraangx);
    *z = s.cameraposz - BASEED_RAYLENGTH * kq_eng3d_getfcos(s.cameraangy) * cosx;
    return baseed_probe(base, s.cameraposx, s.cameraposy, s.cameraposz, x, y, z);
}

// Halving drops the drag bit, so states 2 and 3 both test mask bit 2 (y). States 6 and 7 test bit
// 8, which lies outside KQ_BASEED_AXISALL.
bool baseed_enabled(int32_t mask, int state) { return (mask & (1 << (state / 2))) != 0; }

// The axis a live view starts on, idle: mask 6 (y and z) gives state 2, mask 0 gives state 6.
int baseed_firstaxis(int32_t mask)
{
    for (int state : {BASEED_AXISSTATEX, BASEED_AXISSTATEY, BASEED_AXISSTATEZ})
        if (baseed_enabled(mask, state)) return state;
    return BASEED_AXISSTATENONE;
}

// The axis a key picks, when enabled.
int baseed_axiskey(int state, int key, int32_t mask)
{
    // The result is an idle state even when a drag is under way; with the middle button still
    // down, baseed_liveframe makes it odd again in the same frame and the drag goes on along the
    // new axis.
    if ((key == 'x' || key == 'X') && baseed_enabled(mask, BASEED_AXISSTATEX)) return BASEED_AXISSTATEX;
    if ((key == 'y' || key == 'Y') && baseed_enabled(mask, BASEED_AXISSTATEY)) return BASEED_AXISSTATEY;
    if ((key == 'z' || key == 'Z') && baseed_enabled(mask, BASEED_AXISSTATEZ)) return BASEED_AXISSTATEZ;
    return state;
}

// After a drag: the next enabled axis, x again after z, none when the mask has none.
int baseed_nextaxis(int state, int32_t mask)
{
    // From an odd drag state, one more is the idle state of the following axis: 1 (dragging x)
    // becomes 2 (idle y).
    state = state + 1;
    // Past z this wraps to x, and so does the drag state without an axis: 5 becomes 6 and then 0,
    // 7 becomes 8 and then 0.
    if (state > BASEED_AXISSTATEZ + 1) state = BASEED_AXISSTATEX;
    // These tests run in axis order so that one skip can lead into the next: with mask 4, state 5
    // wraps to 0, moves on to 2, then to 4, and stays on z.
    if (state == BASEED_AXISSTATEX && !baseed_enabled(mask, BASEED_AXISSTATEX)) state = BASEED_AXISSTATEY;
    if (state == BASEED_AXISSTATEY && !baseed_enabled(mask, BASEED_AXISSTATEY)) state = BASEED_AXISSTATEZ;
    if (state == BASEED_AXISSTATEZ && !baseed_enabled(mask, BASEED_AXISSTATEZ)) state = BASEED_AXISSTATEX;
    if (state == BASEED_AXISSTATEX && !baseed_enabled(mask, BASEED_AXISSTATEX)) state = BASEED_AXISSTATENONE;
    return state;
}

// The editor camera flown along its line of sight by that many steps of this frame.
void baseed_flyby(float steps)
{
    // A null base stands for the editor camera, here and in the other camera calls; the level's
    // camera follows only when baseed_liveedit copies it over later in the frame.
    kq_tbaseedcamera camera = kq_baseed_getcamera(nullptr);
    kq_baseed_movecameraby(camera, 0.0f, 0.0f, steps * ptr_tbaseed.movestep * kq_driver_getftimer() * BASEED_FLIGHT);
    kq_baseed_setcamera(nullptr, camera);
}

// What the live view carries from one frame to the next. The mask stays as it was when the view
// opened; state holds the axis and, in its lowest bit, whether a drag is running.
struct baseed_liveview {
    int32_t mask;
    int state;
    int32_t yaw, pitch;  // turn accumulators
};

// One frame's mouse: a drag edits the triple, otherwise the mouse steers and flies the camera.
void baseed_liveframe(baseed_liveview& view, const kq_tbaseednudge& nudge, bool* active)
{
    const int dx = kq_mouse_getdeltax(), dy = kq_mouse_getdeltay(), dz = kq_mouse_getdeltaz();
    const bool left = kq_mouse_getleftbutton() != 0, middle = kq_mouse_getmiddlebutton() != 0,
               right = kq_mouse_getrightbutton() != 0;
    *active = *active || dx != 0 || dy != 0 || dz != 0 || left || middle || right;
    // The middle button takes precedence: while it is held the mouse adds nothing to the turn, and
    // the left and right buttons do not fly the camera. The wheel below still does.
    if (middle) {
        // Only the first frame of a drag changes the state, for example 2 to 3; later frames find
        // it odd and keep the axis. 3 / 2 then gives the nudge axis 1, y.
        if (view.state % 2 == 0) view.state += 1;
        // State 7 is a drag with no axis to move; without this test the nudge would be called with
        // axis 3, outside its range of 0 to 2.
        if (view.state != BASEED_AXISSTATENONE + 1) nudge(view.state / 2, dx);
    } else {
        view.yaw += dx;
        view.pitch += dy;
        // The axis moves on only in a frame with no button held. If the left or right button is
        // down when the middle one is let go, the state stays odd until that button is released
        // too.
        if (left) baseed_flyby(-1.0f);
        else if (right) baseed_flyby(1.0f);
        else if (view.state % 2 == 1) view.state = baseed_nextaxis(view.state, view.mask);
    }
    // A wheel movement of 3 flies -3 steps, the same direction as the left button, and adds to
    // whatever a button did in this frame.
    if (dz != 0) baseed_flyby(-static_cast<float>(dz));
}

// Runs once a frame after baseed_liveframe has added the mouse movement. The damped values are
// stored back, so the next movement adds to them, and a turn left over from before a drag is still
// applied during it.
void baseed_liveturn(baseed_liveview& view)
{
    view.yaw = kq_baseed_dampspeed(view.yaw);
    view.pitch = kq_baseed_dampspeed(view.pitch);
    ptr_tbaseed.cameraangx -= view.pitch;
    ptr_tbaseed.cameraangy -= view.yaw;
}

} // namespace

int kq_baseed_choose(int n, int count, const kq_tbaseedname& name, const char* title, bool sorted)
{
    // The list opens only for -1 with something to show; an empty list gives -1 without asking.
    if (n == -1 && count > 0) {
        for (int i = 0; i < count; ++i) kq_winbox_addselect(i, name(i), 0);
        int32_t id = 0;
        char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
        n = kq_winbox_select(title, &id, typed, -1, -1, sorted ? 1 : 0);
        // The entries were added to one shared selection list, so they are released after a
        // cancelled choice as well as after a pick.
        kq_winbox_freeselect();
    }
    // One check covers both sources: a given index of 5 with a count of 3 gives -1, just like a
    // cancelled list.
    return n >= 0 && n < count ? n : -1;
}

void kq_baseed_placementpoint(kq_tbase* base, float* x, float* y, float* z)
{
    const kq_tbaseed& s = ptr_tbaseed;
    if (s.cursormode == 1) {
        *x = s.cursorposx, *y = s.cursorposy, *z = s.cursorposz;
        return;
    }
    // On a miss the three outputs may already have been written by the look; the fallback below
    // sets all of them again.
    if (baseed_look(base, x, y, z)) return;
    float floory = 0.0f;
    const bool floor = kq_baseed_findfloor(base, s.cameraposx, s.cameraposy, s.cameraposz, &floory);
    *x = s.cameraposx, *y = floor ? floory : s.cameraposy, *z = s.cameraposz;
}

bool kq_baseed_findfloor(kq_tbase* base, float x, float y, float z, float* floory)
{
    // Down is toward larger y: from y = 100 the probe aims at 32868. x and z start equal to the
    // origin, so the move is vertical. floory is left untouched when nothing is hit.
    float endx = x, endy = y + BASEED_DROP, endz = z;
    if (!baseed_probe(base, x, y, z, &endx, &endy, &endz)) return false;
    *floory = endy;
    return true;
}

bool kq_baseed_cursorcast(kq_tbase* base, float* x, float* y, float* z)
{
    const kq_tbaseed& s = ptr_tbaseed;
    if (s.cursormode == 1) {
        *x = s.cursorposx, *y = s.cursorposy, *z = s.cursorposz;
        return true;
    }
    // The hit goes into locals first because baseed_look writes its target before it knows whether
    // anything is touched; the caller's point must survive a miss.
    float hitx = 0.0f, hity = 0.0f, hitz = 0.0f;
    if (!baseed_look(base, &hitx, &hity, &hitz)) return false;
    *x = hitx, *y = hity, *z = hitz;
    return true;
}

void kq_baseed_takecamera(kq_tbase* base) { kq_baseed_setcamera(nullptr, kq_baseed_getcamera(base)); }

void kq_baseed_takecamerapos(kq_tbase* base)
{
    kq_base_getcamerapos(base, &ptr_tbaseed.cameraposx, &ptr_tbaseed.cameraposy, &ptr_tbaseed.cameraposz);
}

void kq_baseed_givecamera(kq_tbase* base)
{
    for (int i = 0; i < kq_base_getnbactor(base); ++i) kq_actor_setdisplayon(kq_base_getindexedactor(base, i));
    kq_baseed_setcamera(base, kq_baseed_getcamera(nullptr));
}

void kq_baseed_locate(kq_tbase* base, float x, float y, float z)
{
    // The position has to be stored before the next line reads the whole editor camera back; the
    // angles already there go to the level unchanged.
    ptr_tbaseed.cameraposx = x, ptr_tbaseed.cameraposy = y, ptr_tbaseed.cameraposz = z;
    kq_baseed_setcamera(base, kq_baseed_getcamera(nullptr));
}

kq_tfield* kq_baseed_editobjectfield(kq_tfield* field, const char* title)
{
    // From here on the caller's pointer may be out of date: the editor's result replaces it and an
    // empty field is freed below, so the caller must store what is returned.
    if (field == nullptr) field = kq_field_new();
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(nullptr);
    // The field editor takes the selection tree where its declaration names a document.
    field = kq_winbox_field(field, title, reinterpret_cast<kq_twbtexteditor*>(tree), -1, -1);
    // The tree is closed only once the editor has returned, since the editor works with it while
    // open.
    kq_winbox_closetreeselect(tree);
    if (field != nullptr && kq_field_getnbkey(field) == 0 && field->grapheditor == nullptr &&
        field->texteditor == nullptr) {
        kq_field_free(field);
        return nullptr;
    }
    return field;
}

bool kq_baseed_filename(const char* given, const char* title, const char* extension, char* path)
{
    // A null name becomes an empty string, so it leads to the file selector just as an empty name
    // does.
    kq_str_copy(path, given != nullptr ? given : "");
    if (path[0] == 0) kq_winbox_fileselect(title, extension, path, -1, -1);
    return path[0] != 0;
}

int32_t kq_baseed_fieldint(float value) { return kq_float_toint(value); }

kq_twbwindow* kq_baseed_propertywindow(const char* title, int sizex, int sizey)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, sizex, sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
}

void kq_baseed_propertybutton(kq_twbwindow* window, const char* name, const char* text, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(window, name, text, nullptr, x, y, 0, 0, 0);
}

void kq_baseed_propertybuttons(kq_twbwindow* window, int y, std::initializer_list<kq_tbaseedbutton> buttons)
{
    // The name serves as caption and as the key that kq_tbaseedpass::fired later tests, so
    // changing a caption here means changing that test too.
    for (const kq_tbaseedbutton& b : buttons) kq_baseed_propertybutton(window, b.name, b.name, b.x, y);
}

void kq_baseed_propertyints(kq_twbwindow* window, const char* const (&names)[3], int x, int y, int width,
                            int minimum, int maximum, int32_t* values)
{
    // Rows are 12 units apart: y = 20 puts the inputs at 20, 32 and 44. Each input is given the
    // address of its value, so the array must outlive the window.
    for (int i = 0; i < 3; ++i)
        kq_winbox_windowcreateintinputressource(window, names[i], names[i], x, y + 12 * i, width, minimum, maximum,
                                                &values[i], 0);
}

void kq_baseed_propertyaxes(kq_twbwindow* window, int x, int y, int32_t* mask)
{
    kq_baseed_propertyaxesat(window, {x, x, x}, {y, y + 12, y + 24}, mask);
}

void kq_baseed_propertyaxesat(kq_twbwindow* window, const int (&x)[3], const int (&y)[3], int32_t* mask)
{
    *mask = KQ_BASEED_AXISALL;
    const char* const names[] = {"Move x", "Move y", "Move z"};
    // 1u << axis gives 1, 2 and 4, the KQ_BASEED_AXIS bits that the live view tests. All three
    // boxes start ticked because the mask was set to 7 first.
    for (int axis = 0; axis < 3; ++axis)
        kq_winbox_windowcreatecheckboxressource(window, names[axis], names[axis], x[axis], y[axis], 1u << axis, 0,
                                                mask, 0);
}

bool kq_tbaseedpass::fired(const char* control)
{
    const bool on = kq_winbox_windowtestressource(window, control) != 0;
    // The flag only ever goes up within a pass, so a later control that did not fire cannot hide
    // an earlier one that did.
    changed = changed || on;
    return on;
}

void kq_baseed_propertyrun(kq_twbwindow* window, const std::function<bool()>& apply,
                           const std::function<void()>& reload)
{
    // Without a window neither callback runs.
    if (window == nullptr) return;
    for (;;) {
        kq_winbox_windowdisplay(window);
        int32_t x = 0, y = 0;
        // Closing leaves before apply, so nothing is written to the object on that last round.
        if (kq_winbox_windowtest(window, &x, &y) == -1) break;
        if (apply()) {
            // The desktop is drawn first and the window refreshed after it, which keeps the window
            // on top.
            kq_kestrune_display(1);
            kq_winbox_windowrefresh(window);
        }
        // This runs even when apply answered false, so the fields go back to what the object holds
        // after every press that does not close the window.
        reload();
    }
    // The window is gone when this returns; the caller must not use its pointer again.
    kq_winbox_windowkill(window);
}

bool kq_tbaseedpass::firedany(const char* const (&controls)[3])
{
    bool any = false;
    // fired comes first in the condition on purpose: with any in front, the controls after the
    // first hit would not be tested.
    for (const char* control : controls) any = fired(control) || any;
    return any;
}

void kq_baseed_liveedit(kq_tbase* base, int32_t axismask, const kq_tbaseednudge& nudge)
{
    kq_kestrune_display(1);
    // Keys typed before the view opened are read and dropped, so that an old x, y or z does not
    // pick an axis.
    while (kq_keyboard_inkey() != 0) {
    }
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_baseed_installdisplay(base);
    baseed_liveview view{axismask, baseed_firstaxis(axismask), 0, 0};
    while (kq_keyboard_getlastkey() != BASEED_LIVEESCAPE) {
        const int key = kq_keyboard_inkey();
        view.state = baseed_axiskey(view.state, key, axismask);
        // A key or any mouse movement or button marks the frame as active, which
        // kq_winbox_waitframe is told at the end of the loop.
        bool active = key != 0;
        baseed_liveframe(view, nudge, &active);
        kq_baseed_stepkey(key);
        baseed_liveturn(view);
        // The level takes the editor camera after all steps of this frame and before the display,
        // so the picture shows the movement just made.
        kq_baseed_setcamera(base, kq_baseed_getcamera(nullptr));
        kq_baseed_display(base);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        // A headless run whose input has ended gives up here rather than wait for an Escape forever.
        if (!kq_winbox_waitframe(BASEED_LIVENAME, active)) break;
    }
    // Escape and an ended input both arrive here. The steps undo the setup in reverse order: the
    // display first, the 3D engine last.
    kq_baseed_uninstalldisplay(base);
    kq_sound_reset();
    kq_eng3d_uninstall();
}
