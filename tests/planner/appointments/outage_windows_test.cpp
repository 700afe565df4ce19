// The planner's windows on the team server when the network fails, driven with keys and clicks:
// the planner reaches the server through a relay that the test cuts and mends. A dialog keeps
// what the user typed through an outage and stores it once when the server is back; a statement
// held up by another planner's lock is given up after the statement time-out and the dialog
// goes on; windows whose timers meet the same outage show one box for it at a time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

#include "OrvellaEntries.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "platform/db/PgConnection.h"
#include "platform/db/UnansweredWrite.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/db/TcpRelay.h"

namespace {

// Answers every message box with OK and notes its text. While the first box is open the event
// loop runs on for a while, as under a real box, so that timers fire meanwhile.
struct BoxRecorder : ScriptedSeam {
    std::vector<std::string> boxes;
    int open = 0, openedWhileOpen = 0;
    int keepOpenMs = 0;
    std::chrono::steady_clock::time_point firstShown;
    // How often the connection tried to reach the server again, and how often while a box was open.
    std::function<std::uint64_t()> reconnects = [] { return std::uint64_t{0}; };
    std::uint64_t reconnectsWhileOpen = 0;
    int messageBox(const std::string& text, const std::string&, unsigned) override {
        if (boxes.empty()) firstShown = std::chrono::steady_clock::now();
        boxes.push_back(text);
        if (open > 0) ++openedWhileOpen;
        ++open;
        if (open == 1 && keepOpenMs > 0) {
            const std::uint64_t before = reconnects();
            QTest::qWait(keepOpenMs);
            reconnectsWhileOpen += reconnects() - before;
        }
        --open;
        return IDOK;
    }
};

bool reportsTheOutage(const std::string& box) {
    for (const char* start :
         {"Keine Verbindung zum Datenbankserver.\n\n", "Die Verbindung zum Datenbankserver ist unterbrochen.\n\n"})
        if (box.rfind(start, 0) == 0 && box.size() > std::string(start).size()) return true;
    return false;
}

// Anna's list window and her activity window, shown, with a recording started on her task.
struct PlannerWindows {
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm list{editDialog, alarmDialog};
    TtheDataModule module;
    QCheckBox autoActivity;
    TExportActivitiesDialog exportDialog;
    TActivityForm activities{module, autoActivity, exportDialog};
    PlannerWindows() {
        list.setUser(7, "anna", -1);
        activities.setUser(7, "anna", -1);
        list.show();
        activities.show();
        activities.StartButtonClick();
    }
};

}  // namespace

