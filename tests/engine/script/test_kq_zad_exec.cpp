// The instructions: jumps and calls, arithmetic and logic, compare-and-jump, data stack,
// register sets and text buffers, on assembled programs.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_containers_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

// On an engine heap (the text buffers lent to scripts live in an engine container); the heap
// must hold no block of the machine's when a test ends.
class KqZadExec : public KqContainersTestOn<KqZadTest> {
protected:
    // Runs "keyword v,operand" on a variable v of the type word ("int", "float", "void") holding
    // the given value, and returns the variable's cell afterwards.
    kq_tgelcell apply(const char* type, double value, const char* keyword, const char* operand)
    {
        // An empty operand gives the one-operand form: "neg" becomes "neg v", while "div" with "2"
        // becomes "div v,2".
        std::string listing = std::string("class main\ndim v,") + type + "\nlabel start\n  " + keyword + " v" +
                              (operand[0] ? std::string(",") + operand : "") + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_tgelcell* v = kq_zadasm_variable("main::v");
        // The loaded cell's own type picks the member to fill. Int and pointer variables both go
        // through the host-wide value.p.
        if (v->type == KQ_GEL_FLOAT)
            v->value.f = static_cast<float>(value);
        else
            v->value.p = static_cast<kq_ptrint>(value);
        EXPECT_EQ(run(gel), 0);
        // Copied before the free, because v points into the variable file, which goes away with
        // the last class.
        kq_tgelcell result = *v;
        // Also lets the next case load its own "class main" from a clean start.
        kq_zad_freeall();
        return result;
    }

    int32_t applyint(double value, const char* keyword, const char* operand)
    {
        return apply("int", value, keyword, operand).value.i;
    }

    float applyfloat(double value, const char* keyword, const char* operand)
    {
        return apply("float", value, keyword, operand).value.f;
    }
};

} // namespace

// The third argument of kq_zad_execute arrives in $d0, so 5 + 1 gives 6. "return" then stores its
// value in the int, float and pointer result registers together.
TEST_F(KqZadExec, AddThenReturn)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  add $d0,1\n  return $d0\n");
    EXPECT_EQ(kq_zad_execute(gel, 0, 5, 0.0f, 0), 0);
    EXPECT_EQ(intof("$d0"), 6);
    EXPECT_EQ(floatof("$f0"), 6.0f);
    EXPECT_EQ(voidof("$a0"), 6);
}

