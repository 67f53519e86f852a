/*
 * Exercises the profiler from gathering to display under a controlled clock. Counts, strings and
 * begin/end timings collect in an element's current value; kq_profile_clear closes the frame,
 * starts the values afresh and, once enough frame time has built up, copies them to the published
 * fields that the display strings and the 2D overlay show. Two clocks are involved: pass advances
 * the fast timer that timings are measured with, while frame forces the milliseconds that decide
 * when to publish. Gathering needs the profiler enabled and unlocked, so tests call
 * kq_profile_enable before they measure.
 */
#include "engine/kernel/kq_profile.h"

#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/image/kq_screen.h"
#include "platform/os.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

int profile_consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

class ProfileTest : public KqZadTest {
protected:
    void startheap() override { usedriver(); }

    void SetUp() override
    {
        KqZadTest::SetUp();
        use(kq_profile_install, kq_profile_uninstall);
        // Nothing to set up here; the teardown puts back the forced timer that frame leaves set,
        // which would otherwise carry over into later tests.
        use([] {}, [] { kq_sys_forcetimer(0.0f); });
    }

    // Gives access to the published fields and flags; kq_profile_getelementvalue returns the value
    // still being gathered.
    static const kq_tprofileelement& element(int index)
    {
        return *static_cast<const kq_tprofileelement*>(kq_xarray_getcell(ptr_tprofile->element, index, 0));
    }

    static std::string display(int index)
    {
        // Left uninitialised, so the empty strings some tests expect depend on the call writing a
        // terminator even when it has nothing to show.
        char text[512];
        kq_profile_generatedisplaystring(index, text);
        return text;
    }

    // Milliseconds on the driver's clock, in fast-timer ticks.
    static void pass(int milliseconds) { kq_driver_sleep(milliseconds); }
    static int ticks(int milliseconds) { return static_cast<int>(OSMillisecondsToTicks(milliseconds)); }

    // A frame of that many milliseconds, closed by the profiler.
    static void frame(int milliseconds)
    {
        // The time has to be forced before the close, which reads it. It does not move the fast
        // timer: after pass(10), frame(300) still measures a frame of 10 ms in ticks.
        kq_sys_forcetimer(static_cast<float>(milliseconds));
        kq_profile_clear();
    }

    // Reports in debug mode come back to the caller instead of stopping the program.
    static void reportmisuse()
    {
        kq_sys_setdebugmode(1);
        kq_plugin_callbackinsert("kq_driver_isconsolemodecb", profile_consolemode);
    }
};

TEST_F(ProfileTest, InstallCreatesTheBuiltInElementsDisabled)
{
    // Type 0 is a plain number, 1 a time shown with its share of the frame, 2 a string. The
    // position is the element's index, which the other tests use as a bare number: 5 is Transform,
    // 6 Light, 12 Collision, 20 Campos.
    const struct {
        const char* name;
        int type;
    } builtin[] = {
        {"Fasttimer", 0},    {"Timer", 0},          {"Fps", 0},       {"Nb facefan", 0},   {"Nb triangle", 0},
        {"Transform", 1},    {"Light", 1},          {"Render", 1},    {"Flush", 1},        {"Nb collision", 0},
        {"Nb colprimitive", 0}, {"Nb colfailed", 0}, {"Collision", 1}, {"Shadow", 1},      {"Shadow primitive", 0},
        {"Other", 1},        {"Sector", 0},         {"Zad instructions", 0}, {"Sound voices", 0}, {"Memory", 0},
        {"Campos", 2},       {"Camang", 2},
    };
    ASSERT_EQ(kq_profile_getnbelement(), 22);
    for (int i = 0; i < 22; ++i) {
        EXPECT_STREQ(kq_profile_getelementname(i), builtin[i].name);
        EXPECT_EQ(kq_profile_getelementtype(i), builtin[i].type) << i;
    }
    EXPECT_EQ(kq_profile_isenabled(), 0);
    EXPECT_EQ(kq_profile_getelementname(22), nullptr);
    // One past the end gives type 0, the same as a plain number, so only the null name tells that
    // the element does not exist.
    EXPECT_EQ(kq_profile_getelementtype(22), 0);
}

