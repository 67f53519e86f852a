// Labels, data tables, string blocks, groups and source markers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

class KqCompileData : public KqCompileTest {
protected:
    // Built from pointer and length, because the data holds a zero byte after each string and a
    // plain conversion would stop at the first one.
    static std::string strings() { return std::string(compiling()->stringdata, compiling()->nbstringdata); }
    static Bytes bytes() { return Bytes(compiling()->bytedata, compiling()->bytedata + compiling()->nbbytedata); }

    // The value of a name in one of the class's entry tables.
    static int32_t entry(const kq_tstringarray* names, const int32_t* values, const char* name)
    {
        int index = kq_stringarray_getstringindex(names, name);
        EXPECT_GE(index, 0) << name;
        // The expectation above records a failure but does not stop the test, so a missing name
        // must not be used as an index. It yields -1 instead.
        return index < 0 ? -1 : values[index];
    }
};

} // namespace

TEST_F(KqCompileData, LabelsMarkTheNextInstruction)
{
    // A label makes no instruction of its own but takes the index of the next one. The label here
    // follows one mov and gets index 1; last follows three instructions and gets 3.
    ASSERT_EQ(precompile("mov $d1,1\nlabel here\nmov $d2,2\ngoto here\nlabel last"), 1);
    const kq_tgel* gel = compiling();
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "mov $d2,2", "goto here", "end 0"}));
    ASSERT_EQ(gel->nblabel, 2);
    EXPECT_STREQ(kq_zad_name(gel->labelnames, 0), "here");
    EXPECT_EQ(gel->label[0].index, 1);
    EXPECT_EQ(gel->label[0].sourceline, 2);
    EXPECT_EQ(gel->label[1].index, 3); // the final "end(0)"
}

TEST_F(KqCompileData, StringConstantsFollowOneAnother)
{
    define("GREETING", "hello");
    ASSERT_EQ(precompile("conststring first,\"hi\"\nconststring second,GREETING"), 1);
    // The length 9 is given because the literal contains zero bytes: "hi" takes 3 with its
    // terminator and "hello" takes 6. The second entry therefore starts at offset 3.
    EXPECT_EQ(strings(), std::string("hi\0hello\0", 9));
    EXPECT_EQ(entry(compiling()->stringentrynames, compiling()->stringentry, "first"), 0);
    EXPECT_EQ(entry(compiling()->stringentrynames, compiling()->stringentry, "second"), 3);
}

TEST_F(KqCompileData, ValueTablesHoldEightByteCells)
{
    // The label table stands after one value, so its entry is cell 1. The bare "dataint" at the
    // end is accepted and adds no cell, which leaves seven.
    ASSERT_EQ(precompile("dataint 9\nlabeldata table\ndataint 4,5,-6\ndatafloat 1.5\ndatalong -2\ndatavoid 7\ndataint"), 1);
    const kq_tgel* gel = compiling();
    EXPECT_EQ(entry(gel->valueentrynames, gel->valueentry, "table"), 1);
    ASSERT_EQ(gel->nbvaluecell, 7);
    const int32_t words[] = {9, 4, 5, -6, 0, -2, 7};
    for (int i = 0; i < 7; i++) {
        // Cell 4 holds the float 1.5 and is checked on its own below.
        if (i == 4) continue;
        EXPECT_EQ(gel->valuecell[i].i, words[i]) << i;
    }
    EXPECT_EQ(gel->valuecell[4].f, 1.5f);
    // A cell is read here as one 64-bit value. The upper half must be zero for negative values
    // too, so -6 and -2 are not sign-extended into it.
    for (int i = 0; i < 7; i++) EXPECT_EQ(gel->valuecell[i].p >> 32, 0) << "upper half of cell " << i;
}

TEST_F(KqCompileData, ByteTablesKeepTheLowEightBits)
{
    ASSERT_EQ(precompile("databyte 9\nlabeldatabyte small\ndatabyte 1, 2, 300\ndatastring string::\"ok\""), 1);
    EXPECT_EQ(entry(compiling()->byteentrynames, compiling()->byteentry, "small"), 1);
    // 300 is 256 + 44, so 44 is kept.
    Bytes expected = {9, 1, 2, 44, 'o', 'k'};
    // The text "ok" fills a whole slot of KQ_GEL_TEXTSIZE bytes behind the four single bytes, and
    // resize supplies its zeros.
    expected.resize(4 + KQ_GEL_TEXTSIZE);
    EXPECT_EQ(bytes(), expected);
}

TEST_F(KqCompileData, DataLinesStoreTheirValuesBeforeTheirSeparatorsAreChecked)
{
    EXPECT_EQ(precompile("databyte,1,2"), 0);
    // The comma after the keyword is the fault, but both values are already in the table when it
    // is reported, and they stay there.
    EXPECT_EQ(bytes(), (Bytes{1, 2}));
    EXPECT_EQ(console(), "!Error: 'databyte', invalid argument\n!Line:1\n!databyte,1,2\n");
}

TEST_F(KqCompileData, StringBlocksBecomeSlotsOfText)
{
    // Inside a block, semicolons, quotes and leading spaces are plain text. A nested "stringblock"
    // raises the depth, so the first "endstringblock" closes the inner one and is stored as text;
    // only the second ends the block, and the mov after it compiles again.
    ASSERT_EQ(precompile("stringblock texts\n"
                         "first; not a comment: \"quoted\"\n"
                         "  stringblock inner\n"
                         "endstringblock\n"
                         "endstringblock\n"
                         "mov $d1,1"),
              1);
    EXPECT_EQ(entry(compiling()->byteentrynames, compiling()->byteentry, "texts"), 0);
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "end 0"}));
    const Lines texts = {"first; not a comment: \"quoted\"", "  stringblock inner", "endstringblock"};
    Bytes expected;
    for (const std::string& text : texts) {
        Bytes slot(KQ_GEL_TEXTSIZE, 0);
        std::memcpy(slot.data(), text.data(), text.size());
        expected.insert(expected.end(), slot.begin(), slot.end());
    }
    EXPECT_EQ(bytes(), expected);
}

