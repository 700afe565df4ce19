/*
 * Checks date-times against the planner's range, reads short years in the window, and moves a date
 * by a typed amount with checks at each step.
 */
#include "planner/core/PlannerDateRange.h"

#include "planner/core/ActivityTimes.h"

bool isPlannerDate(const Timestamp& t) {
    return isValidTimestamp(t) && t >= earliestPlannerDate && t <= latestPlannerDate;
}

int windowedYear(int year, int digits) {
    if (digits > 2 || year < 0 || year > 99) return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

std::optional<Timestamp> movedPlannerDate(const Timestamp& t, std::int64_t amount, std::int64_t unitMinutes) {
    if (!isPlannerDate(t)) return std::nullopt;
    // The whole range is about 4.3 billion minutes: a larger step leaves it from anywhere.
    constexpr std::int64_t rangeMinutes = 8'100LL * 366 * 24 * 60;
    std::int64_t minutes = 0;
    // The product is checked for overflow and then bounded by the range's width, so the
    // millisecond sum below cannot overflow; for example, an amount of 10^18 with unitMinutes 60
    // fails the first check.
    if (__builtin_mul_overflow(amount, unitMinutes, &minutes) || minutes > rangeMinutes || minutes < -rangeMinutes)
        return std::nullopt;
    const Timestamp moved = timestampOfMilliseconds(millisecondsOf(t) + minutes * 60'000);
    if (!isPlannerDate(moved)) return std::nullopt;
    return moved;
}