TEST_F(ProfileTest, NamedLookupIgnoresCaseAndFallsBackToTheFirst)
{
    EXPECT_EQ(kq_profile_getnamedelement("Light"), 6);
    EXPECT_EQ(kq_profile_getnamedelement("LIGHT"), 6);
    EXPECT_EQ(kq_profile_getnamedelement("light"), 6);
    // A miss returns 0, which is also the index of "Fasttimer"; the result alone cannot tell the
    // two apart.
    EXPECT_EQ(kq_profile_getnamedelement("Shadows"), 0);
    kq_profile_insertelement("A name longer than sixty-three characters is cut to that length, no more", 0);
    EXPECT_EQ(std::string(kq_profile_getelementname(22)).size(), 63u);
    kq_profile_insertelement("light", 1); // a second of the name: the first one is found
    EXPECT_EQ(kq_profile_getnamedelement("Light"), 6);
}

TEST_F(ProfileTest, NestedTimingsCountTheInnerTimeOnce)
{
    kq_profile_enable();
    kq_profile_beginelementtime(5);
    pass(2);
    kq_profile_beginelementtime(6);
    pass(3);
    kq_profile_endelementtime(6);
    pass(5);
    kq_profile_endelementtime(5);
    // Element 5 was open for 2 + 3 + 5 = 10 ms, and the 3 ms spent in element 6 are taken off,
    // leaving 7.
    EXPECT_EQ(kq_profile_getelementvalue(5), ticks(7));
    EXPECT_EQ(kq_profile_getelementvalue(6), ticks(3));
}

