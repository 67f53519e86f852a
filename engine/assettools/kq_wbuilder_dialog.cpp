// The world builder's instance and light property windows, and their live mode: the user flies the
// level editor's view and drags the object along the chosen axes with both pointer buttons.
#include <algorithm>
#include <cstdlib>
#include <cstdint>

#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Two property windows edit one instance or one light, and a live mode moves it while the level is
// shown. A window keeps whole number copies in a form: a pass applies the changed controls,
// refreshes the form from the object and then draws. The live mode steers the editor's camera in
// ptr_tbaseed with the mouse or pad and, with both buttons held, drags one axis of its target,
// writing the result back at once. A small state machine picks the axis, moving on when both
// buttons are let go, and Escape ends the mode.
constexpr int WBUILDER_ESCAPE = 27;
constexpr int WBUILDER_FASTER = '+';
constexpr int WBUILDER_SLOWER = '-';
// States 0, 2 and 4 wait on x, y and z, and the odd number after each means that axis is being
// dragged. Six lies past them and stands for no axis ticked.
constexpr int WBUILDER_NOAXIS = 6;
constexpr float WBUILDER_FLOORDEPTH = 32768.0f;
constexpr int WBUILDER_TEXTWIDTH = 64;
constexpr int WBUILDER_POSWIDTH = 10;
// Both limits stop one short of the ends of a 32 bit int.
constexpr int32_t WBUILDER_POSMIN = -2147483647, WBUILDER_POSMAX = 2147483646;
constexpr int WBUILDER_ANGLEMAX = 8191;
// The same text is the caption and the key by which the controls are tested, so creation and
// testing must share this table.
constexpr const char* WBUILDER_POSNAMES[] = {"Posx", "Posy", "Posz"};

// The sum is formed in 64 bits and then clamped: 2147483647 plus 5 stays 2147483647 instead of
// overflowing.
int32_t wbuilder_addsaturated(int32_t value, int delta)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, INT32_MIN, INT32_MAX));
}

// A stick's movement as the view takes it: a sixteenth, -1 counted as none.
int wbuilder_stick(int delta)
{
    // The shift rounds downwards, so -1 to -16 give -1 while 0 to 15 give 0. Treating -1 as 0
    // keeps a stick that rests slightly negative from turning the view: 20 gives 1, -10 gives 0
    // and -20 gives -2.
    const int shifted = delta >> 4;
    return shifted == -1 ? 0 : shifted;
}

bool wbuilder_paddown(int button)
{
    const int state = kq_joystick_getbutton(0, button);
    return state == KQ_JOYSTICK_PRESSED || state == KQ_JOYSTICK_JUSTPRESSED;
}

// The view flown along its own forward axis by the frame's speed and time.
void wbuilder_fly(float direction)
{
    kq_tbaseed& e = ptr_tbaseed;
    // A frame of 16 timer units moves the view by exactly movestep, and a longer frame moves it
    // further in proportion, so speed does not depend on the frame rate.
    const float step = direction * e.movestep * static_cast<float>(kq_driver_gettimer()) / 16.0f;
    // Masking brings negative and oversized angles into the range of the sine and cosine tables.
    // It relies on the full turn being a power of two.
    const int ax = e.cameraangx & (KQ_ENG3D_FULLTURN - 1), ay = e.cameraangy & (KQ_ENG3D_FULLTURN - 1);
    // With both angles 0 the cosines are 1 and the sines 0, so going forward lowers z by the step
    // and leaves x and y alone.
    e.cameraposx += kq_eng3d_fcos[ax] * kq_eng3d_fsin[ay] * step;
    e.cameraposy -= kq_eng3d_fsin[ax] * step;
    e.cameraposz -= kq_eng3d_fcos[ax] * kq_eng3d_fcos[ay] * step;
}

// What a live mode drags: three floats (positions) or three ints (angles), written back each
// frame by the target's own step.
struct wbuilder_livetarget {
    // One of the two pointer sets is filled and the other stays null; the first element tells
    // which. The value initialised target in the callers provides those nulls.
    float* position[3];
    int32_t* angle[3];
    void (*writeback)(const wbuilder_livetarget& target);
    kq_tactor* actor;
    kq_tlight* light;
};

