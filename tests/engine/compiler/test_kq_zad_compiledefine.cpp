// Defines, constants, enums and the statement handlers of the conditional directives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Compiles short script sources that declare names through define, const and enum, then checks the
// resulting statements or data and the messages given for wrong use. A source goes through
// precompile(); the tests then read the still open class through compiling(), the name tables
// through state() and the reports through console(). These look-ups need the compilation to be
// open, so they come before anything finishes or discards it. The last test calls the directive
// handlers itself.
class KqCompileDefine : public KqCompileTest {
protected:
    static int constkind(const char* name)
    {
        int index = kq_stringarray_getstringindex(state()->constnames, name);
        // -100 marks a name missing from the table. It lies outside the kinds 0 to 3 expected
        // below, so an undeclared constant cannot pass for a declared one.
        return index < 0 ? -100 : kq_stringarray_getuservalue(state()->constnames, index);
    }
};

} // namespace

TEST_F(KqCompileDefine, DefinesSubstituteUntilUndefined)
{
    EXPECT_EQ(precompile("define SPEED,12\n"
                         "define FAST,SPEED\n"
                         "mov $d1,FAST\n"
                         "undefine SPEED\n"
                         "mov $d2,FAST\n"
                         "mov $d3,SPEED"),
              0);
    EXPECT_EQ(listing(), (Lines{"mov $d1,12", "mov $d2,12", "mov $d3,SPEED", "end 0"}));
    EXPECT_EQ(console(), report("Error: Argument undefined: SPEED", 6, "mov $d3,SPEED"));
}

TEST_F(KqCompileDefine, EnumMembersTakeConsecutiveValues)
{
    // Each dim takes the current counter and then advances it by its second argument. The second
    // enum starts from the define BASE, so FIRST is 16 and SECOND is 16 + 4 = 20.
    ASSERT_EQ(precompile("enum 0\n"
                         "dim RED,1\n"
                         "dim GREEN,1\n"
                         "dim BLUE,1\n"
                         "endenum\n"
                         "define BASE,16\n"
                         "enum BASE\n"
                         "dim FIRST,4\n"
                         "dim SECOND,sizeof::int\n"
                         "endenum\n"
                         "dataint RED,GREEN,BLUE,FIRST,SECOND"),
              1)
        << console();
    const kq_tgel* gel = compiling();
    ASSERT_EQ(gel->nbvaluecell, 5);
    const int32_t expected[] = {0, 1, 2, 16, 20};
    for (int i = 0; i < 5; i++) EXPECT_EQ(gel->valuecell[i].i, expected[i]) << i;
    EXPECT_EQ(state()->enumopen, 0);
}

TEST_F(KqCompileDefine, ConstantsHaveTheKindOfTheirType)
{
    ASSERT_EQ(precompile("typedef Pos\n"
                         "const speed,float\n"
                         "const count,int\n"
                         "const limit,const\n"
                         "const name,string\n"
                         "const handle,pvoid\n"
                         "const where,Pos\n"
                         "mov $f1,speed"),
              1)
        << console();
    EXPECT_EQ(constkind("speed"), 1);
    EXPECT_EQ(constkind("count"), 0);
    EXPECT_EQ(constkind("limit"), 0);
    EXPECT_EQ(constkind("name"), 2);
    EXPECT_EQ(constkind("handle"), 2);
    EXPECT_EQ(constkind("where"), 3);
    EXPECT_EQ(kq_zad_compilecheckreference(compiling(), "speed", 1), 2);
    EXPECT_EQ(kq_zad_compilecheckreference(compiling(), "speed", 0), -1);
}

TEST_F(KqCompileDefine, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Where a source has several lines, the earlier ones set up the state that the last one
    // violates. A repeated const and a const whose name is already a define get different
    // messages.
    const Case cases[] = {
        {"define X", "Error: 'define', invalid argument"},
        {"label here\ndefine here,1", "Error: 'define', define_name error"},
        {"define mov,1", "Error: 'define', define_name error"},
        {"define A,A\ndefine A,2", "Error: 'define', define_name allready defined"},
        {"undefine", "Error: 'undefine', invalid argument"},
        {"undefine NOPE", "Error: 'undefine', define_name not defined"},
        {"const x", "Error: 'const', invalid argument"},
        {"const x,int\nconst x,float", "Error: 'const', const_name error"},
        {"define X,Y\nconst X,int", "Error: 'const', const_name allready defined"},
        {"const x,bool", "Error: 'const', const_type invalid"},
        {"enum", "Error: 'enum', invalid argument"},
        {"enum 0\nenum 1", "Error: 'enum', can not be used in an 'enum'"},
        {"endenum 1", "Error: 'endenum', invalid argument"},
        {"endenum", "Error: 'endenum', used without 'enum'"},
        {"enum 0\ndim RED,1\ndim RED,1", "Error: 'dim', name error"},
        {"enum 0\ndim RED,wide", "Error: 'dim', invalid argument 2, must be a valid type."},
    };
    for (const Case& c : cases) expectrefused(c.source, c.message);
}

TEST_F(KqCompileDefine, AnEnumLeftOpenIsReported)
{
    EXPECT_EQ(precompile("enum 3\ndim A,1"), 0);
    EXPECT_EQ(console(), report("Error: 'enum' used without 'endenum'", 3, ""));
}

TEST_F(KqCompileDefine, DirectiveStatementsNeverReachTheirHandlers)
{
    // An empty source compiles without a message and leaves a class open for the direct calls
    // below.
    ASSERT_EQ(precompile(""), 1);
    EXPECT_EQ(kq_zad_compileifdef(compiling(), "ifdef A", 2), 0);
    EXPECT_EQ(kq_zad_compileifndef(compiling(), "ifndef A", 3), 0);
    EXPECT_EQ(kq_zad_compileelsedef(compiling(), "elsedef", 4), 0);
    EXPECT_EQ(kq_zad_compileenddef(compiling(), "enddef", 5), 0);
    EXPECT_EQ(console(), report("Error: 'ifdef', internal error", 2, "ifdef A") +
                             report("Error: 'ifndef', internal error", 3, "ifndef A") +
                             report("Error: 'elsedef', internal error", 4, "elsedef") +
                             report("Error: 'enddef', internal error", 5, "enddef"));
}
