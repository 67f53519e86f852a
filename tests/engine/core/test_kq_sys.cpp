/*
 * Checks the system module through its C functions and the globals behind them, ptr_tsys and
 * kq_sys_random. Tests on KqSysTest register the module's install and uninstall with the fixture,
 * while the plain KqSys ones call the functions directly. Random draws depend on state left by
 * earlier draws, so those tests seed first. The assertion tests also use the console and plugin
 * modules: two driver callbacks record the printed lines and choose the console mode, and the
 * debug mode decides whether the call returns or the program ends.
 */
#include "engine/core/kq_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/kernel/kq_plugin.h"

#include "tests/support/kq_consolering.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class KqSysTest : public KqModuleTest {
protected:
    void SetUp() override { use(kq_sys_install, kq_sys_uninstall); }
};

}  // namespace

TEST_F(KqSysTest, InstallKeepsTheCommandLineAndSetsDebugModeOne)
{
    // Each setting gets a value other than its installed one, so the second install below must
    // visibly reset it, the command line excepted.
    kq_sys_setcommandline("-level intro");
    kq_sys_setdebugmode(2);
    kq_sys_forcetimer(3.0f);
    kq_sys_enablelog();
    kq_sys_install();
    EXPECT_EQ(std::string(kq_sys_getcommandline()), "-level intro");
    EXPECT_EQ(kq_sys_getdebugmode(), 1);
    EXPECT_EQ(ptr_tsys->forcedtimer, 0);
    EXPECT_EQ(kq_sys_islogenabled(), 0);

    // An overlong command line is cut, not refused: 511 of the 700 characters stay.
    std::string tooLong(700, 'c');
    kq_sys_setcommandline(tooLong.c_str());
    EXPECT_EQ(std::string(kq_sys_getcommandline()), std::string(511, 'c'));
    // The mode is stored as given, with no clamping of negative values.
    kq_sys_setdebugmode(-7);
    EXPECT_EQ(kq_sys_getdebugmode(), -7);
}

// The engine is uninstalled and installed again in one process (the desktop, the tests): what the
// module held goes with it, as in a process that never installed it, the host's command line aside.
TEST_F(KqSysTest, UninstallLeavesNothingButTheCommandLine)
{
    kq_sys_setcommandline("-level intro");
    kq_sys_enablelog();
    kq_sys_forcetimer(3.0f);
    kq_sys_uninstall();
    EXPECT_EQ(kq_sys_islogenabled(), 0);
    // Uninstalled means mode 0, unlike the 1 that install sets. ptr_tsys is still read after the
    // uninstall, so it must keep pointing at a valid record.
    EXPECT_EQ(kq_sys_getdebugmode(), 0);
    EXPECT_EQ(ptr_tsys->forcedtimer, 0);
    EXPECT_EQ(std::string(kq_sys_getcommandline()), "-level intro");
    // Uninstalling keeps the command line, so the test has to empty it itself.
    kq_sys_setcommandline("");
}

TEST(KqSys, RandomTablesArePermutations)
{
    for (const auto* table : {&kq_sys_randomtable0, &kq_sys_randomtable1, &kq_sys_randomtable2, &kq_sys_randomtable3}) {
        std::set<uint32_t> values(table->begin(), table->end());
        // 256 distinct unsigned values whose largest is 255 can only be 0 to 255, each present
        // once.
        EXPECT_EQ(values.size(), 256u);
        EXPECT_EQ(*values.rbegin(), 255u);
    }
    EXPECT_NE(kq_sys_randomtable0, kq_sys_randomtable1);
}

TEST(KqSys, RandomStepFromZero)
{
    kq_sys_initrandom(0);
    // With state 0, entry 0 of each table supplies one byte of the result. The parts are added,
    // not or-ed, so the extra 1 would carry into the next byte if the first entry were 255.
    uint32_t expected = kq_sys_randomtable0[0] + 1 + (kq_sys_randomtable1[0] << 8) +
                        (kq_sys_randomtable2[0] << 16) + (kq_sys_randomtable3[0] << 24);
    EXPECT_EQ(static_cast<uint32_t>(kq_sys_getrandom()), expected);
    // The value drawn is also the next state.
    EXPECT_EQ(kq_sys_random, expected);
}

