/*
 * Checks vok::Date: month lengths and day of year, validation with IllegalDate messages, the
 * default of today's local date, weekdays, adding and subtracting days, ordering, week numbers and
 * conversion from Unix seconds. The standard chrono calendar serves as an independent reference
 * through reference(). Weekdays count from 0 for Sunday, which matches chrono's c_encoding. Most
 * tests are tables of cases, each traced to its expected fields.
 */
#include "vok/Date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "vok/exceptions.h"

namespace {

namespace chr = std::chrono;

// The standard library's calendar serves as an independent reference.
chr::sys_days reference(const vok::Date& date) {
    // Only valid dates are passed, so the year/month/day composition names a real day; sys_days
    // counts days from 1 January 1970.
    return chr::sys_days(chr::year(date.year) / chr::month(date.month) / chr::day(date.day));
}

void expectDate(const vok::Date& date, int day, int month, int year) {
    EXPECT_EQ(date.day, day);
    EXPECT_EQ(date.month, month);
    EXPECT_EQ(date.year, year);
}

TEST(CalendarNumbers, DaysInMonthAndDayOfYear) {
    struct Case {
        int day, month, year;
        int daysInMonth, dayOfYear;
    };
    // Months 0 and 13 give 0 for both functions. Day 0 of May 2024 gives 121 (31 + 29 + 31 + 30),
    // the same number as 30 April. 1900 and 2100 are not leap years and 2000 is.
    const Case cases[] = {
        {1, 2, 1900, 28, 32},    {1, 2, 2000, 29, 32},   {1, 2, 2024, 29, 32},  {1, 13, 2024, 0, 0},
        {1, 0, 2024, 0, 0},      {1, 3, 2023, 31, 60},   {1, 3, 2024, 31, 61},  {31, 12, 2024, 31, 366},
        {31, 12, 2023, 31, 365}, {31, 4, 2024, 30, 122}, {0, 5, 2024, 31, 121}, {1, 2, 2100, 28, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vok::daysInMonth(c.month, c.year), c.daysInMonth) << c.month << "/" << c.year;
        EXPECT_EQ(vok::dayOfYear(c.day, c.month, c.year), c.dayOfYear) << c.day << "." << c.month << "." << c.year;
    }
}

TEST(DateConstruction, InvalidTriplesRaiseWithTheirNumbers) {
    struct Case {
        int day, month, year;
        const char* message;
    };
    const Case cases[] = {
        {29, 2, 2023, "Illegal Date: 29.2.2023"},
        {31, 4, 2024, "Illegal Date: 31.4.2024"},
        {0, 1, 2024, "Illegal Date: 0.1.2024"},
        {32, 1, 2024, "Illegal Date: 32.1.2024"},
        {1, 13, 2024, "Illegal Date: 1.13.2024"},
        {1, 0, 2024, "Illegal Date: 1.0.2024"},
        // Values that would wrap into a valid 8-bit field must still be refused.
        {257, 1, 2024, "Illegal Date: 257.1.2024"},
        {1, 259, 2024, "Illegal Date: 1.259.2024"},
        {1, 1, 70000, "Illegal Date: 1.1.70000"},
    };
    // Each message shows the numbers exactly as given: 257 and 259 would become 1 and 3 if cut to
    // 8 bits, so the message proves they were checked before being stored.
    for (const auto& c : cases) {
        try {
            vok::Date date(c.day, c.month, c.year);
            // Reached only when the constructor accepted the triple.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const vok::IllegalDate& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // 2024 is divisible by 4, and 2000 by 400, so 29 February exists in both years.
    EXPECT_NO_THROW(vok::Date(29, 2, 2024));
    EXPECT_NO_THROW(vok::Date(29, 2, 2000));
}

TEST(DateConstruction, DefaultIsTodaysLocalDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const vok::Date today;
    // Midnight may pass between the two reads; then the date is one day later.
    const bool sameDay = today.day == local.tm_mday && today.month == local.tm_mon + 1;
    vok::Date previous = today;
    // If midnight passed after localtime_r, today is one day ahead; stepping it back should then
    // match the earlier read.
    previous.subtractDays(1);
    EXPECT_TRUE(sameDay || (previous.day == local.tm_mday && previous.month == local.tm_mon + 1));
    EXPECT_TRUE(today.isValid());
}

TEST(DateValidity, FieldsSetDirectly) {
    vok::Date date(1, 1, 2024);
    // Fields written directly skip the constructor's check, so isValid must test the current field
    // values itself.
    date.day = 31;
    date.month = 4;
    EXPECT_FALSE(date.isValid());
    date.month = 5;
    EXPECT_TRUE(date.isValid());
    date.month = 13;
    EXPECT_FALSE(date.isValid());
}

TEST(DateArithmetic, WeekDays) {
    struct Case {
        int day, month, year, weekDay;
    };
    const Case cases[] = {
        {1, 1, 2000, 6}, {1, 1, 2001, 1},   {14, 12, 2026, 1}, {29, 2, 2024, 4},
        {1, 1, 1, 1},    {31, 12, 1899, 0}, {19, 1, 2038, 2},  {1, 3, 2100, 1},
    };
    // 0 is Sunday: 1 January 2000 was a Saturday (6), and 31 December 1899 a Sunday (0).
    for (const auto& c : cases) {
        EXPECT_EQ(vok::Date(c.day, c.month, c.year).weekDay(), c.weekDay) << c.day << "." << c.month << "." << c.year;
    }
}

TEST(DateArithmetic, AddAndSubtractCarryAcrossMonthsAndYears) {
    struct Case {
        vok::Date from;
        int days;  // negative: subtractDays
        vok::Date to;
    };
    // 73049 days is 200 years of 365 days plus 49 leap days (1904 through 2096, with 2000
    // counting). Stepping one day back from 1 March gives 29 February in 2024 and 28 February in
    // 2023.
    const Case cases[] = {
        {{31, 12, 2024}, 1, {1, 1, 2025}},       {{1, 3, 2024}, -1, {29, 2, 2024}},
        {{1, 3, 2023}, -1, {28, 2, 2023}},       {{1, 1, 2024}, 366, {1, 1, 2025}},
        {{1, 1, 2024}, 0, {1, 1, 2024}},         {{1, 1, 2025}, -366, {1, 1, 2024}},
        {{28, 2, 2100}, 1, {1, 3, 2100}},        {{29, 2, 2000}, 365, {28, 2, 2001}},
        {{1, 1, 1900}, 73049, {1, 1, 2100}},     {{1, 1, 2100}, -73049, {1, 1, 1900}},
        {{15, 6, 2024}, 1000000, {13, 5, 4762}}, {{31, 1, 2024}, 29, {29, 2, 2024}},
    };
    for (const auto& c : cases) {
        vok::Date date = c.from;
        if (c.days >= 0) {
            date.addDays(c.days);
        } else {
            date.subtractDays(-c.days);
        }
        EXPECT_EQ(date, c.to) << c.from.day << "." << int(c.from.month) << "." << c.from.year << " + " << c.days
                              << " gave " << int(date.day) << "." << int(date.month) << "." << date.year;
    }
}

// Every day from 1600 to 2400: day numbers are consecutive, the weekday and the
// day count since 1970 agree with the standard calendar, and stepping by
// addDays(1) walks the same calendar.
TEST(DateArithmetic, LongSpanAgreesWithStandardCalendar) {
    // dayNumber's own origin is not assumed; only its difference from 1 January 1970 is compared
    // with the sys_days count.
    const vok::Date epoch(1, 1, 1970);
    vok::Date date(1, 1, 1600);
    std::int32_t number = date.dayNumber();
    // The span includes the leap centuries 1600, 2000 and 2400 and the non-leap years 1700, 1800,
    // 1900 and 2100.
    for (chr::sys_days expected = reference(date); expected < chr::sys_days(chr::year(2401) / 1 / 1);
         expected += chr::days(1)) {
        ASSERT_EQ(reference(date), expected);
        ASSERT_EQ(date.dayNumber(), number);
        ASSERT_EQ(date.dayNumber() - epoch.dayNumber(), expected.time_since_epoch().count());
        // c_encoding also counts from 0 for Sunday, so the two numbers compare directly.
        ASSERT_EQ(unsigned(date.weekDay()), chr::weekday(expected).c_encoding());
        date.addDays(1);
        ++number;
    }
}

TEST(DateArithmetic, LargeStepsRoundTrip) {
    const vok::Date start(17, 8, 1987);
    // Step 1461 is four years; 36524 and 36525 are centuries without and with a leap day; 146097
    // is the full 400-year cycle.
    for (std::int32_t n : {1, 59, 365, 366, 1461, 36524, 36525, 146097, 500000, 2000000}) {
        vok::Date date = start;
        date.addDays(n);
        EXPECT_EQ(reference(date), reference(start) + chr::days(n)) << n;
        date.subtractDays(n);
        EXPECT_EQ(date, start) << n;
        // A negative argument to addDays must move backwards, just as subtractDays does.
        date.addDays(-n);
        EXPECT_EQ(reference(date), reference(start) - chr::days(n)) << n;
    }
}

TEST(DateArithmetic, Ordering) {
    // Dates order by year, then month, then day.
    EXPECT_LT(vok::Date(31, 12, 2023), vok::Date(1, 1, 2024));
    EXPECT_LT(vok::Date(30, 1, 2024), vok::Date(1, 2, 2024));
    EXPECT_LT(vok::Date(1, 2, 2024), vok::Date(2, 2, 2024));
    EXPECT_EQ(vok::Date(2, 2, 2024), vok::Date(2, 2, 2024));
}

TEST(WeekOfYear, FirstWeekHasFourDaysAndRunsSundayToSaturday) {
    struct Case {
        int day, month, year, week;
    };
    // Weeks run Sunday to Saturday. For example, 4 January 2026 is a Sunday and starts week 1,
    // while 1 to 3 January 2026 (Thursday to Saturday) still carry 2025's week 53. 1 January 2025
    // is a Wednesday, so its week already counts as week 1, and 5 January 2025 starts week 2.
    const Case cases[] = {
        {4, 1, 2026, 1},
        {10, 1, 2026, 1},
        {11, 1, 2026, 2},
        {1, 1, 2025, 1},
        {4, 1, 2025, 1},
        {5, 1, 2025, 2},
        {31, 12, 2025, 53},
        {28, 12, 2025, 53},
        {2, 1, 2022, 1},
        {14, 12, 2026, 50},
        // Days before the first Sunday belong to the previous year's last week.
        {1, 1, 2026, 53},
        {3, 1, 2026, 53},
        {1, 1, 2022, 52},
        {1, 1, 2021, 53},
        {2, 1, 2021, 53},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vok::Date(c.day, c.month, c.year).weekOfYear(), c.week) << c.day << "." << c.month << "." << c.year;
    }
}

// The planner alternates weeks by the parity of the week number, so the January
// days before the first Sunday must carry the number of the week they share
// with the end of December.
TEST(WeekOfYear, EarlyJanuaryDaysContinueDecembersWeek) {
    for (int year = 1950; year <= 2100; ++year) {
        vok::Date date(1, 1, year);
        // weekDay 0 to 3 (Sunday to Wednesday) leaves at least four January days in the week
        // holding 1 January.
        if (date.weekDay() <= 3) {
            continue;  // 1 January lies in week 1
        }
        vok::Date lastOfDecember(31, 12, year - 1);
        // The loop walks from 1 January up to the first Sunday, and each of those days must repeat
        // the number of 31 December.
        for (; date.weekDay() != 0; date.addDays(1)) {
            ASSERT_EQ(date.weekOfYear(), lastOfDecember.weekOfYear()) << year;
        }
        // The loop stops on the first Sunday, which must start week 1.
        ASSERT_EQ(date.weekOfYear(), 1) << year;
    }
}

TEST(UnixTime, CalendarDateOfSeconds) {
    struct Case {
        std::time_t seconds;
        int day, month, year;
    };
    // 86399 is the last second of the first day, -1 lands one second before the epoch, and
    // 253402300799 is the last second of 9999.
    const Case cases[] = {
        {0, 1, 1, 1970},
        {86399, 1, 1, 1970},
        {86400, 2, 1, 1970},
        {94694400, 1, 1, 1973},
        {946684800, 1, 1, 2000},
        {951782400, 29, 2, 2000},
        {2147483647, 19, 1, 2038},
        {2147483648LL, 19, 1, 2038},
        {4102444800LL, 1, 1, 2100},
        {253402300799LL, 31, 12, 9999},
        {-1, 31, 12, 1969},
    };
    for (const auto& c : cases) {
        // Starting from an unrelated date shows that setUnixTime replaces all three fields.
        vok::Date date(5, 5, 2005);
        date.setUnixTime(c.seconds);
        expectDate(date, c.day, c.month, c.year);
    }
}

}  // namespace
