// Calendar dates as one unsigned number: seconds since 1 January 1970 at midnight, plus 1, so
// that 0 never names a date. The game stamps its history with it and reads the calendar back.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"

class WGDate : public kq_singleton<WGDate> {
public:
    enum eMonth {
        MONTH_JANUARY = 0,
        MONTH_FEBUARY = 1,
        MONTH_MARCH = 2,
        MONTH_APRIL = 3,
        MONTH_MAY = 4,
        MONTH_JUNE = 5,
        MONTH_JULY = 6,
        MONTH_AUGUST = 7,
        MONTH_SEPTEMBER = 8,
        MONTH_OCTOBER = 9,
        MONTH_NOVEMBER = 10,
        MONTH_DECEMBER = 11,
        MONTH_COUNT = 12,
    };
    enum eDay {
        DAY_MONDAY = 0,
        DAY_TUESDAY = 1,
        DAY_WEDNESDAY = 2,
        DAY_THURSDAY = 3,
        DAY_FRIDAY = 4,
        DAY_SATURDAY = 5,
        DAY_SUNDAY = 6,
    };

    WGDate() = default;
    ~WGDate() override = default;

    // Now: the console clock counts seconds from 1 January 2000.
    static uint32_t GetTime();
    // Midnight at the start of that day.
    static uint32_t GetTime(unsigned int day, eMonth month, unsigned int year);
    // Days before the month; the leap day counts from March on when leap is non-zero.
    static unsigned int CalculateDayWithEMonth(eMonth month, unsigned char leap);
    static unsigned int CalculateYear(uint32_t date);
    // 0 for 1 January.
    static unsigned int CalculateDaysInYear(uint32_t date);
    static eMonth CalculateMonth(uint32_t date);
    // 1 to 31.
    static unsigned int CalculateDayInMonth(uint32_t date);
    static eDay CalculateDayInWeek(uint32_t date);
};
