// Loops and jumps: the labels and jumps they compile to, their errors, and loops run on the script
// machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Checks loops from two sides: labelledlisting shows the labels and jumps a source compiles to,
// and printed runs a source and returns the values it passed to out. Refused sources go through
// expectrefused, or through precompile and the console where the exact reports matter.
class KqCompileLoop : public KqCompileTest {};

// Counts from first up to but not including end, so range(0, 4) is 0, 1, 2, 3; it is empty when
// end is not above first.
std::vector<int> range(int first, int end)
{
    std::vector<int> values;
    for (int v = first; v < end; v++) values.push_back(v);
    return values;
}

} // namespace

TEST_F(KqCompileLoop, APlainForCompilesToItsHeadAndTail)
{
    ASSERT_EQ(precompile("dim i,int\ndim x,int\nfor i,0,>=,10,1\nx=x+i\nnext"), 1) << console();
    // The first round jumps to label@1 and so skips the step at label@0. The exit test >= is
    // compiled as its opposite: while i is below 10, iflow jumps to the body at label@4, otherwise
    // the goto leaves to label@2. At the bottom, label@3 sits before the jump back to the step, so
    // going there still advances i.
    EXPECT_EQ(labelledlisting(),
              (Lines{"mov i,0", "goto label@1", "label label@0", "add i,1", "label label@1", "iflow i,10,label@4",
                     "goto label@2", "label label@5", "label label@4", "mov $d1,x", "add $d1,i", "mov x,$d1",
                     "label label@3", "goto label@0", "label label@2", "end 0"}));
}

// The plain form leaves the loop when its comparison holds, the parenthesised form runs while it
// holds.
TEST_F(KqCompileLoop, BothForFormsCountFromZeroToNine)
{
    EXPECT_EQ(printed("dim i,int\nlabel start\nfor i,0,>=,10,1\nout i\nnext\nend 0"), range(0, 10));
    EXPECT_EQ(printed("dim i,int\nlabel start\nfor(i,0,<,10,1)\nout i\nnext\nend 0"), range(0, 10));
    // The step is an expression that gives -3, so i runs 9, 6, 3, 0 and the loop ends when -3
    // fails the test >= 0.
    EXPECT_EQ(printed("dim i,int\nlabel start\nfor(i,9,>=,0,0-3)\nout i\nnext\nend 0"), (std::vector<int>{9, 6, 3, 0}));
}

TEST_F(KqCompileLoop, WhileAndDoLoops)
{
    // No value is assigned to i before the loop; the expected output relies on a declared int
    // starting at 0.
    EXPECT_EQ(printed("dim i,int\nlabel start\nwhile(i,<,4)\nout i\ni+=1\nwend\nend 0"), range(0, 4));
    // The plain while places its head label itself.
    EXPECT_EQ(printed("dim i,int\nlabel start\nwhile i,<,4\nout i\ni+=1\nwend\nend 0"), range(0, 4));
    // Both conditions must hold, so the loop ends at i = 2, where the second one fails, although i
    // is still below 4.
    EXPECT_EQ(printed("dim i,int\nlabel start\nwhile i,<,4,and,i,!=,2\nout i\ni+=1\nwend\nend 0"), range(0, 2));
    // A do loop runs its body once before the first test.
    EXPECT_EQ(printed("dim i,int\nlabel start\ni=7\ndo\nout i\ni+=1\nloopwhile i,<,3\nend 0"), std::vector<int>{7});
    // The parenthesised loopwhile goes round again while its condition holds: i is 1, 2 and then 3
    // at the test, which ends the loop after printing 0, 1, 2.
    EXPECT_EQ(printed("dim i,int\nlabel start\ndo\nout i\ni+=1\nloopwhile(i,<,3)\nend 0"), range(0, 3));
}

TEST_F(KqCompileLoop, ThePlainWhileTestsAtItsHead)
{
    ASSERT_EQ(precompile("dim i,int\nwhile i,<,4\ni+=1\nwend"), 1) << console();
    // The condition i < 4 is tested by its opposite. At i = 4 ifgreatequ jumps to label@3, whose
    // goto leaves to label@1; at i = 3 it falls through to the goto that enters the body at
    // label@4. The wend jumps back to label@0, so the test is made again before each round.
    EXPECT_EQ(labelledlisting(),
              (Lines{"label label@0", "ifgreatequ i,4,label@3", "goto label@4", "label label@3", "goto label@1",
                     "label label@4", "add i,1", "label label@2", "goto label@0", "label label@1", "end 0"}));
}

// Break leaves the innermost loop and continue goes on with its next round, whatever the kinds of
// the loops around it.
TEST_F(KqCompileLoop, BreakAndContinueTargetTheInnermostLoop)
{
    const char* source = "dim i,int\n"
                         "dim j,int\n"
                         "label start\n"
                         "for(i,0,<,4,1)\n"
                         "if i,==,1\n"
                         "continue\n"
                         "endif\n"
                         "j=0\n"
                         "while j,<,10\n"
                         "j+=1\n"
                         "if j,==,2\n"
                         "continue\n"
                         "endif\n"
                         "if j,==,4\n"
                         "break\n"
                         "endif\n"
                         "out(10*i+j)\n"
                         "wend\n"
                         "if i,==,2\n"
                         "break\n"
                         "endif\n"
                         "do\n"
                         "j+=1\n"
                         "if j,==,6\n"
                         "continue\n"
                         "endif\n"
                         "out(100+j)\n"
                         "loopwhile j,<,7\n"
                         "next\n"
                         "end 0";
    // With i = 0 the while prints 1 and 3, skips 2 and breaks at j = 4; the do loop then prints
    // 105, skips 6 and prints 107. With i = 1 the first continue skips the whole round. With i = 2
    // the while prints 21 and 23, and the break after it leaves the for before the do loop runs.
    EXPECT_EQ(printed(source), (std::vector<int>{1, 3, 105, 107, 21, 23}));
}

