// The editor camera: presets, view-mode switch, cursor modes and the cursor following the mouse,
// the script forms of the cursor and camera, and the navigation loops driven from the desk.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/kq_math.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/sound/kq_sound.h"
#include "platform/pad.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

using KqBaseedCamera = KqBaseedViewTest;

// The eighth is an arithmetic shift, so negative speeds lose a little more.
TEST_F(KqBaseedCamera, DampingStopsSlowSpeedsAndTakesAnEighthOffFastOnes)
{
    // Speeds of equal size do not damp alike: 16 loses 2 and becomes 14, -16 loses 3 and becomes
    // -13. Small speeds such as 2 and -3 drop straight to 0, so a damped motion comes to an end.
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {-1, 0}, {0, 0}, {2, 0}, {16, 14}, {-16, -13}, {-3, 0}, {100, 87}};
    for (auto [speed, damped] : cases) EXPECT_EQ(kq_baseed_dampspeed(speed), damped) << speed;
}

// The plus key doubles the step and adds 1 (16 * 2 + 1 = 33), while the minus key only halves it
// (33 / 2 = 16.5), so the two are not inverses. Other keys leave the step alone.
TEST_F(KqBaseedCamera, StepKeysDoubleAndHalveTheStep)
{
    ptr_tbaseed.movestep = 16.0f;
    kq_baseed_stepkey('+');
    EXPECT_EQ(ptr_tbaseed.movestep, 33.0f);
    kq_baseed_stepkey('-');
    EXPECT_EQ(ptr_tbaseed.movestep, 16.5f);
    kq_baseed_stepkey('a');
    EXPECT_EQ(ptr_tbaseed.movestep, 16.5f);
}

TEST_F(KqBaseedCamera, PresetsSetTheEditorCamera)
{
    struct Case {
        void (*preset)();
        int32_t angx, angy;
    };
    for (const Case& c : {Case{kq_baseed_setfrontview, 0, 0}, Case{kq_baseed_setleftview, 0, 2048},
                          Case{kq_baseed_settopview, -2048, 0}}) {
        // A value that no preset uses, so an angle left unset would show, including the z angle
        // that must become 0.
        ptr_tbaseed.cameraangx = ptr_tbaseed.cameraangy = ptr_tbaseed.cameraangz = 77;
        ptr_tbaseed.cameraposx = 5.0f;
        c.preset();
        EXPECT_EQ(ptr_tbaseed.cameraangx, c.angx);
        EXPECT_EQ(ptr_tbaseed.cameraangy, c.angy);
        EXPECT_EQ(ptr_tbaseed.cameraangz, 0);
        EXPECT_EQ(ptr_tbaseed.cameraposx, 5.0f) << "only the angles";
    }
    ptr_tbaseed.cursorposy = 9.0f;
    ptr_tbaseed.movestep = 3.0f;
    // Unlike the presets, this also sets the camera's position and centres the cursor. Negative y
    // is up, so the camera stands 1000 above the origin.
    kq_baseed_resetview();
    EXPECT_EQ(ptr_tbaseed.cameraposx, 0.0f);
    EXPECT_EQ(ptr_tbaseed.cameraposy, -1000.0f);
    EXPECT_EQ(ptr_tbaseed.cameraposz, 2000.0f);
    EXPECT_EQ(ptr_tbaseed.cameraangx, 0);
    EXPECT_EQ(ptr_tbaseed.cursorposy, 0.0f);
    EXPECT_EQ(ptr_tbaseed.movestep, 3.0f) << "the step stays";
}

TEST_F(KqBaseedCamera, ChangeViewCyclesThroughTheThreeLayouts)
{
    for (auto [from, to] : {std::pair{"0", 1}, {"1", 2}, {"2", 0}}) {
        setoption("kestrune_viewmode", from);
        kq_baseed_changeview();
        EXPECT_EQ(kq_field_getnamedkeyint(kq_sys_getfield(), "kestrune_viewmode", 0), to) << from;
    }
}

TEST_F(KqBaseedCamera, CursorModeKeepsTheLowestBitAndCentresTheCursor)
{
    // Only bit 0 of the mode counts: 3 is kept as 1 and 2 as 0. The cursor is put back to the
    // origin even when the mode asked for is a plain 0 or 1.
    for (auto [mode, kept] : {std::pair{3, 1}, {2, 0}, {1, 1}}) {
        ptr_tbaseed.cursorposx = ptr_tbaseed.cursorposy = ptr_tbaseed.cursorposz = 4.0f;
        kq_baseed_setcursormode(mode);
        EXPECT_EQ(kq_baseed_getcursormode(), kept);
        EXPECT_EQ(ptr_tbaseed.cursorposx + ptr_tbaseed.cursorposy + ptr_tbaseed.cursorposz, 0.0f);
    }
}

