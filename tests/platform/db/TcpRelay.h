#pragma once
// A TCP port on 127.0.0.1 that passes every connection on to a Unix socket, as a network in
// front of a local server: it may hold each chunk back for a fixed delay in each direction (a
// network's latency, for benchmarks), and a test may break it, as a link that is cut (every
// connection through it ends, new ones are closed at once) or one that stalls (nothing arrives
// any more, nothing ends, or only the server's answers are lost), and mend it again on the same
// port.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TcpRelay {
public:
    explicit TcpRelay(std::string unixPath, std::chrono::microseconds delay = {})
        : target_(std::move(unixPath)), delay_(delay) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("relay: no listening socket");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;
    // Stops accepting; connections still open end when their peers close them.
    ~TcpRelay() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (auto& t : pipes_) t.join();
        for (int fd : sockets_) ::close(fd);
        for (int fd : unanswered_) ::close(fd);
        ::close(listener_);
    }

    int port() const { return port_; }

    // The link is cut: both ends of every connection see it end, and connections made from now
    // on are closed as soon as they are accepted.
    void cut() {
        std::lock_guard lock(mutex_);
        broken_ = Broken::cut;
        for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
    }
    // The link stalls: what is sent is lost, and connections made from now on are accepted and
    // never answered.
    void stall() {
        std::lock_guard lock(mutex_);
        broken_ = Broken::stalled;
    }
    // The link stalls from the moment the client sends a message holding the marker: with
    // answers, from the server to the client only (that message and what follows still arrive,
    // a statement runs and commits, its answer is lost); otherwise that message is lost too.
    // New connections are never answered.
    enum class Stall { everything, answers };
    void stallAt(std::string marker, Stall how) {
        std::lock_guard lock(mutex_);
        stallMarker_ = std::move(marker);
        stallHow_ = how;
    }
    // The link works again for new connections; those it held unanswered are closed.
    void mend() {
        std::lock_guard lock(mutex_);
        broken_ = Broken::no;
        stallMarker_.clear();
        for (int fd : unanswered_) ::close(fd);
        unanswered_.clear();
    }

private:
    void acceptAll() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            std::lock_guard lock(mutex_);
            if (broken_ == Broken::stalled || broken_ == Broken::answersLost) {
                unanswered_.push_back(client);
                continue;
            }
            const int server = broken_ == Broken::cut ? -1 : ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, target_.c_str(), sizeof address.sun_path - 1);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                if (server >= 0) ::close(server);
                continue;
            }
            sockets_.insert(sockets_.end(), {client, server});
            pipes_.emplace_back([this, client, server] { pass(client, server, false); });
            pipes_.emplace_back([this, client, server] { pass(server, client, true); });
        }
    }

    // Copies from one socket to the other, each chunk `delay_` after it arrived; answers: from
    // the server to the client.
    void pass(int from, int to, bool answers) {
        struct Chunk {
            std::chrono::steady_clock::time_point due;
            std::string bytes;  // empty: the end
        };
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<Chunk> queue;
        std::thread writer([&] {
            for (;;) {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return !queue.empty(); });
                Chunk chunk = std::move(queue.front());
                queue.pop_front();
                lock.unlock();
                std::this_thread::sleep_until(chunk.due);
                if (chunk.bytes.empty()) break;
                if (!answers) stallOnMarker(chunk.bytes);
                if (lost(answers)) continue;  // lost on the way
                for (std::size_t sent = 0; sent < chunk.bytes.size();) {
                    const ssize_t n = ::send(to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<std::size_t>(n);
                }
            }
            ::shutdown(to, SHUT_WR);
        });
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
            std::lock_guard lock(mutex);
            queue.push_back({std::chrono::steady_clock::now() + delay_,
                             n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string()});
            ready.notify_one();
            if (n <= 0) break;
        }
        writer.join();
    }

    void stallOnMarker(const std::string& sent) {
        std::lock_guard lock(mutex_);
        if (stallMarker_.empty() || sent.find(stallMarker_) == std::string::npos) return;
        stallMarker_.clear();
        broken_ = stallHow_ == Stall::answers ? Broken::answersLost : Broken::stalled;
    }

    bool lost(bool answers) {
        std::lock_guard lock(mutex_);
        return broken_ == Broken::stalled || (answers && broken_ == Broken::answersLost);
    }

    std::string target_;
    std::chrono::microseconds delay_;
    int listener_ = -1, port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    enum class Broken { no, cut, stalled, answersLost } broken_ = Broken::no;
    std::string stallMarker_;
    Stall stallHow_ = Stall::everything;
    // Changed under the mutex; the threads are joined once the acceptor has ended.
    std::vector<std::thread> pipes_;
    std::vector<int> sockets_, unanswered_;
};

// The Unix socket of the PostgreSQL server the libpq environment names (PGHOST a folder, PGPORT),
// which a relay can pass connections on to; nothing when the server is reached otherwise.
inline std::optional<std::string> serverUnixSocket() {
    const char* folder = std::getenv("PGHOST");
    if (!folder || *folder != '/') return std::nullopt;
    const char* port = std::getenv("PGPORT");
    return std::string(folder) + "/.s.PGSQL." + (port && *port ? port : "5432");
}
