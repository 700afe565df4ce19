// The server with its listener thread and pool on a free loopback port, driven by raw
// sockets, curl and ab.
#include "vok/net/SocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../TemporaryDirectory.h"
#include "TestServer.h"
#include "httpText.h"
#include "vok/WinHandle.h"

namespace {

using vok::net::test::answer;
using vok::net::test::commonLines;
using vok::net::test::masked;
using vok::net::test::TestServer;
using Server = vok::net::SocketServer<TestServer>;
using namespace std::chrono;

// A client connection to the server on loopback, from 127.0.0.1 or another loopback address.
class Client {
public:
    explicit Client(std::uint16_t port, const char* from = nullptr)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &source.sin_addr);
            EXPECT_EQ(::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&source), sizeof source), 0) << from;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        connected_ = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        EXPECT_TRUE(connected_) << "port " << port;
    }

    bool send(const std::string& bytes) { return vok::net::test::sendAll(socket_.get(), bytes); }
    void endOutput() { ::shutdown(socket_.get(), SHUT_WR); }
    std::string readToEnd(int timeoutMs = 10000) { return vok::net::test::readToEnd(socket_.get(), timeoutMs); }

private:
    vok::windows::WinHandle socket_;
    bool connected_ = false;
};

// Lowers the process's open-file limit until release (or its end) so that one more descriptor
// can be opened and then none.
class OneDescriptorLeft {
public:
    OneDescriptorLeft() {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &old_), 0);
        const int lowestFree = ::dup(0);
        EXPECT_GE(lowestFree, 0);
        ::close(lowestFree);
        rlimit tight = old_;
        tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    }
    ~OneDescriptorLeft() { release(); }
    OneDescriptorLeft(const OneDescriptorLeft&) = delete;
    OneDescriptorLeft& operator=(const OneDescriptorLeft&) = delete;
    void release() { EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &old_), 0); }

private:
    rlimit old_{};
};

struct Output {
    int status;
    std::string text;
};