class KqBaseedCursor : public KqBaseedViewTest {
protected:
    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        useengine();
        // Mode 1 lets the cursor follow the mouse. Setting a mode also centres the cursor, so
        // tests that need another position set it afterwards.
        kq_baseed_setcursormode(1);
        // Straight down onto the floor from 500 above it, the mouse in the middle of the screen.
        ptr_tbaseed.cameraposx = 100.0f, ptr_tbaseed.cameraposy = -500.0f, ptr_tbaseed.cameraposz = -300.0f;
        ptr_tbaseed.cameraangx = -2048, ptr_tbaseed.cameraangy = 0, ptr_tbaseed.cameraangz = 0;
        kq_mouse_setposx(width / 2);
        kq_mouse_setposy(height / 2);
    }

    void setcursor(float v) { ptr_tbaseed.cursorposx = ptr_tbaseed.cursorposy = ptr_tbaseed.cursorposz = v; }
};

// The view ray runs straight down from (100, -500, -300), so it meets the floor at y = 0 with x
// and z unchanged. The tolerance of 2 leaves room for rounding in the projection.
TEST_F(KqBaseedCursor, TheCursorLandsOnTheFloorUnderTheMouse)
{
    EXPECT_EQ(kq_baseed_updatecursorpos(level), 1);
    EXPECT_NEAR(ptr_tbaseed.cursorposy, 0.0f, 2.0f);
    EXPECT_NEAR(ptr_tbaseed.cursorposx, 100.0f, 2.0f);
    EXPECT_NEAR(ptr_tbaseed.cursorposz, -300.0f, 2.0f);
}

// A level with nothing to hit still moves the cursor, to a point one unit from the camera along
// the view ray. As y grows downwards, a positive dy means below the camera.
TEST_F(KqBaseedCursor, WithoutAFloorTheCursorTakesTheNearPoint)
{
    kq_tbase* bare = kq_base_new();
    EXPECT_EQ(kq_baseed_updatecursorpos(bare), 1);
    const float dx = ptr_tbaseed.cursorposx - 100.0f, dy = ptr_tbaseed.cursorposy + 500.0f,
                dz = ptr_tbaseed.cursorposz + 300.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f, 0.01f);
    EXPECT_GT(dy, 0.0f) << "below the camera";
    kq_base_free(bare);
}

TEST_F(KqBaseedCursor, TheCursorStaysWhenItCannotFollow)
{
    setcursor(4.0f);
    kq_baseed_setcursormode(0);
    // The change of mode has just centred the cursor, so the marker value has to be set again.
    setcursor(4.0f);
    EXPECT_EQ(kq_baseed_updatecursorpos(level), 0) << "fixed cursor";
    kq_baseed_setcursormode(1);
    setcursor(4.0f);
    kq_mouse_setposy(ptr_tbaseed.viewtop - 1);
    EXPECT_EQ(kq_baseed_updatecursorpos(level), 0) << "mouse above the view";
    EXPECT_EQ(ptr_tbaseed.cursorposx, 4.0f);
    EXPECT_EQ(kq_baseed_updatecursorpos(nullptr), 0) << "no level";
    // Without a level the cursor does not stay at 4 but goes back to the origin, although the call
    // returns 0 as in the other two cases.
    EXPECT_EQ(ptr_tbaseed.cursorposx + ptr_tbaseed.cursorposy + ptr_tbaseed.cursorposz, 0.0f);
}

TEST_F(KqBaseedCamera, ScriptsReadTheCursorInWholeUnitsAndCopyTheCamera)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim x,int
dim y,int
dim z,int
dim b,void
label get
  callcfunction kq_baseed_getcursorpos,x,y,z
  ret
label set
  callcfunction kq_baseed_setcursorpos,x,y,z
  ret
label aquire
  callcfunction kq_baseed_aquirecamera,b
  ret
