// The hot instructions' bodies, inline: their exec handlers call them, and the run loop inlines
// them into its dispatch, so that jumps, calls, stack moves, adds and compares run without a call.
#pragma once

#include <type_traits>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

// Opcodes the run loop serves inline; an instruction's dispatch holds one of them, or
// KQ_GELDISPATCH_EXEC for the others (and for every instruction whose exec was replaced).
enum {
    KQ_GELOP_GOTO = 2,
    KQ_GELOP_GOSUB = 3,
    KQ_GELOP_CALLFUNCTION = 4,
    KQ_GELOP_RETURN = 9,
    KQ_GELOP_RET = 10,
    KQ_GELOP_PUSH = 14,
    KQ_GELOP_POP = 15,
    KQ_GELOP_GET = 18,
    KQ_GELOP_PUT = 19,
    KQ_GELOP_MOV = 20,
    KQ_GELOP_ADD = 27,
    KQ_GELOP_SUB = 28,
    KQ_GELOP_IFEQU = 36,
    KQ_GELOP_IFNOTEQU = 37,
    KQ_GELOP_IFGREAT = 38,
    KQ_GELOP_IFGREATEQU = 39,
    KQ_GELOP_IFLOW = 40,
    KQ_GELOP_IFLOWEQU = 41,
};

// ---- Arithmetic ----

using kq_tgelintop = int32_t (*)(int32_t, int32_t);
using kq_tgelvoidop = kq_ptrint (*)(kq_ptrint, kq_ptrint);
using kq_tgelfloatop = float (*)(float, float);

// One definition per operation for int, pointer and float values; integer arithmetic goes
// through the unsigned type so that it wraps.
template <typename T>
T kq_zad_wrapped(T a, T b, auto op)
{
    if constexpr (std::is_floating_point_v<T>) {
        return op(a, b);
    } else {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(op(static_cast<U>(a), static_cast<U>(b)));
    }
}

template <typename T> T kq_zad_opadd(T a, T b) { return kq_zad_wrapped(a, b, [](auto x, auto y) { return x + y; }); }
template <typename T> T kq_zad_opsub(T a, T b) { return kq_zad_wrapped(a, b, [](auto x, auto y) { return x - y; }); }
template <typename T> T kq_zad_opmov(T, T b) { return b; }

// d = d op s in the type of d. Without a float operation a float destination computes on the
// truncated ints and receives the int result.
[[gnu::always_inline]] inline int kq_zad_binary(const kq_tgelinstruction* instruction, kq_tgelintop intop,
                                                kq_tgelvoidop voidop, kq_tgelfloatop floatop)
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

[[gnu::always_inline]] inline int kq_zad_hotmov(const kq_tgelinstruction* i)
{
    return kq_zad_binary(i, kq_zad_opmov<int32_t>, kq_zad_opmov<kq_ptrint>, kq_zad_opmov<float>);
}

[[gnu::always_inline]] inline int kq_zad_hotadd(const kq_tgelinstruction* i)
{
    return kq_zad_binary(i, kq_zad_opadd<int32_t>, kq_zad_opadd<kq_ptrint>, kq_zad_opadd<float>);
}

[[gnu::always_inline]] inline int kq_zad_hotsub(const kq_tgelinstruction* i)
{
    return kq_zad_binary(i, kq_zad_opsub<int32_t>, kq_zad_opsub<kq_ptrint>, kq_zad_opsub<float>);
}

// ---- Compare and jump ----

enum kq_tgelcompare {
    KQ_GELCMP_EQU,
    KQ_GELCMP_NOTEQU,
    KQ_GELCMP_GREAT,
    KQ_GELCMP_GREATEQU,
    KQ_GELCMP_LOW,
    KQ_GELCMP_LOWEQU,
};

template <typename T>
[[gnu::always_inline]] inline bool kq_zad_compare(T a, T b, kq_tgelcompare condition)
{
    switch (condition) {
    case KQ_GELCMP_EQU: return a == b;
    case KQ_GELCMP_NOTEQU: return !(a == b);
    case KQ_GELCMP_GREAT: return a > b;
    case KQ_GELCMP_GREATEQU: return a >= b;
    case KQ_GELCMP_LOW: return a < b;
    default: return a <= b;
    }
}

