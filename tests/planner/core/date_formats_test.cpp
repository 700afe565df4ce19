// The planner's date and time texts, as the lists, the CSV files and the alarm show them.
#include <gtest/gtest.h>

#include "planner/core/DateFormats.h"

TEST(DateFormats, DateAndTimeLeaveTheTimeOutAtMidnight) {
    setPlannerDateFormats();
    const struct {
        Timestamp t;
        Midnight midnight;
        const char* text;
    } cases[] = {
        {{2024, 3, 5, 9, 30, 0, 0}, Midnight::toTheSecond, "05.03.2024 09:30:00"},
        {{2024, 3, 5, 0, 0, 0, 0}, Midnight::toTheSecond, "05.03.2024"},
        {{2024, 3, 5, 0, 0, 0, 0}, Midnight::toTheMillisecond, "05.03.2024"},
        {{2024, 3, 5, 0, 0, 1, 0}, Midnight::toTheSecond, "05.03.2024 00:00:01"},
        // half a second past midnight: the activity CSV counts seconds, the alarm milliseconds
        {{2024, 3, 5, 0, 0, 0, 500}, Midnight::toTheSecond, "05.03.2024"},
        {{2024, 3, 5, 0, 0, 0, 500}, Midnight::toTheMillisecond, "05.03.2024 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDateAndTime(c.t, c.midnight), c.text) << c.text;
}
