#include "vok/ThreadPool.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vok/ClientConnection.h"
#include "vok/PoolThread.h"
#include "vok/WinHandle.h"
#include "vok/exceptions.h"

namespace {

using std::chrono::milliseconds;

// What a test client asks of the server: the first byte it sends.
enum Command : char {
    answer = 'a',         // answer with the worker's number
    order = 'n',          // answer with the number of requests handled so far, this one included
    hold = 'h',           // answer with the number, wait for one more byte, then answer 'd'
    throwStandard = 's',  // the handler throws a standard exception
    throwLibrary = 'l',   // ... one of the library's
    throwOther = 'o',     // ... something that is no exception class
};

std::atomic<int> handledRequests{0};

// Stands in for the HTTP server: one request per connection, over a socketpair end.
class FakeServer {
public:
    int number = -1;  // the worker it belongs to
    int bufferSize = 0;
    std::uint16_t serverPort = 0;

    void close() { socket_.reset(); }
    void setBufferSize(int size) { bufferSize = size; }
    void adoptConnection(const vok::net::ClientConnection& connection) {
        socket_.reset(connection.socket);
        serverPort = connection.serverPort;
    }

    void handleRequest() {
        ++handledRequests;
        char command = 0;
        if (::read(socket_.get(), &command, 1) != 1) return;
        switch (command) {
            case throwStandard:
                throw std::runtime_error("handler failed");
            case throwLibrary:
                throw vok::InvalidConversionError();
            case throwOther:
                throw 7;
            case order:
                send(static_cast<char>('0' + handledRequests));
                return;
            default:
                break;
        }
        send(static_cast<char>('0' + number));
        if (command == hold) {
            char release;
            if (::read(socket_.get(), &release, 1) == 1) send('d');
        }
    }

private:
    void send(char byte) { (void)::send(socket_.get(), &byte, 1, MSG_NOSIGNAL); }

    vok::windows::WinHandle socket_;
};

using Worker = vok::PoolThread<FakeServer>;
using Pool = vok::ThreadPool<vok::net::ClientConnection, Worker>;

// The test's end of one connection; the other end goes to the pool.
class Client {
public:
    explicit Client(Command command) {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        connection.socket = ends[0];
        connection.serverPort = 8080;
        end_.reset(ends[1]);
        write(command);
    }

    vok::net::ClientConnection connection;

    // The next byte, or "" when the connection ended (or nothing came within 10 seconds).
    std::string readByte() {
        char byte;
        if (!readable(10000)) {
            ADD_FAILURE() << "no answer within 10 seconds";
            return "";
        }
        return ::read(end_.get(), &byte, 1) == 1 ? std::string(1, byte) : std::string();
    }
    // Everything up to the end of the connection.
    std::string readToEnd() {
        std::string all;
        for (std::string byte; !(byte = readByte()).empty();) all += byte;
        return all;
    }
    // Nothing arrives (neither data nor the end) for a while.
    bool staysQuiet(milliseconds time) { return !readable(static_cast<int>(time.count())); }

    void release() { write('r'); }

private:
    void write(char byte) { EXPECT_EQ(::send(end_.get(), &byte, 1, MSG_NOSIGNAL), 1); }
    bool readable(int timeoutMs) {
        pollfd watch{end_.get(), POLLIN, 0};
        return ::poll(&watch, 1, timeoutMs) == 1;
    }

    vok::windows::WinHandle end_;
};

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override { handledRequests = 0; }

    void makePool(std::uint32_t workers) {
        pool = std::make_unique<Pool>(workers);
        for (std::uint32_t i = 0; i < workers; ++i) pool->worker(i).server().number = static_cast<int>(i);
    }

    Client& connect(Command command) {
        clients.push_back(std::make_unique<Client>(command));
        pool->push(clients.back()->connection);
        return *clients.back();
    }

