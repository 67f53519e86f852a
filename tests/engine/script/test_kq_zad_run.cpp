// The run loop: entering and ending runs, nesting, the counter and the plug-in flag.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Runs small programs and checks what the run loop leaves behind: the result registers, both
// stacks, the instruction count and the console text. Host functions registered with a class look
// at the machine from inside a run and store what they see in globals such as this one, which the
// test reads afterwards. One test runs a program twice, by the inline forms and by the handlers,
// and compares the outcomes. The debugger tests feed a list of decisions to a hook and compare the
// indexes at which it was asked.
int flagseen;

int seeflag(kq_tgelcontainer*, kq_tplugin*)
{
    flagseen = kq_zad_ispluginargument();
    return 0;
}

uint32_t countseen;

// Reads the instruction counter from inside a run, then starts it again.
int countandreset(kq_tgelcontainer*, kq_tplugin*)
{
    countseen = kq_zad_getnbexecutedinstruction();
    kq_zad_resetnbexecutedinstruction();
    return 0;
}

class KqZadRun : public KqZadTest {};

} // namespace

TEST_F(KqZadRun, BadStartIndexChangesNothing)
{
    // The class has a single instruction, so index 1 is already past its end.
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  return 1\n");
    kq_zad_setresultint(77);
    EXPECT_EQ(kq_zad_execute(gel, 1, 5, 0.0f, 0), -1);
    EXPECT_EQ(kq_zad_execute(gel, -1, 5, 0.0f, 0), -1);
    EXPECT_EQ(kq_zad_execute(nullptr, 0, 5, 0.0f, 0), -1);
    // The argument 5 must not have reached $d0, so the class and index are checked before the
    // registers are filled.
    EXPECT_EQ(intof("$d0"), 77);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}

TEST_F(KqZadRun, ArgumentsArriveInTheResultRegisters)
{
    // A lone "ret" changes no register, so the arguments can be read after the run.
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  ret\n");
    int pointee = 0;
    EXPECT_EQ(kq_zad_execute(gel, 0, 5, 1.5f, reinterpret_cast<kq_ptrint>(&pointee)), 0);
    EXPECT_EQ(intof("$d0"), 5);
    EXPECT_EQ(floatof("$f0"), 1.5f);
    EXPECT_EQ(voidof("$a0"), reinterpret_cast<kq_ptrint>(&pointee));
}

TEST_F(KqZadRun, ReturnAtTheOutermostLevelEndsTheRun)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  return 2.5\n");
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(floatof("$f0"), 2.5f);
    EXPECT_EQ(intof("$d0"), 2);
    EXPECT_EQ(voidof("$a0"), 2);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
    EXPECT_EQ(ptr_tgelthread->gel, nullptr);
}

TEST_F(KqZadRun, CounterCountsEveryInstructionRun)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  nop
  gosub const::sub
  return 3
label sub
  nop
  ret
)");
    ptr_tgelcontainer->nbexecuted = 0;
    EXPECT_EQ(run(gel), 0);
    // The five are nop, gosub, the subroutine's nop and ret, and return.
    EXPECT_EQ(ptr_tgelcontainer->nbexecuted, 5u);
    EXPECT_EQ(intof("$d0"), 3);
}

// A host function called by the script sees the count so far (its own call included), and a
// reset it makes holds for the instructions after it.
TEST_F(KqZadRun, CounterIsCurrentInsideHostCalls)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  nop
  callcfunction countandreset
  gosub const::sub
  return 3
label sub
  ret
)");
    ASSERT_EQ(kq_zad_registerintfunction(gel, "countandreset", countandreset), 0);
    ptr_tgelcontainer->nbexecuted = 10;
    countseen = 0;
    EXPECT_EQ(run(gel), 0);
    // The count starts at 10; nop makes 11 and the call itself 12. After the reset, gosub, ret and
    // return make the 3 checked below.
    EXPECT_EQ(countseen, 12u);
    EXPECT_EQ(ptr_tgelcontainer->nbexecuted, 3u);
}

