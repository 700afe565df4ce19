// The team server's connection survives outages: a connection the server ended is opened
// again at the next statement, the statement that met the break says so once in German with
// the server's words, a transaction met by it is reported and rolled back, and a statement or
// a connection attempt that takes too long is given up; a team connection sends keep-alives.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "DbTestEnvironment.h"
#include "platform/db/PgConnection.h"
#include "platform/db/Reconnect.h"
#include "tests/platform/db/TcpRelay.h"

class OutageTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        if (!isPostgres()) GTEST_SKIP() << "an embedded database has no connection to lose";
        exec("insert into project (id, name) values (1, 'Alpha')");
    }

    int backendPid() { return std::stoi(scalar("select pg_backend_pid()")); }

    // Ends the server process of a connection, as a restarted server does, and waits until it is gone.
    void terminate(int pid) {
        const std::string id = std::to_string(pid);
        server_->connection().prepare("select pg_terminate_backend(" + id + ")")->execute({});
        for (int i = 0; i < 200; ++i) {
            auto left = server_->connection().prepare("select count(*) from pg_stat_activity where pid = " + id);
            left->execute({});
            if (left->fetch() && left->value(0) == FieldValue(0LL)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the server process " << pid << " did not end";
    }
};
ORV_BOTH_BACKENDS(OutageTest);

TEST_P(OutageTest, AConnectionTheServerEndedWhileIdleIsOpenedAgainAtTheNextStatement) {
    const int before = backendPid();
    terminate(before);
    EXPECT_EQ(scalar("select name from project where id = 1"), "Alpha");
    EXPECT_NE(backendPid(), before);
    // the new session is set up as the first was: the server stops a statement 5 s before
    // the planner's time-out of a minute
    EXPECT_EQ(scalar("show statement_timeout"), "55s");
    EXPECT_EQ(scalar("show DateStyle"), "ISO, YMD");
}

TEST_P(OutageTest, AStatementThatMetTheBreakReportsItOnceAndTheNextOneWorks) {
    const int pid = backendPid();
    std::thread killer([&] {
        // once the statement runs on the server
        for (int i = 0; i < 6000; ++i) {
            auto running = server_->connection().prepare(
                "select count(*) from pg_stat_activity where state = 'active' and query like 'select pg_sleep%' and "
                "pid = " +
                std::to_string(pid));
            running->execute({});
            if (running->fetch() && running->value(0) == FieldValue(1LL)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        terminate(pid);
    });
    try {
        scalar("select pg_sleep(60)");
        ADD_FAILURE() << "the broken statement reported success";
    } catch (const EConnectionLost& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Die Verbindung zum Datenbankserver ist unterbrochen.\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("terminat"), std::string::npos) << "the server's own words follow: " << text;
    }
    killer.join();
    EXPECT_EQ(scalar("select name from project where id = 1"), "Alpha");
}

TEST_P(OutageTest, ATransactionMetByTheBreakIsReportedAndItsWorkIsGone) {
    db_->StartTransaction();
    exec("insert into project (id, name) values (2, 'Beta')");
    terminate(backendPid());
    try {
        exec("insert into project (id, name) values (3, 'Gamma')");
        ADD_FAILURE() << "a statement ran as if the transaction were still there";
    } catch (const EConnectionLost& e) {
        EXPECT_NE(std::string(e.what()).find("nicht gespeichert"), std::string::npos) << e.what();
    }
    db_->Rollback();  // nothing to roll back any more; not an error
    EXPECT_EQ(scalar("select count(*) from project"), "1");
}

TEST_P(OutageTest, AStatementPastItsTimeOutIsStoppedWithAClearMessage) {
    PgConnection connection({{"options", "-csearch_path=" + schema_}});
    connection.statementTimeout(std::chrono::milliseconds(1000));
    const auto started = std::chrono::steady_clock::now();
    try {
        connection.prepare("select pg_sleep(30)")->execute({});
        ADD_FAILURE() << "no time-out";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Die Datenbank hat nicht rechtzeitig geantwortet", 0), 0u) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "stopped, not run to its end";
    auto after = connection.prepare("select count(*) from project");
    after->execute({});
    ASSERT_TRUE(after->fetch());
    EXPECT_EQ(after->value(0), FieldValue(1LL));
}

namespace {

// A TCP socket bound to a free port of the loopback address; the port goes to port.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback socket");
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

TEST_P(OutageTest, AServerThatDoesNotAnswerTheConnectionIsGivenUpAfterTheAliasTimeOutOrTenSeconds) {
    // A listening socket that never answers, as a host behind a dead link looks.
    int port = 0;
    const int listener = boundLoopbackSocket(port);
    ASSERT_EQ(::listen(listener, 4), 0);
    const std::string server = "driver=postgresql\nhost=127.0.0.1\nport=" + std::to_string(port) + "\nsslmode=disable\n";
    struct Case {
        const char* name;
        const char* aliasLines;
        std::chrono::seconds atLeast, below;
    } cases[] = {
        // The client library counts the time-out in whole seconds of the clock, so it may end up
        // to a second early.
        {"the alias's time-out", "connect_timeout=2\n", std::chrono::seconds(1), std::chrono::seconds(5)},
        {"none in the alias: ten seconds", "", std::chrono::seconds(9), std::chrono::seconds(13)},
    };
    for (const Case& c : cases) {
        useAliases("[TESTDB]\n" + aliasTarget() + "[DEAD]\n" + server + c.aliasLines);
        TDatabase dead;
        dead.DatabaseName("Dead");
        dead.AliasName("DEAD");
        dead.LoginPrompt(false);
        const auto started = std::chrono::steady_clock::now();
        try {
            dead.Open();
            ADD_FAILURE() << "connected to nothing: " << c.name;
        } catch (const EConnectionLost& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Der Datenbankserver 127.0.0.1:" + std::to_string(port) +
                                                      " ist nicht erreichbar (keine Antwort)\n",
                                                  0),
                      0u)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("timeout"), std::string::npos) << "libpq's own words: " << e.what();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, c.below) << c.name;
    }
    ::close(listener);
}

namespace {

// This process's sockets whose peer is the given port on this machine.
std::vector<int> ownSocketsTo(int port) {
    std::vector<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            fds.push_back(fd);
    }
    return fds;
}

// The first of them, or -1.
int ownSocketTo(int port) {
    const std::vector<int> fds = ownSocketsTo(port);
    return fds.empty() ? -1 : fds.front();
}

int socketOption(int fd, int level, int name) {
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, name, &value, &length);
    return value;
}

}  // namespace

