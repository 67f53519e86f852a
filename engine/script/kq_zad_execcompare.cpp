// Compare-and-jump: each compares operands a and b in the value type of a and jumps to its label
// operand when the condition holds. Int and pointer comparisons are signed; a float comparison
// with a NaN is false; the bitwise conditions work on ints, a float a truncated.
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_internal.h"

namespace {

enum kq_tcompare {
    KQ_CMP_EQU,
    KQ_CMP_NOTEQU,
    KQ_CMP_GREAT,
    KQ_CMP_GREATEQU,
    KQ_CMP_LOW,
    KQ_CMP_LOWEQU,
};

enum kq_tbitwise {
    KQ_BIT_OR,
    KQ_BIT_AND,
    KQ_BIT_XOR,
};

template <typename T>
bool kq_compare(T a, T b, kq_tcompare condition)
{
    switch (condition) {
    case KQ_CMP_EQU: return a == b;
    case KQ_CMP_NOTEQU: return !(a == b);
    case KQ_CMP_GREAT: return a > b;
    case KQ_CMP_GREATEQU: return a >= b;
    case KQ_CMP_LOW: return a < b;
    default: return a <= b;
    }
}

template <typename T>
T kq_bitwise(T a, T b, kq_tbitwise operation)
{
    switch (operation) {
    case KQ_BIT_OR: return a | b;
    case KQ_BIT_AND: return a & b;
    default: return a ^ b;
    }
}

// Jumps to the label operand when the condition held, else advances. A label outside the class
// is reported and stops the run.
[[gnu::always_inline]] inline int kq_branch(const kq_tgelinstruction* instruction, bool taken)
{
    if (!taken) return kq_zad_advance();
    return kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param + 2));
}

// Inlined into each handler, so that its condition and the operand accessors compile into one
// straight path.
[[gnu::always_inline]] inline int kq_ordered(const kq_tgelinstruction* instruction, kq_tcompare condition)
{
    const kq_tgelparam* a = instruction->param;
    const kq_tgelparam* b = instruction->param + 1;
    bool taken;
    switch (kq_zad_execgetparamtype(a)) {
    case KQ_GEL_FLOAT: {
        float right = kq_zad_execgetparamfloat(b);
        taken = kq_compare(kq_zad_execgetparamfloat(a), right, condition);
        break;
    }
    case KQ_GEL_VOID: {
        kq_ptrint right = kq_zad_execgetparamvoid(b);
        taken = kq_compare(kq_zad_execgetparamvoid(a), right, condition);
        break;
    }
    default: {
        int32_t right = kq_zad_execgetparamint(b);
        taken = kq_compare(kq_zad_execgetparamint(a), right, condition);
        break;
    }
    }
    return kq_branch(instruction, taken);
}

int kq_bits(const kq_tgelinstruction* instruction, kq_tbitwise operation, bool whenzero)
{
    const kq_tgelparam* a = instruction->param;
    const kq_tgelparam* b = instruction->param + 1;
    bool zero;
    if (kq_zad_execgetparamtype(a) == KQ_GEL_VOID) {
        kq_ptrint right = kq_zad_execgetparamvoid(b);
        zero = kq_bitwise(kq_zad_execgetparamvoid(a), right, operation) == 0;
    } else {
        int32_t right = kq_zad_execgetparamint(b);
        zero = kq_bitwise(kq_zad_execgetparamint(a), right, operation) == 0;
    }
    return kq_branch(instruction, zero == whenzero);
}

} // namespace

int kq_zad_execifequ(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_EQU); }
int kq_zad_execifnotequ(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_NOTEQU); }
int kq_zad_execifgreat(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_GREAT); }
int kq_zad_execifgreatequ(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_GREATEQU); }
int kq_zad_execiflow(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_LOW); }
int kq_zad_execiflowequ(kq_tgelinstruction* i) { return kq_ordered(i, KQ_CMP_LOWEQU); }
int kq_zad_execifor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_OR, false); }
int kq_zad_execifnotor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_OR, true); }
int kq_zad_execifand(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_AND, false); }
int kq_zad_execifnotand(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_AND, true); }
int kq_zad_execifxor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_XOR, false); }
int kq_zad_execifnotxor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_XOR, true); }
