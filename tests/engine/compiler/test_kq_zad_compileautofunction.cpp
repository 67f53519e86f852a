// Lines whose keyword is not in the keyword table: calls of declared functions by name, and
// templates expanded.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

class KqAutoFunction : public KqCompileTest {};

constexpr const char* kDeclarations = "type Vec,nothing\n"
                                      "dim vx,int\n"
                                      "dim vy,float\n"
                                      "endtype\n"
                                      "typedef Other\n"
                                      "dim v,Vec\n"
                                      "dim o,Other\n"
                                      "declarefunction int,f,int,a,int,b\n"
                                      "declaregelfunction nothing,g,int,x\n"
                                      "declareexternfunction float,e,Vec,p\n"
                                      "declaregelexternfunction int,k,nothing\n";

} // namespace

TEST_F(KqAutoFunction, CallsCompileToTheInstructionOfTheFunctionsKind)
{
    ASSERT_EQ(precompile(std::string(kDeclarations) +
                         "f 1,const::two\ng 5\ne v\nk\nf v.vx,v.vy\nf string::\"v.vy\",1"),
              1)
        << console();
    // The kind of declaration picks the instruction: both extern kinds become callcfunction, a gel
    // function becomes callgelfunction with its name given twice, and a plain one becomes
    // callfunction.
    EXPECT_EQ(listing(), (Lines{"callfunction f,1,two", "callgelfunction g,g,5", "callcfunction e,v", "callcfunction k",
                                "callfunction f,v.vx,v.vy", "callfunction f,string::v.vy,1", "end 0"}));
    // Parameter 0 is the function's name, so the operands of the call start at 1.
    const kq_tgelinstruction& members = compiling()->instruction[4];
    EXPECT_EQ(members.param[1].fieldtype, KQ_GELFIELD_INT);
    EXPECT_EQ(members.param[2].fieldtype, KQ_GELFIELD_FLOAT);
    // The float member vy lies behind the int vx, which takes the first 4 bytes.
    EXPECT_EQ(members.param[2].fieldoffset, 4);
    // A text that holds a point names no member.
    const kq_tgelinstruction& text = compiling()->instruction[5];
    // The quoted "v.vy" is spelled like the member used one line earlier, yet it must stay a text
    // with no field type or offset.
    EXPECT_EQ(text.param[1].fieldtype, 0);
    EXPECT_EQ(text.param[1].fieldoffset, 0);
}

TEST_F(KqAutoFunction, CallsWrittenWithParenthesesRunTheFunction)
{
    // The function returns n + n in $d0, so the call with 21 leaves 42 there.
    ASSERT_EQ(precompile("declarefunction int,twice,int,n\n"
                         "function twice,n\n"
                         "return(n + n)\n"
                         "endfunction\n"
                         "label start\n"
                         "twice(21)\n"
                         "end $d0"),
              1)
        << console();
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    run(gel);
    EXPECT_EQ(intof("$d0"), 42);
}

TEST_F(KqAutoFunction, ArgumentErrorsKeepTheInstruction)
{
    struct Case {
        const char* call;
        const char* message;
        Lines compiled; // the call's instruction, when one is added
    };
    // A wrong number of operands is refused before an instruction is added. An undefined operand,
    // or one of the wrong type such as an Other where a Vec is declared, is reported while the
    // instruction stays in the class.
    const Case cases[] = {
        {"f 1", "Error: 'autofunction_name', invalid argument", {}},
        {"f 1,2,3", "Error: 'autofunction_name', invalid argument", {}},
        {"f 1,nowhere", "Error: Argument undefined: nowhere", {"callfunction f,1,nowhere"}},
        {"e o", "Error: Argument type instruction does not match.", {"callcfunction e,o"}},
        {"unknown 1", "Error: Syntax error", {}},
    };
    for (const Case& c : cases) {
        clearconsole();
        EXPECT_EQ(precompile(std::string(kDeclarations) + c.call), 0) << c.call;
        EXPECT_EQ(console(), report(c.message, 12, c.call)) << c.call;
        Lines compiled = c.compiled;
        // A failed document is still closed with "end 0", so even a case that adds no call lists
        // that one instruction.
        compiled.push_back("end 0");
        EXPECT_EQ(listing(), compiled) << c.call;
        discardcompilation();
    }
}

