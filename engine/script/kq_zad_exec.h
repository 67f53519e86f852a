// Exec handlers of the script machine's opcodes, called by the run loop with the current
// instruction record. The opcode table (kq_zad_getexec) maps each opcode to its handler.
#pragma once

#include "engine/script/kq_zad.h"

// Stops the run with a report: an opcode that has no handler.
int kq_zad_execinvalid(kq_tgelinstruction* instruction);

// Jumps, calls and returns.
int kq_zad_execnop(kq_tgelinstruction* instruction);
int kq_zad_execgoto(kq_tgelinstruction* instruction);
int kq_zad_execgosub(kq_tgelinstruction* instruction);
int kq_zad_execcallfunction(kq_tgelinstruction* instruction);
int kq_zad_execcallgelfunction(kq_tgelinstruction* instruction);
int kq_zad_execreturn(kq_tgelinstruction* instruction);
int kq_zad_execret(kq_tgelinstruction* instruction);
int kq_zad_execend(kq_tgelinstruction* instruction);
int kq_zad_execbreakpoint(kq_tgelinstruction* instruction);

// Host calls.
int kq_zad_execcallcfunction(kq_tgelinstruction* instruction);
