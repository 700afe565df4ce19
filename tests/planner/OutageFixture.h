#pragma once
// The planner's windows on the team server when the network fails: the planner reaches the
// server through a relay that the test cuts and mends, and every message box is answered with
// OK and noted.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "planner/core/ActivityTimes.h"
#include "platform/db/PgConnection.h"
#include "platform/db/UnansweredWrite.h"
#include "tests/planner/RelayedServerTest.h"
#include "tests/planner/appointments/OrvellaEntries.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/db/TcpRelay.h"

// Answers every message box with OK and notes its text. While the first box is open the event
// loop runs on for a while, as under a real box, so that timers fire meanwhile. A box about a
// passing state (the server out of reach) may be left open as by a user who is away: it then
// waits until the state has passed and the box closes by itself.
struct BoxRecorder : ScriptedSeam {
    std::vector<std::string> boxes;
    int open = 0, openedWhileOpen = 0;
    int keepOpenMs = 0;
    // Leaves a box about a passing state open until it closes by itself; whileAway runs once
    // while it is open.
    bool away = false;
    std::function<void()> whileAway;
    int closedByThemselves = 0;
    std::chrono::steady_clock::time_point firstShown;
    // How often the connection tried to reach the server again, and how often while a box was open.
    std::function<std::uint64_t()> reconnects = [] { return std::uint64_t{0}; };
    std::uint64_t reconnectsWhileOpen = 0;
    int messageBox(const std::string& text, const std::string&, unsigned) override {
        const Opened opened(*this, text);
        if (open == 1 && keepOpenMs > 0) {
            const std::uint64_t before = reconnects();
            QTest::qWait(keepOpenMs);
            reconnectsWhileOpen += reconnects() - before;
        }
        return IDOK;
    }
    int passingStateBox(const std::string& text, const std::string& caption, unsigned flags,
                        const std::function<bool()>& over) override {
        if (!away) return messageBox(text, caption, flags);
        const Opened opened(*this, text);
        const std::uint64_t before = reconnects();
        if (whileAway) std::exchange(whileAway, {})();
        if (QTest::qWaitFor(over, 60'000)) ++closedByThemselves;
        reconnectsWhileOpen += reconnects() - before;
        return IDOK;
    }

private:
    struct Opened {
        BoxRecorder& r;
        Opened(BoxRecorder& recorder, const std::string& text) : r(recorder) {
            if (r.boxes.empty()) r.firstShown = std::chrono::steady_clock::now();
            r.boxes.push_back(text);
            if (r.open > 0) ++r.openedWhileOpen;
            ++r.open;
        }
        ~Opened() { --r.open; }
    };
};

inline bool reportsTheOutage(const std::string& box) {
    for (const char* start :
         {"Keine Verbindung zum Datenbankserver.\n\n", "Die Verbindung zum Datenbankserver ist unterbrochen.\n\n"})
        if (box.rfind(start, 0) == 0 && box.size() > std::string(start).size()) return true;
    return false;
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
inline const LostAnswerCase lostAnswerCases[] = {
    {"the answer is lost after the commit", true, false},
    {"the statement never arrives", false, false},
    {"the statement never arrives and another planner takes the id", false, true},
};

// The two ways a link breaks: cut (the connection ends and cannot be opened again), or stalled
// (statements go unanswered until the time-out).
struct LinkBreak {
    const char* name;
    void (TcpRelay::*breakLink)();
};
inline const LinkBreak linkBreaks[] = {{"the link is cut", &TcpRelay::cut}, {"the link stalls", &TcpRelay::stall}};

class OutageTest : public RelayedServerTest {
protected:
    void SetUp() override {
        RelayedServerTest::SetUp();
        if (IsSkipped()) return;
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
        RelayedServerTest::TearDown();
    }

    // What the server holds, asked past the relay.
    std::string stored(const std::string& sql) {
        auto q = server_->connection().prepare(sql);
        q->execute({});
        return q->fetch() ? q->value(0).toSqlText() : "(none)";
    }

    // A statement (connecting again included) is given up after a second: an outage is met soon.
    void shortTimeOut() { pg().statementTimeout(std::chrono::milliseconds(1000)); }
    // The link is back: connecting and answering may take a busy machine longer than that second.
    void mend() {
        relay_->mend();
        pg().statementTimeout(std::chrono::seconds(30));
    }
    PgConnection& pg() { return dynamic_cast<PgConnection&>(db_->connection()); }

    // The time between two turns of work that timers do on their own, at a small scale.
    static constexpr std::chrono::milliseconds stallInterval{1000};
    // Connects for tickThroughAStall: a server that takes its time to accept a connection is
    // waited for as long as the user waits (8 s), a statement as long as 10 s.
    void connectForStalls() {
        connectThroughRelay(8);
        pg().statementTimeout(std::chrono::seconds(10));
        pg().backgroundReconnectInterval(stallInterval);
        boxes.reconnects = [this] { return pg().reconnectAttempts(); };
    }
    // Gives the timers a tick at once, as at a full minute, with the seam's clock at now, and
    // waits until each has ticked.
    void tickAt(const std::vector<QTimer*>& timers, const Timestamp& now) {
        boxes.setNow(now);
        int ticked = 0;
        const QObject counting;
        for (QTimer* timer : timers) {
            QObject::connect(timer, &QTimer::timeout, &counting, [&ticked] { ++ticked; });
            timer->start(0);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticked >= static_cast<int>(timers.size()); }, 60'000))
            << "every timer ticked";
    }
    // Waits until the outage met by a timer's work at that moment is a turn old.
    static void waitATurnFrom(std::chrono::steady_clock::time_point met) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::chrono::steady_clock::now() - met >= stallInterval; }, 60'000));
    }

    // Gives the timers their minute ticks (all at once, as at a full minute; every timer's tick
    // is waited for; the seam's clock a minute on at each) through a stall. The tick that meets
    // it shows nothing; the next, a turn later, reports the outage, and its box is left open as
    // by a user who is away. Meanwhile the link is mended and the planner, trying again in the
    // background without holding the window, finds the server back: the box closes by itself
    // and the next tick of every timer reaches the server without a box. The seam's clock is
    // left at the last tick.
    void tickThroughAStall(const std::vector<QTimer*>& timers) {
        int minute = 1;
        const auto tick = [&] { tickAt(timers, timestampOfMilliseconds(millisecondsOf(march(4, 12)) + 60'000LL * minute++)); };

        relay_->stall();
        // The first tick's statement goes unanswered until the time-out: the outage begins, unreported.
        tick();
        const auto broken = std::chrono::steady_clock::now();
        EXPECT_TRUE(boxes.boxes.empty()) << "the first tick that meets the outage says nothing: " << boxes.boxes[0];

        // A turn later the server is still away: the box says so and stays open, until the link,
        // mended meanwhile, is found back. The window answers throughout.
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longestGap{};
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        probe.start(20);
        waitATurnFrom(broken);
        boxes.away = true;
        boxes.whileAway = [this] { relay_->mend(); };
        tick();
        probe.stop();
        ASSERT_EQ(boxes.boxes.size(), 1u) << "one box for the outage";
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];
        EXPECT_EQ(boxes.closedByThemselves, 1) << "the box closed by itself once the server was back";
        EXPECT_GE(boxes.reconnectsWhileOpen, 1u) << "the planner tried again while the box was open";
        // A tick that waited for the server would hold the window for the connect or statement
        // time-out (8 s, 10 s).
        EXPECT_LT(longestGap, std::chrono::seconds(6));

        // Back on line: the next tick of every timer reaches the server, without a box.
        boxes.away = false;
        tick();
        EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back();
        const std::size_t shown = boxes.boxes.size();
        tick();
        EXPECT_EQ(boxes.boxes.size(), shown) << boxes.boxes.back();
    }

    BoxRecorder boxes;
    SeamOverride boxesOverride_{boxes};
};
