#include "vok/Conditional.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Conditional, SignalGivenBeforeTheWaitStaysPendingUntilConsumed) {
    vok::Conditional event;
    event.signal();
    event.signal();  // signals before a wait merge into one
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0)) << "auto-reset: the wait consumed the signal";
}

TEST(Conditional, WaitTimesOutWithoutASignal) {
    vok::Conditional event;
    const auto started = Clock::now();
    EXPECT_FALSE(event.wait(100));
    const auto took = Clock::now() - started;
    EXPECT_GE(took, milliseconds(100));
    EXPECT_LT(took, milliseconds(2000));
}

TEST(Conditional, EachSignalWakesOneWaiterWithoutLimit) {
    vok::Conditional event;
    std::future<bool> waiters[2];
    for (auto& waiter : waiters) waiter = std::async(std::launch::async, [&] { return event.wait(-1); });
    auto ready = [&] {
        int n = 0;
        for (auto& waiter : waiters) n += waiter.wait_for(milliseconds(0)) == std::future_status::ready;
        return n;
    };

    event.signal();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (ready() == 0 && Clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(ready(), 1);
    std::this_thread::sleep_for(milliseconds(20));  // room for a wrong second wake-up
    EXPECT_EQ(ready(), 1) << "one signal woke both waiters";

    event.signal();
    for (auto& waiter : waiters) EXPECT_TRUE(waiter.get());
    EXPECT_FALSE(event.wait(0));
}

// Signallers on several threads against waiters that wait with short time-outs (1 and 2 ms in
// turn). Each signaller gives its next signal only once a consumption has been counted
// after it gave the last one, and gives it close to the moment the latest wait runs out of time
// (from 0.1 ms before to 0.3 ms after): that orders nothing, it only makes a waiter that runs out
// of time meet a signal again and again.
// A signal given after the last counted consumption must lead to one more; no wait may consume
// a signal nobody gave; with one signaller every signal is consumed exactly once. Afterwards the
// event still behaves as new: two signals merge into one, and no wake-up is left over that a
// later wait could take without a signal.
struct Crowd {
    int signallers;
    int waiters;
};

class ConditionalUnderTimeouts : public testing::TestWithParam<Crowd> {};

TEST_P(ConditionalUnderTimeouts, NoSignalLostAndNoneConsumedTwice) {
    const auto [signallers, waiters] = GetParam();
    constexpr int signalsEach = 1000;
    vok::Conditional event;
    std::atomic<int> given{0};
    std::atomic<int> consumed{0};
    std::atomic<int> consumedUngiven{0};
    std::atomic<int> lost{0};
    std::atomic<bool> done{false};
    std::atomic<Clock::time_point> timesOut{Clock::now()};

    std::vector<std::thread> threads;
    for (int w = 0; w < waiters; ++w)
        threads.emplace_back([&, w] {
            for (int turn = w; !done; ++turn) {
                const int timeoutMs = 1 + turn % 2;
                timesOut = Clock::now() + milliseconds(timeoutMs);
                if (event.wait(timeoutMs) && consumed.fetch_add(1) + 1 > given.load()) ++consumedUngiven;
            }
        });
    std::vector<std::thread> signalling;
    for (int s = 0; s < signallers; ++s)
        signalling.emplace_back([&, s] {
            unsigned offset = 7919U * static_cast<unsigned>(s + 1);
            for (int i = 0; i < signalsEach; ++i) {
                offset = offset * 1103515245U + 12345U;
                std::this_thread::sleep_until(timesOut.load() + std::chrono::microseconds(offset % 400) -
                                              std::chrono::microseconds(100));
                const int before = consumed.load();
                ++given;
                event.signal();
                const auto deadline = Clock::now() + std::chrono::seconds(30);
                while (consumed.load() == before && Clock::now() < deadline) std::this_thread::yield();
                if (consumed.load() == before) {
                    ++lost;
                    return;
                }
            }
        });
    for (auto& thread : signalling) thread.join();
    done = true;
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(lost.load(), 0) << "a signal given after the last consumption woke nobody";
    EXPECT_EQ(consumedUngiven.load(), 0) << "waits returned true more often than signals were given";
    if (signallers == 1) {
        EXPECT_EQ(consumed.load(), given.load());
    } else {
        (void)event.wait(0);  // several signallers may leave a signal pending
    }
    event.signal();
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(50)) << "a wake-up was left over from the crowd";
}

INSTANTIATE_TEST_SUITE_P(Crowds, ConditionalUnderTimeouts,
                         testing::Values(Crowd{1, 1}, Crowd{1, 3}, Crowd{4, 1}),
                         [](const testing::TestParamInfo<Crowd>& info) {
                             return std::to_string(info.param.signallers) + "Signallers" +
                                    std::to_string(info.param.waiters) + "Waiters";
                         });

}  // namespace
