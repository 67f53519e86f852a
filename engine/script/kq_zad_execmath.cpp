// Arithmetic and logic: two-address instructions computing in the value type of operand 0.
// Int arithmetic wraps at 32 bits, pointer arithmetic at the host pointer's width; no instruction
// traps (zero divisors and the lowest value divided by -1 have defined results).
#include "engine/kernel/kq_driver.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_internal.h"

namespace {

using kq_tintop = int32_t (*)(int32_t, int32_t);
using kq_tvoidop = kq_ptrint (*)(kq_ptrint, kq_ptrint);
using kq_tfloatop = float (*)(float, float);

using kq_uptr = uintptr_t;

template <typename T, typename U>
T kq_wrap(U value)
{
    return static_cast<T>(value);
}

int32_t kq_intadd(int32_t a, int32_t b) { return kq_wrap<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t kq_intsub(int32_t a, int32_t b) { return kq_wrap<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t kq_intmul(int32_t a, int32_t b) { return kq_wrap<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t kq_intor(int32_t a, int32_t b) { return a | b; }
int32_t kq_intand(int32_t a, int32_t b) { return a & b; }
int32_t kq_intxor(int32_t a, int32_t b) { return a ^ b; }
int32_t kq_intmov(int32_t, int32_t b) { return b; }

int32_t kq_intdiv(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return kq_intsub(0, a);
    return a / b;
}

int32_t kq_intmod(int32_t a, int32_t b)
{
    return (b == 0 || b == -1) ? 0 : a % b;
}

// Counts of 32 to 63 shift everything out.
int32_t kq_intsal(int32_t a, int32_t n)
{
    int count = n & 63;
    return count < 32 ? kq_wrap<int32_t>(static_cast<uint32_t>(a) << count) : 0;
}

int32_t kq_intsar(int32_t a, int32_t n)
{
    int count = n & 63;
    if (count < 32) return a >> count;
    return a < 0 ? -1 : 0;
}

kq_ptrint kq_voidadd(kq_ptrint a, kq_ptrint b) { return kq_wrap<kq_ptrint>(static_cast<kq_uptr>(a) + static_cast<kq_uptr>(b)); }
kq_ptrint kq_voidsub(kq_ptrint a, kq_ptrint b) { return kq_wrap<kq_ptrint>(static_cast<kq_uptr>(a) - static_cast<kq_uptr>(b)); }
kq_ptrint kq_voidmul(kq_ptrint a, kq_ptrint b) { return kq_wrap<kq_ptrint>(static_cast<kq_uptr>(a) * static_cast<kq_uptr>(b)); }
kq_ptrint kq_voidor(kq_ptrint a, kq_ptrint b) { return a | b; }
kq_ptrint kq_voidand(kq_ptrint a, kq_ptrint b) { return a & b; }
kq_ptrint kq_voidxor(kq_ptrint a, kq_ptrint b) { return a ^ b; }
kq_ptrint kq_voidmov(kq_ptrint, kq_ptrint b) { return b; }

kq_ptrint kq_voiddiv(kq_ptrint a, kq_ptrint b)
{
    if (b == 0) return 0;
    if (b == -1) return kq_voidsub(0, a);
    return a / b;
}

kq_ptrint kq_voidmod(kq_ptrint a, kq_ptrint b)
{
    return (b == 0 || b == -1) ? 0 : a % b;
}

// Pointer-kind values shift over the host pointer's 64 bits.
kq_ptrint kq_voidsal(kq_ptrint a, kq_ptrint n)
{
    return kq_wrap<kq_ptrint>(static_cast<kq_uptr>(a) << (n & 63));
}

kq_ptrint kq_voidsar(kq_ptrint a, kq_ptrint n)
{
    return a >> (n & 63);
}

float kq_floatadd(float a, float b) { return a + b; }
float kq_floatsub(float a, float b) { return a - b; }
float kq_floatmul(float a, float b) { return a * b; }
float kq_floatmov(float, float b) { return b; }

float kq_floatdiv(float a, float b)
{
    return b == 0.0f ? 0.0f : a / b;
}

// d = d op s in the type of d. Without a float operation a float destination computes on the
// truncated ints and receives the int result.
int kq_binary(const kq_tgelinstruction* instruction, kq_tintop intop, kq_tvoidop voidop, kq_tfloatop floatop)
{
    const kq_tgelparam* d = instruction->param;
    const kq_tgelparam* s = instruction->param + 1;
    int type = kq_zad_execgetparamtype(d);
    if (type == KQ_GEL_FLOAT && floatop) {
        float b = kq_zad_execgetparamfloat(s);
        kq_zad_execsetparamfloat(d, floatop(kq_zad_execgetparamfloat(d), b));
    } else if (type == KQ_GEL_VOID) {
        kq_ptrint b = kq_zad_execgetparamvoid(s);
        kq_zad_execsetparamvoid(d, voidop(kq_zad_execgetparamvoid(d), b));
    } else {
        int32_t b = kq_zad_execgetparamint(s);
        kq_zad_execsetparamint(d, intop(kq_zad_execgetparamint(d), b));
    }
    return kq_zad_advance();
}

} // namespace

int kq_zad_execmov(kq_tgelinstruction* i) { return kq_binary(i, kq_intmov, kq_voidmov, kq_floatmov); }
int kq_zad_execor(kq_tgelinstruction* i) { return kq_binary(i, kq_intor, kq_voidor, nullptr); }
int kq_zad_execand(kq_tgelinstruction* i) { return kq_binary(i, kq_intand, kq_voidand, nullptr); }
int kq_zad_execxor(kq_tgelinstruction* i) { return kq_binary(i, kq_intxor, kq_voidxor, nullptr); }
int kq_zad_execadd(kq_tgelinstruction* i) { return kq_binary(i, kq_intadd, kq_voidadd, kq_floatadd); }
int kq_zad_execsub(kq_tgelinstruction* i) { return kq_binary(i, kq_intsub, kq_voidsub, kq_floatsub); }
int kq_zad_execmul(kq_tgelinstruction* i) { return kq_binary(i, kq_intmul, kq_voidmul, kq_floatmul); }
int kq_zad_execdiv(kq_tgelinstruction* i) { return kq_binary(i, kq_intdiv, kq_voiddiv, kq_floatdiv); }
int kq_zad_execmod(kq_tgelinstruction* i) { return kq_binary(i, kq_intmod, kq_voidmod, nullptr); }
int kq_zad_execsal(kq_tgelinstruction* i) { return kq_binary(i, kq_intsal, kq_voidsal, nullptr); }
int kq_zad_execsar(kq_tgelinstruction* i) { return kq_binary(i, kq_intsar, kq_voidsar, nullptr); }

// "abs" takes its type from operand 0 and its value from operand 1.
int kq_zad_execabs(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* d = instruction->param;
    const kq_tgelparam* s = instruction->param + 1;
    switch (kq_zad_execgetparamtype(d)) {
    case KQ_GEL_FLOAT: {
        float value = kq_zad_execgetparamfloat(s);
        kq_zad_execsetparamfloat(d, value < 0.0f ? -value : value);
        break;
    }
    case KQ_GEL_VOID: {
        kq_ptrint value = kq_zad_execgetparamvoid(s);
        kq_zad_execsetparamvoid(d, value < 0 ? kq_voidsub(0, value) : value);
        break;
    }
    default: {
        int32_t value = kq_zad_execgetparamint(s);
        kq_zad_execsetparamint(d, value < 0 ? kq_intsub(0, value) : value);
        break;
    }
    }
    return kq_zad_advance();
}

int kq_zad_execxchg(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* a = instruction->param;
    const kq_tgelparam* b = instruction->param + 1;
    switch (kq_zad_execgetparamtype(a)) {
    case KQ_GEL_FLOAT: {
        float first = kq_zad_execgetparamfloat(a), second = kq_zad_execgetparamfloat(b);
        kq_zad_execsetparamfloat(a, second);
        kq_zad_execsetparamfloat(b, first);
        break;
    }
    case KQ_GEL_VOID: {
        kq_ptrint first = kq_zad_execgetparamvoid(a), second = kq_zad_execgetparamvoid(b);
        kq_zad_execsetparamvoid(a, second);
        kq_zad_execsetparamvoid(b, first);
        break;
    }
    default: {
        int32_t first = kq_zad_execgetparamint(a), second = kq_zad_execgetparamint(b);
        kq_zad_execsetparamint(a, second);
        kq_zad_execsetparamint(b, first);
        break;
    }
    }
    return kq_zad_advance();
}

int kq_zad_execnot(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* x = instruction->param;
    if (kq_zad_execgetparamtype(x) == KQ_GEL_VOID)
        kq_zad_execsetparamvoid(x, ~kq_zad_execgetparamvoid(x));
    else
        kq_zad_execsetparamint(x, ~kq_zad_execgetparamint(x));
    return kq_zad_advance();
}

int kq_zad_execneg(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* x = instruction->param;
    switch (kq_zad_execgetparamtype(x)) {
    case KQ_GEL_FLOAT: kq_zad_execsetparamfloat(x, -kq_zad_execgetparamfloat(x)); break;
    case KQ_GEL_VOID: kq_zad_execsetparamvoid(x, kq_voidsub(0, kq_zad_execgetparamvoid(x))); break;
    default: kq_zad_execsetparamint(x, kq_intsub(0, kq_zad_execgetparamint(x))); break;
    }
    return kq_zad_advance();
}

// Always computed in float; 0.0 and every negative value give 0.0.
int kq_zad_execsqrt(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* x = instruction->param;
    float value = kq_zad_execgetparamfloat(x);
    kq_zad_execsetparamfloat(x, value > 0.0f ? kq_driver_sqrt(value) : 0.0f);
    return kq_zad_advance();
}
