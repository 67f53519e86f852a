/*
 * Checks WGDate's conversions in both directions: GetTime turns day, month and year into a number
 * of seconds, and the Calculate functions take that number apart again. Expected values come from
 * fixed tables and from date_fromhost, which asks the C library. The value is the Unix time plus
 * one, so 1 January 1970 is 1 and not 0. The last test moves the host clock that GetTime without
 * arguments reads, and sets it back to 0 when done.
 */
#include "framework/wg_date.h"

#include <ctime>

#include <gtest/gtest.h>

#include "platform/os.h"

namespace {

using M = WGDate::eMonth;

// The host's calendar (proleptic Gregorian, UTC) as a second opinion.
uint32_t date_fromhost(int day, int month, int year)
{
    std::tm tm{};
    tm.tm_mday = day;
    tm.tm_mon = month;
    tm.tm_year = year - 1900;
    // Adds the one second by which WGDate's values lead Unix time. timegm also normalises its
    // input, so month 12 means January of the next year.
    return static_cast<uint32_t>(timegm(&tm)) + 1;
}

TEST(DateTest, DatesOfKnownDays)
{
    const struct {
        unsigned day;
        M month;
        unsigned year;
        uint32_t value;
        // Counted from 0: 31 December is 365 in the leap year 2008 and 364 in 2007.
        unsigned dayinyear;
        WGDate::eDay weekday;
    } cases[] = {
        {1, WGDate::MONTH_JANUARY, 1970, 1, 0, WGDate::DAY_THURSDAY},
        {1, WGDate::MONTH_JANUARY, 2000, 946684801, 0, WGDate::DAY_SATURDAY},
        {31, WGDate::MONTH_DECEMBER, 2008, date_fromhost(31, 11, 2008), 365, WGDate::DAY_WEDNESDAY},
        {31, WGDate::MONTH_DECEMBER, 2007, date_fromhost(31, 11, 2007), 364, WGDate::DAY_MONDAY},
        {1, WGDate::MONTH_FEBUARY, 2009, date_fromhost(1, 1, 2009), 31, WGDate::DAY_SUNDAY},
    };
    for (const auto& c : cases) {
        const uint32_t value = WGDate::GetTime(c.day, c.month, c.year);
        EXPECT_EQ(value, c.value) << c.year;
        EXPECT_EQ(WGDate::CalculateDaysInYear(value), c.dayinyear) << c.year;
        EXPECT_EQ(WGDate::CalculateDayInWeek(value), c.weekday) << c.year;
        EXPECT_EQ(WGDate::CalculateMonth(value), c.month) << c.year;
        EXPECT_EQ(WGDate::CalculateDayInMonth(value), c.day) << c.year;
    }
}

TEST(DateTest, LeapDaysFollowTheGregorianRule)
{
    constexpr uint32_t day = 86400;
    EXPECT_EQ(WGDate::GetTime(1, WGDate::MONTH_MARCH, 2008) - WGDate::GetTime(29, WGDate::MONTH_FEBUARY, 2008), day);
    EXPECT_EQ(WGDate::GetTime(1, WGDate::MONTH_MARCH, 2007) - WGDate::GetTime(28, WGDate::MONTH_FEBUARY, 2007), day);
    // 1 March is day 60 of the year only in a leap year.
    const struct {
        unsigned year;
        // Also counted from 0, so a leap year has 31 + 29 = 60 days before 1 March. 2100 divides
        // by 100 but not by 400, 2000 by both.
        unsigned march1;
    } years[] = {{2000, 60}, {2100, 59}, {2008, 60}, {2007, 59}};
    for (const auto& y : years)
        EXPECT_EQ(WGDate::CalculateDaysInYear(WGDate::GetTime(1, WGDate::MONTH_MARCH, y.year)), y.march1) << y.year;
    // Years before 1971 add no whole years: 1 March of 1900 counts as 1970's, 1904's a day later.
    EXPECT_EQ(WGDate::GetTime(1, WGDate::MONTH_MARCH, 1900), WGDate::GetTime(1, WGDate::MONTH_MARCH, 1970));
    EXPECT_EQ(WGDate::GetTime(1, WGDate::MONTH_MARCH, 1904), WGDate::GetTime(2, WGDate::MONTH_MARCH, 1970));
    EXPECT_EQ(WGDate::CalculateDayWithEMonth(WGDate::MONTH_MARCH, 0), 59u);
    EXPECT_EQ(WGDate::CalculateDayWithEMonth(WGDate::MONTH_MARCH, 1), 60u);
    EXPECT_EQ(WGDate::CalculateDayWithEMonth(WGDate::MONTH_FEBUARY, 1), 31u);
    // Months run from 0 to 11, so 12 is the first value out of range and yields 0.
    EXPECT_EQ(WGDate::CalculateDayWithEMonth(static_cast<M>(12), 1), 0u);
}

// Every day from 1970 to 2100 comes back as itself, matches the host's calendar and weekday.
TEST(DateTest, EveryDayRoundTrips)
{
    uint32_t previous = 0;
    for (unsigned year = 1970; year <= 2100; ++year)
        for (int month = 0; month < WGDate::MONTH_COUNT; ++month) {
            // For December this asks for month 12, which date_fromhost accepts. The extra second
            // cancels out in the difference.
            const unsigned length = date_fromhost(1, month + 1, year) - date_fromhost(1, month, year);
            for (unsigned day = 1; day <= length / 86400; ++day) {
                const uint32_t value = WGDate::GetTime(day, static_cast<M>(month), year);
                // ASSERT stops at the first wrong day; otherwise one mistake could be reported for
                // tens of thousands of days.
                ASSERT_EQ(value, date_fromhost(static_cast<int>(day), month, static_cast<int>(year)));
                ASSERT_EQ(WGDate::CalculateYear(value), year);
                ASSERT_EQ(WGDate::CalculateMonth(value), month);
                ASSERT_EQ(WGDate::CalculateDayInMonth(value), day);
                const std::time_t t = value - 1;
                std::tm tm{};
                gmtime_r(&t, &tm);
                // The C library counts weekdays from Sunday, WGDate from Monday: Sunday 0 becomes
                // 6, Thursday 4 becomes 3.
                ASSERT_EQ(WGDate::CalculateDayInWeek(value), (tm.tm_wday + 6) % 7);
                // Zero can stand for "no day yet" because the smallest value is 1.
                if (previous != 0) {
                    ASSERT_EQ(value - previous, 86400u);
                }
                previous = value;
            }
        }
}

TEST(DateTest, NowCountsFromTheConsoleClock)
{
    OSHostSetTime(0);
    EXPECT_EQ(WGDate::GetTime(), WGDate::GetTime(1, WGDate::MONTH_JANUARY, 2000));
    // Clock 0 is the start of 2000, a leap year, so 366 days lead to 1 January 2001; the 90
    // seconds show that the time of day is kept.
    OSHostSetTime(OS_TIMER_CLOCK * 86400 * 366 + OS_TIMER_CLOCK * 90);
    const uint32_t now = WGDate::GetTime();
    EXPECT_EQ(now, WGDate::GetTime(1, WGDate::MONTH_JANUARY, 2001) + 90);
    OSHostSetTime(0);
}

} // namespace