class OutageWindowsTest : public OrvellaTest {
protected:
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        const std::optional<std::string> socket = serverUnixSocket();
        if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
        relay_ = std::make_unique<TcpRelay>(*socket);
        connectThroughRelay(20);
        boxes.setNow(march(4, 12));
    }
    // The planner's connection goes through the relay from now on; connecting gives up after
    // that many seconds.
    void connectThroughRelay(int connectTimeout) {
        db_.reset();
        useAliases("[TESTDB]\n" + aliasTarget() + "host=127.0.0.1\nport=" + std::to_string(relay_->port()) +
                   "\nsslmode=disable\nconnect_timeout=" + std::to_string(connectTimeout) + "\n");
        db_ = std::make_unique<TDatabase>();
        db_->DatabaseName("OrvellarDB");
        db_->AliasName("TESTDB");
        db_->LoginPrompt(false);
        db_->Open();
    }
    void TearDown() override {
        if (!IsSkipped())
            for (const std::string& p : boxes.problems()) ADD_FAILURE() << p;
        db_.reset();
        Session().Close();
        relay_.reset();
        OrvellaTest::TearDown();
    }

    // What the server holds, asked past the relay.
    std::string stored(const std::string& sql) {
        auto q = server_->connection().prepare(sql);
        q->execute({});
        return q->fetch() ? q->value(0).toSqlText() : "(none)";
    }

    // Shows the edit dialog as the list window does (a new entry for 0) and types the title into
    // it; act runs while it is open.
    TModalResult editWithTitle(int editId, const char* typed, const std::function<void(TEditDateDialog&)>& act) {
        TEditDateDialog dialog;
        dialog.editId = editId;
        dialog.readOnly = false;
        dialog.userId = 7;
        boxes.expectModal(editId ? "Termin bearbeiten" : "Neuer Termin", mrOk, [&](QDialog&) {
            showForTyping(dialog);
            dialog.DBEditTitle->setFocus();
            dialog.DBEditTitle->selectAll();
            QTest::keyClicks(dialog.DBEditTitle, typed);
            act(dialog);
        });
        return dialog.ShowModal();
    }

    // A statement (connecting again included) is given up after a second: an outage is met soon.
    void shortTimeOut() { pg().statementTimeout(std::chrono::milliseconds(1000)); }
    // The link is back: connecting and answering may take a busy machine longer than that second.
    void mend() {
        relay_->mend();
        pg().statementTimeout(std::chrono::seconds(30));
    }
    PgConnection& pg() { return dynamic_cast<PgConnection&>(db_->connection()); }

    std::unique_ptr<TcpRelay> relay_;
    BoxRecorder boxes;
    SeamOverride boxesOverride_{boxes};
};
INSTANTIATE_TEST_SUITE_P(Backends, OutageWindowsTest, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(OutageWindowsTest, ANewEntryKeepsItsTypedValuesThroughAnOutageAndIsStoredOnceWhenTheServerIsBack) {
    const TModalResult result = editWithTitle(0, "Zahnarzt", [&](TEditDateDialog& dialog) {
        relay_->cut();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_EQ(dialog.OrvellaTable.State(), dsInsert);
        EXPECT_EQ(dialog.DBEditTitle->text(), "Zahnarzt");
        EXPECT_EQ(dialog.OrvellaTable.FieldByName("TITLE").AsUtf8(), "Zahnarzt");
        EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella"), "0");

        relay_->mend();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.boxes.size(), 1u) << "no further box";
        EXPECT_FALSE(dialog.isVisible()) << "closed by its OK";
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella where title = 'Zahnarzt' and userid = 7"), "1");
    EXPECT_EQ(stored("select count(*) from " + schema_ + ".orvella"), "1");
}

// The first OK or Start of each case meets a broken link; the same click again, once the link is
// back, stores the row once: the row the first attempt left is taken when it holds what was sent.
struct LostAnswerCase {
    const char* name;
    bool landed;      // the server stored the first attempt: only the answer to the insert is lost
    bool otherTakes;  // another planner's row takes the id meanwhile
    // Breaks the link: the id is read, then the insert meets the break.
    void breakLink(TcpRelay& relay) const {
        relay.stallAt("insert into", landed ? TcpRelay::Stall::answers : TcpRelay::Stall::everything);
    }
};
const LostAnswerCase lostAnswerCases[] = {
    {"the answer is lost after the commit", true, false},
    {"the statement never arrives", false, false},
    {"the statement never arrives and another planner takes the id", false, true},
};

TEST_P(OutageWindowsTest, ANewEntryWhoseAnswerWasLostIsStoredOnceWhenOkIsPressedAgain) {
    const std::string count = "select count(*) from " + schema_ + ".orvella";
    for (const LostAnswerCase& c : lostAnswerCases) {
        shortTimeOut();
        server_->connection().prepare("delete from " + schema_ + ".orvella")->execute({});
        boxes.boxes.clear();
        int triedId = 0;
        const TModalResult result = editWithTitle(0, "Zahnarzt", [&](TEditDateDialog& dialog) {
            c.breakLink(*relay_);
            QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            triedId = dialog.editId;
            EXPECT_EQ(stored(count), c.landed ? "1" : "0") << c.name;
            relay_->cut();
            mend();
            if (c.otherTakes)
                server_->connection()
                    .prepare("insert into " + schema_ + ".orvella (id, userid, title, startdate, enddate) values (" +
                             std::to_string(triedId) + ", 8, 'Bert', '2024-03-05 09:00', '2024-03-05 10:00')")
                    ->execute({});
            QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible()) << c.name << ": closed by its OK";
        });
        EXPECT_EQ(result, mrOk) << c.name;
        ASSERT_EQ(boxes.boxes.size(), c.landed ? 2u : 1u) << c.name;
        if (c.landed) {
            EXPECT_EQ(boxes.boxes[1], storedBeforeLossMessage) << c.name;
        }
        EXPECT_EQ(stored(count + " where title = 'Zahnarzt' and userid = 7"), "1") << c.name;
        EXPECT_EQ(stored(count), c.otherTakes ? "2" : "1") << c.name;
        EXPECT_EQ(stored("select id from " + schema_ + ".orvella where title = 'Zahnarzt'"),
                  std::to_string(c.otherTakes ? triedId + 1 : triedId))
            << c.name;
    }
}

TEST_P(OutageWindowsTest, AStartWhoseAnswerWasLostRecordsIntoOneRowWhenStartIsPressedAgain) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    const std::string count = "select count(*) from " + schema_ + ".activities";
    for (const LostAnswerCase& c : lostAnswerCases) {
        shortTimeOut();
        server_->connection().prepare("delete from " + schema_ + ".activities")->execute({});
        boxes.boxes.clear();
        TtheDataModule module;
        QCheckBox autoActivity;
        TExportActivitiesDialog exportDialog;
        TActivityForm activities(module, autoActivity, exportDialog);
        activities.setUser(7, "anna", -1);
        showForTyping(activities);
        boxes.setNow(march(4, 12));
        c.breakLink(*relay_);
        QTest::mouseClick(activities.StartButton, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];
        EXPECT_LT(activities.recordingId, 0) << c.name << ": nothing records";
        EXPECT_EQ(stored(count), c.landed ? "1" : "0") << c.name;
        relay_->cut();
        mend();
        // The id the first attempt tried is the next after every stored one.
        if (c.otherTakes)
            server_->connection()
                .prepare("insert into " + schema_ +
                         ".activities (id, task, starttime, endtime) values "
                         "(1, 99, '2024-03-04 11:00', '2024-03-04 11:30')")
                ->execute({});

        boxes.setNow(march(4, 12, 1));
        QTest::mouseClick(activities.StartButton, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), c.landed ? 2u : 1u) << c.name;
        if (c.landed) {
            EXPECT_EQ(boxes.boxes[1], storedBeforeLossMessage) << c.name;
        }
        ASSERT_GE(activities.recordingId, 0) << c.name;
        EXPECT_EQ(stored(count + " where task = 20"), "1") << c.name;
        EXPECT_EQ(stored(count), c.otherTakes ? "2" : "1") << c.name;
        EXPECT_EQ(
            stored("select id || ' ' || to_char(starttime, 'HH24:MI') from " + schema_ + ".activities where task = 20"),
            std::to_string(activities.recordingId) + " 12:01")
            << c.name << ": the recording starts at the click that stored it";
        activities.StopButtonClick();
    }
}

