// Operand resolution: what each operand text designates, and re-resolution.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/files/kq_stringarray.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Checks what each operand text of a loaded class stands for: a number, string, label, table,
// class, host function or variable. Loading resolves the operands, so the tests load a class and
// look at the kind, the numbers and the address in its instructions. Names in another class are
// found once that class is loaded, which is why most tests load the library first. The last three
// tests resolve a class again and check which values are kept, which are rebuilt and which
// references are found late. Text that names nothing becomes the number 0.
class KqZadResolve : public KqZadTest {
protected:
    // Returns a reference into the class itself, so a later call shows what a new resolution
    // changed. Neither index is checked.
    static const kq_tgelparam& operand(const kq_tgel* gel, int instruction, int j)
    {
        return gel->instruction[instruction].param[j];
    }
};

} // namespace

TEST_F(KqZadResolve, Numbers)
{
    // The decimal point decides the kind: "2.0" is a float constant though its value is whole.
    // "7x" is read as 7, up to the first character that is no digit. Each number fills all three
    // slots, so 1.5 also gives 1 as int and pointer.
    kq_tgel* gel = kq_zadasm_load("class main\n  nop 12,1.5,-3,2.0,7x\n");
    struct Case {
        int kind;
        int32_t i;
        float f;
        kq_ptrint l;
    } cases[] = {{-1, 12, 12.0f, 12}, {-2, 1, 1.5f, 1}, {-1, -3, -3.0f, -3}, {-2, 2, 2.0f, 2}, {-1, 7, 7.0f, 7}};
    for (int j = 0; j < 5; j++) {
        const kq_tgelparam& param = operand(gel, 0, j);
        EXPECT_EQ(param.kind, cases[j].kind) << j;
        EXPECT_EQ(param.intvalue, cases[j].i) << j;
        EXPECT_EQ(param.floatvalue, cases[j].f) << j;
        EXPECT_EQ(param.longvalue, cases[j].l) << j;
    }
}

TEST_F(KqZadResolve, ClassOwnConstants)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
conststring greeting,"hello"
labeldata table
dataint 4,5
labeldatabyte bytes
databyte 7,8
label start
  nop string::"abc",this,greeting,table,bytes,start,unknown
)");
    const kq_tgelparam& text = operand(gel, 0, 0);
    EXPECT_EQ(text.kind, KQ_GELKIND_STRING);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.longvalue), "abc");
    EXPECT_EQ(operand(gel, 0, 1).kind, KQ_GELKIND_THIS);
    EXPECT_EQ(operand(gel, 0, 1).longvalue, reinterpret_cast<kq_ptrint>(gel));
    EXPECT_EQ(operand(gel, 0, 2).kind, KQ_GELKIND_STRINGENTRY);
    EXPECT_STREQ(reinterpret_cast<const char*>(operand(gel, 0, 2).longvalue), "hello");
    EXPECT_EQ(operand(gel, 0, 3).kind, KQ_GELKIND_VALUEENTRY);
    // A value table has one kq_tgelvalue per number, so index 1 is the 5; a byte table is reached
    // as plain bytes.
    EXPECT_EQ(reinterpret_cast<const kq_tgelvalue*>(operand(gel, 0, 3).longvalue)[1].i, 5);
    EXPECT_EQ(operand(gel, 0, 4).kind, KQ_GELKIND_BYTEENTRY);
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(operand(gel, 0, 4).longvalue), 7);
    EXPECT_EQ(operand(gel, 0, 5).kind, KQ_GELKIND_LABEL);
    EXPECT_EQ(operand(gel, 0, 5).intvalue, 0);
    // A label operand carries both the index of its instruction and that instruction's address.
    EXPECT_EQ(operand(gel, 0, 5).longvalue, reinterpret_cast<kq_ptrint>(gel->instruction));
    const kq_tgelparam& unknown = operand(gel, 0, 6);
    EXPECT_EQ(unknown.kind, KQ_GELKIND_NUMBER);
    EXPECT_EQ(unknown.intvalue, 0);
    EXPECT_EQ(unknown.longvalue, 0);
}

