/*
 * The window edits one user's recurring rules. A grid and navigator sit over a RECURRING query,
 * with edits bound to its fields and unbound choice lists and time pickers that storeControls
 * copies into the row. openFor expands the due rules and then opens the query. The query's
 * handlers refill the unbound controls on scroll, check and copy them before a post, drop a rule's
 * generated rows before a post or delete, and expand and refresh an appointment list after a post.
 * showing_ keeps the pickers from marking the row as changed while a rule is shown.
 */
#include "planner/recurring/Recurringfrm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <iterator>

#include "planner/appointments/Orvellafrm.h"
#include "planner/core/DateNames.h"
#include "planner/core/OrvellaTime.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/recurring/RecurringControls.h"
#include "planner/recurring/RecurringExpansion.h"
#include "planner/recurring/RecurringRule.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/QtText.h"
#include "platform/app/Seam.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "platform/users/rights.h"

namespace {

// The positions match RecurringKind, since the list's index is stored as WIEDERHOLUNG and read
// back as such.
const char* const repeatItems[] = {"Täglich", "Wöchentlich", "Zweiwöchentlich", "Monatlich", "Jährlich"};
// The positions are those that counterIndex maps.
const char* const counterItems[] = {"", "ersten", "zweiten", "dritten", "vierten", "letzten", "vorletzten"};
// The index is stored as the fortnightly counter: 0 for even calendar weeks, 1 for odd ones.
const char* const weekItems[] = {"gerade", "ungerade"};

const char* const designCaption = "Regelmäßge Termine";

QTime timeOfDay(const Timestamp& t) { return QTime(t.hour, t.minute, t.second); }
// The date part is fixed, because readers of these columns count only the time of day;
// milliseconds are dropped.
Timestamp timeOfDay(const QTime& t) { return Timestamp{1899, 12, 30, t.hour(), t.minute(), t.second(), 0}; }

QLabel* label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

TRecurringForm::TRecurringForm(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(designCaption));
    setObjectName("RecurringForm");
    RecurringQuery.DatabaseName(plannerDatabaseName);
    for (const char* line : {"select *", "from RECURRING", "where  USERID = :theUser",
                             "order by WIEDERHOLUNG, MONAT, MONATSTAG, WOCHENTAG"})
        RecurringQuery.SQL().Add(line);
    RecurringQuery.AfterInsert = [this](TDataSet& ds) { RecurringQueryAfterInsert(ds); };
    RecurringQuery.AfterScroll = [this](TDataSet& ds) { RecurringQueryAfterScroll(ds); };
    // Cancel reuses the scroll handler, so a dropped change puts the unbound lists and pickers
    // back to the row's values.
    RecurringQuery.AfterCancel = [this](TDataSet& ds) { RecurringQueryAfterScroll(ds); };
    RecurringQuery.BeforePost = [this](TDataSet& ds) { RecurringQueryBeforePost(ds); };
    RecurringQuery.AfterPost = [this](TDataSet& ds) { RecurringQueryAfterPost(ds); };
    RecurringQuery.BeforeDelete = [this](TDataSet& ds) { RecurringQueryBeforeDelete(ds); };
    RecurringQuery.AfterDelete = [this](TDataSet& ds) { RecurringQueryAfterDelete(ds); };

    DBGridTitleList = new TDBGrid(this);
    DBGridTitleList->DataSource(&RecurringSource);
    DBGridTitleList->Columns({TColumn{"Title", "Titel", 0, false}});
    DBNavigator = new TDBNavigator(this);
    DBNavigator->DataSource(&RecurringSource);
    DBEditLetzterEintrag = makeFieldControl<TDBEdit>(this, RecurringSource, "LetzterEintrag");
    // LETZTEREINTRAG is written only by the expansion and is cleared before a post.
    DBEditLetzterEintrag->ReadOnly(true);

