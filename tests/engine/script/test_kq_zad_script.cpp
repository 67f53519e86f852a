// The machine's own script functions, called from scripts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Runs small assembled listings whose callcfunction instructions call the machine's own functions,
// so each binding is exercised from the script side. A test loads a listing, plants input through
// class variables or the data stack, runs a label, then reads the class variables, the $d
// registers or the console. A binding's own result arrives in $d0, while values it hands back go
// into the variables named as its operands. The last test runs no script and compares the
// registered names with a fixed table.
class KqZadScript : public KqZadTest {
protected:
    // Assembles with kq_zad_ginstall as the installer, which is what lets a listing name the
    // kq_zad functions in callcfunction.
    kq_tgel* load(const char* listing)
    {
        return kq_zadasm_loadwith(listing, kq_zad_ginstall);
    }
};

} // namespace

// The data stack is last in, first out: the host pushes int, float, pointer, so the script has to
// pop pointer, float, int. Each pop writes into the variable given as its operand, and $d0 only
// carries the status.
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

    // Here the pop kinds deliberately differ from the pushed kinds. The int pop meets 2.9 on top
    // and truncates it to 2, then the float pop meets the int -3 and gives -3.0.
    kq_zad_pushint(-3);
    kq_zad_pushfloat(2.9f);
    run(gel, "converting");
    EXPECT_EQ(intof("main::i"), 2);
    EXPECT_EQ(floatof("main::f"), -3.0f);

    // The 9 is planted so that the 0 checked below must have been written by the failing pop. An
    // empty stack thus clears the target, puts -1 in $d0 and reports on the console.
    kq_zadasm_variable("main::i")->value.i = 9;
    run(gel, "empty");
    EXPECT_EQ(intof("main::i"), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(console(), "!Error: kq_zad_popint() stackdata empty\n!Line:0\n");
}

// Starts a second run from inside a running script. The label inner adds 2 to $d0, but once the
// call returns $d0 holds the binding's own result, so the outer add gives 1 and not 3. The call
// stack must be back at 0 afterwards, which shows that the nested run unwound its frame.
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
    // The variable none is never assigned, so the class handed over is null. The call still comes
    // back to the script with 0 in $d0, and the failure shows only as a report on the console.
    run(gel, "nullclass");
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_NE(console().find("  Error C file:\"kq_zad\"\n"), std::string::npos);
}

// Operands such as life, second and speed are looked up by the text written in the listing, not by
// their value. Results are moved out of $d0 at once because the next callcfunction overwrites it.
// speed has no dim, so it is a named constant, and it must be modified before the mov that reads
// it runs.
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
    // The class's first variable has index 384 here, and life is declared first.
    EXPECT_EQ(intof("$d1"), 384);
    // A label's address is an instruction index counted from 0: three pairs of callcfunction and
    // mov fill 0 to 5, so second is 6. Adding an instruction above that label changes this number
    // and the two checks on $d4 and $d5.
    EXPECT_EQ(intof("$d2"), 6);
    EXPECT_EQ(intof("$d3"), 12);
    EXPECT_EQ(voidof("main::where"), reinterpret_cast<kq_ptrint>(gel));
    EXPECT_EQ(intof("$d4"), 6);
    EXPECT_EQ(intof("$d5"), gel->instruction[6].sourceline);
}

// Arguments count from 0, so the literal 2 is itself argument 0 and names the destination.
TEST_F(KqZadScript, RawArgumentCopies)
{
    kq_tgel* gel = load(R"(class main
dim source,void
dim target,void
label start
  callcfunction kq_zad_setargument,2,source,target
  ret
)");
    // The value needs 33 bits, so a copy that passed through a 32-bit int would lose the leading 1
    // and fail the check.
    kq_zadasm_variable("main::source")->value.p = 0x123456789;
    run(gel);
    // argument 1 (source) copied into argument 2 (target), raw
    EXPECT_EQ(voidof("main::target"), 0x123456789);
}

// The script holds plain addresses of host arrays, so these must stay alive until the run ends.
// The line reader fills text and the field reader then works on that result, which fixes the order
// of the two calls.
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
    // 14 bytes without the closing zero, matching the length in the listing: 12 characters of the
    // first line, the newline, and x.
    static const char buffer[] = "mov a, b ; c\nx";
    char text[512] = "";
    char field[512] = "";
    kq_zadasm_variable("main::buffer")->value.p = reinterpret_cast<kq_ptrint>(buffer);
    kq_zadasm_variable("main::text")->value.p = reinterpret_cast<kq_ptrint>(text);
    kq_zadasm_variable("main::field")->value.p = reinterpret_cast<kq_ptrint>(field);
    run(gel);
    // The position moves past the newline, to the x at offset 13, ready for the next read. The
    // text stops before the semicolon but keeps the blank in front of it. Fields count from 0, so
    // field 1 is a, after mov.
    EXPECT_EQ(intof("main::position"), 13);
    EXPECT_STREQ(text, "mov a, b ");
    EXPECT_STREQ(field, "a");
    EXPECT_EQ(intof("$d0"), 32);
}

