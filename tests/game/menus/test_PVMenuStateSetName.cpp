/*
 * Types names on the name screen's keyboard and checks the field, the profile record and the way
 * out. The screen starts from the current record's name and edits it on its own; Validate stores
 * the result and leads to the age screen. Back makes the previous slot current again and keeps the
 * record of an existing player, but puts a new one back to its defaults.
 */
#include <string>

#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateSetAge.h"
#include "game/menus/PVMenuStateSetName.h"
#include "tests/game/menus/kq_wizard_fixture.h"

namespace {

// Keys by column and row of the keyboard.
struct Cell {
    // The column comes first, as in m_pKeyboardButtons. Some cells have no key, so a Cell used for
    // a press must name one that does.
    int column, row;
};
constexpr Cell NAMETEST_DELETE = {0, 0};
constexpr Cell NAMETEST_SHIFT = {0, 2};
constexpr Cell NAMETEST_SPACE = {10, 3};
constexpr Cell NAMETEST_A = {1, 1};
constexpr Cell NAMETEST_B = {5, 3};

class MenuNameTest : public KqWizardTest {
protected:
    // Null until open() has run, and key(), type() and name() go through it, so each test calls
    // open() first.
    PVMenuStateSetName* screen = nullptr;

    // The name entry on the record, made current with the slot given as the way back.
    void open(int slot, int previous)
    {
        // The slot to return to is kept on the record itself. It and the current profile are set
        // before the screen is entered, since the screen works on the current one.
        record(slot)->SetPreviousProfileID(static_cast<uint8_t>(previous));
        profiles()->SetCurrentProfile(static_cast<uint8_t>(slot));
        screen = enter<PVMenuStateSetName>();
        settle();
    }
    WGButton* key(Cell cell) const { return screen->m_pKeyboardButtons[cell.column][cell.row]; }
    // Keys are pressed in the order given, so a shift in the list affects the letters after it.
    void type(std::initializer_list<Cell> cells)
    {
        for (Cell cell : cells) pressat(key(cell));
    }
    // Reads the field on the screen, which can differ from the record until Validate.
    std::u16string name() const { return kq_wizardtext(screen->m_pNameField->GetText()); }
};

TEST_F(MenuNameTest, TheKeyboardHasFortySixKeysOfTheirKinds)
{
    open(0, 3);
    // Columns 0 to 11 and rows 0 to 3 make 48 cells; two in column 0 are empty, which leaves 46
    // keys.
    int keys = 0;
    for (auto& column : screen->m_pKeyboardButtons)
        for (WGButton* button : column) keys += button != nullptr ? 1 : 0;
    EXPECT_EQ(keys, 46);
    EXPECT_EQ(screen->m_pKeyboardButtons[0][1], nullptr);
    EXPECT_EQ(screen->m_pKeyboardButtons[0][3], nullptr);
    EXPECT_STREQ(key(NAMETEST_SPACE)->m_sName.getstrbuffer(), "KeyboardSpace");
    // Keys stand 18.5 apart across and 19.3 down from the first at 18.6, 131.6, so this one is at
    // 222.1, 189.5.
    EXPECT_FLOAT_EQ(key({11, 3})->GetX(), 18.6f + 18.5f * 11);
    EXPECT_FLOAT_EQ(key({11, 3})->GetY(), 131.6f + 19.3f * 3);
    EXPECT_EQ(kq_wizardtext(key({11, 3})->GetText()), u"ç");
    EXPECT_EQ(screen->m_pCurrentPlayerLabel->IsVisible(), 0);
}

TEST_F(MenuNameTest, ANameStopsAtNineCharactersAndDeleteTakesTheLastOff)
{
    open(0, 3);
    // Delete on an empty name must leave it empty.
    type({NAMETEST_DELETE});
    EXPECT_EQ(name(), u"");
    // These nine keys fill the name exactly; a further letter and a further blank are then both
    // refused.
    type({NAMETEST_A, NAMETEST_B, NAMETEST_SPACE, {1, 0}, {11, 0}, {7, 3}, {8, 3}, {9, 3}, {11, 2}});
    EXPECT_EQ(name(), u"ab 1é-.'ô");
    type({NAMETEST_A, NAMETEST_SPACE});
    EXPECT_EQ(name(), u"ab 1é-.'ô");
    type({NAMETEST_DELETE});
    EXPECT_EQ(name(), u"ab 1é-.'");
    EXPECT_EQ(screen->m_pNameField->GetColor().m_iAlpha, 0) << "each change fades the name in again";
}

TEST_F(MenuNameTest, ShiftChangesTheLettersOnlyAndTypedCapitalsStay)
{
    open(0, 3);
    // The second shift switches capitals off again, so the same key gives "A" and then "a".
    type({NAMETEST_SHIFT, NAMETEST_A, NAMETEST_SHIFT, NAMETEST_A});
    EXPECT_EQ(name(), u"Aa");
    type({NAMETEST_SHIFT});
    // Only the letters have a capital form. Digits, accented letters, punctuation and the shift
    // key's own "Aa" read the same with shift on.
    const struct {
        Cell cell;
        std::u16string shown;
    } cases[] = {{{1, 1}, u"A"}, {{10, 2}, u"M"},  {{6, 3}, u"N"},  {{1, 0}, u"1"},  {{11, 0}, u"é"},
                 {{11, 1}, u"è"}, {{11, 2}, u"ô"}, {{11, 3}, u"ç"}, {{7, 3}, u"-"},  {{8, 3}, u"."},
                 {{9, 3}, u"'"},  {{0, 2}, u"Aa"}};
    for (const auto& c : cases)
        EXPECT_EQ(kq_wizardtext(key(c.cell)->GetText()), c.shown) << c.cell.column << "," << c.cell.row;
    EXPECT_EQ(key(NAMETEST_SPACE)->GetText()[0], 135);
    EXPECT_EQ(key(NAMETEST_DELETE)->GetText()[0], 127);
}

TEST_F(MenuNameTest, ValidateNeedsMoreThanBlanks)
{
    open(0, 3);
    type({NAMETEST_SPACE, NAMETEST_SPACE, NAMETEST_SPACE});
    pressat(screen->m_pValidateButton);
    // With nothing but blanks Validate does not leave the screen; one letter is enough to let it
    // through.
    EXPECT_EQ(machine->m_pCurrentState, screen);
    type({NAMETEST_A});
    pressat(screen->m_pValidateButton);
    ASSERT_NE(current<PVMenuStateSetAge>(), nullptr);
    // The blanks in front are stored as typed and not trimmed.
    EXPECT_EQ(kq_wizardtext(reinterpret_cast<const uint16_t*>(record(0)->GetName())), u"   a");
}

// A name stored without its terminator is read within its field: nine characters at most.
TEST_F(MenuNameTest, ADamagedStoredNameIsReadWithinItsField)
{
    seed(1, u"Bob");
    // Fills the whole field, the place of the terminator included, so nothing in the record marks
    // the end of the name.
    for (char16_t& unit : record(1)->m_sName) unit = u'x';
    open(1, 3);
    // The screen took nine characters from the record, so its name is already full and this letter
    // is refused. The field therefore still shows the record's ten. Delete then takes the ninth
    // off and the field changes to the eight that are left.
    type({NAMETEST_A});
    EXPECT_EQ(name(), u"xxxxxxxxxx") << "untouched, the field shows the record";
    type({NAMETEST_DELETE});
    EXPECT_EQ(name(), u"xxxxxxxx");
}

TEST_F(MenuNameTest, BackResetsANewRecordAndReturnsToThePlayerBefore)
{
    // Each value differs from the default expected after Back, so a field the reset forgot would
    // show up below.
    record(1)->SetAge(40);
    record(1)->SetHeight(1.9f);
    record(1)->SetWeight(90);
    record(1)->SetSex(SEX_MALE);
    record(1)->SetAvatarSex(SEX_MALE);
    record(1)->SetAvatarSkin(SKIN_ASIAN);
    record(1)->SetAvatarKit(4);
    seed(2, u"Eve");
    open(1, 2);
    // Typed but not validated, so this letter must not reach the record.
    type({NAMETEST_A});
    pressat(screen->m_pReturnButton);
    ASSERT_NE(current<PVMenuStateCreateProfil>(), nullptr);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 2);
    const PVProfile* reset = record(1);
    EXPECT_EQ(reset->GetName()[0], 0);
    // The defaults lie inside the ranges that the age and measures screens accept, so a reset
    // record can go through both.
    EXPECT_EQ(reset->GetAge(), 25u);
    EXPECT_FLOAT_EQ(reset->GetHeight(), 1.7f);
    EXPECT_EQ(reset->GetWeight(), 65);
    EXPECT_EQ(reset->GetSex(), SEX_FEMALE);
    EXPECT_EQ(reset->GetAvatarSex(), SEX_FEMALE);
    EXPECT_EQ(reset->GetAvatarSkin(), SKIN_EUROPEAN);
    EXPECT_EQ(reset->GetAvatarKit(), 1);
}