    RepeatComboBox = choiceList(repeatItems, std::size(repeatItems));
    CounterComboBox = choiceList(counterItems, std::size(counterItems));
    WeekComboBox = choiceList(weekItems, std::size(weekItems));
    // Index i stands for weekday or month i + 1, as storeControls and the scroll handler convert
    // it.
    WeekDayComboBox = choiceList(weekdayNames.data(), std::size(weekdayNames));
    MonthComboBox = choiceList(monthNames.data(), std::size(monthNames));
    // Until a rule is shown: daily, no counter, even weeks; weekday and month wait for a choice.
    RepeatComboBox->setCurrentIndex(rkDaily);
    CounterComboBox->setCurrentIndex(0);
    WeekComboBox->setCurrentIndex(0);
    for (QTimeEdit** picker : {&sTimePicker, &eTimePicker}) {
        *picker = new QTimeEdit(this);
        (*picker)->setDisplayFormat("HH:mm");
        // Both pickers call sTimePickerChange, which copies every unbound control. While a rule is
        // being shown, setTime also fires timeChanged, and that signal is ignored.
        connect(*picker, &QTimeEdit::timeChanged, this, [this] {
            if (!showing_) guarded([this] { sTimePickerChange(); });
        });
    }

    MonthDayEdit = makeFieldControl<TDBEdit>(this, RecurringSource, "MonatsTag");
    DBEditTitle = makeFieldControl<TDBEdit>(this, RecurringSource, "Title");
    DBEditCommand = makeFieldControl<TDBEdit>(this, RecurringSource, "Command");
    DBEditLocation = makeFieldControl<TDBEdit>(this, RecurringSource, "Location");
    DBMemoDescription = makeFieldControl<TDBMemo>(this, RecurringSource, "Description");
    DBEditDauerTage = makeFieldControl<TDBEdit>(this, RecurringSource, "DauerTage");
    DBEditAlarmBefore = makeFieldControl<TDBEdit>(this, RecurringSource, "AlarmBefore");
    AlarmUnitComboBox = makeFieldControl<TDBComboBox>(this, RecurringSource, "AlarmUnit");
    for (const char* unit : alarmUnitNames()) AlarmUnitComboBox->addItem(QString::fromUtf8(unit));

    DayLabel = label("Wochentag:", this);
    MonthLabel = label("Monat:", this);
    DayMonthLabel = label("", this);
    // layoutControls needs every control made above; updateVisibility then hides whatever the
    // daily default does not use.
    layoutControls();
    updateVisibility();
    // Escape drops a new or changed rule as the navigator's cancel does, wherever the cursor is.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QShortcut::activated, this, [this] { DBNavigator->BtnClick(nbCancel); });
}

TRecurringForm::~TRecurringForm() {
    // The query's handlers point here; they must not run while the members go.
    for (TDataSetNotifyEvent* event :
         {&RecurringQuery.AfterInsert, &RecurringQuery.AfterScroll, &RecurringQuery.AfterCancel,
          &RecurringQuery.BeforePost, &RecurringQuery.AfterPost, &RecurringQuery.BeforeDelete,
          &RecurringQuery.AfterDelete})
        *event = nullptr;
}

QComboBox* TRecurringForm::choiceList(const char* const* items, int count) {
    auto* list = new QComboBox(this);
    for (int i = 0; i < count; ++i) list->addItem(QString::fromUtf8(items[i]));
    // With no entry chosen, a visible weekday or month list left at -1 makes BeforePost refuse the
    // rule; a hidden one is stored as 0.
    list->setCurrentIndex(-1);
    // Only what the user chooses counts as a change; showing a rule sets the lists quietly.
    connect(list, &QComboBox::activated, this, [this] { guarded([this] { ComboBoxChange(); }); });
    return list;
}

