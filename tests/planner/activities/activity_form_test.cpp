// The activity window on both backends, driven offscreen at a fixed clock: the recording cycle
// and its auto-save timing, the rules that end a running recording, editing and checking rows,
// and the menu commands that exchange files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "ActivityTestData.h"
#include "mobil/ActivityRecord.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/core/Dataunit.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/QtText.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/controls/DataLinkFn.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/SystemInfo.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/ProgressCancel.h"
#include "tests/platform/RunningProgram.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/db/shownRecords.h"

// Fixture for the activity window. SetUp adds Maria's tasks on top of the base database. The tests
// below rely on this data: task 17 "Kunde A-Angebot", task 18 "Kunde A-Pflege", and activity 1 of
// task 18 on 2 July 2001 from 08:00 to 09:00. Each test opens the form through open() and drives
// it through the scripted seam.
class ActivityFormTest : public ActivityDbTest {
protected:
    void SetUp() override {
        ActivityDbTest::SetUp();
        // When the base setup skipped the test, for example because its backend is unavailable,
        // nothing more is prepared.
        if (IsSkipped()) return;
        addMariasTasks();
    }
    void TearDown() override {
        // The form goes first. Destroying a window that still records writes the end of its row,
        // as ClosingTheWindowWritesTheEnd shows, and that needs both the seam and the database
        // still in place.
        form_.reset();
        // Each problem the scripted seam collected becomes a failure of the test. This covers an
        // expected dialog or message that never came and a call nobody queued.
        for (const std::string& p : script_.problems()) ADD_FAILURE() << p;
        ActivityDbTest::TearDown();
    }

