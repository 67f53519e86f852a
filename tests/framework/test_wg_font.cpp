/*
 * Checks how the font manager reads its list and descriptions, and how it measures, wraps and
 * prints text. Tests write configuration files, install a level with the matching font sheets, and
 * call fonts(), which builds the manager on first use. To read changed files a test must delete
 * the singleton first, so the table-driven tests write, delete and rebuild in each round. Expected
 * widths rest on one scale: Font_A shows 16-pixel cells 4 units wide, a quarter unit a pixel.
 */
#include "framework/wg_font.h"

#include <string>

#include "tests/framework/kq_text_fixture.h"

namespace {

class FontTest : public KqTextTest {
protected:
    // Font_A (4 by 6 units a cell) and Font_B (8 by 8), both on the level.
    void installtwo(const char* proportional = "0", const char* spacesize = "0")
    {
        write("config/Font/Font_A.cfg", kq_fontdescription("4,6", proportional, spacesize));
        write("config/Font/Font_B.cfg", kq_fontdescription("8,8"));
        install(kq_fieldtext({{"FONT_COUNT", "2"}, {"1", "Font_A"}, {"2", "Font_B"}}), {"Font_A", "Font_B"});
    }
};

TEST_F(FontTest, ListSkipsAMissingFontFileWithOneMessageAndKeepsIndexesDense)
{
    write("config/Font/Font_A.cfg", kq_fontdescription("4,6"));
    write("config/Font/Font_B.cfg", kq_fontdescription("8,8"));
    // The manager is built inside the capture, otherwise the message about the missing file would
    // be lost.
    const std::string printed = kq_printed([&] {
        install(kq_fieldtext({{"FONT_COUNT", "3"}, {"1", "Font_A"}, {"2", "Font_Gone"}, {"3", "Font_B"}}),
                {"Font_A", "Font_B"});
        fonts();
    });
    EXPECT_EQ(boxes(printed, "config/Font/"), 1u) << printed;
    EXPECT_NE(printed.find("File 'config/Font/Font_Gone.cfg' not found."), std::string::npos) << printed;
    EXPECT_EQ(fonts()->m_pAvailableFonts->getnbcell(), 2);
    EXPECT_EQ(fonts()->GetFontIndex("Font_A"), 0);
    // Font_B is key 3 in the list but gets index 1, since the missing font takes no slot. The
    // lookup ignores case.
    EXPECT_EQ(fonts()->GetFontIndex("FONT_B"), 1);
    EXPECT_EQ(fonts()->GetFontIndex("Font_Gone"), -1);
    EXPECT_EQ(fonts()->m_pAvailableFonts->getcell(1)->iIndex, 1);
    EXPECT_EQ(fonts()->GetDefaultScreenCharSize(1).x, 8.0f);
    EXPECT_EQ(fonts()->GetDefaultScreenCharSize(0).y, 6.0f);
}

TEST_F(FontTest, OnlyBareNumberedKeysNameFontsAndAnEmptyListSaysSo)
{
    write("config/Font/Font_A.cfg", kq_fontdescription("4,6"));
    // Each case gives a list, the number of fonts it yields and the number of "No font defined"
    // boxes. A count of zero or no count brings the message; a positive count whose keys or sheets
    // are missing leaves the manager empty or shorter in silence.
    const struct {
        std::string list;
        int fonts;
        size_t messages;
    } cases[] = {
        {kq_fieldtext({{"FONT_COUNT", "1"}, {"FONT1", "Font_A"}}), 0, 0},
        {kq_fieldtext({{"FONT_COUNT", "0"}, {"1", "Font_A"}}), 0, 1},
        {kq_fieldtext({{"1", "Font_A"}}), 0, 1},
        // A damaged count reads no further than the keys present.
        {kq_fieldtext({{"FONT_COUNT", "2147483647"}, {"1", "Font_A"}}), 1, 0},
        // A font whose sheet the level lacks is skipped without a message.
        {kq_fieldtext({{"FONT_COUNT", "2"}, {"1", "Font_A"}, {"2", "Font_A_Sheetless"}}), 1, 0},
    };
    // This font has a description but install() gets no sheet for it, which separates a missing
    // sheet from a missing file.
    write("config/Font/Font_A_Sheetless.cfg", kq_fontdescription("4,6"));
    install(cases[0].list, {"Font_A"});
    for (const auto& c : cases) {
        write("config/G/Fonts.cfg", c.list);
        // The old manager must go before the capture starts, so that the rebuild and its messages
        // happen inside it.
        WGFont::deletesingleton();
        const std::string printed = kq_printed([] { fonts(); });
        EXPECT_EQ(fonts()->m_pAvailableFonts->getnbcell(), c.fonts) << c.list;
        EXPECT_EQ(boxes(printed, "No font defined"), c.messages) << c.list;
    }
}

TEST_F(FontTest, AnyNonZeroProportionalFlagMakesAProportionalFontAndBlanksAreClampedToACell)
{
    const std::vector<uint16_t> blank = kq_text16(" ");
    // Cells of 16 pixels shown 4 units wide: a quarter unit a pixel. A proportional font's blank
    // is half a cell unless the file gives one.
    const struct {
        // Tested for being non-zero, not for being 1, so "5" and "-1" both give a proportional
        // font.
        const char* proportional;
        // In pixels, limited to 0 up to the cell's 16: "6" gives 6 / 4 = 1.5 units, "40" is cut to
        // 16 and gives 4, and "-3" gives 0. "0" means not given, so a fixed font uses the whole
        // cell and a proportional one half of it, 8 pixels or 2 units.
        const char* spacesize;
        int type;
        float blank;
    } cases[] = {
        {"0", "0", KQ_FONT_FIXED3D, 4.0f},
        {"0", "6", KQ_FONT_FIXED3D, 1.5f},
        {"5", "0", KQ_FONT_PROPORTIONAL3D, 2.0f},
        {"-1", "6", KQ_FONT_PROPORTIONAL3D, 1.5f},
        {"1", "40", KQ_FONT_PROPORTIONAL3D, 4.0f},
        {"1", "-3", KQ_FONT_PROPORTIONAL3D, 0.0f},
    };
    installtwo();
    for (const auto& c : cases) {
        write("config/Font/Font_A.cfg", kq_fontdescription("4,6", c.proportional, c.spacesize));
        WGFont::deletesingleton();
        fonts();
        kq_tfont* font = kq_font_getnamedfont("Font_A");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(kq_font_gettype(font), c.type) << c.proportional;
        EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize("font_a", blank.data(), 0.0f), c.blank) << c.spacesize;
    }
}

