// A normal client's GET latency while 2,000 idle connections from other addresses crowd a server
// that may open only 1,024 files, its caps taken from that limit as the planner's mobile service
// takes them; next to the latency without the crowd, alternating. The server runs in a process
// of its own with that limit; the clients here have room for all their sockets. Prints p50, p99
// and the slowest GET of each run, 3 rounds of each (the crowd's run first in odd rounds), then
// the minimum and median of each and of the ratios crowded / alone (goal: every GET answered
// within 1 s). Usage: http_file_limit [REQUESTS] [PORT] (PORT 0, the default: one the system
// picks).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <iostream>

#include "bench/AlternatingRounds.h"
#include "bench/HttpClientTiming.h"
#include "vok/net/OpenFileLimit.h"
#include "vok/net/SocketServer.h"

namespace {

constexpr rlim_t serverFiles = 1024;
constexpr int idleConnections = 2000;
// What the planner keeps besides its connections, its queue and its 10 workers.
constexpr std::uint64_t keptBesides = 128 + 256 + 10;

// The server's process: listens, tells the port through the pipe, serves until the pipe closes.
[[noreturn]] void serve(std::uint16_t wantedPort, int toParent, int fromParent) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(limit.rlim_max, serverFiles);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    vok::net::SocketServer<HelloServer> server;
    using Server = vok::net::SocketServer<HelloServer>;
    if (!server.start(wantedPort, 10, Server::defaultQueueLimit,
                      vok::net::capsForOpenFiles(limit.rlim_cur, keptBesides)))
        std::_Exit(1);
    const std::uint16_t port = server.getPort();
    (void)::write(toParent, &port, sizeof port);
    char end;
    (void)::read(fromParent, &end, 1);
    server.stop();
    std::_Exit(0);
}

// Idle connections from many addresses, 25 from each.
class IdleCrowd {
public:
    explicit IdleCrowd(std::uint16_t port) {
        for (int i = 0; i < idleConnections; ++i)
            sockets_.push_back(connectFrom("127.0.4." + std::to_string(1 + i / 25), port));
    }
    ~IdleCrowd() {
        for (int socket : sockets_) ::close(socket);
    }
    IdleCrowd(const IdleCrowd&) = delete;
    IdleCrowd& operator=(const IdleCrowd&) = delete;

private:
    std::vector<int> sockets_;
};

void print(const char* what, const Percentiles& p) {
    std::printf("%-32s p50 %8.0f  p99 %8.0f  slowest %8.0f us  (goal: slowest <= 1 s: %s)\n", what, p.p50, p.p99, p.max,
                p.max <= 1e6 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 200;
    const auto wantedPort = static_cast<std::uint16_t>(argc > 2 ? std::atoi(argv[2]) : 0);
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        ::close(down[1]);
        serve(wantedPort, up[1], down[0]);
    }
    ::close(up[1]);
    ::close(down[0]);
    std::uint16_t port = 0;
    if (::read(up[0], &port, sizeof port) != sizeof port) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const std::uint64_t clientFiles = vok::net::raiseOpenFileLimit();
    if (clientFiles < idleConnections + 100) {
        std::fprintf(stderr, "the clients may open only %llu files\n", static_cast<unsigned long long>(clientFiles));
        return 1;
    }
    std::printf("server limit %llu files; %d GETs a run\n", static_cast<unsigned long long>(serverFiles), requests);
    (void)measure(port, 20);  // warm up
    bench::Rounds p50, p99, slowest;
    const auto record = [&](int round, const char* what, const Percentiles& p, bool crowded) {
        std::printf("round %d ", round);
        print(what, p);
        (crowded ? p50.ours : p50.peer).push_back(p.p50);
        (crowded ? p99.ours : p99.peer).push_back(p.p99);
        (crowded ? slowest.ours : slowest.peer).push_back(p.max);
    };
    bench::alternate(
        3,
        [&](int round) {
            IdleCrowd crowd(port);
            record(round, "with 2,000 idle connections:", measure(port, requests), true);
        },
        [&](int round) { record(round, "alone:", measure(port, requests), false); });
    bench::printSummary(std::cout, "p50 us", p50, "crowded", "alone");
    bench::printSummary(std::cout, "p99 us", p99, "crowded", "alone");
    bench::printSummary(std::cout, "slowest us", slowest, "crowded", "alone");
    ::close(down[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
