// Conditional statements: the blocks and labels they compile to, their comparators and errors, and
// compiled conditions run on the script machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class KqCompileIf : public KqCompileTest {};

constexpr const char* kDeclarations = "dim a,int\n"
                                      "dim b,int\n"
                                      "dim x,int\n";

} // namespace

// Each test jumps past its branch when the condition fails. label@0 and label@2 are the failure
// exits of the if and the elseif, and label@1 is the common end. A taken branch leaves through
// "goto label@1", except the else branch, which comes last and simply falls into it.
TEST_F(KqCompileIf, ABlockWithElseifAndElseCompilesToTestsJumpsAndLabels)
{
    ASSERT_EQ(precompile(std::string(kDeclarations).append("if(a,==,1)\n"
                                                           "x=1\n"
                                                           "elseif(a,==,2)\n"
                                                           "x=2\n"
                                                           "else\n"
                                                           "x=3\n"
                                                           "endif")),
              1)
        << console();
    EXPECT_EQ(labelledlisting(), (Lines{"ifnotequ a,1,label@0", "mov x,1", "goto label@1", "label label@0",
                                        "ifnotequ a,2,label@2", "mov x,2", "goto label@1", "label label@2", "mov x,3",
                                        "label label@1", "end 0"}));
    // The endif must take its block off the stack, or a later endif would find a block that is
    // already closed.
    EXPECT_EQ(state()->ifstack.count, 0);
    // Three labels were handed out, numbered 0 to 2: two failure exits and one end.
    EXPECT_EQ(state()->labelcounter, 3);
}

// The plain elseif jumps out of the previous branch and places its failure exit like the
// parenthesised one, with one condition or several.
TEST_F(KqCompileIf, PlainElseifPlacesTheLabelsOfTheParenthesisedForm)
{
    for (const char* elseif : {"elseif a,==,2", "elseif(a,==,2)"}) {
        ASSERT_EQ(precompile(std::string(kDeclarations).append("if a,==,1\nx=1\n").append(elseif).append("\nx=2\nendif")), 1)
            << console();
        // With no else, the end label and the last failure exit both land at the endif, so label@1
        // and label@2 stand side by side before "end 0".
        EXPECT_EQ(labelledlisting(),
                  (Lines{"ifnotequ a,1,label@0", "mov x,1", "goto label@1", "label label@0", "ifnotequ a,2,label@2",
                         "mov x,2", "label label@1", "label label@2", "end 0"}))
            << elseif;
        // The next spelling expects numbering from label@0 again, so it has to start from a fresh
        // state.
        discardcompilation();
    }
    // Builds a runnable program that prints the number of the branch taken, with two conditions on
    // each elseif, once in the plain form and once with the count in the name (elseif2).
    auto program = [](int a, int b) {
        return "dim a,int\ndim b,int\nlabel start\na=" + std::to_string(a) + ":b=" + std::to_string(b) +
               "\nif a,==,1\nout 1\nelseif a,==,2,and,b,==,3\nout 2\nelseif2 a,==,4,or,b,==,5\nout 3\nelse\nout 4\n"
               "endif\nend 0";
    };
    struct Case {
        int a, b, printed;
    };
    // The pair 2,4 meets a==2 but not b==3, then fails both halves of the or, and so reaches the
    // else and prints 4. The pair 0,5 prints 3 through the second half of the or alone.
    for (const Case c : {Case{1, 0, 1}, Case{2, 3, 2}, Case{2, 4, 4}, Case{4, 0, 3}, Case{0, 5, 3}, Case{0, 0, 4}})
        EXPECT_EQ(printed(program(c.a, c.b)), std::vector<int>{c.printed}) << c.a << "," << c.b;
}