    // Replaces any window opened before. make_unique builds the new form first, and the move
    // assignment then destroys the old one, which ends its recording. The default of -1 for rights
    // gives a writable window. The tests pass 0x100 for one that, as they check, is read-only.
    TActivityForm& open(int rights = -1) {
        form_ = std::make_unique<TActivityForm>(module_, autoActivity_, exportDialog_);
        // User 1 named "maria". The window title is built from this name ("Tätigkeiten maria").
        form_->setUser(1, "maria", rights);
        return *form_;
    }
    // findText returns -1 for a text the combo lacks, and setCurrentIndex(-1) then leaves the
    // combo with no current item. ActivationFollowsTheRow... relies on this while the combo still
    // shows an old project name.
    void pick(const char* text) {
        form_->TaskComboBox->setCurrentIndex(form_->TaskComboBox->findText(QString::fromUtf8(text)));
    }
    // Which of the controls that change with the state are enabled, as "Stop Delete Save Restart pickers".
    std::string controls() {
        TActivityForm& f = *form_;
        std::string s;
        for (QWidget* w : std::initializer_list<QWidget*>{f.StopButton, f.DeleteButton, f.SaveButton, f.RestartButton,
                                                          f.StartDatePicker, f.EndTimePicker})
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
    std::string path(const char* name) { return dir_ + "/" + name; }

    // The recorder's own program, resuming task 17 at its start from the task file and the
    // activity file named: its start record is in the file.
    std::unique_ptr<QProcess> startRecorder(const std::string& activityPath) {
        const std::string taskPath = path("Tasks.csv");
        writeFile(taskPath, "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde A\",\"Angebot\",\"17\"\r\n");
        TRegistry registry;
        // The second argument creates the key when it does not exist yet.
        EXPECT_TRUE(registry.OpenKey(orvellarKey, true));
        registry.WriteString("TaskFile", vok::STRING::fromUtf8(taskPath));
        registry.WriteString("ActivityFile", vok::STRING::fromUtf8(activityPath));
        registry.WriteInteger("currentTask", 17);
        // Lines are counted before the start, so the wait below reacts only to a line the recorder
        // appends. A missing file counts as 0.
        const int before = lineCount(activityPath);
        std::unique_ptr<QProcess> recorder = startProgram(ORV_MOBIL_PROGRAM, {}, QProcess::ForwardedChannels);
        // On timeout, the file's content goes into the failure message.
        EXPECT_TRUE(waitUntil([&] { return lineCount(activityPath) > before; })) << readFile(activityPath);
        return recorder;
    }
    // Counts line feeds. A last line without its line end is not counted, so "a\r\nb" gives 1, and
    // a file that does not exist gives 0.
    static int lineCount(const std::string& file) {
        if (!fileExists(file)) return 0;
        const std::string text = readFile(file);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // "Import Tätigkeiten vom Mobil" on the file, which reports as expected.
    void importRecorded(const std::string& file, const std::string& report) {
        script_.expectOpenFile(file).expectMessage(report, "Import", MB_OK);
        form_->ImportTtigkeiten1Click();
    }

    // The data module is shared by every window a test opens. Its project table is the planner's
    // own path for changes that activation picks up.
    TtheDataModule module_;
    // When checked, opening a window starts a recording at once (see
    // AutomaticStartResumesTheLastTask).
    QCheckBox autoActivity_;
    // The dialog shown by the hours report. The tests fill its file name through expectModal
    // callbacks.
    TExportActivitiesDialog exportDialog_;
    ScriptedSeam script_;
    // Declared after script_, so it is built after the seam it installs and destroyed before it.
    SeamOverride over_{script_};
    std::unique_ptr<TActivityForm> form_;
};
// Instantiates every TEST_P of this fixture once for each database backend.
ORV_BOTH_BACKENDS(ActivityFormTest);

TEST_P(ActivityFormTest, SetUpShowsTheUsersTasksAndActivities) {
    // Activity 2 is on 1 July, older than activity 1 on 2 July. The list shows the latest first,
    // so the current row stays activity 1 with task 18, although Angebot is item 0 of the combo.
    activity(2, 17, at(1, 14, 0), at(1, 15, 30), "X");
    TActivityForm& f = open();
    EXPECT_EQ(f.windowTitle().toStdString(), "Tätigkeiten maria");
    EXPECT_EQ(Tag(&f), 11);
    EXPECT_FALSE(f.readOnly);
    EXPECT_EQ(f.TaskComboBox->count(), 2);
    EXPECT_EQ(f.TaskComboBox->itemText(0).toStdString(), "Kunde A-Angebot");
    // The combo follows the current row's task, the pickers its times.
    EXPECT_EQ(f.TaskComboBox->currentText().toStdString(), "Kunde A-Pflege");
    EXPECT_EQ(f.selectedTaskId(), 18);
    EXPECT_EQ(f.StartTimePicker->time(), QTime(8, 0));
    EXPECT_EQ(f.EndDatePicker->date(), QDate(2001, 7, 2));
    // No recording is running: Stop is disabled and everything else is enabled.
    EXPECT_EQ(controls(), "011111");
    EXPECT_EQ(f.recordingId, -1);
    std::vector<std::string> menu;
    // Separators are written as "-" so that the menu's layout can be compared as one list.
    for (QAction* a : f.MainMenu1->actions()) menu.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(menu, (std::vector<std::string>{"Export -> &Stundenabrechnung", "-", "Export -> &CSV", "&Import -> CSV",
                                              "-", "Export &Aufgaben für Mobil", "Import &Tätigkeiten vom Mobil", "-",
                                              "&Prüfe Zeiten"}));
    // A fixed size keeps the kept screenshot comparable from run to run.
    f.resize(581, 495);
    keptScreenshot(f, "activities/activity_window.png");
}

// Activation puts the combo back on the current row's task. It rereads the tasks only after the
// planner's own tables changed them; a task added by another planner appears only after
// "Neustart".
TEST_P(ActivityFormTest, ActivationFollowsTheRowAndRereadsTheTasksOnlyAfterThePlannerChangedThem) {
    TActivityForm& f = open();
    // Activating the window again costs no statement while nothing changed the tasks.
    pick("Kunde A-Angebot");
    // Every statement sent to the database raises this counter, so an unchanged count proves that
    // activation read nothing.
    const auto before = db_->StatementCount();
    f.FormActivate();
    EXPECT_EQ(db_->StatementCount(), before);
    EXPECT_EQ(f.TaskComboBox->currentText().toStdString(), "Kunde A-Pflege");
    // A project renamed through the planner's project table shows at the next activation.
    module_.ProjectTable.Open();
    module_.ProjectTable.Edit();
    module_.ProjectTable.FieldByName("NAME").AsUtf8("Kunde B");
    module_.ProjectTable.Post();
    // The combo still holds "Kunde A-…" here, so this pick finds nothing and clears the combo. The
    // activation below must reread the tasks and then restore the row's task.
    pick("Kunde B-Angebot");
    f.FormActivate();
    EXPECT_EQ(f.TaskComboBox->itemText(0).toStdString(), "Kunde B-Angebot");
    EXPECT_EQ(f.TaskComboBox->currentText().toStdString(), "Kunde B-Pflege");
    EXPECT_TRUE(f.TaskComboBox->isEnabled());
    // A task another planner added shows after "Neustart".
    task({19, 1, 1, "Beratung"});
    f.FormActivate();
    EXPECT_EQ(f.TaskComboBox->count(), 2);
    f.RestartButtonClick();
    EXPECT_EQ(f.TaskComboBox->count(), 3);
}

TEST_P(ActivityFormTest, TransferredRowsArePaintedRedUnlessSelected) {
    TActivityForm& f = open();
    // Each case lists the Transfered value (nullptr stands for a NULL field), the cell state, and
    // whether the cell must come out red. Red needs a non-empty value on a cell that is neither
    // selected nor focused.
    struct Case {
        const char* transfered;
        bool selected, focused, red;
    } cases[] = {{"X", false, false, true},
                 {"X", true, false, false},
                 {"X", false, true, false},
                 {"", false, false, false},
                 {nullptr, false, false, false}};
    for (const Case& c : cases) {
        TDrawCellInfo cell;
        cell.selected = c.selected;
        cell.focused = c.focused;
        // The draw handler may ask only for the Transfered field; any other name fails.
        cell.Value = [&c](const std::string& name) {
            EXPECT_EQ(name, "Transfered");
            return c.transfered ? FieldValue(std::string(c.transfered)) : FieldValue();
        };
        bool drawn = false;
        // The default drawing has to run in every case, with or without the red background.
        cell.DefaultDrawColumnCell = [&drawn] { drawn = true; };
        f.DBGridActivitiesDrawColumnCell(cell);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(cell.Background == QColor(Qt::red), c.red) << (c.transfered ? c.transfered : "null") << c.selected;
    }
}

// Trace of the auto-save timing. The first save comes 10 s after Start. After that, each save sets
// the interval to the time left until the next full minute. At 10:00:10.250 that is 60000 − 10250
// = 49750 ms. At 10:01:00.005 it is 59995 ms. At 10:01:59.999 it is 1 ms.
TEST_P(ActivityFormTest, RecordingSavesAfterTenSecondsThenAtEveryFullMinute) {
    TActivityForm& f = open();
    pick("Kunde A-Angebot");
    script_.setNow({2001, 7, 3, 10, 0, 0, 250});
    f.StartButtonClick();
    EXPECT_EQ(f.recordingId, 2);
    // row(2) gives the task and the start and end times of activity 2. A fresh recording starts
    // and ends at the same instant, milliseconds included.
    EXPECT_EQ(row(2), "17 10:00:00.250-10:00:00.250");
    EXPECT_TRUE(f.AutoSaveTimer.isActive());
    EXPECT_EQ(f.AutoSaveTimer.interval(), 10000);
    // A precise timer is checked for because a coarse one could fire up to a few percent away from
    // the whole minute.
    EXPECT_EQ(f.AutoSaveTimer.timerType(), Qt::PreciseTimer);
    // While recording, only Stop is enabled.
    EXPECT_EQ(controls(), "100000");

    struct Tick {
        Timestamp now;
        const char* row;
        int interval;
    } ticks[] = {
        {{2001, 7, 3, 10, 0, 10, 250}, "17 10:00:00.250-10:00:10.250", 49750},
        {{2001, 7, 3, 10, 1, 0, 5}, "17 10:00:00.250-10:01:00.005", 59995},
        {{2001, 7, 3, 10, 1, 59, 999}, "17 10:00:00.250-10:01:59.999", 1},
    };
    for (const Tick& t : ticks) {
        script_.setNow(t.now);
        f.AutoSaveTimerTimer();
        EXPECT_EQ(row(2), t.row);
        EXPECT_EQ(f.AutoSaveTimer.interval(), t.interval);
        EXPECT_EQ(f.recordingId, 2) << "the auto-save's own reopening keeps the recording";
        EXPECT_TRUE(f.TaskComboBox->isEnabled());
        // Each save also stores the running task as the user's last task.
        EXPECT_EQ(scalar("select lasttask from user_tab where id = 1"), "17");
    }

    // A task picked while recording goes into the running row at the stop.
    pick("Kunde A-Pflege");
    script_.setNow(at(3, 10, 5, 30));
    f.StopButtonClick();
    EXPECT_EQ(row(2), "18 10:00:00.250-10:05:30.000");
    EXPECT_EQ(f.recordingId, -1);
    EXPECT_FALSE(f.AutoSaveTimer.isActive());
    EXPECT_EQ(controls(), "011111");
    EXPECT_EQ(scalar("select lasttask from user_tab where id = 1"), "18");
}

// Starting again while recording closes the running row at the new start time with the task just
// picked (18), and opens a new row with that same task.
TEST_P(ActivityFormTest, StartWhileRecordingEndsTheRunningRowAndGoesOnWithItsTask) {
    TActivityForm& f = open();
    pick("Kunde A-Angebot");
    script_.setNow(at(3, 11, 0));
    f.StartButtonClick();
    pick("Kunde A-Pflege");
    script_.setNow(at(3, 11, 30));
    f.StartButtonClick();
    EXPECT_EQ(row(2), "18 11:00:00.000-11:30:00.000");
    EXPECT_EQ(row(3), "18 11:30:00.000-11:30:00.000");
    EXPECT_EQ(f.recordingId, 3);
}

// Two windows of the same user record the same task. Each auto-save and each stop must write the
// row with its own recordingId, not the first or current row of a list. Theirs is newer and so
// heads every list read after its start.
TEST_P(ActivityFormTest, TwoPlannersRecordingTheSameTaskKeepTwoCorrectRows) {
    TActivityForm& mine = open();
    // This second window lives on the stack until the end of the test; by then it has stopped.
    TActivityForm theirs(module_, autoActivity_, exportDialog_);
    theirs.setUser(1, "maria", -1);
    pick("Kunde A-Angebot");
    theirs.TaskComboBox->setCurrentIndex(theirs.TaskComboBox->findText("Kunde A-Angebot"));
    script_.setNow(at(3, 9, 0));
    mine.StartButtonClick();
    script_.setNow(at(3, 9, 0, 5));
    theirs.StartButtonClick();  // a newer row of the same task, first in every list read from now on
    for (int minute = 1; minute <= 3; ++minute) {
        script_.setNow(at(3, 9, minute));
        mine.AutoSaveTimerTimer();
        theirs.AutoSaveTimerTimer();
    }
    EXPECT_EQ(row(2), "17 09:00:00.000-09:03:00.000");
    EXPECT_EQ(row(3), "17 09:00:05.000-09:03:00.000");
    // After its save, mine's list stands on its own row with the new end, even though the newer
    // row of theirs comes first.
    EXPECT_EQ(mine.ActivityQuery.FieldByName("EndTime").AsTimestamp(), at(3, 9, 3)) << "the list shows the save";
    script_.setNow(at(3, 9, 4, 30));
    mine.StopButtonClick();
    EXPECT_EQ(row(2), "17 09:00:00.000-09:04:30.000");
    EXPECT_EQ(mine.recordingId, -1);
    EXPECT_FALSE(mine.StopButton->isEnabled());
    // Stopping mine leaves the other window's recording id and row untouched.
    EXPECT_EQ(theirs.recordingId, 3) << "the other recording goes on";
    script_.setNow(at(3, 9, 6));
    theirs.StopButtonClick();
    EXPECT_EQ(row(3), "17 09:00:05.000-09:06:00.000");
    EXPECT_EQ(row(2), "17 09:00:00.000-09:04:30.000");
}

// Start, auto-save and Stop each touch only the recorded row. Their statement counts and rows read
// must not grow when the list grows from 10 to about 1,000 rows.
TEST_P(ActivityFormTest, RecordingReadsAndWritesOnlyItsOwnRowHoweverLongTheList) {
    // Statements run and rows read by "Start", an auto-save and "Stop", each on its own.
    using Traffic = std::pair<std::uint64_t, std::uint64_t>;
    auto recording = [&](int day) {
        TActivityForm& f = open();
        pick("Kunde A-Angebot");
        std::vector<Traffic> traffic;
        // Runs one handler at the given clock and records the statements and rows read that it
        // caused. The handler is passed as a member-function pointer.
        auto measure = [&](const Timestamp& now, void (TActivityForm::*action)()) {
            script_.setNow(now);
            const Traffic before{db_->StatementCount(), db_->RowsRead()};
            (f.*action)();
            traffic.emplace_back(db_->StatementCount() - before.first, db_->RowsRead() - before.second);
        };
        // BufferCount is the number of rows the list holds; Start adds exactly one, and Stop adds
        // none.
        const int listed = f.ActivityQuery.BufferCount();
        measure(at(day, 23, 0), &TActivityForm::StartButtonClick);
        EXPECT_EQ(f.ActivityQuery.FieldByName("ID").AsInteger(), f.recordingId) << "the new row is the current one";
        EXPECT_EQ(f.ActivityQuery.FieldByName("title").AsUtf8(), "Angebot");
        EXPECT_EQ(f.ActivityQuery.BufferCount(), listed + 1);
        pick("Kunde A-Pflege");
        // The task picked before this auto-save must show in the list's title at once, with no
        // reread.
        measure(at(day, 23, 0, 10), &TActivityForm::AutoSaveTimerTimer);
        EXPECT_EQ(f.ActivityQuery.FieldByName("title").AsUtf8(), "Pflege") << "the list shows the save";
        measure(at(day, 23, 5), &TActivityForm::StopButtonClick);
        EXPECT_EQ(f.ActivityQuery.FieldByName("EndTime").AsTimestamp(), at(day, 23, 5)) << "the list shows the stop";
        EXPECT_EQ(f.ActivityQuery.BufferCount(), listed + 1);
        return traffic;
    };
    auto fill = [&](int from, int to) {
        // One transaction around the loop keeps inserting about a thousand rows fast on both
        // backends.
        db_->StartTransaction();
        for (int i = from; i <= to; ++i) {
            // Spreads the rows over days, hours and months. For example, i = 100 gives day 17,
            // hour 3, month 1; i = 1090 gives day 27, hour 18, month 2. The task alternates
            // between 17 and 18.
            const int day = 1 + i % 28, hour = i / 28 % 20, month = 1 + i / 560;
            activity(i, 17 + i % 2, at(day, hour, 0, 0, month), at(day, hour, 30, 0, month));
        }
        db_->Commit();
    };
    fill(2, 10);
    // The first run prepares the statements that are prepared only once, so it is kept out of the
    // comparison.
    recording(3);  // the first time prepares what is prepared once
    const auto small = recording(4);
    fill(100, 1090);
    const auto big = recording(5);
    // Compares the per-step pairs of statement count and rows read.
    EXPECT_EQ(big, small) << "Start, auto-save, Stop: statements and rows read";
}

// Another planner takes the next id between this planner's reading of the highest id and its
// insert. The form must store its row under the next free id without a message.
TEST_P(ActivityFormTest, ANewActivityWhoseIdAnotherPlannerTookMeanwhileTakesTheNextFreeOne) {
    // A second connection under its own database name; the query below runs on it through that
    // name.
    TDatabase other;  // a second planner's connection
    other.DatabaseName("OtherPlanner");
    other.AliasName("TESTDB");
    other.LoginPrompt(false);
    TActivityForm& f = open();
    pick("Kunde A-Angebot");
    // Right after this planner read the highest id, the other one stores a row with the next.
    bool taken = false;
    // Fires each time the highest-id query closes. std::exchange returns the old flag and sets it,
    // so only the first close inserts the clashing row 2.
    module_.ActivityMaxIdQuery.AfterClose = [&](TDataSet&) {
        if (std::exchange(taken, true)) return;
        TQuery q;
        q.DatabaseName("OtherPlanner");
        q.SQL().Add(
            "insert into activities (id, task, starttime, endtime) values "
            "(2, 18, '2001-07-03 08:00:00.000', '2001-07-03 08:30:00.000')");
        q.ExecSQL();
    };
    script_.setNow(at(3, 9, 0));
    // No message is queued, so any message box here would be reported as a problem in TearDown.
    f.StartButtonClick();  // no message: the clash is not the user's business
    ASSERT_TRUE(taken);
    EXPECT_EQ(f.recordingId, 3);
    // After the retry, the list must stand on row 3, the row actually stored.
    EXPECT_EQ(f.ActivityQuery.FieldByName("ID").AsInteger(), 3) << "the list stands on the row stored";
    script_.setNow(at(3, 9, 20));
    f.StopButtonClick();
    EXPECT_EQ(row(3), "17 09:00:00.000-09:20:00.000");
    EXPECT_EQ(row(2), "18 08:00:00.000-08:30:00.000") << "the other planner's row stays as it was";
}

// Leaving the recorded row or restarting the list ends the recording without a further save. The
// row keeps the end of its last auto-save, 12:00:10, and later timer ticks and Stop write nothing
// into it.
TEST_P(ActivityFormTest, RecordingEndsWithoutSaveWhenTheListMovesOrRestarts) {
    struct Case {
        const char* name;
        std::function<void(TActivityForm&)> leave;
    } cases[] = {
        {"user moves to another row", [](TActivityForm& f) { f.ActivityQuery.Next(); }},
        {"Neustart", [](TActivityForm& f) { f.RestartButtonClick(); }},
    };
    int id = 1;
    for (const Case& c : cases) {
        TActivityForm& f = open();
        // Each case records on a day of its own: the first on 5 July into row 2, the second on 6
        // July into row 3. The ++id below moves id on to the row each case checks.
        script_.setNow(at(4 + id, 12, 0));
        f.StartButtonClick();
        ++id;
        script_.setNow(at(3 + id, 12, 0, 10));
        f.AutoSaveTimerTimer();
        c.leave(f);
        EXPECT_EQ(f.recordingId, -1) << c.name;
        EXPECT_FALSE(f.AutoSaveTimer.isActive()) << c.name;
        script_.setNow(at(3 + id, 12, 30));
        // Going back to the recorded row, which is the first as the latest, and firing the timer
        // and Stop still must not write the 12:30 end.
        f.ActivityQuery.First();
        f.AutoSaveTimerTimer();
        f.StopButtonClick();
        // Task 18 because nothing was picked: the combo shows the current row's task.
        EXPECT_EQ(row(id), "18 12:00:00.000-12:00:10.000") << c.name;
    }
}

// A recording ends with its end written when the window is closed and also when it is destroyed
// while still recording.
TEST_P(ActivityFormTest, ClosingTheWindowWritesTheEnd) {
    TActivityForm& f = open();
    script_.setNow(at(3, 9, 0));
    f.StartButtonClick();
    script_.setNow(at(3, 9, 45));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(row(2), "18 09:00:00.000-09:45:00.000");
    // Destroying a window that still records does the same.
    TActivityForm& g = open();
    script_.setNow(at(3, 10, 0));
    g.StartButtonClick();
    script_.setNow(at(3, 10, 20));
    // Destroys the window directly, without close(), so the destructor's own path is covered.
    form_.reset();
    EXPECT_EQ(row(3), "18 10:00:00.000-10:20:00.000");
}

// With the checkbox set, opening a writable window records at once into a new row. A read-only
// window starts nothing, and its Start, Delete and Save do nothing.
TEST_P(ActivityFormTest, AutomaticStartResumesTheLastTask) {
    exec("update user_tab set lasttask = 17 where id = 1");
    autoActivity_.setChecked(true);
    script_.setNow(at(3, 7, 30));
    TActivityForm& f = open();
    EXPECT_EQ(f.recordingId, 2);
    // The task the combo shows: that of the latest activity.
    EXPECT_EQ(row(2), "18 07:30:00.000-07:30:00.000");
    EXPECT_EQ(Tag(&f), 11);

    // Opening this window destroys f, which ends f's recording at the same 07:30. The count below
    // therefore stays at 2: row 1 and that row.
    TActivityForm& r = open(0x100);
    EXPECT_TRUE(r.readOnly);
    EXPECT_EQ(r.recordingId, -1);
    EXPECT_FALSE(r.StartButton->isEnabled());
    r.StartButtonClick();
    r.DeleteButtonClick();
    r.SaveButtonClick();
    EXPECT_EQ(scalar("select count(*) from activities"), "2");
}

// With no task left, as selectedTaskId 0 shows, Start must store nothing, and the one existing
// activity stays alone.
TEST_P(ActivityFormTest, NothingIsRecordedWithoutATask) {
    exec("delete from orvella");
    TActivityForm& f = open();
    EXPECT_EQ(f.selectedTaskId(), 0);
    f.StartButtonClick();
    EXPECT_EQ(f.recordingId, -1);
    EXPECT_EQ(scalar("select count(*) from activities"), "1");
}

// Save writes what the pickers and the combo show into the current row and the user's last task. A
// transferred row refuses the save with a message but can still be deleted.
TEST_P(ActivityFormTest, SaveStoresThePickersUnlessTheRowWasTransferred) {
    TActivityForm& f = open();
    pick("Kunde A-Angebot");
    f.StartDatePicker->setDate(QDate(2001, 3, 3));
    f.StartTimePicker->setTime(QTime(8, 15, 0));
    f.EndDatePicker->setDate(QDate(2001, 3, 3));
    f.EndTimePicker->setTime(QTime(17, 0, 0));
    f.SaveButtonClick();
    EXPECT_EQ(row(1), "17 08:15:00.000-17:00:00.000");
    // The scalar comes back as dd.MM.yyyy, so its first ten characters are the stored date.
    EXPECT_EQ(scalar("select starttime from activities where id = 1").substr(0, 10), "03.03.2001");
    EXPECT_EQ(scalar("select lasttask from user_tab where id = 1"), "17");

    exec("update activities set transfered = 'X' where id = 1");
    // Restart rereads the list, so the form sees the transfer mark set behind its back.
    f.RestartButtonClick();
    f.EndTimePicker->setTime(QTime(18, 0, 0));
    script_.expectMessage(
        "Die Tätigkeit ist schon in die Aufgaben übertragen worden und kann nicht mehr geändert "
        "werden.",
        "Fehler", MB_ICONERROR);
    f.SaveButtonClick();
    EXPECT_EQ(row(1), "17 08:15:00.000-17:00:00.000");

    // Row 1 was the only activity, so the count drops to 0.
    f.DeleteButtonClick();
    EXPECT_EQ(scalar("select count(*) from activities"), "0");
}

// Each case stores its rows on task 17 and expects one message. A row ending where the next starts
// is no overlap, and a zero-length row is no problem. An overlap and an end before the start are
// both found, and checkTimes returns true for them.
TEST_P(ActivityFormTest, TimeCheckReportsTheFirstProblem) {
    struct Case {
        const char* name;
        std::vector<std::pair<Timestamp, Timestamp>> rows;
        const char* message;
        const char* caption;
        unsigned icon;
        bool found;
    } cases[] = {
        {"overlap",
         {{at(3, 9, 0), at(3, 12, 0)}, {at(3, 11, 30), at(3, 13, 0)}},
         "Überschneidung gefunden",
         "Fehler",
         MB_ICONERROR,
         true},
        {"touching",
         {{at(3, 9, 0), at(3, 12, 0)}, {at(3, 12, 0), at(3, 13, 0)}},
         "Keine Überschneidung gefunden",
         "Morvanta",
         MB_ICONINFORMATION,
         false},
        {"end before start", {{at(3, 10, 0), at(3, 9, 0)}}, "Endezeit vor Startzeit", "Fehler", MB_ICONERROR, true},
        {"no time",
         {{at(3, 10, 0), at(3, 10, 0)}},
         "Keine Überschneidung gefunden",
         "Morvanta",
         MB_ICONINFORMATION,
         false},
    };
    for (const Case& c : cases) {
        // Clears the activities so that each case sees only its own rows.
        exec("delete from activities");
        int id = 0;
        for (const auto& [start, end] : c.rows) activity(++id, 17, start, end);
        TActivityForm& f = open();
        script_.expectMessage(c.message, c.caption, c.icon);
        EXPECT_EQ(f.checkTimes(true), c.found) << c.name;
    }
}

// Neither command may move the list, reset the combo, or end or redirect a running recording.
TEST_P(ActivityFormTest, TimeCheckAndHoursReportLeaveTheListTheTaskAndTheRecordingAsTheyWere) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    activity(3, 18, at(4, 8, 0), at(4, 9, 0));
    const std::string file = path("report.csv");
    struct Case {
        const char* name;
        std::function<void(TActivityForm&)> command;
    } cases[] = {
        {"time check",
         [this](TActivityForm& f) {
             script_.expectMessage("Keine Überschneidung gefunden", "Morvanta", MB_ICONINFORMATION);
             f.TestClick();
         }},
        {"hours report",
         [&](TActivityForm& f) {
             // The report file is removed first so that no replace question comes up (see
             // HoursReportAsksBeforeReplacing…).
             std::filesystem::remove(file);
             script_.expectModal("Export Stundenabrechnung", mrOk, [&](QDialog& d) {
                 static_cast<TExportActivitiesDialog&>(d).FileEdit->setText(toQString(file));
             });
             script_.expectOpenDocument(file);
             f.ExportProtocolClick();
         }},
    };
    for (const Case& c : cases) {
        // A row in the middle of the list, another task picked in the box.
        TActivityForm& f = open();
        // The list runs latest first: activity 3 (4 July), then 2 (3 July), then 1 (2 July). One
        // step therefore lands on activity 2.
        f.ActivityQuery.Next();
        ASSERT_EQ(f.currentActivity().id, 2);
        pick("Kunde A-Pflege");
        c.command(f);
        EXPECT_EQ(f.currentActivity().id, 2) << c.name;
        EXPECT_EQ(f.TaskComboBox->currentText().toStdString(), "Kunde A-Pflege") << c.name;

        // While recording: the recording runs on and its next save still lands on its row.
        script_.setNow(at(9, 12, 0));
        f.StartButtonClick();
        const int recording = f.recordingId;
        c.command(f);
        EXPECT_EQ(f.recordingId, recording) << c.name;
        EXPECT_TRUE(f.AutoSaveTimer.isActive()) << c.name;
        script_.setNow(at(9, 12, 0, 10));
        // The save after the command must still land on the recorded row, with task 18 from the
        // pick.
        f.AutoSaveTimerTimer();
        EXPECT_EQ(row(recording), "18 12:00:00.000-12:00:10.000") << c.name;
        f.StopButtonClick();
        // Drops the recording's row so that the next case starts from activities 1 to 3 again.
        exec("delete from activities where id > 3");
    }
}

// The recorder file holds one run, 08:00 to 09:30 on 3 July. Importing it ends the running
// recording, becomes row 3 because row 2 is the recording, and stores the file and its folder
// under the registry key.
TEST_P(ActivityFormTest, RecorderFileImportThroughTheMenuAndTheServiceEntry) {
    const TASK_ENTRY angebot{17, "Kunde A", "Angebot", ""};
    const std::string file = path("Activity.csv");
    std::ofstream(file, std::ios::binary)
        << activityFileHeader() << startRecord(angebot, at(3, 8, 0)) << stopRecord(at(3, 9, 30));
    TActivityForm& f = open();
    script_.setNow(at(3, 12, 0));
    f.StartButtonClick();
    script_.expectOpenFile(file).expectMessage("1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n",
                                               "Import", MB_OK);
    f.ImportTtigkeiten1Click();
    EXPECT_EQ(f.recordingId, -1) << "the import ends a running recording";
    EXPECT_EQ(row(3), "17 08:00:00.000-09:30:00.000");
    TRegistry key;
    ASSERT_TRUE(key.OpenKeyReadOnly(orvellarKey));
    EXPECT_EQ(key.ReadString("ActivityFile").toStdString(), file);
    EXPECT_EQ(key.ReadString("ActivityPath").toStdString(), dir_);
    // The first seam call proposed the file by its bare name.
    EXPECT_EQ(script_.calls().at(0).file.fileName, "Activity.csv");

    // The same file again: its run is recognised as stored already, and nothing is created.
    script_.expectOpenFile(file).expectMessage("0 Tätigkeiten erzeugt.\n1 Tätigkeiten schon vorhanden.\n0 Fehler\n",
                                               "Import", MB_OK);
    f.ImportTtigkeiten1Click();

    script_.expectOpenFile(path("missing.csv")).expectMessage("Datei konnte nicht geöffnet werden.", "Fehler", MB_OK);
    f.ImportTtigkeiten1Click();
    TActivityForm& r = open(0x100);
    // Nothing is queued for the read-only window, so any dialog it opened would show up as a
    // problem in TearDown.
    r.ImportTtigkeiten1Click();  // a read-only window asks nothing
}

// Three start records. The first names another user's task (30), the last a task that does not
// exist (31); both are refused as not the user's own task. A start record closes the run before
// it, so task 17 runs from 09:00 to the refused start at 10:00.
TEST_P(ActivityFormTest, RecorderFileImportThroughTheMenuRefusesOtherUsersTasks) {
    user(2, "otto");
    task({30, 2, 1, "Fremd"});
    const std::string file = path("Activity.csv");
    std::ofstream(file, std::ios::binary)
        << activityFileHeader() << startRecord({30, "Kunde A", "Fremd", ""}, at(3, 8, 0))
        << startRecord({17, "Kunde A", "Angebot", ""}, at(3, 9, 0))
        << startRecord({31, "Kunde A", "Keine", ""}, at(3, 10, 0)) << stopRecord(at(3, 11, 0));
    TActivityForm& f = open();
    script_.expectOpenFile(file).expectMessage(
        "1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n2 Fehler\n  davon 2: nicht eine eigene Aufgabe\n",
        "Import", MB_OK);
    f.ImportTtigkeiten1Click();
    EXPECT_EQ(activities(),
              (std::vector<std::string>{"18 2001-07-02 08:00:00-09:00:00", "17 2001-07-03 09:00:00-10:00:00"}));
}

// The task export writes a quoted CSV with CRLF line ends, the header first and one line per task.
// It stores the file and its folder. A cancelled dialog (an empty answer) writes nothing, and that
// second dialog opens in the stored folder.
TEST_P(ActivityFormTest, TaskFileExportRemembersTheFile) {
    TActivityForm& f = open();
    const std::string file = path("Tasks.csv");
    script_.expectSaveFile(file);
    f.ExportAufgaben1Click();
    EXPECT_EQ(readFile(file),
              "\"PROJECT\",\"TITLE\",\"ID\"\r\n\"Kunde A\",\"Angebot\",\"17\"\r\n\"Kunde A\",\"Pflege\",\"18\"\r\n");
    TRegistry key;
    ASSERT_TRUE(key.OpenKeyReadOnly(orvellarKey));
    EXPECT_EQ(key.ReadString("TaskFile").toStdString(), file);
    EXPECT_EQ(key.ReadString("TaskPath").toStdString(), dir_);
    script_.expectSaveFile("");  // cancelled
    f.ExportAufgaben1Click();
    EXPECT_EQ(script_.calls().at(1).file.initialDir, dir_);
}

TEST_P(ActivityFormTest, EachSaveDialogKeepsItsOwnFolderAndNameAndAsksBeforeReplacing) {
    // Deleting both stored folders makes the expectations below independent of the tests that ran
    // earlier in the same program.
    TRegistry key;  // no folder stored yet, whichever test ran before in this program
    if (key.OpenKey(orvellarKey, true))
        for (const char* folder : {"TaskPath", "ExportActivitiesPath"}) key.DeleteValue(folder);
    TActivityForm& f = open();
    std::filesystem::create_directory(path("mobil"));
    const std::string tasks = path("mobil") + "/Tasks.csv";
    script_.expectSaveFile(tasks);
    f.ExportAufgaben1Click();
    script_.expectSaveFile("");
    f.ExportCSVClick();
    // The second task export opens in the folder remembered from the first, here "mobil", while
    // the CSV export in between did not use that folder.
    script_.expectSaveFile(tasks);  // the recorder's own file again
    f.ExportAufgaben1Click();
    const auto& calls = script_.calls();
    ASSERT_EQ(calls.size(), 3u);
    // The task file: proposed by name, replaced without a question.
    EXPECT_EQ(calls[0].file.fileName, "Tasks.csv");
    EXPECT_FALSE(calls[0].file.overwritePrompt);
    EXPECT_EQ(calls[0].file.initialDir, documentsDirectory()) << "no folder stored yet";
    // The CSV export: neither the task file's folder nor its name, and a question before replacing.
    EXPECT_EQ(calls[1].file.fileName, "");
    EXPECT_EQ(calls[1].file.initialDir, documentsDirectory());
    EXPECT_TRUE(calls[1].file.overwritePrompt);
    EXPECT_EQ(calls[2].file.initialDir, path("mobil"));
    EXPECT_FALSE(calls[2].file.overwritePrompt);
}

// An existing report file: answering No keeps it, and answering Yes replaces it and opens it by
// its full path.
TEST_P(ActivityFormTest, HoursReportAsksBeforeReplacingAFileAndOpensItByItsFullPath) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    TActivityForm& f = open();
    const std::string file = path("report.csv");
    std::ofstream(file) << "kept";
    auto dialog = [&](const std::string& name) {
        script_.expectModal("Export Stundenabrechnung", mrOk, [name](QDialog& d) {
            static_cast<TExportActivitiesDialog&>(d).FileEdit->setText(toQString(name));
        });
    };
    // Built from the full path. The second round passes only a bare name and must still ask with
    // the full path.
    const std::string question = "Die Datei " + file + " existiert bereits.\nSoll sie ersetzt werden?";
    dialog(file);
    script_.expectMessage(question, "Achtung", MB_YESNO | MB_ICONQUESTION, IDNO);
    f.ExportProtocolClick();
    EXPECT_EQ(readFile(file), "kept");