TEST_F(KqCompileLoop, MisplacedStatementsAreRefused)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // An open if does not count as a loop, so break inside one alone is refused. A closing word
    // that meets an unclosed inner block names the kind of that block, not its own.
    const Case cases[] = {
        {"for i,0,>=,10", "Error: 'for', invalid argument"},
        {"for(i,0,<,10)", "Error: 'for', invalid argument"},
        {"next", "Error: 'next', without for"},
        {"for i,0,>=,10,1\nnext 1", "Error: 'next', invalid argument"},
        {"while i,<", "Error: 'while', invalid argument"},
        {"while i,<,1,and", "Error: 'while', invalid argument"},
        {"wend", "Error: 'wend', without while"},
        {"do 1", "Error: 'do', invalid argument"},
        {"loopwhile i,<,3", "Error: 'loopwhile', without 'do'"},
        {"do\nloopwhile i,<", "Error: 'loopwhile', invalid argument"},
        {"break", "Error: 'break', without 'for', 'while' or 'do' loop"},
        {"if i,==,1\nbreak", "Error: 'break', without 'for', 'while' or 'do' loop"},
        {"for i,0,>=,10,1\nbreak 1", "Error: 'break', invalid argument"},
        {"continue", "Error: 'continue', without 'for', 'while' or 'do' loop"},
        {"do\ncontinue 1", "Error: 'continue', invalid argument"},
        {"for i,0,>=,10,1\nif i,==,1\nnext", "Error: 'next', 'if' used without 'endif'"},
        {"for i,0,>=,10,1\nwhile i,<,3\nnext", "Error: 'next', 'while' used without 'wend'"},
        {"for i,0,>=,10,1\ndo\nnext", "Error: 'next', 'do' used without 'loopwhile'"},
        {"while i,<,3\nif i,==,1\nwend", "Error: 'wend', 'if' used without 'endif'"},
        {"while i,<,3\nfor i,0,>=,10,1\nwend", "Error: 'wend', 'for' used without 'next'"},
        {"while i,<,3\ndo\nwend", "Error: 'wend', 'do' used without 'loopwhile'"},
        {"do\nif i,==,1\nloopwhile i,<,3", "Error: 'loopwhile', 'if' used without 'endif'"},
        {"do\nfor i,0,>=,10,1\nloopwhile i,<,3", "Error: 'loopwhile', 'for' used without 'next'"},
        {"do\nwhile i,<,3\nloopwhile i,<,3", "Error: 'loopwhile', 'while' used without 'wend'"},
    };
    // The variable is declared in front of each source, so an undeclared i cannot be the reason
    // for the refusal.
    for (const Case& c : cases) expectrefused(std::string("dim i,int\n") + c.source, c.message);
}

TEST_F(KqCompileLoop, ANestingErrorEmptiesTheStackOfThatKind)
{
    // The ifs are all dropped, the outer one included; the for stays open to the end.
    EXPECT_EQ(precompile("dim i,int\nif i,==,0\nfor i,0,>=,10,1\nif i,==,1\nif i,==,2\nnext"), 0);
    EXPECT_EQ(console(), report("Error: 'next', 'if' used without 'endif'", 6, "next") +
                             report("Error: 'for' used without 'next'", 7, ""));
}

TEST_F(KqCompileLoop, LoopsLeftOpenAreReportedAtTheEnd)
{
    EXPECT_EQ(precompile("dim i,int\nfor i,0,>=,10,1\nwhile i,<,3\ndo"), 0);
    EXPECT_EQ(console(), report("Error: 'for' used without 'next'", 5, "") +
                             report("Error: 'while' used without 'wend'", 5, "") +
                             report("Error: 'do' used without 'loopwhile'", 5, ""));
}

// Generated labels go on counting over the documents of one compilation, so the second document's
// blocks do not take the first one's labels.
TEST_F(KqCompileLoop, TwoDocumentsOfOneCompilationTakeDifferentLabels)
{
    ASSERT_EQ(precompile(std::string(kOutDeclaration) + "dim i,int\nlabel first\nfor(i,0,<,2,1)\nout i\nnext"), 1)
        << console();
    // The second document uses i and out without declaring them again: declarations last as long
    // as the compilation does.
    ASSERT_EQ(precompile("label second\nfor(i,5,<,7,1)\nout i\nnext"), 1) << console();
    // Both documents end up in one gel, which is why their labels share one namespace and a
    // repeated number would send a jump into the other document's loop.
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    // The gel's out function is bound before either part runs, since both loops call it.
    bindout(gel);
    run(gel, "first");
    run(gel, "second");
    // The values of both runs add up in order. The run from "first" must stop at the end of its
    // own document; running on into the second loop would give 5 and 6 twice.
    EXPECT_EQ(outvalues(), (std::vector<int>{0, 1, 5, 6}));
}