// The axis must be 0 to 2. The object is changed first and the writeback then passes the new
// values on, so the frame drawn afterwards shows them.
void wbuilder_livemove(const wbuilder_livetarget& t, int axis, int delta)
{
    if (t.position[0] != nullptr) *t.position[axis] += static_cast<float>(delta);
    if (t.angle[0] != nullptr) *t.angle[axis] = wbuilder_addsaturated(*t.angle[axis], delta);
    t.writeback(t);
}

// One frame of the live mode; the key read.
int wbuilder_liveframe(kq_tbase* base, kq_twbuilderlive& live, const wbuilder_livetarget& target)
{
    const int key = kq_keyboard_inkey();
    const bool left = kq_mouse_getleftbutton() != 0, right = kq_mouse_getrightbutton() != 0;
    if (left && right) {
        const int axis = wbuilder_livedrag(live);
        // With no axis ticked the drag gives -1 and the mouse movement is dropped.
        if (axis >= 0) wbuilder_livemove(target, axis, kq_mouse_getdeltax());
    } else {
        // Movement is added to a running turn that wbuilder_liveturn wears down, so the view
        // glides to a stop after the mouse does.
        live.yaw += kq_mouse_getdeltax() + wbuilder_stick(kq_joystick_getdeltax(0, 0));
        live.pitch += kq_mouse_getdeltay() + wbuilder_stick(kq_joystick_getdeltay(0, 0));
        const bool forward = left || wbuilder_paddown(0), backward = right || wbuilder_paddown(1);
        if (forward) wbuilder_fly(1.0f);
        if (backward) wbuilder_fly(-1.0f);
        // The axis moves on only when both buttons are up. Letting one go first flies the view but
        // keeps the axis, so pressing it again continues the same drag.
        if (!left && !right) wbuilder_liverelease(live);
    }
    wbuilder_livespeedkey(key);
    wbuilder_liveturn(live);
    // The camera is handed to the level after flying and turning and before the display, so the
    // frame shows this frame's movement.
    wbuilder_cameratoview(base);
    kq_baseed_display(base);
    kq_eng3d_flush();
    kq_eng3d_clearscreen();
    return key;
}

void wbuilder_liveloop(kq_tbase* base, int32_t mask, const wbuilder_livetarget& target)
{
    kq_twbuilderlive live = wbuilder_livestart(mask);
    // The frame that reads Escape is still carried out in full before the loop ends.
    while (wbuilder_liveframe(base, live, target) != WBUILDER_ESCAPE) {
    }
}

// A centred property window of 300 units across, without a menu.
kq_twbwindow* wbuilder_propertywindow(const char* title, int sizey)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, 300, sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
}

// The position inputs at x 2 and the move-axis boxes at movex, rows 44, 56 and 68.
void wbuilder_positioninputs(kq_twbwindow* w, int32_t* position, int32_t* mask, int movex)
{
    const char* const movenames[] = {"Move x", "Move y", "Move z"};
    for (int a = 0; a < 3; ++a) {
        const int y = 44 + 12 * a;
        kq_winbox_windowcreateintinputressource(w, WBUILDER_POSNAMES[a], WBUILDER_POSNAMES[a], 2, y, WBUILDER_POSWIDTH, WBUILDER_POSMIN,
                                                WBUILDER_POSMAX, &position[a], 0);
        // Axis a sets bit 1, 2 or 4 of the mask, the same bits that wbuilder_livestart and
        // wbuilder_liverelease test.
        kq_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], movex, y, 1u << a, 0, mask, 0);
    }
}

// ---- Instances ----

struct wbuilder_instanceform {
    kq_tbase* level;
    // The instance is kept by index and looked up when needed, as a stored pointer would go stale
    // if the list moved.
    int index;
    kq_twbwindow* window;
    char name[KQ_WBUILDER_NAMESIZE];
    // This is for showing only: it is filled again from the bank on each pass and is not read
    // back, so typing in it does not change the model.
    char model[KQ_WBUILDER_NAMESIZE];
    int32_t position[3];
    int32_t mask;
};

