// 8-bit text library.
#include "engine/core/kq_str.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/kq_textunits.h"

namespace tu = kq_textunits;

namespace {

// Unsigned 32-bit value as digits of a power-of-two base, a fixed count of them.
void writedigits(char* at, uint32_t value, int count, int bitsperdigit)
{
    // Digits are filled from the last position backwards, so 0x2a with a count of 8 becomes
    // "0000002a". The buffer needs count + 1 characters for the closing NUL.
    static const char digits[] = "0123456789abcdef";
    // Selects one digit's worth of bits: 15 for hexadecimal (4 bits), 1 for binary.
    uint32_t mask = (1u << bitsperdigit) - 1;
    for (int i = count - 1; i >= 0; --i) {
        at[i] = digits[value & mask];
        value >>= bitsperdigit;
    }
    at[count] = 0;
}

}  // namespace

int kq_str_getchar(const char* text, int index)
{
    // The unsigned cast turns a negative index into a huge one, so this single test refuses both
    // ends. Index 511, the last NUL's place, is still allowed.
    if (static_cast<unsigned>(index) > tu::MAXLENGTH) return 0;
    // Characters above 127 come back as 128 to 255 rather than as negative numbers.
    return static_cast<uint8_t>(text[index]);
}

void kq_str_setchar(char* buffer, int index, int c)
{
    if (static_cast<unsigned>(index) <= tu::MAXLENGTH) buffer[index] = static_cast<char>(c);
}

void kq_str_clear(char* buffer) { buffer[0] = 0; }

void kq_str_copy(char* dst, const char* src) { tu::copy(dst, src); }

int kq_str_getsize(const char* text) { return tu::size(text); }

int kq_str_getcrccase(const char* text) { return tu::crc(text, true); }

void kq_str_append(char* dst, const char* src) { tu::append(dst, src); }

void kq_str_appendcr(char* buffer) { tu::appendchar(buffer, '\n'); }

void kq_str_appendchar(char* buffer, int c) { tu::appendchar(buffer, static_cast<uint8_t>(c)); }

void kq_str_appenddirseparator(char* buffer) { tu::appenddirseparator(buffer); }

int kq_str_cmp(const char* a, const char* b) { return tu::cmp(a, b); }

int kq_str_cmpcase(const char* a, const char* b) { return tu::cmpcase(a, b); }

int kq_str_find(const char* text, const char* sub) { return tu::findfrom(text, sub, 0, false); }

int kq_str_findcase(const char* text, const char* sub) { return tu::findfrom(text, sub, 0, true); }

int kq_str_findwordonly(const char* text, const char* sub) { return tu::findwordonly(text, sub, false); }

int kq_str_findcasewordonly(const char* text, const char* sub) { return tu::findwordonly(text, sub, true); }

int kq_str_replace(char* buffer, const char* search, const char* with)
{
    return tu::replace(buffer, search, with, tu::EXACT);
}

// Across this module the suffix "case" means that case is ignored: NOCASE is passed here, EXACT in
// kq_str_replace.
int kq_str_replacecase(char* buffer, const char* search, const char* with)
{
    return tu::replace(buffer, search, with, tu::NOCASE);
}

int kq_str_replacecasewordonly(char* buffer, const char* search, const char* with)
{
    return tu::replace(buffer, search, with, tu::NOCASE | tu::WORDONLY);
}

int kq_str_middle(char* dst, const char* src, int start, int count) { return tu::middle(dst, src, start, count); }

void kq_str_ucase(char* buffer) { tu::ucase(buffer); }

void kq_str_lcase(char* buffer) { tu::lcase(buffer); }

void kq_str_ltrim(char* buffer) { tu::ltrim(buffer); }

// A null text reads as 0. The parser is handed a measured length, which is at most 511.
int kq_str_dectoint(const char* text) { return text ? tu::dectoint(text, tu::size(text)) : 0; }

kq_long kq_str_dectolong(const char* text) { return kq_str_dectoint(text); }

float kq_str_dectofloat(const char* text) { return text ? tu::dectofloat(text, tu::size(text)) : 0.0f; }

void kq_str_inttodec(char* buffer, int value)
{
    if (!buffer) return;
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic keeps the lowest int valid: -2147483648 has the magnitude
    // 2147483648, which no int can hold.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Testing at the end makes 0 produce one digit instead of an empty text.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // The digits were collected lowest first, so 305 lies in the array as 5, 0, 3 and is written
    // out from its end.
    int at = 0;
    if (value < 0) buffer[at++] = '-';
    while (n) buffer[at++] = digits[--n];
    buffer[at] = 0;
}

