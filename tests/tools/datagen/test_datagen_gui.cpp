// The GUI art and pictures: recipes read and refused, the sprite sets each mini game loads against
// what it shows, atlases read back as the game reads them, the save banner's tiles, the staged
// pictures from the pack, and the contact sheets against goldens.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/PVPalette.h"
#include "tests/support/kq_golden.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/gfx/datagen_contact.h"
#include "tools/datagen/gfx/datagen_glyphs.h"
#include "tools/datagen/gfx/datagen_gui.h"
#include "tools/datagen/gfx/datagen_pictures.h"
#include "tools/datagen/text/datagen_locale.h"
#include "tools/datagen/validate/datagen_textfit.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_thumbnails.h"
#include "tools/kq_hostfile.h"

namespace {

using DatagenGuiTest = DatagenTest;

std::string linesof(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Gives each sprite's name with the directories that show it, such as Dot with config/Menu. A
// failed read is recorded, and what was read until then is still returned.
std::map<std::string, std::vector<std::string>> realshowings()
{
    std::string text, error;
    std::map<std::string, std::vector<std::string>> showings;
    EXPECT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/content/sprites.txt", text));
    EXPECT_TRUE(datagen_gui_readshowings(text, showings, error)) << error;
    return showings;
}

// Reads the atlases and the recipes of the sprites that go in them. As above, a failure is
// recorded and does not stop the caller.
datagen_tguiart realart()
{
    std::string text, error;
    datagen_tguiart art;
    EXPECT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/gui.txt", text));
    EXPECT_TRUE(datagen_gui_read(text, art, error)) << error;
    return art;
}

// The staged sets as each directory loads them.
std::map<std::string, std::vector<datagen_tspriteset>> stagedsets()
{
    std::map<std::string, std::vector<datagen_tspriteset>> loaded;
    for (const auto& [folder, sets] : DATAGEN_GUI_SETS)
        for (const std::string& name : sets) {
            std::string bytes;
            datagen_tspriteset set;
            EXPECT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + datagen_gui_setmember(name), bytes)) << name;
            EXPECT_TRUE(datagen_gui_readset(bytes, name, set)) << name;
            // A set listed for several directories is read again for each, so every directory has
            // its own copy and a test can alter one without touching the others.
            loaded[folder].push_back(set);
        }
    return loaded;
}

// The test's own reading of the console's RGB5A3 tiles.
tkqcanvas decodergb5a3(const std::string& bytes, int sizex, int sizey)
{
    // The bytes are big-endian 16-bit words, one for each pixel. The pixels come in tiles of 4 x
    // 4, row by row within a tile, and the tiles run from left to right and then down.
    tkqcanvas canvas(sizex, sizey);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int word = static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]);
        const int pixel = static_cast<int>(i / 2), tile = pixel / 16, within = pixel % 16;
        // In a picture 48 wide there are 12 tiles a row. Pixel 213 is then place 5 of tile 13,
        // which is the second tile of the second row: x = 1 * 4 + 1 = 5 and y = 1 * 4 + 1 = 5.
        const int x = tile % (sizex / 4) * 4 + within % 4, y = tile / (sizex / 4) * 4 + within / 4;
        // The top bit tells the two forms apart: set, the pixel is opaque with 5 bits a channel;
        // clear, it has 3 bits of alpha and 4 bits a channel. The bits are moved to the top of the
        // byte and the low ones stay 0, so a full channel of 31 reads back as 248 and not 255.
        // Comparisons must mask the painted pixel in the same way.
        if (word & 0x8000) canvas.set(x, y, kqresource_rgb((word >> 10 & 31) << 3, (word >> 5 & 31) << 3, (word & 31) << 3));
        else canvas.set(x, y, {static_cast<uint8_t>((word >> 12 & 7) << 5), static_cast<uint8_t>((word >> 8 & 15) << 4),
                               static_cast<uint8_t>((word >> 4 & 15) << 4), static_cast<uint8_t>((word & 15) << 4)});
    }
    return canvas;
}

TEST(DatagenGui, BracesExpandAndStatesFollowTheirNames)
{
    // The last group varies fastest: both states of TL come before those of BR.
    EXPECT_EQ(datagen_gui_expand("MenuButton{TL,BR}{Unfocused,Focused}"),
              (std::vector<std::string>{"MenuButtonTLUnfocused", "MenuButtonTLFocused", "MenuButtonBRUnfocused", "MenuButtonBRFocused"}));
    // An empty alternative is allowed and gives the bare name.
    EXPECT_EQ(datagen_gui_expand("MusicPlay{,MouseOver}"), (std::vector<std::string>{"MusicPlay", "MusicPlayMouseOver"}));
    // The unfocused names hold a focused word inside them, as UnFocused holds Focused, so looking
    // for that word alone would get them wrong. DestroyWorkoutUnfocusedDP shows that the state
    // need not end the name.
    const std::pair<const char*, bool> states[] = {{"SmallButtonFocused", true},       {"SmallButtonUnfocused", false},
                                                   {"SexButtonMaleUnFocused", false},  {"ChoiceButtonWorkoutSelected", true},
                                                   {"ChoiceButtonWorkoutUnselected", false}, {"ChoiceButtonWorkoutMouseEnter", true},
                                                   {"MusicNextOnMouseOver", true},     {"DestroyWorkoutUnfocusedDP", false}};
    for (const auto& [name, focused] : states) EXPECT_EQ(datagen_gui_isfocused(name), focused) << name;
}

