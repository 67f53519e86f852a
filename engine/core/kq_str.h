// 8-bit text library: NUL-terminated texts in caller-owned 512-byte buffers (511 characters and a NUL).
// Writers cut at 511 characters, readers measure at most 511, comparisons give up after 512 positions.
#pragma once

#include <cstdint>

#include "engine/core/kq_types.h"

struct kq_tgel;

// Size of every text buffer, and the most characters it holds.
constexpr int KQ_STR_BUFFERSIZE = 512;
constexpr int KQ_STR_MAXLENGTH = KQ_STR_BUFFERSIZE - 1;

int kq_str_getchar(const char* text, int index);
void kq_str_setchar(char* buffer, int index, int c);
void kq_str_clear(char* buffer);
void kq_str_copy(char* dst, const char* src);
int kq_str_getsize(const char* text);
int kq_str_getcrccase(const char* text);

void kq_str_append(char* dst, const char* src);
void kq_str_appendcr(char* buffer);
void kq_str_appendchar(char* buffer, int c);
void kq_str_appenddirseparator(char* buffer);

int kq_str_cmp(const char* a, const char* b);
int kq_str_cmpcase(const char* a, const char* b);

int kq_str_find(const char* text, const char* sub);
int kq_str_findcase(const char* text, const char* sub);
int kq_str_findwordonly(const char* text, const char* sub);
int kq_str_findcasewordonly(const char* text, const char* sub);

int kq_str_replace(char* buffer, const char* search, const char* with);
int kq_str_replacecase(char* buffer, const char* search, const char* with);
int kq_str_replacecasewordonly(char* buffer, const char* search, const char* with);

int kq_str_middle(char* dst, const char* src, int start, int count);
void kq_str_ucase(char* buffer);
void kq_str_lcase(char* buffer);
// A character with A-Z lowered, the fold of every case-blind name comparison.
inline char kq_str_lowerchar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// Removes leading blanks and tabs.
void kq_str_ltrim(char* buffer);

// "0x" hexadecimal, "0b" binary or decimal after an optional '-', '+' or '~'; wraps in 32 bits.
int kq_str_dectoint(const char* text);
kq_long kq_str_dectolong(const char* text);
// Decimal with at most six fraction digits and an exponent, correctly rounded; reads back every
// text kq_str_floattodec writes.
float kq_str_dectofloat(const char* text);

void kq_str_inttodec(char* buffer, int value);
void kq_str_inttohex(char* buffer, int value);
void kq_str_inttobin(char* buffer, int value);
void kq_str_longtodec(char* buffer, kq_long value);
void kq_str_longtohex(char* buffer, kq_long value);
void kq_str_longtobin(char* buffer, kq_long value);
// Fixed point with five fraction digits, cut (not rounded); above 10^10 the limit "10000000000.0".
// A value below zero is written with its minus sign ("-0.00000" for -1e-20; -0.0 is not below zero).
void kq_str_floattodec(char* buffer, float value);

void kq_str_appenddec(char* buffer, int value);
void kq_str_appendhex(char* buffer, int value);
void kq_str_appendlongdec(char* buffer, kq_long value);
void kq_str_appendlonghex(char* buffer, kq_long value);
void kq_str_appendfloat(char* buffer, float value);

// Widens into a UTF-16 buffer of 512 units by zero extension.
void kq_str_convertunicode(uint16_t* dst, const char* src);

void kq_str_getfiledirectory(char* dst, const char* path);
void kq_str_getfilename(char* dst, const char* path);
void kq_str_getfileextension(char* dst, const char* path);

// Registers the module's script bindings into the program.
int kq_str_ginstall(kq_tgel* gel);

// Static forwarders used by the string class and C++ callers.
class kq_str {
public:
    static void clear(char* buffer) { kq_str_clear(buffer); }
    static void copy(char* dst, const char* src) { kq_str_copy(dst, src); }
    static void append(char* dst, const char* src) { kq_str_append(dst, src); }
    static void appendchar(char* buffer, int c) { kq_str_appendchar(buffer, c); }
    static int cmp(const char* a, const char* b) { return kq_str_cmp(a, b); }
    static int cmpcase(const char* a, const char* b) { return kq_str_cmpcase(a, b); }
    static int find(const char* text, const char* sub) { return kq_str_find(text, sub); }
    static int replace(char* buffer, const char* search, const char* with)
    {
        return kq_str_replace(buffer, search, with);
    }
    static void inttodec(char* buffer, int value) { kq_str_inttodec(buffer, value); }
    static void appenddec(char* buffer, int value) { kq_str_appenddec(buffer, value); }
    static void convertunicode(uint16_t* dst, const char* src) { kq_str_convertunicode(dst, src); }
    static void getfilename(char* dst, const char* path) { kq_str_getfilename(dst, path); }
};