// Overflow wraps, as 2147483647 + 1 gives INT32_MIN. A float operand is cut to an int first, so 10
// + 2.5 is 12. Dividing by 0, or taking the remainder, yields 0, and INT32_MIN / -1 yields
// INT32_MIN.
TEST_F(KqZadExec, IntArithmetic)
{
    // The shift cases pin down how large counts behave. 32 and 33 push every bit out and leave 0,
    // but 64 acts as 0 and leaves 1 unchanged. A right shift by 40 fills with the sign, giving -1
    // for -8 and 0 for 8.
    struct Case {
        double value;
        const char* keyword;
        // Empty for one-operand forms. With an operand, "abs" and "sqrt" work on that operand and
        // overwrite the variable: 16 with "sqrt 81" becomes 9.
        const char* operand;
        int32_t expected;
    } cases[] = {
        {2147483647, "add", "1", INT32_MIN}, {10, "add", "2.5", 12},    {3, "sub", "5", -2},
        {65536, "mul", "65536", 0},          {7, "div", "2", 3},        {-7, "div", "2", -3},
        {7, "div", "0", 0},                  {INT32_MIN, "div", "-1", INT32_MIN},
        {-7, "mod", "2", -1},                {7, "mod", "-2", 1},       {7, "mod", "0", 0},
        {INT32_MIN, "mod", "-1", 0},         {1, "sal", "31", INT32_MIN}, {1, "sal", "32", 0},
        {1, "sal", "33", 0},                 {1, "sal", "64", 1},       {-8, "sar", "1", -4},
        {-8, "sar", "40", -1},               {8, "sar", "40", 0},       {0, "not", "", -1},
        {INT32_MIN, "neg", "", INT32_MIN},   {5, "neg", "", -5},        {6, "or", "9", 15},
        {6, "and", "3", 2},                  {6, "xor", "3", 5},        {0, "abs", "-4", 4},
        {16, "sqrt", "", 4},                 {0, "mov", "2.9", 2},      {16, "sqrt", "81", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyint(c.value, c.keyword, c.operand), c.expected) << c.keyword << " " << c.value << "," << c.operand;
}

// Division by 0.0 gives 0.0 and not infinity, and the root of a negative number gives 0.0 and not
// NaN.
TEST_F(KqZadExec, FloatArithmetic)
{
    // "mod", "not" and "or" work on values cut to ints, even for a float variable: 7.9 mod 2.5 is
    // 7 mod 2 = 1, "not 2.7" is ~2 = -3, and 6.5 or 1 is 6 | 1 = 7.
    struct Case {
        double value;
        const char* keyword;
        const char* operand;
        float expected;
    } cases[] = {
        {1.5, "add", "1", 2.5f},  {1.0, "div", "0.0", 0.0f}, {1.0, "div", "4.0", 0.25f},
        {7.9, "mod", "2.5", 1.0f}, {2.7, "not", "", -3.0f},  {-4.0, "sqrt", "", 0.0f},
        {0.0, "abs", "-2.5", 2.5f}, {6.5, "or", "1", 7.0f},  {3.0, "mul", "0.5", 1.5f},
        {-1.0, "sqrt", "2.25", 1.5f}, {9.0, "sqrt", "-4.0", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyfloat(c.value, c.keyword, c.operand), c.expected) << c.keyword << " " << c.value;
    // -0.0 compares equal to 0.0, so an equality check could not tell whether "neg" flipped the
    // sign.
    EXPECT_TRUE(std::signbit(applyfloat(0.0, "neg", "")));
}

// "sqrt" takes the 3D engine's square root, whichever the engine put in its slot.
TEST_F(KqZadExec, SquareRootGoesThroughTheEnginesSlot)
{
    kq_eng3d_floatop kept = kq_eng3d_mathstate.sqrtslot;
    // x + 0.5 turns 9 into 9.5, a result no real square root would give, so the value proves which
    // function ran.
    kq_eng3d_mathstate.sqrtslot = [](float x) { return x + 0.5f; };
    float result = applyfloat(9.0, "sqrt", "");
    // The slot is global state, so it is put back before the check and later tests get the real
    // function again.
    kq_eng3d_mathstate.sqrtslot = kept;
    EXPECT_EQ(result, 9.5f);
}

TEST_F(KqZadExec, PointerArithmeticIsHostWide)
{
    kq_tgelcell cell = apply("void", 0, "mov", "1");
    EXPECT_EQ(cell.value.p, 1);
    kq_tgel* gel = kq_zadasm_load("class main\ndim p,void\nlabel start\n  add p,8\n  sal p,33\n  ret\n");
    // On a 64-bit host the sum is 0x100000008. Shifted by 33, its top bit falls off and 8 << 33 =
    // 0x1000000000 remains, whereas a 32-bit result would have lost everything.
    kq_zadasm_variable("main::p")->value.p = 0x100000000;
    run(gel);
    EXPECT_EQ(voidof("main::p"), static_cast<kq_ptrint>(0x100000008) << 33);
}

// Both values are read before either is written: i takes 1.5 cut to 1, and f takes the old 3.
// Storing one first and then reading it back would give f 1.0.
TEST_F(KqZadExec, ExchangeConvertsIntoEachStorage)
{
    kq_tgel* gel = kq_zadasm_load("class main\ndim i,int\ndim f,float\nlabel start\n  xchg i,f\n  ret\n");
    kq_zadasm_variable("main::i")->value.i = 3;
    kq_zadasm_variable("main::f")->value.f = 1.5f;
    run(gel);
    EXPECT_EQ(intof("main::i"), 1);
    EXPECT_EQ(floatof("main::f"), 3.0f);
}

// The variable's type decides how the operands are compared. With an int, 2.9 is cut to 2 and
// equals 2; with a float it stays 2.9 and differs. Ints and pointers compare signed, so -1 and -5
// are not greater than 1.
TEST_F(KqZadExec, CompareAndJump)
{
    // The bit tests jump when the result is not zero, and their "ifnot" forms when it is zero: 6 &
    // 3 = 2 jumps, 4 & 3 = 0 does not. Floats are cut to ints first, so 0.5 or 0.25 is 0 | 0 and
    // does not jump.
    struct Case {
        const char* type;
        double value;
        const char* keyword;
        const char* operand;
        // With NaN in the variable, "ifnotequ" is the one comparison listed that jumps.
        bool jumps;
    } cases[] = {
        {"int", -1, "ifgreat", "1", false},     {"void", -5, "ifgreat", "1", false},
        {"int", 2, "ifequ", "2.9", true},       {"float", 2.0, "ifequ", "2.9", false},
        {"int", 6, "ifand", "3", true},         {"int", 4, "ifand", "3", false},
        {"int", 4, "ifnotand", "3", true},      {"int", 5, "ifxor", "5", false},
        {"int", 5, "ifnotxor", "5", true},      {"float", 0.5, "ifor", "0.25", false},
        {"float", NAN, "ifequ", "1.0", false},  {"float", NAN, "ifgreat", "1.0", false},
        {"float", NAN, "ifgreatequ", "1.0", false}, {"float", NAN, "iflow", "1.0", false},
        {"float", NAN, "iflowequ", "1.0", false}, {"float", NAN, "ifnotequ", "1.0", true},
        {"float", 1.0, "iflowequ", "1.0", true}, {"float", 1.0, "iflow", "1.0", false},
        {"int", 0, "ifnotor", "0", true},
    };
    for (const Case& c : cases) {
        // A jump lands on "return 1" and falling through meets "return 0", so $d0 tells which way
        // the comparison went.
        std::string listing = std::string("class main\ndim v,") + c.type + "\nlabel start\n  " + c.keyword +
                              " v," + c.operand + ",const::taken\n  return 0\nlabel taken\n  return 1\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_tgelcell* v = kq_zadasm_variable("main::v");
        if (v->type == KQ_GEL_FLOAT)
            v->value.f = static_cast<float>(c.value);
        else
            v->value.p = static_cast<kq_ptrint>(c.value);
        run(gel);
        EXPECT_EQ(intof("$d0"), c.jumps ? 1 : 0) << c.type << " " << c.value << " " << c.keyword << " " << c.operand;
        kq_zad_freeall();
    }
}

// The class has six instructions, so the target 99 lies outside it. Each kind of jump checks the
// index, reports it and ends the run before the following "return 1".
TEST_F(KqZadExec, JumpOutsideTheClassIsReportedAndStops)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim target,int
label start
  goto target
  return 1
label compare
  ifequ 1,1,target
  return 1
label call
  callfunction target,5
  return 1
)");
    struct Case {
        const char* label;
        const char* keyword;
    } cases[] = {{"start", "goto"}, {"compare", "ifequ"}, {"call", "callfunction"}};
    for (const Case& c : cases) {
        kq_zadasm_variable("main::target")->value.i = 99;
        clearconsole();
        // Starts $d0 at 0, so a 1 afterwards would mean that the script ran on past the refused
        // jump.
        kq_zad_setresultint(0);
        // The run still returns 0 here; the failure shows in the console text.
        EXPECT_EQ(run(gel, c.label), 0);
        EXPECT_EQ(intof("$d0"), 0) << c.label;
        // The report names the source line of the jump itself, which is the first instruction
        // after each label.
        EXPECT_EQ(console(), std::string("!Error: '") + c.keyword + "' pointer to an invalid address\n!Line:" +
                                 std::to_string(gel->instruction[kq_zadasm_label(gel, c.label)].sourceline) +
                                 "\n!main\n");
    }
    EXPECT_EQ(ptr_tgelcontainer->datatop, 1); // callfunction's argument stays on the data stack
    EXPECT_EQ(ptr_tgelcontainer->debugmode, 1);
}