TEST(DatagenGui, MalformedRecipesAreRefusedWithTheirLine)
{
    // Lines are counted from 1. The width 62 is under the atlas's 64 and still refused, since the
    // padding around a sprite needs room too. Xy and xY count as the same name, because sprite
    // names are compared without regard to case.
    const std::pair<const char*, const char*> cases[] = {
        {"atlas A 100\n", "line 1: expected atlas"},
        {"atlas A 64\nsprite X B 8 8 solid\n", "line 2: no atlas B"},
        {"atlas A 64\nsprite X A 8 8 sparkle\n", "line 2: no kind sparkle"},
        {"atlas A 64\nsprite X A 62 8 solid\n", "line 2: larger than its atlas"},
        {"atlas A 64\nsprite Xy A 8 8 solid\nsprite xY A 8 8 solid\n", "line 3: xY given twice"},
        {"atlas A 64\nsprite X A 8 8 solid colour\n", "line 2: expected key=value"},
    };
    for (const auto& [text, expected] : cases) {
        datagen_tguiart art;
        std::string error;
        EXPECT_FALSE(datagen_gui_read(text, art, error)) << text;
        // The expected text is only the start of the message, so what follows it may be reworded
        // freely.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
}

TEST(DatagenGui, TheRecipesDrawEveryShownSpriteOnce)
{
    const datagen_tguiart art = realart();
    const auto showings = realshowings();
    // The reader refuses a name given twice, so the recipes' names are all different. With as many
    // showings as recipes and each recipe found among them, the two lists match one to one.
    EXPECT_EQ(art.recipes.size(), static_cast<size_t>(DATAGEN_GUI_SPRITECOUNT));
    EXPECT_EQ(showings.size(), static_cast<size_t>(DATAGEN_GUI_SPRITECOUNT));
    for (const datagen_trecipe& recipe : art.recipes) EXPECT_TRUE(showings.count(recipe.name)) << recipe.name;
}

TEST_F(DatagenGuiTest, EachMiniGameLoadsEverySpriteItShows)
{
    std::vector<std::string> errors;
    const auto loaded = stagedsets();
    datagen_gui_checksets(realshowings(), loaded, errors);
    EXPECT_TRUE(errors.empty()) << linesof(errors);
}

TEST_F(DatagenGuiTest, ASpriteMissingFromTheRoomsSetsNamesTheDirectoryAndTheSprite)
{
    auto loaded = stagedsets();
    // The sprite is taken out of each of the directory's sets, since one set still holding it
    // would be enough for the check.
    for (datagen_tspriteset& set : loaded["config/Workout"])
        std::erase_if(set.regions, [](const datagen_tregion& r) { return r.name == "SmallButtonFocused"; });
    std::vector<std::string> errors;
    datagen_gui_checksets(realshowings(), loaded, errors);
    // The whole list is compared, so the other directories, whose copies were left alone, must add
    // no error of their own.
    EXPECT_EQ(errors, std::vector<std::string>{"config/Workout: sprite SmallButtonFocused is in none of its sets"});
}

TEST(DatagenGui, ANameInTwoSetsOfOneDirectoryFails)
{
    const std::map<std::string, std::vector<std::string>> showings = {{"Dot", {"config/Menu"}}};
    // Dot and DOT differ only in case and still clash. The message spells the name as the second
    // set does.
    datagen_tspriteset a{"GUI_A", "GUI_A", 64, {{"Dot", 2, 2, 4, 4}}}, b{"GUI_B", "GUI_B", 64, {{"DOT", 2, 2, 4, 4}}};
    std::vector<std::string> errors;
    datagen_gui_checksets(showings, {{"config/Menu", {a, b}}}, errors);
    EXPECT_EQ(errors, std::vector<std::string>{"config/Menu: DOT is in both GUI_A and GUI_B"});
}

TEST(DatagenGui, AtlasFaultsAreFound)
{
    struct tcase {
        datagen_tspriteset set;
        int sizex, sizey;
        const char* expected;
    };
    // A set is given as its name, its texture, TextureSize, its regions and then its borders as
    // left, top, right, bottom. Regions may touch: a ends at 8 where b begins. Moved to 7, 7, b
    // shares one pixel with a. Borders may meet, 4 + 4 filling the width of 8, but 5 + 4 is too
    // much and a negative side is refused. Faults of the picture's size are reported under the
    // texture's name, the others under the set's.
    const tcase cases[] = {
        {{"S", "T", 64, {{"a", 0, 0, 8, 8}, {"b", 8, 0, 8, 8}}}, 64, 64, ""},
        {{"S", "T", 64, {{"a", 60, 0, 8, 8}}}, 64, 64, "S: a lies outside its atlas"},
        {{"S", "T", 64, {{"a", 0, 0, 8, 8}, {"b", 7, 7, 8, 8}}}, 64, 64, "S: b overlaps a"},
        {{"S", "T", 32, {}}, 64, 64, "S: TextureSize is not the atlas width 64"},
        {{"S", "T", 96, {}}, 96, 96, "T: 96 x 96 is not a square power of two"},
        {{"S", "T", 64, {}}, 64, 32, "T: 64 x 32 is not a square power of two"},
        {{"S", "T", 64, {{"a", 0, 0, 8, 8}}, {{"a", {4, 0, 4, 8}}}}, 64, 64, ""},
        {{"S", "T", 64, {{"a", 0, 0, 8, 8}}, {{"a", {5, 0, 4, 0}}}}, 64, 64, "S: a's border does not fit it"},
        {{"S", "T", 64, {{"a", 0, 0, 8, 8}}, {{"a", {0, -1, 0, 0}}}}, 64, 64, "S: a's border does not fit it"},
    };
    for (const tcase& c : cases) {
        std::vector<std::string> errors;
        datagen_gui_checkatlas(c.set, c.sizex, c.sizey, errors);
        // An empty expected text means no error at all. Otherwise exactly one line must come back,
        // so a case that broke a second rule as well would fail.
        EXPECT_EQ(linesof(errors), *c.expected ? std::string(c.expected) + "\n" : "") << c.expected;
    }
}

// The plates and bars with rounded corners, nothing drawn across their middle, are shown in nine
// pieces: the staged sets give each its border, its corners' reach in from every side (none on a
// side a piece joins); the others none.
TEST_F(DatagenGuiTest, RoundedPlatesCarryTheirBordersInTheirSets)
{
    const std::map<std::string, datagen_tborder> cases = {
        {"InfoBarBackground", {17, 17, 17, 17}},   // margin 3, radius 14
        {"LongButtonUnfocused", {11, 11, 11, 11}}, // margin 1, radius 10
        {"PauseButton1Left", {12, 12, 0, 12}},     // joined at its right
        {"BackgroundAButton1", {10, 10, 10, 0}},   // a hint's upper bar, joined at its bottom: margin 1, radius 9
        {"ProgressBarExercise", {8, 8, 8, 8}},     // a bar, its ends round
        {"FlagButtonContourUp", {}},               // a frame's cap, drawn in the shape shown
        {"ChoiceButtonArrowLeftUnfocused", {}},    // a symbol across its middle
        {"NewProfileButtonUnfocused", {}},         // spans part of its width
        {"BackgroundBand", {}},                    // square corners
        {"AButton", {}},                           // a disc
    };
    // Names met in the staged sets are collected here, because a sprite that is in none of them
    // would otherwise go through the loops without being compared.
    std::set<std::string> found;
    for (const auto& [folder, sets] : stagedsets())
        for (const datagen_tspriteset& set : sets)
            for (const datagen_tregion& region : set.regions) {
                const auto expected = cases.find(region.name);
                // Only the sprites of the table are judged. One that is in the sets of several
                // directories is compared each time it is met.
                if (expected == cases.end()) continue;
                found.insert(region.name);
                const auto given = set.borders.find(region.name);
                // A sprite without an entry in borders counts as having four zeros, so a set may
                // leave out the sprites that are not shown in nine pieces.
                const datagen_tborder b = given != set.borders.end() ? given->second : datagen_tborder{};
                EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
                          (std::vector<int>{expected->second.left, expected->second.top, expected->second.right, expected->second.bottom}))
                    << region.name;
            }
    for (const auto& [sprite, border] : cases) EXPECT_TRUE(found.count(sprite)) << sprite << " not staged";
}

