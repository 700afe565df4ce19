// Copies of one STRING used on several threads at once: the shared buffer's
// reference count must stay exact, and copy-on-write must leave the original alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vok/STRING.h"

namespace {

TEST(StringThreads, CopiesOfOneBufferOnManyThreads) {
    const vok::STRING original("shared between threads");
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> mismatches(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&original, &mismatches, t] {
            for (int i = 0; i < kRounds; ++i) {
                vok::STRING copy(original);
                vok::STRING second;
                second = copy;
                second.appendChar('!');
                if (!(copy == original) || second.length() != original.length() + 1) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
    EXPECT_STREQ(original.c_str(), "shared between threads");
    EXPECT_EQ(original.getBuffer()->refCount, 1);
}

}  // namespace