// The run loop serves the common instructions inline, in int forms chosen by their operands; run
// through every instruction's own handler instead, the same program leaves the same machine.
TEST_F(KqZadRun, InlineDispatchAgreesWithTheHandlers)
{
    // The program mixes int, float and pointer operands, goes past the int range with "sub
    // $d1,-2147483647", and takes branches, subroutine calls and stack access. "empty" pops once
    // more than it pushed, and "outside" jumps to an int variable holding 99 and not to a label,
    // so the error paths are compared as well.
    const char* listing = R"(class main
dim i,int
dim f,float
dim p,void
dim t,int
label start
  mov i,7
  mov f,2.5
  mov p,-3
  add i,f
  sub f,1
  add p,i
  mov $d1,i
  add $d1,3
  sub $d1,-2147483647
  push f
  pop $d2
  push 1.5
  get $d3,0
  put $d1,0
  get $f3,0
  pop t
  push p
  pop i
  push 9
  callfunction const::twice,$d1,t
  mov $d4,$d0
  mov $d5,$a0
  pop $d6
  iflow $d4,20,const::low
  mov $d7,1
label low
  ifgreatequ f,1.5,const::over
  mov $d8,1
label over
  ifnotequ 1,i,const::skip
  mov $d9,1
label skip
  gosub const::nested
  return f
label nested
  iflowequ $d4,$d1,const::back
  goto const::back
label back
  ret
label twice
  get $d0,1
  get t,0
  add $d0,$d0
  add $d0,t
  pop 0
  pop 0
  return $d0
label empty
  push 4
  pop $d0
  pop $d0
  return 5
label outside
  mov t,99
  iflow 1,2,t
  return 6
)";
    struct Snapshot {
        int result;
        std::vector<int64_t> cells;
        int datatop, calltop;
        uint32_t executed;
        std::string console;
        float returned; // $f0
        bool operator==(const Snapshot&) const = default;
    };
    auto runall = [&](bool handlersonly) {
        std::vector<Snapshot> runs;
        for (const char* label : {"start", "empty", "outside"}) {
            // Each label gets a freshly loaded class, as the globals and registers one run leaves
            // would change the next.
            kq_tgel* gel = kq_zadasm_load(listing);
            // Loading has already chosen the inline forms, so the switch to the handlers has to
            // come after it and before the run.
            if (handlersonly)
                for (int i = 0; i < gel->nbinstruction; i++) gel->instruction[i].dispatch = KQ_GELDISPATCH_EXEC;
            clearconsole();
            ptr_tgelcontainer->nbexecuted = 0;
            // Values in braces are evaluated from left to right, so the run is over before the
            // stack tops, the counter and the console are read. Moving run() behind them would
            // record the state before it.
            Snapshot snapshot{run(gel, label), {}, ptr_tgelcontainer->datatop, ptr_tgelcontainer->calltop,
                              ptr_tgelcontainer->nbexecuted, console(), ptr_tgelcontainer->variables[1].value.f};
            for (int v = 0; v < ptr_tgelcontainer->nbvariable; v++) {
                snapshot.cells.push_back(ptr_tgelcontainer->variables[v].type);
                snapshot.cells.push_back(ptr_tgelcontainer->variables[v].value.p);
            }
            runs.push_back(snapshot);
            kq_zad_freeall();
        }
        return runs;
    };
    std::vector<Snapshot> inlined = runall(false);
    std::vector<Snapshot> handled = runall(true);
    ASSERT_EQ(inlined.size(), 3u);
    // Comparing the two lists alone would also pass if both failed alike, so the checks below pin
    // what each run has to do.
    for (size_t r = 0; r < inlined.size(); r++) EXPECT_TRUE(inlined[r] == handled[r]) << "run " << r;
    EXPECT_EQ(inlined[0].console, ""); // the first run went through to its return
    // f starts at 2.5, loses 1 and is returned, which puts 1.5 in $f0.
    EXPECT_EQ(inlined[0].returned, 1.5f);
    EXPECT_NE(inlined[1].console.find("'pop' stackdata empty"), std::string::npos);
    EXPECT_NE(inlined[2].console.find("'iflow' pointer to an invalid address"), std::string::npos);
}

TEST_F(KqZadRun, RunsClearThePluginFlagAndRestoreIt)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callcfunction seeflag\n  ret\n");
    kq_zad_registerintfunction(gel, "seeflag", seeflag);
    kq_zad_pluginargumentbegin();
    // Neither flag value is -1, so a host function that wasn't called would show.
    flagseen = -1;
    EXPECT_EQ(run(gel), 0);
    // The flag is down inside the run and up again after it, although the caller had raised it.
    EXPECT_EQ(flagseen, 0);
    EXPECT_EQ(kq_zad_ispluginargument(), 1);
    kq_zad_pluginargumentend();
    run(gel);
    EXPECT_EQ(kq_zad_ispluginargument(), 0);
}

