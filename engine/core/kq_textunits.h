// The text algorithms shared by the 8-bit library (kq_str) and the UTF-16 library (kq_unicode):
// both keep the same rules, bounds and results, applied to bytes or to 16-bit units.
// Internal to those two modules; everybody else calls kq_str_* or kq_unicode_*.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"

namespace kq_textunits {

constexpr int BUFFERSIZE = 512;
constexpr int MAXLENGTH = BUFFERSIZE - 1;

// A unit's value: bytes as 0..255, UTF-16 units as 0..65535.
inline unsigned code(char c) { return static_cast<uint8_t>(c); }
inline unsigned code(uint16_t c) { return c; }

// Order of folded units in the case-insensitive comparison: bytes are signed, UTF-16 units unsigned.
inline int order(char c) { return static_cast<int8_t>(c); }
inline int order(uint16_t c) { return c; }

template <class U> U fold(U c)
{
    unsigned v = code(c);
    return (v >= 'A' && v <= 'Z') ? static_cast<U>(v + 32) : c;
}

inline bool isdigit10(unsigned c) { return c >= '0' && c <= '9'; }

inline bool isword(unsigned c)
{
    return isdigit10(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

inline bool isseparator(unsigned c) { return c == '\\' || c == '/' || c == ':'; }

inline bool isblank(unsigned c) { return c == ' ' || c == '\t'; }

// Length counted up to 511 units; a null text measures 0.
template <class U> int size(const U* text)
{
    if (!text) return 0;
    int n = 0;
    while (n < MAXLENGTH && text[n]) ++n;
    return n;
}

template <class U> void copy(U* dst, const U* src)
{
    if (!src) {
        dst[0] = 0;
        return;
    }
    for (int i = 0; i < BUFFERSIZE; ++i) {
        dst[i] = src[i];
        if (!src[i]) return;
    }
    dst[MAXLENGTH] = 0;
}

// Length up to 512 for the append rules: 512 means "no terminator in the buffer".
template <class U> int appendlength(U* dst)
{
    int n = 0;
    while (n < BUFFERSIZE && dst[n]) ++n;
    if (n == BUFFERSIZE) dst[MAXLENGTH] = 0;
    return n;
}

template <class U> void append(U* dst, const U* src)
{
    int n = appendlength(dst);
    if (n >= MAXLENGTH || !src) return;
    for (int i = 0; n < BUFFERSIZE; ++i, ++n) {
        dst[n] = src[i];
        if (!src[i]) return;
    }
    dst[MAXLENGTH] = 0;
}

template <class U> void appendchar(U* buffer, unsigned c)
{
    int n = appendlength(buffer);
    if (n >= MAXLENGTH) return;
    buffer[n] = static_cast<U>(c);
    buffer[n + 1] = 0;
}

template <class U> void appenddirseparator(U* buffer)
{
    int n = appendlength(buffer);
    if (n >= MAXLENGTH) return;
    if (n > 0 && code(buffer[n - 1]) == '/') return;
    buffer[n] = '/';
    buffer[n + 1] = 0;
}

template <class U> int cmp(const U* a, const U* b)
{
    if (!a || !b) return -1;
    for (int i = 0; i < BUFFERSIZE; ++i) {
        if (!b[i]) return a[i] ? -1 : 0;
        if (a[i] != b[i]) return -1;
    }
    return -1;
}

template <class U> int cmpcase(const U* a, const U* b)
{
    if (!b) return a ? -1 : 0;
    if (!a) return -1;
    for (int i = 0; i < BUFFERSIZE; ++i) {
        if (!b[i]) return a[i] ? 1 : 0;
        if (!a[i]) return -1;
        if (a[i] != b[i]) {
            int oa = order(fold(a[i]));
            int ob = order(fold(b[i]));
            if (oa > ob) return 1;
            if (oa < ob) return -1;
        }
    }
    return -1;
}

template <class U> bool sameunits(const U* a, const U* b, int n, bool nocase)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if (!nocase || fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// First occurrence of sub at or after position from, or -1.
template <class U> int findfrom(const U* text, const U* sub, int from, bool nocase)
{
    int n = size(sub);
    int m = size(text);
    // An unterminated 511-unit sub never equals a 511-unit extract.
    if (sub[n] != 0 || m == 0) return -1;
    for (int p = from; p <= m - n; ++p)
        if (sameunits(text + p, sub, n, nocase)) return p;
    return -1;
}

template <class U> int findwordonly(const U* text, const U* sub, bool nocase)
{
    int n = size(sub);
    int m = size(text);
    for (int p = findfrom(text, sub, 0, nocase); p >= 0; p = findfrom(text, sub, p + 1, nocase)) {
        bool wholebefore = p == 0 || !isword(code(text[p - 1]));
        bool wholeafter = !isword(code(text[p + n]));
        if (wholebefore && wholeafter) return p;
        if (p + 1 >= m) return -1;
    }
    return -1;
}

// How a search matches: exactly or ignoring the case of A to Z, anywhere or as a whole word.
enum searchflags { EXACT = 0, NOCASE = 1, WORDONLY = 2 };

template <class U> int find(const U* text, const U* sub, int flags)
{
    bool nocase = flags & NOCASE;
    return (flags & WORDONLY) ? findwordonly(text, sub, nocase) : findfrom(text, sub, 0, nocase);
}

// Replaces the first occurrence found by the search with the other text; its index, or -1.
template <class U> int replace(U* buffer, const U* search, const U* with, int flags)
{
    int p = find(buffer, search, flags);
    if (p < 0) return -1;
    U source[BUFFERSIZE];
    U result[BUFFERSIZE];
    copy(source, buffer);
    copy(result, source);
    result[p] = 0;
    append(result, with);
    append(result, source + p + size(search));
    copy(buffer, result);
    return p;
}

template <class U> int middle(U* dst, const U* src, int start, int count)
{
    if (!dst) return 0;
    dst[0] = 0;
    if (!src || start < 0 || count < 1) return 0;
    int m = size(src);
    if (start >= m) return 0;
    int k = count >= m - start ? m - start : count;
    int i = 0;
    for (; i < k && src[start + i]; ++i) dst[i] = src[start + i];
    dst[i] = 0;
    return i - 1;
}

template <class U> void ucase(U* buffer)
{
    if (!buffer) return;
    for (; *buffer; ++buffer)
        if (code(*buffer) >= 'a' && code(*buffer) <= 'z') *buffer = static_cast<U>(code(*buffer) - 32);
}

template <class U> void lcase(U* buffer)
{
    if (!buffer) return;
    for (; *buffer; ++buffer) *buffer = fold(*buffer);
}

template <class U> void ltrim(U* buffer)
{
    if (!buffer) return;
    int n = size(buffer);
    int skip = 0;
    while (skip < n && isblank(code(buffer[skip]))) ++skip;
    if (skip == 0) return;
    std::memmove(buffer, buffer + skip, static_cast<size_t>(n - skip) * sizeof(U));
    buffer[n - skip] = 0;
}

template <class U> void rtrim(U* buffer)
{
    if (!buffer) return;
    int n = size(buffer);
    while (n > 0 && isblank(code(buffer[n - 1]))) buffer[--n] = 0;
}

// Number syntax of the parsers: "0x" hexadecimal, "0b" binary, else decimal; the digits start
// after an optional leading '-', '+' or '~' and the prefix.
struct numberform {
    int base;
    int start;
};

inline bool issign(unsigned c) { return c == '-' || c == '+' || c == '~'; }

template <class U> numberform detectform(const U* text, int length)
{
    unsigned s0 = length > 0 ? code(text[0]) : 0;
    unsigned s1 = length > 1 ? code(text[1]) : 0;
    unsigned s2 = length > 2 ? code(text[2]) : 0;
    int prefixed = issign(s0) ? 3 : 2;
    if ((length > 2 && s0 == '0' && s1 == 'x') || (length > 3 && s1 == '0' && s2 == 'x')) return {16, prefixed};
    if ((length > 2 && s0 == '0' && s1 == 'b') || (length > 3 && s0 == '-' && s1 == '0' && s2 == 'b'))
        return {2, prefixed};
    return {10, issign(s0) ? 1 : 0};
}

inline int digitvalue(unsigned c, int base)
{
    int d = -1;
    if (isdigit10(c)) d = static_cast<int>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<int>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<int>(c - 'A' + 10);
    return d < base ? d : -1;
}

// Reads the digits of the form, wrapping in 32 bits; stop receives the index after the last digit.
template <class U> int32_t readdigits(const U* text, int length, numberform form, int* stop)
{
    int32_t value = 0;
    int i = form.start;
    for (; i < length; ++i) {
        int d = digitvalue(code(text[i]), form.base);
        if (d < 0) break;
        value = kq_wrap_add(kq_wrap_mul(value, form.base), d);
    }
    *stop = i;
    return value;
}

inline int32_t applysign(int32_t value, unsigned s0)
{
    if (s0 == '-') return kq_wrap_neg(value);
    if (s0 == '~') return ~value;
    return value;
}

// Scaling by a power of ten one operation per unit, as the integer parser does; past 32 steps the
// value can no longer change, so the loops stop there.
inline int32_t scaleint(int32_t value, int exponent)
{
    for (int i = 0; i < exponent && i < 32; ++i) value = kq_wrap_mul(value, 10);
    for (int i = 0; i > exponent && i > -32; --i) value /= 10;
    return value;
}

template <class U> int32_t dectoint(const U* text, int length);

template <class U> bool isexponent(const U* text, int at, int length)
{
    return at < length && (code(text[at]) == 'e' || code(text[at]) == 'E');
}

// The decimal digits (with their '.') times 10 to the exponent, correctly rounded to a float; a
// magnitude beyond the float range gives infinity or 0.
inline float tofloat(char* number, int n, int integerdigits, int exponent)
{
    number[n++] = 'e';
    n = static_cast<int>(std::to_chars(number + n, number + n + 12, exponent).ptr - number);
    float value = 0.0f;
    if (std::from_chars(number, number + n, value).ec != std::errc::result_out_of_range) return value;
    return static_cast<int64_t>(integerdigits) + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
}

// A decimal text as the reader takes it: the integer digits, at most six fraction digits, and an
// exponent only when fewer than six fraction digits were read.
struct decimalscan {
    bool digits = false; // a digit before the point
    int fractiondigits = 0;
    int32_t exponent = 0;
    uint64_t value = 0; // of all the digits, while wide is false
    bool wide = false;  // the digits went past what 64 bits hold
    int count = 0;      // digits read
    uint64_t significand = 0; // the value up to the last non-zero digit
    int significantcount = 0; // digits read up to it
};

// Without a branch on the digit: digits are noise to the branch predictor.
inline void scandigit(decimalscan& scan, unsigned c)
{
    const uint64_t digit = c - '0';
    scan.wide |= scan.value > (UINT64_MAX - 9) / 10;
    scan.value = scan.value * 10 + digit;
    scan.count++;
    scan.significand = digit ? scan.value : scan.significand;
    scan.significantcount = digit ? scan.count : scan.significantcount;
}

template <class U> decimalscan scandecimal(const U* text, int length, int start)
{
    decimalscan scan;
    int i = start;
    for (; i < length && isdigit10(code(text[i])); ++i) {
        scan.digits = true;
        scandigit(scan, code(text[i]));
    }
    if (i < length && code(text[i]) == '.') {
        for (++i; scan.fractiondigits < 6 && i < length && isdigit10(code(text[i])); ++i, ++scan.fractiondigits)
            scandigit(scan, code(text[i]));
    }
    if (scan.fractiondigits < 6 && isexponent(text, i, length)) scan.exponent = dectoint(text + i + 1, length - i - 1);
    return scan;
}

// A value whose digits up to the last non-zero one make an integer below 2^24, times a power of
// ten within 10^10 (the zeros after it go into the power: "125.000000" is 125), converts with one
// product or quotient of two floats that are both exact: correctly rounded like the conversion of
// the text, which it spares. False, and nothing set, for any other.
inline bool tofloatexact(const decimalscan& scan, float* value)
{
    constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr int largest = static_cast<int>(sizeof powers / sizeof powers[0]) - 1;
    if (scan.wide || scan.significand >= (uint64_t{1} << 24)) return false;
    if (scan.significand == 0) {
        *value = 0.0f;
        return true;
    }
    const int64_t zeros = scan.count - scan.significantcount;
    const int64_t scale = int64_t{scan.exponent} - scan.fractiondigits + zeros;
    if (scale > largest || scale < -largest) return false;
    const auto exact = static_cast<float>(scan.significand);
    *value = scale >= 0 ? exact * powers[scale] : exact / powers[-scale];
    return true;
}

// The same value through the full conversion of the digits the scan read.
template <class U> float tofloatdigits(const U* text, int length, int start, int32_t exponent)
{
    char number[BUFFERSIZE + 32];
    int n = 0;
    int i = start;
    for (; i < length && isdigit10(code(text[i])); ++i)
        if (n > 0 || code(text[i]) != '0') number[n++] = static_cast<char>(code(text[i]));
    const int integerdigits = n; // significant ones
    number[n++] = '.';
    if (i < length && code(text[i]) == '.') {
        for (int f = 0, at = i + 1; f < 6 && at < length && isdigit10(code(text[at])); ++f, ++at)
            number[n++] = static_cast<char>(code(text[at]));
    }
    return tofloat(number, n, integerdigits, exponent);
}

template <class U> float dectofloat(const U* text, int length)
{
    unsigned s0 = length > 0 ? code(text[0]) : 0;
    numberform form = detectform(text, length);
    if (form.base != 10) {
        int stop;
        int32_t value = readdigits(text, length, form, &stop);
        if (isexponent(text, stop, length)) value = scaleint(value, dectoint(text + stop + 1, length - stop - 1));
        return static_cast<float>(applysign(value, s0));
    }
    // The digits read (integer part, at most six fraction digits) and the exponent are converted
    // as one correctly rounded number, so that every text the formatter writes reads back to the
    // float it came from.
    const decimalscan scan = scandecimal(text, length, form.start);
    float value = 0.0f;
    if ((scan.digits || scan.fractiondigits > 0) && !tofloatexact(scan, &value))
        value = tofloatdigits(text, length, form.start, scan.exponent);
    if (s0 == '-') return -value;
    if (s0 == '~') return static_cast<float>(~kq_float_toint(value));
    return value;
}

template <class U> int32_t dectoint(const U* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (code(text[i]) == '.') return kq_float_toint(dectofloat(text, length));
    int stop;
    int32_t value = readdigits(text, length, detectform(text, length), &stop);
    return applysign(value, length > 0 ? code(text[0]) : 0);
}

template <class U> void getfiledirectory(U* dst, const U* path)
{
    copy(dst, path);
    for (int i = size(dst) - 1; i >= 0; --i) {
        if (isseparator(code(dst[i]))) {
            dst[i + 1] = 0;
            return;
        }
    }
    dst[0] = 0;
}

template <class U> void getfilename(U* dst, const U* path)
{
    int n = size(path);
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (isseparator(code(path[i]))) start = i + 1;
    int i = 0;
    for (; start + i < n && code(path[start + i]) != '.'; ++i) dst[i] = path[start + i];
    dst[i] = 0;
    dst[MAXLENGTH] = 0;
}

template <class U> void getfileextension(U* dst, const U* path)
{
    if (!dst || !path) return;
    dst[0] = 0;
    int n = size(path);
    int dot = n - 1;
    while (dot >= 0 && code(path[dot]) != '.') --dot;
    if (dot < 0) return;
    int k = 0;
    for (int i = dot + 1; i < n; ++i) dst[k++] = path[i];
    dst[k] = 0;
}

// Widening (zero extension) or narrowing (the low byte; a unit whose low byte is 0 ends the
// text) up to and including the terminator, at most 512 units; a source without one keeps 511.
template <class D, class S> void convert(D* dst, const S* src)
{
    for (int i = 0; i < BUFFERSIZE; ++i) {
        dst[i] = static_cast<D>(code(src[i]));
        if (!dst[i]) return;
    }
    dst[MAXLENGTH] = 0;
}

// Formats the value into a temporary and appends it.
template <class U, class T> void appendformatted(U* buffer, void (*format)(U*, T), T value)
{
    U text[BUFFERSIZE];
    format(text, value);
    append(buffer, text);
}

// The text of an 8-bit formatter, widened.
template <class T> void widenformatted(uint16_t* buffer, void (*format)(char*, T), T value)
{
    if (!buffer) return;
    char text[BUFFERSIZE];
    format(text, value);
    convert(buffer, text);
}

// CRC-32 over the units' low bytes up to the terminator, optionally with A to Z lowered.
template <class U> int crc(const U* text, bool lowered)
{
    uint32_t value = 0;
    // The step of kq_sys_getcrc, inline: names are hashed on every look-up of a name table.
    for (; *text; ++text) value = (value >> 8) ^ kq_sys_crctable[(value ^ code(lowered ? fold(*text) : *text)) & 255];
    return static_cast<int>(value);
}

// Slicing-by-4 tables of kq_sys_crctable: table k advances a byte followed by k zero bytes.
struct crcslices {
    uint32_t table[4][256];
};

constexpr crcslices makecrcslices()
{
    crcslices slices{};
    for (uint32_t i = 0; i < 256; ++i) slices.table[0][i] = kq_sys_crctable[i];
    for (int k = 1; k < 4; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = slices.table[k - 1][i];
            slices.table[k][i] = (previous >> 8) ^ slices.table[0][previous & 255];
        }
    return slices;
}

inline constexpr crcslices crcslicetables = makecrcslices();

// The same CRC of bytes, four at a time while none of them ends the text: the byte loop waits on
// each table look-up before the next, here four look-ups a step are independent. Each byte is
// read only once those before it are known not to end the text.
inline int crc(const char* text, bool lowered)
{
    const auto& t = crcslicetables.table;
    uint32_t value = 0;
    auto unit = [lowered](char c) { return code(lowered ? fold(c) : c); };
    for (; text[0] && text[1] && text[2] && text[3]; text += 4) {
        const uint32_t word =
            value ^ (unit(text[0]) | unit(text[1]) << 8 | unit(text[2]) << 16 | unit(text[3]) << 24);
        value = t[3][word & 255] ^ t[2][(word >> 8) & 255] ^ t[1][(word >> 16) & 255] ^ t[0][word >> 24];
    }
    for (; *text; ++text) value = (value >> 8) ^ t[0][(value ^ unit(*text)) & 255];
    return static_cast<int>(value);
}

}  // namespace kq_textunits
