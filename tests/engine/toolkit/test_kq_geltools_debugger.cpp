// The script debugger: its listing lines, the window's listing and highlight, the plug-in callback,
// the console form, the window's buttons and a stepped script run.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_zadasm.h"

namespace {

// A program of `count` instructions: counts up in $d0, then returns.
std::string counting(const char* name, int count)
{
    // Instruction 0 is the mov and the last is the ret, so the count - 2 adds between them leave
    // count - 2 in $d0: 10 instructions end with 8, 60 with 58. A count below 2 still yields the
    // mov and the ret.
    std::string listing = std::string("class ") + name + "\nlabel start\n  mov $d0,0\n";
    for (int i = 1; i < count - 1; ++i) listing += "  add $d0,1\n";
    return listing + "  ret\n";
}

struct Listed {
    std::string text;
    int color;
};

// Handed to kq_geltools_debuggerlist with the vector as its user pointer. The number of lines held
// so far doubles as the expected line number, so a skipped, repeated or unordered line fails here.
void collect(int line, const char* text, int color, void* user)
{
    auto* lines = static_cast<std::vector<Listed>*>(user);
    EXPECT_EQ(line, static_cast<int>(lines->size()));
    lines->push_back({text, color});
}

// The view is taken by reference because the listing call also writes to it: callers read
// view.maximum afterwards.
std::vector<Listed> listing(kq_tgeltoolsdebugview& view)
{
    std::vector<Listed> lines;
    kq_geltools_debuggerlist(&view, collect, &lines);
    return lines;
}

// Holds parameter 1 of each callback, the instruction index. Its size also selects the reply of
// hookeddebugger, so a test has to clear it before a new sequence.
std::vector<int> hooked;
int hookeddebugger(kq_tgelcontainer*, kq_tplugin*)
{
    hooked.push_back(kq_plugin_callbackgetintparameter(1));
    // The first call answers 57, later ones -2. A positive answer lets the run go on and stop
    // again at that instruction; -2 is the answer of "Run".
    return hooked.size() == 1 ? 57 : -2;
}

int consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

class GeltoolsDebugger : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        use([] { kq_zad_install(); },
            [] {
                // The tests leave their loaded programs in place, so these are freed here, while
                // the script engine is still installed.
                kq_zad_freeall();
                kq_zad_uninstall();
            });
        use(kq_geltools_install, kq_geltools_uninstall);
        use(kq_console_install, kq_console_uninstall);
        // A breakpoint reaches the debugger only in debug mode; outside it a run merely leaves a
        // request in the container.
        use([] { kq_sys_setdebugmode(1); }, [] { kq_sys_setdebugmode(0); });
    }

    // A press on a button of the centred debugger window, given its corner in 2-pixel units.
    static std::string pressbutton(int frame, int unitx)
    {
        // Corners double into pixels and the press lands slightly inside the button: unit 21 gives
        // 2 * 21 + 2 = 44 across. The height, 2 * 214 + 5 = 433, is shared because the buttons
        // stand in one row.
        return press(frame, centredx(318, 2 * unitx + 2), centredy(217, 2 * 214 + 5));
    }

    static int run(kq_tgel* gel) { return kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0); }
};

} // namespace

TEST_F(GeltoolsDebugger, LocationsArePaddedToElevenCharacters)
{
    kq_tgel* gel = kq_zadasm_load(counting("main", 10).c_str());
    struct Case {
        int index;
        const char* start; // the line up to its keyword
    };
    // The location fills 11 characters and a blank follows, so the text starts at column 12:
    // "-12:0" takes 5 characters and 7 blanks, "123456789:0" takes 11 and one blank.
    const Case cases[] = {{12345678, "12345678:0  (out of code)"}, {123456789, "123456789:0 (out of code)"},
                          {-12, "-12:0       (out of code)"}};
    for (const Case& c : cases)
        for (const bool console : {false, true}) {
            char line[KQ_STR_BUFFERSIZE];
            // An index outside the program still produces a line, but the result is false. Only
            // the start of the line is compared, for the window and the console form alike.
            EXPECT_FALSE(kq_geltools_debuggerline(line, gel, c.index, console));
            EXPECT_EQ(std::string(line).substr(0, std::strlen(c.start)), c.start) << c.index;
        }
    char line[KQ_STR_BUFFERSIZE];
    EXPECT_TRUE(kq_geltools_debuggerline(line, gel, 1, false));
    EXPECT_EQ(std::string(line).find("add"), 12u) << line;
}