TEST_P(OutageTest, ATeamConnectionSendsKeepAlivesUnlessTheAliasSaysOtherwise) {
    const std::optional<std::string> socket = serverUnixSocket();
    if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
    TcpRelay relay(*socket);
    struct Case {
        const char* name;
        const char* aliasLines;
        int idle, interval, count;
    } cases[] = {
        // A link that died unseen is found within a minute.
        {"none in the alias", "", 30, 10, 3},
        {"the alias's own", "keepalives_idle=7\nkeepalives_count=5\n", 7, 10, 5},
    };
    for (const Case& c : cases) {
        useAliases("[TESTDB]\n" + aliasTarget() + "host=127.0.0.1\nport=" + std::to_string(relay.port()) +
                   "\nsslmode=disable\n" + c.aliasLines);
        TDatabase team;
        team.DatabaseName("Team");
        team.AliasName("TESTDB");
        team.LoginPrompt(false);
        team.Open();
        const int fd = ownSocketTo(relay.port());
        ASSERT_GE(fd, 0) << c.name << ": connected through the relay";
        EXPECT_EQ(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1) << c.name;
        EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), c.idle) << c.name;
        EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), c.interval) << c.name;
        EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), c.count) << c.name;
    }
}

TEST_P(OutageTest, AServerThatRefusesIsNamedWithTheCauseInGermanAndTheLibrarysWordsBelow) {
    // A port nobody listens on.
    int number = 0;
    const int closed = boundLoopbackSocket(number);
    const std::string port = std::to_string(number);
    useAliases("[TESTDB]\n" + aliasTarget() + "[DEAD]\ndriver=postgresql\nhost=127.0.0.1\nport=" + port +
               "\nsslmode=disable\n");
    TDatabase dead;
    dead.DatabaseName("Dead");
    dead.AliasName("DEAD");
    dead.LoginPrompt(false);
    try {
        dead.Open();
        ADD_FAILURE() << "connected to nothing";
    } catch (const EConnectionLost& e) {
        const std::string text = e.what();
        const std::string first = "Der Datenbankserver 127.0.0.1:" + port + " ist nicht erreichbar (Verbindung abgelehnt)\n";
        EXPECT_NE(text.find(first), std::string::npos) << text;
        EXPECT_NE(text.find("Connection refused", text.find(first) + first.size()), std::string::npos)
            << "libpq's own words on the next line: " << text;
    }
    ::close(closed);
}

