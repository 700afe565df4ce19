#include "vok/net/RequestCollector.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace vok::net {

namespace {

constexpr std::size_t readPiece = 16 * 1024;
constexpr int eventsPerTurn = 256;
// The epoll data of the two descriptors that are no connection.
constexpr std::uint64_t listeningMark = ~std::uint64_t{0};
constexpr std::uint64_t givenBackMark = listeningMark - 1;
constexpr std::uint64_t stopMark = listeningMark - 2;

}  // namespace

bool isDescriptorShortage(int error) noexcept {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

RequestCollector::RequestCollector(const HTTPserverBase::RequestLimits& limits, Caps caps)
    : limits_(limits), caps_(caps), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

void RequestCollector::closeAll() noexcept {
    while (!connections_.empty()) forget(connections_.begin()->second, true);
    std::lock_guard guard(givenBackLock_);
    for (int socket : givenBack_) ::close(socket);
    givenBack_.clear();
}

std::size_t RequestCollector::getOpenCount() const { return openCount_.load(); }

std::size_t RequestCollector::getHandedOverCount() const { return handedOver_.load(); }

void RequestCollector::closeLater(int socket) noexcept {
    try {
        std::lock_guard guard(givenBackLock_);
        givenBack_.push_back(socket);
    } catch (...) {
        ::close(socket);  // no memory: closed at once after all
        return;
    }
    givenBackEvent_.signal();
}

// A socket handed to a worker stays registered (with nothing armed) until it is closed; when it
// comes back to linger, its addition finds it there and arms it again.
void RequestCollector::watch(Connection& connection, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = static_cast<std::uint64_t>(connection.socket);
    const int operation = connection.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (::epoll_ctl(epoll_.get(), operation, connection.socket, &event) != 0 && errno == EEXIST)
        (void)::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, connection.socket, &event);
    connection.registered = true;
    connection.armed = true;
}

void RequestCollector::attach(int listeningSocket, int stopDescriptor) {
    listeningSocket_ = listeningSocket;
    // Accepted until none is left, so the accept must not wait.
    (void)::fcntl(listeningSocket, F_SETFL, ::fcntl(listeningSocket, F_GETFL) | O_NONBLOCK);
    const auto mark = [this](int descriptor, std::uint64_t data, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = data;
        (void)::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, descriptor, &event);
    };
    mark(listeningSocket, listeningMark, EPOLLIN | EPOLLONESHOT);
    mark(givenBackEvent_.descriptor(), givenBackMark, EPOLLIN);
    mark(stopDescriptor, stopMark, EPOLLIN);
    nextSweep_ = Clock::now() + sweepEvery;
}

// Until the next deadline look or the end of the accept pause; none while nothing is open.
int RequestCollector::waitTimeoutMs() const {
    if (connections_.empty() && !acceptPaused_) return -1;
    const Clock::time_point due = acceptPaused_ ? std::min(nextSweep_, acceptResumes_) : nextSweep_;
    return static_cast<int>(
        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count()));
}

RequestCollector::Outcome RequestCollector::run(const Handover& handover) {
    std::unique_lock state(lock_);
    ++reading_;
    epoll_event events[eventsPerTurn];
    for (;;) {
        const int timeoutMs = waitTimeoutMs();
        state.unlock();
        const int ready = ::epoll_wait(epoll_.get(), events, eventsPerTurn, timeoutMs);
        const int error = errno;
        state.lock();
        const bool stopped = std::any_of(events, events + std::max(ready, 0),
                                         [](const epoll_event& event) { return event.data.u64 == stopMark; });
        if ((ready < 0 && error != EINTR) || stopped) {
            --reading_;
            return stopped ? Outcome::stopped : Outcome::failed;
        }
        kept_ = false;
        for (int i = 0; i < ready; ++i) {
            const std::uint64_t data = events[i].data.u64;
            if (data == listeningMark) {
                acceptOne(handover);
                if (!acceptPaused_) watchListening(EPOLLIN | EPOLLONESHOT);
            } else if (data == givenBackMark) {
                takeGivenBack();
            } else if (auto found = connections_.find(static_cast<int>(data)); found != connections_.end()) {
                Connection& connection = found->second;
                if (connection.state == State::reading) {
                    connection.armed = false;  // one event each time it is armed
                    read(connection, handover);
                } else {
                    drain(connection);
                }
            }
        }
        const Clock::time_point now = Clock::now();
        if (acceptPaused_ && now >= acceptResumes_) {
            acceptPaused_ = false;
            watchListening(EPOLLIN | EPOLLONESHOT);
        }
        if (now >= nextSweep_) {
            nextSweep_ = now + sweepEvery;
            sweep(handover);
        }
        if (kept_) return Outcome::kept;
    }
}

