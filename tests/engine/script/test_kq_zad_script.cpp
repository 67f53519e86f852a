// The machine's own script functions, called from scripts.
#include <string>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

class KqZadScript : public KqZadTest {
protected:
    kq_tgel* load(const char* listing)
    {
        return kq_zadasm_loadwith(listing, kq_zad_ginstall);
    }
};

} // namespace

TEST_F(KqZadScript, HostPushesPoppedByTheScript)
{
    kq_tgel* gel = load(R"(class main
dim p,void
dim f,float
dim i,int
label start
  callcfunction kq_zad_popvoid,p
  callcfunction kq_zad_popfloat,f
  callcfunction kq_zad_popint,i
  ret
label converting
  callcfunction kq_zad_popint,i
  callcfunction kq_zad_popfloat,f
  ret
label empty
  callcfunction kq_zad_popint,i
  ret
)");
    int pointee = 0;
    kq_zad_pushint(1);
    kq_zad_pushfloat(2.5f);
    kq_zad_pushvoid(&pointee);
    run(gel);
    EXPECT_EQ(voidof("main::p"), reinterpret_cast<kq_ptrint>(&pointee));
    EXPECT_EQ(floatof("main::f"), 2.5f);
    EXPECT_EQ(intof("main::i"), 1);

    kq_zad_pushint(-3);
    kq_zad_pushfloat(2.9f);
    run(gel, "converting");
    EXPECT_EQ(intof("main::i"), 2);
    EXPECT_EQ(floatof("main::f"), -3.0f);

    kq_zadasm_variable("main::i")->value.i = 9;
    run(gel, "empty");
    EXPECT_EQ(intof("main::i"), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(console(), "!Error: kq_zad_popint() stackdata empty\n!Line:0\n");
}

TEST_F(KqZadScript, ExecuteFromAScriptAndItsNullClassReport)
{
    kq_tgel* gel = load(R"(class main
dim none,void
label start
  callcfunction kq_zad_execute,this,const::inner,20,0.0,0
  add $d0,1
  return $d0
label inner
  add $d0,2
  return $d0
label nullclass
  callcfunction kq_zad_execute,none,0,1,0.0,0
  return $d0
)");
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 1); // the binding's result 0, plus 1
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
    run(gel, "nullclass");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_NE(console().find("  Error C file:\"kq_zad\"\n"), std::string::npos);
}

TEST_F(KqZadScript, NamesAreTheOperandsOwnTexts)
{
    kq_tgel* gel = load(R"(class main
dim life,int
dim where,void
label start
  callcfunction kq_zad_getnamedvariable,this,life
  mov $d1,$d0
  callcfunction kq_zad_getlabeladress,this,second
  mov $d2,$d0
  callcfunction kq_zad_modifyconstint,this,speed,12
  mov $d3,speed
label second
  callcfunction kq_zad_getcurrentclass,0,where,$d4,$d5
  ret
)");
    run(gel);
    EXPECT_EQ(intof("$d1"), 384);
    EXPECT_EQ(intof("$d2"), 6);
    EXPECT_EQ(intof("$d3"), 12);
    EXPECT_EQ(voidof("main::where"), reinterpret_cast<kq_ptrint>(gel));
    EXPECT_EQ(intof("$d4"), 6);
    EXPECT_EQ(intof("$d5"), gel->instruction[6].sourceline);
}

TEST_F(KqZadScript, RawArgumentCopies)
{
    kq_tgel* gel = load(R"(class main
dim source,void
dim target,void
label start
  callcfunction kq_zad_setargument,2,source,target
  ret
)");
    kq_zadasm_variable("main::source")->value.p = 0x123456789;
    run(gel);
    // argument 1 (source) copied into argument 2 (target), raw
    EXPECT_EQ(voidof("main::target"), 0x123456789);
}

TEST_F(KqZadScript, LineReadersWriteTheirPositionBack)
{
    kq_tgel* gel = load(R"(class main
dim buffer,void
dim text,void
dim field,void
dim position,int
label start
  callcfunction kq_zad_readvirtualline,buffer,14,text,position
  callcfunction kq_zad_getfield,field,text,1
  ret
)");
    static const char buffer[] = "mov a, b ; c\nx";
    char text[512] = "";
    char field[512] = "";
    kq_zadasm_variable("main::buffer")->value.p = reinterpret_cast<kq_ptrint>(buffer);
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(text);
    kq_zadasm_variable("main::field")->value.p = reinterpret_cast<kq_ptrint>(field);
    run(gel);
    EXPECT_EQ(intof("main::position"), 13);
    EXPECT_STREQ(text, "mov a, b ");
    EXPECT_STREQ(field, "a");
    EXPECT_EQ(intof("$d0"), 32);
}

TEST_F(KqZadScript, ARunningScriptCannotReinstallTheMachine)
{
    kq_tgel* gel = load("class main\nlabel start\n  callcfunction kq_zad_install\n  return $d0\n");
    kq_zad_pushint(5);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 1);
}