void wbuilder_instancewriteback(const wbuilder_livetarget& t)
{
    // Without an actor the instance itself has still been changed; there is just nothing in the
    // level to move along with it.
    if (t.actor == nullptr) return;
    if (t.position[0] != nullptr) {
        kq_actor_setfirstpos(t.actor, *t.position[0], *t.position[1], *t.position[2]);
        kq_actor_setpos(t.actor, *t.position[0], *t.position[1], *t.position[2]);
    } else {
        kq_actor_setfirstang(t.actor, *t.angle[0], *t.angle[1], *t.angle[2]);
        kq_actor_setang(t.actor, *t.angle[0], *t.angle[1], *t.angle[2]);
    }
}

// The engine, the sound and the level display are started in that order and shut down in reverse
// after the loop. The window's controls are not served meanwhile.
void wbuilder_instancelive(wbuilder_instanceform& f, bool rotate)
{
    kq_keyboard_inkey();
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_baseed_installdisplay(f.level);
    kq_twbuilderinstance* instance = wbuilder_instance(f.index);
    wbuilder_livetarget target{};
    if (rotate) {
        target.angle[0] = &instance->anglex, target.angle[1] = &instance->angley, target.angle[2] = &instance->anglez;
    } else {
        target.position[0] = &instance->posx, target.position[1] = &instance->posy;
        target.position[2] = &instance->posz;
    }
    target.writeback = wbuilder_instancewriteback;
    const int actor = instance->actorindex;
    // The actor index is used only when it lies within the level's actors, because it is run time
    // data that may not match this level.
    target.actor = actor >= 0 && actor < kq_base_getnbactor(f.level) ? kq_base_getindexedactor(f.level, actor) : nullptr;
    wbuilder_liveloop(f.level, f.mask, target);
    kq_baseed_uninstalldisplay(f.level);
    kq_sound_reset();
    kq_eng3d_uninstall();
}

// The floor under the instance: a drop of 32768 units straight down in the level's world.
void wbuilder_findfloor(kq_tbase* base, kq_twbuilderinstance& instance)
{
    float x = instance.posx, y = instance.posy + WBUILDER_FLOORDEPTH, z = instance.posz, nx = 0, ny = 0, nz = 0;
    // The end point goes in as the target of the drop and comes back as the place of contact. Only
    // y is taken over, and without a hit the instance stays where it is.
    if (kq_world3d_testcol3dcylinder(kq_base_getworld3d(base), 0, instance.posx, instance.posy, instance.posz, 0.0f, &x,
                                     &y, &z, &nx, &ny, &nz) != 0)
        instance.posy = y;
}

void wbuilder_setviewpos(float x, float y, float z)
{
    ptr_tbaseed.cameraposx = x, ptr_tbaseed.cameraposy = y, ptr_tbaseed.cameraposz = z;
}

void wbuilder_instancecontrols(wbuilder_instanceform& f)
{
    kq_twbwindow* w = f.window;
    kq_twbuilderinstance* instance = wbuilder_instance(f.index);
    if (kq_winbox_windowtestressource(w, "Name")) kq_str_copy(instance->name, f.name);
    float* const position[] = {&instance->posx, &instance->posy, &instance->posz};
    // An axis is written only when its own input reports a change. Writing all three would round
    // away the fractions of the untouched ones, as the form holds whole numbers.
    for (int a = 0; a < 3; ++a)
        if (kq_winbox_windowtestressource(w, WBUILDER_POSNAMES[a])) *position[a] = static_cast<float>(f.position[a]);
    if (kq_winbox_windowtestressource(w, "Modelselect")) {
        const int chosen = wbuilder_choose("Select model", ptr_twbuilder.nbmodel, wbuilder_modelname);
        if (chosen != -1) instance->modelindex = chosen;
    }
    if (kq_winbox_windowtestressource(w, "Move")) wbuilder_instancelive(f, false);
    if (kq_winbox_windowtestressource(w, "Rotate")) wbuilder_instancelive(f, true);
    // The instance is looked up again after the live mode instead of trusting the pointer from
    // before it.
    instance = wbuilder_instance(f.index);
    if (kq_winbox_windowtestressource(w, "Goto camera")) {
        // The editor's camera is brought up to date before its position is copied.
        wbuilder_viewtocamera(f.level);
        instance->posx = ptr_tbaseed.cameraposx, instance->posy = ptr_tbaseed.cameraposy;
        instance->posz = ptr_tbaseed.cameraposz;
    }
    if (kq_winbox_windowtestressource(w, "Find floor")) wbuilder_findfloor(f.level, *instance);
    if (kq_winbox_windowtestressource(w, "Locate")) {
        wbuilder_setviewpos(instance->posx, instance->posy, instance->posz);
        // The editor's camera and the level's own are both moved, so neither is left at the old
        // place.
        kq_base_setcamerapos(f.level, instance->posx, instance->posy, instance->posz);
    }
    if (kq_winbox_windowtestressource(w, "Update view")) {
        kq_kestrune_installeng3d(0);
        kq_sound_init();
        kq_baseed_installdisplay(f.level);
        kq_eng3d_clearscreen();
        kq_baseed_display(f.level);
        kq_baseed_uninstalldisplay(f.level);
        kq_sound_reset();
        kq_eng3d_uninstall();
    }
}

