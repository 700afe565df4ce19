#pragma once
// One user's calendar: a month calendar that marks the days on which his appointments start
// and colours holidays, the chosen day's appointments in half-hour rows beside it, and a
// heading naming the day, its weekday and its holiday. Double-clicking a row of the day plan
// opens its appointment in the edit dialog, an empty row a new appointment at that half hour.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "planner/calendar/DaySlots.h"
#include "planner/calendar/Dayview.h"
#include "planner/calendar/Orvellar.h"
#include "platform/db/TQuery.h"
#include "platform/users/UserOrGroup.h"

class TEditDateDialog;

class TCalendarForm : public QWidget {
public:
    explicit TCalendarForm(QWidget* parent = nullptr);

    // Set by the main window before the first load.
    int userId = 0;
    // Without the write right the edit dialog only shows an appointment.
    bool readOnly = true;
    // The dialog that edits an appointment: the planner's own, which the main window's maker
    // gives, unless a test gives another.
    std::function<TEditDateDialog&()> editDialog;

    // The date whose day plan and the month whose marks are loaded; -1 until the first load.
    short shownDay = -1, shownMonth = -1, shownYear = -1;

    QFrame* Panel1;
    QLabel* DayLabel;
    QWidget* Panel2;
    QComboBox* MonthCombo;
    QSpinBox* YearSpin;
    TOrvellar* Orvellar;
    TDayView* DayView;
    TQuery OrvellasQuery;

    // Loads what the calendar's date needs: the heading always, the day plan when the day
    // changed, the month's marks when the month changed.
    void OrvellarChange();
    void FormShow();
    void YearSpinChange();
    void MonthComboChange();
    // Opens the appointment shown in the row, or a new one starting at an empty row's half hour.
    void DayViewDblClick(int row);

    // The appointment a row of the day plan shows, or null.
    const DayEntry* entryInRow(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadDayPlan(const vok::Date& date);
    void loadMonthMarks(int month, int year);
    // Binds the user and the span [first, last) and opens the query.
    void openSpan(const vok::Date& first, const vok::Date& last);
    int appointmentId(const DayEntry& entry);

    std::vector<DayEntry> entries_;
    std::array<int, dayRows> owners_{};
};

// The user window maker of the calendar: caption, owner, first load and Tag.
QWidget* makeCalendarWindow(const vok::vcl::UserOrGroup& user, int rights);
