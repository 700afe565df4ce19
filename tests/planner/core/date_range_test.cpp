// The planner's date rule: the range every stored date keeps, the two-digit-year window, and
// moving a date by typed amounts without overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "planner/core/OrvellaTime.h"
#include "planner/core/PlannerDateRange.h"

TEST(PlannerDateRange, HoldsExactlyTheDaysFrom1900To9999) {
    const struct {
        Timestamp t;
        bool inside;
    } cases[] = {
        {{1900, 1, 1, 0, 0, 0, 0}, true},     {{9999, 12, 31, 23, 59, 59, 999}, true},
        {{2024, 2, 29, 12, 0, 0, 0}, true},   {{1899, 12, 31, 23, 59, 59, 999}, false},
        {{1899, 12, 30, 0, 0, 0, 0}, false},  // the zero of the old date arithmetic
        {{10000, 1, 1, 0, 0, 0, 0}, false},   {{21189, 5, 1, 0, 0, 0, 0}, false},
        {{-11666, 8, 22, 0, 0, 0, 0}, false}, {{2023, 2, 29, 0, 0, 0, 0}, false},
        {{2024, 1, 1, 24, 0, 0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPlannerDate(c.t), c.inside) << formatTimestamp(c.t);
}

// With two digits, 0–29 become 2000–2029 and 30–99 become 1930–1999; a single digit also lands in
// the 2000s. Three or four digits are kept as written, so 24 written as "0024" stays year 24.
TEST(PlannerDateRange, ReadsYearsOfOneOrTwoDigitsInTheWindow) {
    const struct {
        int year, digits, full;
    } cases[] = {
        {0, 2, 2000},    {24, 2, 2024},   {29, 2, 2029}, {30, 2, 1930},
        {99, 2, 1999},   {1, 1, 2001},    {24, 4, 24},  // "0024" is written out: it stays, and the range then refuses
                                                        // it
        {1999, 4, 1999}, {2024, 4, 2024}, {100, 3, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(windowedYear(c.year, c.digits), c.full) << c.year << "/" << c.digits;
}

// The amount counts units, and the unit is given in minutes. For example, 2 ×
// minutesPerUnit[auDays] moves two days, and -15 × 1 moves back fifteen minutes. A move is refused
// when the result leaves the range, for example 1,000,000 weeks. It is also refused when amount ×
// unit cannot be held in 64 bits, as with INT64_MAX / week + 1 weeks or -1 × INT64_MIN.
TEST(PlannerDateRange, MovesWithinTheRangeAndRefusesWhatLeavesItOrOverflows) {
    const Timestamp now{2024, 3, 7, 10, 0, 0, 0};
    const std::int64_t week = minutesPerUnit[auWeeks];
    EXPECT_EQ(movedPlannerDate(now, 2, minutesPerUnit[auDays]), (Timestamp{2024, 3, 9, 10, 0, 0, 0}));
    EXPECT_EQ(movedPlannerDate(now, -15, 1), (Timestamp{2024, 3, 7, 9, 45, 0, 0}));
    EXPECT_EQ(movedPlannerDate(Timestamp{9999, 12, 31, 23, 0, 0, 0}, 59, 1), (Timestamp{9999, 12, 31, 23, 59, 0, 0}));
    const struct {
        std::int64_t amount, unit;
    } refused[] = {
        {1'000'000, week},
        {99'999'999, week},
        {500'000, week},
        {INT_MAX, week},
        {-5'000'000, minutesPerUnit[auDays]},
        {INT64_MAX, INT64_MAX},
        {INT64_MIN, week},
        {INT64_MAX / week + 1, week},
        {-1, INT64_MIN},
    };
    for (const auto& r : refused)
        EXPECT_EQ(movedPlannerDate(now, r.amount, r.unit), std::nullopt) << r.amount << " x " << r.unit;
    // One minute past either end is refused, although landing exactly on 9999-12-31 23:59 is
    // allowed, as checked above.
    EXPECT_EQ(movedPlannerDate(Timestamp{9999, 12, 31, 23, 59, 0, 0}, 1, 1), std::nullopt);
    EXPECT_EQ(movedPlannerDate(Timestamp{1900, 1, 1, 0, 0, 0, 0}, -1, 1), std::nullopt);
    // The starting date must already lie inside the range; a backward move alone is not enough.
    EXPECT_EQ(movedPlannerDate(Timestamp{21189, 1, 1, 0, 0, 0, 0}, -1, week), std::nullopt)
        << "a date already outside is not moved";
}
