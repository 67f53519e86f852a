// Statement and expression rewriting: the generated lines, and compiled expressions run on the
// script machine against the same expressions computed in C++.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// The declarations the rewriting examples use: ints a, b, c, i; floats x, y; a script function f
// with a float result, an external g and a script function h with int results.
constexpr const char* kDeclarations = "dim a,int\n"
                                      "dim b,int\n"
                                      "dim c,int\n"
                                      "dim i,int\n"
                                      "dim x,float\n"
                                      "dim y,float\n"
                                      "declarefunction float,f,int,p,int,q\n"
                                      "declareexternfunction int,g,int,p\n"
                                      "declarefunction int,h,float,p\n";

// Feeds single statements to the lexical stage and reads back the generated lines before they are
// compiled. The stage leaves them on state()->pendinglines, and its errors in
// state()->compileerror and on the console; rewrite empties the first, while the tests reset the
// other two where needed. The last tests compile whole programs instead, and one result is run and
// compared with C++ arithmetic.
class KqRewrite : public KqCompileTest {
protected:
    // The line number the statements are reported with: one past the declarations.
    static constexpr int kLine = 11;

    // The tests see three results: 1 when lines were generated, 0 when the line was left as it is
    // or refused with a message, -1 when it was empty or replaced by a for or case expansion.
    struct Rewritten {
        int result;
        Lines lines; // in the order they are compiled
    };

    // Runs the lexical stage on a statement and takes back the lines it left pending.
    static Rewritten rewrite(const char* statement)
    {
        char line[KQ_GEL_TEXTSIZE];
        kq_zad_copytext(line, statement);
        Rewritten r{kq_zad_lexical(compiling(), line), {}};
        kq_tgelstack<kq_tgeltext>& pending = state()->pendinglines;
        // The pending lines form a stack whose top is compiled next, so they are read from the top
        // down.
        for (int i = pending.count - 1; i >= 0; i--) r.lines.push_back(pending.data[i].text);
        // Lines left here would turn up behind those of the next statement.
        kq_zad_stackfree(&pending);
        return r;
    }

    static Lines lines(const char* statement) { return rewrite(statement).lines; }

    void SetUp() override
    {
        KqCompileTest::SetUp();
        // The nine declarations end in a newline, so an empty tenth line is read as well and the
        // counter stops at 11, the value of kLine.
        ASSERT_EQ(precompile(kDeclarations), 1) << console();
    }
};

} // namespace