// Jumps to the label operand when the condition held, else advances. A label outside the class
// is reported and stops the run.
[[gnu::always_inline]] inline int kq_zad_branch(const kq_tgelinstruction* instruction, bool taken)
{
    if (!taken) return kq_zad_advance();
    return kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param + 2));
}

// Compares operands a and b in the value type of a.
[[gnu::always_inline]] inline int kq_zad_hotcompare(const kq_tgelinstruction* instruction, kq_tgelcompare condition)
{
    const kq_tgelparam* a = instruction->param;
    const kq_tgelparam* b = instruction->param + 1;
    bool taken;
    switch (kq_zad_execgetparamtype(a)) {
    case KQ_GEL_FLOAT: {
        float right = kq_zad_execgetparamfloat(b);
        taken = kq_zad_compare(kq_zad_execgetparamfloat(a), right, condition);
        break;
    }
    case KQ_GEL_VOID: {
        kq_ptrint right = kq_zad_execgetparamvoid(b);
        taken = kq_zad_compare(kq_zad_execgetparamvoid(a), right, condition);
        break;
    }
    default: {
        int32_t right = kq_zad_execgetparamint(b);
        taken = kq_zad_compare(kq_zad_execgetparamint(a), right, condition);
        break;
    }
    }
    return kq_zad_branch(instruction, taken);
}

// ---- Jumps, calls and returns ----

inline void kq_zad_pushreturn(int32_t entry)
{
    ptr_tgelcontainer->callstack[ptr_tgelcontainer->calltop++] = entry;
}

inline void kq_zad_growcall(const char* warning, const kq_tgelinstruction* instruction)
{
    kq_zad_growcallstack(warning, instruction->sourceline, ptr_tgelthread->gel->name);
}

// Copies operands first .. nbparam - 1 onto the data stack, the last one ending on top.
[[gnu::always_inline]] inline void kq_zad_pusharguments(const kq_tgelinstruction* instruction, int first)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    for (int i = first; i < instruction->nbparam; i++)
        kq_zad_execputstack(state->datastack + state->datatop++, instruction->param + i);
}

// Sets the result registers from the operand read as its own value type.
[[gnu::always_inline]] inline void kq_zad_setresultfrom(const kq_tgelparam* value)
{
    switch (kq_zad_execgetparamtype(value)) {
    case KQ_GEL_INT: kq_zad_setresultint(kq_zad_execgetparamint(value)); break;
    case KQ_GEL_FLOAT: kq_zad_setresultfloat(kq_zad_execgetparamfloat(value)); break;
    default: kq_zad_setresultvoid(kq_zad_execgetparamvoid(value)); break;
    }
}

inline bool kq_zad_atrunmarker()
{
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    return state->calltop == 0 || state->callstack[state->calltop - 1] == KQ_GEL_RUNMARKER;
}

[[gnu::always_inline]] inline int kq_zad_hotgoto(const kq_tgelinstruction* instruction)
{
    return kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param));
}

[[gnu::always_inline]] inline int kq_zad_hotgosub(const kq_tgelinstruction* instruction)
{
    kq_zad_growcall("Warning: 'gosub' stack overflow", instruction);
    kq_zad_pushreturn(ptr_tgelthread->index + 1);
    if (kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param)) == 0) return 0;
    ptr_tgelcontainer->calltop--;
    return -1;
}

[[gnu::always_inline]] inline int kq_zad_hotcallfunction(const kq_tgelinstruction* instruction)
{
    int n = instruction->nbparam;
    kq_zad_growcall("Warning: 'callfunction' stack overflow", instruction);
    kq_zad_growdatastack("Warning: callfunction() stackdata overflow", n + 1, n);
    kq_zad_pusharguments(instruction, 1);
    int32_t target = kq_zad_execgetparamint(instruction->param);
    int32_t back = ptr_tgelthread->index + 1;
    if (kq_zad_jumpchecked(instruction, target) != 0) return -1;
    kq_zad_pushreturn(back);
    return 0;
}

[[gnu::always_inline]] inline int kq_zad_hotret(const kq_tgelinstruction* instruction)
{
    if (kq_zad_atrunmarker()) return -1;
    return kq_zad_jumpchecked(instruction, ptr_tgelcontainer->callstack[--ptr_tgelcontainer->calltop]);
}

