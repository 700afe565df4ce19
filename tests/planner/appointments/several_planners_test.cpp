// Several planners of one user on one database, each with its own connection: an alarm
// answered by one is not shown again by another that has not shown it yet, a later answer
// never overwrites a newer one, and every due command runs exactly once; with two
// connections in one process and with two real processes at once.
#include <gtest/gtest.h>

#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <utility>

#include "OrvellaEntries.h"
#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/OrvellaData.h"
#include "platform/db/TQuery.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/SignalFiles.h"

namespace {

constexpr const char* otherDatabase = "OtherPlanner";

// A second planner's connection to the test database.
struct OtherPlanner {
    TDatabase database;
    TQuery dueRows;
    OtherPlanner() {
        database.DatabaseName(otherDatabase);
        database.AliasName("TESTDB");
        database.LoginPrompt(false);
        prepareDueRowsQuery(dueRows, otherDatabase);
    }
};

// Presents an alarm by noting its caption and answering as told.
AlarmPresenter answering(std::vector<std::string>& shown, TModalResult result, const char* amount, int unit,
                         std::function<void()> whileOpen = {}) {
    return [&shown, result, amount, unit, whileOpen](AlarmPrompt& prompt) {
        shown.push_back(prompt.caption);
        if (whileOpen) whileOpen();
        prompt.amount = amount;
        prompt.unit = unit;
        return result;
    };
}

}  // namespace

class SeveralPlannersTest : public OrvellaTest {
protected:
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        script.setNow(march(4, 12));
        prepareDueRowsQuery(mine, "OrvellarDB");
    }
    void TearDown() override {
        if (!IsSkipped())
            for (const auto& p : script.problems()) ADD_FAILURE() << p;
        OrvellaTest::TearDown();
    }
    TQuery mine;
};
ORV_BOTH_BACKENDS(SeveralPlannersTest);

TEST_P(SeveralPlannersTest, WhatOnePlannerAnsweredOrRanTheOtherLeavesAlone) {
    add({.id = 1, .title = "Besprechung", .start = march(4, 15), .end = march(4, 16), .alarm = march(4, 11)});
    add({.id = 2,
         .title = "Telefonat",
         .start = march(4, 15),
         .end = march(4, 16),
         .alarm = march(4, 11),
         .command = "call"});
    add({.id = 3, .title = "Sicherung", .start = march(4, 11), .end = march(4, 12), .command = "backup"});
    OtherPlanner other;
    std::vector<std::string> shownHere, shownThere;
    // The other planner shows the first alarm; while it is open, this planner checks in full:
    // it shows both alarms too, snoozes them and runs both commands.
    script.expectCommand("call");
    script.expectCommand("backup");
    const auto checkHere = [&] {
        std::vector<std::pair<int, const char*>> answers{{auHours, "1"}, {auHours, "2"}};
        checkDueRows(mine, 7, [&](AlarmPrompt& prompt) {
            shownHere.push_back(prompt.caption);
            prompt.unit = answers.front().first;
            prompt.amount = answers.front().second;
            answers.erase(answers.begin());
            return mrOk;
        });
    };
    checkDueRows(other.dueRows, 7, answering(shownThere, mrCancel, "", auMinutes, checkHere));
    EXPECT_EQ(shownHere, (std::vector<std::string>{"Besprechung", "Telefonat"}));
    EXPECT_EQ(shownThere, (std::vector<std::string>{"Besprechung"})) << "the answered second alarm is not shown";
    EXPECT_EQ(row(1, "alarmdate"), "04.03.2024 13:00:00") << "the later cancel does not overwrite the snooze";
    EXPECT_EQ(row(2, "alarmdate, command"), "04.03.2024 14:00:00,");
    EXPECT_EQ(row(3, "command"), "");
}

