#pragma once
// The planner's windows on the team server when the network fails: the planner reaches the
// server through a relay that the test cuts and mends, and every message box is answered with
// OK and noted.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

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

    std::unique_ptr<TcpRelay> relay_;
    BoxRecorder boxes;
    SeamOverride boxesOverride_{boxes};
};
