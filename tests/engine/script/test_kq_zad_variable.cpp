// Variables by index and name, named constants, and per-object copies.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Calls the variable functions directly from C++ on small loaded classes. Variables are reached by
// a machine-wide index, by name within a class, or by slot in an object's own copy, and values
// convert between int and float on the way. Listings are run only where results or changed
// constants must be seen in the registers.
class KqZadVariable : public KqZadTest {};

} // namespace

// The lookup tries the class first and then the globals, ignoring case: game finds its own int at
// 384, while other, which has no life, gets the global float. An unknown name gives -1 for both
// index and type.
TEST_F(KqZadVariable, ClassVariableHidesTheGlobalOfTheSameName)
{
    kq_tgel* game = kq_zadasm_load("class game\ndim life,int\n  ret\n");
    kq_tgel* other = kq_zadasm_load("class other\n  ret\n");
    int global = kq_zad_insertvariable("life", KQ_GEL_FLOAT);
    EXPECT_EQ(kq_zad_getnamedvariable(game, "LIFE"), 384);
    EXPECT_EQ(kq_zad_getnamedvariable(other, "life"), global);
    EXPECT_EQ(kq_zad_getvariabletype(other, "life"), KQ_GEL_FLOAT);
    EXPECT_EQ(kq_zad_getnamedvariable(other, "death"), -1);
    EXPECT_EQ(kq_zad_getvariabletype(other, "death"), -1);
}

// Conversion to int cuts towards zero, so -3.7 reads as -3 and 9.9 is stored as 9. The two
// variables take 384 and 385, which makes 386 both the variable count and the first index out of
// range, where reads give 0 or a null name.
TEST_F(KqZadVariable, ReadAndWriteByIndex)
{
    kq_zadasm_load("class main\ndim f,float\ndim i,int\n  ret\n");
    kq_zadasm_variable("main::f")->value.f = -3.7f;
    kq_zadasm_variable("main::i")->value.i = -5;
    EXPECT_EQ(kq_zad_getvariableint(384), -3);
    EXPECT_EQ(kq_zad_getvariablefloat(385), -5.0f);
    EXPECT_EQ(kq_zad_setvariablefloat(385, 9.9f), 0);
    EXPECT_EQ(intof("main::i"), 9);
    EXPECT_EQ(kq_zad_setvariableint(-1, 1), -1);
    EXPECT_EQ(kq_zad_getvariableint(386), 0);
    EXPECT_EQ(kq_zad_getvariablename(386), nullptr);
    EXPECT_STREQ(kq_zad_getvariablename(385), "main::i");
    EXPECT_EQ(kq_zad_getindexedvariabletype(384), KQ_GEL_FLOAT);
    EXPECT_EQ(kq_zad_getnbvariable(), 386);
}

TEST_F(KqZadVariable, ResultsAfterARun)
{
    EXPECT_EQ(kq_zad_getvariabledresult(), 0); // empty variable file
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  return 2.5\n");
    run(gel);
    // A single return of 2.5 fills all four result registers, each converted to its own kind.
    EXPECT_EQ(kq_zad_getvariabledresult(), 2);
    EXPECT_EQ(kq_zad_getvariablefresult(), 2.5f);
    EXPECT_EQ(kq_zad_getvariablelresult(), 2);
    EXPECT_EQ(kq_zad_getvariablearesult(), reinterpret_cast<void*>(2));
}

TEST_F(KqZadVariable, ModifyingAConstantChangesEveryOccurrence)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim speed,float
label start
  mov $d1,rate
  mov $d2,rate
  add $d1,$d2
  mov $f3,rate
  add $f3,rate
  mov speed,1
  return $d1
)");
    EXPECT_EQ(kq_zad_modifyconstfloat(gel, "rate", 2.5f), 0);
    // These are the instructions with rate as second operand; instruction 2 uses registers only.
    // Every occurrence carries int, float and long forms of the value, and all three must change
    // together.
    for (int i : {0, 1, 3, 4}) {
        const kq_tgelparam& param = gel->instruction[i].param[1];
        EXPECT_EQ(param.intvalue, 2);
        EXPECT_EQ(param.floatvalue, 2.5f);
        EXPECT_EQ(param.longvalue, 2);
    }
    run(gel);
    // The int registers each took 2 before the add, so the sum is 4, while the float register adds
    // 2.5 twice and reaches 5.0.
    EXPECT_EQ(intof("$d0"), 4);
    EXPECT_EQ(floatof("$f3"), 5.0f);
    EXPECT_EQ(kq_zad_modifyconstint(gel, "nothing", 1), -1);
    EXPECT_EQ(kq_zad_modifyconstint(gel, "speed", 1), -1); // a variable is no constant
}

// restoreclonedvar writes a copy into the class variables and clonevar saves them back into the
// copy. Switching objects therefore means saving the current one first, as its 5 in hp would
// otherwise be lost when b is loaded.
TEST_F(KqZadVariable, PerObjectCopies)
{
    kq_tgel* gel = kq_zadasm_load("class actor\ndim hp,int\ndim speed,float\ndim target,void\n  ret\n");
    // Three variables at 8 bytes each; the arrays below need one cell per variable.
    ASSERT_EQ(kq_zad_getsizeclonedvar(gel), 24);
    kq_tgelvalue a[3] = {}, b[3] = {};
    kq_zad_restoreclonedvar(gel, a);
    kq_zadasm_variable("actor::hp")->value.i = 5;
    kq_zad_clonevar(gel, a);
    kq_zad_restoreclonedvar(gel, b);
    EXPECT_EQ(intof("actor::hp"), 0);
    kq_zad_restoreclonedvar(gel, a);
    EXPECT_EQ(intof("actor::hp"), 5);

    int other = 0;
    EXPECT_EQ(kq_zad_setclonedvarvoid(gel, b, 2, &other), 0);
    EXPECT_EQ(kq_zad_setclonedvarint(gel, b, 0, 8), 0);
    kq_zadasm_variable("actor::target")->value.p = 77;
    // This variant leaves void variables alone: target keeps 77 although b holds another pointer,
    // while hp takes the 8.
    kq_zad_restorenovoidclonedvar(gel, b);
    EXPECT_EQ(voidof("actor::target"), 77);
    EXPECT_EQ(intof("actor::hp"), 8);

    // Slots count from 0 in dim order within the class, unlike the machine-wide indexes from 384.
    // A register has no slot, and reading slot 3, one past the end, gives 0.
    EXPECT_EQ(kq_zad_getnamedclonedvar(gel, "speed"), 1);
    EXPECT_EQ(kq_zad_getnamedclonedvar(gel, "$d0"), -1);
    EXPECT_EQ(kq_zad_getclonedvarint(gel, a, 3), 0);
    kq_zad_setclonedvarfloat(gel, a, 0, 3.9f);
    EXPECT_EQ(kq_zad_getclonedvarint(gel, a, 0), 3);
    kq_zad_setclonedvarint(gel, a, 1, 2);
    EXPECT_EQ(kq_zad_getclonedvarfloat(gel, a, 1), 2.0f);
    EXPECT_EQ(kq_zad_getclonedvarvoid(gel, b, 2), &other);

    kq_tgel* empty = kq_zadasm_load("class empty\n  ret\n");
    EXPECT_EQ(kq_zad_getsizeclonedvar(empty), 0);
    EXPECT_EQ(kq_zad_getsizeclonedvar(nullptr), 0);
}