TEST_P(SeveralPlannersTest, ACommandStartsOnlyForThePlannerThatClaimedItsRow) {
    add({.id = 1,
         .title = "Alarm",
         .start = march(4, 11),
         .end = march(4, 12),
         .alarm = march(4, 11, 30),
         .command = "first"});
    add({.id = 2, .title = "Sicherung", .start = march(4, 11), .end = march(4, 12), .command = "second"});
    OtherPlanner other;
    std::vector<std::string> shown;
    // Both planners show the alarm at once; the one that answers first runs the command.
    script.expectCommand("first");
    script.expectCommand("second");
    checkDueRows(mine, 7, answering(shown, mrOk, "", auMinutes, [&] {
                     std::vector<std::string> shownThere;
                     checkDueRows(other.dueRows, 7, answering(shownThere, mrOk, "", auMinutes));
                     EXPECT_EQ(shownThere.size(), 1u);
                 }));
    EXPECT_EQ(row(1, "alarmdate, command"), ",");
    EXPECT_EQ(row(2, "command"), "");
}

namespace {

// A planner process of user 7 at 12:00 on its own connection. Once its connection is open it
// writes "<name>.ready", waits for "<name>.go" and runs one minute check, writing each started
// command and each shown alarm to "<name>.report"; every alarm it answers is snoozed by the
// hours given. A holding planner keeps the first alarm it shows open: it writes
// "<name>.showing" and answers only once "<name>.answer" is there.
ORV_TEST_CHILD(planner_check) {
    const std::string folder = args.value(0).toStdString() + "/", name = folder + args.value(1).toStdString();
    const std::string hours = args.value(2).toStdString();
    bool hold = args.value(3) == "hold";
    struct Recording : ScriptedSeam {
        std::ofstream* report = nullptr;
        bool startCommand(const std::string& commandLine) override {
            *report << "command " << commandLine << "\n";
            return true;
        }
    } seam;
    std::ofstream report(name + ".report");
    seam.report = &report;
    seam.setNow(march(4, 12));
    SeamOverride over(seam);
    OtherPlanner planner;
    planner.database.Open();
    touch(name + ".ready");
    if (!waitFor(name + ".go")) return 2;
    bool waited = true;
    checkDueRows(planner.dueRows, 7, [&](AlarmPrompt& prompt) {
        report << "alarm " << prompt.caption << std::endl;
        if (std::exchange(hold, false)) {
            touch(name + ".showing");
            waited = waitFor(name + ".answer");
        }
        prompt.amount = hours;
        prompt.unit = auHours;
        return mrOk;
    });
    return waited ? 0 : 2;
}

// Two planner processes of one user: "first" and "second".
class TwoPlannerProcesses {
public:
    TwoPlannerProcesses(const std::string& folder, const char* firstHours, const char* secondHours, bool secondHolds)
        : folder_(folder) {
        const QString dir = QString::fromStdString(folder);
        first_ = startChild("planner_check", {dir, "first", firstHours, ""});
        second_ = startChild("planner_check", {dir, "second", secondHours, secondHolds ? "hold" : ""});
        ready_ = waitFor(folder + "/first.ready") && waitFor(folder + "/second.ready");
    }
    bool ready() const { return ready_; }
    // Writes the signal file of one of them.
    void signal(const char* file) { touch(folder_ + "/" + file); }
    bool finished(const char* name) {
        QProcess& child = std::string(name) == "first" ? *first_ : *second_;
        return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }
    // What the report of one of them holds of a kind ("command", "alarm"), in order.
    std::vector<std::string> reported(const char* name, const std::string& kind) const {
        std::vector<std::string> lines;
        std::ifstream report(folder_ + "/" + name + ".report");
        for (std::string line; std::getline(report, line);)
            if (line.rfind(kind + " ", 0) == 0) lines.push_back(line.substr(kind.size() + 1));
        return lines;
    }

private:
    std::string folder_;
    std::unique_ptr<QProcess> first_, second_;
    bool ready_ = false;
};

}  // namespace

TEST_P(SeveralPlannersTest, TwoPlannerProcessesRunEachCommandOnce) {
    constexpr int commands = 150;
    for (int i = 1; i <= commands; ++i)
        add({.id = i,
             .title = "Befehl",
             .start = march(4, 11),
             .end = march(4, 12),
             .command = "cmd" + std::to_string(i)});
    TwoPlannerProcesses planners(dir_, "1", "1", false);
    ASSERT_TRUE(planners.ready());
    planners.signal("first.go");  // both at once
    planners.signal("second.go");
    ASSERT_TRUE(planners.finished("first"));
    ASSERT_TRUE(planners.finished("second"));
    std::map<std::string, int> started;
    for (const char* name : {"first", "second"})
        for (const std::string& command : planners.reported(name, "command")) ++started[command];
    EXPECT_EQ(started.size(), static_cast<std::size_t>(commands));
    for (const auto& [command, times] : started) EXPECT_EQ(times, 1) << command;
    EXPECT_EQ(scalar("select count(*) from orvella where command is not null"), "0");
}