TEST_F(KqZadRun, EndDeepInSubroutinesUnwindsToTheRunMarker)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  gosub const::one
  return 0
label one
  gosub const::two
  ret
label two
  end 9
)");
    EXPECT_EQ(run(gel), 0);
    // 9 comes from "end"; had the run gone back to the first level, "return 0" would have left 0.
    EXPECT_EQ(intof("$d0"), 9);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}

TEST_F(KqZadRun, AnOpcodeWithoutHandlerStopsWithAReport)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  rem\n  return 1\n");
    // Loading has already reported the instruction once. That text is kept so the second check
    // sees just what the run adds.
    std::string resolved = console();
    EXPECT_EQ(resolved, "!Internal error\n!Line:0\n!In function kq_zad_compilesetreference(), error #0\n");
    kq_zad_setresultint(0);
    // The run still answers 0; the stop shows in the console, in $d0 left at 0 and in the debug
    // request being set.
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(console(), resolved + "!Error: invalid instruction\n!Line:3\n!main\n");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
}

TEST_F(KqZadRun, AStackOfCapacityZeroStillGrows)
{
    // The two zeros are the call and data capacities. Growth that only multiplied the old size
    // would stay at 0.
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  return 4\n", 0, 0);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 4);
    EXPECT_GE(ptr_tgelcontainer->callcapacity, 1);
    EXPECT_GE(ptr_tgelcontainer->datacapacity, 1);
}

// ---- Debugger hook ----

namespace {

std::vector<int> consulted;
std::vector<int> decisions;

// Takes the next decision from the list and answers -2 once it is empty. 0 goes on to the next
// instruction, into subroutines too; -1 steps over a call; -2 runs on without asking; -3 ends the
// run; a positive number runs to that index.
int scripteddebugger(kq_tgel*, int index)
{
    consulted.push_back(index);
    kq_zad_setresultint(-99); // the debugger may run scripts: the registers are kept around it
    if (decisions.empty()) return -2;
    int decision = decisions.front();
    decisions.erase(decisions.begin());
    return decision;
}

class KqZadDebugger : public KqZadTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the container used below has to exist. The two lists are
        // globals and would otherwise carry entries over from the test before.
        KqZadTest::SetUp();
        consulted.clear();
        decisions.clear();
        kq_sys_setdebugmode(1);
        ptr_tgelcontainer->debugger = scripteddebugger;
        // Instruction indexes for the tests below: 0 to 4 for "start", with the gosub at 1; 5 and
        // 6 for "sub"; 7 and 8 for "breaking".
        gel = kq_zadasm_load(R"(class main
label start
  nop
  gosub const::sub
  nop
  nop
  return 1
label sub
  nop
  ret
label breaking
  breakpoint
  return 2
)");
    }

    kq_tgel* gel = nullptr;
};

} // namespace

TEST_F(KqZadDebugger, StepOverRunsTheWholeSubroutine)
{
    kq_zad_setbreakpoint();
    decisions = {0, -1, -2};
    EXPECT_EQ(run(gel), 0);
    // The -1 given at the gosub skips 5 and 6, so the next question comes at 2.
    EXPECT_EQ(consulted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(intof("$d0"), 1);
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 0);
}

TEST_F(KqZadDebugger, RunToAnIndexConsultsThereAgain)
{
    kq_zad_setbreakpoint();
    decisions = {3, -2};
    EXPECT_EQ(run(gel), 0);
    // Index 2 is passed without a question, as are 5 and 6 in the subroutine.
    EXPECT_EQ(consulted, (std::vector<int>{0, 3}));
}

TEST_F(KqZadDebugger, TerminateEndsTheRunBeforeTheInstruction)
{
    kq_zad_setbreakpoint();
    decisions = {-3};
    ptr_tgelcontainer->nbexecuted = 0;
    EXPECT_EQ(kq_zad_execute(gel, 0, 5, 0.0f, 0), 0);
    EXPECT_EQ(ptr_tgelcontainer->nbexecuted, 0u);
    // The argument is still there: the first instruction didn't run, and the -99 the hook wrote
    // was undone.
    EXPECT_EQ(intof("$d0"), 5);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}

