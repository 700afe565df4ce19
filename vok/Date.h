// Calendar dates on the Gregorian calendar: validity, day numbers, weekdays,
// adding and subtracting days, week numbers.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>

namespace vok {

bool isLeapYear(int year);
// 0 for a month outside 1..12.
std::uint8_t daysInMonth(int month, int year);
// 0 for a month outside 1..12; the day is not checked.
std::uint16_t dayOfYear(int day, int month, int year);

struct GregorianTrait;
template <class Trait>
class BasicDate;

template <>
class BasicDate<GregorianTrait> {
public:
    // Today's local date.
    BasicDate();
    // Raises vok::IllegalDate for a triple that names no date.
    BasicDate(int day, int month, int year);

    bool isValid() const;
    // Consecutive dates have consecutive numbers; 1 January of year 1 is 366.
    std::int32_t dayNumber() const;
    // 0 = Sunday ... 6 = Saturday.
    int weekDay() const;
    // A negative count moves the other way.
    void addDays(std::int32_t n);
    void subtractDays(std::int32_t n);
    // Weeks run Sunday to Saturday; week 1 is the first with four days in the year.
    // Early January days before week 1 get the number of the previous year's last week.
    int weekOfYear() const;
    // The UTC calendar date of a C time value; the time of day is ignored.
    void setUnixTime(std::time_t t);
    // The date with the given day number.
    void setDayNumber(std::int32_t number);

    std::int32_t key() const { return std::int32_t(year) * 65536 + month * 256 + day; }
    friend bool operator==(const BasicDate& a, const BasicDate& b) { return a.key() == b.key(); }
    friend std::strong_ordering operator<=>(const BasicDate& a, const BasicDate& b) { return a.key() <=> b.key(); }

    std::uint8_t month;
    std::uint8_t day;
    std::int16_t year;
};

using Date = BasicDate<GregorianTrait>;

}  // namespace vok