// Operators have no precedence; brackets alone group. b + c * 2 is computed as (b + c) * 2 in $d1,
// while (c * 2) gets $d2 of its own. A float operand or target moves the work to the $f registers.
// After a variable, <= and >= are shift assignments, not comparisons.
TEST_F(KqRewrite, StatementsBecomeInstructionLines)
{
    struct Case {
        const char* statement;
        Lines lines;
    };
    // A call of the script functions f and h stands between pushreg and popreg, so a temporary
    // filled earlier, like $d1 in b + h(x), survives it. The external g and casttoint have no such
    // pair. In g(b) + g(c) the first result leaves $d0 before the second call overwrites it.
    const Case cases[] = {
        {"a = b + c * 2", {"mov $d1,b", "add $d1,c", "mul $d1,2", "mov a,$d1"}},
        {"a = b + (c * 2)", {"mov $d1,b", "mov $d2,c", "mul $d2,2", "add $d1,$d2", "mov a,$d1"}},
        {"a = 3", {"mov a,3"}},
        {"a += 1", {"add a,1"}},
        {"a = -b", {"mov $d1,b", "neg $d1", "mov a,$d1"}},
        {"a = -5", {"mov a,-5"}},
        {"x = -2.5", {"mov x,-2.5"}},
        {"x = -(-0.000001)", {"mov x,0.000001"}},
        {"x = f(y,2)", {"pushreg 1", "f y,2", "popreg 1", "mov x,$f0"}},
        {"if(a+1,<,b)", {"mov $d2,a", "add $d2,1", "if $d2,<,b"}},
        {"a <= 2", {"sal a,2"}},
        {"a >= 2", {"sar a,2"}},
        {"a = b +", {"mov $d1,b"}},
        {"a = (((b)))", {"mov a,b"}},
        {"x = 1 + a", {"mov $f1,1", "add $f1,a", "mov x,$f1"}},
        {"a = x * 2", {"mov $f1,x", "mul $f1,2", "mov a,$f1"}},
        {"a = string::\"x\" + 4", {"mov $a1,string::\"x\"", "add $a1,4", "mov a,$a1"}},
        {"a = string::\"p, q\"", {"mov a,\"string::p, q\""}},
        {"a = g(b) + g(c)", {"g b", "mov $d1,$d0", "g c", "add $d1,$d0", "mov a,$d1"}},
        {"a = b + h(x)", {"mov $d1,b", "pushreg 1", "h x", "popreg 1", "add $d1,$d0", "mov a,$d1"}},
        {"h(a)", {"h a", "mov $d1,$d0"}},
        {"undeclared(1, a)", {"undeclared 1,a"}},
        {"end(0)", {"end 0"}},
        {"a = casttoint(x) + peekfloat(b, 4)",
         {"casttoint x", "mov $d1,$d0", "peekfloat b,4", "add $d1,$f0", "mov a,$d1"}},
    };
    for (const Case& c : cases) {
        Rewritten r = rewrite(c.statement);
        EXPECT_EQ(r.lines, c.lines) << c.statement;
        EXPECT_EQ(r.result, 1) << c.statement;
        EXPECT_EQ(state()->compileerror, 0) << c.statement;
    }
    EXPECT_EQ(console(), "");
}

// A call keeps its name as written; its parameters and result are those of the function the name
// stands for.
TEST_F(KqRewrite, ACallByADefinedNameTakesTheFunctionsResult)
{
    define("HALF", "h");
    // The parameter of h is a float, so b+1 is computed in $f3 although b is an int; the int
    // result comes from $d0.
    EXPECT_EQ(lines("a = HALF(b+1)"),
              (Lines{"mov $f3,b", "add $f3,1", "pushreg 1", "HALF $f3", "popreg 1", "mov a,$d0"}));
}

TEST_F(KqRewrite, PlainInstructionsAreDispatchedUnchanged)
{
    for (const char* line : {"add a,1", "if a,==,b", "mov a,b", "label here", "datastring \"(a = b)\""})
        EXPECT_EQ(rewrite(line).result, 0) << line;
    char empty[KQ_GEL_TEXTSIZE] = "";
    EXPECT_EQ(kq_zad_lexical(compiling(), empty), -1);
}

TEST_F(KqRewrite, TheSameStatementTwiceTakesTheSameTemporaries)
{
    const char* statement = "a = (b + 1) * (c - h(x))";
    // The numbering of temporaries starts again with each statement, so the registers do not
    // depend on what was rewritten before.
    Lines first = lines(statement);
    EXPECT_EQ(lines(statement), first);
    EXPECT_EQ(first.back(), "mov a,$d1");
}

TEST_F(KqRewrite, ErrorsMarkTheCompilation)
{
    struct Case {
        const char* statement;
        std::string report; // printed by the stage itself, empty when it only marks the error
    };
    // In a == b the second = stands where an operand is expected and is reported as one. The last
    // two statements set compileerror without printing; in a full compilation the line loop then
    // reports the statement.
    const Case cases[] = {
        {"a == b", report("Error: Using invalid type", kLine, "=")},
        {"a = nothing + 1", report("Error: Using invalid type", kLine, "nothing")},
        {"a = (b", report("Error: Using invalid type", kLine, "")}, // the term is missing
        {"a = -", ""},
        {"a = b c", ""},
    };
    for (const Case& c : cases) {
        clearconsole();
        state()->compileerror = 0;
        rewrite(c.statement);
        EXPECT_EQ(state()->compileerror, 1) << c.statement;
        EXPECT_EQ(console(), c.report) << c.statement;
    }
}

