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
#include "tests/planner/appointments/OrvellaEntries.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/db/TcpRelay.h"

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

class OutageTest : public OrvellaTest {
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

    // A statement (connecting again included) is given up after a second: an outage is met soon.
    void shortTimeOut() { pg().statementTimeout(std::chrono::milliseconds(1000)); }
    // The link is back: connecting and answering may take a busy machine longer than that second.
    void mend() {
        relay_->mend();
        pg().statementTimeout(std::chrono::seconds(30));
    }
    PgConnection& pg() { return dynamic_cast<PgConnection&>(db_->connection()); }

    // The interval between the attempts of work that timers do on their own, at a small scale.
    static constexpr std::chrono::milliseconds stallInterval{1000};
    // Connects for tickThroughAStall: a server that takes its time to accept a connection is
    // waited for as long as the user waits (8 s), a statement as long as 10 s.
    void connectForStalls() {
        connectThroughRelay(8);
        pg().statementTimeout(std::chrono::seconds(10));
        pg().backgroundReconnectInterval(stallInterval);
        boxes.reconnects = [this] { return pg().traffic().reconnects; };
    }
    // Gives the timers their minute ticks (all at once, as at a full minute; every timer's tick
    // is waited for) while the link stalls for four intervals, then once it is mended. On the
    // stalled link the ticks try the server again, at most once per interval, never while the
    // box that reports the outage is open, and never hold the window; once mended, the ticks
    // reach the server again and show no box. The seam's clock is left at the last tick.
    void tickThroughAStall(const std::vector<QTimer*>& timers) {
        std::vector<int> ticks(timers.size());
        const QObject counting;
        for (std::size_t i = 0; i < timers.size(); ++i)
            QObject::connect(timers[i], &QTimer::timeout, &counting, [&ticks, i] { ++ticks[i]; });
        // The clock at that many minutes past noon (a long stall on a busy machine takes hours of ticks).
        int minute = 1;
        const auto tick = [&] {
            boxes.setNow(timestampOfMilliseconds(millisecondsOf(march(4, 12)) + 60'000LL * minute++));
            const std::vector<int> before = ticks;
            const auto allTicked = [&] {
                return std::ranges::equal(ticks, before, [](int now, int then) { return now > then; });
            };
            for (QTimer* timer : timers) timer->start(0);
            for (int wait = 0; wait < 1000 && !allTicked(); ++wait) QTest::qWait(10);
        };

        relay_->stall();
        // The first tick's statement goes unanswered until the time-out; then the link counts as broken.
        boxes.keepOpenMs = 300;
        tick();
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_TRUE(reportsTheOutage(boxes.boxes[0])) << boxes.boxes[0];

        // The stall lasts: ticks come many times per interval. The window answers between them.
        const std::uint64_t attemptsBefore = pg().traffic().reconnects;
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
        while (std::chrono::steady_clock::now() - stalled < 4 * stallInterval) tick();
        probe.stop();
        const auto lasted = std::chrono::steady_clock::now() - stalled;
        const std::uint64_t attempts = pg().traffic().reconnects - attemptsBefore;
        EXPECT_GE(attempts, 1u) << "the timers do try again";
        EXPECT_LE(attempts, static_cast<std::uint64_t>(lasted / (stallInterval * 19 / 20)) + 1)
            << "at most one per interval";
        EXPECT_EQ(boxes.reconnectsWhileOpen, 0u) << "none while the outage is reported";
        // A tick that waited for the server would hold the window for the connect or statement
        // time-out (8 s, 10 s); one that tries briefly holds it half a second.
        EXPECT_LT(longestGap, std::chrono::seconds(6));

        // Back on line: the ticks try again and reach the server. Until one has, each tick shows the
        // outage: a tick within the interval of the last attempt does not try, and on a busy machine
        // a brief attempt may not finish its connection in time. (Which timer's work makes the
        // attempt that succeeds is chance: the others of that tick may have met the interval.)
        relay_->mend();
        boxes.keepOpenMs = 0;
        const std::uint64_t attemptsAtMend = pg().traffic().reconnects;
        bool boxFree = false;
        for (int n = 0; n < 3000 && !boxFree; ++n) {
            const std::size_t shown = boxes.boxes.size();
            tick();
            boxFree = boxes.boxes.size() == shown;
        }
        ASSERT_TRUE(boxFree) << "no tick reached the server again: " << boxes.boxes.back();
        EXPECT_GT(pg().traffic().reconnects, attemptsAtMend) << "a tick connected again";
        const std::size_t shown = boxes.boxes.size();
        tick();
        EXPECT_EQ(boxes.boxes.size(), shown) << boxes.boxes.back();
    }

    std::unique_ptr<TcpRelay> relay_;
    BoxRecorder boxes;
    SeamOverride boxesOverride_{boxes};
};
