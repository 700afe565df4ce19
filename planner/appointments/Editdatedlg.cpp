/*
 * The appointment edit dialog: a table filtered to one ORVELLA row, edited through controls bound
 * to its fields, while start and end come from separate date and time pickers written to the row
 * only at OK. The caller sets userId, editId (0 for a new row), readOnly and optionally newStart
 * before showing; FormShow opens the project and required-task lookups and either edits the stored
 * row or appends one with defaults. OK gives a new row its id and posts it, taking the next id
 * after a key clash; BeforePost checks dates, effort and alarm and aborts with a message.
 * FormClose closes all three data sets.
 */
#include "planner/appointments/Editdatedlg.h"

#include <QGridLayout>
#include <QLabel>
#include <climits>
#include <utility>

#include "planner/appointments/EditDateRules.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/StoredPlannerDate.h"
#include "planner/core/TaskListChanges.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "platform/users/rights.h"

namespace {

// One column of the row: its name, type, size (0 where the type fixes the width) and whether a
// value is required; the constructor adds them in this order.
struct FieldDeclaration {
    const char* name;
    TFieldType type;
    int size;
    bool required;
};

// The columns of an appointment row with the widths the table gives them.
constexpr FieldDeclaration orvellaFields[] = {
    {"ID", ftInteger, 0, true},
    {"USERID", ftInteger, 0, true},
    {"STARTDATE", ftDateTime, 0, true},
    {"ENDDATE", ftDateTime, 0, true},
    {"ALARMDATE", ftDateTime, 0, false},
    {"PROJECT", ftInteger, 0, false},
    {"ESTEFFORT", ftFloat, 0, false},
    {"ACTEFFORT", ftFloat, 0, false},
    {"EFFORTUNIT", ftString, 1, false},
    {"PERCENTCOMPLETED", ftInteger, 0, false},
    {"REQUIREDTASK", ftInteger, 0, false},
    {"TITLE", ftString, 64, true},
    {"DESCRIPTION", ftString, 255, false},
    {"LOCATION", ftString, 64, false},
    {"COMMAND", ftString, 255, false},
    {"ALARMBEFORE", ftInteger, 0, false},
    {"ALARMUNIT", ftString, 8, false},
    {"RECURRINGID", ftInteger, 0, false},
};

// Joins the date of one picker with the time of the other; the last member of the timestamp is
// always 0.
Timestamp fromPickers(const QDateEdit* date, const QTimeEdit* time) {
    const QDate d = date->date();
    const QTime t = time->time();
    return Timestamp{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0};
}

// Inverse of fromPickers; only day, month, year, hour, minute and second reach the pickers.
void toPickers(const Timestamp& value, QDateEdit* date, QTimeEdit* time) {
    date->setDate(QDate(value.year, value.month, value.day));
    time->setTime(QTime(value.hour, value.minute, value.second));
}

}  // namespace