TEST_F(ProfileTest, ASecondEndAddsTheTimeSinceTheBeginAgain)
{
    kq_profile_enable();
    kq_profile_beginelementtime(7);
    pass(3);
    kq_profile_endelementtime(7);
    pass(2);
    kq_profile_endelementtime(7);
    // An end keeps the start time, so the second one adds all 5 ms since the begin to the 3
    // already there. The third, with no time passed in between, adds the same 5 again.
    EXPECT_EQ(kq_profile_getelementvalue(7), ticks(3 + 5));
    testing::internal::CaptureStdout();
    kq_profile_endelementtime(7);
    EXPECT_EQ(kq_profile_getelementvalue(7), ticks(3 + 5 + 5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "reported in debug mode only";
}

TEST_F(ProfileTest, DebugModeReportsMisuse)
{
    reportmisuse();
    kq_profile_enable();
    testing::internal::CaptureStdout();
    // Each misuse gives one report: an end without a begin, a second begin, a frame close with
    // element 8 still open, and an unlock without a lock.
    kq_profile_endelementtime(7);
    kq_profile_beginelementtime(8);
    kq_profile_beginelementtime(8);
    kq_profile_clear();
    kq_profile_unlock();
    std::string printed = testing::internal::GetCapturedStdout();
    for (const char* report : {"kq_profile_endelementtime() error, element not started: 7",
                               "kq_profile_beginelementtime() error (time profiling allready started) in element: 8",
                               "kq_profile_clear() error (time profiling not ended) in element: 8",
                               "kq_profile_unlock(): Error, profile not locked!"})
        EXPECT_NE(printed.find(std::string("Message: ") + report), std::string::npos) << report;
    // The unmatched unlock leaves the count at 0 instead of taking it below.
    EXPECT_EQ(ptr_tprofile->lock, 0);
}

TEST_F(ProfileTest, NothingIsGatheredWhileDisabledOrLocked)
{
    // One call of each gathering kind, run three times: disabled, then enabled but locked, then
    // free to gather. Only the last may leave a trace.
    auto gather = [] {
        kq_profile_addelementcount(3, 4);
        kq_profile_setelementcount(4, 9);
        kq_profile_setelementstring(20, "1,2,3");
        kq_profile_beginelementtime(5);
    };
    gather();
    kq_profile_enable();
    kq_profile_lock();
    gather();
    EXPECT_EQ(kq_profile_getelementvalue(3), 0);
    EXPECT_EQ(kq_profile_getelementvalue(4), 0);
    EXPECT_EQ(element(20).text[0], 0);
    EXPECT_EQ(element(5).flags, 0);
    kq_profile_unlock();
    gather();
    kq_profile_addelementcount(3, -2); // negative counts are ignored
    kq_profile_addelementcount(3, 1);
    kq_profile_addelementcount(99, 1);
    // 4 from the third gather plus 1; the -2 and the call for the nonexistent element 99 change
    // nothing.
    EXPECT_EQ(kq_profile_getelementvalue(3), 5);
    EXPECT_EQ(kq_profile_getelementvalue(4), 9);
    EXPECT_STREQ(element(20).text, "1,2,3");
    kq_profile_unlock();
    EXPECT_EQ(ptr_tprofile->lock, 0);
}

TEST_F(ProfileTest, TheFrameRateIsPublishedFromTheDriversFrameTime)
{
    kq_profile_enable();
    ptr_tlowdriverglobal->timerspeed = 16;
    frame(300);
    // 1000 / 16 = 62.5, cut to 62. The rate comes from the driver's timerspeed, not from the 300
    // ms forced to make the frame publish.
    EXPECT_EQ(element(2).publishedvalue, 62);
    EXPECT_EQ(element(1).publishedvalue, 16);
    // A frame of no time has a rate of 0.
    ptr_tlowdriverglobal->timerspeed = 0;
    frame(300);
    EXPECT_EQ(element(2).publishedvalue, 0);
}

TEST_F(ProfileTest, HundredMillisecondFramesPublishEveryThirdFrame)
{
    kq_profile_enable();
    for (int n = 1; n <= 6; ++n) {
        kq_profile_setelementcount(4, n);
        kq_profile_setelementstring(21, n % 2 ? "odd" : "even");
        frame(100);
        // 100 and 200 ms are not enough to publish, 300 ms are, so frames 3 and 6 do. Each
        // publishes its own count, 3 and then 6, not a sum over the frames before it.
        EXPECT_EQ(element(4).publishedvalue, n < 3 ? 0 : n < 6 ? 3 : 6) << n;
        EXPECT_EQ(kq_profile_getelementvalue(4), 0) << "every frame starts afresh";
    }
    EXPECT_STREQ(element(21).publishedtext, "even");
    EXPECT_EQ(element(21).text[0], 0);
}

// Reports the first three voices as playing, so the frame close should count 3.
int profile_playing(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetintparameter(0) < 3 ? 1 : 0; }

TEST_F(ProfileTest, TheFrameCloseMeasuresTheFrameAndPublishesItsStatus)
{
    kq_plugin_callbackinsert("kq_driver_soundgetstatecb", profile_playing);
    kq_profile_enable();
    frame(0); // starts the first measured frame
    kq_profile_beginelementtime(12);
    pass(4);
    kq_profile_endelementtime(12);
    pass(6);
    frame(300);
    EXPECT_EQ(element(0).publishedvalue, ticks(10));
    EXPECT_EQ(element(12).publishedvalue, ticks(4));
    // The frame's 10 ms less the 4 ms timed in element 12.
    EXPECT_EQ(element(15).publishedvalue, ticks(6)); // the time no element took
    EXPECT_EQ(element(18).publishedvalue, 3);
    EXPECT_EQ(element(19).publishedvalue, static_cast<int32_t>(kq_lowmem_getused()));
}

TEST_F(ProfileTest, ScriptInstructionsOfTheFrameAreCounted)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  add $d0,1\n  add $d0,1\n  ret\n");
    kq_profile_enable();
    // Closes the frame before the run, so the next one holds the script's instructions alone: two
    // adds and the ret make 3.
    frame(0);
    run(gel);
    frame(300);
    EXPECT_EQ(element(17).publishedvalue, 3);
}

TEST_F(ProfileTest, DisplayStrings)
{
    EXPECT_EQ(display(4), "") << "disabled";
    kq_profile_enable();
    frame(0);
    kq_profile_setelementcount(4, 120);
    kq_profile_setelementstring(20, "10,20,30");
    kq_profile_beginelementtime(6);
    pass(5);
    kq_profile_endelementtime(6);
    pass(15);
    frame(300);
    EXPECT_EQ(display(4), "Nb triangle: 120");
    EXPECT_EQ(display(20), "Campos: 10,20,30");
    // 5 ms of a 20 ms frame.
    EXPECT_EQ(display(6), "Light: " + std::to_string(ticks(5)) + " (25.00000%)");
    EXPECT_EQ(display(22), "");
    kq_profile_insertelement("Late", 1);
    EXPECT_EQ(display(22), "Late: 0 (0.00000%)");
}

TEST_F(ProfileTest, BeforeAnyPublicationTimeSharesAreZero)
{
    kq_profile_enable();
    // The published frame time is still 0, so there is nothing to divide by and the share is a
    // bare 0%, without the decimals shown after a publication.
    EXPECT_EQ(display(7), "Render: 0 (0%)");
}

// The 2D overlay on the driver's 640 x 480 screen: boxes 10 pixels high from the left edge, one row
// of 12 pixels per element from y = 2, drawn half (yellow, red) or a quarter (green) over the
// screen.
class ProfileOverlayTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        kq_screen_setmode(1024, 768, 16, -1, "");
        // The driver keeps its 640 pixels although 1024 were asked for; the bar widths expected
        // below are worked out from 640.
        ASSERT_EQ(kq_screen_getsizex(), 640);
    }

    static constexpr int kFpsRow = 2 + 12 * KQ_PROFILE_FPS;

    // The colour of a screen pixel, packed as 0xRRGGBB.
    static uint32_t at(int x, int y)
    {
        int32_t r, g, b;
        kq_screen_getpixel(x, y, &r, &g, &b);
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }

    // These are half and quarter blends in 5 bits of red and 6 of green. Yellow over black halves
    // 31 to 15 and 63 to 31, read back as 15 * 8 = 0x78 and 31 * 4 = 0x7C. Red over that gives (31
    // + 15) / 2 = 23, or 0xB8, and 31 / 2 = 15, or 0x3C.
    static constexpr uint32_t kYellow = 0x787C00;
    static constexpr uint32_t kRedOverYellow = 0xB83C00;
    static constexpr uint32_t kGreen = 0x003C00;
};

