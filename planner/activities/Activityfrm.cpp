/*
 * Shows one user's activities in an MDI window: a task picker with start and end pickers above a
 * read-only grid of the activity list, plus buttons and menu items for recording, editing,
 * checking, exporting and importing. The form is itself the ActivityData that owns the task and
 * activity queries, and every button and menu handler runs through guarded. A recording begins in
 * StartButtonClick, which inserts a row and remembers it in `recorded` and `recordingId`; the
 * auto-save timer and StopButtonClick then write its end through saveRecording, which writes only
 * while the stored row still matches `recorded`. Scrolling the list, deleting, saving by hand,
 * restarting and imports end the recording through leaveRecording. setUser must run before the
 * queries are open.
 */
#include "planner/activities/Activityfrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "planner/activities/ActivityCsv.h"
#include "planner/activities/ActivityFileImport.h"
#include "planner/activities/ExportPeriod.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/activities/HoursReport.h"
#include "planner/activities/PickerValues.h"
#include "planner/activities/TaskFile.h"
#include "planner/activities/TimeCheck.h"
#include "planner/core/ActivitySettings.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateNames.h"
#include "planner/core/DateFormats.h"
#include "planner/core/Finally.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/StatusClock.h"
#include "planner/core/TaskListChanges.h"
#include "planner/core/UserWindows.h"
#include "platform/app/ListedLines.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/app/WaitCursor.h"
#include "platform/db/Exception.h"
#include "platform/settings/FolderSettings.h"
#include "platform/users/rights.h"

namespace {

// Pairs of caption and pattern separated by bars, shared by the open and the save dialog of the
// CSV export and import.
constexpr const char* fileFilter = "Comma Separated Value (*.CSV)|*.CSV|Alle Dateien|*.*";

}  // namespace

