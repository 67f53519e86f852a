// The full-screen loops over a world or a scene: the two test views, the camera recorder that turns
// a flight into the scene's camera keys, and the renderer that writes each frame as a picture file.
// All of them fly the editor camera, so the editor view starts where the flight ended.
#include <cstdio>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"

namespace {

constexpr int FLY_KEYESCAPE = 27;
constexpr int FLY_KEYCOLLISION = 'c';
constexpr uint32_t FLY_ENGINEFLAGS = 32;
constexpr uint32_t FLY_COLLISIONMASK = 1;
constexpr float FLY_COLLISIONRADIUS = 50.0f;
constexpr int FLY_KEYSHIFT = 3;      // a key every 8 ms
constexpr int FLY_DIGITS = 4;        // of a rendered file's number
constexpr int FLY_LASTFILE = 9999;
constexpr int FLY_FPSFONT = 0;
constexpr char FLY_LOOPNAME[] = "Fly-through";

kq_tbaseedcamera fly_camera() { return kq_baseed_getcamera(nullptr); }

void fly_keepcamera(const kq_tbaseedcamera& camera) { kq_baseed_setcamera(nullptr, camera); }

// The turn speeds of a loop: turnx turns angle x (fed by the vertical movement), turny angle y.
struct fly_turn {
    int32_t turnx = 0, turny = 0;

    // Damps both, then turns the camera by (speed x factor) >> shift.
    void apply(kq_tbaseedcamera& camera, int32_t factor, int shift)
    {
        turnx = kq_baseed_dampspeed(turnx);
        turny = kq_baseed_dampspeed(turny);
        camera.angx += (turnx * factor) >> shift;
        camera.angy += (turny * factor) >> shift;
    }
};

// The recorder's and the renderer's steering: the mouse only turns, the left button flies along the
// line of sight and the right one back, as far as speed x time / 16.
bool fly_steer(kq_tbaseedcamera& camera, fly_turn& turn, float time)
{
    const int dx = kq_mouse_getdeltax(), dy = kq_mouse_getdeltay();
    const bool left = kq_mouse_getleftbutton() != 0, right = kq_mouse_getrightbutton() != 0;
    turn.turny -= dx;
    turn.turnx -= dy;
    const float reach = ptr_tbaseed.movestep * time;
    const float cx = kq_eng3d_getfcos(camera.angx);
    const float sx = kq_eng3d_getfsin(camera.angx);
    const float sy = kq_eng3d_getfsin(camera.angy);
    const float cy = kq_eng3d_getfcos(camera.angy);
    for (float sign : {left ? 1.0f : 0.0f, right ? -1.0f : 0.0f}) {
        if (sign == 0.0f) continue;
        camera.posx += sign * (reach * sy / 16.0f * cx);
        camera.posy -= sign * (reach * sx / 16.0f);
        camera.posz += sign * (reach * cy / 16.0f * cx);
    }
    return dx != 0 || dy != 0 || left || right;
}

// The headless end of a loop whose input has run out before its Escape.
bool fly_goon(int key, bool active)
{
    return key != FLY_KEYESCAPE && kq_winbox_waitframe(FLY_LOOPNAME, key != 0 || active) != 0;
}

void fly_start(uint32_t flags)
{
    kq_kestrune_installeng3d(flags);
}

void fly_stop()
{
    kq_driver_resettimer();
    kq_eng3d_uninstall();
}

void fly_setscenecamera(kq_tscn3d* scene, const kq_tbaseedcamera& c)
{
    kq_scn3d_setcamera(scene, c.posx, c.posy, c.posz, c.angx, c.angy, c.angz);
}

void fly_drawscene(kq_tscn3d* scene)
{
    kq_eng3d_begin3d();
    kq_scn3d_display(scene);
    kq_eng3d_end3d();
}

// ---- Recorder samples ------------------------------------------------------------------------------

// The seven arrays of the flight's samples, grown together on the engine heap.
struct fly_samples {
    int count = 0, capacity = 0;
    int32_t* time = nullptr;
    float* pos[3] = {};
    int32_t* angle[3] = {};

    template <typename T>
    static void grow(T*& array, int capacity)
    {
        array = static_cast<T*>(kq_lowmem_reallocdebug(array, static_cast<uint32_t>(capacity) * sizeof(T), __FILE__,
                                                       __LINE__));
    }

    void add(int32_t when, const kq_tbaseedcamera& c)
    {
        if (count >= capacity) {
            capacity = 2 * count + 1;
            grow(time, capacity);
            for (float*& p : pos) grow(p, capacity);
            for (int32_t*& a : angle) grow(a, capacity);
        }
        time[count] = when;
        pos[0][count] = c.posx, pos[1][count] = c.posy, pos[2][count] = c.posz;
        angle[0][count] = c.angx, angle[1][count] = c.angy, angle[2][count] = c.angz;
        ++count;
    }