TEST_F(KqRewrite, ParenthesisedForExpandsTheLoopHead)
{
    // A known start makes the labels predictable: 5 marks the step, 6 the test and 7 the exit. The
    // step stands before the test, so the first pass has to jump over it to 6. The counter ends at
    // 9, so four numbers, 5 to 8, are taken.
    state()->labelcounter = 5;
    Rewritten r = rewrite("for(i,0,<,10,1)");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.lines, (Lines{"i=0", "goto const::label@6", "label label@5", "i+=1", "label label@6", "if(i,<,10)",
                              "else", "goto const::label@7", "endif"}));
    ASSERT_EQ(state()->forstack.count, 1);
    EXPECT_EQ(state()->forstack.data[0], 5);
    EXPECT_EQ(state()->labelcounter, 9);
    // One operand too few, one too many, and a name outside the brackets: each prints a message
    // but generates nothing, takes no label and leaves compileerror at 0.
    for (const char* malformed : {"for(i,0,<,10)", "for(i,0,<,10,1,2)", "for i(0,<,10,1)"}) {
        clearconsole();
        r = rewrite(malformed);
        EXPECT_EQ(r.result, 0) << malformed;
        EXPECT_EQ(r.lines, Lines{}) << malformed;
        EXPECT_EQ(console(), report("Error: 'for', invalid argument", kLine, malformed)) << malformed;
    }
    EXPECT_EQ(state()->labelcounter, 9);
    EXPECT_EQ(state()->compileerror, 0);
}

TEST_F(KqRewrite, ParenthesisedCaseTestsTheSelectedValue)
{
    EXPECT_EQ(rewrite("case(3)").result, 0);
    EXPECT_EQ(console(), report("Error: 'case', without select", kLine, "case(3)"));
    *kq_zad_arrayappend(&state()->selectstack) = kq_tgelselect{0, 1, 12};
    // The pushed entry carries label 12. A new case first leaves the one before it through that
    // label and closes its if, then compares with $f127, which holds the selected value.
    Rewritten r = rewrite("case(a+1)");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.lines, (Lines{"goto const::label@12", "endif", "if($f127,==,a+1)"}));
    EXPECT_EQ(state()->selectstack.data[0].casecount, 1);
    clearconsole();
    // -1 stands for a default already seen. It is still in place for case(4,5), which is refused
    // for its arguments instead, so their count is checked first.
    state()->selectstack.data[0].casecount = -1;
    EXPECT_EQ(rewrite("case(4)").result, 0);
    EXPECT_EQ(console(), report("Error: 'case', used after default", kLine, "case(4)"));
    clearconsole();
    EXPECT_EQ(rewrite("case(4,5)").result, 0);
    EXPECT_EQ(console(), report("Error: 'case', invalid argument", kLine, "case(4,5)"));
}

TEST_F(KqRewrite, ElseIfAndWhilePlaceTheirLabelsFirst)
{
    *kq_zad_arrayappend(&state()->ifstack) = kq_tgelifblock{3, 4};
    // A block that was taken jumps to label 4, past the rest. Label 3 is where the failed test
    // before it arrives, so it must stand in front of the new test.
    EXPECT_EQ(lines("elseif(a,==,b)"), (Lines{"goto const::label@4", "label label@3", "elseif a,==,b"}));
    // The lines above were taken back and not compiled, so label 3 is defined by hand. Once it
    // exists, elseif2 comes out without the goto and label.
    ASSERT_EQ(kq_zad_compilelabel(compiling(), "label label@3", 11), 1);
    EXPECT_EQ(lines("elseif2(a,==,b,&&,c,!=,1)"), (Lines{"elseif2 a,==,b,&&,c,!=,1"}));
    // while marks its start with the current number but does not advance the counter, which is
    // still 7 afterwards.
    state()->labelcounter = 7;
    EXPECT_EQ(lines("while(a,<,b)"), (Lines{"label label@7", "while a,<,b"}));
    EXPECT_EQ(state()->labelcounter, 7);
}

