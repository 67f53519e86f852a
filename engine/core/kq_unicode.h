// UTF-16 text library: the verbs of the 8-bit library on texts of 16-bit units held in
// caller-owned buffers of 512 units (511 units and a 0). Units are plain values: no byte order,
// no surrogate pairs.
#pragma once

#include <cstdint>

#include "engine/core/kq_types.h"

struct kq_tgel;

// Counts units, not bytes: a buffer takes 1024 bytes, and the last unit is kept for the closing 0.
constexpr int KQ_UNICODE_BUFFERSIZE = 512;

// Changes one unit and adds no 0 after it. Storing 0 cuts the text at that index, and writing past
// the present end leaves the text as long as it was.
void kq_unicode_setchar(uint16_t* buffer, int index, int c);
void kq_unicode_clear(uint16_t* buffer);
void kq_unicode_copy(uint16_t* dst, const uint16_t* src);
int kq_unicode_getsize(const uint16_t* text);
// No capacity is passed, so dst must be a full-sized buffer even when the text in it is short.
void kq_unicode_append(uint16_t* dst, const uint16_t* src);
void kq_unicode_appendchar(uint16_t* buffer, int c);

int kq_unicode_cmp(const uint16_t* a, const uint16_t* b);
// The "case" suffix, here and in the searches and replacements below, marks the variant that
// ignores case.
int kq_unicode_cmpcase(const uint16_t* a, const uint16_t* b);

int kq_unicode_find(const uint16_t* text, const uint16_t* sub);
int kq_unicode_findcase(const uint16_t* text, const uint16_t* sub);
int kq_unicode_findwordonly(const uint16_t* text, const uint16_t* sub);
int kq_unicode_findcasewordonly(const uint16_t* text, const uint16_t* sub);

// The buffer is edited in place and may grow when the new text is longer than the one searched
// for, so it needs the full size.
int kq_unicode_replace(uint16_t* buffer, const uint16_t* search, const uint16_t* with);
int kq_unicode_replacecase(uint16_t* buffer, const uint16_t* search, const uint16_t* with);
int kq_unicode_replacewordonly(uint16_t* buffer, const uint16_t* search, const uint16_t* with);
int kq_unicode_replacecasewordonly(uint16_t* buffer, const uint16_t* search, const uint16_t* with);

int kq_unicode_middle(uint16_t* dst, const uint16_t* src, int start, int count);
void kq_unicode_ucase(uint16_t* buffer);
void kq_unicode_lcase(uint16_t* buffer);
// Removes leading blanks and tabs.
void kq_unicode_ltrim(uint16_t* buffer);

// A null text gives 0 from each of the three parsers; the other functions pass their pointers on
// untested.
int kq_unicode_dectoint(const uint16_t* text);
kq_long kq_unicode_dectolong(const uint16_t* text);
float kq_unicode_dectofloat(const uint16_t* text);

// The int and long variants take the same 32-bit range, since kq_long is int32_t and not the
// host's long.
void kq_unicode_inttodec(uint16_t* buffer, int value);
void kq_unicode_inttohex(uint16_t* buffer, int value);
void kq_unicode_inttobin(uint16_t* buffer, int value);
void kq_unicode_longtodec(uint16_t* buffer, kq_long value);
void kq_unicode_longtohex(uint16_t* buffer, kq_long value);
void kq_unicode_longtobin(uint16_t* buffer, kq_long value);
// Keeps the text in the buffer, unlike the formatters above: "Level " with 12 becomes "Level 12".
void kq_unicode_appenddec(uint16_t* buffer, int value);

// Narrows into an 8-bit buffer: each unit's low byte; a unit whose low byte is 0 ends the text.
void kq_unicode_convertstr(char* dst, const uint16_t* src);

void kq_unicode_getfiledirectory(uint16_t* dst, const uint16_t* path);
void kq_unicode_getfilename(uint16_t* dst, const uint16_t* path);
void kq_unicode_getfileextension(uint16_t* dst, const uint16_t* path);

// Registers the module's script bindings into the program.
int kq_unicode_ginstall(kq_tgel* gel);

// Static forwards to the functions above, with no state, so both ways of calling can be mixed on
// one buffer. It covers only part of them: replacing, taking a middle part, trimming, parsing
// numbers and splitting paths need the free functions.
class kq_unicode {
public:
    static void setchar(uint16_t* buffer, int index, int c) { kq_unicode_setchar(buffer, index, c); }
    static void clear(uint16_t* buffer) { kq_unicode_clear(buffer); }
    static void copy(uint16_t* dst, const uint16_t* src) { kq_unicode_copy(dst, src); }
    static int getsize(const uint16_t* text) { return kq_unicode_getsize(text); }
    static void append(uint16_t* dst, const uint16_t* src) { kq_unicode_append(dst, src); }
    static void appendchar(uint16_t* buffer, int c) { kq_unicode_appendchar(buffer, c); }
    static int cmp(const uint16_t* a, const uint16_t* b) { return kq_unicode_cmp(a, b); }
    static int cmpcase(const uint16_t* a, const uint16_t* b) { return kq_unicode_cmpcase(a, b); }
    // The exact search from the start of the text; the variants that ignore case or match whole
    // words have no member here.
    static int find(const uint16_t* text, const uint16_t* sub) { return kq_unicode_find(text, sub); }
    static void ucase(uint16_t* buffer) { kq_unicode_ucase(buffer); }
    static void lcase(uint16_t* buffer) { kq_unicode_lcase(buffer); }
    // The one number formatter of the class. To write a number alone, clear the buffer first.
    static void appenddec(uint16_t* buffer, int value) { kq_unicode_appenddec(buffer, value); }
    // dst is an 8-bit buffer while src counts in 16-bit units, so the two cannot be the same
    // array.
    static void convertstr(char* dst, const uint16_t* src) { kq_unicode_convertstr(dst, src); }
};
