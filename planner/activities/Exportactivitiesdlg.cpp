/*
 * Runs the dialog that picks a project, a month, a rounding step and a file for the hours report
 * export. execute fills the project list from the database, restores the saved folder and
 * rounding, and derives the date range and file name from the given date. Changing the project,
 * month or year recomputes the range and file name through ValueChange. filling_ holds back that
 * recomputation while the code itself sets those controls. On OK the folder and rounding index are
 * stored for the next call, and the caller reads the result through getRange and roundingMinutes.
 */
#include "planner/activities/Exportactivitiesdlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "planner/activities/ExportPeriod.h"
#include "planner/activities/PickerValues.h"
#include "planner/core/ActivitySettings.h"
#include "planner/core/DateNames.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"

namespace {

// Each entry is both the combo's text and a count of minutes; roundingMinutes parses the selected
// entry, and its index is what the "ExportRound" setting stores.
const char* const roundings[] = {"0", "1", "5", "10", "15", "30", "60"};

}  // namespace

TExportActivitiesDialog::TExportActivitiesDialog(QWidget* parent)
    : TPlannerDialog(parent),
      ProjectCombo(new QComboBox(this)),
      MonthCombo(new QComboBox(this)),
      YearSelect(new QSpinBox(this)),
      DateTimePickerStart(new QDateEdit(this)),
      DateTimePickerEnd(new QDateEdit(this)),
      FileEdit(new QLineEdit(this)),
      ButtonBrowse(new QPushButton("&Durchsuchen", this)),
      RoundComboBox(new QComboBox(this)),
      TransferCheckBox(new QCheckBox(QString::fromUtf8("Übertragen"), this)),
      DeleteCheckBox(new QCheckBox(QString::fromUtf8("Löschen"), this)),
      ButtonOk(new QPushButton("&OK", this)),
      ButtonCancel(new QPushButton("&Abbruch", this)) {
    setWindowTitle("Export Stundenabrechnung");
    ProjectQuery.DatabaseName(plannerDatabaseName);
    ProjectQuery.SQL().Add("select\tdistinct name");
    ProjectQuery.SQL().Add("from\tproject");
    ProjectQuery.UniDirectional(true);
    SaveDialog.title = "Exportdatei";
    SaveDialog.defaultExt = "csv";
    SaveDialog.filter = "CSV-Dateien(*.csv)|*.csv";
    SaveDialog.overwritePrompt = true;

    for (int m = 1; m <= 12; ++m) MonthCombo->addItem(QString::fromUtf8(monthName(m)));
    YearSelect->setRange(1900, 2999);
    YearSelect->setValue(2000);
    YearSelect->setWrapping(false);
    YearSelect->setGroupSeparatorShown(false);
    // The year changes through the arrows only.
    if (auto* yearEdit = YearSelect->findChild<QLineEdit*>()) yearEdit->setReadOnly(true);
    for (QDateEdit* picker : {DateTimePickerStart, DateTimePickerEnd}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat("dd.MM.yyyy");
    }
    for (const char* r : roundings) RoundComboBox->addItem(r);

    auto* period = new QHBoxLayout;
    period->addWidget(MonthCombo, 1);
    period->addWidget(YearSelect);
    auto* range = new QHBoxLayout;
    range->addWidget(DateTimePickerStart, 1);
    range->addWidget(new QLabel("-", this));
    range->addWidget(DateTimePickerEnd, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(FileEdit, 1);
    file->addWidget(ButtonBrowse);
    auto* options = new QHBoxLayout;
    options->addWidget(RoundComboBox);
    options->addSpacing(16);
    options->addWidget(TransferCheckBox);
    options->addWidget(DeleteCheckBox);
    options->addStretch(1);
    // A label with its control as buddy shows "&" as the control's shortcut.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* fields = new QFormLayout;
    fields->addRow(label("&Projekt:", ProjectCombo), ProjectCombo);
    fields->addRow(label("&Monat:", MonthCombo), period);
    fields->addRow(new QLabel("Zeitraum:", this), range);
    fields->addRow(new QLabel("Datei:", this), file);
    fields->addRow(new QLabel("Runden:", this), options);
    FileEdit->setMinimumWidth(320);

    // Shared by the three period controls; while filling_ is set, the code's own changes to them
    // trigger no recomputation.
    auto changed = [this] {
        if (!filling_) guarded([this] { ValueChange(); });
    };
    connect(ProjectCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(MonthCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(YearSelect, &QSpinBox::valueChanged, this, changed);
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { guarded([this] { ButtonBrowseClick(); }); });
    ButtonOk->setDefault(true);
    // accept runs only after ButtonOkClick has returned, so the settings are written before the
    // dialog closes.
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        guarded([this] {
            ButtonOkClick();
            accept();
        });
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    arrange(fields, {ButtonOk, ButtonCancel});
}

TModalResult TExportActivitiesDialog::execute(const vok::STRING& projectName, const Timestamp& date) {
    // filling_ stays set until the controls are consistent, so adding projects and setting the
    // period triggers no ValueChange with half-set values.
    filling_ = true;
    ProjectCombo->clear();
    ProjectCombo->addItem("Alle");
    const QString wanted = toQString(projectName);
    int chosen = -1;
    for (ProjectQuery.Open(); !ProjectQuery.Eof(); ProjectQuery.Next()) {
        const QString name = toQString(ProjectQuery.Fields(0).AsUtf8());
        ProjectCombo->addItem(name);
        // If a name is listed twice, the first match is selected.
        if (chosen < 0 && name == wanted) chosen = ProjectCombo->count() - 1;
    }
    ProjectQuery.Close();
    // With no match the first real project (index 1) is chosen; with no projects at all, min(1, 0)
    // falls back to "Alle" at index 0.
    ProjectCombo->setCurrentIndex(chosen >= 0 ? chosen : std::min(1, ProjectCombo->count() - 1));
    presetFolder(SaveDialog, "ExportActivitiesPath");
    confirmedFile.clear();
    RoundComboBox->setCurrentIndex(readSetting("ExportRound").value_or(0));
    setFileName(ProjectCombo->currentText(), date);
    setMonthRange();
    filling_ = false;
    TransferCheckBox->setChecked(false);
    DeleteCheckBox->setChecked(false);
    return ShowModal();
}

void TExportActivitiesDialog::setFileName(const QString& project, const Timestamp& date) {
    // The previous flag is restored rather than cleared, because execute calls this while already
    // filling; setting the year and month here must not re-enter ValueChange.
    const bool wasFilling = filling_;
    filling_ = true;
    YearSelect->setValue(date.year);
    MonthCombo->setCurrentIndex(date.month - 1);
    filling_ = wasFilling;
    // For example, project "Alle" and March 2005 give "Alle2005 03.csv".
    SaveDialog.fileName = reportFileName(toUtf8(project), date.year, date.month);
    FileEdit->setText(toQString(SaveDialog.initialDir + '/' + SaveDialog.fileName));
}

void TExportActivitiesDialog::setMonthRange() {
    // The month combo is 0-based, so index 6 means July.
    const auto [first, last] = monthRange(YearSelect->value(), MonthCombo->currentIndex() + 1);
    DateTimePickerStart->setDate(toQDate(first));
    DateTimePickerEnd->setDate(toQDate(last));
}

std::pair<Timestamp, Timestamp> TExportActivitiesDialog::getRange() const {
    // The end is exclusive: an end date of 31.07 yields 01.08 at midnight, so the whole last day
    // falls inside the range.
    return {timestampOf(DateTimePickerStart->date()), timestampOf(DateTimePickerEnd->date().addDays(1))};
}

int TExportActivitiesDialog::roundingMinutes() const {
    const int index = RoundComboBox->currentIndex();
    // An empty combo reports index -1, which is treated as no rounding.
    return index < 0 ? 0 : std::atoi(roundings[index]);
}

void TExportActivitiesDialog::ValueChange() {
    setMonthRange();
    // The name's year and month come from the freshly set range start, so they match the period
    // controls.
    setFileName(ProjectCombo->currentText(), getRange().first);
}

void TExportActivitiesDialog::ButtonBrowseClick() {
    // Cancelling the file dialog leaves both the field and confirmedFile unchanged.
    if (const auto chosen = seam().saveFileName(SaveDialog)) {
        FileEdit->setText(toQString(*chosen));
        confirmedFile = *chosen;
    }
}

void TExportActivitiesDialog::ButtonOkClick() {
    // The same key presetFolder reads in execute, so the next call starts in the folder used this
    // time.
    storeFolder("ExportActivitiesPath", toUtf8(FileEdit->text()));
    writeSetting("ExportRound", RoundComboBox->currentIndex());
}
