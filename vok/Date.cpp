/*
 * Gregorian dates are handled through a day count: dayNumber turns a date into consecutive
 * integers and setDayNumber turns one back, so adding days, weekdays and Unix times all pass
 * through it. The constructor checks each triple, and today's date comes from local time while
 * setUnixTime takes UTC days.
 */
#include "vok/Date.h"

#include "vok/exceptions.h"

namespace vok {

namespace {

constexpr std::uint8_t kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint16_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Day number of 1 January 1970.
constexpr std::int32_t kUnixEpochDayNumber = 719528;
constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::uint8_t daysInMonth(int month, int year) {
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDaysPerMonth[month - 1];
}

std::uint16_t dayOfYear(int day, int month, int year) {
    if (month < 1 || month > 12) {
        return 0;
    }
    return std::uint16_t(kDaysBeforeMonth[month - 1] + day + (month >= 3 && isLeapYear(year) ? 1 : 0));
}

Date::BasicDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *this = BasicDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

Date::BasicDate(int day, int month, int year)
    : month(std::uint8_t(month)), day(std::uint8_t(day)), year(std::int16_t(year)) {
    // Comparing the narrowed fields with the arguments catches values the casts cannot hold, such
    // as month 300 stored as 44, before isValid checks the calendar.
    if (this->month != month || this->day != day || this->year != year || !isValid()) {
        throw IllegalDate(day, month, year);
    }
}

bool Date::isValid() const { return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year); }

std::int32_t Date::dayNumber() const {
    const std::int32_t y = std::uint16_t(year);
    const std::int32_t d = dayOfYear(day, month, y);
    // Year 0 needs its own branch: (y - 1) / 4 and the like truncate toward zero at -1, so the
    // general formula would give 1 January of year 0 the number 1, not 0.
    if (y == 0) {
        return d - 1;
    }
    return d + 365 * y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
}

int Date::weekDay() const { return (dayNumber() + 6) % 7; }

void Date::setDayNumber(std::int32_t number) {
    // Civil date from a count of days, in 400-year eras that start on 1 March,
    // so that the leap day falls at the end of each era year.
    const std::int64_t z = std::int64_t(number) - 60;  // day number of 1 March of year 0 is 60
    // Floors the division for negative z so dayOfEra stays in 0..146096. For 719528: z 719468, era
    // 4, dayOfEra 135080, yearOfEra 369, March-year day 306, monthFromMarch 10, so 1 January 1970.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
    day = std::uint8_t(dayOfMarchYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = std::uint8_t(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = std::int16_t(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void Date::addDays(std::int32_t n) { setDayNumber(dayNumber() + n); }

void Date::subtractDays(std::int32_t n) { setDayNumber(dayNumber() - n); }

int Date::weekOfYear() const {
    const int firstWeekDay = Date(1, 1, year).weekDay();
    const int d = dayOfYear(day, month, year);
    if (firstWeekDay <= 3) {
        return (d - 1 + firstWeekDay) / 7 + 1;
    }
    // Otherwise week 1 starts at the first Sunday, day 8 - firstWeekDay; for 1970 (Thursday) that
    // is 4 January, which gives 0 here.
    const int sinceFirstSunday = d - 8 + firstWeekDay;
    if (sinceFirstSunday >= 0) {
        return sinceFirstSunday / 7 + 1;
    }
    // The days before the first Sunday belong to the last week of the year before.
    return Date(31, 12, year - 1).weekOfYear();
}

void Date::setUnixTime(std::time_t t) {
    std::int64_t days = t / kSecondsPerDay;
    // Floors toward the earlier day: t = -1 gives days -1, which is 31 December 1969, where plain
    // division would give 0.
    if (t % kSecondsPerDay < 0) {
        --days;
    }
    setDayNumber(std::int32_t(kUnixEpochDayNumber + days));
}

}  // namespace vok