TEST_F(KqZadExec, CallFunctionPassesArgumentsOnTheDataStack)
{
    // Arguments are pushed left to right, so the last one, p, is on top: index 0 is p, 1 is 2.0
    // and 2 is 1. The callee has to drop them itself, which the three "pop 0" do. Return positions
    // live on a separate call stack and do not shift these indexes.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
dim a,int
dim b,float
dim c,void
label start
  callfunction const::callee,1,2.0,p
  return $d0
label callee
  get c,0
  get b,1
  get a,2
  pop 0
  pop 0
  pop 0
  ret
)");
    int pointee = 0;
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(&pointee);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(voidof("main::c"), reinterpret_cast<kq_ptrint>(&pointee));
    EXPECT_EQ(floatof("main::b"), 2.0f);
    EXPECT_EQ(intof("main::a"), 1);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}

TEST_F(KqZadExec, CallGelFunctionRunsALabelOfAnotherClass)
{
    kq_zadasm_load(R"(class lib
label twice
  get $d1,0
  mul $d1,2
  pop 0
  return $d1
)");
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  callgelfunction lib,lib::twice,21
  add $d0,1
  return $d0
label other
  callgelfunction lib,lib::twice
  return 7
)");
    // 21 is pushed, doubled to 42 in lib, returned in $d0 and raised to 43 back in main.
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 43);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);

    // A null class only advances; a class that is not loaded is refused.
    kq_tgelparam& called = gel->instruction[kq_zadasm_label(gel, "other")].param[0];
    // Patches the compiled operand directly, to reach class values that the listing does not
    // produce.
    called.longvalue = 0;
    EXPECT_EQ(run(gel, "other"), 0);
    EXPECT_EQ(intof("$d0"), 7);
    // A real object in memory, but one the container does not list, so its address has to be
    // refused. The run ends before "return 7" and $d0 keeps its 0.
    kq_tgel stranger{};
    called.longvalue = reinterpret_cast<kq_ptrint>(&stranger);
    kq_zad_setresultint(0);
    EXPECT_EQ(run(gel, "other"), 0);
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_NE(console().find("!Error: 'callgelfunction' pointer to an invalid class"), std::string::npos);
}