TEST_F(KqCompileData, StringBlockLinesTooLongForTheirDataLineAreRefused)
{
    // The bound is tested with a line made only of quotes: 250 are refused, and 249 fit and are
    // read back as they were written.
    std::string text(250, '"');
    EXPECT_EQ(precompile("stringblock texts\n" + text + "\nendstringblock"), 0);
    std::string rows; // the console wraps the line's text
    // Every wrapped row begins with its own "!", so the expected output is cut into pieces of
    // KQ_CONSOLE_COLUMNS characters.
    for (size_t at = 0; at < text.size(); at += KQ_CONSOLE_COLUMNS) rows += "!" + text.substr(at, KQ_CONSOLE_COLUMNS) + "\n";
    EXPECT_EQ(console(), "!Error: line too long\n!Line:2\n" + rows);
    discardcompilation();
    ASSERT_EQ(precompile("stringblock texts\n" + text.substr(1) + "\nendstringblock"), 1); // just fits
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(compiling()->bytedata)), text.substr(1));
}

TEST_F(KqCompileData, ResetLineCounterNumbersTheNextLine)
{
    EXPECT_EQ(precompile("resetlinecounter 100\nmov $d1,nothing"), 0);
    // The number given counts as that of the directive's own line, so the line after it is 101.
    EXPECT_EQ(console(), "!Error: Argument undefined: nothing\n!Line:101\n!mov $d1,nothing\n");
}

TEST_F(KqCompileData, GroupsAndIncludesProduceNoCode)
{
    ASSERT_EQ(precompile("group outer\ngroup inner\nendgroup\ninclude \"lib.zad\"\nendgroup"), 1);
    EXPECT_EQ(listing(), (Lines{"end 0"}));
}

TEST_F(KqCompileData, UnclosedStructuresAreReportedOnePastTheLastLine)
{
    EXPECT_EQ(precompile("group outer\nmov $d1,1"), 0);
    EXPECT_EQ(console(), "!Error: 'group' used without 'endgroup'\n!Line:3\n!\n");
    // The stack is emptied even though the document failed.
    EXPECT_EQ(state()->groupstack.count, 0);
}

TEST_F(KqCompileData, StatementErrors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // In each case the fault is on the last line, where lastline looks for it. A name is refused
    // if it is a keyword, a register, a define or already taken, and a name taken in one table is
    // taken for the others: a label blocks a conststring, and a conststring blocks a labeldata.
    // The line "datafloat 1,2 3" is valid, so a space separates values as a comma does.
    const Case cases[] = {
        {"label", "Error: 'label', invalid argument"},
        {"label a,b", "Error: 'label', invalid argument"},
        {"label mov", "Error: 'label', label_name error"},
        {"label $d1", "Error: 'label', label_name error"},
        {"label SPEED", "Error: 'label', label_name error"},
        {"label twice\nlabel twice", "Error: 'label', label_name error"},
        {"conststring a", "Error: 'conststring', invalid argument"},
        {"label taken\nconststring taken,x", "Error: 'conststring', string_name error"},
        {"labeldata", "Error: 'labeldata', invalid argument"},
        {"conststring taken,x\nlabeldata taken", "Error: 'labeldata', data_name error"},
        {"labeldatabyte this", "Error: 'labeldatabyte', data_name error"},
        {"datastring", "Error: 'datastring', invalid argument"},
        {"datafloat 1,2 3\ndatafloat,1", "Error: 'datafloat', invalid argument"},
        {"group", "Error: 'group', invalid argument"},
        {"endgroup x", "Error: 'endgroup', invalid argument"},
        {"endgroup", "Error: 'endgroup', without 'group'"},
        {"resetlinecounter", "Error: 'resetlinecounter', invalid argument"},
        {"include", "Error: 'include', invalid argument"},
        {"stringblock", "Error: 'stringblock', invalid argument"},
        {"stringblock a\nendstringblock x", "Error: 'endstringblock', invalid argument"},
        {"endstringblock", "Error: 'endstringblock', used without stringblock"},
    };
    for (const Case& c : cases) {
        clearconsole();
        // The define goes away with each discarded compilation, and the "label SPEED" case needs
        // it to be present.
        define("SPEED", "12");
        EXPECT_EQ(precompile(c.source), 0) << c.source;
        auto [number, line] = lastline(c.source);
        EXPECT_EQ(console(), report(c.message, number, line)) << c.source;
        discardcompilation();
    }
}

TEST_F(KqCompileData, StringBlockStatementsNeverReachTheirHandlers)
{
    // The empty document provides the class that the handlers are given below.
    ASSERT_EQ(precompile(""), 1);
    // The line loop deals with blocks itself, so the handlers are called directly here. They only
    // report an internal error, with the line number and text they were passed, and return 0.
    EXPECT_EQ(kq_zad_compilestringblock(compiling(), "stringblock a", 3), 0);
    EXPECT_EQ(kq_zad_compileendstringblock(compiling(), "endstringblock", 4), 0);
    EXPECT_EQ(console(), "!Error: 'stringblock', internal error\n!Line:3\n!stringblock a\n"
                         "!Error: 'endstringblock', internal error\n!Line:4\n!endstringblock\n");
}
