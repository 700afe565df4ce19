#include "vok/Thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "vok/SharedObjectPointer.h"

namespace {

// A thread whose body the test gives; the body gets the thread to poll or wait on.
class TestThread : public vok::Thread {
public:
    using Body = std::function<void(TestThread&)>;

    explicit TestThread(Body body, bool deleteAutomatically = false, std::atomic<bool>* destroyed = nullptr)
        : vok::Thread(deleteAutomatically), body_(std::move(body)), destroyed_(destroyed) {}
    ~TestThread() override {
        if (destroyed_) *destroyed_ = true;
    }

    bool waitForStop(std::int32_t timeoutMs) { return waitForStopEvent(timeoutMs); }

protected:
    void ExecuteThread() override { body_(*this); }

private:
    Body body_;
    std::atomic<bool>* destroyed_;
};

void waitUntilStopped(TestThread& self) {
    while (!self.isTerminated()) (void)self.waitForStop(-1);
}

// Waits (bounded) for a condition that another thread brings about.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(Thread, SecondStartWhileRunningStartsNothing) {
    std::atomic<int> bodies{0};
    TestThread thread([&](TestThread& self) {
        ++bodies;
        waitUntilStopped(self);
    });
    thread.start();
    thread.start();
    EXPECT_TRUE(thread.isRunning());
    thread.stop();
    thread.join();
    EXPECT_EQ(bodies, 1);
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, JoinRightAfterStartWaitsForTheBody) {
    for (int round = 0; round < 50; ++round) {
        int result = 0;  // plain: the join must order the body's write before the read
        TestThread thread([&](TestThread&) { result = round + 1; });
        thread.start();
        thread.join();
        EXPECT_EQ(result, round + 1);
        EXPECT_FALSE(thread.isRunning());
    }
}

TEST(Thread, JoinOfAThreadThatNeverRanReturnsAtOnce) {
    TestThread thread([](TestThread&) {});
    thread.join();
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, JoinFromTheBodyItselfDoesNotWaitForever) {
    TestThread thread([](TestThread& self) { self.join(); });
    thread.start();
    thread.join();
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, BodyThatThrowsEndsQuietlyAndCanRunAgain) {
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error("body failed"); },
        [] { throw vok::TimeoutException(); },
        [] { throw 42; },
    };
    for (const auto& thrower : throwers) {
        std::atomic<int> bodies{0};
        TestThread thread([&](TestThread&) {
            ++bodies;
            thrower();
        });
        thread.start();
        thread.join();
        EXPECT_FALSE(thread.isRunning());
        thread.start();
        thread.join();
        EXPECT_EQ(bodies, 2);
    }
}

TEST(Thread, StopWakesABodyWaitingOnTheStopEvent) {
    TestThread thread([&](TestThread& self) { waitUntilStopped(self); });
    thread.start();
    ASSERT_TRUE(eventually([&] { return thread.isWaiting(); }));
    thread.stop();
    thread.join();
    EXPECT_TRUE(thread.isTerminated());
    EXPECT_FALSE(thread.isWaiting());
}

TEST(Thread, StopBeforeStartIsClearedByTheStart) {
    std::atomic<bool> terminatedInBody{true};
    TestThread thread([&](TestThread& self) { terminatedInBody = self.isTerminated(); });
    thread.stop();
    EXPECT_TRUE(thread.isTerminated());
    thread.start();
    thread.join();
    EXPECT_FALSE(terminatedInBody);
}

TEST(Thread, StoppedThreadStartsAgainWithANewSystemThread) {
    std::atomic<int> bodies{0};
    TestThread thread([&](TestThread& self) {
        ++bodies;
        waitUntilStopped(self);
    });
    for (int run = 1; run <= 3; ++run) {
        thread.start();
        thread.stop();
        thread.join();
        EXPECT_EQ(bodies, run);
        EXPECT_EQ(thread.starterThreadId(), std::this_thread::get_id());
        EXPECT_NE(thread.threadId(), std::this_thread::get_id());
    }
}

TEST(ThreadRegistry, KeepsAReleasedSelfDeletingThreadUntilTheSweepAfterItsBody) {
    std::atomic<bool> destroyed{false};
    std::latch release(1);
    auto* thread = new TestThread([&](TestThread&) { release.wait(); }, true, &destroyed);
    vok::SharedObjectPointer<TestThread> owner(thread);
    thread->start();
    owner.reset();  // the registry's count alone keeps it now
    (void)vok::Thread::sweepRegistry();
    EXPECT_FALSE(destroyed) << "deleted while its body runs";

    release.count_down();
    ASSERT_TRUE(eventually([&] { return !thread->isRunning(); }));
    EXPECT_FALSE(destroyed) << "deleted before a sweep";
    (void)vok::Thread::sweepRegistry();
    EXPECT_TRUE(destroyed);
}