    // A worker that has closed its connection clears busy a moment later.
    void waitUntilIdle(std::uint32_t worker) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pool->worker(worker).isBusy()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "worker " << worker;
            std::this_thread::yield();
        }
    }

    void expectNothingRuns() {
        for (std::uint32_t i = 0; i < pool->getWorkerCount(); ++i)
            EXPECT_FALSE(pool->worker(i).isRunning()) << "worker " << i;
        EXPECT_EQ(vok::Thread::sweepRegistry(), 0u);
    }

    std::unique_ptr<Pool> pool;
    std::vector<std::unique_ptr<Client>> clients;  // closed before the pool goes
};

TEST_F(ThreadPoolTest, EachConnectionGoesToTheIdleWorkerWithTheLowestIndex) {
    struct Step {
        Command command;
        char worker;
    };
    const Step steps[] = {
        {hold, '0'}, {answer, '1'}, {answer, '1'}, {hold, '1'}, {answer, '2'}, {hold, '2'}, {answer, '3'}, {hold, '3'},
    };
    makePool(4);
    pool->start();
    std::vector<Client*> held;
    for (const Step& step : steps) {
        Client& client = connect(step.command);
        ASSERT_EQ(client.readByte(), std::string(1, step.worker)) << "step " << &step - steps;
        if (step.command == hold) {
            held.push_back(&client);
        } else {
            EXPECT_EQ(client.readToEnd(), "");
            waitUntilIdle(static_cast<std::uint32_t>(step.worker - '0'));
        }
    }
    held[2]->release();  // worker 2 becomes the only idle one
    EXPECT_EQ(held[2]->readToEnd(), "d");
    waitUntilIdle(2);
    EXPECT_EQ(connect(answer).readToEnd(), "2");

    for (Client* client : {held[0], held[1], held[3]}) {
        client->release();
        EXPECT_EQ(client->readToEnd(), "d");
    }
    for (std::uint32_t i = 0; i < 4; ++i) waitUntilIdle(i);
    EXPECT_EQ(connect(answer).readToEnd(), "0");
    EXPECT_EQ(pool->worker(0).server().bufferSize, vok::servingBufferSize);
    EXPECT_EQ(pool->worker(0).server().serverPort, 8080);
}

TEST_F(ThreadPoolTest, WithAllWorkersBusyAConnectionWaitsForTheFirstThatIsFree) {
    makePool(2);
    pool->start();
    Client& first = connect(hold);
    Client& second = connect(hold);
    ASSERT_EQ(first.readByte(), "0");
    ASSERT_EQ(second.readByte(), "1");
    Client& waiting = connect(answer);
    EXPECT_TRUE(waiting.staysQuiet(milliseconds(50)));

    second.release();
    EXPECT_EQ(second.readToEnd(), "d");
    EXPECT_EQ(waiting.readToEnd(), "1");
    first.release();
    EXPECT_EQ(first.readToEnd(), "d");
}

TEST_F(ThreadPoolTest, WaitingConnectionsAreServedInArrivalOrderAndNoLaterOneOvertakesThem) {
    // A push while others wait for a worker (queued, or popped by the dispatcher and held) queues
    // behind them, even when the worker has just become idle and the dispatcher has not yet
    // handed it the one it holds. Each round ends the held request and pushes at that moment.
    makePool(1);
    pool->start();
    for (int round = 0; round < 20; ++round) {
        handledRequests = 0;
        Client& running = connect(hold);
        ASSERT_EQ(running.readByte(), "0") << "round " << round;
        std::vector<Client*> waiting = {&connect(order), &connect(order)};
        running.release();
        EXPECT_EQ(running.readToEnd(), "d");
        waiting.push_back(&connect(order));
        for (std::size_t i = 0; i < waiting.size(); ++i)
            EXPECT_EQ(waiting[i]->readToEnd(), std::string(1, static_cast<char>('2' + i)))
                << "round " << round << ", connection " << i;
        waitUntilIdle(0);
        clients.clear();
    }
}

TEST_F(ThreadPoolTest, ThrowingHandlerClosesItsConnectionAndLeavesTheWorkerUsable) {
    makePool(1);
    pool->start();
    for (Command failing : {throwStandard, throwLibrary, throwOther}) {
        EXPECT_EQ(connect(failing).readToEnd(), "") << failing;
        waitUntilIdle(0);
        EXPECT_EQ(connect(answer).readToEnd(), "0") << "after " << failing;
        waitUntilIdle(0);
    }
    EXPECT_TRUE(pool->worker(0).isRunning());
    EXPECT_EQ(handledRequests, 6);
}