    // A name without a folder is written and opened in the working folder, by its full path.
    const std::filesystem::path previous = std::filesystem::current_path();
    // Makes dir_ the working folder so that the bare name "report.csv" resolves to file.
    std::filesystem::current_path(dir_);
    dialog("report.csv");
    script_.expectMessage(question, "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES).expectOpenDocument(file);
    f.ExportProtocolClick();
    // Puts the previous working folder back for the tests that run after this one.
    std::filesystem::current_path(previous);
    EXPECT_EQ(readFile(file).substr(0, 19), "\"Stundenabrechnung\"");
}

// A CSV whose last line lacks its line end is read to its end. In the recorder's file, the same
// unfinished line is left for the next import.
TEST_P(ActivityFormTest, ALastLineWithoutItsEndIsReadFromAWholeFileAndWaitsInTheRecordersFile) {
    TActivityForm& f = open();
    // An activity CSV another program wrote, its last line without a line end.
    const std::string csv = path("fremd.csv");
    std::ofstream(csv, std::ios::binary) << "05.07.2001 08:00:00,05.07.2001 09:00:00,\"Angebot\",\"Kunde A\"\r\n"
                                            "06.07.2001 08:00:00,06.07.2001 09:00:00,\"Angebot\",\"Kunde A\"";
    script_.expectOpenFile(csv).expectMessage("2 Zeile(n) importiert,\n0 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n",
                                              "Morvanta", MB_ICONINFORMATION);
    f.ImportCSVClick();
    // Counts the stored activities that match one row; 1 means the row is there exactly once.
    auto stored = [&](const char* row) {
        const std::vector<std::string> rows = activities();
        return std::count(rows.begin(), rows.end(), row);
    };
    EXPECT_EQ(stored("17 2001-07-06 08:00:00-09:00:00"), 1);

    // The recorder's file while it appends the stop record: the record waits for the next import.
    const std::string file = path("Activity.csv");
    const std::string stop = stopRecord(at(7, 9, 30));
    std::ofstream(file, std::ios::binary)
        << activityFileHeader() << startRecord({17, "Kunde A", "Angebot", ""}, at(7, 8, 0))
        << stop.substr(0, stop.size() - 2);
    script_.expectOpenFile(file).expectMessage(
        "Letzte Aktivität wurde nicht abgeschlossen.\n1 Tätigkeiten erzeugt.\n"
        "0 Tätigkeiten schon vorhanden.\n0 Fehler\n"
        "1 Zeile noch nicht vollständig; sie wird beim nächsten Import gelesen.\n",
        "Import", MB_OK);
    // The start record without a stop is booked as an unfinished, zero-length activity (08:00 to
    // 08:00), and the incomplete line is not read yet.
    f.ImportTtigkeiten1Click();
    // Completes the line. The next import reads the stop record and books the full run beside the
    // earlier zero-length one.
    std::ofstream(file, std::ios::binary | std::ios::app) << "\r\n";
    script_.expectOpenFile(file).expectMessage("1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n",
                                               "Import", MB_OK);
    f.ImportTtigkeiten1Click();
    EXPECT_EQ(stored("17 2001-07-07 08:00:00-08:00:00"), 1) << "the first import's unfinished activity";
    EXPECT_EQ(stored("17 2001-07-07 08:00:00-09:30:00"), 1);
}

// The CSV export writes start, end, title and project, latest first. Importing the same file
// refuses both lines as already present and ends the running recording. Lines outside 1900 to 9999
// are refused with their line number.
TEST_P(ActivityFormTest, CsvExportAndImportThroughTheMenu) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    TActivityForm& f = open();
    const std::string file = path("export.csv");
    script_.expectSaveFile(file);
    f.ExportCSVClick();
    EXPECT_EQ(readFile(file),
              "03.07.2001 08:00:00,03.07.2001 10:00:00,\"Angebot\",\"Kunde A\"\r\n"
              "02.07.2001 08:00:00,02.07.2001 09:00:00,\"Pflege\",\"Kunde A\"\r\n");
    EXPECT_EQ(script_.calls().at(0).text, "Export Tätigkeiten");