// The compiled jump skips the body, so it carries the negated relation: "<" becomes ifgreatequ and
// "&&" becomes ifnotand.
TEST_F(KqCompileIf, EachComparatorTestsTheOppositeRelation)
{
    struct Case {
        const char* comparator;
        const char* thenform;
        const char* jump;
    };
    const Case cases[] = {
        {"==", "ifequ_then", "ifnotequ"},   {"!=", "ifnotequ_then", "ifequ"},  {"<>", "ifnotequ_then", "ifequ"},
        {"<", "iflow_then", "ifgreatequ"},  {"<=", "iflowequ_then", "ifgreat"}, {">", "ifgreat_then", "iflowequ"},
        {">=", "ifgreatequ_then", "iflow"}, {"||", "ifor_then", "ifnotor"},    {"!|", "ifnotor_then", "ifor"},
        {"&&", "ifand_then", "ifnotand"},   {"!&", "ifnotand_then", "ifand"},  {"^^", "ifxor_then", "ifnotxor"},
        {"!^", "ifnotxor_then", "ifxor"},
    };
    for (const Case& c : cases) {
        std::string condition = std::string("a,") + c.comparator + ",b";
        ASSERT_EQ(precompile(std::string(kDeclarations)
                                 .append("if ")
                                 .append(condition)
                                 .append("\nendif\nif 1,==,1\nelseif ")
                                 .append(condition)
                                 .append("\nendif")),
                  1)
            << c.comparator << console();
        // The first block uses label@0 and also takes number 1 for its end, though nothing jumps
        // there, so the second block starts at label@2. Its end is label@3 and the failure exit of
        // its elseif is label@4. The label lines themselves do not show in this listing.
        EXPECT_EQ(listing(), (Lines{std::string(c.jump) + " a,b,label@0", "ifnotequ 1,1,label@2", "goto label@3",
                                    std::string(c.jump) + " a,b,label@4", "end 0"}))
            << c.comparator;
        discardcompilation();
        // The one-word form has the relation in its name and takes just the two operands, yet must
        // give the same jump and close with the same endif.
        ASSERT_EQ(precompile(std::string(kDeclarations) + c.thenform + " a,b\nendif"), 1) << c.comparator;
        EXPECT_EQ(listing(), (Lines{std::string(c.jump) + " a,b,label@0", "end 0"})) << c.thenform;
        discardcompilation();
    }
}

// Eight relations with values on either side, run: the body runs exactly when the relation holds.
TEST_F(KqCompileIf, ComparisonsRunAsCppComparesThem)
{
    // "<>" is left out because it compiles to the same jump as "!=". The order must match the
    // results array in holds, since one index k picks from both.
    const char* comparators[] = {"==", "!=", "<", "<=", ">", ">=", "||", "!|", "&&", "!&", "^^", "!^"};
    auto holds = [](int k, int a, int b) {
        // The bitwise relations test whether the combined value is non-zero. For 5 and 2, the or
        // gives 7, the and gives 0 and the xor gives 7, so "||", "!&" and "^^" hold.
        const bool results[] = {a == b,       a != b, a < b, a <= b, a > b, a >= b, (a | b) != 0, (a | b) == 0,
                                (a & b) != 0, (a & b) == 0, (a ^ b) != 0, (a ^ b) == 0};
        return results[k];
    };
    std::string source = "dim a,int\ndim b,int\nlabel start\n";
    std::vector<int> expected;
    // Covers equal, smaller, larger, zero and negative operands. With twelve comparators each, the
    // six pairs make one program of 72 blocks, whose output is compared in order.
    const int pairs[][2] = {{3, 3}, {2, 5}, {5, 2}, {0, 0}, {6, 1}, {-4, 4}};
    for (const auto& pair : pairs)
        for (int k = 0; k < 12; k++) {
            source += "a=" + std::to_string(pair[0]) + ":b=" + std::to_string(pair[1]) + "\nif(a," + comparators[k] +
                      ",b)\nout 1\nelse\nout 0\nendif\n";
            expected.push_back(holds(k, pair[0], pair[1]));
        }
    EXPECT_EQ(printed(source + "end 0"), expected);
}

// Conditions joined by connectors are all evaluated, left to right, each combined into the truth
// value with its connector.
TEST_F(KqCompileIf, SeveralConditionsCombineLeftToRight)
{
    ASSERT_EQ(precompile(std::string(kDeclarations) + "if a,==,1,and,b,==,2\nendif"), 1) << console();
    // $d127 holds the truth value. Each condition uses two labels to put 1 or 0 into it, the first
    // with mov and the next with its connector. The second test runs even when the first has
    // failed, because label@1 comes before it. Only the closing ifequ decides whether the body is
    // skipped, so the block's own labels are 4 and 5.
    EXPECT_EQ(labelledlisting(),
              (Lines{"ifnotequ a,1,label@0",    "mov $d127,1",          "goto label@1",          "label label@0",
                     "mov $d127,0",             "label label@1",        "ifnotequ b,2,label@2",  "and $d127,1",
                     "goto label@3",            "label label@2",        "and $d127,0",           "label label@3",
                     "ifequ $d127,0,label@4", "label label@5",       "label label@4",         "end 0"}));
    discardcompilation();
    struct Case {
        const char* condition;
        bool (*reference)(int a, int b, int x);
    };
    // Each condition is paired with the same expression in C++. The last has eight conditions and
    // holds for only 4 of the 27 value sets, such as 1,2,3, while 1,3,3 fails on b!=x.
    const Case cases[] = {
        {"a,==,1,and,b,==,2", [](int a, int b, int) { return a == 1 && b == 2; }},
        {"a,==,1,or,b,==,2", [](int a, int b, int) { return a == 1 || b == 2; }},
        {"a,==,1,xor,b,==,2", [](int a, int b, int) { return (a == 1) != (b == 2); }},
        {"a,<,b,and,b,<,x,or,x,==,0", [](int a, int b, int x) { return (a < b && b < x) || x == 0; }},
        {"a,>,0,and,b,>,0,and,x,>,0,and,a,<,9,and,b,<,9,and,x,<,9,and,a,!=,b,and,b,!=,x",
         [](int a, int b, int x) { return a > 0 && b > 0 && x > 0 && a < 9 && b < 9 && x < 9 && a != b && b != x; }},
    };
    for (const Case& c : cases) {
        std::string source = std::string(kDeclarations).append("label start\n");
        std::vector<int> expected;
        for (int a : {0, 1, 2})
            for (int b : {0, 2, 3})
                for (int x : {0, 3, 4}) {
                    // Every value set adds a block that prints exactly one number, which keeps the
                    // output in step with expected.
                    source += "a=" + std::to_string(a) + ":b=" + std::to_string(b) + ":x=" + std::to_string(x) +
                              "\nif " + c.condition + "\nout 1\nelse\nout 0\nendif\n";
                    expected.push_back(c.reference(a, b, x));
                }
        EXPECT_EQ(printed(source + "end 0"), expected) << c.condition;
    }
}

