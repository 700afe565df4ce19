// A TCP server for a server class T derived from HTTPserverBase: the listener thread and one
// reading thread beside it accept connections on a port and read their requests
// (RequestCollector), and queue each whole request to a thread pool whose workers each embed
// one T and only answer. The queue is bounded: a request that finds it full is answered
// "503 Service Unavailable" at once. While the other one goes on reading and no request waits
// in the queue, a reading thread answers the request it read itself, with a T of its own: then
// no thread has to be woken before the answer.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <mutex>
#include <optional>

#include "vok/ClientConnection.h"
#include "vok/PoolThread.h"
#include "vok/STRING.h"
#include "vok/SharedObjectPointer.h"
#include "vok/Thread.h"
#include "vok/ThreadPool.h"
#include "vok/net/HTTPserverBase.h"
#include "vok/net/RequestCollector.h"
#include "vok/net/SocketStreambuf.h"
#include "vok/net/WakeEvent.h"

namespace vok::net {

// Tells standard error that the server could not listen on its port, and why.
void reportListenFailure(std::uint16_t port, const STRING& errorText);

template <class T>
requires std::derived_from<T, HTTPserverBase> && PoolServer<T>
class SocketServer {
public:
    static constexpr std::uint32_t defaultQueueLimit = 256;
    using Caps = RequestCollector::Caps;

    class ListenerThread : public Thread {
    public:
        ListenerThread(std::uint16_t port, std::int32_t poolSize, std::uint32_t queueLimit, Caps caps)
            : Thread(true),
              port_(port),
              poolSize_(std::max(poolSize, 1)),
              queueLimit_(queueLimit),
              collector_(T().getLimits(), caps) {}

        // Listens on the port; 0 on success (a port of 0 is then replaced by the one the
        // system picked), else the error, which getErrorText describes.
        int listen() {
            const int error = socket_.listen(port_);
            if (error == 0) port_ = socket_.getLocalPort();
            return error;
        }
        STRING getErrorText() const { return socket_.getErrorText(); }
        std::uint16_t getPort() const noexcept { return port_; }
        // Connections whose requests are being read or which are being closed.
        std::size_t getCollectedCount() const noexcept { return collector_.getOpenCount(); }
        // Requests read and handed on (queued, or answered by the thread that read them) since
        // the start.
        std::size_t getHandedOverCount() const noexcept { return collector_.getHandedOverCount(); }
        // Requests waiting in the queue now; one the dispatcher holds for the next idle worker
        // and those being served are not counted. 0 while the listener does not run.
        std::uint32_t getQueuedCount() {
            std::lock_guard guard(poolLock_);
            return pool_ ? pool_->getQueuedCount() : 0;
        }

        // The stop also ends a wait for a connection at once.
        void stop() override {
            Thread::stop();
            wake_.signal();
        }

    protected:
        void ExecuteThread() override {
            Pool pool(static_cast<std::uint32_t>(poolSize_));
            const PoolInView inView(*this, pool);
            for (std::uint32_t i = 0; i < pool.getWorkerCount(); ++i) prepare(pool.worker(i).server());
            collector_.attach(socket_.getSocket(), wake_.descriptor());
            pool.start();
            {
                Reader reader(*this, pool);
                reader.start();
                read(pool);
                reader.join();  // it has seen the stop as well
            }
            pool.shutdown();
            collector_.closeAll();  // also what the workers gave back as they ended
        }

    private:
        using Pool = ThreadPool<ClientConnection, PoolThread<T>>;

        // The reading thread beside the listener's own.
        class Reader : public Thread {
        public:
            Reader(ListenerThread& listener, Pool& pool) : Thread(false), listener_(listener), pool_(pool) {}

        protected:
            void ExecuteThread() override { listener_.read(pool_); }

        private:
            ListenerThread& listener_;
            Pool& pool_;
        };

        // The stop's wake ends every wait of the connections served too, so that no client
        // holds the stop up.
        void prepare(T& server) {
            server.setCancelDescriptor(wake_.descriptor());
            server.setLingeringCloser(&collector_);
        }

        // One reading thread's work until the stop. A failed wait for events, or a failure
        // that escapes, ends the other reading thread's as well.
        void read(Pool& pool) {
            try {
                T server;
                prepare(server);
                for (;;) {
                    std::optional<ClientConnection> kept;
                    const auto outcome = collector_.run([&](ClientConnection&& connection, bool mayKeep) {
                        connection.serverPort = port_;
                        if (mayKeep && !pool.hasWaiting()) {
                            kept = std::move(connection);
                            return RequestCollector::Handed::kept;
                        }
                        return pool.pushBounded(std::move(connection), queueLimit_) ? RequestCollector::Handed::queued
                                                                                    : RequestCollector::Handed::full;
                    });
                    if (outcome == RequestCollector::Outcome::failed) wake_.signal();
                    if (outcome != RequestCollector::Outcome::kept) return;
                    serveConnection(server, std::move(*kept));
                }
            } catch (...) {
                wake_.signal();
                throw;
            }
        }

        // getQueuedCount sees the pool while it lives.
        class PoolInView {
        public:
            PoolInView(ListenerThread& listener, Pool& pool) : listener_(listener) {
                std::lock_guard guard(listener_.poolLock_);
                listener_.pool_ = &pool;
            }
            ~PoolInView() {
                std::lock_guard guard(listener_.poolLock_);
                listener_.pool_ = nullptr;
            }
            PoolInView(const PoolInView&) = delete;
            PoolInView& operator=(const PoolInView&) = delete;

        private:
            ListenerThread& listener_;
        };

        std::uint16_t port_;
        const std::int32_t poolSize_;
        const std::uint32_t queueLimit_;
        SocketStreambuf socket_;
        WakeEvent wake_;
        RequestCollector collector_;
        std::mutex poolLock_;
        Pool* pool_ = nullptr;  // while the listener runs
    };

    // Starts the server unless it runs: a listener that has ended is stopped, joined and
    // replaced. A port that cannot be listened on is reported on standard error and leaves
    // the server not running (getErrorText tells why). True when the server runs.
    bool start(std::uint16_t port, std::int32_t poolSize, std::uint32_t queueLimit = defaultQueueLimit,
               Caps caps = {}) {
        if (isRunning()) return true;
        if (listener_) {
            stop();
            (void)Thread::sweepRegistry();
            listener_.reset();
        }
        listener_ = new ListenerThread(port, poolSize, queueLimit, caps);
        if (listener_->listen() != 0) {
            errorText_ = listener_->getErrorText();
            reportListenFailure(port, errorText_);
            return false;
        }
        errorText_.clear();
        listener_->start();
        return true;
    }

    // Stops the listener and waits until it has ended; the requests being served end at once
    // (their reads and writes are cancelled) and their workers with them.
    void stop() {
        if (listener_) {
            listener_->stop();
            listener_->join();
        }
    }

    bool isRunning() const noexcept { return listener_ && listener_->isRunning(); }
    // The port listened on; 0 before the first start.
    std::uint16_t getPort() const noexcept { return listener_ ? listener_->getPort() : 0; }
    // Why the last start could not listen; "" after a start that could.
    const STRING& getErrorText() const noexcept { return errorText_; }
    ListenerThread* getListener() const noexcept { return listener_.get(); }

private:
    SharedObjectPointer<ListenerThread> listener_;
    STRING errorText_;
};

}  // namespace vok::net