TEST(DatagenGui, ShelfPackingKeepsPaddingAndRefusesWhatDoesNotFit)
{
    std::vector<datagen_tregion> regions;
    // The three sizes differ in width and height so that they cannot all stand in one plain row or
    // column of equals; the order of the regions returned is not relied on.
    ASSERT_TRUE(datagen_gui_pack({{"a", {28, 10}}, {"b", {10, 20}}, {"c", {28, 4}}}, 64, regions));
    datagen_tspriteset set{"S", "T", 64, regions};
    std::vector<std::string> errors;
    datagen_gui_checkatlas(set, 64, 64, errors);
    EXPECT_TRUE(errors.empty()) << linesof(errors);
    for (const datagen_tregion& a : regions)
        for (const datagen_tregion& b : regions)
            if (&a != &b) {
                // Two regions are far enough apart when, along one axis at least, the gap between
                // them holds the padding of both, hence twice the constant. This is stricter than
                // the atlas check above, which lets regions touch.
                EXPECT_TRUE(a.x + a.w + 2 * DATAGEN_ATLAS_PADDING <= b.x || b.x + b.w + 2 * DATAGEN_ATLAS_PADDING <= a.x ||
                            a.y + a.h + 2 * DATAGEN_ATLAS_PADDING <= b.y || b.y + b.h + 2 * DATAGEN_ATLAS_PADDING <= a.y)
                    << a.name << " " << b.name;
            }
    // A side of 29 is under 32 but leaves too little room for the padding.
    EXPECT_FALSE(datagen_gui_pack({{"a", {29, 10}}}, 32, regions));
    // The areas add up to 800 of the atlas's 1024 pixels, but two sides of 20 need 40 along either
    // axis, so it is the shape that does not fit.
    EXPECT_FALSE(datagen_gui_pack({{"a", {20, 20}}, {"b", {20, 20}}}, 32, regions));
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(uint8_t r, uint8_t g, uint8_t b)
{
    // Undoes the sRGB curve, which is a straight line near black and a power above it. A channel
    // at 255 gives 1, and as the three weights below add up to 1, white comes out as 1.
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast ratio between a text colour and the mean of a sprite's opaque pixels in a box given
// in fractions of its size.
double contrast(const tkqcanvas& sprite, tkqcolor ink, float x0, float y0, float x1, float y1)
{
    // Sums are kept for each channel and the mean colour is turned into a luminance at the end, so
    // fine patterns in the plate are judged by their average and not by their worst pixel.
    double r = 0, g = 0, b = 0;
    int count = 0;
    // The fractions are cut down to whole pixels, and the right and bottom edges are left out, so
    // a box reaching 1.0 stays inside the sprite.
    for (int y = static_cast<int>(y0 * sprite.sizey); y < static_cast<int>(y1 * sprite.sizey); ++y)
        for (int x = static_cast<int>(x0 * sprite.sizex); x < static_cast<int>(x1 * sprite.sizex); ++x) {
            const tkqcolor p = sprite.pixel[static_cast<size_t>(y) * sprite.sizex + x];
            // A pixel that lets much of the screen show through has no fixed colour of its own, so
            // only those with an alpha of 200 or more enter the mean.
            if (p.a < 200) continue;
            r += p.r, g += p.g, b += p.b, ++count;
        }
    // Avoids a division by zero when the box has no opaque pixel. A real ratio is never under 1,
    // so 0 fails any threshold the caller can sensibly set.
    if (count == 0) return 0;
    const double plate = luminance(static_cast<uint8_t>(r / count), static_cast<uint8_t>(g / count), static_cast<uint8_t>(b / count));
    const double text = luminance(ink.r, ink.g, ink.b);
    // The lighter of the two goes on top, so it does not matter which one is the text. White on
    // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(plate, text) + 0.05) / (std::min(plate, text) + 0.05);
}

// Where the screens print on these plates, and in which colour: the HUD's titles and values, the
// phase title across the empty halves, the music room's track, the wizard's captions and knobs,
// the empty profile slots. Each text stands out from what lies under it.
TEST_F(DatagenGuiTest, TextsStandOutFromThePlatesUnderThem)
{
    struct tcase {
        const char* sprite;
        tkqcolor ink;
        float x0, y0, x1, y1;
    };
    // A tkqcolor begins with its alpha, so hud is an opaque 40, 50, 99.
    constexpr tkqcolor hud{255, 40, 50, 99}, blue{255, 12, 76, 105}, white{255, 255, 255, 255};
    // Each box is given as left, top, right and bottom fractions of the sprite. A plate is listed
    // again for each place where text stands on it, as BackgroundHUDLeft is for a white text and
    // for two in the HUD's colour.
    const tcase cases[] = {
        {"BackgroundHUDLeftEmpty", hud, 0.2f, 0.3f, 1.0f, 0.7f},  {"BackgroundHUDRightEmpty", hud, 0.0f, 0.3f, 0.8f, 0.7f},
        {"BackgroundHUDLeft", white, 0.15f, 0.25f, 0.6f, 0.45f},  {"BackgroundHUDLeft", hud, 0.3f, 0.55f, 0.6f, 0.75f},
        {"BackgroundHUDRight", white, 0.4f, 0.25f, 0.85f, 0.45f}, {"BackgroundHUDRight", hud, 0.4f, 0.55f, 0.85f, 0.75f},
        {"BackgroundHUDLeft", hud, 0.85f, 0.4f, 1.0f, 0.6f},      {"MusicHUD", blue, 0.2f, 0.7f, 0.8f, 0.85f},
        {"MenuSliderBackground", blue, 0.04f, 0.1f, 0.2f, 0.3f},  {"MenuSliderUnfocused", white, 0.2f, 0.3f, 0.8f, 0.7f},
        {"MenuSliderFocused", white, 0.2f, 0.3f, 0.8f, 0.7f},     {"NewProfileButtonUnfocused", blue, 0.35f, 0.3f, 0.75f, 0.7f},
    };
    const datagen_tguiart art = realart();
    datagen_tguifonts fonts;
    std::string error;
    ASSERT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
    for (const tcase& c : cases) {
        auto recipe = std::find_if(art.recipes.begin(), art.recipes.end(), [&](const datagen_trecipe& x) { return x.name == c.sprite; });
        ASSERT_NE(recipe, art.recipes.end()) << c.sprite;
        tkqcanvas sprite(0, 0);
        // The canvas starts empty and takes the recipe's size when it is painted, so the box's
        // fractions are only applied after this call.
        ASSERT_TRUE(datagen_gui_paint(*recipe, fonts, sprite, error)) << error;
        EXPECT_GE(contrast(sprite, c.ink, c.x0, c.y0, c.x1, c.y1), 3.0) << c.sprite << " at " << c.x0 << ", " << c.y0;
    }
}

// The meal screens' tabs: a pill the widget tints in the meal's colour, 64.22 x 11.2 units, under a
// white label of the body font at 9.5 x 10.5 centred on it. In every language the letters lie on the
// pill from their tops to their feet, and white stands out from every tint of the pill under them.
TEST_F(DatagenGuiTest, MealTabsHoldTheirWhiteLabelsReadably)
{
    // Sizes are in GUI units: the tab's width and height, then the width and height the label's
    // characters are drawn at.
    constexpr float TABX = 64.22f, TABY = 11.2f, SIZEX = 9.5f, SIZEY = 10.5f;
    const Color meals[] = {s_MenuMealBreakfast, s_MenuMealLunch, s_MenuMealDinner};
    const char* const ids[] = {"MBREAK", "MLUNCH", "MDINNER"};
    const datagen_tguiart art = realart();
    datagen_tguifonts fonts;
    std::string text, error;
    ASSERT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
    datagen_tglyphset glyphs;
    ASSERT_TRUE(kq_hostfile_read(KQ_DATA_DIR "/art/glyphs.txt", text));
    ASSERT_TRUE(datagen_glyphs_read(text, glyphs, error)) << error;
    // Two sources are needed for the label's place on the tab: this raster gives the rows the
    // letters have ink in, and the text-fit fonts opened below give the width of the whole line.
    const datagen_tsheet sheet = datagen_font_raster(glyphs, DATAGEN_BODYFONT, DATAGEN_FONT_SHEETSIDE);
    const int cellx = DATAGEN_FONT_SHEETSIDE / DATAGEN_FONT_PERROW, celly = cellx * DATAGEN_FONT_CELLY / DATAGEN_FONT_CELLX;
    datagen_textfit fit;
    ASSERT_TRUE(fit.open(KQ_DATA_OUT "/stage", error)) << error;
    for (const char* name : {"MealTypeUp", "MealTypeDown"}) {
        auto recipe = std::find_if(art.recipes.begin(), art.recipes.end(), [&](const datagen_trecipe& x) { return x.name == name; });
        ASSERT_NE(recipe, art.recipes.end()) << name;
        tkqcanvas pill(0, 0);
        ASSERT_TRUE(datagen_gui_paint(*recipe, fonts, pill, error)) << error;
        for (const char* language : DATAGEN_LANGUAGECODES) {
            std::map<std::string, std::string> texts;
            ASSERT_TRUE(datagen_locale_interfacetexts(KQ_DATA_DIR, language, texts, error)) << error;
            for (int meal = 0; meal < 3; ++meal) {
                // The [] operator adds an empty text for an id the language does not have. Such a
                // label has no ink and is caught by the check of top against bottom.
                const std::string& label = texts[ids[meal]];
                // The letters' inked rows, in units of the tab: the 12-unit cell is centred on it.
                int top = celly, bottom = -1;
                // The characters are read as unsigned, because accented letters lie above 127 and
                // a plain char could make them negative. They would then be skipped as if they
                // were blanks.
                for (unsigned char c : label) {
                    // The first character is the space, which has no ink, and lower codes have no
                    // cell in the sheet.
                    if (c <= DATAGEN_FONT_FIRSTCHAR) continue;
                    const int cell = c - DATAGEN_FONT_FIRSTCHAR, x0 = cell % DATAGEN_FONT_PERROW * cellx, y0 = cell / DATAGEN_FONT_PERROW * celly;
                    // The rows are gathered over the whole label, so a single accent sets the top
                    // and a single descender the bottom. Only pixels at least half opaque count,
                    // which leaves out the faint edges of the strokes.
                    for (int y = 0; y < celly; ++y)
                        for (int x = 0; x < cellx; ++x)
                            if ((sheet.at(x0 + x, y0 + y) >> 24) >= 128) top = std::min(top, y), bottom = std::max(bottom, y);
                }
                // Without any ink top is still celly and bottom still -1, so a missing or blank
                // label stops the test here.
                ASSERT_LE(top, bottom) << language << " " << ids[meal];
                // The character cell, 10.5 units high, is centred on the tab of 11.2 and so begins
                // at 0.35. With 36 rows to a cell, ink on rows 6 to 27 would reach from 0.35 +
                // 10.5 * 6 / 36 = 2.1 to 0.35 + 10.5 * 28 / 36 = 8.52. One is added to bottom
                // because the last row has a height of its own.
                const float inktop = (TABY - SIZEY) / 2 + SIZEY * top / celly, inkbottom = (TABY - SIZEY) / 2 + SIZEY * (bottom + 1) / celly;
                const float width = fit.width(DATAGEN_BODYFONT.name, label, SIZEX);
                ASSERT_GT(width, 0) << language << " " << ids[meal];
                // Besides being a fault in itself, a label wider than the tab would give columns
                // left and right of the pill, so the test must stop before the pixels are read.
                ASSERT_LE(width, TABX) << language << " " << ids[meal] << ": wider than the tab";
                // Every pixel of the pill under the letters, from their left to their right.
                const int x0 = static_cast<int>((TABX - width) / 2 / TABX * pill.sizex), x1 = static_cast<int>((TABX + width) / 2 / TABX * pill.sizex);
                // The rows are rounded outwards, so one the letters cover only in part is looked
                // at too. On a pill 56 pixels high, 5 to the unit, 2.1 to 8.52 becomes the rows 10
                // to 42.
                const int y0 = static_cast<int>(std::floor(inktop / TABY * pill.sizey)), y1 = static_cast<int>(std::ceil(inkbottom / TABY * pill.sizey));
                // This check and the next also keep the loops below inside the pill's pixels.
                ASSERT_GE(y0, 0) << language << " " << ids[meal] << ": the letters rise above the tab";
                ASSERT_LE(y1, pill.sizey) << language << " " << ids[meal] << ": the letters go below the tab";
                // 21 is the highest contrast there can be, white on black, so it is a neutral
                // start for a minimum.
                double worst = 21;
                int bare = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const tkqcolor p = pill.pixel[static_cast<size_t>(y) * pill.sizex + x];
                        // Pixels less than half opaque are holes where the label would stand on
                        // whatever lies behind the tab.
                        bare += p.a < 128;
                        // The tint multiplies each channel: a pill pixel at 255 takes the meal's
                        // own colour and a darker one a darker shade of it. The pill's shading is
                        // therefore part of what is judged.
                        const double under = luminance(static_cast<uint8_t>(p.r * meals[meal].m_iRed / 255), static_cast<uint8_t>(p.g * meals[meal].m_iGreen / 255),
                                                       static_cast<uint8_t>(p.b * meals[meal].m_iBlue / 255));
                        // White has a luminance of 1, hence the 1.05. To reach the 4.5 asked for
                        // below, the tinted pixel may have a luminance of 1.05 / 4.5 - 0.05, about
                        // 0.183, at most. The minimum is kept, so one pixel that is too light
                        // fails the label.
                        worst = std::min(worst, 1.05 / (under + 0.05));
                    }
                EXPECT_EQ(bare, 0) << name << " " << language << " " << ids[meal] << ": letters off the pill";
                EXPECT_GE(worst, 4.5) << name << " " << language << " " << ids[meal];
            }
        }
    }
}

// The logos are drawn in the shape the screens show them at, so that they are not stretched: the
// 256 x 256 GUI units cover the 640 x 480 screen.
TEST_F(DatagenGuiTest, TheLogosHaveTheShapeTheScreensShowThemIn)
{
    const struct {
        const char* sprite;
        float unitsx, unitsy;
    } shown[] = {{"QTV_Logo", 103.6f, 122.6f}, {"PVLogo_Options", 91.6f, 82.90908f}};
    const datagen_tguiart art = realart();
    for (const auto& logo : shown) {
        auto recipe = std::find_if(art.recipes.begin(), art.recipes.end(), [&](const datagen_trecipe& x) { return x.name == logo.sprite; });
        ASSERT_NE(recipe, art.recipes.end()) << logo.sprite;
        const float aspect = static_cast<float>(recipe->sizex) / static_cast<float>(recipe->sizey);
        // A unit is 640 / 256 pixels wide and 480 / 256 high, and the 256 cancels out. QTV_Logo is
        // shown at 103.6 * 640 to 122.6 * 480, a ratio of about 1.127, so a recipe 400 wide would
        // have to be about 355 high.
        const float shownaspect = (logo.unitsx * 640.0f) / (logo.unitsy * 480.0f);
        // Dividing the two ratios makes the tolerance relative: 2 per cent for a wide logo as for
        // a narrow one, which leaves room for sizes in whole pixels.
        EXPECT_NEAR(aspect / shownaspect, 1.0f, 0.02f) << logo.sprite << " is " << recipe->sizex << " x " << recipe->sizey;
    }
}

TEST_F(DatagenGuiTest, EachRegionOfTheStagedAtlasesHoldsItsPaintedSprite)
{
    const datagen_tguiart art = realart();
    datagen_tguifonts fonts;
    std::string error;
    ASSERT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
    // Gathered once, before the loops: the sprites whose pixels in the atlas no longer come from
    // their recipe.
    const std::vector<datagen_tshown> rendered = datagen_thumbnails_shown();
    for (const datagen_tatlasdef& def : art.atlases) {
        tkqcanvas atlas(0, 0);
        datagen_tspriteset set;
        ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", def.name, atlas, set)) << def.name;
        EXPECT_EQ(set.texture, def.name);
        for (const datagen_tregion& r : set.regions) {
            // The thumbnails stage renders some over their stand-ins (its own test looks at them).
            if (std::any_of(rendered.begin(), rendered.end(), [&r](const datagen_tshown& s) { return s.sprite == r.name; })) continue;
            auto recipe = std::find_if(art.recipes.begin(), art.recipes.end(), [&](const datagen_trecipe& x) { return x.name == r.name; });
            ASSERT_NE(recipe, art.recipes.end()) << r.name;
            // A sprite must be in the atlas its recipe names, not merely in some atlas.
            ASSERT_EQ(recipe->atlas, def.name);
            tkqcanvas sprite(0, 0);
            ASSERT_TRUE(datagen_gui_paint(*recipe, fonts, sprite, error)) << error;
            // The two sizes must agree before the loops, which use the region's width and height
            // to index the painted sprite.
            ASSERT_EQ(sprite.sizex, r.w);
            ASSERT_EQ(sprite.sizey, r.h);
            int differing = 0;
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) {
                    // The painted sprite starts at 0, 0, while its copy starts at the region's
                    // corner in the atlas and steps by the atlas's width.
                    const tkqcolor a = sprite.pixel[static_cast<size_t>(y) * r.w + x], b = atlas.pixel[static_cast<size_t>(r.y + y) * atlas.sizex + r.x + x];
                    // Alpha is compared like the colours and no difference is allowed, so the
                    // staged form has to keep every channel exactly.
                    differing += a.a != b.a || a.r != b.r || a.g != b.g || a.b != b.b;
                }
            // Differences are counted and reported once, which gives one message a sprite instead
            // of one a pixel.
            EXPECT_EQ(differing, 0) << r.name;
        }
    }
}

