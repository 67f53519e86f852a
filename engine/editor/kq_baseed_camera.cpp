// The level editor's camera presets, view-mode switch and cursor, and the three mouse-driven
// navigation loops (move, rotate, pan) the desktop starts from its menus.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

constexpr int BASEED_KEYESCAPE = 27;
constexpr int BASEED_KEYPLUS = 43;
constexpr int BASEED_KEYMINUS = 45;
constexpr int BASEED_NBVIEWMODE = 3;
constexpr float BASEED_CURSORFAR = 32768.0f;
constexpr float BASEED_CURSORRADIUS = 1.0f;
constexpr char BASEED_LOOPNAME[] = "Level view";

enum class baseed_loop { move, rotate, pan };

// The mouse of one frame.
struct baseed_mouse {
    int dx, dy, dz;
    bool left, middle, right;
    bool active() const { return dx != 0 || dy != 0 || dz != 0 || left || middle || right; }
};

baseed_mouse baseed_readmouse()
{
    return {kq_mouse_getdeltax(), kq_mouse_getdeltay(), kq_mouse_getdeltaz(), kq_mouse_getleftbutton() != 0,
            kq_mouse_getmiddlebutton() != 0, kq_mouse_getrightbutton() != 0};
}

// Turning with the mouse: the turn speeds take the movement.
void baseed_steer(const baseed_mouse& mouse, int32_t& vx, int32_t& vy)
{
    vy -= mouse.dx;
    vx -= mouse.dy;
}

// Sliding across the view, as fast as the step and the frame time.
void baseed_slide(kq_tbaseedcamera& camera, const baseed_mouse& mouse, float step, float timer)
{
    if (mouse.dx != 0) kq_baseed_movecameraby(camera, step * timer * static_cast<float>(mouse.dx) / 64.0f, 0.0f, 0.0f);
    if (mouse.dy != 0) kq_baseed_movecameraby(camera, 0.0f, -step * timer * static_cast<float>(mouse.dy) / 64.0f, 0.0f);
}

// Forward on the left button, backward on the right one.
void baseed_fly(kq_tbaseedcamera& camera, const baseed_mouse& mouse, float step, float ftimer)
{
    if (mouse.left)
        kq_baseed_movecameraby(camera, 0.0f, 0.0f, -step * ftimer / 16.0f);
    else if (mouse.right)
        kq_baseed_movecameraby(camera, 0.0f, 0.0f, step * ftimer / 16.0f);
}

void baseed_wheel(kq_tbaseedcamera& camera, const baseed_mouse& mouse, float step, float ftimer)
{
    if (mouse.dz != 0) kq_baseed_movecameraby(camera, 0.0f, 0.0f, -static_cast<float>(mouse.dz) * step * ftimer / 16.0f);
}

// The orbit of the rotate loop: its centre, fixed at the start, and the camera's distance along its
// line of sight (negative: the centre is in front).
struct baseed_orbit {
    float x, y, z;
    float distance;
};

// The point at `distance` along the camera's line of sight from (x, y, z), backwards for a positive one.
void baseed_alongsight(const kq_tbaseedcamera& camera, float x, float y, float z, float distance, float* ox,
                       float* oy, float* oz)
{
    const float cx = kq_eng3d_getfcos(-camera.angx);
    *ox = x - distance * kq_eng3d_getfsin(-camera.angy) * cx;
    *oy = y + distance * kq_eng3d_getfsin(-camera.angx);
    *oz = z - distance * kq_eng3d_getfcos(-camera.angy) * cx;
}

baseed_orbit baseed_startorbit(const kq_tbaseedcamera& camera)
{
    const float reach = 16.0f * ptr_tbaseed.movestep;
    baseed_orbit orbit{0.0f, 0.0f, 0.0f, -reach};
    baseed_alongsight(camera, camera.posx, camera.posy, camera.posz, reach, &orbit.x, &orbit.y, &orbit.z);
    return orbit;
}

