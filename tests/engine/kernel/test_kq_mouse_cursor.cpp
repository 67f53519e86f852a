#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/pad.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// What the platform does at each input poll, each flush and each key read, as the test says.
std::function<void()> cursor_onpoll;
std::function<void()> cursor_onflush;
int cursor_polls;
int cursor_flushes;
int cursor_key;
int cursor_frametime;

int cursor_readinput(kq_tgelcontainer*, kq_tplugin*)
{
    ++cursor_polls;
    if (cursor_onpoll) cursor_onpoll();
    return 0;
}
int cursor_flush(kq_tgelcontainer*, kq_tplugin*)
{
    ++cursor_flushes;
    if (cursor_onflush) cursor_onflush();
    return 0;
}
int cursor_inkey(kq_tgelcontainer*, kq_tplugin*)
{
    const int key = cursor_key;
    cursor_key = 0;
    return key;
}
int cursor_gettimer(kq_tgelcontainer*, kq_tplugin*) { return cursor_frametime; }

// A 640 x 480 screen of noise under the pointer, and a platform whose input, flips, keys and
// frame time the test drives.
class CursorTest : public KqModuleTest {
protected:
    std::vector<uint16_t> before;

    void SetUp() override
    {
        usedriver();
        kq_bitmap_install();
        use(kq_mouse_install, kq_mouse_uninstall);
        kq_screen_setmode(1024, 768, 16, -1, "");
        ASSERT_EQ(kq_screen_getsizex(), 640);
        cursor_onpoll = cursor_onflush = nullptr;
        cursor_polls = cursor_flushes = cursor_key = 0;
        cursor_frametime = 100;
        kq_plugin_callbackinsert("kq_driver_readinputcb", cursor_readinput);
        kq_plugin_callbackinsert("kq_driver_screenflush2dcb", cursor_flush);
        kq_plugin_callbackinsert("kq_driver_inkeycb", cursor_inkey);
        kq_plugin_callbackinsert("kq_driver_gettimercb", cursor_gettimer);
        uint32_t seed = 99;
        for (int i = 0; i < 640 * 480; ++i) {
            seed = seed * 1103515245u + 12345u;
            kq_le_set16(reinterpret_cast<uint8_t*>(kq_screen_getbuffer()) + 2 * i, static_cast<uint16_t>(seed >> 16));
        }
        before = screen();
    }

    static std::vector<uint16_t> screen()
    {
        const uint16_t* pixels = kq_screen_getbuffer();
        return std::vector<uint16_t>(pixels, pixels + 640 * 480);
    }
    static uint16_t pixel(int x, int y) { return kq_le_get16(kq_screen_getbuffer() + y * 640 + x); }

    // The arrow's pixels at x, y as drawn over `under`: '.' keeps it, 'o' is the outline (blue 8),
    // 'w' the body (white at RGB565 precision).
    static std::vector<uint16_t> witharrow(std::vector<uint16_t> under, int x, int y)
    {
        static const char* rows[12] = {"o.......", "oo......", "owo.....", "owwo....", "owwwo...", "owwwwo..",
                                       "owwwwwo.", "owwwwwwo", "owwwwwo.", "owooowo.", "oo..owwo", ".....oo."};
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 8; ++i) {
                if (x + i < 0 || x + i >= 640 || y + j < 0 || y + j >= 480 || rows[j][i] == '.') continue;
                under[static_cast<size_t>((y + j) * 640 + x + i)] = rows[j][i] == 'o' ? 0x0001 : 0xFFFF;
            }
        return under;
    }
};