void TRecurringForm::layoutControls() {
    auto* grid = new QGridLayout;
    int row = 0;
    // Each line puts the optional caption in column 0 and the controls in column 1, followed by a
    // stretch unless stretch is false.
    auto line = [&](QWidget* caption, std::initializer_list<QWidget*> controls, bool stretch = true) {
        auto* box = new QHBoxLayout;
        for (QWidget* c : controls) box->addWidget(c);
        if (stretch) box->addStretch();
        if (caption) grid->addWidget(caption, row, 0);
        grid->addLayout(box, row++, 1);
    };
    MonthDayEdit->setFixedWidth(40);
    DBEditDauerTage->setFixedWidth(40);
    DBEditAlarmBefore->setFixedWidth(50);
    line(label("Wiederholung:", this), {RepeatComboBox});
    // All the day controls share one line, and updateVisibility shows only the subset the kind
    // uses.
    line(DayLabel, {CounterComboBox, WeekComboBox, WeekDayComboBox, MonthDayEdit, DayMonthLabel});
    line(MonthLabel, {MonthComboBox});
    line(label("Uhrzeit:", this), {sTimePicker});
    line(label("Dauer:", this), {DBEditDauerTage, eTimePicker, label("Tage/Stunden", this)});
    line(label("Alarm:", this), {DBEditAlarmBefore, AlarmUnitComboBox});
    line(label("Titel:", this), {DBEditTitle}, false);
    line(label("Programm:", this), {DBEditCommand}, false);
    line(label("Ort:", this), {DBEditLocation}, false);
    grid->addWidget(label("Beschreibung:", this), row, 0, Qt::AlignTop);
    grid->addWidget(DBMemoDescription, row++, 1);
    line(label("Letzter Eintrag:", this), {DBEditLetzterEintrag});
    // At this point row is one past the last line, so row - 2 is the description, and its memo
    // takes the spare height.
    grid->setRowStretch(row - 2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(DBNavigator);
    right->addLayout(grid, 1);
    DBGridTitleList->setMinimumWidth(160);
    DBGridTitleList->setMaximumWidth(220);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DBGridTitleList);
    layout->addLayout(right, 1);
    resize(620, 420);
}

void TRecurringForm::openFor(const vok::vcl::UserOrGroup& user, int rights) {
    setWindowTitle(QString::fromUtf8(designCaption) + " " + toQString(user.userName));
    // userId and readOnly are set first, because the expansion, the query parameter and the
    // enabled states below all read them.
    userId = user.id;
    readOnly = !(rights & vok::vcl::rightWriteRules);
    // Every opening generates what became due, also for a reader of the rules: the owner's
    // appointments and alarms must not wait for a window that may change them.
    expandRecurringRules();
    RecurringQuery.ParamByName("theUser").AsInteger(userId);
    RecurringQuery.RequestLive(!readOnly);
    // The bound controls follow the query; the unbound ones would show choices never stored.
    for (QWidget* control : std::initializer_list<QWidget*>{RepeatComboBox, CounterComboBox, WeekComboBox,
                                                            WeekDayComboBox, MonthComboBox, sTimePicker, eTimePicker})
        control->setEnabled(!readOnly);
    RecurringQuery.Open();
    Tag(this, userWindowTag(userId, wkRecurring));
}

void TRecurringForm::expandRecurringRules() {
    // Today is taken from seam().now() as a day, month and year only.
    const Timestamp now = seam().now();
    ::expandRecurringRules(plannerDatabaseName, userId, vok::Date(now.day, now.month, now.year));
}

// A new row starts as a daily rule of this user with the next free RECURRING id. Only the repeat
// list is reset here.
void TRecurringForm::RecurringQueryAfterInsert(TDataSet& dataSet) {
    dataSet.FieldByName("Wiederholung").AsInteger(rkDaily);
    dataSet.FieldByName("UserId").AsInteger(userId);
    dataSet.FieldByName("ID").AsInteger(vok::vcl::getNextId(plannerDatabaseName, "RECURRING", "ID"));
    RepeatComboBox->setCurrentIndex(rkDaily);
    updateVisibility();
}

