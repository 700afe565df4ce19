#pragma once
// The one rule for the dates the planner stores and reads from files: every date-time lies
// from 1.1.1900 0:00 to 31.12.9999 23:59:59.999, and a year written with one or two digits is
// read in a window (00-29 -> 2000-2029, 30-99 -> 1930-1999). Moving a date by an amount a user
// typed is checked here, so that no sum can overflow or leave the range.
#include <cstdint>
#include <optional>

#include "platform/db/Timestamp.h"

inline constexpr Timestamp earliestPlannerDate{1900, 1, 1, 0, 0, 0, 0};
inline constexpr Timestamp latestPlannerDate{9999, 12, 31, 23, 59, 59, 999};

// The message a refused date shows.
inline constexpr const char* plannerDateRangeMessage =
    "Das Datum liegt außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999.";

// True when t is a real date and time of day within the range.
bool isPlannerDate(const Timestamp& t);

// The full year of a year written with `digits` digits: one or two digits are read in the
// window (0-29 -> 2000-2029, 30-99 -> 1930-1999); three or more stand as written.
int windowedYear(int year, int digits);

// t moved by amount × unitMinutes minutes (either may be negative); nothing when the result
// would leave the range or t is not a planner date. Never overflows, whatever the amount.
std::optional<Timestamp> movedPlannerDate(const Timestamp& t, std::int64_t amount, std::int64_t unitMinutes);
