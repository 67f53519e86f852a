// Operand access: constants, variables and typed fields, and the conversions between them.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/script/kq_zad.h"
#include "tests/support/kq_zad_test.h"

namespace {

// Checks how script operands are read, written and converted between int, float and pointer. Most
// tests build an operand by hand and pass it to the access functions with no program loaded. A
// variable operand holds its index in `kind`, its type in `intvalue` and the address of its cell
// in `longvalue`; a constant holds a kind code and one value per type; a field adds a type and an
// offset to a base address. Operands store bare addresses, so the cells and records must outlive
// them. The last test uses a loaded machine, for the result registers.
kq_tgelparam variable(kq_tgelvalue* cell, int type, int index = 0)
{
    kq_tgelparam param{};
    param.kind = index;
    param.intvalue = type;
    param.longvalue = reinterpret_cast<kq_ptrint>(cell);
    return param;
}

// The three values are set apart from each other, so a test can give 5, 5.5 and 6 and see which
// one a getter took.
kq_tgelparam constant(int kind, int32_t i, float f, kq_ptrint l)
{
    kq_tgelparam param{};
    param.kind = kind;
    param.intvalue = i;
    param.floatvalue = f;
    param.longvalue = l;
    return param;
}

// The offset counts bytes from `base`: 4 reaches the second float of a record.
kq_tgelparam field(const void* base, int type, int offset = 0)
{
    kq_tgelparam param = constant(KQ_GELKIND_POINTER, 0, 0.0f, reinterpret_cast<kq_ptrint>(base));
    param.fieldtype = type;
    param.fieldoffset = offset;
    return param;
}

kq_tgelvalue floatcell(float f)
{
    kq_tgelvalue cell{};
    cell.p = 0;
    // Written last, so f is what the cell holds whatever storage it shares with p.
    cell.f = f;
    return cell;
}

} // namespace

TEST(KqZadOperand, FloatVariableReadsTruncatedAsIntAndPointer)
{
    // Fractions are cut toward zero. A value beyond the int range ends at its limit, so 3e10 gives
    // INT32_MAX, and NaN gives INT32_MIN. The pointer read has the same int limits, even where a
    // pointer could hold more.
    struct Case {
        float stored;
        int32_t asint;
    } cases[] = {{2.9f, 2}, {-2.9f, -2}, {3e10f, INT32_MAX}, {NAN, INT32_MIN}};
    for (const Case& c : cases) {
        kq_tgelvalue cell = floatcell(c.stored);
        kq_tgelparam param = variable(&cell, KQ_GEL_FLOAT);
        EXPECT_EQ(kq_zad_execgetparamint(&param), c.asint) << c.stored;
        EXPECT_EQ(kq_zad_execgetparamvoid(&param), c.asint) << c.stored;
        EXPECT_EQ(kq_zad_execgetparamtype(&param), KQ_GEL_FLOAT);
    }
}

TEST(KqZadOperand, WritesConvertToTheVariableType)
{
    kq_tgelvalue cell = floatcell(0.0f);
    kq_tgelparam param = variable(&cell, KQ_GEL_FLOAT);
    kq_zad_execsetparamint(&param, 7);
    EXPECT_EQ(cell.f, 7.0f);
    // 16777217 is 2^24 + 1, the first whole number a float can't hold; it rounds to 16777216.
    kq_zad_execsetparamint(&param, 16777217);
    EXPECT_EQ(cell.f, 16777216.0f);

    kq_tgelvalue intcell{};
    kq_tgelparam intparam = variable(&intcell, KQ_GEL_INT);
    kq_zad_execsetparamfloat(&intparam, 2.5f);
    EXPECT_EQ(intcell.i, 2);

    kq_tgelvalue voidcell{};
    kq_tgelparam voidparam = variable(&voidcell, KQ_GEL_VOID);
    kq_zad_execsetparamlong(&voidparam, -5);
    EXPECT_EQ(voidcell.p, -5);
    EXPECT_EQ(kq_zad_execgetparamfloat(&voidparam), -5.0f);
}