TEST_F(KqZadScript, ARunningScriptCannotReinstallTheMachine)
{
    kq_tgel* gel = load("class main\nlabel start\n  callcfunction kq_zad_install\n  return $d0\n");
    // One value is left on the data stack as a marker: if the refused install had reset anything,
    // the stack top would no longer be 1 or the class count would change.
    kq_zad_pushint(5);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), -1);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 1);
}

namespace {

// The machine's script names in registration order, with the result kind of each.
const std::vector<KqScriptName> kq_zadnames = {
    {"kq_zad_ginstall", KQ_GEL_INT}, {"kq_zad_install", KQ_GEL_INT}, {"kq_zad_uninstall", KQ_GEL_INT},
    {"kq_zad_getparentclass", KQ_GEL_VOID}, {"kq_zad_setparentclass", KQ_GEL_INT},
    {"kq_zad_readrawline", KQ_GEL_INT}, {"kq_zad_unicodereadrawline", KQ_GEL_INT},
    {"kq_zad_readvirtualrawline", KQ_GEL_INT}, {"kq_zad_unicodereadvirtualrawline", KQ_GEL_INT},
    {"kq_zad_readwbtexteditorline", KQ_GEL_INT}, {"kq_zad_readline", KQ_GEL_INT},
    {"kq_zad_unicodereadline", KQ_GEL_INT}, {"kq_zad_readvirtualline", KQ_GEL_INT},
    {"kq_zad_unicodereadvirtualline", KQ_GEL_INT}, {"kq_zad_getfield", KQ_GEL_INT},
    {"kq_zad_unicodegetfield", KQ_GEL_INT}, {"kq_zad_lexicalgetsymbol", KQ_GEL_INT},
    {"kq_zad_lexicalgetexpression", KQ_GEL_INT}, {"kq_zad_precompile", KQ_GEL_INT},
    {"kq_zad_loadprecompiledheader", KQ_GEL_INT}, {"kq_zad_saveprecompiledheader", KQ_GEL_INT},
    {"kq_zad_finishprecompilation", KQ_GEL_VOID}, {"kq_zad_compile", KQ_GEL_VOID},
    {"kq_zad_load", KQ_GEL_VOID}, {"kq_zad_loadchunck", KQ_GEL_VOID}, {"kq_zad_save", KQ_GEL_INT},
    {"kq_zad_savechunck", KQ_GEL_INT}, {"kq_zad_saveall", KQ_GEL_INT}, {"kq_zad_saveallchunck", KQ_GEL_INT},
    {"kq_zad_free", KQ_GEL_INT}, {"kq_zad_freelink", KQ_GEL_INT}, {"kq_zad_freeall", KQ_GEL_INT},
    {"kq_zad_getnbclass", KQ_GEL_INT}, {"kq_zad_getindexedclass", KQ_GEL_VOID},
    {"kq_zad_getnamedclass", KQ_GEL_VOID}, {"kq_zad_getclassname", KQ_GEL_VOID},
    {"kq_zad_getcurrentclass", KQ_GEL_INT}, {"kq_zad_getnbadress", KQ_GEL_INT},
    {"kq_zad_setuserbreakpoint", KQ_GEL_INT}, {"kq_zad_setbreakpoint", KQ_GEL_INT},
    {"kq_zad_resetnbexecutedinstruction", KQ_GEL_INT}, {"kq_zad_getnbexecutedinstruction", KQ_GEL_INT},
    {"kq_zad_disassemble", KQ_GEL_INT}, {"kq_zad_disassembletofile", KQ_GEL_INT},
    {"kq_zad_getlabeladress", KQ_GEL_INT}, {"kq_zad_registerintfunction", KQ_GEL_INT},
    {"kq_zad_registerfloatfunction", KQ_GEL_INT}, {"kq_zad_registerlongfunction", KQ_GEL_INT},
    {"kq_zad_registervoidfunction", KQ_GEL_INT}, {"kq_zad_modifyconstint", KQ_GEL_INT},
    {"kq_zad_modifyconstfloat", KQ_GEL_INT}, {"kq_zad_modifyconstlong", KQ_GEL_INT},
    {"kq_zad_modifyconstvoid", KQ_GEL_INT}, {"kq_zad_getnbvariable", KQ_GEL_INT},
    {"kq_zad_getnamedvariable", KQ_GEL_INT}, {"kq_zad_getvariablename", KQ_GEL_VOID},
    {"kq_zad_getvariabletype", KQ_GEL_INT}, {"kq_zad_getindexedvariabletype", KQ_GEL_INT},
    {"kq_zad_getvariableint", KQ_GEL_INT}, {"kq_zad_getvariablefloat", KQ_GEL_FLOAT},
    {"kq_zad_getvariablelong", KQ_GEL_VOID}, {"kq_zad_getvariablevoid", KQ_GEL_VOID},
    {"kq_zad_setvariableint", KQ_GEL_INT}, {"kq_zad_setvariablefloat", KQ_GEL_INT},
    {"kq_zad_setvariablelong", KQ_GEL_INT}, {"kq_zad_setvariablevoid", KQ_GEL_INT},
    {"kq_zad_getvariabledresult", KQ_GEL_INT}, {"kq_zad_getvariablefresult", KQ_GEL_FLOAT},
    {"kq_zad_getvariablelresult", KQ_GEL_VOID}, {"kq_zad_getvariablearesult", KQ_GEL_VOID},
    {"kq_zad_getargumenttype", KQ_GEL_INT}, {"kq_zad_getargument", KQ_GEL_INT},
    {"kq_zad_getargumentstringonly", KQ_GEL_INT}, {"kq_zad_getargumentstring", KQ_GEL_INT},
    {"kq_zad_getargumentint", KQ_GEL_INT}, {"kq_zad_getargumentfloat", KQ_GEL_INT},
    {"kq_zad_getargumentlong", KQ_GEL_INT}, {"kq_zad_getargumentvoid", KQ_GEL_INT},
    {"kq_zad_setargument", KQ_GEL_INT}, {"kq_zad_setargumentint", KQ_GEL_INT},
    {"kq_zad_setargumentfloat", KQ_GEL_INT}, {"kq_zad_setargumentlong", KQ_GEL_INT},
    {"kq_zad_setargumentvoid", KQ_GEL_INT}, {"kq_zad_pluginargumentbegin", KQ_GEL_INT},
    {"kq_zad_pluginargumentend", KQ_GEL_INT}, {"kq_zad_ispluginargument", KQ_GEL_INT},
    {"kq_zad_getsizeclonedvar", KQ_GEL_INT}, {"kq_zad_restoreclonedvar", KQ_GEL_INT},
    {"kq_zad_restorenovoidclonedvar", KQ_GEL_INT}, {"kq_zad_clonevar", KQ_GEL_INT},
    {"kq_zad_getnbclonedvar", KQ_GEL_INT}, {"kq_zad_getnamedclonedvar", KQ_GEL_INT},
    {"kq_zad_getclonedvarint", KQ_GEL_INT}, {"kq_zad_setclonedvarint", KQ_GEL_INT},
    {"kq_zad_getclonedvarfloat", KQ_GEL_FLOAT}, {"kq_zad_setclonedvarfloat", KQ_GEL_INT},
    {"kq_zad_getclonedvarlong", KQ_GEL_VOID}, {"kq_zad_setclonedvarlong", KQ_GEL_INT},
    {"kq_zad_getclonedvarvoid", KQ_GEL_VOID}, {"kq_zad_setclonedvarvoid", KQ_GEL_INT},
    {"kq_zad_pushint", KQ_GEL_INT}, {"kq_zad_pushfloat", KQ_GEL_INT}, {"kq_zad_pushlong", KQ_GEL_INT},
    {"kq_zad_pushvoid", KQ_GEL_INT}, {"kq_zad_popint", KQ_GEL_INT}, {"kq_zad_popfloat", KQ_GEL_INT},
    {"kq_zad_poplong", KQ_GEL_INT}, {"kq_zad_popvoid", KQ_GEL_INT}, {"kq_zad_displaystatus", KQ_GEL_INT},
    {"kq_zad_execute", KQ_GEL_INT}
};

} // namespace

// The table must follow the registration order of kq_zad_ginstall exactly, so a binding that is
// added, removed or moved there needs the same edit in the table. The size is asserted first,
// which ends the test before the comparisons if the table itself has lost or gained an entry.
TEST_F(KqZadScript, ScriptNamesInOrderWithTheirResultKinds)
{
    ASSERT_EQ(kq_zadnames.size(), 110u);
    EXPECT_EQ(kq_registeredorder(kq_zad_ginstall), kq_namesof(kq_zadnames));
    EXPECT_EQ(kq_unboundnames(kq_zad_ginstall, kq_zadnames), std::vector<std::string>{});
}
