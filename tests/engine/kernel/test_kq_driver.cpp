/*
 * Checks the driver facade, which hands an operation to a plugin hook if one is inserted under its
 * name and otherwise to the low driver. Arguments travel to a hook through numbered parameter
 * cells, and the hook's return value becomes the result of the call. The hooks here therefore
 * return values the low driver would not give, or record what they saw in globals. Tests built on
 * the fixture get a started driver, while the start, stop and death tests manage its life
 * themselves. Those must pair a start with a stop, and the stop is also where blocks still
 * allocated are reported.
 */
#include "engine/kernel/kq_driver.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "platform/os.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

class DriverTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver();
    }
};

// The sum proves two things at once: a sleep of 25 returning 1025 shows that the hook ran and that
// cell 0 held 25.
int driver_sleephook(kq_tgelcontainer*, kq_tplugin*) { return 1000 + kq_plugin_callbackgetintparameter(0); }

// Output goes back through the same cells: the driver copies cells 0 and 1 to the caller's date
// and time after the hook returns, and passes on the 3.
int driver_datehook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_plugin_callbacksetintparameter(0, 20261212);
    kq_plugin_callbacksetintparameter(1, 174500);
    return 3;
}

// Adding 0.25 instead of taking a root makes the hook's answer easy to tell from a real one: 9
// gives 9.25, not 3.
float driver_sqrthook(kq_tgelcontainer*, kq_tplugin*) { return kq_plugin_callbackgetfloatparameter(0) + 0.25f; }

std::string driver_printed;
int driver_printhook(kq_tgelcontainer*, kq_tplugin*)
{
    driver_printed += static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    // The separator keeps the calls apart, so a text printed twice can be told from one longer
    // text.
    driver_printed += '|';
    return 0;
}

int driver_timerhook(kq_tgelcontainer*, kq_tplugin*) { return 55; }
float driver_ftimerhook(kq_tgelcontainer*, kq_tplugin*) { return 55.0f; }

TEST_F(DriverTest, ForcedTimerAnswersBeforeTheHook)
{
    // The int and float timers have separate hooks, so both are needed to see which source answers
    // each of them.
    kq_plugin_callbackinsert("kq_driver_gettimercb", driver_timerhook);
    kq_plugin_callbackinsert("kq_driver_getftimercb", driver_ftimerhook);
    kq_sys_forcetimer(20.0f);
    EXPECT_EQ(kq_driver_gettimer(), 20);
    EXPECT_EQ(kq_driver_getftimer(), 20.0f);
    kq_sys_forcetimer(0.5f); // int form 0: the hook answers the int timer only
    EXPECT_EQ(kq_driver_gettimer(), 55);
    EXPECT_EQ(kq_driver_getftimer(), 0.5f);
    // Zero lifts the forced time, and the float timer goes back to its hook.
    kq_sys_forcetimer(0.0f);
    EXPECT_EQ(kq_driver_getftimer(), 55.0f);
}

