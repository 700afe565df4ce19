/*
 * Builds the calendar window of one user: a heading, a month and year chooser, the month calendar
 * Orvellar and the day view DayView. Every change of the chosen date ends in OrvellarChange, which
 * rewrites the heading and reloads the day plan or the month marks only when the day, month or
 * year differs from the shown ones; setting shownDay, shownMonth or shownYear to -1 forces a
 * reload. Both loads read through the one OrvellasQuery, opening it for a span of days and closing
 * it through Closing. A double click on a day-view row opens the shared edit dialog on that row's
 * entry, or on a new one.
 */
#include "planner/calendar/Calendarfrm.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "planner/appointments/Editdatedlg.h"
#include "planner/calendar/CalendarHeading.h"
#include "planner/core/DateNames.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/UserWindows.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/QtText.h"
#include "platform/app/Seam.h"
#include "platform/app/TApplication.h"

namespace {

// The same bit the appointment list reads as the write right.
constexpr int writeAppointments = 0x2;

Timestamp midnightOf(const vok::Date& date) { return {date.year, date.month, date.day, 0, 0, 0, 0}; }

// Closes the query however the reading ends.
struct Closing {
    // Closing holds only a reference, so the query must outlive it.
    TQuery& query;
    ~Closing() { query.Close(); }
};

// The named family is asked for first, and the style hint lets Qt fall back to a sans-serif font
// where that family is missing; sizes are in pixels, not points.
QFont namedFont(const char* family, int pixels, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TCalendarForm::TCalendarForm(QWidget* parent)
    : QWidget(parent),
      Panel1(new QFrame(this)),
      DayLabel(new QLabel(Panel1)),
      Panel2(new QWidget(Panel1)),
      MonthCombo(new QComboBox(Panel2)),
      YearSpin(new QSpinBox(Panel2)),
      Orvellar(new TOrvellar(Panel2)),
      DayView(new TDayView(this)) {
    setWindowTitle("Kalender");
    Tag(this, wkCalendar);

    Panel1->setFixedHeight(161);
    Panel1->setFrameShape(QFrame::StyledPanel);
    DayLabel->setFont(namedFont("Arial", 16, true));
    DayLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    DayLabel->setWordWrap(true);
    Panel2->setFixedWidth(224);
    for (const char* month : monthNames) MonthCombo->addItem(QString::fromUtf8(month));
    // This list has always read "July" for the seventh month.
    MonthCombo->setItemText(6, "July");
    MonthCombo->setMaxVisibleItems(12);
    YearSpin->setRange(1900, 9999);

    Orvellar->setFixedSize(224, 129);
    Orvellar->setHolidayBackground(QColor(128, 0, 0));
    // Dark text is unreadable on the maroon of a holiday.
    Orvellar->setHolidayFont({namedFont("MS Sans Serif", 11, false), Qt::white});
    Orvellar->setAppointmentBackground(palette().color(QPalette::Midlight));
    Orvellar->setAppointmentFont({namedFont("MS Sans Serif", 11, true), palette().color(QPalette::Text)});
    Orvellar->setFont(namedFont("MS Sans Serif", 11, false));
    const Timestamp today = seam().now();
    // The calendar starts on today; vok::Date takes day, month and year in that order.
    Orvellar->CalendarDate(vok::Date(today.day, today.month, today.year));

    DayView->setFreeTimeBackgrnd(Qt::red);
    DayView->setWorkTimeBackgrnd(Qt::yellow);
    DayView->setTimeRowBackgrnd(palette().color(QPalette::Button));
    DayView->setAppointmentBackground(Qt::white);

    auto* choose = new QHBoxLayout;
    choose->setContentsMargins(0, 0, 0, 0);
    choose->addWidget(MonthCombo, 1);
    choose->addWidget(YearSpin);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addLayout(choose);
    right->addWidget(Orvellar);
    right->addStretch();
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(8, 2, 2, 2);
    top->addWidget(DayLabel, 1);
    top->addWidget(Panel2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DayView, 1);
    resize(816, 564);

    OrvellasQuery.DatabaseName(plannerDatabaseName);
    for (const char* line : {"select distinct StartDate, EndDate, Title", "from orvella", "where userId = :theUser",
                             "and startDate >= :firstDay", "and startDate < :lastDay"})
        OrvellasQuery.SQL().Add(line);

    // -1 marks a day-view row that shows no entry.
    owners_.fill(-1);
    Orvellar->OnChange = [this] { OrvellarChange(); };
    connect(YearSpin, &QSpinBox::valueChanged, this, [this] { guarded([this] { YearSpinChange(); }); });
    connect(MonthCombo, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { MonthComboChange(); }); });
    connect(DayView, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded([this, row] { DayViewDblClick(row); }); });
}

void TCalendarForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show the program causes, not one from the window system such as restoring a minimised
    // window, syncs the chooser with the calendar.
    if (!event->spontaneous()) FormShow();
}

void TCalendarForm::FormShow() {
    // When the values differ, setting them fires the change handlers, which write the same year
    // and month back into Orvellar.
    YearSpin->setValue(Orvellar->Year());
    MonthCombo->setCurrentIndex(Orvellar->Month() - 1);
}

void TCalendarForm::YearSpinChange() { Orvellar->Year(YearSpin->value()); }

void TCalendarForm::MonthComboChange() {
    const int index = MonthCombo->currentIndex();
    if (index < 0) return;
    const int month = index + 1;
    // Example: with 31 March chosen, picking February first sets the day to 1, since Orvellar
    // would otherwise hold 31 February.
    if (Orvellar->Day() > vok::daysInMonth(month, Orvellar->Year())) Orvellar->Day(1);
    Orvellar->Month(month);
}

