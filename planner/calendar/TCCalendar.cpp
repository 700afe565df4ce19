/*
 * Keeps the chosen date and the MonthGrid of its month, writes the grid's texts and week labels
 * into the cells, and keeps the current cell on the chosen day. Setters and user clicks both go
 * through change. It refills the cells only when the month or year differs, then calls OnChange.
 */
#include "planner/calendar/TCCalendar.h"

#include <QHeaderView>
#include <algorithm>

#include "platform/app/TApplication.h"

TCCalendar::TCCalendar(QWidget* owner)
    : DrawnGrid(calendarRows, calendarColumns, owner), grid_(date_.month, date_.year) {
    verticalHeader()->show();
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // currentCellChanged also fires for the setCurrentCell calls that selectDay makes; selecting_
    // lets cellChosen ignore those.
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { guarded([&] { cellChosen(row, column); }); });
    fillCells();
}

void TCCalendar::Year(int year) {
    if (year < 1 || year > 9999) return;
    // Keeps the day inside the new month: 29 February 2024 with Year(2023) becomes 28 February
    // 2023.
    change(std::min<int>(date_.day, vok::daysInMonth(date_.month, year)), date_.month, year);
}

void TCCalendar::Month(int month) {
    if (month < 1 || month > 12) return;
    change(std::min<int>(date_.day, vok::daysInMonth(month, date_.year)), month, date_.year);
}

void TCCalendar::Day(int day) {
    if (day < 1 || day > vok::daysInMonth(date_.month, date_.year)) return;
    change(day, date_.month, date_.year);
}

void TCCalendar::CalendarDate(const vok::Date& date) { change(date.day, date.month, date.year); }

void TCCalendar::change(int day, int month, int year) {
    const vok::Date date(day, month, year);
    // An unchanged date raises no OnChange.
    if (date == date_) return;
    const bool otherMonth = date.month != date_.month || date.year != date_.year;
    date_ = date;
    if (otherMonth) {
        grid_ = MonthGrid(month, year);
        fillCells();
    } else {
        selectDay();
    }
    // OnChange runs after the cells are updated, so a listener reads the new date and grid.
    if (OnChange) OnChange();
}

void TCCalendar::fillCells() {
    // The empty first label belongs to the weekday row; six week labels follow.
    QStringList weeks{QString()};
    for (int row = 0; row < calendarRows; ++row) {
        for (int column = 0; column < calendarColumns; ++column)
            Cells(column, row, QString::fromStdString(grid_.cellText(column, row)));
        if (row > 0) {
            const int week = grid_.weekNumber(row);
            weeks << (week ? QString::number(week) : QString());
        }
    }
    setVerticalHeaderLabels(weeks);
    selectDay();
    viewport()->update();
}

void TCCalendar::selectDay() {
    const GridCell cell = grid_.cellOf(date_.day);
    selecting_ = true;
    setCurrentCell(cell.row, cell.column);
    selecting_ = false;
}

void TCCalendar::cellChosen(int row, int column) {
    if (selecting_) return;
    if (const int day = grid_.dayAt(column, row))
        Day(day);
    else
        selectDay();  // the header and the empty cells cannot be chosen
}

void TCCalendar::DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) {
    fillCentred(canvas, rect, cellColor(selected), cellFont(selected), Cells(column, row));
}