// Runs a command through the shell and takes its standard output.
Output run(const std::string& command) {
    Output output{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.text.append(chunk, n);
    const int status = ::pclose(pipe);
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

class SocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { descriptorsBefore = vok::net::test::openDescriptors(); }
    void TearDown() override {
        if (server) server->stop();
        server.reset();
        (void)vok::Thread::sweepRegistry();
        EXPECT_EQ(vok::net::test::openDescriptors(), descriptorsBefore)
            << "every socket, pipe and event of the server is closed again";
    }

    void start(std::int32_t workers = 10, std::uint32_t queueLimit = Server::defaultQueueLimit, Server::Caps caps = {}) {
        server = std::make_unique<Server>();
        ASSERT_TRUE(server->start(0, workers, queueLimit, caps)) << server->getErrorText().c_str();
        port = server->getPort();
        url = "http://127.0.0.1:" + std::to_string(port);
    }

    // ab's report on that many requests to the path, which it completed.
    std::string ab(int requests, int concurrency, const std::string& path) {
        const Output output = run("ab -q -t 60 -n " + std::to_string(requests) + " -c " + std::to_string(concurrency) +
                                  " -s 20 " + url + path + " 2>&1");
        EXPECT_EQ(output.status, 0) << output.text;
        EXPECT_NE(output.text.find("Complete requests:      " + std::to_string(requests)), std::string::npos)
            << output.text;
        return output.text;
    }

    std::string exchange(const std::string& request) {
        Client client(port);
        EXPECT_TRUE(client.send(request));
        return masked(client.readToEnd());
    }

    std::size_t descriptorsBefore = 0;
    std::unique_ptr<Server> server;
    std::uint16_t port = 0;
    std::string url;
};

TEST_F(SocketServerTest, RawRequestsGetTheirExactAnswers) {
    start();
    struct Exchange {
        const char* name;
        std::string request;
        std::string answer;
    };
    const Exchange exchanges[] = {
        {"GET", "GET /hello HTTP/1.1\r\nHost: localhost\r\n\r\n", answer(200, "OK", "hello\n")},
        {"HEAD", "HEAD /hello HTTP/1.1\r\n\r\n", answer(200, "OK")},
        {"POST", "POST /up HTTP/1.1\r\nContent-Length: 5\r\n\r\nab\ncd", answer(200, "OK", "/up 5:ab\ncd")},
        {"DELETE", "DELETE /hello HTTP/1.1\r\n\r\n", answer(501, "Not Implemented")},
        {"garbage", "\x16\x03\x01 binary\r\n\r\n", answer(400, "Bad Request")},
        {"PUT", "PUT /hello HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", answer(501, "Not Implemented")},
        {"not found", "GET /none HTTP/1.0\r\n\r\n", answer(404, "Object Not Found")},
        {"bad length", "POST /up HTTP/1.1\r\nContent-Length: 1x\r\n\r\n1", answer(400, "Bad Request")},
        {"no length", "POST /up HTTP/1.1\r\n\r\n", answer(411, "Length Required")},
        {"too large", "POST /up HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" + std::string(5000, 'z'),
         answer(413, "Payload Too Large")},
        {"chunked", "POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
         answer(501, "Not Implemented")},
        {"message page", "GET /message HTTP/1.1\r\n\r\n",
         "HTTP/1.1 404 Object Not Found\r\n" + commonLines() +
             "Pragma: no-cache\r\nCache-Control: no-cache\r\nContent-Type: text/html\r\n\r\n" +
             vok::net::test::notFoundPage},
        {"streamed", "GET /stream HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\r\n" + commonLines() + "Content-Type: text/csv\r\n\r\na;b\n1;2\n"},
        {"a handler that throws closes without an answer", "GET /fail HTTP/1.1\r\n\r\n", ""},
        {"and the next request is served", "GET /hello HTTP/1.1\r\n\r\n", answer(200, "OK", "hello\n")},
    };
    for (const Exchange& e : exchanges) EXPECT_EQ(exchange(e.request), e.answer) << e.name;
}

TEST_F(SocketServerTest, CurlGetsWhatItAsksFor) {
    start();
    TemporaryDirectory files;
    {
        std::ofstream(files.path("binary"), std::ios::binary) << std::string("a\0b\r\nc\xFF", 7);
        std::ofstream(files.path("big"), std::ios::binary) << std::string(100000, 'B');
    }
    struct Case {
        const char* name;
        std::string arguments;
        std::string output;
    };
    const std::string form = "Content-Type: application/x-www-form-urlencoded";
    const Case cases[] = {
        {"GET", "-i " + url + "/hello", answer(200, "OK", "hello\n")},
        {"HEAD", "-I " + url + "/hello", answer(200, "OK")},
        {"HTTP/1.0", "-i --http1.0 " + url + "/hello", answer(200, "OK", "hello\n")},
        {"POST", "--data-binary 'a&b=c d' " + url + "/form", "/form 7:a&b=c d"},
        {"POST of binary bytes", "--data-binary @" + files.path("binary") + " " + url + "/bin",
         std::string("/bin 7:a\0b\r\nc\xFF", 14)},
        {"POST of an empty body", "--data-binary '' " + url + "/empty", "/empty 0:"},
        {"PUT", "-i -X PUT --data-binary x " + url + "/hello", answer(501, "Not Implemented")},
        {"DELETE", "-i -X DELETE " + url + "/hello", answer(501, "Not Implemented")},
        {"bad Content-Length", "-i -H 'Content-Length: abc' --data-binary x " + url + "/up",
         answer(400, "Bad Request")},
        {"body over the limit, answered before it was read",
         "-i --data-binary @" + files.path("big") + " " + url + "/up", answer(413, "Payload Too Large")},
        {"chunked", "-i -H 'Transfer-Encoding: chunked' --data-binary x " + url + "/up",
         answer(501, "Not Implemented")},
        {"redirection followed", "-L " + url + "/moved", "hello\n"},
    };
    for (const Case& c : cases) {
        const Output output = run("curl -sS --max-time 20 " + c.arguments);
        EXPECT_EQ(output.status, 0) << c.name;
        EXPECT_EQ(masked(output.text), c.output) << c.name;
    }
}

TEST_F(SocketServerTest, StartingARunningServerAgainKeepsItsListener) {
    start(3);
    Server::ListenerThread* listener = server->getListener();
    EXPECT_TRUE(server->start(0, 3));
    EXPECT_EQ(server->getListener(), listener);
    EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
    EXPECT_EQ(vok::Thread::sweepRegistry(), 6u) << "listener, the reader beside it, dispatcher and three workers";
}

TEST_F(SocketServerTest, APortInUseIsReportedAndAStartAfterItIsFreeListens) {
    auto holder = std::make_unique<vok::net::SocketStreambuf>();
    ASSERT_EQ(holder->listen(0), 0);
    const std::uint16_t taken = holder->getLocalPort();

    server = std::make_unique<Server>();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(server->start(taken, 2));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(server->isRunning());
    const std::string reason = "Listen failed " + std::string(std::strerror(EADDRINUSE));
    EXPECT_EQ(server->getErrorText(), reason.c_str());
    EXPECT_EQ(logged, "HTTP server: cannot listen on port " + std::to_string(taken) + ": " + reason + "\n");

    holder.reset();
    ASSERT_TRUE(server->start(taken, 2));
    EXPECT_TRUE(server->isRunning());
    EXPECT_EQ(server->getErrorText(), "");
    port = taken;
    EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
}

TEST_F(SocketServerTest, AStopEndsTheWaitForConnectionsAtOnce) {
    start(2);
    std::this_thread::sleep_for(milliseconds(50));  // most likely the listener waits for a connection now
    const auto started = steady_clock::now();
    server->stop();
    EXPECT_LT(steady_clock::now() - started, seconds(5)) << "not the ten seconds a listener polls";
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(vok::Thread::sweepRegistry(), 0u);

    ASSERT_TRUE(server->start(0, 2)) << "an ended listener is replaced";
    port = server->getPort();
    EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
}

const std::string unavailable =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\nContent-Length: 0\r\n\r\n";

TEST_F(SocketServerTest, RequestsBeyondTheQueueBoundAreAnsweredUnavailableAtOnce) {
    start(1, 2);
    TestServer::gate().close();
    // The first is answered by the thread that read it, as the other one goes on reading; that
    // one cannot keep the second and queues it for the only worker.
    std::vector<std::future<std::string>> holding;
    for (int i = 1; i <= 2; ++i) {
        holding.push_back(std::async(std::launch::async, [this] { return exchange("GET /hold HTTP/1.1\r\n\r\n"); }));
        TestServer::gate().awaitWaiting(i);
    }
    std::vector<std::unique_ptr<Client>> waiting;
    for (std::size_t i = 0; i < 5; ++i) {
        waiting.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(waiting.back()->send("GET /hello HTTP/1.1\r\n\r\n"));
        // Queued in this order: each is handed over before the next comes; the dispatcher takes
        // the first out of the queue to wait for the worker. The queue then holds two.
        while (i < 3 && server->getListener()->getHandedOverCount() != i + 3)
            std::this_thread::sleep_for(milliseconds(10));
        if (i == 0)
            while (server->getListener()->getQueuedCount() != 0) std::this_thread::sleep_for(milliseconds(10));
    }
    // The first waits in the dispatcher for the worker, the next two in the queue; the last
    // two find the queue full and are told to come back.
    for (int i = 3; i < 5; ++i) EXPECT_EQ(waiting[static_cast<std::size_t>(i)]->readToEnd(), unavailable) << i;
    TestServer::gate().open();
    for (auto& held : holding) EXPECT_EQ(held.get(), answer(200, "OK", "hello\n"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(masked(waiting[static_cast<std::size_t>(i)]->readToEnd()), answer(200, "OK", "hello\n")) << i;
}

// The test server with the default times but a long idle time, so that idle clients stay for
// the test.
class PatientServer : public TestServer {
public:
    PatientServer() {
        limits = {};
        limits.idleMs = limits.requestDeadlineMs;
    }
};

// Until the listener holds count connections that it reads or closes.
template <class S>
void awaitCollected(const S& server, std::size_t count) {
    while (server.getListener()->getCollectedCount() != count) std::this_thread::sleep_for(milliseconds(10));
}

// Idle clients that go away without a word all at once take no place in the workers' queue:
// a request after them is queued and served.
TEST_F(SocketServerTest, ClientsLeavingWithoutAWordLeaveTheQueueFree) {
    vok::net::SocketServer<PatientServer> patient;
    ASSERT_TRUE(patient.start(0, 1, 2));
    port = patient.getPort();
    TestServer::gate().close();
    auto holding = std::async(std::launch::async, [this] { return exchange("GET /hold HTTP/1.1\r\n\r\n"); });
    TestServer::gate().awaitWaiting(1);  // the only worker is busy now
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<Client>(port, "127.0.2.6"));
    awaitCollected(patient, 20);
    idle.clear();
    awaitCollected(patient, 0);
    Client late(port);
    ASSERT_TRUE(late.send("GET /hello HTTP/1.1\r\n\r\n"));
    while (patient.getListener()->getHandedOverCount() < 2) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(patient.getListener()->getHandedOverCount(), 2u) << "only the two requests went to the workers";
    TestServer::gate().open();
    EXPECT_EQ(holding.get(), answer(200, "OK", "hello\n"));
    EXPECT_EQ(masked(late.readToEnd()), answer(200, "OK", "hello\n"));
    patient.stop();
    (void)vok::Thread::sweepRegistry();
}

// Idle connections from many addresses, and clients that trickle their heads or bodies.
struct Crowd {
    Crowd(std::uint16_t port, int idle, int trickling) {
        for (int i = 0; i < idle; ++i) clients.push_back(std::make_unique<Client>(port, from(i / 25)));
        for (int i = 0; i < trickling; ++i) {
            clients.push_back(std::make_unique<Client>(port, from(100 + i / 25)));
            // Half of them have sent their head and owe their body.
            (void)clients.back()->send(i % 2 ? "POST /p HTTP/1.1\r\nContent-Length: 1000\r\n\r\nb" : "G");
            trickles.push_back(clients.back().get());
        }
        trickler = std::thread([this] {
            while (!stopped) {
                for (Client* client : trickles) (void)client->send("x");
                std::this_thread::sleep_for(milliseconds(100));
            }
        });
    }
    ~Crowd() {
        stopped = true;
        trickler.join();
    }
    static const char* from(int group) {
        static std::vector<std::string> addresses;
        while (addresses.size() <= static_cast<std::size_t>(group))
            addresses.push_back("127.0.1." + std::to_string(addresses.size() + 1));
        return addresses[static_cast<std::size_t>(group)].c_str();
    }

    std::vector<std::unique_ptr<Client>> clients;
    std::vector<Client*> trickles;
    std::atomic<bool> stopped{false};
    std::thread trickler;
};

TEST_F(SocketServerTest, IdleAndTricklingClientsHoldNoWorker) {
    vok::net::SocketServer<PatientServer> patient;
    ASSERT_TRUE(patient.start(0, 10));
    port = patient.getPort();
    const int idle = 300, trickling = 30;
    {
        Crowd crowd(port, idle, trickling);
        awaitCollected(patient, idle + trickling);
        for (int i = 0; i < 20; ++i) {
            const auto started = steady_clock::now();
            EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n")) << i;
            // A worker held by them would keep the request waiting for their 30 s deadline.
            EXPECT_LT(steady_clock::now() - started, seconds(10)) << i;
        }
        const auto started = steady_clock::now();
        patient.stop();
        EXPECT_LT(steady_clock::now() - started, seconds(5)) << "quitting is not held up by them";
    }
    (void)vok::Thread::sweepRegistry();
}

TEST_F(SocketServerTest, ConnectionsAreCappedPerAddressAndInAll) {
    vok::net::SocketServer<PatientServer> capped;
    ASSERT_TRUE(capped.start(0, 2, Server::defaultQueueLimit, {3, 8}));
    port = capped.getPort();
    std::vector<std::unique_ptr<Client>> first;
    for (int i = 0; i < 5; ++i) first.push_back(std::make_unique<Client>(port, "127.0.2.1"));
    // Two beyond the three of one address are answered at once and closed.
    int refused = 0;
    for (auto& client : first) refused += client->readToEnd(200) == unavailable;
    EXPECT_EQ(refused, 2);
    awaitCollected(capped, 3);
    // Six more from two other addresses: in all eight are held, the oldest ones make room.
    std::vector<std::unique_ptr<Client>> later;
    for (int i = 0; i < 6; ++i) later.push_back(std::make_unique<Client>(port, i < 3 ? "127.0.2.2" : "127.0.2.3"));
    awaitCollected(capped, 8);
    EXPECT_EQ(first[0]->readToEnd(), "") << "the one quiet for longest made room";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(later[static_cast<std::size_t>(i)]->readToEnd(200), "<silence>") << "still held: " << i;
    ASSERT_TRUE(later[0]->send("GET /hello HTTP/1.1\r\n\r\n")) << "a held connection is still served";
    EXPECT_EQ(masked(later[0]->readToEnd()), answer(200, "OK", "hello\n"));
    capped.stop();
    (void)vok::Thread::sweepRegistry();
}

// A client over its address's cap is told so, also when it sends more than the server reads:
// the server drops it before closing, so the answer is not lost to a reset.
TEST_F(SocketServerTest, AConnectionOverItsAddresssCapIsAnsweredNotReset) {
    vok::net::SocketServer<PatientServer> capped;
    ASSERT_TRUE(capped.start(0, 2, Server::defaultQueueLimit, {2, 64}));
    port = capped.getPort();
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 2; ++i) idle.push_back(std::make_unique<Client>(port, "127.0.2.4"));
    awaitCollected(capped, 2);
    for (const std::size_t bodyBytes : {std::size_t{0}, std::size_t{200000}}) {
        Client over(port, "127.0.2.4");
        const std::string body(bodyBytes, 'b');
        ASSERT_TRUE(over.send("POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n" +
                              body));
        EXPECT_EQ(over.readToEnd(), unavailable) << bodyBytes;
    }
    EXPECT_EQ(idle[0]->readToEnd(100), "<silence>") << "the others of the address are kept";
    Client other(port, "127.0.2.5");
    ASSERT_TRUE(other.send("GET /hello HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(masked(other.readToEnd()), answer(200, "OK", "hello\n")) << "another address is served";
    capped.stop();
    (void)vok::Thread::sweepRegistry();
}

TEST_F(SocketServerTest, ManyConnectionsFromOneAddressGetAnswersNotResets) {
    start(10, Server::defaultQueueLimit, {8, 1024});
    const std::string report = ab(2000, 50, "/hello");
    // A 503 differs in length from the 200s: ab counts only that.
    EXPECT_NE(report.find("(Connect: 0, Receive: 0, Length: "), std::string::npos) << report;
    EXPECT_NE(report.find(", Exceptions: 0)"), std::string::npos) << report;
    server->stop();
}

// Out of descriptors below the cap in all, the connection quiet for longest makes room for a
// new one, as it would at the cap; not after the idle time, which here outlasts the client's
// wait.
TEST_F(SocketServerTest, OutOfDescriptorsTheQuietestConnectionMakesRoom) {
    vok::net::SocketServer<PatientServer> patient;
    ASSERT_GT(PatientServer().getLimits().idleMs, 10000);
    ASSERT_TRUE(patient.start(0, 2, Server::defaultQueueLimit, {32, 1024}));
    port = patient.getPort();
    {
        Client first(port);  // served once first: the sanitizers open descriptors of their own
        ASSERT_TRUE(first.send("GET /hello HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(masked(first.readToEnd()), answer(200, "OK", "hello\n"));
    }
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<Client>(port, "127.0.2.6"));
        awaitCollected(patient, idle.size());
    }
    // The client's socket takes the last descriptor allowed, so the server's accept fails.
    OneDescriptorLeft tight;
    Client client(port);
    const bool sent = client.send("GET /hello HTTP/1.1\r\n\r\n");
    const std::string got = masked(client.readToEnd(10000));
    tight.release();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, answer(200, "OK", "hello\n"));
    EXPECT_EQ(idle[0]->readToEnd(), "") << "the one quiet for longest made room";
    for (std::size_t i = 1; i < idle.size(); ++i) EXPECT_EQ(idle[i]->readToEnd(100), "<silence>") << i;
    patient.stop();
    (void)vok::Thread::sweepRegistry();
}

TEST_F(SocketServerTest, SlowClientsBeyondTheWorkersAreAllServed) {
    start(10);
    const int clients = 20;
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < clients; ++i) {
        answers.push_back(std::async(std::launch::async, [this, i] {
            Client client(port);
            const std::string body = "client " + std::to_string(i);
            const std::string request =
                "POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            for (std::size_t at = 0; at < request.size(); at += 16) {  // trickles its request
                std::this_thread::sleep_for(milliseconds(20));
                if (!client.send(request.substr(at, 16))) return std::string("<send failed>");
            }
            return masked(client.readToEnd());
        }));
    }
    for (int i = 0; i < clients; ++i) {
        const std::string body = "client " + std::to_string(i);
        EXPECT_EQ(answers[static_cast<std::size_t>(i)].get(),
                  answer(200, "OK", "/slow " + std::to_string(body.size()) + ":" + body));
    }
}