TEST(DriverStartTest, StartStoresTheCommandLine)
{
    kq_driver_start(-1, "-window -log", 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(kq_sys_getcommandline(), "-window -log");
    kq_driver_stop(nullptr, nullptr);
    // The second start passes no command line and must leave an empty string, not the text kept
    // from the first start.
    kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(kq_sys_getcommandline(), "");
    kq_driver_stop(nullptr, nullptr);
}

// Raw memory functions of a host: plain host memory, counted.
int driver_rawsize;
// Blocks still outstanding, not calls made: it has to be back at 0 once the driver has stopped.
int driver_rawblocks;
void* driver_rawalloc(int size)
{
    // Holds the size of the latest allocation only; reallocations do not change it.
    driver_rawsize = size;
    ++driver_rawblocks;
    return std::malloc(static_cast<size_t>(size));
}

void driver_rawdealloc(void* block)
{
    // Freeing null is allowed and must not lower the count.
    if (block) --driver_rawblocks;
    std::free(block);
}

void* driver_rawrealloc(void* block, int size)
{
    // Reallocating null is an allocation and counts as one; resizing an existing block leaves the
    // count alone.
    if (!block) ++driver_rawblocks;
    return std::realloc(block, static_cast<size_t>(size));
}

TEST_F(DriverTest, WithoutHooksTheLowDriverAnswers)
{
    EXPECT_STREQ(kq_driver_getmachinename(), "ppc_wii_revolution");
    EXPECT_EQ(kq_driver_getmachinetype(), 39);
    EXPECT_EQ(kq_driver_getznearlimit(), 16.0f);
    EXPECT_EQ(kq_driver_getzfarlimit(), 8388607.0f);
    // A negative value gives 0 here, where the standard square root would give NaN.
    EXPECT_EQ(kq_driver_sqrt(-1.0f), 0.0f);
    EXPECT_EQ(kq_driver_fastsqrt(4.0f), 2.0f);
    EXPECT_EQ(kq_driver_gettimer(), 30);
    // Starting from 5 shows that the zeros are really written and not just left over.
    int date = 5, time = 5;
    kq_driver_getdate(&date, &time);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(time, 0);
    char buffer[512] = "stale";
    kq_driver_inputconsol("prompt", buffer);
    EXPECT_STREQ(buffer, "");
    // Without a hook the two DSP calls return 0 and do no work: the first byte is still 0, not
    // 0xAA.
    unsigned char bytes[4] = {};
    EXPECT_EQ(kq_driver_dspfill(bytes, 0xAA, 4), 0);
    EXPECT_EQ(kq_driver_dspmove(bytes, bytes + 2, 2), 0);
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(DriverTest, SleepHookTakesTheMillisecondsInsteadOfTheLowDriver)
{
    kq_plugin_callbackinsert("kq_driver_sleepcb", driver_sleephook);
    // The exact comparisons below rely on a clock that stands still unless a sleep moves it.
    OSTime before = OSGetTime();
    EXPECT_EQ(kq_driver_sleep(25), 1025);
    EXPECT_EQ(OSGetTime(), before);
    // With the hook deleted the same call reaches the low driver, which moves the clock by exactly
    // 25 milliseconds.
    kq_plugin_callbackdelete(kq_plugin_gethook(kq_hook_driver_sleepcb));
    kq_driver_sleep(25);
    EXPECT_EQ(OSGetTime(), before + OSMillisecondsToTicks(25));
}

// What a hook saw in the first cells, each as the full pointer-sized cell.
kq_ptrint driver_cells[4];
int driver_marker;
void driver_recordcells()
{
    for (unsigned n = 0; n < 4; ++n) driver_cells[n] = reinterpret_cast<kq_ptrint>(kq_plugin_callbackgetvoidparameter(n));
}
int driver_recordint(kq_tgelcontainer*, kq_tplugin*)
{
    driver_recordcells();
    return 77;
}
void* driver_recordvoid(kq_tgelcontainer*, kq_tplugin*)
{
    driver_recordcells();
    // The address serves only as a recognisable pointer result; nothing is read through it.
    return &driver_marker;
}

kq_ptrint driver_cell(const void* pointer) { return reinterpret_cast<kq_ptrint>(pointer); }
// Only the address of this function is compared, as the hook takes the place of starting a thread.
void driver_nothread(void*) {}

// Each hooked operation hands its arguments to the hook in cells 0 upward and returns its result.
TEST_F(DriverTest, HooksGetTheArgumentsInOrderAndGiveTheResult)
{
    char buffer[512] = {};
    char other[16] = {};
    // Fetched before the loop, because one of the cases hooks the very call that returns the
    // table.
    kq_texternplugin* table = kq_driver_getexternplugin();
    // One hooked operation: the name of its hook, whether it returns a pointer or an int, the call
    // to make, and the values expected in the cells from 0 upward. The call is a lambda so that it
    // runs only after its hook has been inserted.
    struct Case {
        const char* hook;
        bool pointerresult;
        std::function<kq_ptrint()> call;
        std::vector<kq_ptrint> cells;
    };
    const Case cases[] = {
        {"kq_driver_setexternplugincb", false, [&] { return kq_ptrint{kq_driver_setexternplugin(table)}; }, {driver_cell(table)}},
        {"kq_driver_getexternplugincb", true, [] { return driver_cell(kq_driver_getexternplugin()); }, {}},
        {"kq_driver_getmachinenamecb", true, [] { return driver_cell(kq_driver_getmachinename()); }, {}},
        {"kq_driver_getmachinetypecb", false, [] { return kq_ptrint{kq_driver_getmachinetype()}; }, {}},
        {"kq_driver_gethardwareserialcb", false, [&] { return kq_ptrint{kq_driver_gethardwareserial(buffer)}; }, {driver_cell(buffer)}},
        {"kq_driver_printconsolcb", false, [&] { return kq_ptrint{kq_driver_printconsol(other)}; }, {driver_cell(other)}},
        {"kq_driver_inputconsolcb", false, [&] { return kq_ptrint{kq_driver_inputconsol(other, buffer)}; }, {driver_cell(other), driver_cell(buffer)}},
        {"kq_driver_inkeycb", false, [] { return kq_ptrint{kq_driver_inkey()}; }, {}},
        {"kq_driver_getfasttimercb", false, [] { return kq_ptrint{kq_driver_getfasttimer()}; }, {}},
        {"kq_driver_sleepcb", false, [] { return kq_ptrint{kq_driver_sleep(-25)}; }, {-25}},
        {"kq_driver_memalloccb", true, [] { return driver_cell(kq_driver_memalloc(48)); }, {48}},
        {"kq_driver_memdealloccb", false, [&] { return kq_ptrint{kq_driver_memdealloc(other)}; }, {driver_cell(other)}},
        {"kq_driver_memrealloccb", true, [&] { return driver_cell(kq_driver_memrealloc(other, 96)); }, {driver_cell(other), 96}},
        {"kq_driver_dspfillcb", false, [&] { return kq_ptrint{kq_driver_dspfill(buffer, 0xAA, 4)}; }, {driver_cell(buffer), 0xAA, 4}},
        {"kq_driver_dspmovecb", false, [&] { return kq_ptrint{kq_driver_dspmove(other, buffer, 2)}; }, {driver_cell(other), driver_cell(buffer), 2}},
        {"kq_driver_threadcreatecb", false, [&] { return kq_ptrint{kq_driver_threadcreate(driver_nothread, other)}; },
         {reinterpret_cast<kq_ptrint>(driver_nothread), driver_cell(other)}},
        {"kq_driver_exceptioncb", false, [] { return kq_ptrint{kq_driver_exception()}; }, {}},
    };
    for (const Case& c : cases) {
        // The type of the hook function picks the overload, so the pointer and int kinds have to
        // be inserted by separate calls.
        kq_tplugincallback* hook = c.pointerresult ? kq_plugin_callbackinsert(c.hook, driver_recordvoid)
                                                   : kq_plugin_callbackinsert(c.hook, driver_recordint);
        // Clears what the previous case left in the cells, so that an argument the driver fails to
        // pass cannot match by chance.
        for (unsigned n = 0; n < 4; ++n) kq_plugin_callbacksetintparameter(n, -1);
        EXPECT_EQ(c.call(), c.pointerresult ? driver_cell(&driver_marker) : 77) << c.hook;
        // Only the listed cells are compared. The sleep case expects -25, which also shows that
        // the sign survives in a pointer-sized cell.
        for (size_t n = 0; n < c.cells.size(); ++n) EXPECT_EQ(driver_cells[n], c.cells[n]) << c.hook << " cell " << n;
        // The hook must go before the next case and the end of the test: a memory hook left in
        // place would answer later allocations with the marker's address.
        kq_plugin_callbackdelete(hook);
    }
}

TEST_F(DriverTest, DateHookFillsBothWords)
{
    kq_plugin_callbackinsert("kq_driver_getdatecb", driver_datehook);
    int date = 0, time = 0;
    EXPECT_EQ(kq_driver_getdate(&date, &time), 3);
    EXPECT_EQ(date, 20261212);
    EXPECT_EQ(time, 174500);
}

TEST_F(DriverTest, SqrtHookGetsTheValueInFloatCellZero)
{
    kq_plugin_callbackinsert("kq_driver_sqrtcb", driver_sqrthook);
    EXPECT_EQ(kq_driver_sqrt(9.0f), 9.25f);
    // The fast root does not go through this hook, which would have given 4.25.
    EXPECT_EQ(kq_driver_fastsqrt(4.0f), 2.0f);
}

int driver_exenamehook(kq_tgelcontainer*, kq_tplugin*)
{
    // Once the escapes are read, the text has two backslashes after "game" and one after "bin".
    // The test expects a single forward slash in both places, so a run of separators is folded
    // into one.
    std::strcpy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(0)), "game\\\\bin\\velmora");
    return 0;
}