// The controls of one frame of a loop, before the turn.
void baseed_controls(baseed_loop loop, kq_tbaseedcamera& camera, baseed_orbit& orbit, const baseed_mouse& mouse,
                     int32_t& vx, int32_t& vy)
{
    const float step = ptr_tbaseed.movestep;
    const float timer = static_cast<float>(kq_driver_gettimer());
    const float ftimer = kq_driver_getftimer();
    switch (loop) {
    case baseed_loop::move:
        if (mouse.middle) {
            baseed_slide(camera, mouse, step, timer);
        } else {
            baseed_steer(mouse, vx, vy);
            baseed_fly(camera, mouse, step, ftimer);
        }
        baseed_wheel(camera, mouse, step, ftimer);
        break;
    case baseed_loop::pan:
        if (mouse.left || mouse.right) {
            baseed_steer(mouse, vx, vy);
            baseed_fly(camera, mouse, step, ftimer);
        } else {
            baseed_slide(camera, mouse, step, timer);
        }
        baseed_wheel(camera, mouse, step, ftimer);
        break;
    case baseed_loop::rotate:
        baseed_steer(mouse, vx, vy);
        if (mouse.left)
            orbit.distance += step * timer / 16.0f;
        else if (mouse.right)
            orbit.distance -= step * timer / 16.0f;
        break;
    }
}

// Damps both speeds and turns the camera by them; rotate then puts the camera back on its orbit.
void baseed_turn(baseed_loop loop, kq_tbaseedcamera& camera, const baseed_orbit& orbit, int32_t& vx, int32_t& vy)
{
    const int32_t timer = kq_driver_gettimer();
    const int shift = loop == baseed_loop::rotate ? 4 : 6;
    vx = kq_baseed_dampspeed(vx);
    vy = kq_baseed_dampspeed(vy);
    camera.angx += (vx * timer) >> shift;
    camera.angy += (vy * timer) >> shift;
    if (loop == baseed_loop::rotate)
        baseed_alongsight(camera, orbit.x, orbit.y, orbit.z, orbit.distance, &camera.posx, &camera.posy, &camera.posz);
}

void baseed_navigate(kq_tbase* base, baseed_loop loop)
{
    kq_kestrune_installeng3d(0);
    kq_sound_init();
    kq_baseed_installdisplay(base);
    kq_tbaseedcamera camera = kq_baseed_getcamera(base);
    baseed_orbit orbit = baseed_startorbit(camera);
    int32_t vx = 0, vy = 0;
    if (loop == baseed_loop::move) kq_keyboard_inkey();
    while (kq_keyboard_getlastkey() != BASEED_KEYESCAPE) {
        const int key = kq_keyboard_inkey();
        const baseed_mouse mouse = baseed_readmouse();
        baseed_controls(loop, camera, orbit, mouse, vx, vy);
        kq_baseed_stepkey(key);
        baseed_turn(loop, camera, orbit, vx, vy);
        kq_baseed_setcamera(base, camera);
        kq_baseed_display(base);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        // A headless run whose input has ended gives up here rather than wait for an Escape forever.
        if (!kq_winbox_waitframe(BASEED_LOOPNAME, key != 0 || mouse.active())) break;
    }
    kq_baseed_uninstalldisplay(base);
    kq_sound_reset();
    kq_eng3d_uninstall();
}

// The world point under a screen pixel at a depth, through the editor camera and the projection of
// the last view drawn.
void baseed_mousepoint(int mousex, int mousey, float depth, float* x, float* y, float* z)
{
    const kq_tbaseed& s = ptr_tbaseed;
    *x = static_cast<float>(mousex);
    *y = static_cast<float>(mousey);
    *z = depth;
    kq_eng3d_invertcamera2d(s.cameraposx, s.cameraposy, s.cameraposz, s.cameraangx, s.cameraangy, s.cameraangz, x, y, z);
}

} // namespace

bool kq_baseed_movecontrols(kq_tbaseedcamera& camera, int32_t& vx, int32_t& vy)
{
    const bool active = kq_baseed_flycamera(camera, vx, vy) != 0;
    baseed_orbit unused{};
    baseed_turn(baseed_loop::move, camera, unused, vx, vy);
    return active;
}