TEST(KqSys, SegmentRandomStaysInItsBounds)
{
    kq_sys_initrandom(1234);
    int low = kq_sys_getsegmentrandom(5, 1);
    // The same seed is set again so that both calls make the same draw: swapped bounds must give
    // the same result.
    kq_sys_initrandom(1234);
    EXPECT_EQ(kq_sys_getsegmentrandom(1, 5), low);
    uint32_t state = kq_sys_random;
    EXPECT_EQ(kq_sys_getsegmentrandom(3, 3), 3);
    // A segment of one value has a known answer but still advances the state.
    EXPECT_NE(kq_sys_random, state);
    // The whole int range must not wrap to an empty segment: its draws still differ.
    int widest = INT32_MIN, widelowest = INT32_MAX;
    for (int i = 0; i < 2000; ++i) {
        int v = kq_sys_getsegmentrandom(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        int wide = kq_sys_getsegmentrandom(INT32_MIN, INT32_MAX);
        widest = std::max(widest, wide);
        widelowest = std::min(widelowest, wide);
        // From -10 to INT32_MAX there are 2147483658 values, more than a signed int can count, so
        // a signed size would go negative here.
        int wider = kq_sys_getsegmentrandom(-10, INT32_MAX);
        ASSERT_GE(wider, -10);
    }
    // The subtraction is done in 64 bits because the distance between two ints can overflow an
    // int.
    EXPECT_GT(static_cast<int64_t>(widest) - widelowest, 1 << 20);
}

TEST(KqSys, TemporaryNamesShareOneCounter)
{
    // Each test runs in its own process, so the counter starts at 0 here.
    char buffer[512];
    kq_sys_getfiletmp(buffer);
    EXPECT_EQ(std::string(buffer), "f0.tmp");
    kq_sys_getnametmp(buffer);
    EXPECT_EQ(std::string(buffer), "n1");
    // Installing does not restart the counter, so the next name takes 2 and cannot repeat an
    // earlier one.
    kq_sys_install();
    kq_sys_getfiletmp(buffer);
    EXPECT_EQ(std::string(buffer), "f2.tmp");
}

TEST(KqSys, ByteOrder)
{
    uint8_t bytes[3] = {1, 2, 3};
    // The plain call leaves the bytes as they are here; only the forced one reverses them.
    kq_sys_invertdata(bytes, 3);
    EXPECT_EQ(bytes[0], 1);
    kq_sys_forceinvertdata(bytes, 3);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 1);
    uint8_t four[4] = {1, 2, 3, 4};
    kq_sys_forceinvertdata(four, 4);
    // The reversed bytes are 4, 3, 2, 1, which read low byte first give 0x01020304.
    EXPECT_EQ(kq_le_get32(four), 0x01020304u);
    // One byte has nothing to swap with, so the 4 stays in front.
    kq_sys_forceinvertdata(four, 1);
    EXPECT_EQ(four[0], 4);
}

TEST_F(KqSysTest, ForcedTimerAndLogSwitch)
{
    kq_sys_forcetimer(0.5f);
    // The integer copy is truncated toward zero, so 0.5 gives 0 and -2.75 gives -2, not -3. The
    // exact value is kept in forcedftimer.
    EXPECT_EQ(ptr_tsys->forcedtimer, 0);
    EXPECT_EQ(ptr_tsys->forcedftimer, 0.5f);
    kq_sys_forcetimer(-2.75f);
    EXPECT_EQ(ptr_tsys->forcedtimer, -2);
    kq_sys_enablelog();
    EXPECT_EQ(kq_sys_islogenabled(), 1);
    kq_sys_disablelog();
    EXPECT_EQ(kq_sys_islogenabled(), 0);
}

TEST(KqSys, Absolutes)
{
    EXPECT_EQ(kq_sys_fabsolute(-2.5f), 2.5f);
    // Negative zero keeps its sign. An equality test could not show this, since -0.0 equals 0.0.
    EXPECT_TRUE(std::signbit(kq_sys_fabsolute(-0.0f)));
    EXPECT_TRUE(std::isnan(kq_sys_fabsolute(std::nanf(""))));
    EXPECT_EQ(kq_sys_iabsolute(-7), 7);
    // 2147483648 does not fit in an int, so the lowest value comes back unchanged and a caller can
    // still get a negative result.
    EXPECT_EQ(kq_sys_iabsolute(INT32_MIN), INT32_MIN);
}

