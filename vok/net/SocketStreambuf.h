// A TCP connection read and written through the standard stream interfaces. One allocation
// holds a get area (with 8 bytes of put-back room before it) and a separate put area, so a
// write never destroys input that has not been read yet. Every socket failure is reported
// through the last error, the error text and the result of the operation, never by an
// exception; the resolver alone raises ResolverError.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

#include "vok/ClientConnection.h"
#include "vok/STRING.h"

namespace vok::net {

// Takes over connections whose own side is shut down while their peers may still be sending,
// reads and drops what comes within bounds, and closes them.
class LingeringCloser {
public:
    virtual void closeLater(int socket) noexcept = 0;

protected:
    ~LingeringCloser() = default;
};

class SocketStreambuf : public std::streambuf {
public:
    // The last error of an operation on a buffer that holds no connection.
    static constexpr int notConnectedError = 10057;
    // How long one read (and one blocked write) waits for the peer before it gives up.
    static constexpr int defaultWaitMs = 10000;
    // Sends are cut into pieces of at most this many bytes.
    static constexpr int sendPieceSize = 1 << 20;
    static constexpr int putBackSize = 8;
    // What a close reads and throws away after shutting down its side, so that a client
    // still sending gets the answer instead of a reset. A peer whose input was read to its
    // end is only waited for when it sends more after all.
    static constexpr int drainBytes = 1 << 20;
    static constexpr int drainMs = 500;

    SocketStreambuf() = default;
    ~SocketStreambuf() override;
    SocketStreambuf(const SocketStreambuf&) = delete;
    SocketStreambuf& operator=(const SocketStreambuf&) = delete;

    // Gives the buffer data areas of size bytes each (a new allocation only when the size
    // differs; halved until an allocation succeeds, down to none). Unread input and unsent
    // output are dropped.
    void setBufferSize(int size);
    int getBufferSize() const noexcept { return bufferSize_; }

    // Connects to host:port (a connection held before is closed first). Returns the last
    // error, 0 on success. ResolverError when the host cannot be resolved.
    virtual int connect(const STRING& hostName, std::uint16_t port, int bufferSize);
    // Sends all length bytes; -1 (last error notConnectedError) when not connected, else the
    // last error (0 on success).
    virtual int send(const char* bytes, int length);
    // Closes the connection (after shutting down its own side and a short bounded drain) and
    // returns the milliseconds it was open. Does nothing to an unconnected buffer.
    virtual int close();
    // "" when the last operation succeeded, else the error text, a blank and the system's
    // message for the error.
    virtual STRING getErrorText() const;

    // Listens on every local IPv4 address at port (0: a port the system picks). Returns the
    // last error, 0 when listening.
    int listen(std::uint16_t port);
    // Waits up to the wait time for a connection and accepts it; socket -1 when none came
    // or the accept failed.
    ClientConnection accept();
    // The local port of the socket (the one a listen on port 0 got); 0 when there is none.
    std::uint16_t getLocalPort() const noexcept;

    int getLastError() const noexcept { return lastError_; }
    int getSocket() const noexcept { return socket_; }
    // A descriptor whose becoming readable cancels every wait of this buffer at once: reads and
    // blocked writes fail with ECANCELED, a close does not drain. -1 (the default): none.
    void setCancelDescriptor(int descriptor) noexcept { cancelDescriptor_ = descriptor; }
    // A close whose peer may still send hands the connection to this closer instead of
    // waiting for the peer itself. Null (the default): the close drains.
    void setLingeringCloser(LingeringCloser* closer) noexcept { closer_ = closer; }
    // The wait of one read or blocked write; the default is defaultWaitMs.
    void setWaitTime(int milliseconds) noexcept { waitMs_ = milliseconds; }
    int getWaitTime() const noexcept { return waitMs_; }

    // Counted up by the HTTP reader for each character it takes; the buffer never touches it.
    std::int32_t consumedCharacters = 0;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int_type pbackfail(int_type c) override;
    int sync() override;

    // Takes over an accepted socket (a connection held before is closed first). With input,
    // that is all the connection's input: reads take it and then find the end, the socket is
    // only written.
    void attachSocket(int socket, std::shared_ptr<const std::string> input = {});
    // Tells the next close that the peer has sent everything it will send, so that the
    // close need not wait for more. Cleared by every close.
    void setInputComplete(bool complete) noexcept { inputComplete_ = complete; }
    // The receive behind underflow: waits up to waitMs (negative: the wait time) and
    // receives at most maxBytes into the get area.
    int_type receive(int maxBytes, int waitMs);
    void fail(int error, const char* text);

private:
    char* getStart() const noexcept { return buffer_.get() + putBackSize; }
    char* putStart() const noexcept { return getStart() + bufferSize_; }
    void resetAreas() noexcept;
    void resetPutArea() noexcept;
    int sendPiece(const char* bytes, int length);
    // The receive from the input given with the socket.
    int_type takeInput(int maxBytes);
    void drain() noexcept;
    enum class Wait { ready, timedOut, cancelled };
    // Waits until the socket is ready for events, the wait ends or the cancel descriptor fires.
    Wait waitFor(short events, int timeoutMs) const noexcept;

    int socket_ = -1;
    bool connected_ = false;
    bool listening_ = false;
    bool inputComplete_ = false;
    int bufferSize_ = 0;
    std::unique_ptr<char[]> buffer_;
    int lastError_ = 0;
    STRING errorText_;
    int waitMs_ = defaultWaitMs;
    int cancelDescriptor_ = -1;
    LingeringCloser* closer_ = nullptr;
    std::shared_ptr<const std::string> input_;
    std::size_t inputTaken_ = 0;
    std::int64_t openTime_ = 0;
};

// The first IPv4 address of hostName (a name or a dotted address) with port, in network
// order. ResolverError with the host name when there is none.
sockaddr_in getHostAddress(const STRING& hostName, std::uint16_t port);

}  // namespace vok::net
