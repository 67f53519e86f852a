// Select and case: the chain of case blocks, the errors, and selects run on the script machine,
// nested ones included.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Compiles selects and checks the chain of tests and jumps they turn into, the register that holds
// the selected value, and the refusals. The programs run through printed then show that nested
// selects and selects inside called functions do not disturb that value.
class KqCompileSelect : public KqCompileTest {};

// Put in front of the sources so that k, x and f exist; f is a float, which decides the kind of
// register a select on it uses.
constexpr const char* kDeclarations = "dim k,int\n"
                                      "dim x,int\n"
                                      "dim f,float\n";

} // namespace

// Each failing case test jumps to the next case's test; every body ends with a jump to the end.
TEST_F(KqCompileSelect, CasesChainIfBlocksOnTheSelectedValue)
{
    // Both spellings of case must compile to the same listing, so one expectation serves for the
    // two rounds.
    for (const char* first : {"case 1", "case(1)"}) {
        ASSERT_EQ(precompile(std::string(kDeclarations).append("select k\n").append(first).append(
                      "\nx=5\ncase 2\nx=6\ndefault\nx=0\nendselect")),
                  1)
            << console();
        // The selected value is copied to $d127 once, and "ifequ 0,0" jumps straight to the first
        // test. With k = 2, the test against 1 jumps to label@3, the test against 2 falls through,
        // x becomes 6 and the goto leaves to label@0. The default is a test that cannot fail:
        // "ifnotequ 1,1" never jumps, so its body runs whenever it is reached.
        EXPECT_EQ(labelledlisting(),
                  (Lines{"mov $d127,k",           "ifequ 0,0,label@1", "goto label@0",         "label label@2",
                         "label label@1",         "ifnotequ $d127,1,label@3", "mov x,5",       "goto label@0",
                         "label label@4",         "label label@3",     "ifnotequ $d127,2,label@5", "mov x,6",
                         "goto label@0",          "label label@6",     "label label@5",        "ifnotequ 1,1,label@7",
                         "mov x,0",               "label label@8",     "label label@7",        "label label@0",
                         "end 0"}))
            << first;
        // The endselect must take its entry off the stack; one left behind would make a later case
        // or endselect believe that a select is still open.
        EXPECT_EQ(state()->selectstack.count, 0);
        // A new compilation numbers its labels from 0 again, which the expected listing of the
        // second round depends on.
        discardcompilation();
    }
}

TEST_F(KqCompileSelect, AFloatValueIsSelectedInAFloatRegister)
{
    ASSERT_EQ(precompile(std::string(kDeclarations).append("select f\ncase 1.5\nendselect")), 1) << console();
    Lines compiled = listing();
    EXPECT_EQ(compiled[0], "mov $f127,f");
    // This listing leaves the label lines out, so the first case test comes at index 3, after the
    // mov, the ifequ and the goto.
    EXPECT_EQ(compiled[3], "ifnotequ $f127,1.5,label@3");
}

TEST_F(KqCompileSelect, MisplacedStatementsAreRefused)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // A select takes exactly one value and needs at least one case before its default or its
    // endselect. After default only endselect may follow, in either spelling of case.
    const Case cases[] = {
        {"select", "Error: 'select', invalid argument"},
        {"select k,x", "Error: 'select', invalid argument"},
        {"case 1", "Error: 'case', without select"},
        {"case(1)", "Error: 'case', without select"},
        {"select k\ncase", "Error: 'case', invalid argument"},
        {"select k\ncase 1\ndefault\ncase 2", "Error: 'case', used after default"},
        {"select k\ncase 1\ndefault\ncase(2)", "Error: 'case', used after default"},
        {"default", "Error: 'default', without select"},
        {"select k\ndefault", "Error: 'default', used without case"},
        {"select k\ncase 1\ndefault\ndefault", "Error: 'default', allready used"},
        {"select k\ncase 1\ndefault 1", "Error: 'default', invalid argument"},
        {"endselect", "Error: 'endselect', used without select"},
        {"select k\nendselect", "Error: 'endselect', used without case"},
        {"select k\ncase 1\nendselect\nendselect", "Error: 'endselect', used without select"},
        {"select k\ncase 1\nendselect 1", "Error: 'endselect', invalid argument"},
    };
    // The declarations come first, so that k and x are known and only the misplaced statement can
    // be refused.
    for (const Case& c : cases) expectrefused(std::string(kDeclarations) + c.source, c.message);
}