TEST(KqSys, MemoryAccessorsUseByteOffsetsAtAnyAlignment)
{
    // Offsets count bytes, not elements, and the odd ones used below put values across their
    // natural alignment on purpose.
    alignas(16) uint8_t mem[32] = {};
    kq_sys_setint16(mem, 1, -2);
    EXPECT_EQ(kq_sys_getint16(mem, 1), -2);
    EXPECT_EQ(kq_sys_getuint16(mem, 1), 0xFFFE);
    kq_sys_setint8(mem, 0, 200);
    // 200 does not fit in a signed byte and reads back as 200 - 256 = -56.
    EXPECT_EQ(kq_sys_getint8(mem, 0), -56);
    EXPECT_EQ(kq_sys_getuint8(mem, 0), 200);
    kq_sys_setint32(mem, 3, 0x11223344);
    EXPECT_EQ(kq_le_get32(mem + 3), 0x11223344u);
    EXPECT_EQ(kq_sys_getint(mem, 3), 0x11223344);
    EXPECT_EQ(kq_sys_getlong(mem, 3), 0x11223344);

    // The engine's long is 32 bits: exactly four bytes are read and written.
    std::memset(mem, 0x7F, sizeof mem);
    // Bytes 5 to 8 become 0xFF, and the 0x7F on either side must survive. The read at offset 6
    // then takes three 0xFF bytes and the 0x7F of byte 9 as its top byte, hence 0x7FFFFFFF.
    kq_sys_setint64(mem, 5, -1);
    EXPECT_EQ(mem[4], 0x7F);
    EXPECT_EQ(mem[9], 0x7F);
    EXPECT_EQ(kq_sys_getint64(mem, 5), -1);
    EXPECT_EQ(kq_sys_getuint64(mem, 6), static_cast<kq_long>(0x7FFFFFFF));

    kq_sys_setfloat(mem, 1, 1.5f);
    EXPECT_EQ(kq_sys_getfloat32(mem, 1), 1.5f);
    kq_sys_setfloat64(mem, 7, 0.1);
    // The result has float precision: a double 0.1 would not equal 0.1f.
    EXPECT_EQ(kq_sys_getfloat64(mem, 7), 0.1f);

    int target = 0;
    kq_sys_setvoid(mem, 3, &target);
    EXPECT_EQ(kq_sys_getvoid(mem, 3), &target);

    // A null base reads as zero whatever the offset, and a write to it is dropped; the last call
    // only has to return.
    EXPECT_EQ(kq_sys_getint32(nullptr, 4), 0);
    EXPECT_EQ(kq_sys_getfloat(nullptr, 4), 0.0f);
    EXPECT_EQ(kq_sys_getvoid(nullptr, 0), nullptr);
    kq_sys_setint32(nullptr, 4, 1);
}

TEST(KqSys, FixedPoint)
{
    struct Case { int (*op)(int, int); int a; int b; int result; };
    // One is 1024 in the fixed16 format and 4096 in fixed32. Division takes the whole quotient
    // before scaling: 3072 / 1536 = 2 gives 2048, while 1024 / 2048 gives 0 and loses the half. A
    // zero divisor and INT32_MIN / -1 both answer 0. Sums are not cut to 16 bits (24576 + 24576 =
    // 49152) but wrap at 32.
    const Case cases[] = {
        {kq_sys_fixed16div, 1024, 2048, 0},       {kq_sys_fixed16div, 3072, 1536, 2048},
        {kq_sys_fixed16div, 5, 0, 0},             {kq_sys_fixed16div, INT32_MIN, -1, 0},
        {kq_sys_fixed16add, 24576, 24576, 49152}, {kq_sys_fixed16sub, 0, 1024, -1024},
        {kq_sys_fixed16add, -32768, -32768, -65536}, {kq_sys_fixed16mul, 2048, 1536, 3072},
        {kq_sys_fixed32div, 8192, 4096, 8192},    {kq_sys_fixed32div, 1, 0, 0},
        {kq_sys_fixed32div, INT32_MIN, -1, 0},    {kq_sys_fixed32mul, 8192, 6144, 12288},
        {kq_sys_fixed32add, INT32_MAX, 1, INT32_MIN}, {kq_sys_fixed32sub, 4096, 8192, -4096},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.result) << c.a << " " << c.b;

    EXPECT_EQ(kq_sys_inttofixed16(3), 3072);
    EXPECT_EQ(kq_sys_inttofixed16(40), 40960);
    EXPECT_EQ(kq_sys_inttofixed16(-1), -1024);
    EXPECT_EQ(kq_sys_fixed16toint(-1024), -1);
    EXPECT_EQ(kq_sys_floattofixed16(1.5f), 1536);
    EXPECT_EQ(kq_sys_floattofixed16(-0.5f), -512);
    EXPECT_EQ(kq_sys_fixed16tofloat(512), 0.5f);
    EXPECT_EQ(kq_sys_fixed16tofixed32(1024), 4096);
    EXPECT_EQ(kq_sys_fixed32tofixed16(-4096), -1024);
    EXPECT_EQ(kq_sys_floattofixed32(0.25f), 1024);
    EXPECT_EQ(kq_sys_fixed32tofloat(2048), 0.5f);
    EXPECT_EQ(kq_sys_inttofixed32(2), 8192);
    // Conversion to int rounds down: -4097 is just below -1.0 and gives -2, where truncation would
    // give -1.
    EXPECT_EQ(kq_sys_fixed32toint(-4097), -2);
}