TEST_F(FontTest, DamagedDescriptionsAreRefusedOrLoadCleanly)
{
    installtwo();
    // Each description also carries a negative screen width and a height of 1e39, beyond the range
    // of a float, so even the fonts that load have extreme sizes.
    const auto description = [](const char* start, const char* count, const char* cell, const char* perrow) {
        return kq_fieldtext({{"StartChar", start},
                             {"NbChar", count},
                             {"CharSizeX", cell},
                             {"CharSizeY", cell},
                             {"ScreenSizeX", "-4"},
                             {"ScreenSizeY", "1e39"},
                             {"NbCharX", perrow}});
    };
    // The character range must fit in 16 bits: 65000 + 600 = 65600 is refused, while 0 + 65536
    // just fits. Counts, cells and characters per row must be positive, but a huge cell is
    // accepted.
    const struct {
        std::string text;
        int loads;
    } cases[] = {{description("32", "2147483647", "16", "16"), 0},
                 {description("32", "-5", "16", "16"), 0},
                 {description("-1", "10", "16", "16"), 0},
                 {description("65000", "600", "16", "16"), 0},
                 {description("32", "96", "0", "16"), 0},
                 {description("32", "96", "16", "-3"), 0},
                 {description("0", "65536", "1", "256"), 1},
                 {description("32", "96", "99999", "1"), 1},
                 {"StartChar(\"", 0}};
    const std::vector<uint16_t> text = kq_text16("AB C");
    for (const auto& c : cases) {
        write("config/Font/Font_A.cfg", c.text);
        WGFont::deletesingleton();
        // When Font_A is refused its index is -1 and Font_B moves up to 0, so the measuring calls
        // below have a font in either case.
        EXPECT_EQ(fonts()->GetFontIndex("Font_A") == 0, c.loads == 1) << c.text;
        // The widths and heights that follow are discarded; with such sizes the calls only have to
        // return.
        fonts()->SetDefaultFontSize(0);
        (void)fonts()->GetUnicodeTextPixelSize(0, text.data(), 1.0f);
        (void)fonts()->GetHeightText(0, text.data(), 30);
    }
}

