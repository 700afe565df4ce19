/*
 * Implements the socket stream buffer over POSIX sockets. Reads wait in poll on the socket and an
 * optional cancel descriptor, then receive into the get area. Writes collect in the put area and
 * go out in pieces when it fills or on sync. Input attached with an accepted socket replaces the
 * socket as the source of reads. A close shuts down its own side and either hands the socket to a
 * lingering closer or briefly drains the peer, so the answer is not lost to a reset. Failures set
 * lastError_ and errorText_ instead of throwing.
 */
#include "vok/net/SocketStreambuf.h"

#include "vok/exceptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

namespace vok::net {

namespace {

// The steady clock keeps open-time durations unaffected by changes of the wall clock.
std::int64_t nowMs() noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SOCK_CLOEXEC keeps the descriptor from being inherited by programs started with exec.
int makeTcpSocket() noexcept { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }

}  // namespace

SocketStreambuf::~SocketStreambuf() { close(); }

void SocketStreambuf::setBufferSize(int size) {
    // A negative size counts as 0, which frees the buffer and leaves both areas null.
    size = std::max(size, 0);
    // The buffer is reallocated only when there is none or the size differs, but the areas are
    // reset either way, so pending data is always dropped.
    if (!buffer_ || size != bufferSize_) {
        buffer_.reset();
        bufferSize_ = 0;
        // A get area and a put area of size bytes each, the put-back room and one spare byte.
        for (; size > 0; size /= 2) {
            // For a size of 4096 this asks for 2*4096+8+1 = 8201 bytes; if that fails, 2048 asks
            // for 4105, and so on down to 1. nothrow turns a failure into a halving instead of an
            // exception.
            buffer_.reset(new (std::nothrow) char[2 * static_cast<std::size_t>(size) + putBackSize + 1]);
            if (buffer_) break;
        }
        bufferSize_ = buffer_ ? size : 0;
    }
    resetAreas();
}

void SocketStreambuf::resetAreas() noexcept {
    if (!buffer_) {
        setg(nullptr, nullptr, nullptr);
        setp(nullptr, nullptr);
        return;
    }
    // gptr and egptr both sit at the end of the get area, so the area is empty and the first read
    // goes to underflow.
    setg(getStart(), putStart(), putStart());  // empty: the next read receives
    resetPutArea();
}

void SocketStreambuf::resetPutArea() noexcept {
    // The put area takes the bufferSize_ bytes after the get area; the spare last byte lies past
    // epptr.
    if (buffer_) setp(putStart(), putStart() + bufferSize_);
}

SocketStreambuf::Wait SocketStreambuf::waitFor(short events, int timeoutMs) const noexcept {
    // The cancel descriptor is watched only when one is set; with a count of 1, poll never looks
    // at the second entry.
    pollfd watch[2] = {{socket_, events, 0}, {cancelDescriptor_, POLLIN, 0}};
    const nfds_t count = cancelDescriptor_ >= 0 ? 2 : 1;
    int ready;
    // A signal restarts the poll with the full time-out.
    while ((ready = ::poll(watch, count, timeoutMs)) < 0 && errno == EINTR) {
    }
    // Cancellation wins even when the socket is ready as well.
    if (count == 2 && (watch[1].revents & POLLIN)) return Wait::cancelled;
    // A failed poll counts as ready, so the recv or send that follows fails and records errno.
    return ready == 0 ? Wait::timedOut : Wait::ready;  // a failed poll lets the call report it
}

void SocketStreambuf::fail(int error, const char* text) {
    lastError_ = error;
    errorText_ = text;
}

int SocketStreambuf::connect(const STRING& hostName, std::uint16_t port, int bufferSize) {
    close();
    openTime_ = nowMs();
    lastError_ = 0;
    setBufferSize(bufferSize);
    const sockaddr_in address = getHostAddress(hostName, port);
    socket_ = makeTcpSocket();
    // fail runs before the descriptor is closed, so the recorded errno is the one from socket or
    // connect.
    if (socket_ < 0 || ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fail(errno, "Connect failed");
        if (socket_ >= 0) ::close(std::exchange(socket_, -1));
    } else {
        connected_ = true;
    }
    return lastError_;
}

int SocketStreambuf::send(const char* bytes, int length) {
    if (!connected_) {
        lastError_ = notConnectedError;
        return -1;
    }
    lastError_ = 0;
    // Stops at the first error, because a failed sendPiece returns 0 and nothing advances. For
    // example, 3 MiB goes out in pieces of at most 1 MiB, and a short send loops again for the
    // rest.
    while (length > 0 && lastError_ == 0) {
        const int sent = sendPiece(bytes, std::min(length, sendPieceSize));
        bytes += sent;
        length -= sent;
    }
    return lastError_;
}

// Sends what the system takes of one piece; a peer that takes nothing for the wait time
// fails the send, so a client that stops reading cannot hold the sender for ever.
int SocketStreambuf::sendPiece(const char* bytes, int length) {
    for (;;) {
        // MSG_NOSIGNAL avoids SIGPIPE when the peer has gone. MSG_DONTWAIT keeps the blocking in
        // waitFor, where the wait time and the cancel descriptor apply.
        const ssize_t sent = ::send(socket_, bytes, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return static_cast<int>(sent);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(errno, "Send failed");
            return 0;
        }
        const Wait wait = waitFor(POLLOUT, waitMs_);
        if (wait != Wait::ready) {
            fail(wait == Wait::cancelled ? ECANCELED : ETIMEDOUT, "Send failed");
            return 0;
        }
    }
}

int SocketStreambuf::close() {
    // Without a socket nothing happens, and the duration of the previous connection is returned
    // again.
    if (socket_ >= 0) {
        // The hand-off needs a successful shutdown, and the exchange leaves socket_ at -1, so the
        // closer alone owns it. A listening socket is closed without draining.
        if (connected_ && !listening_ && closer_ && !inputComplete_ && ::shutdown(socket_, SHUT_WR) == 0)
            closer_->closeLater(std::exchange(socket_, -1));
        else if (connected_ && !listening_)
            drain();
        if (socket_ >= 0) ::close(std::exchange(socket_, -1));
        input_.reset();
        connected_ = false;
        listening_ = false;
        inputComplete_ = false;
        // openTime_ turns from the start time into the time the connection was open.
        openTime_ = nowMs() - openTime_;
    }
    return static_cast<int>(openTime_);
}

// Ends our side and reads what the peer still sends, within bounds: closing a socket with
// unread input makes the system answer with a reset, which can cost the peer our answer. After a
// request read whole, mostly nothing more has come: then the close alone ends our side.
void SocketStreambuf::drain() noexcept {
    char sink[4096];
    int left = drainBytes;
    // After input read whole, one non-blocking recv checks for stray bytes, and the bounded drain
    // runs only if some arrived.
    if (inputComplete_) {
        ssize_t n;
        do n = ::recv(socket_, sink, sizeof sink, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return;  // nothing came, the peer has ended its side, or the socket failed
        left -= static_cast<int>(n);
    }
    // Shutting down the write side sends the end of the answer while the peer can still be read.
    if (::shutdown(socket_, SHUT_WR) != 0) return;
    const std::int64_t deadline = nowMs() + drainMs;
    while (left > 0) {
        const std::int64_t wait = deadline - nowMs();
        // The drain ends at 1 MiB read, after 500 ms, on cancellation, at the peer's end or on a
        // real error, whichever comes first.
        if (wait < 0 || waitFor(POLLIN, static_cast<int>(wait)) != Wait::ready) return;
        const ssize_t n = ::recv(socket_, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return;
        if (n > 0) left -= static_cast<int>(n);
    }
}

STRING SocketStreambuf::getErrorText() const {
    if (lastError_ == 0) return STRING();
    // notConnectedError is not an errno value, so ENOTCONN supplies the system text for it.
    const int code = lastError_ == notConnectedError ? ENOTCONN : lastError_;
    return errorText_ + " " + systemErrorText(code);
}

int SocketStreambuf::listen(std::uint16_t port) {
    close();
    lastError_ = 0;
    socket_ = makeTcpSocket();
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    // SO_REUSEADDR lets a restarted server bind a port whose old connections are still in
    // TIME_WAIT. The chain stops at the first failing call, so errno belongs to that call.
    if (socket_ < 0 || ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 0x7FFFFFFF) != 0) {
        fail(errno, "Listen failed");
        if (socket_ >= 0) ::close(std::exchange(socket_, -1));
        return lastError_;
    }
    openTime_ = nowMs();
    // connected_ lets close release the listening socket, and listening_ keeps it from draining or
    // handing the socket over.
    connected_ = true;
    listening_ = true;
    return 0;
}

ClientConnection SocketStreambuf::accept() {
    ClientConnection connection;
    lastError_ = 0;
    if (!listening_) return connection;
    pollfd watch{socket_, POLLIN, 0};
    int ready;
    // Only the wait time bounds this poll. A time-out or a failed poll returns no socket and
    // leaves lastError_ at 0.
    while ((ready = ::poll(&watch, 1, waitMs_)) < 0 && errno == EINTR) {
    }
    if (ready <= 0 || !(watch.revents & POLLIN)) return connection;
    socklen_t length = sizeof connection.clientAddress;
    connection.socket =
        ::accept4(socket_, reinterpret_cast<sockaddr*>(&connection.clientAddress), &length, SOCK_CLOEXEC);
    if (connection.socket < 0) fail(errno, "Accept failed");
    return connection;
}

std::uint16_t SocketStreambuf::getLocalPort() const noexcept {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

void SocketStreambuf::attachSocket(int socket, std::shared_ptr<const std::string> input) {
    // close clears input_, so the new input has to be stored after it.
    close();
    input_ = std::move(input);
    inputTaken_ = 0;
    socket_ = socket;
    // A socket of -1 leaves the buffer unconnected, so reads fail with notConnectedError.
    connected_ = socket >= 0;
    openTime_ = nowMs();
    lastError_ = 0;
}

SocketStreambuf::int_type SocketStreambuf::underflow() { return receive(bufferSize_, waitMs_); }

SocketStreambuf::int_type SocketStreambuf::receive(int maxBytes, int waitMs) {
    lastError_ = 0;
    if (!connected_) {
        fail(notConnectedError, "Receive failed");
        return traits_type::eof();
    }
    // Without a buffer or a positive maximum, the result is eof without an error.
    if (!buffer_ || maxBytes <= 0) return traits_type::eof();
    // Once the attached input is used up, reads return eof and the socket is never read.
    if (input_) return takeInput(maxBytes);
    int_type result = traits_type::eof();
    const Wait wait = waitFor(POLLIN, waitMs < 0 ? waitMs_ : waitMs);
    if (wait == Wait::cancelled) {
        fail(ECANCELED, "Receive failed");
    } else if (wait == Wait::ready) {
        ssize_t n;
        while ((n = ::recv(socket_, getStart(), static_cast<std::size_t>(std::min(maxBytes, bufferSize_)), 0)) < 0 &&
               errno == EINTR) {
        }
        // A time-out and an orderly end (n == 0) both give eof with lastError_ 0, unlike a failed
        // recv.
        if (n > 0) {
            // Fresh input starts at getStart, keeping the 8 put-back bytes before it free.
            setg(getStart(), getStart(), getStart() + n);
            result = traits_type::to_int_type(*getStart());
        } else if (n < 0) {
            fail(errno, "Receive failed");
        }
    }
    return result;
}

SocketStreambuf::int_type SocketStreambuf::takeInput(int maxBytes) {
    // With maxBytes 4096, a buffer of 1024 and 300 bytes left, 300 bytes are copied.
    const std::size_t n = std::min(
        {static_cast<std::size_t>(maxBytes), static_cast<std::size_t>(bufferSize_), input_->size() - inputTaken_});
    if (n == 0) return traits_type::eof();
    std::memcpy(getStart(), input_->data() + inputTaken_, n);
    inputTaken_ += n;
    setg(getStart(), getStart(), getStart() + n);
    return traits_type::to_int_type(*getStart());
}

SocketStreambuf::int_type SocketStreambuf::overflow(int_type c) {
    // sync sends the pending output and resets pptr to pbase, so there is room again when a buffer
    // exists.
    if (sync() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    // After the reset, pptr equals epptr only when no buffer exists.
    if (pptr() == epptr())  // no buffer at all: the character goes out on its own
        return send(&ch, 1) == 0 ? c : traits_type::eof();
    *pptr() = ch;
    pbump(1);
    return c;
}

SocketStreambuf::int_type SocketStreambuf::pbackfail(int_type c) {
    // The put-back room runs from the start of the allocation to getStart, so up to 8 characters
    // can be put back before fresh input.
    if (!buffer_ || gptr() <= buffer_.get() || traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::eof();
    char* at = gptr() - 1;
    *at = traits_type::to_char_type(c);
    // eback is lowered when needed so the put-back character lies inside the get area.
    setg(std::min(eback(), at), at, egptr());
    return c;
}

int SocketStreambuf::sync() {
    const int pending = static_cast<int>(pptr() - pbase());
    int result = 0;
    if (pending > 0) result = send(pbase(), pending);
    // The put area is reset even after a failed send, so unsent output is dropped, not retried.
    resetPutArea();
    return result;
}

}  // namespace vok::net