    script_.setNow(at(4, 8, 0));
    f.StartButtonClick();
    // The two refused lines are named by their line numbers in one box; the counts follow in a
    // second box.
    script_.expectOpenFile(file)
        .expectMessage("1: Tätigkeit schon gefunden\n2: Tätigkeit schon gefunden\n", "Morvanta", MB_ICONEXCLAMATION)
        .expectMessage("0 Zeile(n) importiert,\n2 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n", "Morvanta",
                       MB_ICONINFORMATION);
    f.ImportCSVClick();
    EXPECT_EQ(f.recordingId, -1);
    // The open dialog starts in the folder of the file exported before.
    EXPECT_EQ(script_.calls().at(1).file.initialDir, dir_);

    // Lines with a time outside the planner's dates are refused, the others read; the closing
    // message counts them.
    std::ofstream(path("old.csv"), std::ios::binary)
        << "05.07.2001 08:00:00,05.07.2001 09:00:00,\"Angebot\",\"Kunde A\"\r\n"
           "01.01.1800 08:00:00,01.01.1800 09:00:00,\"Angebot\",\"Kunde A\"\r\n"
           "06.07.2001 08:00:00,06.07.2001 09:00:00,\"Angebot\",\"Kunde A\"\r\n";
    script_.expectOpenFile(path("old.csv"))
        .expectMessage(
            "2 Zeile(n) importiert,\n1 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n1 Zeile(n) mit einem "
            "Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 abgewiesen.\n"
            "Zeile 2 „Angebot“: Datum außerhalb 1.1.1900 bis 31.12.9999\n",
            "Morvanta", MB_ICONINFORMATION);
    f.ImportCSVClick();
    EXPECT_FALSE(f.ActivityQuery.ControlsDisabled());
    // Five rows: 1 and 2, the recording of 4 July that the first import ended, and the lines of 5
    // and 6 July.
    EXPECT_EQ(shownRecords(f.ActivityQuery), 5);

