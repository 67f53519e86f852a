// Arithmetic and logic: two-address instructions computing in the value type of operand 0.
// Int arithmetic wraps at 32 bits, pointer arithmetic at the host pointer's width; no instruction
// traps (zero divisors and the lowest value divided by -1 have defined results).
#include "engine/core/kq_math.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_exechot.h"
#include "engine/script/kq_zad_internal.h"

namespace {

template <typename T> T kq_mul(T a, T b) { return kq_zad_wrapped(a, b, [](auto x, auto y) { return x * y; }); }
template <typename T> T kq_or(T a, T b) { return a | b; }
template <typename T> T kq_and(T a, T b) { return a & b; }
template <typename T> T kq_xor(T a, T b) { return a ^ b; }

// A zero divisor gives 0; the lowest value divided by -1 wraps to itself.
template <typename T>
T kq_div(T a, T b)
{
    if (b == 0) return 0;
    if constexpr (!std::is_floating_point_v<T>)
        if (b == -1) return kq_zad_opsub<T>(0, a);
    return a / b;
}

template <typename T>
T kq_mod(T a, T b)
{
    return (b == 0 || b == -1) ? 0 : a % b;
}

// Counts of 32 to 63 shift everything out.
int32_t kq_intsal(int32_t a, int32_t n)
{
    int count = n & 63;
    return count < 32 ? static_cast<int32_t>(static_cast<uint32_t>(a) << count) : 0;
}

int32_t kq_intsar(int32_t a, int32_t n)
{
    int count = n & 63;
    if (count < 32) return a >> count;
    return a < 0 ? -1 : 0;
}

// Pointer-kind values shift over the host pointer's 64 bits.
kq_ptrint kq_voidsal(kq_ptrint a, kq_ptrint n)
{
    return static_cast<kq_ptrint>(static_cast<uintptr_t>(a) << (n & 63));
}

kq_ptrint kq_voidsar(kq_ptrint a, kq_ptrint n)
{
    return a >> (n & 63);
}

} // namespace

int kq_zad_execmov(kq_tgelinstruction* i) { return kq_zad_hotmov(i); }
int kq_zad_execor(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_or<int32_t>, kq_or<kq_ptrint>, nullptr); }
int kq_zad_execand(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_and<int32_t>, kq_and<kq_ptrint>, nullptr); }
int kq_zad_execxor(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_xor<int32_t>, kq_xor<kq_ptrint>, nullptr); }
int kq_zad_execadd(kq_tgelinstruction* i) { return kq_zad_hotadd(i); }
int kq_zad_execsub(kq_tgelinstruction* i) { return kq_zad_hotsub(i); }
int kq_zad_execmul(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_mul<int32_t>, kq_mul<kq_ptrint>, kq_mul<float>); }
int kq_zad_execdiv(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_div<int32_t>, kq_div<kq_ptrint>, kq_div<float>); }
int kq_zad_execmod(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_mod<int32_t>, kq_mod<kq_ptrint>, nullptr); }
int kq_zad_execsal(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_intsal, kq_voidsal, nullptr); }
int kq_zad_execsar(kq_tgelinstruction* i) { return kq_zad_binary(i, kq_intsar, kq_voidsar, nullptr); }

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
        kq_zad_execsetparamvoid(d, value < 0 ? kq_zad_opsub<kq_ptrint>(0, value) : value);
        break;
    }
    default: {
        int32_t value = kq_zad_execgetparamint(s);
        kq_zad_execsetparamint(d, value < 0 ? kq_zad_opsub<int32_t>(0, value) : value);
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
    case KQ_GEL_VOID: kq_zad_execsetparamvoid(x, kq_zad_opsub<kq_ptrint>(0, kq_zad_execgetparamvoid(x))); break;
    default: kq_zad_execsetparamint(x, kq_zad_opsub<int32_t>(0, kq_zad_execgetparamint(x))); break;
    }
    return kq_zad_advance();
}

// Always computed in float, through the 3D engine's square root; 0.0 and every negative value give 0.0. The compiler writes "sqrt" as
// target and value, like "abs"; a one-operand "sqrt" takes the root of its operand in place.
int kq_zad_execsqrt(kq_tgelinstruction* instruction)
{
    const kq_tgelparam* x = instruction->param;
    float value = kq_zad_execgetparamfloat(instruction->nbparam > 1 ? x + 1 : x);
    kq_zad_execsetparamfloat(x, value > 0.0f ? kq_eng3d_sqrt(value) : 0.0f);
    return kq_zad_advance();
}
