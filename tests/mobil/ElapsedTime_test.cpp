/*
 * Checks elapsedText against a table of millisecond counts: it shows only whole seconds, lets
 * hours grow past 99 and past a 32-bit count's range, and shows negative counts as zero.
 */
#include "mobil/ElapsedTime.h"

#include <gtest/gtest.h>

TEST(ElapsedTime, ShowsWholeSecondsAsHoursMinutesSeconds) {
    const struct {
        std::int64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {(1 * 3600 + 2 * 60 + 3) * 1000 + 900, "01:02:03"},
        {59 * 60 * 1000 + 59 * 1000, "00:59:59"},
        {100LL * 3600 * 1000, "100:00:00"},
        // Far beyond what a 32-bit millisecond count holds (24.8 days).
        {30LL * 24 * 3600 * 1000 + 61 * 1000, "720:01:01"},
        {-5000, "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(elapsedText(c.milliseconds), c.text) << c.milliseconds;
}