// The menus lay some sprites over others: the camera screen's veil over the views not chosen and
// the skin boxes over their colour swatches must let what lies under them show through.
TEST_F(DatagenGuiTest, TheSpritesLaidOverOthersLetThemShowThrough)
{
    tkqcanvas atlas(0, 0);
    datagen_tspriteset set;
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Menu", atlas, set));
    // Takes coordinates within a region and reads the atlas there, so the checks below need not
    // know where a sprite was packed.
    auto at = [&atlas](const datagen_tregion& r, int x, int y) { return atlas.pixel[static_cast<size_t>(r.y + y) * atlas.sizex + r.x + x]; };
    int checked = 0;
    for (const datagen_tregion& r : set.regions) {
        if (r.name == "WhiteFilter") {
            // Every pixel of the veil must be partly transparent: at 0 it would veil nothing
            // there, at 255 it would hide the view.
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x) ASSERT_TRUE(at(r, x, y).a > 0 && at(r, x, y).a < 255) << x << "," << y;
            ++checked;
        } else if (r.name.rfind("SkinColorButton", 0) == 0) {
            // The middle must be fully clear for the swatch to be seen. The check after it makes
            // sure that the box is not clear altogether: in one of 40 x 30 it looks for the ring
            // at x = (40 - 30) / 2 + 4 = 9, halfway down.
            EXPECT_EQ(at(r, r.w / 2, r.h / 2).a, 0) << r.name;
            // The ring is round: on a wide box it stands in from the sides.
            EXPECT_GT(at(r, std::max(0, (r.w - r.h) / 2) + 4, r.h / 2).a, 0) << r.name << "'s ring";
            ++checked;
        }
    }
    // Without this count, a sprite that was renamed or left out would skip its checks and the test
    // would still pass.
    EXPECT_EQ(checked, 3);
}