TEST_P(OutageWindowsTest, AStoreHeldUpByAnotherPlannersLockIsGivenUpAfterTheTimeOutAndTheDialogGoesOn) {
    add({.id = 5, .title = "Besprechung", .start = march(5, 9), .end = march(5, 10)});
    shortTimeOut();
    // Another planner changes the row and keeps its transaction open.
    server_->connection().begin();
    server_->connection()
        .prepare("update " + schema_ + ".orvella set description = 'anderer Planer' where id = 5")
        ->execute({});
    const TModalResult result = editWithTitle(5, "Planung", [&](TEditDateDialog& dialog) {
        const auto clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        // Held up without end but for the 1 s time-out; ten times that on a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10)) << "the window is back soon";
        settle();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].rfind("Die Datenbank hat nicht rechtzeitig geantwortet; die Anweisung wurde "
                                       "abgebrochen.\n\n",
                                       0),
                  0u)
            << boxes.boxes[0];
        EXPECT_EQ(dialog.OrvellaTable.State(), dsEdit);
        EXPECT_EQ(dialog.DBEditTitle->text(), "Planung");

        server_->connection().rollback();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(row(5, "title"), "Planung");
}

TEST_P(OutageWindowsTest, WindowsWhoseTimersMeetTheSameOutageShowOneBoxForIt) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    add({.id = 21, .title = "Besprechung", .start = march(4, 15), .end = march(4, 16), .alarm = march(4, 11)});
    struct Case {
        const char* name;
        void (TcpRelay::*breakLink)();
    } cases[] = {
        // Both windows find the connection ended and cannot open it again.
        {"the link is cut", &TcpRelay::cut},
        // The list's statement goes unanswered; the auto-save cannot connect in time: the
        // server's words differ, the cause is the same.
        {"the link stalls", &TcpRelay::stall},
    };
    int minute = 0;
    for (const Case& c : cases) {
        // A statement without an answer is given up at the time-out.
        shortTimeOut();
        boxes.boxes.clear();
        boxes.openedWhileOpen = 0;
        boxes.setNow(march(4, 12, minute++));
        PlannerWindows windows;
        TOrvellaForm& list = windows.list;
        TActivityForm& activities = windows.activities;
        ASSERT_GE(activities.recordingId, 0) << c.name;

        ((*relay_).*c.breakLink)();
        int listChecks = 0, autoSaves = 0;
        QObject::connect(&list.theTimer, &QTimer::timeout, [&] { ++listChecks; });
        QObject::connect(&activities.AutoSaveTimer, &QTimer::timeout, [&] { ++autoSaves; });
        // The list's minute check meets the outage first; while its box is open the
        // recording's auto-save meets it too.
        boxes.keepOpenMs = 4000;
        const auto broken = std::chrono::steady_clock::now();
        list.theTimer.start(50);
        activities.AutoSaveTimer.start(300);
        // A stalled link answers never; the 1 s statement time-out ends the wait.
        for (int wait = 0; wait < 1000 && boxes.boxes.empty(); ++wait) QTest::qWait(20);
        EXPECT_LT(boxes.firstShown - broken, std::chrono::seconds(10))
            << c.name << ": the window waits no longer than the time-out for an answer";
        EXPECT_TRUE(list.theTimer.isActive()) << c.name << ": armed again for the next minute";
        list.theTimer.stop();
        activities.AutoSaveTimer.stop();
        EXPECT_GE(listChecks, 1) << c.name;
        EXPECT_GE(autoSaves, 1) << c.name << ": the auto-save ran while the box was open";
        EXPECT_EQ(boxes.openedWhileOpen, 0) << c.name << ": one box for the one cause";
        ASSERT_FALSE(boxes.boxes.empty()) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];

        // Back on line, both go on (connected again first: a timer's brief attempt may not
        // finish in time on a busy machine).
        mend();
        pg().prepare("select 1")->execute({});
        boxes.keepOpenMs = 0;
        boxes.boxes.clear();
        boxes.setNow(march(4, 12, minute + 5));
        if (minute == 1) boxes.expectModal("Besprechung", mrCancel);
        list.theTimerTimer();
        activities.AutoSaveTimerTimer();
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();
        EXPECT_EQ(stored("select endtime from " + schema_ +
                         ".activities where id = " + std::to_string(activities.recordingId)),
                  formatTimestamp(march(4, 12, minute + 5)))
            << c.name;
    }
}

