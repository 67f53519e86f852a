/*
 * Converts between calendar dates and a second count by way of whole days since 1970. Going
 * forward, year lengths, days before the month and the day are summed. Going back, date_split
 * peels off whole years and the month is searched in what remains.
 */
#include "framework/wg_date.h"

#include "driver/kq_lowdriver_clock.h"

namespace {

constexpr uint32_t DATE_SECONDSPERDAY = 86400;
constexpr unsigned int DATE_FIRSTYEAR = 1970;
constexpr unsigned int DATE_THURSDAY = 3; // 1 January 1970
constexpr unsigned int DATE_DAYSBEFORE[WGDate::MONTH_COUNT] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool date_isleap(unsigned int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned int date_yearlength(unsigned int year) { return date_isleap(year) ? 366 : 365; }

// Whole days since 1 January 1970.
uint32_t date_days(uint32_t date) { return (date - 1) / DATE_SECONDSPERDAY; }

// The year of the date; `day` gets the day of that year.
unsigned int date_split(uint32_t date, unsigned int* day)
{
    // The date must be at least 1, as the unsigned subtraction of the offset would wrap on 0. Day
    // 365 uses up 1970 and becomes day 0 of 1971.
    uint32_t d = date_days(date);
    unsigned int year = DATE_FIRSTYEAR;
    while (d >= date_yearlength(year)) d -= date_yearlength(year++);
    *day = d;
    return year;
}

} // namespace

uint32_t WGDate::GetTime()
{
    // The base, 946684801, already carries the extra 1, so the clock's seconds are added as they
    // are.
    return kq_lowdriver_getclockseconds() + GetTime(1, MONTH_JANUARY, 2000);
}

uint32_t WGDate::GetTime(unsigned int day, eMonth month, unsigned int year)
{
    uint32_t days = 0;
    for (unsigned int y = DATE_FIRSTYEAR; y < year; ++y) days += date_yearlength(y);
    // The day counts from 1, hence the minus 1. For 1 March 2000: 10957 + 60 + 1 - 1 = 11017 days.
    days += CalculateDayWithEMonth(month, date_isleap(year) ? 1 : 0) + day - 1;
    return DATE_SECONDSPERDAY * days + 1;
}

unsigned int WGDate::CalculateDayWithEMonth(eMonth month, unsigned char leap)
{
    if (month < MONTH_JANUARY || month >= MONTH_COUNT) return 0;
    return DATE_DAYSBEFORE[month] + (leap != 0 && month >= MONTH_MARCH ? 1 : 0);
}

unsigned int WGDate::CalculateYear(uint32_t date)
{
    unsigned int day = 0;
    return date_split(date, &day);
}

unsigned int WGDate::CalculateDaysInYear(uint32_t date)
{
    unsigned int day = 0;
    date_split(date, &day);
    return day;
}

WGDate::eMonth WGDate::CalculateMonth(uint32_t date)
{
    unsigned int day = 0;
    const unsigned char leap = date_isleap(date_split(date, &day)) ? 1 : 0;
    // Searches down from December for the last month that starts on or before the day. In a leap
    // year day 59 is before March (60), so it falls in February, and CalculateDayInMonth gives 59
    // - 31 + 1 = 29.
    int month = MONTH_DECEMBER;
    while (month > MONTH_JANUARY && CalculateDayWithEMonth(static_cast<eMonth>(month), leap) > day) --month;
    return static_cast<eMonth>(month);
}

unsigned int WGDate::CalculateDayInMonth(uint32_t date)
{
    unsigned int day = 0;
    const unsigned char leap = date_isleap(date_split(date, &day)) ? 1 : 0;
    return day - CalculateDayWithEMonth(CalculateMonth(date), leap) + 1;
}

WGDate::eDay WGDate::CalculateDayInWeek(uint32_t date)
{
    return static_cast<eDay>((date_days(date) % 7 + DATE_THURSDAY) % 7);
}
