// The full-screen loops driven from the desk: the scene and world test views (turning that fades
// out, the step keys, a flight stopped by a wall), the camera recorder's keys and the renderer's
// picture files, compared with the frames the loops presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/kq_math.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/editor/kq_baseed_scn3d_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_inputscript.h"

namespace {

// What the loops presented: the screen at each present, for the presents the test asks for.
struct Presented {
    bool armed = false;                        // counting starts with the loop
    int count = 0;
    std::vector<int> wanted;                   // present numbers (from 0) whose screens are kept
    std::vector<std::vector<uint16_t>> screens; // the software screen
    std::vector<KqPicture> shown;              // the frame on screen
    int escapeafter = -1;                      // pushes Escape once this many frames were presented
};
Presented presented;

void fly_onpresent()
{
    if (!presented.armed) return;
    const int n = presented.count++;
    for (int w : presented.wanted)
        if (w == n) {
            const uint16_t* pixel = kq_screen_getbuffer();
            presented.screens.emplace_back(pixel, pixel + kq_screen_getsize() / 2);
            KqPicture frame;
            VIHostReadFrame(frame.rgb, &frame.width, &frame.height);
            presented.shown.push_back(frame);
        }
    if (presented.count == presented.escapeafter) kq_keyboard_outkey(27);
}

class KqFlythrough : public KqBaseedViewTest {
protected:
    static constexpr float t = frametime;

    void SetUp() override
    {
        KqBaseedViewTest::SetUp();
        use([] {}, KPADHostClearScript);
        presented = {};
        use([] { VIHostSetPresentHook(fly_onpresent); }, [] { VIHostSetPresentHook(nullptr); });
        use([] {}, kq_plugin_callbackfree);
        // The frames as the loops draw them, without the profiler's overlay.
        setoption("kestrune_profiler", "0");
        kq_kestrune_updateoption();
        kq_baseed_setptrbase(nullptr);
    }

    // The script's pointer rests from its first frame; frames are flipped until it stands there,
    // and only the loop's own frames are counted.
    void desk(const std::string& events)
    {
        kq_test_script("0-999 desk pointer 320 240\n" + events);
        kq_test_flipto(5);
        kq_keyboard_setlastkey(0);
        presented.armed = true;
    }

