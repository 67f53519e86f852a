// Playing the edited level: the test runs it with its scripts, the test base flies the editor camera
// through it without running anything.
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox.h"

namespace {

// Both tests set up an edit mode, sound and the 3D engine, install the level, loop one frame at a
// time, then take everything down in reverse. The scripted test hands each frame to kq_base_manage
// until that returns something other than -1. The fly-through never calls it: it moves the camera
// from the controls and draws the level itself. The level goes in after the engine and comes out
// before it. Without a level, the test base falls back to the editor's current 3D world or scene.
constexpr char LEVELTEST_FASTRENDERING[] = "baseeditor_fastrendering";
constexpr uint32_t LEVELTEST_TESTENGINE = 32;
constexpr int LEVELTEST_KEYESCAPE = 27;
constexpr int LEVELTEST_KEYCOLLISION = 99;  // "c"
constexpr int LEVELTEST_COLLISIONID = 1;
constexpr float LEVELTEST_CAMERARADIUS = 50.0f;

// The camera pushed out of the level's world and event boxes.
void leveltest_collide(kq_tbase* base, kq_tbaseedcamera& camera)
{
    // The call needs somewhere to put the normal, though only the position matters here. It goes
    // in and comes back through the same camera fields.
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    kq_base_testcol3dsphere(base, LEVELTEST_COLLISIONID, camera.posx, camera.posy, camera.posz, LEVELTEST_CAMERARADIUS,
                            &camera.posx, &camera.posy, &camera.posz, &nx, &ny, &nz, KQ_BASE_COLWORLD);
}

void leveltest_flythrough(kq_tbase* base)
{
    // The flight starts from the camera kept under a null base and writes it back each frame, so
    // that camera ends where the flight ended.
    kq_tbaseedcamera camera = kq_baseed_getcamera(nullptr);
    int32_t vx = 0, vy = 0;
    bool collision = false;
    for (;;) {
        const int key = kq_keyboard_inkey();
        // Tested first, so an Escape leaves before it can move the camera or reach the step keys.
        if (key == LEVELTEST_KEYESCAPE) break;
        const bool moved = kq_baseed_movecontrols(camera, vx, vy);
        kq_baseed_stepkey(key);
        // Code 99 is the lower-case letter alone: a first press turns collision on, a second turns
        // it off, and "C" (67) does neither.
        if (key == LEVELTEST_KEYCOLLISION) collision = !collision;
        // After the move and before the camera is set, so the frame is drawn from the corrected
        // position.
        if (collision) leveltest_collide(base, camera);
        kq_baseed_setcamera(nullptr, camera);
        kq_baseed_setcamera(base, camera);
        kq_base_startdisplay(base);
        kq_base_enddisplay(base);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
        // A headless run whose input has ended gives up rather than wait for an Escape forever.
        if (!kq_winbox_waitframe("Level fly-through", key != 0 || moved)) break;
    }
}

} // namespace

void kq_baseed_test(kq_tbase* base)
{
    if (base == nullptr || kq_base_getworld3d(base) == nullptr) return;
    kq_tfield* system = kq_sys_getfield();
    // Kept to be put back at the end, since the next line switches the option off for the length
    // of the test.
    const int fast = kq_field_getnamedkeyint(system, LEVELTEST_FASTRENDERING, 0);
    kq_field_setnamedkeyvalue(system, LEVELTEST_FASTRENDERING, "0");

    kq_baseed_seteditmode(KQ_BASEED_EDITTEST);
    kq_driver_settimer();
    kq_keyboard_install();
    kq_sound_init();
    kq_kestrune_installeng3d(LEVELTEST_TESTENGINE);
    kq_base_install(base);
    for (;;) {
        // A result of -1 means carry on; any other value ends the test.
        if (kq_base_manage(base) != -1) break;
        if (kq_keyboard_getkey(0) != 0) break;
        // Headless, a level that never quits ends with the input.
        if (!kq_winbox_waitframe("Level test", 0)) break;
    }
    kq_base_uninstall(base);
    kq_eng3d_uninstall();
    kq_sound_reset();
    kq_keyboard_uninstall();
    kq_driver_resettimer();
    kq_baseed_seteditmode(KQ_BASEED_EDITOFF);

    // Any nonzero setting comes back as 1; a zero needs nothing, as the key already holds "0".
    if (fast != 0) kq_field_setnamedkeyvalue(system, LEVELTEST_FASTRENDERING, "1");
}

void kq_baseed_testbase(kq_tbase* base)
{
    if (base == nullptr) {
        // A 3D world is preferred to a scene when both are set; with neither, nothing happens.
        if (ptr_tbaseed.world3d != nullptr)
            kq_baseed_testworld3d(ptr_tbaseed.world3d);
        else if (ptr_tbaseed.scn3d != nullptr)
            kq_baseed_testscn3d(ptr_tbaseed.scn3d);
        return;
    }
    if (kq_base_getworld3d(base) == nullptr) return;
    kq_baseed_seteditmode(KQ_BASEED_EDITVIEW);
    kq_sound_init();
    kq_kestrune_installeng3d(LEVELTEST_TESTENGINE);
    kq_base_install(base);
    // The fly-through never manages the level, so the actors are switched on here, once, before
    // the first frame.
    for (int n = 0; n < kq_base_getnbactor(base); ++n) kq_actor_setdisplayon(kq_base_getindexedactor(base, n));
    leveltest_flythrough(base);
    kq_base_uninstall(base);
    kq_eng3d_uninstall();
    kq_sound_reset();
    kq_baseed_seteditmode(KQ_BASEED_EDITOFF);
}
