// A normal client's GET latency while slow clients crowd the server, next to the latency
// without them: the library's socket server with 10 workers; the crowd is 300 idle connections
// and 30 clients that trickle their heads or bodies at 1 byte a second, from many loopback
// addresses. Prints the p50 and p99 of both runs and the ratio of the p99s (the goal is 2 or
// less). Usage: http_slow_clients [REQUESTS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    vok::net::SocketServer<HelloServer> server;
    if (!server.start(0, 10)) {
        std::fprintf(stderr, "cannot listen: %s\n", server.getErrorText().c_str());
        return 1;
    }
    const std::uint16_t port = server.getPort();
    (void)measure(port, 100);  // warm up
    const Percentiles alone = measure(port, requests);
    Percentiles crowded{};
    {
        Crowd crowd(port, 300, 30);
        while (server.getListener()->getCollectedCount() < 330)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        crowded = measure(port, requests);
    }
    std::printf("%d GETs each; microseconds\n", requests);
    std::printf("alone:                                  p50 %8.0f  p99 %8.0f\n", alone.p50, alone.p99);
    std::printf("with 300 idle and 30 trickling clients: p50 %8.0f  p99 %8.0f\n", crowded.p50, crowded.p99);
    std::printf("p99 ratio crowded / alone: %.2f (goal: 2 or less)\n", crowded.p99 / alone.p99);
    const auto stopping = Clock::now();
    server.stop();
    std::printf("stop took %.0f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - stopping).count());
    return 0;
}
