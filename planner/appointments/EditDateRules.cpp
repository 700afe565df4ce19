/*
 * Plain helpers behind the edit dialog's checks: finding a unit by name, the days a span offers
 * for effort, the alarm time from start and lead, and reading a typed whole number without
 * narrowing it.
 */
#include "planner/appointments/EditDateRules.h"

#include <climits>
#include <cmath>

#include "planner/core/PlannerDateRange.h"
#include "platform/db/TField.h"
#include "vok/holidays.h"

int alarmUnitIndex(const std::string& name) {
    const auto names = alarmUnitNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

double availableDays(const Timestamp& start, const Timestamp& end) {
    const double span = daysBetween(start, end);
    // The fraction of the span adds the part of a day beyond whole days, e.g. a span of 2.25 days
    // adds 0.25 to the counted working days.
    return span - std::floor(span) +
           vok::countWorkingDays(vok::Date(start.day, start.month, start.year),
                                 vok::Date(end.day, end.month, end.year));
}

bool effortFits(const Timestamp& start, const Timestamp& end, double effort, const std::string& unit) {
    if (effort <= 0) return true;
    if (unit != "d") effort /= 8;
    return availableDays(start, end) >= effort;
}

std::optional<Timestamp> alarmTime(const Timestamp& start, long long lead, int unitIndex) {
    // Any index outside the unit table, -1 included, moves the start by nothing, so the alarm
    // falls on the start.
    if (unitIndex < 0 || unitIndex > auWeeks) return movedPlannerDate(start, 0, 0);
    // The most negative amount has no opposite; it leaves the range whatever the unit.
    if (lead == LLONG_MIN) return std::nullopt;
    return movedPlannerDate(start, -lead, minutesPerUnit[unitIndex]);
}

long long typedInteger(const TField& field) {
    const FieldValue value = field.Value();
    // A value holding a whole number is returned at full width; other values fall back to
    // AsInteger.
    if (const auto whole = value.integer()) return *whole;
    return field.AsInteger();
}
