/*
 * Checks the engine's functions on C strings: bounded copying, comparing, searching, replacing,
 * parsing and printing numbers, paths and CRCs. Texts live in 512-byte buffers, which leaves 511
 * characters and a terminator, and longer results are cut there. Many tests walk a table of inputs
 * and expected results, including null and malformed ones. Float parsing and the case-blind CRC
 * are also compared with a second implementation over random input, from generators with fixed
 * seeds so that a failure repeats.
 */
#include "engine/core/kq_str.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/kq_dsp.h"

namespace {

// A 512-byte buffer holding the text.
struct Buffer {
    char b[KQ_STR_BUFFERSIZE];
    explicit Buffer(const std::string& text = "")
    {
        // Fills the buffer with non-zero bytes, so a function that forgets its terminator does not
        // find one by luck.
        std::memset(b, 0x55, sizeof b);
        // Copies the terminator too, so the text may have at most 511 characters.
        std::memcpy(b, text.c_str(), text.size() + 1);
    }
    std::string str() const { return std::string(b); }
};

}  // namespace

TEST(KqStr, CopyAndAppendCutAt511)
{
    std::string long600(600, 'x');
    Buffer dst;
    kq_str_copy(dst.b, long600.c_str());
    EXPECT_EQ(dst.str(), std::string(511, 'x'));

    // The buffer is already full, so each of the four appends must leave it unchanged.
    Buffer full(std::string(511, 'a'));
    kq_str_append(full.b, "zz");
    kq_str_appendchar(full.b, 'z');
    kq_str_appendcr(full.b);
    kq_str_appenddirseparator(full.b);
    EXPECT_EQ(full.str(), std::string(511, 'a'));

    // Only three places are left after 508 characters, so "defgh" is cut to "def".
    Buffer near(std::string(508, 'a'));
    kq_str_append(near.b, "defgh");
    EXPECT_EQ(near.str(), std::string(508, 'a') + "def");

    // A buffer without any terminator is cut at 511 and nothing is added.
    char unterminated[KQ_STR_BUFFERSIZE];
    std::memset(unterminated, 'q', sizeof unterminated);
    kq_str_append(unterminated, "x");
    EXPECT_EQ(std::string(unterminated), std::string(511, 'q'));

    // A null source counts as an empty text.
    kq_str_copy(dst.b, nullptr);
    EXPECT_EQ(dst.str(), "");
}

TEST(KqStr, CopyLeavesBytesBehindTheTerminator)
{
    Buffer dst("abcdef");
    kq_str_copy(dst.b, "xy");
    // The copy writes three bytes, "xy" and its terminator, over "abc". Building the string with
    // an explicit length of 7 shows the old "def" still behind it.
    EXPECT_EQ(std::string(dst.b, 7), std::string("xy\0def\0", 7));
}

TEST(KqStr, SizeAndCharacterAccessAreBounded)
{
    std::string run(1000, 'r');
    // Counting stops at 511 even though the text goes on.
    EXPECT_EQ(kq_str_getsize(run.c_str()), 511);
    Buffer b("abc");
    EXPECT_EQ(kq_str_getchar(b.b, 1), 'b');
    // Positions outside the buffer read as 0, and writes to them below are ignored.
    EXPECT_EQ(kq_str_getchar(b.b, 512), 0);
    EXPECT_EQ(kq_str_getchar(b.b, -1), 0);
    kq_str_setchar(b.b, 512, 'z');
    kq_str_setchar(b.b, -1, 'z');
    // Only the low byte is stored: 'A' + 256 is 321, which leaves 65, 'A' again.
    kq_str_setchar(b.b, 0, 'A' + 256);
    EXPECT_EQ(b.str(), "Abc");
    Buffer high("\xE9");
    // Characters are returned unsigned, so 0xE9 gives 233 and not -23.
    EXPECT_EQ(kq_str_getchar(high.b, 0), 233);
}