TEST_F(KqCompileIf, StatementsOfTheWrongFormAreRefused)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // A condition takes three arguments and each connector one more, so counts of 3, 7 or 11 fit
    // while 2, 4 or 5 are refused. A number in the name fixes how many conditions must follow, so
    // if8 refuses two. For elseif the arguments are checked before the open block: a dangling "or"
    // is reported as an invalid argument even where there is no if.
    const Case cases[] = {
        {"if a,=,b", "Error: 'if', invalid comparator."},
        {"if a,==,b,and", "Error: 'if', invalid argument"},
        {"if a,==,b,and,c", "Error: 'if', invalid argument"},
        {"if a,==", "Error: 'if', invalid argument"},
        {"if2 a,==,b", "Error: 'if2', invalid argument"},
        {"if8 a,==,b,and,a,==,b", "Error: 'if8', invalid argument"},
        {"ifequ_then a", "Error: 'ifequ_then', invalid argument"},
        {"elseif a,==,b", "Error: 'elseif', without if"},
        {"if a,==,b\nelseif a,=,b", "Error: 'elseif', invalid comparator."},
        {"elseif a,==,b,or", "Error: 'elseif', invalid argument"},
        {"elseif3 a,==,b,and,a,==,b,or,a,==,b", "Error: 'elseif3', without if"},
        {"elseifnotxor_then a,b", "Error: 'elseifnotxor_then', without if"},
        {"else", "Error: 'else', without if"},
        {"if a,==,b\nelse 1", "Error: 'else', invalid argument"},
        {"endif", "Error: 'endif', without if"},
        {"if a,==,b\nendif\nendif", "Error: 'endif', without if"},
        {"if a,==,b\nendif 1", "Error: 'endif', invalid argument"},
        {"if a,==,b\nfor a,0,>=,3,1\nendif", "Error: 'endif', 'for' used without 'next'"},
        {"if a,==,b\nwhile a,<,3\nendif", "Error: 'endif', 'while' used without 'wend'"},
        {"if a,==,b\ndo\nendif", "Error: 'endif', 'do' used without 'loopwhile'"},
    };
    // The declarations come first so that a, b and x are known and the refusal comes from the
    // statement's form.
    for (const Case& c : cases) expectrefused(std::string(kDeclarations) + c.source, c.message);
}

// One for is opened before the block and another inside it. The error at endif must clear both,
// not just the inner one.
TEST_F(KqCompileIf, ALoopLeftOpenInsideABlockEmptiesItsStack)
{
    EXPECT_EQ(precompile("dim a,int\nfor a,0,>=,3,1\nif a,==,1\nfor a,0,>=,3,1\nendif"), 0);
    EXPECT_EQ(state()->forstack.count, 0);
    // Only the start of the console is compared, so messages that follow the first error do not
    // matter here.
    std::string expected = report("Error: 'endif', 'for' used without 'next'", 5, "endif");
    EXPECT_EQ(console().substr(0, expected.size()), expected);
}

TEST_F(KqCompileIf, ABlockLeftOpenIsReportedAtTheEnd)
{
    EXPECT_EQ(precompile("dim a,int\nif a,==,1"), 0);
    EXPECT_EQ(console(), report("Error: 'if_then' used without 'endif'", 3, ""));
}