TEST_F(CursorTest, TheArrowIsDrawnAtTheHotSpotAndTakenAwayAgain)
{
    struct Case {
        int x, y, offsetx, offsety;
    };
    for (const Case& c : {Case{10, 20, 0, 0}, Case{636, 470, 0, 0}, Case{639, 479, 0, 0}, Case{10, 20, 3, 4},
                          Case{2, 1, 5, 5}, Case{0, 0, INT32_MIN, 0}}) {
        kq_mouse_setcursoroffset(c.offsetx, c.offsety);
        kq_mouse_setarrow(c.x, c.y);
        const int cx = static_cast<int>(static_cast<uint32_t>(c.x) - static_cast<uint32_t>(c.offsetx));
        EXPECT_EQ(screen(), witharrow(before, cx, c.y - c.offsety)) << c.x << "," << c.y;
        kq_mouse_resetarrow(c.x, c.y);
        EXPECT_EQ(screen(), before) << c.x << "," << c.y;
    }
}

TEST_F(CursorTest, ACursorPictureIsDrawnWithItsModeOverACaptureOfTheScreen)
{
    const int32_t blocks = kq_lowmem_getnbusedblock();
    // Red, but clear at its top-left pixel.
    kq_tbitmap* cursor = kq_bitmap_create("cursor", 3, 2, 32);
    for (int i = 0; i < 6; ++i) kq_bitmap_setrawpixel(cursor, i % 3, i / 3, i == 0 ? 0xFFFFFF00u : 0x0000FFFFu);
    kq_bitmap_crunch(cursor, 1);
    kq_mouse_setcursoroffset(1, 1);
    kq_mouse_setcursorbitmap(cursor, 8);
    EXPECT_EQ(kq_bitmap_getcrunch(cursor), 0);
    EXPECT_EQ(kq_mouse_getcursorbitmap(), cursor);
    EXPECT_EQ(kq_mouse_getcursordrawtype(), 8);
    kq_tbitmap* capture = ptr_tmouse->capturebitmap;
    ASSERT_NE(capture, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(capture), "Capture");
    EXPECT_EQ(kq_bitmap_getsizex(capture), 3);
    EXPECT_EQ(kq_bitmap_getbitpixel(capture), 16);

    kq_mouse_setarrow(101, 51);
    std::vector<uint16_t> expected = before;
    for (int i = 1; i < 6; ++i) expected[static_cast<size_t>((50 + i / 3) * 640 + 100 + i % 3)] = 0xF800;
    EXPECT_EQ(screen(), expected);
    kq_mouse_resetarrow(101, 51);
    EXPECT_EQ(screen(), before);

    kq_mouse_setcursorbitmap(nullptr, 0);
    EXPECT_EQ(ptr_tmouse->capturebitmap, nullptr);
    kq_mouse_setarrow(10, 20);
    EXPECT_EQ(screen(), witharrow(before, 9, 19)) << "the arrow is back, at the hot spot";
    kq_mouse_resetarrow(10, 20);
    kq_mouse_setcursorbitmap(cursor, 8);
    kq_mouse_uninstall();
    kq_bitmap_free(cursor);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the uninstall frees the capture";
}

// The modal display shows the arrow at each position until a button is freshly pressed, and
// leaves the screen as it found it. Each look at the input is a presented frame (the platform
// reads its input with the flip), so the pointer moves and presses between frames.
TEST_F(CursorTest, TheModalDisplayFollowsThePointerUntilAPress)
{
    kq_mouse_setposx(30);
    kq_mouse_setposy(40);
    std::vector<std::vector<uint16_t>> shown;
    cursor_onflush = [&] {
        shown.push_back(screen());
        if (cursor_flushes == 3) kq_mouse_setposx(35); // the pointer moves with the third frame
        if (cursor_flushes == 5) kq_mouse_setleftbutton(2);
        if (cursor_flushes == 7) kq_mouse_setleftbutton(1);
    };
    ptr_tmouse->idletime = 400;
    EXPECT_EQ(kq_mouse_display(), 0);
    ASSERT_EQ(shown.size(), 7u);
    for (size_t n = 0; n < shown.size(); ++n)
        EXPECT_EQ(shown[n], witharrow(before, n < 3 ? 30 : 35, 40)) << "frame " << n + 1;
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(ptr_tmouse->idletime, 0);
}