TEditDateDialog::TEditDateDialog(QWidget* parent)
    : TPlannerDialog(parent),
      startDatePicker(new QDateEdit(this)),
      startTimePicker(new QTimeEdit(this)),
      endDatePicker(new QDateEdit(this)),
      endTimePicker(new QTimeEdit(this)),
      DBEditTitle(makeFieldControl<TDBEdit>(this, OrvellaSource, "TITLE")),
      ProgramDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "COMMAND")),
      LocationDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "LOCATION")),
      AlarmBeforeDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "ALARMBEFORE")),
      AlarmUnitComboBox(makeFieldControl<TDBComboBox>(this, OrvellaSource, "ALARMUNIT")),
      ProjectDBLookupComboBox(makeFieldControl<TDBLookupComboBox>(this, OrvellaSource, "PROJECT")),
      EstEffortDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "ESTEFFORT")),
      ActEffortDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "ACTEFFORT")),
      EffortUnitComboBox(makeFieldControl<TDBComboBox>(this, OrvellaSource, "EFFORTUNIT")),
      PercentCompletedDBEdit(makeFieldControl<TDBEdit>(this, OrvellaSource, "PERCENTCOMPLETED")),
      RequiredDBLookupComboBox(makeFieldControl<TDBLookupComboBox>(this, OrvellaSource, "REQUIREDTASK")),
      ButtonNoTask(new QPushButton("Keine Aufgabe", this)),
      DBMemoDescription(makeFieldControl<TDBMemo>(this, OrvellaSource, "DESCRIPTION")),
      ButtonOk(new QPushButton("OK", this)),
      ButtonCancel(new QPushButton("Abbruch", this)) {
    setWindowTitle("Neuer Termin");
    OrvellaTable.DatabaseName(plannerDatabaseName);
    OrvellaTable.TableName("ORVELLA");
    // Every column gets its field before the table is opened; five of them (ID, USERID, STARTDATE,
    // ENDDATE, TITLE) are required.
    for (const FieldDeclaration& f : orvellaFields) OrvellaTable.AddField(f.name, f.type, f.size).Required(f.required);
    // BeforePost runs the row checks below; AfterPost notes a task list change only once a post
    // has gone through.
    OrvellaTable.BeforePost = [this](TDataSet& ds) { OrvellaTableBeforePost(ds); };
    OrvellaTable.AfterPost = [](TDataSet&) { noteTaskListChange(); };

    ProjectQuery.DatabaseName(plannerDatabaseName);
    for (const char* line : {"select\tid, name", "from\tproject", "order by name"}) ProjectQuery.SQL().Add(line);
    RequiredQuery.DatabaseName(plannerDatabaseName);
    // The tasks a row may require: the user's non-recurring rows (recurringid null or not
    // positive) with an estimated effort; theUser is bound in FormShow.
    for (const char* line :
         {"select\tid, title", "from\torvella", "where\t(recurringid is null or recurringid <= 0) and",
          "\t\testEffort > 0 and", "\t\tuserId = :theUser", "order by title"})
        RequiredQuery.SQL().Add(line);

    for (QDateEdit* date : {startDatePicker, endDatePicker}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat("dd.MM.yyyy");
    }
    for (QTimeEdit* time : {startTimePicker, endTimePicker}) time->setDisplayFormat("HH:mm:ss");
    for (const char* unit : alarmUnitNames()) AlarmUnitComboBox->addItem(QString::fromUtf8(unit));
    EffortUnitComboBox->addItems({"h", "d"});
    ProjectDBLookupComboBox->ListSource(&ProjectSource);
    ProjectDBLookupComboBox->KeyField = "id";
    ProjectDBLookupComboBox->ListField = "name";
    RequiredDBLookupComboBox->ListSource(&RequiredSource);
    RequiredDBLookupComboBox->KeyField = "id";
    RequiredDBLookupComboBox->ListField = "title";
    connect(AlarmBeforeDBEdit, &QLineEdit::textChanged, this,
            [this] { guarded([this] { AlarmBeforeDBEditChange(); }); });
    connect(ButtonNoTask, &QPushButton::clicked, this, [this] { guarded([this] { ButtonNoTaskClick(); }); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { guarded([this] { ButtonCancelClick(); }); });
    ButtonOk->setDefault(true);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled grid row: the label sits in column 0 and is buddy of the first widget; a
    // lone widget spans four columns, several take one column each from column 1.
    auto line = [&](const char* caption, std::initializer_list<QWidget*> widgets) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(*widgets.begin());
        grid->addWidget(label, row, 0);
        int column = 1;
        for (QWidget* w : widgets) grid->addWidget(w, row, column++, 1, widgets.size() == 1 ? 4 : 1);
        ++row;
    };
    line("&Start:", {startDatePicker, startTimePicker});
    line("&Ende:", {endDatePicker, endTimePicker});
    line("&Titel:", {DBEditTitle});
    line("&Prog.:", {ProgramDBEdit});
    line("&Ort:", {LocationDBEdit});
    line("&Alarm:", {AlarmBeforeDBEdit, AlarmUnitComboBox});
    line("P&rojekt:", {ProjectDBLookupComboBox});
    // Captions over the effort line below: columns 1, 2 and 4 head estimate, actual and percent;
    // column 3, the unit, has none.
    grid->addWidget(new QLabel("(geschätzt)", this), row, 1);
    grid->addWidget(new QLabel("(tatsächlich)", this), row, 2);
    grid->addWidget(new QLabel("Erledigt (%):", this), row++, 4);
    line("A&ufwand:", {EstEffortDBEdit, ActEffortDBEdit, EffortUnitComboBox, PercentCompletedDBEdit});
    line("Er&fordert:", {RequiredDBLookupComboBox, ButtonNoTask});
    grid->addWidget(new QLabel("Beschreibung:", this), row++, 0, 1, 5);
    grid->addWidget(DBMemoDescription, row++, 0, 1, 5);
    // The description memo is the row that takes spare height.
    grid->setRowStretch(row - 1, 1);
    arrange(grid, {ButtonOk, ButtonCancel});
    resize(480, 460);
}

