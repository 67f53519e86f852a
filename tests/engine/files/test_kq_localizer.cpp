/*
 * Checks a localization table that turns UTF-16 lines into entries of id, sound name, text and
 * time, kept in the order they arrive. One group of tests adds single lines directly; another
 * builds UTF-16 files in memory and loads them by name, which also tests line splitting and the
 * leading mark. Entries are reached through the global ptr_tlocalizer, so install comes before a
 * line is added. An id is looked up to an index, and the index then gives the text.
 */
#include "engine/files/kq_localizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_xarray.h"
#include "tests/engine/files/kq_localizer_fixture.h"
#include "tests/support/kq_file_fixture.h"

TEST_F(KqLocalizerTest, InstallSetsTheSubtitleDefaults)
{
    const kq_tlocalizer& s = *ptr_tlocalizer;
    EXPECT_EQ(s.flag, 3);
    EXPECT_EQ(s.subtitlex, 128.0f);
    EXPECT_EQ(s.subtitley, 221.0f);
    EXPECT_EQ(s.subtitlecolor[3], 255);
    EXPECT_EQ(s.subtitlealign, 1);
    EXPECT_EQ(s.subtitlemaxsize, -1);
    ASSERT_EQ(kq_xarray_getnbcell(s.slots), KQ_LOCALIZER_NBSLOT);
    for (int i = 0; i < KQ_LOCALIZER_NBSLOT; ++i)
        EXPECT_NE(static_cast<kq_tlocalizerentry*>(kq_xarray_getcell(s.slots, i, 0))->text, nullptr);
    EXPECT_EQ(count(), 0);
}

TEST_F(KqLocalizerTest, ALineGivesIdSoundTextAndTime)
{
    // The comma inside the quotes belongs to the text, so the line splits into four fields and not
    // five.
    append(u"\"TXT_HELLO\",\"voice/hello.snd\",\"Press A, then B\",2500");
    ASSERT_EQ(count(), 1);
    EXPECT_STREQ(entry(0).id, "TXT_HELLO");
    EXPECT_STREQ(entry(0).sound, "voice/hello.snd");
    EXPECT_EQ(text(0), u"Press A, then B");
    EXPECT_EQ(entry(0).time, 2500);
    EXPECT_EQ(entry(0).index, 0);
    // Ids compare without case; an unknown id gives -1, and passing that -1 on gives a null text
    // rather than a read out of range.
    EXPECT_EQ(kq_localizer_getnamedid("txt_hello"), 0);
    EXPECT_EQ(kq_localizer_getnamedid("TXT_BYE"), -1);
    EXPECT_EQ(kq_localizer_getunicode(-1), nullptr);
    EXPECT_EQ(kq_localizer_getunicode(1), nullptr);
}

TEST_F(KqLocalizerTest, IdsAndNamesAreNarrowedAndCut)
{
    // The id has 20 letters and keeps 15, the sound has 40 and keeps 31: one less than 16 and 32,
    // as a closing zero needs.
    append(u"\"ABCDEFGHIJKLMNOPQRST\",\"" + std::u16string(40, u's') + u"\",\"x\",1");
    // Narrowing keeps the low byte of a unit: U+0141 becomes 0x41, an 'A', while U+0100 becomes 0
    // and so ends the sound name after its first letter.
    append(u"\"\u0141X\",\"a\u0100b\",\"t\",2");
    EXPECT_STREQ(entry(0).id, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::string(entry(0).sound), std::string(31, 's'));
    // The searched id is not cut, so the full 20 letters do not match the stored 15.
    EXPECT_EQ(kq_localizer_getnamedid("ABCDEFGHIJKLMNOPQRST"), -1);
    EXPECT_EQ(kq_localizer_getnamedid("abcdefghijklmno"), 0);
    EXPECT_STREQ(entry(1).id, "AX");
    EXPECT_STREQ(entry(1).sound, "a");
}

TEST_F(KqLocalizerTest, EmptyCommentAndShortLines)
{
    append(u"");
    append(u"; a comment");
    append(u"\"ONLY_ID\"");
    append(u"\"WITH_TEXT\",\"\",\"\u00E9t\u00E9\"");
    // Four lines give two entries: the empty line and the comment add none and take no index, and
    // fields left off the end read as empty text or zero.
    ASSERT_EQ(count(), 2);
    EXPECT_STREQ(entry(0).sound, "");
    EXPECT_EQ(text(0), u"");
    EXPECT_EQ(entry(0).time, 0);
    EXPECT_EQ(text(1), u"\u00E9t\u00E9");
    EXPECT_EQ(entry(1).index, 1);
}

TEST_F(KqLocalizerTest, TablesAppendUntilFreed)
{
    append(u"\"A\",\"\",\"first\",0");
    append(u"\"B\",\"\",\"second\",0");
    append(u"\"a\",\"\",\"again\",0");
    EXPECT_EQ(kq_localizer_getnamedid("A"), 0);
    EXPECT_EQ(kq_localizer_getnamedid("b"), 1);
    kq_localizer_free();
    EXPECT_EQ(count(), 0);
    append(u"\"B\",\"\",\"replaced\",0");
    EXPECT_EQ(kq_localizer_getnamedid("B"), 0);
    EXPECT_EQ(text(0), u"replaced");
}