void RequestCollector::watchListening(std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = listeningMark;
    (void)::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listeningSocket_, &event);
}

// One connection per event: the listening socket is reported to one thread at a time and armed
// again after each accept (a further connection waiting is reported at once then), and an
// accept that finds none left would cost a call on every event. So a flood of connections also
// never starves the reading of those already accepted.
void RequestCollector::acceptOne(const Handover& handover) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const auto accept = [&] {
        return ::accept4(listeningSocket_, reinterpret_cast<sockaddr*>(&address), &length,
                         SOCK_CLOEXEC | SOCK_NONBLOCK);
    };
    int socket = accept();
    // Out of descriptors below the cap: the connection quiet for longest makes room, as it
    // would at the cap.
    if (socket < 0 && isDescriptorShortage(errno) && !byActivity_.empty()) {
        forget(connections_.at(byActivity_.front()), true);
        socket = accept();
    }
    if (socket < 0) {
        if (isDescriptorShortage(errno)) pauseAccepting();
        return;  // none after all, or a failure that the next event shows again
    }
    const auto count = perAddress_.find(address.sin_addr.s_addr);
    if (count != perAddress_.end() && count->second >= caps_.perAddress) {
        refuse(socket, address);
        return;
    }
    makeRoomFor();
    // The request has mostly come with the connection already: it is read at once, and only a
    // connection whose request is not whole yet is watched.
    read(add(socket, address, State::reading, Clock::now()), handover);
}

// The client is told to come back later, and what it sends meanwhile is read and dropped before
// the close, which would otherwise reset the connection before it read the answer. The answer
// fits into the socket's empty send buffer.
void RequestCollector::refuse(int socket, const sockaddr_in& address) {
    static constexpr char answer[] =
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\nContent-Length: 0\r\n\r\n";
    (void)::send(socket, answer, sizeof answer - 1, MSG_NOSIGNAL);
    (void)::shutdown(socket, SHUT_WR);
    makeRoomFor();
    drain(add(socket, address, State::lingering, Clock::now()));
}

void RequestCollector::pauseAccepting() {
    watchListening(0);
    acceptPaused_ = true;
    acceptResumes_ = Clock::now() + backOff;
}

// At the cap in all, the connection quiet for longest goes.
void RequestCollector::makeRoomFor() {
    while (!byActivity_.empty() && connections_.size() >= static_cast<std::size_t>(std::max(caps_.total, 1)))
        forget(connections_.at(byActivity_.front()), true);
}

RequestCollector::Connection& RequestCollector::add(int socket, const sockaddr_in& address, State state,
                                                    Clock::time_point now) {
    Connection& connection = connections_[socket];
    connection.socket = socket;
    connection.address = address;
    connection.state = state;
    if (state == State::reading) {
        connection.idleEnd = now + std::chrono::milliseconds(limits_.idleMs);
        connection.deadline = now + std::chrono::milliseconds(limits_.requestDeadlineMs);
    } else {
        connection.deadline = now + std::chrono::milliseconds(SocketStreambuf::drainMs);
    }
    connection.byActivity = byActivity_.insert(byActivity_.end(), socket);
    ++perAddress_[address.sin_addr.s_addr];
    openCount_ = connections_.size();
    // A connection being read is armed for one event at a time, once a read found its request
    // not whole: when it is, the worker owns the socket and the listener hears nothing more of
    // it, without a further call to unregister it.
    if (state == State::lingering) watch(connection, EPOLLIN | EPOLLRDHUP);
    return connection;
}