TEST_P(OutageWindowsTest, MinuteTicksOnAStalledLinkTryTheServerAtMostOncePerIntervalAndNeverHoldTheWindow) {
    addProject(1, "Kunde A");
    add({.id = 20, .title = "Angebot", .start = march(1), .end = march(29), .effort = 8, .project = 1});
    // A server that takes its time to accept a connection is waited for as long as the user waits.
    connectThroughRelay(8);
    auto& connection = dynamic_cast<PgConnection&>(db_->connection());
    // The statement time-out and the interval between the timers' attempts, at a small scale.
    const auto timeout = std::chrono::seconds(10);
    const auto interval = std::chrono::milliseconds(1000);
    connection.statementTimeout(timeout);
    connection.backgroundReconnectInterval(interval);
    boxes.reconnects = [&] { return connection.traffic().reconnects; };
    PlannerWindows windows;
    TOrvellaForm& list = windows.list;
    TActivityForm& activities = windows.activities;
    ASSERT_GE(activities.recordingId, 0);
    int listTicks = 0;
    QObject::connect(&list.theTimer, &QTimer::timeout, [&] { ++listTicks; });
    int minute = 1;
    // The clock at that many minutes past noon (a long stall on a busy machine takes hours of ticks).
    auto at = [](int minutes) { return timestampOfMilliseconds(millisecondsOf(march(4, 12)) + 60'000LL * minutes); };
    // One minute tick of both windows, as their timers give it.
    auto tick = [&] {
        boxes.setNow(at(minute++));
        const int before = listTicks;
        list.theTimer.start(0);
        activities.AutoSaveTimer.start(0);
        for (int wait = 0; wait < 1000 && listTicks == before; ++wait) QTest::qWait(10);
    };

    relay_->stall();
    // The first tick's statement goes unanswered until the time-out; then the link counts as broken.
    boxes.keepOpenMs = 300;
    tick();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];

    // The stall lasts: ticks come many times per interval. The window answers between them.
    const std::uint64_t attemptsBefore = connection.traffic().reconnects;
    auto last = std::chrono::steady_clock::now();
    const auto stalled = last;
    std::chrono::steady_clock::duration longestGap{};
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    probe.start(20);
    while (std::chrono::steady_clock::now() - stalled < 4 * interval) tick();
    probe.stop();
    const auto lasted = std::chrono::steady_clock::now() - stalled;
    const std::uint64_t attempts = connection.traffic().reconnects - attemptsBefore;
    EXPECT_GE(attempts, 1u) << "the timers do try again";
    EXPECT_LE(attempts, static_cast<std::uint64_t>(lasted / (interval * 19 / 20)) + 1) << "at most one per interval";
    EXPECT_EQ(boxes.reconnectsWhileOpen, 0u) << "none while the outage is reported";
    // A tick that waited for the server would hold the window for the connect or statement
    // time-out (8 s, 10 s); one that tries briefly holds it half a second.
    EXPECT_LT(longestGap, std::chrono::seconds(6));

    // Back on line: a tick that tries again reaches the server and stores the recording. (On a
    // busy machine a brief attempt may not finish its connection in time; the next one tries.)
    relay_->mend();
    boxes.keepOpenMs = 0;
    bool reconnected = false;
    for (int n = 0; n < 3000 && !reconnected; ++n) {
        const std::uint64_t before = connection.traffic().reconnects;
        const std::size_t shown = boxes.boxes.size();
        tick();
        reconnected = connection.traffic().reconnects != before && boxes.boxes.size() == shown;
    }
    ASSERT_TRUE(reconnected) << "no tick reached the server again";
    const std::size_t shown = boxes.boxes.size();
    tick();
    EXPECT_EQ(boxes.boxes.size(), shown);
    EXPECT_EQ(
        stored("select endtime from " + schema_ + ".activities where id = " + std::to_string(activities.recordingId)),
        formatTimestamp(at(minute - 1)));
}