void wbuilder_instancerefresh(wbuilder_instanceform& f)
{
    const kq_twbuilderinstance* instance = wbuilder_instance(f.index);
    f.position[0] = kq_float_toint(instance->posx);
    f.position[1] = kq_float_toint(instance->posy);
    f.position[2] = kq_float_toint(instance->posz);
    kq_str_copy(f.name, instance->name);
    // wbuilder_modelname does not check its index, so an instance outside the bank gets an empty
    // text here.
    const bool inbank = instance->modelindex >= 0 && instance->modelindex < ptr_twbuilder.nbmodel;
    kq_str_copy(f.model, inbank ? wbuilder_modelname(instance->modelindex) : "");
}

void wbuilder_instancewindow(kq_tbase* base, int index)
{
    wbuilder_instanceform f{};
    f.level = base;
    f.index = index;
    // Seven is 1 + 2 + 4, so the three axes start ticked.
    f.mask = 7;
    wbuilder_instancerefresh(f);
    kq_twbwindow* w = f.window = wbuilder_propertywindow("Instance property", 92);
    kq_twbuilderinstance* instance = wbuilder_instance(index);
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, WBUILDER_TEXTWIDTH, f.name, 0);
    kq_winbox_windowcreatecharinputressource(w, "Model", "Model", 2, 14, WBUILDER_TEXTWIDTH, f.model, 0);
    kq_winbox_windowcreatebuttonressource(w, "Update view", "Update view", nullptr, 2, 26, 0, 0, 0);
    kq_winbox_windowcreatelineressource(w, "Line", "", 2, 39, 298, 0);
    wbuilder_positioninputs(w, f.position, &f.mask, 145);
    const char* const angnames[] = {"Angx", "Angy", "Angz"};
    // The angle inputs write straight into the instance, so wbuilder_instancecontrols has no step
    // for them. Instances must not be added or removed while the window is open, or these pointers
    // would go stale.
    int32_t* const angles[] = {&instance->anglex, &instance->angley, &instance->anglez};
    for (int a = 0; a < 3; ++a)
        kq_winbox_windowcreateintinputressource(w, angnames[a], angnames[a], 74, 44 + 12 * a, 5, 0, WBUILDER_ANGLEMAX,
                                                angles[a], 0);
    const char* const buttons[] = {"Move", "Rotate", "Goto camera", "Find floor", "Locate"};
    const int buttonx[] = {2, 25, 56, 107, 154};
    for (int b = 0; b < 5; ++b)
        kq_winbox_windowcreatebuttonressource(w, buttons[b], buttons[b], nullptr, buttonx[b], 80, 0, 0, 0);
    // The key differs from the caption because "Model" already names the text field above.
    kq_winbox_windowcreatebuttonressource(w, "Modelselect", "Model", nullptr, 185, 80, 0, 0, 0);
    int32_t x = 0, y = 0;
    do {
        // Changes are applied before the form is refreshed. The other way round, the refresh would
        // overwrite a typed value before it reached the instance.
        wbuilder_instancecontrols(f);
        wbuilder_instancerefresh(f);
        kq_winbox_windowdisplay(w);
    } while (kq_winbox_windowtest(w, &x, &y) != -1);
    kq_winbox_windowkill(w);
    wbuilder_cameratoview(base);
}

