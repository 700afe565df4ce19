#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "vok/exceptions.h"

namespace {

// An exception caught on one thread may be handed to others (a worker's failure reported to
// its owner); the copies share one message and count it from several threads at once.
TEST(ExceptionThreadTest, CopiesOnManyThreadsShareTheMessage) {
    const vok::IntegerOverflowError original("4294967296");
    const std::exception_ptr stored = std::make_exception_ptr(original);

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int& count : mismatches) {
        threads.emplace_back([&original, &stored, &count] {
            for (int i = 0; i < 2000; ++i) {
                const vok::IntegerOverflowError copy(original);
                try {
                    std::rethrow_exception(stored);
                } catch (const vok::LibraryException& e) {
                    if (std::string(e.what()) != copy.what()) ++count;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int count : mismatches) EXPECT_EQ(count, 0);
    EXPECT_STREQ(original.what(), "Integer Overflow: 4294967296");
}

}  // namespace