TEST_F(DriverTest, ExecutableNameComesBackInTheEnginesForm)
{
    // Without a hook the buffer must be emptied, not left with its old text.
    char name[512] = "stale";
    kq_driver_getexecutablefilename(name);
    EXPECT_STREQ(name, "");
    kq_plugin_callbackinsert("kq_driver_getexecutablefilenamecb", driver_exenamehook);
    kq_driver_getexecutablefilename(name);
    EXPECT_STREQ(name, "game/bin/velmora");
}

TEST_F(DriverTest, MessageBoxPrintsThenHandsTheTextToTheLowDriver)
{
    // The text is collected in a global, so anything from an earlier test has to be cleared first.
    driver_printed.clear();
    kq_plugin_callbackinsert("kq_driver_printconsolcb", driver_printhook);
    kq_driver_messagebox("Out of disc space");
    // Once by the facade, once more by the low driver's message box.
    EXPECT_EQ(driver_printed, "Out of disc space|Out of disc space|");
}

TEST_F(DriverTest, ConsoleLinesReachStandardOutput)
{
    testing::internal::CaptureStdout();
    kq_driver_printconsol("hello");
    kq_driver_messagebox("box");
    // One "hello" comes from the console call and two "box" lines from the message box; each text
    // ends with a newline added by the driver.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nbox\nbox\n");
}

