// The socket server's own reading: its reading threads accept connections and read every
// request through one epoll over non-blocking sockets, and hand a connection on only when
// its request is whole (its head and the body it announces), its head grew past the limit,
// the client closed its side after sending something, sent nothing for the idle time or ran
// out of its deadline; a client that closes its side without a word is closed here. So a slow
// or silent client holds a little memory, never a worker. A request that the workers' queue
// cannot take is answered "503 Service Unavailable" at once, as is a connection over the cap
// per client address; open connections are capped per address
// and in all (the one quiet for longest is closed to make room, also when the process runs out
// of descriptors below that cap).
//
// It also closes the connections that workers give back before their clients sent everything:
// it reads and drops what still comes, within bounds, so that the client gets its answer and
// not a reset.
#pragma once

#include <netinet/in.h>
#include <sys/epoll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vok/ClientConnection.h"
#include "vok/WinHandle.h"
#include "vok/net/HTTPserverBase.h"
#include "vok/net/RequestFraming.h"
#include "vok/net/SocketStreambuf.h"
#include "vok/net/WakeEvent.h"

namespace vok::net {

// Whether a failed accept means the process or the system ran out of descriptors or memory,
// which only time can mend.
bool isDescriptorShortage(int error) noexcept;

class RequestCollector final : public LingeringCloser {
public:
    using Clock = std::chrono::steady_clock;
    // What became of a connection handed on: queued for a worker, kept by the thread that
    // read it (its run then returns), or not taken since the workers' queue is full (the
    // connection stays here and is answered "503 Service Unavailable").
    enum class Handed { queued, kept, full };
    // Receives a connection whose request has been read as far as it will be; it may be kept
    // only when mayKeep is set.
    using Handover = std::function<Handed(ClientConnection&&, bool mayKeep)>;
    // Why run returned.
    enum class Outcome { kept, stopped, failed };

    struct Caps {
        int perAddress = 32;
        int total = 1024;
    };
    // How long accepting pauses after the process ran out of descriptors, instead of spinning.
    static constexpr std::chrono::milliseconds backOff{100};
    // How often deadlines are looked at.
    static constexpr std::chrono::milliseconds sweepEvery{100};

    RequestCollector(const HTTPserverBase::RequestLimits& limits, Caps caps);
    ~RequestCollector() { closeAll(); }
    RequestCollector(const RequestCollector&) = delete;
    RequestCollector& operator=(const RequestCollector&) = delete;

    // Watches the listening socket and the stop descriptor; once, before the first run.
    void attach(int listeningSocket, int stopDescriptor);
    // Accepts and reads until a connection was kept, the stop descriptor became readable or
    // the epoll failed. Several threads may run at once: each waits for events of its own and
    // looks at them while the others wait. A request may be kept only while another thread
    // goes on reading, so that one always does.
    Outcome run(const Handover& handover);

    // Any thread: takes over a connection whose own side is shut down.
    void closeLater(int socket) noexcept override;
    // Closes every connection it holds or was given.
    void closeAll() noexcept;

    // Connections being read or closed, and requests handed over since the start; for tests
    // and benchmarks.
    std::size_t getOpenCount() const;
    std::size_t getHandedOverCount() const;

private:
    enum class State { reading, lingering };
    struct Connection {
        int socket = -1;
        sockaddr_in address{};
        State state = State::reading;
        std::string input;
        RequestFraming framing;
        Clock::time_point idleEnd, deadline;
        bool bodyAllowed = false;  // the deadline already includes the body's time
        bool registered = false;   // known to the epoll
        bool armed = false;        // its events may still be reported
        std::size_t drained = 0;
        std::list<int>::iterator byActivity;
    };

    int waitTimeoutMs() const;
    void acceptOne(const Handover& handover);
    void refuse(int socket, const sockaddr_in& address);
    void pauseAccepting();
    void watchListening(std::uint32_t events);
    Connection& add(int socket, const sockaddr_in& address, State state, Clock::time_point now);
    void read(Connection& connection, const Handover& handover);
    void drain(Connection& connection);
    void handOver(Connection& connection, const Handover& handover);
    void sweep(const Handover& handover);
    void takeGivenBack();
    void forget(Connection& connection, bool closeSocket);
    void makeRoomFor();
    void watch(Connection& connection, std::uint32_t events);

    const HTTPserverBase::RequestLimits limits_;
    const Caps caps_;
    windows::WinHandle epoll_;
    int listeningSocket_ = -1;
    // Held while a run looks at its events; guards the fields below but the two atomics, and
    // the given-back list, which has a lock of its own.
    std::mutex lock_;
    int reading_ = 0;    // runs that will wait for events again
    bool kept_ = false;  // a request was kept in the events being looked at
    Clock::time_point nextSweep_{};
    WakeEvent givenBackEvent_;
    mutable std::mutex givenBackLock_;
    std::vector<int> givenBack_;
    std::unordered_map<int, Connection> connections_;
    std::unordered_map<std::uint32_t, int> perAddress_;
    std::list<int> byActivity_;  // the connection quiet for longest first
    Clock::time_point acceptResumes_{};
    bool acceptPaused_ = false;
    std::atomic<std::size_t> openCount_{0};  // connections_.size(), readable from other threads
    std::atomic<std::size_t> handedOver_{0};
};

}  // namespace vok::net
