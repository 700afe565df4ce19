// What the HTTP latency benchmarks share: a server that answers every GET "hello", and a
// client that times GETs from 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vok/net/HTTPserverBase.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every GET, whatever its path, with the body "hello\n" and status 200; timedGet checks
// the status line for that 200.
class HelloServer : public vok::net::HTTPserverBase {
public:
    int handleGetRequest(const vok::STRING&) override {
        response.setBody("hello\n");
        return 200;
    }
};

// Binds the client side to the given source address with port 0, so the system picks the port,
// then connects to loopback on port; if socket, bind or connect fails, it prints the error and
// ends the process with 1.
int connectFrom(const std::string& from, std::uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(port);
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return socket;
}

// One GET from 127.0.0.1 to the end of its answer, in microseconds.
double timedGet(std::uint16_t port) {
    // The clock starts before the connect, so each time includes setting up and closing the
    // connection.
    const auto started = Clock::now();
    const int socket = connectFrom("127.0.0.1", port);
    const std::string request = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
    (void)::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    char chunk[4096];
    std::string answer;
    // Reads until the server closes the connection or recv fails, so the time runs to the end of
    // the whole answer.
    for (ssize_t n; (n = ::recv(socket, chunk, sizeof chunk, 0)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(n));
    ::close(socket);
    // rfind from position 0 only tests whether the answer starts with the status line.
    if (answer.rfind("HTTP/1.1 200", 0) != 0) {
        std::fprintf(stderr, "unexpected answer: %s\n", answer.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - started).count();
}

struct Percentiles {
    double p50, p99, max;
};

Percentiles measure(std::uint16_t port, int requests) {
    std::vector<double> times;
    for (int i = 0; i < requests; ++i) times.push_back(timedGet(port));
    std::sort(times.begin(), times.end());
    // Nearest-rank by truncation: index = floor(q * (size - 1)); with 200 requests p50 is index 99
    // and p99 index 197. It needs at least one request.
    const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
    return {at(0.50), at(0.99), times.back()};
}

}  // namespace
