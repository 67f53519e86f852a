// The compiler's line loop: documents, conditional directives, statement splitting, the compile
// state's life and the bounds of its texts.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

class KqCompile : public KqCompileTest {};

} // namespace

TEST_F(KqCompile, EmptyDocumentIsASingleEnd)
{
    // The next two temporary names belong to loaded classes already.
    char name[KQ_GEL_TEXTSIZE];
    // The temporary name is one character followed by a number. If it is "n7", next is 8, the
    // classes n8 and n9 are loaded to occupy those names, and the compiled class must become n10,
    // which is next + 2.
    kq_sys_getnametmp(name);
    int next = std::atoi(name + 1) + 1;
    for (int taken : {next, next + 1}) kq_zadasm_load(("class n" + std::to_string(taken) + "\nend 0\n").c_str());
    ASSERT_EQ(precompile(""), 1);
    EXPECT_EQ(listing(), (Lines{"end 0"}));
    EXPECT_EQ(compiling()->refcount, 1);
    EXPECT_EQ(std::string(compiling()->name), "n" + std::to_string(next + 2));
    EXPECT_EQ(compiling()->instruction[0].sourceline, 0);
    // The document declares no variable, so the count is that of the registers alone.
    EXPECT_EQ(kq_zad_getnbvariable(), 3 * KQ_GEL_NBREGISTER);
}

TEST_F(KqCompile, NullDocumentFailsWithoutAClass)
{
    EXPECT_EQ(kq_zad_precompile(nullptr), 0);
    EXPECT_EQ(compiling(), nullptr);
    // The compile state is opened even though the call fails, so its table of defines exists while
    // no class does.
    EXPECT_NE(state()->definenames, nullptr);
}

TEST_F(KqCompile, DocumentsAppendToOneClass)
{
    ASSERT_EQ(precompile("mov $d1,1"), 1);
    ASSERT_EQ(precompile("mov $d2,2"), 1);
    // Each document closes with its own "end 0", so the one of the first document stays in the
    // middle of the class.
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "end 0", "mov $d2,2", "end 0"}));
}

TEST_F(KqCompile, InstructionsKeepTheirLineNumbers)
{
    ASSERT_EQ(precompile("mov $d1,1\n\n  add $d1,2 ; comment"), 1);
    const kq_tgel* gel = compiling();
    ASSERT_EQ(gel->nbinstruction, 3);
    EXPECT_EQ(gel->instruction[0].sourceline, 1);
    EXPECT_EQ(gel->instruction[1].sourceline, 3);
    EXPECT_EQ(gel->instruction[1].textline, 3);
    EXPECT_EQ(gel->instruction[2].sourceline, 3); // "end(0)" at the last line read
}

TEST_F(KqCompile, DebugModeKeepsTheSourceOfTheLatestDocument)
{
    kq_sys_setdebugmode(1);
    // This document fails on purpose. The copy checked below must hold only the three lines of the
    // document after it.
    ASSERT_EQ(precompile("first"), 0);
    ASSERT_EQ(precompile("mov $d1,1 ; set\n\nadd $d1,2"), 1);
    kq_twbtexteditor* copy = compiling()->source;
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(kq_winbox_texteditorgetnbline(copy), 3);
    char* text = nullptr;
    // The editor counts lines from 0, so index 2 is the third line, the one that textline calls 3.
    kq_winbox_texteditorgetline(copy, &text, nullptr, nullptr, 2);
    EXPECT_STREQ(text, "add $d1,2");
    // Counted back from the end: the last instruction is "end 0" and the add stands just before
    // it. An index from the front would depend on what the failed document left in the class.
    const kq_tgelinstruction& add = compiling()->instruction[compiling()->nbinstruction - 2];
    EXPECT_EQ(add.textline, 3); // counted from 1 in the copy
}

TEST_F(KqCompile, KeywordsIgnoreCaseAndDefinesStandForThem)
{
    // The second line writes "Move" while the define is "MOVE", so the lookup of defines ignores
    // case as the lookup of keywords does.
    define("MOVE", "mov");
    ASSERT_EQ(precompile("MOV $d1,1\nMove $d2,$d1"), 1);
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "mov $d2,$d1", "end 0"}));
}