// A formal without "$" replaces whole words only; one with "$" replaces wherever it stands.
TEST_F(KqAutoFunction, TemplatesExpandWithTheirFormalsReplaced)
{
    // In "p pos" only the first word is the formal p, so the text becomes "$d1 pos" and "pos" is
    // left alone. In "$d$r" the formal $r is replaced in the middle of a word, and "bump 3" gives
    // $d3. The last call is in capitals because template names ignore case.
    ASSERT_EQ(precompile("template swap,p,q\n"
                         "mov $d9,p\n"
                         "mov p,q\n"
                         "mov q,$d9\n"
                         "datastring \"p pos\"\n"
                         "endtemplate\n"
                         "template bump,$r\n"
                         "add $d$r,1\n"
                         "endtemplate\n"
                         "swap $d1,$d2\n"
                         "bump 3\n"
                         "SWAP $d4,$d5"),
              1)
        << console();
    EXPECT_EQ(listing(), (Lines{"mov $d9,$d1", "mov $d1,$d2", "mov $d2,$d9", "add $d3,1", "mov $d9,$d4", "mov $d4,$d5",
                                "mov $d5,$d9", "end 0"}));
    const kq_tgel* gel = compiling();
    // Each expansion of swap stores its text in a slot of its own of KQ_GEL_TEXTSIZE bytes. Two
    // expansions make two slots, and bump adds none.
    ASSERT_EQ(gel->nbbytedata, 2 * KQ_GEL_TEXTSIZE);
    EXPECT_STREQ(reinterpret_cast<const char*>(gel->bytedata), "$d1 pos");
    EXPECT_STREQ(reinterpret_cast<const char*>(gel->bytedata + KQ_GEL_TEXTSIZE), "$d4 pos");
}

TEST_F(KqAutoFunction, TemplatesTakeTheirNumberOfOperands)
{
    EXPECT_EQ(precompile("template swap,p,q\nendtemplate\nswap $d1"), 0);
    // The report names the line of the call, not that of the template.
    EXPECT_EQ(console(), report("Error: 'autofunction_name', template argument error", 3, "swap $d1"));
}

TEST_F(KqAutoFunction, ATemplateThatExpandsItselfEndsInAnError)
{
    EXPECT_EQ(precompile("template again,nothing\nagain\nendtemplate\nagain"), 0);
    EXPECT_EQ(console(), report("Error: Template expanded inside itself too deeply: again", 4, "again"));
}

// Each expansion leaves two more lines that expand it again: refused at the depth limit, after a few
// hundred generated lines rather than at the line limit.
TEST_F(KqAutoFunction, ATemplateThatDoublesItselfIsRefusedAtTheDepthLimit)
{
    EXPECT_EQ(precompile("template t,a\nt a\nt a\nendtemplate\nt 1"), 0);
    EXPECT_EQ(console(), report("Error: Template expanded inside itself too deeply: t", 5, "t 1"));
    // One of the two new lines is expanded at once while the other waits, so each level of depth
    // adds two lines: 64 levels make 128.
    EXPECT_EQ(state()->expandedlines, 2 * 64);
}

// Templates that expand one another, none inside itself, stop at the line limit: 16 lines of each
// of four levels are 69,904 lines, the limit passed at the last expansions of the second level.
TEST_F(KqAutoFunction, TemplatesThatExpandOneAnotherStopAtTheLineLimit)
{
    std::string source;
    for (int level = 1; level <= 4; level++) {
        source += "template t" + std::to_string(level) + ",x\n";
        // Levels 1 to 3 call the next template sixteen times and level 4 holds only "rem" lines.
        // Those count toward the limit although they compile to nothing. Four levels of nesting
        // stay far below the depth limit, so only the line limit can stop this.
        for (int k = 0; k < 16; k++) source += level < 4 ? "t" + std::to_string(level + 1) + " x\n" : "rem\n";
        source += "endtemplate\n";
    }
    EXPECT_EQ(precompile(source + "t1 0"), 0);
    EXPECT_EQ(console(), report("Error: 'autofunction_name', template expanded too many times", 73, "t2 0"));
}
