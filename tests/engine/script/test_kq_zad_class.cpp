// Sharing and releasing classes, queries, host pushes and the class wrapper.
#include <string>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Loads small listings through kq_zadasm_load and checks how classes are shared, queried and
// released, and what happens to references into a class that goes away. The tests work on one
// container, ptr_tgelcontainer, whose registers, variable file and data stack come with the first
// load and go when the last class is freed. Script results are read back from registers such as
// $d0, so those reads have to come before the last free. Errors and warnings arrive as text
// through console(), which the tests compare word for word or search.
class KqZadClass : public KqZadTest {};

// Global to the tests, so it has to be set to 0 before a callback is installed.
int deleted;

// Ignores its argument, because the number of calls is what the test measures.
void countdelete(void*)
{
    deleted++;
}

} // namespace

// With a count of 2 the first free just lowers the count and the class stays listed. The second
// removes it, and by then the owner callback has run once in total. No class is left, so the
// variable file is empty as well.
TEST_F(KqZadClass, ReferenceCountAndOwnerCallback)
{
    kq_tgel* gel = kq_zadasm_load("class main\n  ret\n");
    gel->refcount = 2; // as a second load of the same file leaves it
    deleted = 0;
    kq_zad_setparentclass(gel, gel, countdelete);
    kq_zad_free(gel);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    kq_zad_free(gel);
    EXPECT_EQ(kq_zad_getnbclass(), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(ptr_tgelcontainer->nbvariable, 0);
    // A null class is accepted, even when nothing is loaded.
    kq_zad_free(nullptr);
}

TEST_F(KqZadClass, FreeingOneClassKeepsTheOthersOnTheirVariables)
{
    // Registers take cells 0 to 383, so script variables start at 384. After first::a is gone,
    // second::b has to occupy that cell with its value intact.
    kq_tgel* first = kq_zadasm_load("class first\ndim a,int\nlabel start\n  return a\n");
    kq_tgel* second = kq_zadasm_load("class second\ndim b,int\nlabel start\n  return b\n");
    kq_zadasm_variable("second::b")->value.i = 22;
    kq_zad_free(first);
    EXPECT_EQ(kq_zadasm_variable("second::b") - ptr_tgelcontainer->variables, 384);
    // The class keeps its own table of cell indexes, which has to follow the move. The run then
    // returns 22, so the compiled operand was redirected too.
    EXPECT_EQ(second->variable[0], 384);
    EXPECT_EQ(run(second), 0);
    EXPECT_EQ(intof("$d0"), 22);
    // The next load after the last free creates the registers again.
    kq_zad_free(second);
    EXPECT_EQ(ptr_tgelcontainer->nbvariable, 0);
    // $d0 held 22 after the earlier run; reading 0 now proves these are new registers and not the
    // old ones.
    kq_zadasm_load("class again\n  ret\n");
    EXPECT_EQ(ptr_tgelcontainer->nbvariable, 384);
    EXPECT_EQ(intof("$d0"), 0);
}

// References into a freed class (its variable, the class, its label and data, a call into it)
// become unresolved with one report, and stay so when the variable file later grows and moves.
TEST_F(KqZadClass, FreeingAClassUnderAReferenceLeavesNoDanglingOperands)
{
    kq_tgel* lib = kq_zadasm_load(R"(class lib
conststring title,"t"
dim x,int
label entry
  return 5
)");
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  mov $d1,lib::x
  mov $a1,class::lib
  mov $a2,lib::entry
  mov $a3,lib::title
  callgelfunction lib,lib::entry
  return $d0
)");
    // The 7 makes the first run prove that the reference works before lib is freed.
    kq_zadasm_variable("lib::x")->value.i = 7;
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d1"), 7);
    EXPECT_EQ(intof("$d0"), 5);
    clearconsole();
    kq_zad_free(lib);
    EXPECT_EQ(console(), "!Error: kq_zad_compilesetreference() reference lost: lib::x\n!Line:3\n!main\n");
    // Enough new variables to move the variable file.
    std::string many = "class big\n";
    for (int i = 0; i < 200; i++) many += "dim v" + std::to_string(i) + ",int\n";
    kq_zadasm_load((many + "  ret\n").c_str());
    // Instruction j - 1 is the mov into register number j, since a label takes up no instruction.
    // Its param[1] is the source operand, now a plain number 0.
    for (int j = 1; j < 5; j++) {
        const kq_tgelparam& param = gel->instruction[j - 1].param[1];
        EXPECT_EQ(param.kind, KQ_GELKIND_NUMBER) << j;
        EXPECT_EQ(param.longvalue, 0) << j;
    }
    // The call keeps its shape: the class operand becomes null and the label operand keeps its
    // kind with index -1. A null class makes callgelfunction step to the next instruction, so the
    // run still reaches its return.
    EXPECT_EQ(gel->instruction[4].param[0].longvalue, 0);
    EXPECT_EQ(gel->instruction[4].param[1].kind, KQ_GELKIND_GELLABEL);
    EXPECT_EQ(gel->instruction[4].param[1].intvalue, -1);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d1"), 0);
    EXPECT_EQ(voidof("$a1"), 0);
    EXPECT_EQ(intof("$d0"), 0); // the call into the freed class was skipped
    // The search resumes one character after the first hit, so npos means that neither the big
    // load nor the second run added another report.
    EXPECT_EQ(console().find("reference lost", console().find("reference lost") + 1), std::string::npos);
}