TEST_F(HeapTest, TheLocalizerGivesBackEveryBlock)
{
    start(1 << 20);
    kq_localizer_install();
    kq_localizer_appendline(reinterpret_cast<const uint16_t*>(u"\"A\",\"s\",\"t\",1"));
    kq_localizer_install();  // a second install starts afresh without leaking
    kq_localizer_appendline(reinterpret_cast<const uint16_t*>(u"\"A\",\"s\",\"t\",1"));
    kq_localizer_uninstall();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
    EXPECT_EQ(ptr_tlocalizer->entries, nullptr);
}

TEST_F(KqLocalizerTest, AnOverLongTextIsCut)
{
    append(u"\"LONG\",\"\",\"" + std::u16string(600, u'w') + u"\",5");
    ASSERT_EQ(count(), 1);
    // The 600 units shrink to at most 511, and the closing quote beyond the cut must not end up in
    // the text.
    EXPECT_LE(text(0).size(), 511u);
    EXPECT_EQ(text(0).find_first_not_of(u'w'), std::u16string::npos);
}

namespace {

class KqLocalizerFile : public KqFileTest {
protected:
    void SetUp() override
    {
        KqFileTest::SetUp();
        use(kq_localizer_install, kq_localizer_uninstall);
    }

    // A table file: the leading bytes (a byte-order mark by default), then the text as UTF-16
    // little-endian units.
    static void table(const char* name, const std::u16string& text, const std::string& lead = "\xFF\xFE")
    {
        std::string bytes = lead;
        for (char16_t unit : text) {
            // Low byte first: U+2026 is written as 0x26, then 0x20.
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    static std::u16string text(int index)
    {
        // The index must name an entry, because a string cannot be built from the null that an
        // unknown id leads to.
        return reinterpret_cast<const char16_t*>(kq_localizer_getunicode(index));
    }
};

}  // namespace

TEST_F(KqLocalizerFile, ATableLoadsAndItsTextsAreFoundById)
{
    // Mixes both line endings and leaves the last line without one; it must still be read.
    table("en.txt", u"\"TXT_HELLO\",\"voice/hello.snd\",\"Press A, then B\",2500\r\n"
                    u"// a comment line\n"
                    u"\"TXT_BYE\",\"\",\"Bye\u2026\",1000\n"
                    u"\"TXT_STEP\",\"voice/step.snd\",\"Step \u00E9\",0");
    kq_localizer_load("en.txt");
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tlocalizer->entries), 3);
    EXPECT_EQ(text(kq_localizer_getnamedid("txt_hello")), u"Press A, then B");
    EXPECT_EQ(text(kq_localizer_getnamedid("Txt_Bye")), u"Bye\u2026");
    EXPECT_EQ(text(kq_localizer_getnamedid("TXT_STEP")), u"Step \u00E9");
}

TEST_F(KqLocalizerFile, LoadingAppendsAndFreeingReplaces)
{
    table("one.txt", u"\"A\",\"\",\"first A\",0\n\"B\",\"\",\"B\",0\n");
    table("two.txt", u"\"A\",\"\",\"second A\",0\n\"C\",\"\",\"C\",0\n");
    kq_localizer_load("one.txt");
    kq_localizer_load("two.txt");
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tlocalizer->entries), 4);
    EXPECT_EQ(text(kq_localizer_getnamedid("a")), u"first A");
    // The first file fills 0 and 1, the second 2 and 3, so its A is entry 2 and stays hidden
    // behind entry 0.
    EXPECT_EQ(kq_localizer_getnamedid("c"), 3);
    kq_localizer_free();
    kq_localizer_load("two.txt");
    EXPECT_EQ(text(kq_localizer_getnamedid("a")), u"second A");
    EXPECT_EQ(kq_localizer_getnamedid("b"), -1);
}

TEST_F(KqLocalizerFile, TheFirstTwoBytesAreAlwaysSkippedAndMissingFilesLoadNothing)
{
    // A table written without a byte-order mark loses its first character.
    table("nobom.txt", u"TXT,\"\",\"t\",0", std::string("X\0", 2));
    kq_localizer_load("nobom.txt");
    EXPECT_EQ(kq_localizer_getnamedid("TXT"), 0);
    EXPECT_EQ(kq_localizer_getnamedid("XTXT"), -1);
    kq_localizer_free();
    kq_localizer_load("missing.txt");
    table("empty.txt", u"", "");
    kq_localizer_load("empty.txt");
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tlocalizer->entries), 0);
}

TEST_F(KqLocalizerFile, AnOverLongLineIsCutWithoutOverrun)
{
    // 8 units before the text, so the first line read ends after 503 of its 600 units.
    table("long.txt", u"\"L\",\"\",\"" + std::u16string(600, u'w') + u"\",5\n\"NEXT\",\"\",\"n\",1\n");
    kq_localizer_load("long.txt");
    // The rest (w's, an unclosed quote, ",5") has no readable first field and adds nothing.
    ASSERT_EQ(kq_xarray_getnbcell(ptr_tlocalizer->entries), 2);
    EXPECT_EQ(text(0), std::u16string(503, u'w'));
    // The 5 lay past the cut, so the time falls back to zero.
    EXPECT_EQ(kq_localizer_getentry(0)->time, 0);
    EXPECT_EQ(text(kq_localizer_getnamedid("next")), u"n");
}
