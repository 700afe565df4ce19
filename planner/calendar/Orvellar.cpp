/*
 * Paints the month calendar's cells in the holiday or appointment colours that dayStyle picks, and
 * keeps the marks of appointment days that SetAppointment and ClearAppointments change.
 */
#include "planner/calendar/Orvellar.h"

// The colours and fonts start as the control's own, so holidays and appointment days look plain
// until they are set.
TOrvellar::TOrvellar(QWidget* owner)
    : TCCalendar(owner),
      HolidayBackgrnd(ControlColor()),
      AppointmentBackgrnd(ControlColor()),
      HolidayFont(ControlFont()),
      AppointmentFont(ControlFont()) {}

void TOrvellar::SetAppointment(int day, bool flag) {
    marks_.set(day, flag);
    // Repaints at once, since the marks are read only while painting.
    viewport()->update();
}

void TOrvellar::ClearAppointments() {
    marks_.clear();
    viewport()->update();
}

void TOrvellar::DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) {
    const QString text = Cells(column, row);
    QColor background = cellColor(selected);
    GridFont font = cellFont(selected);
    if (!selected) {
        // The day comes from the cell's leading digits; the weekday names give 0 and stay normal.
        switch (dayStyle(leadingDay(text.toStdString()), marks_, Month(), Year())) {
            case DayStyle::appointment:
                background = AppointmentBackgrnd;
                font = AppointmentFont;
                break;
            case DayStyle::holiday:
                background = HolidayBackgrnd;
                font = HolidayFont;
                break;
            case DayStyle::normal:
                break;
        }
    }
    fillCentred(canvas, rect, background, font, text);
}
