// The one-instruction listing of the debugger's code view.
#include <string>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Turns loaded code back into text and checks it, one instruction at a time through
// kq_zad_disassemble() and a class at a time through kq_zad_listclass(). The fixture's listing()
// joins the four columns with bars so that one comparison covers them, while collect() gathers a
// class listing into a string. That string is loaded again to show that listing and loading agree.
// This host function is there to be registered and named in a listing, and isn't run.
int hostint(kq_tgelcontainer*, kq_tplugin*)
{
    return 0;
}

class KqZadListing : public KqZadTest {
protected:
    std::string listing(kq_tgel* gel, int index, int* result = nullptr)
    {
        char address[512], instruction[512], operands[512], source[512];
        // The four texts are used whatever the result is, so an index outside the code must fill
        // them as well.
        int r = kq_zad_disassemble(gel, index, address, instruction, operands, source);
        if (result) *result = r;
        return std::string(address) + "|" + instruction + "|" + operands + "|" + source;
    }
};

} // namespace

TEST_F(KqZadListing, Columns)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim x,float
dim p,void
label start
  mov $d0,5
  callcfunction hostint,x,1.5,string::"t"
  goto const::start
  mov p.8.int16,-2
)");
    kq_zad_registerintfunction(gel, "hostint", hostint);
    // Set after loading, since the listing shows the value a variable has at the time of the call.
    kq_zadasm_variable("main::x")->value.f = 2.5f;
    EXPECT_EQ(listing(gel, 0), "0:5 start|mov|$d0(0),5(5)|");
    std::string call = listing(gel, 1);
    // The string's address differs from run to run, so the comparison stops before its "0x".
    EXPECT_EQ(call.substr(0, call.find("0x")), "1:6|hostint(0)|x(2.50000),1.5(1.50000),string::t(");
    EXPECT_EQ(listing(gel, 2), "2:7|goto|start(0)|");
    EXPECT_EQ(listing(gel, 3), "3:8|mov|p.8.int16(0x00000000),-2(-2)|");
    int result = 0;
    // The class has instructions 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(listing(gel, 4, &result), "4:0|(out of code)||");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(listing(gel, -1, &result), "-1:0|(out of code)||");
    EXPECT_EQ(result, -1);
}

namespace {

// `user` is the string handed to kq_zad_listclass(); the line comes without a line feed.
void collect(const char* line, void* user)
{
    *static_cast<std::string*>(user) += std::string(line) + "\n";
}

} // namespace

TEST_F(KqZadListing, WholeClassReadsLikeSource)
{
    // Spacing and names differ from the expected listing on purpose of the check: "dim x" has to
    // come back as "dim main::x", so echoing the source would fail.
    const char* source = R"(class main
dim x,float
dim p,void
label start
  mov                  $d0,5
  goto                 const::start
  ifequ                $d0,x,const::start
  callcfunction        print,string::"a, b"
  mov                  p.8.int16,-2
)";
    kq_tgel* gel = kq_zadasm_load(source);
    std::string listing;
    kq_zad_listclass(gel, collect, &listing);
    // Keywords from column 3, operands from column 23.
    EXPECT_EQ(listing, "class main\n\ndim main::x,float\ndim main::p,void\nlabel start\n"
                       "  mov                 $d0,5\n"
                       "  goto                const::start\n"
                       "  ifequ               $d0,x,const::start\n"
                       "  callcfunction       print,string::\"a, b\"\n"
                       "  mov                 p.8.int16,-2\n");
    // The listing assembles back to the same code.
    kq_zad_freeall();
    // The classes were freed before this, so the second listing rests on the text alone.
    kq_tgel* again = kq_zadasm_load(listing.c_str());
    std::string relisted;
    kq_zad_listclass(again, collect, &relisted);
    EXPECT_EQ(relisted, listing);
}

// The instruction column names every opcode by its keyword, as numbered in program files.
TEST_F(KqZadListing, EveryOpcodeIsListedByItsKeyword)
{
    kq_tgel* gel = kq_zadasm_load("class main\n  nop\n");
    for (int opcode = 0; opcode < KQ_GEL_NBOPCODE; opcode++) {
        if (opcode == 4 || opcode == 5 || opcode == 77) continue; // calls show their callee instead
        // The one instruction is rewritten in place, which tests each number without a program for
        // it.
        gel->instruction[0].opcode = opcode;
        char address[512], instruction[512], operands[512], source[512];
        kq_zad_disassemble(gel, 0, address, instruction, operands, source);
        EXPECT_STREQ(instruction, kq_zadasm_keyword(opcode)) << opcode;
    }
}
