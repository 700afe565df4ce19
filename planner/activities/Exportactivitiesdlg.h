#pragma once
// The export dialog of the hours report: project ("Alle" or one), month and year or any range
// of days, the report file, the rounding and the transfer and delete options.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <utility>

#include "common/TPlannerDialog.h"
#include "platform/app/Seam.h"
#include "platform/db/TQuery.h"

class TExportActivitiesDialog : public TPlannerDialog {
public:
    explicit TExportActivitiesDialog(QWidget* parent = nullptr);

    QComboBox* ProjectCombo;
    QComboBox* MonthCombo;
    // The year's read-only edit and its up-down control in one.
    QSpinBox* YearSelect;
    QDateEdit* DateTimePickerStart;
    QDateEdit* DateTimePickerEnd;
    QLineEdit* FileEdit;
    QPushButton* ButtonBrowse;
    QComboBox* RoundComboBox;
    QCheckBox* TransferCheckBox;
    QCheckBox* DeleteCheckBox;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    TQuery ProjectQuery;
    FileDialogOptions SaveDialog;
    // The file the browse dialog chose, its replacement already confirmed there.
    std::string confirmedFile;

    // Fills the project list (choosing that project, else the first after "Alle"), the folder
    // and rounding last used, the month of the date, and runs the dialog.
    TModalResult execute(const vok::STRING& projectName, const Timestamp& date);
    void setFileName(const QString& project, const Timestamp& date);
    void setMonthRange();
    // [first day, day after the last day).
    std::pair<Timestamp, Timestamp> getRange() const;
    // The chosen rounding in minutes, 0 when none is chosen.
    int roundingMinutes() const;

    void ValueChange();
    void ButtonBrowseClick();
    void ButtonOkClick();

private:
    bool filling_ = false;
};
