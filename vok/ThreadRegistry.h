// The process-wide registry of started threads: a counted reference to every thread whose body
// runs, so that a thread object is not deleted under its own running body. Used by vok::Thread.
// The registry is never destroyed: threads still running when the process ends keep using it.
#pragma once

#include <cstdint>

#include "vok/Array.h"
#include "vok/Locker.h"
#include "vok/SharedObjectPointer.h"
#include "vok/Thread.h"

namespace vok {

class ThreadRegistry {
public:
    static ThreadRegistry& instance() noexcept;

    // Enters the thread; false (not entered) when the registry's lock could not be had within
    // timeoutMs. AllocError when the registry cannot grow.
    bool add(Thread* thread, std::int32_t timeoutMs);
    // Takes the thread out again (a start that failed after entering it).
    void remove(Thread* thread);
    // Takes out a thread object that is being destroyed, without counting it down, so that no
    // sweep ever touches a destroyed object.
    void forget(const Thread* thread) noexcept;
    // Drops every thread that no longer runs and returns how many registered threads run;
    // with ownThreadsOnly, those started by another thread than the caller are not counted.
    unsigned sweep(bool ownThreadsOnly);

private:
    using Entries = Array<SharedObjectPointer<Thread>>;

    ThreadRegistry() = default;
    ~ThreadRegistry() = default;
    friend union RegistryStorage;

    // Index of the thread's entry, -1 when it is not registered. Called with the lock held.
    int find(const Thread* thread) const noexcept;
    // Moves entry i into released and closes the gap. The references are let go only after
    // the lock is dropped, since deleting a thread object may sweep the registry again.
    void takeOut(std::uint32_t i, Entries& released);

    Locker lock_;
    Entries threads_{32};
};

}  // namespace vok