TEST_F(FontTest, MeasuringFollowsTheSizeAndLeavesNoSymbolSpacing)
{
    installtwo();
    const std::vector<uint16_t> text = kq_text16("ABC"), empty = kq_text16("");
    // A leftover spacing of 7 must not affect the measurement, which uses its own argument and
    // leaves the engine's spacing at 0.
    WGFont::SetSymbolSpacing(7.0f);
    // Four pixels after each of three characters: 12 pixels, 3 units more.
    EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize(0, text.data(), 4.0f), 15.0f);
    EXPECT_EQ(kq_font::getsymbolspacing(), 0.0f);
    // Twice the width gives 3 * 8 = 24 units. The new size stays in force until SetDefaultFontSize
    // brings back the 4 units from the file.
    fonts()->SetFontSize("FONT_A", 8.0f, 12.0f);
    EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize(0, text.data(), 0.0f), 24.0f);
    fonts()->SetDefaultFontSize(0);
    EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize(0, text.data(), 0.0f), 12.0f);
    EXPECT_EQ(fonts()->GetUnicodeTextPixelSize(0, nullptr, 0.0f), 0.0f);
    EXPECT_EQ(fonts()->GetUnicodeTextPixelSize(0, empty.data(), 0.0f), 0.0f);
    // Two fonts are loaded, so index 2 is the first one out of range. An unknown font measures 0,
    // as null or empty text does.
    EXPECT_EQ(fonts()->GetUnicodeTextPixelSize(2, text.data(), 0.0f), 0.0f);
    EXPECT_EQ(fonts()->GetUnicodeTextPixelSize("Font_C", text.data(), 0.0f), 0.0f);
}

TEST_F(FontTest, ForcedLineBreaksCountWhateverTheWrap)
{
    installtwo();
    // The doubled backslash is a single one in the text, and it forces a line break.
    const std::vector<uint16_t> words = kq_text16("ONE\\TWO\\SIX"), wide = kq_text16("AAAA AAAA AAAA");
    // Three lines of 6 units make 18. At a wrap of 4 each 12-unit word is too wide, yet it is not
    // split and adds no line.
    for (int wrap : {4, 12, 100, 1000}) EXPECT_FLOAT_EQ(fonts()->GetHeightText(0, words.data(), wrap), 18.0f) << wrap;
    // Words of 16 units wrapped at 20: one a line.
    EXPECT_FLOAT_EQ(fonts()->GetHeightText(0, wide.data(), 20), 18.0f);
    // The whole text is 14 characters of 4 units, 56 in all, so it fits within 60 on one line.
    EXPECT_FLOAT_EQ(fonts()->GetHeightText(0, wide.data(), 60), 6.0f);
    EXPECT_EQ(fonts()->GetHeightText(0, nullptr, 60), 0.0f);
    EXPECT_EQ(fonts()->GetHeightText(-1, words.data(), 60), 0.0f);
    // Characters of no width: the wrap width's conversion saturates.
    fonts()->SetFontSize(0, 0.0f, 0.0f);
    // With a size of zero the lines have no height either, so the total is 0 however the text is
    // wrapped.
    EXPECT_EQ(fonts()->GetHeightText(0, wide.data(), 20), 0.0f);
}