TEST_F(KqZadResolve, OtherClassesAndTheirItems)
{
    kq_tgel* lib = kq_zadasm_load(R"(class Lib
conststring title,"lib"
label entry
  nop
label second
  ret
)");
    // "class::LIB" and "lib::second" both find the class "Lib", as class names ignore case. A
    // missing class and a missing label in a known class end the same way, as a number.
    kq_tgel* gel = kq_zadasm_load(R"(class main
  nop class::LIB,lib::second,Lib::title,Nolib::entry,lib::nolabel
  callgelfunction lib::second
)");
    EXPECT_EQ(operand(gel, 0, 0).kind, KQ_GELKIND_CLASS);
    EXPECT_EQ(operand(gel, 0, 0).longvalue, reinterpret_cast<kq_ptrint>(lib));
    EXPECT_EQ(operand(gel, 0, 1).kind, KQ_GELKIND_CLASSLABEL);
    // The label "second" stands before the class's second instruction, so its index is 1.
    EXPECT_EQ(operand(gel, 0, 1).intvalue, 1);
    EXPECT_EQ(operand(gel, 0, 1).longvalue, reinterpret_cast<kq_ptrint>(lib->instruction + 1));
    EXPECT_EQ(operand(gel, 0, 2).kind, KQ_GELKIND_CLASSSTRINGENTRY);
    EXPECT_EQ(operand(gel, 0, 3).kind, KQ_GELKIND_NUMBER);
    EXPECT_EQ(operand(gel, 0, 4).kind, KQ_GELKIND_NUMBER);
}

TEST_F(KqZadResolve, CallOperands)
{
    kq_tgel* lib = kq_zadasm_load("class lib\nlabel entry\n  nop\nlabel second\n  ret\n");
    // callgelfunction's text is split by the compiler into the class and label operands.
    kq_tgel* gel = kq_zadasm_load("class main\n  callgelfunction lib,lib::second\n  callcfunction host\n");
    EXPECT_EQ(operand(gel, 0, 0).kind, KQ_GELKIND_GELCLASS);
    EXPECT_EQ(operand(gel, 0, 0).longvalue, reinterpret_cast<kq_ptrint>(lib));
    EXPECT_EQ(operand(gel, 0, 1).kind, KQ_GELKIND_GELLABEL);
    EXPECT_EQ(operand(gel, 0, 1).intvalue, 1);
    const kq_tgelparam& host = operand(gel, 1, 0);
    EXPECT_EQ(host.kind, KQ_GELKIND_CFUNCTION);
    // A host function that isn't registered is still a function operand: index -1 and no address
    // mark it as unbound.
    EXPECT_EQ(host.intvalue, -1);
    EXPECT_EQ(host.floatvalue, -1.0f);
    EXPECT_EQ(host.longvalue, 0);
}

TEST_F(KqZadResolve, VariablesByBareAndFullName)
{
    kq_tgel* first = kq_zadasm_load("class first\ndim count,int\n  nop count,first::count,$f3\n");
    kq_tgel* second = kq_zadasm_load("class second\n  nop FIRST::count,count\n");
    kq_tgelcell* count = kq_zadasm_variable("first::count");
    ASSERT_NE(count, nullptr);
    // The registers take the first 384 places, 128 of each of three types, so the first declared
    // variable has index 384.
    EXPECT_EQ(count - ptr_tgelcontainer->variables, 384);
    EXPECT_EQ(operand(first, 0, 0).kind, 384);
    EXPECT_EQ(operand(first, 0, 0).longvalue, reinterpret_cast<kq_ptrint>(&count->value));
    EXPECT_EQ(operand(first, 0, 1).kind, 384);
    // Registers lie in threes, $d, $f and $a of the same number, so $f3 is at 3 * 3 + 1 = 10.
    EXPECT_EQ(operand(first, 0, 2).kind, 10);
    EXPECT_EQ(operand(first, 0, 2).intvalue, KQ_GEL_FLOAT);
    EXPECT_EQ(operand(second, 0, 0).kind, 384);
    // A bare name is looked up in its own class only; "count" belongs to "first", so here it names
    // nothing.
    EXPECT_EQ(operand(second, 0, 1).kind, KQ_GELKIND_NUMBER);
}