TActivityForm::TActivityForm(TtheDataModule& dataModule, const QCheckBox& autoActivity,
                             TExportActivitiesDialog& exportDialog, QWidget* parent)
    : QWidget(parent),
      ActivityData(dataModule),
      Panel1(new QWidget(this)),
      TaskComboBox(new QComboBox(Panel1)),
      StartDatePicker(new QDateEdit(Panel1)),
      StartTimePicker(new QTimeEdit(Panel1)),
      EndDatePicker(new QDateEdit(Panel1)),
      EndTimePicker(new QTimeEdit(Panel1)),
      DBNavigator1(new TDBNavigator(Panel1)),
      StartButton(new QPushButton("Start", Panel1)),
      StopButton(new QPushButton("Stop", Panel1)),
      DeleteButton(new QPushButton(QString::fromUtf8("Löschen"), Panel1)),
      SaveButton(new QPushButton("Speichern", Panel1)),
      RestartButton(new QPushButton("Neustart", Panel1)),
      DBGridActivities(new TDBGrid(this)),
      dataModule_(dataModule),
      autoActivity_(autoActivity),
      exportDialog_(exportDialog) {
    setWindowTitle(QString::fromUtf8("Tätigkeiten"));
    // The window kind goes in the tag's last decimal digit; setUser later puts the user id above
    // it.
    Tag(this, wkActivities);
    resize(581, 495);

    TaskComboBox->setEditable(false);
    // Both date pickers show day, month and year the same way and share one range.
    for (QDateEdit* picker : {StartDatePicker, EndDatePicker}) {
        picker->setDisplayFormat("dd.MM.yyyy");
        // The planner's dates: a day before or after them cannot be typed.
        picker->setDateRange(toQDate(earliestPlannerDate), toQDate(latestPlannerDate));
    }
    for (QTimeEdit* picker : {StartTimePicker, EndTimePicker}) picker->setDisplayFormat("HH:mm:ss");
    // Navigator and grid share ActivitySqlSource, so moving with the navigator moves the grid's
    // current row and fires ActivityQueryAfterScroll.
    DBNavigator1->DataSource(&ActivitySqlSource);
    DBNavigator1->VisibleButtons(movementButtons);
    StopButton->setEnabled(false);

    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(TaskComboBox, 1);
    for (QWidget* picker :
         std::initializer_list<QWidget*>{StartDatePicker, StartTimePicker, EndDatePicker, EndTimePicker})
        taskRow->addWidget(picker);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(DBNavigator1);
    for (QPushButton* b : {StartButton, StopButton, DeleteButton, SaveButton, RestartButton}) buttonRow->addWidget(b);
    buttonRow->addStretch(1);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->addLayout(taskRow);
    panel->addLayout(buttonRow);
    // Keeps the panel at least 73 pixels high even when its layout would ask for less.
    Panel1->setFixedHeight(std::max(73, Panel1->sizeHint().height()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGridActivities, 1);

    DBGridActivities->DataSource(&ActivitySqlSource);
    DBGridActivities->ReadOnly(true);
    // Wide enough for a date with its time on one line.
    DBGridActivities->Columns({{"StartTime", "Anfang", 140},
                               {"EndTime", "Ende", 140},
                               {"projectName", "Projekt", 200},
                               {"title", "Aufgabe", 300}});
    DBGridActivities->OnDrawColumnCell = [this](TDrawCellInfo& cell) { DBGridActivitiesDrawColumnCell(cell); };

    // Sixty seconds only until the first recording starts; StartButtonClick sets ten seconds, and
    // each tick then rearms the timer to clockInterval.
    AutoSaveTimer.setInterval(60000);
    SaveDialog.title = "Export T\xc3\xa4tigkeiten";
    OpenDialog.title = "Import T\xc3\xa4tigkeiten";
    for (FileDialogOptions* dialog : {&SaveDialog, &OpenDialog}) {
        dialog->defaultExt = "CSV";
        dialog->filter = fileFilter;
    }

    // The queries belong to the ActivityData base, so their events are wired to the form here and
    // unwired in the destructor.
    TaskQuery.AfterOpen = [this](TDataSet&) { TaskQueryAfterOpen(); };
    ActivityQuery.AfterScroll = [this](TDataSet&) { ActivityQueryAfterScroll(); };
    // Binds a button to a member handler; the click runs the handler inside guarded, as the menu
    // items in buildMenu do.
    auto on = [this](QPushButton* button, void (TActivityForm::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(StartButton, &TActivityForm::StartButtonClick);
    on(StopButton, &TActivityForm::StopButtonClick);
    on(DeleteButton, &TActivityForm::DeleteButtonClick);
    on(SaveButton, &TActivityForm::SaveButtonClick);
    on(RestartButton, &TActivityForm::RestartButtonClick);
    AutoSaveTimer.onTick(this, [this] { AutoSaveTimerTimer(); });
    buildMenu();
}

// The queries are members of the ActivityData base, which is destroyed after this body; clearing
// the handlers keeps any event they raise later from calling into the form's widgets, which are
// already gone by then.
TActivityForm::~TActivityForm() {
    // FormDestroy: a recording still running gets its end.
    guarded([this] { StopButtonClick(); });
    TaskQuery.AfterOpen = nullptr;
    ActivityQuery.AfterScroll = nullptr;
}

// Builds the window's own menu; each item runs its handler inside guarded, and
// MdiChildren::ChildMenu attaches the menu to this child window.
void TActivityForm::buildMenu() {
    MainMenu1 = new QMenu(QString::fromUtf8("&Tätigkeiten"), this);
    auto item = [this](const char* caption, void (TActivityForm::*handler)()) {
        QAction* action = MainMenu1->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return action;
    };
    ExportProtocol = item("Export -> &Stundenabrechnung", &TActivityForm::ExportProtocolClick);
    MainMenu1->addSeparator();
    ExportCSV = item("Export -> &CSV", &TActivityForm::ExportCSVClick);
    ImportCSV = item("&Import -> CSV", &TActivityForm::ImportCSVClick);
    MainMenu1->addSeparator();
    ExportAufgaben1 = item("Export &Aufgaben für Mobil", &TActivityForm::ExportAufgaben1Click);
    ImportTtigkeiten1 = item("Import &Tätigkeiten vom Mobil", &TActivityForm::ImportTtigkeiten1Click);
    MainMenu1->addSeparator();
    Test = item("&Prüfe Zeiten", &TActivityForm::TestClick);
    MdiChildren::ChildMenu(this, MainMenu1);
}

// Opens both lists for the user; it must come before any handler that reads TaskQuery or
// ActivityQuery, since those handlers return early or find nothing while the queries are closed.
void TActivityForm::setUser(int id, const vok::STRING& userName, int rights) {
    setWindowTitle(windowTitle() + ' ' + toQString(userName));
    // Without the write right the four editing buttons stay disabled, and each writing handler
    // returns at once.
    readOnly = !(rights & vok::vcl::rightWriteActivities);
    userId = id;
    TaskQuery.ParamByName("theUser").AsInteger(userId);
    TaskQuery.Open();
    for (QPushButton* b : {StartButton, StopButton, DeleteButton, SaveButton}) b->setEnabled(!readOnly);
    ActivityQuery.ParamByName("theUser").AsInteger(userId);
    ActivityQuery.Open();
    // With the auto-activity box checked and a last task on record, opening the window starts a
    // recording at once.
    if (!readOnly && autoActivity_.isChecked() && getLastTask() > 0) StartButtonClick();
    // Keeps the window kind in the last digit: with a tag of 7 and user 42 the tag becomes 427.
    Tag(this, userId * 10 + Tag(this) % 10);
}

// With `plain` set, the list is read again and starts at its first row. Otherwise the current row
// is found again by its ID: standing on ID 17, the list is reopened and Locate puts it back on 17,
// or on the last row when 17 is no longer listed.
void TActivityForm::requery(bool plain) {
    if (plain) {
        ActivityQuery.Close();
        ActivityQuery.Open();
        return;
    }
    const int id = currentActivity().id;
    ActivityQuery.Close();
    ActivityQuery.Open();
    // Back on the row by its key in one move; at the end of the list when the row is gone.
    if (!ActivityQuery.IsEmpty() && !ActivityQuery.Locate("ID", {id})) ActivityQuery.Last();
}

QString TActivityForm::taskText() { return toQString(TaskQuery.FieldByName("title").AsUtf8()); }

// Maps the combo's text back to a task id by walking TaskQuery to the row with the same title
// text. TaskQuery is left on that row, and the walk starts at the first row only when the current
// row does not already match.
int TActivityForm::selectedTaskId() {
    if (!TaskQuery.Active() || TaskQuery.IsEmpty()) return 0;
    const QString wanted = TaskComboBox->currentText();
    if (taskText() != wanted)
        for (TaskQuery.First(); !TaskQuery.Eof() && taskText() != wanted;) TaskQuery.Next();
    return TaskQuery.FieldByName("id").AsInteger();
}

// Moves TaskQuery to the task's row and then shows that row's text in the combo. The combo's items
// were added from these texts in TaskQueryAfterOpen, so an exact match finds them; when nothing
// matches, the combo keeps its selection.
void TActivityForm::selectTask(int taskId) {
    if (!TaskQuery.Active() || TaskQuery.IsEmpty()) return;
    if (TaskQuery.FieldByName("id").AsInteger() != taskId)
        for (TaskQuery.First(); !TaskQuery.Eof() && TaskQuery.FieldByName("id").AsInteger() != taskId;)
            TaskQuery.Next();
    const QString text = taskText();
    if (TaskComboBox->currentText() != text) {
        const int index = TaskComboBox->findText(text, Qt::MatchExactly);
        if (index >= 0) TaskComboBox->setCurrentIndex(index);
    }
}

int TActivityForm::getLastTask() { return readLastTask(userId); }

void TActivityForm::setLastTask(int taskId) { writeLastTask(userId, taskId); }

// Runs the overlap check over a separate read of the list, so the grid's position does not move.
// Returns true when a problem was found and shown; passEndBeforeStart lets a row that ends before
// it starts go unreported.
bool TActivityForm::checkTimes(bool reportSuccess, bool passEndBeforeStart) {
    TimeProblem problem;
    {
        // The wait cursor covers only the read and the check, not the message boxes that follow.
        WaitCursor wait;
        problem = findTimeProblem(listedActivities(), passEndBeforeStart);
    }
    switch (problem) {
        case TimeProblem::overlap:
            seam().messageBox(
                "\xc3\x9c"
                "berschneidung gefunden",
                "Fehler", MB_ICONERROR);
            return true;
        case TimeProblem::endBeforeStart:
            seam().messageBox("Endezeit vor Startzeit", "Fehler", MB_ICONERROR);
            return true;
        case TimeProblem::none:
            break;
    }
    if (reportSuccess)
        seam().messageBox(
            "Keine \xc3\x9c"
            "berschneidung gefunden",
            "Morvanta", MB_ICONINFORMATION);
    return false;
}

// The pickers and row buttons are off while a recording runs, so the recorded row cannot be edited
// by hand under the auto-save.
void TActivityForm::enableEditing(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{DeleteButton, SaveButton, RestartButton, StartDatePicker,
                                                      StartTimePicker, EndDatePicker, EndTimePicker})
        w->setEnabled(on);
}

// Ends only the recording mode: the row keeps the end it was last saved with, and `recordingId` -1
// is what every recording check tests.
void TActivityForm::leaveRecording() {
    AutoSaveTimer.stop();
    StopButton->setEnabled(false);
    enableEditing(true);
    recordingId = -1;
}

// A running recording is first saved and stopped. The new one then takes the last task, which that
// stop has just stored, while otherwise the combo's task is used.
void TActivityForm::StartButtonClick() {
    if (readOnly) return;
    const bool wasRecording = recordingId >= 0;
    StopButtonClick();
    const int task = wasRecording ? getLastTask() : selectedTaskId();
    if (task == 0) return;
    const Timestamp now = seam().now();
    // When a start sent before a lost connection was in fact stored, its row is taken over and the
    // user is told.
    const int id = startActivity(task, now);
    if (startStoredBeforeLoss()) seam().messageBox(storedBeforeLossMessage, "Hinweis", MB_ICONINFORMATION);
    // The new row goes on top of the list and becomes its current row; nothing else is read.
    if (auto values = readActivity(id); !values.empty()) ActivityQuery.InsertBuffer(values);
    recordingId = id;
    recorded = ActivityRow();
    recorded.id = id;
    recorded.task = task;
    // End equal to start, as the row was inserted: the first save compares against exactly these
    // values.
    recorded.start = recorded.end = now;
    AutoSaveTimer.setInterval(10000);
    AutoSaveTimer.start();
    StopButton->setEnabled(true);
    enableEditing(false);
}

// The recording's row gets the selected task and the end now; it is found by its ID, so
// another planner's newer row of the same task never takes its place.
// The list and the pickers show the row as stored, read by itself, without moving.
int TActivityForm::saveRecording(const Timestamp& now) {
    // The task in the combo wins, so changing the combo during a recording moves the recording to
    // that task at its next save.
    const int task = selectedTaskId();
    if (task == 0) return 0;
    // Writes only if the stored row still holds `recorded`'s task and times; anything else means
    // another planner changed or deleted it.
    const Saved saved = updateActivity(recorded, task, *recorded.start, now);
    if (saved != Saved::saved) {
        recordingLost(saved, task, now);
        return 0;
    }
    // `recorded` follows what was written, so the next save compares against it. For example, a
    // save at 9:00:10 stores that end, and the next one checks for 9:00:10.
    recorded.task = task;
    recorded.end = now;
    // Only the recording's own row in the list is refreshed, found by its ID; the pickers change
    // only when that row is the current one.
    if (auto values = readActivity(recordingId); !values.empty()) ActivityQuery.UpdateBuffer("ID", recordingId, values);
    if (currentActivity().id == recordingId) showTimes(currentActivity());
    return task;
}

// Ends the recording after a failed save. A changed row is left as it is, while for a deleted row
// the user may store the recorded span again as a new row.
void TActivityForm::recordingLost(Saved why, int task, const Timestamp& end) {
    // Copied first, so the start used in the message and the new row is the one the recording had.
    const ActivityRow lost = recorded;
    leaveRecording();
    if (why == Saved::changed) {
        seam().messageBox(ERecordChanged().Message() + "\nDie Aufzeichnung ist beendet.", "Fehler", MB_ICONERROR);
    } else if (seam().messageBox("Die T\xc3\xa4tigkeit, die gerade aufgezeichnet wurde, hat ein anderer Benutzer "
                                 "gel\xc3\xb6scht.\nSoll die Aufzeichnung von " +
                                     formatDateAndTime(*lost.start, Midnight::toTheSecond) + " bis " +
                                     formatDateAndTime(end, Midnight::toTheSecond) + " neu gespeichert werden?",
                                 "Achtung", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        insertActivity(task, *lost.start, end);
        setLastTask(task);
    }
    // The list shows what is stored now.
    requery(true);
}

// Saving needs the list open and a recording running. When no task is selected, nothing is saved
// and the recording goes on.
void TActivityForm::StopButtonClick() {
    if (readOnly || !ActivityQuery.Active() || recordingId < 0) return;
    const int task = saveRecording(seam().now());
    if (task == 0) return;
    leaveRecording();
    setLastTask(task);
}

void TActivityForm::AutoSaveTimerTimer() {
    // A disabled combo means its list or selection is being set by code; a save then would read a
    // half-set task, so this tick is skipped.
    if (recordingId < 0 || !TaskComboBox->isEnabled()) return;
    // The next save falls on the next full minute, whatever this one meets.
    Finally rearm{[this] { AutoSaveTimer.setInterval(clockInterval(seam().now())); }};
    const int task = saveRecording(seam().now());
    if (task == 0) return;
    setLastTask(task);
}

// Removes the current row, which may be a row other than the recording's; any running recording
// ends as well.
void TActivityForm::DeleteButtonClick() {
    if (readOnly) return;
    deleteActivity(currentActivity().id);
    // A plain reread, since the deleted row cannot be found again by its ID.
    requery(true);
    leaveRecording();
}

// Writes the typed task and times into the current row, unless it has been transferred or the
// stored row differs from what was shown.
void TActivityForm::SaveButtonClick() {
    if (readOnly) return;
    const ActivityRow row = currentActivity();
    if (!row.transfered.isEmpty()) {
        seam().messageBox(
            "Die T\xc3\xa4tigkeit ist schon in die Aufgaben \xc3\xbc"
            "bertragen worden und kann nicht mehr "
            "ge\xc3\xa4ndert werden.",
            "Fehler", MB_ICONERROR);
        return;
    }
    const int task = selectedTaskId();
    if (task == 0) return;
    const Timestamp start = timestampOf(StartDatePicker->date(), StartTimePicker->time());
    const Timestamp end = timestampOf(EndDatePicker->date(), EndTimePicker->time());
    if (end < start) {
        // Such a row would count negative hours; the typed values stay to be mended.
        seam().messageBox("Endezeit vor Startzeit: die T\xc3\xa4tigkeit wurde nicht gespeichert.", "Fehler",
                          MB_ICONERROR);
        return;
    }
    const Saved saved = updateActivity(row, task, start, end);
    if (saved != Saved::saved) {
        // Nothing was written; the typed values stay for the user to compare or type again.
        seam().messageBox(ERecordChanged().Message(), "Fehler", MB_ICONERROR);
        return;
    }
    // Back on the saved row by its ID, with the values as stored.
    requery(false);
    leaveRecording();
    setLastTask(task);
}

// Closes the activity list before the task list and opens the task list first. Once the combo has
// been refilled, the first scroll of the activity list can select its row's task, since selectTask
// does nothing while TaskQuery is closed.
void TActivityForm::RestartButtonClick() {
    ActivityQuery.Close();
    TaskQuery.Close();
    TaskQuery.Open();
    ActivityQuery.Open();
    if (!readOnly) leaveRecording();
}

// A missing time leaves its pickers showing the previous values.
void TActivityForm::showTimes(const ActivityRow& row) {
    if (row.start) {
        StartDatePicker->setDate(toQDate(*row.start));
        StartTimePicker->setTime(toQTime(*row.start));
    }
    if (row.end) {
        EndDatePicker->setDate(toQDate(*row.end));
        EndTimePicker->setTime(toQTime(*row.end));
    }
}

// Every move of the list shows the row's times. A move made while the combo is disabled stops
// there, which keeps a move made by code from also changing the task or ending the recording.
void TActivityForm::ActivityQueryAfterScroll() {
    const ActivityRow row = currentActivity();
    showTimes(row);
    if (!TaskComboBox->isEnabled()) return;
    TaskComboBox->setEnabled(false);
    // Re-enabled on every way out, so a failing selectTask cannot leave the combo, and with it the
    // auto-save, switched off.
    Finally enable{[this] { TaskComboBox->setEnabled(true); }};
    selectTask(row.task);
    leaveRecording();
}

void TActivityForm::TaskQueryAfterOpen() {
    // Remembers the change count the combo was filled at, which FormActivate compares against.
    taskListRead_ = taskListChangeCount();
    TaskComboBox->setEnabled(false);
    Finally enable{[this] { TaskComboBox->setEnabled(true); }};
    TaskComboBox->clear();
    for (TaskQuery.First(); !TaskQuery.Eof(); TaskQuery.Next()) TaskComboBox->addItem(taskText());
}

// Runs each time this MDI child becomes the active window. A userId of 0 means setUser has not run
// yet.
void TActivityForm::FormActivate() {
    if (userId == 0) return;
    // The list is read again only when this planner changed tasks or projects since.
    if (taskListRead_ != taskListChangeCount()) {
        TaskQuery.Close();
        TaskQuery.Open();
    }
    // After a reread the combo is set back to the task of the current row.
    selectTask(currentActivity().task);
}

void TActivityForm::TestClick() { checkTimes(true); }

// Rows with a transfer text are painted red, except the selected or focused cell, which keeps its
// selection look.
void TActivityForm::DBGridActivitiesDrawColumnCell(TDrawCellInfo& cell) {
    if (!cell.selected && !cell.focused) {
        const FieldValue transfered = cell.Value("Transfered");
        if (const std::string* text = transfered.text(); text && !text->empty()) cell.Background = Qt::red;
    }
    cell.DefaultDrawColumnCell();
}

void TActivityForm::closeEvent(QCloseEvent* event) {
    // FormCloseQuery and FormClose: the running recording gets its end; closing is allowed.
    guarded([this] { StopButtonClick(); });
    event->accept();
}

// subWindowActivated is hooked once, on the first show that finds the MDI area; later shows would
// otherwise add one more connection each time.
void TActivityForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activationHooked_) return;
    auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!window || !window->mdiArea()) return;
    activationHooked_ = true;
    connect(window->mdiArea(), &QMdiArea::subWindowActivated, this, [this, window](QMdiSubWindow* active) {
        // The signal reports every activated subwindow, so only this window's activation runs
        // FormActivate.
        if (active == window) guarded([this] { FormActivate(); });
    });
}