TEST_F(KqZadExec, ReturnsAndEnd)
{
    // "ret" goes back to the instruction after its gosub, whereas "end" stops the whole run from
    // inside a subroutine. The "return 5" after the second gosub is therefore not reached, and the
    // pending call entry is cleared too.
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  gosub const::sub
  return 5
label sub
  ret
label ending
  gosub const::endsub
  return 5
label endsub
  end 2.5
)");
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d0"), 5);
    EXPECT_EQ(run(gel, "ending"), 0);
    EXPECT_EQ(floatof("$f0"), 2.5f);
    // The value 2.5 given to "end" is cut to 2 for the int register.
    EXPECT_EQ(intof("$d0"), 2);
    EXPECT_EQ(ptr_tgelcontainer->calltop, 0);
}

TEST_F(KqZadExec, PushPopConvertIntoTheDestination)
{
    // A popped value is converted to the type of the variable that receives it: 3 becomes 3.0, and
    // 2.75 becomes 2. Popping into 0 throws the value away, which brings the stack pointer back to
    // 0.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim f,float
dim i,int
label start
  push 3
  pop f
  push 2.75
  pop i
  push 9
  pop 0
  getstackpointer $d0
  ret
)");
    run(gel);
    EXPECT_EQ(floatof("main::f"), 3.0f);
    EXPECT_EQ(intof("main::i"), 2);
    EXPECT_EQ(intof("$d0"), 0);
}

TEST_F(KqZadExec, GetAndPutReachCellsBelowTheTop)
{
    // Indexes count down from the top: with 10, 20, 30 pushed, 0 is 30 and 2 is 10. "put 99,1"
    // replaces the 20 and leaves the depth at 3. Index 3 is thus one past the bottom, and that
    // "get" stops the run.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim x,int
label start
  push 10
  push 20
  push 30
  get x,0
  mov $d1,x
  get x,2
  mov $d2,x
  put 99,1
  get x,1
  mov $d3,x
  getstackpointer $d4
  get x,3
  return 1
)");
    kq_zad_setresultint(0);
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(intof("$d1"), 30);
    EXPECT_EQ(intof("$d2"), 10);
    EXPECT_EQ(intof("$d3"), 99);
    EXPECT_EQ(intof("$d4"), 3);
    EXPECT_EQ(intof("$d0"), 0); // stopped before the return
    EXPECT_NE(console().find("!Error: 'get' index out of range\n"), std::string::npos);
}

