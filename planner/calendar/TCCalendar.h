#pragma once
// A month calendar grid: the weekday names in the first row, the days of one month below,
// each week row labelled with its calendar week, the chosen day selected. Year, month and day
// are read and set one at a time; every change of the date raises OnChange, whether code set
// it or the user chose another day.
#include <functional>

#include "planner/calendar/DrawnGrid.h"
#include "planner/calendar/MonthGrid.h"
#include "vok/Date.h"

class TCCalendar : public DrawnGrid {
public:
    // Starts on today's date.
    explicit TCCalendar(QWidget* owner = nullptr);

    int Year() const { return date_.year; }
    int Month() const { return date_.month; }
    int Day() const { return date_.day; }
    // A year outside 1..9999, a month outside 1..12 or a day the month lacks is ignored. When
    // the new year or month lacks the day (29 February, 31 April), the day becomes the
    // month's last.
    void Year(int year);
    void Month(int month);
    void Day(int day);
    vok::Date CalendarDate() const { return date_; }
    // Sets the whole date; one change event.
    void CalendarDate(const vok::Date& date);

    std::function<void()> OnChange;

    const MonthGrid& grid() const { return grid_; }

protected:
    void DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) override;

private:
    void change(int day, int month, int year);
    void fillCells();
    void selectDay();
    void cellChosen(int row, int column);

    vok::Date date_;
    MonthGrid grid_;
    bool selecting_ = false;
};
