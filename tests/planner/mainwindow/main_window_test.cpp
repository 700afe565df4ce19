// The real planner, made as its program entry makes it, started offscreen against a fixture
// database on each backend: caption, status panels, the user row of the first start, the
// clock, and opening users' windows under the logged-in user's rights.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <filesystem>
#include <QStatusBar>
#include <QToolBar>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <QProgressDialog>
#include <memory>
#include <optional>
#include <chrono>
#include <fstream>

#include "planner/activities/Activityfrm.h"
#include "planner/appointments/AppointmentExchange.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/ActivityTimes.h"
#include "planner/mainwindow/PlannerForms.h"
#include "planner/startup/OpenWindows.h"
#include "platform/app/QtSeam.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/TApplication.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "platform/system/SessionEnd.h"
#include "platform/app/SingleInstance.h"
#include "platform/app/SystemInfo.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/db/DbTestEnvironment.h"
#include "platform/users/users.h"

namespace {
// Milliseconds of the steady clock; the child writes one reading and the parent compares it with
// its own.
long long monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// The planner's application object and forms, made as its program entry makes them; no user is
// logged in before they are made nor after they are gone.
class PlannerProgram {
protected:
    // Any user left by an earlier test is forgotten first, and the title is set before the forms
    // are made.
    void startPlanner() {
        forgetUser();
        application_ = std::make_unique<TApplication>();
        application_->Title("Morvanta");
        forms_ = std::make_unique<PlannerForms>();
    }
    void endPlanner() {
        // The forms go before the application that they were made under.
        forms_.reset();
        application_.reset();
        forgetUser();
    }

    std::unique_ptr<TApplication> application_;
    std::unique_ptr<PlannerForms> forms_;

private:
    // Resets the global current user and empties the user cache, so the next start begins with
    // nobody logged in.
    static void forgetUser() {
        vok::vcl::currentUser = vok::vcl::UserOrGroup();
        vok::vcl::userCache.clear();
    }
};

class MainWindowTest : public DbTest, protected PlannerProgram {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // The local alias points into the test's own folder, so each run gets a fresh local.db.
        usePlannersConnection("[ORVELLA_LOCAL]\ndriver=sqlite\npath=" + dir_ + "/local.db\n");
        startPlanner();
    }
    void TearDown() override {
        endPlanner();
        DbTest::TearDown();
    }