// ---- Lights ----

struct wbuilder_lightform {
    kq_tbase* level;
    int index;
    kq_twbwindow* window;
    int32_t position[3];
    int32_t radius;
    int32_t mask;
};

// The address points into the light array, so it holds only while no light is inserted or deleted.
kq_tlight* wbuilder_light(const wbuilder_lightform& f) { return &ptr_twbuilder.light[f.index]; }

void wbuilder_setlightpos(kq_tlight& light, float x, float y, float z)
{
    light.firstposx = light.posx = x;
    light.firstposy = light.posy = y;
    light.firstposz = light.posz = z;
}

// The drag changes the starting position, and this copies it to the current one so that the two
// stay equal.
void wbuilder_lightwriteback(const wbuilder_livetarget& t)
{
    t.light->posx = t.light->firstposx, t.light->posy = t.light->firstposy, t.light->posz = t.light->firstposz;
}

void wbuilder_lightlive(wbuilder_lightform& f)
{
    wbuilder_installview(f.level);
    kq_tlight* light = wbuilder_light(f);
    wbuilder_livetarget target{};
    target.position[0] = &light->firstposx, target.position[1] = &light->firstposy;
    target.position[2] = &light->firstposz;
    target.writeback = wbuilder_lightwriteback;
    target.light = light;
    wbuilder_liveloop(f.level, f.mask, target);
    // The view is read back into the editor's camera before the display is taken down, so the
    // window goes on from where the user flew.
    wbuilder_viewtocamera(f.level);
    wbuilder_uninstallview(f.level);
}

void wbuilder_lightcontrols(wbuilder_lightform& f)
{
    kq_twbwindow* w = f.window;
    kq_tlight& light = *wbuilder_light(f);
    kq_keyboard_inkey();
    float* const first[] = {&light.firstposx, &light.firstposy, &light.firstposz};
    float* const current[] = {&light.posx, &light.posy, &light.posz};
    // Starting and current position take the same value, and only for the axis whose input
    // changed.
    for (int a = 0; a < 3; ++a)
        if (kq_winbox_windowtestressource(w, WBUILDER_POSNAMES[a])) *first[a] = *current[a] = static_cast<float>(f.position[a]);
    // A fractional radius survives until its input is used, because the form's rounded copy is
    // written back only then.
    if (kq_winbox_windowtestressource(w, "Radius")) light.radius = static_cast<float>(f.radius);
    if (kq_winbox_windowtestressource(w, "Move")) wbuilder_lightlive(f);
    if (kq_winbox_windowtestressource(w, "Goto camera")) {
        wbuilder_viewtocamera(f.level);
        wbuilder_setlightpos(light, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    }
    if (kq_winbox_windowtestressource(w, "Locate")) {
        wbuilder_setviewpos(light.firstposx, light.firstposy, light.firstposz);
        kq_base_setcamerapos(f.level, light.firstposx, light.firstposy, light.firstposz);
    }
    if (kq_winbox_windowtestressource(w, "Update view")) wbuilder_updateview(f.level);
}

void wbuilder_lightrefresh(wbuilder_lightform& f)
{
    const kq_tlight& light = *wbuilder_light(f);
    f.position[0] = kq_float_toint(light.firstposx);
    f.position[1] = kq_float_toint(light.firstposy);
    f.position[2] = kq_float_toint(light.firstposz);
    f.radius = kq_float_toint(light.radius);
}

void wbuilder_lightwindow(kq_tbase* base, int index)
{
    wbuilder_lightform f{};
    f.level = base;
    f.index = index;
    f.mask = 7;
    wbuilder_lightrefresh(f);
    kq_twbwindow* w = f.window = wbuilder_propertywindow("light property", 84);
    kq_tlight& light = *wbuilder_light(f);
    // Name, colour and flags are bound to the light itself, so they need no step in
    // wbuilder_lightcontrols. Position and radius are floats and go through the form's whole
    // number copies.
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, WBUILDER_TEXTWIDTH, light.name, 0);
    kq_winbox_windowcreatebuttonressource(w, "Update view", "Update view", nullptr, 2, 14, 0, 0, 0);
    kq_winbox_windowcreatelineressource(w, "Line", "", 2, 27, 298, 0);
    kq_winbox_windowcreateintinputressource(w, "Radius", "Radius", 2, 32, 5, 0, 32767, &f.radius, 0);
    kq_winbox_windowcreatecolorressource(w, "Color", "Color", 74, 32, &light.colora, &light.colorr, &light.colorg,
                                         &light.colorb, 0);
    const char* const flagnames[] = {"Disabled", "Project to world", "Project to actor", "Project shadow"};
    // Box k drives bit 1 << k of the light's flags, that is 1, 2, 4 and 8, so the order of the
    // names has to follow the order of the bits.
    for (int k = 0; k < 4; ++k)
        kq_winbox_windowcreatecheckboxressource(w, flagnames[k], flagnames[k], 196, 32 + 10 * k, 1u << k, 0,
                                                reinterpret_cast<int32_t*>(&light.flags), 0);
    wbuilder_positioninputs(w, f.position, &f.mask, 74);
    const char* const buttons[] = {"Move", "Goto camera", "Locate"};
    const int buttonx[] = {196, 219, 270};
    for (int b = 0; b < 3; ++b)
        kq_winbox_windowcreatebuttonressource(w, buttons[b], buttons[b], nullptr, buttonx[b], 72, 0, 0, 0);
    int32_t x = 0, y = 0;
    do {
        wbuilder_lightcontrols(f);
        wbuilder_lightrefresh(f);
        kq_winbox_windowdisplay(w);
    } while (kq_winbox_windowtest(w, &x, &y) != -1);
    kq_winbox_windowkill(w);
    // Every actor of the level is switched on for display when the window closes.
    for (int a = 0; a < kq_base_getnbactor(base); ++a) kq_actor_setdisplayon(kq_base_getindexedactor(base, a));
    wbuilder_cameratoview(base);
}

} // namespace