TEST_F(KqZadExec, RegisterSets)
{
    // "setreg" writes one value to the int, float and pointer registers of that number, converting
    // for each: 2.5 gives $d5 = 2, $f5 = 2.5 and $a5 = 2. "pushreg" saves the three and "popreg"
    // restores them, so the 7 in between leaves no trace.
    kq_tgel* gel = kq_zadasm_load(R"(class main
label start
  setreg 5,2.5
  pushreg 5
  setreg 5,7
  popreg 5
  setreg 1,2.5
  return 0
label invalid
  pushreg 128
  return 1
label short
  push 1
  push 2
  popreg 3
  return 1
)");
    run(gel);
    EXPECT_EQ(intof("$d5"), 2);
    EXPECT_EQ(floatof("$f5"), 2.5f);
    EXPECT_EQ(voidof("$a5"), 2);
    EXPECT_EQ(intof("$d1"), 2);
    EXPECT_EQ(floatof("$f1"), 2.5f);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);

    EXPECT_EQ(run(gel, "invalid"), 0); // stops instead of repeating the instruction
    // Register numbers run from 0 to 127, so 128 is the first one refused.
    EXPECT_NE(console().find("!Error: 'pushreg' register index not valid\n"), std::string::npos);
    EXPECT_EQ(intof("$d0"), 0);
    EXPECT_EQ(run(gel, "short"), 0);
    EXPECT_NE(console().find("!Error: 'popreg' stackdata empty\n"), std::string::npos);
    // Two cells are too few for a register set. "popreg" checks this before taking anything, so
    // both stay on the stack.
    EXPECT_EQ(ptr_tgelcontainer->datatop, 2);
}

TEST_F(KqZadExec, FullDataStackGrowsByAQuarter)
{
    kq_tgel* gel = kq_zadasm_load("class main\nlabel start\n  push 1\n  ret\n", 8, 256);
    // Marks the stack as full without pushing 256 values; the cells below the top are not read
    // here.
    ptr_tgelcontainer->datatop = 256;
    // With debug mode on, growing the stack would print a warning, and the console check below
    // expects silence.
    kq_sys_setdebugmode(0);
    EXPECT_EQ(run(gel), 0);
    // The run itself makes the first room (256 + 64), the push fits.
    EXPECT_EQ(ptr_tgelcontainer->datacapacity, 320);
    EXPECT_EQ(ptr_tgelcontainer->datatop, 257);
    EXPECT_EQ(console(), "");
    // The marked cells count as pushed values, so they are dropped before the last class is freed.
    ptr_tgelcontainer->datatop = 0;
}

TEST_F(KqZadExec, LentTextBuffersLiveUntilTakenBack)
{
    // "popstring" takes back the buffer lent last, so the first one releases b and a is still
    // valid for the poke. The second releases a, and the run ends with none lent out.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim a,void
dim b,void
label start
  pushstring a
  pushstring b
  popstring
  pokeint8 a,0,65
  popstring
  return 1
label leak
  pushstring a
  return 2
)");
    EXPECT_EQ(run(gel), 0);
    EXPECT_EQ(ptr_tgelthread->stringstack, nullptr);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(run(gel, "leak"), -1);
    EXPECT_EQ(ptr_tgelthread->stringstack, nullptr);
    EXPECT_EQ(console(), "!Error: kq_zad_execute() stringstack not empty\n!Line:13\n!main\n");
}

