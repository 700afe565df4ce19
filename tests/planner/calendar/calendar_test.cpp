// The calendar: the month grid and calendar weeks, the day plan's half-hour rows and how
// overlapping appointments are written into them, day marks and holidays, the two grid
// components as they paint, and the calendar window on both backends.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <string>

#include "planner/appointments/Editdatedlg.h"
#include "planner/calendar/CalendarHeading.h"
#include "planner/calendar/Calendarfrm.h"
#include "planner/calendar/DayMarks.h"
#include "planner/calendar/DaySlots.h"
#include "planner/calendar/Dayview.h"
#include "planner/calendar/MonthGrid.h"
#include "planner/calendar/Orvellar.h"
#include "platform/app/MdiChildren.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/db/DbTestEnvironment.h"
#include "vok/holidays.h"

namespace {

// The built-in holiday table, from a file in the test's own folder.
void useHolidays() {
    // Reads the folder from the TEMP environment variable; initHolidayTable runs before
    // loadHolidays on every call, so each call goes through the same two steps whatever state the
    // table was left in.
    const std::string path = std::string(std::getenv("TEMP")) + "/xholidays.dat";
    vok::initHolidayTable();
    vok::loadHolidays(vok::STRING(path.c_str()));
}

// Fixture for the tests that read holidays: it loads the table before each test and again after
// it, so whatever one test does to the table does not carry over into the next.
class HolidayTable : public ::testing::Test {
protected:
    void SetUp() override { useHolidays(); }
    void TearDown() override { useHolidays(); }
};

// Takes day, month and year in reading order and hands them to Timestamp in its year, month, day
// order. For example, at(5, 3, 2025, 9, 0) is 5 March 2025 09:00:00, with the trailing field set
// to zero.
Timestamp at(int day, int month, int year, int hour, int minute, int second = 0) {
    return {year, month, day, hour, minute, second, 0};
}

// The colour a grid painted a cell with, taken near its corner (the text is centred).
QColor paintedColor(DrawnGrid& grid, int column, int row) {
    // grab() paints the viewport afresh, so a colour changed since the last paint is already seen
    // here.
    const QImage image = grid.viewport()->grab().toImage();
    // visualRect is in viewport coordinates, the same as the grabbed image. The model index takes
    // the row before the column, the reverse of this function's parameters.
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    // Two pixels in from the top-left corner keeps clear of both the centred text and the cell's
    // edge.
    return image.pixelColor(cell.topLeft() + QPoint(2, 2));
}

}  // namespace

// --- the month grid ---

TEST(MonthGrid, LaysOutEachMonthFromMondayWithItsCalendarWeeks) {
    // firstColumn is the Monday-based column of day 1, days is the month's length, and weeks holds
    // the week numbers of grid rows 1 to 6 (0 where a row holds no day). For March 2026, day 1 is
    // a Sunday in column 6, days 2–8 fill row 2 and 30–31 fall in row 6, giving weeks 9 to 14.
    struct Case {
        int month, year, firstColumn, days;
        int weeks[6];
    } cases[] = {
        {2, 2021, 0, 28, {5, 6, 7, 8, 0, 0}},  // starts on a Monday: four rows
        {2, 2024, 3, 29, {5, 6, 7, 8, 9, 0}},  // leap year
        {2, 2023, 2, 28, {5, 6, 7, 8, 9, 0}},
        {3, 2026, 6, 31, {9, 10, 11, 12, 13, 14}},   // starts on a Sunday: all six rows
        {1, 2021, 4, 31, {53, 1, 2, 3, 4, 0}},       // the first days belong to last year's week 53
        {12, 2024, 6, 31, {48, 49, 50, 51, 52, 1}},  // the last days belong to next year's week 1
        {4, 2025, 1, 30, {14, 15, 16, 17, 18, 0}},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.month) + "/" + std::to_string(c.year);
        const MonthGrid grid(c.month, c.year);
        EXPECT_EQ(grid.firstColumn(), c.firstColumn) << name;
        EXPECT_EQ(grid.dayCount(), c.days) << name;
        // The weeks array is indexed by row - 1 because row 0 is the header, whose week is
        // expected to be 0.
        for (int row = 1; row < calendarRows; ++row) EXPECT_EQ(grid.weekNumber(row), c.weeks[row - 1]) << name;
        EXPECT_EQ(grid.weekNumber(0), 0) << name;
        // Every day sits in exactly one cell, in order, and every other cell is empty.
        int seen = 0;
        for (int row = 0; row < calendarRows; ++row)
            for (int column = 0; column < calendarColumns; ++column) {
                const int day = grid.dayAt(column, row);
                if (day == 0) {
                    // Header cells also report day 0 but carry weekday names, so only the rows
                    // below the header must be blank.
                    if (row > 0) {
                        EXPECT_EQ(grid.cellText(column, row), "") << name;
                    }
                    continue;
                }
                // seen counts up from 1, so a skipped or repeated day fails here. The final check
                // then requires seen to equal the month's length.
                EXPECT_EQ(day, ++seen) << name;
                EXPECT_EQ(grid.cellOf(day), (GridCell{column, row})) << name;
                EXPECT_EQ(grid.cellText(column, row), std::to_string(day)) << name;
                // (w + 6) % 7 turns weekDay() into a Monday-first column: a weekday numbered 0
                // lands in column 6 and one numbered 1 lands in column 0.
                EXPECT_EQ((vok::Date(day, c.month, c.year).weekDay() + 6) % 7, column) << name;
            }
        EXPECT_EQ(seen, c.days) << name;
    }
}