// Takes 11 bytes whatever the value: the prefix, eight digits and the NUL. Negative values show
// their two's complement bits, so -1 gives "0xffffffff".
void kq_str_inttohex(char* buffer, int value)
{
    if (!buffer) return;
    buffer[0] = '0';
    buffer[1] = 'x';
    writedigits(buffer + 2, static_cast<uint32_t>(value), 8, 4);
}

// Takes 35 bytes whatever the value: the prefix, 32 digits and the NUL.
void kq_str_inttobin(char* buffer, int value)
{
    if (!buffer) return;
    buffer[0] = '0';
    buffer[1] = 'b';
    writedigits(buffer + 2, static_cast<uint32_t>(value), 32, 1);
}

void kq_str_longtodec(char* buffer, kq_long value) { kq_str_inttodec(buffer, value); }

void kq_str_longtohex(char* buffer, kq_long value) { kq_str_inttohex(buffer, value); }

void kq_str_longtobin(char* buffer, kq_long value) { kq_str_inttobin(buffer, value); }

// Fixed point with 5 fraction digits: the shortest decimal text that reads back to the value, its
// fraction cut (never rounded) at 5 digits, so that the text reads back through kq_str_dectofloat
// to the same float wherever 5 digits can hold it, and a text written here is written again the
// same after reading. Values above 10^10 are written as that limit, a value that is not a number
// as 0, and a negative value that shows only zeros without its sign.
void kq_str_floattodec(char* buffer, float value)
{
    if (!buffer) return;
    // The sign is set aside here and put back at the end, so the digit work below sees only
    // magnitudes.
    float magnitude = std::isnan(value) ? 0.0f : std::fabs(value);
    // Infinities are caught here too and written as the limit. Exactly 10^10 passes on and gets
    // five fraction digits like other values.
    if (magnitude > 10000000000.0f) {
        kq_str_copy(buffer, value < 0.0f ? "-10000000000.0" : "10000000000.0");
        return;
    }
    // Fixed notation of the tiniest floats needs nearly 50 characters, so 64 hold every value that
    // gets here. One is held back because to_chars writes no NUL.
    char shortest[64];
    char* end = std::to_chars(shortest, shortest + sizeof shortest - 1, magnitude, std::chars_format::fixed).ptr;
    *end = 0;
    // A whole number has no dot in its shortest form; the fraction then starts at the closing NUL,
    // and the loop below supplies only zeros.
    char* dot = std::strchr(shortest, '.');
    const char* fraction = dot ? dot + 1 : end;
    // Cuts the text at the dot, leaving the whole part in shortest while fraction still points at
    // the digits behind it.
    if (dot) *dot = 0;
    char digits[tu::BUFFERSIZE];
    kq_str_copy(digits, shortest);
    kq_str_appendchar(digits, '.');
    // Takes five digits and pads with zeros once the fraction runs out: 2.5 gives "2.50000" and
    // 0.1234567 gives "0.12345".
    for (int i = 0; i < 5; ++i) kq_str_appendchar(digits, *fraction ? *fraction++ : '0');
    // Every value below zero keeps its sign, even when all its printed digits are 0.
    kq_str_copy(buffer, value < 0.0f ? "-" : "");
    kq_str_append(buffer, digits);
}

// The writer itself is passed along, so appended numbers have the same form as those from
// kq_str_inttodec.
void kq_str_appenddec(char* buffer, int value) { tu::appendformatted(buffer, kq_str_inttodec, value); }

void kq_str_appendhex(char* buffer, int value) { tu::appendformatted(buffer, kq_str_inttohex, value); }

void kq_str_appendlongdec(char* buffer, kq_long value) { kq_str_appenddec(buffer, value); }

void kq_str_appendlonghex(char* buffer, kq_long value) { kq_str_appendhex(buffer, value); }

void kq_str_appendfloat(char* buffer, float value) { tu::appendformatted(buffer, kq_str_floattodec, value); }

void kq_str_convertunicode(uint16_t* dst, const char* src) { tu::convert(dst, src); }

void kq_str_getfiledirectory(char* dst, const char* path) { tu::getfiledirectory(dst, path); }

void kq_str_getfilename(char* dst, const char* path) { tu::getfilename(dst, path); }

void kq_str_getfileextension(char* dst, const char* path) { tu::getfileextension(dst, path); }