TEST(DatagenGui, TheBannerTilesGiveThePaintedPixelsBack)
{
    for (int k : {0, 3}) {
        const tkqcanvas icon = datagen_pictures_saveicon(k);
        const std::string bytes = datagen_pictures_rgb5a3(icon);
        // 48 x 48 pixels at 2 bytes each make 4608.
        ASSERT_EQ(bytes.size(), 4608u);
        const tkqcanvas back = decodergb5a3(bytes, DATAGEN_SAVEICON, DATAGEN_SAVEICON);
        for (size_t i = 0; i < icon.pixel.size(); ++i) {
            const tkqcolor p = icon.pixel[i], q = back.pixel[i];
            ASSERT_EQ(p.a, 255) << i;  // the icon is opaque, so it keeps 5 bits a channel
            // The mask keeps the five bits that the opaque form stores, and the decoder leaves the
            // other three at 0. A red of 203 comes back as 200.
            ASSERT_EQ(q.r, p.r & 0xF8) << i;
            ASSERT_EQ(q.g, p.g & 0xF8) << i;
            ASSERT_EQ(q.b, p.b & 0xF8) << i;
        }
    }
    // A translucent pixel takes the 3-bit alpha form, each channel in 4 bits.
    tkqcanvas tile(4, 4, {0x80, 0x12, 0x34, 0x56});
    // Puts an opaque pixel beside the translucent ones, so both forms occur in one tile and the
    // form is seen to be chosen for each pixel.
    tile.set(1, 0, kqresource_rgb(255, 0, 8));
    const std::string bytes = datagen_pictures_rgb5a3(tile);
    // One tile is 16 pixels of 2 bytes.
    ASSERT_EQ(bytes.size(), 32u);
    // Alpha 0x80 keeps its top 3 bits, which is 4; 0x12, 0x34 and 0x56 keep their top 4, which are
    // 1, 3 and 5. That makes the word 0x4135, high byte first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x41);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x35);
    // The opaque pixel has the top bit set, red 31, green 0 and blue 8 >> 3 = 1, which makes
    // 0xFC01.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0xFC);
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 0x01);
}