TEST_F(SocketServerTest, LoadOfTwentyConcurrentClientsOnTenWorkersIsServedCompletely) {
    start(10);
    const std::string report = ab(400, 20, "/slow");
    EXPECT_NE(report.find("Failed requests:        0"), std::string::npos) << report;
    EXPECT_EQ(report.find("Non-2xx"), std::string::npos) << report;
    server->stop();
}

TEST_F(SocketServerTest, ARequestThatTricklesPastItsDeadlineIsRefused) {
    start(1);
    struct Case {
        const char* name;
        std::string atOnce, trickled;
    } cases[] = {
        {"the head", "", "GET /hello HTTP/1.1\r\nX-Slow: " + std::string(100, 'x') + "\r\n\r\n"},
        {"the body", "POST /p HTTP/1.1\r\nContent-Length: 100\r\n\r\n", std::string(100, 'b')},
    };
    for (const Case& c : cases) {
        Client client(port);
        auto answered = std::async(std::launch::async, [&client] { return client.readToEnd(); });
        const auto started = steady_clock::now();
        (void)client.send(c.atOnce);
        for (char byte : c.trickled) {  // one byte every 100 ms: never silent long, never done in time
            if (answered.wait_for(milliseconds(100)) == std::future_status::ready) break;
            (void)client.send(std::string(1, byte));
        }
        EXPECT_EQ(masked(answered.get()), answer(400, "Bad Request")) << c.name;
        const auto took = steady_clock::now() - started;
        EXPECT_GE(took, milliseconds(TestServer::requestDeadlineMs - 200)) << c.name;
        EXPECT_LT(took, milliseconds(TestServer::requestDeadlineMs + 2000)) << c.name;
    }
}

