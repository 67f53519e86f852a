// The keyword table and the machine instructions' compile handlers; compiled programs run as the
// same programs built by the test assembler do.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Takes source text through the base fixture's precompile and checks the outcome from three sides:
// the error reported, the listing of the stored instructions, and the registers after a run. The
// helper copies the registers out by value, so a snapshot can still be compared after its gel has
// been freed.
class KqCompileKeyword : public KqCompileTest {
protected:
    // The registers (type and value) after running the class from its first instruction.
    static std::vector<std::pair<int32_t, kq_ptrint>> run(kq_tgel* gel)
    {
        // Execution starts at instruction 0 and leaves its results in the global container, so the
        // cells have to be copied before another program runs.
        kq_zad_execute(gel, 0, 0, 0.0f, 0);
        std::vector<std::pair<int32_t, kq_ptrint>> registers;
        for (int i = 0; i < 3 * KQ_GEL_NBREGISTER; i++) {
            // The value is read through the same member whatever the cell's type, so two runs
            // agree only when type and raw value are equal; floats get no tolerance.
            const kq_tgelcell& cell = ptr_tgelcontainer->variables[i];
            registers.emplace_back(cell.type, cell.value.p);
        }
        return registers;
    }
};

} // namespace

TEST_F(KqCompileKeyword, InstructionErrors)
{
    struct Case {
        const char* source;
        const char* message;
        Lines compiled;
    };
    // A wrong operand count stores nothing, which leaves just the final end. An operand that fails
    // later leaves its instruction behind: "callfunction $d1,nothing" keeps $d1 and drops the
    // unresolved name, while "mov $d1,nothing" keeps that text as well.
    const Case cases[] = {
        {"mov $d1", "Error: 'mov', invalid argument", {"end 0"}},
        {"mov $d1,$d2,$d3", "Error: 'mov', invalid argument", {"end 0"}},
        {"mov $d1 $d2", "Error: 'mov', invalid argument", {"end 0"}},
        {"abs $d1", "Error: 'abs', invalid argument", {"end 0"}},
        {"sqrt $f1", "Error: 'sqrt', invalid argument", {"end 0"}},
        {"goto", "Error: 'goto', label does not exist", {"end 0"}},
        {"gosub 1,2", "Error: 'gosub', label does not exist", {"end 0"}},
        {"return", "Error: 'return', invalid argument", {"end 0"}},
        {"mov $d1,nothing", "Error: Argument undefined: nothing", {"mov $d1,nothing", "end 0"}},
        {"mov $d1,\"\"", "Error: Argument undefined: ", {"mov $d1,", "end 0"}},
        {"mov $d1,const::", "Error: Argument undefined: const::", {"mov $d1,", "end 0"}},
        {"callfunction", "Error: 'callfunction', fonction does not exist", {"callfunction", "end 0"}},
        {"callgelfunction $a1", "Error: 'callgelfunction', fonction does not exist",
         {"callgelfunction $a1", "end 0"}},
        {"callcfunction", "Error: 'callcfunction', fonction_name not found", {"callcfunction", "end 0"}},
        {"callfunction,$d1", "Error: 'callfunction', ' ' not found", {"callfunction", "end 0"}},
        {"callfunction $d1,nothing", "Error: 'callfunction' argument undefined: nothing",
         {"callfunction $d1", "end 0"}},
        {"callgelfunction nothing", "Error: 'callgelfunction' argument undefined: nothing",
         {"callgelfunction", "end 0"}},
        {"callcfunction nothing", "Error: 'callcfunction', function not found.", {"callcfunction", "end 0"}},
    };
    for (const Case& c : cases) {
        // Console text and the open compilation both outlast a precompile. Clearing one before and
        // discarding the other after keeps a case's report and listing free of its predecessor's.
        clearconsole();
        EXPECT_EQ(precompile(c.source), 0) << c.source;
        EXPECT_EQ(console(), report(c.message, 1, c.source)) << c.source;
        EXPECT_EQ(listing(), c.compiled) << c.source;
        discardcompilation();
    }
}

