/*
 * Checks the string class that holds either 8-bit or 16-bit text. Assigning or appending converts
 * the other operand to the type of the receiving string, while copy construction takes over the
 * type of its source. Comparing and searching work across both types. The last test alone starts
 * the engine heap, to check where strings made with new are placed.
 */
#include "engine/core/kq_string.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/kq_heap_fixture.h"

namespace {

// Converts the empty string first to set its type, then writes the units directly, since narrow
// text could not carry values such as U+0141. At most 511 units fit with the terminator.
kq_string unicodestring(const std::u16string& text)
{
    kq_string s;
    s.converttounicode();
    std::copy(text.begin(), text.end(), s.unicode);
    s.unicode[text.size()] = 0;
    return s;
}

std::u16string units(const kq_string& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.unicode)); }

}  // namespace

TEST(KqString, EqualityIgnoresCase)
{
    kq_string abc("abc");
    EXPECT_TRUE(abc == "ABC");
    EXPECT_FALSE(abc != "ABC");
    kq_string upper("ABC");
    // Unlike the operators, cmp respects case.
    EXPECT_EQ(abc.cmp(&upper), -1);
    EXPECT_EQ(abc.cmpcase(&upper), 0);
    EXPECT_TRUE(unicodestring(u"ABC") == abc);

    kq_string answer("42");
    EXPECT_TRUE(answer == 42);
    // The number is compared as its decimal text, so a leading zero makes a difference.
    EXPECT_FALSE(kq_string("042") == 42);
    EXPECT_TRUE(unicodestring(u"-7") == -7);
}

TEST(KqString, CopiesKeepTheirType)
{
    kq_string wide = unicodestring(u"\u0141");
    kq_string narrow("old");
    narrow = wide;
    EXPECT_EQ(narrow.isunicode(), 0);
    // Narrowing keeps the low byte of each unit: 0x0141 leaves 0x41, 'A'.
    EXPECT_EQ(std::string(narrow.getstrbuffer()), "A");

    kq_string copied(wide);
    EXPECT_EQ(copied.isunicode(), 1);
    EXPECT_EQ(units(copied), u"\u0141");

    kq_string target = unicodestring(u"x");
    target = "h\xE9";
    EXPECT_EQ(units(target), u"h\u00E9");
    target = 905;
    EXPECT_EQ(units(target), u"905");
}

TEST(KqString, AppendsConvertToThisType)
{
    kq_string wide = unicodestring(u"a");
    // A single char is sign-extended, so 0xE9 becomes 0xFFE9, while the same byte appended as text
    // below becomes 0x00E9.
    wide.append(static_cast<char>(0xE9));
    EXPECT_EQ(units(wide), u"a\uFFE9");
    wide += "\xE9";
    EXPECT_EQ(units(wide), u"a\uFFE9\u00E9");
    wide.append(12);
    EXPECT_EQ(units(wide), u"a\uFFE9\u00E912");

    kq_string narrow("n");
    const uint16_t w[] = {0x0142, 'b', 0};
    narrow.append(w);
    narrow += unicodestring(u"!");
    narrow.append(-3);
    EXPECT_EQ(std::string(narrow.getstrbuffer()), "nBb!-3");

    for (bool unicode : {false, true}) {
        // Starts at the full 511 characters, so both appends must be dropped in either type.
        kq_string full(std::string(511, 'f').c_str());
        if (unicode) full.converttounicode();
        full += "more";
        full.appendchar('x');
        kq_string check(std::string(511, 'f').c_str());
        EXPECT_EQ(full.cmp(&check), 0) << unicode;
    }
}

TEST(KqString, FindInEveryCombinationOfTypes)
{
    for (int combination = 0; combination < 4; ++combination) {
        kq_string text("hello");
        kq_string sub("lo");
        // Bit 0 converts the text and bit 1 the searched part, which gives all four pairings.
        if (combination & 1) text.converttounicode();
        if (combination & 2) sub.converttounicode();
        EXPECT_EQ(text.find(&sub), 3) << combination;
    }
    kq_string empty, empty2;
    EXPECT_EQ(empty.find(&empty2), -1);
}

TEST(KqString, ConvertToUnicodeOnce)
{
    kq_string s("");
    s.converttounicode();
    EXPECT_EQ(s.isunicode(), 1);
    EXPECT_EQ(units(s), u"");
    kq_string t("\xE9t\xE9");
    t.converttounicode();
    // The second call must do nothing: reading the 16-bit units as bytes again would spoil the
    // text.
    t.converttounicode();
    EXPECT_EQ(units(t), u"\u00E9t\u00E9");
}

TEST(KqString, UnknownTypeChangesNothing)
{
    kq_string odd("same");
    // Neither of the two types, so the comparisons give 0 even though the texts differ.
    odd.type = 7;
    kq_string other("different");
    odd.copy(&other);
    odd.append(&other);
    EXPECT_EQ(std::string(odd.buffer), "same");
    EXPECT_EQ(odd.cmp(&other), 0);
    EXPECT_EQ(odd.cmpcase(&other), 0);
    EXPECT_EQ(odd.find(&other), -1);
}

TEST_F(HeapTest, StringsMadeWithNewLiveOnTheEngineHeap)
{
    start(65536);
    kq_string* s = new kq_string("on the heap");
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 1);
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "kq_string_hpp");
    // The file tag and line come from the class's own operator new, not from this test, so moving
    // that line in the header changes the expected number.
    EXPECT_EQ(kq_lowmem_getblockline(0), 65);
    EXPECT_TRUE(*s == "ON THE HEAP");
    delete s;
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}