TEST_F(KqZadClass, FreelinkReleasesTheWholeGroup)
{
    kq_tgel* a = kq_zadasm_load("class a\n  ret\n");
    kq_tgel* b = kq_zadasm_load("class b\n  ret\n");
    // Put b into a's group as a load of one linked file would.
    kq_tgelgroup& group = ptr_tgelcontainer->groups[0];
    // The array belongs to the machine, so it is grown with the machine's own reallocation
    // function.
    group.classes = static_cast<kq_tgel**>(kq_zad_memrealloc(group.classes, 2 * sizeof(kq_tgel*)));
    group.classes[group.nbclass++] = b;
    // b now sits in two groups, its own and a's, and needs one reference for each. Releasing a's
    // group removes a and takes b from 2 to 1, leaving b's own group.
    b->refcount = 2;
    kq_zad_freelink(a);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    EXPECT_EQ(kq_zad_getindexedclass(0), b);
    EXPECT_EQ(b->refcount, 1);
    EXPECT_EQ(ptr_tgelcontainer->nbgroup, 1);
}

TEST_F(KqZadClass, LastClassWithPushedValueReportsAndReleasesTheStacks)
{
    kq_tgel* gel = kq_zadasm_load("class main\n  ret\n");
    // Nothing pops this value, so it is still on the stack when the last class goes.
    EXPECT_EQ(kq_zad_pushint(1), 0);
    kq_zad_free(gel);
    EXPECT_EQ(console(), "!Error: kq_zad_deletecontainer() stackdata not empty\n!Line:0\n!No classes\n");
    EXPECT_EQ(ptr_tgelcontainer->datastack, nullptr);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);
    // The stack went with the last class, so the push returns -1 where it returned 0 before.
    EXPECT_EQ(kq_zad_pushint(1), -1); // no class loaded
}

namespace {

// Host function that tries to free the very class whose code is calling it.
int freeself(kq_tgelcontainer*, kq_tplugin*)
{
    kq_zad_free(ptr_tgelthread->gel);
    return 0;
}

} // namespace

// The free is refused during the call, so the script resumes in live instructions and reaches
// "return 3". The class is still loaded afterwards.
TEST_F(KqZadClass, ARunningClassIsNotFreed)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  callcfunction freeself\n  return 3\n");
    kq_zad_registerintfunction(gel, "freeself", freeself);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 3);
    EXPECT_EQ(kq_zad_getnbclass(), 1);
    EXPECT_NE(console().find("!Error: kq_zad_free() class is running\n"), std::string::npos);
}

