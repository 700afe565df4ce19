#include "planner/core/StoredPlannerDate.h"

#include <string_view>

#include "planner/core/PlannerDateRange.h"
#include "platform/db/TField.h"

namespace {

Timestamp withinRange(const Timestamp& t) {
    if (t < earliestPlannerDate) return earliestPlannerDate;
    return t > latestPlannerDate ? latestPlannerDate : t;
}

}  // namespace

Timestamp storedPlannerDate(const TField& field) {
    const FieldValue value = field.Value();
    if (value.isNull()) return Timestamp{};
    if (const auto t = value.timestamp()) return withinRange(*t);
    const std::string text = value.toSqlText();
    if (const auto t = parseTimestamp(text)) return withinRange(*t);
    // No date-time of the years 1 to 9999: a year before the first ("-11666-…", "… BC") lies
    // before the range, any other beyond it.
    const std::string_view shown(text);
    return shown.starts_with('-') || shown.ends_with("BC") ? earliestPlannerDate : latestPlannerDate;
}
