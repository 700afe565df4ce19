/*
 * The date dialog's rules: the index of an alarm unit, whether an effort fits between start and
 * end, and when an alarm rings.
 */
#include "planner/EditDateRules.h"

#include <cmath>

#include "vok/holidays.h"

int alarmUnitIndex(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == alarmUnitNames[i]) return i;
    return -1;
}

double availableDays(const Timestamp& start, const Timestamp& end) {
    const double span = daysBetween(start, end);
    // The fraction of a day beyond the whole days, plus the working days vok counts between the
    // two dates.
    return span - std::floor(span) +
           vok::countWorkingDays(vok::Date(start.day, start.month, start.year), vok::Date(end.day, end.month, end.year));
}

bool effortFits(const Timestamp& start, const Timestamp& end, double effort, const std::string& unit) {
    if (effort <= 0) return true;
    // Any unit other than d counts hours at 8 per day, so 20 h needs 2.5 days.
    if (unit != "d") effort /= 8;
    return availableDays(start, end) >= effort;
}

Timestamp alarmTime(const Timestamp& start, int lead, int unitIndex) {
    if (unitIndex < 0 || unitIndex > auWeeks) return start;
    return addMinutes(start, -static_cast<std::int64_t>(lead) * minutesPerUnit[unitIndex]);
}