TEST_F(DriverTest, MemoryComesFromThePlatformHeap)
{
    auto* block = static_cast<char*>(kq_driver_memalloc(100));
    ASSERT_NE(block, nullptr);
    std::strcpy(block, "kept");
    // Growing from 100 to 5000 bytes may move the block, so the old pointer is replaced at once;
    // the contents must come along.
    block = static_cast<char*>(kq_driver_memrealloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "kept");
    kq_driver_memdealloc(block);
    EXPECT_EQ(kq_driver_memalloc(0), nullptr);
}

TEST(DriverStartTest, RawMemoryFunctionsServeTheHeapFromStartToStop)
{
    kq_driver_start(-1, nullptr, 0x100000, nullptr, driver_rawalloc, driver_rawdealloc, driver_rawrealloc, nullptr);
    EXPECT_GT(driver_rawblocks, 0); // the engine heap came from the host
    void* block = kq_driver_memalloc(48);
    // The size reaches the host unchanged, with no header added by the facade.
    EXPECT_EQ(driver_rawsize, 48);
    kq_driver_memdealloc(block);
    kq_plugin_callbackinsert("kq_driver_sleepcb", driver_sleephook);
    kq_plugin_callbackfree(); // as the host does before stopping
    // Handing the table back lets the stop free it too; otherwise its block could keep the count
    // above 0.
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    EXPECT_EQ(driver_rawblocks, 0);
}

int driver_startcalls;
// Stands in for the low driver's start. It checks that the first argument of kq_driver_start and
// the user pointer given as its last one arrive untouched.
int driver_startfunction(int argument, void* user)
{
    EXPECT_EQ(argument, 7);
    EXPECT_EQ(user, &driver_startcalls);
    ++driver_startcalls;
    return 0;
}

TEST(DriverStartTest, StartFunctionReplacesTheLowDriverStart)
{
    kq_driver_start(7, nullptr, 0x100000, driver_startfunction, nullptr, nullptr, nullptr, &driver_startcalls);
    EXPECT_EQ(driver_startcalls, 1);
    EXPECT_EQ(ptr_tlowdriverglobal->timerspeed, 0); // the low driver was installed, not started
    kq_driver_stop(nullptr, nullptr);
}

TEST(DriverStartTest, StopAndStartAgain)
{
    // The second round shows that a stop leaves nothing behind that keeps a new start from working
    // or changes its first timer value.
    for (int round = 0; round < 2; ++round) {
        kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(kq_driver_gettimer(), 30);
        kq_driver_stop(nullptr, nullptr);
    }
}