TEST_F(ProfileOverlayTest, TheFrameTimeBarFillsAt40Milliseconds)
{
    struct Case {
        int milliseconds, frames;
        int yellow, red; // bar widths
    };
    // Yellow grows by 16 pixels a millisecond up to the full 640 at 40 ms. Above that, red covers
    // the part that 40 ms make of the frame: 640 * 40 / 80 = 320, and 640 * 40 / 300 = 85. The
    // frame counts add up to 260, 280, 320 and 300 ms, enough for each case to publish.
    for (const Case& c : {Case{20, 13, 320, 0}, Case{40, 7, 640, 0}, Case{80, 4, 640, 320}, Case{300, 1, 640, 85}}) {
        // The boxes are blended with what is on the screen, so a bar left from the previous case
        // would change the colours.
        kq_screen_clear();
        kq_profile_enable();
        ptr_tlowdriverglobal->timerspeed = c.milliseconds;
        for (int n = 0; n < c.frames; ++n) frame(c.milliseconds);
        // Cleared before drawing, so the bar has to come from the published time and not from the
        // driver's current one.
        ptr_tlowdriverglobal->timerspeed = 0;
        kq_profile_display2d();
        // The box's last row; with yellow's right end checked on the first row, the full height of
        // 10 is covered.
        const int y = kFpsRow + 9;
        if (c.red > 0) {
            EXPECT_EQ(at(c.red - 1, y), kRedOverYellow) << c.milliseconds;
        }
        EXPECT_EQ(at(c.red, y), kYellow) << c.milliseconds;
        EXPECT_EQ(at(c.yellow - 1, kFpsRow), kYellow) << c.milliseconds;
        EXPECT_EQ(at(c.yellow, kFpsRow), 0u) << c.milliseconds;
        EXPECT_EQ(at(0, kFpsRow - 1), 0u) << c.milliseconds;
        EXPECT_EQ(at(0, kFpsRow + 10), 0u) << c.milliseconds;
        EXPECT_EQ(ptr_tprofile->lock, 0);
    }
}

