/*
 * Keeps the registry as a lock-guarded array of counted thread references. add enters one under a
 * lock timed by timeoutMs, and forget detaches an entry without counting it down. remove and sweep
 * move entries into a local list, and that list is released only after the guard unlocks.
 */
#include "vok/ThreadRegistry.h"

#include <thread>
#include <utility>

#include "vok/LockGuard.h"

namespace vok {

// Storage that is constructed on first use and never destroyed.
union RegistryStorage {
    // The union's empty destructor never destroys the member, so the registry outlives static
    // destruction.
    RegistryStorage() : registry() {}
    ~RegistryStorage() {}
    ThreadRegistry registry;
};

ThreadRegistry& ThreadRegistry::instance() noexcept {
    static RegistryStorage storage;
    return storage.registry;
}

bool ThreadRegistry::add(Thread* thread, std::int32_t timeoutMs) {
    LockGuard guard(lock_, timeoutMs);
    if (!guard.locked()) return false;
    threads_.push(SharedObjectPointer<Thread>(thread));
    return true;
}

void ThreadRegistry::remove(Thread* thread) {
    // Declared before the guard, so it is destroyed after the lock is dropped.
    Entries released;
    LockGuard guard(lock_);
    const int i = find(thread);
    if (i >= 0) takeOut(static_cast<std::uint32_t>(i), released);
}

void ThreadRegistry::forget(const Thread* thread) noexcept {
    LockGuard guard(lock_);
    const int i = find(thread);
    if (i < 0) return;
    (void)threads_[static_cast<std::uint32_t>(i)].detach();
    threads_.removeElementAt(static_cast<std::uint32_t>(i));
}

int ThreadRegistry::find(const Thread* thread) const noexcept {
    int i = 0;
    for (const auto& entry : threads_) {
        if (entry.get() == thread) return i;
        ++i;
    }
    return -1;
}

unsigned ThreadRegistry::sweep(bool ownThreadsOnly) {
    Entries released;
    LockGuard guard(lock_);
    const auto me = std::this_thread::get_id();
    unsigned foreign = 0;
    // i advances only past kept entries; takeOut shifts the next one into slot i.
    for (std::uint32_t i = 0; i < threads_.getCount();) {
        const Thread& thread = *threads_[i];
        if (!thread.isRunning()) {
            takeOut(i, released);
            continue;
        }
        if (ownThreadsOnly && thread.starterThreadId() != me) ++foreign;
        ++i;
    }
    // With three running and one started by another thread, this returns 2.
    return threads_.getCount() - foreign;
}

void ThreadRegistry::takeOut(std::uint32_t i, Entries& released) {
    released.push(std::move(threads_[i]));
    threads_.removeElementAt(i);
}

}  // namespace vok
