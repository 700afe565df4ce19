/*
 * Converts timestamps to one millisecond count on vok::Date's day numbering and back, so spans and
 * minute shifts become plain integer sums.
 */
#include "planner/OrvellaTime.h"

#include "vok/Date.h"

namespace {
constexpr std::int64_t msPerDay = 24LL * 60 * 60 * 1000;
}

std::int64_t toMilliseconds(const Timestamp& t) {
    const vok::Date date(t.day, t.month, t.year);
    return date.dayNumber() * msPerDay + ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

Timestamp fromMilliseconds(std::int64_t ms) {
    std::int64_t day = ms / msPerDay, rest = ms % msPerDay;
    // This is floor division: -1 ms gives the previous day at 23:59:59.999, not a negative time.
    if (rest < 0) {
        rest += msPerDay;
        --day;
    }
    vok::Date date(1, 1, 2000);
    // The date passed to the constructor only sets up the object; setDayNumber replaces it.
    date.setDayNumber(static_cast<std::int32_t>(day));
    Timestamp t{date.year, date.month, date.day, 0, 0, 0, 0};
    t.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    t.second = static_cast<int>(rest % 60);
    rest /= 60;
    t.minute = static_cast<int>(rest % 60);
    t.hour = static_cast<int>(rest / 60);
    return t;
}

double daysBetween(const Timestamp& a, const Timestamp& b) {
    return static_cast<double>(toMilliseconds(b) - toMilliseconds(a)) / msPerDay;
}

Timestamp addMinutes(const Timestamp& t, std::int64_t minutes) {
    // Example: -90 minutes from 01:00 gives 23:30 of the day before.
    return fromMilliseconds(toMilliseconds(t) + minutes * 60000);
}

Timestamp dayOf(const Timestamp& t) { return Timestamp{t.year, t.month, t.day, 0, 0, 0, 0}; }