TEST(MonthGrid, HeaderNamesTheWeekdaysAndNeverReadsAsADay) {
    const MonthGrid grid(5, 2025);
    const char* names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    for (int column = 0; column < calendarColumns; ++column) {
        EXPECT_EQ(grid.cellText(column, 0), names[column]);
        EXPECT_EQ(grid.dayAt(column, 0), 0);
        // A header name reads as day 0, so choosing a header cell can never pick a day.
        EXPECT_EQ(leadingDay(grid.cellText(column, 0)), 0);
    }
    struct Case {
        const char* text;
        int day;
    } cases[] = {{"31", 31}, {"7", 7}, {"", 0}, {"Mo", 0}, {"12a", 12}, {" 3", 0}};
    for (const auto& c : cases) EXPECT_EQ(leadingDay(c.text), c.day) << c.text;
}

// 1 Jan 2026 is a Thursday and so starts week 1. 1 Jan 2027 is a Friday and stays in week 53 until
// Monday 4 Jan. Monday 29 Dec 2025 already opens week 1. Only the number is compared, not the year
// the week belongs to.
TEST(MonthGrid, CalendarWeeksAroundTheTurnOfTheYear) {
    struct Case {
        int day, month, year, week;
    } cases[] = {
        {1, 1, 2026, 1}, {4, 1, 2026, 1},   {5, 1, 2026, 2},    {31, 12, 2026, 53}, {1, 1, 2027, 53},  {3, 1, 2027, 53},
        {4, 1, 2027, 1}, {29, 12, 2025, 1}, {28, 12, 2025, 52}, {1, 1, 2021, 53},   {31, 12, 2024, 1}, {29, 2, 2024, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendarWeek(vok::Date(c.day, c.month, c.year)), c.week) << c.day << "." << c.month << "." << c.year;
}

// --- the day plan's rows ---

TEST(DaySlots, TimeLabelsAndBackgrounds) {
    // Row r stands for r/2 hours, with :30 for odd rows: 17 gives 08:30 and 47 gives 23:30.
    EXPECT_EQ(timeRowText(0), "00:00");
    EXPECT_EQ(timeRowText(17), "08:30");
    EXPECT_EQ(timeRowText(47), "23:30");
    // Column 0 is always the time row. In column 1 any text means appointment, whatever the hour
    // (row 3, at 01:30, included). Empty cells are work time from row 16 (08:00) through row 32
    // (16:00) and free time outside that, so row 33 at 16:30 is free again.
    struct Case {
        int column, row;
        bool text;
        SlotBackground background;
    } cases[] = {
        {0, 16, true, SlotBackground::timeRow},    {0, 3, true, SlotBackground::timeRow},
        {1, 15, false, SlotBackground::freeTime},  {1, 16, false, SlotBackground::workTime},
        {1, 32, false, SlotBackground::workTime},  {1, 33, false, SlotBackground::freeTime},
        {1, 3, true, SlotBackground::appointment}, {1, 20, true, SlotBackground::appointment},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotBackground(c.column, c.row, c.text), c.background) << c.column << "," << c.row;
}

// Rows are {first, last} and the end is exclusive, so 9:00–10:00 gives 18 and 19. An end at or
// before the start's half hour gives a last below first, such as {18, 17}; callers draw with
// max(first, last). The date is ignored: 10:00 on the 5th to 9:00 on the 7th gives {20, 17}. A
// start 3 seconds early counts as the half hour, 4 seconds does not. An end of 10:29:58 is past
// 10:00 and so reaches row 20.
TEST(DaySlots, RowsFollowTheTimeOfDayOnly) {
    struct Case {
        const char* name;
        Timestamp start, end;
        SlotRange rows;
    } cases[] = {
        {"one hour", at(5, 3, 2025, 9, 0), at(5, 3, 2025, 10, 0), {18, 19}},
        {"a quarter fills its first row", at(5, 3, 2025, 9, 0), at(5, 3, 2025, 9, 15), {18, 17}},
        {"last half hour to midnight", at(5, 3, 2025, 23, 30), at(6, 3, 2025, 0, 0), {47, 0}},
        {"ends earlier in the day", at(5, 3, 2025, 10, 0), at(7, 3, 2025, 9, 0), {20, 17}},
        {"three seconds early counts", at(5, 3, 2025, 8, 59, 57), at(5, 3, 2025, 10, 0, 2), {18, 19}},
        {"four seconds early does not", at(5, 3, 2025, 8, 59, 56), at(5, 3, 2025, 10, 0), {17, 19}},
        {"an end just short of the half hour", at(5, 3, 2025, 9, 0), at(5, 3, 2025, 10, 29, 58), {18, 20}},
        {"start in the day's last seconds stays in the grid",
         at(5, 3, 2025, 23, 59, 59),
         at(5, 3, 2025, 23, 59, 59),
         {47, 47}},
        {"whole day", at(5, 3, 2025, 0, 0), at(5, 3, 2025, 23, 59, 59), {0, 47}},
    };
    for (const auto& c : cases) EXPECT_EQ(slotRange(c.start, c.end), c.rows) << c.name;
}

TEST(DaySlots, OverlappingAppointmentsAreWrittenInStartOrder) {
    // A long appointment, a shorter one starting with it and one starting inside it: whatever
    // order the database returns them in, the one that starts later keeps its title.
    const DayEntry longOne{at(5, 3, 2025, 9, 0), at(5, 3, 2025, 11, 0), "Lang"};
    const DayEntry sameStart{at(5, 3, 2025, 9, 0), at(5, 3, 2025, 10, 0), "Kurz"};
    const DayEntry inside{at(5, 3, 2025, 10, 0), at(5, 3, 2025, 10, 30), "Mitte"};
    // Three input orders, each of which must yield the same owners.
    const std::vector<std::vector<DayEntry>> orders = {
        {longOne, sameStart, inside}, {inside, longOne, sameStart}, {sameStart, inside, longOne}};
    for (const auto& entries : orders) {
        // rowOwners maps each row to the index in entries of the appointment whose title it shows,
        // or a negative value for an empty row.
        const auto owners = rowOwners(layoutDay(entries));
        auto title = [&](int row) {
            const int owner = owners[static_cast<std::size_t>(row)];
            return owner < 0 ? std::string() : entries[static_cast<std::size_t>(owner)].title;
        };
        EXPECT_EQ(title(17), "");
        EXPECT_EQ(title(18), "Lang");
        EXPECT_EQ(title(19), "Lang");
        EXPECT_EQ(title(20), "Mitte");
        EXPECT_EQ(title(21), "Lang");
        EXPECT_EQ(title(22), "");

        // Writing the placements into a real view in layoutDay's order must give the same picture.
        // SetAppointment writes the title in the first row and "|" below it, so row 21 still shows
        // Lang's "|" after Mitte is written into row 20.
        TDayView view;
        for (const Placement& p : layoutDay(entries))
            view.SetAppointment(p.rows.first, std::max(p.rows.first, p.rows.last),
                                QString::fromStdString(entries[static_cast<std::size_t>(p.entry)].title));
        const char* shown[] = {"", "Lang", "|", "Mitte", "|", ""};
        for (int row = 17; row <= 22; ++row) EXPECT_EQ(view.Cells(1, row).toStdString(), shown[row - 17]) << row;
    }
}

// --- day marks and holidays ---

TEST_F(HolidayTable, AppointmentsWinOverHolidaysAndMarksStayInTheMonth) {
    DayMarks marks;
    marks.set(25, true);
    marks.set(3, true);
    marks.set(0, true);   // ignored: no day
    marks.set(32, true);  // ignored: beyond the flags
    struct Case {
        int day;
        DayStyle style;
    } cases[] = {{25, DayStyle::appointment}, {26, DayStyle::holiday}, {3, DayStyle::appointment},
                 {4, DayStyle::normal},       {0, DayStyle::normal},   {32, DayStyle::normal}};
    for (const auto& c : cases) EXPECT_EQ(dayStyle(c.day, marks, 12, 2025), c.style) << c.day;
    EXPECT_FALSE(marks.isSet(0));
    EXPECT_FALSE(marks.isSet(32));

    // Day 31 marked in one month and cleared is not marked in the next month with 31 days.
    marks.set(31, true);
    // clear drops every mark, including the 31st, so January 2026 does not inherit it.
    marks.clear();
    EXPECT_EQ(dayStyle(31, marks, 1, 2026), DayStyle::normal);
    EXPECT_EQ(dayStyle(31, marks, 12, 2025), DayStyle::holiday);  // Silvester
    // A day the month lacks is never a holiday or a mark.
    marks.set(30, true);
    EXPECT_EQ(dayStyle(30, marks, 2, 2025), DayStyle::normal);
}

// A heading is the weekday, then day, month and year without leading zeros, then the holiday's
// name after a comma when the date has one.
TEST_F(HolidayTable, HeadingNamesWeekdayDateAndHoliday) {
    struct Case {
        vok::Date date;
        const char* heading;
    } cases[] = {
        {vok::Date(5, 3, 2001), "Montag, 5. 3. 2001"},
        {vok::Date(25, 12, 2025), "Donnerstag, 25. 12. 2025, 1. Weihnachtstag"},
        {vok::Date(20, 4, 2025), "Sonntag, 20. 4. 2025, Ostersonntag"},
        {vok::Date(1, 11, 2025), "Samstag, 1. 11. 2025, Allerheiligen"},
        {vok::Date(27, 12, 2025), "Samstag, 27. 12. 2025"},
    };
    for (const auto& c : cases) EXPECT_EQ(dayHeading(c.date).toStdString(), c.heading);
}

// --- the components ---

TEST(DayView, ConstructionAppointmentsAndColumns) {
    // Defaults: 48 half-hour rows, a time column 40 pixels wide, and rows 18 pixels high.
    TDayView view;
    EXPECT_EQ(view.rowCount(), 48);
    EXPECT_EQ(view.columnCount(), 2);
    EXPECT_EQ(view.columnWidth(0), 40);
    EXPECT_EQ(view.rowHeight(0), 18);
    EXPECT_EQ(view.Cells(0, 0).toStdString(), "00:00");
    EXPECT_EQ(view.Cells(0, 47).toStdString(), "23:30");
    EXPECT_EQ(view.getFreeTimeBackgrnd(), QColor(255, 0, 0));
    EXPECT_EQ(view.getWorkTimeBackgrnd(), QColor(255, 255, 0));
    EXPECT_EQ(view.getAppointmentBackground(), QColor(Qt::white));

    view.SetAppointment(18, 19, "Besprechung");
    EXPECT_EQ(view.Cells(1, 18).toStdString(), "Besprechung");
    EXPECT_EQ(view.Cells(1, 19).toStdString(), "|");
    EXPECT_EQ(view.Cells(1, 20).toStdString(), "");
    // The last row is below the first, so only the title lands in row 30 and row 29 stays
    // untouched.
    view.SetAppointment(30, 29, "Kurz");
    EXPECT_EQ(view.Cells(1, 30).toStdString(), "Kurz");
    EXPECT_EQ(view.Cells(1, 29).toStdString(), "");
    // Rows past 47 are skipped, but row 47 still gets its "|".
    view.SetAppointment(46, 60, "Spät");  // rows beyond the day are not written
    EXPECT_EQ(view.Cells(1, 47).toStdString(), "|");
    // ClearAppointments empties column 1 only; the time labels in column 0 stay.
    view.ClearAppointments();
    for (int row = 0; row < 48; ++row) EXPECT_EQ(view.Cells(1, row).toStdString(), "") << row;
    EXPECT_EQ(view.Cells(0, 18).toStdString(), "09:00");

    // Column 1 takes the view's width less 70: a width of 800 gives 730, and a resize to 500 after
    // showing gives 430, so the column follows later resizes too.
    view.SetBounds(0, 0, 800, 400);
    EXPECT_EQ(view.columnWidth(1), 730);
    view.show();
    view.resize(500, 400);
    EXPECT_EQ(view.columnWidth(1), 430);
}

TEST(DayView, PaintsFreeTimeWorkTimeAndAppointments) {
    TDayView view;
    view.setTimeRowBackgrnd(QColor(10, 20, 30));
    // A height of 48 * 18 + 10 leaves room for all 48 rows, so every sampled cell lies inside the
    // grabbed viewport.
    view.SetBounds(0, 0, 400, 48 * 18 + 10);
    // Rows 20 and 21 fall in work time and row 40 (20:00) in free time, but all three hold text
    // and so paint white.
    view.SetAppointment(20, 21, "Termin");
    view.SetAppointment(40, 40, "Abend");
    struct Case {
        int column, row;
        QColor color;
    } cases[] = {
        {1, 15, QColor(255, 0, 0)}, {1, 16, QColor(255, 255, 0)}, {1, 32, QColor(255, 255, 0)},
        {1, 33, QColor(255, 0, 0)}, {1, 20, QColor(Qt::white)},   {1, 21, QColor(Qt::white)},
        {1, 40, QColor(Qt::white)}, {0, 16, QColor(10, 20, 30)},  {0, 40, QColor(10, 20, 30)},
    };
    for (const auto& c : cases) EXPECT_EQ(paintedColor(view, c.column, c.row), c.color) << c.column << "," << c.row;
    // Changed colours show at the next painting.
    view.setFreeTimeBackgrnd(QColor(0, 0, 255));
    EXPECT_EQ(paintedColor(view, 1, 15), QColor(0, 0, 255));
}

TEST(MonthCalendar, DatePartsRaiseTheChangeEvent) {
    // The first date is set before OnChange is attached, so it is not counted.
    TCCalendar calendar;
    calendar.CalendarDate(vok::Date(29, 2, 2024));
    int changes = 0;
    calendar.OnChange = [&] { ++changes; };
    // Changing the year to 2023 clamps 29 February to the 28th; this is the one change counted so
    // far.
    calendar.Year(2023);  // 29 February does not exist: the month's last day
    EXPECT_EQ(calendar.CalendarDate(), vok::Date(28, 2, 2023));
    calendar.Month(2);  // unchanged: no event
    calendar.Day(31);   // February lacks it: ignored
    // Month 13 and year 0 are out of range and leave both the date and the count alone.
    calendar.Month(13);
    calendar.Year(0);
    EXPECT_EQ(changes, 1);
    // Month(1) gives 28 Jan 2023 (the second change); Day(31) then exists in January (the third
    // change).
    calendar.Month(1);
    calendar.Day(31);
    EXPECT_EQ(calendar.CalendarDate(), vok::Date(31, 1, 2023));
    EXPECT_EQ(changes, 3);
    // April has no 31st, so the day clamps to 30.
    calendar.Month(4);
    EXPECT_EQ(calendar.CalendarDate(), vok::Date(30, 4, 2023));
    // Cells takes the column before the row, so (5, 0) is the header's Saturday.
    EXPECT_EQ(calendar.Cells(5, 0).toStdString(), "Sa");
    EXPECT_EQ(calendar.Cells(calendar.grid().cellOf(30).column, calendar.grid().cellOf(30).row).toStdString(), "30");
    // The row 1 header is the week of 1 April 2023, a Saturday in ISO week 13.
    EXPECT_EQ(calendar.verticalHeaderItem(1)->text().toStdString(), "13");
}

TEST(MonthCalendar, ChoosingACellChoosesItsDayOnly) {
    TCCalendar calendar;
    calendar.CalendarDate(vok::Date(10, 12, 2025));
    int changes = 0;
    calendar.OnChange = [&] { ++changes; };
    const GridCell cell = calendar.grid().cellOf(17);
    // setCurrentCell takes the row and then the column, the reverse of GridCell's order.
    calendar.setCurrentCell(cell.row, cell.column);
    EXPECT_EQ(calendar.Day(), 17);
    EXPECT_EQ(changes, 1);
    // December 2025 begins on a Monday and its 31 days end in row 5, so row 6, column 6 is empty.
    // Neither it nor the header cell changes the day or raises OnChange.
    calendar.setCurrentCell(0, 2);  // the header
    calendar.setCurrentCell(6, 6);  // after the month's end
    EXPECT_EQ(calendar.Day(), 17);
    EXPECT_EQ(changes, 1);
    // After both refused choices, the current cell is back on the 17th's cell.
    EXPECT_EQ(calendar.currentRow(), cell.row);
    EXPECT_EQ(calendar.currentColumn(), cell.column);
}

TEST_F(HolidayTable, MonthCalendarPaintsMarksHolidaysAndKeepsTheSelection) {
    TOrvellar calendar;
    calendar.resize(300, 200);
    calendar.CalendarDate(vok::Date(10, 12, 2025));
    // Day 10 is both marked and the selected date, and the selection colour wins over the mark.
    const QColor appointment(0, 128, 0), holiday(128, 0, 0);
    calendar.setAppointmentBackground(appointment);
    calendar.setHolidayBackground(holiday);
    calendar.SetAppointment(3, true);
    calendar.SetAppointment(25, true);
    calendar.SetAppointment(10, true);
    auto colorOf = [&](int day) {
        const GridCell cell = calendar.grid().cellOf(day);
        return paintedColor(calendar, cell.column, cell.row);
    };
    const QColor highlight = calendar.palette().color(QPalette::Highlight);
    struct Case {
        int day;
        QColor color;
    } cases[] = {{3, appointment}, {25, appointment}, {26, holiday}, {4, calendar.ControlColor()}, {10, highlight}};
    for (const auto& c : cases) EXPECT_EQ(colorOf(c.day), c.color) << c.day;
    EXPECT_EQ(paintedColor(calendar, 0, 0), calendar.ControlColor());  // header
    // Once the selection moves to the 26th, its highlight covers the holiday colour and the 10th
    // shows its mark again.
    calendar.Day(26);
    EXPECT_EQ(colorOf(26), highlight);
    EXPECT_EQ(colorOf(10), appointment);
    // With the marks gone, the 3rd falls back to the control colour and the 25th shows its holiday
    // colour again.
    calendar.ClearAppointments();
    EXPECT_EQ(colorOf(3), calendar.ControlColor());
    EXPECT_EQ(colorOf(25), holiday);
}

// --- the calendar window on both backends ---

class CalendarFormTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The rest of the setup needs the database, so a skipped backend stops here.
        if (IsSkipped()) return;
        useHolidays();
        // "Now" is 10 December 2025 at 08:00, so the form opens on that day.
        script.setNow(at(10, 12, 2025, 8, 0));
        // Appointment 1 runs 9–10 on the 10th; 2 runs from 23:30 to the 11th's midnight; 3 starts
        // on the 9th and runs into the 10th; 4 and 5 only place marks in December and January; 6
        // and 7 belong to user 8 and must never show for user 7.
        addAppointment(1, 7, at(10, 12, 2025, 9, 0), at(10, 12, 2025, 10, 0), "Besprechung");
        addAppointment(2, 7, at(10, 12, 2025, 23, 30), at(11, 12, 2025, 0, 0), "Spät");
        addAppointment(3, 7, at(9, 12, 2025, 22, 0), at(10, 12, 2025, 10, 0), "Nachtschicht");
        addAppointment(4, 7, at(24, 12, 2025, 12, 0), at(24, 12, 2025, 13, 0), "Feier");
        addAppointment(5, 7, at(1, 1, 2026, 0, 0), at(1, 1, 2026, 1, 0), "Neujahr");
        addAppointment(6, 8, at(10, 12, 2025, 14, 0), at(10, 12, 2025, 15, 0), "Fremd");
        addAppointment(7, 8, at(11, 12, 2025, 14, 0), at(11, 12, 2025, 15, 0), "Fremd");
    }
    void TearDown() override {
        useHolidays();
        DbTest::TearDown();
    }

    // Inserts one orvella row directly, with bound parameters, so a test can change the data
    // behind an open form.
    void addAppointment(int id, int user, const Timestamp& start, const Timestamp& end, const char* title) {
        auto q = query({"insert into orvella (id, userid, startdate, enddate, title) values (:id, :u, :s, :e, :t)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("u").AsInteger(user);
        q->ParamByName("s").AsTimestamp(start);
        q->ParamByName("e").AsTimestamp(end);
        q->ParamByName("t").AsUtf8(title);
        q->ExecSQL();
    }

    // The form of user 7, loaded as the main window loads it.
    std::unique_ptr<TCalendarForm> openForm(int rights = -1) {
        vok::vcl::UserOrGroup user;
        user.id = 7;
        user.userName = "anna";
        // makeCalendarWindow's result is cast to TCalendarForm and owned by the returned
        // unique_ptr. The default rights of -1 give a writable form, and 0x1 gives a read-only
        // one.
        std::unique_ptr<TCalendarForm> form(static_cast<TCalendarForm*>(makeCalendarWindow(user, rights)));
        // The hook makes the form open the fixture's dialog, so the callbacks given to expectModal
        // can inspect and fill it.
        form->editDialog = [this]() -> TEditDateDialog& { return dialog; };
        return form;
    }

    // The day plan's non-empty rows as "row text".
    static std::vector<std::string> dayPlan(TCalendarForm& form) {
        // Lists only column 1 as "row text", such as "18 Besprechung", and leaves out empty rows
        // so the expected lists stay short.
        std::vector<std::string> rows;
        for (int row = 0; row < dayRows; ++row)
            if (const QString text = form.DayView->Cells(1, row); !text.isEmpty())
                rows.push_back(std::to_string(row) + " " + text.toStdString());
        return rows;
    }
    static std::string markedDays(TCalendarForm& form) {
        // Builds days 1 to 31, each followed by a comma, such as "9,10,24,", or an empty string
        // when nothing is marked.
        std::string days;
        for (int day = 1; day <= 31; ++day)
            if (form.Orvellar->marks().isSet(day)) days += std::to_string(day) + ",";
        return days;
    }
    static std::string heading(TCalendarForm& form) { return form.DayLabel->text().toStdString(); }

    // Members are built in declaration order, so the override receives a finished ScriptedSeam and
    // is undone before the seam is destroyed.
    ScriptedSeam script;
    SeamOverride over{script};
    TEditDateDialog dialog;
};
ORV_BOTH_BACKENDS(CalendarFormTest);

TEST_P(CalendarFormTest, OpensOnTodayWithTheUsersDayPlanAndMonthMarks) {
    auto form = openForm();
    EXPECT_EQ(form->windowTitle().toStdString(), "Kalender anna");
    EXPECT_EQ(Tag(form.get()), 72);
    EXPECT_FALSE(form->readOnly);
    EXPECT_EQ(heading(*form), "Mittwoch, 10. 12. 2025");
    // Only appointments that start on the day; the one to midnight fills the last row alone.
    EXPECT_EQ(dayPlan(*form), (std::vector<std::string>{"18 Besprechung", "19 |", "47 Spät"}));
    // The 9th comes from Nachtschicht and the 24th from Feier. The 11th stays unmarked even though
    // Spät ends at its midnight, and user 8's appointment on the 11th does not count.
    EXPECT_EQ(markedDays(*form), "9,10,24,");
    EXPECT_EQ(form->shownDay, 10);
    EXPECT_EQ(form->shownMonth, 12);
    EXPECT_EQ(form->shownYear, 2025);

    form->show();  // showing sets month list and year from the calendar
    EXPECT_EQ(form->MonthCombo->currentText().toStdString(), "Dezember");
    EXPECT_EQ(form->YearSpin->value(), 2025);
    EXPECT_EQ(form->MonthCombo->itemText(6).toStdString(), "July");
    EXPECT_EQ(form->Orvellar->size(), QSize(224, 129));
    EXPECT_EQ(form->Orvellar->getHolidayBackground(), QColor(128, 0, 0));
    EXPECT_EQ(form->Orvellar->getAppointmentBackground(), form->palette().color(QPalette::Midlight));
    EXPECT_FALSE(form->Orvellar->getHolidayFont().font.bold());
    EXPECT_TRUE(form->Orvellar->getAppointmentFont().font.bold());
    EXPECT_EQ(form->Orvellar->getHolidayFont().font.pixelSize(), 11);
    EXPECT_EQ(form->Orvellar->getAppointmentFont().font.pixelSize(), 11);
    EXPECT_EQ(form->Panel1->height(), 161);
    // Rights of 0x1 open the form read-only.
    EXPECT_TRUE(openForm(0x1)->readOnly);
}

TEST_P(CalendarFormTest, AnotherDayReloadsTheDayPlanAnotherMonthBoth) {
    auto form = openForm();
    // This appointment is added after the form has loaded, so only a reload can show it.
    addAppointment(20, 7, at(12, 12, 2025, 8, 0), at(12, 12, 2025, 8, 30), "Neu");
    form->Orvellar->Day(12);
    // 8:00–8:30 gives first 16 and last 15, so Neu fills row 16 alone.
    EXPECT_EQ(dayPlan(*form), (std::vector<std::string>{"16 Neu"}));
    EXPECT_EQ(markedDays(*form), "9,10,24,") << "the marks stay until the month changes";
    form->Orvellar->Day(25);
    EXPECT_EQ(heading(*form), "Donnerstag, 25. 12. 2025, 1. Weihnachtstag");
    EXPECT_EQ(dayPlan(*form), std::vector<std::string>{});

    form->show();
    // Index 0 is January; the day 25 and the year 2025 are kept.
    form->MonthCombo->setCurrentIndex(0);
    EXPECT_EQ(form->Orvellar->CalendarDate(), vok::Date(25, 1, 2025));
    EXPECT_EQ(markedDays(*form), "");
    form->YearSpin->setValue(2026);
    EXPECT_EQ(heading(*form), "Sonntag, 25. 1. 2026");
    EXPECT_EQ(markedDays(*form), "1,");
    form->YearSpin->setValue(2025);
    form->MonthCombo->setCurrentIndex(11);
    // Back in December the marks are read again and now include the 12th.
    EXPECT_EQ(markedDays(*form), "9,10,12,24,");
}

TEST_P(CalendarFormTest, ChoosingAMonthThatLacksTheDayGoesToItsFirst) {
    script.setNow(at(31, 1, 2026, 12, 0));
    auto form = openForm();
    form->show();
    EXPECT_EQ(form->MonthCombo->currentIndex(), 0);
    // February lacks the 31st, and the form goes to the 1st instead of clamping to the month's
    // last day as TCCalendar's setters do.
    form->MonthCombo->setCurrentIndex(1);
    EXPECT_EQ(form->Orvellar->CalendarDate(), vok::Date(1, 2, 2026));
    EXPECT_EQ(heading(*form), "Sonntag, 1. 2. 2026");
    form->MonthCombo->setCurrentIndex(2);  // 1 March: the day exists
    EXPECT_EQ(form->Orvellar->CalendarDate(), vok::Date(1, 3, 2026));
}

TEST_P(CalendarFormTest, DoubleClickOpensTheRowsAppointmentOrANewOne) {
    auto form = openForm();
    // Row 19 shows only "|" but belongs to the same appointment as row 18, so both rows open id 1.
    for (int row : {18, 19}) {
        script.expectModal("Termin bearbeiten", mrCancel, [&](QDialog&) {
            EXPECT_EQ(dialog.editId, 1);
            EXPECT_FALSE(dialog.readOnly);
            EXPECT_EQ(dialog.userId, 7);
            EXPECT_EQ(dialog.DBEditTitle->text().toStdString(), "Besprechung");
        });
        form->DayViewDblClick(row);
    }
    // A new appointment stored by the dialog shows at once, in the day plan and the marks.
    script.expectModal("Neuer Termin", mrOk, [&](QDialog&) {
        EXPECT_EQ(dialog.editId, 0);
        addAppointment(21, 7, at(10, 12, 2025, 12, 0), at(10, 12, 2025, 13, 0), "Mittag");
        addAppointment(22, 7, at(30, 12, 2025, 12, 0), at(30, 12, 2025, 13, 0), "Jahresende");
    });
    form->DayViewDblClick(5);
    EXPECT_EQ(dayPlan(*form), (std::vector<std::string>{"18 Besprechung", "19 |", "24 Mittag", "25 |", "47 Spät"}));
    EXPECT_EQ(markedDays(*form), "9,10,24,30,");
    // gtest streams the message only when the check fails, so front() is never reached on an empty
    // list.
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}

// Double-clicking an empty half hour of another day than today starts the new appointment
// there: on the shown day, at the row's time, ending when it starts, without an alarm.
TEST_P(CalendarFormTest, ANewAppointmentStartsAtTheEmptyHalfHourDoubleClicked) {
    // With "now" at 23:55 on the 10th, a start taken from now would differ from the 01:00 on the
    // 9th that is chosen below.
    script.setNow(at(10, 12, 2025, 23, 55));
    auto form = openForm();
    form->show();
    // The 9th's plan holds only Nachtschicht, at row 44 (22:00), leaving row 2 free.
    form->Orvellar->Day(9);
    const int row = 2;  // 01:00
    ASSERT_EQ(form->DayView->Cells(1, row), QString());
    script.expectModal("Neuer Termin", mrOk, [&](QDialog&) {
        EXPECT_EQ(dialog.startDatePicker->date(), QDate(2025, 12, 9));
        EXPECT_EQ(dialog.startTimePicker->time(), QTime(1, 0));
        EXPECT_EQ(dialog.endDatePicker->date(), QDate(2025, 12, 9));
        EXPECT_EQ(dialog.endTimePicker->time(), QTime(1, 0));
        EXPECT_TRUE(dialog.AlarmBeforeDBEdit->text().isEmpty());
        dialog.OrvellaTable.FieldByName("TITLE").AsUtf8("Nachtruf");
        dialog.ButtonOkClick();
    });
    QTableWidget& plan = *form->DayView;
    // Scrolling puts the row inside the viewport; the point lies 10 pixels right and 5 down from
    // column 1's cell corner.
    plan.scrollToItem(plan.item(row, 0), QAbstractItemView::PositionAtTop);
    const QPoint slot(plan.columnViewportPosition(1) + 10, plan.rowViewportPosition(row) + 5);
    // A double click as the window system reports it: a click, then a second press as double click.
    QTest::mouseClick(plan.viewport(), Qt::LeftButton, Qt::NoModifier, slot);
    QTest::mouseDClick(plan.viewport(), Qt::LeftButton, Qt::NoModifier, slot);
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
    // Nachtruf runs 01:00–01:00, which gives first 2 and last 1, so it fills row 2 alone.
    EXPECT_EQ(dayPlan(*form), (std::vector<std::string>{"2 Nachtruf", "44 Nachtschicht"}));
    auto stored = query({"select startdate, enddate, alarmdate from orvella where title = 'Nachtruf'"});
    stored->Open();
    ASSERT_FALSE(stored->Eof());
    EXPECT_EQ(formatTimestamp(stored->Fields(0).AsTimestamp()), "2025-12-09 01:00:00.000");
    EXPECT_EQ(formatTimestamp(stored->Fields(1).AsTimestamp()), "2025-12-09 01:00:00.000");
    EXPECT_TRUE(stored->Fields(2).IsNull());
    // The list's new appointment, shown next, starts at now again.
    script.expectModal("Neuer Termin", mrCancel, [&](QDialog&) {
        EXPECT_EQ(dialog.startDatePicker->date(), QDate(2025, 12, 10));
        EXPECT_EQ(dialog.startTimePicker->time(), QTime(23, 55));
    });
    // editId 0 asks for a new appointment; the start preset from the double-click does not carry
    // over to it.
    dialog.editId = 0;
    dialog.ShowModal();
}

TEST_P(CalendarFormTest, WithoutTheWriteRightAppointmentsOpenReadOnlyAndEmptyRowsNothing) {
    auto form = openForm(0x1);
    script.expectModal("Termin bearbeiten", mrCancel, [&](QDialog&) {
        EXPECT_EQ(dialog.editId, 2);
        EXPECT_TRUE(dialog.readOnly);
    });
    // Row 47 holds Spät, id 2, which opens read-only.
    form->DayViewDblClick(47);
    // Row 5 is empty and has no expectModal queued, so the check of script.problems() below is
    // what catches any dialog it opens.
    form->DayViewDblClick(5);
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();

    // An appointment deleted elsewhere opens nothing; the day is read again.
    exec("delete from orvella where id = 1");
    // Row 18 still shows the deleted appointment until this double-click reads the day again.
    form->DayViewDblClick(18);
    EXPECT_EQ(dayPlan(*form), (std::vector<std::string>{"47 Spät"}));
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}

TEST_P(CalendarFormTest, ScreenshotColoursTheDayPlan) {
    // The test only needs to run on one backend, so the PostgreSQL run is skipped.
    if (isPostgres()) GTEST_SKIP() << "one picture is enough";
    script.setNow(at(24, 12, 2025, 8, 0));
    // Rows 16–18, row 20 and rows 30–33 are filled; Weihnachtsfeier on the 17th only places a
    // mark.
    addAppointment(30, 7, at(24, 12, 2025, 8, 0), at(24, 12, 2025, 9, 30), "Geschenke abholen");
    addAppointment(31, 7, at(24, 12, 2025, 10, 0), at(24, 12, 2025, 10, 30), "Anruf Eltern");
    addAppointment(32, 7, at(24, 12, 2025, 15, 0), at(24, 12, 2025, 17, 0), "Bescherung");
    addAppointment(33, 7, at(17, 12, 2025, 15, 0), at(17, 12, 2025, 17, 0), "Weihnachtsfeier");
    auto form = openForm();
    form->show();
    // Scrolling row 14 to the top keeps the sampled morning rows in the picture.
    form->DayView->scrollToItem(form->DayView->item(14, 0), QAbstractItemView::PositionAtTop);
    const QImage picture = keptScreenshot(*form, "calendar/calendar.png");
    // Free time red, working time yellow, appointments white in the day plan.
    const struct {
        int row;
        QColor colour;
    } plan[] = {{15, Qt::red}, {16, Qt::white}, {18, Qt::white}, {19, Qt::yellow}, {20, Qt::white}};
    for (const auto& slot : plan)
        EXPECT_EQ(cellColour(picture, *form, *form->DayView, slot.row, 1), slot.colour) << "row " << slot.row;
}
