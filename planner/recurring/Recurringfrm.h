#pragma once
// The window in which one user's recurring rules are edited: a title list, the navigator,
// choice lists for the repetition, and bound edits for what every generated appointment
// copies. Every stored or deleted rule drops the appointments it generated; a stored rule is
// expanded again at once.
#include <QWidget>

#include "planner/core/UserWindows.h"
#include "platform/controls/TDBComboBox.h"
#include "platform/controls/TDBEdit.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBMemo.h"
#include "platform/controls/TDBNavigator.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

class QComboBox;
class QLabel;
class QTimeEdit;

// Refuses storing a rule without a title.
inline constexpr const char* ruleTitleMessage = "Geben Sie einen Titel ein";

class TRecurringForm : public QWidget {
public:
    explicit TRecurringForm(QWidget* parent = nullptr);
    ~TRecurringForm() override;

    int userId = 0;
    // The logged-in user may read these rules but not change them.
    bool readOnly = false;

    TQuery RecurringQuery;
    TDataSource RecurringSource{RecurringQuery};
    TDBGrid* DBGridTitleList;
    TDBNavigator* DBNavigator;
    TDBEdit* DBEditLetzterEintrag;
    QComboBox* RepeatComboBox;
    QComboBox* CounterComboBox;
    QComboBox* WeekComboBox;
    QComboBox* WeekDayComboBox;
    QComboBox* MonthComboBox;
    QTimeEdit* sTimePicker;
    QTimeEdit* eTimePicker;
    TDBEdit* MonthDayEdit;
    TDBEdit* DBEditTitle;
    TDBEdit* DBEditCommand;
    TDBEdit* DBEditLocation;
    TDBMemo* DBMemoDescription;
    TDBEdit* DBEditDauerTage;
    TDBEdit* DBEditAlarmBefore;
    TDBComboBox* AlarmUnitComboBox;
    QLabel* DayLabel;
    QLabel* MonthLabel;
    QLabel* DayMonthLabel;

    // Shows the rules of a user with the logged-in user's rights on them, after expanding
    // them; the window then carries the user's Tag.
    void openFor(const vok::vcl::UserOrGroup& user, int rights);
    // Generates the missing appointments of all rules of userId, up to a year ahead of the
    // seam's today.
    void expandRecurringRules();

    void RecurringQueryAfterInsert(TDataSet& dataSet);
    // Also after a cancel: the current rule into the choice lists and pickers.
    void RecurringQueryAfterScroll(TDataSet& dataSet);
    void RecurringQueryBeforePost(TDataSet& dataSet);
    void RecurringQueryAfterPost(TDataSet& dataSet);
    void RecurringQueryBeforeDelete(TDataSet& dataSet);
    void RecurringQueryAfterDelete(TDataSet& dataSet);
    // A choice list or a picker was changed by the user.
    void ComboBoxChange();
    void sTimePickerChange();

protected:
    // FormClose: the rules close with the window.
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* choiceList(const char* const* items, int count);
    void layoutControls();
    void updateVisibility();
    void storeControls();
    // The first open appointment list of the same user reads its rows again.
    void requeryAppointmentList();
    bool showing_ = false;  // the controls are being set from the rule
};

// The maker the main window registers for the recurring-rule windows.
QWidget* makeRecurringForm(const vok::vcl::UserOrGroup& user, int rights);
