// Compare-and-jump: each compares operands a and b in the value type of a and jumps to its label
// operand when the condition holds. Int and pointer comparisons are signed; a float comparison
// with a NaN is false; the bitwise conditions work on ints, a float a truncated.
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_exechot.h"
#include "engine/script/kq_zad_internal.h"

namespace {

enum kq_tbitwise {
    KQ_BIT_OR,
    KQ_BIT_AND,
    KQ_BIT_XOR,
};

template <typename T>
T kq_bitwise(T a, T b, kq_tbitwise operation)
{
    switch (operation) {
    case KQ_BIT_OR: return a | b;
    case KQ_BIT_AND: return a & b;
    default: return a ^ b;
    }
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
    return kq_zad_branch(instruction, zero == whenzero);
}

} // namespace

int kq_zad_execifequ(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_EQU); }
int kq_zad_execifnotequ(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_NOTEQU); }
int kq_zad_execifgreat(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_GREAT); }
int kq_zad_execifgreatequ(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_GREATEQU); }
int kq_zad_execiflow(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_LOW); }
int kq_zad_execiflowequ(kq_tgelinstruction* i) { return kq_zad_hotcompare(i, KQ_GELCMP_LOWEQU); }
int kq_zad_execifor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_OR, false); }
int kq_zad_execifnotor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_OR, true); }
int kq_zad_execifand(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_AND, false); }
int kq_zad_execifnotand(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_AND, true); }
int kq_zad_execifxor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_XOR, false); }
int kq_zad_execifnotxor(kq_tgelinstruction* i) { return kq_bits(i, KQ_BIT_XOR, true); }