[[gnu::always_inline]] inline int kq_zad_hotreturn(const kq_tgelinstruction* instruction)
{
    kq_zad_setresultfrom(instruction->param);
    return kq_zad_hotret(instruction);
}

// ---- Data stack ----

inline kq_tgelcell* kq_zad_stackcell(int depth)
{
    return ptr_tgelcontainer->datastack + ptr_tgelcontainer->datatop - 1 - depth;
}

// Writes a stack cell into an operand by the cell's type (a cell of another type writes nothing);
// a plain number operand discards it.
[[gnu::always_inline]] inline void kq_zad_stackwrite(const kq_tgelparam* x, const kq_tgelcell& cell)
{
    if (x->kind == KQ_GELKIND_NUMBER && x->fieldtype == KQ_GELFIELD_NONE) return;
    switch (cell.type) {
    case KQ_GEL_INT: kq_zad_execsetparamint(x, cell.value.i); break;
    case KQ_GEL_FLOAT: kq_zad_execsetparamfloat(x, cell.value.f); break;
    case KQ_GEL_VOID: kq_zad_execsetparamvoid(x, cell.value.p); break;
    default: break;
    }
}

// The depth operand of "get" and "put": a cell below the top, or a report that stops the run.
[[gnu::always_inline]] inline bool kq_zad_stackdepth(const kq_tgelinstruction* instruction, const char* error, int* depth)
{
    *depth = kq_zad_execgetparamint(instruction->param + 1);
    if (*depth >= 0 && *depth < ptr_tgelcontainer->datatop) return true;
    kq_zad_reporterror(error);
    return false;
}

[[gnu::always_inline]] inline int kq_zad_hotpush(const kq_tgelinstruction* instruction)
{
    kq_zad_growdatastack("Warning: 'push' stackdata overflow", 1, 0);
    kq_zad_execputstack(ptr_tgelcontainer->datastack + ptr_tgelcontainer->datatop++, instruction->param);
    return kq_zad_advance();
}

[[gnu::always_inline]] inline int kq_zad_hotpop(const kq_tgelinstruction* instruction)
{
    if (ptr_tgelcontainer->datatop == 0) {
        kq_zad_reporterror("Error: 'pop' stackdata empty");
        return -1;
    }
    ptr_tgelcontainer->datatop--;
    kq_zad_stackwrite(instruction->param, ptr_tgelcontainer->datastack[ptr_tgelcontainer->datatop]);
    return kq_zad_advance();
}

using kq_tgelstackwriter = void (*)(const kq_tgelparam* x, const kq_tgelcell& cell);

// "get": the cell at the depth operand into operand 0, by the writer given.
[[gnu::always_inline]] inline int kq_zad_getwith(const kq_tgelinstruction* instruction, kq_tgelstackwriter write)
{
    int depth;
    if (!kq_zad_stackdepth(instruction, "Error: 'get' index out of range", &depth)) return -1;
    write(instruction->param, *kq_zad_stackcell(depth));
    return kq_zad_advance();
}

[[gnu::always_inline]] inline int kq_zad_hotget(const kq_tgelinstruction* instruction)
{
    return kq_zad_getwith(instruction, kq_zad_stackwrite);
}

[[gnu::always_inline]] inline int kq_zad_hotput(const kq_tgelinstruction* instruction)
{
    int depth;
    if (!kq_zad_stackdepth(instruction, "Error: 'put' index out of range", &depth)) return -1;
    kq_zad_execputstack(kq_zad_stackcell(depth), instruction->param);
    return kq_zad_advance();
}

// ---- Int forms ----
// An instruction whose operands are all plain ints gets a dispatch of its own at resolution, run
// without the type tests: a plain int operand has no field and is a constant (read from its own
// int slot) or a variable holding an int.

enum {
    KQ_GELINT_MOV = KQ_GEL_NBOPCODE,
    KQ_GELINT_ADD,
    KQ_GELINT_SUB,
    KQ_GELINT_IFEQU,
    KQ_GELINT_IFNOTEQU,
    KQ_GELINT_IFGREAT,
    KQ_GELINT_IFGREATEQU,
    KQ_GELINT_IFLOW,
    KQ_GELINT_IFLOWEQU,
    KQ_GELINT_GET,
    KQ_GELINT_POP,
    KQ_GELINT_PUSH,
    KQ_GELINT_CALLFUNCTION,
    KQ_GELINT_RETURN,
};

