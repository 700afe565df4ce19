#include "vok/Thread.h"

#include <system_error>

#include "vok/SharedObjectPointer.h"
#include "vok/ThreadRegistry.h"

namespace vok {

namespace {
// How long a start waits for the registry before it starts the thread unregistered.
constexpr std::int32_t registryTimeoutMs = 10000;
// The thread object whose body runs on this system thread, if any.
thread_local const Thread* bodyOfThisThread = nullptr;

// Keeps a thread object alive while start or stop runs on it (a sweep may drop the registry's
// count meanwhile), and never deletes it when done: the caller may hold it by a plain pointer.
class Hold {
public:
    explicit Hold(Thread& thread) noexcept : thread_(thread) { thread_.addReference(); }
    ~Hold() { thread_.releaseHold(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Thread& thread_;
};
}  // namespace

ThreadStartError::ThreadStartError(int errorNumber) noexcept : LibraryException("Thread Start Failed") {
    appendErrnoCause(errorNumber);
}

Thread::Thread(bool deleteAutomatically) : SharedObject(deleteAutomatically) { (void)sweepRegistry(); }

Thread::~Thread() {
    // An owner may destroy a finished thread before any sweep dropped the registry's entry.
    ThreadRegistry::instance().forget(this);
    std::lock_guard lock(handleMutex_);
    if (!handle_.joinable()) return;
    if (handle_.get_id() == std::this_thread::get_id())
        handle_.detach();  // the body let go of the last reference to its own object
    else
        handle_.join();
}

void Thread::start() {
    if (running_) return;
    // The sweep below may drop the registry's reference to this object (from an earlier run).
    const Hold hold(*this);
    std::lock_guard lock(handleMutex_);
    if (running_) return;
    (void)sweepRegistry();
    if (handle_.joinable()) handle_.join();  // the earlier run's body has returned; its system thread is ending
    terminated_ = false;
    waiting_ = false;
    starterThreadId_ = std::this_thread::get_id();
    // Running is set before the system thread exists, so a join right after start waits.
    running_ = true;
    ThreadRegistry& registry = ThreadRegistry::instance();
    bool registered = false;
    auto abandon = [&] {
        running_ = false;
        if (registered) registry.remove(this);
    };
    try {
        registered = registry.add(this, registryTimeoutMs);
        handle_ = std::thread(entry, this);
    } catch (const std::system_error& error) {
        abandon();
        throw ThreadStartError(error.code().value());
    } catch (...) {
        abandon();
        throw;
    }
}

void Thread::stop() {
    const Hold hold(*this);  // as in start: the sweep must not delete us midway
    (void)sweepRegistry();
    terminated_ = true;
    stopEvent_.signal();
}

void Thread::join() {
    if (bodyOfThisThread == this) return;  // a body waiting for itself would wait forever
    std::lock_guard lock(handleMutex_);
    if (handle_.joinable()) handle_.join();
}

unsigned Thread::sweepRegistry(bool ownThreadsOnly) { return ThreadRegistry::instance().sweep(ownThreadsOnly); }

bool Thread::waitForStopEvent(std::int32_t timeoutMs) {
    waiting_ = true;
    const bool signalled = stopEvent_.wait(timeoutMs);
    waiting_ = false;
    return signalled;
}

void Thread::entry(Thread* thread) noexcept {
    thread->threadId_ = std::this_thread::get_id();
    bodyOfThisThread = thread;
    try {
        thread->ExecuteThread();
    } catch (...) {
        // An exception that escapes the body ends the thread quietly.
    }
    thread->running_ = false;
}

}  // namespace vok