TEST_F(ThreadPoolTest, SecondStartStartsNothing) {
    makePool(3);
    pool->start();
    pool->start();
    EXPECT_EQ(vok::Thread::sweepRegistry(), 4u) << "three workers and one dispatcher";
    pool->shutdown();
    expectNothingRuns();
}

TEST_F(ThreadPoolTest, ShutdownWhenIdleAndAgainAndWithoutStart) {
    struct Case {
        const char* name;
        bool start;
    };
    for (const Case& c : {Case{"started", true}, Case{"never started", false}}) {
        makePool(3);
        if (c.start) pool->start();
        pool->shutdown();
        expectNothingRuns();
        const auto started = std::chrono::steady_clock::now();
        pool->shutdown();
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(5000)) << c.name;
        expectNothingRuns();
        pool.reset();
    }
}

TEST_F(ThreadPoolTest, ShutdownWaitsForTheRequestThatRuns) {
    makePool(2);
    pool->start();
    Client& running = connect(hold);
    ASSERT_EQ(running.readByte(), "0");
    auto shutdown = std::async(std::launch::async, [&] { pool->shutdown(); });
    EXPECT_EQ(shutdown.wait_for(milliseconds(50)), std::future_status::timeout);
    running.release();
    shutdown.get();
    EXPECT_EQ(running.readToEnd(), "d") << "the request was finished, not cut off";
    expectNothingRuns();
}

TEST_F(ThreadPoolTest, ShutdownClosesWaitingConnectionsAndLeavesNoSocketOpen) {
    const std::size_t before = openDescriptors();
    makePool(1);
    pool->start();
    Client& running = connect(hold);
    ASSERT_EQ(running.readByte(), "0");
    // One waits in the dispatcher for the busy worker, the others in the queue.
    std::vector<Client*> waiting = {&connect(answer), &connect(answer), &connect(answer)};
    auto shutdown = std::async(std::launch::async, [&] { pool->shutdown(); });
    for (Client* client : waiting) EXPECT_EQ(client->readToEnd(), "") << "closed without being served";
    running.release();
    shutdown.get();
    EXPECT_EQ(running.readToEnd(), "d");
    EXPECT_EQ(handledRequests, 1);

    clients.clear();
    pool.reset();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ThreadPoolTest, RestartsNeverServeAConnectionTwice) {
    // Each round, worker 0 is asked to stop while it serves (its stop signal stays pending
    // into the next run), and more connections are queued than the others can take before
    // the shutdown: some are served, the rest closed. A worker acting on a stale signal or on
    // a connection of an earlier run would handle a request that got no answer.
    const std::size_t before = openDescriptors();
    makePool(3);
    int answered = 0;
    for (int round = 0; round < 30; ++round) {
        pool->start();
        Client& running = connect(hold);
        ASSERT_EQ(running.readByte(), "0") << "round " << round;
        for (int i = 0; i < 6; ++i) connect(answer);
        auto shutdown = std::async(std::launch::async, [&] { pool->shutdown(); });
        while (!pool->worker(0).isTerminated()) std::this_thread::yield();
        running.release();
        shutdown.get();
        for (auto& client : clients) {
            const std::string got = client->readToEnd();
            EXPECT_LE(got.size(), 1u) << "round " << round;
            answered += !got.empty();
        }
        clients.clear();
        ASSERT_EQ(handledRequests, answered) << "round " << round;
    }
    pool->start();
    EXPECT_EQ(connect(answer).readToEnd(), "0");
    clients.clear();
    pool.reset();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ThreadPoolTest, ConnectionsPushedWhileStoppedAreClosedByTheStart) {
    makePool(1);
    Client& early = connect(answer);
    pool->start();
    EXPECT_EQ(early.readToEnd(), "");
    EXPECT_EQ(connect(answer).readToEnd(), "0");
    EXPECT_EQ(handledRequests, 1);
}

}  // namespace