// Stopped at instruction 3 of 10: indexes -12 to 18, the 16th line highlighted while the program
// stopped in is shown.
TEST_F(GeltoolsDebugger, TheListingHighlightsTheCurrentInstructionOfItsProgram)
{
    kq_tgel* gel = kq_zadasm_load(counting("main", 10).c_str());
    kq_tgel* other = kq_zadasm_load(counting("other", 40).c_str());
    // Both program fields start as the same program: the one stopped in and the one shown. The
    // first index is 15 before the current one, which puts instruction 3 on row 15.
    kq_tgeltoolsdebugview view = {gel, gel, 3, 3 - 15, KQ_GELTOOLS_DEBUGLINES, 0};
    std::vector<Listed> lines = listing(view);
    ASSERT_EQ(lines.size(), 31u);
    for (int i = 0; i < 31; ++i) {
        const int index = i - 12;
        EXPECT_EQ(lines[i].text.rfind(std::to_string(index) + ":", 0), 0u) << lines[i].text;
        // Rows 0 to 11 lie before the program and rows 22 to 30 behind its last instruction, 9.
        EXPECT_EQ(lines[i].text.find("(out of code)") != std::string::npos, index < 0 || index > 9) << index;
        EXPECT_EQ(lines[i].color, i == 15 ? KQ_GELTOOLS_DEBUGCURRENT : 0) << index;
    }
    EXPECT_EQ(view.maximum, 31);

    view.shown = other;
    view.first = 20;
    for (const Listed& line : listing(view)) EXPECT_EQ(line.color, 0) << line.text;
    // The last index, 39, plus 8 gives 47. The same sum for the ten instructions above would be
    // 17, yet 31 is expected there, as many as the lines listed.
    EXPECT_EQ(view.maximum, 39 + 8);
    // An offset scrolls sideways: the first two characters drop out and at most 75 of the rest are
    // listed, so the line of index 20 now begins with its colon.
    view.offset = 2;
    char full[KQ_STR_BUFFERSIZE];
    kq_geltools_debuggerline(full, other, 20, false);
    EXPECT_EQ(listing(view)[0].text, std::string(full).substr(2, 75));

    view.shown = gel;
    view.first = -12;
    view.offset = 0;
    EXPECT_EQ(listing(view)[15].color, KQ_GELTOOLS_DEBUGCURRENT);
}

TEST_F(GeltoolsDebugger, ARegisteredCallbackDecidesInstead)
{
    kq_tgel* gel = kq_zadasm_load(counting("main", 60).c_str());
    hooked.clear();
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_geltools_debuggercb", hookeddebugger);
    EXPECT_EQ(kq_geltools_debugger(gel, 4), 57);
    hooked.clear();
    // This requests a stop before the run begins, so the first call comes at index 0. Its answer,
    // 57, brings the second stop, and -2 then lets the program finish.
    kq_zad_setbreakpoint();
    run(gel);
    EXPECT_EQ(hooked, (std::vector<int>{0, 57}));
    // The program has 60 instructions and so 58 adds; the full sum shows that neither stop skipped
    // or repeated one.
    EXPECT_EQ(kq_zad_getvariableint(0), 58);
    kq_plugin_callbackdelete(callback);
}

// A text console lists 40 lines around the instruction and runs on.
TEST_F(GeltoolsDebugger, TheConsoleFormListsAndRunsOn)
{
    kq_tgel* gel = kq_zadasm_load(counting("main", 10).c_str());
    kq_tplugincallback* callback = kq_plugin_callbackinsert("kq_driver_isconsolemodecb", consolemode);
    EXPECT_EQ(kq_geltools_debugger(gel, 3), -2);
    kq_plugin_callbackdelete(callback);
    EXPECT_NE(kq_consoletext().find("!Breakpoint detected, disassembling:\n"), std::string::npos);
    const std::vector<std::string> listed = kq_consolelastrows(40);
    // The instruction sits on row 20 of the 40, which makes the first index 3 - 20 = -17 and the
    // last 3 + 19 = 22.
    EXPECT_EQ(listed[0].rfind("-17:0 ", 0), 0u) << listed[0];
    EXPECT_EQ(listed[20].rfind("3:", 0), 0u) << listed[20];
    EXPECT_EQ(listed[39].rfind("22:0 ", 0), 0u) << listed[39];
    const kq_tconsolering* ring = kq_console_getring();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ring->color[KQ_CONSOLE_ROWS - 40 + i], i == 20 ? KQ_GELTOOLS_DEBUGCURRENT : 0) << i;
}