TEST_F(KqZadResolve, RegistersComeFirstInTheVariableFile)
{
    kq_zadasm_load("class main\ndim x,float\n  ret\n");
    const char* names[] = {"$d0", "$f0", "$a0", "$d1"};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(kq_stringarray_getstring(ptr_tgelcontainer->variablenames, i), names[i]);
        // The types repeat with the names, int, float and pointer, as 0, 1 and 2.
        EXPECT_EQ(ptr_tgelcontainer->variables[i].type, i % 3);
    }
    EXPECT_STREQ(kq_stringarray_getstring(ptr_tgelcontainer->variablenames, 383), "$a127");
    EXPECT_STREQ(kq_stringarray_getstring(ptr_tgelcontainer->variablenames, 384), "main::x");
}

TEST_F(KqZadResolve, NumbersOfAResolvedClassKeepTheirValues)
{
    kq_tgel* gel = kq_zadasm_load("class main\n  nop 5,label\nlabel label\n  ret\n");
    kq_tgelparam& number = gel->instruction[0].param[0];
    number.intvalue = 6; // as a program file may hold it
    // The label's address is wiped to show that the second resolution restores it while the number
    // beside it stays changed.
    gel->instruction[0].param[1].longvalue = 0;
    kq_zad_compilesetreference(gel);
    EXPECT_EQ(number.intvalue, 6);
    EXPECT_EQ(gel->instruction[0].param[1].longvalue, reinterpret_cast<kq_ptrint>(gel->instruction + 1));
}

TEST_F(KqZadResolve, AClassLoadedLaterIsFoundOnTheNextResolution)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callgelfunction lib,lib::entry\n  nop lib::entry\n  return $d0\n");
    // "lib" isn't loaded yet, so its label counts as unknown text, and loading "main" succeeds all
    // the same.
    EXPECT_EQ(operand(gel, 1, 0).kind, KQ_GELKIND_NUMBER);
    kq_tgel* lib = kq_zadasm_load("class lib\nlabel entry\n  return 5\n");
    // No call to resolve "main" stands between: loading "lib" alone has updated the operands of
    // the class loaded before it.
    EXPECT_EQ(operand(gel, 1, 0).kind, KQ_GELKIND_CLASSLABEL);
    EXPECT_EQ(operand(gel, 0, 0).longvalue, reinterpret_cast<kq_ptrint>(lib));
    EXPECT_EQ(run(gel), 0);
    // The 5 comes from lib::entry and survives "return $d0", so the late reference was really
    // called.
    EXPECT_EQ(intof("$d0"), 5);
}

TEST_F(KqZadResolve, AClassReadFromAFileGetsItsAddressesBack)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
conststring title,"abc"
labeldata table
dataint 1,2
dim x,int
label start
  nop 7,string::"t",start,title,table,x,this
)");
    // As the reader leaves it: kinds and numbers stored, addresses not.
    gel->flags = KQ_GELFLAG_KINDSVALID;
    // This assignment replaces the flags that loading set. It is what makes the next resolution
    // read the number from its text again, whereas the class two tests above keeps its changed
    // number.
    kq_tgelparam* param = gel->instruction[0].param;
    // The kinds stay in place, so what must come back is the address for each kind, the variable
    // and the class itself included.
    for (int j = 0; j < 7; j++) param[j].longvalue = j == 0 ? 7 : 0;
    param[0].intvalue = 8; // a stored number is taken from its text again
    kq_zad_compilesetreference(gel);
    EXPECT_EQ(param[0].intvalue, 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(param[1].longvalue), "t");
    EXPECT_EQ(param[2].longvalue, reinterpret_cast<kq_ptrint>(gel->instruction));
    EXPECT_STREQ(reinterpret_cast<const char*>(param[3].longvalue), "abc");
    EXPECT_EQ(reinterpret_cast<const kq_tgelvalue*>(param[4].longvalue)[1].i, 2);
    EXPECT_EQ(param[5].longvalue, reinterpret_cast<kq_ptrint>(&kq_zadasm_variable("main::x")->value));
    EXPECT_EQ(param[6].longvalue, reinterpret_cast<kq_ptrint>(gel));
}