// Temporaries stay below the registers of the control statements, and inside a function body
// below its parameters' and locals' registers.
TEST_F(KqRewrite, TemporariesAreBounded)
{
    // "a=1+(1+(...(1)))": one temporary for each group but the innermost, and one for the whole.
    auto nested = [](int depth) {
        std::string text = "a=1";
        for (int k = 0; k < depth; k++) text += "+(1";
        return text + std::string(depth, ')');
    };
    std::string fits = nested(126); // 126 temporaries
    // 126 groups make 3 + 4 * 126 = 507 characters and 127 make 511. Both must fit the text size,
    // so that the refusal is about registers and not about a cut line.
    ASSERT_LT(fits.size(), static_cast<size_t>(KQ_GEL_TEXTSIZE));
    EXPECT_EQ(rewrite(fits.c_str()).result, 1);
    EXPECT_EQ(state()->compileerror, 0);
    EXPECT_EQ(console(), "");
    std::string over = nested(127);
    ASSERT_LT(over.size(), static_cast<size_t>(KQ_GEL_TEXTSIZE));
    rewrite(over.c_str());
    EXPECT_EQ(state()->compileerror, 1);
    std::string refused =
        "!Error: Expression needs too many temporary registers\n!Line:" + std::to_string(kLine) + "\n!a=1+";
    EXPECT_EQ(console().substr(0, refused.size()), refused); // the console wraps the statement

    clearconsole();
    state()->compileerror = 0;
    // Within the body of h half the room is left: 63 groups fit and 64 do not.
    ASSERT_EQ(kq_zad_compilefunction(compiling(), "function h,p", 10), 1);
    // Drops anything the function line left pending, which rewrite would otherwise return along
    // with its own lines.
    kq_zad_stackfree(&state()->pendinglines);
    EXPECT_EQ(rewrite(nested(63).c_str()).result, 1);
    EXPECT_EQ(state()->compileerror, 0);
    rewrite(nested(64).c_str());
    EXPECT_EQ(state()->compileerror, 1);
}