TEST_F(SocketServerTest, ASilentClientIsLetGoAfterTheIdleTime) {
    start(1);
    Client silent(port);
    const auto started = steady_clock::now();
    EXPECT_EQ(masked(silent.readToEnd()), answer(400, "Bad Request"));
    const auto took = steady_clock::now() - started;
    EXPECT_GE(took, milliseconds(TestServer::idleMs - 200));
    EXPECT_LT(took, milliseconds(TestServer::idleMs + 1500));
    // The worker is free again for the next client.
    EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
}

TEST_F(SocketServerTest, AStopEndsRequestsInProgressAtOnce) {
    start(2);
    // One client trickles its body, one is silent after its first byte: both are being read.
    Client trickling(port), silent(port);
    ASSERT_TRUE(trickling.send("POST /p HTTP/1.1\r\nContent-Length: 12\r\n\r\na"));
    ASSERT_TRUE(silent.send("G"));
    std::atomic<bool> stopped{false};
    std::thread trickle([&] {
        while (!stopped && trickling.send("b")) std::this_thread::sleep_for(milliseconds(100));
    });
    awaitCollected(*server, 2);
    const auto started = steady_clock::now();
    server->stop();
    const auto took = steady_clock::now() - started;
    stopped = true;
    trickle.join();
    EXPECT_LT(took, seconds(2)) << "not the request deadline";
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(silent.readToEnd(2000).find("<silence>"), std::string::npos) << "the connection was closed";
}

