#include "planner/activities/ExportPeriod.h"

#include "planner/core/ActivityTimes.h"

const char* monthName(int month) {
    static const char* const names[] = {"Januar", "Februar", "M\xc3\xa4rz",   "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string reportFileName(const std::string& project, int year, int month) {
    return project + std::to_string(year) + ' ' + (month < 10 ? "0" : "") + std::to_string(month) + ".csv";
}

std::pair<Timestamp, Timestamp> monthRange(int year, int month) {
    const Timestamp first{year, month, 1, 0, 0, 0, 0};
    const Timestamp nextMonth{month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0, 0, 0};
    return {first, addDays(nextMonth, -1)};
}