TEditDateDialog::~TEditDateDialog() {
    // The handler points here; it must not run while the members go.
    OrvellaTable.BeforePost = nullptr;
}

void TEditDateDialog::FormShow() {
    // newStart is used up here, so a later show without a new preset starts the new row at the
    // present time.
    const std::optional<Timestamp> start = std::exchange(newStart, std::nullopt);
    ProjectQuery.Open();
    RequiredQuery.ParamByName("theUser").AsInteger(userId);
    RequiredQuery.Open();
    // A new row opens the table on no row at all (ids start at 1), so nothing else is read.
    OrvellaTable.Filter("ID = " + std::to_string(editId));
    OrvellaTable.Filtered(true);
    // In read-only mode neither button can change the row and every picker and bound control
    // refuses input.
    ButtonOk->setEnabled(!readOnly);
    ButtonNoTask->setEnabled(!readOnly);
    for (QDateTimeEdit* picker :
         std::initializer_list<QDateTimeEdit*>{startDatePicker, startTimePicker, endDatePicker, endTimePicker})
        picker->setReadOnly(readOnly);
    for (TDBEdit* edit : {DBEditTitle, ProgramDBEdit, LocationDBEdit, AlarmBeforeDBEdit, EstEffortDBEdit,
                          ActEffortDBEdit, PercentCompletedDBEdit})
        edit->ReadOnly(readOnly);
    AlarmUnitComboBox->ReadOnly(readOnly);
    EffortUnitComboBox->ReadOnly(readOnly);
    ProjectDBLookupComboBox->ReadOnly(readOnly);
    RequiredDBLookupComboBox->ReadOnly(readOnly);
    DBMemoDescription->ReadOnly(readOnly);
    OrvellaTable.Open();
    // A stored row enters edit mode only when writable, and its pickers are loaded from the stored
    // dates; a new row starts and ends at the same moment, gets the user's id, no alarm unit and
    // effort in hours.
    if (editId != 0) {
        if (!readOnly) OrvellaTable.Edit();
        toPickers(storedPlannerDate(OrvellaTable.FieldByName("STARTDATE")), startDatePicker, startTimePicker);
        toPickers(storedPlannerDate(OrvellaTable.FieldByName("ENDDATE")), endDatePicker, endTimePicker);
        setWindowTitle("Termin bearbeiten");
    } else {
        const Timestamp begin = start.value_or(seam().now());
        toPickers(begin, startDatePicker, startTimePicker);
        toPickers(begin, endDatePicker, endTimePicker);
        OrvellaTable.Append();
        OrvellaTable.FieldByName("USERID").AsInteger(userId);
        OrvellaTable.FieldByName("ALARMUNIT").Clear();
        OrvellaTable.FieldByName("EFFORTUNIT").AsUtf8("h");
        setWindowTitle("Neuer Termin");
    }
}

// Called just before Post, so BeforePost checks the pickers' values rather than what the row held
// before.
void TEditDateDialog::storeDates() {
    OrvellaTable.FieldByName("STARTDATE").AsTimestamp(fromPickers(startDatePicker, startTimePicker));
    OrvellaTable.FieldByName("ENDDATE").AsTimestamp(fromPickers(endDatePicker, endTimePicker));
}

void TEditDateDialog::ButtonOkClick() {
    if (readOnly) return;
    storeDates();
    // A new row draws its id only at OK, so a cancelled new row uses none.
    if (editId == 0) {
        editId = vok::vcl::getNextId(plannerDatabaseName, "ORVELLA", "ID");
        OrvellaTable.FieldByName("ID").AsInteger(editId);
    }
    // The post is repeated only after a key clash on a new row with a larger id; every other
    // exception leaves the loop.
    for (;;) {
        try {
            OrvellaTable.Post();
            // A row the table reports as stored before the connection was lost counts as posted;
            // the user is only told.
            if (OrvellaTable.StoredBeforeConnectionLoss())
                seam().messageBox(storedBeforeLossMessage, "Hinweis", MB_ICONINFORMATION);
            break;
        } catch (const EAbort&) {
            return;  // refused by the check, which told the user why; the row stays in edit
        } catch (const EKeyViolation&) {
            // Another planner took the id meanwhile: the row gets the next free one. A clash
            // that a new id does not mend is the user's to see.
            if (OrvellaTable.State() != dsInsert) throw;
            const int next = vok::vcl::getNextId(plannerDatabaseName, "ORVELLA", "ID");
            // The id must grow, else the same clash would repeat without end.
            if (next <= editId) throw;
            editId = next;
            OrvellaTable.FieldByName("ID").AsInteger(editId);
        }
    }
    done(mrOk);
}

