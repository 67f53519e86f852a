// Exec handlers of the script machine's opcodes, called by the run loop with the current
// instruction record. The opcode table (kq_zad_getexec) maps each opcode to its handler.
#pragma once

#include "engine/script/kq_zad.h"

// Stops the run with a report: an opcode that has no handler.
int kq_zad_execinvalid(kq_tgelinstruction* instruction);

// Jumps, calls and returns.
int kq_zad_execnop(kq_tgelinstruction* instruction);
// Operand 0 is read as an int and checked before the jump; a target outside the class is reported
// and stops the run.
int kq_zad_execgoto(kq_tgelinstruction* instruction);
// The return entry is pushed before the target is read and taken off again if the jump fails, so a
// refused call leaves the call stack level. From index 7 the entry is 8.
int kq_zad_execgosub(kq_tgelinstruction* instruction);
// Operand 0 is the target and the rest go onto the data stack in order: three operands push two
// cells, the last on top. The return entry follows only once the jump has succeeded. Returning
// does not remove the argument cells.
int kq_zad_execcallfunction(kq_tgelinstruction* instruction);
int kq_zad_execcallgelfunction(kq_tgelinstruction* instruction);
int kq_zad_execreturn(kq_tgelinstruction* instruction);
// With the call stack empty or the run marker on top it stops the run and leaves the marker in
// place; otherwise it pops one entry and jumps there.
int kq_zad_execret(kq_tgelinstruction* instruction);
int kq_zad_execend(kq_tgelinstruction* instruction);
int kq_zad_execbreakpoint(kq_tgelinstruction* instruction);

// Arithmetic and logic.
int kq_zad_execmov(kq_tgelinstruction* instruction);
int kq_zad_execxchg(kq_tgelinstruction* instruction);
int kq_zad_execnot(kq_tgelinstruction* instruction);
int kq_zad_execor(kq_tgelinstruction* instruction);
int kq_zad_execand(kq_tgelinstruction* instruction);
int kq_zad_execxor(kq_tgelinstruction* instruction);
int kq_zad_execneg(kq_tgelinstruction* instruction);
// The type of operand 0 decides the arithmetic. Ints wrap, so 2147483647 plus 1 gives -2147483648.
int kq_zad_execadd(kq_tgelinstruction* instruction);
int kq_zad_execsub(kq_tgelinstruction* instruction);
int kq_zad_execmul(kq_tgelinstruction* instruction);
int kq_zad_execdiv(kq_tgelinstruction* instruction);
int kq_zad_execmod(kq_tgelinstruction* instruction);
int kq_zad_execabs(kq_tgelinstruction* instruction);
int kq_zad_execsqrt(kq_tgelinstruction* instruction);
int kq_zad_execsal(kq_tgelinstruction* instruction);
int kq_zad_execsar(kq_tgelinstruction* instruction);

// Compare and jump.
int kq_zad_execifequ(kq_tgelinstruction* instruction);
// Negates the equality test, so with a NaN on either side this one does jump.
int kq_zad_execifnotequ(kq_tgelinstruction* instruction);
int kq_zad_execifgreat(kq_tgelinstruction* instruction);
int kq_zad_execifgreatequ(kq_tgelinstruction* instruction);
// An int a of 2 against a float b of 2.9 compares 2 with 2 and does not jump; with the operands'
// types exchanged the floats are compared.
int kq_zad_execiflow(kq_tgelinstruction* instruction);
int kq_zad_execiflowequ(kq_tgelinstruction* instruction);
int kq_zad_execifor(kq_tgelinstruction* instruction);
int kq_zad_execifnotor(kq_tgelinstruction* instruction);
// Jumps when the operands share at least one set bit: 6 and 3 share bit 1, while 4 and 3 share
// none.
int kq_zad_execifand(kq_tgelinstruction* instruction);
int kq_zad_execifnotand(kq_tgelinstruction* instruction);
// A nonzero exclusive or means the operands differ in some bit, so 5 and 5 do not jump.
int kq_zad_execifxor(kq_tgelinstruction* instruction);
int kq_zad_execifnotxor(kq_tgelinstruction* instruction);

// Data stack, register sets and text buffers.
int kq_zad_execpushreg(kq_tgelinstruction* instruction);
int kq_zad_execpopreg(kq_tgelinstruction* instruction);
int kq_zad_execsetreg(kq_tgelinstruction* instruction);
int kq_zad_execgetstackpointer(kq_tgelinstruction* instruction);
int kq_zad_execpush(kq_tgelinstruction* instruction);
// An empty stack is reported and stops the run. A plain number operand drops the top cell without
// storing it.
int kq_zad_execpop(kq_tgelinstruction* instruction);
int kq_zad_execpushstring(kq_tgelinstruction* instruction);
int kq_zad_execpopstring(kq_tgelinstruction* instruction);
// Depth 0 is the top cell. With three cells held, depth 2 reaches the oldest and depth 3 or a
// negative depth stops the run.
int kq_zad_execget(kq_tgelinstruction* instruction);
// Overwrites the cell in place under the same depth limits as "get"; the stack height does not
// change.
int kq_zad_execput(kq_tgelinstruction* instruction);

// Memory access, address-of and casts.
int kq_zad_execpeekint8(kq_tgelinstruction* instruction);
int kq_zad_execpeekuint8(kq_tgelinstruction* instruction);
int kq_zad_execpeekint16(kq_tgelinstruction* instruction);
int kq_zad_execpeekuint16(kq_tgelinstruction* instruction);
int kq_zad_execpeekint32(kq_tgelinstruction* instruction);
int kq_zad_execpeekuint32(kq_tgelinstruction* instruction);
int kq_zad_execpeekint64(kq_tgelinstruction* instruction);
int kq_zad_execpeekuint64(kq_tgelinstruction* instruction);
int kq_zad_execpeekfloat32(kq_tgelinstruction* instruction);
int kq_zad_execpeekfloat64(kq_tgelinstruction* instruction);
int kq_zad_execpeekint(kq_tgelinstruction* instruction);
int kq_zad_execpeekfloat(kq_tgelinstruction* instruction);
int kq_zad_execpeeklong(kq_tgelinstruction* instruction);
int kq_zad_execpeekvoid(kq_tgelinstruction* instruction);
int kq_zad_execpokeint8(kq_tgelinstruction* instruction);
int kq_zad_execpokeint16(kq_tgelinstruction* instruction);
int kq_zad_execpokeint32(kq_tgelinstruction* instruction);
int kq_zad_execpokeint64(kq_tgelinstruction* instruction);
int kq_zad_execpokefloat32(kq_tgelinstruction* instruction);
int kq_zad_execpokefloat64(kq_tgelinstruction* instruction);
int kq_zad_execpokeint(kq_tgelinstruction* instruction);
int kq_zad_execpokefloat(kq_tgelinstruction* instruction);
int kq_zad_execpokelong(kq_tgelinstruction* instruction);
int kq_zad_execpokevoid(kq_tgelinstruction* instruction);
int kq_zad_execaddressof(kq_tgelinstruction* instruction);
int kq_zad_execcasttoint(kq_tgelinstruction* instruction);
int kq_zad_execcasttofloat(kq_tgelinstruction* instruction);
int kq_zad_execcasttolong(kq_tgelinstruction* instruction);
int kq_zad_execcasttovoid(kq_tgelinstruction* instruction);

// Host calls.
int kq_zad_execcallcfunction(kq_tgelinstruction* instruction);