TEST_F(ProfileOverlayTest, TimeElementsShowTheirShareOfTheFrame)
{
    kq_profile_display2d();
    for (uint16_t p : std::vector<uint16_t>(kq_screen_getbuffer(), kq_screen_getbuffer() + 640 * 480))
        ASSERT_EQ(p, 0) << "nothing is drawn while the profiler is off";
    kq_profile_enable();
    frame(0);
    kq_profile_beginelementtime(KQ_PROFILE_COLLISION);
    pass(4);
    kq_profile_endelementtime(KQ_PROFILE_COLLISION);
    pass(6);
    frame(300);
    kq_profile_display2d();
    const int collision = 2 + 12 * KQ_PROFILE_COLLISION;
    const int other = 2 + 12 * KQ_PROFILE_OTHER;
    // 4 of 10 ms is 256 of the 640 pixels, so 255 is the last one lit. The 6 ms left to the other
    // element give 384.
    EXPECT_EQ(at(255, collision), kGreen);
    EXPECT_EQ(at(256, collision), 0u);
    EXPECT_EQ(at(383, other), kGreen);
    EXPECT_EQ(at(384, other), 0u);
    EXPECT_EQ(at(0, 2 + 12 * KQ_PROFILE_LIGHT), 0u) << "no time, no bar";
    EXPECT_EQ(at(0, 2 + 12 * KQ_PROFILE_NBCOLLISION), 0u) << "counts have no bar";
}

TEST_F(ProfileTest, ScriptNames)
{
    const std::vector<KqScriptName> names = {
        {"kq_profile_install", KQ_GEL_INT},
        {"kq_profile_uninstall", KQ_GEL_INT},
        {"kq_profile_clear", KQ_GEL_INT},
        {"kq_profile_insertelement", KQ_GEL_INT},
        {"kq_profile_getnamedelement", KQ_GEL_INT},
        {"kq_profile_getelementvalue", KQ_GEL_INT},
        {"kq_profile_beginelementtime", KQ_GEL_INT},
        {"kq_profile_endelementtime", KQ_GEL_INT},
        {"kq_profile_addelementcount", KQ_GEL_INT},
        {"kq_profile_setelementcount", KQ_GEL_INT},
        {"kq_profile_setelementstring", KQ_GEL_INT},
        {"kq_profile_generatedisplaystring", KQ_GEL_INT},
        {"kq_profile_display2d", KQ_GEL_INT},
        {"kq_profile_fastdisplay3d", KQ_GEL_INT},
        {"kq_profile_display3d", KQ_GEL_INT},
        {"kq_profile_enable", KQ_GEL_INT},
        {"kq_profile_disable", KQ_GEL_INT},
        {"kq_profile_isenabled", KQ_GEL_INT},
        {"kq_profile_lock", KQ_GEL_INT},
        {"kq_profile_unlock", KQ_GEL_INT},
        {"kq_profile_getnbelement", KQ_GEL_INT},
        {"kq_profile_getelementname", KQ_GEL_VOID},
        {"kq_profile_getelementtype", KQ_GEL_INT},
        {"kq_profile_ginstall", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_profile_ginstall, names), std::vector<std::string>{});
    // The installer registers itself last here, after the 23 profiler names.
    EXPECT_EQ(kq_registeredorder(kq_profile_ginstall), kq_namesof(names));
    EXPECT_EQ(kq_registeredorder(kq_profile_ginstall).size(), 23u + 1u) << "the 23 names and the installer";
}

} // namespace