    ~fly_samples()
    {
        kq_lowmem_deallocdebug(time, __FILE__, __LINE__);
        for (float* p : pos) kq_lowmem_deallocdebug(p, __FILE__, __LINE__);
        for (int32_t* a : angle) kq_lowmem_deallocdebug(a, __FILE__, __LINE__);
    }
};

// The angles of key i between samples k and k + 1, each pair the shorter way round. Two samples of
// one time give sample k's angles.
void fly_keyangles(const fly_samples& s, int k, int i, int32_t out[3])
{
    const int32_t span = s.time[k + 1] - s.time[k];
    const float f = span != 0 ? static_cast<float>(i - s.time[k]) / static_cast<float>(span) : 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        int a = s.angle[axis][k], b = s.angle[axis][k + 1];
        kq_eng3d_prepinterpolang(&a, &b);
        out[axis] = kq_float_toint(static_cast<float>(a) * (1.0f - f) + static_cast<float>(b) * f);
    }
}

// One key per 8 ms of the flight: positions along the spline through the samples, angles between
// the samples around each key.
void fly_writekeys(kq_tscn3d* scene, const fly_samples& s, int keys)
{
    if (keys <= 0 || s.count == 0) return;
    float* track[3];
    for (int axis = 0; axis < 3; ++axis) {
        track[axis] = static_cast<float*>(
            kq_lowmem_allocdebug(static_cast<uint32_t>(keys) * sizeof(float), __FILE__, __LINE__));
        kq_eng3d_getspline(s.count, s.time, s.pos[axis], keys, track[axis]);
    }
    int k = 0;
    for (int i = 0; i < keys; ++i) {
        int32_t angles[3] = {s.angle[0][k], s.angle[1][k], s.angle[2][k]};
        if (i >= s.time[k] && k < s.count - 1) {
            fly_keyangles(s, k, i, angles);
            // Past every sample the key has reached: with frames under 8 ms several share a time,
            // and a sample left behind would stretch the next keys beyond it.
            while (k < s.count - 1 && i >= s.time[k + 1]) ++k;
        }
        kq_scn3d_insertcameraanimangle(scene, i, track[0][i], track[1][i], track[2][i], angles[0], angles[1],
                                       angles[2]);
    }
    for (float* t : track) kq_lowmem_deallocdebug(t, __FILE__, __LINE__);
}

void fly_fpstext(char* text, size_t size, int32_t frametime)
{
    std::snprintf(text, size, "Fps: %f", 1000.0 / static_cast<double>(frametime));
}

// ---- Renderer --------------------------------------------------------------------------------------

// The name of file number n: the base, the number in four digits, ".qlx".
void fly_filename(char* name, size_t size, const char* base, int number)
{
    std::snprintf(name, size, "%s%0*d.qlx", base, FLY_DIGITS, number);
}

// The screen into the picture, stored packed with method 1.
void fly_grab(kq_tbitmap* picture)
{
    kq_bitmap_crunch(picture, 0);
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(picture->sizex) * static_cast<size_t>(picture->sizey);
    if (picture->picture && static_cast<size_t>(picture->size) >= bytes)
        std::memcpy(picture->picture, kq_screen_getbuffer(), bytes);
    kq_bitmap_crunch(picture, 1);
}

} // namespace

void kq_baseed_testworld3d(kq_tworld3d* world)
{
    if (!world) return;
    fly_start(FLY_ENGINEFLAGS);
    kq_world3d_install(world);
    kq_world3d_installmaterial3d(world);
    kq_driver_settimer();
    kq_tbaseedcamera camera = fly_camera();
    fly_turn turn;
    bool collision = false;
    int32_t elapsed = 0;
    for (;;) {
        const int key = kq_keyboard_inkey();
        const int32_t t = kq_driver_gettimer();
        const bool active = kq_baseed_flycamera(camera, turn.turnx, turn.turny) != 0;
        kq_baseed_stepkey(key);
        if (key == FLY_KEYCOLLISION) collision = !collision;
        turn.apply(camera, t, 6);
        if (collision) {
            float nx = 0.0f, ny = 0.0f, nz = 0.0f;
            kq_world3d_testcol3dsphere(world, FLY_COLLISIONMASK, camera.posx, camera.posy, camera.posz,
                                       FLY_COLLISIONRADIUS, &camera.posx, &camera.posy, &camera.posz, &nx, &ny, &nz);
        }
        elapsed += t;
        kq_world3d_setcamera(world, camera.posx, camera.posy, camera.posz, camera.angx, camera.angy, camera.angz);
        kq_world3d_startdisplay(world, elapsed);
        kq_world3d_enddisplay(world, 1);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        fly_keepcamera(camera);
        if (!fly_goon(key, active)) break;
    }
    kq_world3d_uninstallmaterial3d(world);
    kq_world3d_uninstall(world);
    fly_stop();
}

