/*
 * Maps the cells of a seven-by-seven month calendar to the days of one month, working from the
 * column of the 1st, and counts calendar weeks by the Thursday of each week.
 */
#include "planner/calendar/MonthGrid.h"

#include "planner/core/DateNames.h"

namespace {

// 0 = Monday .. 6 = Sunday.
int mondayBased(const vok::Date& date) { return (date.weekDay() + 6) % 7; }

}  // namespace

MonthGrid::MonthGrid(int month, int year) : month_(month), year_(year) {
    days_ = vok::daysInMonth(month, year);
    if (days_ > 0) firstColumn_ = mondayBased(vok::Date(1, month, year));
}

int MonthGrid::dayAt(int column, int row) const {
    if (row < 1 || row >= calendarRows || column < 0 || column >= calendarColumns) return 0;
    // With the 1st in column 2, row 1 column 2 gives day 1 and row 2 column 0 gives day 6.
    const int day = (row - 1) * calendarColumns + column - firstColumn_ + 1;
    return day >= 1 && day <= days_ ? day : 0;
}

GridCell MonthGrid::cellOf(int day) const {
    const int index = firstColumn_ + day - 1;
    return {index % calendarColumns, index / calendarColumns + 1};
}

std::string MonthGrid::cellText(int column, int row) const {
    // The weeks begin on Monday.
    if (row == 0) return column >= 0 && column < calendarColumns ? std::string(weekdayShortName((column + 1) % 7)) : "";
    const int day = dayAt(column, row);
    return day ? std::to_string(day) : std::string();
}

int MonthGrid::weekNumber(int row) const {
    for (int column = 0; column < calendarColumns; ++column)
        if (const int day = dayAt(column, row)) return calendarWeek(vok::Date(day, month_, year_));
    return 0;
}

int calendarWeek(const vok::Date& date) {
    // The week belongs to the year its Thursday lies in.
    vok::Date thursday = date;
    // Moves to the Thursday of the date's week: Friday 1 January 2021 goes back to 31 December
    // 2020, day 366, which gives week 53.
    thursday.setDayNumber(date.dayNumber() + 3 - mondayBased(date));
    return (vok::dayOfYear(thursday.day, thursday.month, thursday.year) - 1) / 7 + 1;
}

int leadingDay(std::string_view text) {
    int day = 0;
    for (char c : text) {
        // Stops after three digits, so "1234" yields 123.
        if (c < '0' || c > '9' || day > 99) break;
        day = day * 10 + (c - '0');
    }
    return day;
}