TEST(ThreadRegistry, StartAndStopDoNotDeleteTheirObjectUnderThemselves) {
    // Only the registry counts a finished thread; its own start and stop sweep the registry,
    // which drops that count.
    std::atomic<bool> destroyed{false};
    auto* thread = new TestThread([](TestThread&) {}, true, &destroyed);
    {
        vok::SharedObjectPointer<TestThread> owner(thread);
        thread->start();
        thread->join();
    }
    EXPECT_EQ(thread->referenceCount(), 1);

    thread->start();
    thread->join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(thread->referenceCount(), 1) << "the registry's count, of the second run";

    thread->stop();  // the sweep drops the registry's count; stop keeps the object all the same
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(thread->referenceCount(), 0);
    delete thread;  // held by a plain pointer: its owner deletes it
    EXPECT_TRUE(destroyed);
}

TEST(ThreadRegistry, StopAndStartOfAThreadHeldByAPlainPointerNeverDeleteIt) {
    // A self-deleting thread that no counted pointer holds: stop and start count it only for
    // as long as they run and must not take that count for the owner's.
    std::atomic<bool> destroyed{false};
    std::latch release(1);
    auto* thread = new TestThread([&](TestThread&) { release.wait(); }, true, &destroyed);
    thread->stop();
    EXPECT_FALSE(destroyed) << "stop of a thread that never ran";
    EXPECT_TRUE(thread->isTerminated());
    EXPECT_EQ(thread->referenceCount(), 0);

    thread->start();
    EXPECT_FALSE(destroyed) << "start";
    EXPECT_EQ(thread->referenceCount(), 1) << "the registry's count while the body runs";
    thread->stop();
    EXPECT_FALSE(destroyed);
    release.count_down();
    thread->join();
    (void)vok::Thread::sweepRegistry();  // the registry lets go of the finished thread
    EXPECT_TRUE(destroyed);
}

TEST(ThreadRegistry, DestroyedThreadIsNeverSweptAgain) {
    // A finished thread that its owner destroys before any sweep: the next sweep must not
    // look at the destroyed object (AddressSanitizer reports it when it does).
    for (int round = 0; round < 3; ++round) {
        TestThread thread([](TestThread&) {});
        thread.start();
        thread.join();
    }
    EXPECT_EQ(vok::Thread::sweepRegistry(), 0u);
}

TEST(ThreadRegistry, SweepCountsRunningThreadsOptionallyOnlyOwnOnes) {
    auto body = [](TestThread& self) { waitUntilStopped(self); };
    TestThread mine1(body), mine2(body), foreign(body);
    mine1.start();
    mine2.start();
    std::thread([&] { foreign.start(); }).join();

    struct Case {
        bool ownThreadsOnly;
        unsigned expected;
    };
    for (const Case& c : {Case{false, 3}, Case{true, 2}})
        EXPECT_EQ(vok::Thread::sweepRegistry(c.ownThreadsOnly), c.expected) << c.ownThreadsOnly;

    for (TestThread* thread : {&mine1, &mine2, &foreign}) {
        thread->stop();
        thread->join();
    }
    EXPECT_EQ(vok::Thread::sweepRegistry(), 0u);
}

// Makes the system refuse new threads (a default stack no system can map) while it lives.
class ThreadCreationRefused {
public:
    ThreadCreationRefused() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 62);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadCreationRefused() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }

private:
    pthread_attr_t saved_;
};

TEST(Thread, FailedCreationRaisesClearsRunningAndLeavesNothingRegistered) {
    std::atomic<int> bodies{0};
    TestThread thread([&](TestThread&) { ++bodies; });
    {
        ThreadCreationRefused refused;
        try {
            thread.start();
            FAIL() << "start succeeded";
        } catch (const vok::ThreadStartError& error) {
            EXPECT_STRNE(error.what(), "");
            EXPECT_EQ(std::string(error.what()).rfind("Thread Start Failed", 0), 0u) << error.what();
        }
    }
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.referenceCount(), 0) << "still registered";
    thread.join();  // nothing to wait for

    thread.start();  // and the object is usable once threads can be made again
    thread.join();
    EXPECT_EQ(bodies, 1);
}

}  // namespace