void kq_baseed_movecameraby(kq_tbaseedcamera& camera, float a, float b, float c)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_eng3d_rotatepoint3d(a, b, c, camera.angx, camera.angy, camera.angz, &x, &y, &z);
    camera.posx += x;
    camera.posy += y;
    camera.posz += z;
}

int kq_baseed_flycamera(kq_tbaseedcamera& camera, int32_t& turnx, int32_t& turny)
{
    const baseed_mouse mouse = baseed_readmouse();
    baseed_orbit unused{};
    baseed_controls(baseed_loop::move, camera, unused, mouse, turnx, turny);
    return mouse.active() ? 1 : 0;
}

kq_tbaseedcamera kq_baseed_getcamera(kq_tbase* base)
{
    kq_tbaseedcamera camera{ptr_tbaseed.cameraposx, ptr_tbaseed.cameraposy, ptr_tbaseed.cameraposz,
                            ptr_tbaseed.cameraangx, ptr_tbaseed.cameraangy, ptr_tbaseed.cameraangz};
    if (base != nullptr) {
        kq_base_getcamerapos(base, &camera.posx, &camera.posy, &camera.posz);
        kq_base_getcameraang(base, &camera.angx, &camera.angy, &camera.angz);
    }
    return camera;
}

void kq_baseed_setcamera(kq_tbase* base, const kq_tbaseedcamera& camera)
{
    if (base != nullptr) {
        kq_base_setcamerapos(base, camera.posx, camera.posy, camera.posz);
        kq_base_setcameraang(base, camera.angx, camera.angy, camera.angz);
        return;
    }
    ptr_tbaseed.cameraposx = camera.posx;
    ptr_tbaseed.cameraposy = camera.posy;
    ptr_tbaseed.cameraposz = camera.posz;
    ptr_tbaseed.cameraangx = camera.angx;
    ptr_tbaseed.cameraangy = camera.angy;
    ptr_tbaseed.cameraangz = camera.angz;
}

int32_t kq_baseed_dampspeed(int32_t speed)
{
    const int32_t slower = speed > 0 ? speed - 1 : speed + 1;
    const int32_t damped = slower - (slower >> 3);
    return damped > -2 && damped < 2 ? 0 : damped;
}

void kq_baseed_stepkey(int key)
{
    float& step = ptr_tbaseed.movestep;
    if (key == BASEED_KEYPLUS) step = step + (1.0f + step);
    if (key == BASEED_KEYMINUS) step = step - step * 0.5f;
}

void kq_baseed_resetview()
{
    kq_baseed_setcamera(nullptr, {0.0f, -1000.0f, 2000.0f, 0, 0, 0});
    ptr_tbaseed.sideviewdistance = KQ_BASEED_SIDEDISTANCE;
    ptr_tbaseed.sideviewfocus = 0.0f;
    ptr_tbaseed.cursorposx = ptr_tbaseed.cursorposy = ptr_tbaseed.cursorposz = 0.0f;
}

namespace {

// Room left around a framed box in the top and front views.
constexpr float BASEED_SIDEMARGIN = 1.25f;

// The box around every object with points; false for a scene without any.
bool baseed_scenebox(kq_tscn3d* scene, float (&low)[3], float (&high)[3])
{
    bool found = false;
    for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
        if (kq_obj3d_getnbpoint(object) <= 0) continue;
        float box[2][3];
        kq_obj3d_calculatebox(object, &box[0][0], &box[1][0], &box[0][1], &box[1][1], &box[0][2], &box[1][2]);
        for (int a = 0; a < 3; ++a) {
            low[a] = found ? std::min(low[a], box[0][a]) : box[0][a];
            high[a] = found ? std::max(high[a], box[1][a]) : box[1][a];
        }
        found = true;
    }
    return found;
}

} // namespace