// Each deciding button answers its decision; a close continues as "Run"; without the toolkit the
// run goes on.
TEST_F(GeltoolsDebugger, TheWindowAnswersItsButtons)
{
    kq_tgel* gel = kq_zadasm_load(counting("main", 10).c_str());
    EXPECT_EQ(kq_geltools_debugger(gel, 3), -2);
    ASSERT_EQ(installskin(), 0);
    struct Case {
        const char* what;
        std::string script;
        int result;
    };
    const Case cases[] = {
        {"Run", pressbutton(10, 2), -2},
        {"Trace into", pressbutton(10, 21), 0},
        {"Trace over", pressbutton(10, 68), -1},
        {"Terminate", pressbutton(10, 115), -3},
        {"close", pressclose(10, 318, 217), -2},
    };
    for (const Case& c : cases) {
        // The press is queued before the call because the debugger returns only once it has a
        // decision.
        script(c.script);
        EXPECT_EQ(kq_geltools_debugger(gel, 3), c.result) << c.what;
    }
}

// A script stopped at its breakpoint is traced into twice, then run: it ends as a plain run does.
TEST_F(GeltoolsDebugger, AScriptSteppedThroughEndsAsAPlainRun)
{
    const char* listing = R"(class main
dim i,int
label start
  mov i,2
  breakpoint
  add i,3
  mul i,4
  mov $d0,i
  add $d0,1
  ret
)";
    kq_tgel* gel = kq_zadasm_load(listing);
    // The reference run must not open the debugger, so debug mode goes off first. The program
    // computes (2 + 3) * 4 + 1 = 21.
    kq_sys_setdebugmode(0);
    run(gel);
    const int plain = kq_zad_getvariableint(0);
    ASSERT_EQ(plain, 21);
    // Outside debug mode the breakpoint only left its request behind.
    ptr_tgelcontainer->debugmode = 0;
    kq_sys_setdebugmode(1);
    ASSERT_EQ(installskin(), 0);
    fill(0x4208);
    KqTempDir frames;
    // One press for each stop: the breakpoint, then the two instructions reached by tracing. The
    // presses are four frames apart, and the last one is "Run".
    script(pressbutton(4, 21) + pressbutton(8, 21) + pressbutton(12, 2));
    ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    // Frame files are named by flush count, so the next number is taken just before the run and
    // names the first frame it shows.
    const uint32_t first = VIHostGetState().flushcount + 1;
    run(gel);
    VIHostSetFrameFolder(nullptr);
    EXPECT_EQ(kq_zad_getvariableint(0), plain);
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 0);
    const std::string console = kq_consoletext();
    int stops = 0;
    // Stepping one character past each match keeps the search from finding the same message again.
    for (size_t at = 0; (at = console.find("!Breakpoint detected, calling debugger.", at)) != std::string::npos; ++at) ++stops;
    EXPECT_EQ(stops, 3);
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06u.png", first);
    EXPECT_TRUE(kq_matchesgolden(kq_readpng(frames.path() + name), "toolkit/debugger"));
}

// Registers show their type and value; a pointer keeps its upper half.
TEST_F(GeltoolsDebugger, RegistersShowWholePointers)
{
    kq_zadasm_load(counting("main", 3).c_str());
    kq_zad_setvariableint(3, -7);  // $d1
    kq_zad_setvariablefloat(4, 2.5f);
    // The value needs 48 bits; cut to 32 it would lose the leading 1234. The text pads it to 16
    // digits.
    kq_zad_setvariablevoid(5, reinterpret_cast<void*>(uintptr_t{0x123456789abc}));
    const char* expected[] = {"$d1=(int)-7", "$f1=(float)2.50000", "$a1=(longvoid)0x0000123456789abc"};
    for (int i = 0; i < 3; ++i) {
        char line[KQ_STR_BUFFERSIZE];
        kq_geltools_debuggerregister(line, 3 + i);
        EXPECT_STREQ(line, expected[i]);
    }
}