void TCalendarForm::OrvellarChange() {
    const vok::Date date = Orvellar->CalendarDate();
    DayLabel->setText(toQString(dayHeading(date)));
    // Any change of the date reloads the day plan, while the month marks reload only when the
    // month or year changes.
    if (date.day != shownDay || date.month != shownMonth || date.year != shownYear) loadDayPlan(date);
    if (date.month != shownMonth || date.year != shownYear) loadMonthMarks(date.month, date.year);
}

// The span is half-open: rows starting at or after first's midnight and before last's, so an
// appointment at 00:00 of last belongs to the next span.
void TCalendarForm::openSpan(const vok::Date& first, const vok::Date& last) {
    OrvellasQuery.ParamByName("theUser").AsInteger(userId);
    OrvellasQuery.ParamByName("firstDay").AsTimestamp(midnightOf(first));
    OrvellasQuery.ParamByName("lastDay").AsTimestamp(midnightOf(last));
    OrvellasQuery.Open();
}

// The span is this day up to the next day's midnight.
void TCalendarForm::loadDayPlan(const vok::Date& date) {
    vok::Date next = date;
    next.addDays(1);
    shownDay = date.day;
    DayView->ClearAppointments();
    entries_.clear();
    owners_.fill(-1);
    {
        // The inner block closes the query as soon as the rows are read, before the layout runs.
        Closing closing{OrvellasQuery};
        openSpan(date, next);
        for (; !OrvellasQuery.Eof(); OrvellasQuery.Next())
            entries_.push_back({OrvellasQuery.FieldByName("StartDate").AsTimestamp(),
                                OrvellasQuery.FieldByName("EndDate").AsTimestamp(),
                                OrvellasQuery.FieldByName("Title").AsUtf8()});
    }
    const std::vector<Placement> placements = layoutDay(entries_);
    for (const Placement& p : placements)
        DayView->SetAppointment(p.rows.first, std::max(p.rows.last, p.rows.first),
                                QString::fromStdString(entries_[static_cast<std::size_t>(p.entry)].title));
    // owners_ maps each day-view row to the index in entries_ shown there, which entryInRow reads
    // on a double click.
    owners_ = rowOwners(placements);
}

void TCalendarForm::loadMonthMarks(int month, int year) {
    const vok::Date first(1, month, year);
    // December wraps to January of the next year.
    const vok::Date next = month == 12 ? vok::Date(1, 1, year + 1) : vok::Date(1, month + 1, year);
    shownMonth = static_cast<short>(month);
    shownYear = static_cast<short>(year);
    Orvellar->ClearAppointments();
    Closing closing{OrvellasQuery};
    openSpan(first, next);
    for (; !OrvellasQuery.Eof(); OrvellasQuery.Next())
        Orvellar->SetAppointment(OrvellasQuery.FieldByName("StartDate").AsTimestamp().day, true);
}

const DayEntry* TCalendarForm::entryInRow(int row) const {
    // Rows outside the day view give no entry.
    if (row < 0 || row >= dayRows) return nullptr;
    const int owner = owners_[static_cast<std::size_t>(row)];
    return owner < 0 ? nullptr : &entries_[static_cast<std::size_t>(owner)];
}

// The day view keeps no ids, so the entry is found again by user, start, end and title; of several
// identical rows the lowest id is taken, and 0 means none matched.
int TCalendarForm::appointmentId(const DayEntry& entry) {
    TQuery query;
    query.DatabaseName(plannerDatabaseName);
    query.SQL().Add(
        "select id from orvella where userId = :theUser and startDate = :theStart and endDate = :theEnd "
        "and title = :theTitle order by id");
    query.ParamByName("theUser").AsInteger(userId);
    query.ParamByName("theStart").AsTimestamp(entry.start);
    query.ParamByName("theEnd").AsTimestamp(entry.end);
    query.ParamByName("theTitle").AsUtf8(entry.title);
    query.Open();
    return query.Eof() ? 0 : query.Fields(0).AsInteger();
}

void TCalendarForm::DayViewDblClick(int row) {
    const DayEntry* entry = entryInRow(row);
    // An empty row does nothing in a read-only window and opens a new entry in a writable one.
    if (!entry && readOnly) return;
    const int id = entry ? appointmentId(*entry) : 0;
    // An appointment deleted elsewhere since the day was loaded cannot be opened.
    if (entry && id == 0) {
        // Reloading the day drops the vanished entry from the view.
        shownDay = -1;
        OrvellarChange();
        return;
    }
    TEditDateDialog& dialog = editDialog();
    dialog.editId = id;
    // A new appointment starts on the shown day at the half hour clicked.
    if (!entry) dialog.newStart = rowStart(midnightOf(Orvellar->CalendarDate()), row);
    dialog.readOnly = readOnly;
    dialog.userId = userId;
    if (dialog.ShowModal() != mrOk) return;
    // The stored appointment may have moved to another day or month: load everything again.
    shownDay = shownMonth = shownYear = -1;
    OrvellarChange();
}

QWidget* makeCalendarWindow(const vok::vcl::UserOrGroup& user, int rights) {
    // The window sits in a unique_ptr until it is fully set up, so it is deleted if a step before
    // the release throws; the caller then owns the returned widget.
    auto owned = std::make_unique<TCalendarForm>();
    TCalendarForm* form = owned.get();
    form->setWindowTitle(form->windowTitle() + " " + toQString(user.userName));
    form->userId = user.id;
    // Without bit 0x2 of rights the calendar only shows appointments.
    form->readOnly = (rights & writeAppointments) == 0;
    // Fills the heading and the day and month views for the date the calendar starts on.
    form->OrvellarChange();
    Tag(form, userWindowTag(user.id, wkCalendar));
    return owned.release();
}