void TEditDateDialog::ButtonCancelClick() {
    // Discards the pending edit or the appended row.
    OrvellaTable.Cancel();
    done(mrCancel);
}

void TEditDateDialog::FormClose() {
    // Closing all three lets the next FormShow reopen them with a fresh filter and user parameter.
    OrvellaTable.Close();
    ProjectQuery.Close();
    RequiredQuery.Close();
}

void TEditDateDialog::OrvellaTableBeforePost(TDataSet& dataSet) {
    // The message comes first; Abort then ends the post, and ButtonOkClick catches the EAbort and
    // keeps the row in edit.
    auto refuse = [](const char* message) {
        seam().messageBox(message, "Fehler", MB_ICONERROR);
        Abort();
    };
    const Timestamp start = dataSet.FieldByName("STARTDATE").AsTimestamp();
    const Timestamp end = dataSet.FieldByName("ENDDATE").AsTimestamp();
    // Checks run dates, effort, alarm; the first that fails is the only message shown.
    if (!isPlannerDate(start) || !isPlannerDate(end)) refuse(plannerDateRangeMessage);
    const double effort = dataSet.FieldByName("ESTEFFORT").AsFloat();
    // Example: effort 12 h from Monday 08:00 to Monday 16:00 needs 1.5 days, while the span offers
    // about 0.33 (fraction only, no working day before the end's day), so the row is refused.
    if (!effortFits(start, end, effort, dataSet.FieldByName("EFFORTUNIT").AsUtf8()))
        refuse("Zu wenig Zeit für den Aufwand reserviert.");
    const long long lead = typedInteger(dataSet.FieldByName("ALARMBEFORE"));
    // A lead below 1 (empty, zero or negative) clears lead, alarm time and unit together, so the
    // row has no alarm.
    if (lead < 1) {
        for (const char* name : {"ALARMBEFORE", "ALARMDATE", "ALARMUNIT"}) dataSet.FieldByName(name).Clear();
        return;
    }
    // With no unit chosen the index is -1 and the alarm falls on the start.
    const auto alarm = alarmTime(start, lead, alarmUnitIndex(dataSet.FieldByName("ALARMUNIT").AsUtf8()));
    // The column holds an int: a longer lead is beyond the range in any unit.
    if (!alarm || lead > INT_MAX) refuse(plannerDateRangeMessage);
    // Reached only with an alarm present, since refuse aborts otherwise.
    dataSet.FieldByName("ALARMDATE").AsTimestamp(*alarm);
}

void TEditDateDialog::ButtonNoTaskClick() {
    // From browse the row is put into edit first; in insert or edit the value is written directly.
    if (OrvellaTable.State() == dsBrowse) OrvellaTable.Edit();
    OrvellaTable.FieldByName("REQUIREDTASK").AsInteger(0);
}

void TEditDateDialog::AlarmBeforeDBEditChange() {
    // Outside edit or insert, read-only viewing included, the text is not written to the row.
    if (OrvellaTable.State() != dsEdit && OrvellaTable.State() != dsInsert) return;
    // The lead goes into its field first: changing the unit shows the whole row again, and
    // the typed lead must not be lost to it.
    TField& lead = OrvellaTable.FieldByName("ALARMBEFORE");
    const std::string text = toUtf8(AlarmBeforeDBEdit->text());
    if (text != lead.AsUtf8()) lead.AsUtf8(text);
    TField& unit = OrvellaTable.FieldByName("ALARMUNIT");
    // A typed lead with no unit gets minutes, e.g. typing 15 in a new row; emptying the lead
    // clears the unit.
    if (!text.empty() && unit.IsNull())
        unit.AsUtf8(alarmUnitNames()[auMinutes]);
    else if (text.empty() && !unit.IsNull())
        unit.Clear();
}
