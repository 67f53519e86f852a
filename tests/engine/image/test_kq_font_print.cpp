/*
 * Checks where printed text lands, by printing into a small picture and comparing the list of
 * inked pixels. Most fonts come from the fixture, with one inked pixel or a simple pattern per
 * glyph, so a pixel's position shows both the pen and the glyph chosen. Wrapped text is checked
 * against the same lines printed singly, and the line count and text size calls are held to the
 * same layout. The target picture, symbol spacing and effect table are global settings that every
 * later print in a test sees. A target is cleared between prints, so its pixels must be read
 * before the next one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/image/kq_font.h"
#include "tests/engine/image/kq_font_fixture.h"

namespace {

// Shortens the print calls to opaque white text, since these tests look mainly at positions.
class FontPrint : public KqFontTest {
protected:
    void print(kq_tfont* font, const std::string& text, float x, float y)
    {
        kq_font_strprint(font, text.c_str(), x, y, 255, 255, 255, 255);
    }
    // The meaning of x depends on the alignment: the left edge of the lines, their centre or their
    // right edge. The first line starts at row 0.
    void printwrap(kq_tfont* font, const std::string& text, int wrapwidth, int alignment, float x = 0.0f)
    {
        kq_font_strprintwrap(font, text.c_str(), x, 0.0f, 255, 255, 255, 255, wrapwidth, alignment);
    }
    // What the lines print when each is printed alone at the left edge, line L at row L * 8.
    KqInks linesprinted(kq_tfont* font, kq_tbitmap* target, const std::vector<std::string>& lines)
    {
        // Wipes what the target held. Callers therefore store the inks of the wrapped print first;
        // reading them inside the same comparison could come after this clear.
        clear(target);
        // The step of 8 rows is the cell height of the lowercase font, so this helper suits fonts
        // of that height only.
        for (size_t n = 0; n < lines.size(); ++n) print(font, lines[n], 0.0f, 8.0f * static_cast<float>(n));
        return inks(target);
    }
};

TEST_F(FontPrint, ProportionalTextAdvancesByEachWidthAndUnheldCharactersLikeABlank)
{
    kq_tbitmap* target = usetarget(48, 12);
    kq_tfont* font = letters(KQ_FONT_PROPORTIONAL2D);
    // Pens 1, 4 (after A's 3), 9 (B's 5), 13 (the blank's 4), 20 (C's 7), 24 (~'s blank 4).
    print(font, "AB C~D", 1.0f, 2.0f);
    EXPECT_EQ(inks(target), KqInks({{1, 2}, {6, 3}, {17, 4}, {30, 5}}));
    // The size is the sum of the advances, 31, and leaves out the starting x.
    EXPECT_EQ(kq_font_strgettextsize(font, "AB C~D"), 3 + 5 + 4 + 7 + 4 + 8);
}

TEST_F(FontPrint, TheScreenShowsWhatAPictureTargetShows)
{
    usescreen(48, 12);
    // A black screen makes any pixel that is not 0 part of a glyph.
    fill(0);
    kq_font_strprint(letters(KQ_FONT_PROPORTIONAL2D), "AB C~D", 1.0f, 2.0f, 255, 255, 255, 255);
    KqInks onscreen;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 48; ++x)
            if (pixel(x, y) != 0) onscreen.push_back({x, y});
    // The loops above scan row by row, the order in which inks() lists a picture's pixels, so both
    // results compare with the same list.
    EXPECT_EQ(onscreen, KqInks({{1, 2}, {6, 3}, {17, 4}, {30, 5}}));
}

TEST_F(FontPrint, SymbolSpacingAdvancesThePenByFractionsButMeasuresWhole)
{
    kq_tbitmap* target = usetarget(40, 6);
    kq_tfont* font = letters(KQ_FONT_FIXED2D);
    kq_font_setsymbolspacing(1.5f);
    print(font, "AAAA", 0.0f, 0.0f);
    // The pen keeps its fraction and is cut to a whole pixel only for drawing: 0, 9.5, 19 and 28.5
    // draw at 0, 9, 19 and 28.
    EXPECT_EQ(inks(target), KqInks({{0, 0}, {9, 0}, {19, 0}, {28, 0}}));
    // Measuring cuts the spacing itself to a whole number first, 8 + 1 = 9 for each character, so
    // it can fall short of the drawn advance.
    EXPECT_EQ(kq_font_strgettextsize(font, "AAAA"), 4 * 9);
    kq_font_setsymbolspacing(-1.5f);
    // The cut goes towards zero: -1.5 counts as -1 and gives 7, not 6.
    EXPECT_EQ(kq_font_strgettextsize(font, "AAAA"), 4 * 7);
}

TEST_F(FontPrint, ACharacterOutsideTheFontComesFromTheLastLinkedFontHoldingIt)
{
    kq_tbitmap* target = usetarget(24, 8);
    kq_tfont* font = letters(KQ_FONT_PROPORTIONAL2D);
    // The two linked fonts differ in cell width and ink position, so the result shows which one
    // supplied 'a'. The first would ink (0, 0) and advance by 8.
    kq_tfont* first = kq_font_new("first", glyphsheet(2, 8, 8, 2, [](int) { return KqInk{0, 0}; }), nullptr, nullptr,
                                  'a', 2, 8, 8, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D);
    kq_tfont* last = kq_font_new("last", glyphsheet(2, 6, 8, 2, [](int) { return KqInk{1, 6}; }), nullptr, nullptr,
                                 'a', 2, 6, 8, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D);
    kq_font_linkfont(font, first);
    kq_font_linkfont(font, last);
    // 'a' from the last link, advancing by its 6-pixel cell; 'z' from none, by the font's blank.
    print(font, "aAzA", 0.0f, 0.0f);
    // 'a' inks (1, 6) and advances by 6, A follows at 6 and ends at 9, and the 4 of 'z' puts the
    // last A at 13. The list runs by rows, so 'a' comes last.
    EXPECT_EQ(inks(target), KqInks({{6, 0}, {13, 0}, {1, 6}}));
    EXPECT_EQ(kq_font_strgettextsize(font, "aAzA"), 6 + 3 + 4 + 3);
}

TEST_F(FontPrint, EffectCellsApplyToTheFirstCharactersAndTheLastOneStays)
{
    kq_tbitmap* target = usetarget(48, 12);
    kq_font_seteffecttablesize(3);
    const int reds[] = {60, 120, 255};
    // Cell n moves its character down by n + 1 rows and replaces the red of the call, so row and
    // colour both tell which cell was applied.
    for (int n = 0; n < 3; ++n) kq_font_seteffecttablecell(n, static_cast<float>(n + 1), 255, reds[n], 255, 255, 0.0f);
    kq_font_enableeffecttable();
    print(letters(KQ_FONT_FIXED2D), "AAAAA", 0.0f, 0.0f);
    EXPECT_EQ(inks(target), KqInks({{0, 1}, {8, 2}, {16, 3}, {24, 3}, {32, 3}}));
    // Element 1 is red, after alpha. The reds are compared by order and equality, which does not
    // depend on their exact stored values.
    auto redat = [&](int x, int y) { return argbat(target, x, y)[1]; };
    EXPECT_LT(redat(0, 1), redat(8, 2));
    EXPECT_LT(redat(8, 2), redat(16, 3));
    EXPECT_EQ(redat(16, 3), redat(24, 3));
    EXPECT_EQ(redat(16, 3), redat(32, 3));
    // Switched off, the call's own colour and row come back.
    kq_font_disableeffecttable();
    clear(target);
    kq_font_strprint(letters(KQ_FONT_FIXED2D), "A", 0.0f, 0.0f, 255, 60, 255, 255);
    EXPECT_EQ(inks(target), KqInks({{0, 0}}));
}

TEST_F(FontPrint, WordsWrapAfterTheirBlanksAndEachLineLosesItsFinalBlank)
{
    kq_tbitmap* target = usetarget(128, 40);
    kq_tfont* font = lowercase();
    // "one " and "two " take 64 pixels, "three" 40 more.
    printwrap(font, "one two three", 70, KQ_FONT_ALIGNLEFT);
    const KqInks wrapped = inks(target);
    EXPECT_EQ(wrapped, linesprinted(font, target, {"one two", "three"}));
    EXPECT_EQ(kq_font_strgetwrapnbline(font, "one two three", 70), 2);
    // 8 x 8 + 5 x 8 = 104 fits exactly: a line may be as wide as the wrap width.
    EXPECT_EQ(kq_font_strgetwrapnbline(font, "one two three", 104), 1);
}

TEST_F(FontPrint, SeparatorsBreakLinesAndAWideWordStandsAloneUnbroken)
{
    kq_tbitmap* target = usetarget(128, 48);
    kq_tfont* font = lowercase();
    struct Case {
        const char* text;
        int wrapwidth;
        std::vector<std::string> lines;
    };
    // Two separators in a row leave an empty line that still counts. The ten letters take 80
    // pixels, more than 40, yet stay whole on their own line. "ab cd" takes 40, so it fits at 40
    // and breaks at 32.
    const std::vector<Case> cases = {
        {"ab\\cd", 200, {"ab", "cd"}},
        {"ab\\\\cd", 200, {"ab", "", "cd"}},
        {"x abcdefghij y", 40, {"x", "abcdefghij", "y"}},
        {"ab cd\\ef", 40, {"ab cd", "ef"}},
        {"ab cd\\ef", 32, {"ab", "cd", "ef"}},
    };
    for (const Case& c : cases) {
        clear(target);
        printwrap(font, c.text, c.wrapwidth, KQ_FONT_ALIGNLEFT);
        const KqInks wrapped = inks(target);
        EXPECT_EQ(wrapped, linesprinted(font, target, c.lines)) << c.text;
        EXPECT_EQ(kq_font_strgetwrapnbline(font, c.text, c.wrapwidth), static_cast<int>(c.lines.size())) << c.text;
    }
    // Another separator character.
    font->separator = '|';
    clear(target);
    printwrap(font, "ab|cd", 200, KQ_FONT_ALIGNLEFT);
    const KqInks separated = inks(target);
    EXPECT_EQ(separated, linesprinted(font, target, {"ab", "cd"}));
}

TEST_F(FontPrint, AlignmentsPlaceEachLineAndAnUnknownOneDrawsNothing)
{
    kq_tbitmap* target = usetarget(160, 24);
    kq_tfont* font = lowercase();
    auto lineat = [&](const std::string& text, float x, float y) {
        clear(target);
        print(font, text, x, y);
        return inks(target);
    };
    // "abc " and "de" take 48 pixels: at 40 they break into lines of 24 and 16.
    KqInks expected = lineat("abc", 100.0f - 24.0f, 0.0f);
    // Appending keeps the row order of inks(), as the second line lies wholly below the first.
    for (const KqInk& ink : lineat("de", 100.0f - 16.0f, 8.0f)) expected.push_back(ink);
    clear(target);
    printwrap(font, "abc de", 40, KQ_FONT_ALIGNRIGHT, 100.0f);
    EXPECT_EQ(inks(target), expected);
    clear(target);
    printwrap(font, "abc", 0, KQ_FONT_ALIGNCENTER, 50.0f);
    const KqInks centred = inks(target);
    EXPECT_EQ(centred, lineat("abc", 50.0f - 12.0f, 0.0f));
    clear(target);
    // 4 is none of the alignments. Nothing is drawn, but the line count below takes no alignment
    // and still gives 2.
    printwrap(font, "abc de", 40, 4);
    EXPECT_EQ(inks(target), KqInks{});
    EXPECT_EQ(kq_font_strgetwrapnbline(font, "abc de", 40), 2);
}

TEST_F(FontPrint, JustifiedLinesWidenTheirBlanksButNotTheLastOrASeparatedOne)
{
    kq_tbitmap* target = usetarget(128, 24);
    kq_tfont* font = lowercase();
    // A narrow blank leaves room to widen: "aa bb cc" takes 6 x 8 + 2 x 2 = 52, and " dd" would
    // bring it to 70, past 64.
    kq_font_setspacesizex(font, 2);
    // "aa bb cc" measures 52: its two blanks widen to (64 - 52) / 2 = 6.
    printwrap(font, "aa bb cc dd", 64, KQ_FONT_ALIGNJUSTIFIED);
    const KqInks justified = inks(target);
    clear(target);
    print(font, "aa", 0.0f, 0.0f);
    // The 6 takes the place of the blank's 2: bb starts at 16 + 6 = 22 and cc at 22 + 16 + 6 = 44.
    // dd, on the last line, is not widened.
    print(font, "bb", 22.0f, 0.0f);
    print(font, "cc", 44.0f, 0.0f);
    print(font, "dd", 0.0f, 8.0f);
    EXPECT_EQ(justified, inks(target));
    // Widening must not outlast the print, or later texts in this font would be spaced and
    // measured wrongly.
    EXPECT_EQ(kq_font_getproportionnalsizex(font, ' '), 2);
    clear(target);
    // "aa bb" ends at a separator and "cc dd" ends the text, so both keep their blanks of 2.
    printwrap(font, "aa bb\\cc dd", 64, KQ_FONT_ALIGNJUSTIFIED);
    const KqInks separated = inks(target);
    EXPECT_EQ(separated, linesprinted(font, target, {"aa bb", "cc dd"}));
}

TEST_F(FontPrint, OnlyTheFirst512CharactersAreWrappedOrMeasured)
{
    kq_tbitmap* target = usetarget(16, 16);
    kq_tfont* font = lowercase();
    const std::string longword(600, 'a');
    // The limit counts characters, not pixels: 512 x 8 = 4096 for a text of 600.
    EXPECT_EQ(kq_font_strgettextsize(font, longword.c_str()), 512 * 8);
    EXPECT_EQ(kq_font_unicodegettextsize(font, units(utf16(longword))), 512 * 8);
    // The word after the 600th character would make a second line.
    EXPECT_EQ(kq_font_strgetwrapnbline(font, std::string(600, 'a').append(" b").c_str(), 8), 1);
    printwrap(font, std::string(600, 'a'), 0, KQ_FONT_ALIGNLEFT);
    const KqInks wrapped = inks(target);
    // The 16-pixel target shows two letters of the word, and nothing may appear in the second row
    // of 8, since the word is not broken.
    EXPECT_EQ(wrapped, linesprinted(font, target, {"aa"}));
}

TEST_F(FontPrint, EightBitAndUtf16TextsPrintAndMeasureTheSame)
{
    kq_tbitmap* target = usetarget(160, 40);
    kq_tfont* font = lowercase();
    // A font past 127 shows that 8-bit characters are taken unsigned.
    kq_tfont* accents = kq_font_new("accents", glyphsheet(4, 8, 8, 4, [](int k) { return KqInk{k, 7}; }), nullptr,
                                    nullptr, 0xE0, 4, 8, 8, 0.0f, 0.0f, 4, KQ_FONT_PROPORTIONAL2D);
    kq_font_linkfont(font, accents);
    // Covers both fonts, a separator and several blanks. Taken as signed, \xE1 would be -31 and
    // miss the linked font that starts at 0xE0.
    const std::string text = "ab \xE1\xE3z\\c d ee";
    for (int alignment : {KQ_FONT_ALIGNLEFT, KQ_FONT_ALIGNCENTER, KQ_FONT_ALIGNJUSTIFIED}) {
        clear(target);
        kq_font_strprintwrap(font, text.c_str(), 60.0f, 2.0f, 255, 255, 255, 255, 40, alignment);
        const KqInks narrow = inks(target);
        clear(target);
        kq_font_unicodeprintwrap(font, units(utf16(text)), 60.0f, 2.0f, 255, 255, 255, 255, 40, alignment);
        EXPECT_EQ(inks(target), narrow) << alignment;
    }
    EXPECT_EQ(kq_font_strgettextsize(font, text.c_str()), kq_font_unicodegettextsize(font, units(utf16(text))));
    EXPECT_EQ(kq_font_strgetwrapnbline(font, text.c_str(), 40), kq_font_unicodegetwrapnbline(font, units(utf16(text)), 40));
    clear(target);
    kq_font_strprint(font, "\xE1\xE3", 0.0f, 0.0f, 255, 255, 255, 255);
    // \xE1 is glyph 1, inked at column 1 and 1 + 3 = 4 wide, so \xE3, inked at column 3, lands at
    // 4 + 3 = 7.
    EXPECT_EQ(inks(target), KqInks({{1, 7}, {4 + 3, 7}}));
    clear(target);
    kq_font_unicodeprint(font, units(utf16("\xE1\xE3")), 0.0f, 0.0f, 255, 255, 255, 255);
    EXPECT_EQ(inks(target), KqInks({{1, 7}, {4 + 3, 7}}));
}

TEST_F(FontPrint, PositionsFarOutsideOrNotNumbersWriteNothingOutsideThePicture)
{
    KqGuardedPicture target(16, 8, 32);
    ptr_tglobalfont.target = target.get();
    kq_tfont* font = letters(KQ_FONT_PROPORTIONAL2D);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and 1e30 have no int value, and converting them unchecked is undefined in C++.
    // 2147483520 is the largest float below 2^31, so it still converts but lies far outside the
    // picture.
    const float far[][2] = {{nan, 0.0f}, {0.0f, nan}, {1e30f, 1e30f}, {-1e30f, 0.0f}, {2147483520.0f, 0.0f}};
    for (const auto& at : far) kq_font_strprint(font, "ABCD", at[0], at[1], 255, 255, 255, 255);
    // The target is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    ptr_tglobalfont.target = nullptr;
    EXPECT_TRUE(target.guardsintact());
    EXPECT_EQ(inks(target.get()), KqInks{});
}

} // namespace