kq_twbuilderlive wbuilder_livestart(int32_t mask)
{
    kq_twbuilderlive live{mask, WBUILDER_NOAXIS, 0, 0};
    // The first ticked axis wins: mask 6 leaves out x and starts at state 2 for y, while mask 0
    // keeps the state at 6.
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1 << axis)) != 0) {
            live.state = 2 * axis;
            break;
        }
    return live;
}

int wbuilder_livedrag(kq_twbuilderlive& live)
{
    // The first frame of a drag makes the state odd, and further frames leave it so. State 2
    // becomes 3, and 3 / 2 gives axis 1; state 6 becomes 7, which is past 5 and gives -1.
    if ((live.state & 1) == 0) ++live.state;
    return live.state <= 5 ? live.state / 2 : -1;
}

// This runs in every frame without buttons, so a state already waiting on a ticked axis has to
// come out unchanged.
void wbuilder_liverelease(kq_twbuilderlive& live)
{
    if ((live.state & 1) != 0) ++live.state;
    if (live.state > 5) live.state = 0;
    // The tests go in axis order so that one call can skip several. With x and z ticked (mask 5),
    // the end of an x drag goes from 1 to 2 and on to 4; after z, state 5 becomes 6 and wraps to
    // 0.
    if (live.state == 0 && (live.mask & 1) == 0) live.state = 2;
    if (live.state == 2 && (live.mask & 2) == 0) live.state = 4;
    if (live.state == 4 && (live.mask & 4) == 0) live.state = 0;
    // Coming back to 0 with x not ticked means that none of the three is, so the state parks at 6
    // until the mode ends.
    if (live.state == 0 && (live.mask & 1) == 0) live.state = WBUILDER_NOAXIS;
}

void wbuilder_livespeedkey(int key)
{
    float& speed = ptr_tbaseed.movestep;
    // The added 1 lets the speed grow again from 0. Speed 10 becomes 21, and the slower key then
    // halves it to 10.5.
    if (key == WBUILDER_FASTER) speed = 2.0f * speed + 1.0f;
    if (key == WBUILDER_SLOWER) speed = speed - speed * 0.5f;
}

