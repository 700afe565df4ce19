#pragma once
// The cells of a month calendar: row 0 holds the weekday names from Monday to Sunday, rows 1 to
// 6 the weeks of the month; the cells before the 1st and after the month's last day are empty.
// Each week row is labelled with its calendar week (Monday to Sunday, week 1 holding the
// year's first Thursday), the count German calendars print.
#include <string>
#include <string_view>

#include "vok/Date.h"

inline constexpr int calendarColumns = 7, calendarRows = 7;

struct GridCell {
    int column, row;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class MonthGrid {
public:
    // A month outside 1..12 is not a month: every cell is empty.
    MonthGrid(int month, int year);

    int month() const { return month_; }
    int year() const { return year_; }
    // Column of the 1st (0 = Monday).
    int firstColumn() const { return firstColumn_; }
    int dayCount() const { return days_; }

    // The day of the month in a cell; 0 for the header row and the cells outside the month.
    int dayAt(int column, int row) const;
    // The cell that shows a day of the month.
    GridCell cellOf(int day) const;
    // "Mo" .. "So" in row 0, the day number in a day's cell, else empty.
    std::string cellText(int column, int row) const;
    // The calendar week of a week row that shows a day of the month, else 0.
    int weekNumber(int row) const;

private:
    int month_, year_, firstColumn_ = 0, days_ = 0;
};

// The calendar week of a date: weeks run Monday to Sunday, week 1 holds the year's first
// Thursday; the first days of January may belong to the previous year's week 52 or 53.
int calendarWeek(const vok::Date& date);

// The number a cell's text starts with; 0 when it starts with no digit.
int leadingDay(std::string_view text);
