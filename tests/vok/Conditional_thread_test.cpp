#include "vok/Conditional.h"

#include <chrono>
#include <future>
#include <thread>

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

}  // namespace
