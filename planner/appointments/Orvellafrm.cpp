/*
 * Builds and runs the list window of one user's appointments and tasks. datesQuery feeds the grid,
 * the memo and the navigator through OrvellaSource, and the buttons and menu items reach the same
 * click handlers, each run through guarded. setUser must come first, since it binds theUser and
 * opens the list; every later change reopens datesQuery through requery or showFilter. The edit
 * and alarm dialogs are shared references, so each opening sets editId, readOnly and userId again,
 * and the timer check waits while the alarm dialog is showing.
 */
#include "planner/appointments/Orvellafrm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>

#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/AppointmentExchange.h"
#include "planner/core/Finally.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/StoredPlannerDate.h"
#include "planner/core/TaskListChanges.h"
#include "planner/core/UserWindows.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "platform/users/rights.h"

namespace {

// Buttons take no focus, so a click leaves the focus where it was; like the menu items, the click
// runs through guarded.
QPushButton* button(QWidget* parent, const char* caption, std::function<void()> click) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QPushButton::clicked, parent, [click] { guarded(click); });
    return b;
}

}  // namespace

TOrvellaForm::TOrvellaForm(TEditDateDialog& editDialog, TAlarmDialog& alarmDialog, QWidget* parent)
    : QWidget(parent),
      OrvellaGrid(new TDBGrid(this)),
      DBMemo1(new TDBMemo(this)),
      Panel1(new QWidget(this)),
      DBNavigator(new TDBNavigator(Panel1)),
      editDialog_(editDialog),
      alarmDialog_(alarmDialog) {
    setWindowTitle("Termine");
    datesQuery.DatabaseName(plannerDatabaseName);
    datesQuery.SQL().Add(listStatement(ListFilter::All));
    // Years of entries show at once, and the window holds no statement open while it waits.
    datesQuery.ReadInPages(listOrder());
    // Deleting from the list names the row by the values it was read with.
    datesQuery.RequestLive(true);
    datesQuery.UpdateTable("orvella");
    // The timer check reads through this second query rather than datesQuery.
    prepareDueRowsQuery(activeDatesQuery, plannerDatabaseName);

    OrvellaGrid->DataSource(&OrvellaSource);
    OrvellaGrid->ReadOnly(true);
    // A date column holds a whole date and time on one line, whatever the font.
    const int dateWidth = std::max(110, OrvellaGrid->fontMetrics().horizontalAdvance("00.00.0000 00:00:00") + 12);
    OrvellaGrid->Columns({{"AlarmDate", "Alarmzeit", dateWidth},
                          {"StartDate", "Anfang", dateWidth},
                          {"EndDate", "Ende", dateWidth},
                          {"Title", "Titel", 350},
                          {"ProjectName", "Projekt", 150}});
    OrvellaGrid->setWordWrap(false);
    OrvellaGrid->horizontalHeader()->setStretchLastSection(true);
    // The grid calls back into the form for each cell it paints; the destructor clears this again.
    OrvellaGrid->OnDrawColumnCell = [this](TDrawCellInfo& cell) { OrvellaGridDrawColumnCell(cell); };
    DBMemo1->DataSource(&OrvellaSource);
    DBMemo1->DataField("Description");
    DBMemo1->ReadOnly(true);
    DBMemo1->setFixedHeight(89);
    buildPanel();
    buildMenu();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(OrvellaGrid, 1);
    layout->addWidget(DBMemo1);
    resize(940, 420);

    // The first check comes a second after the window opens, then at every full minute.
    theTimer.setSingleShot(true);
    theTimer.onTick(this, [this] { theTimerTimer(); });
    theTimer.start(1000);
}

TOrvellaForm::~TOrvellaForm() {
    theTimer.stop();
    // The grid is a child widget and goes only later, in the QWidget base destructor; clearing the
    // callback keeps it from calling into a form whose members are already gone.
    OrvellaGrid->OnDrawColumnCell = nullptr;
}

void TOrvellaForm::buildPanel() {
    // The navigator only moves between rows; new, change and delete go through the buttons beside
    // it, so they pass the read-only checks and the edit dialog.
    DBNavigator->VisibleButtons(movementButtons);
    DBNavigator->DataSource(&OrvellaSource);
    BitBtnNew = button(Panel1, "Neu", [this] { NeuerTerminClick(); });
    BitBtnChange = button(Panel1, "Ändern", [this] { TerminBearbeitenClick(); });
    BitBtnDelete = button(Panel1, "Löschen", [this] { TerminLschenClick(); });
    BitBtnDeleteAll = button(Panel1, "Alte Lösch.", [this] { BitBtnDeleteAllClick(); });
    ButtonAll = button(Panel1, "Alle", [this] { ButtonAllClick(); });
    ButtonDates = button(Panel1, "Termine", [this] { ButtonDatesClick(); });
    ButtonTasks = button(Panel1, "Aufgaben", [this] { ButtonTasksClick(); });
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);
    row->addWidget(DBNavigator);
    for (QPushButton* b : {BitBtnNew, BitBtnChange, BitBtnDelete, BitBtnDeleteAll, ButtonAll, ButtonDates, ButtonTasks})
        row->addWidget(b);
    row->addStretch();
    // At least 25 pixels high, taller when the buttons need more.
    Panel1->setFixedHeight(qMax(25, Panel1->sizeHint().height()));
}