TEST_F(KqCompileKeyword, InstructionsOfTheirOwn)
{
    // callcfunction looks its name up while compiling and fails with "function not found" for an
    // undeclared one, so the declaration has to come first.
    declarefunction("native", KQ_GELFUNCTION_EXTERN);
    ASSERT_EQ(precompile("rem mov nothing at all\n"
                         "nop 1,2\n"
                         "ret 5\n"
                         "return $d1\n"
                         "callfunction $d1,2,$f3\n"
                         "callgelfunction $a1,$a2\n"
                         "callcfunction native,const::x,3"),
              1);
    // Seven source lines give six instructions and the final end: rem stores nothing, nop and ret
    // lose their operands, and const::x is stored as plain x.
    EXPECT_EQ(listing(), (Lines{"nop", "ret", "return $d1", "callfunction $d1,2,$f3", "callgelfunction $a1,$a2",
                                "callcfunction native,x,3", "end 0"}));
    EXPECT_EQ(state()->functionreturned, 1);
}

TEST_F(KqCompileKeyword, ReturnLeavesAFunctionThroughItsExit)
{
    // Compiling an empty source opens a compilation, which gives the state and the gel that the
    // lines below fill in by hand, as if the body of "add" were being compiled.
    ASSERT_EQ(precompile(""), 1);
    declarefunction("add", KQ_GELFUNCTION_SCRIPT);
    define("RESULT", "$d64");
    state()->currentfunction = 0;
    kq_zad_copytext(kq_zad_arrayappend(&state()->locals)->name, "a");
    // The handler is called directly, so the lines it queues can be inspected before they are
    // compiled themselves. RESULT must already be replaced by $d64 in them.
    ASSERT_EQ(kq_zad_compilereturn(compiling(), "return RESULT", 4), 1);
    // Pending lines are taken from the end, so the order in the array is the reverse of the order
    // of execution. The value has to reach register 0 before the goto leaves the function;
    // swapped, the setreg would never be reached.
    ASSERT_EQ(state()->pendinglines.count, 2);
    EXPECT_STREQ(state()->pendinglines.data[1].text, "setreg 0,$d64"); // compiled first
    EXPECT_STREQ(state()->pendinglines.data[0].text, "goto const::add@end");
    EXPECT_EQ(state()->functionreturned, 1);
}

// Every instruction of the common form takes its machine operand count (the square root takes its
// target and its value) and stores the opcode of its row.
TEST_F(KqCompileKeyword, CommonInstructionsTakeTheirOperandCount)
{
    // Opcodes that do not follow the common form; the loop passes over them.
    const int own[] = {0, 1, 4, 5, 9, 10, 77};
    for (int opcode = 0; opcode < KQ_GEL_NBOPCODE; opcode++) {
        if (std::find(std::begin(own), std::end(own), opcode) != std::end(own)) continue;
        std::vector<int> accepted;
        // Each operand count from 0 to 3 is tried with lines such as "name $d1,$d2", and the
        // counts that compile are collected.
        for (int count = 0; count <= 3; count++) {
            std::string line = kq_zad_getkeyword(opcode);
            for (int k = 1; k <= count; k++) line += (k == 1 ? " $d" : ",$d") + std::to_string(k);
            if (precompile(line) == 1) {
                accepted.push_back(count);
                EXPECT_EQ(compiling()->instruction[0].opcode, opcode) << line;
                EXPECT_EQ(compiling()->instruction[0].nbparam, count) << line;
            }
            // Needed after a refused line too, since instruction[0] must belong to the line just
            // compiled.
            discardcompilation();
        }
        int expected = opcode == 33 ? 2 : kq_zad_getnbparam(opcode);
        // The whole list is compared, so an instruction that accepts a second count fails here
        // just as one that accepts none.
        EXPECT_EQ(accepted, std::vector<int>{expected}) << kq_zad_getkeyword(opcode);
    }
}