TEST(KqStr, Comparisons)
{
    struct Case { const char* a; const char* b; int cmp; int cmpcase; };
    // The exact comparison only says equal (0) or different (-1), while the case-blind one also
    // orders: "b" against "A" gives 1. Bytes above 127 sort below the letters, so "\xE9xyz" comes
    // before "a". Two nulls are equal only to the case-blind comparison, and a single null gives
    // -1 on either side.
    const Case cases[] = {
        {"abc", "ABC", -1, 0},   {"abc", "abc", 0, 0},    {"abc", "abd", -1, -1},
        {"abc", "ab", -1, 1},    {"ab", "abc", -1, -1},   {"\xE9xyz", "a", -1, -1},
        {"b", "A", -1, 1},       {"", "", 0, 0},          {nullptr, nullptr, -1, 0},
        {"a", nullptr, -1, -1},  {nullptr, "a", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kq_str_cmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
        EXPECT_EQ(kq_str_cmpcase(c.a, c.b), c.cmpcase) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    }
    std::string a(600, 'k'), b(600, 'k');
    // Equal texts that run past the buffer size without ending still count as different.
    EXPECT_EQ(kq_str_cmp(a.c_str(), b.c_str()), -1);
    EXPECT_EQ(kq_str_cmpcase(a.c_str(), b.c_str()), -1);
}

TEST(KqStr, Searches)
{
    struct Case { const char* text; const char* sub; int find; int findcase; int word; int wordcase; };
    // The word searches need a match with no word character on either side. In "concat cat" the
    // hit at 3 follows a letter, so 7 is the answer, and the underscore in "a_cat" counts as a
    // word character as well, while 0xE9 does not. An empty search text is found at 0, but not as
    // a word. The literal with "\xE9" is split because the hex escape would otherwise swallow the
    // "ca" after it.
    const Case cases[] = {
        {"hello world", "o", 4, 4, -1, -1},
        {"abc", "", 0, 0, -1, -1},
        {"", "a", -1, -1, -1, -1},
        {"concat cat", "cat", 3, 3, 7, 7},
        {"a_cat cat", "cat", 2, 2, 6, 6},
        {"concatenate", "cat", 3, 3, -1, -1},
        {"\xE9" "cat\xE9", "cat", 1, 1, 1, 1},
        {"ABC x abc", "abc", 6, 0, 6, 0},
        {"ab", "abc", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kq_str_find(c.text, c.sub), c.find) << c.text << " / " << c.sub;
        EXPECT_EQ(kq_str_findcase(c.text, c.sub), c.findcase) << c.text << " / " << c.sub;
        EXPECT_EQ(kq_str_findwordonly(c.text, c.sub), c.word) << c.text << " / " << c.sub;
        EXPECT_EQ(kq_str_findcasewordonly(c.text, c.sub), c.wordcase) << c.text << " / " << c.sub;
    }
}

TEST(KqStr, ReplaceFirstOccurrenceOnly)
{
    Buffer b("one two two");
    // The result is the position of the replaced text, or -1 when nothing matched.
    EXPECT_EQ(kq_str_replace(b.b, "two", "three"), 4);
    EXPECT_EQ(b.str(), "one three two");
    EXPECT_EQ(kq_str_replace(b.b, "four", "x"), -1);
    EXPECT_EQ(b.str(), "one three two");
    EXPECT_EQ(kq_str_replacecase(b.b, "THREE", "3"), 4);
    EXPECT_EQ(b.str(), "one 3 two");

    Buffer words("concat cat");
    EXPECT_EQ(kq_str_replacecasewordonly(words.b, "CAT", "dog"), 7);
    EXPECT_EQ(words.str(), "concat dog");

    Buffer longer(std::string(500, 'a') + "XY" + std::string(9, 'b'));
    // The full text would be 500 + 20 + 9 = 529 characters. Cutting it at 511 keeps 11 of the new
    // ones and drops the tail.
    EXPECT_EQ(kq_str_replace(longer.b, "XY", std::string(20, 'c').c_str()), 500);
    EXPECT_EQ(longer.str(), std::string(500, 'a') + std::string(11, 'c'));
}

TEST(KqStr, Middle)
{
    struct Case { const char* src; int start; int count; const char* out; int result; };
    // The result is one less than the number of characters copied, so "ell" gives 2. It is 0 both
    // for a single character and for none, so callers cannot tell these apart by the result. A
    // count of 0x7FFFFFFF must still give "llo", although start plus count would overflow an int.
    const Case cases[] = {
        {"hello", 1, 3, "ell", 2}, {"hello", 3, 10, "lo", 1}, {"hello", 5, 1, "", 0},
        {"hello", 0, 1, "h", 0},   {"hello", -1, 2, "", 0},   {"hello", 1, 0, "", 0},
        {"hello", 2, 0x7FFFFFFF, "llo", 2}, {nullptr, 0, 3, "", 0},
    };
    for (const Case& c : cases) {
        // Starts with other text, so an empty result shows that the destination was really
        // cleared.
        Buffer dst("junk");
        EXPECT_EQ(kq_str_middle(dst.b, c.src, c.start, c.count), c.result) << c.start << "," << c.count;
        EXPECT_EQ(dst.str(), c.out);
    }
    EXPECT_EQ(kq_str_middle(nullptr, "x", 0, 1), 0);
}

TEST(KqStr, CaseAndTrim)
{
    // Only the plain letters change case: the underscore and the byte above 127 stay as they are.
    Buffer b("Hello_World \xC9");
    kq_str_ucase(b.b);
    EXPECT_EQ(b.str(), "HELLO_WORLD \xC9");
    kq_str_lcase(b.b);
    EXPECT_EQ(b.str(), "hello_world \xC9");
    Buffer t(" \t x y");
    kq_str_ltrim(t.b);
    EXPECT_EQ(t.str(), "x y");
    kq_str_ucase(nullptr);
    kq_str_ltrim(nullptr);
}

TEST(KqStr, ParsesIntegers)
{
    struct Case { const char* text; int value; };
    // A base prefix counts only in lower case and not after a plus or a space, so "+0b101", "
    // 0x10" and "0X10" read as 0. "~" inverts the bits, fractions are cut towards zero, and an
    // exponent is applied first, so "1.5e2" is 150. Plain digits wrap at 32 bits, 4294967297
    // giving 1, while "1e20.0" stops at the largest int.
    const Case cases[] = {
        {"-0x1F", -31}, {"0x1f", 31},  {"~0", -1},   {"0b101", 5},  {"-0b101", -5},
        {"+0b101", 0},  {" 0x10", 0},  {"12abc", 12}, {"0x", 0},    {"2.9", 2},
        {"-2.9", -2},   {"1.5e2", 150}, {"+7", 7},   {"-", 0},      {"", 0},
        {"4294967297", 1}, {"0xFFFFFFFF", -1}, {"0X10", 0}, {"1e20.0", INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kq_str_dectoint(c.text), c.value) << c.text;
        EXPECT_EQ(kq_str_dectolong(c.text), c.value) << c.text;
    }
    EXPECT_EQ(kq_str_dectoint(nullptr), 0);
}

TEST(KqStr, ParsesFloatsCorrectlyRounded)
{
    struct Case { const char* text; float value; };
    // At most six fraction digits are read and they end the number, so "1.123456e2" stays
    // 1.123456. An exponent also works after a binary number: "0b11e1" is 3 times 10. "~2.5" drops
    // the fraction and inverts 2, which gives -3.
    const Case cases[] = {
        {"1.25", 1.25f},      {"1e5", 100000.0f},        {".5", 0.5f},
        {"1.5E-2", 0.015f},   {"0.1234567", 0.123456f},  {"1.123456e2", 1.123456f},
        {"3.14159", 3.14159f}, {"100.25", 100.25f},      {"0007.5", 7.5f},
        {"0b11e1", 30.0f},    {"-2.5", -2.5f},
        {"~2.5", -3.0f},      {"0x10", 16.0f},           {"abc", 0.0f},
        {"1e-999999999", 0.0f}, {"1e-50", 0.0f},         {"-", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(kq_str_dectofloat(c.text), c.value) << c.text;
    EXPECT_EQ(kq_str_dectofloat(nullptr), 0.0f);
    EXPECT_TRUE(std::isinf(kq_str_dectofloat("1e999999999")));
    // A one and sixty zeros is 1e60, beyond the float range, so it becomes infinite without an
    // exponent.
    EXPECT_TRUE(std::isinf(kq_str_dectofloat(("1" + std::string(60, '0')).c_str())));
    // Five hundred leading zeros must not use up the digits that are kept. The value itself lies
    // below the smallest normal float, so this also checks rounding among the subnormal ones.
    EXPECT_EQ(kq_str_dectofloat((std::string(500, '0') + "1e-44").c_str()), 1e-44f);
}

// Short numbers take a product or quotient of exact floats instead of the full conversion: over
// random digits, point places and exponents, the float is the correctly rounded one, bit for bit.
TEST(KqStr, ShortFloatsConvertAsTheFullConversion)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 20000; trial++) {
        std::string digits = std::to_string(random() % 100000000);
        // Number of digits behind the point, from none to six. When it takes them all, the text
        // starts with the point, as in ".123".
        const size_t point = random() % (std::min<size_t>(digits.size(), 6) + 1);
        std::string text = digits.substr(0, digits.size() - point);
        if (point) text += "." + digits.substr(digits.size() - point);
        // Six fraction digits end the number: no exponent is read after them.
        if (point < 6 && random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
        if (random() % 4 == 0) text = "-" + text;
        float expected = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const float got = kq_str_dectofloat(text.c_str());
        // Comparing the bytes tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << got << " " << expected;
    }
}

// Trailing zeros go into the power of ten and up to 19 digits are kept for the short conversion:
// awkward texts around its limits (2^24, 10^10, 19 digits, signed zeros) and random digits padded
// with zeros read as the full conversion reads them, bit for bit.
TEST(KqStr, PaddedFloatsConvertAsTheFullConversion)
{
    // 16777217 is the first whole number a float cannot hold: it lies halfway between 16777216 and
    // 16777218 and rounds to the even one, 16777216.
    std::vector<std::string> texts = {
        "125.000000",      "100.000000",       "-0.000000",        "0.000000",           "16777215.000000",
        "16777216.000000", "16777217.000000",  "16777218.0",       "33554434.000000",    "10000000000",
        "100000000000",    "1000000000000000", "9999999999999999999", "1844674407370955161", "0.100000",
        "0.000001",        "000123.450000",    "4294967296.000000", "12345678.900000",    "99999999.999999",
        "1.00000e10",       "1.0e-10",          "100.0e-12",          "167772150.0e-1",
        "-7.500000",       "2500.00000e-3",    "0.00001e6",        "1000000.5",          "8388608.500000",
    };
    std::mt19937 random(11);
    for (int trial = 0; trial < 5000; trial++) {
        // Up to 8 random digits and 11 zeros, which reaches the limit of 19.
        std::string digits = std::to_string(random() % 100000000) + std::string(random() % 12, '0');
        const size_t point = random() % (std::min<size_t>(digits.size(), 6) + 1);
        std::string text = digits.substr(0, digits.size() - point);
        if (point) text += "." + digits.substr(digits.size() - point);
        if (point < 6 && random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
        texts.push_back(random() % 4 ? text : "-" + text);
    }
    for (const std::string& text : texts) {
        float expected = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const float got = kq_str_dectofloat(text.c_str());
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << got << " " << expected;
    }
}

TEST(KqStr, FormatsIntegers)
{
    Buffer b;
    // The smallest int has no positive counterpart, so printing it cannot rely on negating it as
    // an int.
    kq_str_inttodec(b.b, INT32_MIN);
    EXPECT_EQ(b.str(), "-2147483648");
    kq_str_inttodec(b.b, 0);
    EXPECT_EQ(b.str(), "0");
    kq_str_longtodec(b.b, -905);
    EXPECT_EQ(b.str(), "-905");
    // Hexadecimal is written as eight digits of the raw bits, so a negative number gets no sign.
    // Binary likewise gets 32 digits.
    kq_str_inttohex(b.b, -1);
    EXPECT_EQ(b.str(), "0xffffffff");
    kq_str_longtohex(b.b, 255);
    EXPECT_EQ(b.str(), "0x000000ff");
    kq_str_inttobin(b.b, 5);
    EXPECT_EQ(b.str(), "0b" + std::string(29, '0') + "101");
    kq_str_inttodec(nullptr, 5);

    Buffer a("n=");
    kq_str_appenddec(a.b, 42);
    kq_str_appendhex(a.b, 16);
    kq_str_appendlongdec(a.b, -1);
    kq_str_appendlonghex(a.b, 1);
    // No separators are added, so the text is "n=" followed by "42", "0x00000010", "-1" and
    // "0x00000001".
    EXPECT_EQ(a.str(), "n=420x00000010-10x00000001");
}

TEST(KqStr, FormatsFloatsWithFiveCutFractionDigits)
{
    struct Case { float value; const char* text; };
    // Digits after the fifth are cut, not rounded, so 0.000009 prints as zero. Still, 0.7f, stored
    // slightly below 0.7, prints 0.70000 and not 0.69999. Values beyond 1e10 in either direction
    // are held there and written with a single fraction digit, while 1e10 itself gets five. NaN
    // prints as zero.
    const Case cases[] = {
        {0.5f, "0.50000"},   {-1.0f, "-1.00000"},  {255.0f, "255.00000"},
        {0.0f, "0.00000"},   {0.000009f, "0.00000"}, {2e10f, "10000000000.0"},
        {-2e10f, "-10000000000.0"}, {std::nanf(""), "0.00000"}, {12.75f, "12.75000"},
        {1000.0f, "1000.00000"}, {0.7f, "0.70000"}, {100.25f, "100.25000"},
        {1000.5f, "1000.50000"}, {983420.0625f, "983420.06000"}, {-0.0f, "0.00000"}, {-1e-20f, "-0.00000"},
        {1e10f, "10000000000.00000"}, {3.14159265f, "3.14159"},
    };
    for (const Case& c : cases) {
        Buffer b;
        kq_str_floattodec(b.b, c.value);
        EXPECT_EQ(b.str(), c.text) << c.value;
    }
    Buffer a("f=");
    kq_str_appendfloat(a.b, 0.5f);
    EXPECT_EQ(a.str(), "f=0.50000");
}

// Texts written by the formatter are what the parser reads back: a float keeps its value wherever
// five fraction digits can hold it, and a written text is written again the same (the property
// trees re-print every value they are given). The one exception is "-0.00000", written for values
// just below zero: it reads back as -0.0, which is not below zero and is written "0.00000".
TEST(KqStr, FloatTextRoundTrips)
{
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        // Even rounds take raw bit patterns, which cover the whole range of exponents. Odd rounds
        // take thousandths between -1000 and 1000, the kind of value five digits can hold.
        uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (i % 2) value = static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 1000.0f;
        // Larger values are held at 1e10 by the formatter, so they cannot come back unchanged.
        if (!std::isfinite(value) || std::fabs(value) > 1e10f) continue;
        char text[KQ_STR_BUFFERSIZE], again[KQ_STR_BUFFERSIZE];
        kq_str_floattodec(text, value);
        float back = kq_str_dectofloat(text);
        kq_str_floattodec(again, back);
        ASSERT_STREQ(again, std::strcmp(text, "-0.00000") == 0 ? "0.00000" : text) << value;
        // From 256 up, neighbouring floats are at least 2^-15, about 0.00003, apart. Cutting after
        // the fifth digit loses less than 0.00001, under half that gap, so the nearest float is
        // still the original.
        if (std::fabs(value) >= 256.0f) {
            ASSERT_EQ(back, value) << text;
        }
        // Smaller values may lose up to one unit of the fifth digit, and the second term leaves
        // room for float rounding.
        ASSERT_LE(std::fabs(back - value), 1e-5f + std::fabs(value) * 1e-7f) << text;
    }
}

TEST(KqStr, Paths)
{
    struct Case { const char* path; const char* directory; const char* name; const char* extension; };
    // The name runs from the last separator to the first dot after it, so "name.tar.gz" gives
    // "name". The extension starts behind the last dot of the whole path, which is why
    // "dir.old/name" gives "old/name".
    const Case cases[] = {
        {"c:data/x.txt", "c:data/", "x", "txt"},
        {"x.txt", "", "x", "txt"},
        {"dir/name.tar.gz", "dir/", "name", "gz"},
        {"dir/", "dir/", "", ""},
        {"dir.old/name", "dir.old/", "name", "old/name"},
        {"a\\b\\menu", "a\\b\\", "menu", ""},
    };
    for (const Case& c : cases) {
        Buffer d, n, e("junk");
        kq_str_getfiledirectory(d.b, c.path);
        kq_str_getfilename(n.b, c.path);
        kq_str_getfileextension(e.b, c.path);
        EXPECT_EQ(d.str(), c.directory) << c.path;
        EXPECT_EQ(n.str(), c.name) << c.path;
        EXPECT_EQ(e.str(), c.extension) << c.path;
    }
    Buffer e("keep");
    // A null path leaves the destination alone, whereas a path without a dot empties it.
    kq_str_getfileextension(e.b, nullptr);
    EXPECT_EQ(e.str(), "keep");
}

TEST(KqStr, DirectorySeparator)
{
    struct Case { const char* in; const char* out; };
    // Only a closing slash counts as already there: a backslash still gets one added, and an empty
    // text becomes "/".
    const Case cases[] = {{"data", "data/"}, {"data/", "data/"}, {"data\\", "data\\/"}, {"", "/"}};
    for (const Case& c : cases) {
        Buffer b(c.in);
        kq_str_appenddirseparator(b.b);
        EXPECT_EQ(b.str(), c.out);
    }
}

// Names of every length around the four-byte steps, with capitals, lower case, digits and bytes
// above 127: the case-blind CRC is the buffer CRC of the lowered bytes.
TEST(KqStr, CaseBlindCrcIsTheBufferCrcOfTheLoweredText)
{
    std::mt19937 random(170);
    // Zero is left out because it would end the text early.
    std::uniform_int_distribution<int> byte(1, 255);
    for (int length = 0; length <= 40; length++) {
        for (int round = 0; round < 8; round++) {
            std::string text, lowered;
            for (int i = 0; i < length; i++) {
                // The fixed set includes '@' and '[', the neighbours of 'A' and 'Z', to catch a
                // range that is off by one.
                const char c = static_cast<char>(round % 2 ? byte(random) : "AbZz09_Q@["[byte(random) % 10]);
                text += c;
                lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            }
            ASSERT_EQ(kq_str_getcrccase(text.c_str()), kq_dsp_getcrc(lowered.data(), length)) << text;
        }
    }
}

TEST(KqStr, CrcAndWidening)
{
    EXPECT_EQ(static_cast<uint32_t>(kq_str_getcrccase("ABC")), static_cast<uint32_t>(kq_dsp_getcrc("abc", 3)));
    EXPECT_EQ(static_cast<uint32_t>(kq_str_getcrccase("abc")), 0xCA6598D0u);

    uint16_t wide[KQ_STR_BUFFERSIZE];
    kq_str_convertunicode(wide, "a\xE9");
    EXPECT_EQ(wide[0], 'a');
    // Bytes are widened as unsigned, so 0xE9 does not become 0xFFE9.
    EXPECT_EQ(wide[1], 0xE9);
    EXPECT_EQ(wide[2], 0);
    std::string run(600, 'w');
    kq_str_convertunicode(wide, run.c_str());
    EXPECT_EQ(wide[510], 'w');
    EXPECT_EQ(wide[511], 0);
}