inline bool kq_zad_isplainint(const kq_tgelparam* param)
{
    return param->fieldtype == KQ_GELFIELD_NONE && (param->kind < 0 || param->intvalue == KQ_GEL_INT);
}

// A plain int operand whose value type is int (a variable, or a number or label constant).
inline bool kq_zad_isplainintvalue(const kq_tgelparam* param)
{
    return kq_zad_isplainint(param) && kq_zad_execgetparamtype(param) == KQ_GEL_INT;
}

[[gnu::always_inline]] inline int32_t kq_zad_plainint(const kq_tgelparam* param)
{
    return param->kind < 0 ? param->intvalue : reinterpret_cast<const kq_tgelvalue*>(param->longvalue)->i;
}

// The cell of a plain int variable operand.
[[gnu::always_inline]] inline kq_tgelvalue* kq_zad_plaincell(const kq_tgelparam* param)
{
    return reinterpret_cast<kq_tgelvalue*>(param->longvalue);
}

[[gnu::always_inline]] inline int kq_zad_intbinary(const kq_tgelinstruction* instruction, kq_tgelintop op)
{
    kq_tgelvalue* d = kq_zad_plaincell(instruction->param);
    int32_t b = kq_zad_plainint(instruction->param + 1);
    kq_zad_valueint(d, op(d->i, b));
    return kq_zad_advance();
}

[[gnu::always_inline]] inline int kq_zad_intcompare(const kq_tgelinstruction* instruction, kq_tgelcompare condition)
{
    const kq_tgelparam* param = instruction->param;
    if (!kq_zad_compare(kq_zad_plainint(param), kq_zad_plainint(param + 1), condition)) return kq_zad_advance();
    return kq_zad_jumpchecked(instruction, kq_zad_plainint(param + 2));
}

// A stack cell into a plain int variable: an int cell directly, any other by the general rule.
[[gnu::always_inline]] inline void kq_zad_intstackwrite(const kq_tgelparam* x, const kq_tgelcell& cell)
{
    if (cell.type == KQ_GEL_INT)
        kq_zad_valueint(kq_zad_plaincell(x), cell.value.i);
    else
        kq_zad_stackwrite(x, cell);
}

[[gnu::always_inline]] inline int kq_zad_intget(const kq_tgelinstruction* instruction)
{
    return kq_zad_getwith(instruction, kq_zad_intstackwrite);
}

[[gnu::always_inline]] inline int kq_zad_intpop(const kq_tgelinstruction* instruction)
{
    if (ptr_tgelcontainer->datatop == 0) return kq_zad_hotpop(instruction);
    kq_zad_intstackwrite(instruction->param, ptr_tgelcontainer->datastack[--ptr_tgelcontainer->datatop]);
    return kq_zad_advance();
}

[[gnu::always_inline]] inline void kq_zad_intpushcell(kq_tgelcell* cell, const kq_tgelparam* param)
{
    cell->type = KQ_GEL_INT;
    kq_zad_valueint(&cell->value, kq_zad_plainint(param));
}

[[gnu::always_inline]] inline int kq_zad_intpush(const kq_tgelinstruction* instruction)
{
    kq_zad_growdatastack("Warning: 'push' stackdata overflow", 1, 0);
    kq_zad_intpushcell(ptr_tgelcontainer->datastack + ptr_tgelcontainer->datatop++, instruction->param);
    return kq_zad_advance();
}

[[gnu::always_inline]] inline int kq_zad_intcallfunction(const kq_tgelinstruction* instruction)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    int n = instruction->nbparam;
    kq_zad_growcall("Warning: 'callfunction' stack overflow", instruction);
    kq_zad_growdatastack("Warning: callfunction() stackdata overflow", n + 1, n);
    for (int i = 1; i < n; i++) kq_zad_intpushcell(state->datastack + state->datatop++, instruction->param + i);
    int32_t back = ptr_tgelthread->index + 1;
    if (kq_zad_jumpchecked(instruction, kq_zad_plainint(instruction->param)) != 0) return -1;
    kq_zad_pushreturn(back);
    return 0;
}

[[gnu::always_inline]] inline int kq_zad_intreturn(const kq_tgelinstruction* instruction)
{
    kq_zad_setresultint(kq_zad_plainint(instruction->param));
    return kq_zad_hotret(instruction);
}
