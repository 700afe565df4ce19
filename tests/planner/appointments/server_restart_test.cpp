// Several planners, each a process of its own (tests/planner/appointments/planner_process.cpp)
// with its own folders, show their users' appointment lists on one team server; the server goes
// away between two full minutes (the relay in front of it drops every connection and refuses
// new ones) and comes back. Whether a planner's minute check met the server away or only the
// connection it left behind, every planner is connected again and runs the command due at that
// minute once the server is back, before the next minute, once, and without a box. The
// planners' clock is the test's: it moves a minute at each tick the test gives.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/planner/RelayedServerTest.h"
#include "tests/planner/appointments/OrvellaEntries.h"

namespace {

// Every wait ends as soon as its state is reached; this much only when it never is.
constexpr int kPatienceMs = 120'000;

// One planner process on the test's clock and its lines of output.
class PlannerProcess {
public:
    PlannerProcess(int user, const std::string& folder, const std::string& aliases) : user_(user) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/aliases.ini") << aliases;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VOK_ALIASES", QString::fromStdString(folder + "/aliases.ini"));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(folder));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.push_back(process_.readLine().trimmed().toStdString());
        });
        // The clock starts half a minute before the first command falls due.
        process_.start(ORV_PLANNER_PROCESS, {QString::number(user), QString::number(kReconnectInterval), "2024", "3",
                                             "4", "12", "0", "30"});
    }
    PlannerProcess(const PlannerProcess&) = delete;
    PlannerProcess& operator=(const PlannerProcess&) = delete;
    ~PlannerProcess() { finish(); }

    // Asks the planner to end and gives its exit code (-1 when it had to be killed or crashed).
    int finish() {
        if (process_.state() != QProcess::NotRunning) {
            send("quit");
            if (!process_.waitForFinished(kPatienceMs)) {
                process_.kill();
                process_.waitForFinished();
                return -1;
            }
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    int user() const { return user_; }
    // The minute check ticks at that minute past 12 on March 4th.
    void tick(int minute) { send("tick 2024 3 4 12 " + std::to_string(minute) + " 0"); }
    int count(const std::string& line) const { return static_cast<int>(std::ranges::count(lines_, line)); }
    int boxes() const {
        return static_cast<int>(std::ranges::count_if(lines_, [](const std::string& l) { return l.starts_with("box"); }));
    }
    std::string output() const {
        std::string all;
        for (const std::string& line : lines_) all += "\n  " + line;
        return "planner of user " + std::to_string(user_) + ":" + all;
    }

    // The time between two turns of background work at the scale of the test: attempts to
    // connect again come within a quarter of it.
    static constexpr int kReconnectInterval = 4000;

private:
    void send(const std::string& line) {
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten();
    }

    int user_;
    QProcess process_;
    std::vector<std::string> lines_;
};

std::string commandOf(int user, int minute) { return "notify user" + std::to_string(user) + " 12:0" + std::to_string(minute); }

}  // namespace

class ServerRestartTest : public RelayedServerTest {
protected:
    void TearDown() override {
        planners_.clear();
        RelayedServerTest::TearDown();
    }

    // Whether every planner of the list has said its line, waited for.
    static testing::AssertionResult allSaid(const std::vector<PlannerProcess*>& planners,
                                            const std::function<std::string(int)>& lineOf) {
        if (QTest::qWaitFor(
                [&] {
                    return std::ranges::all_of(planners,
                                               [&](PlannerProcess* p) { return p->count(lineOf(p->user())) >= 1; });
                },
                kPatienceMs))
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        for (PlannerProcess* p : planners) failure << "\n" << p->output();
        return failure;
    }
    // Waits until every planner of the list has said "ticked" once more than the counts before.
    void waitForTicks(const std::vector<PlannerProcess*>& planners, const std::vector<int>& before) {
        const bool reached = QTest::qWaitFor(
            [&] {
                for (std::size_t i = 0; i < planners.size(); ++i)
                    if (planners[i]->count("ticked") <= before[i]) return false;
                return true;
            },
            kPatienceMs);
        ASSERT_TRUE(reached) << "every planner's minute check ticked";
    }

    std::vector<std::unique_ptr<PlannerProcess>> planners_;
};
INSTANTIATE_TEST_SUITE_P(Backends, ServerRestartTest, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(ServerRestartTest, EveryPlannerRunsTheCommandDueAtTheMinuteOnceWhenTheServerIsBackAndShowsNoBox) {
    const std::vector<int> users{7, 8, 9, 10};
    addUser(9, "carl");
    addUser(10, "dora");
    constexpr int lastMinute = 4;
    int id = 0;
    for (int user : users)
        for (int minute = 1; minute <= lastMinute; ++minute)
            add({.id = ++id, .user = user, .title = "Befehl", .start = march(4, 12, minute), .end = march(4, 12, minute),
                 .command = commandOf(user, minute)});
    const std::string aliases = "[ORVELLA]\n" + aliasTarget() + "host=127.0.0.1\nport=" +
                                std::to_string(relay_->port()) + "\nsslmode=disable\nconnect_timeout=5\n";
    std::vector<PlannerProcess*> all;
    for (int user : users) {
        planners_.push_back(
            std::make_unique<PlannerProcess>(user, dir_ + "/planner" + std::to_string(user), aliases));
        all.push_back(planners_.back().get());
    }
    ASSERT_TRUE(allSaid(all, [](int) { return "ready"; })) << "every planner shows its list";

    // 12:01: the server is there.
    for (PlannerProcess* p : all) p->tick(1);
    ASSERT_TRUE(allSaid(all, [](int user) { return "ran " + commandOf(user, 1); })) << "the 12:01 commands ran";

    // The server goes away twice between two full minutes. Half of the planners tick while it is
    // away, the others once it is back (and only then find their connection gone); the halves
    // change places the second time.
    for (int round = 0; round < 2; ++round) {
        const int minute = 2 + round;
        std::vector<PlannerProcess*> whileAway, afterwards;
        for (std::size_t i = 0; i < all.size(); ++i)
            ((static_cast<int>(i) + round) % 2 == 0 ? whileAway : afterwards).push_back(all[i]);
        relay_->cut();
        std::vector<int> ticksBefore;
        for (PlannerProcess* p : whileAway) {
            ticksBefore.push_back(p->count("ticked"));
            p->tick(minute);
        }
        ASSERT_NO_FATAL_FAILURE(waitForTicks(whileAway, ticksBefore));
        relay_->mend();
        for (PlannerProcess* p : afterwards) p->tick(minute);
        // No further tick: each planner runs the minute's command once it is connected again.
        ASSERT_TRUE(allSaid(all, [minute](int user) { return "ran " + commandOf(user, minute); }))
            << "the 12:0" << minute << " commands ran once the server was back";
    }

    // The next minute goes as usual.
    for (PlannerProcess* p : all) p->tick(lastMinute);
    ASSERT_TRUE(allSaid(all, [](int user) { return "ran " + commandOf(user, lastMinute); }))
        << "the 12:04 commands ran";

    for (PlannerProcess* p : all) {
        for (int minute = 1; minute <= lastMinute; ++minute)
            EXPECT_EQ(p->count("ran " + commandOf(p->user(), minute)), 1) << "ran once\n" << p->output();
        EXPECT_EQ(p->boxes(), 0) << p->output();
        EXPECT_EQ(p->finish(), 0) << "ended cleanly\n" << p->output();
    }
    EXPECT_EQ(scalar("select count(*) from orvella where command is not null"), "0");
}
