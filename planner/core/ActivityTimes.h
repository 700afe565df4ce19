#pragma once
// Date and time arithmetic of the activity window, its reports and its file formats, on the
// naive local date-times the database holds.
#include <optional>
#include <string_view>

#include "platform/db/Timestamp.h"

// Whole days since 1 January 1970 (negative before).
long long dayNumber(const Timestamp& t);
// Midnight of that day.
Timestamp dateOfDayNumber(long long days);
// The same day at 0:00.
Timestamp dayOf(const Timestamp& t);
Timestamp addDays(const Timestamp& t, long long days);
// 0 Sunday ... 6 Saturday.
int weekdayOf(const Timestamp& t);
// Milliseconds since 1 January 1970 0:00, and back.
long long millisecondsOf(const Timestamp& t);
Timestamp timestampOfMilliseconds(long long ms);
// (to − from) in hours.
double hoursBetween(const Timestamp& from, const Timestamp& to);
// The day of `date` at the time of day of `time`.
Timestamp combineDayAndTime(const Timestamp& date, const Timestamp& time);
// True when the date (1..9999) and the time of day (to the millisecond) exist.
bool isValidTimestamp(const Timestamp& t);

// Six decimal numbers in the pattern day "." month "." year " " hour ":" minute ":" second;
// blanks and leading zeros before each number are allowed. Nothing when a number is missing or
// the date or time does not exist (31.4., hour 24, minute 60). With windowed years a year of one
// or two digits is read in the planner's window (00-29 -> 20xx, 30-99 -> 19xx); else as written.
std::optional<Timestamp> readDayMonthYearTime(std::string_view text, bool windowedYears = false);

// Rounding to whole steps of `minutes` (> 0): the start goes down, seconds dropped; the end goes
// up, a started minute counting as a whole one, minute 60 carried into the hour and hour 24
// into the next day.
Timestamp roundedStart(const Timestamp& t, int minutes);
Timestamp roundedEnd(const Timestamp& t, int minutes);
