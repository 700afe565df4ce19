// A normal client's GET latency while slow clients crowd the server, next to the latency
// without them: the library's socket server with 10 workers; the crowd is 300 idle connections
// and 30 clients that trickle their heads or bodies at 1 byte a second, from many loopback
// addresses. The runs alternate, 3 rounds of each (the crowd's run first in odd rounds); each
// prints its p50 and p99, the end their minimum and median and those of the ratios crowded /
// alone (the goal for the p99 ratio is 2 or less). Usage: http_slow_clients [REQUESTS] [PORT]
// (PORT 0, the default: one the system picks).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/AlternatingRounds.h"
#include "bench/HttpClientTiming.h"
#include "vok/net/SocketServer.h"

namespace {

class Crowd {
public:
    Crowd(std::uint16_t port, int idle, int trickling) {
        for (int i = 0; i < idle + trickling; ++i)
            sockets_.push_back(connectFrom("127.0.3." + std::to_string(1 + i / 25), port));
        for (int i = 0; i < trickling; ++i) {
            const int socket = sockets_[static_cast<std::size_t>(idle + i)];
            const std::string start = i % 2 ? "POST /p HTTP/1.1\r\nContent-Length: 100000\r\n\r\n" : "G";
            (void)::send(socket, start.data(), start.size(), MSG_NOSIGNAL);
            trickling_.push_back(socket);
        }
        trickler_ = std::thread([this] {
            while (!stopped_) {
                for (int socket : trickling_) (void)::send(socket, "x", 1, MSG_NOSIGNAL);
                for (int i = 0; i < 10 && !stopped_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Crowd() {
        stopped_ = true;
        trickler_.join();
        for (int socket : sockets_) ::close(socket);
    }

private:
    std::vector<int> sockets_, trickling_;
    std::atomic<bool> stopped_{false};
    std::thread trickler_;
};

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 2000;
    const auto wantedPort = static_cast<std::uint16_t>(argc > 2 ? std::atoi(argv[2]) : 0);
    vok::net::SocketServer<HelloServer> server;
    if (!server.start(wantedPort, 10)) {
        std::fprintf(stderr, "cannot listen: %s\n", server.getErrorText().c_str());
        return 1;
    }
    const std::uint16_t port = server.getPort();
    const auto waitForCollected = [&](auto done) {
        while (!done(server.getListener()->getCollectedCount()))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    (void)measure(port, 100);  // warm up
    std::printf("%d GETs a run; microseconds\n", requests);
    bench::Rounds p50, p99;
    const auto record = [&](int round, const char* what, const Percentiles& p, bool crowded) {
        std::printf("round %d %-40s p50 %8.0f  p99 %8.0f\n", round, what, p.p50, p.p99);
        (crowded ? p50.ours : p50.peer).push_back(p.p50);
        (crowded ? p99.ours : p99.peer).push_back(p.p99);
    };
    bench::alternate(
        3,
        [&](int round) {
            Crowd crowd(port, 300, 30);
            waitForCollected([](std::size_t count) { return count >= 330; });
            record(round, "with 300 idle and 30 trickling clients:", measure(port, requests), true);
        },
        [&](int round) {
            waitForCollected([](std::size_t count) { return count == 0; });  // the last crowd is gone
            record(round, "alone:", measure(port, requests), false);
        });
    bench::printSummary(std::cout, "p50 us", p50, "crowded", "alone");
    bench::printSummary(std::cout, "p99 us (goal: ratio 2 or less)", p99, "crowded", "alone");
    const auto stopping = Clock::now();
    server.stop();
    std::printf("stop took %.0f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - stopping).count());
    return 0;
}
