#pragma once
// The window in which one user's worked time is recorded against his tasks: pick a task, press
// "Start", and the running row's end follows the clock (saved 10 seconds after the start, then
// at every full minute) until "Stop". Rows can be edited with the four pickers, deleted and
// checked for overlaps; the menu carries the hours report, the activity CSV and the exchange
// with the mobile recorder.
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QWidget>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "planner/activities/ActivityData.h"
#include "planner/core/MinuteTimer.h"
#include "platform/app/Seam.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"
#include "platform/db/TDataSource.h"
#include "platform/users/UserOrGroup.h"

class QCheckBox;
class QMenu;
class TExportActivitiesDialog;

class TActivityForm : public QWidget, public ActivityData {
public:
    // autoActivity: the settings dialog's check box, read when the window is set up.
    TActivityForm(TtheDataModule& dataModule, const QCheckBox& autoActivity, TExportActivitiesDialog& exportDialog,
                  QWidget* parent = nullptr);
    ~TActivityForm() override;

    int userId = 0;
    bool readOnly = false;
    int recordingId = -1;  // ID of the row being recorded, -1 when none
    // The recording's row as it was last written: the saves write it by its ID, whatever the
    // list shows, while nobody else changed it.
    ActivityRow recorded;

    QWidget* Panel1;
    QComboBox* TaskComboBox;
    QDateEdit* StartDatePicker;
    QTimeEdit* StartTimePicker;
    QDateEdit* EndDatePicker;
    QTimeEdit* EndTimePicker;
    TDBNavigator* DBNavigator1;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* DeleteButton;
    QPushButton* SaveButton;
    QPushButton* RestartButton;
    TDBGrid* DBGridActivities;
    TDataSource TaskSource{TaskQuery};
    TDataSource ActivitySqlSource{ActivityQuery};
    MinuteTimer AutoSaveTimer;
    FileDialogOptions SaveDialog, OpenDialog;
    QMenu* MainMenu1;
    QAction* ExportProtocol;
    QAction* ExportCSV;
    QAction* ImportCSV;
    QAction* ExportAufgaben1;
    QAction* ImportTtigkeiten1;
    QAction* Test;

    void setUser(int userId, const vok::STRING& userName, int rights);
    // Reopens the activity list; not plain: back on the row it stood on.
    void requery(bool plain);
    // The task the combo shows (the first task of that text), 0 without a task list.
    int selectedTaskId();
    void selectTask(int taskId);
    int getLastTask();
    void setLastTask(int taskId);
    // Walks the list from the latest start; true when it found (and reported) a problem. With
    // passEndBeforeStart a row that ends before it starts is passed over (the hours report
    // leaves such rows out and names them).
    bool checkTimes(bool reportSuccess, bool passEndBeforeStart = false);
    // Imports the recorder's activity records into the user's activities, ends a running
    // recording and returns the report (Windows-1252). A non-numeric ID raises the library's
    // numeric-format error.
    std::string importActivityFile(std::istream& in);
    // Shows activities stored for the window's user elsewhere (an upload) on top of the list,
    // without reading the list again; a running recording ends, as after "Neustart".
    void showAddedActivities(const std::vector<std::vector<std::pair<std::string, FieldValue>>>& records);
    void deleteActivities(const vok::STRING& project, const Timestamp& from, const Timestamp& to);

    void StartButtonClick();
    void StopButtonClick();
    void AutoSaveTimerTimer();
    void DeleteButtonClick();
    void SaveButtonClick();
    void RestartButtonClick();
    void ActivityQueryAfterScroll();
    void TaskQueryAfterOpen();
    void FormActivate();
    void TestClick();
    void DBGridActivitiesDrawColumnCell(TDrawCellInfo& cell);
    void ExportProtocolClick();
    void ExportCSVClick();
    void ImportCSVClick();
    void ExportAufgaben1Click();
    void ImportTtigkeiten1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    // The editing state: timer off, "Stop" off, the other buttons and the pickers on.
    void leaveRecording();
    // Writes the running recording's row and shows it as stored; the task written, 0 (nothing
    // written) without one. A row another planner changed or deleted ends the recording and
    // says so; a deleted one may be stored again.
    int saveRecording(const Timestamp& now);
    void recordingLost(Saved why, int task, const Timestamp& end);
    // The pickers show the row's start and end (a missing value leaves its pickers).
    void showTimes(const ActivityRow& row);
    void enableEditing(bool on);
    QString taskText();

    TtheDataModule& dataModule_;
    const QCheckBox& autoActivity_;
    TExportActivitiesDialog& exportDialog_;
    bool activationHooked_ = false;
    // The planner's task list changes already in the task list (see TaskListChanges.h).
    std::uint64_t taskListRead_ = 0;
};
