// The fonts as the game makes them from the staged sheets (proportional 3D fonts), their
// descriptions, the contact sheets against goldens, and the text-fit pass.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_golden.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/gfx/datagen_contact.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/validate/datagen_textfit.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/kq_hostfile.h"

namespace {

using DatagenFontsTest = DatagenTest;

// The tests that loop over the fonts take them from here, so a style missing from this list is
// left out of them.
const datagen_tfontstyle* const STYLES[] = {&DATAGEN_BODYFONT, &DATAGEN_TITLEFONT};

// Reads the glyph outlines from the data directory. A function that returns a value cannot use
// ASSERT, so a failure is only recorded and the caller goes on with whatever was read.
datagen_tglyphset realglyphs()
{
    std::string text, error;
    datagen_tglyphset set;
    EXPECT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/glyphs.txt", text));
    EXPECT_TRUE(datagen_glyphs_read(text, set, error)) << error;
    return set;
}

// Joins the errors so that a failed expectation prints their texts and not just their number.
std::string report(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(DatagenFontsTest, TheStagedSheetsMakeProportionalFontsAsTheGameDoes)
{
    datagen_textfit fit;
    std::string error;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    for (const datagen_tfontstyle* style : STYLES) {
        kq_tfont* font = fit.font(style->name);
        ASSERT_NE(font, nullptr) << style->name;
        EXPECT_EQ(kq_font_gettype(font), KQ_FONT_PROPORTIONAL3D);
        // In a font of fixed cells both letters would be equally wide, so the difference shows
        // that the widths come from the ink.
        EXPECT_GT(kq_font_getproportionnalsizex(font, 'A'), kq_font_getproportionnalsizex(font, 'i')) << style->name;
        // A space has no ink to measure, so its width has to come from the constant.
        EXPECT_EQ(kq_font_getproportionnalsizex(font, ' '), DATAGEN_FONT_SPACEX) << style->name;
        EXPECT_GT(fit.width(style->name, "Wii", style->screensizex), fit.width(style->name, "ii", style->screensizex));
    }
}

// The game shrinks a level's pictures once their textures are uploaded, so its fonts measure their
// glyphs from the disc's texture cache: each font's cache file in the pack gives back the widths of
// its sheet.
TEST_F(DatagenFontsTest, EachFontsTextureCacheInThePackGivesItsSheetsGlyphWidths)
{
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    for (const datagen_tfontstyle* style : STYLES) {
        kq_tbitmap* sheet = kq_bitmap_load(datagen_font_sheetmember(style->name).c_str());
        // The side asked for is that of the sheet, so that the two pictures can be measured with
        // the same cells below.
        kq_tbitmap* cached =
            kq_material3d_loadtxc(datagen_font_cachemember(style->name).c_str(), KQ_MATERIAL3D_TEXTURE32, DATAGEN_FONT_SHEETSIDE);
        ASSERT_NE(sheet, nullptr) << style->name;
        ASSERT_NE(cached, nullptr) << style->name;
        int inked = 0;
        for (int k = 0; k < DATAGEN_FONT_NBCHAR; ++k) {
            // The cell constants are for a sheet of 256 pixels. This one has 512, so they are
            // doubled: a cell of 16 x 18 becomes 32 x 36. The 0 passed after the cell's size is
            // the width expected back for a cell without ink.
            const int width = kq_font_measureglyph(sheet, k, 2 * DATAGEN_FONT_CELLX, 2 * DATAGEN_FONT_CELLY, 0, 0);
            EXPECT_EQ(kq_font_measureglyph(cached, k, 2 * DATAGEN_FONT_CELLX, 2 * DATAGEN_FONT_CELLY, 0, 0), width)
                << style->name << " character " << k + DATAGEN_FONT_FIRSTCHAR;
            inked += width > 0;
        }
        // Two blank pictures would also agree on every width, so more than half of the characters
        // must have ink.
        EXPECT_GT(inked, DATAGEN_FONT_NBCHAR / 2) << style->name;
        kq_bitmap_free(sheet);
        kq_bitmap_free(cached);
    }
    kq_filevirtual_delete(mounted);
}

TEST_F(DatagenFontsTest, EveryCharacterButTheBlanksAndTheLineBreakHasInk)
{
    for (const datagen_tfontstyle* style : STYLES) {
        std::string bytes;
        ASSERT_TRUE(kq_hostfile_read(std::string(KQ_DATA_OUT "/stage/") + datagen_font_sheetmember(style->name), bytes));
        // The loader takes a name and not bytes, so the staged sheet is lent a name among the
        // memory files and the name is taken away right after the load, before a later load can
        // find it.
        kq_filememory_directinstall("sheet.qlx", bytes.data(), static_cast<int>(bytes.size()));
        kq_tbitmap* sheet = kq_bitmap_load("sheet.qlx");
        kq_filememory_uninstall("sheet.qlx");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(kq_bitmap_getsizex(sheet), DATAGEN_FONT_SHEETSIDE);
        // Brought down to 256 x 256, the sheet has cells of exactly DATAGEN_FONT_CELLX x
        // DATAGEN_FONT_CELLY, so the constants are used undoubled below.
        kq_bitmap_changesize(sheet, 256, 256);
        for (int code = DATAGEN_FONT_FIRSTCHAR; code < 256; ++code) {
            // The blanks are the space and 160, the no-break space of Latin-1; the separator is
            // the character that breaks lines.
            const bool blank = code == ' ' || code == 160 || code == DATAGEN_FONT_SEPARATOR;
            const int width = kq_font_measureglyph(sheet, code - DATAGEN_FONT_FIRSTCHAR, DATAGEN_FONT_CELLX, DATAGEN_FONT_CELLY, -1,
                                                   KQ_FONT_GLYPHMARGIN3D);
            // A cell without ink gives back the -1 passed in. The comparison works both ways: a
            // letter without ink fails, and so does a blank that has some.
            EXPECT_EQ(width == -1, blank) << style->name << " character " << code;
        }
        kq_bitmap_free(sheet);
    }
}

// The engine draws a glyph cell but its last row (256-space), two rows of the 512-pixel sheet:
// ink there would cut the descenders' tails.
TEST_F(DatagenFontsTest, NoGlyphInksTheCellRowTheEngineLeavesOut)
{
    for (const datagen_tfontstyle* style : STYLES) {
        const datagen_tsheet sheet = datagen_font_raster(realglyphs(), *style, DATAGEN_FONT_SHEETSIDE);
        // With 16 glyphs a row, the 512-pixel sheet has cellx = 512 / 16 = 32 and celly = 32 * 18
        // / 16 = 36. Multiplying before dividing keeps the integer result exact. The next line
        // then gives 36 / 18 = 2 rows.
        const int cellx = DATAGEN_FONT_SHEETSIDE / DATAGEN_FONT_PERROW, celly = cellx * DATAGEN_FONT_CELLY / DATAGEN_FONT_CELLX;
        const int undrawn = celly / DATAGEN_FONT_CELLY;
        // Character k stands in row k / DATAGEN_FONT_PERROW and column k % DATAGEN_FONT_PERROW.
        // For the first row of cells the pixel rows looked at are 34 and 35, for the second 70 and
        // 71.
        for (int k = 0; k < DATAGEN_FONT_NBCHAR; ++k)
            for (int y = (k / DATAGEN_FONT_PERROW + 1) * celly - undrawn; y < (k / DATAGEN_FONT_PERROW + 1) * celly; ++y)
                for (int x = k % DATAGEN_FONT_PERROW * cellx; x < (k % DATAGEN_FONT_PERROW + 1) * cellx; ++x)
                    ASSERT_EQ(sheet.at(x, y) >> 24, 0u) << style->name << " character " << k + DATAGEN_FONT_FIRSTCHAR;
    }
}

// The wizard's fixed scale marks (the weight's and the height's, in the body font at 8 x 10 and
// centred in 30-unit labels) stay on one line and clear of each other.
TEST_F(DatagenFontsTest, TheWizardsScaleMarksFitTheirLabelsAndStayApart)
{
    datagen_textfit fit;
    std::string error;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    struct tmark {
        const char* text;
        float left;
    };
    // Each scale lists its marks from left to right with the left edge of their labels. The order
    // matters, because each mark is compared with the one before it.
    const std::vector<std::vector<tmark>> scales = {
        {{"80 cm", 34.8f}, {"1.2 m", 72.2f}, {"1.6 m", 112.8f}, {"2 m", 151}, {"2.4 m", 190.2f}},
        {{"40 kg", 34.8f}, {"60 kg", 63}, {"80 kg", 90.6f}, {"100 kg", 120.2f}, {"120 kg", 149}, {"150 kg", 190.2f}}};
    constexpr float label = 30, gap = 2;
    for (const std::vector<tmark>& scale : scales)
        for (size_t i = 0; i < scale.size(); ++i) {
            const float width = fit.width(DATAGEN_BODYFONT.name, scale[i].text, 8);
            EXPECT_LE(width, label) << scale[i].text;
            if (i == 0) continue;
            const float previous = fit.width(DATAGEN_BODYFONT.name, scale[i - 1].text, 8);
            // A text of width w centred in a label runs from left + (30 - w) / 2 to left + (30 +
            // w) / 2. The labels themselves may overlap: 60 kg ends at 93 and 80 kg begins at
            // 90.6. Between these two the gap is 27.6 less the mean of the two widths, so that
            // mean may be at most 25.6.
            const float right = scale[i - 1].left + (label + previous) / 2, left = scale[i].left + (label - width) / 2;
            EXPECT_GE(left - right, gap) << scale[i - 1].text << " and " << scale[i].text;
        }
}

TEST_F(DatagenFontsTest, TheDescriptionsReadBackWithTheirKeys)
{
    for (const datagen_tfontstyle* style : STYLES) {
        std::string bytes;
        ASSERT_TRUE(kq_hostfile_read(std::string(KQ_DATA_OUT "/stage/") + datagen_font_descriptionmember(style->name), bytes));
        kq_tfield* field = datagen_field_frombytes(bytes);
        ASSERT_NE(field, nullptr);
        // 224 characters from 32 on cover the codes 32 to 255. At 16 a row they take 14 rows, so
        // cells of 16 x 18 fill 256 x 252 of a 256-pixel sheet.
        const std::pair<const char*, int> ints[] = {{"StartChar", 32}, {"NbChar", 224}, {"CharSizeX", 16}, {"CharSizeY", 18},
                                                    {"NbCharX", 16},   {"Proportional", 1}, {"SpaceSizeX", 5}, {"Compressed", 0}};
        for (const auto& [key, value] : ints) {
            // The key's presence is checked apart from its value, so that a missing Compressed
            // cannot pass for one that is 0, whatever the getter gives for a key it does not find.
            EXPECT_GE(kq_field_getkeyindex(field, key), 0) << key;
            EXPECT_EQ(kq_field_getnamedkeyint(field, key, 0), value) << style->name << " " << key;
        }
        EXPECT_FLOAT_EQ(kq_field_getnamedkeyfloat(field, "ScreenSizeX", 0), style->screensizex);
        EXPECT_FLOAT_EQ(kq_field_getnamedkeyfloat(field, "ScreenSizeY", 0), style->screensizey);
        kq_field_free(field);
    }
}

TEST_F(DatagenFontsTest, TheLoadingFontIsTheBodyFontAt256Pixels)
{
    std::string bytes;
    ASSERT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/linked/Font_FrutigerLinotype.qlx", bytes));
    kq_filememory_directinstall("Font_FrutigerLinotype", bytes.data(), static_cast<int>(bytes.size()));
    kq_tbitmap* picture = kq_bitmap_load("Font_FrutigerLinotype");
    kq_filememory_uninstall("Font_FrutigerLinotype");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(picture), DATAGEN_FONT_LOADINGSIDE);
    // Cells are numbered from the space, so 32 is taken off the character code. At 256 pixels the
    // cell is the undoubled 16 x 18, here measured with the margin for 2D fonts.
    EXPECT_GT(kq_font_measureglyph(picture, 'A' - 32, 16, 18, -1, KQ_FONT_GLYPHMARGIN2D),
              kq_font_measureglyph(picture, 'i' - 32, 16, 18, -1, KQ_FONT_GLYPHMARGIN2D));
    kq_bitmap_free(picture);
}

TEST_F(DatagenFontsTest, TheFontContactSheetsEqualTheirGoldens)
{
    const datagen_tglyphset set = realglyphs();
    // This one raster of the body font is handed to both contact sheets, so a change to the body
    // font can alter the title font's golden too.
    const datagen_tsheet labels = datagen_font_raster(set, DATAGEN_BODYFONT, DATAGEN_FONT_LOADINGSIDE);
    for (const datagen_tfontstyle* style : STYLES) {
        const datagen_tcanvas canvas = datagen_contact_font(datagen_font_raster(set, *style, DATAGEN_FONT_SHEETSIDE), labels);
        const KqPicture picture{static_cast<uint32_t>(canvas.sizex), static_cast<uint32_t>(canvas.sizey), canvas.rgb};
        EXPECT_TRUE(kq_matchesgolden(picture, std::string("datagen/") + style->name, 0));
    }
}

TEST_F(DatagenFontsTest, AGlyphMissingFromTheOutlinesFailsTheRead)
{
    std::string text, error;
    ASSERT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/glyphs.txt", text));
    const size_t at = text.find("compose 233 101 acute\n");
    ASSERT_NE(at, std::string::npos);
    datagen_tglyphset set;
    // The line found is 22 characters long with its line break, so the cut takes out exactly the
    // composition of 233 (e with an acute) from 101 (e) and the acute, and leaves the lines around
    // it whole. The message must name the code that is missing.
    EXPECT_FALSE(datagen_glyphs_read(text.substr(0, at) + text.substr(at + 22), set, error));
    EXPECT_NE(error.find("233"), std::string::npos) << error;
}

// Runs the whole pass over the staged fonts and the real texts, where the two tests below feed it
// single rules and made-up texts to see that it can fail.
TEST_F(DatagenFontsTest, TheTextFitPassFindsNothingInTheSevenLanguages)
{
    datagen_tvalidation validation;
    validation.stage = KQ_DATA_OUT "/stage";
    validation.data = KQ_DATA_DIR;
    std::vector<std::string> errors;
    datagen_validate_textfit(validation, errors);
    EXPECT_TRUE(errors.empty()) << report(errors);
}

TEST_F(DatagenFontsTest, AnAgeUnitWiderThan17UnitsFails)
{
    datagen_textfit fit;
    std::string error;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    std::vector<datagen_tfitrule> rules;
    // The rule names the text, its font, the size 10 x 12, the box 17 x 12 and the single-line
    // mode. Without a * at its end the name covers that text alone, so SLIDEAGE2 gives no error
    // below although its text is just as wide.
    ASSERT_TRUE(datagen_textfit_readrules("SLIDEAGE Font_FrutigerLinotype 10 12 17 12 line\n", rules, error)) << error;
    const float wide = fit.width(DATAGEN_BODYFONT.name, "anos", 10), narrow = fit.width(DATAGEN_BODYFONT.name, "ans", 10);
    // These checks are on the sample words, not on the pass: if a change to the font moved anos or
    // ans across the 17 units, the test would stop here instead of failing further down for a
    // reason hard to see.
    ASSERT_GT(wide, 17.0f);
    ASSERT_LT(wide, 20.0f);
    ASSERT_LE(narrow, 17.0f);
    std::vector<std::string> errors;
    datagen_textfit_check(fit, rules, "pt", {{"SLIDEAGE", "anos"}, {"SLIDEAGE2", "anos"}}, errors);
    ASSERT_EQ(errors.size(), 1u) << report(errors);
    // rfind from position 0 can only match at the start, so this tests for a prefix: the language,
    // then the text's name.
    EXPECT_EQ(errors[0].rfind("pt SLIDEAGE: ", 0), 0u) << errors[0];
    errors.clear();
    datagen_textfit_check(fit, rules, "fr", {{"SLIDEAGE", "ans"}}, errors);
    EXPECT_TRUE(errors.empty()) << report(errors);
}

TEST_F(DatagenFontsTest, WrappedTextTallerThanItsBoxFails)
{
    datagen_textfit fit;
    std::string error;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    std::vector<datagen_tfitrule> rules;
    // The * makes the rule cover both INFO1 and INFO2. In the texts below, the doubled backslash
    // of the C++ source is a single one, which breaks the line. Two lines at size 10 fit the
    // height of 20 and three do not.
    ASSERT_TRUE(datagen_textfit_readrules("INFO* Font_FrutigerLinotype 8 10 60 20 wrap -0.5\n", rules, error)) << error;
    std::vector<std::string> errors;
    datagen_textfit_check(fit, rules, "en", {{"INFO1", "Two lines\\fit"}, {"INFO2", "one\\two\\three"}}, errors);
    ASSERT_EQ(errors.size(), 1u) << report(errors);
    EXPECT_EQ(errors[0].rfind("en INFO2: 3 lines", 0), 0u) << errors[0];
}

} // namespace