TEST_F(DatagenGuiTest, EveryStandAlonePictureLoadsFromThePackAtItsSize)
{
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    datagen_tvalidation validation;
    validation.data = KQ_DATA_DIR;
    validation.stage = KQ_DATA_OUT "/stage";
    std::vector<std::string> errors;
    datagen_pictures_validate(validation, errors);
    EXPECT_TRUE(errors.empty()) << linesof(errors);
    // The validation can only miss what the list does not name, so the list's length is fixed too,
    // at 39 pictures. Adding one means changing this sum.
    EXPECT_EQ(datagen_pictures_expected(KQ_DATA_DIR).size(), 20u + 6 + 4 + 1 + 8);
    kq_filevirtual_delete(mounted);
    kq_filememory_uninstall(DATAGEN_PACK_NAME);
}

TEST_F(DatagenGuiTest, TheContactSheetsEqualTheirGoldens)
{
    datagen_tguifonts fonts;
    std::string error, bytes;
    ASSERT_TRUE(datagen_gui_loadfonts(KQ_DATA_DIR, fonts, error)) << error;
    tkqcanvas atlas(0, 0), strap(0, 0);
    datagen_tspriteset set;
    ASSERT_TRUE(datagen_gui_loadatlas(KQ_DATA_OUT "/stage", "GUI_Common", atlas, set));
    ASSERT_TRUE(kq_hostfile_read(KQ_DATA_OUT "/stage/" + datagen_strap_member('A', "en"), bytes));
    ASSERT_TRUE(datagen_gui_decode(bytes, strap));
    // The first sheet is drawn from the atlas with the regions of its set; the strap picture is
    // compared just as it was decoded from the stage.
    const std::pair<const char*, tkqcanvas> sheets[] = {{"datagen/GUI_Common", datagen_gui_contact(atlas, set, fonts)}, {"datagen/strapA_en", strap}};
    for (const auto& [golden, canvas] : sheets) {
        // The comparison takes plain rgb, so the canvas, which also has alpha, is converted first.
        const datagen_tcanvas rgb = datagen_contact_fromcanvas(canvas);
        EXPECT_TRUE(kq_matchesgolden({static_cast<uint32_t>(rgb.sizex), static_cast<uint32_t>(rgb.sizey), rgb.rgb}, golden, 0)) << golden;
    }
}

} // namespace