TEST(KqZadOperand, ConstantsReadTheirOwnSlotAndIgnoreWrites)
{
    kq_tgelparam param = constant(KQ_GELKIND_DECIMAL, 1, 1.5f, 1);
    EXPECT_EQ(kq_zad_execgetparamint(&param), 1);
    EXPECT_EQ(kq_zad_execgetparamfloat(&param), 1.5f);
    EXPECT_EQ(kq_zad_execgetparamlong(&param), 1);
    EXPECT_EQ(kq_zad_execgetparamtype(&param), KQ_GEL_FLOAT);
    // A constant belongs to the program's code, so a write to it must leave its slots as they
    // were.
    kq_zad_execsetparamint(&param, 9);
    kq_zad_execsetparamfloat(&param, 9.0f);
    EXPECT_EQ(param.intvalue, 1);
    EXPECT_EQ(param.floatvalue, 1.5f);
}

// A field type above 13 (from a damaged program) means no field: the constant's own slots.
TEST(KqZadOperand, UnknownFieldTypesReadAsThePlainOperand)
{
    // 14 is the first number past the valid types and 200 one far beyond.
    for (int fieldtype : {14, 200}) {
        kq_tgelparam param = constant(KQ_GELKIND_DECIMAL, 5, 5.5f, 6);
        param.fieldtype = fieldtype;
        EXPECT_EQ(kq_zad_execgetparamtype(&param), KQ_GEL_FLOAT) << fieldtype;
        EXPECT_EQ(kq_zad_execgetparamint(&param), 5) << fieldtype;
        EXPECT_EQ(kq_zad_execgetparamfloat(&param), 5.5f) << fieldtype;
        EXPECT_EQ(kq_zad_execgetparamvoid(&param), 6) << fieldtype;
    }
}

TEST(KqZadOperand, ConstantKindsHaveTheirValueType)
{
    // The kinds are written as numbers, so renumbering them fails here. The gaps, -6 to -9 and -12
    // to -14, are not checked.
    struct Case {
        int kind;
        int type;
    } cases[] = {{-1, KQ_GEL_INT},  {-2, KQ_GEL_FLOAT}, {-3, KQ_GEL_VOID},  {-4, KQ_GEL_INT},
                 {-5, KQ_GEL_VOID}, {-10, KQ_GEL_VOID}, {-11, KQ_GEL_INT},  {-15, KQ_GEL_VOID},
                 {-16, KQ_GEL_VOID}, {-17, KQ_GEL_INT}, {-18, KQ_GEL_INT}};
    for (const Case& c : cases) {
        kq_tgelparam param = constant(c.kind, 0, 0.0f, 0);
        EXPECT_EQ(kq_zad_execgetparamtype(&param), c.type) << c.kind;
    }
}

TEST(KqZadOperand, SmallFieldsExtendAndWriteTheirLowBits)
{
    uint8_t byte = 255;
    // Both operands look at the same byte: 255 reads as 255 without a sign and as -1 with one.
    kq_tgelparam unsignedbyte = field(&byte, KQ_GELFIELD_UINT8);
    kq_tgelparam signedbyte = field(&byte, KQ_GELFIELD_INT8);
    EXPECT_EQ(kq_zad_execgetparamint(&unsignedbyte), 255);
    EXPECT_EQ(kq_zad_execgetparamfloat(&unsignedbyte), 255.0f);
    EXPECT_EQ(kq_zad_execgetparamint(&signedbyte), -1);
    // 300 is 256 + 44, so the low eight bits leave 44 whichever sign the field has.
    kq_zad_execsetparamint(&signedbyte, 300);
    EXPECT_EQ(byte, 44);
    kq_zad_execsetparamint(&unsignedbyte, 300);
    EXPECT_EQ(byte, 44);

    uint32_t word = 4294967295u;
    kq_tgelparam unsignedword = field(&word, KQ_GELFIELD_UINT32);
    EXPECT_EQ(kq_zad_execgetparamint(&unsignedword), -1);
    // A full 32-bit field goes through a signed int on its way to float, so the largest unsigned
    // value becomes -1.0 and not 4294967296.0.
    EXPECT_EQ(kq_zad_execgetparamfloat(&unsignedword), -1.0f);
}

