// A worker of the thread pool: it embeds one server object and reuses it (with its buffer) for
// every connection the dispatcher hands it. Exactly one request is served per connection.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <utility>

#include "vok/ClientConnection.h"
#include "vok/Thread.h"

namespace vok {

// What a worker needs of its server: close() closes the connection it holds, if any;
// setBufferSize(n) gives it a buffer of n bytes (kept when it has that size, its areas reset);
// adoptConnection(c) makes it own c's socket (connected when that is not -1) and take over
// the client address and server port; handleRequest() reads and answers one request.
template <class Server>
concept PoolServer = std::default_initializable<Server> &&
    requires(Server server, const net::ClientConnection& connection) {
    server.close();
    server.setBufferSize(int{});
    server.adoptConnection(connection);
    server.handleRequest();
};

// The buffer of a server object that serves connections.
constexpr int servingBufferSize = 10240;

// Serves one connection with a server object that is reused from one connection to the next
// (with its buffer). A failure while serving (a bad request, a handler that throws) closes the
// connection and goes no further: the thread serving goes on with the next.
template <PoolServer Server>
void serveConnection(Server& server, net::ClientConnection&& connection) noexcept {
    try {
        server.close();
        server.setBufferSize(servingBufferSize);
        server.adoptConnection(std::exchange(connection, net::ClientConnection()));
        server.handleRequest();
    } catch (...) {
    }
    connection.close();  // still ours when the server never adopted it
    try {
        server.close();
    } catch (...) {
    }
}

template <PoolServer Server>
class PoolThread : public Thread {
public:
    PoolThread() : Thread(false) {}

    bool isBusy() const noexcept { return busy_.load(); }

    // Hands a connection to this idle worker and wakes it. Called by the dispatcher only, and
    // only while the worker is not busy; the worker is done with the connection when busy
    // clears, and then signals the dispatcher's stop event.
    void assign(const net::ClientConnection& connection, Thread& dispatcher) {
        connection_ = connection;
        dispatcher_ = &dispatcher;
        busy_ = true;  // publishes the two fields above to the worker
        signalStopEvent();
    }

    Server& server() noexcept { return server_; }

protected:
    void ExecuteThread() override {
        while (!isTerminated()) {
            (void)waitForStopEvent(-1);
            // Busy tells given work from a stop request or from a signal left pending by an
            // earlier run: only given work is acted on.
            if (!busy_) continue;
            if (isTerminated()) break;
            serveConnection(server_, std::move(connection_));
            Thread* dispatcher = dispatcher_;
            busy_ = false;
            dispatcher->signalStopEvent();
        }
        if (busy_) {  // handed out, but the pool shut down before it was served
            connection_.close();
            busy_ = false;
        }
    }

private:
    Server server_;
    net::ClientConnection connection_;
    std::atomic<bool> busy_{false};
    Thread* dispatcher_ = nullptr;
};

}  // namespace vok