TEST_F(MenuNameTest, BackOnAPlayerKeepsItsData)
{
    // Slot 0 is seeded as a player, so Back keeps its age of 40, where the new record in the test
    // above goes back to 25.
    seed(0, u"Ana");
    record(0)->SetAge(40);
    open(0, 3);
    type({NAMETEST_B});
    // Typing goes on from the stored name and does not replace it.
    EXPECT_EQ(name(), u"Anab");
    pressat(screen->m_pReturnButton);
    EXPECT_EQ(kq_wizardtext(reinterpret_cast<const uint16_t*>(record(0)->GetName())), u"Ana");
    EXPECT_EQ(record(0)->GetAge(), 40u);
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 3);
}

TEST_F(MenuNameTest, KeysGrowUnderThePointerAndShrinkWhenItLeaves)
{
    open(0, 3);
    // The pointer starts off the keyboard, so that the first key is not already grown when it is
    // pointed at.
    pointaway();
    for (Cell cell : {NAMETEST_A, NAMETEST_SPACE}) {
        WGButton* button = key(cell);
        hoverat(button);
        // The new size is checked after ten steps, both when the pointer arrives and when it
        // leaves.
        step(10);
        EXPECT_FLOAT_EQ(button->GetWidth(), 19.3f);
        EXPECT_EQ(button->GetLabelWidget()->GetColor().m_iRed, s_MenuFontColorGreen.m_iRed);
        pointaway();
        step(10);
        EXPECT_FLOAT_EQ(button->GetWidth(), 14.3f);
        EXPECT_FLOAT_EQ(button->GetHeight(), 16.6f);
    }
}

} // namespace
