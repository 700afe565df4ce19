// Latency at one offered rate, ours beside the peer: each of N connections (one client thread
// each, from an address of its own, as N separate clients would) sends a GET of /4k every
// PACE milliseconds, on a fixed schedule, connects anew for each request and times it from the
// connect to the end of the answer. Both servers thus get the same load, as long as both keep
// up (requests that could not start on time are counted as "late"). The runs alternate, ours
// first in odd rounds, the peer first in even ones; every round prints p50, p99 and p99.9 of
// each side and the ratios, the end their minimum and median over the rounds.
//
// Usage: http_paced_load OURS_PORT PEER_PORT [CONNECTIONS=20,80] [PACE_MS=10] [SECONDS=5] [ROUNDS=3]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"

namespace {

constexpr std::int64_t kNanosPerMs = 1000000;

std::int64_t monotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sleepUntil(std::int64_t ns) {
    const timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

// One GET of /4k from the source address; true when a whole 200 answer came.
bool get(const sockaddr_in& source, const sockaddr_in& server) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    static constexpr char request[] = "GET /4k HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n";
    bool ok = ::bind(socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
              ::connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0 &&
              ::send(socket, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1);
    char chunk[16384];
    std::size_t received = 0;
    bool statusOk = false;
    for (ssize_t n; ok && (n = ::recv(socket, chunk, sizeof chunk, 0)) != 0;) {
        if (n < 0) {
            ok = false;
            break;
        }
        if (received == 0) statusOk = n >= 12 && std::string(chunk, 12) == "HTTP/1.1 200";
        received += static_cast<std::size_t>(n);
    }
    ::close(socket);
    return ok && statusOk && received > 4096;
}

struct Run {
    std::vector<double> ms;  // sorted
    int failed = 0;
    int late = 0;

    double at(double q) const {
        if (ms.empty()) return 0;
        const auto rank = static_cast<std::size_t>(q * static_cast<double>(ms.size()) + 0.999999);
        return ms[std::min(ms.size(), std::max<std::size_t>(rank, 1)) - 1];
    }
};

Run paced(std::uint16_t port, int connections, int paceMs, int seconds) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(port);
    const std::int64_t pace = paceMs * kNanosPerMs;
    const std::int64_t start = monotonicNs() + 20 * kNanosPerMs;
    const std::int64_t end = start + seconds * 1000 * kNanosPerMs;
    std::vector<Run> runs(static_cast<std::size_t>(connections));
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        clients.emplace_back([&, c] {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, ("127.0." + std::to_string(5 + c / 250) + "." + std::to_string(1 + c % 250)).c_str(),
                        &source.sin_addr);
            Run& run = runs[static_cast<std::size_t>(c)];
            // Spread over the pace, so that the connections do not all come at once.
            for (std::int64_t due = start + pace * c / connections; due < end; due += pace) {
                sleepUntil(due);
                const std::int64_t began = monotonicNs();
                if (began - due > pace) {  // behind: skip what could not be sent on time
                    ++run.late;
                    due = began;
                }
                if (!get(source, server))
                    ++run.failed;
                else
                    run.ms.push_back(static_cast<double>(monotonicNs() - began) / kNanosPerMs);
            }
        });
    }
    for (std::thread& client : clients) client.join();
    Run all;
    for (Run& run : runs) {
        all.ms.insert(all.ms.end(), run.ms.begin(), run.ms.end());
        all.failed += run.failed;
        all.late += run.late;
    }
    std::sort(all.ms.begin(), all.ms.end());
    return all;
}

std::vector<int> numbers(const std::string& list) {
    std::vector<int> result;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) result.push_back(std::atoi(item.c_str()));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 7) {
        std::fprintf(stderr, "usage: %s OURS_PORT PEER_PORT [CONNECTIONS=20,80] [PACE_MS=10] [SECONDS=5] [ROUNDS=3]\n",
                     argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a pipe
    const auto ours = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const auto peer = static_cast<std::uint16_t>(std::atoi(argv[2]));
    const std::vector<int> connectionCounts = numbers(argc > 3 ? argv[3] : "20,80");
    const int paceMs = argc > 4 ? std::atoi(argv[4]) : 10;
    const int seconds = argc > 5 ? std::atoi(argv[5]) : 5;
    const int rounds = argc > 6 ? std::atoi(argv[6]) : 3;

    struct Quantile {
        const char* name;
        double q;
    };
    static constexpr Quantile quantiles[] = {{"p50", 0.50}, {"p99", 0.99}, {"p99.9", 0.999}};
    for (const int connections : connectionCounts) {
        std::printf("\n%d connections, each paced at %d ms (%d requests/s offered), %d s per run\n", connections,
                    paceMs, connections * 1000 / paceMs, seconds);
        std::printf("%-6s %-5s %9s %9s %9s %9s %7s %5s\n", "round", "side", "p50-ms", "p99-ms", "p99.9-ms", "requests",
                    "failed", "late");
        bench::Rounds byQuantile[std::size(quantiles)];
        const auto measured = [&](int round, const char* side, std::uint16_t port, bool isOurs) {
            const Run run = paced(port, connections, paceMs, seconds);
            std::printf("%-6d %-5s %9.3f %9.3f %9.3f %9zu %7d %5d\n", round, side, run.at(0.50), run.at(0.99),
                        run.at(0.999), run.ms.size(), run.failed, run.late);
            for (std::size_t i = 0; i < std::size(quantiles); ++i)
                (isOurs ? byQuantile[i].ours : byQuantile[i].peer).push_back(run.at(quantiles[i].q));
        };
        bench::alternate(
            rounds, [&](int round) { measured(round, "ours", ours, true); },
            [&](int round) { measured(round, "peer", peer, false); });
        for (std::size_t i = 0; i < std::size(quantiles); ++i)
            bench::printSummary(std::cout, std::to_string(connections) + " paced, " + quantiles[i].name + " ms",
                                byQuantile[i]);
    }
    return 0;
}