    TMainForm& main() { return *forms_->MainForm; }
    // Text of status panel i; 0 holds the hints, and 1 and 2 hold the user name.
    std::string panel(int i) { return main().StatusPanels[i]->text().toStdString(); }
    // True when the single-instance socket for this title exists, which is where a second start
    // looks.
    static bool published(const std::string& title) {
        return std::filesystem::exists(SingleInstance::socketPath("TApplication", title));
    }
    static std::vector<std::string> captions(QMenu* menu) {
        std::vector<std::string> out;
        // Separators come out as "-", so a whole menu compares as one list.
        for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }
    void addUser(int id, const std::string& name, int permissions) {
        // Bound parameters, so a name with spaces or quotes goes in unchanged.
        auto q = query({"insert into user_tab (id, type, username, permissions) values (:id, 0, :name, :p)"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("name").AsString(vok::STRING::fromUtf8(name));
        q->ParamByName("p").AsInteger(permissions);
        q->ExecSQL();
    }
};
ORV_BOTH_BACKENDS(MainWindowTest);

TEST_P(MainWindowTest, FirstStartLogsTheSystemUserInAndShowsTheMainWindow) {
    const std::string user = GetWindowsUserName().toStdString();
    ASSERT_FALSE(user.empty());
    ScriptedSeam script;
    SeamOverride over(script);
    main().show();
    main().FormShow();
    // Tag 0 means the start went on; the failing starts below leave 1.
    EXPECT_EQ(application_->Tag, 0);
    // Published where a second start looks (answering it needs the message loop).
    EXPECT_TRUE(published("Morvanta " + user));
    EXPECT_TRUE(main().theDatabase().Connected());
    EXPECT_EQ(main().windowTitle().toStdString(), "Morvanta " + user);
    EXPECT_EQ(application_->Title().toStdString(), "Morvanta " + user);
    const QSystemTrayIcon* tray = main().findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip().toStdString(), "Morvanta " + user);
    EXPECT_EQ(panel(0), "Hints");
    EXPECT_EQ(panel(1), user);
    EXPECT_EQ(panel(2), user);
    // The first start writes one row for the system user: id 1, type 0 and permissions -1.
    EXPECT_EQ(scalar("select id || ',' || type || ',' || username || ',' || permissions from user_tab"),
              "1,0," + user + ",-1");

    // At 10:15:42.300 the clock panel shows "10:15", and the next tick is set to the minute's end:
    // 60000 - 42300 = 17700 ms.
    script.setNow({2024, 3, 1, 10, 15, 42, 300});
    main().theTimerTimer();
    EXPECT_EQ(panel(3), "10:15");
    EXPECT_EQ(main().theTimer.interval(), 17700);
    EXPECT_EQ(main().theTimer.timerType(), Qt::PreciseTimer);

    QMenuBar* bar = main().menuBar();
    std::vector<std::string> menus;
    for (QAction* a : bar->actions()) menus.push_back(a->text().toStdString());
    // Only the file, window and help menus are there before any user window adds its own.
    EXPECT_EQ(menus, (std::vector<std::string>{"&Datei", "&Fenster", "&Hilfe"}));
    EXPECT_EQ(captions(main().FileMenu),
              (std::vector<std::string>{"&Benutzer...", "&Projekte...", "-", "Rechte...", "-", "Anmelden...",
                                        "Kennwort ändern...", "-", "Einstellungen...", "-", "&Ende"}));
    EXPECT_EQ(captions(main().HelpMenu), (std::vector<std::string>{"Über &Orvella"}));
    EXPECT_EQ(main().ToolButton1->text().toStdString(), "Ende");
    EXPECT_TRUE(script.problems().empty()) << script.problems()[0];
}

TEST_P(MainWindowTest, UnknownSystemUserWhoCancelsEndsTheStart) {
    // The only user is someone else, so the system user's name is unknown.
    addUser(7, "somebody else", -1);
    ScriptedSeam script;
    SeamOverride over(script);
    // Messages and modals must come in this order; cancelling the login dialog leads to the last
    // message and ends the start.
    script.expectMessage("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR)
        .expectMessage("Anmeldung abgelehnt", "Error", MB_ICONERROR)
        .expectModal("Login to Orvellar", mrCancel)
        .expectMessage("Unbekannter Benutzer", "Fehler", MB_OK);
    main().FormShow();
    // The start ended: Tag 1, the application terminated, and the title is left without a user
    // name.
    EXPECT_EQ(application_->Tag, 1);
    EXPECT_TRUE(application_->Terminated());
    EXPECT_EQ(main().windowTitle().toStdString(), "Morvanta");
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

// Every user has permissions 1; the ACL row gives user 2 rights 17 on user 3's data, and carl (4)
// gets none.
TEST_P(MainWindowTest, UserWindowsOpenAsTheRightsAllowAndNeverTwice) {
    const std::string me = GetWindowsUserName().toStdString();
    addUser(2, me, 1);
    addUser(3, "bert", 1);
    addUser(4, "carl", 1);
    exec("insert into acls (orvellar_id, user_id, permissions) values (3, 2, 17)");  // entries and rules
    ScriptedSeam script;
    SeamOverride over(script);
    main().FormShow();
    ASSERT_EQ(application_->Tag, 0);

    std::vector<std::string> made;
    // The makers are replaced after the start, so no real window is made; each fake records
    // "name:kind" and tags its widget the way a real one is tagged.
    for (UserWindowKind kind : {wkActivities, wkCalendar, wkRecurring, wkAppointments})
        main().userWindowMakers[kind] = [&made, kind](const vok::vcl::UserOrGroup& user, int) {
            auto* w = new QWidget;
            Tag(w, userWindowTag(user.id, kind));
            made.push_back(user.userName.toStdString() + ":" + std::to_string(kind));
            return w;
        };
    main().openUserWindows(2);
    // Own windows: all four kinds, in the order openUserWindows makes them.
    EXPECT_EQ(made, (std::vector<std::string>{me + ":4", me + ":2", me + ":3", me + ":1"}));
    made.clear();
    main().openUserWindows(3);
    // For bert, only three kinds are made; there is no ":1" window.
    EXPECT_EQ(made, (std::vector<std::string>{"bert:4", "bert:2", "bert:3"}));

    // Open already: nothing new, and the user's appointment list comes to the front.
    made.clear();
    main().openUserWindows(2);
    EXPECT_TRUE(made.empty());
    // The second call makes nothing and activates the child whose tag is user 2's appointment
    // list, 24.
    EXPECT_EQ(Tag(main().children.ActiveMDIChild()), 24);

    // No right at all.
    script.expectMessage("Keine Rechte", "Fehler", MB_ICONERROR);
    main().openUserWindows(4);
    EXPECT_TRUE(made.empty());
    // An unknown user: silently nothing (a system administrator has rights on every id).
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

TEST_P(MainWindowTest, AnInstanceAtItsLoginIsNotFound) {
    const std::string user = GetWindowsUserName().toStdString();
    addUser(7, "somebody else", -1);
    ScriptedSeam script;
    SeamOverride over(script);
    // Starts true, so if the login modal never shows, the expectation at 417 fails.
    bool foundMeanwhile = true;
    script.expectMessage("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR)
        .expectMessage("Anmeldung abgelehnt", "Error", MB_ICONERROR)
        .expectModal("Login to Orvellar", mrCancel, [&](QDialog&) { foundMeanwhile = published("Morvanta " + user); })
        .expectMessage("Unbekannter Benutzer", "Fehler", MB_OK);
    main().FormShow();
    EXPECT_FALSE(foundMeanwhile);
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

TEST_P(MainWindowTest, TrayClicksBringTheWindowBack) {
    ScriptedSeam script;
    SeamOverride over(script);
    main().FormShow();
    ASSERT_EQ(application_->Tag, 0);
    struct Case {
        long lParam;
        bool shown;
    } cases[] = {{WM_LBUTTONUP, true}, {WM_RBUTTONUP, true}, {0x0201, false}};
    for (const auto& c : cases) {
        // Hidden before each message, so visibility afterwards comes only from that message.
        main().hide();
        application_->Perform(WM_TRAYNOTIFY, 0, c.lParam);
        EXPECT_EQ(main().isVisible(), c.shown) << c.lParam;
    }
}

TEST_P(MainWindowTest, LoggingInAgainAndChangingThePassword) {
    ScriptedSeam script;
    SeamOverride over(script);
    main().FormShow();
    ASSERT_EQ(application_->Tag, 0);

    // A new password, typed twice.
    script.expectModal("Change Password", mrOk, [](QDialog& d) {
        auto& form = dynamic_cast<TChangePasswordForm&>(d);
        form.EditNewPassword->setText("abc");
        form.EditNewPassword2->setText("abc");
    });
    main().Kennwortndern1Click();
    // After the new password is typed twice, the stored hash for user 1 changes to the expected
    // value.
    EXPECT_EQ(scalar("select md5_passwd from user_tab where id = 1"), "90DAD17FCFF9DC007EECF3757E79146E");
    script.expectModal("Change Password", mrOk,
                       [](QDialog& d) { dynamic_cast<TChangePasswordForm&>(d).EditOldPassword->setText("wrong"); });
    EXPECT_THROW(main().Kennwortndern1Click(), Exception);

    // "Anmelden..." with the right password keeps the program; Cancel after a failure ends it.
    const std::string user = GetWindowsUserName().toStdString();
    // The new password "abc" lets the same user in again, so the program keeps running.
    script.expectModal("Login to Orvellar", mrOk, [&](QDialog& d) {
        auto& form = dynamic_cast<TLoginForm&>(d);
        form.EditUserName->setText(QString::fromStdString(user));
        form.EditPassword->setText("abc");
    });
    main().FileLoginClick();
    EXPECT_FALSE(application_->Terminated());
    // OK with the fields left empty fails; Cancel on the second dialog then terminates the
    // application.
    script.expectModal("Login to Orvellar", mrOk)
        .expectMessage("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR)
        .expectModal("Login to Orvellar", mrCancel);
    main().FileLoginClick();
    EXPECT_TRUE(application_->Terminated());
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

// The planner as its program entry runs it, in a process of its own.
// With the arguments "ende" and a file, the user chooses "Ende" once the windows are up, and the
// file gets the moment (milliseconds of the monotonic clock, which both processes share).
ORV_TEST_CHILD(planner) {
    // Only exactly two arguments with "ende" first start the timed "Ende"; any other arguments
    // leave the planner running until it is ended from outside.
    const bool ende = args.size() == 2 && args[0] == "ende";
    TApplication application;
    SessionEnd sessionEnd;
    application.Title("Morvanta");
    PlannerForms made;
    TMainForm& main = *made.MainForm;
    main.show();
    main.FormShow();
    // Exit code 3 tells the parent that the start did not go on.
    if (application.Tag != 0) return 3;
    if (ende) {
        // Reopens the windows saved for the logged-in user by calling openUserWindows for each id.
        restoreOpenWindows(main.children, main.loggedInUser()->id, [&main](int id) { main.openUserWindows(id); });
        // Half a second after the loop starts, the file gets the moment, and then the toolbar's
        // "Ende" is triggered.
        QTimer::singleShot(500, [&main, file = args[1].toStdString()] {
            std::ofstream(file) << monotonicMs();
            main.ToolButton1->trigger();
        });
    }
    application.Run();
    if (!ende) return 4;  // only the end of the session ends it here, with 0
    // Saves the open windows once Run returns, after "Ende".
    saveOpenWindows(main.children);
    return 0;
}

TEST_P(MainWindowTest, AfterEndeTheProcessIsGoneAtOnce) {
    const std::string moment = dir_ + "/ende.txt";
    std::unique_ptr<QProcess> planner = startChild("planner", {"ende", QString::fromStdString(moment)});
    // Waits up to a minute for the child to end; the moment is taken only after it has finished.
    ASSERT_TRUE(planner->waitForFinished(60000));
    const long long gone = monotonicMs();
    EXPECT_EQ(planner->exitStatus(), QProcess::NormalExit);
    // 0 is the code this child returns only on the "Ende" path.
    EXPECT_EQ(planner->exitCode(), 0);
    long long chosen = 0;
    ASSERT_TRUE(std::ifstream(moment) >> chosen) << "the planner never came to \"Ende\"";
    // The threads end without waiting out a time-out: the service's listener would take up to
    // ten seconds to notice a stop by itself.
    EXPECT_LT(gone - chosen, 5000) << "ms from \"Ende\" to the end of the process";
}

TEST_P(MainWindowTest, ASecondStartFindsTheFirstAndEndsWithoutTheDatabase) {
    const std::string title = "Morvanta " + GetWindowsUserName().toStdString();
    // The first instance runs with no arguments, so only a signal ends it.
    std::unique_ptr<QProcess> first = startChild("planner", {});
    QElapsedTimer waited;
    waited.start();
    while (!SingleInstance::find("TApplication", title) && waited.elapsed() < 60000) QThread::msleep(50);
    ASSERT_TRUE(SingleInstance::find("TApplication", title)) << "the first instance never came up";

    ScriptedSeam script;
    SeamOverride over(script);
    script.expectMessage(
        "Orvellar darf nicht zweimal auf dem gleichen Rechner mit der gleichen Kennung gestartet werden.", "Orvellar",
        MB_OK | MB_ICONEXCLAMATION);
    main().FormShow();
    EXPECT_EQ(application_->Tag, 1);
    // The second start ends before it ever opens the database.
    EXPECT_FALSE(main().theDatabase().Connected());
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;

    // The end of the session ends the first instance at once, with exit code 0.
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    // The child returns 4 when Run ends by itself, so exit code 0 shows that the signal ended the
    // process.
    EXPECT_EQ(first->exitCode(), 0);
}

// The planner of a child process, started as its user starts it, with his windows open and a
// recording running in his activity window.
struct RecordingPlanner {
    // The application comes first and the forms last, so the forms are destroyed before the
    // session-end handler and the application.
    TApplication application;
    SessionEnd sessionEnd;
    std::unique_ptr<PlannerForms> made;
    int userId = 0;

    // 0 once the recording runs; else the child's exit code for what failed.
    int start() {
        application.Title("Morvanta");
        made = std::make_unique<PlannerForms>();
        made->MainForm->show();
        made->MainForm->FormShow();
        if (application.Tag != 0) return 3;
        userId = made->MainForm->loggedInUser()->id;
        made->MainForm->openUserWindows(userId);
        auto* activities = made->MainForm->children.find<TActivityForm>(userId);
        if (!activities) return 5;
        activities->StartButtonClick();
        // A negative recordingId means no recording is running.
        return activities->recordingId < 0 ? 6 : 0;
    }
};

ORV_TEST_CHILD(plannerRecording) {
    (void)args;
    RecordingPlanner planner;
    if (const int failed = planner.start()) return failed;
    planner.application.Run();
    return 4;  // only the end of the session ends it here, with 0
}

TEST_P(MainWindowTest, TheEndOfTheSessionWritesTheEndOfARunningRecording) {
    // The system user is id 1 and owns task 17, which the child's activity window records on.
    addUser(1, GetWindowsUserName().toStdString(), -1);
    exec("insert into project (id, name) values (1, 'Kunde A')");
    exec(
        "insert into orvella (id, userid, startdate, enddate, title, project, esteffort) "
        "values (17, 1, '2024-03-01 00:00:00', '2024-03-31 00:00:00', 'Angebot', 1, 8)");
    std::unique_ptr<QProcess> planner = startChild("plannerRecording", {});
    QElapsedTimer waited;
    waited.start();
    // Stops waiting once the recording's row is there, after a minute, or when the child has
    // ended, so a failed start is reported at once with its exit code.
    while (scalar("select count(*) from activities") == "0" && waited.elapsed() < 60000 &&
           planner->state() != QProcess::NotRunning)
        QThread::msleep(50);
    ASSERT_EQ(scalar("select count(*) from activities"), "1")
        << "the recording never started; the planner ended with " << planner->exitCode();
    // Taken before the signal, so a correct end time can only be at or after it.
    const vok::Timestamp signalled = QtSeam().now();
    ::kill(static_cast<pid_t>(planner->processId()), SIGTERM);
    ASSERT_TRUE(planner->waitForFinished(60000));
    EXPECT_EQ(planner->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(planner->exitCode(), 0);
    // Field 1 is endtime.
    auto q = query({"select starttime, endtime from activities"});
    q->Open();
    // The end is the moment of the end of the session, not the start nor an earlier save.
    EXPECT_GE(millisecondsOf(q->Fields(1).AsTimestamp()), millisecondsOf(signalled))
        << "the time up to the end of the session is kept";
}

// The planner with a recording running in the user's activity window while his appointment
// list imports an Outlook file (the first argument). Once a few thousand rows are in the
// import's transaction, it writes the file named by the second argument and goes on showing
// the import's progress window until the end of the session ends it.
ORV_TEST_CHILD(plannerImporting) {
    // Exit code 2 without both the CSV path and the marker path.
    if (args.size() < 2) return 2;
    RecordingPlanner planner;
    if (const int failed = planner.start()) return failed;
    auto* appointments = planner.made->MainForm->children.find<TOrvellaForm>(planner.userId);
    if (!appointments) return 7;

    // Overrides only the file dialog, returning the CSV path, so the import runs without a person
    // choosing a file.
    struct ChosenFile : QtSeam {
        std::string path;
        std::optional<std::string> openFileName(const FileDialogOptions&) override { return path; }
    } chosen;
    chosen.path = args[0].toStdString();
    SeamOverride over(chosen);
    // An interval of 0 makes the check run each time the event loop has nothing pending, and this
    // can happen while the import processes events.
    QTimer halfWay;
    halfWay.setInterval(0);
    QObject::connect(&halfWay, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            // Skips every top-level widget that is not a progress dialog, or that is still below
            // half of its maximum.
            if (!progress || progress->value() < progress->maximum() / 2) continue;
            halfWay.stop();
            std::ofstream(args[1].toStdString()) << "half way\n";
            // From here the child only processes events and never returns to the import, so its
            // transaction stays open until the session end ends the process.
            for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    });
    halfWay.start();
    importOutlook(*appointments);
    // 4 shows the parent that the import finished instead of being cut off.
    return 4;  // the import ended: it should have been ended with the session, with 0
}

TEST_P(MainWindowTest, TheEndOfTheSessionDuringAnImportStoresNothingOfItAndTheEndOfTheRecording) {
    addUser(1, GetWindowsUserName().toStdString(), -1);
    exec("insert into project (id, name) values (1, 'Kunde A')");
    exec(
        "insert into orvella (id, userid, startdate, enddate, title, project, esteffort) "
        "values (17, 1, '2024-03-01 00:00:00', '2024-03-31 00:00:00', 'Angebot', 1, 8)");
    const std::string file = dir_ + "/outlook.csv", halfWay = dir_ + "/half-way";
    {
        // Binary, so the "\r\n" endings are written as they stand.
        std::ofstream csv(file, std::ios::binary);
        csv << "\"Betreff\",\"Beginnt am\",\"Beginnt um\",\"Endet am\",\"Endet um\"\r\n";
        for (int i = 0; i < 6000; ++i) csv << "\"Import " << i << "\",\"01.04.2024\",\"08:00:00\",\"01.04.2024\",\"09:00:00\"\r\n";
    }
    std::unique_ptr<QProcess> planner =
        startChild("plannerImporting", {QString::fromStdString(file), QString::fromStdString(halfWay)});
    QElapsedTimer waited;
    waited.start();
    // Waits up to two minutes for the marker, or until the child ends.
    while (!std::filesystem::exists(halfWay) && waited.elapsed() < 120000 && planner->state() != QProcess::NotRunning)
        QThread::msleep(50);
    ASSERT_TRUE(std::filesystem::exists(halfWay)) << "the import never got half way; the planner ended with "
                                                  << planner->exitCode();
    const vok::Timestamp signalled = QtSeam().now();
    ::kill(static_cast<pid_t>(planner->processId()), SIGTERM);
    ASSERT_TRUE(planner->waitForFinished(60000));
    EXPECT_EQ(planner->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(planner->exitCode(), 0);
    // The import's transaction never committed, so none of its rows are stored.
    EXPECT_EQ(scalar("select count(*) from orvella where title like 'Import %'"), "0") << "nothing of the import";
    auto q = query({"select endtime from activities"});
    q->Open();
    ASSERT_FALSE(q->Eof());
    // The recording's end is at or after the signal, even though the import was rolled back.
    EXPECT_GE(millisecondsOf(q->Fields(0).AsTimestamp()), millisecondsOf(signalled))
        << "the recording's end is stored all the same";
}

TEST_P(MainWindowTest, AutomaticModeFallsBackToTheLocalDatabaseSilently) {
    // The server alias points into /proc, where no database can be made, so automatic mode has to
    // use the local alias.
    useAliases("[ORVELLA]\ndriver=sqlite\npath=/proc/orvellar-nowhere/test.db\n[ORVELLA_LOCAL]\ndriver=sqlite\npath=" +
               dir_ + "/local.db\n");
    ScriptedSeam script;
    SeamOverride over(script);
    main().FormShow();
    EXPECT_EQ(application_->Tag, 0);
    // The fallback shows no message, and the local database holds only the first start's user row.
    EXPECT_EQ(main().theDatabase().AliasName(), "ORVELLA_LOCAL");
    EXPECT_EQ(scalar("select count(*) from user_tab"), "1");
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

// A team whose aliases file names only the server, as the README shows, on a day the server is
// down: nothing listens at its port. The other aliases are the defaults in the user's data
// folder, here the test's own.
class TeamServerDownTest : public ::testing::Test, protected PlannerProgram {
protected:
    void SetUp() override {
        // Keeps each variable's old value, or none when it was unset, so TearDown can put it back.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) kept_.emplace_back(name, std::getenv(name));
        ::setenv("XDG_CONFIG_HOME", folder_.path("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", folder_.path("data").c_str(), 1);
        // Bound but not listening: a connection there is refused at once.
        port_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(port_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(port_, reinterpret_cast<sockaddr*>(&address), &length);
        portNumber_ = std::to_string(ntohs(address.sin_port));
        // Names only the server alias, as postgresql on the refused port.
        std::ofstream(folder_.path("aliases.ini"))
            << "[ORVELLA]\ndriver=postgresql\nhost=127.0.0.1\nport=" << portNumber_
            << "\ndbname=orvella\nuser=orvella\n";
        ::setenv("VOK_ALIASES", folder_.path("aliases.ini").c_str(), 1);
        // The session is reopened after the environment and VOK_ALIASES have changed.
        Session().Close();
        Session().Open();
        startPlanner();
    }
    void TearDown() override {
        // The planner goes before the session closes and the socket is released.
        endPlanner();
        Session().Close();
        if (port_ >= 0) ::close(port_);
        ::unsetenv("VOK_ALIASES");
        // Restores each variable it kept, or unsets it when it had no value.
        for (auto& [name, value] : kept_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // Writes the database mode under the planner's key; this suite writes 2 for network mode.
    static void databaseMode(int mode) {
        TRegistry key;
        ASSERT_TRUE(key.OpenKey(orvellarKey, true));
        key.WriteInteger("Database", mode);
    }

    TemporaryDirectory folder_;
    std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
    int port_ = -1;
    std::string portNumber_;
};

TEST_F(TeamServerDownTest, AutomaticModeRunsOnTheDefaultLocalDatabase) {
    // With only the server named, the local and backup aliases lie under XDG_DATA_HOME/vok, here
    // the test's folder.
    EXPECT_EQ(Session().alias("ORVELLA_LOCAL").path, folder_.path("data/vok/orvella_local.db"));
    EXPECT_EQ(Session().alias("ORVELLA_BACKUP").path, folder_.path("data/vok/orvella_backup.db"));
    ScriptedSeam script;
    SeamOverride over(script);
    forms_->MainForm->FormShow();
    EXPECT_EQ(application_->Tag, 0) << "the start-up went on";
    EXPECT_EQ(forms_->MainForm->theDatabase().AliasName(), "ORVELLA_LOCAL");
    // The local database file is made there by the start.
    EXPECT_TRUE(std::filesystem::exists(folder_.path("data/vok/orvella_local.db")));
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

TEST_F(TeamServerDownTest, NetworkModeNamesTheRefusedConnection) {
    // Network mode must not fall back to the local database.
    databaseMode(2);
    std::string cause;
    try {
        // Opens the server alias directly to get the driver's own error text, which the start is
        // expected to show.
        TDatabase probe;
        probe.DatabaseName("probe");
        probe.AliasName("ORVELLA");
        probe.Open();
        FAIL() << "something listens at port " << portNumber_;
    } catch (const EDatabaseError& e) {
        cause = e.what();
    }
    // The error must name the port, proving it comes from the refused connection.
    EXPECT_NE(cause.find(portNumber_), std::string::npos) << "the server's own message: " << cause;
    ScriptedSeam script;
    SeamOverride over(script);
    // The start shows that same text after its own prefix, and then ends with Tag 1.
    script.expectMessage("Fehler beim Öffnen der Datenbank:\n" + cause, "Fehler", MB_OK);
    forms_->MainForm->FormShow();
    EXPECT_EQ(application_->Tag, 1) << "the start-up ended";
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}