void TOrvellaForm::buildMenu() {
    MainMenu1 = new QMenu("&Termin", this);
    // Every menu item runs its handler through guarded, as the buttons do.
    auto item = [this](QMenu* menu, const char* caption, std::function<void()> run) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [run] { guarded(run); });
        return action;
    };
    NeuerTermin1 = item(MainMenu1, "&Neuer Termin", [this] { NeuerTerminClick(); });
    TerminBearbeiten1 = item(MainMenu1, "Termin &Bearbeiten", [this] { TerminBearbeitenClick(); });
    TerminLschen1 = item(MainMenu1, "Termin &Löschen", [this] { TerminLschenClick(); });
    MainMenu1->addSeparator();
    QMenu* casio = MainMenu1->addMenu("Im-/Export &Casio");
    Import1 = item(casio, "&Import...", [this] { Import1Click(); });
    casio->addSeparator();
    ExportAll = item(casio, "Export &Alle...", [this] { ExportAllClick(); });
    ExportNew = item(casio, "Export &Neue...", [this] { ExportNewClick(); });
    QMenu* outlook = MainMenu1->addMenu("Im-/Export &Outlook");
    Import2 = item(outlook, "&Import...", [this] { Import2Click(); });
    outlook->addSeparator();
    ExportAlle1 = item(outlook, "Export &Alle...", [this] { ExportAlle1Click(); });
    ExportNeue1 = item(outlook, "Export &Neue...", [this] { ExportNeue1Click(); });
    MdiChildren::ChildMenu(this, MainMenu1);
}

void TOrvellaForm::setUser(int id, const vok::STRING& userName, int rights) {
    setWindowTitle(windowTitle() + " " + toQString(userName));
    userId = id;
    datesQuery.ParamByName("theUser").AsInteger(userId);
    datesQuery.Open();
    Tag(this, userWindowTag(userId, wkAppointments));
    // Bit 0x2 of rights is the write right. Without it the new, delete and delete-old buttons and
    // the new, delete and both import items are disabled, the exports stay available, and the
    // change button is relabelled Anzeigen.
    readOnly = !(rights & vok::vcl::rightWriteEntries);
    if (!readOnly) return;
    for (QPushButton* b : {BitBtnNew, BitBtnDelete, BitBtnDeleteAll}) b->setEnabled(false);
    for (QAction* a : {NeuerTermin1, TerminLschen1, Import1, Import2}) a->setEnabled(false);
    BitBtnChange->setText("Anzeigen");
}

int TOrvellaForm::getLastExport() { return lastExport(plannerDatabaseName, userId); }

void TOrvellaForm::requery(int id) {
    // The current row's end date is read before closing, because after reopening the cursor stands
    // on the first row.
    const Timestamp remembered = storedPlannerDate(datesQuery.FieldByName("ENDDATE"));
    // Controls are detached while the cursor walks row by row, so the grid does not repaint at
    // each step; they are attached again on both the normal and the exceptional path.
    datesQuery.DisableControls();
    try {
        datesQuery.Close();
        datesQuery.Open();
        if (id != 0) {
            while (!datesQuery.Eof() && datesQuery.FieldByName("ID").AsInteger() != id) datesQuery.Next();
        } else {
            // Example: with rows ending on the 3rd, 5th and 9th and the 5th current before, the
            // list lands on the 5th again, or on the 9th when the 5th is gone.
            while (!datesQuery.Eof() && storedPlannerDate(datesQuery.FieldByName("ENDDATE")) < remembered)
                datesQuery.Next();
        }
    } catch (...) {
        datesQuery.EnableControls();
        throw;
    }
    datesQuery.EnableControls();
}

void TOrvellaForm::showFilter(ListFilter filter) {
    // The user parameter is bound after the new text is in place and before opening.
    datesQuery.Close();
    datesQuery.SQL().Clear();
    datesQuery.SQL().Add(listStatement(filter));
    datesQuery.ParamByName("theUser").AsInteger(userId);
    datesQuery.Open();
}

void TOrvellaForm::NeuerTerminClick() {
    if (readOnly) return;
    editDialog_.editId = 0;
    editDialog_.readOnly = false;
    editDialog_.userId = userId;
    // Only after OK does editId hold the stored row's id, so the list lands on the new entry.
    if (editDialog_.ShowModal() == mrOk) requery(editDialog_.editId);
}

