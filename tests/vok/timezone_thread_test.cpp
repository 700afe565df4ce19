#include "vok/timezone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// Two threads are the first to ask for the zone at the same moment: the state is
// read once and both see it complete.
TEST(TimeZoneThreads, FirstCallsFromTwoThreadsAtOnce) {
    setenv("TZ", "Europe/Berlin", 1);
    std::atomic<int> waiting{2};
    std::int32_t januaryOffset[2] = {};
    std::int32_t julyOffset[2] = {};
    auto body = [&](int i) {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        vok::initTimeZone();
        januaryOffset[i] = vok::getUtcOffset(vok::Date(15, 1, 2024));
        julyOffset[i] = vok::getUtcOffset(vok::Date(15, 7, 2024));
    };
    std::thread first(body, 0);
    std::thread second(body, 1);
    first.join();
    second.join();

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(januaryOffset[i], 3600);
        EXPECT_EQ(julyOffset[i], 7200);
    }
}

}  // namespace
