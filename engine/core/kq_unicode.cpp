// UTF-16 text library.
#include "engine/core/kq_unicode.h"

#include "engine/core/kq_str.h"
#include "engine/core/kq_textunits.h"

namespace tu = kq_textunits;


// The index is compared as unsigned, so one test rejects both ends: -1 becomes 4294967295 and is
// ignored. Index MAXLENGTH itself is allowed, being the last unit of a full buffer.
void kq_unicode_setchar(uint16_t* buffer, int index, int c)
{
    if (static_cast<unsigned>(index) <= tu::MAXLENGTH) buffer[index] = static_cast<uint16_t>(c);
}

// Only the first unit changes; the old units after it stay in the buffer.
void kq_unicode_clear(uint16_t* buffer) { buffer[0] = 0; }

void kq_unicode_copy(uint16_t* dst, const uint16_t* src) { tu::copy(dst, src); }

int kq_unicode_getsize(const uint16_t* text) { return tu::size(text); }

void kq_unicode_append(uint16_t* dst, const uint16_t* src) { tu::append(dst, src); }

// Keeps the low 16 bits of c, so 0x1F600 is appended as the single unit 0xF600 and not as a pair.
void kq_unicode_appendchar(uint16_t* buffer, int c) { tu::appendchar(buffer, static_cast<uint16_t>(c)); }

int kq_unicode_cmp(const uint16_t* a, const uint16_t* b) { return tu::cmp(a, b); }

int kq_unicode_cmpcase(const uint16_t* a, const uint16_t* b) { return tu::cmpcase(a, b); }

// The four searches differ only in the helper and its last flag; these two start at unit 0, so
// they look for the first match in the whole text.
int kq_unicode_find(const uint16_t* text, const uint16_t* sub) { return tu::findfrom(text, sub, 0, false); }

int kq_unicode_findcase(const uint16_t* text, const uint16_t* sub) { return tu::findfrom(text, sub, 0, true); }

int kq_unicode_findwordonly(const uint16_t* text, const uint16_t* sub) { return tu::findwordonly(text, sub, false); }

int kq_unicode_findcasewordonly(const uint16_t* text, const uint16_t* sub)
{
    return tu::findwordonly(text, sub, true);
}

int kq_unicode_replace(uint16_t* buffer, const uint16_t* search, const uint16_t* with)
{
    return tu::replace(buffer, search, with, tu::EXACT);
}

// In these names "case" means that case is ignored, as the NOCASE flag shows; the plain name is
// the exact one.
int kq_unicode_replacecase(uint16_t* buffer, const uint16_t* search, const uint16_t* with)
{
    return tu::replace(buffer, search, with, tu::NOCASE);
}

int kq_unicode_replacewordonly(uint16_t* buffer, const uint16_t* search, const uint16_t* with)
{
    return tu::replace(buffer, search, with, tu::WORDONLY);
}

// The options are flags joined with a bitwise or, so both conditions apply to each match.
int kq_unicode_replacecasewordonly(uint16_t* buffer, const uint16_t* search, const uint16_t* with)
{
    return tu::replace(buffer, search, with, tu::NOCASE | tu::WORDONLY);
}

int kq_unicode_middle(uint16_t* dst, const uint16_t* src, int start, int count)
{
    return tu::middle(dst, src, start, count);
}

void kq_unicode_ucase(uint16_t* buffer) { tu::ucase(buffer); }

void kq_unicode_lcase(uint16_t* buffer) { tu::lcase(buffer); }

void kq_unicode_ltrim(uint16_t* buffer) { tu::ltrim(buffer); }

// The null test has to come before the call, because the text's size is taken as an argument.
int kq_unicode_dectoint(const uint16_t* text) { return text ? tu::dectoint(text, tu::size(text)) : 0; }

// kq_long is 32 bits wide, so going through the int parser loses nothing, and null gives 0 here
// too.
kq_long kq_unicode_dectolong(const uint16_t* text) { return kq_unicode_dectoint(text); }

float kq_unicode_dectofloat(const uint16_t* text) { return text ? tu::dectofloat(text, tu::size(text)) : 0.0f; }

// The six formatters hand the 8-bit library's function to the helper, so the digits and their
// layout are those of the 8-bit texts.
void kq_unicode_inttodec(uint16_t* buffer, int value) { tu::widenformatted(buffer, kq_str_inttodec, value); }

void kq_unicode_inttohex(uint16_t* buffer, int value) { tu::widenformatted(buffer, kq_str_inttohex, value); }

void kq_unicode_inttobin(uint16_t* buffer, int value) { tu::widenformatted(buffer, kq_str_inttobin, value); }

void kq_unicode_longtodec(uint16_t* buffer, kq_long value) { tu::widenformatted(buffer, kq_str_longtodec, value); }

void kq_unicode_longtohex(uint16_t* buffer, kq_long value) { tu::widenformatted(buffer, kq_str_longtohex, value); }

void kq_unicode_longtobin(uint16_t* buffer, kq_long value) { tu::widenformatted(buffer, kq_str_longtobin, value); }

// Passes the 16-bit formatter, unlike the functions above, because the number is joined to text
// that is already in 16-bit units.
void kq_unicode_appenddec(uint16_t* buffer, int value) { tu::appendformatted(buffer, kq_unicode_inttodec, value); }

// Unit 0x0141 becomes byte 0x41, the letter A, while 0x0100 has a low byte of 0 and ends the text.
void kq_unicode_convertstr(char* dst, const uint16_t* src) { tu::convert(dst, src); }

void kq_unicode_getfiledirectory(uint16_t* dst, const uint16_t* path) { tu::getfiledirectory(dst, path); }

void kq_unicode_getfilename(uint16_t* dst, const uint16_t* path) { tu::getfilename(dst, path); }

void kq_unicode_getfileextension(uint16_t* dst, const uint16_t* path) { tu::getfileextension(dst, path); }