TEST_F(KqCompile, ConditionalDirectives)
{
    struct Case {
        const char* source;
        Lines compiled;
    };
    // COUNT is 5 and NAME is HERO in each case. Texts compare without regard to case, so HERO
    // equals Hero. The doubled signs work on bits: 5 and 4 share bit 4, so "&&" holds; 5 and 2
    // share none, so "!&" holds; "!|" holds for 0 and 0; and 5 "^^" 5 gives 0, so its region is
    // skipped.
    const Case cases[] = {
        {"ifdef NOPE\nmov $d1,1\nelsedef\nmov $d1,2\nenddef\nmov $d1,3", {"mov $d1,2", "mov $d1,3", "end 0"}},
        {"ifdef COUNT\nmov $d1,1\nelsedef\nmov $d1,2\nenddef", {"mov $d1,1", "end 0"}},
        {"ifndef COUNT\nmov $d1,1\nenddef\nmov $d1,2", {"mov $d1,2", "end 0"}},
        {"ifndef NOPE\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        // Directives inside a skipped region only count their depth.
        {"ifdef NOPE\nifndef NOPE\nmov $d1,1\nelsedef\nmov $d1,2\nenddef\nmov $d1,3\nelsedef\nmov $d1,4\nenddef",
         {"mov $d1,4", "end 0"}},
        {"ifdef COUNT\nifdef NOPE\nmov $d1,1\nenddef\nmov $d1,2\nenddef", {"mov $d1,2", "end 0"}},
        {"ifdef COUNT,>=,3\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        {"ifdef COUNT,<,3\nmov $d1,1\nenddef", {"end 0"}},
        {"ifdef NAME,==,Hero\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        {"ifdef NAME,<>,hero\nmov $d1,1\nenddef", {"end 0"}},
        {"ifdef COUNT,&&,4\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        {"ifdef COUNT,!&,2\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        {"ifdef 0,!|,0\nmov $d1,1\nenddef", {"mov $d1,1", "end 0"}},
        {"ifdef COUNT,^^,5\nmov $d1,1\nenddef", {"end 0"}},
    };
    for (const Case& c : cases) {
        // Discarding a compilation drops its defines too, so they are set again for each case.
        define("COUNT", "5");
        define("NAME", "HERO");
        EXPECT_EQ(precompile(c.source), 1) << c.source;
        EXPECT_EQ(listing(), c.compiled) << c.source;
        discardcompilation();
    }
}

TEST_F(KqCompile, DirectiveErrors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"ifdef A,=,B", "Error: 'ifdef', invalid argument"},
        {"ifdef A,B", "Error: 'ifdef', invalid argument"},
        {"ifndef", "Error: 'ifndef', invalid argument"},
        {"elsedef", "Error: elsedef without ifdef / ifndef"},
        {"enddef", "Error: enddef without ifdef / ifndef"},
        {"ifdef A\nelsedef x", "Error: 'elsedef', invalid argument"},
        {"ifdef A\nenddef x", "Error: 'enddef', invalid argument"},
    };
    for (const Case& c : cases) {
        clearconsole();
        // A valid statement is put before the faulty lines and another after them. The listing
        // must then hold the first and not the second, which shows that a directive error ends the
        // document and keeps what was compiled before it.
        std::string source = std::string("mov $d1,1\n") + c.source;
        EXPECT_EQ(precompile(source + "\nmov $d2,2"), 0) << c.source;
        auto [number, line] = lastline(source);
        EXPECT_EQ(console(), report(c.message, number, line)) << c.source;
        EXPECT_EQ(listing(), (Lines{"mov $d1,1", "end 0"})) << c.source;
        discardcompilation();
    }
}

TEST_F(KqCompile, ColonsSeparateStatements)
{
    // A colon does not split inside quotes, inside a comment or as part of "::". Empty statements,
    // such as those around ":mov $d4,4:", produce nothing. The listing drops the "const::" prefix
    // but keeps "string::".
    ASSERT_EQ(precompile("mov $d1,1 : mov $d2,2:mov $d3,3\n"
                         ":mov $d4,4:\n"
                         "mov $a1,string::\"a:b\"\n"
                         "mov $d5,const::scope::name\n"
                         "mov $d6,6 // a:b\n"
                         "mov $d7,7 /* a:b */"),
              1);
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "mov $d2,2", "mov $d3,3", "mov $d4,4", "mov $a1,string::a:b",
                                "mov $d5,scope::name", "mov $d6,6", "mov $d7,7", "end 0"}));
    EXPECT_EQ(compiling()->instruction[2].sourceline, 1);
}