// Reads and books the whole stream, then reloads both lists, whether the import succeeded or
// threw. The report comes back as Windows-1252 text.
std::string TActivityForm::importActivityFile(std::istream& in) {
    std::string report;
    {
        WaitCursor wait;
        try {
            report = importRecordedActivities(in, dataModule_, userId);
        } catch (...) {
            RestartButtonClick();  // also after an aborted import the lists show what was stored
            throw;
        }
        RestartButtonClick();
    }
    return report;
}

// Puts already known rows on top of the list without reading it again; any recording ends, as with
// other imports.
void TActivityForm::showAddedActivities(const std::vector<std::vector<std::pair<std::string, FieldValue>>>& records) {
    if (ActivityQuery.Active()) ActivityQuery.InsertBuffers(records);
    if (!readOnly) leaveRecording();
}

void TActivityForm::deleteActivities(const vok::STRING& project, const Timestamp& from, const Timestamp& to) {
    ::deleteActivities(userId, project, from, to);
}

// Writes the hours report for the dialog's project and period, opens it and may then delete the
// reported activities.
void TActivityForm::ExportProtocolClick() {
    setPlannerDateFormats();
    const ActivityRow current = currentActivity();
    // The dialog starts with the current row's project and its start date, or the present time
    // when the list has no start.
    if (exportDialog_.execute(current.projectName, current.start.value_or(seam().now())) != mrOk) return;
    // A row that ends before it starts stops no report: the report leaves it out and names it.
    if (checkTimes(false, true)) return;
    const vok::STRING project = ansiOfUtf8(toUtf8(exportDialog_.ProjectCombo->currentText()));
    const auto [from, to] = exportDialog_.getRange();
    // Opened by the desktop later: a name alone would be read against some other folder.
    std::string path = toUtf8(exportDialog_.FileEdit->text());
    if (!path.empty()) path = std::filesystem::absolute(path).string();
    // The folder the dialog proposed is made when it is missing: a fresh account may have no
    // documents folder yet. A folder the user typed is left as it is.
    if (const std::string folder = folderOf(path); !folder.empty() && folder == exportDialog_.SaveDialog.initialDir) {
        std::error_code failed;  // a folder that cannot be made shows as a file that cannot be made
        std::filesystem::create_directories(folder, failed);
    }
    // A file the dialog already confirmed for replacing is not asked about again.
    if (std::filesystem::exists(path) && path != exportDialog_.confirmedFile &&
        seam().messageBox("Die Datei " + path + " existiert bereits.\nSoll sie ersetzt werden?", "Achtung",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        seam().messageBox("Datei konnte nicht erzeugt werden.", "Fehler", MB_ICONERROR);
        return;
    }
    HoursReportOptions options;
    options.userId = userId;
    options.rounding = exportDialog_.roundingMinutes();
    options.transfer = exportDialog_.TransferCheckBox->isChecked();
    options.readOnly = readOnly;
    // The combo's index counts from 0, while monthName takes the month number from 1.
    options.monthName = ansiOfUtf8(monthName(exportDialog_.MonthCombo->currentIndex() + 1));
    options.year = exportDialog_.YearSelect->value();
    HoursReport report(periodActivities(from, to), options);
    {
        WaitCursor wait;
        report.write(out, project, from, to);
        out.close();
    }
    if (!report.refused().empty()) seam().messageBox(report.refusedMessage(), "Hinweis", MB_ICONEXCLAMATION);
    if (!seam().openDocument(path))
        seam().messageBox("Die Stundenabrechnung wurde in " + path +
                              " geschrieben.\nEs gibt kein Programm, das sie \xc3\xb6"
                              "ffnen kann.",
                          "Hinweis", MB_ICONINFORMATION);
    // Deletion happens only after the report has been written, and never for a user without the
    // write right; requery(false) keeps the current row when it survives.
    if (exportDialog_.DeleteCheckBox->isChecked() && !readOnly) {
        deleteActivities(project, from, to);
        requery(false);
    }
}

// Writes the whole activity list as CSV to a chosen file and remembers the chosen folder, even
// when the file could not be created.
void TActivityForm::ExportCSVClick() {
    setPlannerDateFormats();
    presetFolder(SaveDialog, "ExportActivitiesPath");
    // The dialog is shared with the task file: its name and its permission to replace go.
    SaveDialog.fileName.clear();
    SaveDialog.overwritePrompt = true;
    const auto chosen = seam().saveFileName(SaveDialog);
    if (!chosen) return;
    std::ofstream out(*chosen, std::ios::binary | std::ios::trunc);
    if (out)
        writeActivityCsv(out, *this);
    else
        seam().messageBox("Datei konnte nicht erzeugt werden.", "Morvanta", MB_ICONERROR);
    storeFolder("ExportActivitiesPath", *chosen);
}

// Imports activities from a CSV file with a progress window that can cancel; nothing is stored
// when the import is cancelled.
void TActivityForm::ImportCSVClick() {
    if (readOnly) return;
    setPlannerDateFormats();
    presetFolder(OpenDialog, "ExportActivitiesPath");
    OpenDialog.fileName.clear();
    const auto chosen = seam().openFileName(OpenDialog);
    if (!chosen) return;
    std::ifstream in(*chosen, std::ios::binary);
    if (!in) {
        seam().messageBox("Datei konnte nicht geladen werden.", "Morvanta", MB_ICONERROR);
    } else {
        // The recording ends here, as the list is read again afterwards; no auto-save writes
        // into the import meanwhile.
        leaveRecording();
        // The project table is open only for the import; restore closes it again.
        dataModule_.ProjectTable.Open();
        // The grid stops following the query while the import runs, and restore lets it follow
        // again before the lists are reloaded.
        ActivityQuery.DisableControls();
        // Also after a conversion error the list shows again and reads what was imported.
        auto restore = [this] {
            ActivityQuery.EnableControls();
            dataModule_.ProjectTable.Close();
            RestartButtonClick();
        };
        ActivityCsvImport import(*this, dataModule_, userId);
        bool stored = false;
        try {
            ProgressWindow progress(QString::fromUtf8("T\u00e4tigkeiten werden importiert\u2026"), this);
            // The progress callback's answer is passed back to the import, so a cancel in the
            // window can end it.
            stored = import.run(in, [&](std::int64_t done, std::int64_t total) { return progress.step(done, total); });
        } catch (...) {
            restore();
            throw;
        }
        if (!stored) {
            seam().messageBox("Der Import wurde abgebrochen; es wurde nichts gespeichert.", "Morvanta",
                              MB_ICONINFORMATION);
        } else {
            // Duplicates and ambiguities come as Windows-1252 text and are turned into UTF-8 for
            // the message boxes.
            if (!import.duplicates.empty())
                seam().messageBox(listedLines(utf8OfAnsi(import.duplicates)), "Morvanta", MB_ICONEXCLAMATION);
            if (!import.ambiguities.empty())
                seam().messageBox(listedLines(utf8OfAnsi(import.ambiguities)), "Morvanta", MB_ICONEXCLAMATION);
            seam().messageBox(import.summary(), "Morvanta", MB_ICONINFORMATION);
        }
        restore();
    }
    storeFolder("ExportActivitiesPath", *chosen);
}

// Writes the user's task list as the recorder's task file, with Tasks.csv proposed as its name.
void TActivityForm::ExportAufgaben1Click() {
    presetFolder(SaveDialog, "TaskPath");
    SaveDialog.fileName = "Tasks.csv";
    // The recorder's task file is rewritten without a question, as every export renews it.
    SaveDialog.overwritePrompt = false;
    const auto chosen = seam().saveFileName(SaveDialog);
    if (!chosen) return;
    // The folder and file name are stored before the file is written, so they are remembered even
    // when it cannot be created.
    storeFolder("TaskPath", *chosen, "TaskFile");
    std::ofstream out(*chosen, std::ios::binary | std::ios::trunc);
    if (!out) {
        seam().messageBox("Datei konnte nicht erzeugt werden.", "Fehler", MB_ICONERROR);
        return;
    }
    writeTaskList(out, userId);
}

// Imports the recorder's activity file; the booking's report comes back in Windows-1252 and is
// turned into UTF-8 for the message box.
void TActivityForm::ImportTtigkeiten1Click() {
    if (readOnly) return;
    presetFolder(OpenDialog, "ActivityPath");
    OpenDialog.fileName = "Activity.csv";
    const auto chosen = seam().openFileName(OpenDialog);
    if (!chosen) return;
    storeFolder("ActivityPath", *chosen, "ActivityFile");
    std::ifstream in(*chosen, std::ios::binary);
    if (!in) {
        seam().messageBox(
            "Datei konnte nicht ge\xc3\xb6"
            "ffnet werden.",
            "Fehler", MB_OK);
        return;
    }
    seam().messageBox(utf8OfAnsi(importActivityFile(in)), "Import", MB_OK);
}
