// A thread with a virtual body and a cooperative stop request, and the process-wide thread
// registry. The registry holds a counted reference to every started thread while its body
// runs, so a thread made with deleteAutomatically may be let go by its owner while it runs;
// the first sweep after the body has returned drops the reference (and so the object).
// No thread is ever ended by force: stop() sets a flag and signals the stop event, the body
// polls the flag or waits on the event.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "vok/Conditional.h"
#include "vok/SharedObject.h"
#include "vok/exceptions.h"

namespace vok {

// The system refused to create a thread: "Thread Start Failed", then the cause.
class ThreadStartError : public LibraryException {
public:
    explicit ThreadStartError(int errorNumber) noexcept;
};

class Thread : public SharedObject {
public:
    explicit Thread(bool deleteAutomatically = false);
    // Waits for the system thread of the last run to end. The owner stops and joins a running
    // thread before destroying it; the body of a derived class is gone by now.
    ~Thread() override;

    // Runs the body on a new system thread; does nothing while the body runs. Clears a stop
    // request of an earlier run. Raises ThreadStartError (running cleared, not registered)
    // when the system cannot create the thread.
    void start();
    // Requests a stop: sets terminated and signals the stop event. Does not wait. A body that
    // waits on something else than the stop event overrides it to wake that wait as well.
    virtual void stop();
    // Waits until the body has returned; returns at once when it is not running, or when
    // called by the thread itself.
    void join();

    // Drops finished threads from the registry and returns how many registered threads run;
    // with ownThreadsOnly only those started by the calling thread are counted.
    static unsigned sweepRegistry(bool ownThreadsOnly = false);

    bool isRunning() const noexcept { return running_.load(); }
    bool isTerminated() const noexcept { return terminated_.load(); }
    bool isWaiting() const noexcept { return waiting_.load(); }
    std::thread::id threadId() const noexcept { return threadId_.load(); }
    std::thread::id starterThreadId() const noexcept { return starterThreadId_.load(); }

    // Wakes the body when it waits on its stop event, without asking it to stop: the pool's
    // threads use the event to tell one another that work is there.
    void signalStopEvent() { stopEvent_.signal(); }

protected:
    virtual void ExecuteThread() = 0;

    // Waits on the stop event (negative: no limit) with waiting raised; true when signalled.
    bool waitForStopEvent(std::int32_t timeoutMs);

private:
    static void entry(Thread* thread) noexcept;

    std::atomic<std::thread::id> threadId_;
    std::atomic<std::thread::id> starterThreadId_;
    Conditional stopEvent_;
    std::mutex handleMutex_;  // guards handle_: start replaces it, join and the destructor join it
    std::thread handle_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> waiting_{false};
};

}  // namespace vok
