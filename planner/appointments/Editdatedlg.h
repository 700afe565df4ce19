#pragma once
// The dialog that creates or edits one appointment or task. The caller sets editId (0 for a
// new row), readOnly and userId before every showing; after OK editId holds the stored row's
// id. Before the row is stored it checks that the reserved time holds the estimated effort and
// derives the alarm time from the start and the alarm lead.
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <optional>

#include "common/TPlannerDialog.h"
#include "platform/controls/TDBComboBox.h"
#include "platform/controls/TDBEdit.h"
#include "platform/controls/TDBLookupComboBox.h"
#include "platform/controls/TDBMemo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "platform/db/Timestamp.h"

class TEditDateDialog : public TPlannerDialog {
public:
    explicit TEditDateDialog(QWidget* parent = nullptr);
    ~TEditDateDialog() override;

    int editId = 0;
    bool readOnly = false;
    int userId = 0;
    // Where a new row starts (and ends); without it, now. One showing uses it up.
    std::optional<Timestamp> newStart;

    TTable OrvellaTable;
    TDataSource OrvellaSource{OrvellaTable};
    TQuery ProjectQuery;
    TDataSource ProjectSource{ProjectQuery};
    TQuery RequiredQuery;
    TDataSource RequiredSource{RequiredQuery};

    QDateEdit* startDatePicker;
    QTimeEdit* startTimePicker;
    QDateEdit* endDatePicker;
    QTimeEdit* endTimePicker;
    TDBEdit* DBEditTitle;
    TDBEdit* ProgramDBEdit;
    TDBEdit* LocationDBEdit;
    TDBEdit* AlarmBeforeDBEdit;
    TDBComboBox* AlarmUnitComboBox;
    TDBLookupComboBox* ProjectDBLookupComboBox;
    TDBEdit* EstEffortDBEdit;
    TDBEdit* ActEffortDBEdit;
    TDBComboBox* EffortUnitComboBox;
    TDBEdit* PercentCompletedDBEdit;
    TDBLookupComboBox* RequiredDBLookupComboBox;
    QPushButton* ButtonNoTask;
    TDBMemo* DBMemoDescription;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    // Stores the row; the dialog closes with OK only when the store went through.
    void ButtonOkClick();
    void ButtonCancelClick();
    // Refuses a row whose dates cannot hold its effort; sets or clears the alarm time.
    void OrvellaTableBeforePost(TDataSet& dataSet);
    void ButtonNoTaskClick();
    // Typing a lead picks the first unit; clearing it clears the unit.
    void AlarmBeforeDBEditChange();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void storeDates();
};
