// Jumps, subroutine calls, calls into other classes, returns and the breakpoint.
// Arguments travel on the data stack, return indexes on the call stack, results in $d0, $f0, $a0.
#include <cstdio>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_exec.h"
#include "engine/script/kq_zad_exechot.h"
#include "engine/script/kq_zad_internal.h"

int kq_zad_badjump(const kq_tgelinstruction* instruction)
{
    char message[64];
    // The bounded write cuts a long keyword short instead of running past the buffer.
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

int kq_zad_execnop(kq_tgelinstruction*)
{
    return kq_zad_advance();
}

int kq_zad_execgoto(kq_tgelinstruction* instruction)
{
    return kq_zad_hotgoto(instruction);
}

int kq_zad_execgosub(kq_tgelinstruction* instruction)
{
    return kq_zad_hotgosub(instruction);
}

int kq_zad_execcallfunction(kq_tgelinstruction* instruction)
{
    return kq_zad_hotcallfunction(instruction);
}

// Compares addresses without reading through the pointer, so a value a script made up or kept too
// long can be tested here.
static bool kq_zad_isloaded(const kq_tgel* gel)
{
    for (int i = 0; i < ptr_tgelcontainer->nbclass; i++)
        if (ptr_tgelcontainer->classes[i] == gel) return true;
    return false;
}

int kq_zad_execcallgelfunction(kq_tgelinstruction* instruction)
{
    auto* called = reinterpret_cast<kq_tgel*>(kq_zad_execgetparamvoid(instruction->param));
    // A null class makes the call a no-op: nothing is pushed and the script goes on with the next
    // instruction.
    if (!called) return kq_zad_advance();
    if (!kq_zad_isloaded(called)) {
        kq_zad_reporterror("Error: 'callgelfunction' pointer to an invalid class");
        return -1;
    }
    // Kept because the nested run works on another class.
    kq_tgel* gel = ptr_tgelthread->gel;
    int n = instruction->nbparam;
    kq_zad_growcall("Warning: 'callgelfunction' stack overflow", instruction);
    kq_zad_growdatastack("Warning: callgelfunction() stackdata overflow", n + 1, n);
    // Saves the call's own index, not the next one, because the advance at the end steps past it:
    // 12 is saved, restored, then becomes 13.
    kq_zad_pushreturn(ptr_tgelthread->index);
    // Operands 0 and 1 are the class and the entry label, so arguments start at operand 2.
    kq_zad_pusharguments(instruction, 2);
    kq_zad_execute(called, kq_zad_execgetparamint(instruction->param + 1), 0, 0.0f, 0);
    // The saved index has meaning only in the calling class, so that class is put back before the
    // jump.
    ptr_tgelthread->gel = gel;
    kq_zad_jump(ptr_tgelcontainer->callstack[--ptr_tgelcontainer->calltop]);
    return kq_zad_advance();
}

int kq_zad_execret(kq_tgelinstruction* instruction)
{
    return kq_zad_hotret(instruction);
}

int kq_zad_execreturn(kq_tgelinstruction* instruction)
{
    return kq_zad_hotreturn(instruction);
}

int kq_zad_execend(kq_tgelinstruction* instruction)
{
    kq_zad_setresultfrom(instruction->param);
    // A run marker on top belongs to the run itself and stays; otherwise one return entry is
    // dropped, since no return will use it.
    if (!kq_zad_atrunmarker()) ptr_tgelcontainer->calltop--;
    return -1;
}

int kq_zad_execbreakpoint(kq_tgelinstruction*)
{
    kq_zad_setbreakpoint();
    return kq_zad_advance();
}