namespace {

// Lines sent to the platform's console, oldest first; the hook copies each text.
std::vector<std::string> sys_platformlines;
int sys_printhook(kq_tgelcontainer*, kq_tplugin*)
{
    sys_platformlines.emplace_back(static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0)));
    return 0;
}

// Answer given by the hook below. SetUp does not reset it, so a test that depends on the mode sets
// it itself.
int sys_consolemode;
int sys_consolemodehook(kq_tgelcontainer*, kq_tplugin*) { return sys_consolemode; }

class KqSysAssertTest : public KqModuleTest {
protected:
    // The plugin module is listed first because the two callbacks are inserted through it. The
    // lines are cleared last, so anything printed during installation is not taken for part of a
    // report.
    void SetUp() override
    {
        use(kq_plugin_install, kq_plugin_uninstall);
        use(kq_console_install, kq_console_uninstall);
        use(kq_sys_install, kq_sys_uninstall);
        kq_plugin_callbackinsert("kq_driver_printconsolcb", sys_printhook);
        kq_plugin_callbackinsert("kq_driver_isconsolemodecb", sys_consolemodehook);
        sys_platformlines.clear();
    }

    static std::string row(int n) { return kq_consolerow(n); }
};

const std::vector<std::string> sys_report = {"Assertion error", "---------------", "Message: count < 4",
                                             "File: menu.zad, line 12"};

}  // namespace

TEST_F(KqSysAssertTest, WithoutDebugModeTheReportIsPrintedOnly)
{
    // Install leaves mode 1, so 0 must be set for the call to print the report and go no further.
    kq_sys_setdebugmode(0);
    kq_sys_assert("count < 4", "menu.zad", 12);
    EXPECT_EQ(sys_platformlines, sys_report);
    // The report fills rows 496 to 499, the newest at the end.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row(496 + i), sys_report[static_cast<size_t>(i)]);
}

TEST_F(KqSysAssertTest, InConsoleModeTheMessageBoxIsShownAndTheCallReturns)
{
    sys_consolemode = 1;
    kq_sys_assert("count < 4", "menu.zad", 12);
    // The size is asserted first because the next line indexes element 4. That fifth line joins
    // the report's texts without the dashes, and row 499 shows that it does not reach the
    // console's own rows.
    ASSERT_GE(sys_platformlines.size(), 5u);
    EXPECT_EQ(sys_platformlines[4], "Assertion error: Message: count < 4 File: menu.zad, line 12");
    EXPECT_EQ(row(499), "File: menu.zad, line 12");
}

namespace {

// Tells on the error stream which platform line came last when the exception is raised.
int sys_exceptionhook(kq_tgelcontainer*, kq_tplugin*)
{
    std::fprintf(stderr, "exception after: %s\n", sys_platformlines.back().c_str());
    return 0;
}

}  // namespace

TEST_F(KqSysAssertTest, InDebugModeTheProgramStops)
{
    // Outside console mode the prompt is printed, the exception raised, then the program ends.
    sys_consolemode = 0;
    kq_plugin_callbackinsert("kq_driver_exceptioncb", sys_exceptionhook);
    // The call runs in a child process, so lines it records never reach this one. The hook
    // therefore writes the last line to stderr, which is matched against the pattern; finding the
    // prompt there proves it was printed before the exception.
    EXPECT_EXIT(kq_sys_assert("count < 4", "menu.zad", 12), testing::ExitedWithCode(EXIT_FAILURE),
                "exception after: Click to continue or exit program...");
}