// Each program runs from its first instruction, assembled and compiled, and leaves the same
// registers; the compiler adds only the final "end(0)".
TEST_F(KqCompileKeyword, CompiledProgramsRunAsAssembledOnes)
{
    struct Program {
        const char* family;
        const char* source;
    };
    // Jump targets are instruction indices counted from 0, as the trailing numbers mark: "ifequ
    // 1,1,3" skips "mov $d1,99". In "jumps", $d1 gets 10 at index 7 and 1 at index 2, and the 1000
    // at index 5 is jumped over, which leaves 11. Programs that handle addresses set those
    // registers to 0 before they end, because an address may differ between the two runs and would
    // spoil the comparison.
    const Program programs[] = {
        {"arithmetic", R"(mov $d1,7
add $d1,5
sub $d1,2
mul $d1,-3
div $d1,4
mov $d2,17
mod $d2,5
mov $d3,12
and $d3,10
or $d3,1
xor $d3,6
not $d3
neg $d2
mov $d4,-9
abs $d5,$d4
sal $d4,2
sar $d4,1
xchg $d4,$d5
mov $f1,2.5
mul $f1,$d1
mov $f2,16.0
sqrt $f2,$f2
end 0)"},
        {"compare", R"(mov $d1,0
ifequ 1,1,3
mov $d1,99
add $d1,1             // 3
ifnotequ 1,1,6
add $d1,10
ifgreat 2,1,8         // 6
add $d1,100
iflow 2.5,$d1,10      // 8
add $d1,1000
ifand 6,1,12          // 10
add $d1,10000
ifnotxor 3,3,14       // 12
add $d1,100000
ifgreatequ $d1,11,16  // 14
add $d1,1000000
end 0                 // 16)"},
        {"jumps", R"(mov $d1,0
gosub 7
add $d1,1
gosub 9
goto 6
add $d1,1000
end $d1               // 6
add $d1,10            // 7
ret
mov $d2,3             // 9
return $d2)"},
        {"stack", R"(push 5
push 2.5
getstackpointer $d1
get $f1,0
get $d2,1
put 7,1
pop $f2
pop $d3
mov $d4,11
pushreg 4
mov $d4,0
popreg 4
setreg 5,3
pushstring $a1
pokeint8 $a1,0,65
peekint8 $a1,0
popstring
mov $a1,0
end 0)"},
        {"memory", R"(addressof $d5
mov $a1,$a0
pokeint $a1,0,1234
peekint $a1,0
mov $d1,$d0
pokefloat32 $a1,0,1.5
peekfloat32 $a1,0
mov $f1,$f0
casttoint 2.7
mov $d2,$d0
casttofloat 3
mov $f2,$f0
mov $a0,0
mov $a1,0
end 0)"},
        {"host calls", R"(callcfunction kq_zad_getnbvariable
mov $d1,$d0
callcfunction kq_zad_setvariableint,6,77
end 0)"},
    };
    for (const Program& program : programs) {
        kq_tgel* assembled = kq_zadasm_loadwith(program.source, kq_zad_ginstall);
        auto expected = run(assembled);
        // Two programs that both did nothing would compare equal, so some cell after the first
        // three must be nonzero.
        EXPECT_TRUE(std::any_of(expected.begin() + 3, expected.end(), [](auto& cell) { return cell.second != 0; }))
            << program.family; // the program did something
        // The listing is taken while the assembled gel still exists; it is freed before the
        // compiled one is built.
        Lines expectedlisting = listing(assembled);
        expectedlisting.push_back("end 0");
        kq_zad_free(assembled);

        declarefunction("kq_zad_getnbvariable", KQ_GELFUNCTION_EXTERN);
        declarefunction("kq_zad_setvariableint", KQ_GELFUNCTION_EXTERN);
        ASSERT_EQ(precompile(program.source), 1) << program.family << "\n" << console();
        // Finishing hands over the compiled gel, which this loop installs, runs and frees itself.
        kq_tgel* compiled = kq_zad_finishprecompilation();
        ASSERT_NE(compiled, nullptr) << program.family;
        // The assembler received the same install function as an argument; here it is called by
        // hand before the gel is listed and run.
        kq_zad_ginstall(compiled);
        EXPECT_EQ(listing(compiled), expectedlisting) << program.family;
        EXPECT_EQ(run(compiled), expected) << program.family;
        kq_zad_free(compiled);
    }
    // Checked once after the loop, so a message printed while any of the programs was compiled or
    // run fails the test.
    EXPECT_EQ(console(), "");
}