TEST_F(KqRewrite, CompiledStatementsComputeWhatCppComputes)
{
    discardcompilation();
    ASSERT_EQ(precompile("class calc\n"
                         "declarefunction int,sq,int,v\n"
                         "function sq,v\n"
                         "return(v * v)\n"
                         "endfunction\n"
                         "declarefunction float,half,float,v\n"
                         "function half,v\n"
                         "return(v / 2)\n"
                         "endfunction\n"
                         "declarefunction int,mix,int,m,float,n\n"
                         "function mix,m,n\n"
                         "return(sq(m) + half(n) * 2)  ; (sq(m) + the int of half(n)) * 2\n"
                         "endfunction\n"
                         "dim a,int\n"
                         "dim b,int\n"
                         "dim c,int\n"
                         "dim x,float\n"
                         "dim y,float\n"
                         "dim r0,int : dim r1,int : dim r2,int : dim r3,int : dim r4,int : dim r5,int\n"
                         "dim r6,int : dim r7,int : dim r8,int : dim r9,int : dim r10,int\n"
                         "dim f0,float : dim f1,float : dim f2,float : dim f3,float\n"
                         "label start\n"
                         "a = 7 : b = -3 : c = 2147483647 : x = 2.5 : y = -0.75\n"
                         "r0 = a + b * c\n"
                         "r1 = c + a\n"
                         "r2 = 2 + 3 * 4 - 1\n"
                         "r3 = a / b + a % b * 100\n"
                         "r4 = (a | 8) ^ (b & 12) - (-a)\n"
                         "r5 = a < 3 > 1\n"
                         "r6 = x * a\n"
                         "r7 = sq(a) + sq(sq(b) - 1)\n"
                         "r8 = mix(a, x) - mix(b, y + 1)\n"
                         "r9 = (c * (a + (b * (a - b)))) / 3\n"
                         "r10 = -c - 2 - a\n"
                         "f0 = x * y + 1.5\n"
                         "f1 = a / 2\n"
                         "f2 = half(x - half(y)) * (y - 3)\n"
                         "f3 = x / (y + 0.75)\n"
                         "end 0"),
              1)
        << console();
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    run(gel);
    // An empty data stack shows that the pushes and pops around the calls, nested ones included,
    // balance.
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);

    // Left to right, 32-bit wrapping; shifts and the float conversions as the machine does them.
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    const int32_t a = 7, b = -3, c = 2147483647;
    const float x = 2.5f, y = -0.75f;
    auto sq = [&](int32_t v) { return wrap(static_cast<int64_t>(v) * v); };
    auto half = [](float v) { return v / 2.0f; };
    // half's float is turned into an int before it joins the int sum: mix(7, 2.5) is (49 + 1) * 2
    // = 100, not (49 + 1.25) * 2.
    auto mix = [&](int32_t m, float n) { return (sq(m) + static_cast<int32_t>(half(n))) * 2; };
    // Large products are formed in 64 bits and then wrapped: r0 is 4 * 2147483647 = 8589934588,
    // which leaves -4. r3 runs through -2, 5 and 2 to 200, and r5 shifts 7 to 56 and then to 28.
    const int32_t ints[] = {
        wrap(static_cast<int64_t>(wrap(a + b)) * c),
        wrap(static_cast<int64_t>(c) + a),
        (2 + 3) * 4 - 1,
        ((a / b + a) % b) * 100,
        ((a | 8) ^ (b & 12)) - (-a),
        (a << 3) >> 1,
        static_cast<int32_t>(x * static_cast<float>(a)),
        sq(a) + sq(sq(b) - 1),
        mix(a, x) - mix(b, y + 1.0f),
        wrap(static_cast<int64_t>(c) * (a + (b * (a - b)))) / 3,
        wrap(static_cast<int64_t>(-c) - 2 - a),
    };
    for (int k = 0; k < 11; k++) EXPECT_EQ(intof(("calc::r" + std::to_string(k)).c_str()), ints[k]) << "r" << k;
    // The inputs are exact in binary, so the floats can be compared for equality; f0 is -1.875 +
    // 1.5 = -0.375. f1 is 3.5, since the float target makes a / 2 a float division.
    const float floats[] = {
        x * y + 1.5f, static_cast<float>(a) / 2.0f, half(x - half(y)) * (y - 3.0f),
        0.0f, // the machine's division by 0.0 gives 0.0
    };
    for (int k = 0; k < 4; k++) EXPECT_EQ(floatof(("calc::f" + std::to_string(k)).c_str()), floats[k]) << "f" << k;
}

// The line loop reports the stage's error with the statement and compiles nothing after it, not
// even the lines generated before the error.
TEST_F(KqRewrite, LexicalErrorsStopTheCompilation)
{
    discardcompilation();
    EXPECT_EQ(precompile("dim a,int\nmov a,1\na = 2 + 3 ~ 4\nmov a,nothing"), 0);
    EXPECT_EQ(console(), report("Error: Lexical expression error found", 3, "a = 2 + 3 ~ 4"));
    EXPECT_EQ(listing(), (Lines{"mov a,1", "end 0"}));
    discardcompilation();
    clearconsole();
    EXPECT_EQ(precompile("dim a,int\ndim b,int\na == b"), 0);
    // Two reports appear: the stage names the symbol, then the line loop names the whole
    // statement.
    EXPECT_EQ(console(), report("Error: Using invalid type", 3, "=") +
                             report("Error: Lexical expression error found", 3, "a == b"));
}