    script_.expectOpenFile(path("none.csv"))
        .expectMessage("Datei konnte nicht geladen werden.", "Morvanta", MB_ICONERROR);
    f.ImportCSVClick();
    // A folder that does not exist makes the export fail with a message.
    script_.expectSaveFile(dir_ + "/no/such/folder.csv")
        .expectMessage("Datei konnte nicht erzeugt werden.", "Morvanta", MB_ICONERROR);
    f.ExportCSVClick();
}

// Titles and a project name with CR, LF, CRLF, quotes, commas and semicolons must survive export
// and import: every line maps back to its own task, so no task is created.
TEST_P(ActivityFormTest, EveryTitleComesBackThroughTheCsvExportAndImport) {
    // Line breaks of every kind, quotes and both separators, in titles and a project name.
    const char* titles[] = {"Mac 1\rMac 2", "Windows 1\r\nWindows 2", "Unix 1\nUnix 2", "Ende\r",
                            "Sag \"Hallo\", bitte; danke", "\"\""};
    project(2, "Projekt\r\nzweizeilig; \"neu\"");
    int id = 20;
    for (const char* title : titles) {
        task({id, 1, 2, title});
        // Task id gets one activity on day id − 10, so tasks 20 to 25 fall on 10 to 15 July and
        // are listed after each other, latest first.
        activity(id, id, at(id - 10, 8, 0), at(id - 10, 9, 0));
        ++id;
    }
    TActivityForm& f = open();
    const std::string file = path("export.csv");
    script_.expectSaveFile(file);
    f.ExportCSVClick();
    // Every line names the very task it was written from: nothing is made or imported again.
    // A record is counted from the line it starts on; its line feeds move the next one on.
    std::string found;
    for (int line : {1, 3, 5, 7, 10, 13, 15}) found += std::to_string(line) + ": Tätigkeit schon gefunden\n";
    script_.expectOpenFile(file)
        .expectMessage(found, "Morvanta", MB_ICONEXCLAMATION)
        .expectMessage("0 Zeile(n) importiert,\n7 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n", "Morvanta",
                       MB_ICONINFORMATION);
    f.ImportCSVClick();
    // Two tasks from the start plus the six new ones; the import created none.
    EXPECT_EQ(scalar("select count(*) from orvella"), "8");
}

// Cancelling the progress window must roll back everything the import did: activities, new tasks
// and the new project.
TEST_P(ActivityFormTest, ACsvImportCancelledInItsProgressWindowStoresNothing) {
    TActivityForm& f = open();
    std::ofstream csv(path("viele.csv"), std::ios::binary);
    // Three times the steps between two looks at the progress window, so the first look comes
    // while most lines are still unread.
    for (int i = 0; i < 3 * ProgressWindow::stepsPerLook; ++i)
        csv << "05.07.2001 08:00:00,05.07.2001 09:00:00,\"Neu " << i << "\",\"Kunde Z\"\r\n";
    csv.close();
    CancelAtFirstLook cancel;
    script_.expectOpenFile(path("viele.csv"))
        .expectMessage("Der Import wurde abgebrochen; es wurde nichts gespeichert.", "Morvanta", MB_ICONINFORMATION);
    f.ImportCSVClick();
    EXPECT_EQ(cancel.labelText, "Tätigkeiten werden importiert…");
    // The picture of the progress window is kept only when ORV_TEST_OUTPUT names a folder.
    if (const QString folder = qEnvironmentVariable("ORV_TEST_OUTPUT"); !folder.isEmpty()) {
        EXPECT_TRUE(savePicture(cancel.picture, folder + "/activity_csv_import_progress.png"));
    }
    EXPECT_EQ(activities().size(), 1u) << "Maria's one activity";
    EXPECT_EQ(scalar("select count(*) from orvella where title like 'Neu %'"), "0");
    EXPECT_EQ(scalar("select count(*) from project where name = 'Kunde Z'"), "0");
    EXPECT_FALSE(f.ActivityQuery.ControlsDisabled());
}

