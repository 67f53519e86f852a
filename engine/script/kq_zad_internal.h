// Shared helpers of the script machine's source files (not part of its interface).
#pragma once

#include <cstddef>

#include "engine/script/kq_zad.h"

constexpr uint16_t KQ_ZAD_RED = 0xF800;

// Engine memory of the script machine: zero-filled blocks, resized keeping their contents.
void* kq_zad_memalloc(size_t size);
void* kq_zad_memrealloc(void* block, size_t size);
void kq_zad_memfree(void* block);

// Console lines of the machine's reports.
void kq_zad_print(const char* text);
void kq_zad_printred(const char* text);
// "Line:" followed by the number, in red.
void kq_zad_printredline(int line);
bool kq_zad_isdebug();

// Bounded copy into an engine text buffer (at most 511 characters and the NUL).
void kq_zad_copytext(char* destination, const char* source);
// Equality ignoring the case of A-Z, over the whole texts or over the first n characters.
bool kq_zad_sametext(const char* a, const char* b);
bool kq_zad_sameprefix(const char* text, const char* prefix);

// The run-time error report of an instruction: three red lines (message, "Line:" and the running
// instruction's source line, the running class's name), then a debugger stop request.
void kq_zad_reporterror(const char* message);

// Makes room for one more call-stack entry; a full stack grows by a quarter (at least by one),
// printing the warning, the running line and the class name in debug mode.
void kq_zad_growcallstack(const char* warning, int line, const char* classname);
// Makes room for extra data-stack cells; a full stack grows by a quarter plus extra.
void kq_zad_growdatastack(const char* warning, int extra);

// Moving the machine: the current index and record become the instruction at index.
inline int kq_zad_jump(int index)
{
    ptr_tgelthread->index = index;
    ptr_tgelthread->instruction = ptr_tgelthread->gel->instruction + index;
    return 0;
}

inline int kq_zad_advance()
{
    return kq_zad_jump(ptr_tgelthread->index + 1);
}
