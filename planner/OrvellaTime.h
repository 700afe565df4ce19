#pragma once
// Arithmetic on the naive local date-times the appointments carry: spans in days, moving by
// minutes, and the units the alarm lead and the snooze are counted in.
#include <cstdint>

#include "platform/db/Timestamp.h"

// Milliseconds since 1 January of year 1 (only differences and round trips matter).
std::int64_t toMilliseconds(const Timestamp& t);
Timestamp fromMilliseconds(std::int64_t ms);
// b - a in days, the time of day as the fraction.
double daysBetween(const Timestamp& a, const Timestamp& b);
Timestamp addMinutes(const Timestamp& t, std::int64_t minutes);
// The date alone, at 00:00.
Timestamp dayOf(const Timestamp& t);

// The units of alarm leads and snoozes, in the order of the dialogs' lists.
enum AlarmUnit { auMinutes, auHours, auDays, auWeeks };
constexpr std::int64_t minutesPerUnit[] = {1, 60, 24 * 60, 7 * 24 * 60};