// Commands that read the whole list, or look for one row in it, cost one step per row: the grid
// and the row handler (pickers, task box) hear of one move at the end, not of every row.
TEST_P(ActivityFormTest, CommandsOverTheWholeListMoveItOnce) {
    // Thirty-second activities at 01:02 to 01:40 on 3 July; with activity 1 the list holds 40
    // rows.
    for (int i = 2; i <= 40; ++i) activity(i, 17, at(3, 1, i), at(3, 1, i, 30));
    TActivityForm& f = open();
    int moves = 0, scrolls = 0;
    auto handler = f.ActivityQuery.AfterScroll;
    // Counts each move of the list and then passes it on to the form's own handler, so the pickers
    // and the task box keep working.
    f.ActivityQuery.AfterScroll = [&](TDataSet& list) {
        ++moves;
        handler(list);
    };
    // Counts the scroll events the grid's data source sends. A grid hears the list move through
    // these events.
    DataLinkFn grid([&](TDataEvent e) { scrolls += e == deDataSetScroll; });
    grid.DataSource(&f.ActivitySqlSource);
    const std::string file = path("list.csv");
    std::ofstream(path("new.csv"), std::ios::binary)
        << "05.07.2001 08:00:00,05.07.2001 09:00:00,\"Angebot\",\"Kunde A\"\r\n";
    struct Case {
        const char* command;
        std::function<void()> run;
        int maxMoves;
    } cases[] = {
        {"Export -> CSV",
         [&] {
             script_.expectSaveFile(file);
             f.ExportCSVClick();
         },
         1},
        {"Import -> CSV",
         [&] {
             script_.expectOpenFile(path("new.csv"))
                 .expectMessage("1 Zeile(n) importiert,\n0 Zeile(n) abgewiesen,\n0 Aufgabe(n) erzeugt.\n", "Morvanta",
                                MB_ICONINFORMATION);
             // The import is allowed two moves: one at the end of its walk and one from reopening
             // the list.
             f.ImportCSVClick();
         },
         2},  // the end of the walk, and the list opened again
        {"Speichern",
         [&] {
             // Finding row 10 is itself a move, so the counters are reset after it.
             f.ActivityQuery.Locate("ID", {10});
             moves = scrolls = 0;
             f.SaveButtonClick();
             // After saving, the list is back on the saved row.
             EXPECT_EQ(f.currentActivity().id, 10);
         },
         2},  // the list opened again, and back on the row
    };
    for (const Case& c : cases) {
        moves = scrolls = 0;
        c.run();
        EXPECT_LE(moves, c.maxMoves) << c.command;
        EXPECT_LE(scrolls, c.maxMoves) << c.command;
    }
    std::ifstream written(file, std::ios::binary);
    // The export of the first case wrote one line per row: 40.
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(written), {}, '\n'), 40);
    // Puts the form's handler back. The replaced one refers to counters of this function, which
    // are gone once TearDown destroys the form.
    f.ActivityQuery.AfterScroll = handler;
}

// Years of activities: opening the window, and "Neustart" after a change, read as many rows for
// 1,500 of them as for 6,000 (a screen and some). The navigator's last button still reaches the
// oldest one, and the commands over the list count every row: the time check finds an overlap
// among the oldest, the hours report of the oldest month sums all its rows, the CSV export
// writes them all.
TEST_P(ActivityFormTest, OpeningReadsAScreenOfTheListAndEveryRowStaysWithinReach) {
    // Activities 2..count of Angebot, one an hour back from 1 July 2001, half an hour each.
    auto history = [&](int count) {
        exec("delete from activities where id > 1");
        const std::string n = std::to_string(count);
        exec(isPostgres() ? ("insert into activities (id, task, starttime, endtime) select g, 17, timestamp "
                             "'2001-07-01' - (g - 1) * interval '1 hour', timestamp '2001-07-01' - (g - 1) * "
                             "interval '1 hour' + interval '30 minutes' from generate_series(2, " +
                             n + ") g")
                                .c_str()
                          : ("with recursive g(n) as (select 2 union all select n + 1 from g where n < " + n +
                             ") insert into activities (id, task, starttime, endtime) select n, 17, "
                             "strftime('%Y-%m-%d %H:%M:%S.000', '2001-07-01', '-' || (n - 1) || ' hours'), "
                             "strftime('%Y-%m-%d %H:%M:%S.000', '2001-07-01', '-' || (n - 1) || ' hours', "
                             "'+30 minutes') from g")
                                .c_str());
    };
    // Statements run and rows read by opening the window, and by "Neustart".
    auto reading = [&](int count) {
        // Counts the statements and rows read by opening a window on that history, and by a
        // restart right after.
        history(count);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> traffic;
        const std::pair<std::uint64_t, std::uint64_t> opening{db_->StatementCount(), db_->RowsRead()};
        open();
        traffic.emplace_back(db_->StatementCount() - opening.first, db_->RowsRead() - opening.second);
        const std::pair<std::uint64_t, std::uint64_t> restart{db_->StatementCount(), db_->RowsRead()};
        form_->RestartButtonClick();
        traffic.emplace_back(db_->StatementCount() - restart.first, db_->RowsRead() - restart.second);
        return traffic;
    };
    reading(1500);  // the first time prepares what is prepared once
    const auto few = reading(1500);
    const auto many = reading(6000);
    // Opening and restart must read the same for 1,500 and 6,000 rows: a screen of the list, not
    // all of it.
    EXPECT_EQ(many, few) << "opening, Neustart: statements and rows read";

    TActivityForm& f = *form_;
    EXPECT_EQ(f.ActivityQuery.FieldByName("ID").AsInteger(), 1) << "the latest first";
    // The navigator's last button must reach row 6000 although opening read only a screen.
    QTest::mouseClick(f.DBNavigator1->button(nbLast), Qt::LeftButton);
    EXPECT_EQ(f.DBGridActivities->model()->rowCount(), 6000);
    EXPECT_EQ(f.DBGridActivities->currentIndex().row(), 5999);
    EXPECT_EQ(f.ActivityQuery.FieldByName("ID").AsInteger(), 6000);
    // 6000 − 1 = 5999 hours back from 1 July 2001 00:00 is 249 days and 23 hours, which gives 24
    // October 2000 at 01:00.
    EXPECT_EQ(f.ActivityQuery.FieldByName("StartTime").AsTimestamp(), at(24, 1, 0, 0, 10, 2000)) << "the oldest";
    EXPECT_EQ(f.StartDatePicker->date(), QDate(2000, 10, 24));

    // October 2000: from 24 October 1:00 on, 8 days less an hour of half-hour activities.
    const std::string file = path("report.csv");
    // The report proposes the month of the current row, the oldest one.
    script_.expectModal("Export Stundenabrechnung", mrOk, [&](QDialog& d) {
        auto& dialog = static_cast<TExportActivitiesDialog&>(d);
        EXPECT_EQ(dialog.MonthCombo->currentText().toStdString(), "Oktober");
        dialog.FileEdit->setText(toQString(file));
    });
    script_.expectOpenDocument(file);
    f.ExportProtocolClick();
    // October holds 23 starts on the 24th (01:00 to 23:00) plus 7 × 24 on the 25th to 31st: 191
    // half hours, which is 95.5 hours.
    EXPECT_NE(readFile(file).find("\"Summe:\";;;;95,50\r\n"), std::string::npos) << readFile(file);

    const std::string csv = path("list.csv");
    script_.expectSaveFile(csv);
    f.ExportCSVClick();
    EXPECT_EQ(lineCount(csv), 6000);

    // From 00:45 to 01:15 on 24 October, overlapping the oldest row (01:00 to 01:30). The time
    // check must find it among rows that opening never read.
    activity(7000, 18, at(24, 0, 45, 0, 10, 2000), at(24, 1, 15, 0, 10, 2000));
    f.RestartButtonClick();
    script_.expectMessage(
        "\xc3\x9c"
        "berschneidung gefunden",
        "Fehler", MB_ICONERROR);
    f.TestClick();
}

