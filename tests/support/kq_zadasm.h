// Test-only assembler: builds a script class in memory from the listing syntax and loads it into
// the script machine, so that the machine can be tested before the compiler exists.
//
//   class name
//   dim name::variable,int|float|void
//   label name
//     keyword operand,operand,...        // a comment
//
// Operands: string::"text" is a text constant, const::label a label name, and a suffix
// .offset.type (int, float, longvoid, int8 ... float64) makes a typed field access.
// Data statements: conststring name,"text"; labeldata name followed by dataint, datafloat,
// datalong or datavoid lines of values; labeldatabyte name followed by databyte lines.
#pragma once

#include "engine/script/kq_zad.h"

// Assembles one class and loads it (a load group of its own, operands pooled, every class
// resolved). A line it cannot read ends the program with the line (a fault of the test).
kq_tgel* kq_zadasm_load(const char* listing, int callcapacity = 256, int datacapacity = 256);

// Assembles the listing and installs the given modules' script functions into the class.
template <typename... Installers>
kq_tgel* kq_zadasm_loadwith(const char* listing, Installers... installers)
{
    kq_tgel* gel = kq_zadasm_load(listing);
    (installers(gel), ...);
    return gel;
}

// The keyword of an opcode by the assembler's own table ("" outside 0 to 77).
const char* kq_zadasm_keyword(int opcode);

// The instruction index of a label of the class (-1 when it has none).
int kq_zadasm_label(const kq_tgel* gel, const char* name);

// The variable cell of a full variable name ("$d0", "main::x"), or null.
kq_tgelcell* kq_zadasm_variable(const char* name);
