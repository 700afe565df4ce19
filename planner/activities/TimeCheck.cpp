/*
 * Walks the rows once, latest start first, comparing each row's end with the start of the row
 * before it in the list.
 */
#include "planner/activities/TimeCheck.h"

TimeProblem findTimeProblem(const std::vector<ActivityRow>& rows, bool passEndBeforeStart) {
    std::optional<Timestamp> previousStart;
    for (const ActivityRow& row : rows) {
        // A missing time counts as a default Timestamp.
        const Timestamp start = row.start.value_or(Timestamp{}), end = row.end.value_or(Timestamp{});
        if (passEndBeforeStart && row.start && row.end && end < start) continue;
        // Overlap is checked first, so a row that fails both checks reports overlap.
        if (previousStart && *previousStart < end) return TimeProblem::overlap;
        if (end < start) return TimeProblem::endBeforeStart;
        // A row without a start clears previousStart, so the next row gets no overlap check.
        previousStart = row.start;
    }
    return TimeProblem::none;
}