void TRecurringForm::RecurringQueryAfterScroll(TDataSet& dataSet) {
    // A new rule keeps the choices of the rule shown before until they are changed.
    if (dataSet.IsEmpty() || dataSet.State() == dsInsert) return;
    // showing_ keeps the setTime calls below from reaching sTimePickerChange, which would put the
    // row into edit.
    showing_ = true;
    const int counter = dataSet.FieldByName("Zaehler").AsInteger();
    RepeatComboBox->setCurrentIndex(dataSet.FieldByName("Wiederholung").AsInteger());
    // Both lists read ZAEHLER; for a fortnightly rule, 0 and 1 pick gerade and ungerade.
    // storeControls writes back only the list that is visible.
    CounterComboBox->setCurrentIndex(counterIndex(counter));
    WeekComboBox->setCurrentIndex(counterIndex(counter));
    // The stored 1 to 7 becomes 0 to 6, and a 0 gives -1, meaning no choice.
    WeekDayComboBox->setCurrentIndex(dataSet.FieldByName("Wochentag").AsInteger() - 1);
    MonthComboBox->setCurrentIndex(dataSet.FieldByName("Monat").AsInteger() - 1);
    sTimePicker->setTime(timeOfDay(dataSet.FieldByName("UhrzeitAnfang").AsTimestamp()));
    eTimePicker->setTime(timeOfDay(dataSet.FieldByName("DauerStunden").AsTimestamp()));
    showing_ = false;
    // Visibility is updated last, since it is derived from the indexes just set.
    updateVisibility();
}

void TRecurringForm::updateVisibility() {
    const RuleControlsVisibility v =
        ruleControlsVisibility(RepeatComboBox->currentIndex(), CounterComboBox->currentIndex());
    DayLabel->setVisible(v.dayLabel);
    CounterComboBox->setVisible(v.counterList);
    WeekComboBox->setVisible(v.weekList);
    WeekDayComboBox->setVisible(v.weekdayList);
    MonthLabel->setVisible(v.monthLabel);
    MonthDayEdit->setVisible(v.monthDayEdit);
    DayMonthLabel->setVisible(v.dayMonthLabel);
    DayMonthLabel->setText(QString::fromUtf8(v.dayMonthCaption));
    MonthComboBox->setVisible(v.monthList);
}

void TRecurringForm::storeControls() {
    // The counter comes from whichever list updateVisibility left shown. The counter list goes
    // through counterValue (index 5 stores -1, 6 stores -2), the week list is stored as is, and
    // otherwise the counter is 0. No choice (-1) counts as index 0. isHidden follows setVisible
    // even while the window itself is not shown.
    int counter = 0;
    if (!CounterComboBox->isHidden())
        counter = counterValue(std::max(CounterComboBox->currentIndex(), 0));
    else if (!WeekComboBox->isHidden())
        counter = std::max(WeekComboBox->currentIndex(), 0);
    RecurringQuery.FieldByName("Wiederholung").AsInteger(RepeatComboBox->currentIndex());
    RecurringQuery.FieldByName("Zaehler").AsInteger(counter);
    // Weekday and month are written as index + 1 whether or not they are visible, so an unchosen
    // list gives 0. MONATSTAG is bound to its own edit and is not written here.
    RecurringQuery.FieldByName("Wochentag").AsInteger(WeekDayComboBox->currentIndex() + 1);
    RecurringQuery.FieldByName("Monat").AsInteger(MonthComboBox->currentIndex() + 1);
    RecurringQuery.FieldByName("UhrzeitAnfang").AsTimestamp(timeOfDay(sTimePicker->time()));
    RecurringQuery.FieldByName("DauerStunden").AsTimestamp(timeOfDay(eTimePicker->time()));
}