TEST_F(FontTest, CentredPrintingPutsEachLineMiddleOnX)
{
    installtwo();
    holddrawing();
    // The last quad printed is the last character of the last line.
    const struct {
        const char* text;
        AlignType align;
        // Right edge of the last character, with x at 128. Centred, "W" spans 126 to 130 and the
        // 16 units of "CDEF" span 120 to 136. Left-aligned text ends at 128 + 16 = 144,
        // right-aligned text at 128. The second line is placed by its own width, not by that of
        // "AB".
        float right;
    } cases[] = {{"W", ALIGN_CENTER, 130.0f},       {"AB\\CDEF", ALIGN_CENTER, 136.0f}, {"AB\\CDEF", ALIGN_LEFT, 144.0f},
                 {"AB\\CDEF", ALIGN_RIGHT, 128.0f}, {"CDEF", WGFont::ALIGN_RIGHT, 128.0f}};
    for (const auto& c : cases) {
        const std::vector<uint16_t> text = kq_text16(c.text);
        // Empties the stage so that a call that drew nothing could not pass on the previous case's
        // quad.
        clearstaged();
        fonts()->PrintUnicode(text.data(), 128.0f, 40.0f, {10, 20, 30, 200}, 0, 100.0f, c.align);
        const std::vector<KqQuadCorner> quad = staged();
        // Has to stop the test here, since the corners are indexed below.
        ASSERT_EQ(quad.size(), 4u) << c.text;
        EXPECT_FLOAT_EQ(quad[1].x, c.right) << c.text << " " << c.align;
        EXPECT_FLOAT_EQ(quad[1].x - quad[0].x, 4.0f);
    }
    // Nothing for an unknown font or no text.
    const std::vector<uint16_t> text = kq_text16("A");
    // Cleared once for two calls: neither the unknown index 5 nor the null text may draw.
    clearstaged();
    fonts()->PrintUnicode(text.data(), 10.0f, 10.0f, {0, 0, 0, 255}, 5, 100.0f, ALIGN_LEFT);
    fonts()->PrintUnicode(nullptr, 10.0f, 10.0f, {0, 0, 0, 255}, 0, 100.0f, ALIGN_LEFT);
    EXPECT_TRUE(staged().empty());
}

TEST_F(FontTest, SettersIgnoreUnknownFontsAndDepthIsEngineWide)
{
    installtwo("1");
    kq_tfont* font = kq_font_getnamedfont("Font_A");
    // Taken before the calls with unknown fonts, so a setter that fell back to some other font
    // would show up as a change in Font_A.
    const int blank = font->spacesizex;
    fonts()->SetFontSpaceSizeX("Font_Z", 1);
    fonts()->SetFontSize(7, 50.0f, 50.0f);
    EXPECT_EQ(font->spacesizex, blank);
    EXPECT_EQ(kq_font_getscreensizex(font), 4.0f);
    fonts()->SetFontSpaceSizeX("font_a", 3);
    EXPECT_EQ(font->spacesizex, 3);
    const float depth = ptr_tglobalfont.depth;
    fonts()->SetDepth(9, 123.0f);
    EXPECT_EQ(ptr_tglobalfont.depth, depth);
    // The font index only has to be valid: setting the depth through Font_B changes the one global
    // value that Font_A is drawn with too.
    fonts()->SetDepth(1, 123.0f);
    EXPECT_EQ(ptr_tglobalfont.depth, 123.0f);
    EXPECT_EQ(fonts()->GetDefaultScreenCharSize(2).x, 0.0f);
}

} // namespace

// The level's pictures shrink once their textures are uploaded, so a proportional font made after
// the install measures its glyphs from the disc's texture cache.
TEST_F(FontTest, AProportionalFontMadeAfterTheInstallMeasuresItsGlyphs)
{
    // Proportional, so each width comes from the glyph's inked columns and not from the cell.
    installtwo("1");
    for (const char c : std::string("AB!~")) {
        // One character a text, so the measured width is that of a single glyph.
        const std::vector<uint16_t> text = kq_text16(std::string(1, c));
        // A quarter unit a pixel: up to the last inked column, and the glyph margin.
        EXPECT_FLOAT_EQ(fonts()->GetUnicodeTextPixelSize("font_a", text.data(), 0.0f),
                        (kq_glyphwidth(c) - 1 + KQ_FONT_GLYPHMARGIN3D) / 4.0f)
            << c;
    }
}