label update
  callcfunction kq_baseed_updatecamera,b
  ret
)",
                                      kq_baseed_ginstall);
    // The script's variables are integers, and the fraction is cut towards zero: 1.9 gives 1, -1.9
    // gives -1 and 0.5 gives 0.
    ptr_tbaseed.cursorposx = 1.9f, ptr_tbaseed.cursorposy = -1.9f, ptr_tbaseed.cursorposz = 0.5f;
    EXPECT_EQ(run(gel, "get"), "");
    EXPECT_EQ(cell("main::x")->value.i, 1);
    EXPECT_EQ(cell("main::y")->value.i, -1);
    EXPECT_EQ(cell("main::z")->value.i, 0);
    cell("main::x")->value.i = -7;
    EXPECT_EQ(run(gel, "set"), "");
    EXPECT_EQ(ptr_tbaseed.cursorposx, -7.0f);
    // The set label passes all three variables, so y comes back as the -1 read before and the
    // fraction of -1.9 is lost.
    EXPECT_EQ(ptr_tbaseed.cursorposy, -1.0f);

    // The variable b has not been given a level yet, so the call must end in a reported script
    // error.
    EXPECT_NE(run(gel, "aquire").find("Error C file:\"kq_baseed\""), std::string::npos) << "null level";
    cell("main::b")->value.p = reinterpret_cast<kq_ptrint>(level);
    kq_base_setcamerapos(level, 1.0f, 2.0f, 3.0f);
    kq_base_setcameraang(level, 4, 5, 6);
    EXPECT_EQ(run(gel, "aquire"), "");
    EXPECT_EQ(ptr_tbaseed.cameraposz, 3.0f);
    EXPECT_EQ(ptr_tbaseed.cameraangy, 5);
    // Changes the editor's camera only; the level must still hold its old values until the update
    // label copies them over.
    ptr_tbaseed.cameraposx = 40.0f, ptr_tbaseed.cameraangz = 60;
    EXPECT_EQ(run(gel, "update"), "");
    float x, y, z;
    int ax, ay, az;
    kq_base_getcamerapos(level, &x, &y, &z);
    kq_base_getcameraang(level, &ax, &ay, &az);
    EXPECT_EQ(x, 40.0f);
    EXPECT_EQ(az, 60);
}

// ---- Navigation loops from the desk ---------------------------------------------------------------

class KqBaseedNavigation : public KqBaseedViewTest {
protected:
    static constexpr float t = frametime;

    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        // There is nothing to install here, only the input script to clear when the test ends.
        use([] {}, KPADHostClearScript);
        setoption("kestrune_viewmode", "1");
        setoption("baseeditor_displaygrid", "0"); // the loops' arithmetic does not need it, the run is quicker
    }

    // The script's pointer rests from its first frame; frames are flipped until it stands there.
    void desk(const std::string& events)
    {
        kq_test_script("0-999 desk pointer 320 240\n" + events);
        // The loops work on mouse movement, so the pointer must already rest at its start when one
        // begins; otherwise the jump there would count as movement. Events therefore start no
        // earlier than frame 10.
        kq_test_flipto(5);
        kq_keyboard_setlastkey(0);
    }

    kq_tbaseedcamera camera() const { return kq_baseed_getcamera(nullptr); }

    // Turns an offset from the camera's own axes into world axes by its angles and adds it to the
    // position, which gives the tests a model of the loops' steps.
    static void moveby(kq_tbaseedcamera& c, float a, float b, float d)
    {
        float x, y, z;
        kq_eng3d_rotatepoint3d(a, b, d, c.angx, c.angy, c.angz, &x, &y, &z);
        c.posx += x, c.posy += y, c.posz += z;
    }

    static void expectcamera(const kq_tbaseedcamera& got, const kq_tbaseedcamera& want, const char* what)
    {
        EXPECT_NEAR(got.posx, want.posx, 0.01f) << what;
        EXPECT_NEAR(got.posy, want.posy, 0.01f) << what;
        EXPECT_NEAR(got.posz, want.posz, 0.01f) << what;
        EXPECT_EQ(got.angx, want.angx) << what;
        EXPECT_EQ(got.angy, want.angy) << what;
        EXPECT_EQ(got.angz, want.angz) << what;
    }

    // The turn a lone speed gives once damped away, shifted by k.
    static int32_t turn(int32_t speed, int k)
    {
        int32_t angle = 0;
        while ((speed = kq_baseed_dampspeed(speed)) != 0) angle += (speed * frametime) >> k;
        // Each frame's share is shifted on its own, and the shift rounds down, so the sum can
        // differ from shifting the total once. The first share already uses the damped speed.
        return angle;
    }
};

