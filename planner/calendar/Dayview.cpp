#include "planner/calendar/Dayview.h"

#include <QHeaderView>
#include <algorithm>

#include "planner/calendar/DaySlots.h"

namespace {
constexpr int timeColumnWidth = 40;
// What column 1 leaves of the grid's width for the time column, the scroll bar and the frame.
constexpr int widthBesideAppointments = 70;
}  // namespace

TDayView::TDayView(QWidget* owner)
    : DrawnGrid(dayRows, 2, owner),
      FreeTimeBackgrnd(255, 0, 0),
      WorkTimeBackgrnd(255, 255, 0),
      TimeRowBackgrnd(palette().color(QPalette::Button)),
      AppointmentBackgrnd(Qt::white) {
    verticalHeader()->setDefaultSectionSize(18);
    setColumnWidth(0, timeColumnWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int row = 0; row < dayRows; ++row) Cells(0, row, QString::fromStdString(timeRowText(row)));
}

void TDayView::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    // A hidden grid gets its resize event only when shown; the columns fit at once.
    fitColumns(width);
}

void TDayView::resizeEvent(QResizeEvent* event) {
    DrawnGrid::resizeEvent(event);
    // The event may be the viewport's; the columns follow the grid's own width.
    fitColumns(width());
}

void TDayView::fitColumns(int width) {
    setColumnWidth(0, timeColumnWidth);
    setColumnWidth(1, std::max(0, width - widthBesideAppointments));
}

void TDayView::SetAppointment(int firstRow, int lastRow, const QString& text) {
    if (firstRow < 0 || firstRow >= dayRows) return;
    Cells(1, firstRow, text);
    for (int row = firstRow + 1; row <= std::min(lastRow, dayRows - 1); ++row) Cells(1, row, "|");
}

void TDayView::ClearAppointments() {
    for (int row = 0; row < dayRows; ++row) Cells(1, row, QString());
}

void TDayView::DrawCell(QPainter& canvas, int column, int row, const QRect& rect, bool) {
    const QString text = Cells(column, row);
    QColor background;
    switch (slotBackground(column, row, !text.isEmpty())) {
        case SlotBackground::timeRow:
            background = TimeRowBackgrnd;
            break;
        case SlotBackground::appointment:
            background = AppointmentBackgrnd;
            break;
        case SlotBackground::workTime:
            background = WorkTimeBackgrnd;
            break;
        case SlotBackground::freeTime:
            background = FreeTimeBackgrnd;
            break;
    }
    fillCentred(canvas, rect, background, ControlFont(), text);
}
