#pragma once
// The day plan of the calendar window: 48 half-hour rows, the time in column 0 and the
// appointments in column 1, coloured by free time, working time and occupied slots.
#include "planner/calendar/DrawnGrid.h"

class TDayView : public DrawnGrid {
public:
    explicit TDayView(QWidget* owner = nullptr);

    QColor getFreeTimeBackgrnd() const { return FreeTimeBackgrnd; }
    void setFreeTimeBackgrnd(const QColor& color) { FreeTimeBackgrnd = color; }
    QColor getWorkTimeBackgrnd() const { return WorkTimeBackgrnd; }
    void setWorkTimeBackgrnd(const QColor& color) { WorkTimeBackgrnd = color; }
    QColor getTimeRowBackgrnd() const { return TimeRowBackgrnd; }
    void setTimeRowBackgrnd(const QColor& color) { TimeRowBackgrnd = color; }
    QColor getAppointmentBackground() const { return AppointmentBackgrnd; }
    void setAppointmentBackground(const QColor& color) { AppointmentBackgrnd = color; }

    // Moves and sizes the grid; column 1 then takes the width less 70 pixels.
    void SetBounds(int left, int top, int width, int height);
    // The text in the first row, "|" in each following row up to last; the first row is
    // written even when last lies before it.
    void SetAppointment(int firstRow, int lastRow, const QString& text);
    void ClearAppointments();

protected:
    void DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool selected) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns(int width);

    QColor FreeTimeBackgrnd;
    QColor WorkTimeBackgrnd;
    QColor TimeRowBackgrnd;
    QColor AppointmentBackgrnd;
};
