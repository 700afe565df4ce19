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
#include "planner/core/Dataunit.h"
#include "platform/db/PgConnection.h"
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
    int messageBox(const std::string& text, const std::string&, unsigned) override {
        if (boxes.empty()) firstShown = std::chrono::steady_clock::now();
        boxes.push_back(text);
        if (open > 0) ++openedWhileOpen;
        ++open;
        if (open == 1 && keepOpenMs > 0) QTest::qWait(keepOpenMs);
        --open;
        return IDOK;
    }
};

bool reportsTheOutage(const std::string& box) {
    for (const char* start : {"Keine Verbindung zum Datenbankserver.\n\n",
                              "Die Verbindung zum Datenbankserver ist unterbrochen.\n\n"})
        if (box.rfind(start, 0) == 0 && box.size() > std::string(start).size()) return true;
    return false;
}

}  // namespace

class OutageWindowsTest : public OrvellaTest {
protected:
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        const std::optional<std::string> socket = serverUnixSocket();
        if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
        relay_ = std::make_unique<TcpRelay>(*socket);
        // The planner's connection goes through the relay from now on.
        db_.reset();
        useAliases("[TESTDB]\n" + aliasTarget() + "host=127.0.0.1\nport=" + std::to_string(relay_->port()) +
                   "\nsslmode=disable\nconnect_timeout=2\n");
        db_ = std::make_unique<TDatabase>();
        db_->DatabaseName("OrvellarDB");
        db_->AliasName("TESTDB");
        db_->LoginPrompt(false);
        db_->Open();
        boxes.setNow(march(4, 12));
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

TEST_P(OutageWindowsTest, AStoreHeldUpByAnotherPlannersLockIsGivenUpAfterTheTimeOutAndTheDialogGoesOn) {
    add({.id = 5, .title = "Besprechung", .start = march(5, 9), .end = march(5, 10)});
    dynamic_cast<PgConnection&>(db_->connection()).statementTimeout(std::chrono::milliseconds(1000));
    // Another planner changes the row and keeps its transaction open.
    server_->connection().begin();
    server_->connection().prepare("update " + schema_ + ".orvella set description = 'anderer Planer' where id = 5")->execute({});
    const TModalResult result = editWithTitle(5, "Planung", [&](TEditDateDialog& dialog) {
        const auto clicked = std::chrono::steady_clock::now();
        QTest::mouseClick(dialog.ButtonOk, Qt::LeftButton);
        EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(3)) << "the window is back soon";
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
    // A statement without an answer is given up at the time-out.
    dynamic_cast<PgConnection&>(db_->connection()).statementTimeout(std::chrono::milliseconds(1000));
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
        boxes.boxes.clear();
        boxes.openedWhileOpen = 0;
        boxes.setNow(march(4, 12, minute++));
        TEditDateDialog editDialog;
        TAlarmDialog alarmDialog;
        TOrvellaForm list(editDialog, alarmDialog);
        list.setUser(7, "anna", -1);
        TtheDataModule module;
        QCheckBox autoActivity;
        TExportActivitiesDialog exportDialog;
        TActivityForm activities(module, autoActivity, exportDialog);
        activities.setUser(7, "anna", -1);
        list.show();
        activities.show();
        activities.StartButtonClick();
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
        for (int wait = 0; wait < 500 && boxes.boxes.empty(); ++wait) QTest::qWait(20);
        EXPECT_LT(boxes.firstShown - broken, std::chrono::seconds(3))
            << c.name << ": the window waits no longer than the time-out for an answer";
        EXPECT_TRUE(list.theTimer.isActive()) << c.name << ": armed again for the next minute";
        list.theTimer.stop();
        activities.AutoSaveTimer.stop();
        EXPECT_GE(listChecks, 1) << c.name;
        EXPECT_GE(autoSaves, 1) << c.name << ": the auto-save ran while the box was open";
        EXPECT_EQ(boxes.openedWhileOpen, 0) << c.name << ": one box for the one cause";
        ASSERT_FALSE(boxes.boxes.empty()) << c.name;
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << c.name << ": " << boxes.boxes[0];

        // Back on line, both go on.
        relay_->mend();
        boxes.keepOpenMs = 0;
        boxes.boxes.clear();
        boxes.setNow(march(4, 12, minute + 5));
        if (minute == 1) boxes.expectModal("Besprechung", mrCancel);
        list.theTimerTimer();
        activities.AutoSaveTimerTimer();
        EXPECT_TRUE(boxes.boxes.empty()) << c.name << ": " << boxes.boxes.front();
        EXPECT_EQ(stored("select endtime from " + schema_ + ".activities where id = " +
                         std::to_string(activities.recordingId)),
                  formatTimestamp(march(4, 12, minute + 5)))
            << c.name;
    }
}