TEST_F(KqZadDebugger, TracingIntoConsultsBeforeEveryInstructionAndAfterTheLast)
{
    kq_zad_setbreakpoint();
    decisions = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(run(gel), 0);
    // The final 4 is the question asked after the return has run. Eight of the nine decisions are
    // used, so the -2 for an empty list plays no part, and the debug request stays set.
    EXPECT_EQ(consulted, (std::vector<int>{0, 1, 5, 6, 2, 3, 4, 4}));
    EXPECT_EQ(intof("$d0"), 1);
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
}

TEST_F(KqZadDebugger, BreakpointInstructionStopsBeforeTheNextOne)
{
    EXPECT_EQ(run(gel, "breaking"), 0);
    // Nothing asked for a break beforehand; the instruction at 7 does it, and the hook is asked at
    // 8.
    EXPECT_EQ(consulted, (std::vector<int>{8}));
    EXPECT_EQ(intof("$d0"), 2);
}

TEST_F(KqZadDebugger, WithoutDebugModeTheRequestWaits)
{
    // Undoes what SetUp() switched on. The request is kept in the container but not acted on.
    kq_sys_setdebugmode(0);
    kq_zad_setbreakpoint();
    EXPECT_EQ(run(gel), 0);
    EXPECT_TRUE(consulted.empty());
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
}

namespace {

// Called from a script, so the dump shows a run in progress with values still on both stacks.
int dumpstatus(kq_tgelcontainer*, kq_tplugin*)
{
    kq_zad_displaystatus();
    return 0;
}

} // namespace

TEST_F(KqZadRun, StatusDumpShowsClassesStacksAndVariables)
{
    kq_tgel* gel = kq_zadasm_load(
        "class main\ndim x,float\nlabel start\n  push 7\n  push x\n  callcfunction dumpstatus\n  pop 0\n  pop 0\n  ret\n");
    kq_zad_registerintfunction(gel, "dumpstatus", dumpstatus);
    kq_zadasm_variable("main::x")->value.f = 1.5f;
    run(gel);
    std::string printed = console();
    for (const char* expected : {"Zad state informations\n----------------------\nLoaded class: 0x",
                                 "\"main\"\nCurrent class: 0x", "Adress:line:2:6\n",
                                 "Stack state\n-----------\nIndex:(1)=2\nIndex:(0)=-1\n",
                                 "Stackdata state\n---------------\nIndex:(1)=(float)1.50000\nIndex:(0)=(int)7\n",
                                 "Variables state\n---------------\n$d0=(int)0\n$f0=(float)",
                                 "main::x=(float)1.5"})
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << printed;
}

TEST_F(KqZadRun, FullCallStackGrowsAndWarnsInDebugMode)
{
    // The capacities are 1 for calls and 8 for data. The run itself takes the one call place, so
    // the gosub finds the stack full and it grows to 2.
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  gosub const::sub\n  ret\nlabel sub\n  ret\n", 1, 8);
    kq_sys_setdebugmode(1);
    ptr_tgelcontainer->debugmode = 0;
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(ptr_tgelcontainer->callcapacity, 2);
    EXPECT_EQ(console(), "!Warning: 'gosub' stack overflow\n!Line:3\n!main\n");
}

namespace {

// Receives the class as parameter 0 and the instruction index as parameter 1, and answers with the
// same codes as the container's hook.
int hookdecision(kq_tgelcontainer*, kq_tplugin*)
{
    consulted.push_back(kq_plugin_callbackgetintparameter(1));
    EXPECT_EQ(kq_plugin_callbackgetvoidparameter(0), ptr_tgelthread->gel);
    return -2;
}

} // namespace

TEST_F(KqZadDebugger, ARegisteredDebuggerCallbackDecides)
{
    kq_plugin_callbackinsert("kq_geltools_debuggercb", hookdecision);
    kq_zad_setbreakpoint();
    EXPECT_EQ(run(gel), 0);
    // SetUp() installed the scripted hook too, and it writes to the same list. A single entry
    // shows that the registered callback is asked in its place.
    EXPECT_EQ(consulted, (std::vector<int>{0}));
    EXPECT_EQ(intof("$d0"), 1);
}

// A class whose last instruction goes on (only a damaged program can) stops there.
TEST_F(KqZadRun, RunningPastTheLastInstructionStops)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  mov $d1,4\n");
    EXPECT_EQ(run(gel), 0);
    // The mov has taken effect before the stop, and the run still answers 0 with its call stack
    // emptied.
    EXPECT_EQ(intof("$d1"), 4);
    EXPECT_EQ(console(), "!Error: kq_zad_execute() end of code reached\n!Line:3\n!main\n");
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}