    static KqPicture picture(const std::vector<uint16_t>& screen)
    {
        KqPicture out{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
        for (size_t i = 0; i < size_t{width} * height; ++i) {
            const uint16_t p = screen[i];
            out.rgb[3 * i] = static_cast<uint8_t>((p >> 11) << 3);
            out.rgb[3 * i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            out.rgb[3 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
        }
        return out;
    }

    // The total turn a speed gives once damped away, each frame's share (speed x factor) >> shift.
    static int32_t turn(int32_t speed, int32_t factor, int shift)
    {
        int32_t angle = 0;
        while ((speed = kq_baseed_dampspeed(speed)) != 0) angle += (speed * factor) >> shift;
        return angle;
    }

    // A grey wall across the view 400 units ahead and a red mark on it, whose front face (z = -389) is
    // the nearest.
    static kq_tscn3d* wallscene()
    {
        kq_tscn3d* scene = kq_scn3d_new();
        kq_scn3d_createbox(scene, "Wall", 0, 7, 255, 160, 160, 160, 0.0f, 0.0f, -400.0f, 1000.0f, 1000.0f, 10.0f);
        kq_scn3d_createbox(scene, "Mark", 0, 7, 255, 220, 40, 40, 15.0f, 15.0f, -392.0f, 15.0f, 15.0f, 3.0f);
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i)
            kq_obj3d_setcollisionid(kq_scn3d_getindexedobj3d(scene, i), 1);
        return scene;
    }

    static void setcamera(float x, float y, float z)
    {
        kq_baseed_setcamera(nullptr, {x, y, z, 0, 0, 0});
    }
};

TEST_F(KqFlythrough, MouseOnlyTurningFadesOutAndTheStepKeysDoubleAndHalve)
{
    kq_tscn3d* scene = wallscene();
    setcamera(0.0f, 0.0f, 0.0f);
    ptr_tbaseed.movestep = 0.0f;
    desk("10-999 desk pointer 330 236\n"
         "20 desk keys 43\n"
         "25 desk keys 43\n"
         "60 desk keys 27\n");
    kq_baseed_testscn3d(scene);
    const kq_tbaseedcamera c = kq_baseed_getcamera(nullptr);
    EXPECT_EQ(c.angy, turn(-10, 1, 0));
    EXPECT_EQ(c.angx, turn(4, 1, 0));
    EXPECT_EQ(c.posx + c.posy + c.posz, 0.0f) << "no button: no flight";
    EXPECT_EQ(ptr_tbaseed.movestep, 3.0f) << "0, then 1, then 3";
    EXPECT_GT(kq_scn3d_getcount(scene), 0) << "the scene's clock ran";
    EXPECT_FALSE(ptr_teng3d->installed);
    kq_scn3d_free(scene);
}

TEST_F(KqFlythrough, TheWorldViewTurnsByTheFrameTime)
{
    setcamera(0.0f, -100.0f, 0.0f);
    desk("10-999 desk pointer 328 240\n"
         "40 desk keys 27\n");
    kq_baseed_testworld3d(kq_base_getworld3d(level));
    EXPECT_EQ(kq_baseed_getcamera(nullptr).angy, turn(-8, frametime, 6));
    EXPECT_FALSE(ptr_teng3d->installed);
}

// Flown forward with collision on, the camera stops at the sphere's radius from the wall.
TEST_F(KqFlythrough, TheSceneViewFlightStopsAtAWall)
{
    kq_tscn3d* scene = wallscene();
    setcamera(0.0f, 0.0f, 0.0f);
    presented.wanted = {0, 39};
    desk("6 desk keys 99\n"
         "7-999 desk pointer 320 240 buttons left\n"
         "60 desk keys 27\n");
    kq_baseed_testscn3d(scene);
    const kq_tbaseedcamera c = kq_baseed_getcamera(nullptr);
    EXPECT_NEAR(c.posz, -389.0f + 50.0f, 1.0f);
    EXPECT_EQ(c.posx, 0.0f);
    ASSERT_EQ(presented.shown.size(), 2u);
    EXPECT_TRUE(kq_matchesgolden(presented.shown[0], "editor/flythrough_wall_start"));
    EXPECT_TRUE(kq_matchesgolden(presented.shown[1], "editor/flythrough_wall_stopped"));
    kq_scn3d_free(scene);
}

TEST_F(KqFlythrough, EscapeInTheRecordersFirstFrameKeepsTheFirstSample)
{
    kq_tscn3d* scene = wallscene();
    kq_scn3d_insertcameraanimangle(scene, 0, 9.0f, 9.0f, 9.0f, 1, 2, 3);
    kq_baseed_setcamera(nullptr, {5.0f, 6.0f, 7.0f, 100, 200, 0});
    desk("");
    kq_keyboard_outkey(27);
    kq_baseed_scn3drecordcamera(scene);
    ASSERT_EQ(kq_scn3d_getnbcameraanim(scene), frametime >> 3) << "the old keys are gone";
    for (int i = 0; i < kq_scn3d_getnbcameraanim(scene); ++i) {
        float x, y, z;
        int32_t ax, ay, az;
        kq_scn3d_getcameraanimangle(scene, i, &x, &y, &z, &ax, &ay, &az);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({5.0f, 6.0f, 7.0f})) << i;
        EXPECT_EQ(std::vector<int32_t>({ax, ay, az}), std::vector<int32_t>({100, 200, 0})) << i;
    }
    kq_scn3d_free(scene);
}

// A second's flight with the left button: one key per 8 ms, each key at a sample's time where the
// sample was taken (the camera moves speed x t / 16 along z each frame).
TEST_F(KqFlythrough, TheRecorderTurnsTheFlightIntoKeys)
{
    kq_tscn3d* scene = wallscene();
    setcamera(0.0f, 0.0f, 1000.0f);
    desk("0-999 desk pointer 320 240 buttons left\n"
         "55 desk keys 27\n");
    kq_baseed_scn3drecordcamera(scene);
    const int frames = presented.count;
    EXPECT_NEAR(frames, 50, 2);
    const int keys = (frames * frametime) >> 3;
    ASSERT_EQ(kq_scn3d_getnbcameraanim(scene), keys);
    const float step = 16.0f * t / 16.0f;
    for (int k = 0; k < frames; ++k) {
        const int when = ((k + 1) * frametime) >> 3;
        if (when >= keys) break;
        float x, y, z;
        int32_t ax, ay, az;
        kq_scn3d_getcameraanimangle(scene, when, &x, &y, &z, &ax, &ay, &az);
        EXPECT_NEAR(z, 1000.0f + step * static_cast<float>(k + 1), 0.05f) << "key " << when;
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(ax | ay | az, 0);
    }
    EXPECT_EQ(kq_baseed_getcamera(nullptr).posz, 1000.0f + step * static_cast<float>(frames));
    kq_scn3d_free(scene);
}

// Frames of 2 ms give samples four by four of one time: a key takes the first sample of its time,
// so a turn recorded that way stays between its ends and never goes back.
TEST_F(KqFlythrough, SamplesOfOneTimeGiveTheEarlierSamplesAngles)
{
    kq_tscn3d* scene = wallscene();
    setcamera(0.0f, 0.0f, 0.0f);
    ptr_tsys->forcedtimer = 2, ptr_tsys->forcedftimer = 2.0f;
    desk("10-999 desk pointer 300 240\n"
         "40 desk keys 27\n");
    kq_baseed_scn3drecordcamera(scene);
    const int32_t last = kq_baseed_getcamera(nullptr).angy;
    ASSERT_GT(last, 0);
    ASSERT_EQ(kq_scn3d_getnbcameraanim(scene), (presented.count * 2) >> 3);
    int32_t previous = 0;
    for (int i = 0; i < kq_scn3d_getnbcameraanim(scene); ++i) {
        float x, y, z;
        int32_t ax, ay, az;
        kq_scn3d_getcameraanimangle(scene, i, &x, &y, &z, &ax, &ay, &az);
        EXPECT_GE(ay, previous) << i;
        EXPECT_LE(ay, last) << i;
        previous = ay;
    }
    kq_scn3d_free(scene);
}

// Three frames, then Escape: three numbered files from the start frame, each the frame presented.
TEST_F(KqFlythrough, TheRendererWritesTheFramesItPresents)
{
    kq_tscn3d* scene = wallscene();
    setcamera(0.0f, 0.0f, 0.0f);
    const char* const files[] = {"shot0012.qlx", "shot0013.qlx", "shot0014.qlx", "shot0015.qlx"};
    for (const char* file : files) kq_filememory_directcreate(file);
    scn3d_dialogs = {};
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", scn3d_filehook);
    kq_plugin_callbackinsert("kq_winbox_modifycb", scn3d_modifyhook);
    scn3d_dialogs.paths = {"shot0000.qlx"};
    scn3d_dialogs.values = {12, 25};
    presented.wanted = {0, 1, 2};
    presented.escapeafter = 2;
    desk("0-999 desk pointer 320 240 buttons left\n");
    kq_baseed_scn3drender(scene);
    EXPECT_EQ(scn3d_dialogs.asked, (std::vector<std::string>{"Start frame 0", "Frames per second 10"}));
    EXPECT_EQ(presented.count, 3);
    EXPECT_EQ(kq_scn3d_getcount(scene), 2 * 25) << "the clock of the last frame";
    ASSERT_EQ(presented.screens.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        kq_tbitmap* loaded = kq_bitmap_load(files[i]);
        ASSERT_NE(loaded, nullptr) << files[i];
        kq_bitmap_crunch(loaded, 0);
        EXPECT_EQ(loaded->sizex, width);
        EXPECT_EQ(loaded->bitpixel, 16);
        const auto* pixels = reinterpret_cast<const uint16_t*>(loaded->picture);
        EXPECT_TRUE(std::equal(presented.screens[i].begin(), presented.screens[i].end(), pixels)) << files[i];
        kq_bitmap_free(loaded);
    }
    EXPECT_NE(presented.screens[0], presented.screens[2]) << "the camera flew";
    EXPECT_EQ(kq_bitmap_load(files[3]), nullptr) << "no fourth file";
    for (const char* file : files) kq_filememory_uninstall(file);
    kq_scn3d_free(scene);
}

TEST_F(KqFlythrough, ARendererNameTooShortForANumberLeavesNoBase)
{
    kq_tscn3d* scene = wallscene();
    kq_filememory_directcreate("0007.qlx");
    scn3d_dialogs = {};
    kq_plugin_callbackinsert("kq_winbox_fileselectcb", scn3d_filehook);
    kq_plugin_callbackinsert("kq_winbox_modifycb", scn3d_modifyhook);
    scn3d_dialogs.paths = {"a.qlx"};
    scn3d_dialogs.values = {7, 10};
    desk("");
    kq_keyboard_outkey(27);
    kq_baseed_scn3drender(scene);
    kq_tbitmap* loaded = kq_bitmap_load("0007.qlx");
    EXPECT_NE(loaded, nullptr);
    kq_bitmap_free(loaded);
    kq_filememory_uninstall("0007.qlx");

    scn3d_dialogs.paths = {};
    presented.count = 0;
    kq_baseed_scn3drender(scene);
    EXPECT_EQ(presented.count, 0) << "a cancelled selector installs nothing";
    kq_scn3d_free(scene);
}

} // namespace