TEST(KqZadOperand, WideFieldsKeepTheirWidths)
{
    double wide = 0.1;
    kq_tgelparam float64 = field(&wide, KQ_GELFIELD_FLOAT64);
    EXPECT_EQ(kq_zad_execgetparamfloat(&float64), 0.1f);
    kq_zad_execsetparamint(&float64, 3);
    EXPECT_EQ(wide, 3.0);

    uint32_t words[2] = {0xAAAAAAAAu, 0xBBBBBBBBu};
    kq_tgelparam int64 = field(words, KQ_GELFIELD_INT64);
    // An int write to a 64-bit field changes its low four bytes only; the second word keeps its
    // pattern. Reading it back as an int uses the same four bytes.
    kq_zad_execsetparamint(&int64, 5);
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 0xBBBBBBBBu);
    EXPECT_EQ(kq_zad_execgetparamint(&int64), 5);

    int8_t record[16] = {};
    kq_ptrint pointer = reinterpret_cast<kq_ptrint>(&wide);
    // The record has 16 bytes, so a pointer of eight bytes at offset 8 just fits.
    kq_tgelparam longvoid = field(record, KQ_GELFIELD_LONGVOID, 8);
    kq_zad_execsetparamvoid(&longvoid, pointer);
    EXPECT_EQ(kq_zad_execgetparamvoid(&longvoid), pointer);
    EXPECT_EQ(kq_zad_execgetparamtype(&longvoid), KQ_GEL_VOID);
}

TEST(KqZadOperand, FieldThroughAVariableUsesItsStoredPointer)
{
    float record[2] = {0.0f, 4.25f};
    kq_tgelvalue cell{};
    cell.p = reinterpret_cast<kq_ptrint>(record);
    // The variable's cell holds the record's address, and the field is read from there: offset 4
    // gives 4.25. The stack cell receives that float with the field's type, not the pointer with
    // the variable's.
    kq_tgelparam param = variable(&cell, KQ_GEL_VOID);
    param.fieldtype = KQ_GELFIELD_FLOAT;
    param.fieldoffset = 4;
    kq_tgelcell stack{};
    kq_zad_execputstack(&stack, &param);
    EXPECT_EQ(stack.type, KQ_GEL_FLOAT);
    EXPECT_EQ(stack.value.f, 4.25f);

    // With a null base the offset alone would give address 4. The read has to answer 0 without
    // touching it.
    cell.p = 0;
    EXPECT_EQ(kq_zad_execgetparamfloat(&param), 0.0f);
    kq_zad_execsetparamfloat(&param, 1.0f); // ignored: null record
    EXPECT_EQ(record[1], 4.25f);
}

TEST(KqZadOperand, PutStackKeepsWholePointers)
{
    int target = 0;
    // The int slot is 0, so a copy made through it would lose the address.
    kq_tgelparam param = constant(KQ_GELKIND_THIS, 0, 0.0f, reinterpret_cast<kq_ptrint>(&target));
    kq_tgelcell stack{};
    kq_zad_execputstack(&stack, &param);
    EXPECT_EQ(stack.type, KQ_GEL_VOID);
    EXPECT_EQ(stack.value.p, reinterpret_cast<kq_ptrint>(&target));
}

// The result registers belong to the script machine, so this test needs the fixture that the ones
// above do without.
class KqZadResult : public KqZadTest {};

TEST_F(KqZadResult, OneValueSetsAllThreeRegisters)
{
    kq_zadasm_load("class main\n  ret\n");
    kq_zad_setresultfloat(2.75f);
    EXPECT_EQ(intof("$d0"), 2);
    EXPECT_EQ(floatof("$f0"), 2.75f);
    EXPECT_EQ(voidof("$a0"), 2);
    kq_zad_setresultint(-1);
    EXPECT_EQ(floatof("$f0"), -1.0f);
    EXPECT_EQ(voidof("$a0"), -1);
    // This value needs the full pointer width: $a0 must keep it exactly, while for $f0 the sign is
    // enough.
    kq_zad_setresultvoid(INTPTR_MIN);
    EXPECT_LT(floatof("$f0"), 0.0f);
    EXPECT_EQ(voidof("$a0"), INTPTR_MIN);
}