// A select inside a case body and a multi-condition if inside one leave the outer selected value
// in its register.
TEST_F(KqCompileSelect, NestedSelectsKeepTheirOwnValues)
{
    const std::string source = "dim k,int\n"
                               "dim j,int\n"
                               "label start\n"
                               "for(k,5,<,7,1)\n"
                               "select k\n"
                               "case 5\n"
                               "j = 1\n"
                               "select j\n"
                               "case 1\n"
                               "out 100\n"
                               "endselect\n"
                               "if j,==,1,and,k,==,5\n"
                               "out 200\n"
                               "endif\n"
                               "out $d127\n"
                               "case 6\n"
                               "select 3\n"
                               "case 3\n"
                               "out $d126\n"
                               "endselect\n"
                               "out $d127\n"
                               "endselect\n"
                               "next\n"
                               "end 0";
    // With k = 5 the inner select prints 100, the if prints 200, and $d127 still holds 5. With k =
    // 6 the inner select keeps its 3 in $d126, one register below the outer one, and $d127 still
    // holds 6 after the inner endselect.
    EXPECT_EQ(printed(source), (std::vector<int>{100, 200, 5, 3, 6}));
}

// A script function called while a select is open may select on its own: the caller's selected
// value is kept around the call.
TEST_F(KqCompileSelect, ACaseValueMayCallAFunctionThatSelects)
{
    const std::string source = "declarefunction int,inner,int,v\n"
                               "function inner,v\n"
                               "select v\n"
                               "case 1\n"
                               "return(10)\n"
                               "default\n"
                               "return(20)\n"
                               "endselect\n"
                               "endfunction\n"
                               "dim k,int\n"
                               "label start\n"
                               "for(k,5,<,25,5)\n"
                               "select k\n"
                               "case(inner(1))\n"
                               "out 1\n"
                               "case(inner(2))\n"
                               "out 2\n"
                               "default\n"
                               "out 3\n"
                               "endselect\n"
                               "next\n"
                               "end 0";
    // inner gives 10 for 1 and 20 for anything else, and k takes the values 5, 10, 15 and 20.
    // Hence 5 and 15 reach the default, 10 matches the first case and 20 the second. For 20 the
    // outer value has to survive two calls, each of which runs a select of its own.
    EXPECT_EQ(printed(source), (std::vector<int>{3, 1, 3, 2}));
}

// The registers of nested selects stay above those of the open function's parameters and locals.
TEST_F(KqCompileSelect, SelectsNestAsDeepAsTheRegistersAboveTheLocalsAllow)
{
    // Opens the given number of selects inside one another. Each gets a case at once, because a
    // select without one could not be closed.
    auto opened = [](int depth) {
        std::string text;
        for (int k = 0; k < depth; k++) text += "select k\ncase 0\n";
        return text;
    };
    std::string closed;
    // Every endselect starts with a line break, since the text is appended directly to the
    // statement "k=1".
    for (int depth = 0; depth < 63; depth++) closed += "\nendselect";
    // Nested selects take registers downwards from $d127, so 63 of them reach $d65. The console
    // text is cut to 200 characters because a failure at this depth could report a great many
    // lines.
    EXPECT_EQ(precompile("dim k,int\n" + opened(63) + "k=1" + closed), 1) << console().substr(0, 200);
    // The compilation with 63 closed selects is dropped, so that the refused sources start with an
    // empty select stack.
    discardcompilation();
    // The 64th select would need $d64, where the registers of parameters and locals begin.
    expectrefused("dim k,int\n" + opened(63) + "select k", "Error: 'select', too many nested 'select'");
    // The two parameters of f lower the limit by two: 61 selects fit and the 62nd is refused.
    expectrefused("dim k,int\ndeclarefunction nothing,f,int,a,int,b\nfunction f,a,b\n" + opened(61) + "select k",
                  "Error: 'select', too many nested 'select'");
}