// With no input ahead (no script line still to come, nobody at the desk) the click cannot come:
// the display gives up after 600 frames and leaves the screen clean.
TEST_F(CursorTest, TheModalDisplayGivesUpWhenNobodyCanAnswer)
{
    EXPECT_EQ(kq_mouse_display(), -1);
    EXPECT_EQ(cursor_flushes, 600);
    EXPECT_EQ(screen(), before);
}

// On the host's own driver, headless: the frames the display presents advance the clock and the
// input script, whose desk press ends the wait in its frame.
class ModalDisplay : public KqModuleTest {};

TEST_F(ModalDisplay, AScriptedPressEndsTheWaitInItsFrame)
{
    usedriver();
    kq_bitmap_install();
    use([] { kq_mouse_install(); }, [] { kq_mouse_uninstall(); });
    use([] {}, KPADHostClearScript);
    kq_screen_setmode(640, 480, 16, -1, "");
    std::string error;
    ASSERT_TRUE(KPADHostLoadScript("40 desk pointer 100 60\n90 desk pointer 100 60 buttons left\n", error)) << error;
    EXPECT_EQ(kq_mouse_display(), 0);
    EXPECT_EQ(KPADHostGetFrame(), 90u);
    EXPECT_EQ(kq_mouse_getposx(), 100);
    EXPECT_EQ(kq_mouse_getleftbutton(), 1);
}

TEST_F(CursorTest, TheDynamicDisplayPollsOnlyAfterHalfASecondAtRest)
{
    kq_mouse_setposx(200);
    kq_mouse_setposy(100);
    std::vector<uint16_t> shown;
    cursor_onflush = [&] { shown = screen(); };
    for (int call = 1; call <= 5; ++call) {
        kq_mouse_displaydynamic();
        EXPECT_EQ(cursor_polls, 0) << call;
        EXPECT_EQ(ptr_tmouse->idletime, 100 * call);
    }
    EXPECT_EQ(shown, witharrow(before, 200, 100));
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(cursor_flushes, 5);

    kq_mouse_displaydynamic();
    EXPECT_EQ(cursor_polls, 70);
    kq_mouse_displaydynamic();
    EXPECT_EQ(cursor_polls, 140);
    EXPECT_EQ(ptr_tmouse->idletime, 500) << "polling leaves the idle time";

    // A key during the polls ends them and still reaches the caller.
    cursor_onpoll = [&] {
        if (cursor_polls == 150) cursor_key = 13;
    };
    kq_mouse_displaydynamic();
    EXPECT_EQ(cursor_polls, 150);
    EXPECT_EQ(kq_keyboard_inkey(), 13);

    // Activity seen at the frame starts the idle time again.
    cursor_onpoll = nullptr;
    kq_mouse_setleftbutton(2);
    kq_mouse_displaydynamic();
    EXPECT_EQ(cursor_polls, 150);
    EXPECT_EQ(ptr_tmouse->idletime, 0);
}

// A key each frame's look finds reaches a read in that frame; one no read takes before the next
// look is dropped, not held for the first read that comes, however many looks later: keys typed
// while nothing reads them (no field open) must not land in the next field.
TEST_F(CursorTest, AKeyNoReadTookBeforeTheNextLookIsDropped)
{
    struct Case {
        const char* what;
        int looksbetween; // looks between the key's and the read
        int read;         // what the read answers
    };
    for (const Case& c : {Case{"read in its frame", 0, 'x'}, Case{"one look later", 1, 0}, Case{"ten looks later", 10, 0}}) {
        cursor_key = 'x';
        kq_mouse_displaydynamic();
        for (int look = 0; look < c.looksbetween; ++look) kq_mouse_displaydynamic();
        EXPECT_EQ(kq_keyboard_inkey(), c.read) << c.what;
    }
    // A key a script pushed back is no look's: a look leaves it for the read.
    kq_keyboard_outkey('y');
    kq_mouse_displaydynamic();
    EXPECT_EQ(kq_keyboard_inkey(), 'y');
}

} // namespace
