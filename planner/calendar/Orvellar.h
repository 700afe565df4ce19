#pragma once
// The calendar window's month calendar: days on which an appointment starts and holidays each
// get their own background colour and font; an appointment day that is also a holiday shows
// as an appointment day, and the selected day keeps the highlight.
#include "planner/calendar/DayMarks.h"
#include "planner/calendar/TCCalendar.h"

class TOrvellar : public TCCalendar {
public:
    explicit TOrvellar(QWidget* owner = nullptr);

    QColor getHolidayBackground() const { return HolidayBackgrnd; }
    void setHolidayBackground(const QColor& color) { HolidayBackgrnd = color; }
    QColor getAppointmentBackground() const { return AppointmentBackgrnd; }
    void setAppointmentBackground(const QColor& color) { AppointmentBackgrnd = color; }
    const GridFont& getHolidayFont() const { return HolidayFont; }
    void setHolidayFont(const GridFont& font) { HolidayFont = font; }
    const GridFont& getAppointmentFont() const { return AppointmentFont; }
    void setAppointmentFont(const GridFont& font) { AppointmentFont = font; }

    // Marks or unmarks a day of the shown month as holding an appointment.
    void SetAppointment(int day, bool flag);
    void ClearAppointments();
    const DayMarks& marks() const { return marks_; }

protected:
    void DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) override;

private:
    QColor HolidayBackgrnd;
    QColor AppointmentBackgrnd;
    GridFont HolidayFont;
    GridFont AppointmentFont;
    DayMarks marks_;
};