void TOrvellaForm::TerminBearbeitenClick() {
    const int id = datesQuery.FieldByName("ID").AsInteger();
    if (id == 0) return;
    editDialog_.editId = id;
    // A read-only list opens the dialog read-only, so the entry is only shown.
    editDialog_.readOnly = readOnly;
    editDialog_.userId = userId;
    if (editDialog_.ShowModal() == mrOk) requery(id);
}

void TOrvellaForm::TerminLschenClick() {
    if (readOnly) return;
    if (seam().messageBox("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The id is read before deleting, so that the list can come back to this row when the delete
    // is refused.
    const int id = datesQuery.FieldByName("ID").AsInteger();
    try {
        datesQuery.Delete();
        noteTaskListChange();
    } catch (const ERecordChanged& e) {
        seam().messageBox(e.Message(), "Fehler", MB_ICONERROR);
        requery(id);
        return;
    }
    // After a delete the list reopens on the first row that does not end before the deleted one.
    requery(0);
}

void TOrvellaForm::BitBtnDeleteAllClick() {
    if (readOnly) return;
    if (seam().messageBox("Wollen Sie alle alte Termine löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The cutoff is today at 00:00, as deleteOldEntries expects, so an entry that ended earlier
    // today stays.
    const long deleted = deleteOldEntries(plannerDatabaseName, userId, dayOf(seam().now()));
    seam().messageBox(std::to_string(deleted) + " Zeile(n) gelöscht.", "Orvellar", MB_ICONINFORMATION);
    requery(0);
}

void TOrvellaForm::Import1Click() { importOrganiser(*this); }
void TOrvellaForm::ExportAllClick() { exportOrganiser(*this, ExportScope::All); }
void TOrvellaForm::ExportNewClick() { exportOrganiser(*this, ExportScope::New); }
void TOrvellaForm::Import2Click() { importOutlook(*this); }
void TOrvellaForm::ExportAlle1Click() { exportOutlook(*this, ExportScope::All); }
void TOrvellaForm::ExportNeue1Click() { exportOutlook(*this, ExportScope::New); }

void TOrvellaForm::OrvellaGridDrawColumnCell(TDrawCellInfo& cell) {
    // Selected and focused cells keep the grid's own colours.
    if (!cell.selected && !cell.focused) {
        const Timestamp now = seam().now();
        const FieldValue end = cell.Value("EndDate"), start = cell.Value("StartDate");
        // The end is tested first, so it wins: an entry from 9:00 to 10:00 is green at 9:30 and
        // red once 10:00 has passed. A field without a timestamp leaves the cell uncoloured.
        if (end.timestamp() && *end.timestamp() < now)
            cell.Background = QColor(255, 0, 0);
        else if (start.timestamp() && *start.timestamp() < now)
            cell.Background = QColor(0, 128, 0);
    }
    cell.DefaultDrawColumnCell();
}

void TOrvellaForm::bringToFront() {
    Application().Restore();
    // Only inside an MDI area is the sub-window made the active one; otherwise the form just
    // activates itself.
    if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget()); window && window->mdiArea())
        window->mdiArea()->setActiveSubWindow(window);
    activateWindow();
    setFocus();
    show();
}

void TOrvellaForm::rearmTimer() { theTimer.startForNextMinute(seam().now()); }

void TOrvellaForm::theTimerTimer() {
    theTimer.stop();
    // An alarm is judged at its full minute, never before it.
    if (theTimer.early(seam().now())) return;
    // A read-only window shows no alarms; it only waits for the next full minute.
    if (readOnly) return rearmTimer();
    // The alarm dialog belongs to the application, so a second window must not fill it while it is
    // open.
    if (alarmDialog_.Showing()) {
        // Another window's alarm is open in the shared dialog: try again in a second.
        theTimer.start(1000);
        return;
    }
    // A failed check (the server gone for a while) is reported; the next minute checks again.
    Finally rearm{[this] { rearmTimer(); }};
    // The callback fills the shared dialog with the prompt's repeat amount and unit, shows it, and
    // writes back what the user left in those fields, so checkDueRows gets them together with the
    // dialog's result.
    const bool alarmShown = checkDueRows(activeDatesQuery, userId, [this](AlarmPrompt& prompt) {
        bringToFront();
        alarmDialog_.RedoEdit->setText(toQString(prompt.amount));
        alarmDialog_.RedoUnitCombo->setCurrentIndex(prompt.unit);
        const TModalResult result = alarmDialog_.showAlarm(prompt.caption, prompt.text);
        prompt.amount = toUtf8(alarmDialog_.RedoEdit->text());
        prompt.unit = alarmDialog_.RedoUnitCombo->currentIndex();
        return result;
    });
    // The list reopens only after an alarm was shown; a quiet minute leaves the cursor and the
    // grid as they are.
    if (alarmShown) requery(0);
}

void TOrvellaForm::closeEvent(QCloseEvent* event) {
    // The list query is closed before the window accepts the close, so no open result stays behind
    // it.
    datesQuery.Close();
    event->accept();
}
