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

#include "OrvellaEntries.h"
#include "planner/AlarmCheck.h"
#include "planner/Editdatedlg.h"
#include "planner/OrvellaData.h"
#include "platform/db/TQuery.h"
#include "tests/platform/ChildProcess.h"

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
    add({.id = 2, .title = "Telefonat", .start = march(4, 15), .end = march(4, 16), .alarm = march(4, 11),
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
    add({.id = 1, .title = "Alarm", .start = march(4, 11), .end = march(4, 12), .alarm = march(4, 11, 30),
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

// A planner process: waits for the start signal, then runs one check for user 7 on its own
// connection, writing each started command and each shown alarm to its report file.
ORV_TEST_CHILD(planner_check) {
    const std::string folder = args.value(0).toStdString(), name = args.value(1).toStdString();
    struct Recording : ScriptedSeam {
        std::ofstream* report = nullptr;
        bool startCommand(const std::string& commandLine) override {
            *report << "command " << commandLine << "\n";
            return true;
        }
    } seam;
    std::ofstream report(folder + "/" + name + ".report");
    seam.report = &report;
    seam.setNow(march(4, 12));
    SeamOverride over(seam);
    OtherPlanner planner;
    planner.database.Open();
    std::ofstream(folder + "/" + name + ".ready").flush();
    while (!std::filesystem::exists(folder + "/go")) QThread::msleep(2);
    checkDueRows(planner.dueRows, 7, [&](AlarmPrompt& prompt) {
        report << "alarm " << prompt.caption << "\n";
        prompt.amount = "1";
        prompt.unit = auHours;
        return mrOk;
    });
    return 0;
}

}  // namespace

TEST_P(SeveralPlannersTest, TwoPlannerProcessesRunEachCommandOnce) {
    constexpr int commands = 150, alarms = 20;
    for (int i = 1; i <= commands; ++i)
        add({.id = i, .title = "Befehl", .start = march(4, 11), .end = march(4, 12), .command = "cmd" + std::to_string(i)});
    for (int i = 1; i <= alarms; ++i)
        add({.id = commands + i, .title = "Alarm " + std::to_string(i), .start = march(4, 15), .end = march(4, 16),
             .alarm = march(4, 11)});
    const QString folder = QString::fromStdString(dir_);
    auto first = startChild("planner_check", {folder, "first"});
    auto second = startChild("planner_check", {folder, "second"});
    for (int wait = 0; wait < 2000 && !(std::filesystem::exists(dir_ + "/first.ready") &&
                                        std::filesystem::exists(dir_ + "/second.ready"));
         ++wait)
        QThread::msleep(5);
    std::ofstream(dir_ + "/go").flush();
    for (auto* child : {first.get(), second.get()}) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0);
    }
    std::map<std::string, int> started, shown;
    for (const char* name : {"first", "second"}) {
        std::ifstream report(dir_ + "/" + name + ".report");
        for (std::string line; std::getline(report, line);) {
            if (line.rfind("command ", 0) == 0) ++started[line.substr(8)];
            if (line.rfind("alarm ", 0) == 0) ++shown[line.substr(6)];
        }
    }
    EXPECT_EQ(started.size(), static_cast<std::size_t>(commands));
    for (const auto& [command, times] : started) EXPECT_EQ(times, 1) << command;
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(alarms)) << "every alarm shown by one of them at least";
    EXPECT_EQ(scalar("select count(*) from orvella where command is not null"), "0");
    EXPECT_EQ(scalar("select count(*) from orvella where alarmdate = '2024-03-04 13:00:00.000'"),
              std::to_string(alarms));
}

TEST_P(SeveralPlannersTest, TheMainActionsTakeAsManyStatementsOnABigDatabaseAsOnASmallOne) {
    TEditDateDialog dialog;
    // The statements of: a new entry through the dialog, editing it, the minute check with one
    // due alarm, and deleting the entry.
    auto statementsOfActions = [&](int firstId) {
        const auto before = db_->StatementCount();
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
        TQuery list;  // deleted from the list as its window does
        list.DatabaseName("OrvellarDB");
        list.SQL().Add(listStatement(ListFilter::All));
        list.RequestLive(true);
        list.UpdateTable("orvella");
        list.ParamByName("theUser").AsInteger(7);
        list.Open();
        EXPECT_TRUE(list.Locate("ID", {FieldValue(id)}));
        list.Delete();
        return db_->StatementCount() - before;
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
    EXPECT_EQ(big, small);
}
