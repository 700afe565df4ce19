// A small server built on the framework, and what the tests need to talk to it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "vok/net/HTTPserverBase.h"

namespace vok::net::test {

// A gate that requests wait at until the test opens it.
class Gate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    // Until count requests wait at the closed gate.
    void awaitWaiting(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

// GET answers by path ("/hold" waits at the gate first); HEAD answers 200 without a body; POST
// echoes the body; PUT keeps the framework's answer. Bodies above 64 KiB are refused, a
// request must arrive within 3 s and begin within 1 s.
class TestServer : public HTTPserverBase {
public:
    static Gate& gate() {
        static Gate theGate;
        return theGate;
    }

    static constexpr std::int32_t bodyLimit = 64 * 1024;
    static constexpr int requestDeadlineMs = 3000;
    static constexpr int idleMs = 1000;
    static constexpr int slowMs = 50;

    TestServer() {
        limits.bodyBytes = bodyLimit;
        limits.requestDeadlineMs = requestDeadlineMs;
        limits.idleMs = idleMs;
    }

    int handleGetRequest(const STRING& url) override {
        const std::string path = url.c_str();
        if (path == "/hold") gate().pass();
        if (path == "/hello" || path == "/slow" || path == "/hold") {
            if (path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
            response.setBody("hello\n");
            return 200;
        }
        if (path == "/4k") {
            response.setBody(std::string(4096, 'x').c_str());
            return 200;
        }
        if (path == "/message") {
            response.message = "Not Found";
            return 404;
        }
        if (path == "/moved") {
            response.location = "/hello";
            return 302;
        }
        if (path == "/stream") {  // answers itself, as a list that runs until the close
            response.statusCode = 200;
            response.contentType = "text/csv";
            sendResponseHead();
            std::ostream out(this);
            out << "a;b\n1;2\n";
            out.flush();
            return 0;
        }
        if (path == "/fail") throw std::runtime_error("handler failed");
        return 404;
    }

    int handleHeadRequest() override { return 200; }

    int handlePostData(const STRING& url, const PODarray<char>& body) override {
        std::string text = std::string(url.c_str()) + " " + std::to_string(request.contentLength) + ":";
        text.append(body.begin(), static_cast<std::size_t>(request.contentLength));
        if (body[static_cast<std::uint32_t>(request.contentLength)] != '\0') text += " (no NUL after the body)";
        response.body.appendData(text.data(), static_cast<std::uint32_t>(text.size()));
        return 200;
    }
};

inline std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Sends all bytes; false when the peer is gone.
inline bool sendAll(int socket, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything up to the end of the connection; stops after timeoutMs of silence.
inline std::string readToEnd(int socket, int timeoutMs = 10000) {
    std::string all;
    char chunk[4096];
    for (;;) {
        pollfd watch{socket, POLLIN, 0};
        if (::poll(&watch, 1, timeoutMs) != 1) return all + "<silence>";
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n < 0) return all + "<reset>";
        if (n == 0) return all;
        all.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace vok::net::test