void RequestCollector::forget(Connection& connection, bool closeSocket) {
    const int socket = connection.socket;
    // Handed over after its event, nothing is armed: it stays registered until the worker
    // closes it, which saves a call on every request.
    if (connection.registered && (connection.armed || closeSocket))
        (void)::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, socket, nullptr);
    byActivity_.erase(connection.byActivity);
    if (const auto count = perAddress_.find(connection.address.sin_addr.s_addr);
        count != perAddress_.end() && --count->second <= 0)
        perAddress_.erase(count);
    connections_.erase(socket);
    openCount_ = connections_.size();
    if (closeSocket) ::close(socket);
}

void RequestCollector::read(Connection& connection, const Handover& handover) {
    const std::uint64_t bodyLimit = static_cast<std::uint64_t>(std::max(limits_.bodyBytes, 0));
    const std::size_t headLimit = static_cast<std::size_t>(std::max(limits_.headBytes, 0));
    bool peerDone = false;
    // Received into a piece of its own, so that the input only ever holds what came: a request
    // is mostly far smaller than a piece.
    char piece[readPiece];
    for (;;) {
        const ssize_t n = ::recv(connection.socket, piece, readPiece, 0);
        if (n > 0) connection.input.append(piece, static_cast<std::size_t>(n));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0) {  // reset: nobody to answer
            forget(connection, true);
            return;
        }
        if (n == 0) {
            peerDone = true;
            break;
        }
        const auto length = connection.framing.feed(connection.input, bodyLimit);
        if ((length && connection.input.size() >= *length) || (!length && connection.input.size() > headLimit)) {
            handOver(connection, handover);
            return;
        }
        if (length && !connection.bodyAllowed && limits_.minimumBytesPerSecond > 0) {
            connection.bodyAllowed = true;
            connection.deadline += std::chrono::milliseconds(
                static_cast<std::int64_t>(connection.framing.bodyLength()) * 1000 / limits_.minimumBytesPerSecond);
        }
    }
    if (peerDone && connection.input.empty()) {  // gone without a word: nobody waits for an answer
        forget(connection, true);
        return;
    }
    if (peerDone) {  // what came is all there is: the worker answers it as it stands
        handOver(connection, handover);
        return;
    }
    byActivity_.splice(byActivity_.end(), byActivity_, connection.byActivity);
    watch(connection, EPOLLIN | EPOLLRDHUP | EPOLLONESHOT);
}

void RequestCollector::handOver(Connection& connection, const Handover& handover) {
    ClientConnection item;
    item.socket = connection.socket;
    item.clientAddress = connection.address;
    item.input = std::make_shared<const std::string>(std::move(connection.input));
    const int socket = connection.socket;
    const sockaddr_in address = connection.address;
    forget(connection, false);
    // Kept once per turn at most, and never by the last thread that would wait for events.
    const Handed handed = handover(std::move(item), !kept_ && reading_ > 1);
    if (handed == Handed::full) {
        refuse(socket, address);  // the client comes back later
        return;
    }
    ++handedOver_;
    if (handed == Handed::kept) {
        kept_ = true;
        --reading_;
    }
}

void RequestCollector::drain(Connection& connection) {
    char sink[4096];
    for (;;) {
        const ssize_t n = ::recv(connection.socket, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        connection.drained += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        if (n <= 0 || connection.drained >= static_cast<std::size_t>(SocketStreambuf::drainBytes)) {
            forget(connection, true);
            return;
        }
    }
}

void RequestCollector::sweep(const Handover& handover) {
    const Clock::time_point now = Clock::now();
    std::vector<int> due;
    for (const auto& [socket, connection] : connections_)
        if (now >= connection.deadline ||
            (connection.state == State::reading && connection.input.empty() && now >= connection.idleEnd))
            due.push_back(socket);
    for (int socket : due) {
        Connection& connection = connections_.at(socket);
        if (connection.state == State::reading)
            handOver(connection, handover);  // answered as it stands: refused, as it is not whole
        else
            forget(connection, true);
    }
}

void RequestCollector::takeGivenBack() {
    givenBackEvent_.clear();
    std::vector<int> sockets;
    {
        std::lock_guard guard(givenBackLock_);
        sockets.swap(givenBack_);
    }
    const Clock::time_point now = Clock::now();
    for (int socket : sockets) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        (void)::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length);
        makeRoomFor();
        add(socket, address, State::lingering, now);
        drain(connections_.at(socket));
    }
}

}  // namespace vok::net