// Work a timer does on its own finds the connection the server closed (half closed on this
// side), closes it, and does not wait: attempts in the background, each given up after the
// connect time-out on a server that never answers, leave no socket open, and once the server
// answers again a later turn takes the connection made.
TEST_P(OutageTest, AConnectionTheServerClosedIsReplacedInTheBackgroundWithoutSocketsLeftHalfOpen) {
    const std::optional<std::string> socket = serverUnixSocket();
    if (!socket) GTEST_SKIP() << "the server is reached on no Unix socket";
    TcpRelay relay(*socket);
    useAliases("[TESTDB]\n" + aliasTarget() + "host=127.0.0.1\nport=" + std::to_string(relay.port()) +
               "\nsslmode=disable\nconnect_timeout=2\n");
    TDatabase team;
    team.DatabaseName("Team");
    team.AliasName("TESTDB");
    team.LoginPrompt(false);
    team.Open();
    auto& pg = dynamic_cast<PgConnection&>(team.connection());
    pg.backgroundReconnectInterval(std::chrono::milliseconds(400));
    const auto turn = [&] {
        const BackgroundWork tick;
        pg.prepare("select count(*) from project")->execute({});
    };
    turn();
    ASSERT_EQ(ownSocketsTo(relay.port()).size(), 1u);
    auto pid = pg.prepare("select pg_backend_pid()");
    pid->execute({});
    ASSERT_TRUE(pid->fetch());

    relay.stall();
    terminate(static_cast<int>(*pid->value(0).integer()));
    // The server's end is closed: this side's socket is half closed once the relay has passed that on.
    pollfd halfClosed{ownSocketTo(relay.port()), POLLRDHUP, 0};
    ASSERT_EQ(::poll(&halfClosed, 1, 60'000), 1);
    EXPECT_THROW(turn(), EOutageBegun) << "the turn that meets the outage does not wait and says nothing";
    // Attempts the stalled server never answers are given up after two seconds each.
    const std::uint64_t attempts = pg.reconnectAttempts();
    for (int i = 0; i < 12000 && pg.reconnectAttempts() < attempts + 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(pg.reconnectAttempts(), attempts + 3);
    EXPECT_LE(ownSocketsTo(relay.port()).size(), 1u) << "at most the attempt under way";
    EXPECT_THROW(turn(), EConnectionLost) << "a later turn reports the outage";

    relay.mend();
    bool back = false;
    for (int i = 0; i < 12000 && !back; ++i) {
        try {
            turn();
            back = true;
        } catch (const EConnectionLost&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(back) << "a turn took the connection made in the background";
    EXPECT_EQ(ownSocketsTo(relay.port()).size(), 1u);
    team.Close();
}
