#pragma once
// The recorder's only window: the task file and the activity file, the task choice, Start,
// Stop and the clock of the running task. It minimises into the notification area.
#include <QWidget>
#include <QTimer>
#include <cstdint>
#include <string>

#include "mobil/ActivityFile.h"
#include "mobil/TASK_ENTRY.h"
#include "platform/app/Seam.h"
#include "platform/system/TrayIcon.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TMessage;
class TRegistry;

class TMobileForm : public QWidget {
public:
    explicit TMobileForm(QWidget* parent = nullptr);
    ~TMobileForm() override;

    QLabel* Label1;
    QLineEdit* TaskFileEdit;
    QPushButton* Button1;
    QLabel* Label2;
    QLineEdit* ActivityFileEdit;
    QPushButton* Button2;
    QLabel* Label3;
    QComboBox* TasksComboBox;
    QLabel* ClockLabel;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* CloseButton;
    FileDialogOptions OpenDialog;
    FileDialogOptions SaveDialog;
    QTimer ClockTimer;
    // While recording: the moment the recording was last known to run goes into the settings,
    // once a minute.
    QTimer AliveTimer;

    // Reads the task file named in TaskFileEdit into taskEntries and refills the choice list;
    // a file that does not open changes nothing. Lines it skips, and a file it cannot read,
    // are reported.
    void LoadTasks();

    void FormCreate();
    void FormShow();
    void Button1Click();
    void Button2Click();
    void StartButtonClick();
    // Sender: the Stop button (the recording is over for good), the form (closing) or the
    // application (end of the session); the last two leave currentTask for the next start.
    void StopButtonClick(QObject* Sender);
    void CloseButtonClick();
    void FormClose();
    void ClockTimerTimer();
    void AliveTimerTimer();

    void AppMinimize();
    void AppWindowProc(TMessage& message);

    const TaskEntries& tasks() const { return taskEntries; }
    int currentTask() const { return currentTaskId; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();
    // "Start" is offered when there are tasks and an activity file is named.
    void enableStart();
    // Ends a recording whose file is not the one now named, so that its stop record goes
    // where its start record is; false when it runs on, its stop record not written.
    bool stopIfFileChanged(const std::string& activityFile);
    // Appends the record to the file; a record the file could not take is reported when `tell`
    // (at the end of the session nobody is there to answer).
    Appended append(const std::string& file, const std::string& record, bool tell = true);
    // True, after saying so, when the two files are one: records would go into the task file.
    bool sameAsTaskFile(const std::string& activityFile, const std::string& taskFile);
    // A run that ended without its stop record gets it now, at the last moment it was alive.
    void closeLastRun(const TRegistry& registry);

    TaskEntries taskEntries;
    int currentTaskId = 0;
    std::int64_t startClock = 0;
    // The activity file the running task's start record went to.
    std::string recordingFile;
    // The running task's start record, as written.
    std::string runningStart;
    TrayIcon notifyIconData{*this};
    bool shownOnce = false;
};
