// Shared helpers of the script machine's source files (not part of its interface).
#pragma once

#include <cstddef>

#include "engine/core/kq_textunits.h"
#include "engine/files/kq_stringarray.h"
#include "engine/script/kq_zad.h"

constexpr uint16_t KQ_ZAD_RED = 0xF800;

// Entry of a name table (labels, operands, data entries, variables); "" for a bad index.
inline const char* kq_zad_name(const kq_tstringarray* table, int index)
{
    const char* text = kq_stringarray_getstring(table, index);
    return text ? text : "";
}

// Engine memory of the script machine: zero-filled blocks, resized keeping their contents.
void* kq_zad_memalloc(size_t size);
void* kq_zad_memrealloc(void* block, size_t size);
void kq_zad_memfree(void* block);

// Building the machine's class list: load groups, classes (their operands pooled), resolution,
// and the stacks' capacities.
int kq_zad_newgroup();
void kq_zad_addtogroup(int group, kq_tgel* gel);
void kq_zad_removegroup(int group);
void kq_zad_appendclass(kq_tgel* gel);
void kq_zad_resolveall();
void kq_zad_sizestacks(int callcapacity, int datacapacity);
// Frees a class record and everything it owns (not its variables' cells); frees the variable file.
void kq_zad_freerecord(kq_tgel* gel);
void kq_zad_freevariablefile();
void kq_zad_freestacks();
// With no class left, gives back the variable file, the stacks and the class and group lists.
void kq_zad_freeifempty();

// Gives every operand of the program whose text is the name (without case) the three values,
// skipping variable references when only constants are wanted; returns how many changed.
int kq_zad_setnamedoperands(kq_tgel* gel, const char* name, int32_t i, float f, kq_ptrint l, bool constantsonly);

// Console lines of the machine's reports.
void kq_zad_print(const char* text);
void kq_zad_printred(const char* text);
// "Line:" followed by the number, in red.
void kq_zad_printredline(int line);
bool kq_zad_isdebug();

// An operand that designates a typed field (field types 1 to 13; any other reads as no field).
inline bool kq_zad_hasfield(const kq_tgelparam* param)
{
    return param->fieldtype >= KQ_GELFIELD_INT && param->fieldtype <= KQ_GELFIELD_FLOAT64;
}

// An operand text that designates a number: it begins with a digit or "-".
inline bool kq_zad_isnumbertext(const char* text)
{
    return (text[0] >= '0' && text[0] <= '9') || text[0] == '-';
}

// Bounded copy into an engine text buffer (at most 511 characters and the NUL).
void kq_zad_copytext(char* destination, const char* source);
// The first c of a text, or null. Inline: the compiler asks it of names of a few letters, which a
// plain walk reads sooner than the library's vector search is set up.
template <typename Char>
inline Char* kq_zad_findchar(Char* text, char c)
{
    for (; *text; text++)
        if (*text == c) return text;
    return nullptr;
}
// Equality ignoring the case of A-Z, over the whole texts (of at most 511 characters) or over the
// first n characters. Inline: the compiler asks it of nearly every word it reads, and most words
// differ from the one asked at their first letter.
inline bool kq_zad_sametext(const char* a, const char* b)
{
    if (!a || !b) return a == b;
    for (int i = 0; i < kq_textunits::BUFFERSIZE; i++) {
        if (kq_textunits::fold(a[i]) != kq_textunits::fold(b[i])) return false;
        if (!b[i]) return true;
    }
    return false;
}
bool kq_zad_sameprefix(const char* text, const char* prefix);

// The run-time error report of an instruction: three red lines (message, "Line:" and the running
// instruction's source line, the running class's name), then a debugger stop request.
void kq_zad_reporterror(const char* message);

// Makes room for one more call-stack entry; a full stack grows by a quarter (at least by one),
// printing the warning, the running line and the class name in debug mode.
void kq_zad_enlargecallstack(const char* warning, int line, const char* classname);
inline void kq_zad_growcallstack(const char* warning, int line, const char* classname)
{
    if (ptr_tgelcontainer->calltop >= ptr_tgelcontainer->callcapacity)
        kq_zad_enlargecallstack(warning, line, classname);
}

// Makes room for `needed` more data-stack cells; a stack without them grows by a quarter plus
// extra (at least by one), printing the warning and "Line:0" in debug mode.
void kq_zad_enlargedatastack(const char* warning, int extra);
inline void kq_zad_growdatastack(const char* warning, int needed, int extra)
{
    if (ptr_tgelcontainer->datatop + needed > ptr_tgelcontainer->datacapacity)
        kq_zad_enlargedatastack(warning, extra);
}
// Releases the text buffers lent by "pushstring".
void kq_zad_freestringstack();

// A typed value (a variable, a field or a stack cell) converted by the machine's rules.
int32_t kq_zad_celltoint(const kq_tgelcell& value);
float kq_zad_celltofloat(const kq_tgelcell& value);
kq_ptrint kq_zad_celltovoid(const kq_tgelcell& value);
// Writes a typed value into an operand with the writer of the value's type (nothing for another
// type): converted into a variable's type or a field's, ignored for a constant.
void kq_zad_execsetparamcell(const kq_tgelparam* param, const kq_tgelcell& value);
// Stores a typed value into a value cell of the given type, converted to it (nothing for a type
// other than int, float and pointer).
void kq_zad_storeconverted(kq_tgelvalue* value, int type, const kq_tgelcell& v);
// Typed values to hand to the two functions above.
kq_tgelcell kq_zad_cellint(int32_t value);
kq_tgelcell kq_zad_cellfloat(float value);
kq_tgelcell kq_zad_cellvoid(kq_ptrint value);


// Moving the machine: the current index and record become the instruction at index.
inline int kq_zad_jump(int index)
{
    ptr_tgelthread->index = index;
    ptr_tgelthread->instruction = ptr_tgelthread->gel->instruction + index;
    return 0;
}

// Stops the run with a report: the last instruction of a class went on instead of ending it (a
// damaged program; compiled code always ends its runs).
int kq_zad_endofcode();

// Jumps to an instruction index of the running class; a target outside it is reported
// ("'keyword' pointer to an invalid address") and stops the run.
int kq_zad_badjump(const kq_tgelinstruction* instruction);
inline int kq_zad_jumpchecked(const kq_tgelinstruction* instruction, int32_t target)
{
    if (target >= 0 && target < ptr_tgelthread->gel->nbinstruction) return kq_zad_jump(target);
    return kq_zad_badjump(instruction);
}

[[gnu::always_inline]] inline int kq_zad_advance()
{
    int next = ptr_tgelthread->index + 1;
    if (next >= ptr_tgelthread->gel->nbinstruction) return kq_zad_endofcode();
    return kq_zad_jump(next);
}