TEST_F(KqZadExec, PeeksSetTheResultRegisters)
{
    // Each peek leaves its value in $d0, $f0 and $a0 together. Unsigned 32-bit reads still end up
    // signed: four 0xFF bytes give -1, also as a float. Float peeks cut the value for the int
    // registers, so 1.75 gives 1.
    struct Case {
        const char* keyword;
        int offset;
        int32_t d0;
        float f0;
    } cases[] = {
        {"peekuint8", 0, 200, 200.0f},      {"peekint8", 0, -56, -56.0f},     {"peekint16", 0, -56, -56.0f},
        {"peekuint16", 0, 65480, 65480.0f}, {"peekuint32", 4, -1, -1.0f},     {"peekint32", 8, -7, -7.0f},
        {"peeklong", 8, -7, -7.0f},         {"peekint", 8, -7, -7.0f},
        {"peekint64", 12, INT32_MIN + 1, -2147483647.0f}, {"peekuint64", 12, INT32_MIN + 1, -2147483647.0f},
        {"peekfloat", 16, 1, 1.75f},        {"peekfloat32", 20, 2, 2.5f},     {"peekfloat64", 24, 3, 3.25f},
    };
    // The first two bytes serve both small widths. 200 read as a signed byte is 200 - 256 = -56;
    // with the 0xFF above it, the 16-bit value is 65480 unsigned or -56 signed.
    uint8_t bytes[32] = {200, 0xFF};
    std::memset(bytes + 4, 0xFF, 4);
    // The second word, at offset 12, is read by the 64-bit peeks. The float at offset 16 follows
    // directly, so the expected value shows that they read a single 32-bit word.
    const int32_t words[2] = {-7, INT32_MIN + 1};
    const float floats[2] = {1.75f, 2.5f};
    const double wide = 3.25;
    std::memcpy(bytes + 8, words, sizeof words);
    std::memcpy(bytes + 16, floats, sizeof floats);
    std::memcpy(bytes + 24, &wide, sizeof wide);
    for (const Case& c : cases) {
        std::string listing = std::string("class main\ndim p,void\nlabel start\n  ") + c.keyword + " p," +
                              std::to_string(c.offset) + "\n  ret\n";
        kq_tgel* gel = kq_zadasm_load(listing.c_str());
        kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(bytes);
        run(gel);
        EXPECT_EQ(intof("$d0"), c.d0) << c.keyword;
        EXPECT_EQ(floatof("$f0"), c.f0) << c.keyword;
        EXPECT_EQ(voidof("$a0"), c.d0) << c.keyword;
        // Drops the class so that the next keyword can load as "class main"; p is then set afresh.
        kq_zad_freeall();
    }
}

TEST_F(KqZadExec, PokesWriteTheirWidth)
{
    // Values are cut to the width written: 511 leaves 255 in one byte, and 65537 leaves 1 in two.
    // A poke through a null base is skipped, and a peek through one clears the result registers,
    // so the pointer just read by "peekvoid" does not linger.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
dim q,void
label start
  pokeint8 p,0,511
  pokeint16 p,2,65537
  pokevoid p,8,q
  peekvoid p,8
  pokeint8 0,0,1
  peekint 0,0
  ret
)");
    uint8_t bytes[16] = {};
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(bytes);
    // The address of gel serves merely as a recognisable host pointer; the script does not follow
    // it.
    kq_zadasm_variable("main::q")->value.p = reinterpret_cast<kq_ptrint>(&gel);
    run(gel);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 0);
    kq_ptrint stored;
    // Copied out because a byte array gives no promise of alignment for a pointer.
    std::memcpy(&stored, bytes + 8, sizeof stored);
    EXPECT_EQ(stored, reinterpret_cast<kq_ptrint>(&gel));
    EXPECT_EQ(intof("$d0"), 0); // the null-base peek after the pointer peek
    EXPECT_EQ(voidof("$a0"), 0);
}