// One script serves three loops in a row: move up to frame 50, rotate up to 90, pan up to 130,
// each ended by key 27. The expected camera is carried along in want, so an error in one loop also
// shows in the next.
TEST_F(KqBaseedNavigation, MoveRotateAndPanFollowTheMouseAndKeys)
{
    kq_baseed_resetview();
    desk("10-11 desk pointer 320 240 buttons middle\n"
         "12 desk pointer 328 236 buttons middle\n"
         "13-999 desk pointer 328 236\n"
         "20-22 desk pointer 328 236 buttons left\n"
         "30 desk pointer 328 236 wheel 2\n"
         "35 desk keys 43\n"
         "40 desk pointer 328 236 buttons left\n"
         "50 desk keys 27\n"
         "60-999 desk pointer 338 236\n"
         "70-71 desk pointer 338 236 buttons left\n"
         "90 desk keys 27\n"
         "100-999 desk pointer 346 236\n"
         "110-999 desk pointer 346 244\n"
         "120 desk pointer 346 244 buttons left\n"
         "130 desk keys 27\n");
    kq_tbaseedcamera want = camera();
    kq_baseed_move(level);
    float s = 16.0f;
    // The pointer goes 8 right and 4 up at frame 12 with the middle button held. With a step of 16
    // this gives 16 * 8 / 64 = 2 units sideways and 1 along y per unit of t.
    moveby(want, s * t * 8 / 64, 0, 0);
    moveby(want, 0, -s * t * -4 / 64, 0);
    // The left button, held for frames 20 to 22, moves forward one sixteenth of the step per
    // frame; a wheel turn of 2 counts like two such frames.
    for (int i = 0; i < 3; ++i) moveby(want, 0, 0, -s * t / 16);
    moveby(want, 0, 0, -2 * s * t / 16);
    // Key 43 is the plus key, which takes the step from 16 to 33 before the last press at frame
    // 40.
    s = 33.0f;
    moveby(want, 0, 0, -s * t / 16);
    expectcamera(camera(), want, "move");
    EXPECT_EQ(ptr_tbaseed.movestep, 33.0f);

    // The last key is still the 27 that ended the loop before, and it would end this one at once.
    kq_keyboard_setlastkey(0);
    kq_baseed_rotate(level);
    // The camera circles a point 16 steps ahead, 16 * 33 = 528 units. Its angles are still 0 after
    // the move, so that point differs from it in z only.
    const float reach = 16 * s;
    const float cx = want.posx, cy = want.posy, cz = want.posz - reach;
    // The left button, held for two frames, shortens the distance by a sixteenth of the step each;
    // the sideways move of 10 then turns the camera with a starting speed of -10.
    const float d = -reach + 2 * s * t / 16;
    want.angy += turn(-10, 4);
    const float c = kq_eng3d_getfcos(-want.angx);
    want.posx = cx - d * kq_eng3d_getfsin(-want.angy) * c;
    want.posy = cy + d * kq_eng3d_getfsin(-want.angx);
    want.posz = cz - d * kq_eng3d_getfcos(-want.angy) * c;
    expectcamera(camera(), want, "rotate");

    kq_keyboard_setlastkey(0);
    kq_baseed_pan(level);
    // Panning needs no button: the pointer moves 8 right at frame 100 and 8 down at frame 110. The
    // offsets now go through the angle left by the rotation.
    moveby(want, s * t * 8 / 64, 0, 0);
    moveby(want, 0, -s * t * 8 / 64, 0);
    moveby(want, 0, 0, -s * t / 16);
    expectcamera(camera(), want, "pan");
    EXPECT_FALSE(ptr_teng3d->installed) << "the loops leave no engine";
    EXPECT_EQ(ptr_tglobalsound.cache, nullptr) << "and no sound";
    EXPECT_FALSE(kq_base_isinstalled(level));
}

// The loop works out the position from the centre and the angles, so with a tilted camera and no
// input it must arrive back at the same place without drift.
TEST_F(KqBaseedNavigation, RotateWithoutInputKeepsTheCamera)
{
    ptr_tbaseed.cameraposx = 30.0f, ptr_tbaseed.cameraposy = -200.0f, ptr_tbaseed.cameraposz = 900.0f;
    ptr_tbaseed.cameraangx = -300, ptr_tbaseed.cameraangy = 500;
    const kq_tbaseedcamera before = camera();
    desk("20 desk keys 27\n");
    kq_baseed_rotate(level);
    expectcamera(camera(), before, "rotate");
}

} // namespace
