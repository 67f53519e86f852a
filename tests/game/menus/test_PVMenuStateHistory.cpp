/*
 * Checks the workout history table: which entries its eight rows show, how the sort button and the
 * arrows move through them, how the cells are filled and shaded, and where the return button
 * leads. Tests add entries to the current player before open(), which enters the screen and lets
 * it settle on that history. Entry lengths double as labels in the scrolling and sorting tests, so
 * rows() can tell from the length column which entries are on show and in what order.
 */
#include "game/menus/PVMenuStateHistory.h"

#include "framework/wg_date.h"
#include "game/menus/PVMenuStateProfileManagerData.h"
#include "tests/game/menus/kq_profilescreens_fixture.h"

namespace {

constexpr Color HISTORYTEST_BLUE = {12, 76, 105, 50};
constexpr Color HISTORYTEST_GREEN = {48, 194, 161, 50};

// Alpha counts as well, since both shades are expected with an alpha of 50.
bool historytest_same(Color a, Color b)
{
    return a.m_iRed == b.m_iRed && a.m_iGreen == b.m_iGreen && a.m_iBlue == b.m_iBlue && a.m_iAlpha == b.m_iAlpha;
}

class HistoryScreenTest : public KqProfileScreensTest {
protected:
    PVMenuStateHistory* history = nullptr;

    // Entries of these lengths in seconds, a day apart from 5 January 2009 (a Monday), strength
    // work on the abdominals unless cardio is asked.
    void record(const std::vector<int>& lengths, eExerciseType type = EXERCISE_TYPE_RENFO)
    {
        // A day is 86400 seconds, so the third entry falls on 7 January. The dates start again at
        // the 5th with each call, so entries from a second call can be older than those already
        // added.
        const uint32_t first = WGDate::GetTime(5, WGDate::MONTH_JANUARY, 2009);
        for (size_t i = 0; i < lengths.size(); ++i)
            player()->AddHistoryElement({MUSCLE_GROUP_ABDOMINAL, type, lengths[i], first + 86400u * static_cast<uint32_t>(i)});
    }
    void open()
    {
        history = enter<PVMenuStateHistory>();
        settle();
    }
    // The entry each row shows by its minutes (the tests give entry i i minutes), -1 for a blank row.
    std::vector<int> rows() const
    {
        std::vector<int> shown;
        for (WGLabel* label : history->m_pLengthText) {
            const std::u16string minutes = text(label);
            // A blank row holds a single space, which stoi would reject with an exception, so it
            // is mapped to -1 first. Digits are plain ASCII and survive the narrowing to
            // std::string.
            shown.push_back(minutes == u" " ? -1 : std::stoi(std::string(minutes.begin(), minutes.end())));
        }
        return shown;
    }
    // A count of 3 gives lengths of 0, 60 and 120 seconds, which the rows show as 0, 1 and 2.
    static std::vector<int> minutes(int count)
    {
        std::vector<int> lengths;
        for (int i = 0; i < count; ++i) lengths.push_back(60 * i);
        return lengths;
    }
};

TEST_F(HistoryScreenTest, WithoutHistoryTheRowsStayBlankAndTheArrowsInert)
{
    open();
    EXPECT_EQ(rows(), std::vector<int>(8, -1));
    for (WGButton* arrow : {history->m_pNextArrow, history->m_pPreviousArrow}) {
        pressat(arrow);
        // With nothing to scroll to, the index of the first entry may move neither to 1 nor to -1.
        EXPECT_EQ(history->m_iFirstHistory, 0);
    }
    for (int row = 0; row < PVMenuStateHistory::NB_ROWS; ++row) {
        EXPECT_TRUE(historytest_same(history->m_pDateBackgrounds[row]->GetColor(), HISTORYTEST_BLUE));
        EXPECT_EQ(text(history->m_pMinText[row]), u" ");
    }
}

TEST_F(HistoryScreenTest, TheSortArrowReversesTheRowsShown)
{
    record(minutes(5));
    open();
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1}));
    pressat(history->m_pSortArrow);
    // Only the entries change places; the three rows without one stay blank at the bottom in both
    // orders.
    EXPECT_EQ(rows(), (std::vector<int>{4, 3, 2, 1, 0, -1, -1, -1}));
    EXPECT_EQ(sprite(history->m_pSortArrow->m_pButtonImage), "HistoryArrowUp");
    pressat(history->m_pSortArrow);
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3, 4, -1, -1, -1}));
    EXPECT_EQ(sprite(history->m_pSortArrow->m_pButtonImage), "HistoryArrowDown");
}

// Down always moves the list towards the entries shown below, in both orders, and stops at the end.
TEST_F(HistoryScreenTest, TheArrowsScrollOneEntryAPressWithinTheList)
{
    record(minutes(12));
    open();
    for (int press = 1; press <= 5; ++press) {
        pressat(history->m_pNextArrow);
        // Twelve entries less eight rows leave 4 as the highest first index, so the fifth press
        // changes nothing.
        EXPECT_EQ(history->m_iFirstHistory, std::min(press, 4));
    }
    EXPECT_EQ(rows(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    pressat(history->m_pSortArrow);
    // Sorting keeps the window where it is: entries 4 to 11 stay on show and are only read from
    // the other end.
    EXPECT_EQ(history->m_iFirstHistory, 4);
    EXPECT_EQ(rows(), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4}));
    for (int press = 1; press <= 5; ++press) {
        pressat(history->m_pNextArrow);
        // In reversed order the lower entries lie further down, so the same arrow now lowers the
        // index to 3, 2, 1 and 0 and then stops; the other arrow raises it again.
        EXPECT_EQ(history->m_iFirstHistory, std::max(4 - press, 0));
    }
    pressat(history->m_pPreviousArrow);
    EXPECT_EQ(history->m_iFirstHistory, 1);
}