void kq_baseed_testscn3d(kq_tscn3d* scene)
{
    if (!scene) return;
    fly_start(FLY_ENGINEFLAGS);
    kq_scn3d_install(scene);
    kq_driver_settimer();
    kq_tbaseedcamera camera = fly_camera();
    fly_turn turn;
    bool collision = false;
    for (;;) {
        kq_keyboard_inkey();
        const int key = kq_keyboard_getlastkey();
        const int32_t t = kq_driver_gettimer();
        const bool active = kq_baseed_flycamera(camera, turn.turnx, turn.turny) != 0;
        kq_baseed_stepkey(key);
        if (key == FLY_KEYCOLLISION) collision = !collision;
        turn.apply(camera, 1, 0);
        if (collision) {
            float nx = 0.0f, ny = 0.0f, nz = 0.0f;
            int32_t object = 0, face = 0;
            kq_scn3d_testcol3dspheresrc(scene, FLY_COLLISIONMASK, camera.posx, camera.posy, camera.posz,
                                        FLY_COLLISIONRADIUS, &camera.posx, &camera.posy, &camera.posz, &object,
                                        &face, &nx, &ny, &nz);
        }
        fly_setscenecamera(scene, camera);
        kq_scn3d_setcount(scene, kq_scn3d_getcount(scene) + t);
        kq_eng3d_clearscreen();
        fly_drawscene(scene);
        kq_eng3d_flush();
        fly_keepcamera(camera);
        if (!fly_goon(key, active)) break;
    }
    kq_scn3d_uninstall(scene);
    fly_stop();
}

void kq_baseed_scn3drecordcamera(kq_tscn3d* scene)
{
    if (!scene) return;
    kq_scn3d_freecameraanim(scene);
    fly_samples samples;
    fly_start(FLY_ENGINEFLAGS);
    kq_scn3d_install(scene);
    kq_driver_settimer();
    kq_tbaseedcamera camera = fly_camera();
    fly_turn turn;
    int32_t elapsed = 0, t = 0;
    char fps[64];
    for (;;) {
        t = kq_driver_gettimer();
        elapsed += t;
        const int key = kq_keyboard_inkey();
        const bool active = fly_steer(camera, turn, static_cast<float>(t));
        kq_baseed_stepkey(key);
        turn.apply(camera, t, 4);
        fly_setscenecamera(scene, camera);
        fly_drawscene(scene);
        samples.add(elapsed >> FLY_KEYSHIFT, camera);
        fly_fpstext(fps, sizeof fps, t);
        kq_winbox_printfont(fps, 2, 2, FLY_FPSFONT, kq_winbox_getcolor4());
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        fly_keepcamera(camera);
        if (!fly_goon(key, active)) break;
    }
    kq_scn3d_uninstall(scene);
    fly_stop();
    kq_winbox_printconsol(fps);
    fly_writekeys(scene, samples, elapsed >> FLY_KEYSHIFT);
    kq_scn3d_check(scene);
}

void kq_baseed_scn3drender(kq_tscn3d* scene)
{
    if (!scene) return;
    char chosen[KQ_WINBOX_TEXTSIZE] = {};
    kq_winbox_fileselect("Select target render", "qlx", chosen, -1, -1);
    if (chosen[0] == '\0') return;
    int32_t number = 0, step = 10;
    kq_winbox_modify("Start frame", &number, 1, FLY_LASTFILE, -1, -1);
    kq_winbox_modify("Frames per second", &step, 1, 100, -1, -1);
    // The name without its number and extension; a shorter name leaves no base.
    char base[KQ_WINBOX_TEXTSIZE] = {};
    const int length = static_cast<int>(kq_str_getsize(chosen)) - FLY_DIGITS - 4;
    if (length > 0) kq_str_middle(base, chosen, 0, length);
    kq_tbitmap* picture = kq_bitmap_create(base, kq_screen_getsizex(), kq_screen_getsizey(), 16);
    fly_start(0);
    kq_scn3d_install(scene);
    kq_driver_settimer();
    kq_eng3d_clearscreen();
    kq_tbaseedcamera camera = fly_camera();
    fly_turn turn;
    char name[KQ_WINBOX_TEXTSIZE + 16];
    for (int32_t frame = 0; number <= FLY_LASTFILE; ++frame, ++number) {
        const int key = kq_keyboard_inkey();
        const bool active = fly_steer(camera, turn, static_cast<float>(step));
        kq_baseed_stepkey(key);
        turn.apply(camera, step, 4);
        fly_setscenecamera(scene, camera);
        kq_scn3d_setcount(scene, frame * step);
        fly_drawscene(scene);
        fly_grab(picture);
        fly_filename(name, sizeof name, base, number);
        kq_bitmap_save(picture, name);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        fly_keepcamera(camera);
        if (!fly_goon(kq_keyboard_getlastkey(), active || key != 0)) break;
    }
    kq_scn3d_uninstall(scene);
    fly_stop();
    kq_bitmap_free(picture);
}
