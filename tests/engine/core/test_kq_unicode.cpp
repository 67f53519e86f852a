/*
 * Checks the 16-bit string functions: comparison, case, narrowing, search and replace, numbers,
 * bounds and paths. Texts are held in Wide buffers of the size the functions expect, which are
 * changed in place and read back as strings.
 */
#include "engine/core/kq_unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/kq_str.h"

namespace {

// A 512-unit buffer holding the text.
struct Wide {
    uint16_t b[KQ_UNICODE_BUFFERSIZE];
    // The filler is not zero, so a function that forgets its terminator shows up as trailing
    // units. The text may have at most 511 units, since the terminator is written right after it.
    explicit Wide(const std::u16string& text = u"")
    {
        std::fill(std::begin(b), std::end(b), 0x5555);
        std::copy(text.begin(), text.end(), b);
        b[text.size()] = 0;
    }
    std::u16string str() const { return std::u16string(reinterpret_cast<const char16_t*>(b)); }
};

}  // namespace

TEST(KqUnicode, UnitsCompareUnsigned)
{
    struct Case { std::u16string a; std::u16string b; int cmp; int cmpcase; };
    // In these cases cmp tells only equal (0) from different (-1), while cmpcase ignores ASCII
    // case and gives an order: 0x00E9 is above 0x0061, hence 1.
    const Case cases[] = {
        {u"\u00E9", u"a", -1, 1}, {u"abc", u"ABC", -1, 0}, {u"abc", u"ab", -1, 1},
        {u"ab", u"abc", -1, -1},  {u"abc", u"abc", 0, 0},
    };
    for (const Case& c : cases) {
        Wide a(c.a), b(c.b);
        EXPECT_EQ(kq_unicode_cmp(a.b, b.b), c.cmp);
        EXPECT_EQ(kq_unicode_cmpcase(a.b, b.b), c.cmpcase);
    }
    EXPECT_EQ(kq_unicode_cmpcase(nullptr, nullptr), 0);
    EXPECT_EQ(kq_unicode_cmp(nullptr, nullptr), -1);
}

TEST(KqUnicode, CaseTouchesOnlyAsciiLetters)
{
    Wide w(u"A\u00C9z");
    kq_unicode_lcase(w.b);
    EXPECT_EQ(w.str(), u"a\u00C9z");
    kq_unicode_ucase(w.b);
    EXPECT_EQ(w.str(), u"A\u00C9Z");
}

TEST(KqUnicode, NarrowingKeepsTheLowByte)
{
    char narrow[512];
    // 0x0141 keeps its low byte 0x41 and becomes A. 0x0100 becomes 0, which ends the narrow text
    // early.
    Wide w(u"a\u0141b");
    kq_unicode_convertstr(narrow, w.b);
    EXPECT_EQ(std::string(narrow), "aAb");
    Wide stop(u"a\u0100b");
    kq_unicode_convertstr(narrow, stop.b);
    EXPECT_EQ(std::string(narrow), "a");

    std::string every;
    // Starts at 1 because 0 would end the string.
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    uint16_t round[512];
    kq_str_convertunicode(round, every.c_str());
    kq_unicode_convertstr(narrow, round);
    EXPECT_EQ(std::string(narrow), every);
}

TEST(KqUnicode, SearchesAndWholeWords)
{
    struct Case { std::u16string text; std::u16string sub; int find; int findcase; int word; };
    // A plain search finds cat inside concat at 3, a whole-word one only at 7. Letters outside
    // ASCII do not count as part of a word, so cat next to one still matches.
    const Case cases[] = {
        {u"cat\u0141", u"cat", 0, 0, 0},  {u"x cat\u0141", u"cat", 2, 2, 2},
        {u"ABC", u"abc", -1, 0, -1},      {u"concat cat", u"cat", 3, 3, 7},
        {u"\u0161cat", u"cat", 1, 1, 1},  {u"", u"a", -1, -1, -1},
    };
    for (const Case& c : cases) {
        Wide t(c.text), s(c.sub);
        EXPECT_EQ(kq_unicode_find(t.b, s.b), c.find);
        EXPECT_EQ(kq_unicode_findcase(t.b, s.b), c.findcase);
        EXPECT_EQ(kq_unicode_findwordonly(t.b, s.b), c.word);
    }
    Wide w(u"one two two"), search(u"TWO"), with(u"three");
    // Returns the position of the match and replaces only the first one.
    EXPECT_EQ(kq_unicode_replacecase(w.b, search.b, with.b), 4);
    EXPECT_EQ(w.str(), u"one three two");
    Wide words(u"twofold two"), two(u"two"), x(u"x");
    EXPECT_EQ(kq_unicode_replacewordonly(words.b, two.b, x.b), 8);
    EXPECT_EQ(words.str(), u"twofold x");
    EXPECT_EQ(kq_unicode_replacecasewordonly(words.b, two.b, x.b), -1);
}

TEST(KqUnicode, NumbersAndBounds)
{
    Wide w;
    kq_unicode_inttodec(w.b, INT32_MIN);
    EXPECT_EQ(w.str(), u"-2147483648");
    kq_unicode_inttohex(w.b, 255);
    EXPECT_EQ(w.str(), u"0x000000ff");
    kq_unicode_appenddec(w.b, 7);
    EXPECT_EQ(w.str(), u"0x000000ff7");

    struct Case { std::u16string text; int value; };
    // Exponents and signed hexadecimal are read. Full-width digits are not digits here: they give
    // 0 at the start and end the number after 12.
    const Case cases[] = {{u"1.5e2", 150}, {u"-0x1F", -31}, {u"\uFF10\uFF11", 0}, {u"12\uFF13", 12}};
    for (const Case& c : cases) EXPECT_EQ(kq_unicode_dectoint(Wide(c.text).b), c.value);
    EXPECT_EQ(kq_unicode_dectofloat(Wide(u"1.25").b), 1.25f);

    std::u16string long600(600, u'u');
    Wide copy;
    kq_unicode_copy(copy.b, reinterpret_cast<const uint16_t*>(long600.c_str()));
    EXPECT_EQ(copy.str(), std::u16string(511, u'u'));
    // The buffer is already full at 511 units, so both appends must leave it unchanged.
    kq_unicode_append(copy.b, Wide(u"v").b);
    kq_unicode_appendchar(copy.b, 'v');
    EXPECT_EQ(kq_unicode_getsize(copy.b), 511);

    Wide m;
    EXPECT_EQ(kq_unicode_middle(m.b, Wide(u"hello").b, 1, 3), 2);
    EXPECT_EQ(m.str(), u"ell");
    // Only the low 16 bits are stored, so 0x10041 becomes 0x0041, the letter A.
    kq_unicode_setchar(m.b, 0, 0x10041);
    EXPECT_EQ(m.str(), u"All");
}

TEST(KqUnicode, Paths)
{
    Wide d, n, e;
    Wide path(u"c:data/n\u00E4me.tar.gz");
    kq_unicode_getfiledirectory(d.b, path.b);
    kq_unicode_getfilename(n.b, path.b);
    kq_unicode_getfileextension(e.b, path.b);
    EXPECT_EQ(d.str(), u"c:data/");
    // The name ends at the first dot and the extension starts after the last, so "tar" is in
    // neither.
    EXPECT_EQ(n.str(), u"n\u00E4me");
    EXPECT_EQ(e.str(), u"gz");
}