void kq_baseed_framescn3d(kq_tscn3d* scene)
{
    float low[3], high[3];
    if (!baseed_scenebox(scene, low, high)) return;
    float centre[3], radius = 0.0f;
    for (int a = 0; a < 3; ++a) {
        centre[a] = (low[a] + high[a]) * 0.5f;
        radius += (high[a] - centre[a]) * (high[a] - centre[a]);
    }
    radius = std::sqrt(radius);
    // The perspective view spans a quarter turn: twice the radius away the sphere fills most of it,
    // and its near side stays beyond the near plane at depth 1.
    const float away = 2.0f * radius + 1.0f;
    const kq_tbaseedcamera camera{centre[0], centre[1], centre[2] + away, 0, 0, 0};
    kq_baseed_setcamera(nullptr, camera);
    // The top and front views centre on the box, from where its sphere fills most of them.
    ptr_tbaseed.sideviewfocus = away;
    ptr_tbaseed.sideviewdistance = std::min(
        KQ_BASEED_SIDEDISTANCE, radius * BASEED_SIDEMARGIN / kq_eng3d_getftan((KQ_BASEED_SIDEFOV + 1) >> 1));
    if (ptr_tbaseed.base != nullptr) kq_baseed_setcamera(ptr_tbaseed.base, camera);
    ptr_tbaseed.cursorposx = centre[0], ptr_tbaseed.cursorposy = centre[1], ptr_tbaseed.cursorposz = centre[2];
}

void kq_baseed_setfrontview()
{
    ptr_tbaseed.cameraangx = ptr_tbaseed.cameraangy = ptr_tbaseed.cameraangz = 0;
}

void kq_baseed_setleftview()
{
    kq_baseed_setfrontview();
    ptr_tbaseed.cameraangy = KQ_BASEED_QUARTERTURN;
}

void kq_baseed_settopview()
{
    kq_baseed_setfrontview();
    ptr_tbaseed.cameraangx = -KQ_BASEED_QUARTERTURN;
}

void kq_baseed_changeview()
{
    kq_tfield* system = kq_sys_getfield();
    const int key = ptr_tbaseed.viewmodekey;
    int mode = kq_field_getindexedkeyint(system, key, 0) + 1;
    if (mode >= BASEED_NBVIEWMODE) mode = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d", mode);
    kq_field_setindexedkeyvalue(system, key, text);
}

int32_t kq_baseed_getcursormode() { return ptr_tbaseed.cursormode; }

void kq_baseed_setcursormode(int mode)
{
    ptr_tbaseed.cursormode = mode & 1;
    ptr_tbaseed.cursorposx = ptr_tbaseed.cursorposy = ptr_tbaseed.cursorposz = 0.0f;
}

int kq_baseed_updatecursorpos(kq_tbase* base)
{
    kq_tbaseed& s = ptr_tbaseed;
    if (base == nullptr) {
        s.cursorposx = s.cursorposy = s.cursorposz = 0.0f;
        return 0;
    }
    const int mousex = kq_mouse_getposx();
    const int mousey = kq_mouse_getposy();
    if (s.cursormode != 1 || mousex < s.viewleft || mousey < s.viewtop) return 0;
    float endx = 0.0f, endy = 0.0f, endz = 0.0f;
    baseed_mousepoint(mousex, mousey, BASEED_CURSORFAR, &endx, &endy, &endz);
    float normx = 0.0f, normy = 0.0f, normz = 0.0f;
    if (kq_world3d_testcol3dcylinder(kq_base_getworld3d(base), 0, s.cameraposx, s.cameraposy, s.cameraposz,
                                     BASEED_CURSORRADIUS, &endx, &endy, &endz, &normx, &normy, &normz) == 0)
        baseed_mousepoint(mousex, mousey, 1.0f, &endx, &endy, &endz);
    s.cursorposx = endx;
    s.cursorposy = endy;
    s.cursorposz = endz;
    return 1;
}

void kq_baseed_move(kq_tbase* base) { baseed_navigate(base, baseed_loop::move); }

void kq_baseed_rotate(kq_tbase* base) { baseed_navigate(base, baseed_loop::rotate); }

void kq_baseed_pan(kq_tbase* base) { baseed_navigate(base, baseed_loop::pan); }
