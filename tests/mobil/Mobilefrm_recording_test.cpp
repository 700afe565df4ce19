/*
 * Drives a TMobileForm through the RecorderTest fixture to check what the recorder appends to the
 * activity file and keeps in its registry key. A run begins with the task's start record and ends
 * with a stop record of id 0. Records are CSV lines ending in CRLF, and a header comes first
 * whenever the file is new or empty. The fixture's at() sets the wall-clock time a record carries,
 * script.setTickCount sets the tick count the clock label measures from, and form.reset() destroys
 * the window with no stop, as a kill would. The saved current task and the lastAlive pair let a
 * later program start resume a task or close a run whose stop record is missing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "RecorderFixture.h"

namespace {

// Task 17's start record at the fixture's start moment: the id, then the quoted project and title,
// then day.month.year and an hour with no leading zero.
const std::string start17 = "17,\"Kunde A\",\"Angebot\",3.7.2001 8:05:09\r\n";

}  // namespace

TEST_F(RecorderTest, StartSwitchRepeatAndStopAppendTheExactRecords) {
    settings(true, true);
    TMobileForm& f = start();
    // Three tasks are loaded at start-up; Stop stays off and no activity file exists before the
    // first start.
    ASSERT_EQ(offered(), (std::vector<std::string>{"Kunde A - Angebot", "Kunde B - Wartung", "kunde a - Zeichnung"}));
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_FALSE(fileExists(activityPath));

    // The first click creates the file, writes the header and 17's start record, and saves 17 as
    // the current task.
    f.StartButton->click();
    EXPECT_EQ(activity(), activityHeader + start17);
    EXPECT_EQ(f.currentTask(), 17);
    EXPECT_TRUE(f.StopButton->isEnabled());
    // Start stays enabled during a run, so another task can be started without stopping first.
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_TRUE(f.ClockTimer.isActive());
    EXPECT_EQ(currentTaskSetting(), 17);

    at(10, 0, 0);
    // Index 1 is task 18: its start while 17 runs writes only 18's start record, with no stop
    // record between the two.
    f.TasksComboBox->setCurrentIndex(1);
    f.StartButton->click();
    at(10, 30, 0);
    f.StartButton->click();  // the running task again: nothing
    EXPECT_EQ(currentTaskSetting(), 18);

    at(12, 30, 0);
    f.StopButton->click();
    const std::string recorded = activityHeader + start17 +
                                 "18,\"Kunde B\",\"Wartung\",3.7.2001 10:00:00\r\n0,\"-\",\"-\",3.7.2001 12:30:00\r\n";
    EXPECT_EQ(activity(), recorded);
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_FALSE(f.ClockTimer.isActive());
    // A stop clears the saved task, so the next program start resumes nothing; closing and the end
    // of the session keep it instead.
    EXPECT_EQ(currentTaskSetting(), std::nullopt);

    // Idle, a stop writes nothing; a later start appends only its record.
    f.StopButtonClick(f.StopButton);
    // The idle stop above calls StopButtonClick directly because click() does nothing on a
    // disabled Qt button; the file is unchanged.
    EXPECT_EQ(activity(), recorded);
    at(13, 0, 0);
    f.StartButton->click();
    EXPECT_EQ(activity(), recorded + "18,\"Kunde B\",\"Wartung\",3.7.2001 13:00:00\r\n");
}

TEST_F(RecorderTest, AnExistingEmptyActivityFileGetsTheHeader) {
    settings(true, true);
    // An existing but empty file counts as new, so the header comes before the first record.
    writeFile(activityPath, "");
    start().StartButton->click();
    EXPECT_EQ(activity(), activityHeader + start17);
}

TEST_F(RecorderTest, ClockShowsTheTimeSinceTheLastStart) {
    settings(true, true);
    TMobileForm& f = start();
    EXPECT_EQ(f.ClockTimer.interval(), 1000);
    const struct {
        std::int64_t elapsed;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {(3600 + 2 * 60 + 3) * 1000 + 900, "01:02:03"},
        {100LL * 3600 * 1000, "100:00:00"},
    };
    // The cases add their elapsed milliseconds to tick 1000000, which the start click read;
    // 3723900 ms shows 01:02:03 because the last 900 ms are dropped.
    f.StartButton->click();
    for (const auto& c : cases) {
        script.setTickCount(1000000 + c.elapsed);
        f.ClockTimerTimer();
        EXPECT_EQ(f.ClockLabel->text().toStdString(), c.text);
    }
    // Stopped, the label keeps its last value; the next start shows 00:00:00 at once.
    f.StopButton->click();
    EXPECT_EQ(f.ClockLabel->text().toStdString(), "100:00:00");
    // The new start reads tick 361000000 and shows zero at once; 61000 ms later the label reads
    // 00:01:01.
    f.StartButton->click();
    EXPECT_EQ(f.ClockLabel->text().toStdString(), "00:00:00");
    script.setTickCount(1000000 + 100LL * 3600 * 1000 + 61000);
    f.ClockTimerTimer();
    EXPECT_EQ(f.ClockLabel->text().toStdString(), "00:01:01");
}

TEST_F(RecorderTest, TheNextProgramStartResumesTheTaskRunningAtClosing) {
    settings(true, true);
    TMobileForm& first = start();
    first.TasksComboBox->setCurrentIndex(1);
    first.StartButton->click();
    at(9, 0, 0);
    // Closing writes a stop record at 9:00 but keeps 18 saved for the next program start.
    first.close();
    std::string recorded =
        activityHeader + "18,\"Kunde B\",\"Wartung\",3.7.2001 8:05:09\r\n0,\"-\",\"-\",3.7.2001 9:00:00\r\n";
    EXPECT_EQ(activity(), recorded);
    EXPECT_EQ(currentTaskSetting(), 18);

    at(9, 30, 0);
    // The second window resumes 18 with a start record at 9:30 and measures from tick 5000000;
    // 1500 ms later it shows 00:00:01, in whole seconds.
    script.setTickCount(5000000);
    TMobileForm& second = start();
    EXPECT_EQ(activity(), recorded + "18,\"Kunde B\",\"Wartung\",3.7.2001 9:30:00\r\n");
    EXPECT_EQ(second.currentTask(), 18);
    EXPECT_EQ(second.TasksComboBox->currentText().toStdString(), "Kunde B - Wartung");
    EXPECT_TRUE(second.StopButton->isEnabled());
    EXPECT_TRUE(second.ClockTimer.isActive());
    script.setTickCount(5000000 + 1500);
    second.ClockTimerTimer();
    EXPECT_EQ(second.ClockLabel->text().toStdString(), "00:00:01");
}

TEST_F(RecorderTest, ATaskThatIsNoLongerOfferedIsNotResumed) {
    settings(true, true, 19);  // the task without a project
    TMobileForm& f = start();
    // Task 19 is not offered, so nothing starts and no file is made; the saved id is left at 19.
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_FALSE(fileExists(activityPath));
    EXPECT_EQ(currentTaskSetting(), 19);
}

TEST_F(RecorderTest, TheEndOfTheSessionStopsAndKeepsTheTaskForTheNextStart) {
    settings(true, true);
    TMobileForm& f = start();
    f.StartButton->click();
    at(17, 0, 0);
    // With 1 as its first parameter, the end-of-session message writes the stop record, keeps 17
    // saved and terminates the application.
    Application().Perform(WM_ENDSESSION, 1, 0);
    EXPECT_EQ(activity(), activityHeader + start17 + "0,\"-\",\"-\",3.7.2001 17:00:00\r\n");
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_EQ(currentTaskSetting(), 17);
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(RecorderTest, AnotherActivityFileWhileRecordingEndsTheRecordingInTheFirstFile) {
    settings(true, true);
    TMobileForm& f = start();
    f.StartButton->click();
    const std::string other = dir.path("Other.csv");
    // Choosing Other.csv during a run ends the run in the old file at 11:00; the new file is
    // created only by the next start, with its own header.
    script.expectSaveFile(other);
    at(11, 0, 0);
    f.Button2->click();
    EXPECT_EQ(activity(), activityHeader + start17 + "0,\"-\",\"-\",3.7.2001 11:00:00\r\n");
    EXPECT_FALSE(fileExists(other));
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_EQ(f.ActivityFileEdit->text().toStdString(), other);
    EXPECT_EQ(setting("ActivityFile"), other);

    f.StartButton->click();
    EXPECT_EQ(readFile(other), activityHeader + "17,\"Kunde A\",\"Angebot\",3.7.2001 11:00:00\r\n");
}

TEST_F(RecorderTest, AnActivityFileThatDoesNotOpenChangesNothingAtStart) {
    settings(true, false);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    // This file's folder does not exist, so the file cannot be opened.
    registry.WriteString("ActivityFile", vok::STRING::fromUtf8(dir.path("missing/Activity.csv")));
    TMobileForm& f = start();
    ASSERT_TRUE(f.StartButton->isEnabled());
    // The failed start changes no state and saves neither a current task nor a lastAlive pair.
    f.StartButton->click();
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_FALSE(f.ClockTimer.isActive());
    EXPECT_EQ(currentTaskSetting(), std::nullopt);
    EXPECT_EQ(setting("lastAlive"), std::nullopt) << "no run for the next start to close";
    EXPECT_EQ(setting("lastAliveFile"), std::nullopt);
}

TEST_F(RecorderTest, TheSettingsNameTheRunBeforeItsStartRecordIsWritten) {
    // The activity file is a pipe: the start blocks in opening it until the reader below opens
    // it, and the reader looks at the settings then, as a kill at that moment would leave them.
    const std::string pipe = dir.path("Activity.pipe");
    // Opening a FIFO blocks on each side until the other side opens it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    settings(true, false);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString("ActivityFile", vok::STRING::fromUtf8(pipe));
    TMobileForm& f = start();
    std::optional<std::string> alive, aliveFile;
    std::string written;
    std::thread reader([&] {
        std::ifstream in(pipe, std::ios::binary);
        alive = setting("lastAlive");
        aliveFile = setting("lastAliveFile");
        // Reads until the writer closes, so written holds everything the start wrote.
        written.assign(std::istreambuf_iterator<char>(in), {});
    });
    ASSERT_TRUE(f.StartButton->isEnabled());
    f.StartButton->click();
    // A start that never opened the pipe leaves the reader waiting: a writer that comes and goes
    // lets it end.
    if (const int end = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); end >= 0) ::close(end);
    reader.join();
    EXPECT_EQ(written, activityHeader + start17);
    // lastAlive uses year-month-day and a padded hour, unlike the day.month.year h:mm:ss of the
    // records.
    EXPECT_EQ(alive, "2001-07-03 08:05:09");
    EXPECT_EQ(aliveFile, pipe);
}

TEST_F(RecorderTest, StopEndsTheRecordingEvenWhenTheFileIsGone) {
    // Button2 picks an activity file inside sub; removing sub after the start leaves the stop
    // record with nowhere to go.
    const std::string folder = dir.path("sub");
    std::filesystem::create_directory(folder);
    settings(true, false);
    TMobileForm& f = start();
    script.expectSaveFile(folder + "/Activity.csv");
    f.Button2->click();
    f.StartButton->click();
    ASSERT_EQ(f.currentTask(), 17);
    std::filesystem::remove_all(folder);
    f.StopButton->click();
    // The failed stop still ends the run and clears the saved task, and it does not recreate the
    // folder.
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_FALSE(f.StopButton->isEnabled());
    EXPECT_FALSE(fileExists(folder));
    EXPECT_EQ(currentTaskSetting(), std::nullopt);
}

TEST_F(RecorderTest, RestoringFromTheTrayRepeatsNoStartUpStep) {
    settings(true, true);
    TMobileForm& f = start();
    f.StartButton->click();
    f.hide();
    const QSystemTrayIcon* tray = f.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    const long ignored = 0x0200;  // a mouse move over the icon
    Application().Perform(WM_TRAYNOTIFY, 0, ignored);
    EXPECT_FALSE(f.isVisible());
    // Each button release shows the hidden window and hides the tray icon; the loop hides the
    // window first each time.
    for (long button : {WM_LBUTTONUP, WM_RBUTTONUP}) {
        f.hide();
        Application().Perform(WM_TRAYNOTIFY, 0, button);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(tray->isVisible());
    }
    // Restoring wrote no record and kept 17 running.
    EXPECT_EQ(activity(), activityHeader + start17);
    EXPECT_EQ(f.currentTask(), 17);
}

TEST_F(RecorderTest, AGoneWindowIsNoLongerCalledByTheApplicationObject) {
    settings(true, true);
    // The window is the application's main form; destroying it must leave the form, WindowProc and
    // OnMinimize empty.
    Application().MainForm(&start());
    form->StartButton->click();
    form.reset();
    EXPECT_EQ(Application().MainForm(), nullptr);
    EXPECT_FALSE(Application().WindowProc);
    EXPECT_FALSE(Application().OnMinimize);
    Application().Perform(WM_ENDSESSION, 0, 0);  // nobody left to answer: nothing happens
    // No window gets the end-of-session message, so the file keeps only the start record.
    EXPECT_EQ(activity(), activityHeader + start17);
}

TEST_F(RecorderTest, WhileRecordingTheLastAliveTimeIsKeptOnceAMinuteAndGoneWithTheStopRecord) {
    settings(true, true);
    TMobileForm& f = start();
    // The alive timer stays idle until a start.
    EXPECT_FALSE(f.AliveTimer.isActive());
    f.StartButton->click();
    EXPECT_EQ(f.AliveTimer.interval(), 60000);
    EXPECT_TRUE(f.AliveTimer.isActive());
    // The start saves lastAlive and the file it belongs to; each minute's tick rewrites lastAlive
    // with the current time.
    EXPECT_EQ(setting("lastAlive"), "2001-07-03 08:05:09");
    EXPECT_EQ(setting("lastAliveFile"), activityPath);
    at(8, 6, 9);
    f.AliveTimerTimer();
    EXPECT_EQ(setting("lastAlive"), "2001-07-03 08:06:09");
    EXPECT_EQ(activity(), activityHeader + start17) << "the activity file's format stays";

    struct Case {
        const char* name;
        std::function<void()> stop;
    } stops[] = {
        {"Stop", [&] { f.StopButton->click(); }},
        {"closing", [&] { f.close(); }},
        {"end of the session", [] { Application().Perform(WM_ENDSESSION, 0, 0); }},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.name);
        // The previous case's stop ended the run, so Start is clicked again; only the first case
        // finds 17 still running.
        if (f.currentTask() == 0) f.StartButton->click();
        c.stop();
        EXPECT_EQ(setting("lastAlive"), std::nullopt);
        EXPECT_EQ(setting("lastAliveFile"), std::nullopt);
        EXPECT_FALSE(f.AliveTimer.isActive());
    }
}

TEST_F(RecorderTest, ARunThatEndedWithoutItsStopRecordIsClosedAtItsLastAliveTimeByTheNextStart) {
    settings(true, true);
    TMobileForm& first = start();
    first.StartButton->click();
    // The last alive tick is at 8:07; destroying the form then writes nothing.
    at(8, 7, 0);
    first.AliveTimerTimer();
    form.reset();  // killed: no stop record, nothing more written
    EXPECT_EQ(activity(), activityHeader + start17);

    at(11, 0, 0);  // the recorder was dead for three hours
    // Three hours later, the next start closes the dead run at its last alive time 8:07:00 rather
    // than at 11:00, then resumes 17 with a fresh start record.
    TMobileForm& second = start();
    EXPECT_EQ(activity(), activityHeader + start17 +
                              "0,\"-\",\"-\",3.7.2001 8:07:00\r\n"
                              "17,\"Kunde A\",\"Angebot\",3.7.2001 11:00:00\r\n");
    EXPECT_EQ(second.currentTask(), 17) << "then it resumes as ever";
    EXPECT_EQ(setting("lastAlive"), "2001-07-03 11:00:00");

    // Settings nobody can read close nothing and are gone; a run whose file is out of reach
    // keeps them for a later start.
    form.reset();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    // A value in day.month.year form cannot be read, so this start writes only the resume record,
    // with the clock still at 11:00.
    registry.WriteString("lastAlive", "3.7.2001");
    start();
    EXPECT_EQ(activity(), activityHeader + start17 +
                              "0,\"-\",\"-\",3.7.2001 8:07:00\r\n"
                              "17,\"Kunde A\",\"Angebot\",3.7.2001 11:00:00\r\n"
                              "17,\"Kunde A\",\"Angebot\",3.7.2001 11:00:00\r\n");
    form.reset();
    registry.WriteString("lastAliveFile", vok::STRING::fromUtf8(dir.path("gone/Activity.csv")));
    // ActivityFile names the same unreachable file, so this start writes nowhere and lastAlive
    // keeps 11:01:00.
    registry.WriteString("ActivityFile", vok::STRING::fromUtf8(dir.path("gone/Activity.csv")));
    registry.WriteString("lastAlive", "2001-07-03 11:01:00");
    start();
    EXPECT_EQ(setting("lastAlive"), "2001-07-03 11:01:00");
}

// The activity file moved away or emptied while a task runs: the record that follows starts a
// new file with the header and the running task's start record, so that the planner reads the
// run whole from this file.
TEST_F(RecorderTest, AFileMovedAwayOrEmptiedWhileRecordingGetsTheHeaderBeforeTheNextRecord) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> tidy;
    } cases[] = {
        {"moved away", [this](const std::string& file) { std::filesystem::rename(file, dir.path("moved.csv")); }},
        {"emptied", [](const std::string& file) { std::filesystem::resize_file(file, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with no activity file, so its first start writes the header.
        std::filesystem::remove(activityPath);
        settings(true, true);
        TMobileForm& f = start();
        at(8, 5, 9);
        f.StartButton->click();
        // After the tidy, the 9:00 switch to 18 rewrites the header and 17's start record with its
        // 8:05:09 time, then 18's record.
        c.tidy(activityPath);
        at(9, 0, 0);
        f.TasksComboBox->setCurrentIndex(1);
        f.StartButton->click();
        at(10, 0, 0);
        f.StopButton->click();
        EXPECT_EQ(activity(), activityHeader + start17 +
                                  "18,\"Kunde B\",\"Wartung\",3.7.2001 9:00:00\r\n"
                                  "0,\"-\",\"-\",3.7.2001 10:00:00\r\n");
        // Only a stop record after the tidying.
        f.TasksComboBox->setCurrentIndex(0);
        f.StartButton->click();
        c.tidy(activityPath);
        at(11, 0, 0);
        f.StopButton->click();
        EXPECT_EQ(activity(), activityHeader +
                                  "17,\"Kunde A\",\"Angebot\",3.7.2001 10:00:00\r\n"
                                  "0,\"-\",\"-\",3.7.2001 11:00:00\r\n");
        // A new run in the tidied file starts without its predecessor's record.
        at(12, 0, 0);
        f.StartButton->click();
        c.tidy(activityPath);
        at(13, 0, 0);
        f.StopButton->click();
        at(14, 0, 0);
        // Tidied after the 13:00 stop, the file holds nothing of the ended run, so the 14:00 start
        // writes only the header and its own record.
        c.tidy(activityPath);
        f.StartButton->click();
        EXPECT_EQ(activity(), activityHeader + "17,\"Kunde A\",\"Angebot\",3.7.2001 14:00:00\r\n");
        f.StopButton->click();
    }
}

// A full disk (here the size the system allows the process): a record that does not fit leaves
// the file as it was and says so; the run stays open until a record can be written.
TEST_F(RecorderTest, ARecordThatDoesNotFitLeavesTheFileAsItWasAndTheRunOpen) {
    settings(true, true);
    TMobileForm& f = start();
    f.StartButton->click();
    const std::string before = activity();
    const std::string message = "Die T\xc3\xa4tigkeit konnte nicht in " + activityPath +
                                " geschrieben werden: kein Platz auf dem Datentr\xc3\xa4ger";
    {
        // The 9:00 stop record is 28 bytes but the limit leaves room for 10, so only part of it
        // would fit; the file must still end as before.
        const FileSizeLimit full(before.size() + 10);  // room for part of a record
        at(9, 0, 0);
        script.expectMessage(message, "Fehler", MB_ICONERROR);
        f.StopButton->click();
        EXPECT_EQ(activity(), before);
        EXPECT_EQ(f.currentTask(), 17) << "the run stays open";
        EXPECT_TRUE(f.StopButton->isEnabled());
        EXPECT_TRUE(f.ClockTimer.isActive());
        EXPECT_EQ(currentTaskSetting(), 17);
        EXPECT_EQ(setting("lastAlive"), "2001-07-03 08:05:09") << "a kill now still closes the run";

        // Another task neither: the running one goes on.
        at(9, 30, 0);
        f.TasksComboBox->setCurrentIndex(1);
        script.expectMessage(message, "Fehler", MB_ICONERROR);
        // 18's start record does not fit either, so 17 keeps running and stays saved.
        f.StartButton->click();
        EXPECT_EQ(activity(), before);
        EXPECT_EQ(f.currentTask(), 17);
        EXPECT_EQ(currentTaskSetting(), 17);
    }
    // Room again: the next record is written whole, on a line of its own.
    at(10, 0, 0);
    // The limit ends with its scope; the stop record follows the last complete line, and no
    // partial bytes come before it.
    f.StopButton->click();
    EXPECT_EQ(activity(), before + "0,\"-\",\"-\",3.7.2001 10:00:00\r\n");
    EXPECT_EQ(f.currentTask(), 0);
    EXPECT_EQ(setting("lastAlive"), std::nullopt);

    // Ended with the session on a full disk: no box waits for an answer nobody gives; the next
    // start closes the run at its last alive time.
    f.TasksComboBox->setCurrentIndex(0);
    at(11, 0, 0);
    f.StartButton->click();
    const std::string running = activity();
    {
        // No room at all is left, so the end of the session cannot write its stop record.
        const FileSizeLimit full(running.size());
        at(12, 0, 0);
        Application().Perform(WM_ENDSESSION, 0, 0);
    }
    EXPECT_EQ(activity(), running);
    // lastAlive still holds the 11:00 start because no alive tick came after it.
    EXPECT_EQ(setting("lastAlive"), "2001-07-03 11:00:00");
    at(13, 0, 0);
    // The next start closes the run at 11:00:00 and resumes 17 at 13:00, so the saved task
    // outlived the failed end.
    start();
    EXPECT_EQ(activity(), running +
                              "0,\"-\",\"-\",3.7.2001 11:00:00\r\n"
                              "17,\"Kunde A\",\"Angebot\",3.7.2001 13:00:00\r\n");
}
