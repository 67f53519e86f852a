/*
 * Checks the description records that the menu builders fill for buttons, labels and images,
 * before any widget is made from them. One parameterised test compares a button of every look in
 * its table with values written out by hand, so a changed size, sprite or colour fails for that
 * look alone. The remaining tests cover a size given by the caller, the exception thrown when a
 * screen refuses a widget, and two lookups that must give a usable answer for values out of range.
 * Only the refused widget involves a screen; the other tests read what the functions return.
 */
#include "game/menus/PVMenuLayout.h"

#include <cstring>

#include "engine/kernel/kq_driver.h"
#include "tests/game/menus/kq_menus_fixture.h"

namespace {

// Holds the parts that differ between looks; what the looks have in common is asserted as literals
// in the test body.
struct LookCase {
    eMenuButtonLook look;
    const char *unfocused, *focused;
    float width, height, fontWidth, fontHeight;
    Color text;
};

// Blue is a text colour only, while white is both the text of the quarter looks and the expected
// tint and border of every look.
constexpr Color LAYOUT_BLUE = {12, 76, 105, 255};
constexpr Color LAYOUT_WHITE = {255, 255, 255, 255};

// Compares channel by channel with non-fatal checks, so one run reports every channel that
// differs.
void expectcolor(Color actual, Color expected)
{
    EXPECT_EQ(actual.m_iRed, expected.m_iRed);
    EXPECT_EQ(actual.m_iGreen, expected.m_iGreen);
    EXPECT_EQ(actual.m_iBlue, expected.m_iBlue);
    EXPECT_EQ(actual.m_iAlpha, expected.m_iAlpha);
}

// Joins the menu fixture to the table, so each look runs as a test of its own with a fresh
// fixture.
class MenuLookTest : public KqMenuStateTest, public ::testing::WithParamInterface<LookCase> {};

// A button of a look, with no size of its own at layer 6: the look's sprites (unfocused also
// disabled, focused also activated), size, font size and text colour, and the menus' common fields.
TEST_P(MenuLookTest, AButtonOfTheLookHasItsSpritesSizeAndFont)
{
    const LookCase& c = GetParam();
    // The place reads name, x, y, layer, width, height; a zero width and height ask for the look's
    // own size.
    WGButtonDesc desc = menu_buttondesc(c.look, {"B", 3, 4, 6, 0, 0}, "GAME1");
    EXPECT_STREQ(desc.sUnfocusedSpriteName.getstrbuffer(), c.unfocused);
    EXPECT_STREQ(desc.sDisabledSpriteName.getstrbuffer(), c.unfocused);
    EXPECT_STREQ(desc.sFocusedSpriteName.getstrbuffer(), c.focused);
    EXPECT_STREQ(desc.sActivatedSpriteName.getstrbuffer(), c.focused);
    EXPECT_FLOAT_EQ(desc.vDimension.x, c.width);
    EXPECT_FLOAT_EQ(desc.vDimension.y, c.height);
    EXPECT_FLOAT_EQ(desc.vFontSize.x, c.fontWidth);
    EXPECT_FLOAT_EQ(desc.vFontSize.y, c.fontHeight);
    expectcolor(desc.oTextColor, c.text);
    expectcolor(desc.oColor, LAYOUT_WHITE);
    expectcolor(desc.oBorderColor, LAYOUT_WHITE);
    EXPECT_EQ(desc.iRenderType, 18);
    EXPECT_FLOAT_EQ(desc.vScaleIncrementOnHover.x, 0.5f);
    EXPECT_FLOAT_EQ(desc.vScaleIncrementOnHover.y, 0.5f);
    EXPECT_STREQ(desc.sFontName.getstrbuffer(), "Font_FrutigerLinotype");
    EXPECT_EQ(desc.eAlign, E_CENTERED);
    EXPECT_EQ(desc.eAlignment, ALIGN_CENTER);
    EXPECT_STREQ(desc.sEnteredSoundName, "MenuButtonEnter");
    // The exit sound is a null pointer, not an empty name.
    EXPECT_EQ(desc.sExitedSoundName, nullptr);
    EXPECT_STREQ(desc.sClickedSoundName, "MenuButtonClicked");
    EXPECT_STREQ(desc.sID, "GAME1");
    EXPECT_STREQ(desc.sName.getstrbuffer(), "B");
    EXPECT_FLOAT_EQ(desc.vPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(desc.vPosition.y, 4.0f);
    // The layer counts from the driver's near limit, so layer 6 lands at that limit plus 6 and the
    // check holds whatever the limit is.
    EXPECT_FLOAT_EQ(desc.vPosition.z, kq_driver_getznearlimit() + 6.0f);
}

// The four quarter looks share size, font and white text and differ only in their sprites, so a
// mixed-up corner shows only in the sprite checks.
INSTANTIATE_TEST_SUITE_P(
    Looks, MenuLookTest,
    ::testing::Values(
        LookCase{MENU_LOOK_SMALL, "SmallButtonUnfocused", "SmallButtonFocused", 56, 23, 10, 12, LAYOUT_BLUE},
        LookCase{MENU_LOOK_LONG, "LongButtonUnfocused", "LongButtonFocused", 230.2f, 17, 8, 10, LAYOUT_BLUE},
        LookCase{MENU_LOOK_BIG, "BigButtonUnfocused", "BigButtonFocused", 84, 23, 8, 10, LAYOUT_BLUE},
        LookCase{MENU_LOOK_QUARTER_TL, "MenuButtonTLUnfocused", "MenuButtonTLFocused", 85.6f, 22.5f, 11, 14,
                 LAYOUT_WHITE},
        LookCase{MENU_LOOK_QUARTER_BL, "MenuButtonBLUnfocused", "MenuButtonBLFocused", 85.6f, 22.5f, 11, 14,
                 LAYOUT_WHITE},
        LookCase{MENU_LOOK_QUARTER_TR, "MenuButtonTRUnfocused", "MenuButtonTRFocused", 85.6f, 22.5f, 11, 14,
                 LAYOUT_WHITE},
        LookCase{MENU_LOOK_QUARTER_BR, "MenuButtonBRUnfocused", "MenuButtonBRFocused", 85.6f, 22.5f, 11, 14,
                 LAYOUT_WHITE}));

using MenuLayoutTest = KqMenuStateTest;

// The big look alone would give 84 by 23; the 40 by 9 in the place must win over it.
TEST_F(MenuLayoutTest, APlaceWithASizeKeepsItAndLabelsAndImagesKeepTheRecordDefaults)
{
    const WGButtonDesc button = menu_buttondesc(MENU_LOOK_BIG, {"B", 0, 0, 0, 40, 9}, "X");
    EXPECT_FLOAT_EQ(button.vDimension.x, 40.0f);
    EXPECT_FLOAT_EQ(button.vDimension.y, 9.0f);

    WGLabelDesc label = menu_labeldesc({"L", 1, 2, 3, 50, 60}, kq_vector2d(10, 13), "WELCOME1", LAYOUT_BLUE);
    EXPECT_STREQ(label.sFontName.getstrbuffer(), "Font_FrutigerLinotype");
    EXPECT_FLOAT_EQ(label.vFontSize.y, 13.0f);
    EXPECT_FLOAT_EQ(label.vPosition.z, kq_driver_getznearlimit() + 3.0f);
    EXPECT_EQ(label.iSpaceBetweenWords, 8);
    EXPECT_EQ(label.iFadeIn, 0);
    EXPECT_FLOAT_EQ(label.fDisplayDuration, -1.0f);
    EXPECT_FLOAT_EQ(label.fFadeSpeed, 5.0f);
    EXPECT_EQ(label.eAlignment, ALIGN_LEFT);
    EXPECT_EQ(label.iMultiline, 0);
    EXPECT_EQ(label.iShadow, 1);
    EXPECT_EQ(label.eAnimationType, NO_ANIM);
    EXPECT_FLOAT_EQ(label.fAnimationSpeed, 0.3f);
    // The text id given to the builder does not end up here: the literal text stays null.
    EXPECT_EQ(label.sLabel, nullptr);

    WGImageDesc image = menu_imagedesc({"I", 0, 0, 1598, 4, 4}, "QTV_Logo");
    EXPECT_STREQ(image.sSpriteName.getstrbuffer(), "QTV_Logo");
    EXPECT_EQ(image.iVertical, 0);
    EXPECT_EQ(image.iRotate, 0);
    EXPECT_FLOAT_EQ(image.vPosition.z, kq_driver_getznearlimit() + 1598.0f);
    expectcolor(image.oColor, LAYOUT_WHITE);
}

TEST_F(MenuLayoutTest, AWidgetThatCannotBeAddedIsDeletedAndNamedInTheMessage)
{
    // With the pictures loaded, a missing sprite cannot be what makes the add fail.
    loadmenusprites();
    PVMenuScreen unbuilt; // never created: it takes no widget
    WGImageDesc desc = menu_imagedesc({"Logo", 0, 0, 0, 4, 4}, "QTV_Logo");
    try {
        // The file and line are plain arguments here, so the test can expect them back unchanged
        // in the exception, with the given words appended to the fixed start of the message.
        menu_addwidget<WGImage>(&unbuilt, &desc, "logo !", "PVTest.h", 12);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Exception while adding logo !");
        EXPECT_STREQ(e.m_sFile, "PVTest.h");
        EXPECT_EQ(e.m_iLine, 12);
    }
}

struct TraineeCase {
    int sex, skin;
    eTraineeType expected;
};

// A sex other than the male value counts as female and an unknown skin as European, each corrected
// on its own: {5, Asian} keeps the skin and gives the Asian woman, while {-3, 99} falls back on
// both.
TEST(MenuTraineeType, EachAvatarHasItsTraineeAndStoredOutliersStayWithinTheSix)
{
    const TraineeCase cases[] = {
        {SEX_MALE, SKIN_EUROPEAN, TRAINEE_EUROPEAN_MAN},     {SEX_MALE, SKIN_AFRICAN, TRAINEE_AFRICAN_MAN},
        {SEX_MALE, SKIN_ASIAN, TRAINEE_ASIAN_MAN},           {SEX_FEMALE, SKIN_EUROPEAN, TRAINEE_EUROPEAN_WOMAN},
        {SEX_FEMALE, SKIN_AFRICAN, TRAINEE_AFRICAN_WOMAN},   {SEX_FEMALE, SKIN_ASIAN, TRAINEE_ASIAN_WOMAN},
        {SEX_MALE, 7, TRAINEE_EUROPEAN_MAN},                 {SEX_FEMALE, -1, TRAINEE_EUROPEAN_WOMAN},
        {5, SKIN_ASIAN, TRAINEE_ASIAN_WOMAN},                {-3, 99, TRAINEE_EUROPEAN_WOMAN}};
    // The sex and skin are printed with a failure because all rows share this one check.
    for (const TraineeCase& c : cases)
        EXPECT_EQ(menu_traineetype(c.sex, c.skin), c.expected) << c.sex << " " << c.skin;
}

// The codes are the program's own: Dutch is "du" and German is "ge", not the ISO "nl" and "de".
// Unknown, empty and null codes must all end in English, so the lookup has to test for null before
// it compares.
TEST(MenuLanguageOfCode, KnownCodesGiveTheirIndexOthersEnglish)
{
    EXPECT_EQ(menu_languageofcode("fr"), WGApp::FRENCH);
    EXPECT_EQ(menu_languageofcode("du"), WGApp::DUTCH);
    EXPECT_EQ(menu_languageofcode("ge"), WGApp::GERMAN);
    EXPECT_EQ(menu_languageofcode("xx"), WGApp::ENGLISH);
    EXPECT_EQ(menu_languageofcode(""), WGApp::ENGLISH);
    EXPECT_EQ(menu_languageofcode(nullptr), WGApp::ENGLISH);
}

} // namespace