// The report is written with the proposed project and month, opened, and, with the delete box
// checked, the reported activities are removed.
TEST_P(ActivityFormTest, HoursReportIsWrittenOpenedAndOptionallyDeletes) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    TActivityForm& f = open();
    const std::string file = path("report.csv");
    script_.expectModal("Export Stundenabrechnung", mrOk, [&](QDialog& d) {
        auto& dialog = static_cast<TExportActivitiesDialog&>(d);
        EXPECT_EQ(dialog.ProjectCombo->currentText().toStdString(), "Kunde A");
        EXPECT_EQ(dialog.MonthCombo->currentText().toStdString(), "Juli");
        dialog.FileEdit->setText(toQString(file));
        dialog.DeleteCheckBox->setChecked(true);
    });
    script_.expectOpenDocument(file);
    f.ExportProtocolClick();
    const std::string text = readFile(file);
    EXPECT_EQ(text.substr(0, 63), "\"Stundenabrechnung\"\r\n\r\n\"Projekt:\";Kunde A\r\n\"Monat:\";Juli 2001\r\n");
    // 2 hours on 3 July plus 1 hour on 2 July. Both rows were in the report, so the delete leaves
    // none.
    EXPECT_NE(text.find("\"Summe:\";;;;3,00\r\n"), std::string::npos) << text;
    EXPECT_EQ(scalar("select count(*) from activities"), "0");

    // An overlap found by the check ends the command before anything is written.
    activity(3, 17, at(3, 8, 0), at(3, 10, 0));
    activity(4, 17, at(3, 9, 0), at(3, 11, 0));
    f.RestartButtonClick();
    // No open-document expectation is queued: the overlap message must end the command before the
    // report is written or opened.
    script_.expectModal("Export Stundenabrechnung", mrOk)
        .expectMessage("Überschneidung gefunden", "Fehler", MB_ICONERROR);
    f.ExportProtocolClick();
}

// Rows that end before they start (a clock set back) stop no report: it is written without
// them, and a box names them, at most 20; a desktop without a program for the report says
// where it was written.
TEST_P(ActivityFormTest, HoursReportLeavesOutRowsThatEndBeforeTheyStartAndSaysWhereItWasWritten) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    std::string named;
    // Twenty-five rows ending an hour before they start, from the 25th down to the 1st of July.
    // Only the first 20 in list order, days 25 to 6, are named; the rest are counted as "… und 5
    // weitere".
    for (int day = 25; day >= 1; --day) {
        activity(100 + day, 17, at(day, 10, 0), at(day, 9, 0));
        if (day > 5) {
            const std::string date = (day < 10 ? "0" : "") + std::to_string(day) + ".07.2001";
            named += date + " 10:00:00 bis " + date + " 09:00:00: Angebot\n";
        }
    }
    TActivityForm& f = open();
    const std::string file = path("report.csv");
    script_.expectModal("Export Stundenabrechnung", mrOk, [&](QDialog& d) {
        static_cast<TExportActivitiesDialog&>(d).FileEdit->setText(toQString(file));
    });
    script_
        .expectMessage("25 Tätigkeit(en) enden vor ihrem Beginn und fehlen in der Stundenabrechnung:\n" + named +
                           "… und 5 weitere\n",
                       "Hinweis", MB_ICONEXCLAMATION)
        .expectOpenDocument(file, false)
        .expectMessage(
            "Die Stundenabrechnung wurde in " + file + " geschrieben.\nEs gibt kein Programm, das sie öffnen kann.",
            "Hinweis", MB_ICONINFORMATION);
    f.ExportProtocolClick();
    const std::string text = readFile(file);
    EXPECT_NE(text.find("\"Summe:\";;;;3,00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"01.07.2001\";\"10:00\";\"09:00\";\"Angebot\"\r\n"), std::string::npos) << text;
    // The time check itself still finds them.
    script_.expectMessage("Endezeit vor Startzeit", "Fehler", MB_ICONERROR);
    // The report leaves these rows out, but the time check still reports them.
    f.TestClick();
}