TEST_F(KqCompile, PendingLinesLoseTheirCommentsToo)
{
    kq_zad_compileopen();
    // The comment begins at the semicolon and runs to the end of the line, so the colon behind it
    // starts no further statement.
    ASSERT_TRUE(kq_zad_compilepushmacroinstruction("mov $d1,1 ; mov $d2,2 : x"));
    ASSERT_TRUE(kq_zad_compilepushmacroinstruction("mov $d3,3 /* a */ : mov $d4,4"));
    char line[KQ_GEL_TEXTSIZE];
    int index = 0;
    EXPECT_EQ(kq_zad_compilereadvirtualline(nullptr, line, &index), 1);
    // The line pushed last is read first. Two spaces remain, one from each side of the removed
    // comment, and the colon ends this read.
    EXPECT_STREQ(line, "mov $d3,3  ");
    EXPECT_EQ(kq_zad_compilereadvirtualline(nullptr, line, &index), 1);
    EXPECT_STREQ(line, " mov $d4,4");
    EXPECT_EQ(kq_zad_compilereadvirtualline(nullptr, line, &index), 1);
    // The rest of the second line had to be used up before the first one came out, so a split line
    // keeps its statements together and in order.
    EXPECT_STREQ(line, "mov $d1,1 ");
}

// A lone ':' at either end is dropped and "::" kept, whether the line is copied whole (no comment,
// quote, tab or statement break in it) or read unit by unit.
TEST_F(KqCompile, PendingLinesLoseALoneColonAtEitherEnd)
{
    // The longest text and the same length with a leading colon are both read back without loss,
    // which covers the upper bound with and without a character dropped.
    const std::string longest(KQ_STR_MAXLENGTH, 'k');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":mov $d1,1", "mov $d1,1"}, {"start:", "start"},   {"a::b", "a::b"},   {"::a", "::a"},
        {"a::", "a::"},              {":", ""},             {"x\ty:", "x y"},   {"'a:b':", "'a:b'"},
        {longest, longest},          {":" + longest.substr(1), longest.substr(1)},
    };
    kq_zad_compileopen();
    char line[KQ_GEL_TEXTSIZE];
    int index = 0;
    for (const auto& [pushed, read] : cases) {
        // Each line is read before the next is pushed, so the last-in, first-out order plays no
        // part here. A lone ":" still counts as a line read, with empty text.
        ASSERT_TRUE(kq_zad_compilepushmacroinstruction(pushed.c_str())) << pushed;
        EXPECT_EQ(kq_zad_compilereadvirtualline(nullptr, line, &index), 1) << pushed;
        EXPECT_EQ(line, read) << pushed;
    }
}

TEST_F(KqCompile, ASecondCompilationSeesNothingOfTheFirst)
{
    define("SPEED", "12");
    ASSERT_EQ(precompile("mov $d1,SPEED"), 1);
    discardcompilation();
    clearconsole();
    // The same text that compiled a moment ago now fails, because SPEED went away with the
    // discarded state.
    EXPECT_EQ(precompile("mov $d1,SPEED"), 0);
    EXPECT_EQ(console(), "!Error: Argument undefined: SPEED\n!Line:1\n!mov $d1,SPEED\n");
}

TEST_F(KqCompile, ADefineChainBackToItselfStops)
{
    // Each substitution turns A into B or B into A, so an even count ends on the name it began
    // with. Reaching the limit is not an error: the document compiles.
    define("A", "B");
    define("B", "A");
    ASSERT_EQ(precompile("mov $d1,A"), 1);
    EXPECT_EQ(listing(), (Lines{"mov $d1,A", "end 0"})); // 65536 substitutions, an even count
}

TEST_F(KqCompile, TextsThatOutgrowTheirBufferRefuseTheLine)
{
    // Joined by the point, the two values make 601 characters.
    define("LEFT", std::string(300, 'a').c_str());
    define("RIGHT", std::string(300, 'b').c_str());
    ASSERT_EQ(precompile("mov $d1,1\nmov $d2,LEFT.RIGHT\nmov $d3,3"), 0);
    EXPECT_EQ(console(), "!Error: line too long\n!Line:2\n!mov $d2,LEFT.RIGHT\n");
    EXPECT_EQ(listing().back(), "end 0");
    // The refused line adds nothing, but reading goes on: the instructions are the first mov, the
    // third line's mov and "end 0".
    EXPECT_EQ(compiling()->nbinstruction, 3);
}

TEST_F(KqCompile, UnknownStatementsStopTheDocumentAtOnce)
{
    EXPECT_EQ(precompile("mov $d1,1\nfly $d1\nmov $d2,2"), 0);
    EXPECT_EQ(console(), "!Error: Syntax error\n!Line:2\n!fly $d1\n");
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "end 0"}));
}

TEST_F(KqCompile, AFailedDocumentFailsTheWholeCompilation)
{
    EXPECT_EQ(precompile("fly"), 0);
    EXPECT_EQ(precompile("mov $d1,1"), 1);
    // The return value speaks for one document only. The failed flag stays set after a later
    // success, so the compilation as a whole still counts as failed.
    EXPECT_EQ(state()->failed, 1);
}
