// Jumps, subroutine calls, calls into other classes, returns and the breakpoint.
// Arguments travel on the data stack, return indexes on the call stack, results in $d0, $f0, $a0.
#include <cstdio>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_internal.h"

static void kq_zad_pushreturn(int32_t entry)
{
    ptr_tgelcontainer->callstack[ptr_tgelcontainer->calltop++] = entry;
}

int kq_zad_badjump(const kq_tgelinstruction* instruction)
{
    char message[64];
    std::snprintf(message, sizeof message, "Error: '%s' pointer to an invalid address",
                  kq_zad_getkeyword(instruction->opcode));
    kq_zad_reporterror(message);
    return -1;
}

int kq_zad_endofcode()
{
    kq_zad_reporterror("Error: kq_zad_execute() end of code reached");
    return -1;
}

static void kq_zad_growcall(const char* warning, const kq_tgelinstruction* instruction)
{
    kq_zad_growcallstack(warning, instruction->sourceline, ptr_tgelthread->gel->name);
}

// Copies operands first .. nbparam - 1 onto the data stack, the last one ending on top.
static void kq_zad_pusharguments(const kq_tgelinstruction* instruction, int first)
{
    kq_tgelcontainer* state = ptr_tgelcontainer;
    for (int i = first; i < instruction->nbparam; i++)
        kq_zad_execputstack(state->datastack + state->datatop++, instruction->param + i);
}

// Sets the result registers from the operand read as its own value type.
static void kq_zad_setresultfrom(const kq_tgelparam* value)
{
    switch (kq_zad_execgetparamtype(value)) {
    case KQ_GEL_INT: kq_zad_setresultint(kq_zad_execgetparamint(value)); break;
    case KQ_GEL_FLOAT: kq_zad_setresultfloat(kq_zad_execgetparamfloat(value)); break;
    default: kq_zad_setresultvoid(kq_zad_execgetparamvoid(value)); break;
    }
}

static bool kq_zad_atrunmarker()
{
    const kq_tgelcontainer* state = ptr_tgelcontainer;
    return state->calltop == 0 || state->callstack[state->calltop - 1] == KQ_GEL_RUNMARKER;
}

int kq_zad_execnop(kq_tgelinstruction*)
{
    return kq_zad_advance();
}

int kq_zad_execgoto(kq_tgelinstruction* instruction)
{
    return kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param));
}

int kq_zad_execgosub(kq_tgelinstruction* instruction)
{
    kq_zad_growcall("Warning: 'gosub' stack overflow", instruction);
    kq_zad_pushreturn(ptr_tgelthread->index + 1);
    if (kq_zad_jumpchecked(instruction, kq_zad_execgetparamint(instruction->param)) == 0) return 0;
    ptr_tgelcontainer->calltop--;
    return -1;
}

int kq_zad_execcallfunction(kq_tgelinstruction* instruction)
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

static bool kq_zad_isloaded(const kq_tgel* gel)
{
    for (int i = 0; i < ptr_tgelcontainer->nbclass; i++)
        if (ptr_tgelcontainer->classes[i] == gel) return true;
    return false;
}

int kq_zad_execcallgelfunction(kq_tgelinstruction* instruction)
{
    auto* called = reinterpret_cast<kq_tgel*>(kq_zad_execgetparamvoid(instruction->param));
    if (!called) return kq_zad_advance();
    if (!kq_zad_isloaded(called)) {
        kq_zad_reporterror("Error: 'callgelfunction' pointer to an invalid class");
        return -1;
    }
    kq_tgel* gel = ptr_tgelthread->gel;
    int n = instruction->nbparam;
    kq_zad_growcall("Warning: 'callgelfunction' stack overflow", instruction);
    kq_zad_growdatastack("Warning: callgelfunction() stackdata overflow", n + 1, n);
    kq_zad_pushreturn(ptr_tgelthread->index);
    kq_zad_pusharguments(instruction, 2);
    kq_zad_execute(called, kq_zad_execgetparamint(instruction->param + 1), 0, 0.0f, 0);
    ptr_tgelthread->gel = gel;
    kq_zad_jump(ptr_tgelcontainer->callstack[--ptr_tgelcontainer->calltop]);
    return kq_zad_advance();
}

int kq_zad_execret(kq_tgelinstruction* instruction)
{
    if (kq_zad_atrunmarker()) return -1;
    return kq_zad_jumpchecked(instruction, ptr_tgelcontainer->callstack[--ptr_tgelcontainer->calltop]);
}

int kq_zad_execreturn(kq_tgelinstruction* instruction)
{
    kq_zad_setresultfrom(instruction->param);
    return kq_zad_execret(instruction);
}

int kq_zad_execend(kq_tgelinstruction* instruction)
{
    kq_zad_setresultfrom(instruction->param);
    if (!kq_zad_atrunmarker()) ptr_tgelcontainer->calltop--;
    return -1;
}

int kq_zad_execbreakpoint(kq_tgelinstruction*)
{
    kq_zad_setbreakpoint();
    return kq_zad_advance();
}