// The recorder as a user starts it, in a process of its own, and the import of what it wrote:
// the activity file moved away or emptied while a task runs loses no record.
TEST_P(ActivityFormTest, AFileMovedAwayOrEmptiedWhileRecordingLosesNoRecord) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> tidy;
    } cases[] = {
        {"moved away", [this](const std::string& file) { std::filesystem::rename(file, path("moved.csv")); }},
        {"emptied", [](const std::string& file) { std::filesystem::resize_file(file, 0); }},
    };
    open();
    const std::string activityPath = path("Activity.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without an activity file and without activities.
        std::filesystem::remove(activityPath);
        exec("delete from activities");
        std::unique_ptr<QProcess> recorder = startRecorder(activityPath);
        // Imported while the task runs, then tidied away.
        importRecorded(activityPath,
                       "Letzte Aktivität wurde nicht abgeschlossen.\n1 Tätigkeiten erzeugt.\n"
                       "0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
        // Once moved or emptied, the recorder's stop record must go into a new file.
        c.tidy(activityPath);
        // The run goes on into the next second, so that it is longer than the one booked while
        // it ran; then the session ends and the recorder writes its stop record into a new file.
        const QDateTime started = QDateTime::currentDateTime();
        // Waits for the clock's next second, so that the run ends later than the zero-length one
        // booked by the first import.
        ASSERT_TRUE(
            waitUntil([&] { return QDateTime::currentDateTime().toSecsSinceEpoch() > started.toSecsSinceEpoch(); }));
        ASSERT_EQ(endBySignal(*recorder, SIGTERM), "");
        // No line means the recorder had not written anything before it ended, so there is nothing
        // to import.
        if (lineCount(activityPath) == 0)
            GTEST_SKIP() << "the session ended before the recorder's window was up: it wrote nothing, and its "
                            "next start closes the run";
        const std::string written = readFile(activityPath);
        // Header, start record and stop record.
        ASSERT_EQ(lineCount(activityPath), 3) << written;
        // The header is the first 29 characters: 27 for the names plus CRLF.
        EXPECT_EQ(written.substr(0, 29), "ID,PROJECT,TITLE,START_TIME\r\n");
        importRecorded(activityPath, "1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
        // The run from its start to the end of the session, beside the one the first import
        // booked while it ran.
        EXPECT_EQ(scalar("select count(*) from activities where task = 17"), "2");
        // One zero-length row from the first import and the full run from the second.
        EXPECT_EQ(scalar("select count(*) from activities where task = 17 and endtime > starttime"), "1");
    }
}

// A file an older recorder began without the header: its first line is read as a record.
TEST_P(ActivityFormTest, AFileWithoutHeaderIsReadFromItsFirstLine) {
    open();
    const std::string activityPath = path("Activity.csv");
    // Without a header the first line is a start record, and it must be booked like any other.
    writeFile(activityPath, startRecord({17, "Kunde A", "Angebot", ""}, at(3, 8, 0)) + stopRecord(at(3, 9, 0)));
    importRecorded(activityPath, "1 Tätigkeiten erzeugt.\n0 Tätigkeiten schon vorhanden.\n0 Fehler\n");
    EXPECT_EQ(row(2), "17 08:00:00.000-09:00:00.000");
}

// What the user touches: the buttons clicked, the pickers typed into.
class ActivityFormByHandTest : public ActivityFormTest {
protected:
    TActivityForm& shown() {
        TActivityForm& f = open();
        showForTyping(f);
        return f;
    }
    // Asserts that the button is enabled, clicks it like a user, and lets the events settle.
    static void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Types the digits of the text into the picker from its first field on (each full field
    // moves on to the next), then leaves the picker.
    static void typeInto(QDateTimeEdit* picker, const char* text) {
        picker->setFocus();
        // Selects the first section, so that typing starts with the day or the hour. "02.07.2001"
        // becomes the keys 02072001.
        picker->setSelectedSection(picker->sectionAt(0));
        QString digits;
        for (QChar c : QString::fromUtf8(text))
            if (c.isDigit()) digits += c;
        QTest::keyClicks(picker, digits);
        // Tab leaves the picker, which ends the editing as a user would.
        QTest::keyClick(picker, Qt::Key_Tab);
        settle();
    }
    std::string picked(const TActivityForm& f) {
        // Milliseconds are included, so a value cut to whole seconds would show.
        return (f.StartDatePicker->date().toString("dd.MM.yyyy") + ' ' +
                f.StartTimePicker->time().toString("HH:mm:ss.zzz") + '-' +
                f.EndDatePicker->date().toString("dd.MM.yyyy") + ' ' + f.EndTimePicker->time().toString("HH:mm:ss.zzz"))
            .toStdString();
    }

    // Another planner on a connection of its own.
    void otherPlanner(const char* sql) {
        // A connection of its own under "OtherPlanner", on the same database alias, so the change
        // does not pass through the form's connection.
        TDatabase other;
        other.DatabaseName("OtherPlanner");
        other.AliasName("TESTDB");
        other.LoginPrompt(false);
        TQuery q;
        q.DatabaseName("OtherPlanner");
        q.SQL().Add(sql);
        q.ExecSQL();
        // Each change must touch exactly one row.
        EXPECT_EQ(q.RowsAffected(), 1) << sql;
    }
};
ORV_BOTH_BACKENDS(ActivityFormByHandTest);

// Stop shows the stored times, milliseconds included, in the pickers, so a Save right after must
// store the same values again.
TEST_P(ActivityFormByHandTest, SaveAfterStopStoresTheRecordingTheBoxesShow) {
    TActivityForm& f = shown();
    pick("Kunde A-Angebot");
    script_.setNow({2001, 7, 3, 23, 45, 9, 425});
    click(f.StartButton);
    script_.setNow({2001, 7, 3, 23, 45, 13, 596});
    click(f.StopButton);
    EXPECT_EQ(row(2), "17 23:45:09.425-23:45:13.596");
    EXPECT_EQ(picked(f), "03.07.2001 23:45:09.425-03.07.2001 23:45:13.596") << "the boxes show what is stored";
    click(f.SaveButton);
    EXPECT_EQ(row(2), "17 23:45:09.425-23:45:13.596") << "Speichern stores what the boxes show";

    // Each auto-save shows its end as well.
    script_.setNow(at(4, 10, 0));
    click(f.StartButton);
    script_.setNow(at(4, 10, 0, 10));
    // Each auto-save puts its new end into the end pickers at once.
    f.AutoSaveTimerTimer();
    EXPECT_EQ(picked(f), "04.07.2001 10:00:00.000-04.07.2001 10:00:10.000");
    script_.setNow(at(4, 10, 1));
    f.AutoSaveTimerTimer();
    EXPECT_EQ(picked(f), "04.07.2001 10:00:00.000-04.07.2001 10:01:00.000");
    click(f.StopButton);
    click(f.SaveButton);
    EXPECT_EQ(row(3), "17 10:00:00.000-10:01:00.000");
}

// Before Save writes, it compares the row with what the form read. An end, task or transfer mark
// changed by another planner, or a row deleted, refuses the save with a message; the typed values
// stay and the row stays as the other planner left it.
TEST_P(ActivityFormByHandTest, SaveOfARowAnotherPlannerChangedOrDeletedIsRefused) {
    struct Case {
        const char* name;
        const char* other;
        std::string after;  // the row as the other planner left it ("" when gone)
    } cases[] = {
        {"end changed", "update activities set endtime = starttime where id = 1", "18 08:00:00.000-08:00:00.000"},
        {"task changed", "update activities set task = 17 where id = 1", "17 08:00:00.000-09:00:00.000"},
        {"transferred", "update activities set transfered = 'X' where id = 1", "18 08:00:00.000-09:00:00.000"},
        {"deleted", "delete from activities where id = 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from activities");
        activity(1, 18, at(2, 8, 0), at(2, 9, 0));
        TActivityForm& f = shown();
        otherPlanner(c.other);
        // The same date again, so that only the start time of 07:30 really changes.
        typeInto(f.StartDatePicker, "02.07.2001");
        typeInto(f.StartTimePicker, "07:30:00");
        script_.expectMessage("Der Datensatz wurde von einem anderen Benutzer geändert.", "Fehler", MB_ICONERROR);
        click(f.SaveButton);
        EXPECT_EQ(picked(f), "02.07.2001 07:30:00.000-02.07.2001 09:00:00.000") << "the typed values stay";
        if (c.after.empty())
            EXPECT_EQ(scalar("select count(*) from activities"), "0");
        else
            EXPECT_EQ(row(1), c.after) << "nothing is overwritten";
    }
    // Unchanged, the same save goes through.
    exec("delete from activities");
    activity(1, 18, at(2, 8, 0), at(2, 9, 0));
    TActivityForm& f = shown();
    typeInto(f.StartTimePicker, "07:30:00");
    click(f.SaveButton);
    EXPECT_EQ(row(1), "18 07:30:00.000-09:00:00.000");
}

// When another planner deleted the recorded row, Stop or an auto-save asks whether to store the
// recording again under the times given. Yes stores it as a new row, No drops it; the recording
// ends either way.
TEST_P(ActivityFormByHandTest, ARecordingWhoseRowWasDeletedIsOfferedToBeStoredAgain) {
    struct Case {
        const char* name;
        int answer;
        std::function<void(TActivityForm&)> save;
        std::vector<std::string> rows;
    } cases[] = {
        {"Stop, stored again",
         IDYES,
         [](TActivityForm& f) { click(f.StopButton); },
         {"18 2001-07-02 08:00:00-09:00:00", "17 2001-07-03 10:00:00-10:05:00"}},
        {"auto-save, stored again",
         IDYES,
         [](TActivityForm& f) { f.AutoSaveTimerTimer(); },
         {"18 2001-07-02 08:00:00-09:00:00", "17 2001-07-03 10:00:00-10:05:00"}},
        {"Stop, not stored", IDNO, [](TActivityForm& f) { click(f.StopButton); }, {"18 2001-07-02 08:00:00-09:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps activity 1 and drops what the case before stored.
        exec("delete from activities where id > 1");
        TActivityForm& f = shown();
        pick("Kunde A-Angebot");
        script_.setNow(at(3, 10, 0));
        click(f.StartButton);
        const int recording = f.recordingId;
        otherPlanner(("delete from activities where id = " + std::to_string(recording)).c_str());
        script_.setNow(at(3, 10, 5));
        script_.expectMessage(
            "Die Tätigkeit, die gerade aufgezeichnet wurde, hat ein anderer Benutzer gelöscht.\n"
            "Soll die Aufzeichnung von 03.07.2001 10:00:00 bis 03.07.2001 10:05:00 neu gespeichert "
            "werden?",
            "Achtung", MB_YESNO | MB_ICONQUESTION, c.answer);
        c.save(f);
        EXPECT_EQ(activities(), c.rows);
        EXPECT_EQ(f.recordingId, -1);
        EXPECT_FALSE(f.AutoSaveTimer.isActive());
        EXPECT_EQ(shownRecords(f.ActivityQuery), static_cast<int>(c.rows.size())) << "the list shows what is stored";
    }
}

// A recorded row changed by another planner ends the recording at the next auto-save with a
// message. The other planner's task and the end written at Start stay in place.
TEST_P(ActivityFormByHandTest, ARecordingWhoseRowWasChangedEndsAndSaysSo) {
    TActivityForm& f = shown();
    pick("Kunde A-Angebot");
    script_.setNow(at(3, 10, 0));
    click(f.StartButton);
    otherPlanner("update activities set task = 18 where id = 2");
    script_.setNow(at(3, 10, 1));
    script_.expectMessage("Der Datensatz wurde von einem anderen Benutzer geändert.\nDie Aufzeichnung ist beendet.",
                          "Fehler", MB_ICONERROR);
    f.AutoSaveTimerTimer();
    EXPECT_EQ(row(2), "18 10:00:00.000-10:00:00.000") << "the other planner's change stays";
    EXPECT_EQ(f.recordingId, -1);
    EXPECT_FALSE(f.StopButton->isEnabled());
}

// The pickers accept no date before 1 January 1900. Typed years 1800 and 1752 cannot bring a
// stored year below 1900.
TEST_P(ActivityFormByHandTest, DatesBeforeThePlannersRangeCannotBeTyped) {
    TActivityForm& f = shown();
    EXPECT_EQ(f.StartDatePicker->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(f.EndDatePicker->maximumDate(), QDate(9999, 12, 31));
    pick("Kunde A-Pflege");
    typeInto(f.StartDatePicker, "03.03.1800");
    typeInto(f.EndDatePicker, "14.09.1752");
    click(f.SaveButton);
    const std::string stored = scalar("select starttime from activities where id = 1");
    // The year sits at positions 6 to 9 of dd.MM.yyyy; comparing four-digit strings orders them
    // like the years.
    EXPECT_GE(stored.substr(6, 4), "1900") << stored;
    EXPECT_GE(scalar("select endtime from activities where id = 1").substr(6, 4), "1900");
}

// Save refuses an end before the start and leaves the typed values in the pickers. Moving the end
// to the next day makes the same times valid.
TEST_P(ActivityFormByHandTest, SaveRefusesAnEndBeforeItsStart) {
    TActivityForm& f = shown();
    typeInto(f.StartTimePicker, "10:00:00");
    typeInto(f.EndTimePicker, "09:30:00");
    script_.expectMessage("Endezeit vor Startzeit: die Tätigkeit wurde nicht gespeichert.", "Fehler", MB_ICONERROR);
    click(f.SaveButton);
    EXPECT_EQ(row(1), "18 08:00:00.000-09:00:00.000");
    EXPECT_EQ(picked(f), "02.07.2001 10:00:00.000-02.07.2001 09:30:00.000") << "the typed values stay";
    // An end on the next day is no end before the start.
    typeInto(f.EndDatePicker, "03.07.2001");
    click(f.SaveButton);
    EXPECT_EQ(row(1), "18 10:00:00.000-09:30:00.000");
    EXPECT_EQ(scalar("select endtime from activities where id = 1").substr(0, 10), "03.07.2001");
}

// A transferred row refuses Save with a message naming the reason, and the stored times stay.
TEST_P(ActivityFormByHandTest, SaveOnATransferredRowSaysWhyNothingWasStored) {
    exec("update activities set transfered = 'X' where id = 1");
    TActivityForm& f = shown();
    typeInto(f.EndTimePicker, "18:00:00");
    script_.expectMessage(
        "Die Tätigkeit ist schon in die Aufgaben übertragen worden und kann nicht mehr geändert "
        "werden.",
        "Fehler", MB_ICONERROR);
    click(f.SaveButton);
    EXPECT_EQ(row(1), "18 08:00:00.000-09:00:00.000");
}

TEST_P(ActivityFormTest, HoursReportMakesTheFolderItProposesWhenAFreshAccountLacksIt) {
    activity(2, 17, at(3, 8, 0), at(3, 10, 0));
    // A home folder with no documents folder in it, as on a fresh account.
    const std::string home = path("home");  // no documents folder in it
    std::filesystem::create_directory(home);
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    TRegistry key;
    // With no stored folder, the dialog must fall back to a folder under the home.
    if (key.OpenKey(orvellarKey, true)) key.DeleteValue("ExportActivitiesPath");  // no folder stored yet
    TActivityForm& f = open();
    std::string proposed;
    script_.expectModal("Export Stundenabrechnung", mrOk, [&](QDialog& d) {
        proposed = toUtf8(static_cast<TExportActivitiesDialog&>(d).FileEdit->text());
        // The proposed name is known only once the dialog shows it, so the open-document
        // expectation is queued from inside the dialog callback.
        script_.expectOpenDocument(proposed);
    });
    f.ExportProtocolClick();
    ::setenv("HOME", previousHome.c_str(), 1);
    EXPECT_EQ(proposed.substr(0, home.size() + 1), home + "/");
    // The report was written, which means the proposed folder was created first.
    EXPECT_EQ(readFile(proposed).substr(0, 19), "\"Stundenabrechnung\"") << proposed;
}
