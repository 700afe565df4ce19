/*
 * Tests the two thread-safe queues. LockQueue's tryPop returns an empty optional instead of
 * waiting. BlockedQueue's pop waits up to a time-out in milliseconds, where 0 means no wait and -1
 * no limit, and throws TimeoutException when nothing arrives. The threaded tests use a latch so
 * that the popping thread has started before the main thread acts. Their time bounds are loose
 * enough for slow machines.
 */
#include "vok/BlockedQueue.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vok/exceptions.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(LockQueue, TryPopGivesItemsInOrderAndNothingWhenEmpty) {
    vok::LockQueue<int> queue;
    EXPECT_FALSE(queue.tryPop().has_value());
    for (int i = 1; i <= 3; ++i) queue.push(i);
    EXPECT_EQ(queue.getCount(), 3u);
    // Comparing the optional to an int checks both that it holds a value and what that value is.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(queue.tryPop(), i);
    EXPECT_FALSE(queue.tryPop().has_value());
}

TEST(BlockedQueue, PopOfAnEmptyQueueTimesOutAfterItsTimeOut) {
    struct Case {
        std::int32_t timeoutMs;
        milliseconds atLeast, below;
    };
    // Only the lower bound is tight; the upper bounds allow for a slow scheduler.
    const Case cases[] = {
        {0, milliseconds(0), milliseconds(1000)},
        {150, milliseconds(150), milliseconds(2000)},
    };
    vok::BlockedQueue<int> queue;
    for (const Case& c : cases) {
        const auto started = Clock::now();
        try {
            (void)queue.pop(c.timeoutMs);
            ADD_FAILURE() << "pop of an empty queue returned, time-out " << c.timeoutMs;
        } catch (const vok::TimeoutException& error) {
            EXPECT_STREQ(error.what(), "Timeout");
        }
        const auto took = Clock::now() - started;
        EXPECT_GE(took, c.atLeast) << c.timeoutMs;
        EXPECT_LT(took, c.below) << c.timeoutMs;
    }
}

TEST(BlockedQueue, ItemsAlreadyThereArePoppedWithoutWaitingEvenWithTimeOutZero) {
    // Two pushes leave one pending signal; the second pop still finds its item.
    vok::BlockedQueue<int> queue;
    queue.push(7);
    queue.push(8);
    EXPECT_EQ(queue.pop(0), 7);
    EXPECT_EQ(queue.pop(0), 8);
    EXPECT_THROW((void)queue.pop(0), vok::TimeoutException);
}

TEST(BlockedQueue, PushFromAnotherThreadWakesAPopWithoutLimit) {
    vok::BlockedQueue<int> queue;
    std::latch popping(1);
    auto popper = std::async(std::launch::async, [&] {
        // The latch only shows that the thread has started; pop may be entered before or after the
        // push, and 42 must come back either way.
        popping.count_down();
        return queue.pop(-1);
    });
    popping.wait();
    queue.push(42);
    EXPECT_EQ(popper.get(), 42);
}

TEST(BlockedQueue, TimeSpentWaitingForThePopLockCountsAgainstTheTimeOut) {
    vok::BlockedQueue<int> queue;
    std::latch popping(1);
    auto patient = std::async(std::launch::async, [&] {
        popping.count_down();
        return queue.pop(-1);  // holds the pop lock while it waits
    });
    popping.wait();
    // Whether the second pop times out at the pop lock or at the event, it gives up in time.
    const auto started = Clock::now();
    auto hasty = std::async(std::launch::async, [&] { return queue.pop(100); });
    EXPECT_THROW((void)hasty.get(), vok::TimeoutException);
    EXPECT_LT(Clock::now() - started, milliseconds(2000));
    // Frees the patient pop. Without it, the future from std::async would block in its destructor
    // at the end of the test, as that pop would never return.
    queue.push(1);
    EXPECT_EQ(patient.get(), 1);
}

TEST(BlockedQueue, ManyProducersAndConsumersLoseAndDuplicateNothing) {
    constexpr int producers = 4, consumers = 4, perProducer = 2000;
    constexpr int endMark = -1;
    vok::BlockedQueue<int> queue;
    std::vector<std::future<std::vector<int>>> taken;
    // Half of the consumers wait in pop, half take without waiting, so pops find the queue
    // emptied under them.
    auto next = [&](bool waits) {
        // Even-numbered consumers block here; the others spin on tryPop.
        if (waits) return queue.pop(-1);
        for (;;) {
            if (auto item = queue.tryPop()) return *item;
            std::this_thread::yield();
        }
    };
    for (int c = 0; c < consumers; ++c) {
        taken.push_back(std::async(std::launch::async, [&, waits = c % 2 == 0] {
            std::vector<int> mine;
            for (int item; (item = next(waits)) != endMark;) mine.push_back(item);
            return mine;
        }));
    }
    std::vector<std::thread> pushers;
    for (int p = 0; p < producers; ++p)
        pushers.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) queue.push(p * perProducer + i);
        });
    for (auto& pusher : pushers) pusher.join();
    // All items are pushed before any end mark, so in queue order each mark follows every item,
    // and one mark per consumer stops each consumer exactly once.
    for (int c = 0; c < consumers; ++c) queue.push(endMark);

    std::vector<int> seen(producers * perProducer, 0);
    for (auto& consumer : taken) {
        // Kept per consumer: order is only checked within what a single consumer took.
        int lastOfProducer[producers] = {-1, -1, -1, -1};
        for (int item : consumer.get()) {
            ++seen[item];
            // One consumer sees each producer's items in the order they were pushed.
            EXPECT_GT(item, lastOfProducer[item / perProducer]);
            // item / perProducer names its producer; for example, 2005 belongs to producer 1.
            lastOfProducer[item / perProducer] = item;
        }
    }
    for (int item = 0; item < producers * perProducer; ++item) ASSERT_EQ(seen[item], 1) << "item " << item;
    // Nothing is left over, so every end mark was taken.
    EXPECT_EQ(queue.getCount(), 0u);
}

}  // namespace