// Lines printed by a stop that leaves `blocks` blocks of `size` bytes in the heap.
std::vector<std::string> driver_stopwithleaks(int debugmode, int blocks, int size)
{
    // The table is kept and given back to the stop, so that only the blocks allocated below are
    // left over.
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    kq_sys_setdebugmode(debugmode);
    // The line numbers run from 100 upward, so with up to 100 blocks they all begin with 1, and a
    // test can look for "Line:1" whichever block is dumped first. The fill byte 'A' is 41 in hex,
    // which makes the dump predictable.
    for (int i = 0; i < blocks; ++i) std::memset(kq_mem_allocdebug(size, "leaky.cpp", 100 + i), 'A', size);
    const std::string printed = kq_printed([&] { kq_driver_stop(table, nullptr); });
    std::vector<std::string> lines;
    // Cuts the output at each newline and drops the newline itself; text after the last one would
    // not be returned.
    for (size_t at = 0, end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(printed.substr(at, end - at));
    return lines;
}

int driver_countprefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int count = 0;
    // Searching backwards from position 0 can match only at the start of the line, and the
    // comparison adds 1 or 0.
    for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST(DriverStopTest, LeakReportDumpsAtMostThirtyTwoBlocks)
{
    // All 40 blocks are counted in the first line, but only 32 are dumped.
    std::vector<std::string> lines = driver_stopwithleaks(1, 40, 8);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Memory block still allocated found: 40");
    EXPECT_EQ(lines[1], "Dumping blocks...");
    EXPECT_EQ(driver_countprefix(lines, "Id:"), 32);
    EXPECT_EQ(driver_countprefix(lines, "Size:"), 32);
    EXPECT_EQ(driver_countprefix(lines, "Binary dump:"), 32);
    EXPECT_NE(lines[2].find(" File:leaky.cpp Line:1"), std::string::npos) << lines[2];
    // A dumped byte takes three characters in both lines, so nine characters cover three bytes:
    // hex first, then the text below it.
    EXPECT_EQ(lines[5].substr(0, 9), "41 41 41 ");
    EXPECT_EQ(lines[6].substr(0, 9), " A  A  A ");
    // The message box prints its text twice (facade, then the low driver's box).
    EXPECT_EQ(driver_countprefix(lines, "Memory block still allocated found: 40 id:"), 2);
}

// 1024 of the 2000 bytes: 12 pairs of lines of 80 bytes and one of 64, each hex line followed by
// its text line.
TEST(DriverStopTest, LeakDumpStopsAtOneKilobyte)
{
    std::vector<std::string> lines = driver_stopwithleaks(1, 1, 2000);
    std::vector<size_t> pairs;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // Only hex lines begin with "41 "; headings and text lines are skipped.
        if (lines[i].rfind("41 ", 0) != 0) continue;
        // Three characters stand for one byte, so a full line of 240 characters is 80 bytes.
        size_t bytes = lines[i].size() / 3;
        std::string text;
        for (size_t n = 0; n < bytes; ++n) text += " A ";
        EXPECT_EQ(lines[i + 1], text);
        pairs.push_back(bytes);
    }
    // 12 * 80 = 960 bytes, and the last 64 bring the total to 1024.
    std::vector<size_t> expected(12, 80);
    expected.push_back(64);
    EXPECT_EQ(pairs, expected);
}

TEST(DriverStopTest, LeakDumpShowsTheCallersBytesOnly)
{
    // The block size counts the header; the dump must not run into the next block.
    std::vector<std::string> lines = driver_stopwithleaks(1, 2, 100);
    ASSERT_GT(lines.size(), 5u);
    ASSERT_EQ(lines[4], "Binary dump:");
    size_t dumped = 0;
    // Steps over the text line under each hex line and ends at the "Id:" heading of the next
    // block, so only the first block's bytes are added up.
    for (size_t i = 5; i < lines.size() && lines[i].rfind("Id:", 0) != 0; i += 2) dumped += lines[i].size() / 3;
    EXPECT_GE(dumped, 100u);
    // Leaves room for up to 15 bytes of rounding above the 100 asked for; header bytes counted as
    // contents would push the total past that.
    EXPECT_LT(dumped, 100u + 16u);
}

TEST(DriverStopTest, NoReportWithDebugModeOff)
{
    // The three blocks are still allocated at the stop here as well, but nothing is printed about
    // them.
    EXPECT_TRUE(driver_stopwithleaks(0, 3, 8).empty());
}

TEST(DriverStartTest, StartHandsOutTheHostsPluginTable)
{
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->texternplugin_handle, nullptr);
    // The insert function is overloaded by the hook's return type, so the cast is needed to name
    // the one for int hooks.
    EXPECT_EQ(table->texternplugin_callbackinsert, static_cast<kq_tplugincallback* (*)(const char*, kq_tpluginfunction)>(kq_plugin_callbackinsert));
    kq_driver_setexternplugin(table);
    EXPECT_EQ(kq_driver_getexternplugin(), table);
    // Stop frees the table and the driver's buffers: no leak to report.
    kq_sys_setdebugmode(1);
    EXPECT_EQ(kq_printed([&] { kq_driver_stop(table, nullptr); }), "");
}

int driver_exithook(kq_tgelcontainer*, kq_tplugin*)
{
    // Written to stderr because a death test matches its pattern against what the child process
    // prints there.
    std::fputs("exit hook ran\n", stderr);
    return 0;
}

TEST(DriverDeathTest, ExitEndsTheProgramEvenAfterItsHook)
{
    // The first exit runs with no driver started and no hook. The second has a hook that simply
    // returns, and the program must still end with code 1.
    EXPECT_EXIT(kq_driver_exit(), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
            kq_plugin_callbackinsert("kq_driver_exitcb", driver_exithook);
            kq_driver_exit();
        },
        testing::ExitedWithCode(1), "exit hook ran");
}

TEST(DriverDeathTest, ExceptionFaults)
{
    // The process has to die from the abort signal itself; an ordinary exit with an error code
    // would not pass.
    EXPECT_EXIT(kq_driver_exception(), testing::KilledBySignal(SIGABRT), "");
}

} // namespace
