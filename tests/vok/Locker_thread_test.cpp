/*
 * Tests Locker, a recursive lock whose lock takes a timeout in milliseconds and reports whether
 * the lock was taken, and LockGuard, which holds a Locker for one scope. In these tests 0 tries
 * without waiting and -1 waits without a limit. freeForOthers probes from a fresh thread, because
 * the holding thread would simply lock again recursively and so could not tell whether the lock is
 * free. The cases cover nesting depth, unlocks by a thread that does not hold the lock, time-outs,
 * a waiter released by unlock, and mutual exclusion under contention.
 */
#include "vok/Locker.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vok/LockGuard.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whether another thread could take the lock at this moment (without waiting).
bool freeForOthers(vok::Locker& locker) {
    // launch::async forces a separate thread, and get blocks until the probe has either locked and
    // unlocked or failed.
    return std::async(std::launch::async,
                      [&] {
                          const bool got = locker.lock(0);
                          if (got) locker.unlock();
                          return got;
                      })
        .get();
}

TEST(Locker, HolderLocksAgainAndFreesAfterAsManyUnlocks) {
    for (int depth : {1, 2, 5}) {
        vok::Locker locker;
        for (int i = 0; i < depth; ++i) ASSERT_TRUE(locker.lock(0)) << "level " << i;
        for (int i = 0; i < depth; ++i) {
            // After i of the depth unlocks, the holder still has depth minus i levels, so other
            // threads stay out until the last unlock.
            EXPECT_FALSE(freeForOthers(locker)) << depth << " levels, " << i << " unlocked";
            locker.unlock();
        }
        EXPECT_TRUE(freeForOthers(locker)) << depth;
    }
}

TEST(Locker, UnlockByAThreadThatDoesNotHoldItChangesNothing) {
    vok::Locker locker;
    ASSERT_TRUE(locker.lock(-1));
    // The unlock from the other thread is ignored, so the main thread still holds its single
    // level.
    std::thread([&] { locker.unlock(); }).join();
    EXPECT_FALSE(freeForOthers(locker));
    locker.unlock();
    locker.unlock();  // one more than held: nothing
    EXPECT_TRUE(freeForOthers(locker));
}

TEST(Locker, TimeOutWhileAnotherThreadHoldsIt) {
    struct Case {
        std::int32_t timeoutMs;
        milliseconds atLeast, below;
    };
    // A timeout of 0 must fail without waiting, and 200 must wait at least 200 ms. The upper
    // bounds leave room for scheduling delays.
    const Case cases[] = {
        {0, milliseconds(0), milliseconds(1000)},
        {200, milliseconds(200), milliseconds(2000)},
    };
    vok::Locker locker;
    ASSERT_TRUE(locker.lock(-1));
    for (const Case& c : cases) {
        auto [got, took] = std::async(std::launch::async, [&] {
                               const auto started = Clock::now();
                               const bool result = locker.lock(c.timeoutMs);
                               return std::pair(result, Clock::now() - started);
                           }).get();
        EXPECT_FALSE(got) << c.timeoutMs;
        EXPECT_GE(took, c.atLeast) << c.timeoutMs;
        EXPECT_LT(took, c.below) << c.timeoutMs;
    }
    locker.unlock();
}

TEST(Locker, WaiterWithoutLimitGetsTheLockWhenTheHolderLetsGo) {
    vok::Locker locker;
    ASSERT_TRUE(locker.lock(-1));
    // The latch ensures the waiter thread has started before the 20 ms check, though it cannot
    // show that the thread has already entered lock.
    std::latch waiting(1);
    auto waiter = std::async(std::launch::async, [&] {
        waiting.count_down();
        const bool got = locker.lock(-1);
        if (got) locker.unlock();
        return got;
    });
    waiting.wait();
    // The waiter is still blocked after 20 ms while the main thread holds the lock.
    EXPECT_EQ(waiter.wait_for(milliseconds(20)), std::future_status::timeout);
    locker.unlock();
    EXPECT_TRUE(waiter.get());
}

TEST(Locker, NeverHeldByTwoThreadsAtOnce) {
    // Plain counter and an occupancy check: ThreadSanitizer reports a race on the counter, the
    // check a second holder. Half of the threads lock with short time-outs and retry.
    vok::Locker locker;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    long counter = 0;
    constexpr int threads = 8, rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                // Even-numbered threads wait without a limit; odd ones use a 1 ms timeout and
                // retry until they get the lock.
                while (!locker.lock(t % 2 == 0 ? -1 : 1)) {
                }
                // The holder's lock(0) succeeds by recursion and is undone at once, so each round
                // ends at depth zero.
                if (locker.lock(0))  // recursion inside the hold
                    locker.unlock();
                // inside counts the threads in the section, so any value other than 1 after the
                // increment means two holders at once.
                if (++inside != 1) overlap = true;
                ++counter;
                --inside;
                locker.unlock();
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_FALSE(overlap);
    // The plain counter reaches the full total only if no increments were lost to overlapping
    // holders.
    EXPECT_EQ(counter, long(threads) * rounds);
}

TEST(LockGuard, HoldsForTheScopeAndNests) {
    vok::Locker locker;
    {
        vok::LockGuard outer(locker);
        EXPECT_TRUE(outer.locked());
        {
            // The inner guard's timeout of 0 succeeds because the same thread already holds the
            // lock.
            vok::LockGuard inner(locker, 0);
            EXPECT_TRUE(inner.locked());
        }
        EXPECT_FALSE(freeForOthers(locker)) << "the inner guard's end freed the outer hold";
    }
    EXPECT_TRUE(freeForOthers(locker));
}

TEST(LockGuard, FailedLockLeavesTheHolderHoldingIt) {
    vok::Locker locker;
    ASSERT_TRUE(locker.lock(-1));
    std::thread([&] {
        // This thread cannot take the lock within 0 ms, so the guard reports false, and its
        // destructor must not release the main thread's hold.
        vok::LockGuard guard(locker, 0);
        EXPECT_FALSE(guard.locked());
    }).join();
    EXPECT_FALSE(freeForOthers(locker));
    locker.unlock();
    EXPECT_TRUE(freeForOthers(locker));
}

}  // namespace