TEST_P(SeveralPlannersTest, AnAlarmOnePlannerProcessAnsweredTheOtherNeitherShowsNorOverwrites) {
    for (int i = 1; i <= 3; ++i)
        add({.id = i,
             .title = "Alarm " + std::to_string(i),
             .start = march(4, 15),
             .end = march(4, 16),
             .alarm = march(4, 11)});
    // The second planner shows the first alarm and leaves it open; meanwhile the first planner
    // runs its check and snoozes all three by an hour; then the second answers its open alarm
    // with two hours and goes on with its check.
    TwoPlannerProcesses planners(dir_, "1", "2", true);
    ASSERT_TRUE(planners.ready());
    planners.signal("second.go");
    ASSERT_TRUE(waitFor(dir_ + "/second.showing"));
    planners.signal("first.go");
    ASSERT_TRUE(planners.finished("first"));
    planners.signal("second.answer");
    ASSERT_TRUE(planners.finished("second"));
    EXPECT_EQ(planners.reported("first", "alarm"), (std::vector<std::string>{"Alarm 1", "Alarm 2", "Alarm 3"}));
    EXPECT_EQ(planners.reported("second", "alarm"), (std::vector<std::string>{"Alarm 1"}))
        << "the alarms the first answered are not shown by the second";
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(row(i, "alarmdate"), "04.03.2024 13:00:00") << "the first planner's snooze stays: alarm " << i;
}

TEST_P(SeveralPlannersTest, TheMainActionsTakeAsManyStatementsAndReadAsManyRowsOnABigDatabaseAsOnASmallOne) {
    TEditDateDialog dialog;
    // The statements of: a new entry through the dialog, editing it, the minute check with one
    // due alarm, and deleting the entry; the rows read by all but the list the entry is deleted
    // from.
    auto statementsOfActions = [&](int firstId) {
        const auto before = db_->StatementCount();
        const auto rowsBefore = db_->RowsRead();
        dialog.editId = 0;
        dialog.readOnly = false;
        dialog.userId = 7;
        script.expectModal("Neuer Termin", mrOk, [&](QDialog&) {
            dialog.OrvellaTable.FieldByName("TITLE").AsUtf8("Neu");
            dialog.ButtonOkClick();
        });
        dialog.ShowModal();
        const int id = dialog.editId;
        EXPECT_GE(id, firstId);
        dialog.editId = id;
        script.expectModal("Termin bearbeiten", mrOk, [&](QDialog&) {
            dialog.OrvellaTable.FieldByName("ALARMBEFORE").AsInteger(1);
            dialog.ButtonOkClick();
        });
        dialog.ShowModal();
        exec(("update orvella set alarmdate = '2024-03-04 11:00:00.000' where id = " + std::to_string(id)).c_str());
        std::vector<std::string> shown;
        checkDueRows(mine, 7, answering(shown, mrCancel, "", auMinutes));
        EXPECT_EQ(shown.size(), 1u);
        const auto rowsRead = db_->RowsRead() - rowsBefore;
        TQuery list;  // deleted from the list as its window does
        list.DatabaseName("OrvellarDB");
        list.SQL().Add(listStatement(ListFilter::All));
        list.RequestLive(true);
        list.UpdateTable("orvella");
        list.ParamByName("theUser").AsInteger(7);
        list.Open();
        EXPECT_TRUE(list.Locate("ID", {FieldValue(id)}));
        list.Delete();
        return std::pair{db_->StatementCount() - before, rowsRead};
    };
    auto fill = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            add({.id = i, .user = i % 2 ? 7 : 8, .title = "Zeile", .start = march(1), .end = march(1)});
    };
    fill(1, 10);
    statementsOfActions(11);  // the first time also reads the catalogue, once per connection
    const auto small = statementsOfActions(11);
    fill(11, 1000);
    const auto big = statementsOfActions(1001);
    EXPECT_EQ(big, small) << "statements, rows read";
}
