/*
 * Builds the hours report's file name and the first and last day of a given month.
 */
#include "planner/activities/ExportPeriod.h"

#include "planner/core/ActivityTimes.h"

std::string reportFileName(const std::string& project, int year, int month) {
    return project + std::to_string(year) + ' ' + (month < 10 ? "0" : "") + std::to_string(month) + ".csv";
}

std::pair<Timestamp, Timestamp> monthRange(int year, int month) {
    const Timestamp first{year, month, 1, 0, 0, 0, 0};
    // December rolls over: year 2001 and month 12 give 2002-01-01, and the day before is
    // 2001-12-31.
    const Timestamp nextMonth{month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0, 0, 0};
    return {first, addDays(nextMonth, -1)};
}