TEST_F(SocketServerTest, RunningOutOfDescriptorsPausesTheListenerInsteadOfSpinning) {
    start(1);
    // Served once first: the sanitizers need descriptors of their own the first time they
    // check a path of the code.
    ASSERT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
    // The client's socket takes the last descriptor allowed, so the server's accept fails
    // while the connection stays pending and the listener is woken for it again and again.
    OneDescriptorLeft tight;
    Client client(port);
    ASSERT_TRUE(client.send("GET /hello HTTP/1.1\r\n\r\n"));
    rusage before{};
    rusage after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(milliseconds(500));
    ::getrusage(RUSAGE_SELF, &after);
    tight.release();
    const auto cpu = [](const rusage& usage) {
        return seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    EXPECT_LT(cpu(after) - cpu(before), milliseconds(200)) << "the process spun while it waited";
    EXPECT_EQ(masked(client.readToEnd()), answer(200, "OK", "hello\n"))
        << "the connection is served once descriptors are there again";
}

TEST_F(SocketServerTest, ReleasingTheServerLeavesTheServiceAnswering) {
    start(2);
    vok::SharedObjectPointer<Server::ListenerThread> listener(server->getListener());
    server.reset();
    EXPECT_EQ(exchange("GET /hello HTTP/1.1\r\n\r\n"), answer(200, "OK", "hello\n"));
    listener->stop();
    listener->join();
}

}  // namespace