void wbuilder_liveturn(kq_twbuilderlive& live)
{
    // The remaining turn loses one step and then about an eighth: 10 goes to 9 and then 8, while
    // -10 goes to -9 and then -7, because the shift rounds downwards.
    for (int32_t* v : {&live.yaw, &live.pitch}) {
        *v = *v > 0 ? *v - 1 : *v + 1;
        *v -= *v >> 3;
        // This stops the turn completely. A value of 0 has just been raised to 1 above and would
        // otherwise keep turning the view.
        if (std::abs(*v) <= 1) *v = 0;
    }
    ptr_tbaseed.cameraangx = wbuilder_addsaturated(ptr_tbaseed.cameraangx, -live.pitch);
    ptr_tbaseed.cameraangy = wbuilder_addsaturated(ptr_tbaseed.cameraangy, -live.yaw);
}

void kq_wbuilder_instanceinsert(kq_tbase* base)
{
    if (base == nullptr || !wbuilder_needsenabled()) return;
    const int model = wbuilder_choose("Select model to instance", ptr_twbuilder.nbmodel, wbuilder_modelname);
    // The model is chosen before the instance is added, so a cancelled choice leaves the list as
    // it was.
    if (model < 0) return;
    // A builder just installed or closed has no instance list yet.
    if (ptr_twbuilder.instance == nullptr) wbuilder_newinstances();
    auto* instance = static_cast<kq_twbuilderinstance*>(
        kq_xarray_insertcellenddebug(ptr_twbuilder.instance, kq_wbuildersource, __LINE__));
    *instance = {};
    kq_str_copy(instance->name, "wbuilderinstance_name");
    wbuilder_viewtocamera(base);
    instance->modelindex = model;
    instance->posx = ptr_tbaseed.cameraposx, instance->posy = ptr_tbaseed.cameraposy;
    instance->posz = ptr_tbaseed.cameraposz;
    // Only the camera's heading is taken over; the other two angles stay 0, so the instance stands
    // upright even when the view is tilted.
    instance->angley = ptr_tbaseed.cameraangy;
    // The new instance was added at the end, so the last index is its own.
    wbuilder_instancewindow(base, wbuilder_nbinstance() - 1);
}

void kq_wbuilder_instanceproperty(kq_tbase* base)
{
    if (base == nullptr || !wbuilder_needsenabled()) return;
    const int chosen = wbuilder_choose("Select instance to edit", wbuilder_nbinstance(), wbuilder_instancename);
    if (chosen >= 0) wbuilder_instancewindow(base, chosen);
}

void kq_wbuilder_lightinsert(kq_tbase* base)
{
    if (base == nullptr || !wbuilder_needsenabled()) return;
    kq_twbuilder& s = ptr_twbuilder;
    kq_array_insertcelldebug(&s.nblight, reinterpret_cast<void**>(&s.light), sizeof(kq_tlight), s.nblight,
                             kq_wbuildersource, __LINE__);
    // The light is addressed after the insert, since the array may have moved and the count has
    // grown.
    kq_tlight& light = s.light[s.nblight - 1];
    // Clearing also sets the class pointers to null, which wbuilder_deletelightwrappers tests
    // before it calls through them.
    light = {};
    kq_str_copy(light.name, "Wbuilder_light");
    wbuilder_viewtocamera(base);
    wbuilder_setlightpos(light, ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz);
    // A new light is white with a radius of 1000, so it shows before the user has set anything.
    light.colorr = light.colorg = light.colorb = 255;
    light.radius = 1000.0f;
    wbuilder_lightwindow(base, s.nblight - 1);
}

void kq_wbuilder_lightproperty(kq_tbase* base)
{
    if (base == nullptr || !wbuilder_needsenabled()) return;
    const int chosen = wbuilder_choose("Select light", ptr_twbuilder.nblight, wbuilder_lightname);
    if (chosen < 0) return;
    // The camera fields are taken from the level first, because closing the window hands them back
    // to the view.
    wbuilder_viewtocamera(base);
    wbuilder_lightwindow(base, chosen);
}
