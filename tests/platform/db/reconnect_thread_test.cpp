// The team server's connection is opened again on a thread of its own while the caller goes on:
// timer work keeps sending statements through a link that is cut and mended again and again,
// polls whether the outage it met is over, as the box about it does, and takes the connection the
// thread made. At the end the link stalls and the connection ends while an attempt that nobody
// answers is under way. Run under ThreadSanitizer too, which checks the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/db/PgConnection.h"
#include "platform/db/Reconnect.h"
#include "tests/platform/db/TcpRelay.h"
#include "tests/platform/db/TestServer.h"

namespace {

// Generous for a loaded machine: every wait below ends early once its state is reached.
constexpr auto kPatience = std::chrono::minutes(2);

template <class Condition>
bool waitFor(Condition reached) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(ReconnectThreadTest, TimerWorkTakesTheConnectionMadeInTheBackgroundAfterEachCutAndEndsDuringAnAttempt) {
    TestServer server;
    ORV_SKIP_WITHOUT_SERVER(server);
    const std::optional<std::string> socket = serverUnixSocket();
    if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
    TcpRelay relay(*socket);
    auto pg = std::make_unique<PgConnection>(PgKeywords{{"host", "127.0.0.1"},
                                                        {"port", std::to_string(relay.port())},
                                                        {"sslmode", "disable"},
                                                        {"connect_timeout", "2"}});
    // Attempts a few tens of milliseconds apart: many hand-overs in a short run.
    pg->backgroundReconnectInterval(std::chrono::milliseconds(200));
    pg->statementTimeout(std::chrono::seconds(30));

    constexpr int rounds = 8;
    std::atomic<int> outagesMet{0}, backAfterOutage{0};
    std::atomic<bool> linkThreadFailed{false};
    std::thread link([&] {
        for (int round = 1; round <= rounds; ++round) {
            relay.cut();
            if (!waitFor([&] { return outagesMet.load() >= round; })) break;
            relay.mend();
            if (!waitFor([&] { return backAfterOutage.load() >= round; })) break;
        }
        linkThreadFailed = backAfterOutage.load() < rounds;
    });

    // The caller's side: a turn of timer work after the other. After every other cut a box about
    // the outage is open and asks whether it is over; after the others the turns go on at once,
    // each looking for the connection while the thread is making it.
    int answered = 0, wrong = 0, boxesClosedByThemselves = 0;
    bool down = false;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (backAfterOutage.load() < rounds && !linkThreadFailed.load() && std::chrono::steady_clock::now() < end) {
        try {
            const BackgroundWork tick;
            auto q = pg->prepare("select 41 + 1");
            q->execute({});
            if (q->fetch() && q->value(0).toSqlText() == "42") ++answered;
            else ++wrong;
            if (std::exchange(down, false)) ++backAfterOutage;
        } catch (const EConnectionLost& e) {
            if (!std::exchange(down, true)) ++outagesMet;
            EXPECT_TRUE(e.reconnected) << "timer work is told when the outage is over: " << e.what();
            const bool boxOpen = outagesMet.load() % 2 == 1;
            if (boxOpen && e.reconnected &&
                waitFor([&] { return e.reconnected->load() || linkThreadFailed.load(); }) && e.reconnected->load())
                ++boxesClosedByThemselves;
        }
    }
    link.join();
    EXPECT_EQ(backAfterOutage.load(), rounds) << "after each cut a turn took the connection made again";
    EXPECT_EQ(boxesClosedByThemselves, rounds / 2) << "each box saw its outage end";
    EXPECT_GE(answered, rounds);
    EXPECT_EQ(wrong, 0) << "each answer was the one asked for";
    EXPECT_GE(pg->reconnectAttempts(), static_cast<std::uint64_t>(rounds));

    // The link stalls: the statement waits for its time-out, and attempts to connect again are never
    // answered. The connection ends while one is under way: the thread gives it up and is joined.
    pg->statementTimeout(std::chrono::seconds(1));
    relay.stall();
    const std::uint64_t attempts = pg->reconnectAttempts();
    EXPECT_THROW(
        {
            const BackgroundWork tick;
            pg->prepare("select 1")->execute({});
        },
        EConnectionLost);
    EXPECT_TRUE(waitFor([&] { return pg->reconnectAttempts() > attempts; })) << "an attempt was started";
    pg.reset();
}