TEST_F(KqZadExec, TheOtherWidthsPoke)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
dim q,void
label start
  pokeint32 p,0,-7
  pokeint64 p,4,q
  pokefloat32 p,12,2.5
  pokefloat64 p,16,0.1
  ret
)");
    uint8_t bytes[24];
    // The filler makes untouched bytes visible: "pokeint64" at offset 4 writes four bytes, so
    // bytes 8 to 11 must still hold 0xAA.
    std::memset(bytes, 0xAA, sizeof bytes);
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(bytes);
    kq_zadasm_variable("main::q")->value.p = 0x100000005; // one 32-bit word written: the low one
    run(gel);
    int32_t words[3];
    std::memcpy(words, bytes, sizeof words);
    EXPECT_EQ(words[0], -7);
    EXPECT_EQ(words[1], 5);
    EXPECT_EQ(words[2], static_cast<int32_t>(0xAAAAAAAA));
    float single;
    double wide;
    std::memcpy(&single, bytes + 12, sizeof single);
    std::memcpy(&wide, bytes + 16, sizeof wide);
    EXPECT_EQ(single, 2.5f);
    // The script stores 0.1 as a float, so the eight bytes hold that float widened, not the
    // closest double to 0.1.
    EXPECT_EQ(wide, static_cast<double>(0.1f));
}

// "casttolong" reads the 32-bit long, "casttovoid" the whole host pointer.
TEST_F(KqZadExec, CastsToLongAndPointer)
{
    // Both casts fill the three result registers. -2.9 is cut toward zero, and $f0 receives the
    // cut -2.0 and not the original value.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim f,float
dim p,void
label long
  casttolong f
  ret
label longofpointer
  casttolong p
  ret
label pointer
  casttovoid p
  ret
)");
    kq_zadasm_variable("main::f")->value.f = -2.9f;
    // Needs more than 32 bits, so the casts differ: "casttolong" keeps the low word, 3, while
    // "casttovoid" keeps the whole value in $a0 and its low word in $d0.
    kq_zadasm_variable("main::p")->value.p = 0x100000003;
    run(gel, "long");
    EXPECT_EQ(intof("$d0"), -2);
    EXPECT_EQ(floatof("$f0"), -2.0f);
    EXPECT_EQ(voidof("$a0"), -2);
    run(gel, "longofpointer");
    EXPECT_EQ(voidof("$a0"), 3);
    run(gel, "pointer");
    EXPECT_EQ(voidof("$a0"), 0x100000003);
    EXPECT_EQ(intof("$d0"), 3);
}

// "pokelong" reads its value as a long: a label constant gives the low word of its instruction
// record's address, "pokeint" its index.
TEST_F(KqZadExec, PokeLongTakesTheLongSlotOfAConstant)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim p,void
label start
  pokelong p,0,later
  pokeint p,4,later
label later
  ret
)");
    int32_t words[2] = {};
    kq_zadasm_variable("main::p")->value.p = reinterpret_cast<kq_ptrint>(words);
    run(gel);
    // "later" is instruction 2, after the two pokes. The cast keeps the low 32 bits of the
    // record's address, as the script's long does.
    EXPECT_EQ(words[0], static_cast<int32_t>(reinterpret_cast<kq_ptrint>(gel->instruction + 2)));
    EXPECT_EQ(words[1], 2);
}

TEST_F(KqZadExec, AddressOfAndCasts)
{
    // "addressof" leaves the address of f in $a0, and the poke through it sets f to 1.5. The int
    // cast is saved in $d1 because the next cast overwrites $d0.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim f,float
dim i,int
label start
  addressof f
  pokefloat $a0,0,1.5
  casttoint f
  mov $d1,$d0
  casttofloat i
  return $f0
)");
    kq_zadasm_variable("main::i")->value.i = 7;
    run(gel);
    EXPECT_EQ(floatof("main::f"), 1.5f);
    EXPECT_EQ(intof("$d1"), 1);
    EXPECT_EQ(floatof("$f0"), 7.0f);
    EXPECT_EQ(intof("$d0"), 7);

    // Loaded beside main, with a negative value to show the direction of rounding: -3.7 becomes
    // -3, where rounding down would give -4.
    kq_tgel* casts = kq_zadasm_load("class casts\ndim g,float\nlabel start\n  casttoint g\n  ret\n");
    kq_zadasm_variable("casts::g")->value.f = -3.7f;
    run(casts);
    EXPECT_EQ(intof("$d0"), -3);
    EXPECT_EQ(floatof("$f0"), -3.0f);
    EXPECT_EQ(voidof("$a0"), -3);
}