void TRecurringForm::RecurringQueryBeforePost(TDataSet& dataSet) {
    // Each refusal shows its message and calls Abort. The checks run in order: title, month day,
    // weekday, month, then the planner's dates.
    auto refuse = [](const char* message) {
        seam().messageBox(message, "Fehler", MB_OK);
        Abort();
    };
    // Every appointment the rule generates needs a title.
    if (dataSet.FieldByName("Title").AsUtf8().empty()) refuse(ruleTitleMessage);
    // A day beyond 31 names no date in any month.
    const TField& monthDay = dataSet.FieldByName("MonatsTag");
    // The month day is checked only while its edit shows, which is for monthly or yearly rules
    // with no counter.
    if (!MonthDayEdit->isHidden() && (monthDay.AsInteger() < 1 || monthDay.AsInteger() > 31))
        refuse("Geben Sie einen Monatstag ein");
    if (!WeekDayComboBox->isHidden() && WeekDayComboBox->currentIndex() < 0) refuse("Geben Sie einen Wochentag ein");
    if (!MonthComboBox->isHidden() && MonthComboBox->currentIndex() < 0) refuse("Geben Sie einen Monat ein");
    // The lists are checked before storeControls, which would write 0 for an unchosen one.
    // storeControls must run before occurrenceOfRule, which reads the start and duration times
    // from the row it fills.
    storeControls();
    // Every occurrence within the year ahead must stay within the planner's dates.
    const Timestamp now = seam().now();
    // Only two dates are tried: today and today plus 366 days.
    vok::Date first(now.day, now.month, now.year), last = first;
    last.addDays(recurringHorizonDays);
    if (!occurrenceOfRule(dataSet, first) || !occurrenceOfRule(dataSet, last)) refuse(plannerDateRangeMessage);
    // With LETZTEREINTRAG empty and the old rows gone, the expansion after the post generates the
    // whole horizon from today again, under the changed rule.
    dataSet.FieldByName("LetzterEintrag").Clear();
    deleteGeneratedRows(plannerDatabaseName, dataSet.FieldByName("ID").AsInteger());
}

void TRecurringForm::RecurringQueryAfterPost(TDataSet& dataSet) {
    // This expands every due rule of the user, not only the one just posted.
    expandRecurringRules();
    // Read the rules back, so that the window shows what the expansion recorded and a later
    // change of this rule starts from it.
    const FieldValue id = dataSet.FieldByName("ID").Value();
    dataSet.Refresh();
    // Locate brings the cursor back to the posted rule by its id after the refresh.
    dataSet.Locate("ID", {id});
    requeryAppointmentList();
}

void TRecurringForm::RecurringQueryBeforeDelete(TDataSet& dataSet) {
    // This runs before the delete and takes the id from the row being deleted; past rows are
    // removed too.
    deleteGeneratedRows(plannerDatabaseName, dataSet.FieldByName("ID").AsInteger());
}

void TRecurringForm::RecurringQueryAfterDelete(TDataSet&) { requeryAppointmentList(); }

void TRecurringForm::ComboBoxChange() {
    // Only a browsing row is put into edit, and a row already in insert or edit stays so. The
    // lists' values reach the row only through storeControls.
    if (readOnly) return;
    updateVisibility();
    if (RecurringQuery.Active() && RecurringQuery.State() == dsBrowse) RecurringQuery.Edit();
}

void TRecurringForm::sTimePickerChange() {
    // Unlike a list change, a time change puts the row into edit and copies all unbound controls
    // at once.
    if (readOnly || !RecurringQuery.Active()) return;
    RecurringQuery.Edit();
    storeControls();
}

void TRecurringForm::requeryAppointmentList() {
    // This acts only when the form sits in an MDI subwindow. Only the first visible appointment
    // list of the same user, in creation order, is requeried.
    auto* own = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = own ? own->mdiArea() : nullptr;
    if (!area) return;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* list = dynamic_cast<TOrvellaForm*>(window->widget());
        if (list && list->userId == userId && !window->isHidden()) {
            list->requery(0);
            return;
        }
    }
}

void TRecurringForm::closeEvent(QCloseEvent* event) {
    RecurringQuery.Close();
    QWidget::closeEvent(event);
}

QWidget* makeRecurringForm(const vok::vcl::UserOrGroup& user, int rights) {
    // The unique_ptr destroys the form if openFor throws, for example on an expansion error; after
    // release, the caller owns it.
    auto form = std::make_unique<TRecurringForm>();
    form->openFor(user, rights);
    return form.release();
}