TEST_F(KqZadClass, Queries)
{
    kq_tgel* gel = kq_zadasm_load("class Main\n  nop\nlabel Second\n  ret\n");
    // Class and label names match without regard to case: "MAIN" finds "Main", and "second" finds
    // "Second".
    EXPECT_EQ(kq_zad_getnamedclass("MAIN"), gel);
    EXPECT_EQ(kq_zad_getnamedclass("other"), nullptr);
    EXPECT_EQ(kq_zad_getindexedclass(-1), nullptr);
    EXPECT_EQ(kq_zad_getindexedclass(1), nullptr);
    // A label's address is an instruction index: nop is 0, so Second is 1. An unknown label or a
    // null class gives -1.
    EXPECT_EQ(kq_zad_getlabeladress(gel, "second"), 1);
    EXPECT_EQ(kq_zad_getlabeladress(gel, "third"), -1);
    EXPECT_EQ(kq_zad_getlabeladress(nullptr, "second"), -1);
    run(gel, "Second");
    // Starting at Second skips the nop, so ret is the one instruction counted.
    EXPECT_EQ(kq_zad_getnbexecutedinstruction(), 1u);
    kq_zad_resetnbexecutedinstruction();
    EXPECT_EQ(kq_zad_getnbexecutedinstruction(), 0u);
}

// The host pushes int, float, pointer, so the script has to pop them as p, f, i.
TEST_F(KqZadClass, HostPushesArePoppedLastFirst)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
dim f,float
dim i,int
label start
  pop p
  pop f
  pop i
  ret
)", 8, 2);
    int pointee = 0;
    kq_zad_pushint(1);
    kq_zad_pushfloat(2.5f);
    kq_zad_pushvoid(&pointee); // grows the stack of two cells
    // A quarter of 2 rounds down to 0, yet one cell is added so that the pending push fits.
    EXPECT_EQ(ptr_tgelcontainer->datacapacity, 3);
    run(gel);
    EXPECT_EQ(voidof("main::p"), reinterpret_cast<kq_ptrint>(&pointee));
    EXPECT_EQ(floatof("main::f"), 2.5f);
    EXPECT_EQ(intof("main::i"), 1);
}

TEST_F(KqZadClass, FullStackWarnsInDebugMode)
{
    kq_zadasm_load("class main\n  ret\n", 8, 8);
    kq_sys_setdebugmode(1);
    // Eight pushes fill the stack; the ninth grows it by a quarter, 8 + 2 = 10, and gives the one
    // warning. It still succeeds.
    for (int i = 0; i < 9; i++) EXPECT_EQ(kq_zad_pushint(i), 0);
    EXPECT_EQ(ptr_tgelcontainer->datacapacity, 10);
    EXPECT_EQ(console(), "!Warning: kq_zad_pushint() stackdata overflow\n!Line:0\n");
    // Dropped by hand, because freeing the last class with values left on the stack reports an
    // error.
    ptr_tgelcontainer->datatop = 0;
}

TEST_F(KqZadClass, WrapperIsSharedAndReleasedWithItsClass)
{
    const int32_t before = kq_lowmem_getnbusedblock();
    kq_tgel* gel = kq_zadasm_load("class saturate\nlabel display\n  return 4\n");
    kq_zad* wrapper = kq_zad::getnamedclass("saturate");
    ASSERT_NE(wrapper, nullptr);
    // A second lookup, in another case, returns the same object instead of making a new one.
    EXPECT_EQ(kq_zad::getnamedclass("SATURATE"), wrapper);
    EXPECT_EQ(kq_zad::getnamedclass("nothing"), nullptr);
    EXPECT_EQ(wrapper->execute(wrapper->getlabeladress("display"), 0, 0.0f, nullptr), 0);
    EXPECT_EQ(intof("$d0"), 4);
    EXPECT_EQ(gel->owner, wrapper);
    // Ends the life of the wrapper too, so the pointer must not be used after this call.
    kq_zad_free(gel);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before); // the wrapper went with its class
}

TEST_F(KqZadClass, TheMachinesBlocksComeFromTheEngineHeapAndAllGoBack)
{
    const int32_t before = kq_lowmem_getnbusedblock();
    kq_tgel* gel = kq_zadasm_load("class main\ndim a,int\nlabel start\n  push a\n  pop a\n  return a\n");
    EXPECT_GT(kq_lowmem_getnbusedblock(), before);
    // The run comes before the final count so that blocks taken while executing are covered as
    // well.
    EXPECT_EQ(run(gel), 0);
    kq_zad_free(gel);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}
