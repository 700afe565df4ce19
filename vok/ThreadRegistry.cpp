#include "vok/ThreadRegistry.h"

#include <thread>
#include <utility>

#include "vok/LockGuard.h"

namespace vok {

// Storage that is constructed on first use and never destroyed.
union RegistryStorage {
    RegistryStorage() : registry() {}
    ~RegistryStorage() {}
    ThreadRegistry registry;
};

ThreadRegistry& ThreadRegistry::instance() noexcept
{
    static RegistryStorage storage;
    return storage.registry;
}

bool ThreadRegistry::add(Thread* thread, std::int32_t timeoutMs)
{
    LockGuard guard(lock_, timeoutMs);
    if (!guard.locked())
        return false;
    threads_.push(SharedObjectPointer<Thread>(thread));
    return true;
}

void ThreadRegistry::remove(Thread* thread)
{
    Entries released;
    LockGuard guard(lock_);
    for (std::uint32_t i = threads_.getCount(); i > 0; --i) {
        if (threads_[i - 1].get() == thread) {
            takeOut(i - 1, released);
            break;
        }
    }
}

unsigned ThreadRegistry::sweep(bool ownThreadsOnly)
{
    Entries released;
    LockGuard guard(lock_);
    const auto me = std::this_thread::get_id();
    unsigned foreign = 0;
    for (std::uint32_t i = 0; i < threads_.getCount();) {
        const Thread& thread = *threads_[i];
        if (!thread.isRunning()) {
            takeOut(i, released);
            continue;
        }
        if (ownThreadsOnly && thread.starterThreadId() != me)
            ++foreign;
        ++i;
    }
    return threads_.getCount() - foreign;
}

void ThreadRegistry::takeOut(std::uint32_t i, Entries& released)
{
    released.push(std::move(threads_[i]));
    threads_.removeElementAt(i);
}

} // namespace vok
