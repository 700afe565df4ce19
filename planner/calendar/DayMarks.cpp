/*
 * Keeps one flag per day of the month and picks a day cell's style from those flags and the
 * holiday table.
 */
#include "planner/calendar/DayMarks.h"

#include "vok/holidays.h"

void DayMarks::set(int day, bool flag) {
    if (day >= 1 && day < static_cast<int>(flags_.size())) flags_[static_cast<std::size_t>(day)] = flag;
}

bool DayMarks::isSet(int day) const {
    return day >= 1 && day < static_cast<int>(flags_.size()) && flags_[static_cast<std::size_t>(day)];
}

DayStyle dayStyle(int day, const DayMarks& marks, int month, int year) {
    // Day 0 and days past the month's end, such as 31 in April, stay normal.
    if (day < 1 || day > vok::daysInMonth(month, year)) return DayStyle::normal;
    if (marks.isSet(day)) return DayStyle::appointment;
    return vok::getHolidayName(vok::Date(day, month, year)).length() > 0 ? DayStyle::holiday : DayStyle::normal;
}