TEST_F(HistoryScreenTest, ARowShowsWholeMinutesTheDateTheTypeAndTheMuscleOfStrengthWork)
{
    record({90, 59});
    // This entry is dated 5 January again, earlier than the row above it. It is still expected
    // third, so rows follow the order of adding and not the date.
    record({600}, EXERCISE_TYPE_CARDIO);
    open();
    // Seconds are cut off, not rounded: 90 gives 1 minute and 59 gives 0. The cardio entry carries
    // the abdominal group too, yet its muscle cell is blank.
    const struct {
        std::u16string minutes, date, type, muscle;
    } cases[] = {{u"1", u"5 Jan. 2009", u"Strength", u"Stomach"},
                 {u"0", u"6 Jan. 2009", u"Strength", u"Stomach"},
                 {u"10", u"5 Jan. 2009", u"Cardio.", u" "}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(text(history->m_pLengthText[row]), cases[row].minutes) << row;
        // The label has to show the row's own buffer inside the screen, not merely an equal text.
        EXPECT_EQ(history->m_pLengthText[row]->GetText(), history->m_TabLength[row]);
        EXPECT_EQ(text(history->m_pMinText[row]), u"Mins");
        EXPECT_EQ(text(history->m_pDateText[row]), cases[row].date) << row;
        EXPECT_EQ(history->m_pDateText[row]->GetText(), history->m_TabDate[row]);
        EXPECT_EQ(text(history->m_pTypeText[row]), cases[row].type) << row;
        EXPECT_EQ(text(history->m_pMuscleText[row]), cases[row].muscle) << row;
    }
}

// Rows change shade when an entry falls in a later week than the entry before it.
TEST_F(HistoryScreenTest, RowsAreShadedByCalendarWeek)
{
    const auto day = [](unsigned d) { return WGDate::GetTime(d, WGDate::MONTH_JANUARY, 2009); };
    // 11 January 2009 is a Sunday, 12 a Monday, 18 a Sunday.
    for (uint32_t date : {day(11), day(12), day(18), day(19)})
        player()->AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 60, date});
    open();
    // The 11th and 12th are one day apart but in different weeks, so the shade flips to green. The
    // 12th and 18th share a week and keep it, and the 19th starts the next one and flips back to
    // blue.
    const Color expected[] = {HISTORYTEST_BLUE, HISTORYTEST_GREEN, HISTORYTEST_GREEN, HISTORYTEST_BLUE};
    for (int row = 0; row < 4; ++row)
        for (WGImage* cell : {history->m_pDateBackgrounds[row], history->m_pLengthBackgrounds[row],
                              history->m_pTypeBackgrounds[row], history->m_pMuscleGroupBackgrounds[row]})
            EXPECT_TRUE(historytest_same(cell->GetColor(), expected[row])) << row;
}

// A damaged save may keep a count beyond the 200 entries a profile holds: the table pages over
// those 200 only.
TEST_F(HistoryScreenTest, ACountBeyondTheHistoryPagesOverItsEntriesOnly)
{
    record(minutes(3));
    player()->m_iHistoryCount = 5000;
    open();
    for (int press = 0; press < 300; ++press) history->Scroll(1);
    // 200 entries less 8 rows make 192 the last valid first index, which 300 steps overshoot. A
    // limit taken from the stored count of 5000 would let the index run on to 300.
    EXPECT_EQ(history->m_iFirstHistory, PVProfile::MAX_HISTORY - PVMenuStateHistory::NB_ROWS);
    // A negative count has to be treated like an empty history, although three entries are still
    // stored.
    player()->m_iHistoryCount = -4;
    history->RefreshLabels();
    EXPECT_EQ(rows(), std::vector<int>(8, -1));
}

// A month text longer than the date's buffer is cut, the text kept terminated.
TEST_F(HistoryScreenTest, ALongMonthTextIsCutWithinTheDateBuffer)
{
    const std::u16string month(80, u'x');
    table = kq_localetable({{"PV_JANUARY", month}, {"GENERIC0", u" "}});
    WGSubTitle::SetLanguageDatas(0, "en", table.data(), static_cast<int>(table.size()));
    WGSubTitle::getsingleton()->SetLanguage("en");
    record({60});
    open();
    // The day and its space take two units and the terminator one, which leaves DATE_UNITS - 3 for
    // the month; the year no longer fits.
    EXPECT_EQ(text(history->m_pDateText[0]), u"5 " + month.substr(0, PVMenuStateHistory::DATE_UNITS - 3));
}

TEST_F(HistoryScreenTest, TheButtonLeadsBackOrValidatesAfterTheUpdateQuestion)
{
    open();
    EXPECT_EQ(id(history->m_pReturnButton->GetLabelWidget()), "GENERIC1");
    pressat(history->m_pReturnButton);
    EXPECT_NE(current<PVMenuStateProfileManagerData>(), nullptr);

    // The flag is set before the screen is opened anew. It turns the button's label from GENERIC1
    // to GENERIC2, and the press clears it, so a later visit starts without it.
    profiles()->SetToHistorical(1);
    open();
    EXPECT_EQ(id(history->m_pReturnButton->GetLabelWidget()), "GENERIC2");
    pressat(history->m_pReturnButton);
    EXPECT_EQ(profiles()->GetToHistorical(), 0);
}

} // namespace
